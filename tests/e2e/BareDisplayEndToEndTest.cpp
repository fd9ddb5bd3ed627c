// End to end: full screen on a display of another size than the game's and
// without a window manager, as in a kiosk. The window covers the display,
// the picture is scaled into it with bars where the shapes differ, and the
// pointer lands where the picture shows the button.
#include "harness/GameSession.h"
#include "harness/Pictures.h"
#include "support/TestPaths.h"

#include "render/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// 1024 x 768 scaled by 1.25 fills the width; 32 pixels of bar above and below.
constexpr double kScale = 1.25;
constexpr int kBar = 32;
// The name prompt's OK button, in the game's own 1024 x 768 pixels.
constexpr int kOkX = 512, kOkY = 462;

int ScreenX(int x) { return static_cast<int>(x * kScale); }
int ScreenY(int y) { return kBar + static_cast<int>(y * kScale); }

} // namespace

TEST(BareDisplayEndToEnd, FullScreenOnALargerDisplayWithoutAWindowManagerScalesThePictureAndTheClicks) {
    GameSession game(GameSession::OnBareScreen{kScreenWidth, kScreenHeight});
    ASSERT_TRUE(game.Display().Ready()) << game.Problem();
    ASSERT_TRUE(game.WaitForWindow()) << game.Problem();
    ASSERT_TRUE(game.WaitForLog("IntroScreen: a new player is asked for a name", 20.0)) << game.Log();
    Image asked;
    ASSERT_TRUE(game.WaitForStillPicture(asked, 20.0)) << game.Log();
    SavePicture(asked, std::string(TEST_BINARY_DIR) + "/e2e-output/bare-display-name-prompt.png");

    const WindowSize size = game.Display().SizeOf(game.Window());
    EXPECT_EQ(size.width, kScreenWidth) << "the window covers the display";
    EXPECT_EQ(size.height, kScreenHeight) << "the window covers the display";
    ASSERT_EQ(asked.Width(), uint32_t(kScreenWidth));
    ASSERT_EQ(asked.Height(), uint32_t(kScreenHeight));
    EXPECT_LT(MeanBrightness(asked, 0, kBar - 2), 5.0) << "the bar above the picture";
    EXPECT_LT(MeanBrightness(asked, kScreenHeight - kBar + 2, kScreenHeight), 5.0) << "the bar below it";
    // The title's sky at the top of the picture and its hills at the bottom:
    // neither is cut off nor moved into the bars.
    EXPECT_GT(MeanBrightness(asked, kBar + 2, kBar + 40), 60.0) << "the top of the picture";
    EXPECT_GT(MeanBrightness(asked, kScreenHeight - kBar - 40, kScreenHeight - kBar - 2), 40.0)
        << "the bottom of the picture";

    ASSERT_TRUE(game.Type("Ada"));
    // Placed in the display's pixels by this test's own sums, not the harness's.
    ASSERT_TRUE(game.Display().Xdotool({"mousemove", "--sync", "--window", std::to_string(game.Window()),
                                        std::to_string(ScreenX(kOkX)), std::to_string(ScreenY(kOkY))}));
    ASSERT_TRUE(game.Display().Xdotool({"click", "1"}));
    EXPECT_TRUE(game.WaitForLog("IntroScreen: the new player 'Ada' is the current profile", 20.0))
        << "the click on the scaled OK button reached it\n"
        << game.Log();
    EXPECT_EQ(game.Close(), 0);
}
