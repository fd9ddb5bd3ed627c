// The limits on what one script can cost the game: the runaway guard (hooks
// removed, finalisers at close, close requests), hooks that run every frame,
// and the memory cap of a state.
#include "core/Element.h"
#include "core/EngineState.h"
#include "core/LoadStop.h"
#include "core/SettingKeys.h"
#include "core/Var.h"
#include "platform/CloseSignals.h"
#include "script/DeferredCalls.h"
#include "script/GlobalScriptFunctions.h"
#include "script/ScriptHooks.h"
#include "script/ScriptState.h"
#include "support/AllocationCounter.h"
#include "support/EngineSandbox.h"
#include "support/TestEnvironment.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <malloc.h>

using testing_support::LogCapture;

namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a new script state with the global script functions registered, held in `state`.
class ScriptLimitsTest : public ::testing::Test {
protected:
    testing_support::EngineSandbox sandbox;
    void SetUp() override {
        ASSERT_TRUE(CreateScriptState(state));
        RegisterGlobalScriptFunctions(state);
    }
    double Number(const char* name) { return GetGlobalNumber(name, state); }

    ScriptState state;
};

// Removes whatever hook the interpreter has, in the middle of a script.
int DropHook(lua_State* L) {
    lua_sethook(L, nullptr, 0, 0);
    return 0;
}

