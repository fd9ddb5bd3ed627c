/*
 * Runs a level: this screen's own scene is a HUD drawn over a separately loaded level scene.
 * LoadLevel reads the level's scene file and ShowLevelScene resets per-level state, then
 * EnterLevel chooses a new-player prompt, a close-up's completion hook or a normal start. Update
 * steps the HUD parts only while this is the top screen, then updates both scenes. Draw layers a
 * black backdrop, the level, a lock-out background, the HUD, sparkles and flying icons. Timed
 * steps travel as posted messages handled in Message, and module-level flight hooks send
 * found-flight arrivals to the topmost game screen.
 */
#include "play/GameScreen.h"

#include "anim/EffectsHold.h"
#include "anim/SceneAnims.h"
#include "audio/Sound.h"
#include "core/ClassRegistry.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/Redraw.h"
#include "core/Scene.h"
#include "core/SceneFile.h"
#include "data/Options.h"
#include "data/Profiles.h"
#include "data/SaveFiles.h"
#include "data/State.h"
#include "io/File.h"
#include "io/Resources.h"
#include "menus/ProfilePrompt.h"
#include "menus/StoryScreen.h"
#include "play/Doodad.h"
#include "play/Flashlight.h"
#include "play/LevelOptions.h"
#include "play/LevelScenes.h"
#include "render/BlendMode.h"
#include "render/RenderContext.h"
#include "render/RenderState.h"
#include "render/ScreenCamera.h"
#include "render/ScreenDraw.h"
#include "ui/ConsoleCommands.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

/// Where an inventory item's icon is found until the item catalogue names it.
constexpr const char* kItemIconPattern = "items/%s.png";
/// Most hint emissions one frame makes up for after a long frame.
constexpr int32_t kMaxHintEmissionsPerFrame = 8;
// Control names the HUD animations play under; each show/hide pair of anims uses one name.
constexpr const char* kPanelControl = "inventoryPanel";
constexpr const char* kGoalControl = "goalPanel";
constexpr const char* kHudControl = "hud";
constexpr const char* kGuideControl = "guide";
constexpr const char* kJournalControl = "journal";
/// The transitions to black and back from it, of a level that asks for them.
constexpr int32_t kFadeToBlackTransition = 8;
constexpr int32_t kFadeFromBlackTransition = 9;
/// The level fades back in over this after a misclick lock-out.
constexpr float kLockOutFadeSeconds = 1.0f;
/// Bounds of a shake a level script asks for: a damaged script must not
/// shake the view for good or throw it off the screen.
constexpr float kMaxShakeSeconds = 10.0f;
constexpr float kMaxShakePixels = 100.0f;

// Plays one random sound from the named setting's list at the given volume. Nothing plays when the
// list is empty or the sound has no implementation.
void PlayGlobalSound(const char* setting, float volume) {
    if (Sound* sound = GameScreen::RandomGlobalSound(setting); sound && sound->Implementation()) {
        sound->Implementation()->Play(false, volume, 1.0f);
    }
}

/// `pattern` with its one "%s" replaced by `text` and "%%" by "%"; any other
/// directive is kept as it stands (patterns come from files).
String FormatOneString(const char* pattern, const char* text) {
    String out;
    bool used = false;
    for (const char* c = pattern ? pattern : ""; *c; ++c) {
        // "item.%s" with "lamp" gives "item.lamp", and "%s-%s" with "a" gives "a-%s", since only
        // the first %s is replaced; a null pattern gives an empty string.
        if (c[0] == '%' && c[1] == 's' && !used) {
            out.Append(text);
            used = true;
            ++c;
        } else if (c[0] == '%' && c[1] == '%') {
            out.Append("%");
            ++c;
        } else {
            const char one[2] = {*c, 0};
            out.Append(one);
        }
    }
    return out;
}

// A widget's origin in world space, found by transforming (0,0,0) through its world matrix; a null
// widget gives the zero vector.
Vec3 WidgetPoint(Widget* widget) {
    if (!widget) {
        return Vec3{};
    }
    return widget->WorldMatrix().TransformPoint(Vec3{});
}

// Plays entry index of a two-entry show/hide anim link under the control name; false when that
// entry has no anim or the play fails.
bool PlayPair(Scene* scene, const Link<Anim>& anims, int32_t index, const char* control, float* duration) {
    Anim* anim = anims.Get(index);
    return anim && PlayAnim(scene, anim, control, false, duration);
}

// Null when there is no topmost game screen or it isn't a GameScreen.
GameScreen* TopGameScreen() {
    return ObjectCast<GameScreen>(GetUI().TopmostGameScreen());
}

} // namespace

// ---- found-flight hooks ----------------------------------------------------------

class GameScreenFlightHooks : public FoundFlightHooks {
public:
    // Hooks the found-flight code calls. An arrival goes to the topmost GameScreen, which bursts
    // the combine emitter there and plays the dock sound.
    bool GameScreenShown() override { return GetUI().TopmostGameScreen() != nullptr; }
    void Arrived(Doodad& /*doodad*/, const Vec3& target) override {
        if (GameScreen* screen = TopGameScreen()) {
            screen->OnFlightArrived(target);
        }
    }
};

namespace {
// One hooks object shared by every GameScreen; both the constructor and OnPush register it.
GameScreenFlightHooks flightHooks;
}

// ---- binding ---------------------------------------------------------------------

