// The title, credits, options and profiles screens on the real screen stack,
// loaded from small scene files, driven by frames of 0.1 s, messages and
// clicks as their controls send them.
#include "../data/GameDataFixture.h"

#include "anim/AnimResources.h"
#include "app/EngineClasses.h"
#include "audio/Audio.h"
#include "audio/Sound.h"
#include "core/FrameTime.h"
#include "core/Scene.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "menus/ContinueGame.h"
#include "menus/CreditsScreen.h"
#include "menus/OptionsMenu.h"
#include "menus/ProfilesMenu.h"
#include "menus/TitleScreen.h"
#include "render/Image.h"
#include "support/AudioCapture.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/ToneEncoder.h"
#include "support/VirtualPlatform.h"
#include "ui/Prompt.h"
#include "ui/UI.h"

#include <string>

using testing_support::WriteFile;

namespace {

// Scene text: one line per item, "name.Key = value;".
std::string Lines(std::initializer_list<std::string> lines) {
    // Joins the items with a semicolon and a newline after each, so Lines({"a = 1", "b = 2"})
    // gives "a = 1;\nb = 2;\n", and an empty list gives an empty string.
    std::string text;
    for (const std::string& line : lines) {
        text += line + ";\n";
    }
    return text;
}

// Two scene lines that add a widget and set its class: Declare("ok", "Button") gives "Widget =
// ok;\nok.Type = Button;\n".
std::string Declare(const std::string& name, const std::string& type) {
    return Lines({"Widget = " + name, name + ".Type = " + type});
}

// Fixture that builds a fresh class registry, loads the game state, writes an idle animation and
// installs a virtual platform for the whole test; each test then writes the scene files its
// screens load by class name.
class MenuScreens : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The registry is emptied before registering, so each test starts from the same set of
        // classes whatever earlier tests registered; the state file loaded below needs these
        // classes in place.
        ClearRegistry();
        RegisterEngineClasses([this] { startup.RegisterGameStateClasses(); });
        startup.RegisterGameClasses();
        InstallAnimResourceLoader();
        Resources::InstallLinkResolver();
        Resources::lookupEnabled = Resources::storeEnabled = true;
        LoadStateFile();
        ASSERT_NE(gameState, nullptr);
        // Every GetUI().Update() advances 0.1 s, so frame counts in these tests are tenths of a
        // second: 20 frames are two seconds.
        frameTime = 0.1f;
        // The idle animation lasts ten frames and moves an element named nobody, which no scene
        // declares; it is there for the scenes that name an idleAnim.
        ASSERT_TRUE(
            WriteFile("gui/idle.anim", "FrameCount = 10;\nChannel = nobody.Position.0,k;\nk = 0,0;\n"));
    }
    // Each pass runs one update of the whole screen stack, 0.1 s of frame time.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            GetUI().Update();
        }
    }
    // Pushes by class name and returns the top screen cast to T, which is null when the push
    // failed or the top is of another class.
    template <typename T> T* Push(const char* className) {
        EXPECT_TRUE(GetUI().PushScreenByName(className, 0));
        return ObjectCast<T>(GetUI().TopScreen());
    }
    Element* Find(Screen* screen, const char* name) { return screen->scene->FindElement(name); }
    // Sends kButtonClicked to the screen with the named element as sender, as the button would,
    // without any mouse input.
    void Click(Screen* screen, const char* button) { screen->Message(kButtonClicked, Find(screen, button)); }

    testing_support::VirtualPlatform platform;
    testing_support::ScopedPlatform installed{platform};
};

