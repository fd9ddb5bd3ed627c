/*
 * Draws a flashlight: a mask-shaped sprite that shows the level picture under the light,
 * alpha-added over the scene and following the mouse. Setup finds the mask sprite and Light
 * element named in globals, allocates a mask-sized composed sprite and a display-sized work
 * sprite, and copies the level picture into work once. Each Resolve recomposes the work pixels
 * under lightPos with the mask's alpha, and Draw uploads them when changed. Update moves the light
 * with the cursor plus a random shake. SwitchOn and SwitchOff tween the alpha, and SwitchOff posts
 * kRemove so the element deletes itself after the fade.
 */
#include "play/Flashlight.h"

#include "core/FrameTime.h"
#include "core/Log.h"
#include "core/NumberConversion.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "data/Globals.h"
#include "io/Resources.h"
#include "render/BlendMode.h"
#include "render/Lightmap.h"
#include "render/RenderContext.h"
#include "render/RenderState.h"
#include "render/ScreenCamera.h"
#include "render/Sprite.h"
#include "ui/InputManagerCallback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Positions from the file are held within this many pixels of the origin:
// any further lies off every picture, and the sums below stay small.
constexpr int32_t kFarOff = 1 << 20;

// Without a globals object every value reads 0.
float GlobalFloat(const char* name) {
    Globals* globals = GetGlobals();
    return globals ? globals->GetFloat(name) : 0.0f;
}

// Without a globals object the name's default text is used.
String GlobalText(const char* name) {
    Globals* globals = GetGlobals();
    return globals ? globals->GetString(name) : GlobalsDefault(name);
}

// True when any tween in the scene targets this exact variable, compared by address.
bool TweenRunsOn(const Scene& scene, const Var& var) {
    for (const Tween& tween : scene.Tweens()) {
        if (tween.target == &var) {
            return true;
        }
    }
    return false;
}

// The level picture: the widest picture of the scene that is not an object
// of the level (doodads are lightmaps too, but small ones).
const Bitmap* LevelPicture(Scene& scene, const Element& self) {
    // Ties keep the first picture found. bestArea starts at 0, so a picture of zero area never
    // wins.
    const Bitmap* best = nullptr;
    int64_t bestArea = 0;
    for (auto& entry : scene.Elements().Entries()) {
        const Element* element = entry.value;
        // The flashlight is a Bitmap itself and is skipped, so it never picks its own sprite.
        if (element == &self || !element->IsA("Bitmap") || element->IsA("Doodad")) {
            continue;
        }
        const Sprite* picture = static_cast<const Bitmap*>(element)->GetSprite();
        if (!picture || !picture->Pixels()) {
            continue;
        }
        // The area is taken in 64 bits: 50000 × 50000 = 2.5e9 would overflow int32 but fits int64.
        const int64_t area = int64_t(picture->Width()) * picture->Height();
        if (area > bestArea) {
            best = static_cast<const Bitmap*>(element);
            bestArea = area;
        }
    }
    return best;
}

} // namespace

// Clears the kSaved flag on six inherited properties; lightPos (two floats) and lockPos are
// declared with defaults.
Flashlight::Flashlight() {
    Name.SetFirstString("NewFlashlight");
    DeclareFloat("lightPos", lightPos, 2, this, 0.0f);
    DeclareBool("lockPos", lockPos, 1, this, false);
    for (Var* var : {&Rotation, &Scale, &Pivot, &SpritePath, &FrameIndex, &AlphaMask}) {
        var->flags &= ~Var::kSaved;
    }
}

Flashlight::~Flashlight() = default;

// Refuses when either sprite already exists. Otherwise it sets up and tweens alpha (colour channel
// 3) from 0 to 1 over kSwitchSeconds, returning true even if Setup gave up.
bool Flashlight::SwitchOn() {
    if (composed || work) {
        return false;
    }
    Setup();
    if (scene) {
        scene->StartTween(&Color, 3, 0.0f, 1.0f, kSwitchSeconds, kTweenEaseInOut);
    }
    return true;
}

