/*
 * Writes a random value into one named property of each linked node once per period: Update adds
 * up frame time, draws a bool, an int and a float from Range, and writes whichever one matches the
 * property's type at slot Index.
 */
#include "anim/Randomizer.h"

#include "anim/EffectsHold.h"
#include "anim/Oscillator.h"
#include "core/FrameTime.h"
#include "core/NumberConversion.h"
#include "core/Random.h"

#include <cmath>
#include <cstdlib>

Randomizer::Randomizer() {
    Name.SetFirstString("NewRandomizer");
    DeclareNodeList("nodes", nodes, this);
    DeclareBool("Enabled", Enabled, 1, this, true);
    DeclareString("Value", Value, 1, this, "");
    DeclareInt("Index", Index, 1, this, 0);
    DeclareFloat("Range", Range, 2, this, 0.0f);
    DeclareFloat("Rate", Rate, 1, this, 1.0f);
    DeclareFloat("Tween", Tween, 1, this, 0.0f);
}

void Randomizer::Update() {
    Element::Update();
    if (EffectsHeld() || !Enabled.FirstBool()) {
        return;
    }
    elapsed += frameTime;
    const float rate = Rate.FirstFloat();
    // Rate is used as the period in seconds; a zero, negative or non-finite value falls back to 1.
    const float period = rate > 0.0f && std::isfinite(rate) ? rate : 1.0f;
    if (elapsed < period) {
        return;
    }
    const float min = Range.GetFloat(0);
    const float max = Range.GetFloat(1);
    // An empty range, or one that is no range at all (NaN), writes nothing
    // and the clock keeps running.
    if (min == max || std::isnan(min) || std::isnan(max)) {
        return;
    }
    // Held inside the integers before any conversion: the range comes from a file.
    const int32_t d = ClampedInt(std::fabs(double(max) - double(min)), 0, 1000000000);
    // With a span above 1 the bool is true about once in d draws; otherwise it is a coin flip.
    const bool drawnBool = d > 1 ? std::rand() % d == 0 : (std::rand() & 1) != 0;
    // The int runs from min up to but not including max: min 2, max 5 gives d 3 and the values 2,
    // 3 or 4.
    const int64_t drawn = d > 0 ? int64_t(std::rand() % d) + SaturatedInt(min) : std::rand() % 2;
    const int32_t drawnInt = int32_t(std::clamp<int64_t>(drawn, INT32_MIN, INT32_MAX));
    const float drawnFloat = Random(min, max);
    const char* property = Value.FirstString().CStr();
    for (int32_t i = 0; i < nodes.ResolvedCount(); ++i) {
        Element* node = nodes.Get(i);
        Var* var = node ? node->FindProperty(property) : nullptr;
        if (!var) {
            continue;
        }
        switch (var->GetType()) {
        case kVarBool:
            var->SetBool(Index.FirstInt(), drawnBool);
            break;
        case kVarInt:
            var->SetInt(Index.FirstInt(), drawnInt);
            break;
        case kVarFloat:
            var->SetFloat(Index.FirstInt(), drawnFloat);
            break;
        default:
            break;
        }
    }
    // Keeps the leftover time so the phase holds; several missed periods still give only one draw.
    elapsed = std::fmod(elapsed, period);
}
