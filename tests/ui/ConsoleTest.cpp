// The console's keys, history and reports, and the command table behind it.
#include "ui/Console.h"
#include "core/EngineState.h"
#include "core/Redraw.h"
#include "io/Resources.h"
#include "render/Image.h"
#include "render/RenderResources.h"
#include "script/CommandTable.h"
#include "support/EngineSandbox.h"
#include "support/GlTestContext.h"
#include "support/TestEnvironment.h"
#include "support/VirtualPlatform.h"
#include "ui/ConsoleCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace {

// Handed to SetCommandReportReceiver in SetUp, so a report the command table passes to its
// receiver goes through AddReport into the console; that is how lines such as "print a b: OK"
// reach Lines().
void ReportToConsole(const char* report) {
    GetConsole().AddReport(report);
}

// Each test gets its own fixture object: a new EngineSandbox and the shared console from
// GetConsole(), with input allowed, the console commands registered and command reports routed
// into it.
class ConsoleTest : public ::testing::Test {
protected:
    // Declared before `console`, so the sandbox is built before GetConsole() runs in that member's
    // initializer.
    testing_support::EngineSandbox sandbox;
    void SetUp() override {
        // Without this the toggle key leaves the console shut, as the first test shows by clearing
        // it.
        console.allowed = true;
        RegisterConsoleCommands();
        SetCommandReportReceiver(&ReportToConsole);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            // The cast to unsigned char keeps bytes above 127 in the range 0 to 255; passed as
            // plain char they could become negative codes.
            console.OnChar(static_cast<unsigned char>(c));
        }
    }
    // A press, with 1 as the second argument; the fixture never sends the matching release, and
    // these tests need none.
    void Key(int key) { console.OnKey(key, 1, 0); }
    // A keypad key with Num Lock on: the key, then the digit it types.
    void Keypad(int key, char digit) {
        Key(key);
        // The digit follows its key as the window would send it, so the recall test can check that
        // the console drops it.
        console.OnChar(digit);
    }
    void Enter(const std::string& text) {
        Type(text);
        Key(Console::kEnterKey);
    }
    // Copies each String to std::string so whole histories compare with EXPECT_EQ against vector
    // literals.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const String& line : console.lines) {
            out.emplace_back(line.CStr());
        }
        return out;
    }

    Console& console = GetConsole();
};

TEST_F(ConsoleTest, TheToggleKeyOpensAndItsCharacterNeverReachesTheLine) {
    // Cleared first, so the toggle key is tried on a console the options forbid.
    console.allowed = false;
    Key(Console::kToggleKey);
    EXPECT_FALSE(console.open) << "a console the options do not allow never opens";
    console.allowed = true;
    // Typed while closed: these characters are dropped, not kept for later.
    Type("ab");
    EXPECT_TRUE(console.input.Empty()) << "closed, it takes no characters";
    Key(Console::kToggleKey);
    ASSERT_TRUE(console.open);
    // Of these five characters only p and r reach the line; both backticks and the control
    // character \x07 are dropped.
    Type("`p`r\x07");
    EXPECT_EQ(console.input, "pr");
    Key(Console::kBackspaceKey);
    EXPECT_EQ(console.input, "p");
    Key(Console::kToggleKey);
    EXPECT_FALSE(console.open);
    EXPECT_EQ(console.input, "p") << "closing keeps the line being typed";
}

TEST_F(ConsoleTest, EnterRunsTheLineAndShowsItsReport) {
    Key(Console::kToggleKey);
    // Enter on an empty line, before anything has been typed.
    Key(Console::kEnterKey);
    EXPECT_TRUE(console.lines.empty()) << "an empty line is no command";
    EXPECT_TRUE(console.commands.empty());

    Enter("print a b");
    Enter("nosuch x");
    // Each command's own output comes before its status line: "print a b" reports "a,b" and then
    // "print a b: OK", while the unknown command adds only "nosuch x: ERROR".
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a,b", "print a b: OK", "nosuch x: ERROR"}));
    EXPECT_TRUE(console.input.Empty());
    ASSERT_EQ(console.commands.size(), 2u);
    // The history keeps failed commands too, newest at the back, and holds nothing for the empty
    // line entered first.
    EXPECT_EQ(console.commands.back(), "nosuch x");
}

