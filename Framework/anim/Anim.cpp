/*
 * Loads a keyframed animation from a config table into named channels of (frame, value) keys and
 * evaluates any channel at a time in seconds. Load reads the length, rate and pose flag, then
 * gathers keys per channel: a Channel line names a channel and a table key, and that key's lines
 * hold the keys. SortAndMergeKeys then drops empty channels, orders each channel's keys by frame
 * with the last duplicate winning, and sorts the channels by name. The Interpolation pass and
 * FindChannel both binary-search by name, so they rely on that sort having run. EvaluateChannel
 * picks the last key at or before the time and blends toward the next one, using the channel's own
 * kind or else the caller's default.
 */
#include "anim/Anim.h"

#include "core/ConfigTable.h"
#include "core/Log.h"
#include "core/NumberConversion.h"
#include "core/Tokenizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr const char* kSeparators = ",\n";

const char* NameForLog(const char* name) {
    return name && *name ? name : "(unnamed animation)";
}

// The first two tokens of a line; false when it has fewer.
bool TwoTokens(const String& line, String& first, String& second) {
    Tokenizer tokens(line.CStr(), kSeparators);
    return tokens.NextToken(first) && tokens.NextToken(second);
}

} // namespace

// ---- loading -------------------------------------------------------------------

bool Anim::Load(ConfigTable& table, const char* name) {
    // Every field is reset first, so a table that lacks a setting, or a second Load on the same
    // object, keeps no value from before.
    channels.clear();
    frameCount = kDefaultFrameCount;
    frameRate = kDefaultFrameRate;
    poseReset = true;

    // 1. Length, rate and the pose flag.
    int32_t value = 0;
    if (table.GetInt(0, "FrameCount", value)) {
        if (value < 0) {
            LogFormat("Animation %s: FrameCount %d is negative; 0 is used", NameForLog(name), value);
            value = 0;
        }
        frameCount = value;
    }
    if (table.GetInt(0, "FrameRate", value)) {
        // An out-of-range rate keeps the default set above, while a negative FrameCount is clamped
        // to 0 instead.
        if (value < 1 || value > kMaxFrameRate) {
            LogFormat("Animation %s: FrameRate %d is outside 1..%d; %d is used", NameForLog(name), value,
                      kMaxFrameRate, kDefaultFrameRate);
        } else {
            frameRate = value;
        }
    }
    bool flag = true;
    if (table.GetBool(0, "PoseReset", flag)) {
        poseReset = flag;
    }

    // 2. Channels and their keys, in file order.
    std::unordered_map<std::string, size_t> index;
    bool cappedChannels = false;
    bool cappedKeys = false;
    String channelName, keyName, frameText, valueText;
    // Each Channel value holds a channel name and, second, the table key whose values are that
    // channel's keys. For example, "door.Angle.0,doorKeys" reads every value stored under doorKeys
    // as "frame, value".
    const int32_t channelLines = table.ValueCount("Channel");
    for (int32_t line = 0; line < channelLines; ++line) {
        const String* text = table.Value(line, "Channel");
        if (!text || !TwoTokens(*text, channelName, keyName)) {
            continue;
        }
        // A Channel line with a name seen before adds its keys to the existing channel rather than
        // making a second one; the map gives that channel's index in channels.
        auto found = index.find(std::string(channelName.View()));
        if (found == index.end()) {
            // New channels beyond kMaxChannels are skipped, but later lines for channels already
            // made still add keys.
            if (channels.size() >= kMaxChannels) {
                cappedChannels = true;
                continue;
            }
            channels.push_back(AnimChannel{channelName, {}, kInterpolateDefault});
            found = index.emplace(std::string(channelName.View()), channels.size() - 1).first;
        }
        AnimChannel& channel = channels[found->second];
        const int32_t keyLines = table.ValueCount(keyName.CStr());
        for (int32_t k = 0; k < keyLines; ++k) {
            const String* keyText = table.Value(k, keyName.CStr());
            if (!keyText) {
                continue;
            }
            Tokenizer tokens(keyText->CStr(), kSeparators);
            AnimKey key;
            // A key line needs an integer frame and then a float value. Extra tokens are ignored
            // and shorter lines are skipped.
            if (!tokens.NextInt(key.frame) || !tokens.NextFloat(key.value)) {
                continue;
            }
            // The cap counts keys before duplicates are merged. Reaching it stops only this key
            // list; later Channel lines still run.
            if (channel.keys.size() >= kMaxKeysPerChannel) {
                cappedKeys = true;
                break;
            }
            channel.keys.push_back(key);
        }
    }
    if (cappedChannels) {
        LogFormat("Animation %s: more than %zu channels; the rest are ignored", NameForLog(name),
                  kMaxChannels);
    }
    if (cappedKeys) {
        LogFormat("Animation %s: a channel has more than %zu keys; the rest are ignored", NameForLog(name),
                  kMaxKeysPerChannel);
    }
    // This must come before the Interpolation pass, whose lower_bound needs channels sorted by
    // name and with empty ones already gone.
    SortAndMergeKeys();

    // 3. Interpolation kinds of existing channels.
    const int32_t kindLines = table.ValueCount("Interpolation");
    for (int32_t line = 0; line < kindLines; ++line) {
        const String* text = table.Value(line, "Interpolation");
        if (!text) {
            continue;
        }
        Tokenizer tokens(text->CStr(), kSeparators);
        int32_t kind = 0;
        if (!tokens.NextToken(channelName) || !tokens.NextInt(kind)) {
            continue;
        }
        auto it = std::lower_bound(channels.begin(), channels.end(), channelName,
                                   [](const AnimChannel& c, const String& n) { return c.name < n; });
        if (it != channels.end() && it->name == channelName) {
            it->kind = kind;
        }
    }
    // The result is true whatever the table held; problems are only logged.
    return true;
}

