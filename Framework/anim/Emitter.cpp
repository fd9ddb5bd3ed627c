/*
 * Runs a pool of particles for one widget. The properties declared in the constructor set rates,
 * lifetimes, motion and fading. Update spawns bursts on a countdown, then moves and ages each live
 * particle. Draw places each live particle's quad on the CPU and sends it through SpriteBatch.
 * Dead records stay in the particles vector for reuse, and firstMaybeDead is the lowest index that
 * may be dead, so every record below it is live; SpawnParticle, Update and Clear keep that rule.
 * Particles are stored in world space, or in the emitter's own space when BindParticles is set,
 * and lastWorld, cached in each Update, converts between the two on spawn and on draw.
 */
#include "anim/Emitter.h"

#include "core/Redraw.h"
#include "anim/EffectsHold.h"
#include "core/FrameTime.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "render/Bitmap.h"
#include "render/BlendMode.h"
#include "render/Region.h"
#include "render/RenderState.h"
#include "render/Sprite.h"
#include "render/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// ±v: a random value between −v and v.
float Spread(float v) {
    return Random(-v, v);
}

} // namespace

// Each Declare call registers a property under its file name with an item count and a default, and
// AddValueName gives a value a symbolic name. Velocity, Influence and the position and velocity
// variances have three items (x, y, z). VelocityRange has two bounds, and FadeThreshold has two
// items: the fade-in time and the fade-out time.
Emitter::Emitter() {
    Name.SetFirstString("NewEmitter");
    DeclareInt("EmitterMode", EmitterMode, 1, this, kMode2D);
    EmitterMode.AddValueName("2D", kMode2D);
    EmitterMode.AddValueName("3D", kMode3D);
    DeclareString("SpritePath", SpritePath, 1, this, "");
    DeclareString("ModelPath", ModelPath, 1, this, "");
    DeclareString("TexturePath", TexturePath, 1, this, "");
    DeclareInt("BlendMode", BlendMode, 1, this, kBlendAlphaBlend);
    BlendMode.AddValueName("Block Copy", kBlendBlockCopy);
    BlendMode.AddValueName("Alpha Blend", kBlendAlphaBlend);
    BlendMode.AddValueName("Alpha Add", kBlendAlphaAdd);
    BlendMode.AddValueName("Highlight", kBlendHighlight);
    BlendMode.AddValueName("Alpha Test", kBlendAlphaTest);
    BlendMode.AddValueName("Refract", kBlendRefract);
    DeclareBool("BindParticles", BindParticles, 1, this, false);
    DeclareString("Pattern", Pattern, 1, this, "");
    DeclareFloat("BaseScale", BaseScale, 1, this, 1.0f);
    DeclareFloat("Rate", Rate, 1, this, 5.0f);
    DeclareInt("Quantity", Quantity, 1, this, 1);
    DeclareFloat("Lifetime", Lifetime, 1, this, 1.0f);
    DeclareFloat("Velocity", Velocity, 3, this, 0.0f);
    DeclareFloat("Spin", Spin, 1, this, 0.0f);
    DeclareFloat("Grow", Grow, 1, this, 0.0f);
    DeclareFloat("Influence", Influence, 3, this, 0.0f);
    DeclareFloat("FrameRate", FrameRate, 1, this, 24.0f);
    DeclareFloat("RateVariance", RateVariance, 1, this, 0.0f);
    DeclareFloat("LifetimeVariance", LifetimeVariance, 1, this, 0.0f);
    DeclareFloat("PositionVariance", PositionVariance, 3, this, 0.0f);
    DeclareFloat("VelocityVariance", VelocityVariance, 3, this, 0.0f);
    DeclareFloat("VelocityRange", VelocityRange, 2, this, 0.0f);
    DeclareFloat("SpinVariance", SpinVariance, 1, this, 0.0f);
    DeclareFloat("GrowVariance", GrowVariance, 1, this, 0.0f);
    DeclareInt("FrameVariance", FrameVariance, 1, this, 0);
    DeclareFloat("FrameRateVariance", FrameRateVariance, 1, this, 0.0f);
    DeclareInt("Fade", Fade, 1, this, kFadeIn | kFadeOut);
    Fade.AddValueName("In", kFadeIn);
    Fade.AddValueName("Out", kFadeOut);
    Fade.AddValueName("Both", kFadeIn | kFadeOut);
    DeclareFloat("FadeThreshold", FadeThreshold, 2, this, 0.5f);
    DeclareBool("DistributeVariance", DistributeVariance, 1, this, false);
    DeclareBool("AutoSpawn", AutoSpawn, 1, this, true);
    DeclareBool("Spawn", Spawn, 1, this, false);
    DeclareBool("AlignParticles", AlignParticles, 1, this, false);
    DeclareFloat("AlignScaleX", AlignScaleX, 1, this, 1.0f);
    DeclareFloat("AlignScaleY", AlignScaleY, 1, this, -1.0f);
    DeclareNamedString("vortex", vortex, 1, this);
    DeclareFloat("vortexInfluence", vortexInfluence, 1, this, 0.0f);
    DeclareFloat("driftRange", driftRange, 1, this, 0.0f);
    DeclareFloat("driftRate", driftRate, 1, this, 0.0f);
}

