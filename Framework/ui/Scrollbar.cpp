/*
 * Implements the vertical scroll bar: the geometry comes from "length", the sprite heights and
 * "range", and PartAt sorts a point into arrow, thumb or track. MouseButton either steps the value
 * or starts a drag. HoverTest then moves the value while dragging, and a release ends the drag.
 * dragging and grabOffset carry the drag state from MouseButton through HoverTest to the release.
 * Every mouse and drawing path does nothing while a link is unresolved.
 */
#include "ui/Scrollbar.h"

#include "render/RenderState.h"
#include "ui/Button.h"
#include "ui/InputManagerCallback.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kHitDefault = -1;
// Indexes into the three sprites of "less" and "more" for drawing.
constexpr int32_t kNormal = 0, kHover = 1, kPressed = 2;
// Longer than any screen; a file's "length" is held inside this.
constexpr float kMaxLength = 1.0e6f;

// A missing sprite counts as zero height.
float SpriteHeight(Sprite* sprite) {
    return sprite ? static_cast<float>(sprite->Height()) : 0.0f;
}

} // namespace

Scrollbar::Scrollbar() {
    Name.SetFirstString("NewScrollbar");
    DeclareFloat("length", length, 1, this, 200.0f);
    DeclareInt("range", range, 2, this, 0);
    DeclareInt("value", value, 1, this, 0);
    DeclareInt("pageIncrement", pageIncrement, 1, this, 10);
    DeclareString("less", less, 3, this, "");
    DeclareString("more", more, 3, this, "");
    DeclareString("thumb", thumb, 1, this, "");
}

bool Scrollbar::Inert() const {
    return less.HasUnresolved() || more.HasUnresolved() || thumb.HasUnresolved();
}

float Scrollbar::Length() const {
    const float file = length.FirstFloat();
    // For example, 2e6 becomes 1e6 and -5 becomes 0.
    return file > 0.0f ? std::min(file, kMaxLength) : 0.0f; // NaN too gives 0
}

int64_t Scrollbar::Span() const {
    // Subtracted in 64 bits. A full int32 range gives 4294967295, and a reversed range gives 0.
    return std::max<int64_t>(int64_t(range.GetInt(1)) - range.GetInt(0), 0);
}

float Scrollbar::TrackLength() const {
    if (Inert()) {
        return 0.0f;
    }
    // For example, length 200 with arrows of 16 and a thumb of 20 gives a track of 148.
    const float track =
        Length() - SpriteHeight(less.Get(0)) - SpriteHeight(more.Get(0)) - SpriteHeight(thumb.Get(0));
    return std::max(track, 0.0f);
}

float Scrollbar::ThumbTop() const {
    const int64_t span = Span();
    double fraction = 0.0;
    if (span > 0) {
        // A value outside the range is held at an end by the clamp. Range 0..100 with value 25,
        // track 148 and up arrow 16 gives a top of 16 + 37 = 53.
        const int64_t along = int64_t(value.FirstInt()) - range.GetInt(0);
        fraction = std::clamp(double(along) / double(span), 0.0, 1.0);
    }
    return SpriteHeight(less.Get(0)) + float(fraction) * TrackLength();
}

bool Scrollbar::HitTest(const Vec2& point) {
    Sprite* up = less.Get(0);
    if (!up) {
        return false;
    }
    const Vec2 local = WorldMatrix().Inverse().TransformPoint(point);
    // The first up arrow's width serves as the bar's width; the bottom is the truncated length.
    const float bottom = std::trunc(Length());
    return local.x >= 0.0f && local.x <= static_cast<float>(up->Width()) && local.y >= 0.0f &&
           local.y <= bottom;
}

Scrollbar::Part Scrollbar::PartAt(const Vec2& point) {
    if (Inert() || !HitTest(point)) {
        return kNone;
    }
    const Matrix4& world = WorldMatrix();
    const float moreTop = Length() - SpriteHeight(more.Get(0));
    const float thumbTop = ThumbTop();
    // The arrows are tested before the thumb, so where they overlap the arrow wins.
    if (less.Get(0)->HitTest(world, point, kHitDefault)) {
        return kLessArrow;
    }
    // The down arrow and the thumb are placed where Draw places them.
    if (more.Get(0)->HitTest(world * Matrix4::Translation(0.0f, moreTop, 0.0f), point, kHitDefault)) {
        return kMoreArrow;
    }
    if (thumb.Get(0)->HitTest(world * Matrix4::Translation(0.0f, thumbTop, 0.0f), point, kHitDefault)) {
        return kThumb;
    }
    const float y = world.Inverse().TransformPoint(point).y;
    if (y < thumbTop) {
        return kTrackLess;
    }
    if (y > thumbTop + SpriteHeight(thumb.Get(0))) {
        return kTrackMore;
    }
    // A point level with the thumb that misses its sprite belongs to no part.
    return kNone;
}

