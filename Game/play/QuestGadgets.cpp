// The gadgets on the level screen: creating them, changing their state with
// fades and sounds, the click rules that act on them (information, lock,
// switch, level link, toggle, item, use of the held item), picking items up,
// their failures, leaving a sub-level through the HUD, and their sparkles.
//
// Index: creation and state — information rule — click rules — picking up —
// failures — sub-level exit — sparkles.
#include "play/QuestScreen.h"

#include "anim/Emitter.h"
#include "audio/Sound.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Scene.h"
#include "data/Profiles.h"
#include "data/State.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "play/Doodad.h"
#include "play/GoalTexts.h"
#include "play/ItemDatabase.h"
#include "play/LevelOptions.h"
#include "play/LevelScenes.h"
#include "render/Region.h"
#include "script/DeferredCalls.h"
#include "script/ScriptHooks.h"
#include "ui/Button.h"
#include "ui/ConsoleCommands.h"
#include "ui/Cursor.h"
#include "ui/UI.h"
#include "ui/UiSettings.h"

namespace {

// Index of the alpha value in a widget's Color. The helpers below write it only when Color holds
// more values than this index.
constexpr int32_t kAlphaIndex = 3;
// Delays in seconds for steps in AcquireItem: the icon refresh after a tweened pickup, the
// deferred _OnCombine of a stack, the orb grant, and the optional level completion after an orb,
// which comes one second after the orb.
constexpr float kIconRefreshDelay = 2.0f;
constexpr float kStackCombineDelay = 2.0f;
constexpr float kOrbDelay = 2.0f;
constexpr float kOrbCompleteDelay = 3.0f;

// Reads x and y from translation entries 12 and 13 of the widget's world matrix and drops z. A
// null widget gives the origin, so flight and burst calls still get a point.
Vec3 PointOf(const Widget* widget) {
    if (!widget) {
        return Vec3{};
    }
    const Matrix4& world = widget->WorldMatrix();
    return Vec3{world.m[12], world.m[13], 0.0f};
}

// Scans every entry of a global list setting for an exact match. A count of zero gives false.
bool IsListed(const char* setting, const String& item) {
    const int32_t count = GlobalCount(setting);
    for (int32_t i = 0; i < count; ++i) {
        if (GlobalText(setting, "", i) == item) {
            return true;
        }
    }
    return false;
}

// Returns the name in the current player's hand, or an empty string when there is no player.
// Callers treat an empty result as an empty hand.
String HeldItem() {
    const State* player = CurrentPlayer();
    return player ? player->ActiveItem.FirstString() : String();
}

// Plays only when both the sound and its implementation exist, using the same arguments that
// PlayVariant passes.
void PlaySoundOnce(Sound* sound) {
    if (sound && sound->Implementation()) {
        sound->Implementation()->Play(false, 1.0f, 1.0f);
    }
}

// Hidden at once, with its alpha at 0 so that a later fade-in shows it
// gradually.
void HideAtOnce(Widget* widget) {
    if (!widget) {
        return;
    }
    widget->Visible.SetFirstBool(false);
    if (widget->Color.GetCount() > kAlphaIndex) {
        widget->Color.SetFloat(kAlphaIndex, 0.0f);
    }
}

// Counterpart of HideAtOnce: the widget becomes visible with full alpha, even if an earlier fade
// left it transparent.
void ShowAtOnce(Widget* widget) {
    if (!widget) {
        return;
    }
    widget->Visible.SetFirstBool(true);
    if (widget->Color.GetCount() > kAlphaIndex) {
        widget->Color.SetFloat(kAlphaIndex, 1.0f);
    }
}

} // namespace

// ---- creation and state ------------------------------------------------------------

