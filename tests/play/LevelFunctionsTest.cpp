// The level function table on a small level loaded from files: what blocks
// input (animations and fades), and objects a gadget hid shown again.
#include "../data/GameDataFixture.h"

#include "anim/AnimResources.h"
#include "app/EngineClasses.h"
#include "core/FrameTime.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "play/Doodad.h"
#include "play/QuestScreen.h"
#include "render/RenderResources.h"
#include "render/ScreenCamera.h"

#include <memory>
#include <string>

namespace {

const char* const kDoodads[] = {"shell",    "coins",   "chest_closed", "chest_open",
                                "lever_off", "lever_on", "crank_off",   "crank_on"};

const char* const kScript = R"(
function Initialize()
    CreateLock("chest", "chest_closed", "chest_open", "key")
    CreateSwitch("lever", "lever_off", "lever_on")
    CreateToggle("crank", "crank_off", "crank_on")
end
)";

// Half a second: six frames at twelve a second.
const char* const kAnim = "FrameCount = 6;\nFrameRate = 12;\nChannel = shell.Position.1,y;\ny = 0,0.0;\ny = 6,10.0;\n";
const char* const kLoop = "FrameCount = 6;\nFrameRate = 12;\nChannel = coins.Position.1,y;\ny = 0,0.0;\ny = 6,10.0;\n";

class LevelFunctions : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        ClearRegistry();
        RegisterEngineClasses([this] { startup.RegisterGameStateClasses(); });
        startup.RegisterGameClasses();
        InstallRenderResourceLoaders();
        InstallAnimResourceLoader();
        Resources::InstallLinkResolver();
        Resources::lookupEnabled = Resources::storeEnabled = true;
        std::string scene = "Widget = options;\noptions.Type = LevelOptions;\noptions.GameMode = 0;\n";
        for (const std::string name : kDoodads) {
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
    void Run(const char* code) { ASSERT_TRUE(quest->script.Run(code)) << code; }
    Widget* Object(const char* name) { return ObjectCast<Widget>(quest->LevelScene()->FindElement(name)); }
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
    Run("Animate('sway', true, true)");
    EXPECT_TRUE(q.InputBlocked()) << "a loop started meanwhile leaves the one-shot's block alone";
    Wait(0.6);
    EXPECT_FALSE(q.InputBlocked()) << "the block ends with the animation";

    Run("Animate('wave', false, false)");
    EXPECT_FALSE(q.InputBlocked()) << "a one-shot asked not to block does not";
    Run("Animate('wave', false, true) Animate('wave', false, false)");
    EXPECT_TRUE(q.InputBlocked()) << "nor does it end another one's block";
}

TEST_F(LevelFunctions, ScriptFadesBlockInputWhileTheyRunUnlessTheirNameIsExempted) {
    QuestScreen& q = Load();
    Run("HideObject('shell')");
    EXPECT_TRUE(q.InputBlocked()) << "a fade-out";
    Wait(5.0);
    EXPECT_FALSE(q.InputBlocked());
    Run("ShowObject('shell')");
    EXPECT_TRUE(q.InputBlocked()) << "a fade-in";
    Wait(5.0);

    Run("HideObject('coins', false)");
    EXPECT_FALSE(q.InputBlocked()) << "an instant change is no fade";

    Run("EnableInputBlocking('shell', false) HideObject('shell')");
    EXPECT_FALSE(q.InputBlocked()) << "exempted";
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
        EXPECT_FLOAT_EQ(object->Color.GetFloat(3), 1.0f) << name;
    }
}
