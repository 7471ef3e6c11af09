// The main window's scroll bars on Windows, decided from the client area:
// with both bars, every scroll position up to the extent is reachable,
// whichever bar the window showed first.
#include "scroll_bars.h"

#include <gtest/gtest.h>

namespace {

constexpr int kExtentWidth = 209, kExtentHeight = 282, kBar = 17;

TEST(ScrollBars, BothBarsReachTheWholeExtentFromEveryStartingState) {
    // One window size (150 x 181 without bars), seen with the bars it had.
    struct Start {
        const char* bars;
        int width, height;
        bool vertical, horizontal;
    };
    const Start starts[] = {
        {"none", 150, 181, false, false},
        {"vertical", 133, 181, true, false},
        {"horizontal", 150, 164, false, true},
        {"both", 133, 164, true, true},
    };
    for (const Start& s : starts) {
        const ScrollBars bars =
            DecideScrollBars(s.width, s.height, s.vertical, s.horizontal, kExtentWidth, kExtentHeight, kBar, kBar);
        EXPECT_TRUE(bars.horizontal && bars.vertical) << "from " << s.bars;
        EXPECT_EQ(bars.pageWidth, 133) << "from " << s.bars;
        EXPECT_EQ(bars.pageHeight, 164) << "from " << s.bars;
        EXPECT_EQ(bars.maxX, 76) << "from " << s.bars;   // 209 - 133
        EXPECT_EQ(bars.maxY, 118) << "from " << s.bars;  // 282 - 164: the bottom row in reach
    }
}

TEST(ScrollBars, OneBarOnlyWhereTheOtherDirectionStillFits) {
    // Wide enough for the extent beside a vertical bar: no horizontal bar.
    ScrollBars bars = DecideScrollBars(240, 200, false, false, kExtentWidth, kExtentHeight, kBar, kBar);
    EXPECT_TRUE(bars.vertical);
    EXPECT_FALSE(bars.horizontal);
    EXPECT_EQ(bars.pageWidth, 223);
    EXPECT_EQ(bars.maxY, 82);
    // Wide enough without a bar, but not beside one: both bars.
    bars = DecideScrollBars(215, 200, false, false, kExtentWidth, kExtentHeight, kBar, kBar);
    EXPECT_TRUE(bars.vertical && bars.horizontal);
    EXPECT_EQ(bars.maxX, kExtentWidth - 198);
    // Big enough: no bars, nothing to scroll; other bar sizes are honoured.
    bars = DecideScrollBars(209, 282, true, true, kExtentWidth, kExtentHeight, 25, 30);
    EXPECT_FALSE(bars.vertical || bars.horizontal);
    EXPECT_EQ(bars.maxX + bars.maxY, 0);
}

}  // namespace
