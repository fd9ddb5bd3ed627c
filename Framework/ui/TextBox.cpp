/*
 * Implements a text widget. It shows its text, looked up in the string table unless editing, laid
 * out within "Area" in a font picked by style index, with optional frame and hover sprites.
 * Resolve refreshes the sprites and the font and lays the text out again only when its inputs
 * changed. Layout caches the lines, a caret line and the fits flag, which Char reads to undo
 * typing that overflows. One file-wide focused pointer, set by BeginEdit and cleared by EndEdit or
 * the destructor, decides which box Key and Char act on. Draw aligns the cached lines and adds a
 * blinking caret while editing.
 */
#include "ui/TextBox.h"

#include "anim/EffectsHold.h"
#include "core/FrameTime.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "render/BlendMode.h"
#include "render/Font.h"
#include "render/Font3D.h"
#include "render/RenderState.h"
#include "render/Sprite.h"
#include "render/TextStyles.h"
#include "ui/Button.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kHitAlpha = 0;
// At most one box holds edit focus at a time.
TextBox* focused = nullptr;

Sprite* SpriteAt(const Var& path) {
    const String& text = path.FirstString();
    // An empty path gives null without a resource lookup.
    return text.Empty() ? nullptr : Resources::FindSprite(text.CStr());
}

} // namespace

TextBox::TextBox() {
    Name.SetFirstString("NewTextBox");
    DeclareString("Text", Text, 1, this, "");
    DeclareString("Frame", Frame, 1, this, "");
    DeclareString("Hover", Hover, 1, this, "");
    DeclareInt("Font", FontIndex, 1, this, 0);
    for (int32_t i = 0; i < TextStyleCount(); ++i) {
        // Style names become value names, so a scene file can name its font by style.
        FontIndex.AddValueName(TextStyleName(i), i);
    }
    DeclareBool("Edit", Edit, 1, this, false);
    DeclareFloat("Offset", Offset, 2, this, 0.0f);
    DeclareInt("Alignment", Alignment, 1, this, kLeft);
    Alignment.AddValueName("Left", kLeft);
    Alignment.AddValueName("Right", kRight);
    Alignment.AddValueName("Center", kCenter);
    DeclareInt("VerticalAlignment", VerticalAlignment, 1, this, kTop);
    VerticalAlignment.AddValueName("Top", kTop);
    VerticalAlignment.AddValueName("Bottom", kBottom);
    VerticalAlignment.AddValueName("Middle", kMiddle);
    // Area holds the width and the height.
    DeclareFloat("Area", Area, 2, this, 200.0f);
    DeclareBool("UseLookup", UseLookup, 1, this, true);
    DeclareBool("Link", Link, 1, this, false);
    DeclareInt("LinkColor", LinkColor, 1, this, 0);
    DeclareInt("DefaultColor", DefaultColor, 1, this, 0);
    DeclareInt("editWidthLimit", editWidthLimit, 1, this, 0);
    DeclareString("validCharacters", validCharacters, 1, this, "");
}

TextBox::~TextBox() {
    // Clearing the pointer here keeps it from pointing at a destroyed box.
    if (focused == this) {
        focused = nullptr;
    }
}

TextBox* TextBox::FocusedTextBox() {
    return focused;
}

void TextBox::SetFont(Font* replacement) {
    font = replacement;
    // A non-null font is kept by Resolve. A null one lets the next Resolve pick the style font
    // again, since font is then null.
    fontFixed = replacement != nullptr;
    Layout();
}

bool TextBox::Resolve() {
    const bool result = Widget::Resolve();
    if (Frame.IsChanged()) {
        frame = SpriteAt(Frame);
    }
    if (Hover.IsChanged()) {
        hover = SpriteAt(Hover);
    }
    bool fontChanged = false;
    // The style font is chosen only when the font is not fixed and either the index changed or no
    // font is set yet.
    if (!fontFixed && (FontIndex.IsChanged() || !font)) {
        Font* found = TextStyleFont(FontIndex.FirstInt());
        fontChanged = found != font;
        font = found;
    }
    // Layout runs only when one of its inputs changed.
    if (Text.IsChanged() || FontIndex.IsChanged() || Link.IsChanged() || fontChanged) {
        Layout();
    }
    return result;
}

String TextBox::SourceText() const {
    const String& text = Text.FirstString();
    // An edit box shows what was typed into it, even a string-table identifier.
    if (UseLookup.FirstBool() && !Edit.FirstBool() && !text.Empty()) {
        String looked;
        if (LookupString(text.CStr(), looked)) {
            return looked;
        }
    }
    return text;
}

