// The level rules on a small Pairs level loaded from files: clicks through
// the real click walk (pictures, cursor, hit tests), hints, completion, and
// the level's progress saved and loaded again.
#include "../data/GameDataFixture.h"

#include "app/EngineClasses.h"
#include "core/FrameTime.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "play/Doodad.h"
#include "play/ItemDatabase.h"
#include "play/QuestScreen.h"
#include "render/RenderResources.h"
#include "render/ScreenCamera.h"
#include "render/Sprite.h"
#include "script/ScriptHooks.h"
#include "script/ScriptState.h"
#include "support/AllocationCounter.h"
#include "support/GlTestContext.h"
#include "ui/Cursor.h"
#include "ui/InputManagerCallback.h"
#include "ui/UI.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Two shells and two bells, each a 20 × 20 opaque picture at its place, and
// a crate to use whose name with "_OnUse" is too long for a string's inline
// buffer.
const char* const kLevelScene =
    "Widget = options;\n"
    "options.Type = LevelOptions;\n"
    "options.GameMode = 2;\n"
    "Widget = shell_a;\nshell_a.Type = Doodad;\nshell_a.fancyName = shell;\n"
    "shell_a.Position = 0;\nshell_a.Position = 0;\n"
    "Widget = shell_b;\nshell_b.Type = Doodad;\nshell_b.fancyName = shell;\n"
    "shell_b.Position = 100;\nshell_b.Position = 0;\n"
    "Widget = bell_a;\nbell_a.Type = Doodad;\nbell_a.fancyName = bell;\n"
    "bell_a.Position = 200;\nbell_a.Position = 0;\n"
    "Widget = bell_b;\nbell_b.Type = Doodad;\nbell_b.fancyName = bell;\n"
    "bell_b.Position = 300;\nbell_b.Position = 0;\n"
    "Widget = crate_of_ropes_nets_and_old_lanterns_1;\ncrate_of_ropes_nets_and_old_lanterns_1.Type = "
    "Doodad;\n"
    "crate_of_ropes_nets_and_old_lanterns_1.Position = 400;\ncrate_of_ropes_nets_and_old_lanterns_1.Position "
    "= -300;\n";

// Initialize registers the treasures and an int parameter "tries", which keeps a restored value
// and otherwise starts at 1. The empty crate hook exists so the crate has a use hook, which the
// hover test relies on.
const char* const kLevelScript = "function Initialize()\n"
                                 "  CreateTreasures()\n"
                                 "  CreateIntParameter('tries')\n"
                                 "  tries = tries or 1\n"
                                 "end\n"
                                 "function crate_of_ropes_nets_and_old_lanterns_1_OnUse() end\n";

class QuestScreenTest : public GameDataTest {
protected:
    // Classes are registered and resource loaders installed before any level file is read. A
    // player is created and selected because the hint, completion and save tests read the current
    // player. The frame time is fixed at 1/65 s.
    void SetUp() override {
        GameDataTest::SetUp();
        ClearRegistry();
        RegisterEngineClasses([this] { startup.RegisterGameStateClasses(); });
        startup.RegisterGameClasses();
        InstallRenderResourceLoaders();
        Resources::InstallLinkResolver();
        Resources::lookupEnabled = Resources::storeEnabled = true;
        ASSERT_TRUE(testing_support::WriteFile("levels/cove/cove.scene", kLevelScene));
        ASSERT_TRUE(testing_support::WriteFile("levels/cove/cove.lua", kLevelScript));
        LoadStateFile();
        const int32_t id = CreatePlayer("Ann");
        ASSERT_TRUE(SelectPlayer(id));
        ResetScreenCamera();
        frameTime = 1.0f / 65.0f;
    }
    void TearDown() override {
        // The level is freed before the base fixture tears down.
        quest.reset();
        GameDataTest::TearDown();
    }
    // Each call makes a fresh QuestScreen, replacing any earlier one, and gives every named doodad
    // a 20 × 20 picture with all bytes set to 255 (four per pixel, 1600 in all), so hit tests
    // anywhere in it succeed.
    QuestScreen& Load() {
        quest = std::make_unique<QuestScreen>();
        EXPECT_TRUE(quest->LoadLevel("cove"));
        for (const char* name :
             {"shell_a", "shell_b", "bell_a", "bell_b", "crate_of_ropes_nets_and_old_lanterns_1"}) {
            auto picture = std::make_unique<Sprite>();
            picture->Create(20, 20);
            std::fill(picture->Pixels(), picture->Pixels() + 20 * 20 * 4, uint8_t(255));
            Object(name)->AdoptSprite(std::move(picture));
        }
        quest->LevelScene()->Update();
        return *quest;
    }
    ::Doodad* Object(const char* name) {
        return ObjectCast<::Doodad>(quest->LevelScene()->FindElement(name));
    }
    // x and y are level coordinates; the mouse position adds 512 and 384, so (10, 10) becomes
    // (522, 394), inside shell_a's picture at (0, 0). The button is pressed and then released.
    void ClickAt(float x, float y) {
        GetInputManager().mouseX = int(x) + 512;
        GetInputManager().mouseY = int(y) + 384;
        quest->MouseButton(0, true);
        quest->MouseButton(0, false);
    }
    std::unique_ptr<QuestScreen> quest;
};

} // namespace

