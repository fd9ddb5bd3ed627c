// The screen stack's level bookkeeping: the sorted level list, loading
// levels and level sets, switching between them and its refusals, unloading,
// saving and queued loads, with a level screen that records what it is asked.
#include "ui/ScreenStackFixture.h"

#include "io/Resources.h"
#include "play/LevelPlayerHooks.h"
#include "play/LevelScenes.h"
#include "play/LevelScreen.h"
#include "render/Bitmap.h"
#include "render/Image.h"
#include "render/RenderResources.h"
#include "render/Sprite.h"
#include "support/DeferredQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace ui_test;

namespace {

/// A level screen that answers IsA("QuestScreen") and IsA("GameScreen") as
/// the game's level screen does, and notes every request in the journal.
class TestLevel : public LevelScreen {
public:
    static constexpr const char* StaticClassName() { return "TestLevel"; }
    const char* GetClassName() const override { return "TestLevel"; }
    bool IsA(const char* name) const override {
        return ClassNameMatches(name, "TestLevel") || ClassNameMatches(name, "QuestScreen") ||
               ClassNameMatches(name, "GameScreen") || LevelScreen::IsA(name);
    }
    ~TestLevel() override { Journal().push_back(level + ":destroyed"); }

    // Stores the name before anything else so every later journal entry carries it, and records
    // whether LevelScenes reports this screen as the level being loaded during the call. Any name
    // containing "broken", such as "broken_bridge" or "plaza_broken", makes it return false, which
    // is how the tests reach the failure paths.
    bool LoadLevel(const char* name) override {
        level = name;
        sawItselfLoading = GetLevelScenes().LoadingLevel() == this;
        Journal().push_back(level + ":load");
        return level.find("broken") == std::string::npos;
    }
    // The cast holds because the hud scene makes every level in these tests a TestLevel. An entry
    // such as "tower:enter/plaza" names the level that was left, and "none" means no level was
    // left.
    bool EnterLevel(LevelScreen* previous) override {
        Journal().push_back(level + ":enter/" +
                            (previous ? static_cast<TestLevel*>(previous)->level : "none"));
        return true;
    }
    // A name containing "unsaveable" fails with errno set to ENOSPC, so the save test can look for
    // strerror(ENOSPC) in the log.
    bool SaveLevel() override {
        Journal().push_back(level + ":save");
        if (level.find("unsaveable") != std::string::npos) {
            errno = ENOSPC; // as a write to a full disk leaves it
            return false;
        }
        return true;
    }
    // Together with OnPop, this lets the tests tell a level that was pushed or popped from one
    // that was only entered.
    bool OnPush() override {
        Journal().push_back(level + ":push");
        return true;
    }
    bool OnPop() override {
        Journal().push_back(level + ":pop");
        return true;
    }

