// The level function table: what a level script may call (besides the
// global functions every script has, PlayMovie and ShowStory among them). Every function
// reads its arguments into plain values first. A wrong argument count logs
// one line naming the function and does nothing (a getter returns nothing;
// see CountedFunctions.h); a name that names nothing or a property of the
// wrong kind makes it do nothing (with one log line where an author would
// want to know).
#include "play/QuestScreen.h"

#include "anim/Anim.h"
#include "anim/AnimControl.h"
#include "anim/Emitter.h"
#include "anim/SceneAnims.h"
#include "audio/Audio.h"
#include "audio/Sound.h"
#include "core/FrameTime.h"
#include "core/Log.h"
#include "core/NumberConversion.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "data/Profiles.h"
#include "data/State.h"
#include "io/Resources.h"
#include "play/Flashlight.h"
#include "play/GoalTexts.h"
#include "play/ItemDatabase.h"
#include "play/LevelScenes.h"
#include "puzzles/PuzzleFunctions.h"
#include "script/GlobalScriptFunctions.h"
#include "play/CountedFunctions.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHooks.h"
#include "ui/Button.h"
#include "ui/ConsoleCommands.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Maps the calling script state to the quest screen that owns it. A null result, for a state that
// belongs to no quest screen, is why nearly every function below tests it first.
QuestScreen* Quest(ScriptArgs& args) {
    return QuestScreen::ForScript(args.State());
}

// Looks the name up in the level scene. It gives null when the screen has no scene yet or the
// argument was not text, so callers can pass args.Text results unchecked.
Element* Named(QuestScreen& quest, const char* name) {
    Scene* level = quest.LevelScene();
    return level && name ? level->FindElement(name) : nullptr;
}

// ObjectCast gives null for an element that is not a widget, so the show, hide and visibility
// functions treat such an element as missing.
Widget* NamedWidget(QuestScreen& quest, const char* name) {
    return ObjectCast<Widget>(Named(quest, name));
}

// Logs the function, the level and the name, and prints "(nil)" when the argument was not text.
void NotFound(QuestScreen& quest, const char* function, const char* name) {
    LogFormat("%s: level %s has no element \"%s\"", function, quest.LevelName().CStr(), name ? name : "(nil)");
}

// Resolves a sound by filling the pattern of the named global setting (or the fallback) with the
// name. A missing sound is logged with the full path that was tried, and null is returned.
Sound* NamedSound(const char* name, const char* directorySetting, const char* fallback) {
    if (!name) {
        return nullptr;
    }
    const String path = FormatLevelPath(GlobalText(directorySetting, fallback).CStr(), name);
    Sound* sound = Resources::FindSound(path.CStr());
    if (!sound) {
        LogFormat("Level script: no sound %s", path.CStr());
    }
    return sound;
}

// ---- level and objects ----

void TestQuestFunction(ScriptArgs& args) {
    // With arguments it returns false without touching the console. With none it prints through
    // the host's console callback, when one is set, and returns true.
    if (args.Count() != 0) {
        args.ReturnBool(false);
        return;
    }
    ScriptHost& host = GetScriptHost();
    if (host.showOnConsole) {
        host.showOnConsole("Garbage quest hook!");
    }
    args.ReturnBool(true);
}

void SetGameMode(ScriptArgs& args) {
    double mode = 0;
    // The mode changes only for a numeric argument, and the goals are refreshed at once so they
    // follow the new mode.
    if (QuestScreen* q = Quest(args); q && args.Count() == 1 && args.Number(1, mode)) {
        q->gameMode = SaturatedInt(mode);
        q->RefreshGoals();
    }
}

void SetRootLevel(ScriptArgs& args) {
    // The root level belongs to the level scenes, not to this screen. When it is set, LevelAnim
    // and UpdateJournal use it in place of the level's own name.
    if (args.Count() == 1 && args.Text(1)) {
        GetLevelScenes().SetRootLevel(args.Text(1));
    }
}

void Find(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // Passes null to ReturnElement when there is no quest screen, the count is wrong or the scene
    // has no such element.
    Element* element = q && args.Count() == 1 ? Named(*q, args.Text(1)) : nullptr;
    args.ReturnElement(element);
}

