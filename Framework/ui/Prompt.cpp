/*
 * A modal question screen with an ok/cancel or single-ok layout. ShowPrompt finds or loads the
 * "Prompt" screen, pushes it, resolves its links, stores the identifier in its text box and then
 * lays out the buttons. A click on one of the buttons records the answer and pops the screen.
 * Afterwards PromptAnswer matches that answer against the identifier still held in the text box,
 * and DontAskAgainChecked reads the check box. HelpPrompt instead fills its text and header from
 * global text patterns with the topic put in.
 */
#include "ui/Prompt.h"

#include "core/Log.h"
#include "ui/UiSettings.h"
#include "ui/UI.h"

#include <cstdio>

namespace {

// The same transition is passed to PushScreen and PopScreen, so the prompt enters and leaves the
// same way.
constexpr int32_t kPromptTransition = 1;

// Null widgets are ignored, so optional children such as the check box can be passed without a
// check.
void Show(Widget* widget, bool visible) {
    if (widget) {
        widget->Visible.SetFirstBool(visible);
    }
}

// `pattern` with its first "%s" replaced by `value` (no other conversions).
String FormatKey(const String& pattern, const char* value) {
    // Only the first marker is replaced. A null value simply removes it, and a pattern without one
    // comes back unchanged. For example, "Help on %s" with "Map" gives "Help on Map".
    std::string text(pattern.CStr());
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, value ? value : "");
    }
    return String(text.c_str());
}

} // namespace

Prompt::Prompt() {
    Name.SetFirstString("NewPrompt");
    // Each link holds one child name. windowHeightFromCheckbox holds two frame heights: item 0 for
    // the layout without the check box, item 1 for the layout with it.
    DeclareString("okButton", okButton, 1, this, "");
    DeclareString("okSoloButton", okSoloButton, 1, this, "");
    DeclareString("cancelButton", cancelButton, 1, this, "");
    DeclareString("promptText", promptText, 1, this, "");
    DeclareString("dontAskAgainCheckbox", dontAskAgainCheckbox, 1, this, "");
    DeclareString("frameWindow", frameWindow, 1, this, "");
    DeclareInt("windowHeightFromCheckbox", windowHeightFromCheckbox, 2, this, 5);
}

bool Prompt::Message(int32_t message, Object* sender) {
    if (message == message::kButtonClicked && sender) {
        // Either ok button gives true and cancel gives false. The answer is stored before the pop
        // so callers can read it once the screen is gone.
        const bool ok = sender == okButton.Get() || sender == okSoloButton.Get();
        if (ok || sender == cancelButton.Get()) {
            answer = ok;
            GetUI().PopScreen(kPromptTransition);
            return true;
        }
    }
    // Other clicks and other messages fall through to the base screen.
    return Screen::Message(message, sender);
}

void Prompt::SetPromptId(const char* identifier) {
    if (TextBox* text = promptText.Get()) {
        // The raw identifier is stored here, and PromptId reads it back from this text box later.
        text->SetText(identifier);
    }
}

void Prompt::LayoutButtons(const char* okLabel, const char* cancelLabel, bool withCheckBox) {
    // The check box and the frame are optional; the buttons and the text are not.
    if (!okButton.Get() || !okSoloButton.Get() || !cancelButton.Get() || !promptText.Get()) {
        // With a required child missing, nothing is hidden or relabelled.
        return;
    }
    // All three buttons are hidden first, so only the chosen layout shows.
    Show(okSoloButton.Get(), false);
    Show(okButton.Get(), false);
    Show(cancelButton.Get(), false);
    // Solo when either label is null or empty. For example, "OK" with "" shows only the solo
    // button, labelled "OK".
    const bool solo = !okLabel || !*okLabel || !cancelLabel || !*cancelLabel;
    if (solo) {
        Show(okSoloButton.Get(), true);
        okSoloButton.Get()->Text.SetFirstString(okLabel ? okLabel : "");
    } else {
        Show(okButton.Get(), true);
        Show(cancelButton.Get(), true);
        okButton.Get()->Text.SetFirstString(okLabel);
        cancelButton.Get()->Text.SetFirstString(cancelLabel);
    }
    CheckBox* box = dontAskAgainCheckbox.Get();
    Show(box, withCheckBox);
    if (Window* frame = frameWindow.Get()) {
        // Item 1 is used only when the check box was asked for and exists; otherwise item 0.
        frame->area.SetInt(1, windowHeightFromCheckbox.GetInt(withCheckBox && box ? 1 : 0));
    }
}