Emitter::~Emitter() = default;

bool Emitter::Resolve() {
    // The change flags are sampled on entry, before Widget::Resolve runs.
    const bool spriteChanged = SpritePath.IsChanged();
    const bool patternChanged = Pattern.IsChanged();
    const bool hidden = Visible.IsChanged() && !Visible.FirstBool();
    const bool resolved = Widget::Resolve();
    // An empty or unknown SpritePath leaves sprites empty, which in 2D mode stops particle updates
    // in Update and drawing in DrawParticles2D.
    if (spriteChanged) {
        sprites.clear();
        Sprite* sprite = SpritePath.FirstString().Empty()
                             ? nullptr
                             : Resources::FindSprite(SpritePath.FirstString().CStr());
        if (sprite) {
            sprites.push_back(sprite);
        }
    }
    if (patternChanged) {
        // Only a Region or a Bitmap can be a pattern; any other element, or a missing one, clears
        // it.
        Element* found = scene ? scene->FindElement(Pattern.FirstString().CStr()) : nullptr;
        pattern =
            found && (found->IsA("Region") || found->IsA("Bitmap")) ? static_cast<Widget*>(found) : nullptr;
    }
    // Spawn acts as an edge. A shared burst fires when Spawn reads true and spawned is false, and
    // spawned clears only once Spawn reads false again, so holding Spawn true fires once.
    if (spawned && !Spawn.FirstBool()) {
        spawned = false;
    }
    if (Spawn.FirstBool() && !spawned) {
        SpawnSharedBurst();
        spawned = true;
    }
    // Hiding the emitter kills every particle.
    if (hidden) {
        Clear();
    }
    return resolved;
}

// sortedDoomed must be sorted by pointer for the binary search below.
void Emitter::ForgetElements(const std::vector<Element*>& sortedDoomed) {
    Widget::ForgetElements(sortedDoomed);
    // A pattern deleted during play (a flashlight deletes itself): particles
    // spawn as without one from then on.
    if (pattern &&
        std::binary_search(sortedDoomed.begin(), sortedDoomed.end(), static_cast<Element*>(pattern))) {
        pattern = nullptr;
    }
}

void Emitter::ReservePool(int32_t count) {
    // This reserves capacity only. SpawnParticle still appends records one at a time, up to
    // kMaxParticles.
    particles.reserve(size_t(std::clamp(count, 0, kMaxParticles)));
}

int32_t Emitter::LiveCount() const {
    int32_t live = 0;
    for (const Particle& particle : particles) {
        live += particle.life > 0.0f ? 1 : 0;
    }
    return live;
}