// 210 falls in bell_a's picture at x 200, and 110 in shell_b's at x 100. The point (500, 300) lies
// outside every picture, so that click counts as a misclick.
TEST_F(QuestScreenTest, PairsNeedTwoDoodadsOfOneTypeAndAnotherTypeCancelsAsAMisclick) {
    QuestScreen& q = Load();
    ASSERT_EQ(q.gameMode, LevelOptions::kPairs);
    // The four shells and bells are treasures. The crate has no fancy name and is not counted.
    ASSERT_EQ(q.treasures.Total(""), 4);
    ClickAt(10, 10);
    EXPECT_EQ(q.pairFirst, Object("shell_a"));
    ClickAt(10, 10);
    EXPECT_EQ(q.pairFirst, Object("shell_a")) << "the same doodad twice is no pair";
    EXPECT_FALSE(Object("shell_a")->used.FirstBool());
    ClickAt(210, 10);
    EXPECT_EQ(q.pairFirst, nullptr) << "another type cancels the pair";
    EXPECT_FLOAT_EQ(q.misclicks.Counter(), 1.0f) << "and counts as a misclick";
    ClickAt(10, 10);
    ClickAt(110, 10);
    EXPECT_TRUE(Object("shell_a")->used.FirstBool());
    EXPECT_TRUE(Object("shell_b")->used.FirstBool());
    EXPECT_EQ(q.treasures.Found("shell"), 2);
    ClickAt(500, 300);
    EXPECT_NEAR(q.misclicks.Counter(), 2.0f, 1e-4) << "a click on nothing";
}

// A hint is refused while the cool-down is above zero. A hint given resets the cool-down to the
// Game_HintCooldownTime setting. Once all four treasures are used, hints stay refused until the
// script defines OnHint.
TEST_F(QuestScreenTest, HintsWaitForTheCoolDownAndNeedSomethingToShow) {
    QuestScreen& q = Load();
    State* player = CurrentPlayer();
    player->HintCooldown.SetFirstFloat(3.0f);
    EXPECT_FALSE(q.UseHint());
    player->HintCooldown.SetFirstFloat(0.0f);
    ASSERT_TRUE(q.UseHint());
    EXPECT_FLOAT_EQ(player->HintCooldown.FirstFloat(), GetGlobals()->GetFloat("Game_HintCooldownTime"));

    for (const char* name : {"shell_a", "shell_b", "bell_a", "bell_b"}) {
        Object(name)->used.SetFirstBool(true);
    }
    player->HintCooldown.SetFirstFloat(0.0f);
    EXPECT_FALSE(q.UseHint()) << "nothing to hint and no OnHint hook";
    EXPECT_FLOAT_EQ(player->HintCooldown.FirstFloat(), 0.0f) << "a refused hint starts no cool-down";
    ASSERT_TRUE(q.script.Run("function OnHint() return 'bell_a' end"));
    EXPECT_TRUE(q.UseHint()) << "the script names what to hint";
}