// Type is a template constant, so each registered setter handles one kind. The property must exist
// and have exactly that type, otherwise nothing happens and nothing is logged. Value index 0 is
// written. Int and float need a number argument and string needs text; kVarString falls to the
// default branch.
template <int32_t Type> void SetProperty(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() != 3) {
        return;
    }
    Element* element = Named(*q, args.Text(1));
    Var* var = element && args.Text(2) ? element->FindProperty(args.Text(2)) : nullptr;
    if (!var || var->GetType() != Type) {
        return;
    }
    double number = 0;
    switch (Type) {
    case kVarBool:
        var->SetBool(0, args.Bool(3));
        break;
    case kVarInt:
        if (args.Number(3, number)) {
            var->SetInt(0, SaturatedInt(number));
        }
        break;
    case kVarFloat:
        if (args.Number(3, number)) {
            var->SetFloat(0, float(number));
        }
        break;
    default:
        if (const char* text = args.Text(3)) {
            var->SetString(0, text);
        }
        break;
    }
}

// False when there is no quest screen, no such element, or the element is not a widget.
void IsVisible(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    Widget* widget = q && args.Count() == 1 ? NamedWidget(*q, args.Text(1)) : nullptr;
    args.ReturnBool(widget && widget->IsVisible(true));
}

template <bool Show> void ShowOrHide(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() < 1 || args.Count() > 2) {
        return;
    }
    Widget* widget = NamedWidget(*q, args.Text(1));
    if (!widget) {
        NotFound(*q, Show ? "ShowObject" : "HideObject", args.Text(1));
        return;
    }
    // With one argument the change fades. A second argument chooses, and false makes FadeWidget
    // apply the change at once.
    const bool fade = args.Count() < 2 || args.Bool(2);
    // Read before FadeWidget so it reflects the state the call starts from. A show on a shown
    // widget, or a hide on a hidden one, therefore sets no input block.
    const bool changes = IsShownAndNotFading(q, widget) != Show;
    q->FadeWidget(Show, widget, !fade);
    // The fade blocks input while it runs, so the player cannot click what
    // is still half there.
    if (fade && changes) {
        // The block is keyed by the widget's name, the same name EnableInputBlocking can exempt,
        // and lasts one tween.
        q->BlockInputFor(args.Text(1), GameScreen::TweenSeconds());
    }
}

void CreateTreasures(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 0) {
        q->CreateTreasures();
    }
}

void AreAllTreasuresFound(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // False without a quest screen, so a script outside a quest never sees all treasures found.
    args.ReturnBool(q && !q->HasUnfoundTreasures());
}

// Kind is fixed per registered name (CreateBoolParameter and the rest). The result of
// LevelScript::CreateParameter is dropped, so a taken name or a full state passes silently here.
template <LevelScript::Kind Kind> void CreateParameter(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1 && args.Text(1)) {
        q->script.CreateParameter(args.Text(1), Kind);
    }
}

void EnableInputBlocking(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() != 2 || !args.Text(1)) {
        return;
    }
    // nonBlocking holds the names whose input blocks are waived. EnableInputBlocking(name, false)
    // adds the name and EnableInputBlocking(name, true) removes it.
    auto& list = q->nonBlocking;
    const String name(args.Text(1));
    // Erasing first keeps each name in the list at most once, however often a script calls this
    // with false.
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    if (!args.Bool(2)) {
        list.push_back(name);
    }
}

// ---- inventory and hand ----

State* Player() {
    // Callers test the result for null before each use.
    return CurrentPlayer();
}

// A nil name is never an item.
bool IsItem(const char* name) {
    return name && GetItemDatabase().Has(name);
}

void GiveItemFunction(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (q && args.Count() == 1 && args.Text(1)) {
        // The item is handed over at the cursor's position in the scene.
        q->GiveItem(args.Text(1), Button::CursorInScene());
    }
}

void GiveInventoryItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // Unlike RequireItem, this adds the name without consulting the item database or the current
    // inventory, then refreshes the inventory display.
    if (q && Player() && args.Count() == 1 && args.Text(1)) {
        Player()->AddToInventory(args.Text(1));
        q->RefreshInventory();
    }
}

void RequireItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    const char* item = args.Count() == 1 ? args.Text(1) : nullptr;
    // Adds only a database item the player lacks, so repeated calls add at most one copy.
    if (q && Player() && IsItem(item) && !Player()->HasItem(item)) {
        Player()->AddToInventory(item);
        q->RefreshInventory();
    }
}

void ClearInventoryItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (q && Player() && args.Count() == 1 && args.Text(1)) {
        Player()->RemoveInventoryItemAt(Player()->FindInventoryItem(args.Text(1)));
        q->RefreshInventory();
    }
}

void ReplaceInventoryItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || !Player() || args.Count() != 2 || !args.Text(1) || !args.Text(2)) {
        return;
    }
    // Replaces in place so the item keeps its slot. A name not in the inventory gives a negative
    // slot and changes nothing.
    const int32_t slot = Player()->FindInventoryItem(args.Text(1));
    if (slot >= 0) {
        Player()->Inventory.SetString(slot, args.Text(2));
        q->RefreshInventory();
    }
}

void HasInventoryItem(ScriptArgs& args) {
    // False without a player, with a wrong count, or with a non-text argument.
    args.ReturnBool(Player() && args.Count() == 1 && args.Text(1) && Player()->HasItem(args.Text(1)));
}

void SetActiveItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    const char* item = args.Count() == 1 ? args.Text(1) : nullptr;
    // Only a name in the item database can be put in hand; anything else is ignored without a log
    // line.
    if (!q || !Player() || !IsItem(item)) {
        return;
    }
    Player()->ActiveItem.SetFirstString(item);
    q->RefreshHandIcon();
    // After the hand icon is refreshed, the script hook named after the item is called; for
    // example "lamp" calls "lamp_OnEquip". Its result is not used.
    CallHookForBool((std::string(item) + "_OnEquip").c_str(), q->script.state);
}

void GetActiveItem(ScriptArgs& args) {
    // Returns an empty string when there is no player.
    args.ReturnString(Player() ? Player()->ActiveItem.FirstString().CStr() : "");
}

void HasActiveItem(ScriptArgs& args) {
    args.ReturnBool(Player() && Player()->HasActiveItem());
}

void ClearActiveItem(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && Player()) {
        // Emptying the first string is how the hand is cleared; ExpendActiveItem does the same.
        Player()->ActiveItem.SetFirstString("");
        q->RefreshHandIcon();
    }
}

void ExpendActiveItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || !Player() || !Player()->HasActiveItem()) {
        return;
    }
    // The hand icon's sprite is sent on a flight from the cursor lasting the global "Tween"
    // seconds (0.5 when unset), and then the hand is cleared. Without an icon sprite, the item is
    // cleared with no flight.
    if (Bitmap* hand = q->activeItemIcon.Get(0); hand && hand->GetSprite()) {
        const Vec2 at = Button::CursorInScene();
        q->StartFlight(hand->GetSprite(), Vec3{at.x, at.y, 0.0f}, Vec3{at.x, at.y, 0.0f},
                       GlobalFloat("Tween", 0, 0.5f), true);
    }
    Player()->ActiveItem.SetFirstString("");
    q->RefreshHandIcon();
}

void MoveActiveItemToInventory(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->ReturnActiveItem();
    }
}

// Does nothing with any arguments. The names registered to it resolve for scripts but have no
// effect.
void NoEffect(ScriptArgs&) {}

// ---- sound and music ----

void PlaySoundFunction(ScriptArgs& args) {
    // The second and third arguments default to 1.0 and go unchanged to Play as its two floats. A
    // missing sound, or one without an implementation, plays nothing.
    if (args.Count() < 1 || args.Count() > 3) {
        return;
    }
    if (Sound* sound = NamedSound(args.Text(1), "SoundDirectory", "audio/%s.ogg"); sound && sound->Implementation()) {
        sound->Implementation()->Play(false, float(args.NumberOr(2, 1.0)), float(args.NumberOr(3, 1.0)));
    }
}