TEST_F(MenuScreens, TheTitleGreetsThePlayerAndItsMenuWaitsTwoSecondsOnlyTheFirstTime) {
    ASSERT_TRUE(WriteFile("text/str.config", "player_welcome = Welcome back, %s!;\n"));
    ASSERT_TRUE(LoadStringTables());
    ASSERT_TRUE(SelectPlayer(CreatePlayer("Mira")));
    std::string scene = Declare("title", "TitleScreen") + Lines({"title.idleAnim = gui/idle.anim"});
    // overlay_group is a plain Widget and welcome_text a TextBox; the four controls below are
    // buttons.
    for (const char* name : {"overlay_group", "welcome_text"}) {
        scene += Declare(name, std::string(name) == "overlay_group" ? "Widget" : "TextBox");
    }
    for (const char* name : {"play_button", "options_button", "quit_button", "help_button"}) {
        scene += Declare(name, "Button");
    }
    ASSERT_TRUE(WriteFile("gui/TitleScreen.scene", scene));
    // The static flag is reset so that an earlier test which showed the title cannot skip the
    // first-time wait.
    TitleScreen::titleShownBefore = false;

    auto* title = Push<TitleScreen>("TitleScreen");
    ASSERT_NE(title, nullptr);
    Widget* overlay = title->overlayGroup.Get();
    EXPECT_STREQ(title->welcomeText.Get()->Text.FirstString().CStr(), "Welcome back, Mira!");
    // 19 frames are 1.9 s, still inside the two-second wait; two more reach 2.1 s, past it.
    Frames(19);
    EXPECT_FALSE(overlay->Visible.FirstBool()) << "hidden for the first two seconds";
    Frames(2);
    EXPECT_TRUE(overlay->Visible.FirstBool());

    // Popping and pushing again gives a new screen object; only the static flag remembers the
    // first showing, so one frame is enough for the overlay.
    GetUI().PopScreen(0);
    title = Push<TitleScreen>("TitleScreen");
    ASSERT_NE(title, nullptr);
    Frames(1);
    EXPECT_TRUE(title->overlayGroup.Get()->Visible.FirstBool()) << "at once on a second showing";
}

TEST_F(MenuScreens, AFinishedGameOfFewerLevelsThanTheListContinuesOnItsOwnLastLevel) {
    Globals* settings = GetGlobals();
    // The game has three levels but the Levels list keeps more names, so the list's last name is
    // not the game's last level; with LastPlayableLevel 2 and CurrentLevel 2 the player counts as
    // finished.
    settings->FindProperty("LevelCount")->SetFirstInt(3);
    settings->FindProperty("LastPlayableLevel")->SetFirstInt(2);
    Var* levels = settings->FindProperty("Levels");
    ASSERT_GT(levels->GetCount(), 3) << "the list keeps its full count of names";
    levels->SetString(0, "garden");
    levels->SetString(1, "attic");
    levels->SetString(2, "ending");
    ASSERT_TRUE(SelectPlayer(CreatePlayer("Mira")));
    State* player = CurrentPlayer();
    ASSERT_NE(player, nullptr);
    player->CurrentLevel.SetFirstInt(2);
    ASSERT_TRUE(player->IsGameFinished());
    ASSERT_TRUE(WriteFile("gui/TitleScreen.scene", Declare("title", "TitleScreen")));
    testing_support::LogCapture log;
    // Continuing a finished game logs the level it opens; the expected one is Levels[2], 'ending',
    // the third of LevelCount 3.
    ContinueGame();
    EXPECT_TRUE(log.Contains("'ending'")) << "the ending is the last of the game's three levels";
    EXPECT_FALSE(log.Contains(levels->GetString(levels->GetCount() - 1).CStr()))
        << "not the unused last name of the list";
}

TEST_F(MenuScreens, StartingOverResetsThePlayerAndDeletesOnlyItsLevelSaves) {
    ASSERT_TRUE(SelectPlayer(CreatePlayer("Mira")));
    State* player = CurrentPlayer();
    ASSERT_NE(player, nullptr);
    // A player's level saves are named <PlayerId>_<level>.save; the file with id 77 is another
    // player's save and must survive the reset.
    const std::string own = std::to_string(player->PlayerId.FirstInt()) + "_harbour.save";
    ASSERT_TRUE(WriteFile(Path(own), "the objects found before"));
    ASSERT_TRUE(WriteFile(Path("77_harbour.save"), "another player's"));
    // A level past the first, so the reset to 0 can be seen.
    player->CurrentLevel.SetFirstInt(6);
    ASSERT_TRUE(WriteFile("gui/TitleScreen.scene", Declare("title", "TitleScreen")));
    auto* title = Push<TitleScreen>("TitleScreen");
    ASSERT_NE(title, nullptr);
    // The start-over message is sent straight to the screen, with no sender element.
    title->Message(TitleScreen::kStartOver, nullptr);
    EXPECT_EQ(player->CurrentLevel.FirstInt(), 0);
    EXPECT_FALSE(Has(own)) << "the first level must open with nothing found";
    EXPECT_TRUE(Has("77_harbour.save"));
}

