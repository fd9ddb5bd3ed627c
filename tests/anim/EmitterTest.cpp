// The particle emitter: spawning, shapes, motion, fades and its drawing.
#include "anim/Emitter.h"
#include "app/EngineClasses.h"
#include "core/ClassRegistry.h"
#include "core/FrameTime.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "render/Bitmap.h"
#include "render/FrameGroup.h"
#include "render/Image.h"
#include "render/Region.h"
#include "render/RenderResources.h"
#include "render/RenderState.h"
#include "render/ScreenCamera.h"
#include "render/ScreenDraw.h"
#include "render/ScreenFrame.h"
#include "render/SpriteBatch.h"
#include "render/WidgetRenderer.h"
#include "support/AllocationCounter.h"
#include "support/EngineSandbox.h"
#include "support/GlTestContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Writes a side × side TGA of white pixels that all share the given alpha; the fixture makes an
// opaque 4-pixel dot.tga and a fully transparent 8-pixel clear.tga.
void WriteSquare(const char* path, uint32_t side, uint8_t alpha) {
    Image image;
    ASSERT_TRUE(image.Create(side, side));
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            uint8_t* p = image.PixelAt(x, y);
            p[0] = 255;
            p[1] = 255;
            p[2] = 255;
            p[3] = alpha;
        }
    }
    ASSERT_TRUE(image.SaveTga(path));
}

class Emitters : public ::testing::Test {
protected:
    testing_support::EngineSandbox sandbox;
    void SetUp() override {
        RegisterEngineClasses();
        InstallRenderResourceLoaders();
        InstallWidgetRenderer();
        // Lookup and store are switched on so the sprites written just below can be loaded through
        // Resources.
        Resources::lookupEnabled = Resources::storeEnabled = true;
        WriteSquare("dot.tga", 4, 255);
        WriteSquare("clear.tga", 8, 0);
        // Updates advance 0.1 s unless a test changes frameTime, and seed 3 fixes the random
        // draws.
        frameTime = 0.1f;
        std::srand(3);
    }

    Emitter* Add(const char* name) {
        auto* emitter = static_cast<Emitter*>(scene.CreateElement("Emitter"));
        scene.RenameElement(*emitter, name);
        emitter->SpritePath.SetFirstString("dot.tga");
        // Every emitter starts with the dot sprite and Fade 0; tests that check fading set Fade
        // again.
        emitter->Fade.SetFirstInt(0);
        return emitter;
    }
    void Run(float seconds) {
        // The step count is seconds / frameTime, rounded: 2 s at 1/32 s is 64 updates, and 0.5 s
        // at 0.1 s is 5.
        for (int i = 0; i < int(std::lround(seconds / frameTime)); ++i) {
            scene.Update();
        }
    }

    Scene scene;
};

} // namespace

TEST_F(Emitters, BurstsAtTheRateShareOnePlaceUnlessDistributed) {
    Emitter* shared = Add("shared");
    Emitter* spread = Add("spread");
    for (Emitter* e : {shared, spread}) {
        e->Quantity.SetFirstInt(3);
        e->Lifetime.SetFirstFloat(10.0f);
        e->PositionVariance.SetFloat(0, 50.0f);
        e->PositionVariance.SetFloat(1, 50.0f);
    }
    spread->DistributeVariance.SetFirstBool(true);
    frameTime = 1.0f / 32.0f;
    scene.Update(); // the first update only starts the emitter
    Run(2.0f);      // a burst at once, then one every 0.2 s
    // Ten bursts of three in 2 s make about 30, with the tolerance allowing one burst either way,
    // and the count stays a multiple of three.
    EXPECT_NEAR(shared->LiveCount(), 30, 3);
    EXPECT_EQ(shared->LiveCount() % 3, 0);
    EXPECT_EQ(spread->LiveCount(), shared->LiveCount());
    const auto& s = shared->Particles();
    const auto& d = spread->Particles();
    // In each of the first five bursts, the shared emitter gives its particles matching x and y as
    // checked, while the distributed one gives particles 0 and 1 different x.
    for (size_t burst = 0; burst < 15; burst += 3) {
        EXPECT_EQ(s[burst].x, s[burst + 2].x);
        EXPECT_EQ(s[burst].y, s[burst + 1].y);
    }
    EXPECT_NE(d[0].x, d[1].x);

    // Dead records are reused, so the pool stops growing.
    const size_t pool = shared->Particles().size();
    shared->Lifetime.SetFirstFloat(0.5f);
    // Clear and a 0.5 s lifetime make records die during the 5 s run; new bursts reuse them, so
    // the size matches the earlier pool.
    shared->Clear();
    Run(5.0f);
    EXPECT_EQ(shared->Particles().size(), pool);
}