GameScreen::GameScreen() {
    // Binds the HUD members by name, and links with counts above 1 bind that many entries, such as
    // kListLines list boxes. The reserves size the per-frame containers up front.
    Name.SetFirstString("NewGameScreen");
    DeclareNamedString("menuButton", menuButton, 1, this);
    DeclareNamedString("hintButton", hintButton, 1, this);
    DeclareNamedString("journalButtons", journalButtons, 2, this);
    DeclareString("journalAnims", journalAnims, 2, this, "");
    DeclareNamedString("journalGroup", journalGroup, 1, this);
    DeclareNamedString("leftButton", leftButton, 1, this);
    DeclareNamedString("rightButton", rightButton, 1, this);
    DeclareNamedString("inventoryPanel", inventoryPanel, 1, this);
    DeclareNamedString("listGroup", listGroup, 1, this);
    DeclareNamedString("hintEmitter", hintEmitter, 1, this);
    DeclareNamedString("combineEmitter", combineEmitter, 1, this);
    DeclareNamedString("journalEmitter", journalEmitter, 1, this);
    DeclareNamedString("linkEmitter", linkEmitter, 1, this);
    DeclareNamedString("itemEmitter", itemEmitter, 1, this);
    DeclareNamedString("panelEmitter", panelEmitter, 1, this);
    DeclareNamedString("transformationEmitter", transformationEmitter, 1, this);
    DeclareString("goalPanelAnims", goalPanelAnims, 2, this, "");
    DeclareString("inventoryPanelAnims", inventoryPanelAnims, 2, this, "");
    DeclareString("guideAnims", guideAnims, 2, this, "");
    DeclareString("hudAnims", hudAnims, 2, this, "");
    DeclareNamedString("bogusMarker", bogusMarker, 1, this);
    DeclareString("bogusAnim", bogusAnim, 1, this, "");
    DeclareString("energySprite", energySprite, 1, this, "");
    DeclareNamedString("guideText", guideText, 1, this);
    DeclareNamedString("goalText", goalText, 1, this);
    DeclareNamedString("listBoxes", listBoxes, kListLines, this);
    DeclareNamedString("strikethroughs", strikethroughs, kListLines, this);
    DeclareNamedString("inventoryIcons", inventoryIcons, kInventorySlots, this);
    DeclareNamedString("itemNames", itemNames, kInventorySlots, this);
    DeclareNamedString("activeItemIcon", activeItemIcon, 1, this);
    DeclareNamedString("activeItemSlot", activeItemSlot, 1, this);
    DeclareNamedString("hintGaugeRoot", hintGaugeRoot, 1, this);
    DeclareNamedString("hintGauge", hintGauge, 1, this);
    DeclareNamedString("disc", disc, 1, this);
    DeclareNamedString("hintGroup", hintGroup, 1, this);
    DeclareNamedString("discGroup", discGroup, 1, this);
    DeclareNamedString("backRegions", backRegions, 2, this);
    DeclareNamedString("goalPanel", goalPanel, 1, this);
    hinted.reserve(32);
    drawOrder.reserve(8);
    sparkles.Reserve(64);
    SetFoundFlightHooks(&flightHooks);
}

// The screen camera is reset only if this screen moved it.
GameScreen::~GameScreen() {
    if (cameraTouched) {
        ResetScreenCamera();
    }
}

bool GameScreen::Resolve() {
    return LevelScreen::Resolve();
}

// ---- level scene -----------------------------------------------------------------

bool GameScreen::LoadLevel(const char* name) {
    // A null or empty name loads nothing; a scene that fails to load is logged and returns false.
    if (!name || !name[0]) {
        return false;
    }
    const String path = FormatLevelPath(GlobalText("Path_LevelScenes", "levels/%s/%s.scene").CStr(), name);
    std::unique_ptr<Scene> loaded = LoadScene(path.CStr());
    if (!loaded) {
        LogFormat("GameScreen: the level %s has no scene %s", name, path.CStr());
        return false;
    }
    return ShowLevelScene(std::move(loaded), name);
}

// Takes ownership of the scene and routes its messages to this screen. It resets hover, hints, the
// intro, outro and completed flags, disc suppression and game mode, and returns false only for a
// null scene.
bool GameScreen::ShowLevelScene(std::unique_ptr<Scene> loaded, const char* name) {
    if (!loaded) {
        return false;
    }
    loaded->messageParent = this;
    levelScene = std::move(loaded);
    levelName = name ? name : "";
    hovered = nullptr;
    hinted.clear();
    introShown = outroShown = completed = disableDisc = false;
    gameMode = 0;
    // The first update resolves and places everything before the first draw.
    levelScene->Update();
    return true;
}

// An empty root name makes every level count as the root.
bool GameScreen::IsRootLevel() const {
    const String& root = GetLevelScenes().RootLevel();
    return root.Empty() || root.Equals(levelName.CStr());
}

// Chooses one of three entries. A missing or unregistered player gets the OnNewPlayer hook and a
// profile prompt 2 s later. A return from a finished close-up runs that level's completion hook.
// Otherwise the inventory is refreshed and the intro or HUD shown. The journal group and goal list
// are refreshed in every case.
bool GameScreen::EnterLevel(LevelScreen* previous) {
    // Entry may come before the HUD scene's first update: its children are
    // bound here at the latest.
    Resolve();
    PlayLevelMusic();
    State* player = CurrentPlayer();
    // previous == this counts as no close-up, so re-entering the same screen takes the normal
    // path.
    const auto* closeUp = previous != this ? ObjectCast<GameScreen>(previous) : nullptr;
    if (!player || !IsRegistered(*player)) {
        CallLevelHook("OnNewPlayer");
        PostMessage(kGameProfilePrompt, 2.0f);
    } else if (closeUp && closeUp->LevelFinished()) {
        // A completed close-up hands back to its level: the level's script
        // takes over when it says what follows, else the HUD is simply back.
        RefreshInventory();
        // A close-up named cellar calls cellar_OnCompleted; the HUD is restored only when no such
        // hook runs.
        const String hook = closeUp->levelName + "_OnCompleted";
        if (!CallLevelHook(hook.CStr())) {
            if (guideShown) {
                // The guide's hide pose is set directly rather than played, so the HUD returns
                // without the guide.
                if (guideAnims.Get(1)) {
                    SetAnimPose(guideAnims.GetString(1).CStr(), scene);
                }
                guideShown = false;
            }
            ShowHudAnimation(true, true);
        }
    } else {
        RefreshInventory();
        // The start waits for the tween time, plus 1 s when the intro is posted, so StartLevel
        // follows the intro. With Tween 0.5 and an intro, the start comes at 1.5 s.
        float startDelay = TweenSeconds();
        if (!introShown) {
            PostMessage(kGameIntro, 1.0f);
            startDelay += 1.0f;
        } else {
            ShowHudAnimation(true, false);
        }
        // Only the root level gets LaunchLevel at once and StartLevel after startDelay.
        if (IsRootLevel()) {
            PostMessage(kGameLaunchLevel, 0.0f);
            PostMessage(kGameStartLevel, startDelay);
        }
    }
    if (Widget* group = journalGroup.Get(0)) {
        // The journal shows only when the player's current level is not 0.
        group->Visible.SetFirstBool(player && player->CurrentLevel.FirstInt() != 0);
    }
    RefreshGoals();
    return true;
}