TEST_F(MenuScreens, CreditsLoopTheirPagesEveryFiveAndAHalfSecondsAndAClickTurnsAtOnce) {
    // Three credit lines, so the pages run One, Two, Three and then One again.
    ASSERT_TRUE(WriteFile("text/credits.config", "line_1 = One;\nline_2 = Two;\nline_3 = Three;\n"));
    ASSERT_TRUE(LoadStringTables());
    ASSERT_TRUE(WriteFile("gui/CreditsScreen.scene",
                          Declare("credits", "CreditsScreen") + Lines({"credits.idleAnim = gui/idle.anim"}) +
                              Declare("current_text", "TextBox") + Declare("ok_button", "Button")));
    auto* credits = Push<CreditsScreen>("CreditsScreen");
    ASSERT_NE(credits, nullptr);
    TextBox* text = credits->currentText.Get();
    // A hidden text box counts as no page, so the fade gap between two pages reads as an empty
    // string.
    auto shown = [&] { return text->Visible.FirstBool() ? text->Text.FirstString().CStr() : std::string(); };
    // Frames of 0.1 s until the page shows (200 when it never does).
    auto framesUntil = [&](const std::string& page) {
        int frames = 0;
        while (shown() != page && frames < 200) {
            Frames(1);
            ++frames;
        }
        return frames;
    };
    // Each framesUntil counts from where the last one stopped: about 20 frames (2 s) before the
    // first page, then about 55 frames (5.5 s) from one page to the next.
    EXPECT_NEAR(framesUntil("One"), 20, 2) << "the first page after two seconds";
    EXPECT_NEAR(framesUntil("Two"), 55, 2) << "a page every five seconds and a half";
    // Button 0 pressed where no control is; the return value says the screen used the press.
    EXPECT_TRUE(credits->MouseButton(0, true)) << "a press on no control turns the page";
    EXPECT_LE(framesUntil("Three"), 8) << "at once: only the fade out and the short gap";
    EXPECT_NEAR(framesUntil("One"), 55, 2) << "after the last page the first comes again";
}