void PlayItemSound(ScriptArgs& args) {
    if (args.Count() != 1 || !args.Text(1)) {
        return;
    }
    // The item database picks the sound, so no path is built here.
    if (Sound* sound = GetItemDatabase().SoundOf(args.Text(1)); sound && sound->Implementation()) {
        sound->Implementation()->Play(false, 1.0f, 1.0f);
    }
}

void VarySound(ScriptArgs& args) {
    if (args.Count() < 1 || args.Count() > 3) {
        return;
    }
    // The variation defaults to 0.2, and the third argument takes the place that PlaySound gives
    // its second.
    const float variation = float(args.NumberOr(2, 0.2));
    if (Sound* sound = NamedSound(args.Text(1), "SoundDirectory", "audio/%s.ogg"); sound && sound->Implementation()) {
        // The second float is 1 plus a random offset within plus or minus the variation. With the
        // default, each call gives a value between 0.8 and 1.2.
        sound->Implementation()->Play(false, float(args.NumberOr(3, 1.0)),
                                      1.0f + Random(-variation, variation));
    }
}

void LoopSound(ScriptArgs& args) {
    if (args.Count() != 1) {
        return;
    }
    if (Sound* sound = NamedSound(args.Text(1), "SoundDirectory", "audio/%s.ogg"); sound && sound->Implementation()) {
        // Passes true where the other sound functions pass false.
        sound->Implementation()->Play(true, 1.0f, 1.0f);
    }
}

void StopSound(ScriptArgs& args) {
    if (args.Count() != 1) {
        return;
    }
    if (Sound* sound = NamedSound(args.Text(1), "SoundDirectory", "audio/%s.ogg"); sound && sound->Implementation()) {
        sound->Implementation()->Stop(Audio::kNoSource);
    }
}

void SetSoundVolume(ScriptArgs& args) {
    double volume = 1.0;
    // Both arguments are required, and the second must be a number. The volume is passed as given,
    // without clamping.
    if (args.Count() != 2 || !args.Number(2, volume)) {
        return;
    }
    if (Sound* sound = NamedSound(args.Text(1), "SoundDirectory", "audio/%s.ogg"); sound && sound->Implementation()) {
        sound->Implementation()->SetVolume(float(volume), Audio::kNoSource);
    }
}

void PlayMusic(ScriptArgs& args) {
    if (args.Count() == 1 && args.Text(1)) {
        // Music paths use the "MusicDirectory" pattern the same way sounds use "SoundDirectory",
        // and the UI services do the playing.
        const String path = FormatLevelPath(GlobalText("MusicDirectory", "music/%s.ogg").CStr(), args.Text(1));
        GetUI().services.PlayMusicByName(path.CStr());
    }
}

void StopMusic(ScriptArgs& args) {
    if (args.Count() <= 1) {
        // The optional argument, 0.5 when omitted, is the single float that StopMusic receives.
        GetUI().services.StopMusic(float(args.NumberOr(1, 0.5)));
    }
}

// ---- messages, stories, animation ----

void ShowMessage(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (q && (args.Count() == 1 || args.Count() == 2) && args.Text(1)) {
        // Takes one or two arguments. The second, 0.0 when absent, goes to ShowGuideMessage as its
        // float.
        q->ShowGuideMessage(args.Text(1), float(args.NumberOr(2, 0.0)));
    }
}

void ShowGenericFailMessage(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() <= 1) {
        // With no argument, the fail message is shown with null text. With one argument, the text
        // is passed to ShowGadgetFailMessage instead.
        if (args.Count() == 0) {
            q->ShowFailMessage(nullptr);
        } else {
            q->ShowGadgetFailMessage(args.Text(1));
        }
    }
}

void SetGoalMessage(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1 && args.Text(1)) {
        q->SetGoalMessage(args.Text(1));
    }
}