Gadget* QuestScreen::AddGadget(std::unique_ptr<Gadget> gadget, const char* operation, bool refuseTaken) {
    // A gadget without a name is dropped with its unique_ptr. A duplicate name is reported, then
    // either refused or, when refuseTaken is false, added beside the earlier gadget.
    if (!gadget || gadget->name.Empty()) {
        return nullptr;
    }
    if (gadgets.Find(gadget->name.CStr())) {
        ReportError(operation, __FILE__, __LINE__);
        LogFormat("%s: level %s already has a gadget named %s", operation, LevelName().CStr(),
                  gadget->name.CStr());
        if (refuseTaken) {
            return nullptr;
        }
    }
    // The first gleam waits a random part of one emission period plus a fixed delay, so items do
    // not sparkle in step. With the defaults of 0.4 per second and 20 seconds, the wait falls
    // between 20 and 22.5 seconds.
    const float rate = GlobalFloat("Game_ItemEmitterRate", 0, 0.4f);
    gadget->gleamTimer = (rate > 0.0f ? Random(0.0f, 1.0f / rate) : 0.0f) +
                         GlobalFloat("Game_ItemEmitterDelay", 0, 20.0f);
    // The name is defined in the script even when the level scene is missing below.
    script.DefineName(gadget->name.CStr());
    Gadget* added = gadget.get();
    gadgets.Add(std::move(gadget));
    // The pictures take the state's look at once: the open or on object
    // hidden, the closed or off one shown.
    Scene* level = LevelScene();
    // Without a level scene the gadget is kept, but its pictures are left as they are.
    if (!level) {
        return added;
    }
    auto widget = [level](const String& name) { return ObjectCast<Widget>(level->FindElement(name.CStr())); };
    if (added->GetType() == Gadget::kLockType) {
        auto& lock = static_cast<Lock&>(*added);
        Widget* closed = widget(lock.closedObject);
        Widget* open = widget(lock.openObject);
        // When both names resolve to the same widget, hiding the open picture would also hide the
        // closed one, so only the show runs.
        if (closed != open) {
            HideAtOnce(open);
        }
        ShowAtOnce(closed);
        // With two distinct doodads, the open picture is set 0.01 beyond the closed one on the
        // third Position value, so the two never share that value.
        if (ObjectCast<Doodad>(closed) && ObjectCast<Doodad>(open) && closed != open) {
            open->Position.SetFloat(2, closed->Position.GetFloat(2) + 0.01f);
        }
    } else if (added->GetType() == Gadget::kSwitchType || added->GetType() == Gadget::kToggleType) {
        // Toggles go through the Switch cast, so they use the same off and on pair and start off,
        // like a switch.
        auto& two = static_cast<Switch&>(*added);
        Widget* off = widget(two.offObject);
        Widget* on = widget(two.onObject);
        if (off != on) {
            HideAtOnce(on);
        }
        ShowAtOnce(off);
    }
    return added;
}

// Does nothing without a level scene. A name that finds no widget reaches FadeWidget as null.
void QuestScreen::FadeObject(const String& name, bool show) {
    if (Scene* level = LevelScene()) {
        FadeWidget(show, ObjectCast<Widget>(level->FindElement(name.CStr())), false);
    }
}

// The gadget's own sound wins when Resources finds it. Otherwise a random variant of the fallback
// setting plays.
void QuestScreen::PlayGadgetSound(const Gadget& gadget, const char* fallbackSetting) {
    Sound* own = gadget.sound.Empty() ? nullptr : Resources::FindSound(gadget.sound.CStr());
    if (own) {
        PlaySoundOnce(own);
    } else {
        PlayVariant(fallbackSetting);
    }
}

// Stores a path, not the bare name: the name fills the SoundDirectory pattern through
// FormatLevelPath. A null name clears the sound, so the fallback setting applies.
void QuestScreen::SetGadgetSound(Gadget& gadget, const char* sound) {
    gadget.sound = sound ? FormatLevelPath(GlobalText("SoundDirectory", "audio/%s.ogg").CStr(), sound) : String();
}

// A true state means open: the open picture fades in and the closed one fades out. The sound plays
// even when one doodad serves both states, and the used flag is left to the caller.
void QuestScreen::SetLockState(Lock& lock, bool state) {
    lock.state = state;
    if (!(lock.closedObject == lock.openObject)) {
        FadeObject(lock.openObject, state);
        FadeObject(lock.closedObject, !state);
    }
    PlayGadgetSound(lock, "Sound_UseObject");
}