TEST_F(MenuScreens, OptionsApplyLiveCancelRestoresAndOkKeeps) {
    std::string scene = Declare("options_menu", "OptionsMenu") + Declare("fullscreen_button", "CheckBox");
    for (const char* name : {"ok_button", "cancel_button", "credits_button"}) {
        scene += Declare(name, "Button");
    }
    for (const char* name : {"sound_volume_slider", "music_volume_slider", "brightness_slider"}) {
        scene += Declare(name, "Slider");
    }
    ASSERT_TRUE(WriteFile("gui/OptionsMenu.scene", scene));
    // The stored options and the live audio volume are set apart, so each step shows which of the
    // two it changes.
    Options* stored = GetOptions();
    stored->MusicVolume.SetFirstFloat(0.8f);
    stored->SoundVolume.SetFirstFloat(0.6f);
    Audio::SetSoundVolume(0.6f);

    auto* menu = Push<OptionsMenu>("OptionsMenu");
    ASSERT_NE(menu, nullptr);
    Slider* music = menu->musicVolumeSlider.Get();
    Slider* sound = menu->soundVolumeSlider.Get();
    EXPECT_FLOAT_EQ(music->Value.FirstFloat(), 0.8f);
    EXPECT_FLOAT_EQ(sound->Value.FirstFloat(), 0.6f);
    // The music slider is moved and released, yet the stored value stays 0.8 until OK.
    music->Value.SetFirstFloat(0.25f);
    menu->Message(kSliderMoved, music);
    menu->Message(kSliderReleased, music);
    // The option, which is what closing the game saves, waits for OK.
    EXPECT_FLOAT_EQ(stored->MusicVolume.FirstFloat(), 0.8f);
    // The sound volume reaches audio on release, not on a move: after the move it is still 0.6,
    // after the release 0.1.
    sound->Value.SetFirstFloat(0.1f);
    menu->Message(kSliderMoved, sound);
    EXPECT_FLOAT_EQ(Audio::GetSoundVolume(), 0.6f) << "the sound volume waits for the release";
    menu->Message(kSliderReleased, sound);
    EXPECT_FLOAT_EQ(Audio::GetSoundVolume(), 0.1f);
    // Cancel puts the audio volume back to 0.6 and leaves both stored options as they were.
    Click(menu, "cancel_button");
    EXPECT_FLOAT_EQ(stored->MusicVolume.FirstFloat(), 0.8f);
    EXPECT_FLOAT_EQ(Audio::GetSoundVolume(), 0.6f);
    EXPECT_FLOAT_EQ(stored->SoundVolume.FirstFloat(), 0.6f);
    // One update between the cancel and the next push.
    Frames(1);

    // A fresh menu reads the stored values again; only releases are sent this time, and they are
    // enough for OK to keep the values.
    menu = Push<OptionsMenu>("OptionsMenu");
    ASSERT_NE(menu, nullptr);
    menu->musicVolumeSlider.Get()->Value.SetFirstFloat(0.5f);
    menu->Message(kSliderReleased, menu->musicVolumeSlider.Get());
    menu->soundVolumeSlider.Get()->Value.SetFirstFloat(0.3f);
    menu->Message(kSliderReleased, menu->soundVolumeSlider.Get());
    // OK writes the slider values into the stored options and closes the menu, which was the only
    // screen, so the stack ends empty.
    Click(menu, "ok_button");
    EXPECT_FLOAT_EQ(stored->MusicVolume.FirstFloat(), 0.5f);
    EXPECT_FLOAT_EQ(stored->SoundVolume.FirstFloat(), 0.3f);
    EXPECT_TRUE(GetUI().Stack().empty());
}

TEST_F(MenuScreens, EachSoundSliderReleaseRestartsTheOneSample) {
    ASSERT_TRUE(testing_support::StartCapturedAudio());
    InstallAudioResourceLoaders();
    // Its destructor runs when the test body ends, also after a failed ASSERT, and clears the
    // screens first, then the resources, then audio, so no screen or resource still holds the
    // sound when audio shuts down.
    struct AudioOff {
        ~AudioOff() {
            GetUI().Clear();
            Resources::Shutdown();
            Audio::Shutdown();
        }
    } audioOff;
    // A two-second tone outlasts the three releases, so a sample that were started again without
    // stopping would show a count above one.
    ASSERT_TRUE(WriteFile("audio/ding.ogg", testing_support::EncodeTone({.rate = 22050, .seconds = 2.0})));
    // The sound slider's release plays the sample at the path Sound_SampleDing names.
    GetGlobals()->FindProperty("Sound_SampleDing")->SetFirstString("audio/ding.ogg");
    std::string scene = Declare("options_menu", "OptionsMenu") + Declare("fullscreen_button", "CheckBox");
    for (const char* name : {"ok_button", "cancel_button", "credits_button"}) {
        scene += Declare(name, "Button");
    }
    for (const char* name : {"sound_volume_slider", "music_volume_slider", "brightness_slider"}) {
        scene += Declare(name, "Slider");
    }
    ASSERT_TRUE(WriteFile("gui/OptionsMenu.scene", scene));
    auto* menu = Push<OptionsMenu>("OptionsMenu");
    ASSERT_NE(menu, nullptr);
    Sound* sample = Resources::FindSound("audio/ding.ogg");
    ASSERT_NE(sample, nullptr);
    // Three releases in a row; after each one exactly one instance is playing.
    for (int release = 0; release < 3; ++release) {
        menu->Message(kSliderReleased, menu->soundVolumeSlider.Get());
        EXPECT_EQ(sample->Implementation()->PlayingCount(), 1) << "release " << release;
    }
}

