/*
 * Holds the arithmetic and line drawing of the jog mode; the free functions keep no state, and
 * JogSpeed needs SetValuePerPixel to have run first.
 */
#include "gui/controls/TarvekFaderState.h"

#include "gui/core/LayeredWindow.h"
#include "platform/mfc/DC.h"

#include <cmath>

// Defined here, where CZQ_PerPixelAlphaWindow is a complete type, as its unique_ptr needs.
tarvekFaderState::tarvekFaderState() = default;
tarvekFaderState::~tarvekFaderState() = default;

void tarvekFaderState::SetValuePerPixel(long minimum, long maximum)
{
    valuePerPixel = trackLength > 0 ? static_cast<double>(maximum - minimum) / trackLength : 0.0;
}

double JogSpeed(const tarvekFaderState& s)
{
    const double r = s.reference, v = s.valuePerPixel;
    const int n = s.trackLength;
    // Without a range, with a track of 3 pixels or less or a reference that
    // gives no logarithm the law divides by zero: the value stands still.
    if (v <= 0 || n <= 3 || r * v <= 0)
        return 0;
    // The pull is cut to whole value units. With r = 100, v = 1 and n = 103, a pull of 3 gives
    // speed 1, 53 gives 10 and 103 gives 100.
    const double e = std::fabs(static_cast<double>(static_cast<long>(s.pull * v)));
    const double k = std::log(r * v) / ((n - 3) * v);
    const double speed = std::exp(k * (e - 3));
    return s.pull < 0 ? -speed : speed;
}

std::optional<JogWindowPlacement> PlaceJogWindow(int cursorX, const RECT& t, int grabX, int leftWidth, int rightWidth,
                                                 bool shown)
{
    const int grabAt = t.left + grabX;
    if (cursorX == grabAt)
        return std::nullopt;
    const int top = t.top, bottom = t.bottom;
    if (cursorX < grabAt) {
        const int left = cursorX - grabX;
        // When shown, the right edge stays at t.left + leftWidth while the left edge follows the
        // cursor.
        const int width = shown ? leftWidth + grabX + t.left - cursorX : leftWidth + grabX;
        return JogWindowPlacement{{left, top, left + width, bottom}, true};
    }
    const int left = shown ? t.right - rightWidth : cursorX - rightWidth;
    const int width = shown ? rightWidth + cursorX - grabX - t.left : rightWidth + t.right - grabX - t.left;
    return JogWindowPlacement{{left, top, left + width, bottom}, false};
}

bool DrawSpring(CDC* dc, int x0, int x1, int height, int count)
{
    if (!dc || x0 >= x1 || count <= 0)
        return false;
    dc->MoveTo(x0, 3);
    const double step = static_cast<double>(x1 - x0) / count;
    // Positions come from the fractional step, so rounding does not add up: 10 pixels in 4
    // segments give x offsets 0, 2, 5 and 7.
    for (int i = 0; i * step < x1 - x0; ++i)
        dc->LineTo(x0 + static_cast<int>(i * step), i % 2 == 0 ? height - 3 : 3);
    return true;
}
