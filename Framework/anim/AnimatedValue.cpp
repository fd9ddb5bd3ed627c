/*
 * Writes a float into a property item by its type: float as is, integer truncated and saturated,
 * bool by whether the truncated value is odd. Non-finite values and out-of-range items are
 * refused.
 */
#include "anim/AnimatedValue.h"

#include "core/NumberConversion.h"
#include "core/Var.h"

#include <cmath>

bool WriteAnimatedValue(Var& property, int32_t index, float value) {
    if (!std::isfinite(value) || index < 0 || index >= property.GetCount()) {
        return false;
    }
    const double whole = std::trunc(double(value));
    switch (property.GetType()) {
    case kVarFloat:
        return property.SetFloat(index, value);
    case kVarInt:
        return property.SetInt(index, SaturatedInt(whole));
    case kVarBool:
        return property.SetBool(index, std::fmod(whole, 2.0) != 0.0);
    default:
        return false;
    }
}