// Shows the slot icons for the window of inventory starting at inventoryOffset, hiding a slot
// whose entry is empty or past the end. With offset 2, slot 0 shows item 2, whose icon path is
// items/<item>.png.
void GameScreen::RefreshInventory() {
    const State* player = CurrentPlayer();
    for (int32_t slot = 0; slot < kInventorySlots; ++slot) {
        Bitmap* icon = inventoryIcons.Get(slot);
        if (!icon) {
            continue;
        }
        const int32_t item = slot + inventoryOffset;
        const bool has =
            player && item < player->Inventory.GetCount() && !player->Inventory.GetString(item).Empty();
        icon->Visible.SetFirstBool(has);
        if (has) {
            icon->SpritePath.SetFirstString(
                FormatOneString(kItemIconPattern, player->Inventory.GetString(item).CStr()).CStr());
        }
    }
}

// Builds the goal list from treasure doodads grouped by fancy name, in scene order, up to
// kListLines types. A type counts as found only when every one of its doodads is used, and
// unfilled lines get empty text and no strikethrough.
void GameScreen::RefreshGoals() {
    struct Goal {
        String type;
        bool found = true;
    };
    std::vector<Goal> goals;
    if (levelScene) {
        for (const auto& entry : levelScene->Elements().Entries()) {
            Doodad* doodad = ObjectCast<Doodad>(entry.value);
            if (!doodad || !doodad->IsTreasure()) {
                continue;
            }
            const String& type = doodad->fancyName.FirstString();
            auto same = std::find_if(goals.begin(), goals.end(),
                                     [&type](const Goal& goal) { return goal.type.Equals(type.CStr()); });
            if (same == goals.end()) {
                // A new type past kListLines is dropped, but further doodads of listed types still
                // update their found flag.
                if (goals.size() == size_t(kListLines)) {
                    continue;
                }
                same = goals.insert(goals.end(), Goal{type, true});
            }
            same->found = same->found && doodad->used.FirstBool();
        }
    }
    // Each line shows the pattern with its type, so "item.%s" with "lamp" gives "item.lamp".
    const String pattern = GlobalText("Path_ItemNames", "item.%s");
    for (int32_t line = 0; line < kListLines; ++line) {
        const bool shown = line < int32_t(goals.size());
        if (TextBox* box = listBoxes.Get(line)) {
            box->Text.SetFirstString(shown ? FormatOneString(pattern.CStr(), goals[line].type.CStr()).CStr()
                                           : "");
        }
        if (Bitmap* stroke = strikethroughs.Get(line)) {
            stroke->Visible.SetFirstBool(shown && goals[line].found);
        }
    }
}

bool GameScreen::OnPush() {
    SetFoundFlightHooks(&flightHooks);
    return true;
}

// Leaving the stack stops a running shake and resets the camera, so whatever is shown next is
// drawn unshaken.
bool GameScreen::OnPop() {
    if (cameraTouched) {
        shake.Stop();
        ResetScreenCamera();
        cameraTouched = false;
    }
    return true;
}

// Acts only on an accepted ProfilePrompt. A name already in use is logged and ignored; otherwise a
// player is created and selected, and level entry runs again 1 s later.
bool GameScreen::OnReturn(Screen* popped) {
    if (!popped || !popped->IsA("ProfilePrompt")) {
        return true;
    }
    auto* prompt = static_cast<ProfilePrompt*>(popped);
    if (!prompt->accepted) {
        return true;
    }
    const String name = prompt->EnteredName();
    if (FindPlayerByName(name.CStr())) {
        LogFormat("GameScreen: the profile name '%s' is taken", name.CStr());
        return true;
    }
    const int32_t id = CreatePlayer(name.CStr());
    if (id >= 0 && SelectPlayer(id)) {
        PostMessage(kGameLevelEntryAgain, 1.0f);
    }
    return true;
}

// ---- messages --------------------------------------------------------------------

void GameScreen::NeedsScreen(const char* what) {
    LogFormat("GameScreen %s: the %s screen is not part of this build", levelName.CStr(), what);
}

