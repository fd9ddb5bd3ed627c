// Sliders, scroll bars and gauges driven as a player drives them: the cursor
// moves, the left button goes down and up, frames pass.
#include "anim/AnimResources.h"
#include "app/EngineClasses.h"
#include "core/ClassRegistry.h"
#include "core/FrameTime.h"
#include "core/Scene.h"
#include "core/SceneFile.h"
#include "io/Resources.h"
#include "render/Image.h"
#include "render/RenderResources.h"
#include "render/ScreenCamera.h"
#include "support/EngineSandbox.h"
#include "support/MessageRecorder.h"
#include "support/TestEnvironment.h"
#include "ui/Button.h"
#include "ui/Gauge.h"
#include "ui/InputManagerCallback.h"
#include "ui/Scrollbar.h"
#include "ui/Slider.h"
#include "ui/SnakeBlob.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// Writes an opaque grey picture of w by h pixels. A failed ASSERT here returns only from this
// helper, and the test is still marked failed.
void WritePicture(const char* path, uint32_t w, uint32_t h) {
    Image image;
    ASSERT_TRUE(image.Create(w, h));
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = image.PixelAt(x, y);
            p[0] = p[1] = p[2] = 180;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(image.SaveTga(path));
}

using Codes = std::vector<int32_t>;

class ValueControls : public ::testing::Test {
protected:
    testing_support::EngineSandbox sandbox;
    // Writes the four pictures the controls load: a 120 by 10 frame, a 10 by 20 nib, 16 by 16
    // arrows and a 16 by 20 thumb.
    void SetUp() override {
        RegisterEngineClasses();
        InstallRenderResourceLoaders();
        InstallAnimResourceLoader();
        Resources::InstallLinkResolver();
        Resources::lookupEnabled = Resources::storeEnabled = true;
        WritePicture("frame.tga", 120, 10);
        WritePicture("nib.tga", 10, 20);
        WritePicture("arrow.tga", 16, 16);
        WritePicture("thumb.tga", 16, 20);
        frameTime = 1.0f / 65.0f;
    }
    // Every control gets the recorder as its message parent, but only controls that cast to Widget
    // get a position.
    template <typename T> T* Add(const char* className, float x, float y) {
        auto* control = static_cast<T*>(scene.CreateElement(className));
        control->messageParent = &receiver;
        if (auto* widget = ObjectCast<Widget>(static_cast<Object*>(control))) {
            widget->Position.SetFloat(0, x);
            widget->Position.SetFloat(1, y);
        }
        return control;
    }
    // The scene update lets hover and drag handling see the new cursor.
    void MoveTo(int x, int y) {
        GetInputManager().mouseX = x;
        GetInputManager().mouseY = y;
        scene.Update();
    }
    testing_support::MessageRecorder receiver;
    Scene scene;
};

} // namespace

TEST_F(ValueControls, SliderPressSetsTheValueSilentlyDragReportsEachChangeAndReleaseEndsIt) {
    // Frame at x 100..220; the nib runs from x 110 (value 0) to x 210 (value 1).
    auto* slider = Add<Slider>("Slider", 100, 100);
    slider->Frame.SetFirstString("frame.tga");
    slider->NibUp.SetFirstString("nib.tga");
    slider->Start.SetFloat(0, 10.0f);
    slider->End.SetFloat(0, 110.0f);
    // A first update runs with the cursor away from every control.
    MoveTo(0, 0);

    MoveTo(50, 105);
    // x 50 is left of the frame, which starts at 100.
    EXPECT_FALSE(slider->MouseButton(0, true)) << "a press beside the frame is not the slider's";
    MoveTo(160, 105);
    EXPECT_FALSE(slider->MouseButton(1, true)) << "only the left button drags";
    // (160 − 110) / 100 = 0.5.
    EXPECT_TRUE(slider->MouseButton(0, true));
    EXPECT_FLOAT_EQ(slider->Value.FirstFloat(), 0.5f);
    scene.Update();
    EXPECT_TRUE(receiver.received.empty()) << "the press alone sends nothing";

    // (185 − 110) / 100 = 0.75, and the change is reported once with 500.
    MoveTo(185, 140); // off the frame vertically: only x counts
    MoveTo(185, 140); // no change, no second message
    EXPECT_FLOAT_EQ(slider->Value.FirstFloat(), 0.75f);
    EXPECT_EQ(receiver.received, Codes({500}));
    // The nib follows: its centre at the value's point, the matrix at its corner.
    const Vec2 corner = slider->NibMatrix().TransformPoint(Vec2{0.0f, 0.0f});
    // The nib's centre sits at 110 + 75 = 185, so its corner is 5 to the left, at 180.
    EXPECT_FLOAT_EQ(corner.x, 100.0f + 10.0f + 0.75f * 100.0f - 5.0f);

    // The release reads mouseX directly, so 400 takes effect with no update in between. The value
    // is clamped to 1, and 501 ends the drag.
    GetInputManager().mouseX = 400; // released far right, before any update saw it
    EXPECT_TRUE(slider->MouseButton(0, false));
    EXPECT_FLOAT_EQ(slider->Value.FirstFloat(), 1.0f);
    EXPECT_EQ(receiver.received, Codes({500, 501}));
    ASSERT_EQ(receiver.senders.back(), slider);
    EXPECT_FALSE(slider->MouseButton(0, false)) << "a second release is not a drag's end";

    // A slider whose ends share one x: 1 at or right of it, 0 left of it.
    slider->End.SetFloat(0, 10.0f);
    // With Start and End both at x 10, the two ends are at 110.
    EXPECT_FLOAT_EQ(slider->ValueAt(Vec2{110.0f, 0.0f}), 1.0f);
    EXPECT_FLOAT_EQ(slider->ValueAt(Vec2{109.0f, 0.0f}), 0.0f);
}

