#include "gui/core/BorderDrawing.h"

#include "gui/core/SafeWindow.h"
#include "platform/mfc/GdiObject.h"

#include <initializer_list>

namespace {

// Draws a polyline with a solid pen, keeping the context's pen.
void Line(CDC* dc, COLORREF color, std::initializer_list<POINT> points, int width = 1)
{
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, width, color))
        return;
    CPen* previous = dc->SelectObject(&pen);
    dc->Polyline(points.begin(), int(points.size()));
    dc->SelectObject(previous);
}

} // namespace

void DrawEdgePair(CDC* dc, int left, int top, int right, int bottom, COLORREF a, COLORREF b, BOOL raised)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    const COLORREF first = raised ? a : b, second = raised ? b : a;
    Line(dc, first, {{left, bottom}, {left, top}, {right, top}});
    if (top + 1 == bottom)
        Line(dc, second, {{left, bottom}, {right, bottom}});
    else
        Line(dc, second, {{left, bottom}, {right, bottom}, {right, top - 1}});
}

void Draw3DBorder(CDC* dc, const RECT* rect, UINT flags)
{
    if (!dc || !rect)
        return;
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW);
    const BOOL raised = (flags & 1) == 0;
    const RECT& r = *rect;
    if (flags & 2) {
        // The inner pair first: it shares the outer pair's left and top
        // edges, which must keep the outer colour.
        DrawEdgePair(dc, r.left, r.top, r.right - 1, r.bottom - 1, highlight, shadow, raised);
        DrawEdgePair(dc, r.left, r.top, r.right, r.bottom, highlight, dark, raised);
    } else if (flags & 4) {
        DrawEdgePair(dc, r.left, r.top, r.right, r.bottom, shadow, shadow, raised);
    } else if (flags & (1 | 8 | 0x10)) {
        DrawEdgePair(dc, r.left, r.top, r.right, r.bottom, highlight, shadow, raised);
    } else {
        DrawEdgePair(dc, r.left, r.top, r.right, r.bottom, highlight, dark, raised);
    }
}

void Draw3DBorderAroundControl(CWnd* parent, CWnd* control, CDC* dc, UINT flags)
{
    RECT r;
    if (!parent || !SafeGetWindowRectInParent(control, &r))
        return;
    if (flags & (1 | 0x10))
        r.bottom = r.top + 1;
    Draw3DBorder(dc, &r, flags);
}

void DrawRaisedFrame(CDC* dc, const RECT* rect)
{
    if (!dc || !dc->GetSafeHdc() || !rect)
        return;
    const RECT& r = *rect;
    Line(dc, GetSysColor(COLOR_3DDKSHADOW), {{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}});
    Line(dc, GetSysColor(COLOR_BTNSHADOW),
         {{r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}});
    Line(dc, GetSysColor(COLOR_BTNHIGHLIGHT), {{r.right - 1, r.top}, {r.left, r.top}, {r.left, r.bottom}});
}

void DrawRectOutline(CDC* dc, int x1, int y1, int x2, int y2, int penWidth, COLORREF color)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    Line(dc, color, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1 - penWidth / 2}}, penWidth);
}
