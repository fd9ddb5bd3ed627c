/*
 * Runs one hidden-object level screen: it loads the level with its script, steps the per-frame
 * rules, routes clicks, tracks the treasure search and goal texts, gives hints, handles delayed
 * messages and draws item flights over the scene. LoadLevel must succeed first, because later code
 * reads options without a check. Each frame, Update runs StepRules only while this screen is on
 * top. A press goes through MouseButton, which tries Click on each doodad under the cursor, front
 * first, then gadget failures, the scene, and finally the misclick count. A find queues delayed
 * messages that Message later turns into an animation, a goal refresh and the all-found check.
 */
#include "play/QuestScreen.h"

#include "anim/Anim.h"
#include "anim/Emitter.h"
#include "anim/SceneAnims.h"
#include "audio/Sound.h"
#include "core/FrameTime.h"
#include "core/Instance.h"
#include "core/Log.h"
#include "core/Redraw.h"
#include "core/Scene.h"
#include "data/Options.h"
#include "data/Profiles.h"
#include "data/State.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "menus/StoryScreen.h"
#include "play/Doodad.h"
#include "play/GoalTexts.h"
#include "play/ItemDatabase.h"
#include "play/LevelScenes.h"
#include "puzzles/Puzzle.h"
#include "render/BlendMode.h"
#include "render/RenderState.h"
#include "render/Sprite.h"
#include "script/DeferredCalls.h"
#include "script/ScriptHooks.h"
#include "ui/Button.h"
#include "ui/ConsoleCommands.h"
#include "ui/Cursor.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// Flag passed with a posted message. HasBlockingMessage treats any pending message with a set flag
// as blocking, except for the kinds it lists.
constexpr uint8_t kBlocking = 1;
// After a find: the animation at 1 s, the goal refresh at 2 s and the all-found check at 3 s, so
// the check comes after the refresh. The hint glow follows 2.5 s after 20 sparkles.
constexpr float kFindAnimationDelay = 1.0f;
constexpr float kRefreshGoalDelay = 2.0f;
constexpr float kAllFoundDelay = 3.0f;
constexpr float kHintRevealDelay = 2.5f;
constexpr int32_t kHintSparkles = 20;

// A function-local static, so the list exists before any screen is built. The constructor adds
// each screen and the destructor removes it.
std::vector<QuestScreen*>& LiveQuests() {
    static std::vector<QuestScreen*> quests;
    return quests;
}

// Reads the widget's x and y from translation entries 12 and 13 of its world matrix; WorldMatrix
// is called through a const_cast.
Vec3 WidgetPoint(const Widget& widget) {
    const Matrix4& world = const_cast<Widget&>(widget).WorldMatrix();
    return Vec3{world.m[12], world.m[13], 0.0f};
}

// Treasures are grouped by the first fancyName string, compared exactly.
bool IsType(const Doodad& doodad, const String& type) {
    return doodad.fancyName.FirstString() == type;
}

} // namespace

// Finds the live screen whose script state has this address, or returns null.
QuestScreen* QuestScreen::ForScript(const ScriptState* state) {
    for (QuestScreen* quest : LiveQuests()) {
        if (&quest->script.state == state) {
            return quest;
        }
    }
    return nullptr;
}

QuestScreen::QuestScreen() {
    Name.SetFirstString("NewQuestScreen");
    LiveQuests().push_back(this);
}