TEST_F(ValueControls, ScrollbarArrowsAndPageStepsStopAtTheEndsOfTheRange) {
    // Up arrow y 50..66, down arrow y 234..250, thumb 20 high: track 148.
    auto* bar = Add<Scrollbar>("Scrollbar", 100, 50);
    for (int i = 0; i < 3; ++i) {
        bar->less.SetString(i, "arrow.tga");
        bar->more.SetString(i, "arrow.tga");
    }
    bar->thumb.SetFirstString("thumb.tga");
    // Range 12 with a page step of 5.
    SetScrollRange(bar, 12);
    bar->pageIncrement.SetFirstInt(5);
    MoveTo(0, 0);
    ASSERT_FLOAT_EQ(bar->TrackLength(), 148.0f);

    // Clears the recorder, presses and releases at x, y, and returns whether the press was
    // handled.
    auto click = [&](int x, int y) {
        MoveTo(x, y);
        receiver.received.clear();
        const bool handled = bar->MouseButton(0, true);
        bar->MouseButton(0, false);
        return handled;
    };
    EXPECT_TRUE(click(105, 55)) << "up arrow at the minimum";
    EXPECT_EQ(bar->value.FirstInt(), 0);
    // Press, change and release are each reported (700, 701, 702) even when the value stays at 0.
    EXPECT_EQ(receiver.received, Codes({700, 701, 702}));

    // At value 0 the thumb spans y 66 to 86, so y 200 is below it and pages by +5.
    EXPECT_TRUE(click(105, 200)) << "track below the thumb";
    EXPECT_EQ(bar->value.FirstInt(), 5);
    EXPECT_FLOAT_EQ(bar->ThumbTop(), 16.0f + 5.0f / 12.0f * 148.0f);
    EXPECT_TRUE(click(105, 240)); // down arrow
    EXPECT_EQ(bar->value.FirstInt(), 6);
    // At value 6 the thumb top is 50 + 16 + 74 = 140, so y 230 is below it. Two page steps would
    // reach 16, and the value stops at 12.
    click(105, 230);
    click(105, 230);
    EXPECT_EQ(bar->value.FirstInt(), 12) << "the page step stops at the maximum";
    EXPECT_TRUE(click(105, 240));
    EXPECT_EQ(bar->value.FirstInt(), 12);
    EXPECT_EQ(receiver.received, Codes({700, 701, 702})) << "a click at the maximum still reports";
    // At value 12 the thumb spans y 214 to 234, so y 70 is above it and pages by −5 to 7.
    EXPECT_TRUE(click(105, 70)) << "track above the thumb";
    EXPECT_EQ(bar->value.FirstInt(), 7);

    // The arrows span x 100 to 116, so x 140 misses the bar. y 260 is past its end at 250.
    EXPECT_FALSE(click(140, 100)) << "beside the bar";
    EXPECT_FALSE(click(105, 260)) << "below its length";
    EXPECT_TRUE(receiver.received.empty());

    SetScrollRange(bar, 0);
    EXPECT_FLOAT_EQ(bar->ThumbTop(), 16.0f) << "an empty range draws the thumb at the top";
    bar->thumb.SetFirstString("missing.tga");
    scene.Update();
    // With the thumb picture missing, even an arrow press is not handled.
    EXPECT_FALSE(click(105, 55)) << "an unresolved sprite leaves the bar inert";
}

