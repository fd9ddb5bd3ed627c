#pragma once
// Level functions registered with the argument counts they take. A call with
// another count logs one line naming the function and does nothing: a
// setter changes nothing and a getter returns nothing (nil to the script),
// so a mistyped call is reported and never acts on a guess.

#include "core/Log.h"
#include "script/ScriptArgs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

/// A function's name as a template argument, so that each registration
/// carries its own name into the count check.
template <size_t N> struct FunctionName {
    constexpr FunctionName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N]{};
};

template <FunctionName Name, int32_t Min, int32_t Max, ArgsFunction Function> void CountedCall(ScriptArgs& args) {
    const int32_t count = args.Count();
    if (count < Min || count > Max) {
        if (Min == Max) {
            LogFormat("%s: wrong argument count %d (takes %d)", Name.text, count, Min);
        } else {
            LogFormat("%s: wrong argument count %d (takes %d to %d)", Name.text, count, Min, Max);
        }
        return;
    }
    Function(args);
}

/// Registers `Function` as `Name`, taking `Min` to `Max` arguments.
template <FunctionName Name, int32_t Min, int32_t Max, ArgsFunction Function>
void RegisterCounted(ScriptState& state) {
    RegisterArgsFunction<CountedCall<Name, Min, Max, Function>>(Name.text, state);
}