    // The name last given to LoadLevel; it stays empty until then.
    std::string level;
    bool sawItselfLoading = false;
};

/// A game screen that is no level (a map, say).
class ProbeGameScreen : public ProbeScreen {
public:
    const char* GetClassName() const override { return "ProbeGameScreen"; }
    // Answers "GameScreen" as a level screen does, but not "QuestScreen", so it stands for a game
    // screen that holds no level.
    bool IsA(const char* name) const override {
        return ClassNameMatches(name, "ProbeGameScreen") || ClassNameMatches(name, "GameScreen") ||
               ProbeScreen::IsA(name);
    }
};

// Player-side hooks for the level code. Calls that act append a "game:" entry to the same journal
// the levels write to, so the tests can check their order. The answers of CurrentLevel,
// SavePlayerState and InSecondWorld come from the fields the tests set.
class RecordingGame : public LevelPlayerHooks {
public:
    bool InSecondWorld() override { return secondWorld; }
    void CompactInventory() override { Journal().push_back("game:compact"); }
    void EnterLevelSet(int32_t index) override {
        Journal().push_back("game:enter-set/" + std::to_string(index));
    }
    void ApplyLevelOrbCount() override { Journal().push_back("game:orbs"); }
    int32_t CurrentLevel() override { return currentLevel; }
    bool SavePlayerState() override {
        Journal().push_back("game:save");
        return playerStateSaves;
    }
    void DeleteLevelSaves() override { Journal().push_back("game:delete-level-saves"); }
    // Tests set this to an index into the settings' Levels list, or to 7, which StartCurrentLevel
    // refuses.
    int32_t currentLevel = -1;
    // When false, SavePlayerState fails, and the save test shows that no level is saved
    // afterwards.
    bool playerStateSaves = true;
    bool secondWorld = false;
};

/// The settings the level code reads: the level names and their folder.
class LevelSettings : public Element {
public:
    // Index 1 of Levels is "plaza", which is why loading the "plaza" set logs "game:enter-set/1".
    // LevelDirectory defaults to "levels", the folder the fixture writes its level scripts under.
    LevelSettings() {
        DeclareString("Levels", Levels, 3, this, "");
        DeclareString("LevelDirectory", LevelDirectory, 1, this, "levels");
        Levels.SetString(0, "tower");
        Levels.SetString(1, "plaza");
        Levels.SetString(2, "nowhere");
    }
    Var Levels;
    Var LevelDirectory;
};

class LevelScenesTest : public ScreenStackTest {
protected:
    void SetUp() override {
        ScreenStackTest::SetUp();
        RegisterClass("TestLevel", MakeObject<TestLevel>, "Test");
        RegisterClass("ProbeGameScreen", MakeObject<ProbeGameScreen>, "Test");
        // This is the first world's hud scene. Its hud widget is a TestLevel, so each level loaded
        // becomes one, and picture is the Bitmap that the brightness tests look up.
        ASSERT_TRUE(testing_support::WriteFile("gui/DunhavenHud.scene",
                                               "Widget = hud;\nWidget = picture;\nhud.Type = TestLevel;\n"
                                               "picture.Type = Bitmap;\n"));
        // These folders decide which levels a set loads: "plaza" and "plaza_cellar" both contain
        // "plaza", and loose.lua lies outside any folder.
        for (const char* script :
             {"levels/plaza/plaza.lua", "levels/plaza/extra.lua", "levels/plaza_cellar/cellar.lua",
              "levels/tower/tower.lua", "levels/loose.lua"}) {
            ASSERT_TRUE(testing_support::WriteFile(script, "-- level script\n"));
        }
        SetLevelPlayerHooks(&game);
        levels.Attach();
        globals = &settings;
        // Posted messages are collected in deferred.posted instead of being delivered. Tests
        // inspect each one's code, delay and data, and deliver it by hand through
        // OnDeferredMessage.
        ui.services.SetPoster(deferred.Poster());
    }

    // FindLevel also sorts the list, as the first test shows, so calling this helper changes what
    // LevelNames returns next.
    TestLevel* Level(const char* name) { return static_cast<TestLevel*>(levels.FindLevel(name)); }
    // Reads the entries in their current order without sorting them, which lets the first test see
    // the list both before and after a lookup.
    std::vector<std::string> LevelNames() {
        std::vector<std::string> names;
        for (const LevelScenes::Entry& entry : levels.Entries()) {
            names.push_back(entry.name.CStr());
        }
        return names;
    }
    bool Contains(const std::vector<std::string>& journal, const std::string& entry) {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    RecordingGame game;
    // The same LevelScenes that TestLevel::LoadLevel asks for LoadingLevel.
    LevelScenes& levels = GetLevelScenes();
    LevelSettings settings;
    testing_support::DeferredQueue deferred;
};

} // namespace

// The list keeps load order until a lookup sorts it. The sort is byte-wise, so upper-case "Zed"
// comes before "arch", and lookups match case, so "zed" finds nothing.
TEST_F(LevelScenesTest, LevelListIsSortedByteWiseOnLookUpAndSearchedByName) {
    for (const char* name : {"tower", "arch", "Zed", "plaza"}) {
        ASSERT_TRUE(levels.LoadLevel(name));
    }
    EXPECT_EQ(LevelNames(), (std::vector<std::string>{"tower", "arch", "Zed", "plaza"}));
    ASSERT_NE(Level("arch"), nullptr);
    EXPECT_EQ(Level("arch")->level, "arch");
    EXPECT_EQ(LevelNames(), (std::vector<std::string>{"Zed", "arch", "plaza", "tower"}));
    EXPECT_EQ(Level("Zed")->level, "Zed");
    EXPECT_EQ(Level("tower")->level, "tower");
    EXPECT_EQ(Level("zed"), nullptr);
    EXPECT_EQ(Level("missing"), nullptr);
    // A change marks the list for sorting again.
    ASSERT_TRUE(levels.LoadLevel("bridge"));
    EXPECT_EQ(Level("bridge")->level, "bridge");
    // After the lookup on "bridge" sorts again, "bridge" falls between "arch" and "plaza".
    EXPECT_EQ(LevelNames(), (std::vector<std::string>{"Zed", "arch", "bridge", "plaza", "tower"}));
}

// With secondWorld set, loading "QuestScreen" takes the screen from EmberlowHud.scene instead of
// DunhavenHud.scene. Once the stack is detached, it reads gui/QuestScreen.scene like any other
// class. The test deletes each loaded scene itself because neither screen is pushed.
TEST_F(LevelScenesTest, TheQuestScreenLoadsTheHudOfThePlayersWorldAndOtherClassesTheirOwnFile) {
    ASSERT_TRUE(testing_support::WriteFile("gui/EmberlowHud.scene", ScreenScene("Screen", "second_world")));
    game.secondWorld = true;
    Screen* second = ui.LoadScreen("QuestScreen");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "second_world");
    delete second->scene;
    // Detached, the stack loads the quest screen like any other class.
    levels.Detach();
    ASSERT_TRUE(testing_support::WriteFile("gui/QuestScreen.scene", ScreenScene("Screen", "plain")));
    Screen* plain = ui.LoadScreen("QuestScreen");
    levels.Attach();
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetName(), "plain");
    delete plain->scene;
}