// The second CompleteLevel queues nothing more, and the first one marks a map change as pending on
// the player.
TEST_F(QuestScreenTest, ALevelCompletesOnce) {
    QuestScreen& q = Load();
    q.CompleteLevel(0.0f);
    q.CompleteLevel(0.0f);
    int levelEnds = 0;
    for (const DelayedMessage& pending : q.Messages()) {
        levelEnds += pending.message == kGameLevelEnd;
    }
    EXPECT_EQ(levelEnds, 1);
    EXPECT_TRUE(q.completed);
    EXPECT_TRUE(CurrentPlayer()->mapChangePending);
}

// The four clicks find two pairs, and each pair queues a check. Delivering both checks calls
// AllTreasuresFound once, so told ends up as "x".
TEST_F(QuestScreenTest, TheLastPairsFoundInQuickSuccessionTellTheScriptOnce) {
    QuestScreen& q = Load();
    ASSERT_TRUE(q.script.Run("told = ''\nfunction AllTreasuresFound() told = told .. 'x' end"));
    ClickAt(10, 10);
    ClickAt(110, 10);
    ClickAt(210, 10);
    ClickAt(310, 10);
    int checks = 0;
    for (const DelayedMessage& pending : q.Messages()) {
        checks += pending.message == QuestScreen::kAllFoundCheck;
    }
    ASSERT_EQ(checks, 2) << "each pair found queues its own check";
    q.Message(QuestScreen::kAllFoundCheck, nullptr);
    q.Message(QuestScreen::kAllFoundCheck, nullptr);
    String told;
    ASSERT_TRUE(GetGlobalText("told", q.script.state, told));
    EXPECT_EQ(std::string(told.CStr()), "x") << "the level's end (a movie, the journal) happens once";
}

// The first screen saves its progress. Load then replaces it with a new screen that reads the
// progress back: two treasures found, the flags, the goal message and tries = 7.
TEST_F(QuestScreenTest, ProgressSavedAndLoadedRestoresFindsFlagsTargetsAndParameters) {
    {
        QuestScreen& q = Load();
        ClickAt(10, 10);
        ClickAt(110, 10);
        q.introShown = true;
        q.goalMessage = "message.done";
        ASSERT_TRUE(q.script.Run("tries = 7"));
        ASSERT_TRUE(q.SaveLevelProgress());
    }
    QuestScreen& again = Load();
    EXPECT_TRUE(Object("shell_a")->used.FirstBool());
    EXPECT_TRUE(Object("shell_b")->used.FirstBool());
    EXPECT_FALSE(Object("bell_a")->used.FirstBool());
    EXPECT_TRUE(again.introShown);
    EXPECT_EQ(again.goalMessage, "message.done");
    String tries;
    ASSERT_TRUE(GetGlobalText("tries", again.script.state, tries));
    EXPECT_EQ(tries, "7");
    EXPECT_EQ(again.treasures.Found(""), 2);
}

TEST_F(QuestScreenTest, HoveringSomethingToUseShowsTheHandWithoutAllocatingEachFrame) {
    QuestScreen& q = Load();
    // The hover rules run for the screen on top only.
    ASSERT_TRUE(GetUI().PushScreen(&q, 0));
    // The fixture owns the level: it leaves the stack without being handed
    // to the stack's release queue, which would free it a second time.
    struct PopAtEnd {
        ~PopAtEnd() { GetUI().ReplaceStack(nullptr); }
    } popAtEnd;
    // This gives the mouse position (922, 94), which level coordinates place at (410, −290),
    // inside the crate's picture at (400, −300).
    GetInputManager().mouseX = 400 + 10 + 512;
    GetInputManager().mouseY = -300 + 10 + 384;
    q.Update();
    EXPECT_EQ(q.HoverCursor(), kCursorUse) << "the crate has a use hook";
    EXPECT_NE(Object("crate_of_ropes_nets_and_old_lanterns_1")->Glow(), nullptr) << "and glows under the cursor";
    if (!testing_support::AllocationCounter::Available()) {
        GTEST_SKIP() << "allocations cannot be counted in this build";
    }
    // One more update before counting starts, so only repeated frames over the same doodad are
    // counted.
    q.Update();
    testing_support::AllocationCounter counter;
    for (int frame = 0; frame < 20; ++frame) {
        q.Update();
    }
    EXPECT_EQ(counter.Count(), 0u) << "hovering the same doodad frame after frame";
    GetInputManager().mouseX = 10 + 512;
    GetInputManager().mouseY = 10 + 384;
    q.Update();
    EXPECT_EQ(q.HoverCursor(), kCursorDefault) << "a treasure shows the arrow";
    EXPECT_EQ(Object("shell_a")->Glow(), nullptr) << "and never glows: that would give it away";
}