bool GameScreen::Message(int32_t message, Object* sender) {
    // The sender as a Widget, or null; the hide and fade cases act on it.
    Widget* widget = ObjectCast<Widget>(sender);
    switch (message) {
    // Hides the sender, then sets up the flashlight by handling kGameFlashlightSetup directly.
    case kGameHideThenFlashlight:
        if (widget) {
            widget->Visible.SetFirstBool(false);
        }
        return Message(kGameFlashlightSetup, nullptr);
    case kGameFadeWidgetIn:
    case kGameFadeWidgetOut:
        FadeWidget(message == kGameFadeWidgetIn, widget, false);
        return true;
    case kGameShowStory:
        // The story named by TellStory is consumed here and cleared even when it fails to open.
        if (!pendingStory.Empty() && !ShowStory(pendingStory.CStr())) {
            LogFormat("GameScreen %s: the story %s did not open", levelName.CStr(), pendingStory.CStr());
        }
        pendingStory = "";
        return true;
    case kGameHudIn:
    case kGameHudOut:
        ShowHudAnimation(message == kGameHudIn, false);
        return true;
    case kGameFlashlightSetup:
        if (Flashlight* light = LevelFlashlight(false)) {
            light->Setup();
        }
        return true;
    case kGameFlashlightOn:
        // Only switching on creates a flashlight when the level has none; setup and switch-off act
        // on an existing one.
        if (Flashlight* light = LevelFlashlight(true)) {
            light->SwitchOn();
        }
        return true;
    case kGameFlashlightOff:
        if (Flashlight* light = LevelFlashlight(false)) {
            light->SwitchOff();
        }
        return true;
    case kGameIntro:
    case kGameOutro:
        if (!TryLevelStory(message == kGameIntro)) {
            ShowHudAnimation(message == kGameIntro, false);
        }
        return true;
    case kGameItemPrompt:
        GetUI().PushScreenByName("ItemPrompt", 1);
        return true;
    case kGameOpenInventory:
    case kGameCloseInventory:
        // Opening fills the panel timer to kPanelOpenTime and closing empties it. The panel
        // animates only when its open state changes, and StepInventoryPanel counts the timer down.
        panelTimer = message == kGameOpenInventory ? kPanelOpenTime : 0.0f;
        if (panelOpen != (panelTimer > 0.0f)) {
            SetInventoryPanel(panelTimer > 0.0f);
        }
        return true;
    case kGameShowGuide:
        // guideShown keeps the show and hide anims paired: each plays only from the opposite
        // state.
        if (!guideShown) {
            PlayPair(scene, guideAnims, 0, kGuideControl, nullptr);
            guideShown = true;
        }
        return true;
    case kGameHideGuide:
        if (guideShown) {
            PlayPair(scene, guideAnims, 1, kGuideControl, nullptr);
            guideShown = false;
        }
        return true;
    case kGameShowRootLevel:
        GetLevelScenes().SwitchToLevel(GetLevelScenes().RootLevel().CStr(), true);
        return true;
    case kGameOpenMap:
        OpenMap();
        return true;
    // With no level options, music stops over 5 s and the transition runs 5 × 0.5 = 2.5 s;
    // kGameOpenMap is posted to arrive as it ends.
    case kGameLevelEnd: {
        CallLevelHook("OnLevelCompleted");
        const LevelOptions* level = Options();
        const float delay = level ? level->LevelEndDelay.FirstFloat() : 5.0f;
        const float seconds = delay * (level ? level->LevelEndDelayFactor.FirstFloat() : 0.5f);
        if (!level || !level->NoStopMusicOnComplete.FirstBool()) {
            GetUI().services.StopMusic(delay);
        }
        const bool black = level && level->BlackMapTransition.FirstBool();
        GetUI().services.StartTransition(black ? kFadeToBlackTransition : 1, seconds, -1);
        PostMessage(kGameOpenMap, seconds);
        return true;
    }
    // Holds nest, so each hold needs its own release, and the count never drops below 0.
    // StepInventoryPanel keeps the panel from closing while any hold remains.
    case kGameHoldInventory:
        ++panelHolds;
        return true;
    case kGameReleaseInventory:
        panelHolds = std::max(0, panelHolds - 1);
        return true;
    case kGameRestartLevel:
        GetLevelScenes().StartCurrentLevel();
        return true;
    case kGameStartLevel:
        CallLevelHook("StartLevel");
        PlayLevelMusic();
        return true;
    case kGameLaunchLevel:
        CallLevelHook("LaunchLevel");
        return true;
    case kGameJournalHighlightOn:
    case kGameJournalHighlightOff:
        PlayJournalHighlight(message == kGameJournalHighlightOn);
        return true;
    case kGameOpenJournal:
        if (!GetUI().PushScreenByName("JournalMenu", 1)) {
            NeedsScreen("journal");
        }
        return true;
    case kGameLevelEntryAgain:
        EnterLevel(nullptr);
        return true;
    case kGameProfilePrompt:
        GetUI().PushScreenByName("ProfilePrompt", 1);
        return true;
    case kGameSaveAndQuit:
        // Unless the level forbids partial saves, the active item is stowed and the levels saved;
        // the background is saved only when saving the levels succeeded.
        if (const LevelOptions* level = Options(); !level || !level->NoPartialSaves.FirstBool()) {
            if (State* player = CurrentPlayer()) {
                player->StowActiveItem();
            }
            if (GetLevelScenes().SaveLevels()) {
                GetUI().services.SaveBackground();
            }
        }
        // The title replaces this screen only when its class is registered.
        if (FindClass("TitleScreen")) {
            GetUI().SetScreen("TitleScreen", 1);
        } else {
            NeedsScreen("title");
        }
        return true;
    case kGameDeferredFade:
        // An object whose fade the level deferred (until its use was shown)
        // fades away now.
        FadeWidget(false, widget, false);
        return true;
    // IsLockedOut reads whether this message is still queued; handling it fades the level back in.
    case kGameLockOutTransition:
        GetUI().services.StartTransition(1, kLockOutFadeSeconds, -1);
        return true;
    case kGameJournalGiven:
        // The journal group is shown with its alpha set to 1.
        if (Widget* group = journalGroup.Get(0)) {
            group->Visible.SetFirstBool(true);
            if (Var* color = group->FindProperty("Color")) {
                color->SetFloat(3, 1.0f);
            }
        }
        return true;
    case kGameCredits:
        if (!GetUI().SetScreen("CreditsScreen", 1)) {
            NeedsScreen("credits");
        }
        return true;
    case kButtonClicked:
        return OnHudButton(sender);
    default:
        return LevelScreen::Message(message, sender);
    }
}

void GameScreen::PlayLevelMusic() {
    // Playing the music already playing does nothing, so entry and the
    // level's start may both ask for it.
    const LevelOptions* level = Options();
    if (level && !level->Music.FirstString().Empty()) {
        GetUI().services.PlayMusicByName(level->Music.FirstString().CStr());
    }
}

void GameScreen::OpenMap() {
    // The level screen leaves the stack here; the map fades in from the
    // picture the level's end transition left.
    LogFormat("Level %s: the map opens", levelName.CStr());
    // If the map screen can't be set, only the log remains and no transition starts.
    if (!GetUI().SetScreen("MapScreen", 0)) {
        NeedsScreen("map");
        return;
    }
    const LevelOptions* level = Options();
    const bool black = level && level->BlackMapTransition.FirstBool();
    // The level's end faded to black; the map comes out of it.
    GetUI().services.StartTransition(black ? kFadeFromBlackTransition : 1,
                                     GlobalFloat("Game_ShowMapDelay", 0, 2.0f), -1);
}