// LoadLevel first empties the stack, so the "title" probe goes. LoadingLevel is set only while the
// level's own LoadLevel runs. A level that fails to load is left out of the list, and its screen
// is destroyed on the next update.
TEST_F(LevelScenesTest, LoadLevelPopsEveryScreenAndKeepsOnlyLevelsThatLoad) {
    PushProbe("title");
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    EXPECT_TRUE(ui.Stack().empty());
    EXPECT_TRUE(Level("plaza")->sawItselfLoading);
    EXPECT_EQ(levels.LoadingLevel(), nullptr);

    TakeJournal();
    EXPECT_FALSE(levels.LoadLevel("broken_bridge"));
    EXPECT_EQ(LevelNames(), (std::vector<std::string>{"plaza"}));
    ui.Update();
    EXPECT_TRUE(Contains(TakeJournal(), "broken_bridge:destroyed"));

    // Loading a level of the same name again replaces the old screen.
    TestLevel* first = Level("plaza");
    // Reloading "plaza" gives a new screen under the same single entry, and the old screen is
    // destroyed on the next update.
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    EXPECT_NE(Level("plaza"), first);
    EXPECT_EQ(levels.Entries().size(), 1u);
    ui.Update();
    EXPECT_TRUE(Contains(TakeJournal(), "plaza:destroyed"));
}

// SwitchToLevel refuses when the stack holds two screens, or one screen that is not a level, and
// it leaves the stack as it was.
TEST_F(LevelScenesTest, SwitchToLevelRefusesUnlessTheStackIsEmptyOrHoldsOneLevel) {
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    ASSERT_TRUE(levels.LoadLevel("tower"));
    PushProbe("title");
    PushProbe("options");
    EXPECT_FALSE(levels.SwitchToLevel("plaza", true));
    EXPECT_EQ(ui.Stack().size(), 2u);
    ui.PopScreen(0);
    TakeJournal();
    // One screen that is no level.
    EXPECT_FALSE(levels.SwitchToLevel("plaza", true));
    EXPECT_EQ(ui.Stack().size(), 1u);
    EXPECT_TRUE(TakeJournal().empty()); // not popped
    ui.PopScreen(0);

    // From the empty stack: the level becomes the only screen, without OnPush.
    TakeJournal();
    // "nowhere" was never loaded, so there is nothing to switch to.
    EXPECT_FALSE(levels.SwitchToLevel("nowhere", true));
    ASSERT_TRUE(levels.SwitchToLevel("plaza", true));
    ASSERT_EQ(ui.Stack().size(), 1u);
    EXPECT_EQ(ui.Stack()[0], Level("plaza"));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"plaza:enter/none"}));
    EXPECT_EQ(std::string(levels.CurrentLevelName().CStr()), "plaza");
    // Passing true as the second argument starts a transition, and the test checks that its type
    // is 1. The other tests pass false.
    EXPECT_EQ(ui.services.Transition().Type(), 1);
    EXPECT_TRUE(ui.services.Transition().IsRunning());

    // From one level to another: the old one is popped, the new one entered from it.
    ASSERT_TRUE(levels.SwitchToLevel("tower", true));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"plaza:pop", "tower:enter/plaza"}));
    EXPECT_EQ(ui.Stack()[0], Level("tower"));
    // An unknown level leaves the one there untouched.
    EXPECT_FALSE(levels.SwitchToLevel("nowhere", true));
    EXPECT_TRUE(TakeJournal().empty());
    // Already there: nothing happens.
    EXPECT_TRUE(levels.SwitchToLevel("tower", true));
    EXPECT_TRUE(TakeJournal().empty());
    // Switched levels stay loaded.
    EXPECT_EQ(levels.Entries().size(), 2u);
}