bool TextBox::Layout() {
    laidOut.Clear();
    // Reset first, so an empty or fontless box shows the caret alone.
    caretLine = "_";
    if (!font) {
        fits = false;
        return false;
    }
    fits = LayoutWith(*font->GetFontBase(), font->Height(), laidOut);
    if (!laidOut.lines.empty()) {
        // For example, lines "Hello" and "wor" give the caret line "wor_".
        caretLine = laidOut.lines.back() + "_";
    }
    return fits;
}

bool TextBox::LayoutWith(FontBase& face, int32_t lineHeight, TextLines& out) const {
    const bool links = Link.FirstBool();
    // With links off, both colour characters are '\0'.
    const char on = links ? static_cast<char>(LinkColor.FirstInt()) : '\0';
    const char off = links ? static_cast<char>(DefaultColor.FirstInt()) : '\0';
    const String source = SourceText();
    // A failing LayoutText gives false. Otherwise 3 lines of 20 need an area height above 60,
    // since exactly 60 fails the strict test.
    if (!LayoutText(face, source.CStr(), Area.GetFloat(0), out, on, off)) {
        return false;
    }
    // The lines must end above the area's bottom edge.
    return out.lines.empty() ||
           static_cast<float>(out.lines.size()) * static_cast<float>(lineHeight) < Area.GetFloat(1);
}

void TextBox::SetText(const char* text) {
    // A null text becomes empty; every call lays the text out again.
    Text.SetFirstString(text ? text : "");
    Layout();
}

bool TextBox::BeginEdit() {
    // Takes the focus from any other box without calling that box's EndEdit.
    if (!Edit.FirstBool() || !Visible.FirstBool()) {
        return false;
    }
    focused = this;
    return true;
}

bool TextBox::EndEdit() {
    // Only the box holding the focus can give it up.
    if (!Visible.FirstBool() || focused != this) {
        return false;
    }
    focused = nullptr;
    return true;
}

bool TextBox::HitTest(const Vec2& point) {
    Matrix4 matrix;
    GetMatrix(matrix, kWorldMatrix);
    // The frame sprite decides the hit when there is one; the area rectangle is used only when
    // hitByArea is set.
    if (frame) {
        return frame->HitTest(matrix, point, kHitAlpha);
    }
    if (!hitByArea) {
        return false;
    }
    const Vec2 local = matrix.Inverse().TransformPoint(point);
    return local.x >= 0.0f && local.y >= 0.0f && local.x <= Area.GetFloat(0) && local.y <= Area.GetFloat(1);
}

bool TextBox::HoverTest() {
    // The result is cached for Draw to pick the hover face.
    hovered = HitTest(Button::CursorInScene());
    return hovered;
}

bool TextBox::MouseButton(int32_t button, bool pressed) {
    if (button != 0 || !pressed || !Visible.FirstBool() || !HitTest(Button::CursorInScene())) {
        return false;
    }
    // Link boxes send their message and return false, leaving the click unconsumed; link is
    // checked before edit.
    if (Link.FirstBool()) {
        Message(message::kTextLink, this);
        return false;
    }
    if (Edit.FirstBool()) {
        return BeginEdit();
    }
    // This ends an edit only if this same box was focused.
    EndEdit();
    return Message(message::kTextClicked, this);
}

bool TextBox::Key(int32_t key, bool pressed, bool /*repeat*/) {
    if (!Visible.FirstBool() || focused != this || !Edit.FirstBool() || !pressed) {
        return false;
    }
    if (key == kBackspaceKey) {
        // The first edit after clearOnEdit wipes the whole text before acting.
        if (clearOnEdit) {
            clearOnEdit = false;
            Text.SetFirstString("");
        }
        const String& text = Text.FirstString();
        if (!text.Empty()) {
            // Drops the last byte.
            const std::string shorter(text.CStr(), text.Length() - 1);
            SetText(shorter.c_str());
            Message(message::kTextChanged, this);
        }
    } else if (key == kReturnKey) {
        EndEdit();
        Message(message::kTextEntered, this);
    }
    // Every pressed key is consumed while this box is focused for editing.
    return true;
}

