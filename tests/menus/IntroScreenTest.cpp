// The intro a new game opens with, in-process on small files: a new player
// names a profile first, the intro movie plays, and its end starts the
// player's level; without a movie the level starts at once.
#include "menus/IntroScreen.h"

#include "../data/GameDataFixture.h"
#include "anim/AnimResources.h"
#include "app/EngineClasses.h"
#include "core/FrameTime.h"
#include "io/Resources.h"
#include "menus/MenuSupport.h"
#include "menus/MovieScreen.h"
#include "menus/ProfilePrompt.h"
#include "play/LevelScenes.h"
#include "render/RenderResources.h"
#include "render/ScreenCamera.h"
#include "support/VirtualPlatform.h"
#include "ui/TextBox.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

using testing_support::WriteFile;

namespace {

// One second of a panel moving: the whole movie.
const char* const kAnim = "FrameCount = 12;\nFrameRate = 12;\nChannel = panel.Position.1,y;\n"
                          "y = 0,0.0;\ny = 12,10.0;\n";

// SetUp writes small versions of every file the intro needs: the intro screen, a prompt with an OK
// button and an editable name box, a movie scene whose animation runs 12 frames at 12 per second
// (one second), a HUD, and a level "cove" with its script. Only entry 0 of "Levels" is set, to
// "cove". LoadOptionsAndState runs last, after all the files exist.
class IntroScreenTest : public GameDataTest {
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
        ResetScreenCamera();
        frameTime = 0.05f;
        ASSERT_TRUE(WriteFile("gui/IntroScreen.scene", "Widget = intro;\nintro.Type = IntroScreen;\n"));
        ASSERT_TRUE(WriteFile("gui/ProfilePrompt.scene",
                              "Widget = prompt;\nWidget = ok;\nWidget = name;\nprompt.Type = ProfilePrompt;\n"
                              "prompt.okButton = ok;\nprompt.nameText = name;\nok.Type = Button;\n"
                              "name.Type = TextBox;\nname.Edit = true;\n"));
        ASSERT_TRUE(WriteFile("video/slide.anim", kAnim));
        ASSERT_TRUE(WriteFile("video/intro.scene", "Widget = movie;\nWidget = panel;\nmovie.Type = MovieScreen;\n"
                                                   "movie.anim = video/slide.anim;\npanel.Type = Widget;\n"));
        ASSERT_TRUE(WriteFile("gui/DunhavenHud.scene", "Widget = hud;\nhud.Type = QuestScreen;\n"));
        ASSERT_TRUE(WriteFile("levels/cove/cove.scene", "Widget = options;\noptions.Type = LevelOptions;\n"));
        ASSERT_TRUE(WriteFile("levels/cove/cove.lua", "function Initialize() SetRootLevel('cove') end\n"));
        GetGlobals()->FindProperty("Levels")->SetString(0, "cove");
        startup.LoadOptionsAndState();
    }
    // Steps the UI one frameTime (0.05 s) at a time. Because the time is summed as a float, 1.0 s
    // gives about 20 updates.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += frameTime) {
            GetUI().Update();
        }
    }
    // Names the top screen for failure messages, or "(none)" when the stack is empty.
    const char* TopClass() {
        Screen* top = GetUI().TopScreen();
        return top ? top->GetClassName() : "(none)";
    }

    // The platform is declared before ScopedPlatform, so it is built first and outlives the scope
    // that installs it.
    testing_support::VirtualPlatform platform;
    testing_support::ScopedPlatform installed{platform};
};

} // namespace