QuestScreen::~QuestScreen() {
    auto& live = LiveQuests();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// ---- loading -----------------------------------------------------------------------

bool QuestScreen::LoadLevel(const char* name) {
    // Refuses a second load on the same screen, and refuses a null or empty name. A failed scene
    // load closes the script again.
    if (LevelScene() || !name || !*name) {
        return false;
    }
    if (!script.Open(name)) {
        return false;
    }
    // The quest functions are registered on the opened state before any level script runs.
    RegisterQuestFunctions(script.state);
    if (!GameScreen::LoadLevel(name)) {
        script.Close();
        return false;
    }
    // Element names are defined before the scripts run, so that a global
    // the script defines is never overwritten by an element's name.
    script.DefineElementNames(*LevelScene());
    if (!script.RunScripts(name)) {
        return false;
    }
    CallHook("Initialize", script.state);
    // Options come from the level scene, else from the screen's defaults, so options is never null
    // after a load; later code uses it unchecked.
    options = FindLevelOptions(*LevelScene());
    if (!options) {
        options = &defaultOptions;
    }
    if (TextBox* guide = guideText.Get(0)) {
        guide->SetText("");
    }
    if (Bitmap* slot = activeItemSlot.Get(0)) {
        slot->Visible.SetFirstBool(false);
    }
    // Counters are reset before the saved progress is read.
    ResetCounters();
    gameMode = options->GetMode();
    LoadLevelProgress();
    ApplyBrightness();
    return true;
}

void QuestScreen::ResetCounters() {
    levelProgress = 0;
    misclicks.Reset();
    penalty = 0.0f;
    energyEarned = 0.0f;
    completionDone = advanceDone = gameDone = false;
    pairFirst = nullptr;
}

void QuestScreen::ApplyBrightness() {
    // The global value is centred on 0.5 and doubled, then added to the level's own. A global 0.75
    // with a level 0.2 gives 0.5 + 0.2 = 0.7, clamped to [-1, 1]. Without options, the global
    // counts as 0.5, which adds nothing.
    const float global = GetOptions() ? GetOptions()->Brightness.FirstFloat() : 0.5f;
    const float value = std::clamp((global - 0.5f) * 2.0f + options->Brightness.FirstFloat(), -1.0f, 1.0f);
    for (auto& entry : LevelScene()->Elements().Entries()) {
        if (Bitmap* bitmap = ObjectCast<Bitmap>(entry.value)) {
            // Each bitmap is resolved before its sprite is asked for. Only the elements present
            // now are adjusted.
            bitmap->Resolve();
            if (Sprite* sprite = bitmap->GetSprite()) {
                sprite->SetBrightness(value);
            }
        }
    }
}

bool QuestScreen::OnReturn(Screen* popped) {
    // Returning from a story screen tells the script which story ended and brings the HUD back in.
    if (auto* story = ObjectCast<StoryScreen>(popped)) {
        CallHookWithText("OnStoryDone", story->StoryName().CStr(), script.state);
        ShowHudAnimation(true, false);
    }
    return GameScreen::OnReturn(popped);
}

bool QuestScreen::OnPuzzleFinished(Element* puzzle) {
    auto* board = ObjectCast<Puzzle>(puzzle);
    // The script receives solved or skipped; an element that is not a puzzle counts as skipped.
    CallHookWithText("OnPuzzleFinish", board && board->IsSolved() ? "solved" : "skipped", script.state);
    return true;
}

bool QuestScreen::OnMovieFinished() {
    CallLevelHook("OnVideoStop");
    return true;
}

bool QuestScreen::CallLevelHook(const char* hook) {
    return CallHook(hook, script.state);
}

// Reads options, so it is valid only after LoadLevel.
bool QuestScreen::LevelStoryWanted(bool intro) {
    return intro ? options->ShowIntro.FirstBool() : options->ShowOutro.FirstBool();
}

// ---- update ------------------------------------------------------------------------

void QuestScreen::Update() {
    // The rules step only while this screen is on top and has a scene, so a menu or story above it
    // pauses hooks, sparkles, flights and misclick decay. The base update always runs.
    if (GetUI().TopScreen() == this && LevelScene()) {
        StepRules(frameTime);
    }
    GameScreen::Update();
}

void QuestScreen::StepRules(float dt) {
    CallFrameHook("Update", script.state);
    misclicks.Decay(dt, InputBlocked());
    StepGadgetSparkles(dt);
    for (Flight& flight : flights) {
        flight.elapsed += dt;
    }
    // Time is added before finished flights are removed, so a flight lasts at most its duration. A
    // redraw is requested while any flights remain.
    flights.erase(std::remove_if(flights.begin(), flights.end(),
                                 [](const Flight& f) { return f.elapsed >= f.duration; }),
                  flights.end());
    if (!flights.empty()) {
        RequestRedraw();
    }
    StepHand(dt);
    // The cursor: a hand over something to use, else the arrow. The answer
    // is kept for the frontmost doodad and asked again only when another
    // one comes under the cursor.
    CollectUnderCursor();
    Doodad* front = underCursor.empty() ? nullptr : underCursor.front();
    if (front != cursorDoodad || hoverStale) {
        cursorDoodad = front;
        hoverStale = false;
        objectShape = HoverObjectCursor();
    }
    cursorShape = objectShape;
    // The exit cursor replaces only the default arrow, and only when no object or treasure is
    // hovered.
    if (cursorShape == kCursorDefault && !hoveredObject && !hoveredTreasure && OverSubLevelExit()) {
        cursorShape = kCursorExit;
    }
    GetUI().SetCursor(cursorShape);
    StepItemNames();
}

void QuestScreen::CollectUnderCursor() {
    underCursor.clear();
    Scene* level = LevelScene();
    // The list stays empty while the HUD scene is hovered, so no level doodad reacts under the
    // HUD.
    if (!level || (scene && scene->Hovered())) {
        return;
    }
    const Vec2 cursor = Button::CursorInScene();
    const std::vector<Widget*>& order = level->BuildDrawList();
    // The draw list is walked from the back, so underCursor starts with the topmost doodad; Click
    // and ShowGadgetFailure rely on that order.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Doodad* doodad = ObjectCast<Doodad>(*it);
        if (!doodad || !doodad->IsVisible(true)) {
            continue;
        }
        bool tweened = false;
        // A doodad that owns the target of any running tween is skipped, so objects in motion
        // cannot be clicked.
        for (const Tween& tween : level->Tweens()) {
            tweened = tweened || (tween.target && tween.target->owner == doodad);
        }
        if (!tweened && doodad->HitTest(cursor)) {
            underCursor.push_back(doodad);
        }
    }
}