// With BlackMapTransition set, the level end starts transition type 8, and opening the map loads
// MapScreen from the written scene and starts type 9.
TEST_F(QuestScreenTest, ABlackMapTransitionFadesToBlackAtTheEndAndTheMapComesOutOfIt) {
    QuestScreen& q = Load();
    q.LevelScene()->FindElement("options")->FindProperty("BlackMapTransition")->SetFirstBool(true);
    ASSERT_TRUE(testing_support::WriteFile("gui/MapScreen.scene", "Widget = map;\nmap.Type = MapScreen;\n"));
    const ScreenTransition& transition = GetUI().services.Transition();
    q.Message(kGameLevelEnd, nullptr);
    EXPECT_EQ(transition.Type(), 8) << "to black";
    q.Message(kGameOpenMap, nullptr);
    ASSERT_NE(GetUI().FindScreen("MapScreen", true), nullptr);
    EXPECT_EQ(transition.Type(), 9) << "from black, onto the map";
}

// This test needs a GL context. The lock-out fade is still running after 0.75 s and has ended by
// 0.75 + 0.3 = 1.05 s.
TEST_F(QuestScreenTest, AfterAMisclickLockOutTheLevelFadesBackInOverOneSecond) {
    GL_TEST_CONTEXT_OR_SKIP(gl, 64, 48);
    QuestScreen& q = Load();
    q.Message(kGameLockOutTransition, nullptr);
    ScreenServices& services = GetUI().services;
    services.DrawTransition(0.75f);
    EXPECT_TRUE(services.Transition().IsRunning()) << "still fading after 0.75 s";
    services.DrawTransition(0.3f);
    EXPECT_FALSE(services.Transition().IsRunning());
}

TEST_F(QuestScreenTest, ShakeCameraTakesTheScriptsSecondsAndMagnitudeWithinBounds) {
    QuestScreen& q = Load();
    const Vec2 half{512.0f, 384.0f};
    // The largest offset over a few short steps, and whether it still runs `after` seconds later.
    const auto shakeOf = [&](const char* call, float after, float& largest) {
        EXPECT_TRUE(RunScriptText(call, q.script.state)) << call;
        GameScreenShake shake = q.Shake();
        largest = 0.0f;
        for (int step = 0; step < 20; ++step) {
            shake.Step(0.001f, 0.0f, half);
            largest = std::max({largest, std::fabs(shake.Offset().x), std::fabs(shake.Offset().y)});
        }
        shake.Step(after, 0.0f, half);
        return shake.Running();
    };
    float largest = 0.0f;
    // Two seconds of shake are still running after 0.02 + 1.5 s. The default shake has stopped by
    // 0.52 s, and the huge arguments are both limited: the largest offset stays at 100 or below,
    // and the shake has ended within 10 s.
    EXPECT_TRUE(shakeOf("ShakeCamera(2, 50)", 1.5f, largest)) << "two seconds, not the settings' 0.3";
    EXPECT_GT(largest, 8.0f);
    EXPECT_LE(largest, 50.0f);
    EXPECT_FALSE(shakeOf("ShakeCamera()", 0.5f, largest)) << "without arguments, the settings' shake";
    EXPECT_LE(largest, 4.0f);
    EXPECT_FALSE(shakeOf("ShakeCamera(1e30, 1e30)", 10.0f, largest)) << "a damaged script is kept in bounds";
    EXPECT_LE(largest, 100.0f);
}