// The test starts with no player. The prompt must hold the movie back until kTextEntered arrives
// with a name. The profile "Ann" is then created and saved, and the movie plays. The one-second
// movie ends within the 1.5 s run, and the level's QuestScreen is left alone on the stack.
TEST_F(IntroScreenTest, ANewPlayerNamesAProfileThenSeesTheMovieThenTheLevel) {
    ASSERT_EQ(RegisteredCurrentPlayer(), nullptr);
    ASSERT_TRUE(GetUI().SetScreen("IntroScreen", 0));
    Run(0.1f);
    auto* prompt = ObjectCast<ProfilePrompt>(GetUI().TopScreen());
    ASSERT_NE(prompt, nullptr) << TopClass();
    Run(1.0f);
    EXPECT_STREQ(TopClass(), "ProfilePrompt") << "the movie waits for the name";
    prompt->nameText.Get()->SetText("Ann");
    prompt->Message(message::kTextEntered, prompt->nameText.Get());

    Run(0.2f);
    EXPECT_STREQ(TopClass(), "MovieScreen");
    State* player = RegisteredCurrentPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->PlayerName.FirstString().CStr(), "Ann");
    EXPECT_TRUE(Has("state.scene")) << "the new profile is saved at once";

    Run(1.5f);
    Screen* level = GetUI().TopScreen();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->IsA("QuestScreen")) << TopClass();
    EXPECT_EQ(GetUI().Stack().size(), 1u);
}

// The default texts are read before the settings are blanked. The empty name then gets the
// too-short text, and "Ann", which already exists, gets the taken text. This scene has no OK
// button, so both answers come through messageText alone.
TEST_F(IntroScreenTest, TheNamePromptWithoutItsSettingsRefusesWithTheSettingsDefaultTexts) {
    const String tooShort = GlobalText("Prompt_ShortPlayerName", "");
    const String taken = GlobalText("Prompt_PlayerExists", "");
    ASSERT_FALSE(tooShort.Empty() || taken.Empty());
    // A settings file that leaves both out.
    GetGlobals()->FindProperty("Prompt_ShortPlayerName")->SetFirstString("");
    GetGlobals()->FindProperty("Prompt_PlayerExists")->SetFirstString("");
    ASSERT_TRUE(
        WriteFile("gui/ProfilePrompt.scene",
                  "Widget = prompt;\nWidget = name;\nWidget = message;\nprompt.Type = ProfilePrompt;\n"
                  "prompt.nameText = name;\nprompt.messageText = message;\n"
                  "name.Type = TextBox;\nname.Edit = true;\nmessage.Type = TextBox;\n"));
    ASSERT_GE(CreatePlayer("Ann"), 0);
    ASSERT_TRUE(GetUI().PushScreenByName("ProfilePrompt", 0));
    auto* prompt = ObjectCast<ProfilePrompt>(GetUI().TopScreen());
    ASSERT_NE(prompt, nullptr);
    TextBox* message = prompt->messageText.Get();
    ASSERT_NE(message, nullptr);
    prompt->Message(message::kTextEntered, prompt->nameText.Get());
    EXPECT_STREQ(message->Text.FirstString().CStr(), tooShort.CStr());
    prompt->nameText.Get()->SetText("Ann");
    prompt->Message(message::kTextEntered, prompt->nameText.Get());
    EXPECT_STREQ(message->Text.FirstString().CStr(), taken.CStr());
}

TEST_F(IntroScreenTest, WithoutAMovieTheLevelStartsAtOnceAndWithoutALevelTheTitleShows) {
    ASSERT_GE(CreatePlayer("Bo"), 0);
    ASSERT_TRUE(SelectPlayer(0));
    // With the movie scene deleted, the intro goes straight to the current level.
    ASSERT_TRUE(std::filesystem::remove("video/intro.scene"));
    ASSERT_TRUE(GetUI().SetScreen("IntroScreen", 0));
    Run(0.2f);
    ASSERT_NE(GetUI().TopScreen(), nullptr);
    EXPECT_TRUE(GetUI().TopScreen()->IsA("QuestScreen")) << TopClass();

    // A player past the last level has nothing to start.
    ASSERT_TRUE(WriteFile("gui/TitleScreen.scene", "Widget = title;\ntitle.Type = TitleScreen;\n"));
    // Only "Levels" entry 0 is set, so level 5 has nothing to start and the title screen shows
    // instead.
    RegisteredCurrentPlayer()->CurrentLevel.SetFirstInt(5);
    ASSERT_TRUE(GetUI().SetScreen("IntroScreen", 0));
    Run(0.2f);
    EXPECT_STREQ(TopClass(), "TitleScreen");
}