// Records are kept and only marked dead, so later spawns reuse them starting from index 0.
void Emitter::Clear() {
    for (Particle& particle : particles) {
        particle.life = 0.0f;
    }
    firstMaybeDead = 0;
}

// A Region gives a random local point, and a Bitmap gives a random opaque pixel of its sprite,
// taken as local x and y at z 0. Either point is mapped through that widget's own world matrix.
// The result is false when neither yields a point.
bool Emitter::PatternPoint(Vec3& world) const {
    if (const Region* region = ObjectCast<Region>(pattern)) {
        Vec3 local;
        if (!region->RandomPoint(local)) {
            return false;
        }
        world = region->WorldMatrix().TransformPoint(local);
        return true;
    }
    if (const Bitmap* bitmap = ObjectCast<Bitmap>(pattern)) {
        const Sprite* sprite = bitmap->GetSprite();
        int32_t px = 0;
        int32_t py = 0;
        if (!sprite || sprite->Width() <= 0 || !sprite->RandomOpaquePoint(false, px, py)) {
            return false;
        }
        world = bitmap->WorldMatrix().TransformPoint(Vec3{float(px), float(py), 0.0f});
        return true;
    }
    return false;
}

void Emitter::SpawnPosition(Particle& p) {
    const bool threeD = EmitterMode.FirstInt() == kMode3D;
    Vec3 world;
    if (pattern && PatternPoint(world)) {
        // With BindParticles set, positions are stored relative to the emitter, so a world pattern
        // point is taken back through the inverse of lastWorld and a local offset is kept as it
        // is. Without it, the offset is carried into world space.
        const Vec3 place = BindParticles.FirstBool() ? lastWorld.Inverse().TransformPoint(world) : world;
        p.x = place.x;
        p.y = place.y;
        p.z = place.z;
        return;
    }
    Vec3 local;
    // Position variance is spread only when there is no pattern, and z varies only in 3D mode.
    if (!pattern) {
        local.x = Spread(PositionVariance.GetFloat(0));
        local.y = Spread(PositionVariance.GetFloat(1));
        local.z = threeD ? Spread(PositionVariance.GetFloat(2)) : 0.0f;
    }
    const Vec3 place = BindParticles.FirstBool() ? local : lastWorld.TransformPoint(local);
    p.x = place.x;
    p.y = place.y;
    p.z = place.z;
}