void Flashlight::SwitchOff() {
    // A queued kRemove means a switch-off is already under way, so a second call does nothing.
    for (const DelayedMessage& pending : messages) {
        if (pending.message == kRemove) {
            return;
        }
    }
    if (!scene) {
        return;
    }
    // While any tween on colour, position, light position, scale or rotation runs, the switch-off
    // is ignored, so the fade-out never overlaps a fade-in or a move.
    for (Var* var : {&Color, &Position, &lightPos, &Scale, &Rotation}) {
        if (TweenRunsOn(*scene, *var)) {
            return;
        }
    }
    scene->StartTween(&Color, 3, 1.0f, 0.0f, kSwitchSeconds, kTweenEaseInOut);
    // kRemove arrives as the fade ends, and Message then has the scene delete this element.
    PostMessage(kRemove, kSwitchSeconds);
}

void Flashlight::Setup() {
    if (!scene) {
        return;
    }
    const String maskPath = GlobalText("FlashlightMaskPath");
    const String lightName = GlobalText("FlashlightLightName");
    mask = Resources::FindSprite(maskPath.CStr());
    light = ObjectCast<Light>(scene->FindElement(lightName.CStr(), "Light"));
    // Both are needed. The log names the mask first when both are absent, and clearing both makes
    // Compose do nothing and Update skip the cursor tracking.
    if (!mask || !light) {
        LogFormat("Flashlight %s: no %s \"%s\"; the flashlight stays dark", GetName(), mask ? "light" : "mask",
                  mask ? lightName.CStr() : maskPath.CStr());
        mask = nullptr;
        light = nullptr;
        return;
    }
    // Sprites already made are kept, so a repeated Setup doesn't reallocate, and work keeps the
    // picture it was filled with at creation.
    if (!composed) {
        composed = std::make_unique<Sprite>();
        if (!composed->Create(mask->Width(), mask->Height())) {
            composed.reset();
            return;
        }
    }
    if (!work) {
        work = std::make_unique<Sprite>();
        // Work covers the display, at least 1×1, so a zero-size display still gets a sprite.
        if (!work->Create(std::max(DisplayWidth(), 1), std::max(DisplayHeight(), 1))) {
            work.reset();
            return;
        }
        FillWorkImage();
    }
    BlendMode.SetFirstInt(kBlendAlphaAdd);
    Update();
}

// Clears work to transparent black, then copies the clipped part of the level picture row by row;
// without a level picture work stays black. With w = 800, picture x = −100 and width 1000: left =
// 300, x0 = 300, x1 = min(1300, 800) = 800, so each row copies 500 pixels from picture column 0.
void Flashlight::FillWorkImage() {
    const int32_t w = work->Width();
    const int32_t h = work->Height();
    std::memset(work->Pixels(), 0, size_t(w) * h * 4);
    const Bitmap* level = LevelPicture(*scene, *this);
    if (!level) {
        return;
    }
    const Sprite& picture = *level->GetSprite();
    // The picture's top-left corner in work-image pixels (scene origin at the centre).
    const int32_t left = ClampedInt(level->Position.GetFloat(0), -kFarOff, kFarOff) + w / 2;
    const int32_t top = ClampedInt(level->Position.GetFloat(1), -kFarOff, kFarOff) + h / 2;
    const int32_t x0 = std::max(left, 0);
    const int32_t x1 = std::min(left + picture.Width(), w);
    // A picture lying wholly left or right of the display copies nothing.
    if (x1 <= x0) {
        return;
    }
    for (int32_t y = std::max(top, 0); y < std::min(top + picture.Height(), h); ++y) {
        const uint8_t* from = picture.Pixels() + (size_t(y - top) * picture.Width() + (x0 - left)) * 4;
        std::memcpy(work->Pixels() + (size_t(y) * w + x0) * 4, from, size_t(x1 - x0) * 4);
    }
}

// Recomposes after the base class resolves, so composed reflects the current lightPos.
bool Flashlight::Resolve() {
    const bool resolved = Bitmap::Resolve();
    Compose();
    return resolved;
}

