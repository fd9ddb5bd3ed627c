// The level function table on a small level loaded from files: what blocks
// input (animations and fades), objects a gadget hid shown again, and the
// argument counts of every function.
#include "../data/GameDataFixture.h"

#include "anim/AnimResources.h"
#include "app/EngineClasses.h"
#include "core/FrameTime.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "play/Doodad.h"
#include "play/ItemDatabase.h"
#include "play/QuestScreen.h"
#include "render/RenderResources.h"
#include "render/ScreenCamera.h"
#include "script/ScriptState.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <string>

namespace {

// Names of the level's doodads. They get no Position and no pictures, since these tests only call
// script functions and read properties.
const char* const kDoodads[] = {"shell",    "coins",   "chest_closed", "chest_open",
                                "lever_off", "lever_on", "crank_off",   "crank_on"};

// Creating the lock, switch and toggle leaves each one's second picture hidden, which is where the
// hidden-object test starts.
const char* const kScript = R"(
function Initialize()
    CreateLock("chest", "chest_closed", "chest_open", "key")
    CreateSwitch("lever", "lever_off", "lever_on")
    CreateToggle("crank", "crank_off", "crank_on")
end
)";

// Half a second: six frames at twelve a second.
const char* const kAnim = "FrameCount = 6;\nFrameRate = 12;\nChannel = shell.Position.1,y;\ny = 0,0.0;\ny = 6,10.0;\n";
// The same six frames at twelve a second as the wave animation, moving coins instead of shell. The
// tests start it from sway.anim under the name sway, as a loop.
const char* const kLoop = "FrameCount = 6;\nFrameRate = 12;\nChannel = coins.Position.1,y;\ny = 0,0.0;\ny = 6,10.0;\n";

// The same set-up as the gadget fixture plus the animation loader, with a game clock that tests
// move by hand.
class LevelFunctions : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ClearRegistry();
        RegisterEngineClasses([this] { startup.RegisterGameStateClasses(); });
        startup.RegisterGameClasses();
        InstallRenderResourceLoaders();
        // Lets Animate load wave.anim and sway.anim from the level folder.
        InstallAnimResourceLoader();
        Resources::InstallLinkResolver();
        Resources::lookupEnabled = Resources::storeEnabled = true;
        std::string scene = "Widget = options;\noptions.Type = LevelOptions;\noptions.GameMode = 0;\n";
        for (const std::string name : kDoodads) {
            // Each doodad is only declared with its type.
            scene += "Widget = " + name + ";\n" + name + ".Type = Doodad;\n";
        }
        ASSERT_TRUE(testing_support::WriteFile("levels/cove/cove.scene", scene));
        ASSERT_TRUE(testing_support::WriteFile("levels/cove/cove.lua", kScript));
        ASSERT_TRUE(testing_support::WriteFile("levels/cove/wave.anim", kAnim));
        ASSERT_TRUE(testing_support::WriteFile("levels/cove/sway.anim", kLoop));
        LoadStateFile();
        ASSERT_TRUE(SelectPlayer(CreatePlayer("Ann")));
        ResetScreenCamera();
        frameTime = 1.0f / 65.0f;
        // totalTime starts at 100 and only Wait moves it. The blocks in these tests end by this
        // clock alone, without any frame running.
        totalTime = 100.0;
    }
    void TearDown() override {
        quest.reset();
        GameDataTest::TearDown();
    }
    QuestScreen& Load() {
        quest = std::make_unique<QuestScreen>();
        EXPECT_TRUE(quest->LoadLevel("cove"));
        return *quest;
    }
    // Fails the test at once on a Lua error and reports the code that failed.
    void Run(const char* code) { ASSERT_TRUE(quest->script.Run(code)) << code; }
    Widget* Object(const char* name) { return ObjectCast<Widget>(quest->LevelScene()->FindElement(name)); }
    // Moves the game clock only. InputBlocked is asked against it afterwards.
    void Wait(double seconds) { totalTime += seconds; }
    std::unique_ptr<QuestScreen> quest;
};

} // namespace