Particle* Emitter::SpawnParticle() {
    // 1. The lowest dead record, or a new one.
    Particle* p = nullptr;
    const int32_t count = int32_t(particles.size());
    // The scan starts at firstMaybeDead, since every record below it is live. For example, with
    // lives 1, 0, 2 and firstMaybeDead 0, index 1 is reused and firstMaybeDead becomes 2.
    int32_t i = std::min(firstMaybeDead, count);
    while (i < count && particles[size_t(i)].life > 0.0f) {
        ++i;
    }
    if (i < count) {
        p = &particles[size_t(i)];
    } else if (count < kMaxParticles) {
        // emplace_back may move the vector's storage, so pointers returned by earlier calls must
        // not be kept across spawns.
        particles.emplace_back();
        p = &particles.back();
    } else {
        // When the pool is full of live records, later calls start their scan at the end and fail
        // at once until Update lowers firstMaybeDead on a death.
        firstMaybeDead = count;
        return nullptr;
    }
    const int32_t index = i;
    firstMaybeDead = index + 1;
    const bool threeD = EmitterMode.FirstInt() == kMode3D;
    // 2, 3. Where it starts.
    SpawnPosition(*p);
    // 4. Velocity, its speed clamped into "VelocityRange" when that is set.
    p->vx = Spread(VelocityVariance.GetFloat(0)) + Velocity.GetFloat(0);
    p->vy = Spread(VelocityVariance.GetFloat(1)) + Velocity.GetFloat(1);
    p->vz = 0.0f;
    const float lowest = VelocityRange.GetFloat(0);
    const float highest = VelocityRange.GetFloat(1);
    // Speed is clamped between the two bounds, given in either order, and the direction is kept.
    // For example, velocity (3, 4) has speed 5, and range (2, 1) scales it by 0.4 to (1.2, 1.6).
    // Only x and y count, and a zero velocity is left unchanged.
    if (lowest != 0.0f || highest != 0.0f) {
        const float speed = std::sqrt(p->vx * p->vx + p->vy * p->vy);
        if (speed > 0.0f) {
            const float clamped = std::clamp(speed, std::min(lowest, highest), std::max(lowest, highest));
            p->vx *= clamped / speed;
            p->vy *= clamped / speed;
        }
    }
    // z velocity is set after the clamp, so it never takes part in the range limit.
    if (threeD) {
        p->vz = Spread(VelocityVariance.GetFloat(2)) + Velocity.GetFloat(2);
    }
    // 5 to 10.
    p->life = p->totalLife = Spread(LifetimeVariance.FirstFloat()) + Lifetime.FirstFloat();
    // Born without life ("Lifetime" 0 switches an emitter off, NaN is none):
    // its record is free again at once, so the pool never grows for it.
    if (!(p->life > 0.0f)) {
        p->life = p->totalLife = 0.0f;
        firstMaybeDead = index;
    }
    p->spin = Spread(SpinVariance.FirstFloat()) + Spin.FirstFloat();
    // The start angle reuses the spin variance as its spread, and the start scale reuses the grow
    // variance.
    p->angle = Spread(SpinVariance.FirstFloat());
    p->grow = Spread(GrowVariance.FirstFloat()) + Grow.FirstFloat();
    p->scale = Spread(GrowVariance.FirstFloat()) + BaseScale.FirstFloat();
    p->frameRate = Spread(FrameRateVariance.FirstFloat()) + FrameRate.FirstFloat();
    const int32_t frames = FrameVariance.FirstInt();
    // The start frame is random in 0 to frames−1 when FrameVariance is positive.
    p->frame = frames > 0 ? float(std::rand() % frames) : 0.0f;
    // This is the time until the drift first picks a new direction.
    p->driftTimer = Random(0.0f, driftRate.FirstFloat());
    p->driftX = p->driftY = p->driftZ = 0.0f;
    // With fade-in, a particle starts fully transparent; UpdateParticle recomputes alpha on every
    // step after that.
    p->alpha = (Fade.FirstInt() & kFadeIn) != 0 ? 0.0f : 1.0f;
    return p;
}

void Emitter::SpawnBurst() {
    // Each particle draws its own position, and SpawnParticle returns null when the pool is full,
    // so a burst can come out short.
    const int32_t quantity = std::clamp(Quantity.FirstInt(), 0, kMaxParticles);
    for (int32_t n = 0; n < quantity; ++n) {
        SpawnParticle();
    }
}

void Emitter::SpawnSharedBurst() {
    const int32_t quantity = std::clamp(Quantity.FirstInt(), 0, kMaxParticles);
    if (quantity == 0) {
        return;
    }
    Particle* first = SpawnParticle();
    if (!first) {
        return;
    }
    // The position is copied now because later SpawnParticle calls can grow the vector and move
    // the record that first points to.
    const float x = first->x;
    const float y = first->y;
    const float z = first->z;
    // Without DistributeVariance, every particle of the burst starts at the first one's position;
    // their velocities and other draws still differ.
    const bool distribute = DistributeVariance.FirstBool();
    for (int32_t n = 1; n < quantity; ++n) {
        Particle* other = SpawnParticle();
        if (other && !distribute) {
            other->x = x;
            other->y = y;
            other->z = z;
        }
    }
}

void Emitter::SpawnAt(int32_t count, float x, float y) {
    // A negative count means Quantity. Only x and y are overridden; z keeps the value
    // SpawnPosition gave.
    const int32_t total = std::clamp(count < 0 ? Quantity.FirstInt() : count, 0, kMaxParticles);
    for (int32_t n = 0; n < total; ++n) {
        if (Particle* p = SpawnParticle()) {
            p->x = x;
            p->y = y;
        }
    }
}

