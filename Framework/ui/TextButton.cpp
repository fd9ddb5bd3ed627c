/*
 * Builds and draws a button face tiled across from a left cap, middle tiles and a right cap, with
 * a caption and an optional icon. Resolve turns the Left, Center and Right paths into a sprite
 * table by state and picks the text style's font, then Layout derives `tiles` and `totalWidth`.
 * GetMatrix shifts the world matrix by that width for alignment. HitTest and Draw both walk the
 * pieces from x = 0 in the current state. Draw then places the caption and centres the icon on its
 * anchor, moving both by one pixel while pressed.
 */
#include "ui/TextButton.h"

#include "core/Log.h"
#include "io/Resources.h"
#include "io/StringTable.h"
#include "render/Font.h"
#include "render/Font3D.h"
#include "render/RenderState.h"
#include "render/TextStyles.h"
#include "ui/Window.h"

#include <algorithm>

namespace {

constexpr int32_t kHitRectangle = 2;

// An empty path in that slot gives null, which WidthOf counts as zero width and which drawing and
// hit testing skip.
Sprite* SpriteAt(const Var& paths, int32_t index) {
    const String& text = paths.GetString(index);
    return text.Empty() ? nullptr : Resources::FindSprite(text.CStr());
}

void NotSaved(Var& var) {
    var.flags &= ~Var::kSaved;
}

} // namespace

TextButton::TextButton() {
    Name.SetFirstString("NewTextButton");
    // The Button's own sprite paths are not used by this class, so their kSaved flag is cleared.
    for (Var* path : {&UpPath, &DownPath, &OverPath, &DisabledPath, &HighlightPath, &HighlightOffset}) {
        NotSaved(*path);
    }
    DeclareString("Text", Text, 1, this, "");
    DeclareInt("Font", FontIndex, 1, this, 0);
    // Each text style's name becomes a value name of "Font", so a scene can give the style either
    // by name or by number.
    for (int32_t i = 0; i < TextStyleCount(); ++i) {
        FontIndex.AddValueName(TextStyleName(i), i);
    }
    DeclareString("Left", Left, 3, this, "");
    DeclareString("Right", Right, 3, this, "");
    DeclareString("Center", Center, 3, this, "");
    DeclareFloat("TextOffset", TextOffset, 2, this, 0.0f);
    DeclareInt("MinWidth", MinWidth, 1, this, 0);
    DeclareInt("Alignment", Alignment, 1, this, kAlignLeft);
    DeclareInt("TextAlignment", TextAlignment, 1, this, kAlignLeft);
    for (Var* align : {&Alignment, &TextAlignment}) {
        align->AddValueName("Left", kAlignLeft);
        align->AddValueName("Right", kAlignRight);
        align->AddValueName("Center", kAlignCenter);
    }
    DeclareString("icon", icon, 1, this, "");
    DeclareInt("iconAnchor", iconAnchor, 1, this, kBeforeText);
    iconAnchor.AddValueName("Before Text", kBeforeText);
    iconAnchor.AddValueName("After Text", kAfterText);
    iconAnchor.AddValueName("Top Left", kTopLeft);
    iconAnchor.AddValueName("Center", kIconCenter);
    iconAnchor.AddValueName("Bottom Right", kBottomRight);
    DeclareFloat("iconOffset", iconOffset, 2, this, 0.0f);
    DeclareBool("drawFrame", drawFrame, 1, this, true);
}

int32_t TextButton::WidthOf(const Sprite* sprite) {
    return sprite ? sprite->Width() : 0;
}

Sprite* TextButton::Piece(int32_t piece) const {
    // A state outside 0..2 falls back to row 0 (up), so the index never leaves the 3x3 table.
    const int32_t which = state >= 0 && state < 3 ? state : 0;
    return frame[which][piece];
}