TEST_F(ValueControls, ScrollbarThumbDragFollowsTheGrabPointAndClampsAtBothEnds) {
    auto* bar = Add<Scrollbar>("Scrollbar", 100, 50);
    for (int i = 0; i < 3; ++i) {
        bar->less.SetString(i, "arrow.tga");
        bar->more.SetString(i, "arrow.tga");
    }
    bar->thumb.SetFirstString("thumb.tga");
    SetScrollRange(bar, 10);
    MoveTo(0, 0);

    // The thumb spans y 66..86 at value 0; grab it 6 pixels below its top.
    MoveTo(108, 72);
    EXPECT_TRUE(bar->MouseButton(0, true));
    EXPECT_EQ(receiver.received, Codes({700}));
    EXPECT_TRUE(bar->HoverTest());
    EXPECT_EQ(bar->value.FirstInt(), 0) << "grabbing the thumb does not move it";
    receiver.received.clear();

    // 74 of the 148 track pixels is half of range 10, which gives 5.
    MoveTo(108, 72 + 74); // half the track down
    EXPECT_TRUE(bar->HoverTest());
    EXPECT_EQ(bar->value.FirstInt(), 5);
    MoveTo(108, 249); // past the end of the track, still on the bar
    EXPECT_TRUE(bar->HoverTest());
    EXPECT_EQ(bar->value.FirstInt(), 10);
    MoveTo(300, 60); // off the bar: the drag pauses
    EXPECT_FALSE(bar->HoverTest());
    EXPECT_EQ(bar->value.FirstInt(), 10);
    MoveTo(108, 51); // back above the track's start
    EXPECT_TRUE(bar->HoverTest());
    EXPECT_EQ(bar->value.FirstInt(), 0);
    // One 701 for each of the three changes. The paused move sends nothing.
    EXPECT_EQ(receiver.received, Codes({701, 701, 701}));

    // The release is not reported as handled, yet 702 still ends the drag.
    EXPECT_FALSE(bar->MouseButton(0, false)) << "the release is left to others";
    EXPECT_EQ(receiver.received.back(), 702);
    EXPECT_FALSE(bar->HoverTest()) << "no drag after the release";
}

TEST_F(ValueControls, ScrollbarHoldsExtremeFileValuesInBounds) {
    auto* bar = Add<Scrollbar>("Scrollbar", 100, 50);
    for (int i = 0; i < 3; ++i) {
        bar->less.SetString(i, "arrow.tga");
        bar->more.SetString(i, "arrow.tga");
    }
    bar->thumb.SetFirstString("thumb.tga");
    bar->range.SetInt(0, INT32_MIN);
    bar->range.SetInt(1, INT32_MAX);
    // The span from INT32_MIN to INT32_MAX does not fit in int32_t.
    bar->value.SetFirstInt(INT32_MAX);
    MoveTo(0, 0);
    EXPECT_FLOAT_EQ(bar->ThumbTop(), 16.0f + 148.0f) << "the largest value puts the thumb at the bottom";
    bar->value.SetFirstInt(0);
    // 0 lies 2^31 of the 2^32 − 1 steps into the range, which is just past half of 148.
    EXPECT_NEAR(bar->ThumbTop(), 16.0f + 74.0f, 0.01f);

    // Dragged to the bottom over the widest range: the maximum, not a wrapped value.
    bar->value.SetFirstInt(INT32_MIN);
    MoveTo(108, 72);
    ASSERT_TRUE(bar->MouseButton(0, true));
    MoveTo(108, 249);
    EXPECT_TRUE(bar->HoverTest());
    EXPECT_EQ(bar->value.FirstInt(), INT32_MAX);
    bar->MouseButton(0, false);

    // Lengths no screen has: held to a finite bar.
    for (float length :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f, -5.0f}) {
        bar->length.SetFirstFloat(length);
        EXPECT_TRUE(std::isfinite(bar->TrackLength())) << length;
        EXPECT_TRUE(std::isfinite(bar->ThumbTop())) << length;
        MoveTo(105, 55);
        EXPECT_EQ(bar->HitTest(Button::CursorInScene()), length > 100.0f) << length;
    }
}