void Emitter::AutoSpawnBursts(float dt) {
    const float rate = Rate.FirstFloat();
    const float variance = RateVariance.FirstFloat();
    // A rate that can never be positive spawns nothing (its interval would be
    // infinite or negative).
    if (!(rate > 0.0f) && !(variance > 0.0f)) {
        countdown = 0.0f;
        return;
    }
    // countdown is the number of seconds until the next burst, carried between updates. For
    // example, with rate 5, no variance, countdown 0 and dt 0.5, it goes −0.5, burst, −0.3, burst,
    // −0.1, burst, 0.1: three bursts, with 0.1 s left.
    countdown -= dt;
    int32_t bursts = 0;
    while (countdown <= 0.0f) {
        // Once kMaxBurstsPerUpdate bursts have fired in one update, the rest of the backlog is
        // dropped by resetting the countdown, not carried over.
        if (bursts == kMaxBurstsPerUpdate) {
            countdown = 0.0f;
            break;
        }
        SpawnSharedBurst();
        ++bursts;
        const float drawn = rate + Spread(variance);
        // A drawn rate at or below zero falls back to Rate, or to |RateVariance| when Rate is not
        // positive. For example, with rate 0 and variance 4, the wait is 0.25 s whenever the draw
        // is not positive.
        const float perSecond = drawn > 0.0f ? drawn : (rate > 0.0f ? rate : std::fabs(variance));
        countdown += 1.0f / perSecond;
    }
}

void Emitter::Update() {
    Widget::Update();
    if (EffectsHeld()) {
        return;
    }
    // The first update that is not held only marks the emitter started; spawning and motion begin
    // on the next one.
    if (!started) {
        started = true;
        return;
    }
    // Cached here for SpawnParticle and UpdateParticle in this update, and for drawing.
    lastWorld = WorldMatrix();
    influence = Vec3{Influence.GetFloat(0), Influence.GetFloat(1), Influence.GetFloat(2)};
    const float dt = frameTime;
    if (AutoSpawn.FirstBool()) {
        AutoSpawnBursts(dt);
    }
    // In 2D mode without a sprite, particles are neither moved nor aged, although AutoSpawn still
    // spawns them.
    if (EmitterMode.FirstInt() != kMode3D && sprites.empty()) {
        return;
    }
    const Widget* pull = vortex.Get(0);
    Vec3 vortexPoint;
    if (pull) {
        const Matrix4& w = pull->WorldMatrix();
        // The vortex point is the translation part of its widget's world matrix, elements 12 to
        // 14.
        vortexPoint = Vec3{w.m[12], w.m[13], w.m[14]};
    }
    const int32_t count = int32_t(particles.size());
    bool anyAlive = false;
    for (int32_t i = 0; i < count; ++i) {
        Particle& particle = particles[size_t(i)];
        if (particle.life <= 0.0f) {
            continue;
        }
        anyAlive = true;
        UpdateParticle(particle, dt, pull != nullptr, vortexPoint);
        // This lowers firstMaybeDead when a particle dies, which keeps every record below it live.
        if (particle.life <= 0.0f && i < firstMaybeDead) {
            firstMaybeDead = i;
        }
    }
    // Live particles move: the picture changes every frame they live.
    if (anyAlive) {
        RequestRedraw();
    }
}