// Loading the "plaza" set loads the folders "plaza" and "plaza_cellar" but not "tower", drops the
// tower level that was already loaded, and switches to "plaza", the first level in listing order.
TEST_F(LevelScenesTest, LevelSetLoadsEveryLevelWhoseFolderNameContainsTheSetName) {
    ASSERT_TRUE(levels.LoadLevel("tower"));
    ASSERT_TRUE(levels.SwitchToLevel("tower", false));
    TakeJournal();
    ASSERT_TRUE(levels.LoadLevelSet("plaza", true));
    const std::vector<std::string> journal = TakeJournal();
    EXPECT_EQ(LevelNames(), (std::vector<std::string>{"plaza", "plaza_cellar"}));
    // The player's side first, the set's index in the level list, the
    // levels once each in listing order, the orbs, then the switch.
    const std::vector<std::string> expected = {"game:compact",      "game:enter-set/1", "plaza:load",
                                               "plaza_cellar:load", "game:orbs",        "plaza:enter/none"};
    // Destroyed and pop entries are filtered out, so only the order of the remaining steps is
    // compared.
    std::vector<std::string> ordered;
    for (const std::string& entry : journal) {
        if (entry.find(":destroyed") == std::string::npos && entry.find(":pop") == std::string::npos) {
            ordered.push_back(entry);
        }
    }
    EXPECT_EQ(ordered, expected);
    ASSERT_EQ(ui.Stack().size(), 1u);
    EXPECT_EQ(ui.Stack()[0], Level("plaza"));
    ui.Update();
    EXPECT_TRUE(Contains(TakeJournal(), "tower:destroyed"));
    // The progress display is off again once the set has finished loading.
    EXPECT_FALSE(ui.services.Progress().Active());
}

// "plaza_broken" contains "broken", so its load fails. The whole set then fails, every level is
// unloaded (including tower, loaded before the set), and the stack is left empty.
TEST_F(LevelScenesTest, LevelSetWithAFailingLevelUnloadsEverythingAndLeavesTheStackEmpty) {
    ASSERT_TRUE(testing_support::WriteFile("levels/plaza_broken/broken.lua", "--\n"));
    ASSERT_TRUE(levels.LoadLevel("tower"));
    ASSERT_TRUE(levels.SwitchToLevel("tower", false));
    EXPECT_FALSE(levels.LoadLevelSet("plaza", true));
    EXPECT_TRUE(levels.Entries().empty());
    EXPECT_TRUE(ui.Stack().empty());
    EXPECT_FALSE(ui.services.Progress().Active());
    ui.Update();
    const std::vector<std::string> journal = TakeJournal();
    EXPECT_TRUE(Contains(journal, "plaza:destroyed"));
    EXPECT_TRUE(Contains(journal, "tower:destroyed"));
}

// Popping one level unloads the whole list. A game screen that is not a level, pushed from its own
// scene, has its scene destroyed on the update after it is popped.
TEST_F(LevelScenesTest, PoppingALevelUnloadsAllLevelsAndOtherGameScreensAreReleased) {
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    ASSERT_TRUE(levels.LoadLevel("tower"));
    ASSERT_TRUE(levels.SwitchToLevel("plaza", false));
    ui.PopScreen(0);
    EXPECT_TRUE(levels.Entries().empty());
    ui.Update();
    const std::vector<std::string> journal = TakeJournal();
    EXPECT_TRUE(Contains(journal, "plaza:destroyed"));
    EXPECT_TRUE(Contains(journal, "tower:destroyed"));

    ASSERT_TRUE(testing_support::WriteFile("gui/map.scene", ScreenScene("ProbeGameScreen", "map")));
    Scene* scene = LoadScene("gui/map.scene").release();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(ui.PushScreen(static_cast<Screen*>(scene->FindElement("map", "Screen")), 0));
    ui.PopScreen(0);
    ui.Update();
    EXPECT_TRUE(Contains(TakeJournal(), "map:destroyed"));
}