TEST_F(ConsoleTest, CommandsCheckTheirArgumentCounts) {
    LogCapture log;
    // running is shared engine state; it is set here so the argument checks can be seen not to
    // stop the engine.
    running = true;
    // An extra argument makes quit fail before it acts, so running stays true.
    EXPECT_FALSE(ExecuteCommandLine("quit now"));
    EXPECT_TRUE(running);
    EXPECT_FALSE(ExecuteCommandLine(" quit")) << "a line starting with a blank holds no command";
    EXPECT_TRUE(running);
    EXPECT_TRUE(ExecuteCommandLine("quit"));
    EXPECT_FALSE(running);

    // The same rule holds for toggleFps; without arguments it succeeds and showFps then reads
    // true.
    EXPECT_FALSE(ExecuteCommandLine("toggleFps twice"));
    EXPECT_TRUE(ExecuteCommandLine("toggleFps"));
    EXPECT_TRUE(console.showFps);
    // print and setAll both fail when given no arguments.
    EXPECT_FALSE(ExecuteCommandLine("print"));
    EXPECT_FALSE(ExecuteCommandLine("setAll"));
    EXPECT_TRUE(ExecuteCommandLine("edit,village")) << "commas separate like blanks";
    // The journal's layout tool belonged to the scene editor: no command promises it.
    const std::vector<String> names = CommandNames();
    // The registered names are searched, and this one must not be among them.
    EXPECT_EQ(std::find(names.begin(), names.end(), String("reallyAutoPositionBitmaps")), names.end());

    // A command of the game that the game has not provided fails and says why.
    EXPECT_FALSE(ExecuteCommandLine("give lantern"));
    // The failure is logged with the command's name and the reason.
    EXPECT_TRUE(log.Contains("give: this build has no items yet"));
    bool given = false;
    // The hook returns true only for "lantern"; the assignment inside the return also records the
    // answer in `given`.
    GetConsoleGameCommands().give = [&given](const char* item) {
        return given = std::string(item) == "lantern";
    };
    // Without an item the command fails even with the hook installed.
    EXPECT_FALSE(ExecuteCommandLine("give"));
    EXPECT_TRUE(ExecuteCommandLine("give lantern"));
    EXPECT_TRUE(given);
    // The game commands are shared between tests; restoring a default-built ConsoleGameCommands
    // keeps this hook, which captures a local, from outliving the test.
    GetConsoleGameCommands() = ConsoleGameCommands();
}

TEST_F(ConsoleTest, EntriesSharingANameAllRunAndTheLastResultCounts) {
    std::vector<std::string> seen;
    // Two entries under one name: the first records its first argument (or an empty text) and
    // succeeds, the second fails.
    RegisterCommand("twice", [&seen](const CommandArguments& arguments) {
        seen.push_back("first:" + std::string(arguments.empty() ? "" : arguments[0].CStr()));
        return true;
    });
    RegisterCommand("twice", [&seen](const CommandArguments&) {
        seen.push_back("second");
        return false;
    });
    // Both run, in registration order, and the line's result is the last entry's false even though
    // the first returned true.
    EXPECT_FALSE(ExecuteCommandLine("twice x"));
    EXPECT_EQ(seen, (std::vector<std::string>{"first:x", "second"}));
}

TEST_F(ConsoleTest, RecallWalksBackToTheOldestAndForwardToTheTypedText) {
    Key(Console::kToggleKey);
    Enter("print one");
    Enter("print two");
    Enter("print three");
    // Typed but not entered: recall must keep this text to hand back at the end.
    Type("pri");
    // The history holds one, two and three; the first step back shows the newest, "print three".
    Keypad(Console::kOlderCommandKey, '8');
    EXPECT_EQ(console.input, "print three") << "the keypad's digit does not land in the line";
    Keypad(Console::kOlderCommandKey, '8');
    // Two more steps back reach the oldest entry.
    Keypad(Console::kOlderCommandKey, '8');
    EXPECT_EQ(console.input, "print one");
    Keypad(Console::kOlderCommandKey, '8');
    EXPECT_EQ(console.input, "print one") << "past the oldest nothing changes";
    Keypad(Console::kNewerCommandKey, '2');
    Keypad(Console::kNewerCommandKey, '2');
    EXPECT_EQ(console.input, "print three");
    Keypad(Console::kNewerCommandKey, '2');
    EXPECT_EQ(console.input, "pri") << "past the newest the typed text comes back";
    // With no keypad key before it, the 8 is an ordinary character.
    Type("8");
    EXPECT_EQ(console.input, "pri8") << "digits typed otherwise still count";
}

TEST_F(ConsoleTest, LogLinesWhileClosedBecomeTheStatusLineAndTheHistoryIsCapped) {
    // Lets reports show on the status line while the console is closed; a player's console starts
    // with this off, as the next test checks.
    console.showLogLines = true;
    console.AddReport("loaded");
    EXPECT_EQ(console.status, "loaded");
    // A new status line starts its countdown at the full kStatusSeconds.
    EXPECT_FLOAT_EQ(console.statusTime, Console::kStatusSeconds);
    Key(Console::kToggleKey);
    console.AddReport("while open");
    EXPECT_EQ(console.status, "loaded") << "an open console shows the line in its history only";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"loaded", "while open"}));

    // With two lines in the history the scroll stops at one less than the line count, so the
    // second press changes nothing.
    Key(Console::kScrollUpKey);
    Key(Console::kScrollUpKey);
    EXPECT_EQ(console.scroll, 1) << "the oldest line stays in view";
    // Worked example: the two lines already there plus kMaxLines + 5 reports make kMaxLines + 7;
    // the oldest 7 go ("loaded", "while open" and "0" to "4"), leaving "5" first and kMaxLines + 4
    // last.
    for (int i = 0; i < int(Console::kMaxLines) + 5; ++i) {
        console.AddReport(std::to_string(i).c_str());
    }
    ASSERT_EQ(console.lines.size(), Console::kMaxLines);
    EXPECT_EQ(console.lines.front(), "5");
    EXPECT_EQ(console.lines.back(), std::to_string(Console::kMaxLines + 4).c_str());
}

} // namespace