void Emitter::UpdateParticle(Particle& p, float dt, bool haveVortex, const Vec3& vortexPoint) {
    // Movement, pulled towards the vortex.
    if (haveVortex) {
        const float k = vortexInfluence.FirstFloat();
        // k blends the particle's own velocity with a pull of twice its offset from the vortex per
        // second: k 0 ignores the vortex, and k 1 follows only the pull. For example, with k 0.5,
        // vx 10 and the vortex 4 units to the right, x moves 5 + 4 = 9 units per second.
        p.x += dt * ((1.0f - k) * p.vx + k * 2.0f * (vortexPoint.x - p.x));
        p.y += dt * ((1.0f - k) * p.vy + k * 2.0f * (vortexPoint.y - p.y));
        p.z += dt * ((1.0f - k) * p.vz + k * 2.0f * (vortexPoint.z - p.z));
    } else {
        p.x += dt * p.vx;
        p.y += dt * p.vy;
        p.z += dt * p.vz;
    }
    // Sideways drift, changing direction at random times.
    const float range = driftRange.FirstFloat();
    if (range != 0.0f) {
        p.x += dt * p.driftX;
        p.y += dt * p.driftY;
        p.z += dt * p.driftZ;
        p.driftTimer -= dt;
        if (p.driftTimer <= 0.0f) {
            // The new drift is perpendicular to the x, y velocity, at a random speed within
            // ±|range|, and it is redrawn after a random interval of up to driftRate. With no x, y
            // velocity, the drift stops.
            const float length = std::sqrt(p.vx * p.vx + p.vy * p.vy);
            const float speed = Random(-std::fabs(range), std::fabs(range));
            p.driftX = length > 0.0f ? -p.vy / length * speed : 0.0f;
            p.driftY = length > 0.0f ? p.vx / length * speed : 0.0f;
            p.driftZ = 0.0f;
            p.driftTimer = Random(0.0f, driftRate.FirstFloat());
        }
    }
    // Influence acts as a constant acceleration.
    p.vx += dt * influence.x;
    p.vy += dt * influence.y;
    p.vz += dt * influence.z;
    // The property values are added again to the particle's own spin and
    // grow, which already include them.
    p.angle += dt * (Spin.FirstFloat() + p.spin);
    p.scale += dt * (Grow.FirstFloat() + p.grow);
    if (EmitterMode.FirstInt() != kMode3D && !sprites.empty()) {
        p.frame += dt * p.frameRate;
        const float frames = float(sprites.size());
        // Frames wrap past the sprite count, and a negative or NaN frame is reset to 0.
        if (p.frame >= frames) {
            p.frame = std::fmod(p.frame, frames);
        }
        if (!(p.frame >= 0.0f)) {
            p.frame = 0.0f;
        }
    }
    // Fades over the lifetime.
    const int32_t fade = Fade.FirstInt();
    const float fadeIn = FadeThreshold.GetFloat(0);
    const float fadeOut = FadeThreshold.GetFloat(1);
    // Fade-out is applied after fade-in, so it wins where both apply, and both use the life before
    // this step's decrease. For example, with totalLife 2 and FadeThreshold (0.5, 0.5), alpha is
    // 0.5 at age 0.25, and 0.5 again with 0.25 life left.
    p.alpha = 1.0f;
    if ((fade & kFadeIn) != 0 && fadeIn != 0.0f && p.totalLife - p.life < fadeIn) {
        p.alpha = (p.totalLife - p.life) / fadeIn;
    }
    if ((fade & kFadeOut) != 0 && fadeOut != 0.0f && p.life < fadeOut) {
        p.alpha = p.life / fadeOut;
    }
    // Life is clamped at 0 so that a dead record reads exactly 0, and every liveness test treats
    // it as dead.
    p.life = std::max(0.0f, p.life - dt);
}

// The result is false only when the emitter is invisible; held effects and 3D mode still return
// true without drawing any particles.
bool Emitter::Draw() {
    if (!Visible.FirstBool()) {
        return false;
    }
    if (EffectsHeld()) {
        return true;
    }
    RenderStackScope state;
    RenderStack::SetBlendMode(BlendMode.FirstInt());
    if (EmitterMode.FirstInt() == kMode3D) {
        if (!reportedModelMode) {
            LogFormat("Emitter %s: model particles (EmitterMode 1) are not drawn by this renderer",
                      GetName());
            reportedModelMode = true;
        }
        return true;
    }
    DrawParticles2D();
    return true;
}