void QuestScreen::SetSwitchState(Switch& gadget, bool state) {
    gadget.state = state;
    // One doodad for both states changes state without any fade.
    if (!(gadget.offObject == gadget.onObject)) {
        FadeObject(gadget.onObject, state);
        FadeObject(gadget.offObject, !state);
    }
    // Only a toggle with a sound of its own plays here, with no fallback. SwitchClick plays a
    // switch's sound itself, so a switch is not played twice.
    if (gadget.GetType() == Gadget::kToggleType && !gadget.sound.Empty()) {
        PlayGadgetSound(gadget, "");
    }
}

// ---- information -------------------------------------------------------------------

bool QuestScreen::InformationClick(Doodad& doodad) {
    // An object of an enabled gadget is left to the click rules. A hint shows only for an object
    // whose gadget is not counted as enabled and is not yet used.
    const char* element = doodad.GetName();
    if (gadgets.IsObjectOfEnabled(element)) {
        return false;
    }
    const Gadget* gadget = gadgets.OwnerOf(element);
    if (!gadget || gadget->used) {
        return false;
    }
    // With the default pattern, level cellar and gadget chest give the key hint.cellar_chest.
    const String key = FillPattern(GlobalText("Path_ObjectHint", "hint.%s_%s").CStr(),
                                   {LevelName().CStr(), gadget->name.CStr()});
    String text;
    // Only a key with non-empty text counts. Otherwise Click goes on to TryFind and the gadget
    // rules. The key itself is passed on, and ShowGuideMessage resolves it; a duration of 0 means
    // the default time.
    if (!LookupString(key.CStr(), text) || text.Empty()) {
        return false;
    }
    ShowGuideMessage(key.CStr(), 0.0f);
    return true;
}

// ---- showing another level ---------------------------------------------------------

bool ShowLevelScreen(const char* name) {
    LevelScenes& levels = GetLevelScenes();
    // Loading here would pop this level and with it unload its set: the
    // levels a link can show are loaded with the level (its sub-levels).
    if (!name || !levels.FindLevel(name)) {
        LogFormat("ShowLevel: the level %s is not loaded", name ? name : "(nil)");
        return false;
    }
    return levels.SwitchToLevel(name, true);
}

// ---- click rules -------------------------------------------------------------------

bool QuestScreen::GadgetClick(Doodad& doodad) {
    // With no gadgets nothing is tried. Otherwise the rules run in a fixed order, and the first
    // one that takes the click stops the rest, so the held-item combine comes last.
    if (gadgets.Empty()) {
        return false;
    }
    return LockClick(doodad) || SwitchClick(doodad) || LevelLinkClick(doodad) || ToggleClick(doodad) ||
           ItemClick(doodad) || UseHeldItemClick(doodad);
}

bool QuestScreen::LockClick(Doodad& doodad) {
    // Only closed locks match, so a click on an opened lock falls through to the later rules.
    Lock* lock = nullptr;
    for (Lock* candidate : gadgets.locks) {
        if (!candidate->state && candidate->Matches(doodad.GetName())) {
            lock = candidate;
            break;
        }
    }
    State* player = CurrentPlayer();
    // A matching lock that is disabled or ignored ends this rule; another closed lock with the
    // same name is not tried.
    if (!lock || !lock->enabled || lock->ignore || !player) {
        return false;
    }
    const String key = player->ActiveItem.FirstString();
    // The held item must equal keyItem exactly. An empty hand never opens a lock, even when
    // keyItem is empty.
    if (key.Empty() || !(key == lock->keyItem)) {
        return false;
    }
    LogFormat("Level %s: %s opens the lock %s", LevelName().CStr(), key.CStr(), lock->name.CStr());
    SetLockState(*lock, true);
    // A persistent item, or a lock that does not expend its key, sends the key back through
    // ReturnActiveItem. Otherwise the hand icon's sprite flies, shrinking, from the cursor to the
    // lock, and the hand is emptied.
    if (GetItemDatabase().IsPersistent(key.CStr()) || !lock->expendKey) {
        ReturnActiveItem();
    } else {
        if (Bitmap* hand = activeItemIcon.Get(0); hand && hand->GetSprite()) {
            const Vec2 cursor = Button::CursorInScene();
            StartFlight(hand->GetSprite(), Vec3{cursor.x, cursor.y, 0.0f}, PointOf(&doodad), TweenSeconds(), true);
        }
        player->ActiveItem.SetFirstString("");
        RefreshHandIcon();
    }
    // The hook runs after the state, sound and hand are updated, so the script sees the lock
    // already open. The used flag is set last.
    CallHook((lock->name + "_OnUnlock").CStr(), script.state);
    lock->used = true;
    return true;
}