TEST_F(Emitters, AlphaFadesInAndOutOverTheLifetime) {
    Emitter* e = Add("e");
    e->Fade.SetFirstInt(Emitter::kFadeIn | Emitter::kFadeOut);
    e->AutoSpawn.SetFirstBool(false);
    scene.Update();
    Particle* p = e->SpawnParticle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->alpha, 0.0f);
    // Alpha rises 0.2 per 0.1 s update to 1.0, then falls at the same rate, and after the tenth
    // update the particle is dead.
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    for (float alpha : expected) {
        scene.Update();
        EXPECT_NEAR(e->Particles()[0].alpha, alpha, 1e-4);
    }
    EXPECT_EQ(e->LiveCount(), 0);
}

TEST_F(Emitters, VelocitySpinAndInfluenceMoveParticlesAsSet) {
    Emitter* e = Add("e");
    e->AutoSpawn.SetFirstBool(false);
    e->VelocityVariance.SetFloat(0, 30.0f);
    e->VelocityVariance.SetFloat(1, 30.0f);
    // Pinning VelocityRange at 100 fixes the speed, so each spawned particle moves at 100 despite
    // the 30-unit velocity variance.
    e->VelocityRange.SetFloat(0, 100.0f);
    e->VelocityRange.SetFloat(1, 100.0f);
    e->Spin.SetFirstFloat(1.0f);
    e->Lifetime.SetFirstFloat(5.0f);
    scene.Update();
    for (int i = 0; i < 20; ++i) {
        const Particle* p = e->SpawnParticle();
        EXPECT_NEAR(std::hypot(p->vx, p->vy), 100.0f, 1e-3);
    }
    scene.Update();
    EXPECT_NEAR(e->Particles()[0].angle, 0.2f, 1e-5); // the property counts twice: 2 radians per second
    // After one 0.1 s update the first particle is 100 × 0.1 = 10 from the origin.
    EXPECT_NEAR(std::hypot(e->Particles()[0].x, e->Particles()[0].y), 10.0f, 1e-3);

    Emitter* falling = Add("falling");
    falling->AutoSpawn.SetFirstBool(false);
    falling->Influence.SetFloat(1, 10.0f);
    falling->Lifetime.SetFirstFloat(5.0f);
    scene.Update();
    falling->SpawnAt(1, 0.0f, 0.0f);
    Run(1.0f);
    // Influence y 10 adds 1 to vy each 0.1 s step, so after ten steps vy is 10; y moves by the old
    // vy first, summing 0.1 × (0 + 1 + … + 9) = 4.5.
    EXPECT_NEAR(falling->Particles()[0].vy, 10.0f, 1e-4);
    EXPECT_NEAR(falling->Particles()[0].y, 4.5f, 1e-3); // velocity updated after the move
}

TEST_F(Emitters, SpawnEdgeMakesOneBurstAndHidingKillsEveryParticle) {
    Emitter* e = Add("e");
    e->AutoSpawn.SetFirstBool(false);
    e->Quantity.SetFirstInt(2);
    e->Lifetime.SetFirstFloat(10.0f);
    e->Spawn.SetFirstBool(true);
    // Spawn going from false to true fires one burst of two; 0.5 s here is five updates.
    Run(0.5f);
    EXPECT_EQ(e->LiveCount(), 2);
    e->Spawn.SetFirstBool(true); // still true: no new edge
    Run(0.3f);
    EXPECT_EQ(e->LiveCount(), 2);
    e->Spawn.SetFirstBool(false);
    // A false update followed by true is a new edge, and a second burst of two brings the count to
    // 4.
    scene.Update();
    e->Spawn.SetFirstBool(true);
    scene.Update();
    EXPECT_EQ(e->LiveCount(), 4);

    // Unbound particles stay where they are when the emitter moves.
    const float x = e->Particles()[0].x;
    e->Position.SetFloat(0, 100.0f);
    scene.Update();
    EXPECT_FLOAT_EQ(e->Particles()[0].x, x);

    // Hiding the emitter kills every particle; with AutoSpawn off, showing it again brings none
    // back.
    e->Visible.SetFirstBool(false);
    scene.Update();
    EXPECT_EQ(e->LiveCount(), 0);
    e->Visible.SetFirstBool(true);
    scene.Update();
    EXPECT_EQ(e->LiveCount(), 0);
}

