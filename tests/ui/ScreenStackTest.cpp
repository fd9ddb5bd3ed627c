// The screen stack: finding and loading screens by class, push and pop,
// routing input to the top screen only, input locks, and which screens
// update and draw each frame.
#include "ScreenStackFixture.h"

#include "core/Log.h"
#include "support/AllocationCounter.h"
#include "ui/Console.h"
#include "ui/ScreenGameHooks.h"

using testing_support::LogCapture;
using testing_support::WriteFile;
using namespace ui_test;

namespace {

// The entries of `journal` that start with `prefix`.
std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& suffix) {
    // Keeps entries that end in `suffix`: "destroyed" keeps "upper:destroyed" and "down" keeps
    // "page:button0down". The size check comes first because for a shorter entry the subtraction
    // wraps and compare would throw std::out_of_range.
    std::vector<std::string> out;
    for (const std::string& entry : journal) {
        if (entry.size() >= suffix.size() &&
            entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(entry);
        }
    }
    return out;
}

// Settings with the one text the stack reads from them.
class InterfaceSettings : public Element {
    ENGINE_CLASS(InterfaceSettings, Element)

public:
    // Declares one string value, InterfaceDirectory, defaulting to "menus".
    InterfaceSettings() { DeclareString("InterfaceDirectory", InterfaceDirectory, 1, this, "menus"); }
    Var InterfaceDirectory;
};

} // namespace

// ---- finding and loading ---------------------------------------------------------

TEST_F(ScreenStackTest, LoadScreenTakesTheFirstScreenAndMakesItEveryonesMessageParent) {
    ASSERT_TRUE(WriteFile("gui/ProbeScreen.scene", ScreenScene("ProbeScreen", "page", true)));
    // FindScreen loads the class's scene without pushing it.
    Screen* screen = ui.FindScreen("ProbeScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->GetName(), "page");
    EXPECT_TRUE(ui.Stack().empty()); // found, not pushed
    Element* spot = screen->scene->FindElement("spot");
    Element* inner = screen->scene->FindElement("inner");
    // The top-level child and the nested one both answer straight to the screen.
    EXPECT_EQ(spot->messageParent, screen);
    EXPECT_EQ(inner->messageParent, screen);
    // A control's message passed upwards reaches the screen directly.
    TakeJournal();
    // Message 201 from the nested control goes straight to the screen, which logs it with the
    // sender's name.
    inner->Message(201, inner);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"page:message201/inner"}));
    // Never pushed, the screen is not in the stack's care, so the test frees its scene.
    delete screen->scene;
}

TEST_F(ScreenStackTest, TheInterfaceDirectoryComesFromTheSettings) {
    InterfaceSettings settings;
    // The stack reads the directory from globals; with the default value the file under menus/
    // wins over the one under gui/.
    globals = &settings;
    ASSERT_TRUE(WriteFile("menus/ProbeScreen.scene", ScreenScene("ProbeScreen", "from_menus")));
    ASSERT_TRUE(WriteFile("gui/ProbeScreen.scene", ScreenScene("ProbeScreen", "from_gui")));
    Screen* screen = ui.LoadScreen("ProbeScreen");
    // Cleared before `settings` goes out of scope, so globals does not point at a destroyed
    // object.
    globals = nullptr;
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->GetName(), "from_menus");
    delete screen->scene;
}

TEST_F(ScreenStackTest, UnknownNamesAndScreenlessFilesFindNothingAndChangeNothing) {
    LogCapture log;
    PushProbe("base");
    EXPECT_EQ(ui.FindScreen("NoSuchScreen"), nullptr);
    // The failed lookup logs the path it tried: directory, name and .scene.
    EXPECT_TRUE(log.Contains("gui/NoSuchScreen.scene"));
    ASSERT_TRUE(WriteFile("gui/Empty.scene", "Widget = picture;\npicture.Type = Widget;\n"));
    EXPECT_EQ(ui.FindScreen("Empty"), nullptr);
    EXPECT_TRUE(log.Contains("holds no Screen element"));
    // By name too the push fails, and base stays alone on the stack.
    EXPECT_FALSE(ui.PushScreenByName("NoSuchScreen", 1));
    EXPECT_EQ(ui.Stack().size(), 1u);
    EXPECT_EQ(ui.FindScreen("NoSuchScreen", true), nullptr);
}