TEST_F(ScriptLimitsTest, AHookRemovedDuringOneCallIsBackForTheNext) {
    SetScriptInstructionBudget(200'000);
    RegisterFunction("DropHook", state, &DropHook);
    // The hook is gone once this call returns. The endless loop in the next call is still stopped,
    // so each run installs the hook again.
    ASSERT_TRUE(RunScriptText("DropHook()", state));
    LogCapture log;
    EXPECT_FALSE(RunScriptText("while true do end", state));
    EXPECT_TRUE(log.Contains("stopped"));
}

bool finalisedInC = false;
int FinaliseInC(lua_State*) {
    finalisedInC = true;
    return 0;
}

// An unreferenced value whose metatable, registered as `type`, has the
// finaliser on top of the stack (popped).
void LeaveValueWithFinaliser(lua_State* L, const char* type) {
    // Stack trace: [f] → metatable pushed [f, mt] → swapped [mt, f] → mt.__gc = f [mt] → userdata
    // pushed [mt, ud] → swapped [ud, mt] → metatable set [ud] → popped []. Nothing refers to the
    // userdata, so it is collected at close at the latest.
    luaL_newmetatable(L, type);
    lua_insert(L, -2);
    lua_setfield(L, -2, "__gc");
    // A userdata is used because in Lua 5.1, which LUA_GLOBALSINDEX marks, __gc runs only for
    // userdata; its 8 bytes are never read.
    lua_newuserdata(L, 8);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

TEST_F(ScriptLimitsTest, AFinaliserWrittenInLuaCannotHoldUpClosingAState) {
    ASSERT_TRUE(RunScriptText("function Spin() while true do end end", state));
    // Spin becomes the finaliser of SpinningValue, so closing the state calls an endless loop.
    lua_getfield(state.interpreter, LUA_GLOBALSINDEX, "Spin");
    LeaveValueWithFinaliser(state.interpreter, "SpinningValue");
    finalisedInC = false;
    lua_pushcfunction(state.interpreter, &FinaliseInC);
    LeaveValueWithFinaliser(state.interpreter, "EngineValue");

    const Clock::time_point started = Clock::now();
    CloseScriptState(state);
    // Closing must end within a second despite the spinning finaliser, and the C finaliser must
    // still run.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    EXPECT_TRUE(finalisedInC) << "the engine's own finalisers still run";
}

TEST_F(ScriptLimitsTest, ARunningScriptEndsWithinASecondOfACloseRequest) {
    const Clock::time_point requested = Clock::now() + std::chrono::milliseconds(200);
    // The stop check starts answering true 200 ms after this point.
    SetLoadStopCheck([requested] { return Clock::now() > requested; });
    LogCapture log;
    // The inner loop runs under pcall inside an endless outer loop. If pcall caught the stop as an
    // ordinary error, the outer loop would start again and this call would never end.
    EXPECT_FALSE(RunScriptText("while true do pcall(function() while true do end end) end", state));
    EXPECT_LT(Clock::now() - requested, std::chrono::seconds(1));
    EXPECT_TRUE(log.Contains("stopped: the game is closing"));

    // The same through the real signal.
    InstallCloseSignalHandlers();
    SetLoadStopCheck(&CloseSignalPending);
    // The signal is raised before the script starts, so the request is already pending at the
    // loop's first check.
    std::raise(SIGINT);
    const Clock::time_point started = Clock::now();
    EXPECT_FALSE(RunScriptText("while true do end", state));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    // The handled request is taken here, and the handlers and stop check are put back before any
    // further script runs.
    EXPECT_TRUE(TakeCloseSignal());
    RestoreCloseSignalHandlers();
    SetLoadStopCheck(nullptr);
    EXPECT_TRUE(RunScriptText("n = 1", state)) << "scripts run again once the request is handled";
}

TEST_F(ScriptLimitsTest, AFrameHookSlowFrameAfterFrameIsDisabledWithALogLineNamingIt) {
    // Arguments: 0.03 s and 3. The script's busy loop lasts 0.06 s, which is over 0.03.
    SetFrameHookLimit(0.03, 3);
    ASSERT_TRUE(RunScriptText("calls = 0 slow = true\n"
                              "function Update()\n"
                              "  calls = calls + 1\n"
                              "  if slow then local t = os.clock() while os.clock() - t < 0.06 do end end\n"
                              "end",
                              state));
    LogCapture log;
    // Two slow frames and a quick one: the count of slow frames starts again.
    EXPECT_TRUE(CallFrameHook("Update", state));
    EXPECT_TRUE(CallFrameHook("Update", state));
    ASSERT_TRUE(RunScriptText("slow = false", state));
    // The quick frame resets the count of slow frames, so the next two slow frames are not enough
    // to disable the hook.
    EXPECT_TRUE(CallFrameHook("Update", state));
    ASSERT_TRUE(RunScriptText("slow = true", state));
    EXPECT_TRUE(CallFrameHook("Update", state));
    EXPECT_TRUE(CallFrameHook("Update", state));
    EXPECT_FALSE(log.Contains("disabled"));
    // The third slow frame in a row still runs and returns true; the hook is disabled after it.
    EXPECT_TRUE(CallFrameHook("Update", state));
    EXPECT_TRUE(log.Contains("Script hook Update disabled"));
    // The disabled hook is no longer called, which is why `calls` stops at 6 rather than 7.
    EXPECT_FALSE(CallFrameHook("Update", state));
    EXPECT_EQ(Number("calls"), 6.0);

    // A fresh state of the same owner calls its hook again.
    ASSERT_TRUE(CreateScriptState(state));
    ASSERT_TRUE(RunScriptText("function Update() ran = true end", state));
    EXPECT_TRUE(CallFrameHook("Update", state));
    EXPECT_TRUE(GetGlobalBool("ran", state));
}

// Settings declaring the script memory cap.
class MemorySettings : public Element {
    ENGINE_CLASS(MemorySettings, Element)

public:
    explicit MemorySettings(int32_t megabytes) {
        DeclareInt(setting::kScriptMemoryMegabytes.name, ScriptMemoryMegabytes, 1, this, megabytes);
    }
    Var ScriptMemoryMegabytes;
};

TEST_F(ScriptLimitsTest, TheMemoryCapIsASettingOf64MBByDefaultAndReachingItIsLoggedOnce) {
    LogCapture log;
    const char* kHundredMegabytes = "s = string.rep(string.rep('x', 2^20), 100)";
    // Two strings of 100 MB each exceed the default cap of 64 MB, which is 65536 KB, and both runs
    // fail.
    EXPECT_FALSE(RunScriptText(kHundredMegabytes, state));
    EXPECT_FALSE(RunScriptText(kHundredMegabytes, state));
    size_t capLines = 0;
    for (const std::string& line : log.Lines()) {
        capLines += line.find("memory cap of 65536 KB") != std::string::npos;
    }
    // The cap line appears once across both failures. Lua's own "not enough memory" error is still
    // reported, and the state keeps running small scripts.
    EXPECT_EQ(capLines, 1u);
    EXPECT_TRUE(log.Contains("not enough memory"));
    EXPECT_TRUE(RunScriptText("small = 1", state));

    MemorySettings eight(8);
    globals = &eight;
    ASSERT_TRUE(CreateScriptState(state));
    // 8 << 20 = 8,388,608 bytes, so the 10 MB string below is refused.
    EXPECT_EQ(state.memoryLimit, size_t(8) << 20);
    EXPECT_FALSE(RunScriptText("s = string.rep(string.rep('x', 2^20), 10)", state));

    MemorySettings none(0);
    globals = &none;
    log.Clear();
    ASSERT_TRUE(CreateScriptState(state));
    EXPECT_EQ(state.memoryLimit, ScriptState::kDefaultMemoryLimit);
    EXPECT_TRUE(log.Contains("ScriptMemoryMegabytes: 0 is no memory cap"));
    // `globals` points at a local object, so it is cleared before that object goes out of scope.
    globals = nullptr;
}

TEST_F(ScriptLimitsTest, TheCapCountsWhatTheBlocksCostTheProcess) {
    if (!testing_support::AllocationCounter::Available()) {
        GTEST_SKIP() << "a sanitizer's allocator keeps its own books";
    }
    constexpr size_t kCap = size_t(16) << 20;
    state.memoryLimit = state.memoryUsed + kCap;
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        // uordblks counts bytes in use in the heap and hblkhd bytes in mmapped blocks, so together
        // they give what malloc holds for the process.
        return info.uordblks + info.hblkhd;
    };
    const size_t before = inUse();
    // Many small strings: each block costs a third more than its size.
    EXPECT_FALSE(RunScriptText("t = {} for i = 1, 1e7 do t[i] = tostring(i) end", state));
    const size_t grown = inUse() - before;
    // The process may grow by at most the cap plus 5%, which is 16 MB + 838,860 bytes, so the
    // per-block overhead counts against the cap.
    EXPECT_LT(grown, kCap + kCap / 20) << grown;
}

TEST_F(ScriptLimitsTest, WaitingDeferredCallsCountAgainstTheCap) {
    state.memoryLimit = state.memoryUsed + (size_t(2) << 20);
    LogCapture log;
    // The state reaches its cap: posting stops, and so may the script.
    RunScriptText("local text = string.rep('x', 1000)\n"
                  "for i = 1, 5000 do DeferCall(text .. i, 100) end",
                  state);
    // At about 1 KB of text per call, 2 MB holds roughly 2000 waiting calls, hence the upper bound
    // of 2200. The lower bound of 500 keeps posting from stopping too early.
    EXPECT_GT(DeferredCallCount(), 500u);
    EXPECT_LT(DeferredCallCount(), 2200u);
    EXPECT_TRUE(log.Contains("memory cap"));
    const size_t holding = state.memoryUsed;
    ClearDeferredCalls();
    // Clearing must give back at least 500 calls × 1000 bytes.
    EXPECT_LT(state.memoryUsed, holding - 500 * 1000) << "a call gives its memory back when it leaves";
}

} // namespace