// First tries the name as a resource, then the "Path_LevelAnims" pattern filled with the root
// level (or this level when no root is set) and the name. path is left at the last form tried, and
// that string is the key passed to PlayAnim and FindAnimControl. This way Animate and
// StopAnimation turn the same name into the same key.
Anim* LevelAnim(QuestScreen& quest, const char* name, String& path) {
    path = name;
    if (Anim* anim = Resources::FindAnim(name)) {
        return anim;
    }
    const String root = GetLevelScenes().RootLevel().Empty() ? quest.LevelName() : GetLevelScenes().RootLevel();
    path = FillPattern(GlobalText("Path_LevelAnims", "levels/%s/%s.anim").CStr(), {root.CStr(), name});
    return Resources::FindAnim(path.CStr());
}

void Animate(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() < 1 || args.Count() > 3 || !args.Text(1) || !q->LevelScene()) {
        return;
    }
    String path;
    Anim* anim = LevelAnim(*q, args.Text(1), path);
    if (!anim) {
        LogFormat("Level %s: Animate: no animation %s", q->LevelName().CStr(), args.Text(1));
        return;
    }
    // Animate(name[, loop[, block]]): a loop never blocks input and leaves a
    // running block alone, or an idle loop would free the player in the
    // middle of a one-shot; a one-shot blocks while it plays unless asked not
    // to (block false) or its name is exempted (EnableInputBlocking).
    const bool loop = args.Bool(2);
    // Animate("door") blocks for the animation's duration. Animate("door", true) loops without
    // blocking. Animate("door", false, false) plays once without blocking.
    const bool block = !loop && (args.Count() < 3 || args.Bool(3));
    float duration = 0.0f;
    // PlayAnim fills duration, and the block lasts that long.
    PlayAnim(q->LevelScene(), anim, path.CStr(), loop, &duration);
    if (block) {
        q->BlockInputFor(args.Text(1), duration);
    }
}

void StopAnimation(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() != 1 || !args.Text(1) || !q->LevelScene()) {
        return;
    }
    String path;
    // Only the path is wanted here; the returned animation is unused, but resolving it builds the
    // same key Animate used.
    LevelAnim(*q, args.Text(1), path);
    // A control that stops playing is removed by the scene's next update.
    if (AnimControl* control = FindAnimControl(q->LevelScene(), path.CStr())) {
        control->playing = false;
    }
}

void GetRainbowColor(ScriptArgs& args) {
    // Six hues around a wheel (red, yellow, green, cyan, blue, magenta), each an RGB triple in 0
    // to 1.
    static const float kWheel[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    double t = 0;
    if (!args.Number(1, t)) {
        // A non-number argument yields white, as three ones.
        args.ReturnNumber(1);
        args.ReturnNumber(1);
        args.ReturnNumber(1);
        return;
    }
    // One unit of t is one full turn of the wheel. For t = 0.25, scaled is 1.5, so i = 1 (yellow),
    // j = 2 (green), f = 0.5, and the result is (0.5, 1, 0).
    const double scaled = 6.0 * t;
    const double whole = std::floor(scaled);
    const double f = scaled - whole;
    // Adding 6 before the second modulo keeps i in 0..5 for negative t. For t = -0.1, whole is -1,
    // so i = 5 (magenta), j = 0 (red), f = 0.4, and the result is (1, 0, 0.6).
    const int i = ((SaturatedInt(whole) % 6) + 6) % 6;
    const int j = (i + 1) % 6;
    for (int c = 0; c < 3; ++c) {
        args.ReturnNumber(kWheel[i][c] + (kWheel[j][c] - kWheel[i][c]) * f);
    }
}

void CombineBurst(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (q && args.Count() == 1) {
        if (Widget* widget = NamedWidget(*q, args.Text(1))) {
            // A missing widget sends no message and logs nothing.
            q->Message(QuestScreen::kCombineBurst, widget);
        }
    }
}

// ShakeCamera([seconds, magnitude]): the settings' shake without arguments.
void ShakeCameraFunction(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q) {
        return;
    }
    // A lone argument is logged and refused. The settings' shake is used for zero arguments, or
    // when either of two arguments is not a number.
    if (args.Count() == 1) {
        LogLine("ShakeCamera: wrong argument count 1 (takes 0 or 2)");
        return;
    }
    double seconds = 0.0;
    double magnitude = 0.0;
    if (args.Number(1, seconds) && args.Number(2, magnitude)) {
        q->ShakeCamera(float(seconds), float(magnitude));
    } else {
        q->ShakeCamera();
    }
}