// UnloadLevels pops the level from the stack (the journal shows "plaza:pop") before its scene is
// destroyed on the following update.
TEST_F(LevelScenesTest, UnloadingTakesLevelScreensOffTheStackBeforeTheirScenesGo) {
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    ASSERT_TRUE(levels.SwitchToLevel("plaza", false));
    TakeJournal();
    levels.UnloadLevels();
    EXPECT_TRUE(ui.Stack().empty());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"plaza:pop"}));
    ui.Update(); // would update a destroyed screen if it were still on the stack
    EXPECT_TRUE(Contains(TakeJournal(), "plaza:destroyed"));
}

// SaveLevels saves the player, deletes the existing level saves, then saves the levels in list
// order and stops at the first failure. After sorting, "a_unsaveable" comes first, so "b" and "c"
// are never saved. The call returns false and the errno reason is logged.
TEST_F(LevelScenesTest, SaveLevelsSavesThePlayerThenReplacesTheLevelSavesUntilOneFails) {
    for (const char* name : {"a_unsaveable", "b", "c"}) {
        ASSERT_TRUE(levels.LoadLevel(name));
    }
    levels.FindLevel("a"); // sorts
    TakeJournal();
    {
        testing_support::LogCapture log;
        EXPECT_FALSE(levels.SaveLevels());
        EXPECT_TRUE(log.Contains(std::strerror(ENOSPC))) << "the reason is told";
    }
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"game:save", "game:delete-level-saves", "a_unsaveable:save"}));
    levels.UnloadLevels();
    // Only "b" is loaded now, so after the deletion it is the only level save left.
    ASSERT_TRUE(levels.LoadLevel("b"));
    TakeJournal();
    EXPECT_TRUE(levels.SaveLevels());
    // The saves of levels not loaded now are gone: old progress cannot come back.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"game:save", "game:delete-level-saves", "b:save"}));
    // A player state that cannot be written saves no level.
    game.playerStateSaves = false;
    EXPECT_FALSE(levels.SaveLevels());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"game:save"}));
}

TEST_F(LevelScenesTest, StartCurrentLevelLoadsThePlayersSetAndEntersItsRootLevel) {
    game.currentLevel = 7;
    // Index 7 lies past the three names in Levels, and the call is refused.
    EXPECT_FALSE(levels.StartCurrentLevel());
    game.currentLevel = 1;
    // The set of index 1 ("plaza") loads, and its root level plaza_cellar is the one entered.
    // "plaza" is loaded but gets no enter entry.
    levels.SetRootLevel("plaza_cellar");
    TakeJournal();
    ASSERT_TRUE(levels.StartCurrentLevel());
    const std::vector<std::string> journal = TakeJournal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "plaza_cellar:enter/none");
    EXPECT_FALSE(Contains(journal, "plaza:enter/none")); // loaded without entering
    EXPECT_EQ(ui.Stack()[0], Level("plaza"));
}

// QueueLevelLoad empties the stack at once but loads nothing; it only posts message 1003 with the
// given delay. Delivering that message loads and enters "tower". Because Texts ends with zero
// entries, the name passed in data was taken back out.
TEST_F(LevelScenesTest, QueuedLevelLoadPopsNowAndLoadsWhenItsMessageArrives) {
    PushProbe("map");
    levels.QueueLevelLoad("tower", 7.0f);
    EXPECT_TRUE(ui.Stack().empty());
    ASSERT_EQ(deferred.posted.size(), 1u);
    EXPECT_EQ(deferred.posted[0].code, 1003);
    EXPECT_FLOAT_EQ(deferred.posted[0].delay, 7.0f);
    EXPECT_TRUE(levels.Entries().empty());
    TakeJournal();
    ui.OnDeferredMessage(deferred.posted[0].code, deferred.posted[0].data);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tower:load", "tower:enter/none"}));
    ASSERT_EQ(ui.Stack().size(), 1u);
    EXPECT_EQ(ui.Stack()[0], Level("tower"));
    EXPECT_EQ(ui.services.Texts().Count(), 0u);
}