// A switch or toggle takes clicks on a doodad of its own name and on either
// of its two pictures: its name need not be a doodad at all (the boathouse's
// winch is only its pictures), and whichever picture shows is what the
// player clicks.
bool QuestScreen::SwitchClick(Doodad& doodad) {
    // The first matching switch wins, so later switches that share the name or a picture are never
    // reached.
    Switch* found = nullptr;
    for (Switch* candidate : gadgets.switches) {
        if (candidate->Matches(doodad.GetName()) || candidate->HasObject(doodad.GetName())) {
            found = candidate;
            break;
        }
    }
    if (!found) {
        return false;
    }
    if (!HeldItem().Empty()) {
        // The failure shown for this click is the text alone, never the hook.
        failHook = false;
        return false;
    }
    if (!found->enabled || found->ignore) {
        return false;
    }
    // The state flips before the log and the hook, so both see the new state.
    SetSwitchState(*found, !found->state);
    LogFormat("Level %s: the switch %s turns %s", LevelName().CStr(), found->name.CStr(), found->state ? "on" : "off");
    PlayGadgetSound(*found, "Sound_UseObject");
    CallHook((found->name + "_OnSwitch").CStr(), script.state);
    found->used = true;
    return true;
}

bool QuestScreen::LevelLinkClick(Doodad& doodad) {
    LevelLink* link = nullptr;
    for (LevelLink* candidate : gadgets.links) {
        if (candidate->Matches(doodad.GetName())) {
            link = candidate;
            break;
        }
    }
    // A link works only with an empty hand. A held item lets the click fall through to the later
    // rules.
    if (!link || !HeldItem().Empty() || !link->enabled || link->ignore) {
        return false;
    }
    LogFormat("Level %s: the link %s leads to %s", LevelName().CStr(), link->name.CStr(), link->linkPath.CStr());
    PlayGadgetSound(*link, "Sound_Navigate");
    CallHook((link->name + "_OnNavigate").CStr(), script.state);
    link->used = true;
    GetUI().SetCursor(kCursorDefault);
    ShowLevelScreen(String(link->linkPath).CStr());
    return true;
}

bool QuestScreen::ToggleClick(Doodad& doodad) {
    for (Toggle* toggle : gadgets.toggles) {
        if (toggle->Matches(doodad.GetName()) || toggle->HasObject(doodad.GetName())) {
            // An ignored toggle ends the search without trying later toggles. The enabled flag is
            // not checked for toggles.
            if (toggle->ignore) {
                return false;
            }
            // The script decides whether the toggle changes.
            CallHook((toggle->name + "_OnToggle").CStr(), script.state);
            return true;
        }
    }
    return false;
}

bool QuestScreen::ItemClick(Doodad& doodad) {
    // Only a doodad whose own name is an item gadget is picked up. Unlike switches, item gadgets
    // do not answer to their pictures here.
    Gadget* gadget = gadgets.Find(doodad.GetName());
    if (!gadget || gadget->GetType() != Gadget::kItemType || gadget->used || !gadget->enabled) {
        return false;
    }
    auto& item = static_cast<Item&>(*gadget);
    const String held = HeldItem();
    // With no required tool the hand must be empty. With one, the held item must be exactly that
    // tool: requiredTool shovel needs shovel in hand.
    const bool handFits = item.requiredTool.Empty() ? held.Empty() : held == item.requiredTool;
    if (!handFits) {
        return false;
    }
    // The item is disabled and marked used before AcquireItem, so a second click during the
    // pickup's fades no longer matches it.
    item.enabled = false;
    item.used = true;
    LogFormat("Level %s: picked up %s", LevelName().CStr(), item.GivenItem().CStr());
    AcquireItem(item, doodad);
    // Sound order: the gadget's own sound, then the database sound for the given item, then a
    // random Sound_InventoryGrab. The whoosh is queued one second later.
    Sound* own = item.sound.Empty() ? nullptr : Resources::FindSound(item.sound.CStr());
    if (!own) {
        own = GetItemDatabase().SoundOf(item.GivenItem().CStr());
    }
    if (own) {
        PlaySoundOnce(own);
    } else {
        PlayVariant("Sound_InventoryGrab");
    }
    PlayVariant("Sound_ItemWhoosh", 1.0f);
    CallHook((item.name + "_OnAcquire").CStr(), script.state);
    return true;
}