bool QuestScreen::HasBlockingMessage() const {
    for (const DelayedMessage& pending : messages) {
        if (!pending.flag) {
            continue;
        }
        // These flagged kinds do not block. Any other pending message with a set flag blocks
        // input.
        if (pending.message == kGameFlashlightSetup || pending.message == kGameHoldInventory ||
            pending.message == kGameReleaseInventory || pending.message == 3042) {
            continue;
        }
        return true;
    }
    return false;
}

void QuestScreen::BlockInputFor(const char* name, float seconds) {
    // Names listed in nonBlocking never block. Otherwise the end of the block only moves later:
    // blocking 2 s at time 10 while already blocked until 13 keeps 13.
    const bool exempted =
        name && std::find(nonBlocking.begin(), nonBlocking.end(), String(name)) != nonBlocking.end();
    if (!exempted && seconds > 0.0f) {
        blockedUntil = std::max(blockedUntil, totalTime + double(seconds));
    }
}

bool QuestScreen::InputBlocked() {
    // Input is blocked while deferred script calls are pending, a blocking message is pending,
    // misclicks are locked out, or the timed block lasts.
    return DeferredCallCount() > 0 || HasBlockingMessage() || misclicks.LockedOut() ||
           totalTime < blockedUntil;
}

// ---- clicks ------------------------------------------------------------------------

bool QuestScreen::MouseButton(int32_t button, bool pressed) {
    // Releases go straight to the base screen and are never blocked.
    if (!pressed) {
        return Screen::MouseButton(button, pressed);
    }
    // A click may change what the gadgets offer: the hover is asked again.
    hoverStale = true;
    // Both flags are reset on each press. SwitchClick may clear failHook, so the failure that
    // follows shows text only.
    clickHandled = false;
    failHook = true;
    // A blocked press is swallowed: it returns true and does not count as a misclick.
    if (InputBlocked()) {
        return true;
    }
    if (Screen::MouseButton(button, pressed)) {
        return true; // the HUD took it
    }
    State* player = CurrentPlayer();
    // Any button but the first only sends a held item back.
    if (button != 0) {
        if (player && player->HasActiveItem()) {
            ReturnActiveItem();
        }
        return true;
    }
    if (InventoryClick()) {
        return true;
    }
    // A sub-level's back regions lead out whether or not the HUD hovers them.
    if (TryExitSubLevel() || (scene && scene->Hovered())) {
        return true; // over the HUD
    }
    // The list is rebuilt at click time, and each doodad from the front is tried until one handles
    // the click.
    CollectUnderCursor();
    for (Doodad* doodad : underCursor) {
        if (Click(*doodad)) {
            clickHandled = true;
            break;
        }
    }
    if (!clickHandled && ShowGadgetFailure()) {
        clickHandled = true;
    }
    if (!clickHandled && LevelScene() && LevelScene()->MouseButton(button, pressed)) {
        clickHandled = true;
    }
    // An unhandled click cancels a started pair and may count as a misclick.
    if (!clickHandled) {
        if (gameMode == LevelOptions::kPairs && pairFirst) {
            pairFirst->DeleteGlow();
            pairFirst = nullptr;
        }
        RecordMisclick();
    }
    return true;
}

void QuestScreen::RecordMisclick() {
    State* player = CurrentPlayer();
    // Misclicks count only outside puzzle mode, with an empty hand, and while treasures remain.
    // When Add reports the threshold (default 3) is reached, input locks.
    const bool applies = gameMode != LevelOptions::kPuzzle && !(player && player->HasActiveItem()) &&
                         HasUnfoundTreasures();
    if (!applies) {
        return;
    }
    PlayVariant("Sound_BadClick");
    if (misclicks.Add(GlobalFloat("Game_BogusClickThreshold", 0, 3.0f))) {
        StartLockOut();
    }
}

void QuestScreen::StartLockOut() {
    // Input is locked for the lock-out length, and the transition message and kLockOutEnd are
    // queued at that same delay, so the misclicks unlock when input returns.
    const float seconds = misclicks.LockSeconds();
    UI& ui = GetUI();
    ui.services.CaptureBackground(true);
    ui.services.StartTransition(1, 1.0f, 0);
    ui.LockInputFor(seconds);
    PlayVariant("Sound_ScreenLock");
    QueueMessage(kGameLockOutTransition, seconds);
    QueueMessage(kLockOutEnd, seconds);
    LogFormat("Level %s: too many misclicks, input locked for %.1f s", LevelName().CStr(), double(seconds));
}

bool QuestScreen::Click(Doodad& doodad) {
    State* player = CurrentPlayer();
    const bool handEmpty = !player || !player->HasActiveItem();
    // With an empty hand, information hints and treasure finds come before anything else. A held
    // item skips both.
    if (handEmpty && (InformationClick(doodad) || TryFind(doodad))) {
        return true;
    }
    Gadget* gadget = gadgets.OwnerOf(doodad.GetName());
    const String hookName = gadget ? gadget->name : String(doodad.GetName());
    bool allowed = true;
    // _ValidateAction is named after the owning gadget, else after the doodad. A hook that answers
    // false swallows the click as handled. When the call itself returns false, the click goes on.
    if (CallHookForBool((hookName + "_ValidateAction").CStr(), script.state, allowed) && !allowed) {
        return true;
    }
    // lastClicked is set only for validated clicks, before the gadget rules run.
    lastClicked = &doodad;
    if (GadgetClick(doodad)) {
        return true;
    }
    bool used = false;
    // _OnUse is the last resort. It handles the click only by answering true, and then marks the
    // owning gadget used.
    if (CallHookForBool((hookName + "_OnUse").CStr(), script.state, used) && used) {
        if (gadget) {
            gadget->used = true;
        }
        return true;
    }
    return false;
}