bool TextButton::Resolve() {
    const bool result = Widget::Resolve();
    const Var* pieces[3] = {&Left, &Center, &Right};
    for (int32_t piece = 0; piece < 3; ++piece) {
        // Only a changed column is reloaded, all three states at once: path slot 0, 1 or 2 becomes
        // the sprite of state 0, 1 or 2.
        if (pieces[piece]->IsChanged()) {
            for (int32_t which = 0; which < 3; ++which) {
                frame[which][piece] = SpriteAt(*pieces[piece], which);
            }
        }
    }
    bool fontJustResolved = false;
    // The font is looked up again while none has been found, and fontJustResolved forces a layout
    // the first time one appears, even when no property changed.
    if (FontIndex.IsChanged() || !font) {
        Font* found = TextStyleFont(FontIndex.FirstInt());
        fontJustResolved = found && found != font;
        font = found;
    }
    if (Text.IsChanged() || FontIndex.IsChanged() || icon.IsChanged() || fontJustResolved) {
        String looked;
        // A Text that is a string-table key shows the looked-up text; otherwise Text itself is the
        // caption.
        caption = LookupString(Text.FirstString().CStr(), looked) ? looked : Text.FirstString();
        Layout();
    }
    return result;
}

void TextButton::Layout() {
    if (!font) {
        return;
    }
    // Example: a middle tile 40 wide, a caption 90 wide and an icon 20 wide with MinWidth 0 give
    // needed 110 and count 2 (truncated). A missing middle tile or a negative MinWidth gives 0
    // tiles, so only the caps remain.
    const int32_t middle = WidthOf(Piece(1));
    const int32_t minimum = MinWidth.FirstInt();
    const int64_t needed =
        std::max(int64_t(font->TextWidth(caption.CStr())) + WidthOf(icon.Get(0)), int64_t(minimum));
    int64_t count = middle > 0 && minimum >= 0 ? needed / middle : 0;
    // A face of one wide picture: truncating a width it does not reach would
    // leave no frame to see or to click, so it still lays one tile.
    if (count == 0 && middle > 0 && minimum >= 0 && needed > 0) {
        count = 1;
    }
    if (count > Window::kMaxTiles) {
        // reportedTooWide is never reset, so each button logs this at most once.
        if (!reportedTooWide) {
            LogFormat("TextButton %s: a width of %lld pixels needs %lld tiles of %d; only %d are laid",
                      GetName(), (long long)needed, (long long)count, middle, Window::kMaxTiles);
            reportedTooWide = true;
        }
        count = Window::kMaxTiles;
    }
    tiles = int32_t(count);
    totalWidth = tiles * middle + WidthOf(Piece(0)) + WidthOf(Piece(2));
}

void TextButton::GetMatrix(Matrix4& out, int index) const {
    Widget::GetMatrix(out, index);
    // Only the world matrix gets the alignment shift; every other index is left as Widget gives
    // it.
    if (index != kWorldMatrix) {
        return;
    }
    switch (Alignment.FirstInt()) {
    case kAlignRight:
        out = out * Matrix4::Translation(-static_cast<float>(totalWidth), 0.0f, 0.0f);
        break;
    case kAlignCenter:
        out = out * Matrix4::Translation(-static_cast<float>(totalWidth) / 2.0f, 0.0f, 0.0f);
        break;
    default:
        break;
    }
}

bool TextButton::HitTest(const Vec2& point) {
    Matrix4 matrix;
    GetMatrix(matrix, kWorldMatrix);
    float x = 0.0f;
    auto hits = [&](Sprite* sprite) {
        const bool hit =
            sprite && sprite->HitTest(matrix * Matrix4::Translation(x, 0.0f, 0.0f), point, kHitRectangle);
        // x advances by every piece's width, including on a miss, so each piece is tested at the
        // offset Draw places it.
        x += static_cast<float>(WidthOf(sprite));
        return hit;
    };
    if (hits(Piece(0))) {
        return true;
    }
    for (int32_t i = 0; i < tiles; ++i) {
        if (hits(Piece(1))) {
            return true;
        }
    }
    return hits(Piece(2));
}