bool QuestScreen::UseHeldItemClick(Doodad& doodad) {
    State* player = CurrentPlayer();
    const char* element = doodad.GetName();
    // Needs an item in hand and an object of an enabled gadget. Objects of item gadgets are
    // excluded, so they never combine with the hand.
    if (!player || !player->HasActiveItem() || !gadgets.IsObjectOfEnabled(element)) {
        return false;
    }
    for (const Item* item : gadgets.items) {
        if (item->HasObject(element)) {
            return false;
        }
    }
    ItemDatabase& items = GetItemDatabase();
    // The recipe is looked up from the held item's name and the clicked element's name. With no
    // recipe, the click is not handled.
    const String* product = items.Combine(player->ActiveItem.FirstString().CStr(), element);
    if (!product) {
        return false;
    }
    const String result = *product;
    // The burst plays at the hand icon, not at the clicked object.
    if (Emitter* burst = combineEmitter.Get(0); burst && activeItemIcon.Get(0)) {
        const Vec3 p = PointOf(activeItemIcon.Get(0));
        burst->SpawnAt(-1, p.x, p.y);
    }
    // The product replaces the held item. Its _OnEquip fires before _OnCombine, and the sound is
    // the product's own or a random grab sound.
    player->ActiveItem.SetFirstString(result.CStr());
    RefreshHandIcon();
    CallHookForBool((result + "_OnEquip").CStr(), script.state);
    if (Sound* own = items.SoundOf(result.CStr())) {
        PlaySoundOnce(own);
    } else {
        PlayVariant("Sound_InventoryGrab");
    }
    CallHook((result + "_OnCombine").CStr(), script.state);
    return true;
}

// ---- picking up --------------------------------------------------------------------

