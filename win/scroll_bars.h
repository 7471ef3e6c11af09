// Which scroll bars the main window shows and how much of the controls'
// extent each page holds: plain arithmetic, kept apart from the window so
// that it can be tested on its own.
#pragma once

#include <algorithm>

struct ScrollBars {
    bool horizontal, vertical;
    int pageWidth, pageHeight;  // the client area inside the bars
    int maxX, maxY;             // the furthest scroll positions
};

// The bars are decided together, from the client area without them: a bar
// that one direction needs takes room from the other, which may then need
// its bar too. CLIENT_* is the client area as it is now, inside the bars
// HAS_* says are shown.
constexpr ScrollBars DecideScrollBars(int clientWidth, int clientHeight, bool hasVertical, bool hasHorizontal,
                                      int extentWidth, int extentHeight, int barWidth, int barHeight) {
    const int fullWidth = clientWidth + (hasVertical ? barWidth : 0);
    const int fullHeight = clientHeight + (hasHorizontal ? barHeight : 0);
    bool horizontal = fullWidth < extentWidth, vertical = fullHeight < extentHeight;
    for (int round = 0; round < 2; ++round) {
        horizontal = horizontal || (vertical && fullWidth - barWidth < extentWidth);
        vertical = vertical || (horizontal && fullHeight - barHeight < extentHeight);
    }
    const int width = fullWidth - (vertical ? barWidth : 0), height = fullHeight - (horizontal ? barHeight : 0);
    return {horizontal, vertical, width, height, std::max(0, extentWidth - width), std::max(0, extentHeight - height)};
}
