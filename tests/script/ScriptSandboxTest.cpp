// What a script from the game's data can reach: the libraries of a state,
// the loaders, the collector's options and the metatables.
#include "script/ScriptHooks.h"
#include "script/ScriptState.h"
#include "support/EngineSandbox.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a fresh state, without the global engine functions.
class ScriptSandboxTest : public ::testing::Test {
protected:
    testing_support::EngineSandbox sandbox;
    void SetUp() override { ASSERT_TRUE(CreateScriptState(state)); }
    std::string Text(const char* name) {
        String out("<none>");
        GetGlobalText(name, state, out);
        return out.CStr();
    }

    ScriptState state;
};

TEST_F(ScriptSandboxTest, ScriptsReachNoFilesProcessesOrNativeLibrariesAndKeepWhatGamesUse) {
    // `reached` collects every removed name that is still present, and `kept` checks the functions
    // games rely on, in a single boolean.
    ASSERT_TRUE(RunScriptText(R"(
        local present = {}
        for _, name in ipairs({"io", "package", "require", "module", "debug", "dofile", "loadfile",
                               "newproxy"}) do
            if _G[name] ~= nil then present[#present + 1] = name end
        end
        for _, name in ipairs({"execute", "exit", "getenv", "remove", "rename", "tmpname", "setlocale"}) do
            if os[name] ~= nil then present[#present + 1] = "os." .. name end
        end
        reached = table.concat(present, " ")
        kept = type(os.time()) == "number" and type(os.clock()) == "number"
            and type(os.date("%Y")) == "string" and os.difftime(5, 2) == 3
            and string.format("%03d", 7) == "007" and math.floor(2.5) == 2 and table.getn({1, 2}) == 2
            and unpack({7}) == 7 and select("#", 1, 2) == 2 and type(coroutine.create) == "function"
            and ("abc"):upper() == "ABC"
    )",
                              state));
    // An empty list means none of the removed names is reachable.
    EXPECT_EQ(Text("reached"), "");
    EXPECT_EQ(Text("kept"), "true");
}

TEST_F(ScriptSandboxTest, LoadAndLoadstringCompileTextButNeverPrecompiledChunks) {
    // f1 gets a real string.dump chunk, and f2 a hand-written header. f3 gets a dumped chunk fed
    // through load's reader function. f4 gets text with a syntax error and the chunk name
    // "broken".
    ASSERT_TRUE(RunScriptText(R"(
        answer = loadstring("return 6 * 7")()
        local dumped = string.dump(function() return 1 end)
        f1, e1 = loadstring(dumped)
        f2, e2 = loadstring("\27Lua\81\0 forged")
        local pieces, i = {"return ", "5"}, 0
        joined = load(function() i = i + 1 return pieces[i] end)()
        local sent = false
        f3, e3 = load(function() if sent then return nil end sent = true return dumped end)
        f4, e4 = loadstring("x = ", "broken")
    )",
                              state));
    // loadstring still compiles plain text, giving 6 × 7 = 42.
    EXPECT_EQ(Text("answer"), "42");
    EXPECT_EQ(Text("joined"), "5");
    // Each precompiled input yields a nil function together with its error message.
    for (const char* function : {"f1", "f2", "f3"}) {
        EXPECT_EQ(Text(function), "<none>") << function;
    }
    for (const char* error : {"e1", "e2", "e3"}) {
        EXPECT_NE(Text(error).find("precompiled chunks are not accepted"), std::string::npos) << error;
    }
    // A syntax error also yields nil, and its message carries the chunk name given to loadstring.
    EXPECT_EQ(Text("f4"), "<none>");
    EXPECT_NE(Text("e4").find("broken"), std::string::npos) << Text("e4");
}

TEST_F(ScriptSandboxTest, TheCollectorCanBeRunButNotStoppedAndMetatablesAreOutOfReach) {
    // Each refused call is wrapped in pcall, so the script itself completes and the globals hold
    // the results.
    ASSERT_TRUE(RunScriptText(R"(
        collectgarbage() collectgarbage("collect") collectgarbage("step")
        count = collectgarbage("count")
        stopped, stopError = pcall(collectgarbage, "stop")
        paused = pcall(collectgarbage, "setpause", 100000)
        stringMeta = getmetatable("")
        changed = pcall(function() getmetatable("").__index = {} end)
        thisMeta = getmetatable(this)
        thisChanged = pcall(setmetatable, this, {})
    )",
                              state));
    EXPECT_GT(std::stod(Text("count")), 0.0);
    // pcall returns false for "stop", and its error says the option is not available to scripts.
    EXPECT_EQ(Text("stopped"), "false");
    EXPECT_NE(Text("stopError").find("not available to scripts"), std::string::npos) << Text("stopError");
    EXPECT_EQ(Text("paused"), "false");
    // getmetatable("") yields false rather than the table, and writing through it fails inside
    // pcall.
    EXPECT_EQ(Text("stringMeta"), "false");
    EXPECT_EQ(Text("changed"), "false");
    // `this` shows no metatable, and setmetatable on it fails.
    EXPECT_EQ(Text("thisMeta"), "<none>");
    EXPECT_EQ(Text("thisChanged"), "false");
}

} // namespace