TEST_F(LevelFunctions, AOneShotAnimationMayBlockWhileItPlaysAndALoopNeverTouchesTheBlock) {
    QuestScreen& q = Load();
    Run("Animate('sway', true)");
    EXPECT_FALSE(q.InputBlocked()) << "a loop never blocks";
    Run("Animate('wave')");
    EXPECT_TRUE(q.InputBlocked()) << "a one-shot blocks by default";
    // A loop whose third argument asks for blocking still leaves the running one-shot's block in
    // place.
    Run("Animate('sway', true, true)");
    EXPECT_TRUE(q.InputBlocked()) << "a loop started meanwhile leaves the one-shot's block alone";
    // 0.6 seconds passes the half-second length of the wave animation.
    Wait(0.6);
    EXPECT_FALSE(q.InputBlocked()) << "the block ends with the animation";

    Run("Animate('wave', false, false)");
    EXPECT_FALSE(q.InputBlocked()) << "a one-shot asked not to block does not";
    // The first call starts a blocking one-shot and the second a non-blocking one of the same
    // animation.
    Run("Animate('wave', false, true) Animate('wave', false, false)");
    EXPECT_TRUE(q.InputBlocked()) << "nor does it end another one's block";
}

TEST_F(LevelFunctions, ScriptFadesBlockInputWhileTheyRunUnlessTheirNameIsExempted) {
    QuestScreen& q = Load();
    // Without a second argument, hiding fades, and the fade blocks input.
    Run("HideObject('shell')");
    EXPECT_TRUE(q.InputBlocked()) << "a fade-out";
    // Five seconds is longer than the fade, so it is over by then.
    Wait(5.0);
    EXPECT_FALSE(q.InputBlocked());
    Run("ShowObject('shell')");
    EXPECT_TRUE(q.InputBlocked()) << "a fade-in";
    Wait(5.0);

    Run("HideObject('coins', false)");
    EXPECT_FALSE(q.InputBlocked()) << "an instant change is no fade";

    // The exemption is keyed by the object name, shell.
    Run("EnableInputBlocking('shell', false) HideObject('shell')");
    EXPECT_FALSE(q.InputBlocked()) << "exempted";
    // The exemption is keyed by the animation name, wave, in the same way.
    Run("EnableInputBlocking('wave', false) Animate('wave')");
    EXPECT_FALSE(q.InputBlocked()) << "an exempted animation";
    Wait(5.0);
    Run("EnableInputBlocking('shell', true) ShowObject('shell')");
    EXPECT_TRUE(q.InputBlocked()) << "blocking again";
}