bool QuestScreen::TryFind(Doodad& doodad) {
    // Only an unused treasure that is not flying and is registered can be found.
    if (!doodad.IsTreasure() || doodad.used.FirstBool() || doodad.IsFlying() ||
        !treasures.Find(doodad.GetName())) {
        return false;
    }
    switch (gameMode) {
    case LevelOptions::kList: {
        // In list mode the doodad's type must be one of the target lines, and that line's box is
        // where it flies. A missing box leaves the click unhandled.
        const auto& targets = treasures.Targets();
        for (size_t line = 0; line < targets.size(); ++line) {
            if (IsType(doodad, targets[line])) {
                TextBox* box = listBoxes.Get(int32_t(line));
                if (!box) {
                    return false;
                }
                FindTreasure(doodad, box, nullptr);
                AfterFind(doodad);
                return true;
            }
        }
        return false;
    }
    // In pairs mode the first click only marks the doodad and makes it glow. A second doodad of
    // the same type finds both, and they fly to their midpoint: (100,200) and (300,400) meet at
    // (200,300).
    case LevelOptions::kPairs:
        if (!pairFirst) {
            pairFirst = &doodad;
            ShowGlow(doodad);
            PlayVariant("Sound_FindFirstOfPair");
            return true;
        }
        if (pairFirst == &doodad) {
            return true; // the same doodad again: the pair stays started
        }
        if (!IsType(doodad, pairFirst->fancyName.FirstString())) {
            return false; // another type: unhandled, cancels the pair
        }
        {
            Doodad& first = *pairFirst;
            pairFirst = nullptr;
            first.DeleteGlow();
            const Vec3 a = WidgetPoint(first);
            const Vec3 b = WidgetPoint(doodad);
            const Vec3 middle{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, 0.0f};
            FindTreasure(first, nullptr, &middle);
            FindTreasure(doodad, nullptr, &middle);
        }
        AfterFind(doodad);
        return true;
    // In types mode any treasure flies to the goal text.
    case LevelOptions::kTypes:
        FindTreasure(doodad, goalText.Get(0), nullptr);
        AfterFind(doodad);
        return true;
    default:
        return false;
    }
}

void QuestScreen::FindTreasure(Doodad& doodad, Widget* target, const Vec3* point) {
    doodad.used.SetFirstBool(true);
    doodad.DeleteGlow();
    if (target) {
        StartFoundFlight(doodad, target);
    } else if (point) {
        StartFoundFlight(doodad, *point);
    }
    PlayVariant("Sound_TreasureFind");
    PlayVariant("Sound_ItemWhoosh", 1.0f);
}

void QuestScreen::FindAll() {
    // Marks every remaining treasure found and hides it, with no flights or sounds. The follow-up
    // steps then run at once instead of through delayed messages.
    for (Doodad* doodad : treasures.Registered()) {
        if (!doodad->used.FirstBool()) {
            doodad->used.SetFirstBool(true);
            doodad->DeleteGlow();
            doodad->Visible.SetFirstBool(false);
        }
    }
    pairFirst = nullptr;
    ReplaceCompletedTargets();
    RefreshGoals();
    AllFoundCheck();
}

void QuestScreen::AfterFind(Doodad& doodad) {
    QueueMessage(kFindAnimation, kFindAnimationDelay, 0, &doodad);
    QueueMessage(kRefreshGoal, kRefreshGoalDelay, 0, &doodad);
    QueueMessage(kAllFoundCheck, kAllFoundDelay, 0, &doodad);
}

void QuestScreen::AllFoundCheck() {
    // Fires at most once per treasure set and never for a level without treasures; CreateTreasures
    // resets the flag.
    if (treasures.Total("") == 0 || treasures.Found("") != treasures.Total("") || allFoundCalled) {
        return;
    }
    allFoundCalled = true;
    CallHook("AllTreasuresFound", script.state);
    if (TextBox* goal = goalText.Get(0)) {
        goal->SetText(TextOrKey(goalMessage.CStr()).CStr());
    }
    ShowGoalDisplay(true);
}

// ---- targets and goals -------------------------------------------------------------

void QuestScreen::CreateTreasures() {
    // Clearing and registering again start a fresh set, so the all-found hook can fire again.
    treasures.Clear();
    allFoundCalled = false;
    treasures.RegisterAll(*LevelScene());
    ChooseTargets();
}

