#include "script/ScriptGuard.h"

#include "core/LoadStop.h"
#include "core/Log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>

namespace {

constexpr int kHookStep = 100;
// The close question may read the system's events; a call asks it at most
// this often, which still ends a script well within a second of the request.
constexpr auto kCloseQuestionInterval = std::chrono::milliseconds(10);

uint64_t instructionBudget = kDefaultInstructionBudget;
std::chrono::steady_clock::duration timeBudget =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kDefaultTimeBudgetSeconds));

GuardedCall* currentCall = nullptr;

} // namespace

GuardedCall::GuardedCall(ScriptState& state, lua_State* interpreter, const char* name)
    : state(&state), interpreter(interpreter), outer(currentCall) {
    std::snprintf(this->name, sizeof this->name, "%s", name ? name : "?");
    currentCall = this;
    ++state.protectedDepth;
    lua_sethook(interpreter, &CountInstructions, LUA_MASKCOUNT, kHookStep);
}

GuardedCall::~GuardedCall() {
    currentCall = outer;
    --state->protectedDepth;
    // Back to the normal step, unless the state was closed during the call.
    if (stopping && state->interpreter == interpreter) {
        lua_sethook(interpreter, &CountInstructions, LUA_MASKCOUNT, kHookStep);
    }
}

const char* GuardedCall::CurrentName(const ScriptState& state) {
    return currentCall && currentCall->state == &state ? currentCall->name : nullptr;
}

bool GuardedCall::MustStop(Clock::time_point now) {
    if (now - started > timeBudget) {
        LogFormat("Script %s stopped: it ran more than %.1f seconds without returning", name,
                  std::chrono::duration<double>(timeBudget).count());
        stopMessage = "script stopped: it ran too long";
        return true;
    }
    if (executed > instructionBudget) {
        LogFormat("Script %s stopped: it ran more than %llu instructions without returning", name,
                  static_cast<unsigned long long>(instructionBudget));
        stopMessage = "script stopped: it ran too long";
        return true;
    }
    if (now - closeAskedAt >= kCloseQuestionInterval) {
        closeAskedAt = now;
        if (LoadShouldStop()) {
            LogFormat("Script %s stopped: the game is closing", name);
            stopMessage = "script stopped: the game is closing";
            return true;
        }
    }
    return false;
}

// Once a call must stop every hook raises, at every instruction: a script
// that catches the error with pcall is stopped again at its next
// instruction, until nothing of it is left running.
void GuardedCall::CountInstructions(lua_State* interpreter, lua_Debug*) {
    GuardedCall* call = currentCall;
    if (!call) {
        return;
    }
    if (!call->stopping) {
        const int step = lua_gethookcount(interpreter);
        call->executed += uint64_t(step);
        if (step != kHookStep) {
            // A coroutine left at step 1 by an earlier stop.
            lua_sethook(interpreter, &CountInstructions, LUA_MASKCOUNT, kHookStep);
        }
        if (!call->MustStop(Clock::now())) {
            return;
        }
        call->stopping = true;
    }
    lua_sethook(interpreter, &CountInstructions, LUA_MASKCOUNT, 1);
    luaL_error(interpreter, "%s", call->stopMessage);
}

void SetScriptTimeBudget(double seconds) {
    timeBudget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

void SetScriptInstructionBudget(uint64_t instructions) {
    instructionBudget = instructions;
}

uint64_t ScriptInstructionBudget() {
    return instructionBudget;
}