TEST_F(Emitters, ParticlesBornWithoutLifeLeaveThePoolAsSmallAsTheLiveOnesNeed) {
    Emitter* off = Add("off");
    off->Rate.SetFirstFloat(100.0f);
    off->Quantity.SetFirstInt(3);
    off->Lifetime.SetFirstFloat(0.0f); // switched off
    Emitter* mixed = Add("mixed");
    mixed->Rate.SetFirstFloat(100.0f);
    mixed->Lifetime.SetFirstFloat(0.05f);
    mixed->LifetimeVariance.SetFirstFloat(0.1f); // about a third are born dead
    Run(3.0f);
    EXPECT_EQ(off->LiveCount(), 0);
    EXPECT_LE(off->Particles().size(), 3u) << "no record piles up for particles that never lived";
    // At most 10 bursts of 0.15 s lifetime live at once: the pool holds about that many.
    EXPECT_LE(mixed->Particles().size(), 20u);
    // A NaN lifetime behaves like zero here: nothing lives and the pool does not grow past three.
    off->Lifetime.SetFirstFloat(std::nanf(""));
    Run(1.0f);
    EXPECT_LE(off->Particles().size(), 3u);
    EXPECT_EQ(off->LiveCount(), 0);
}

TEST_F(Emitters, AFrameGroupHidingItsEmitterChildClearsItsParticlesInTheSameFrame) {
    // The children's names sort before the group's: they resolve first in the walk.
    auto* group = static_cast<FrameGroup*>(scene.CreateElement("FrameGroup"));
    scene.RenameElement(*group, "zgroup");
    Emitter* first = Add("frame0");
    Emitter* second = Add("frame1");
    for (Emitter* e : {first, second}) {
        ASSERT_TRUE(AttachChild(group, e));
        e->Lifetime.SetFirstFloat(100.0f);
        e->Rate.SetFirstFloat(20.0f);
    }
    // The group shows the child whose name is the format filled with the index, so 1 shows frame1
    // and 0 shows frame0 while the other is hidden.
    group->format.SetFirstString("frame%d");
    group->index.SetFirstFloat(1.0f); // frame1 shows
    Run(0.5f);
    ASSERT_GT(second->LiveCount(), 0);
    ASSERT_FALSE(first->Visible.FirstBool());

    group->index.SetFirstFloat(0.0f); // frame0 shows, frame1 goes
    scene.Update();
    EXPECT_FALSE(second->Visible.FirstBool());
    EXPECT_EQ(second->LiveCount(), 0) << "the hidden emitter heard of it in the frame it was hidden";
    EXPECT_FALSE(second->IsDirty()) << "and its marks are cleared";
}