void QuestScreen::ChooseTargets() {
    // The hint button is disabled when no targets can be chosen; it is not enabled again here.
    if (!treasures.ChooseTargets()) {
        if (Button* hint = hintButton.Get(0)) {
            hint->enablePress.SetFirstBool(false);
        }
    }
    RefreshGoals();
}

void QuestScreen::ReplaceCompletedTargets() {
    treasures.ReplaceCompletedTargets();
    RefreshGoals();
}

// Builds pairs of type and count left, such as key 2, coin 0, and logs only when the text changes.
void QuestScreen::LogListLines() {
    String lines;
    for (const String& type : treasures.Targets()) {
        if (!lines.Empty()) {
            lines += ", ";
        }
        lines += type;
        lines += " ";
        char left[16];
        std::snprintf(left, sizeof left, "%d", treasures.Total(type.CStr()) - treasures.Found(type.CStr()));
        lines += left;
    }
    if (lines == loggedList) {
        return;
    }
    loggedList = lines;
    LogFormat("Level %s: the list reads %s", LevelName().CStr(), lines.CStr());
}

void QuestScreen::RefreshGoals() {
    const String custom = options->TreasureGoalText.FirstString();
    TextBox* goal = goalText.Get(0);
    // The goal message is looked up as given, then with the level name in front, as
    // cellar.find_key. When that is also missing, so that TextOrKey returns the qualified key, the
    // bare message is shown.
    auto showGoalMessage = [&] {
        if (!goal) {
            return;
        }
        String text;
        if (!LookupString(goalMessage.CStr(), text)) {
            const String qualified = LevelName() + "." + goalMessage;
            text = TextOrKey(qualified.CStr());
            if (text == qualified) {
                text = goalMessage;
            }
        }
        goal->SetText(text.CStr());
    };
    switch (gameMode) {
    case LevelOptions::kList: {
        // Once every treasure is found, the list gives way to the goal message.
        if (!HasUnfoundTreasures()) {
            showGoalMessage();
            break;
        }
        const auto& targets = treasures.Targets();
        LogListLines();
        // Every list box is written: lines past the target count are blanked and their strokes
        // hidden.
        for (int32_t line = 0; line < kListLines; ++line) {
            TextBox* box = listBoxes.Get(line);
            Bitmap* stroke = strikethroughs.Get(line);
            const bool used = line < int32_t(targets.size());
            const int32_t left =
                used ? treasures.Total(targets[line].CStr()) - treasures.Found(targets[line].CStr()) : 0;
            if (box) {
                box->SetText(used ? TargetLine(targets[line].CStr(), left).CStr() : "");
            }
            if (stroke) {
                stroke->Visible.SetFirstBool(used && left == 0);
                if (box && used && left == 0) {
                    float width = 0.0f;
                    for (float lineWidth : box->Lines().widths) {
                        width = std::max(width, lineWidth);
                    }
                    if (Sprite* sprite = stroke->GetSprite(); sprite && sprite->Width() > 0) {
                        stroke->Scale.SetFloat(0, (width + 40.0f) / float(sprite->Width()));
                    }
                }
            }
        }
        break;
    }
    case LevelOptions::kPairs: {
        std::vector<String> open;
        // Counts the distinct types that still have an unfound doodad.
        for (Doodad* d : treasures.Registered()) {
            const String& type = d->fancyName.FirstString();
            if (!d->used.FirstBool() && std::find(open.begin(), open.end(), type) == open.end()) {
                open.push_back(type);
            }
        }
        if (goal) {
            goal->SetText(PairsGoal(int32_t(open.size()), custom.CStr(), goalMessage.CStr()).CStr());
        }
        break;
    }
    case LevelOptions::kTypes: {
        // Shows the total left and the type of the first unfound registered doodad; the type is
        // empty once all are found.
        const int32_t left = treasures.Total("") - treasures.Found("");
        String type;
        for (Doodad* d : treasures.Registered()) {
            if (!d->used.FirstBool()) {
                type = d->fancyName.FirstString();
                break;
            }
        }
        if (goal) {
            goal->SetText(TypesGoal(left, type.CStr(), custom.CStr(), goalMessage.CStr()).CStr());
        }
        break;
    }
    // Silhouette mode leaves the goal text as it is.
    case LevelOptions::kSilhouette:
        break;
    default:
        showGoalMessage();
        break;
    }
    // Refreshes switch the display without a fade; only AllFoundCheck fades.
    ShowGoalDisplay(false);
}

void QuestScreen::ShowGoalDisplay(bool fade) {
    // The list shows only in list mode with targets and unfound treasures. Otherwise the goal text
    // shows, so only one of the two is visible.
    const bool list = gameMode == LevelOptions::kList && !treasures.Targets().empty() && HasUnfoundTreasures();
    Widget* listWidget = listGroup.Get(0);
    Widget* goalWidget = goalText.Get(0);
    for (auto [widget, shown] : {std::pair{listWidget, list}, std::pair{goalWidget, !list}}) {
        if (!widget) {
            continue;
        }
        if (fade) {
            FadeWidget(shown, widget, false);
        } else {
            widget->Visible.SetFirstBool(shown);
            if (widget->Color.GetCount() >= 4) {
                widget->Color.SetFloat(3, shown ? 1.0f : 0.0f);
            }
        }
    }
}