bool TextBox::Accepts(int32_t character) const {
    // Accepts codes 32 to 255 except 127.
    if (character < 32 || character > 255 || character == 127) {
        return false;
    }
    const String& valid = validCharacters.FirstString();
    if (valid.Empty()) {
        return true;
    }
    String allowed;
    // validCharacters may be a string-table key; if it is not found, the text itself is the list
    // of allowed characters.
    if (!LookupString(valid.CStr(), allowed)) {
        allowed = valid;
    }
    return std::memchr(allowed.CStr(), static_cast<char>(character), allowed.Length()) != nullptr;
}

bool TextBox::Char(int32_t character) {
    if (!Visible.FirstBool() || focused != this || !Edit.FirstBool()) {
        return false;
    }
    if (!Accepts(character)) {
        return false;
    }
    if (clearOnEdit) {
        clearOnEdit = false;
        Text.SetFirstString("");
    }
    const String old = Text.FirstString();
    String typed = old;
    const char one[2] = {static_cast<char>(character), '\0'};
    typed.Append(one);
    // Without a font, nothing can be typed; otherwise the new text's width may not exceed
    // editWidthLimit.
    if (!font || font->TextWidth(typed.CStr()) > editWidthLimit.FirstInt()) {
        return false;
    }
    SetText(typed.CStr());
    // fits comes from the Layout that SetText ran. An overflowing text is undone but the character
    // still counts as handled, and a clearOnEdit text stays cleared.
    if (fits) {
        Message(message::kTextChanged, this);
    } else {
        SetText(old.CStr());
    }
    return true;
}

bool TextBox::Draw() {
    if (!Visible.FirstBool()) {
        return false;
    }
    RenderStackScope scope;
    Matrix4 matrix;
    GetMatrix(matrix, kWorldMatrix);
    RenderStack::SetBlendMode(kBlendAlphaBlend);
    // The hover sprite is used only when the box is hovered, hoverEnabled is set and the sprite
    // exists.
    Sprite* face = hovered && hoverEnabled && hover ? hover : frame;
    if (face) {
        RenderStack::SetModelMatrix(matrix);
        face->Draw();
    }
    if (!font) {
        return true;
    }
    const float lineHeight = static_cast<float>(font->Height());
    const float margin = static_cast<float>(font->GetFont3D()->Inset());
    // An empty box being edited still holds one line: the caret's.
    const bool editing = focused == this && Edit.FirstBool();
    // While editing, the count is at least 1, so alignment leaves room for the caret line.
    const float count = static_cast<float>(std::max<size_t>(laidOut.lines.size(), editing ? 1 : 0));
    const float areaWidth = Area.GetFloat(0), areaHeight = Area.GetFloat(1);
    float y = Offset.GetFloat(1);
    switch (VerticalAlignment.FirstInt()) {
    case kBottom:
        // The font's descent is added, so bottom-aligned text keeps its descenders inside the
        // area.
        y += areaHeight - (count * lineHeight + static_cast<float>(font->GetFont3D()->Descent()));
        break;
    case kMiddle:
        y += (areaHeight - count * lineHeight) / 2.0f;
        break;
    default:
        break;
    }
    // Held effects keep the caret on, so that a picture with it settles.
    const bool blinkOn = EffectsHeld() || static_cast<int64_t>(totalTime * 2.0) % 2 == 0;
    const bool caret = editing && blinkOn;
    const size_t lines = laidOut.lines.size();
    // The font leaves white behind each string: every line starts in the box's colour.
    float color[4];
    // The colour is taken once before the loop, because each Draw of the font changes it.
    std::memcpy(color, RenderStack::Current().color, sizeof color);
    // The loop runs once with no lines when the caret must show.
    for (size_t i = 0; i < lines || (i == 0 && caret); ++i) {
        const bool last = lines == 0 || i + 1 == lines;
        // The caret line replaces the last line's text.
        const char* text = caret && last ? caretLine.CStr() : laidOut.lines[i].CStr();
        // With no lines, the width is 0; the caret line itself is never measured.
        const float width = lines ? laidOut.widths[i] : 0.0f;
        float x = Offset.GetFloat(0);
        if (Alignment.FirstInt() == kRight) {
            // For example, area 200, margin 2 and width 50 give x = offset + 148.
            x += areaWidth - (margin + width);
        } else if (Alignment.FirstInt() == kCenter) {
            x += (areaWidth - (margin + width)) / 2.0f;
        }
        RenderStack::SetColor(color[0], color[1], color[2], color[3]);
        RenderStack::SetModelMatrix(matrix * Matrix4::Translation(x, y, 0.0f));
        font->Draw(text);
        y += lineHeight;
    }
    return true;
}