TEST_F(ScreenStackTest, SetScreenWithAnUnknownNameLeavesTheStackEmpty) {
    PushProbe("a");
    PushProbe("b");
    // SetScreen empties the stack even though the unknown name then fails, so both a and b are
    // popped.
    EXPECT_FALSE(ui.SetScreen("NoSuchScreen", 1));
    EXPECT_TRUE(ui.Stack().empty());
    EXPECT_EQ(ui.TopScreen(), nullptr);
    // Nothing receives input or draws, and nothing breaks.
    TakeJournal();
    // On an empty stack these calls reach no screen; the Update still releases both popped scenes.
    ui.OnMouseButton(0, 1);
    ui.OnKey(13, 1, 0);
    ui.Update();
    ui.Draw();
    EXPECT_EQ(Only(TakeJournal(), "destroyed").size(), 2u);
}

TEST_F(ScreenStackTest, FindScreenReturnsTheLowestMatchAndBaseNamesMatch) {
    Screen* lower = PushProbe("lower");
    PushProbe("upper");
    // Searching the stack, a base class name matches its subclasses, and the lowest match wins
    // over the upper one.
    EXPECT_EQ(ui.FindScreen("Screen", true), lower);
    EXPECT_EQ(ui.FindScreen("ProbeScreen", true), lower);
    // Probes are neither game nor quest screens.
    EXPECT_EQ(ui.TopmostGameScreen(), nullptr);
    EXPECT_EQ(ui.FirstQuestScreen(), nullptr);
}

// ---- push and pop -------------------------------------------------------------------

TEST_F(ScreenStackTest, PushAndPopNotifyAndReleaseThePoppedSceneOneUpdateLater) {
    PushProbe("lower");
    PushProbe("upper");
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"lower:push", "upper:push"}));
    ASSERT_TRUE(ui.PopScreen(1));
    // A pop notifies the popped screen first, then the one now on top, naming the screen that
    // left.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"upper:pop", "lower:return/upper"}));
    // The popped scene waits in the release queue until the next Update.
    EXPECT_EQ(ui.ReleaseQueueLength(), 1u);
    ui.Update();
    const auto journal = TakeJournal();
    EXPECT_EQ(Only(journal, "destroyed"), (std::vector<std::string>{"upper:destroyed"}));
    EXPECT_TRUE(ui.ReleaseQueueLength() == 0);
    ASSERT_TRUE(ui.PopScreen(0));
    EXPECT_FALSE(ui.PopScreen(0)); // empty: nothing to pop
}

TEST_F(ScreenStackTest, AScreenOnTheStackIsNotPushedASecondTime) {
    LogCapture log;
    ASSERT_TRUE(WriteFile("gui/ProbeScreen.scene", ScreenScene("ProbeScreen", "menu")));
    ASSERT_TRUE(ui.PushScreenByName("ProbeScreen", 1));
    // By name the stack finds the screen it holds, and refuses it.
    EXPECT_FALSE(ui.PushScreenByName("ProbeScreen", 1));
    // Pushing the same object is refused the same way, and the refusal is logged.
    EXPECT_FALSE(ui.PushScreen(ui.TopScreen(), 1));
    EXPECT_TRUE(log.Contains("on the stack already"));
    EXPECT_EQ(ui.Stack().size(), 1u);
    // One pop releases the scene once; the stack is empty afterwards.
    ASSERT_TRUE(ui.PopScreen(1));
    // This Update releases the popped scene.
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "destroyed").size(), 1u);
    EXPECT_TRUE(ui.Stack().empty());
    // Popped and gone, the class loads afresh.
    EXPECT_TRUE(ui.PushScreenByName("ProbeScreen", 1));
}

TEST_F(ScreenStackTest, APoppedScreenWaitingForReleaseCannotBePushedBack) {
    LogCapture log;
    // PushProbe returns the screen so it can be offered again after the pop.
    Screen* screen = PushProbe("page");
    ui.PopScreen(0);
    // Still waiting in the release queue, the screen is refused.
    EXPECT_FALSE(ui.PushScreen(screen, 0));
    EXPECT_TRUE(log.Contains("being released"));
    EXPECT_TRUE(ui.Stack().empty());
}