void QuestScreen::SetGoalMessage(const char* message) {
    // A null or unchanged message does nothing, so the burst and sound mark only a real change.
    if (!message || goalMessage == message) {
        return;
    }
    goalMessage = message;
    if (Emitter* emitter = panelEmitter.Get(0)) {
        emitter->SpawnBurst();
    }
    PlayVariant("Sound_GoalComplete");
    RefreshGoals();
}

// ---- hints -------------------------------------------------------------------------

bool QuestScreen::IsHintAvailable() {
    State* player = CurrentPlayer();
    // A hint is ready once the cooldown has run down to zero or below.
    return player && player->HintCooldown.FirstFloat() <= 0.0f;
}

bool QuestScreen::UseHint() {
    State* player = CurrentPlayer();
    if (!player || player->HintCooldown.FirstFloat() > 0.0f) {
        return false;
    }
    Doodad* chosen = nullptr;
    // Treasures are hinted first. When none fits, the script's OnHint may name an element, which
    // must be a doodad.
    if (HasUnfoundTreasures()) {
        TreasureHint(chosen);
    }
    if (!chosen) {
        const String name = CallHookForText("OnHint", script.state);
        if (!name.Empty() && LevelScene()) {
            chosen = ObjectCast<Doodad>(LevelScene()->FindElement(name.CStr()));
        }
    }
    if (!chosen) {
        return false;
    }
    // The cooldown (default 45 s) starts only once a target is chosen.
    player->HintCooldown.SetFirstFloat(GlobalFloat("Game_HintCooldownTime", 0, 45.0f));
    if (Button* hint = hintButton.Get(0)) {
        const Vec3 from = WidgetPoint(*hint);
        const Vec3 to = WidgetPoint(*chosen);
        for (int32_t i = 0; i < kHintSparkles; ++i) {
            // Sparkles start within 15 units of the hint button on each axis, since rand() % 31 -
            // 15 spans -15 to 15.
            const Vec3 start{from.x + float(std::rand() % 31 - 15), from.y + float(std::rand() % 31 - 15), 0.0f};
            SpawnEnergySparkle(start, to, Vec3{2.0f, 2.0f, 0.0f});
        }
    }
    ShowHint({chosen}, GlobalFloat("HintTime", 0, 5.0f));
    PlayVariant("Sound_HintOpen");
    // The glow comes only after kHintRevealDelay, when RevealHint runs.
    QueueMessage(kHintReveal, kHintRevealDelay, 0, chosen);
    return true;
}

bool QuestScreen::TreasureHint(Doodad*& chosen) {
    // With half a pair started, the hint goes to another unfound doodad of the same type, and the
    // started pair is cancelled either way. With no partner the result is false, so the caller
    // asks OnHint.
    if (gameMode == LevelOptions::kPairs && pairFirst) {
        for (Doodad* d : treasures.Registered()) {
            if (d != pairFirst && !d->used.FirstBool() && IsType(*d, pairFirst->fancyName.FirstString())) {
                chosen = d;
                break;
            }
        }
        pairFirst->DeleteGlow();
        pairFirst = nullptr;
        return chosen != nullptr;
    }
    auto hintable = [](const Doodad* d) { return !d->used.FirstBool() && !d->IsFlying() && d->IsVisible(true); };
    std::vector<String> types;
    const bool byTargets = gameMode == LevelOptions::kList || gameMode == LevelOptions::kPairs;
    // In list mode only target types with a hintable doodad qualify; otherwise each distinct
    // hintable type counts once. A type is drawn first, then a doodad of it.
    if (byTargets && gameMode == LevelOptions::kList) {
        for (const String& type : treasures.Targets()) {
            for (Doodad* d : treasures.Registered()) {
                if (IsType(*d, type) && hintable(d)) {
                    types.push_back(type);
                    break;
                }
            }
        }
    } else {
        for (Doodad* d : treasures.Registered()) {
            if (hintable(d) && std::find(types.begin(), types.end(), d->fancyName.FirstString()) == types.end()) {
                types.push_back(d->fancyName.FirstString());
            }
        }
    }
    if (types.empty()) {
        return false;
    }
    const String& type = types[size_t(std::rand()) % types.size()];
    std::vector<Doodad*> candidates;
    for (Doodad* d : treasures.Registered()) {
        if (IsType(*d, type) && hintable(d)) {
            candidates.push_back(d);
        }
    }
    if (candidates.empty()) {
        return false;
    }
    chosen = candidates[size_t(std::rand()) % candidates.size()];
    return true;
}

void QuestScreen::RevealHint(Doodad& doodad) {
    const Vec3 point = WidgetPoint(doodad);
    if (Emitter* emitter = combineEmitter.Get(0)) {
        emitter->SpawnAt(-1, point.x, point.y);
    }
    ShowGlow(doodad);
    PlayVariant("Sound_HintShow");
    // In pairs mode the hinted doodad becomes the first of a pair, so a click on its partner
    // completes it.
    if (gameMode == LevelOptions::kPairs && !doodad.used.FirstBool()) {
        pairFirst = &doodad;
    }
}

