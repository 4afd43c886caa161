// The jog mode of a fader: pressing an end of the thumb pulls out a spring
// instead of dragging, and while the button is held the value runs at a
// speed that grows exponentially with the spring's length. The state record
// the fader shares with its renderer, the speed law, the spring window's
// placement and the drawn spring.
#pragma once

#include "gui/core/DIB.h"
#include "gui/core/Timers.h"

#include <memory>
#include <optional>

class CDC;
class CZQ_PerPixelAlphaWindow;

constexpr UINT ZQF_TIMER_JOG = 1638;
constexpr UINT ZQF_JOG_INTERVAL_MS = 40;
constexpr int ZQF_JOG_SPRING_SEGMENTS = 50;

struct tarvekFaderState {
    tarvekFaderState();
    ~tarvekFaderState();
    tarvekFaderState(const tarvekFaderState&) = delete;
    tarvekFaderState& operator=(const tarvekFaderState&) = delete;

    bool active = false;
    int thumbLeft = 0, thumbTop = 0;
    int grabX = 0, grabY = 0;
    RECT margins{5, 0, 5, 0};
    int trackLength = 0;
    int pull = 0;
    double value = 0;
    double reference = 0;
    double speed = 0;
    double valuePerPixel = 0;
    // Declared so that the pieces go first, then the window, then the timer.
    CZQHighPerformanceTimer timer;
    std::unique_ptr<CZQ_PerPixelAlphaWindow> window;
    CZQ_DIB leftPiece, rightPiece, middlePiece;
    bool side = false; // the spring lies left of the thumb

    // (maximum − minimum) / track length; 0 for a track without length.
    void SetValuePerPixel(long minimum, long maximum);
};

// Value units per second for the record's pull, reference, value per pixel
// and track length: exp(k × (e − 3)) with e the pull in whole value units and
// k = ln(R × V) / ((N − 3) × V), negative for a pull to the left. 0 where
// the law has no meaning (no range, a track of 3 pixels or less, R × V ≤ 0).
double JogSpeed(const tarvekFaderState& state);

// Where the spring window goes, in screen coordinates: `cursorX` the cursor,
// `thumb` the thumb rectangle, `grabX` the grab offset, `leftWidth` and
// `rightWidth` the end pieces, `shown` whether the window is visible now.
// Empty when the cursor is exactly at the grab point (nothing changes).
struct JogWindowPlacement {
    RECT rect;
    bool springLeft;
};
std::optional<JogWindowPlacement> PlaceJogWindow(int cursorX, const RECT& thumb, int grabX, int leftWidth,
                                                 int rightWidth, bool shown);

// A zig-zag from x0 to x1 between y = 3 and y = height − 3 in `count`
// segments with the DC's pen; false without DC or when x0 ≥ x1.
bool DrawSpring(CDC* dc, int x0, int x1, int height, int count);