TEST_F(LevelFunctions, AnObjectAGadgetHidShownAtOnceIsOpaqueAgain) {
    Load();
    for (const char* name : {"chest_open", "lever_on", "crank_on"}) {
        Widget* object = Object(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_FALSE(object->Visible.FirstBool()) << name << " starts hidden";
        Run((std::string("ShowObject('") + name + "', false)").c_str());
        EXPECT_TRUE(object->Visible.FirstBool()) << name;
        // Component 3 of Color is the alpha, and it must be back at full.
        EXPECT_FLOAT_EQ(object->Color.GetFloat(3), 1.0f) << name;
    }
}

namespace {

// Every function of the level table with the argument counts it takes, and
// for some a call with a right count and a Lua condition true after it.
struct FunctionRow {
    // Function name as the script calls it.
    const char* name;
    // Fewest arguments the function accepts.
    int min;
    // Most arguments the function accepts.
    int max;
    // A call with a valid count, run after the wrong-count calls.
    const char* call = nullptr;
    // Lua expression that must be true after `call`, stored into `ok`.
    const char* effect = nullptr;
};

// Rows run in this order in one level, so earlier calls stay in effect. For example,
// IsVisible('shell') is checked before HideObject's row hides shell.
const FunctionRow kFunctionTable[] = {
    {"TestQuestFunction", 0, 0, "r = TestQuestFunction()", "r == true"},
    {"SetGameMode", 1, 1},
    {"SetRootLevel", 1, 1},
    {"Find", 1, 1},
    {"SetBool", 3, 3},
    {"SetInt", 3, 3},
    {"SetFloat", 3, 3},
    {"SetString", 3, 3},
    {"IsVisible", 1, 1, "r = IsVisible('shell')", "r == true"},
    {"ShowObject", 1, 2, "ShowObject('lever_on', false)", "IsVisible('lever_on')"},
    {"HideObject", 1, 2, "HideObject('shell', false)", "not IsVisible('shell')"},
    {"CreateTreasures", 0, 0},
    {"AreAllTreasuresFound", 0, 0, "r = AreAllTreasuresFound()", "r == true"},
    {"ExpendActiveItem", 0, 0},
    {"RequireItem", 1, 1},
    {"CreateBoolParameter", 1, 1},
    {"CreateIntParameter", 1, 1},
    {"CreateFloatParameter", 1, 1},
    {"CreateStringParameter", 1, 1},
    {"GiveItem", 1, 1},
    {"GiveInventoryItem", 1, 1, "GiveInventoryItem('rope')", "HasInventoryItem('rope')"},
    {"ClearInventoryItem", 1, 1},
    {"ReplaceInventoryItem", 2, 2},
    {"HasInventoryItem", 1, 1},
    {"SetActiveItem", 1, 1},
    {"GetActiveItem", 0, 0},
    {"HasActiveItem", 0, 0, "r = HasActiveItem()", "r == false"},
    {"ClearActiveItem", 0, 0},
    {"MoveActiveItemToInventory", 0, 0},
    {"PlaySound", 1, 3},
    {"PlayItemSound", 1, 1},
    {"VarySound", 1, 3},
    {"LoopSound", 1, 1},
    {"StopSound", 1, 1},
    {"SetSoundVolume", 2, 2},
    {"PlayMusic", 1, 1},
    {"StopMusic", 0, 1},
    {"ShowMessage", 1, 2},
    {"ShowGenericFailMessage", 0, 1},
    {"SetGoalMessage", 1, 1},
    {"ShowFlashlight", 0, 0},
    {"HideFlashlight", 0, 0},
    {"IsFlashlightVisible", 0, 0},
    {"LockFlashlightPosition", 0, 0},
    {"GetRainbowColor", 1, 1, "r, g, b = GetRainbowColor(0)", "r == 1 and g == 0 and b == 0"},
    {"Animate", 1, 3},
    {"StopAnimation", 1, 1},
    {"ImposePenalty", 1, 1},
    {"EnablePenaltyDecay", 1, 1},
    {"EnableMisclickPenalty", 1, 1},
    {"EnableInputBlocking", 2, 2},
    {"IsBossActive", 0, 1},
    {"ShakeCamera", 0, 2},
    {"EnableCameraShake", 1, 1},
    {"CombineBurst", 1, 1},
    {"AdvanceLevel", 0, 0},
    {"CompleteLevel", 0, 1},
    {"ShowRootLevel", 0, 0},
    {"CompleteGame", 0, 0},
    {"ShowLevel", 1, 1},
    {"PlayPuzzle", 2, 2},
    {"ShowHud", 0, 0},
    {"HideHud", 0, 0},
    {"EnableHud", 1, 1},
    {"MoveToEmberlow", 0, 0},
    {"GiveJournal", 0, 0},
    {"UpdateJournal", 1, 1},
    {"DisableDisc", 0, 0},
    {"ResetOrbCount", 0, 0},
    {"RemoteCall", 2, 2},
    {"EnableObject", 1, 1, "EnableObject('chest')", "IsObjectEnabled('chest')"},
    {"DisableObject", 1, 1},
    {"IsObjectEnabled", 1, 1},
    {"IgnoreObject", 2, 2},
    {"SetObjectSound", 2, 2},
    {"SetDeferredObjectFade", 2, 2},
    {"SetObjectBlocking", 2, 2},
    {"SetObjectGleam", 2, 2},
    {"SetObjectGleamTime", 2, 2},
    {"CreateSimple", 1, 1},
    {"CreateLock", 4, 4},
    {"SetLockState", 2, 2, "SetLockState('chest', true)", "GetLockState('chest')"},
    {"GetLockState", 1, 1},
    {"SetLockExpendKey", 2, 2},
    {"CreateSwitch", 3, 3},
    {"SetSwitchState", 2, 2, "SetSwitchState('lever', true)", "GetSwitchState('lever')"},
    {"GetSwitchState", 1, 1},
    {"CreateToggle", 3, 3},
    {"SetToggleState", 2, 2, "SetToggleState('crank', true)", "GetToggleState('crank')"},
    {"GetToggleState", 1, 1},
    {"BindItem", 1, 1},
    {"StackItem", 2, 2},
    {"SetItemHideOnAcquire", 2, 2},
    {"SetItemCarryOnAcquire", 2, 2},
    {"SetItemTweenOnAcquire", 2, 2},
    {"SetItemRequiresTool", 2, 2},
    {"CreateLevelLink", 3, 4},
    {"SetLevelLinkHint", 2, 2},
};

// A call of `name` with `count` arguments, each naming something that exists
// (so that only the count can make it fail), its results counted into n.
std::string CallWith(const char* name, int count) {
    // Wraps the call in select('#', …), so n holds how many values it returned. For example,
    // CallWith("ReplaceInventoryItem", 3) gives n = select('#', ReplaceInventoryItem('chest',
    // 'chest', 'chest')).
    std::string call = std::string("n = select('#', ") + name + "(";
    for (int i = 0; i < count; ++i) {
        call += i ? ", 'chest'" : "'chest'";
    }
    return call + "))";
}

} // namespace

TEST_F(LevelFunctions, EveryFunctionActsOnItsArgumentCountsAndOnAnotherLogsOneLineAndDoesNothing) {
    // Defines rope, so GiveInventoryItem's effect can hold.
    ASSERT_TRUE(testing_support::WriteFile("config/items.config", "Item = rope;\n"));
    ASSERT_TRUE(LoadItemDatabase());
    QuestScreen& q = Load();
    for (const FunctionRow& row : kFunctionTable) {
        SCOPED_TRACE(row.name);
        // One count just outside the range on each side. For example, CreateLevelLink, which takes
        // 3 to 4 arguments, is called with 2 and with 5.
        for (const int count : {row.min - 1, row.max + 1}) {
            // For a function whose fewest is 0, the count below is -1 and is skipped.
            if (count < 0) {
                continue;
            }
            // A new capture for each call, so only that call's log lines are counted.
            testing_support::LogCapture log;
            Run(CallWith(row.name, count).c_str());
            ASSERT_EQ(log.Lines().size(), 1u) << count << " arguments";
            EXPECT_NE(log.Lines()[0].find(row.name), std::string::npos) << log.Lines()[0];
            EXPECT_EQ(GetGlobalNumber("n", q.script.state), 0.0f) << "a wrong count returns nothing";
        }
        // Only rows with a call also check that a correct count acts.
        if (row.call) {
            Run(row.call);
            Run((std::string("ok = ") + row.effect).c_str());
            EXPECT_TRUE(GetGlobalBool("ok", q.script.state)) << row.effect;
        }
    }
    // A wrong count does nothing, for functions with and without arguments.
    q.penalty = 0.0f;
    q.disableDisc = false;
    // Each call has one argument too many: ImposePenalty takes 1, DisableDisc 0, SetGameMode 1.
    Run("ImposePenalty(0.5, 1) DisableDisc(1) SetGameMode(3, 1)");
    EXPECT_EQ(q.penalty, 0.0f);
    EXPECT_FALSE(q.disableDisc);
    EXPECT_NE(q.gameMode, 3);
}