// Each level's Bitmap is given a local sprite. The values checked here and in the next test fit
// brightness = 2 × setting − 1: for example, 0.75 gives 0.5, 0.0 gives −1, and 0.25 gives −0.5.
TEST_F(LevelScenesTest, BrightnessReachesEveryBitmapOfTheLevelScenes) {
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    ASSERT_TRUE(levels.LoadLevel("tower"));
    Sprite plazaPicture;
    Sprite towerPicture;
    static_cast<Bitmap*>(Level("plaza")->scene->FindElement("picture", "Bitmap"))
        ->SetOwnSprite(&plazaPicture);
    static_cast<Bitmap*>(Level("tower")->scene->FindElement("picture", "Bitmap"))
        ->SetOwnSprite(&towerPicture);
    levels.ApplyBrightness(0.75f);
    EXPECT_FLOAT_EQ(plazaPicture.Brightness(), 0.5f);
    EXPECT_FLOAT_EQ(towerPicture.Brightness(), 0.5f);
    levels.ApplyBrightness(0.0f);
    EXPECT_FLOAT_EQ(towerPicture.Brightness(), -1.0f);
    // Unloading and updating here destroys the level scenes while the local sprites their bitmaps
    // were given still exist.
    levels.UnloadLevels();
    ui.Update();
}

// The brightness is set before any level exists. The picture then loads lit.tga through the render
// resource loaders, and its sprite starts at −0.5.
TEST_F(LevelScenesTest, LevelsLoadedAfterABrightnessChangeTakeIt) {
    ui.services.SetPictureBrightness(0.25f);
    ASSERT_TRUE(testing_support::WriteFile("gui/DunhavenHud.scene",
                                           "Widget = hud;\nWidget = picture;\nhud.Type = TestLevel;\n"
                                           "picture.Type = Bitmap;\npicture.SpritePath = lit.tga;\n"));
    Image image;
    ASSERT_TRUE(image.Create(4, 4));
    ASSERT_TRUE(image.SaveTga("lit.tga"));
    InstallRenderResourceLoaders();
    Resources::lookupEnabled = Resources::storeEnabled = true;
    ASSERT_TRUE(levels.LoadLevel("plaza"));
    auto* bitmap = static_cast<Bitmap*>(Level("plaza")->scene->FindElement("picture", "Bitmap"));
    ASSERT_NE(bitmap->GetSprite(), nullptr);
    EXPECT_FLOAT_EQ(bitmap->GetSprite()->Brightness(), -0.5f);
}

// Each scene found under the LevelDirectory folder ("stages") gets a 1003 post followed five
// seconds later by a 1002 post, and scenes start seven seconds apart: 0 and 5, then 7 and 12.
// levels/elsewhere is ignored, and each name is the scene's file name without its extension, such
// as "top".
TEST_F(LevelScenesTest, ScreenshotOfEveryLevelIsQueuedSevenSecondsApart) {
    // The scenes are listed below the LevelDirectory setting, not a fixed folder.
    settings.LevelDirectory.SetString(0, "stages");
    ASSERT_TRUE(testing_support::WriteFile("levels/elsewhere/elsewhere.scene", "Widget = a;\n"));
    ASSERT_TRUE(testing_support::WriteFile("stages/plaza/plaza.scene", "Widget = a;\n"));
    ASSERT_TRUE(testing_support::WriteFile("stages/tower/top.scene", "Widget = a;\n"));
    levels.ScreenshotAllLevels();
    ASSERT_EQ(deferred.posted.size(), 4u);
    const std::vector<std::pair<int32_t, float>> expected = {
        {1003, 0.0f}, {1002, 5.0f}, {1003, 7.0f}, {1002, 12.0f}};
    const std::vector<std::string> names = {"plaza", "plaza", "top", "top"};
    for (size_t i = 0; i < deferred.posted.size(); ++i) {
        EXPECT_EQ(deferred.posted[i].code, expected[i].first) << i;
        EXPECT_FLOAT_EQ(deferred.posted[i].delay, expected[i].second) << i;
        String name;
        // Each post's data is a key into Texts, and Take hands back the level name stored under
        // it.
        ASSERT_TRUE(ui.services.Texts().Take(deferred.posted[i].data, name)) << i;
        EXPECT_EQ(std::string(name.CStr()), names[i]);
    }
}
