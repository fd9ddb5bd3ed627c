// The level script's gadget functions: creating gadgets over the scene's
// doodads and changing their flags and states. Like every level function, a
// wrong argument count logs one line and does nothing; a name that names no gadget of the
// right kind does nothing and logs one line naming the function.
#include "play/QuestScreen.h"

#include "core/Log.h"
#include "play/ItemDatabase.h"
#include "play/CountedFunctions.h"
#include "script/ScriptArgs.h"

#include <initializer_list>
#include <memory>

namespace {

// The same mapping from script state to quest screen as in the level functions; null for a state
// that belongs to no quest screen.
QuestScreen* Quest(ScriptArgs& args) {
    return QuestScreen::ForScript(args.State());
}

// The gadget named by argument 1 among `types` (any type when empty).
Gadget* Named(QuestScreen& quest, ScriptArgs& args, const char* function,
              std::initializer_list<int32_t> types = {}) {
    // A nil name, an unknown name, or a gadget of none of the listed types is logged once with the
    // function name and gives null.
    const char* name = args.Text(1);
    Gadget* gadget = name ? quest.gadgets.Find(name) : nullptr;
    // With no types, any found gadget fits. Otherwise fits starts false and becomes true when a
    // listed type equals the gadget's, so {kLockType} accepts only a lock.
    bool fits = gadget && types.size() == 0;
    for (int32_t type : types) {
        fits = fits || (gadget && gadget->GetType() == type);
    }
    if (!fits) {
        LogFormat("%s: level %s has no such gadget \"%s\"", function, quest.LevelName().CStr(), name ? name : "(nil)");
        return nullptr;
    }
    return gadget;
}

// ---- flags every gadget has ----

template <bool Enable> void EnableObject(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // The function name given for the log follows Enable, so a missing gadget is reported as
    // EnableObject or DisableObject.
    Gadget* g = q && args.Count() == 1 ? Named(*q, args, Enable ? "EnableObject" : "DisableObject") : nullptr;
    if (!g) {
        return;
    }
    // Disabling an enabled gadget means it has served.
    if (!Enable && g->enabled) {
        // used is set only on the change from enabled to disabled, and enabling again does not
        // clear it.
        g->used = true;
    }
    g->enabled = Enable;
}

void IsObjectEnabled(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // Goes around Named, so a missing gadget gives false without a log line; the other getters in
    // this file do the same.
    Gadget* g = q && args.Count() == 1 && args.Text(1) ? q->gadgets.Find(args.Text(1)) : nullptr;
    args.ReturnBool(g && g->enabled);
}

// String literals cannot be template arguments, so each log name for SetFlag and SetItemFlag is a
// named array with linkage.
constexpr char kIgnoreObject[] = "IgnoreObject";
constexpr char kSetDeferredObjectFade[] = "SetDeferredObjectFade";
constexpr char kSetObjectBlocking[] = "SetObjectBlocking";
constexpr char kSetObjectGleam[] = "SetObjectGleam";
constexpr char kSetItemHideOnAcquire[] = "SetItemHideOnAcquire";
constexpr char kSetItemCarryOnAcquire[] = "SetItemCarryOnAcquire";
constexpr char kSetItemTweenOnAcquire[] = "SetItemTweenOnAcquire";

// Flag points to one bool member of Gadget, so this one template serves IgnoreObject,
// SetDeferredObjectFade, SetObjectBlocking and SetObjectGleam. Function only names the caller in
// the log.
template <bool Gadget::*Flag, const char* Function> void SetFlag(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (Gadget* g = q && args.Count() == 2 ? Named(*q, args, Function) : nullptr) {
        g->*Flag = args.Bool(2);
    }
}

void SetObjectSound(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // The sound name must be text before the gadget is looked up, and the screen's SetGadgetSound
    // applies it.
    if (Gadget* g = q && args.Count() == 2 && args.Text(2) ? Named(*q, args, "SetObjectSound") : nullptr) {
        q->SetGadgetSound(*g, args.Text(2));
    }
}

void SetObjectGleamTime(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    double seconds = 0;
    // A non-number duration rejects the call before any lookup, so no gadget log line appears.
    if (!q || args.Count() != 2 || !args.Number(2, seconds)) {
        return;
    }
    if (Gadget* g = Named(*q, args, "SetObjectGleamTime")) {
        // The seconds go into gleamTimer as a float, with no check on their sign.
        g->gleamTimer = float(seconds);
    }
}

// ---- creation ----

void CreateSimple(ScriptArgs& args) {
    if (QuestScreen* q = Quest(args); q && args.Count() == 1 && args.Text(1)) {
        // A simple gadget stands for the doodad of its name.
        auto simple = std::make_unique<Gadget>(args.Text(1), 1);
        simple->objects = {simple->name};
        q->AddGadget(std::move(simple), "QuestScreen::CreateSimple", true);
    }
}

void CreateLock(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // All four arguments must be text, and they are passed in the order Lock's constructor takes
    // them.
    if (!q || args.Count() != 4 || !args.Text(1) || !args.Text(2) || !args.Text(3) || !args.Text(4)) {
        return;
    }
    q->AddGadget(std::make_unique<Lock>(args.Text(1), args.Text(2), args.Text(3), args.Text(4)),
                 "QuestScreen::CreateLock");
}

template <bool IsToggle> void CreateTwoState(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() != 3 || !args.Text(1) || !args.Text(2) || !args.Text(3)) {
        return;
    }
    // if constexpr keeps one branch per instantiation. CreateToggle and CreateSwitch take the same
    // three text arguments and differ only in the type made and the label given to AddGadget.
    if constexpr (IsToggle) {
        q->AddGadget(std::make_unique<Toggle>(args.Text(1), args.Text(2), args.Text(3)), "QuestScreen::CreateToggle");
    } else {
        q->AddGadget(std::make_unique<Switch>(args.Text(1), args.Text(2), args.Text(3)), "QuestScreen::CreateSwitch");
    }
}

void BindItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    const char* item = args.Count() == 1 ? args.Text(1) : nullptr;
    if (!q || !item) {
        return;
    }
    // The item must exist in the item database. The gadget then takes the item's name, with null
    // where StackItem passes the item.
    if (!GetItemDatabase().Has(item)) {
        LogFormat("BindItem: %s is not an item of the item database", item);
        return;
    }
    q->AddGadget(std::make_unique<Item>(item, nullptr), "QuestScreen::BindItem");
}

void StackItem(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // Argument 1 is the database item and argument 2 the gadget's name, the reverse of the order
    // in which the Item constructor receives them.
    const char* item = args.Count() == 2 ? args.Text(1) : nullptr;
    if (!q || !item || !args.Text(2)) {
        return;
    }
    if (!GetItemDatabase().Has(item)) {
        LogFormat("StackItem: %s is not an item of the item database", item);
        return;
    }
    q->AddGadget(std::make_unique<Item>(args.Text(2), item), "QuestScreen::StackItem");
}

void CreateLevelLink(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (!q || args.Count() < 3 || args.Count() > 4 || !args.Text(1) || !args.Text(2) || !args.Text(3)) {
        return;
    }
    // The fourth argument is optional, and the flag is false when it is absent.
    const bool treasureOrQuest = args.Count() == 4 && args.Bool(4);
    q->AddGadget(std::make_unique<LevelLink>(args.Text(1), args.Text(2), args.Text(3), treasureOrQuest),
                 "QuestScreen::CreateLevelLink");
}

// ---- states ----

void SetLockState(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // Only a lock passes Named here, so the cast to Lock matches the object. The state change goes
    // through the screen's SetLockState, while SetLockExpendKey writes its field directly.
    if (Gadget* g = q && args.Count() == 2 ? Named(*q, args, "SetLockState", {Gadget::kLockType}) : nullptr) {
        q->SetLockState(static_cast<Lock&>(*g), args.Bool(2));
    }
}

void SetLockExpendKey(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (Gadget* g = q && args.Count() == 2 ? Named(*q, args, "SetLockExpendKey", {Gadget::kLockType}) : nullptr) {
        static_cast<Lock&>(*g).expendKey = args.Bool(2);
    }
}

void GetLockState(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    Gadget* g = q && args.Count() == 1 && args.Text(1) ? q->gadgets.Find(args.Text(1)) : nullptr;
    // The type is tested before the cast, so a missing gadget or a non-lock reads as false.
    args.ReturnBool(g && g->GetType() == Gadget::kLockType && static_cast<Lock*>(g)->state);
}

template <int32_t Type> void SetTwoState(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // Type picks both the accepted gadget type and the name used in the log.
    const char* function = Type == Gadget::kToggleType ? "SetToggleState" : "SetSwitchState";
    if (Gadget* g = q && args.Count() == 2 ? Named(*q, args, function, {Type}) : nullptr) {
        q->SetSwitchState(static_cast<Switch&>(*g), args.Bool(2));
    }
}