// Matches the sender against the HUD buttons; a null sender or an unknown one goes to LevelScreen.
bool GameScreen::OnHudButton(Object* sender) {
    if (!sender) {
        return LevelScreen::Message(kButtonClicked, sender);
    }
    if (sender == menuButton.Get(0)) {
        if (!GetUI().PushScreenByName("GameMenu", 1)) {
            NeedsScreen("game menu");
        }
        return true;
    }
    if (sender == hintButton.Get(0)) {
        HintRequested();
        return true;
    }
    if (sender == journalButtons.Get(0) || sender == journalButtons.Get(1)) {
        return Message(kGameOpenJournal, nullptr);
    }
    if (sender == leftButton.Get(0) || sender == rightButton.Get(0)) {
        const State* player = CurrentPlayer();
        const int32_t items = player ? player->Inventory.GetCount() : 0;
        const int32_t step = sender == leftButton.Get(0) ? -1 : 1;
        // The offset stays within [0, items − kInventorySlots]. With 7 items and 5 slots the
        // offset runs from 0 to 2, and with no more items than slots it stays 0.
        inventoryOffset = std::clamp(inventoryOffset + step, 0, std::max(0, items - kInventorySlots));
        RefreshInventory();
        return true;
    }
    return LevelScreen::Message(kButtonClicked, sender);
}

// Level options are looked up in the loaded level scene; null without one.
LevelOptions* GameScreen::Options() const {
    return levelScene ? FindLevelOptions(*levelScene) : nullptr;
}

bool GameScreen::LevelStoryWanted(bool intro) {
    const LevelOptions* level = Options();
    return level && (intro ? level->ShowIntro.FirstBool() : level->ShowOutro.FirstBool());
}

float GameScreen::TweenSeconds() {
    return GlobalFloat("Tween", 0, 0.5f);
}

// Picks entry rand() % count of the setting's list, so 3 entries give index 0, 1 or 2. An empty
// path yields no sound.
Sound* GameScreen::RandomGlobalSound(const char* setting) {
    const int32_t count = GlobalCount(setting);
    if (count <= 0) {
        return nullptr;
    }
    const String path = GlobalText(setting, "", std::rand() % count);
    return path.Empty() ? nullptr : Resources::FindSound(path.CStr());
}

// Returns the first Flashlight in the level scene. With create set and none found, a new one is
// added to the scene.
Flashlight* GameScreen::LevelFlashlight(bool create) {
    if (!levelScene) {
        return nullptr;
    }
    for (const auto& entry : levelScene->Elements().Entries()) {
        if (Flashlight* light = ObjectCast<Flashlight>(entry.value)) {
            return light;
        }
    }
    return create ? ObjectCast<Flashlight>(levelScene->CreateElement("Flashlight")) : nullptr;
}

// ---- operations ------------------------------------------------------------------

void GameScreen::SpawnEnergySparkle(const Vec3& start, const Vec3& target, const Vec3& spread) {
    // A redraw is requested so the new sparkle shows even when nothing else changes.
    sparkles.Spawn(start, target, spread, GlobalFloat("VaporizeFloatSpeed", 0, 10.0f));
    RequestRedraw();
}

void GameScreen::ShakeCamera() {
    ShakeCamera(GlobalFloat("Game_CameraShakeTime", 0, 0.3f),
                GlobalFloat("Game_CameraShakeMagnitude", 0, 4.0f));
}

// Non-finite values are refused and logged; others are capped at kMaxShakeSeconds and
// kMaxShakePixels, so 30 s and 500 px become 10 s and 100 px.
void GameScreen::ShakeCamera(float seconds, float magnitude) {
    if (!std::isfinite(seconds) || !std::isfinite(magnitude)) {
        LogFormat("Level %s: a camera shake of %g s and %g pixels is not started", levelName.CStr(),
                  double(seconds), double(magnitude));
        return;
    }
    shake.Start(std::min(seconds, kMaxShakeSeconds), std::min(magnitude, kMaxShakePixels));
}

// Entry 0 shows and entry 1 hides. duration is zeroed first so callers read 0 when nothing plays.
// Showing unlocks input, and stop sets the anim's pose by name instead of playing it.
bool GameScreen::PlayHudAnimation(bool show, float* duration, bool stop) {
    if (duration) {
        *duration = 0.0f;
    }
    if (!hudEnabled) {
        return false;
    }
    Anim* anim = hudAnims.Get(show ? 0 : 1);
    if (!anim) {
        return false;
    }
    if (show) {
        GetUI().UnlockInput();
    }
    if (stop) {
        return SetAnimPose(hudAnims.GetString(show ? 0 : 1).CStr(), scene);
    }
    return PlayAnim(scene, anim, kHudControl, false, duration);
}

// Same as PlayHudAnimation with the last two arguments in the other order.
bool GameScreen::ShowHudAnimation(bool show, bool stop, float* duration) {
    return PlayHudAnimation(show, duration, stop);
}

// Instant hiding clears Visible and instant showing fades in over 0 s with alpha forced to 1;
// otherwise the widget fades over the tween time. A null widget is ignored.
void GameScreen::FadeWidget(bool show, Widget* widget, bool instant) {
    if (!widget) {
        return;
    }
    if (instant) {
        if (!show) {
            widget->Visible.SetFirstBool(false);
            return;
        }
        // A widget hidden with its alpha at 0 (a gadget's other picture)
        // must come back opaque, not shown but invisible.
        FadeIn(this, widget, 0.0f);
        if (widget->Color.GetCount() > 3) {
            widget->Color.SetFloat(3, 1.0f);
        }
        return;
    }
    if (show) {
        FadeIn(this, widget, TweenSeconds());
    } else {
        FadeOut(widget, this, TweenSeconds(), 0);
    }
}

// Replaces any running hint with these objects for the given seconds, with sparkle timing starting
// afresh.
void GameScreen::ShowHint(const std::vector<Doodad*>& objects, float seconds) {
    hinted.assign(objects.begin(), objects.end());
    hintTimeLeft = seconds;
    hintAccumulator = 0.0f;
}

// Locked out while a kGameLockOutTransition is still queued on this screen.
bool GameScreen::IsLockedOut() {
    const auto& queued = Messages();
    return std::any_of(queued.begin(), queued.end(),
                       [](const DelayedMessage& entry) { return entry.message == kGameLockOutTransition; });
}

// With no player the HUD counts as shown.
bool GameScreen::HudShown() const {
    const State* player = CurrentPlayer();
    return !player || player->hudVisible;
}

// ---- update ----------------------------------------------------------------------