HelpPrompt::HelpPrompt() {
    Name.SetFirstString("NewHelpPrompt");
    // A help page needs no check box nor frame of its own.
    for (Var* optional : {static_cast<Var*>(&dontAskAgainCheckbox), static_cast<Var*>(&frameWindow),
                          &windowHeightFromCheckbox}) {
        optional->flags &= ~Var::kSaved;
    }
    DeclareString("headerText", headerText, 1, this, "");
}

void HelpPrompt::SetPromptId(const char* topic) {
    // Returns before any link is dereferenced; the text and the header both get the same topic.
    if (HasUnresolvedSavedLinks()) {
        return;
    }
    promptText.Get()->SetText(FormatKey(GlobalText(kTextSetting, kTextDefault), topic).CStr());
    headerText.Get()->SetText(FormatKey(GlobalText(kHeaderSetting, kHeaderDefault), topic).CStr());
}

bool ShowPrompt(const char* identifier, const char* okLabel, const char* cancelLabel, bool withCheckBox) {
    UI& ui = GetUI();
    Screen* screen = ui.FindScreen("Prompt");
    // A prompt already up keeps its own question: the new one gets a fresh scene.
    if (screen && ui.IsOnStack(screen)) {
        // A second instance is loaded so that the question already on the stack is left untouched.
        screen = ui.LoadScreen("Prompt");
    }
    if (!screen) {
        return false;
    }
    // Loaded for this question: a scene that does not go on the stack is released again.
    const bool loadedNow = !ui.IsOnStack(screen);
    if (!screen->IsA("Prompt")) {
        LogFormat("ShowPrompt: the screen %s (%s) is not a Prompt; the question %s is not asked",
                  screen->GetName(), screen->GetClassName(), identifier ? identifier : "");
    }
    // A non-Prompt screen is logged above and then takes this failure path, like a refused push.
    if (!screen->IsA("Prompt") || !ui.PushScreen(screen, kPromptTransition)) {
        if (loadedNow) {
            // The scene is released if the screen has one, otherwise the screen itself.
            ui.ReleaseLater(screen->scene ? static_cast<Element*>(screen->scene) : screen);
        }
        return false;
    }
    auto* prompt = static_cast<Prompt*>(screen);
    // Must come after the push and before the two calls below, which both read the links.
    prompt->Resolve(); // its links name children of its freshly loaded scene
    prompt->SetPromptId(identifier);
    prompt->LayoutButtons(okLabel, cancelLabel, withCheckBox);
    return true;
}

bool PromptAnswer(const char* identifier, const Screen* screen) {
    if (!screen || !screen->IsA("Prompt")) {
        return false;
    }
    const auto* prompt = static_cast<const Prompt*>(screen);
    // A null identifier compares as empty; a cancelled prompt is false whatever its identifier.
    return prompt->answer && PromptId(prompt) == (identifier ? identifier : "");
}

bool DontAskAgainChecked(const Prompt* prompt) {
    const CheckBox* box = prompt ? prompt->dontAskAgainCheckbox.Get() : nullptr;
    // A hidden box counts as unchecked, so a layout without the check box never reports it.
    return box && box->IsVisible(true) && box->checked.FirstBool();
}

String PromptId(const Prompt* prompt) {
    const TextBox* text = prompt ? prompt->promptText.Get() : nullptr;
    // An empty string when there is no prompt or no text box.
    return text ? text->Text.FirstString() : String();
}