// ---- messages ----------------------------------------------------------------------

void QuestScreen::ShowFailMessage(const char* gadget) {
    String text;
    // With the default pattern, level cellar and gadget door give fail.cellar_door. A missing or
    // empty text falls back to a numbered generic message, which DrawGenericFailMessage picks
    // using the previous one.
    if (gadget && *gadget) {
        const String key = FillPattern(GlobalText("Path_ObjectFail", "fail.%s_%s").CStr(),
                                       {LevelName().CStr(), gadget});
        if (!LookupString(key.CStr(), text)) {
            text = String();
        }
    }
    if (text.Empty()) {
        const int32_t n = DrawGenericFailMessage(previousFail);
        String key;
        FormatOneInteger(GlobalText("Message_GenericFail", "message.generic_fail_%d").CStr(), n, key);
        text = TextOrKey(key.CStr());
    }
    ShowGuideMessage(text.CStr(), 0.0f);
}

void QuestScreen::ShowGuideMessage(const char* text, float seconds) {
    if (TextBox* guide = guideText.Get(0)) {
        guide->SetText(TextOrKey(text).CStr());
    }
    // A time of zero or less means Game_GuideMessageTime (default 5 s). The show is posted at once
    // and the hide after that time.
    if (seconds <= 0.0f) {
        seconds = GlobalFloat("Game_GuideMessageTime", 0, 5.0f);
    }
    PostMessage(kGameShowGuide, 0.0f, 0, guideText.Get(0));
    PostMessage(kGameHideGuide, seconds, 0, guideText.Get(0));
}

void QuestScreen::PlayVariant(const char* setting, float delay) {
    Sound* sound = RandomGlobalSound(setting);
    if (!sound) {
        return;
    }
    // A positive delay queues kPlaySound with the sound as its sender instead of playing now.
    if (delay > 0.0f) {
        QueueMessage(kPlaySound, delay, 0, sound);
    } else if (sound->Implementation()) {
        sound->Implementation()->Play(false, 1.0f, 1.0f);
    }
}

bool QuestScreen::Message(int32_t message, Object* sender) {
    Doodad* doodad = ObjectCast<Doodad>(sender);
    switch (message) {
    case kButtonPressed:
        return GameScreen::Message(message, sender);
    case kButtonClicked:
        // With an item in hand, the menu button first sends the item back and opens the menu after
        // the tween. With an empty hand, the menu opens at once.
        if (sender && sender == menuButton.Get(0)) {
            if (CurrentPlayer() && CurrentPlayer()->HasActiveItem()) {
                ReturnActiveItem();
                PostMessage(kOpenMenu, TweenSeconds());
            } else {
                Message(kOpenMenu, nullptr);
            }
            return true;
        }
        return GameScreen::Message(message, sender);
    case kClearActiveItem:
        if (State* player = CurrentPlayer()) {
            player->ActiveItem.SetFirstString("");
        }
        RefreshHandIcon();
        return true;
    case kHudIn:
        ShowHudAnimation(true, false);
        return true;
    case kHudOut:
        ShowHudAnimation(false, false);
        return true;
    case kRefreshIcons:
        RefreshInventory();
        return true;
    case kRefreshHand:
        RefreshHandIcon();
        return true;
    case kChooseTargets:
        ChooseTargets();
        return true;
    case kRefreshGoal:
        RefreshGoals();
        // In list mode a refresh also checks, half a second later, for completed lines to replace.
        if (gameMode == LevelOptions::kList) {
            QueueMessage(kReplaceSomeComplete, 0.5f);
        }
        return true;
    case kCompletionCheck:
    case kReplaceWhenDone: {
        // Both messages replace targets only when every target is complete; an empty target list
        // never counts as done.
        bool allDone = !treasures.Targets().empty();
        for (const String& type : treasures.Targets()) {
            allDone = allDone && treasures.IsComplete(type.CStr());
        }
        if (allDone) {
            ReplaceCompletedTargets();
        }
        return true;
    }
    case kFindAnimation:
        if (doodad && LevelScene()) {
            // The find animation is an Instance named from the doodad by Path_TreasureFindAnims,
            // as chest_OnFind; its Path names the anim.
            const String name = FillPattern(GlobalText("Path_TreasureFindAnims", "%s_OnFind").CStr(),
                                            {doodad->GetName()});
            if (auto* instance = ObjectCast<Instance>(LevelScene()->FindElement(name.CStr()))) {
                if (Anim* anim = Resources::FindAnim(instance->Path.FirstString().CStr())) {
                    PlayAnim(LevelScene(), anim, instance->Path.FirstString().CStr(), false);
                }
            }
        }
        return true;
    case kReplaceSomeComplete: {
        bool some = false;
        for (const String& type : treasures.Targets()) {
            // Unlike kCompletionCheck, one complete target is enough.
            some = some || treasures.IsComplete(type.CStr());
        }
        if (some) {
            ReplaceCompletedTargets();
        }
        return true;
    }
    case kReplaceTargets:
        ReplaceCompletedTargets();
        return true;
    case kAllFoundCheck:
        AllFoundCheck();
        return true;
    case kCombineBurst:
        if (Widget* widget = ObjectCast<Widget>(sender); widget && combineEmitter.Get(0)) {
            const Vec3 p = WidgetPoint(*widget);
            combineEmitter.Get(0)->SpawnAt(-1, p.x, p.y);
        }
        return true;
    case kHintReveal:
        if (doodad) {
            RevealHint(*doodad);
        }
        return true;
    case kLockOutEnd:
        misclicks.EndLockOut();
        return true;
    case kPlaySound:
        if (Sound* sound = ObjectCast<Sound>(sender); sound && sound->Implementation()) {
            sound->Implementation()->Play(false, 1.0f, 1.0f);
        }
        return true;
    case kReturnItem:
        ReturnActiveItem();
        return true;
    case kCompleteNow:
        CompleteLevel(0.0f);
        return true;
    case kOpenMenu:
        if (!GetUI().PushScreenByName("GameMenu", 1)) {
            LogFormat("Level %s: the game menu is not part of this build", LevelName().CStr());
        }
        return true;
    case kOpenJournal:
        return GameScreen::Message(kGameOpenJournal, sender);
    case kGiveOrb:
        if (State* player = CurrentPlayer()) {
            player->GiveOrb();
        }
        return true;
    default:
        return GameScreen::Message(message, sender);
    }
}