void GameScreen::Update() {
    const float dt = frameTime;
    // The HUD steps run only while this screen is on top, so a menu over the level freezes hints,
    // gauge, panel and shake. Both scenes still update below.
    if (GetUI().TopScreen() == this) {
        // The scene resolves links after its elements' updates: the HUD is
        // bound before the first step reads it (later frames find nothing
        // changed and return at once).
        Resolve();
        UpdateHover();
        StepHintSparkles(dt);
        StepHintButton();
        StepHintGauge(dt);
        sparkles.Step(dt);
        StepCameraShake(dt);
        StepInventoryPanel(dt);
        StepJournalHighlight();
        StepDisc();
        StepBackRegions();
        // A glow pulses while its doodad is hovered; held effects keep the
        // picture still for screenshots.
        const bool pulsing = hovered && hovered->Glow() && !EffectsHeld();
        if (pulsing || sparkles.LiveCount() > 0 || shake.Running() || hintTimeLeft > 0.0f) {
            RequestRedraw();
        }
    }
    LevelScreen::Update();
    if (levelScene) {
        levelScene->Update();
    }
}

// Emits one sparkle per hinted object every 1/rate seconds, catching up at most
// kMaxHintEmissionsPerFrame intervals in a frame. Rate 25 gives 0.04 s, so a 0.5 s frame owes 12
// but emits 8, and the leftover 0.18 is cut to 0.04.
void GameScreen::StepHintSparkles(float dt) {
    if (hintTimeLeft <= 0.0f) {
        return;
    }
    const float rate = GlobalFloat("HintSparkleRate", 0, 25.0f);
    const float interval = rate > 0.0f ? 1.0f / rate : 0.1f;
    hintAccumulator += dt;
    Emitter* emitter = hintEmitter.Get(0);
    for (int32_t n = 0; hintAccumulator >= interval && n < kMaxHintEmissionsPerFrame; ++n) {
        hintAccumulator -= interval;
        for (Doodad* object : hinted) {
            Vec3 point;
            if (emitter && object && object->GetHintPoint(point)) {
                emitter->SpawnAt(1, point.x, point.y);
            }
        }
    }
    hintAccumulator = std::min(hintAccumulator, interval);
    hintTimeLeft -= dt;
    // When the time runs out the hinted objects are dropped.
    if (hintTimeLeft <= 0.0f) {
        hintTimeLeft = 0.0f;
        hinted.clear();
    }
}

// hintShownState holds the last state shown, so the button fades only when availability changes.
void GameScreen::StepHintButton() {
    const int32_t available = IsHintAvailable() ? 1 : 0;
    if (available == hintShownState) {
        return;
    }
    hintShownState = available;
    FadeWidget(available == 1, hintButton.Get(0), false);
}

// In the first second of a cooldown the fill rises from 0 to 1, then falls back to 0 over the
// remaining cooldown − 1 seconds. With cooldown 45, left 44.5 gives 0.5 and left 22 gives 22/44 =
// 0.5. A cooldown of 1 s or less gives 0 after its first second.
float HintGaugeFill(float left, float cooldown) {
    const float elapsed = cooldown - left;
    if (elapsed < 1.0f) {
        return std::clamp(elapsed, 0.0f, 1.0f);
    }
    return cooldown > 1.0f ? std::clamp(left / (cooldown - 1.0f), 0.0f, 1.0f) : 0.0f;
}

// Counts the player's hint cooldown down by dt. The frame it reaches 0 bursts the combine emitter
// at the hint button; while it runs, the gauge's x scale shows the fill. When readiness changes,
// presses on the hint button are enabled or disabled and the gauge fades out or in.
void GameScreen::StepHintGauge(float dt) {
    State* player = CurrentPlayer();
    if (player) {
        const float left = player->HintCooldown.FirstFloat();
        bool ready = left <= 0.0f;
        if (!ready) {
            float next = left - dt;
            if (next < 0.0f) {
                next = 0.0f;
                ready = true;
                if (Emitter* burst = combineEmitter.Get(0)) {
                    const Vec3 at = WidgetPoint(hintButton.Get(0));
                    burst->SpawnAt(-1, at.x, at.y);
                }
            } else {
                hintGaugeFill = HintGaugeFill(next, GlobalFloat("Game_HintCooldownTime", 0, 45.0f));
                if (Bitmap* gauge = hintGauge.Get(0)) {
                    gauge->Scale.SetFloat(0, hintGaugeFill);
                }
            }
            player->HintCooldown.SetFirstFloat(next);
        }
        if (ready) {
            hintGaugeFill = 0.0f;
        }
        if (int32_t state = ready ? 1 : 0; state != hintReadyState) {
            hintReadyState = state;
            if (Button* button = hintButton.Get(0)) {
                button->enablePress.SetFirstBool(ready);
            }
            if (Widget* root = hintGaugeRoot.Get(0)) {
                if (ready) {
                    FadeOut(root, this, kQuickFade, 0);
                } else {
                    FadeIn(this, root, kQuickFade);
                }
            }
        }
    }
    // Either the hint group or the disc group is visible, chosen by UsesDisc each frame.
    const bool useDisc = UsesDisc();
    if (Widget* group = hintGroup.Get(0)) {
        group->Visible.SetFirstBool(!useDisc);
    }
    if (Widget* group = discGroup.Get(0)) {
        group->Visible.SetFirstBool(useDisc);
    }
}

// Skipped when camera shake is off or the level has CameraShaker elements of its own. The camera
// is set only on frames where the shake's step returns true, and cameraTouched records that it
// must be reset later.
void GameScreen::StepCameraShake(float dt) {
    if (!cameraShakeEnabled || (levelScene && levelScene->CountElements("CameraShaker") > 0)) {
        return;
    }
    const Vec2 half{float(DisplayWidth()) * 0.5f, float(DisplayHeight()) * 0.5f};
    if (!shake.Step(dt, GlobalFloat("CameraShakeZoom", 0, 3.0f), half)) {
        return;
    }
    ScreenCamera& camera = GetScreenCamera();
    camera.pan = shake.Offset();
    camera.extraZoom = shake.Zoom();
    RebuildScreenCamera();
    cameraTouched = true;
}