TEST_F(Emitters, ParticlesSpawnInsideTheirRegionOrAtTheOriginOfAClearBitmap) {
    auto* region = static_cast<Region*>(scene.CreateElement("Region"));
    scene.RenameElement(*region, "pond");
    region->RegionText.SetFirstString("0,0, 40,0, 40,40, 20,10, 0,40"); // concave at the top
    region->Position.SetFloat(0, 300.0f);
    auto* clear = static_cast<Bitmap*>(scene.CreateElement("Bitmap"));
    scene.RenameElement(*clear, "clear");
    clear->SpritePath.SetFirstString("clear.tga");

    Emitter* inPond = Add("inpond");
    inPond->Pattern.SetFirstString("pond");
    inPond->Position.SetFloat(0, -50.0f); // the pattern, not the emitter, places them
    Emitter* onClear = Add("onclear");
    onClear->Pattern.SetFirstString("clear");
    onClear->Position.SetFloat(0, 70.0f);
    for (Emitter* e : {inPond, onClear}) {
        e->Rate.SetFirstFloat(50.0f);
        e->Lifetime.SetFirstFloat(10.0f);
    }
    scene.Update();
    Run(1.0f);
    ASSERT_GT(inPond->LiveCount(), 20);
    for (const Particle& p : inPond->Particles()) {
        // The region sits at x 300, so each particle is moved back by 300 before the local
        // containment test, which also rejects the concave notch at the top.
        EXPECT_TRUE(region->ContainsLocal(Vec2{p.x - 300.0f, p.y})) << p.x << ", " << p.y;
    }
    ASSERT_GT(onClear->LiveCount(), 20);
    // The bitmap is fully transparent, so every particle of onclear lands on the emitter's own
    // position, x 70 and y 0.
    for (const Particle& p : onClear->Particles()) {
        EXPECT_FLOAT_EQ(p.x, 70.0f);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
}

TEST_F(Emitters, APatternOrVortexDeletedDuringPlayIsLetGo) {
    auto* region = static_cast<Region*>(scene.CreateElement("Region"));
    scene.RenameElement(*region, "pond");
    region->RegionText.SetFirstString("0,0, 40,0, 40,40, 0,40");
    region->Position.SetFloat(0, 300.0f);
    auto* pull = static_cast<Widget*>(scene.CreateElement("Widget"));
    scene.RenameElement(*pull, "drain");
    Emitter* e = Add("e");
    e->Pattern.SetFirstString("pond");
    e->vortex.SetFirstString("drain");
    e->Rate.SetFirstFloat(50.0f);
    // A 0.15 s lifetime lets the particles born inside the pond die during the later 0.5 s run.
    e->Lifetime.SetFirstFloat(0.15f);
    scene.Update();
    ASSERT_EQ(e->vortex.Get(0), pull);

    // Deletion takes effect on the next scene update, after which the vortex link is checked to be
    // empty.
    scene.DeleteLater(region);
    scene.DeleteLater(pull);
    scene.Update();
    EXPECT_EQ(e->vortex.Get(0), nullptr) << "a link to a deleted element is emptied";
    Run(0.5f);
    ASSERT_GT(e->LiveCount(), 0);
    for (const Particle& p : e->Particles()) {
        // Only live records are checked, because dead records may still hold pond positions.
        if (p.life > 0.0f) {
            EXPECT_FLOAT_EQ(p.x, 0.0f) << "spawned at the emitter, no longer in the deleted pond";
        }
    }
}

TEST_F(Emitters, ARateThatCannotBePositiveSpawnsNothingAndModelModeLogsOnce) {
    Emitter* idle = Add("idle");
    idle->Rate.SetFirstFloat(0.0f);
    Emitter* negative = Add("negative");
    negative->Rate.SetFirstFloat(-3.0f);
    negative->RateVariance.SetFirstFloat(-1.0f);
    // Rate 0, and rate −3 with variance −1, leave both pools without a single record after ten
    // updates.
    Run(1.0f);
    EXPECT_EQ(idle->Particles().size(), 0u);
    EXPECT_EQ(negative->Particles().size(), 0u);
    idle->RateVariance.SetFirstFloat(10.0f); // a positive variance may spawn
    Run(1.0f);
    EXPECT_GT(idle->LiveCount(), 0);

    testing_support::LogCapture log;
    // In kMode3D, Draw still returns true on both calls but logs only one line.
    idle->EmitterMode.SetFirstInt(Emitter::kMode3D);
    scene.Update();
    EXPECT_TRUE(idle->Draw());
    EXPECT_TRUE(idle->Draw());
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(Emitters, ASteadyEmitterAllocatesNothingAndDrawsInOneCall) {
    // The test is skipped when no GL context can be made; otherwise it draws into a 64 × 48 target
    // that is read back below.
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 48);
    Emitter* e = Add("e");
    e->Rate.SetFirstFloat(100.0f);
    e->Quantity.SetFirstInt(5);
    e->Lifetime.SetFirstFloat(0.5f);
    e->PositionVariance.SetFloat(0, 10.0f);
    e->PositionVariance.SetFloat(1, 10.0f);
    e->Spin.SetFirstFloat(1.0f);
    e->BlendMode.SetFirstInt(2);
    // At 1/65 s, 130 frames are 2 s, four times the 0.5 s lifetime, so the population is steady
    // before measuring starts.
    frameTime = 1.0f / 65.0f;
    auto frame = [&] {
        ResetScreenCamera();
        scene.Update();
        RenderStack::SetColor(0.0f, 0.0f, 0.0f, 1.0f);
        ClearScreen();
        RenderStack::SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        LoadScreenProjectionAndCamera();
        scene.Draw();
    };
    for (int i = 0; i < 130; ++i) {
        frame(); // reaches the peak population
    }
    ASSERT_GT(e->LiveCount(), 100);
    const int64_t callsBefore = SpriteBatch::DrawCalls();
    size_t allocations = 0;
    {
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        allocations = counter.Count();
    }
    // Thirty frames cost exactly thirty draw calls, so all the particles of a frame go out in one
    // batch.
    EXPECT_EQ(SpriteBatch::DrawCalls() - callsBefore, 30);
    // The allocation check applies only where the counter can observe allocations.
    if (testing_support::AllocationCounter::Available()) {
        EXPECT_EQ(allocations, 0u);
    }
    // Additive white dots within 10 + 2 pixels of the centre (32, 24), nothing beyond.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool lit = gl.ReadPixel(x, y).r > 0;
            // The near square reaches 13 pixels from the centre on each axis, and any lit pixel
            // beyond it fails the test.
            const bool near = std::abs(x - 32) <= 13 && std::abs(y - 24) <= 13;
            (near ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
}