void QuestScreen::AcquireItem(Item& item, Doodad& doodad) {
    State* player = CurrentPlayer();
    // Without a player nothing is given, although ItemClick has already marked the item used.
    if (!player) {
        return;
    }
    String given = item.GivenItem();
    // A doodad without an icon gets one from the ItemDirectory pattern, filled with the given
    // item's name.
    if (doodad.IconPath.FirstString().Empty()) {
        doodad.IconPath.SetFirstString(
            FormatLevelPath(GlobalText("ItemDirectory", "items/%s.png").CStr(), given.CStr()).CStr());
    }
    // Discs and orbs fly to the disc instead of the inventory.
    const bool orb = IsListed("Game_OrbNames", given);
    // Orbs and discs never enter the inventory; without the disc widget the doodad is just hidden.
    // An orb also posts the orb grant 2 s later and, if the options ask for it, completion 3 s
    // later.
    if (orb || IsListed("Game_DiscNames", given)) {
        if (Bitmap* target = disc.Get(0)) {
            StartFoundFlight(doodad, target);
        } else {
            HideAtOnce(&doodad);
        }
        if (orb) {
            PostMessage(kGiveOrb, kOrbDelay);
            if (options->OrbCompletesLevel.FirstBool()) {
                PostMessage(kCompleteNow, kOrbCompleteDelay);
            }
        }
        return;
    }
    // carryOnAcquire puts the item straight into the hand, replacing whatever was held, and skips
    // the inventory and its flight.
    if (item.carryOnAcquire) {
        player->ActiveItem.SetFirstString(given.CStr());
        RefreshHandIcon();
        CallHookForBool((given + "_OnEquip").CStr(), script.state);
        if (item.hideOnAcquire) {
            FadeWidget(false, &doodad, false);
        }
        return;
    }
    // A stack adds to the slot holding its item already: the two combine.
    int32_t index = item.stackedItem.Empty() ? -1 : player->FindInventoryItem(given.CStr());
    if (index >= 0) {
        const String* product = GetItemDatabase().Combine(given.CStr(), given.CStr());
        if (product) {
            given = *product;
            player->Inventory.SetString(index, given.CStr());
            const String hook = given + "_OnCombine";
            if (IsGlobalFunction(hook.CStr(), script.state)) {
                // The combine hook runs only when the script defines it, deferred by
                // kStackCombineDelay.
                PostDeferredCall((hook + "()").CStr(), kStackCombineDelay, script.state, false);
            }
        } else {
            index = -1;
        }
    }
    if (index < 0) {
        // The empty slot's index is taken before AddToInventory, and it picks the icon below.
        index = player->FirstEmptyInventorySlot();
        if (index < 0 || !player->AddToInventory(given.CStr())) {
            LogFormat("Level %s: the inventory is full; %s is not added", LevelName().CStr(), given.CStr());
            return;
        }
    }
    // Inventory indices are absolute. Subtracting InventoryOffset gives the visible icon: index 9
    // with offset 6 is icon 3. A slot scrolled out of view gets no icon.
    const int32_t slot = index - InventoryOffset();
    Bitmap* icon = slot >= 0 && slot < kInventorySlots ? inventoryIcons.Get(slot) : nullptr;
    // A tweened pickup flies to its icon, or only fades when it has no icon and hideOnAcquire is
    // set. It opens the inventory now and refreshes the icons after kIconRefreshDelay.
    if (item.tweenOnAcquire) {
        if (icon) {
            StartFoundFlight(doodad, icon);
        } else if (item.hideOnAcquire) {
            FadeWidget(false, &doodad, false);
        }
        Message(kGameOpenInventory, nullptr);
        PostMessage(kRefreshIcons, kIconRefreshDelay);
        return;
    }
    // An untweened pickup bursts at the doodad, and also at its icon when the panel is open and
    // the slot is visible. The inventory then refreshes at once.
    if (Emitter* burst = combineEmitter.Get(0)) {
        const Vec3 at = PointOf(&doodad);
        burst->SpawnAt(-1, at.x, at.y);
        if (icon && InventoryPanelOpen()) {
            const Vec3 p = PointOf(icon);
            burst->SpawnAt(-1, p.x, p.y);
        }
    }
    if (item.hideOnAcquire) {
        FadeWidget(false, &doodad, false);
    }
    RefreshInventory();
}

// ---- failures ----------------------------------------------------------------------

bool QuestScreen::ShowGadgetFailure() {
    // Only the frontmost doodad that belongs to a gadget decides. Its _OnFail hook wins when
    // failHook is set and the script defines it; otherwise the gadget's failure text shows.
    for (Doodad* doodad : underCursor) {
        const Gadget* gadget = gadgets.OwnerOf(doodad->GetName());
        if (!gadget) {
            continue;
        }
        const String hook = gadget->name + "_OnFail";
        if (failHook && IsGlobalFunction(hook.CStr(), script.state)) {
            CallHook(hook.CStr(), script.state);
            return true;
        }
        // A disabled or unknown gadget shows nothing and returns false, so the click goes on to
        // the level scene and may count as a misclick.
        return ShowGadgetFailMessage(gadget->name.CStr());
    }
    // A doodad of no gadget may still have a failure hook of its own name.
    if (!underCursor.empty() && failHook) {
        // Only the frontmost doodad's name is tried. When SwitchClick cleared failHook, no hook
        // runs here.
        const String hook = String(underCursor.front()->GetName()) + "_OnFail";
        if (IsGlobalFunction(hook.CStr(), script.state)) {
            CallHook(hook.CStr(), script.state);
            return true;
        }
    }
    return false;
}