void EnableCameraShake(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1) {
        q->cameraShakeEnabled = args.Bool(1);
    }
}

// ---- flashlight and bosses ----

void ShowFlashlight(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->Message(kGameFlashlightOn, nullptr);
    }
}

void HideFlashlight(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->Message(kGameFlashlightOff, nullptr);
    }
}

void IsFlashlightVisible(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // True when LevelFlashlight(false) returns a flashlight. LockFlashlightPosition uses the same
    // lookup and does nothing without one.
    args.ReturnBool(q && q->LevelFlashlight(false));
}

void LockFlashlightPosition(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        if (Flashlight* light = q->LevelFlashlight(false)) {
            // Only the first value of lockPos is set, and nothing in these functions clears it
            // again.
            light->lockPos.SetFirstBool(true);
        }
    }
}

void IsBossActive(ScriptArgs& args) {
    args.ReturnBool(false); // no boss class in this build: none can be visible
}

// ---- HUD, penalties, flow ----

template <bool Show> void HudInOut(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        // ShowHud and HideHud differ only in Show; both pass false as the second argument.
        q->ShowHudAnimation(Show, false);
    }
}

void EnableHud(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1) {
        q->hudEnabled = args.Bool(1);
    }
}

void ImposePenalty(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        // The argument is added and the sum is clamped to 0..1: a penalty of 0.8 plus 0.5 becomes
        // 1.0, and a negative argument lowers it, never below 0. Without a number, the argument
        // counts as 0.
        q->penalty = std::clamp(q->penalty + float(args.NumberOr(1, 0.0)), 0.0f, 1.0f);
    }
}

void EnablePenaltyDecay(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1) {
        q->penaltyDecay = args.Bool(1);
    }
}

void EnableMisclickPenalty(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1) {
        q->misclickPenalty = args.Bool(1);
    }
}

void AdvanceLevel(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->AdvanceLevel();
    }
}

void CompleteLevel(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() <= 1) {
        // The optional number, 0.0 when absent, is handed to CompleteLevel.
        q->CompleteLevel(float(args.NumberOr(1, 0.0)));
    }
}

void CompleteGame(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->CompleteGame();
    }
}

void ShowRootLevel(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->Message(kGameShowRootLevel, nullptr);
    }
}

void ShowLevel(ScriptArgs& args) {
    if (args.Count() == 1 && args.Text(1)) {
        // Works without a quest screen, since ShowLevelScreen takes only the level's name.
        ShowLevelScreen(args.Text(1));
    }
}

void MoveToSecondWorld(ScriptArgs& args) {
    if (Player() && args.Count() == 0) {
        // Sets the player's current level value and clears the pending map change; no quest screen
        // is needed.
        Player()->CurrentLevel.SetFirstInt(2);
        Player()->mapChangePending = false;
    }
}

void GiveJournalFunction(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->GiveJournal();
    }
}

void UpdateJournal(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    const char* text = args.Count() == 1 ? args.Text(1) : nullptr;
    if (!q || !text || !Player()) {
        return;
    }
    const std::string entry(text);
    // The text splits at its first dot into a group and an entry. "forest.key" adds "key" under
    // "forest", and "forest.key.old" adds "key.old" under "forest". Text without a dot goes under
    // the root level, or under this level when no root is set.
    const size_t dot = entry.find('.');
    const String root = GetLevelScenes().RootLevel().Empty() ? q->LevelName() : GetLevelScenes().RootLevel();
    if (dot == std::string::npos) {
        Player()->AddJournalElement(text, root.CStr());
    } else {
        Player()->AddJournalElement(entry.substr(dot + 1).c_str(), entry.substr(0, dot).c_str());
    }
    // The journal emitter bursts after each entry is added, if the screen has one.
    if (Emitter* burst = q->journalEmitter.Get(0)) {
        burst->SpawnBurst();
    }
}