// ---- completion --------------------------------------------------------------------

void QuestScreen::CompleteLevel(float delay) {
    // A positive delay posts kCompleteNow, which calls back with 0. Completion then runs once,
    // until ResetCounters clears the flag.
    if (delay > 0.0f) {
        PostMessage(kCompleteNow, delay);
        return;
    }
    if (completionDone) {
        return;
    }
    completionDone = true;
    LogFormat("Level %s: the player finished the level", LevelName().CStr());
    // A root level finishes for good. A sub-level instead posts a blocking return to the root
    // level one second later.
    if (IsRootLevel()) {
        if (!options->NoCompletionMusic.FirstBool()) {
            PlayVariant("Sound_LevelComplete", TweenSeconds());
        }
        LevelCompleted();
    } else {
        PostMessage(kGameShowRootLevel, 1.0f, kBlocking);
        if (!options->NoCompletionMusic.FirstBool()) {
            PlayVariant("Sound_SublevelComplete");
        }
    }
}

void QuestScreen::AdvanceLevel() {
    // Runs once per load, like CompleteGame; ResetCounters clears both flags.
    if (advanceDone) {
        return;
    }
    advanceDone = true;
    LevelLeft();
}

void QuestScreen::CompleteGame() {
    if (gameDone) {
        return;
    }
    gameDone = true;
    GameCompleted();
}

// ---- flights -----------------------------------------------------------------------

void QuestScreen::StartFlight(Sprite* sprite, const Vec3& from, const Vec3& to, float duration, bool shrink) {
    // Needs a sprite and a positive duration. The sprite pointer is stored and drawn on later
    // frames, so it must outlive the flight.
    if (!sprite || duration <= 0.0f) {
        return;
    }
    flights.push_back(Flight{sprite, from, to, duration, 0.0f, shrink});
    RequestRedraw();
}

bool QuestScreen::Draw() {
    GameScreen::Draw();
    // Flights are drawn after the screen, over it.
    DrawFlights();
    return true;
}

void QuestScreen::DrawFlights() {
    for (const Flight& flight : flights) {
        // Cosine easing: eased is 0 at the start, 0.5 halfway and 1 at the end, slow at both ends.
        const float t = std::clamp(flight.elapsed / flight.duration, 0.0f, 1.0f);
        const float eased = (1.0f - std::cos(std::numbers::pi_v<float> * t)) / 2.0f;
        const float x = flight.from.x + (flight.to.x - flight.from.x) * eased;
        const float y = flight.from.y + (flight.to.y - flight.from.y) * eased;
        // A shrinking flight goes from full size down to 0.2; any other grows from 0.2 to full
        // size.
        const float scale = flight.shrink ? 1.0f - 0.8f * eased : 0.2f + 0.8f * eased;
        // Alpha is 0.2 at t 0, 0.7 at t 0.1, and 1 from t 0.16 to 0.84, then falls back to 0.2 at
        // the end.
        const float alpha = std::min(1.0f, 5.0f * std::min(t, 1.0f - t) + 0.2f);
        RenderStackScope scope;
        // The matrices centre the sprite on (x, y) and scale it about its centre.
        RenderStack::SetModelMatrix(Matrix4::Translation(x, y, 0.0f) * Matrix4::Scaling(scale, scale, 1.0f) *
                                    Matrix4::Translation(-float(flight.sprite->Width()) / 2.0f,
                                                         -float(flight.sprite->Height()) / 2.0f, 0.0f));
        RenderStack::SetBlendMode(kBlendAlphaBlend);
        RenderStack::SetColor(1.0f, 1.0f, 1.0f, alpha);
        flight.sprite->Draw();
    }
}