TEST_F(ScreenStackTest, MessageTwoThousandThreePopsTheTopScreen) {
    PushProbe("lower");
    Screen* upper = PushProbe("upper");
    // The pop message needs no sender.
    upper->Message(kMessagePopScreen, nullptr);
    ASSERT_EQ(ui.Stack().size(), 1u);
    EXPECT_STREQ(ui.TopScreen()->GetName(), "lower");
}

TEST_F(ScreenStackTest, PushTestScreenUsesTheFilesScreenOrMakesATestScreen) {
    ASSERT_TRUE(WriteFile("pictures.scene", "Widget = picture;\npicture.Type = Widget;\n"));
    // A scene without a screen gets a TestScreen made for it, which becomes the picture's message
    // parent as a loaded screen would.
    ASSERT_TRUE(ui.PushTestScreen("pictures.scene"));
    ASSERT_NE(ui.TopScreen(), nullptr);
    EXPECT_STREQ(ui.TopScreen()->GetClassName(), "TestScreen");
    EXPECT_EQ(ui.TopScreen()->scene->FindElement("picture")->messageParent, ui.TopScreen());
    ASSERT_TRUE(WriteFile("page.scene", ScreenScene("ProbeScreen", "own")));
    ASSERT_TRUE(ui.PushTestScreen("page.scene"));
    // A scene with its own screen pushes that screen, here named own.
    EXPECT_STREQ(ui.TopScreen()->GetName(), "own");
    LogCapture log;
    EXPECT_FALSE(ui.PushTestScreen("missing.scene"));
    EXPECT_TRUE(log.Contains("missing.scene"));
    // The failed push leaves the two earlier screens in place.
    EXPECT_EQ(ui.Stack().size(), 2u);
}

// ---- input routing ---------------------------------------------------------------

TEST_F(ScreenStackTest, OnlyTheTopScreenReceivesInput) {
    PushProbe("lower");
    PushProbe("upper");
    TakeJournal();
    ui.OnMouseMove();
    ui.OnMouseButton(1, 1);
    ui.OnKey(65, 1, 0);
    ui.OnChar(97);
    // Only upper logs; lower hears none of the four events.
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"upper:hover", "upper:button1down", "upper:key65", "upper:char97"}));
}

TEST_F(ScreenStackTest, WithThePointerOutsideTheWindowNothingReachesTheScreensNotEvenKeys) {
    PushProbe("page");
    TakeJournal();
    // With the pointer outside the client area even keys and characters are dropped.
    platform.cursorInClient = false;
    ui.OnMouseMove();
    ui.OnMouseButton(0, 1);
    ui.OnKey(65, 1, 0);
    ui.OnChar(97);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(ScreenStackTest, AnOpenConsoleTakesKeysAndCharactersButNotThePointer) {
    PushProbe("page");
    TakeJournal();
    bool open = true;
    // consoleOpen is asked on each event; while it returns true, keys and characters go no further
    // than the stack.
    ui.consoleOpen = [&open] { return open; };
    ui.OnKey(65, 1, 0);
    ui.OnChar(97);
    ui.OnMouseButton(0, 1);
    // The pointer still reaches the screen while the console is open.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"page:button0down"}));
    open = false;
    ui.OnKey(65, 1, 0);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"page:key65"}));
}

TEST_F(ScreenStackTest, TheConsoleToggleKeysCharacterNeverReachesTheScreenEitherWay) {
    PushProbe("page");
    Console& console = GetConsole();
    console.allowed = true;
    // These hooks wire the stack to the real console.
    ui.consoleOpen = [] { return GetConsole().IsTakingKeys(); };
    ui.consoleTakesCharacter = [](int code) { return GetConsole().TakesCharacter(code); };
    InputManagerCallback& input = GetInputManager();
    // A key as the window reports it: down, the character it types, up.
    auto press = [&input](int key, int character) {
        // One press as the window reports it: key down, its character, key up.
        input.OnKey(key, 1, 0);
        input.OnChar(character);
        input.OnKey(key, 0, 0);
    };
    // The game registers the console first; the answer must not hang on that.
    for (bool consoleFirst : {true, false}) {
        // Each round installs the shared manager and adds both handlers in that round's order.
        input.Install();
        input.AddHandler(consoleFirst ? static_cast<InputHandler*>(&console) : &ui);
        input.AddHandler(consoleFirst ? static_cast<InputHandler*>(&ui) : &console);
        // Cleared so that the first round's 'a' cannot spoil the second round's check.
        console.input = String();
        TakeJournal();
        // The opening press: its character reaches neither the console line nor the screen.
        press(Console::kToggleKey, Console::kToggleCharacter);
        ASSERT_TRUE(console.open);
        // With the console open, 'a' goes to the console line only.
        press('A', 'a');
        press(Console::kToggleKey, Console::kToggleCharacter);
        ASSERT_FALSE(console.open);
        // Closed again, 'b' reaches the screen as char98, the only character it ever sees.
        press('B', 'b');
        std::vector<std::string> characters;
        for (const std::string& entry : TakeJournal()) {
            if (entry.find(":char") != std::string::npos) {
                characters.push_back(entry);
            }
        }
        EXPECT_EQ(characters, (std::vector<std::string>{"page:char98"})) << consoleFirst;
        EXPECT_EQ(console.input, "a") << consoleFirst;
    }
}