void Scrollbar::Step(int32_t delta) {
    // All three messages go out even when the value sits at a bound and does not change.
    Message(kScrollPressed, this);
    const int32_t minimum = range.GetInt(0);
    // A reversed range is raised to its minimum, so the value clamps to the minimum.
    const int32_t maximum = std::max(range.GetInt(1), minimum);
    const int64_t stepped = static_cast<int64_t>(value.FirstInt()) + delta;
    // For example, value 98 stepped by 10 in range 0..100 gives 100.
    value.SetFirstInt(static_cast<int32_t>(std::clamp<int64_t>(stepped, minimum, maximum)));
    Message(kScrollChanged, this);
    Message(kScrollReleased, this);
}

bool Scrollbar::MouseButton(int32_t button, bool pressed) {
    if (!pressed) {
        // Any release ends a drag, whatever the button or position; false leaves the release
        // unconsumed.
        if (dragging) {
            dragging = false;
            Message(kScrollReleased, this);
        }
        return false;
    }
    // Only presses of button 0 are handled.
    if (button != 0) {
        return false;
    }
    const Vec2 cursor = Button::CursorInScene();
    const int32_t page = pageIncrement.FirstInt();
    switch (PartAt(cursor)) {
    case kThumb:
        dragging = true;
        // The offset keeps the grabbed point of the thumb under the cursor during the drag.
        grabOffset = WorldMatrix().Inverse().TransformPoint(cursor).y - ThumbTop();
        Message(kScrollPressed, this);
        return true;
    case kLessArrow:
        Step(-1);
        return true;
    case kMoreArrow:
        Step(1);
        return true;
    case kTrackLess:
        Step(-page);
        return true;
    case kTrackMore:
        Step(page);
        return true;
    case kNone:
        break;
    }
    return false;
}

bool Scrollbar::HoverTest() {
    const Vec2 cursor = Button::CursorInScene();
    // While the cursor is off the bar, the value stays where it was.
    if (!dragging || Inert() || !HitTest(cursor)) {
        return false;
    }
    const float track = TrackLength();
    const int32_t minimum = range.GetInt(0);
    const int64_t span = Span();
    int64_t next = minimum;
    // A track shorter than 1 pixel sends the value to the minimum.
    if (track >= 1.0f) {
        const float top = WorldMatrix().Inverse().TransformPoint(cursor).y - grabOffset;
        const float y = std::clamp(top - SpriteHeight(less.Get(0)), 0.0f, track);
        // Rounded, so the thumb lands on the nearest value rather than the one above it.
        next = minimum + int64_t(std::floor(double(span) * double(y) / double(track) + 0.5));
    }
    value.SetFirstInt(int32_t(std::clamp<int64_t>(next, minimum, minimum + span)));
    Message(kScrollChanged, this);
    return true;
}

bool Scrollbar::Draw() {
    if (Inert() || !Visible.FirstBool()) {
        return false;
    }
    const Vec2 cursor = Button::CursorInScene();
    // Parts show no highlight while the thumb is being dragged.
    const Part hovered = dragging ? kNone : PartAt(cursor);
    const bool held = GetInputManager().leftButtonDown;
    // The pressed face is shown only on the hovered part while the left button is down; the thumb
    // always draws sprite 0.
    auto face = [&](Part part) { return hovered != part ? kNormal : (held ? kPressed : kHover); };
    const Matrix4& world = WorldMatrix();
    RenderStackScope scope;
    less.Get(face(kLessArrow))->Draw();
    RenderStack::SetModelMatrix(world *
                                Matrix4::Translation(0.0f, Length() - SpriteHeight(more.Get(0)), 0.0f));
    more.Get(face(kMoreArrow))->Draw();
    RenderStack::SetModelMatrix(world * Matrix4::Translation(0.0f, ThumbTop(), 0.0f));
    thumb.Get(0)->Draw();
    return true;
}

void SetScrollRange(Scrollbar* bar, int32_t max) {
    // A range with any other item count is left as it is.
    if (bar && bar->range.GetCount() == 2) {
        bar->range.SetInt(0, 0);
        bar->range.SetInt(1, max);
    }
}

void SetScrollValue(Scrollbar* bar, int32_t v) {
    if (bar) {
        // The value is not clamped here; ThumbTop clamps only where the thumb is drawn.
        bar->value.SetFirstInt(v);
    }
}