template <int32_t Type> void GetTwoState(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    Gadget* g = q && args.Count() == 1 && args.Text(1) ? q->gadgets.Find(args.Text(1)) : nullptr;
    // As with GetLockState, a missing gadget or one of another type gives false.
    args.ReturnBool(g && g->GetType() == Type && static_cast<Switch*>(g)->state);
}

// Like SetFlag but over an Item member, and only an item gadget is accepted.
template <bool Item::*Flag, const char* Function> void SetItemFlag(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (Gadget* g = q && args.Count() == 2 ? Named(*q, args, Function, {Gadget::kItemType}) : nullptr) {
        static_cast<Item&>(*g).*Flag = args.Bool(2);
    }
}

void SetItemRequiresTool(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    // The tool name must be text. It is stored as given, with no item database check.
    if (!q || args.Count() != 2 || !args.Text(2)) {
        return;
    }
    if (Gadget* g = Named(*q, args, "SetItemRequiresTool", {Gadget::kItemType})) {
        static_cast<Item&>(*g).requiredTool = args.Text(2);
    }
}

void SetLevelLinkHint(ScriptArgs& args) {
    QuestScreen* q = Quest(args);
    if (Gadget* g = q && args.Count() == 2 ? Named(*q, args, "SetLevelLinkHint", {Gadget::kLevelLinkType}) : nullptr) {
        static_cast<LevelLink&>(*g).hint = args.Bool(2);
    }
}

} // namespace

// Registers the gadget functions with their argument count ranges; RegisterQuestFunctions calls
// this last.
void RegisterGadgetFunctions(ScriptState& state) {
    RegisterCounted<"EnableObject", 1, 1, EnableObject<true>>(state);
    RegisterCounted<"DisableObject", 1, 1, EnableObject<false>>(state);
    RegisterCounted<"IsObjectEnabled", 1, 1, IsObjectEnabled>(state);
    RegisterCounted<"IgnoreObject", 2, 2, SetFlag<&Gadget::ignore, kIgnoreObject>>(state);
    RegisterCounted<"SetObjectSound", 2, 2, SetObjectSound>(state);
    RegisterCounted<"SetDeferredObjectFade", 2, 2, SetFlag<&Gadget::deferredFade, kSetDeferredObjectFade>>(state);
    RegisterCounted<"SetObjectBlocking", 2, 2, SetFlag<&Gadget::block, kSetObjectBlocking>>(state);
    RegisterCounted<"SetObjectGleam", 2, 2, SetFlag<&Gadget::gleam, kSetObjectGleam>>(state);
    RegisterCounted<"SetObjectGleamTime", 2, 2, SetObjectGleamTime>(state);
    RegisterCounted<"CreateSimple", 1, 1, CreateSimple>(state);
    RegisterCounted<"CreateLock", 4, 4, CreateLock>(state);
    RegisterCounted<"SetLockState", 2, 2, SetLockState>(state);
    RegisterCounted<"GetLockState", 1, 1, GetLockState>(state);
    RegisterCounted<"SetLockExpendKey", 2, 2, SetLockExpendKey>(state);
    RegisterCounted<"CreateSwitch", 3, 3, CreateTwoState<false>>(state);
    RegisterCounted<"SetSwitchState", 2, 2, SetTwoState<Gadget::kSwitchType>>(state);
    RegisterCounted<"GetSwitchState", 1, 1, GetTwoState<Gadget::kSwitchType>>(state);
    RegisterCounted<"CreateToggle", 3, 3, CreateTwoState<true>>(state);
    RegisterCounted<"SetToggleState", 2, 2, SetTwoState<Gadget::kToggleType>>(state);
    RegisterCounted<"GetToggleState", 1, 1, GetTwoState<Gadget::kToggleType>>(state);
    RegisterCounted<"BindItem", 1, 1, BindItem>(state);
    RegisterCounted<"StackItem", 2, 2, StackItem>(state);
    RegisterCounted<"SetItemHideOnAcquire", 2, 2, SetItemFlag<&Item::hideOnAcquire, kSetItemHideOnAcquire>>(state);
    RegisterCounted<"SetItemCarryOnAcquire", 2, 2, SetItemFlag<&Item::carryOnAcquire, kSetItemCarryOnAcquire>>(state);
    RegisterCounted<"SetItemTweenOnAcquire", 2, 2, SetItemFlag<&Item::tweenOnAcquire, kSetItemTweenOnAcquire>>(state);
    RegisterCounted<"SetItemRequiresTool", 2, 2, SetItemRequiresTool>(state);
    RegisterCounted<"CreateLevelLink", 3, 4, CreateLevelLink>(state);
    RegisterCounted<"SetLevelLinkHint", 2, 2, SetLevelLinkHint>(state);
}