namespace {

TEST_F(ConsoleTest, APlayerSeesNoLogLinesUntilTheConsoleHasBeenOpened) {
    ASSERT_FALSE(console.showLogLines) << "a player's console by default";
    console.AddReport("Level harbour_square: the list reads dove 2, boot 1");
    // Show, like AddReport, reaches only the history while log lines are off.
    console.Show("a script's message");
    EXPECT_TRUE(console.status.Empty()) << "nothing on the status line";
    // No status countdown runs either.
    EXPECT_LE(console.StatusSecondsLeft(), 0.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Level harbour_square: the list reads dove 2, boot 1",
                                                 "a script's message"}))
        << "the history keeps every line";

    // An author opens the console once: from then on the lines show.
    Key(Console::kToggleKey);
    // Closed again at once; from here showLogLines is in effect, so both AddReport and Show
    // replace the status line.
    Key(Console::kToggleKey);
    console.AddReport("Level lighthouse: loaded");
    EXPECT_EQ(console.status, "Level lighthouse: loaded");
    console.Show("a script's message");
    EXPECT_EQ(console.status, "a script's message");
}

// The console on a virtual clock, drawn with a small font into a GL context.
class ConsoleDrawTest : public ConsoleTest {
protected:
    // Builds on the console fixture, then writes a 4 by 12 glyph picture and the two config files
    // that console.Load is given in the test.
    void SetUp() override {
        ConsoleTest::SetUp();
        InstallRenderResourceLoaders();
        Resources::lookupEnabled = Resources::storeEnabled = true;
        Image glyphs;
        ASSERT_TRUE(glyphs.Create(4, 12));
        ASSERT_TRUE(glyphs.SaveTga("glyphs.tga"));
        ASSERT_TRUE(testing_support::WriteFile("font.config",
                                               "ImagePath = glyphs.tga;\nHeight = 10;\nGlyph = 97 10;\n"));
        ASSERT_TRUE(testing_support::WriteFile("console.config", "Font = font.config;\n"));
    }
    testing_support::VirtualPlatform platform;
    // Members are destroyed in reverse order, so `installed` goes before the platform it was
    // given.
    testing_support::ScopedPlatform installed{platform};
};

TEST_F(ConsoleDrawTest, AStatusLineCountsFromItsArrivalAndAsksForTheFramesOfItsFade) {
    // Skips the test when no 64 by 64 GL context can be made.
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 64);
    ASSERT_TRUE(console.Load("console.config", true, true));
    // A first Draw before any virtual time passes.
    console.Draw();
    // A still screen: nothing is drawn for four seconds, then a line arrives.
    platform.Advance(4.0);
    // The line arrives four virtual seconds after the last Draw.
    console.AddReport("aaa");
    EXPECT_TRUE(TakeRedrawRequest()) << "the new line is drawn";
    console.Draw();
    // Still near the full kStatusSeconds: the time before the line arrived is not taken off it.
    EXPECT_NEAR(console.statusTime, Console::kStatusSeconds, 0.01) << "not charged for the still spell";

    // While it stands the picture does not change: no frames are asked for.
    platform.Advance(3.0);
    // Three seconds into the line's life, Update asks for no redraw.
    console.Update();
    EXPECT_FALSE(TakeRedrawRequest());
    // Its last second fades: every frame is asked for, and one more after it.
    platform.Advance(1.5);
    // Worked example: 3 s plus 1.5 s since arrival leave 0.5 s on the line, inside its last
    // second, so Update asks for a frame.
    console.Update();
    EXPECT_TRUE(TakeRedrawRequest());
    console.Draw();
    EXPECT_NEAR(console.statusTime, 0.5f, 0.01);
    platform.Advance(1.0);
    // Another second takes statusTime below zero; this Update still asks for the frame that
    // removes the line.
    console.Update();
    EXPECT_TRUE(TakeRedrawRequest()) << "the frame that takes the line away";
    console.Draw();
    EXPECT_LE(console.statusTime, 0.0f);
    // Once that frame is drawn, Update asks for nothing more.
    console.Update();
    EXPECT_FALSE(TakeRedrawRequest()) << "gone: the screen may stand still again";
}

} // namespace