TEST_F(ScreenStackTest, LockInputBlocksEverythingUntilUnlocked) {
    PushProbe("page");
    TakeJournal();
    ui.LockInput();
    // An untimed lock does not count down; twenty updates leave it in place.
    for (int frame = 0; frame < 20; ++frame) {
        ui.Update();
    }
    ui.OnMouseButton(0, 1);
    ui.OnKey(65, 1, 0);
    EXPECT_TRUE(Only(TakeJournal(), "down").empty());
    // A negative inputLock marks the untimed lock.
    EXPECT_LT(ui.inputLock, 0.0f);
    ui.UnlockInput();
    ui.OnMouseButton(0, 1);
    EXPECT_EQ(Only(TakeJournal(), "down"), (std::vector<std::string>{"page:button0down"}));
}

TEST_F(ScreenStackTest, ATimedLockEndsAfterItsFrameTimeHasPassed) {
    PushProbe("page");
    // Worked example: 0.5 s less four frames of 0.1 s leaves 0.1 s, so input is still locked.
    ui.LockInputFor(0.5f);
    frameTime = 0.1f;
    for (int frame = 0; frame < 4; ++frame) {
        ui.Update();
    }
    TakeJournal();
    ui.OnMouseButton(0, 1);
    EXPECT_TRUE(Only(TakeJournal(), "down").empty()); // 0.1 s left
    // The fifth frame brings it to zero, not below, and input flows again.
    ui.Update();
    EXPECT_EQ(ui.inputLock, 0.0f);
    ui.OnMouseButton(0, 1);
    EXPECT_EQ(Only(TakeJournal(), "down"), (std::vector<std::string>{"page:button0down"}));
    // The count stops at 0, it does not go on below.
    ui.Update();
    EXPECT_EQ(ui.inputLock, 0.0f);
}

TEST_F(ScreenStackTest, TheInputManagerDropsScreenInputWhileTheWindowLacksFocus) {
    InputManagerCallback input;
    input.Install();
    input.AddHandler(&ui);
    PushProbe("page");
    TakeJournal();
    // With inputEnabled off, the manager drops the events before they reach the stack.
    input.inputEnabled = false;
    input.OnMouseButton(0, 1);
    input.OnKey(65, 1, 0);
    EXPECT_TRUE(TakeJournal().empty());
    input.inputEnabled = true;
    input.OnKey(65, 1, 0);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"page:key65"}));
}

TEST_F(ScreenStackTest, HoverMovesBetweenWidgetsWithEnterAndLeave) {
    ProbeScreen* screen = PushProbe("page", true);
    auto* spot = static_cast<HoverProbe*>(screen->scene->FindElement("spot"));
    auto* inner = static_cast<HoverProbe*>(screen->scene->FindElement("inner"));
    TakeJournal();
    // Children are asked first.
    spot->hot = true;
    // Both hot: the nested inner gets the enter, not its parent spot.
    inner->hot = true;
    ui.OnMouseMove();
    EXPECT_EQ(Only(TakeJournal(), "enter"), (std::vector<std::string>{"inner:enter"}));
    inner->hot = false;
    // Once inner stops taking the pointer, inner leaves and spot enters in the same move.
    ui.OnMouseMove();
    auto journal = TakeJournal();
    EXPECT_EQ(Only(journal, "leave"), (std::vector<std::string>{"inner:leave"}));
    EXPECT_EQ(Only(journal, "enter"), (std::vector<std::string>{"spot:enter"}));
    // Nobody takes it: the hovered widget leaves and the scene has none.
    spot->hot = false;
    ui.OnMouseMove();
    EXPECT_EQ(Only(TakeJournal(), "leave"), (std::vector<std::string>{"spot:leave"}));
    EXPECT_EQ(screen->scene->Hovered(), nullptr);
    // A second move with nothing hovered sends no further leave.
    ui.OnMouseMove();
    EXPECT_TRUE(Only(TakeJournal(), "leave").empty());
    // Back onto it: enter again. A hidden parent hides its whole subtree.
    spot->hot = true;
    ui.OnMouseMove();
    EXPECT_EQ(Only(TakeJournal(), "enter"), (std::vector<std::string>{"spot:enter"}));
    // Hiding spot makes its hot child unreachable too, and spot leaves.
    spot->Visible.SetFirstBool(false);
    inner->hot = true;
    ui.OnMouseMove();
    EXPECT_EQ(Only(TakeJournal(), "leave"), (std::vector<std::string>{"spot:leave"}));
    EXPECT_EQ(screen->scene->Hovered(), nullptr);
}