void GameScreen::StepInventoryPanel(float dt) {
    Widget* panel = inventoryPanel.Get(0);
    bool inside = false;
    if (panel && panel->IsVisible(true)) {
        // The hit mode is switched to 2 only for the panel test, then restored.
        const int32_t before = GlobalHitMode();
        SetGlobalHitMode(2);
        inside = panel->HitTest(Button::CursorInScene());
        SetGlobalHitMode(before);
    }
    // Hovering keeps the timer full. Otherwise it counts down, but not while a hold remains or a
    // lock-out is queued.
    if (inside) {
        panelTimer = kPanelOpenTime;
    } else if (panelHolds == 0 && !IsLockedOut()) {
        panelTimer = std::max(0.0f, panelTimer - dt);
    }
    const bool open = panelTimer > 0.0f;
    if (open != panelOpen) {
        SetInventoryPanel(open);
    }
}

void GameScreen::SetInventoryPanel(bool open) {
    panelOpen = open;
    PlayPair(scene, inventoryPanelAnims, open ? 0 : 1, kPanelControl, nullptr);
    if (open) {
        PlayGlobalSound("Sound_InventoryOpen", 1.0f);
    }
    // In a non-zero game mode the goal panel plays the opposite entry: opening the inventory plays
    // goal panel entry 1.
    if (gameMode != 0) {
        PlayPair(scene, goalPanelAnims, open ? 1 : 0, kGoalControl, nullptr);
    }
}

void GameScreen::PlayJournalHighlight(bool on) {
    journalHighlight = on;
    PlayPair(scene, journalAnims, on ? 0 : 1, kJournalControl, nullptr);
    if (Sound* sound = RandomGlobalSound(on ? "Sound_JournalOpen" : "Sound_JournalClose");
        sound && sound->Implementation()) {
        sound->Implementation()->Play(false, 0.2f, 1.0f);
    }
}

// The highlight follows the player's JournalUpdated flag, changing only when they differ and never
// during a lock-out.
void GameScreen::StepJournalHighlight() {
    const State* player = CurrentPlayer();
    if (!player || IsLockedOut()) {
        return;
    }
    const bool updated = player->JournalUpdated.FirstBool();
    if (updated != journalHighlight) {
        PlayJournalHighlight(updated);
    }
}

// The orb fades out when the disc is disabled. It is hidden when there is no colour, or when the
// colour is red and orbs aren't active. Otherwise its frames come from Path_DiscFrames with the
// colour, showing frame OrbCount (at least 0), and its path is rewritten only when it changes.
void GameScreen::StepDisc() {
    Bitmap* orb = disc.Get(0);
    if (!orb) {
        return;
    }
    if (disableDisc) {
        FadeOut(orb, this, kQuickFade, 1);
        return;
    }
    const State* player = CurrentPlayer();
    const String color = player ? player->LevelDiscColor() : String();
    if (color.Empty() || (!player->OrbsActive() && color.Equals("red"))) {
        orb->Visible.SetFirstBool(false);
        return;
    }
    const String path = FormatOneString(GlobalText("Path_DiscFrames", "").CStr(), color.CStr());
    if (!orb->SpritePath.FirstString().Equals(path.CStr())) {
        orb->SpritePath.SetFirstString(path.CStr());
    }
    orb->FrameIndex.SetFirstInt(std::max(0, player->OrbCount.FirstInt()));
    orb->Visible.SetFirstBool(true);
}

// Back regions are visible only in levels other than the root.
void GameScreen::StepBackRegions() {
    const bool sublevel = !IsRootLevel();
    for (int32_t i = 0; i < backRegions.ResolvedCount(); ++i) {
        if (Region* region = backRegions.Get(i)) {
            region->Visible.SetFirstBool(sublevel);
        }
    }
}

// ---- hover and input -------------------------------------------------------------

Doodad* GameScreen::DoodadUnderCursor() {
    // Walks the draw list from last to first, so the front-most visible, unused doodad under the
    // cursor wins.
    if (!levelScene) {
        return nullptr;
    }
    const Vec2 cursor = Button::CursorInScene();
    const std::vector<Widget*>& order = levelScene->BuildDrawList();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Doodad* doodad = ObjectCast<Doodad>(*it);
        if (doodad && doodad->IsVisible(true) && !doodad->used.FirstBool() && doodad->HitTest(cursor)) {
            return doodad;
        }
    }
    return nullptr;
}

void GameScreen::UpdateHover() {
    // The HUD is in front: while the cursor is over it nothing below glows.
    Doodad* now = scene && scene->Hovered() ? nullptr : DoodadUnderCursor();
    // Treasure doodads never glow on hover.
    if (now && !HoverGlows(*now)) {
        now = nullptr;
    }
    // On a change the old glow is removed before the new one is shown, and a redraw is requested.
    if (now == hovered) {
        return;
    }
    if (hovered) {
        hovered->DeleteGlow();
    }
    hovered = now;
    if (hovered) {
        ShowGlow(*hovered);
    }
    RequestRedraw();
}

bool GameScreen::HoverGlows(const Doodad& doodad) const {
    return !doodad.IsTreasure();
}

// The HUD is tested first, then the level scene.
bool GameScreen::HoverTest() {
    if (LevelScreen::HoverTest()) {
        return true;
    }
    return levelScene && levelScene->HoverTest();
}

// While input is blocked the press is swallowed and reported as handled; otherwise the HUD gets it
// first, then the level.
bool GameScreen::MouseButton(int32_t button, bool pressed) {
    if (InputBlocked()) {
        return true;
    }
    if (LevelScreen::MouseButton(button, pressed)) {
        return true;
    }
    return levelScene && levelScene->MouseButton(button, pressed);
}

void GameScreen::OnFlightArrived(const Vec3& target) {
    if (Emitter* burst = combineEmitter.Get(0)) {
        burst->SpawnAt(-1, target.x, target.y);
    }
    PlayGlobalSound("Sound_TreasureDock", 1.0f);
}

// ---- draw ------------------------------------------------------------------------