// Adds the profiles scene with a scroll bar and kBoxCount boxes, each with a selector bitmap, plus
// a prompt scene and the picture a.tga that the scroll bar's entries name.
class ProfilesMenuTest : public MenuScreens {
protected:
    void SetUp() override {
        MenuScreens::SetUp();
        // The scroll bar lists a.tga three times for less, three times for more and once for
        // thumb, and pages by 3.
        std::string scene =
            Declare("profiles", "ProfilesMenu") + Declare("list_scroll", "Scrollbar") +
            Lines({"list_scroll.less = a.tga", "list_scroll.less = a.tga", "list_scroll.less = a.tga",
                   "list_scroll.more = a.tga", "list_scroll.more = a.tga", "list_scroll.more = a.tga",
                   "list_scroll.thumb = a.tga", "list_scroll.pageIncrement = 3"});
        for (const char* name : {"ok_button", "create_button", "delete_button"}) {
            scene += Declare(name, "Button");
        }
        // Box j and selector j are appended in the same order to profileBoxes and selectors, so
        // index j of one matches index j of the other.
        for (int j = 0; j < ProfilesMenu::kBoxCount; ++j) {
            const std::string box = "box" + std::to_string(j), lit = "lit" + std::to_string(j);
            scene += Declare(box, "TextBox") + Declare(lit, "Bitmap") +
                     Lines({"profiles.profileBoxes = " + box, "profiles.selectors = " + lit});
        }
        ASSERT_TRUE(WriteFile("gui/ProfilesMenu.scene", scene));
        // The prompt strings are written before the string tables load; a subclass can change
        // promptTexts before this SetUp runs.
        ASSERT_TRUE(WriteFile("text/prompt.config", promptTexts));
        ASSERT_TRUE(LoadStringTables());
        std::string prompt = Declare("prompt", "Prompt") + Declare("prompt_text", "TextBox");
        for (const char* name : {"ok_button", "ok_solo_button", "cancel_button"}) {
            prompt += Declare(name, "TextButton");
        }
        ASSERT_TRUE(WriteFile(
            "gui/Prompt.scene",
            prompt + Lines({"prompt.okButton = ok_button", "prompt.okSoloButton = ok_solo_button",
                            "prompt.cancelButton = cancel_button", "prompt.promptText = prompt_text"})));
        // An 8 × 8 image is enough for the scroll bar's pictures to load.
        Image picture;
        ASSERT_TRUE(picture.Create(8, 8));
        ASSERT_TRUE(picture.SaveTga("a.tga"));
    }
    // Lists the visible boxes' names in order, each followed by "* " when its selector is lit and
    // " " otherwise: "A B* C " means three boxes shown with B selected.
    std::string Shown(ProfilesMenu* menu) {
        std::string names;
        for (int j = 0; j < ProfilesMenu::kBoxCount; ++j) {
            TextBox* box = menu->profileBoxes.Get(j);
            if (box->Visible.FirstBool()) {
                names += std::string(box->Text.FirstString().CStr()) +
                         (menu->selectors.Get(j)->Visible.FirstBool() ? "* " : " ");
            }
        }
        return names;
    }
    // The prompt strings (read once: the string files are cached).
    std::string promptTexts = "delete_player = Delete %s?;\n";
    // Deletes the selected profile through the question, answered `yes`.
    void AnswerDelete(ProfilesMenu* menu, bool yes) {
        Click(menu, "delete_button");
        auto* prompt = ObjectCast<Prompt>(GetUI().TopScreen());
        ASSERT_NE(prompt, nullptr) << "deleting asks first";
        EXPECT_EQ(std::string("Delete ") + CurrentPlayer()->PlayerName.FirstString().CStr() + "?",
                  prompt->promptText.Get()->Text.FirstString().CStr());
        // The answer is set on the prompt before it is popped, and the menu acts on it after the
        // pop.
        prompt->answer = yes;
        GetUI().PopScreen(0);
    }
};