bool TextButton::Draw() {
    if (!Visible.FirstBool()) {
        return false;
    }
    RenderStackScope scope;
    Matrix4 matrix;
    GetMatrix(matrix, kWorldMatrix);
    auto drawAt = [&matrix](Sprite* sprite, float x, float y) {
        if (sprite) {
            RenderStack::SetModelMatrix(matrix * Matrix4::Translation(x, y, 0.0f));
            sprite->Draw();
        }
    };
    // 1. The frame.
    if (drawFrame.FirstBool()) {
        float x = 0.0f;
        drawAt(Piece(0), x, 0.0f);
        x += static_cast<float>(WidthOf(Piece(0)));
        for (int32_t i = 0; i < tiles; ++i) {
            drawAt(Piece(1), x, 0.0f);
            x += static_cast<float>(WidthOf(Piece(1)));
        }
        drawAt(Piece(2), x, 0.0f);
    }
    const bool pressed = state == kDown;
    Sprite* iconSprite = icon.Get(0);
    const int32_t iconWidth = WidthOf(iconSprite);
    // An anchor outside the enum counts as kBeforeText. kTopLeft has no case below, so that icon
    // is centred on iconOffset alone.
    const int32_t anchor = iconAnchor.FirstInt() >= kBeforeText && iconAnchor.FirstInt() <= kBottomRight
                               ? iconAnchor.FirstInt()
                               : kBeforeText;
    float captionStart = 0.0f, captionEnd = 0.0f;
    // 2. to 4. The caption.
    if (font) {
        const int32_t width = font->TextWidth(caption.CStr());
        float y = TextOffset.GetFloat(1);
        float x = 0.0f;
        const int32_t align = TextAlignment.FirstInt();
        if (align == kAlignRight) {
            // Right alignment measures TextOffset inward from the right edge. Example: totalWidth
            // 200, text 80, offset 10 gives x 110.
            x = static_cast<float>(totalWidth - width) - TextOffset.GetFloat(0);
        } else if (align == kAlignCenter) {
            // Both halves are integer divisions: totalWidth 201 and width 81 give 100 - 40 = 60.
            x = static_cast<float>(totalWidth / 2 - width / 2) + TextOffset.GetFloat(0);
        } else {
            x = TextOffset.GetFloat(0) - static_cast<float>(font->GetFont3D()->Inset());
        }
        // While pressed, the caption moves down one pixel, and it moves right one pixel only under
        // left alignment.
        if (pressed) {
            y += 1.0f;
            x += align == kAlignRight || align == kAlignCenter ? 0.0f : 1.0f;
        }
        if (iconSprite && anchor == kBeforeText) {
            // Under right or centre alignment, only half the icon's width is added, since the
            // caption is already placed from the frame's right edge or centre.
            x += align == kAlignRight || align == kAlignCenter ? static_cast<float>(iconWidth / 2)
                                                               : static_cast<float>(iconWidth);
        }
        captionStart = x;
        captionEnd = x + static_cast<float>(width);
        RenderStack::SetModelMatrix(matrix * Matrix4::Translation(x, y, 0.0f));
        font->Draw(caption.CStr());
    }
    // 5. The icon, centred on its anchor point.
    if (iconSprite) {
        const float offsetX = iconOffset.GetFloat(0), offsetY = iconOffset.GetFloat(1);
        float x = offsetX, y = offsetY;
        switch (anchor) {
        case kBeforeText:
            x += captionStart;
            break;
        case kAfterText:
            x += captionEnd;
            break;
        case kIconCenter:
            x += static_cast<float>(totalWidth / 2);
            // The height comes from the up state's middle tile, whatever the current state is.
            y += static_cast<float>((frame[kUp][1] ? frame[kUp][1]->Height() : 0) / 2);
            break;
        case kBottomRight:
            x += static_cast<float>(totalWidth);
            y += static_cast<float>(frame[kUp][2] ? frame[kUp][2]->Height() : 0);
            break;
        default:
            break;
        }
        if (pressed) {
            x += 1.0f;
            y += 1.0f;
        }
        // Subtracting half the icon's size (integer halves) centres the sprite on the computed
        // point.
        drawAt(iconSprite, x - static_cast<float>(iconWidth / 2),
               y - static_cast<float>(iconSprite->Height() / 2));
    }
    return true;
}