// ---- update and draw walks ----------------------------------------------------------

TEST_F(ScreenStackTest, ByDefaultOnlyTheTopScreenUpdates) {
    PushProbe("bottom");
    PushProbe("middle");
    ProbeScreen* top = PushProbe("top");
    TakeJournal();
    // blockUpdate is on by default, so the walk down from the top stops at the top screen.
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "update"), (std::vector<std::string>{"top:update"}));
    // With top's block off the walk goes on to middle, whose own block stops it before bottom.
    top->blockUpdate.SetFirstBool(false);
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "update"), (std::vector<std::string>{"top:update", "middle:update"}));
}

TEST_F(ScreenStackTest, NothingUpdatesWithoutFocusButPoppedScenesStillGo) {
    PushProbe("lower");
    PushProbe("upper");
    // upper now waits for release; the timed lock is there to show it does not count down.
    ui.PopScreen(0);
    ui.LockInputFor(1.0f);
    TakeJournal();
    // Without focus, Update skips the screens and the lock, yet still releases popped scenes.
    platform.hasFocus = false;
    ui.Update();
    auto journal = TakeJournal();
    EXPECT_TRUE(Only(journal, "update").empty());
    EXPECT_EQ(Only(journal, "destroyed"), (std::vector<std::string>{"upper:destroyed"}));
    EXPECT_EQ(ui.inputLock, 1.0f);
    // Draw does nothing without focus, and drawnLastFrame records that no frame was drawn.
    ui.Draw();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(ui.drawnLastFrame);
}

TEST_F(ScreenStackTest, TheUpdateWalkSurvivesAStackThatShrinksUnderIt) {
    PushProbe("bottom");
    ProbeScreen* middle = PushProbe("middle");
    ProbeScreen* top = PushProbe("top");
    // Both blocks off, so with no pops the walk would reach all three screens.
    top->blockUpdate.SetFirstBool(false);
    middle->blockUpdate.SetFirstBool(false);
    // The top screen takes itself and the middle one off while it updates.
    top->onUpdate = [this] {
        // Two pops during top's own update take top and middle off.
        ui.PopScreen(0);
        ui.PopScreen(0);
    };
    TakeJournal();
    // The walk updates top, then finds the stack down to one screen and goes on to bottom,
    // skipping middle.
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "update"), (std::vector<std::string>{"top:update", "bottom:update"}));
    ASSERT_EQ(ui.Stack().size(), 1u);
    top->onUpdate = nullptr;
    ui.Update();
    // Both popped scenes go on the next Update.
    EXPECT_EQ(Only(TakeJournal(), "destroyed").size(), 2u);
}