bool QuestScreen::ShowGadgetFailMessage(const char* gadget) {
    const Gadget* found = gadget ? gadgets.Find(gadget) : nullptr;
    if (!found || !found->enabled) {
        return false;
    }
    ShowFailMessage(gadget);
    return true;
}

// ---- sub-level exit ----------------------------------------------------------------

bool QuestScreen::OverSubLevelExit() {
    // The root level has no way out, so neither the back regions nor the goal panel count there.
    if (IsRootLevel()) {
        return false;
    }
    const Vec2 cursor = Button::CursorInScene();
    // Any visible back region under the cursor counts. The goal panel also serves as an exit, but
    // only while the inventory panel is closed.
    for (int32_t i = 0; i < backRegions.ResolvedCount(); ++i) {
        Region* region = backRegions.Get(i);
        if (region && region->IsVisible(true) && region->HitTest(cursor)) {
            return true;
        }
    }
    Bitmap* panel = goalPanel.Get(0);
    return !InventoryPanelOpen() && panel && panel->IsVisible(true) && panel->HitTest(cursor);
}

bool QuestScreen::TryExitSubLevel() {
    // Leaving needs an empty hand. Flights in progress are dropped before the switch to the root
    // level.
    if (!HeldItem().Empty() || !OverSubLevelExit()) {
        return false;
    }
    PlayVariant("Sound_Navigate");
    ClearFlights();
    GetLevelScenes().SwitchToLevel(GetLevelScenes().RootLevel().CStr(), true);
    return true;
}

// ---- sparkles ----------------------------------------------------------------------

void QuestScreen::StepGadgetSparkles(float dt) {
    Scene* level = LevelScene();
    if (!level || gadgets.Empty()) {
        return;
    }
    // A gadget sparkles only at its first object, and only while that doodad is visible.
    auto doodadOf = [level](const Gadget& gadget) -> Doodad* {
        if (gadget.objects.empty()) {
            return nullptr;
        }
        Doodad* doodad = ObjectCast<Doodad>(level->FindElement(gadget.objects.front().CStr()));
        return doodad && doodad->IsVisible(true) ? doodad : nullptr;
    };
    Vec3 point{};
    if (Emitter* emitter = linkEmitter.Get(0); emitter && !gadgets.links.empty()) {
        linkSparkleTimer -= dt;
        // One shared timer serves all links. At the default 30 per second it resets to 1/30 s; a
        // rate of 0 or less gives one round per second. Each enabled link whose target level is
        // loaded gets one particle at its hint point.
        if (linkSparkleTimer <= 0.0f) {
            const float rate = GlobalFloat("Game_LinkEmitterRate", 0, 30.0f);
            linkSparkleTimer = rate > 0.0f ? 1.0f / rate : 1.0f;
            for (const LevelLink* link : gadgets.links) {
                Doodad* doodad = link->enabled ? doodadOf(*link) : nullptr;
                if (doodad && GetLevelScenes().FindLevel(link->linkPath.CStr()) && doodad->GetHintPoint(point)) {
                    emitter->SpawnAt(1, point.x, point.y);
                }
            }
        }
    }
    Emitter* items = itemEmitter.Get(0);
    if (!items) {
        return;
    }
    // Items that are disabled, not gleaming, or whose doodad is hidden keep their timers frozen.
    for (Item* item : gadgets.items) {
        if (!item->enabled || !item->gleam) {
            continue;
        }
        Doodad* doodad = doodadOf(*item);
        if (!doodad) {
            continue;
        }
        item->gleamTimer -= dt;
        if (item->gleamTimer > 0.0f) {
            continue;
        }
        // Each reset draws a new rate within plus or minus the variance. With the defaults, the
        // period lies between 1/0.5 = 2 s and 1/0.3, about 3.3 s.
        const float variance = GlobalFloat("Game_ItemEmitterRateVariance", 0, 0.1f);
        const float rate = GlobalFloat("Game_ItemEmitterRate", 0, 0.4f) + Random(-variance, variance);
        item->gleamTimer = rate > 0.0f ? 1.0f / rate : 1.0f;
        if (doodad->GetHintPoint(point)) {
            items->SpawnAt(1, point.x, point.y);
        }
    }
}
