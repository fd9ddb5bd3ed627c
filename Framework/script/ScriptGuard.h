#pragma once
// The runaway guard: Lua runs only inside a GuardedCall, and while one is in
// progress an instruction-count hook stops the innermost call when it has
// run too many instructions, for too long, or the game is asked to close
// (the question long loads ask, core/LoadStop.h). A stopped call raises at
// every instruction until nothing of it is left running, so pcall cannot
// catch its way out. The hook is set again at the start of every call:
// a hook removed during an earlier call comes back.
//
// The budgets are set through ScriptState.h (SetScriptInstructionBudget,
// SetScriptTimeBudget). Main thread only.

#include "script/ScriptState.h"

#include <chrono>

struct lua_Debug;

/// One call into Lua of `state` through `interpreter` (its main thread; for
/// a state being closed, the interpreter it had). While it lives the memory
/// cap of the state applies and the hook counts against it.
class GuardedCall {
public:
    GuardedCall(ScriptState& state, lua_State* interpreter, const char* name);
    ~GuardedCall();
    GuardedCall(const GuardedCall&) = delete;
    GuardedCall& operator=(const GuardedCall&) = delete;

    /// The name of the innermost call when it runs in `state`; null otherwise.
    static const char* CurrentName(const ScriptState& state);

private:
    using Clock = std::chrono::steady_clock;

    static void CountInstructions(lua_State* interpreter, lua_Debug*);
    /// True, with one log line naming the call and why, when it must stop now.
    bool MustStop(Clock::time_point now);

    ScriptState* state;
    lua_State* interpreter;
    char name[96] = {};
    uint64_t executed = 0;
    Clock::time_point started = Clock::now();
    Clock::time_point closeAskedAt = started;
    bool stopping = false;
    const char* stopMessage = "script stopped";
    GuardedCall* outer = nullptr;
};