bool GameScreen::Draw() {
    // drawOrder records this frame's layers in the order they are drawn.
    drawOrder.clear();
    // During a shake offset, a black quad twice the display size fills the screen behind the
    // shifted level.
    if (shake.HasOffset()) {
        RenderStackScope black;
        RenderStack::SetTexturing(false);
        RenderStack::SetBlendMode(kBlendBlockCopy);
        RenderStack::SetColor(0.0f, 0.0f, 0.0f, 1.0f);
        RenderStack::SetModelMatrix(Matrix4::Identity());
        const float w = float(DisplayWidth());
        const float h = float(DisplayHeight());
        DrawRectQuad(Vec2{-w, -h}, Vec2{w, h});
        drawOrder.push_back("black");
    }
    if (levelScene) {
        levelScene->Draw();
        drawOrder.push_back("level");
    }
    // While locked out, the background is drawn over the level and under the HUD.
    if (IsLockedOut()) {
        GetUI().services.DrawBackground();
        drawOrder.push_back("background");
    }
    if (HudShown() && scene) {
        scene->Draw();
        drawOrder.push_back("hud");
    }
    // Sparkles and flying icons are drawn even when the HUD is hidden.
    sparkles.Draw(energySprite.Get(0));
    drawOrder.push_back("sparkles");
    DrawFlights();
    drawOrder.push_back("flights");
    return true;
}

// Flying doodads' icons are drawn in the level's draw order, above every other layer.
void GameScreen::DrawFlights() {
    if (!levelScene) {
        return;
    }
    for (Widget* widget : levelScene->BuildDrawList()) {
        if (Doodad* doodad = ObjectCast<Doodad>(widget); doodad && doodad->IsFlying()) {
            DrawFoundFlightIcon(*doodad);
        }
    }
}

// ---- level life: completion, stories, journal ---------------------------------------

void GameScreen::LevelCompleted() {
    // Runs once per level: completed guards it, and ShowLevelScene clears it. The player gets a
    // pending map change, and the outro plays if wanted, else the HUD slides out; the level end
    // follows after the tween time.
    if (completed) {
        return;
    }
    completed = true;
    if (State* player = CurrentPlayer()) {
        player->mapChangePending = true;
        player->ShowMapOnLoad.SetFirstBool(false);
    }
    if (!TryLevelStory(false)) {
        PostMessage(kGameHudOut, TweenSeconds());
    }
    PostMessage(kGameLevelEnd, TweenSeconds());
}

// Like LevelCompleted but clears the pending map change and doesn't set completed, so it may run
// again; after completion it does nothing.
void GameScreen::LevelLeft() {
    if (completed) {
        return;
    }
    if (State* player = CurrentPlayer()) {
        player->mapChangePending = false;
        player->ShowMapOnLoad.SetFirstBool(false);
    }
    if (!TryLevelStory(false)) {
        PostMessage(kGameHudOut, TweenSeconds());
    }
    PostMessage(kGameLevelEnd, TweenSeconds());
}

// Sets the current level to LevelCount − 1, at least 0, so 12 levels give 11. It stows the active
// item, saves, and starts a 2 s transition carrying kGameCredits, leaving completed unset.
void GameScreen::GameCompleted() {
    if (completed) {
        return;
    }
    LogFormat("Level %s: the game is completed", levelName.CStr());
    if (State* player = CurrentPlayer()) {
        player->mapChangePending = false;
        player->ShowMapOnLoad.SetFirstBool(false);
        player->CurrentLevel.SetFirstInt(std::max(0, GlobalInt("LevelCount", 0, 1) - 1));
        player->StowActiveItem();
        SaveStateFile();
    }
    GetUI().services.StartTransition(1, 2.0f, kGameCredits);
}

// A story plays only with dialogue enabled, not yet shown for that kind and wanted by the level
// options. shown is set before the file check, so a missing story file isn't tried again. Returns
// true only when a story is told.
bool GameScreen::TryLevelStory(bool intro) {
    bool& shown = intro ? introShown : outroShown;
    const bool dialogue = ::options && ::options->FindProperty("EnableDialogue") &&
                          ::options->FindProperty("EnableDialogue")->FirstBool();
    if (!dialogue || shown || !LevelStoryWanted(intro)) {
        return false;
    }
    shown = true;
    const String story = FormatOneString(
        GlobalText(intro ? "Path_LevelIntroStory" : "Path_LevelOutroStory", "").CStr(), levelName.CStr());
    const String file = FormatOneString(GlobalText("DialogueTextPath", "").CStr(), story.CStr());
    if (!Exists(file.CStr())) {
        return false;
    }
    // An outro brings the HUD back afterwards; an intro leaves it to the level.
    TellStory(story.CStr(), true, !intro);
    return true;
}

// When a HUD hide animation runs, the story opens after its duration, otherwise at once. With a
// 0.4 s hide and tween 0.5, the story opens at 0.4 s and the HUD returns at 0.9 s.
void GameScreen::TellStory(const char* story, bool hideHud, bool restoreHud) {
    float hudOut = 0.0f;
    if (hideHud) {
        PlayHudAnimation(false, &hudOut, false);
    }
    pendingStory = story ? story : "";
    if (hudOut > 0.0f) {
        PostMessage(kGameShowStory, hudOut);
    } else {
        Message(kGameShowStory, nullptr);
    }
    if (restoreHud) {
        PostMessage(kGameHudIn, TweenSeconds() + hudOut);
    }
}

// Plays the give-journal anim in a loaded scene that is handed to the UI as an overlay; the
// journal group appears once the anim's length has passed. Without the scene or the anim, the
// group simply fades in.
void GameScreen::GiveJournal() {
    const String scenePath = GlobalText("Path_GiveJournalScene", "");
    const String animPath = GlobalText("Path_GiveJournalAnim", "");
    std::unique_ptr<Scene> gift = scenePath.Empty() ? nullptr : LoadScene(scenePath.CStr());
    Anim* anim = animPath.Empty() ? nullptr : Resources::FindAnim(animPath.CStr());
    float length = 0.0f;
    if (gift && anim && PlayAnim(gift.get(), anim, "give_journal", false, &length)) {
        gift->Name.SetFirstString("give_journal");
        GetUI().AddOverlay(gift.release(), animPath.CStr());
        PostMessage(kGameJournalGiven, length);
        GetUI().services.StartTransition(1, 0.5f, -1);
        return;
    }
    FadeIn(this, journalGroup.Get(0), kQuickFade);
}
