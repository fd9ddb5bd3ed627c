/*
 * Drives scene properties from an Anim. Bind resolves each channel named element.Property.item to
 * one item of a property in the scene and keeps the result as a list of bindings. Apply evaluates
 * every bound channel at a time and writes each result into its item, and Advance moves a playhead
 * by speed times the step before applying, either looping or stopping at the end. Bindings point
 * at channel records inside the Anim, so that Anim must keep its channels unchanged while it stays
 * bound. ForgetElements and YieldChannelsTo prune the list when elements go away or a newer Anim
 * takes channels over.
 */
#include "anim/AnimControl.h"

#include "anim/Anim.h"
#include "core/Element.h"
#include "core/NumberConversion.h"
#include "core/Scene.h"
#include "core/Var.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Bool properties are always stepped. Otherwise the first hint found, checked in the order None,
// Linear, Angle, Step, decides, so kHintNone outranks the rest.
int32_t DefaultInterpolation(const Var& property) {
    if (property.GetType() == kVarBool) {
        return kInterpolateStep;
    }
    if (property.HasFlag(Var::kHintNone)) {
        return kInterpolateDefault;
    }
    if (property.HasFlag(Var::kHintLinear)) {
        return kInterpolateLinear;
    }
    if (property.HasFlag(Var::kHintAngle)) {
        return kInterpolateAngle;
    }
    if (property.HasFlag(Var::kHintStep)) {
        return kInterpolateStep;
    }
    return kInterpolateDefault;
}

namespace {

// "element.Property.item" split at its first two dots; false when it has
// fewer, or the item is not an integer.
bool SplitChannelName(const String& name, String& element, String& property, int32_t& item) {
    // For example, "door.Angle.2" gives element "door", property "Angle" and item 2. Everything
    // after the second dot goes to ScanInt.
    const char* text = name.CStr();
    const char* firstDot = std::strchr(text, '.');
    if (!firstDot) {
        return false;
    }
    const char* secondDot = std::strchr(firstDot + 1, '.');
    if (!secondDot) {
        return false;
    }
    element.Assign(text, static_cast<size_t>(firstDot - text));
    property.Assign(firstDot + 1, static_cast<size_t>(secondDot - firstDot - 1));
    return ScanInt(secondDot + 1, item);
}

void Write(Var& property, int32_t item, float value) {
    switch (property.GetType()) {
    case kVarBool:
        // A bool changes only on exactly 1 or 0, so in-between values from a blended channel leave
        // it as it is. Strings and other types are never written.
        if (value == 1.0f && !property.GetBool(item)) {
            property.SetBool(item, true);
        } else if (value == 0.0f && property.GetBool(item)) {
            property.SetBool(item, false);
        }
        break;
    case kVarInt: {
        // Truncated toward zero; values beyond the integers saturate.
        property.SetInt(item, SaturatedInt(value));
        break;
    }
    case kVarFloat:
        property.SetFloat(item, value);
        break;
    default:
        break;
    }
}

} // namespace

// Target and anim are stored even when either is null, and the result is true even when nothing
// binds. Channels whose element, property or item is missing or out of range are left unbound
// without a message.
bool AnimControl::Bind(Scene* scene, const Anim* newAnim) {
    bindings.clear();
    target = scene;
    anim = newAnim;
    if (!scene || !newAnim) {
        return false;
    }
    String elementName, propertyName;
    for (const AnimChannel& channel : newAnim->Channels()) {
        int32_t item = 0;
        if (!SplitChannelName(channel.name, elementName, propertyName, item)) {
            continue;
        }
        Element* element = scene->FindElement(elementName.CStr());
        Var* property = element ? element->FindProperty(propertyName.CStr()) : nullptr;
        if (!property || item < 0 || item >= property->GetCount()) {
            continue;
        }
        bindings.push_back(Binding{property, item, &channel});
    }
    return true;
}

bool AnimControl::Apply(float t) {
    if (!anim || !target || bindings.empty()) {
        return false;
    }
    // The upper bound is kept at or above 0 because std::clamp needs lo ≤ hi, so an Anim with a
    // negative Duration clamps every time to 0.
    t = std::clamp(t, 0.0f, std::max(0.0f, anim->Duration()));
    for (const Binding& binding : bindings) {
        float value = 0.0f;
        if (anim->EvaluateChannel(*binding.channel, t, DefaultInterpolation(*binding.property), value)) {
            Write(*binding.property, binding.item, value);
        }
    }
    return true;
}

bool AnimControl::Advance(float dt) {
    if (!playing || !anim || !target || bindings.empty()) {
        return false;
    }
    const float duration = anim->Duration();
    // For example, with duration 2, time 1.8, speed 1 and dt 0.5, time becomes 2.3. When looping
    // it wraps to 0.3. Otherwise it is held at 2, playing turns false, and the end pose is still
    // applied in this call. With a negative speed, a time of −0.2 wraps to 1.8.
    time += speed * dt;
    // A non-finite time, from an infinite or NaN speed or step, restarts at 0.
    if (!std::isfinite(time)) {
        time = 0.0f;
    }
    // Reaching the end exactly counts: a control that lands on its last
    // frame shows the end pose and stops in the same update.
    if (time >= duration || time < 0.0f) {
        if (duration <= 0.0f) {
            // A pose without length: shown once; unless looping it is over.
            time = 0.0f;
            Apply(0.0f);
            playing = looping;
            return false;
        }
        if (looping) {
            time = std::fmod(time, duration);
            if (time < 0.0f) {
                time += duration;
            }
        } else {
            time = std::clamp(time, 0.0f, duration);
            playing = false;
        }
    }
    return Apply(time);
}

// sortedDoomed must be sorted by pointer for the binary search. Bindings whose property belongs to
// an element in it are dropped.
void AnimControl::ForgetElements(const std::vector<Element*>& sortedDoomed) {
    std::erase_if(bindings, [&](const Binding& b) {
        return std::binary_search(sortedDoomed.begin(), sortedDoomed.end(), b.property->owner);
    });
}

// Hands over every channel that the newer Anim also has, matched by name. The result is true when
// any binding was dropped.
bool AnimControl::YieldChannelsTo(const Anim& newer) {
    const size_t before = bindings.size();
    std::erase_if(bindings, [&](const Binding& b) { return newer.FindChannel(b.channel->name.CStr()); });
    return bindings.size() != before;
}

bool AnimControl::DrivesAnyChannelOf(const Anim& other) const {
    return std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) {
        return other.FindChannel(b.channel->name.CStr()) != nullptr;
    });
}
