/*
 * Runs an element's queue of delayed messages and its default property handling: QueueMessage and
 * PostMessage add or retime entries, Update counts them down and delivers due ones through
 * Message, which hands unhandled codes up the messageParent chain.
 */
#include "core/Element.h"

#include "core/FrameTime.h"

Element::Element() {
    DeclareString("Name", Name, 1, this, "NewElement");
    DeclareBool("Locked", Locked, 1, this, false);
    DeclareBool("blockInput", blockInput, 1, this, true);
}

Element::~Element() = default;

void Element::Update() {
    const float step = frameTime;
    for (size_t i = 0; i < messages.size();) {
        DelayedMessage& entry = messages[i];
        if (entry.delay <= 0.0f) {
            // Delivery may post or cancel messages of this element; take the
            // entry out first so the handler sees a consistent list.
            int32_t message = entry.message;
            Object* sender = entry.sender;
            // The entry reference is invalid after the erase, hence the copies above; the loop
            // continues without advancing because the next entry has moved into slot i.
            messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(i));
            Message(message, sender);
            continue;
        }
        if (!entry.frozen) {
            // The check comes before the decrement, so a delay of 0.1 with 0.05 s frames reads
            // 0.1, then 0.05, then 0, and is delivered on the third update.
            entry.delay -= step * entry.rate;
        }
        ++i;
    }
}

bool Element::Message(int32_t message, Object* sender) {
    return messageParent ? messageParent->Message(message, sender) : false;
}

bool Element::HasUnresolvedSavedLinks() const {
    for (const Var* property : Properties()) {
        if (property->HasFlag(Var::kSaved) && property->HasUnresolved()) {
            return true;
        }
    }
    return false;
}

void Element::ForgetElements(const std::vector<Element*>& sortedDoomed) {
    for (Var* property : Properties()) {
        if (property->IsLink()) {
            property->ForgetElements(sortedDoomed);
        }
    }
}

bool Element::RegisterProperty(Var* var) {
    if (!RegisterPropertyEntry(var)) {
        return false;
    }
    var->owner = this;
    return true;
}

bool Element::CopyPropertiesFrom(Element& other) {
    // IsA requires this element to be of other's class or a subclass; properties of other without
    // a namesake here are skipped.
    if (!IsA(other.GetClassName())) {
        return false;
    }
    for (Var* source : other.Properties()) {
        if (Var* target = FindProperty(source->name)) {
            target->CopyFrom(*source);
        }
    }
    return true;
}

void Element::QueueMessage(int32_t message, float delay, uint8_t flag, Object* sender) {
    // Several entries with the same code may coexist; each one is delivered separately.
    messages.push_back(DelayedMessage{delay, message, 0, flag, 1.0f, sender});
}

void Element::PostMessage(int32_t message, float delay, uint8_t flag, Object* sender) {
    for (DelayedMessage& entry : messages) {
        if (entry.message == message) {
            // Only the first match is retimed; its flag, sender, rate and frozen state stay as
            // they were.
            entry.delay = delay;
            return;
        }
    }
    QueueMessage(message, delay, flag, sender);
}

void Element::CancelMessage(int32_t message) {
    std::erase_if(messages, [message](const DelayedMessage& entry) { return entry.message == message; });
}