void Emitter::DrawParticles2D() {
    if (sprites.empty()) {
        return;
    }
    const bool align = AlignParticles.FirstBool();
    const bool bound = BindParticles.FirstBool();
    int32_t live = 0;
    // Any bound, aligned, rotated or scaled particle switches the batch to transformed quads. The
    // live count sizes the batch, although particles on frames other than 0 are skipped below.
    bool transformed = align || bound;
    for (const Particle& p : particles) {
        if (p.life > 0.0f) {
            ++live;
            transformed = transformed || p.angle != 0.0f || p.scale != 1.0f;
        }
    }
    // One sprite per emitter, so every particle whose frame selects it (frame
    // 0) goes into the one batch.
    Sprite& sprite = *sprites[0];
    if (live == 0 || !SpriteBatch::Begin(sprite, live, transformed)) {
        return;
    }
    // Corners are placed on the CPU in scene coordinates; the camera stays.
    const float* current = RenderStack::Current().color;
    const float base[4] = {current[0], current[1], current[2], current[3]};
    RenderStack::SetModelMatrix(Matrix4::Identity());
    const float halfW = float(sprite.Width() / 2);
    const float halfH = float(sprite.Height() / 2);
    const float alignX = AlignScaleX.FirstFloat();
    const float alignY = AlignScaleY.FirstFloat();
    for (const Particle& p : particles) {
        if (p.life <= 0.0f || int32_t(p.frame) != 0) {
            continue;
        }
        // M = Rz(theta) · S(sx, sy): column 0 is (c·sx, s·sx), column 1 (−s·sy, c·sy).
        float theta = p.angle;
        float sx = p.scale;
        float sy = p.scale;
        // Aligned particles face their x, y velocity and stretch with their full speed, with each
        // factor kept at or above 0. For example, speed 500 with AlignScaleX 1 and AlignScaleY −1
        // gives sx 1.5 and sy 0.5.
        if (align) {
            const float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz);
            theta = std::atan2(p.vy, p.vx);
            sx = std::max(0.0f, speed * alignX * 0.001f + 1.0f);
            sy = std::max(0.0f, speed * alignY * 0.001f + 1.0f);
        }
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        QuadPlacement q;
        q.axisUX = c * sx;
        q.axisUY = s * sx;
        q.axisVX = -s * sy;
        q.axisVY = c * sy;
        // The origin is the quad's corner: the centre minus half of each axis. For example, with
        // angle 0, scale 1, a half size of 16 by 8 and the particle at (100, 50), the origin is
        // (84, 42).
        q.originX = p.x - (q.axisUX * halfW + q.axisVX * halfH);
        q.originY = p.y - (q.axisUY * halfW + q.axisVY * halfH);
        q.z = p.z;
        if (bound) {
            // The emitter's world matrix on the left.
            const float* m = lastWorld.m;
            const QuadPlacement local = q;
            // The matrix is column-major, with m[12] to m[14] as the translation. The origin takes
            // the full transform, while the 2D axes use only the upper-left 2×2 part.
            q.originX = m[0] * local.originX + m[4] * local.originY + m[8] * local.z + m[12];
            q.originY = m[1] * local.originX + m[5] * local.originY + m[9] * local.z + m[13];
            q.z = m[2] * local.originX + m[6] * local.originY + m[10] * local.z + m[14];
            q.axisUX = m[0] * local.axisUX + m[4] * local.axisUY;
            q.axisUY = m[1] * local.axisUX + m[5] * local.axisUY;
            q.axisVX = m[0] * local.axisVX + m[4] * local.axisVY;
            q.axisVY = m[1] * local.axisVX + m[5] * local.axisVY;
        }
        // The alpha of the current render colour is scaled by the particle's fade.
        const float color[4] = {base[0], base[1], base[2], base[3] * p.alpha};
        SpriteBatch::Add(q, color);
    }
    // This sends the quads of the batch begun above.
    SpriteBatch::Flush();
}