TEST_F(ScreenStackTest, DrawingStartsAtTheTopmostFullscreenScreen) {
    PushProbe("bottom");
    PushProbe("middle");
    ProbeScreen* top = PushProbe("top");
    TakeJournal();
    // All three probes are fullscreen here, so drawing starts and ends at top.
    ui.Draw();
    EXPECT_EQ(Only(TakeJournal(), "draw"), (std::vector<std::string>{"top:draw"}));
    EXPECT_TRUE(ui.drawnLastFrame);
    // A screen that is not fullscreen lets the ones below show, bottom first,
    // while with blockUpdate they still do not update.
    top->fullscreen.SetFirstBool(false);
    ui.Draw();
    // The walk steps down to the nearest fullscreen screen, middle, and draws upward from it.
    EXPECT_EQ(Only(TakeJournal(), "draw"), (std::vector<std::string>{"middle:draw", "top:draw"}));
    // Drawing and updating are separate: top's blockUpdate still keeps middle from updating.
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "update"), (std::vector<std::string>{"top:update"}));
    for (Screen* screen : ui.Stack()) {
        screen->fullscreen.SetFirstBool(false);
    }
    // With no screen fullscreen, drawing begins at the bottom.
    ui.Draw();
    EXPECT_EQ(Only(TakeJournal(), "draw"),
              (std::vector<std::string>{"bottom:draw", "middle:draw", "top:draw"}));
}

TEST_F(ScreenStackTest, OverlaysGoWhenTheirAnimationHasEnded) {
    bool playing = true;
    // The overlay stays for as long as this hook reports its animation playing.
    ui.animationPlaying = [&playing](Element&, const String&) { return playing; };
    ASSERT_TRUE(WriteFile("overlay.scene", ScreenScene("ProbeScreen", "flash")));
    // release() hands the scene over; the stack destroys it once the animation ends, as the
    // journal shows.
    Scene* overlay = LoadScene("overlay.scene").release();
    ASSERT_NE(overlay, nullptr);
    ui.AddOverlay(overlay, "appear");
    TakeJournal();
    // An overlay scene's screen updates each frame.
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "update"), (std::vector<std::string>{"flash:update"}));
    EXPECT_EQ(ui.Overlays().size(), 1u);
    playing = false;
    ui.Update();
    EXPECT_EQ(Only(TakeJournal(), "destroyed"), (std::vector<std::string>{"flash:destroyed"}));
    EXPECT_TRUE(ui.Overlays().empty());
}

// ---- window events -------------------------------------------------------------------

TEST_F(ScreenStackTest, MinimiseRestoreAndCloseFollowTheWindow) {
    // By the third argument alone: 1 leaves the stack inactive, 0 does too even with a real size,
    // and 2 activates it.
    ui.OnSize(0, 0, 1);
    EXPECT_FALSE(ui.active);
    ui.OnSize(1024, 768, 0);
    EXPECT_FALSE(ui.active);
    ui.OnSize(1024, 768, 2);
    EXPECT_TRUE(ui.active);
    // Windowed, whatever mode the desktop is in is the game's.
    ui.OnDisplayChange(1920, 1080, 32);
    // A display mode change does not deactivate a windowed game.
    EXPECT_TRUE(ui.active);
    running = true;
    // Closing the window clears the engine's running flag.
    ui.OnClose();
    EXPECT_FALSE(running);
}

TEST_F(ScreenStackTest, ASteadyFrameAllocatesNothing) {
    if (!testing_support::AllocationCounter::Available()) {
        GTEST_SKIP() << "allocations cannot be counted in this build";
    }
    // Loading the same class twice gives two separate screens, and both can be pushed.
    ASSERT_TRUE(WriteFile("gui/Screen.scene", ScreenScene("Screen", "page", true)));
    Screen* lower = ui.LoadScreen("Screen");
    Screen* upper = ui.LoadScreen("Screen");
    ASSERT_TRUE(lower && upper);
    ASSERT_TRUE(ui.PushScreen(lower, 0));
    ASSERT_TRUE(ui.PushScreen(upper, 0));
    // upper neither hides nor blocks lower, so both screens update and draw each frame.
    upper->fullscreen.SetFirstBool(false);
    upper->blockUpdate.SetFirstBool(false);
    InputManagerCallback input;
    input.Install();
    input.AddHandler(&ui);
    // Queued before the warm-up, so the pumps there deal with it.
    input.PostDeferred(&ui, 3000, nullptr, 0.0f);
    // Warm-up frames fill the reused buffers and release what was queued.
    for (int frame = 0; frame < 3; ++frame) {
        input.Pump();
        ui.Update();
        ui.Draw();
    }
    // The counter counts allocations from here on; the ten frames below must make none.
    testing_support::AllocationCounter counter;
    for (int frame = 0; frame < 10; ++frame) {
        input.Pump();
        input.OnMouseMove(10, 10);
        input.OnKey(65, 1, 0);
        ui.Update();
        ui.Draw();
    }
    EXPECT_EQ(counter.Count(), 0u);
}