// Ten profiles over eight boxes give a scroll range ending at 10 − 8 = 2; the current player C is
// at index 2, so the list opens scrolled to 2 and shows C to J.
TEST_F(ProfilesMenuTest, TenProfilesScrollIntoTheEightBoxesAndAClickChoosesTheCurrentPlayer) {
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {
        CreatePlayer(name);
    }
    SelectPlayer(2);
    auto* menu = Push<ProfilesMenu>("ProfilesMenu");
    ASSERT_NE(menu, nullptr);
    Scrollbar* bar = menu->listScroll.Get();
    EXPECT_TRUE(bar->Visible.FirstBool());
    EXPECT_EQ(bar->range.GetInt(1), 2) << "the range is based on the eight boxes, not the page step";
    EXPECT_EQ(bar->value.FirstInt(), 2) << "scrolled to the current player, within the range";
    EXPECT_EQ(Shown(menu), "C* D E F G H I J ");
    // The value is set and then the scroll message sent, as the scroll bar would, so the boxes
    // refill from index 0.
    SetScrollValue(bar, 0);
    menu->Message(kScrollChanged, bar);
    EXPECT_EQ(Shown(menu), "A B C* D E F G H ");
    // Box 3 while scrolled to 0 is profile D.
    menu->Message(message::kTextClicked, menu->profileBoxes.Get(3));
    EXPECT_STREQ(CurrentPlayer()->PlayerName.FirstString().CStr(), "D")
        << "the click makes it current at once";
    EXPECT_EQ(Shown(menu), "A B C D* E F G H ");
}

TEST_F(ProfilesMenuTest, DeletingTheCurrentProfileSelectsAnotherAndTheLastOneClosesTheMenu) {
    for (const char* name : {"A", "B", "C"}) {
        CreatePlayer(name);
    }
    // Three profiles fit in the boxes, so no scroll bar is shown; index 1 is B.
    SelectPlayer(1);
    auto* menu = Push<ProfilesMenu>("ProfilesMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->listScroll.Get()->Visible.FirstBool()) << "no scroll bar for three";
    AnswerDelete(menu, false);
    EXPECT_EQ(Shown(menu), "A B* C ") << "No keeps the profile";
    AnswerDelete(menu, true);
    EXPECT_EQ(FindPlayerByName("B"), nullptr);
    EXPECT_EQ(Shown(menu), "A C* ") << "the next profile takes the deleted one's place";
    EXPECT_STREQ(CurrentPlayer()->PlayerName.FirstString().CStr(), "C");
    // C and then A go, leaving no profile at all.
    AnswerDelete(menu, true);
    AnswerDelete(menu, true);
    EXPECT_TRUE(GetUI().Stack().empty()) << "without a registered profile the menu closes";
}

// The demo's own prompt strings.
class DemoPromptsMenuTest : public ProfilesMenuTest {
protected:
    // Reads the game's prompt strings before the base SetUp writes them out; an empty read fails
    // here rather than later as an odd prompt.
    void SetUp() override {
        promptTexts =
            testing_support::ReadFile(std::string(TEST_SOURCE_DIR) + "/../content/text/prompt.config");
        ASSERT_FALSE(promptTexts.empty());
        ProfilesMenuTest::SetUp();
    }
};

TEST_F(DemoPromptsMenuTest, TheDeleteQuestionNamesThePlayer) {
    CreatePlayer("Mira");
    CreatePlayer("Tam");
    // Index 1 is Tam, so the question must name Tam and keep no format sign.
    SelectPlayer(1);
    auto* menu = Push<ProfilesMenu>("ProfilesMenu");
    ASSERT_NE(menu, nullptr);
    Click(menu, "delete_button");
    auto* prompt = ObjectCast<Prompt>(GetUI().TopScreen());
    ASSERT_NE(prompt, nullptr);
    const std::string question = prompt->promptText.Get()->Text.FirstString().CStr();
    EXPECT_NE(question.find("Tam"), std::string::npos) << question;
    EXPECT_EQ(question.find('%'), std::string::npos) << question;
}

} // namespace