TEST_F(ValueControls, GaugePosesItsAnimationAndMovesToItsTargetAtItsRate) {
    // 20 frames at 10 a second, keyed from x 0 at frame 0 to x 200 at frame 20 on the element
    // named "fill".
    std::ofstream("fill.anim") << "FrameRate = 10;\nFrameCount = 20;\nChannel = fill.Position.0,k;\n"
                                  "k = 0,0;\nk = 20,200;\n";
    auto* fill = static_cast<Widget*>(scene.CreateElement("Widget"));
    scene.RenameElement(*fill, "fill");
    auto* gauge = Add<Gauge>("Gauge", 0, 0);
    gauge->AnimPath.SetFirstString("fill.anim");
    gauge->Rate.SetFirstFloat(0.5f);
    scene.Update();
    ASSERT_NE(gauge->LoadedAnim(), nullptr);

    // Each frame moves 0.5 × 0.3 = 0.15. Six frames reach 0.9, and the seventh is held at 1.
    frameTime = 0.3f; // steps of 0.15: the seventh would overshoot 1
    gauge->SetTarget(1.0f);
    int frames = 0;
    while (gauge->Value.FirstFloat() < 1.0f && frames < 100) {
        scene.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 7) << "0.5 a second from 0 to 1 takes two seconds (and a bit, in 0.3 s frames)";
    EXPECT_EQ(gauge->Value.FirstFloat(), 1.0f) << "it stops exactly at the target";
    scene.Update();
    // Value 1 poses frame 20 on the following update, giving x 200.
    EXPECT_FLOAT_EQ(fill->Position.GetFloat(0), 200.0f) << "value 1 poses the animation's end";

    gauge->SetTarget(0.25f);
    scene.Update();
    // One frame down from 1 gives 1 − 0.15.
    EXPECT_NEAR(gauge->Value.FirstFloat(), 0.85f, 1e-5f) << "down at the same rate";
    scene.Update();
    // 0.85 poses frame 17, which is 170.
    EXPECT_NEAR(fill->Position.GetFloat(0), 170.0f, 1e-2f) << "posed at the value, not advanced";

    gauge->Rate.SetFirstFloat(0.0f);
    scene.Update();
    // With rate 0 the value is set to the target in a single update.
    EXPECT_FLOAT_EQ(gauge->Value.FirstFloat(), 0.25f) << "rate 0 jumps";
}

TEST_F(ValueControls, GaugeFromAFileRestsAtItsValueAndBlobLayoutsSkipBadCells) {
    // The gauge has no target beyond its file value. The layout holds the triples (0,0,8),
    // (1,0,12), (2,0,4), (3,0,99) and a final incomplete pair (4,0).
    std::ofstream("gauges.scene")
        << "Widget = g;\nWidget = s;\ng.Type = Gauge;\ng.Value = 0.6;\ng.Rate = 1;\n"
           "s.Type = SnakeBlob;\ns.layout = 0,0,8, 1,0,12 ,2,0,4,3,0,99,4,0;\n";
    auto loaded = LoadScene("gauges.scene");
    ASSERT_NE(loaded, nullptr);
    auto* gauge = ObjectCast<Gauge>(loaded->FindElement("g"));
    ASSERT_NE(gauge, nullptr);
    loaded->Update();
    loaded->Update();
    // Two updates leave the value at the file's 0.6.
    EXPECT_FLOAT_EQ(gauge->Value.FirstFloat(), 0.6f);

    auto* blob = ObjectCast<SnakeBlob>(loaded->FindElement("s"));
    ASSERT_NE(blob, nullptr);
    const auto& cells = blob->Cells();
    ASSERT_EQ(cells.size(), 4u) << "the incomplete last triple is dropped";
    EXPECT_EQ(SnakeBlob::SegmentFor(cells[0].code), 6);
    EXPECT_EQ(SnakeBlob::SegmentFor(cells[1].code), 0);
    EXPECT_EQ(cells[2].x, 2);
    EXPECT_EQ(SnakeBlob::SegmentFor(cells[2].code), 7);
    // Mask 99 has no segment, and SegmentFor returns −1 for it.
    EXPECT_EQ(SnakeBlob::SegmentFor(cells[3].code), -1) << "a mask past 15 is skipped";
    // The blob does not handle a press.
    EXPECT_FALSE(blob->MouseButton(0, true));
}

TEST_F(ValueControls, AnEmptySpriteItemResolvesToNothingWithoutALoadOrALogLine) {
    testing_support::LogCapture log;
    auto* bar = Add<Scrollbar>("Scrollbar", 0, 0); // every sprite item starts empty
    scene.Update();
    EXPECT_EQ(bar->less.Get(0), nullptr);
    // The streamed message is evaluated only when the check fails, so front() is read only when
    // there is at least one line.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}