void Anim::SortAndMergeKeys() {
    // Channels without any key can never give a value: dropped.
    std::erase_if(channels, [](const AnimChannel& c) { return c.keys.empty(); });
    for (AnimChannel& channel : channels) {
        auto& keys = channel.keys;
        // Stable, so keys of one frame stay in file order and the last wins.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const AnimKey& a, const AnimKey& b) { return a.frame < b.frame; });
        // Keys are compacted in place: out counts the kept keys, and a key with the same frame as
        // the last kept one overwrites its value. For frames 5:a, 2:b, 5:c the stable sort gives
        // 2:b, 5:a, 5:c, and the merge leaves 2:b, 5:c.
        size_t out = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (out > 0 && keys[out - 1].frame == keys[i].frame) {
                keys[out - 1].value = keys[i].value;
            } else {
                keys[out++] = keys[i];
            }
        }
        keys.resize(out);
        keys.shrink_to_fit();
    }
    std::sort(channels.begin(), channels.end(),
              [](const AnimChannel& a, const AnimChannel& b) { return a.name < b.name; });
}

// The path also serves as the animation's name in log messages. A null path or a table that fails
// to load returns false and leaves the channels untouched.
bool Anim::LoadFile(const char* path) {
    ConfigTable table;
    if (!path || !table.Load(path)) {
        return false;
    }
    return Load(table, path);
}

// ---- evaluation ----------------------------------------------------------------

const AnimChannel* Anim::FindChannel(const char* channelName) const {
    // This is a binary search over the name-sorted channels. A null name or an absent name gives
    // null.
    if (!channelName) {
        return nullptr;
    }
    const std::string_view wanted(channelName);
    auto it = std::lower_bound(channels.begin(), channels.end(), wanted,
                               [](const AnimChannel& c, std::string_view n) { return c.name.View() < n; });
    return it != channels.end() && it->name.View() == wanted ? &*it : nullptr;
}

// The result is false when the channel is missing or has no keys, when the time falls before its
// first key, or when the chosen interpolation kind is unknown.
bool Anim::Evaluate(const char* channelName, float t, int32_t defaultKind, float& out) const {
    const AnimChannel* channel = FindChannel(channelName);
    return channel && EvaluateChannel(*channel, t, defaultKind, out);
}

// Blends two angles in degrees the shorter way round. Both are reduced modulo a full turn in
// radians, their difference is folded into half a turn either way, and the fraction s of it is
// added to the unreduced a. For example, with a = 350 and b = 10, the turn of about −5.93 rad
// becomes about 0.35 rad (20°), so s = 0.5 gives 360 rather than 180.
float InterpolateAngle(float a, float b, float s) {
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kRadians = 0.017453294;
    constexpr double kDegrees = 57.295776;
    const double from = std::fmod(a * kRadians, kTwoPi);
    const double to = std::fmod(b * kRadians, kTwoPi);
    double turn = to - from;
    if (turn > kTwoPi / 2) {
        turn -= kTwoPi;
    } else if (turn < -kTwoPi / 2) {
        turn += kTwoPi;
    }
    return static_cast<float>(a + s * turn * kDegrees);
}

bool Anim::EvaluateChannel(const AnimChannel& channel, float t, int32_t defaultKind, float& out) const {
    const auto& keys = channel.keys;
    if (keys.empty()) {
        return false;
    }
    // A single key is a constant for every time, even times before its frame.
    if (keys.size() == 1) {
        out = keys[0].value;
        return true;
    }
    // The frame the time falls in, toward zero; held inside the integers so
    // that no time and rate read from a file can overflow the conversion.
    const int32_t frame = SaturatedInt(static_cast<double>(t) * frameRate);
    // The last key at or before that frame.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](int32_t f, const AnimKey& key) { return f < key.frame; });
    // A time before the first key has no value: the result is false and out is not written.
    if (after == keys.begin()) {
        return false;
    }
    // For example, with rate 10, keys at frames 0, 4 and 8, and t = 0.55: frame is 5, after points
    // at frame 8, a is frame 4 and b is frame 8, ta is 0.4 and tb is 0.8, so s = 0.375. The
    // fraction uses t itself rather than the frame, so values move smoothly within a frame.
    const AnimKey& a = *(after - 1);
    // Past the last key, b is a itself, so ta equals tb, s is 0, and every kind returns the last
    // key's value.
    const AnimKey& b = after == keys.end() ? a : *after;
    const double ta = static_cast<double>(a.frame) / frameRate;
    const double tb = static_cast<double>(b.frame) / frameRate;
    const float s = ta == tb ? 0.0f : static_cast<float>((t - ta) / (tb - ta));

    // The channel's own kind, when the file set one, outranks the caller's default. Any kind other
    // than the three below yields false.
    switch (channel.kind != kInterpolateDefault ? channel.kind : defaultKind) {
    case kInterpolateLinear:
        out = a.value + s * (b.value - a.value);
        return true;
    case kInterpolateAngle:
        out = InterpolateAngle(a.value, b.value, s);
        return true;
    case kInterpolateStep:
        out = a.value;
        return true;
    default:
        return false;
    }
}
