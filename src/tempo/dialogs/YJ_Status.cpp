/*
 * Paints a status text and lays a progress bar over it. The setters store clamped state and force
 * an immediate repaint, and OnPaint then either redraws everything or adds only the columns gained
 * since the last paint. lastDrawnColumn links the two ways: kNothingDrawn demands a full paint,
 * any other value is where the next piece of bar continues.
 */
#include "tempo/dialogs/YJ_Status.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(YJ_Status, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

YJ_Status::YJ_Status() : font(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)))) {}

int YJ_Status::Clamped(int v) const { return std::clamp(v, rangeMin, rangeMax); }

bool YJ_Status::SetRange(int a, int b)
{
    // The bounds may come in either order. Equal bounds are stored too, but give false, and
    // DrawBar then draws no bar.
    rangeMin = std::min(a, b);
    rangeMax = std::max(a, b);
    lastDrawnColumn = kNothingDrawn;
    return rangeMin < rangeMax;
}

bool YJ_Status::SetPos(int newPosition, int newMark)
{
    previousPosition = position;
    position = Clamped(newPosition);
    mark = newMark < 0 ? -1 : Clamped(newMark);
    // No erase is requested here, since OnEraseBkgnd would reset lastDrawnColumn and turn a
    // growing bar into a full repaint.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return true;
}

bool YJ_Status::SetText(const char* text)
{
    SetWindowText(text);
    lastDrawnColumn = kNothingDrawn;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return true;
}

bool YJ_Status::SetFont(CFont* newFont)
{
    font = newFont;
    return font != nullptr;
}

void YJ_Status::Reset()
{
    // The fields go first because SetText repaints at once.
    previousPosition = position = rangeMin;
    mark = -1;
    SetText("");
}

BOOL YJ_Status::OnEraseBkgnd(CDC* dc)
{
    const BOOL result = CStatic::OnEraseBkgnd(dc);
    lastDrawnColumn = kNothingDrawn;
    PostMessage(WM_PAINT);
    return result;
}

int YJ_Status::Column(int v, const RECT& client) const
{
    // With the range 0 to 100 and a client area from 0 to 200, value 25 gives column 50. The
    // bounds must differ, which DrawBar checks before it calls this.
    const double share = static_cast<double>(v - rangeMin) / (rangeMax - rangeMin);
    return static_cast<int>(std::trunc(client.left + share * (client.right - client.left)));
}

void YJ_Status::DrawText(CDC& dc, const RECT& client)
{
    CString text;
    GetWindowText(text);
    if (text.IsEmpty())
        return;
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    const int textHeight = dc.GetTextExtent("8", 1).cy;
    const int space = dc.GetTextExtent(" ", 1).cx;
    RECT r{client.left + space, client.top + (client.bottom - client.top - textHeight) / 2, client.right - space,
           client.bottom};
    dc.DrawText(text, &r, 0);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void YJ_Status::DrawBar(CDC& dc, const RECT& client, bool full)
{
    if (rangeMin >= rangeMax || position < rangeMin || position > rangeMax)
        return;
    int from, to;
    // A mark at or after the position turns the bar into the span between the two; one that falls
    // on a single column is widened to stay visible, leftwards at the right edge.
    if (full && mark >= rangeMin && mark >= position && mark <= rangeMax) {
        from = Column(position, client);
        to = Column(mark, client);
        if (from == to) {
            if (to >= client.right)
                --from;
            else
                ++to;
        }
    } else {
        from = full ? client.left : lastDrawnColumn + 1;
        to = Column(position, client);
    }
    CPen pen(PS_SOLID, 1, barColour);
    CBrush brush(barColour);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    // Drawing a column twice in this mode restores what was under it, so an added piece must start
    // just after lastDrawnColumn: after columns 0 to 49, a position at column 60 draws 50 to 59.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    for (int x = from; x < to; ++x) {
        dc.MoveTo(x, client.top);
        dc.LineTo(x, client.bottom);
    }
    lastDrawnColumn = to - 1;
    dc.SetROP2(oldRop);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void YJ_Status::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    const COLORREF oldBack = dc.SetBkColor(backgroundColour);
    const COLORREF oldText = dc.SetTextColor(textColour);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const bool incremental = (flags & kStatusIncremental) && lastDrawnColumn != kNothingDrawn &&
                             position >= previousPosition && mark < position;
    if (!incremental) {
        dc.FillSolidRect(&client, backgroundColour);
        DrawText(dc, client);
    }
    DrawBar(dc, client, !incremental);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
}
