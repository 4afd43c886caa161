/*
 * Plays a looping animation of bars that stand for lines of text. The timer advances a step
 * counter and invalidates the window, and painting derives the bars' place from the motion and
 * that step alone. Create starts the timer and Stop ends it.
 */
#include "titles/TitleMotionSample.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "titles/TitleMotion.h"

namespace {

// The text: three lines of "letters" for a roll, one long line for a
// ticker, as the title would be laid out.
constexpr int kLineWidth = 12, kLineHeight = 2, kLineGap = 2, kRollLines = 3;
constexpr int kTickerWidth = 18;
constexpr COLORREF kText = RGB(40, 40, 40);
constexpr COLORREF kSampleBackground = RGB(255, 255, 255);
constexpr COLORREF kBorder = RGB(160, 160, 160);

bool Horizontal(int32_t motion) { return (motion & TITLE_MOTION_HORIZONTAL) != 0; }
// 0x40 and 0x80 turn the axis round: left to right, downwards.
bool Reversed(int32_t motion) { return (motion & 0xC0) != 0; }

// A roll measures 12 x 10 (three bars of 2 and two gaps of 2), a ticker 18 x 2. A motion without
// the horizontal bit is treated as a roll.
SIZE TextSize(int32_t motion)
{
    return Horizontal(motion) ? SIZE{kTickerWidth, kLineHeight}
                              : SIZE{kLineWidth, kRollLines * kLineHeight + (kRollLines - 1) * kLineGap};
}

} // namespace

BEGIN_MESSAGE_MAP(CTitleMotionSample, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

POINT CTitleMotionSample::TextAt(int32_t motion, int step)
{
    const SIZE text = TextSize(motion);
    // The second modulo brings negative steps into range: -1 becomes 39.
    step = ((step % kSteps) + kSteps) % kSteps;
    // From just outside one edge to just outside the other.
    const int along = Horizontal(motion) ? text.cx : text.cy;
    // To cross completely the text must cover the box and its own length, 20 + 10 = 30 for a roll.
    const int travel = kSize + along;
    int offset = step * travel / kSteps;
    // Upwards, step 0 gives 20, just below the box, and step 20 gives 20 - 15 = 5, the centre.
    // Downwards they give -10 and 5.
    offset = Reversed(motion) ? offset - along : kSize - offset;
    const POINT centred{(kSize - text.cx) / 2, (kSize - text.cy) / 2};
    return Horizontal(motion) ? POINT{offset, centred.y} : POINT{centred.x, offset};
}

bool CTitleMotionSample::Create(CWnd* parent, POINT at, UINT id)
{
    if (!parent ||
        !CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(at.x, at.y, at.x + kSize, at.y + kSize), parent, id))
        return false;
    // The timer belongs to the window, so it can be set only once that exists.
    SetTimer(kTimerId, kStepMs, nullptr);
    return true;
}

// Does nothing without a window. The step is kept, so the last picture stays.
void CTitleMotionSample::Stop()
{
    if (GetSafeHwnd())
        KillTimer(kTimerId);
}

void CTitleMotionSample::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return;
    m_step = (m_step + 1) % kSteps;
    // No erasing is needed, as OnPaint fills the whole box; this avoids flicker.
    Invalidate(FALSE);
}

void CTitleMotionSample::OnPaint()
{
    CPaintDC paint(this);
    const HDC dc = paint.m_hDC;
    const RECT box{0, 0, kSize, kSize};
    HBRUSH background = CreateSolidBrush(kSampleBackground), text = CreateSolidBrush(kText);
    HBRUSH border = CreateSolidBrush(kBorder);
    FillRect(dc, &box, background);
    const POINT at = TextAt(m_motion, m_step);
    const SIZE size = TextSize(m_motion);
    const int lines = Horizontal(m_motion) ? 1 : kRollLines;
    for (int line = 0; line < lines; ++line) {
        const int top = at.y + line * (kLineHeight + kLineGap);
        // Shorter middle line, as centred text has.
        const int inset = line == 1 ? 2 : 0;
        RECT bar{at.x + inset, top, at.x + size.cx - inset, top + kLineHeight};
        RECT shown{};
        // Cuts bars to the box while they enter or leave; one wholly outside gives no intersection
        // and is skipped.
        if (IntersectRect(&shown, &bar, &box))
            FillRect(dc, &shown, text);
    }
    // Drawn last, so that bars crossing the edge do not cover the border.
    FrameRect(dc, &box, border);
    // The brushes are made anew for each paint, so keeping them would use up GDI handles with
    // every timer step.
    DeleteObject(background);
    DeleteObject(text);
    DeleteObject(border);
}