void DisableDisc(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args)) {
        q->disableDisc = true;
    }
}

void ResetOrbCount(ScriptArgs& args) {
    if (Player() && args.Count() == 0) {
        Player()->StartOrbs();
    }
}

void RemoteCall(ScriptArgs& args) {
    if (args.Count() != 2 || !args.Text(1) || !args.Text(2)) {
        return;
    }
    // Finds another level by name. If no level has that name, or the level is not a quest screen,
    // nothing happens. The code runs in that level's own script state, where Run logs any error.
    auto* level = ObjectCast<QuestScreen>(GetLevelScenes().FindLevel(args.Text(1)));
    if (level) {
        level->script.Run(args.Text(2));
    }
}

} // namespace

// Registers each level function under its script name, with the least and most argument counts
// that RegisterCounted checks. The functions check counts again themselves. Puzzle functions are
// registered midway and gadget functions last.
void RegisterQuestFunctions(ScriptState& state) {
    RegisterCounted<"TestQuestFunction", 0, 0, TestQuestFunction>(state);
    RegisterCounted<"SetGameMode", 1, 1, SetGameMode>(state);
    RegisterCounted<"SetRootLevel", 1, 1, SetRootLevel>(state);
    RegisterCounted<"Find", 1, 1, Find>(state);
    RegisterCounted<"SetBool", 3, 3, SetProperty<kVarBool>>(state);
    RegisterCounted<"SetInt", 3, 3, SetProperty<kVarInt>>(state);
    RegisterCounted<"SetFloat", 3, 3, SetProperty<kVarFloat>>(state);
    RegisterCounted<"SetString", 3, 3, SetProperty<kVarString>>(state);
    RegisterCounted<"IsVisible", 1, 1, IsVisible>(state);
    RegisterCounted<"ShowObject", 1, 2, ShowOrHide<true>>(state);
    RegisterCounted<"HideObject", 1, 2, ShowOrHide<false>>(state);
    RegisterCounted<"CreateTreasures", 0, 0, CreateTreasures>(state);
    RegisterCounted<"AreAllTreasuresFound", 0, 0, AreAllTreasuresFound>(state);
    RegisterCounted<"ExpendActiveItem", 0, 0, ExpendActiveItem>(state);
    RegisterCounted<"RequireItem", 1, 1, RequireItem>(state);
    RegisterCounted<"CreateBoolParameter", 1, 1, CreateParameter<LevelScript::kBool>>(state);
    RegisterCounted<"CreateIntParameter", 1, 1, CreateParameter<LevelScript::kInt>>(state);
    RegisterCounted<"CreateFloatParameter", 1, 1, CreateParameter<LevelScript::kFloat>>(state);
    RegisterCounted<"CreateStringParameter", 1, 1, CreateParameter<LevelScript::kString>>(state);
    RegisterCounted<"GiveItem", 1, 1, GiveItemFunction>(state);
    RegisterCounted<"GiveInventoryItem", 1, 1, GiveInventoryItem>(state);
    RegisterCounted<"ClearInventoryItem", 1, 1, ClearInventoryItem>(state);
    RegisterCounted<"ReplaceInventoryItem", 2, 2, ReplaceInventoryItem>(state);
    RegisterCounted<"HasInventoryItem", 1, 1, HasInventoryItem>(state);
    RegisterCounted<"SetActiveItem", 1, 1, SetActiveItem>(state);
    RegisterCounted<"GetActiveItem", 0, 0, GetActiveItem>(state);
    RegisterCounted<"HasActiveItem", 0, 0, HasActiveItem>(state);
    RegisterCounted<"ClearActiveItem", 0, 0, ClearActiveItem>(state);
    RegisterCounted<"MoveActiveItemToInventory", 0, 0, MoveActiveItemToInventory>(state);
    // These names accept any arguments and do nothing.
    for (const char* name : {"GetInventoryItem", "SetInventoryItem", "AddInventoryItem", "ExchangeActiveItem"}) {
        RegisterArgsFunction<NoEffect>(name, state);
    }
    RegisterCounted<"PlaySound", 1, 3, PlaySoundFunction>(state);
    RegisterCounted<"PlayItemSound", 1, 1, PlayItemSound>(state);
    RegisterCounted<"VarySound", 1, 3, VarySound>(state);
    RegisterCounted<"LoopSound", 1, 1, LoopSound>(state);
    RegisterCounted<"StopSound", 1, 1, StopSound>(state);
    RegisterCounted<"SetSoundVolume", 2, 2, SetSoundVolume>(state);
    RegisterCounted<"PlayMusic", 1, 1, PlayMusic>(state);
    RegisterCounted<"StopMusic", 0, 1, StopMusic>(state);
    RegisterCounted<"ShowMessage", 1, 2, ShowMessage>(state);
    RegisterCounted<"ShowGenericFailMessage", 0, 1, ShowGenericFailMessage>(state);
    RegisterCounted<"SetGoalMessage", 1, 1, SetGoalMessage>(state);
    RegisterCounted<"ShowFlashlight", 0, 0, ShowFlashlight>(state);
    RegisterCounted<"HideFlashlight", 0, 0, HideFlashlight>(state);
    RegisterCounted<"IsFlashlightVisible", 0, 0, IsFlashlightVisible>(state);
    RegisterCounted<"LockFlashlightPosition", 0, 0, LockFlashlightPosition>(state);
    RegisterCounted<"GetRainbowColor", 1, 1, GetRainbowColor>(state);
    RegisterCounted<"Animate", 1, 3, Animate>(state);
    RegisterCounted<"StopAnimation", 1, 1, StopAnimation>(state);
    RegisterCounted<"ImposePenalty", 1, 1, ImposePenalty>(state);
    RegisterCounted<"EnablePenaltyDecay", 1, 1, EnablePenaltyDecay>(state);
    RegisterCounted<"EnableMisclickPenalty", 1, 1, EnableMisclickPenalty>(state);
    RegisterCounted<"EnableInputBlocking", 2, 2, EnableInputBlocking>(state);
    // Like the names above, the boss poses do nothing, and IsBossActive answers false.
    RegisterArgsFunction<NoEffect>("BossIdle", state);
    RegisterArgsFunction<NoEffect>("BossPose", state);
    RegisterCounted<"IsBossActive", 0, 1, IsBossActive>(state);
    RegisterCounted<"ShakeCamera", 0, 2, ShakeCameraFunction>(state);
    RegisterCounted<"EnableCameraShake", 1, 1, EnableCameraShake>(state);
    RegisterCounted<"CombineBurst", 1, 1, CombineBurst>(state);
    RegisterCounted<"AdvanceLevel", 0, 0, AdvanceLevel>(state);
    RegisterCounted<"CompleteLevel", 0, 1, CompleteLevel>(state);
    RegisterCounted<"ShowRootLevel", 0, 0, ShowRootLevel>(state);
    RegisterCounted<"CompleteGame", 0, 0, CompleteGame>(state);
    RegisterCounted<"ShowLevel", 1, 1, ShowLevel>(state);
    RegisterPuzzleFunctions(state);
    RegisterCounted<"ShowHud", 0, 0, HudInOut<true>>(state);
    RegisterCounted<"HideHud", 0, 0, HudInOut<false>>(state);
    RegisterCounted<"EnableHud", 1, 1, EnableHud>(state);
    RegisterCounted<"MoveToEmberlow", 0, 0, MoveToSecondWorld>(state);
    RegisterCounted<"GiveJournal", 0, 0, GiveJournalFunction>(state);
    RegisterCounted<"UpdateJournal", 1, 1, UpdateJournal>(state);
    RegisterCounted<"DisableDisc", 0, 0, DisableDisc>(state);
    RegisterCounted<"ResetOrbCount", 0, 0, ResetOrbCount>(state);
    RegisterCounted<"RemoteCall", 2, 2, RemoteCall>(state);
    RegisterGadgetFunctions(state);
}