// Clears composed, then for the overlap of the mask placed at lightPos (offset by half the work
// size) takes RGB from work and alpha from the mask; mask parts off the work image stay
// transparent. With ww = 800, lightPos x = −450 and mw = 200: left = −50, x0 = 0, x1 = 150, so
// mask columns 50–199 are filled.
void Flashlight::Compose() {
    if (!mask || !light || !composed || !work || mask->Width() <= 0 || mask->Height() <= 0 ||
        !mask->Pixels()) {
        return;
    }
    const int32_t mw = mask->Width();
    const int32_t mh = mask->Height();
    const int32_t ww = work->Width();
    const int32_t wh = work->Height();
    uint8_t* out = composed->Pixels();
    std::memset(out, 0, size_t(mw) * mh * 4);
    const int32_t left = ClampedInt(lightPos.GetFloat(0), -kFarOff, kFarOff) + ww / 2;
    const int32_t top = ClampedInt(lightPos.GetFloat(1), -kFarOff, kFarOff) + wh / 2;
    const int32_t x0 = std::max(left, 0);
    const int32_t x1 = std::min(left + mw, ww);
    // The x1 > x0 test in the loop condition skips every row when the mask lies wholly left or
    // right of the work image.
    for (int32_t y = std::max(top, 0); y < std::min(top + mh, wh) && x1 > x0; ++y) {
        const uint8_t* from = work->Pixels() + (size_t(y) * ww + x0) * 4;
        const uint8_t* alpha = mask->Pixels() + (size_t(y - top) * mw + (x0 - left)) * 4;
        uint8_t* to = out + (size_t(y - top) * mw + (x0 - left)) * 4;
        for (int32_t x = x0; x < x1; ++x, from += 4, alpha += 4, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = alpha[3];
        }
    }
    composed->MarkPixelsChanged();
}

// Unless lockPos is set, centres the mask on the cursor in scene units, adds the shake, truncates
// to whole pixels and writes the result to both lightPos and Position. With mouse x 400.7, mask
// width 200 and shake 1.5: 400.7 − 100 + 1.5 = 302.2, stored as 302.
void Flashlight::Update() {
    if (mask && !lockPos.FirstBool()) {
        const InputManagerCallback& input = GetInputManager();
        const Vec2 mouse = ScreenToScene(Vec2{float(input.mouseX), float(input.mouseY)});
        const float x = std::trunc(mouse.x - float(mask->Width() / 2) + shake.x);
        const float y = std::trunc(mouse.y - float(mask->Height() / 2) + shake.y);
        lightPos.SetFloat(0, x);
        lightPos.SetFloat(1, y);
        Position.SetFloat(0, x);
        Position.SetFloat(1, y);
        Position.SetFloat(2, 1000.0f);
    }
    StepShake();
    Bitmap::Update();
}

// Each Game_FlashlightShakeFrequency seconds picks a new target within ±magnitude on each axis,
// and the frame that picks doesn't move. Between picks, shake moves toward the target at magnitude
// units per second.
void Flashlight::StepShake() {
    shakeTimer -= frameTime;
    const float magnitude = GlobalFloat("Game_FlashlightShakeMagnitude");
    if (shakeTimer < 0.0f) {
        shakeTimer = GlobalFloat("Game_FlashlightShakeFrequency");
        shakeTarget = Vec2{Random(-magnitude, magnitude), Random(-magnitude, magnitude)};
        return;
    }
    const float dx = shakeTarget.x - shake.x;
    const float dy = shakeTarget.y - shake.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        const float step = magnitude * frameTime;
        shake.x += dx / length * step;
        shake.y += dy / length * step;
    }
}

// Only kRemove is handled; the scene deletes this element later rather than at once.
bool Flashlight::Message(int32_t message, Object* /*sender*/) {
    if (message != kRemove) {
        return false;
    }
    if (scene) {
        scene->DeleteLater(this);
    }
    return true;
}

// The base bitmap is drawn first, and the composed light only when that succeeded. It is drawn
// with this element's render state, after a fresh upload whenever its pixels changed.
bool Flashlight::Draw() {
    const bool drawn = Bitmap::Draw();
    if (!drawn || !composed) {
        return drawn;
    }
    ApplyRenderState();
    if (composed->IsDirty()) {
        composed->Upload(true);
    }
    composed->Draw();
    return true;
}
