/*
 * Paints the rows of markers with the play cursor above them, and turns mouse input into calls on
 * the rows, the range object and the parent window. Rows hold source positions while m_strip,
 * which places the cursor, holds times; the range object converts between them. A button press
 * decides whether the cursor or markers are dragged, moves act on that choice, and the release
 * reports the result and clears it. Painting goes through a memory bitmap and keeps pictures of
 * the rows and the positioner band, so that moving the cursor alone need not redraw them.
 */
#include "effectpages/TimeLineMarkerCtrl.h"

#include "core/MainFrameServices.h"
#include "core/Rounding.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/DCLayer.h"
#include "gui/core/Timers.h"
#include "model/TimeFormats.h"
#include "views/TimeRuler.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kTimeTextFlags = 8;
// These boxes only place the range text: DrawTextIn uses DT_NOCLIP, so a longer text runs on
// beyond them.
constexpr int kTextBoxHeight = 15;
constexpr int kRangeTextWidth = 100;
// Stands in for the text width when measuring fails.
constexpr int kMeasureFallbackWidth = 30;

// Compares position and kind, so a range start and a range end at the same position count as two
// markers.
bool SameMarker(const TLMarker& a, const TLMarker& b) { return a.position == b.position && a.kind == b.kind; }

// Calls visit for every marker of the row from its first to its last one;
// visit answers false to stop the walk.
template <class Visit>
void WalkMarkers(ITimeLineMarkerData& row, Visit&& visit)
{
    // The last marker is fetched up front and ends the walk. Without it, a row that answers its
    // last marker again when there is no next one would keep the walk running forever.
    TLMarker marker, last;
    if (!row.GetFirstMarker(marker) || !row.GetLastMarker(last))
        return;
    // The end test comes after the visit, so the last marker is visited too. The key-frame rows
    // find the next marker from the position in marker, which is why a visit may delete the marker
    // it was given.
    while (visit(marker) && !SameMarker(marker, last))
        if (!row.GetNextMarker(marker))
            return;
}

// Rectangle draws its outline with the pen and its inside with the brush, so both get the same
// colour to fill the whole area.
void FillWithPen(HDC dc, const RECT& r, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back first, because GDI objects must not be deleted while they are
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void VerticalLine(HDC dc, int style, COLORREF colour, int x, int top, int bottom)
{
    HPEN pen = CreatePen(style, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, top, nullptr);
    // LineTo leaves out its end point: a line from 0 to 20 covers the pixels 0 through 19.
    LineTo(dc, x, bottom);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawTextIn(HDC dc, const char* text, RECT box, COLORREF colour)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawText(dc, text, -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
}

} // namespace

BEGIN_MESSAGE_MAP(CTimeLineMarkerCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CTimeLineMarkerCtrl::CTimeLineMarkerCtrl() = default;

CTimeLineMarkerCtrl::~CTimeLineMarkerCtrl()
{
    // Done here while the members are still alive, as messages sent during destruction may need
    // them.
    if (m_hWnd)
        DestroyWindow();
}

// Answering -1 to WM_CREATE makes the creation of the window fail.
int CTimeLineMarkerCtrl::OnCreate(LPCREATESTRUCT create) { return static_cast<int>(Default()) < 0 || !create ? -1 : 0; }

// ---- rows and range ----

int CTimeLineMarkerCtrl::HalfMarkerWidth() const { return RoundToLong(m_pictures[kKeyframe].width * 0.5, 1.0); }

// Places one row below the positioner band. A height of -1 asks for an equal share, and a
// previousBottom of -1 places the row by its index instead of below its predecessor. With a client
// height of 100, a band of 20 and two rows, the share is 40 and the rows start at 20 and 60.
void CTimeLineMarkerCtrl::LayoutRow(TLView& view, int count, int index, bool fromRange, int32_t previousBottom,
                                    int32_t height) const
{
    // Showing the whole source range again discards any zoom, so painting passes false for
    // fromRange.
    if (fromRange && m_range) {
        view.start = m_range->GetSourceStart();
        view.end = m_range->GetSourceEnd();
        view.valueAtTop = 0x7FFF;
        view.valueAtBottom = -0x8000;
    }
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    // Half a marker is left free on both sides, so that markers at the very ends are not cut off.
    // With a half width of 5, a client width of 400 gives x 5 and width 390.
    const int h = HalfMarkerWidth();
    view.x = client.left + h;
    view.width = client.right - 2 * h - client.left;
    const int available = (client.bottom - client.top) - PositionerHeight();
    const int share = count > 0 ? available / count : available;
    view.height = height != -1 ? height : share;
    view.y = previousBottom == -1 ? client.top + index * share + PositionerHeight() : previousBottom;
}

// Rows and strip go back to the full range, so a zoom has to be set again afterwards. Null is
// allowed and is passed on to the rows, while the strip then keeps its old start and end.
void CTimeLineMarkerCtrl::SetRangeObject(IRangeObject* range)
{
    m_range = range;
    const int count = GetRowCount();
    int32_t bottom = -1;
    for (int i = 0; i < count; ++i) {
        Entry& e = m_rows[size_t(i)];
        // The height from the last layout is kept here; the next paint shares the space out afresh
        // unless m_fixedRowHeight is set.
        LayoutRow(e.view, count, i, true, bottom, e.view.height);
        bottom = e.view.y + e.view.height;
        e.data->SetRangeObject(range);
    }
    if (range) {
        m_strip.start = range->GetStart();
        m_strip.end = range->GetEnd();
        m_strip.valueAtTop = 0x7FFF;
        m_strip.valueAtBottom = -0x8000;
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTimeLineMarkerCtrl::AddRow(const Row& row, int32_t height)
{
    if (!row)
        return;
    row->SetRangeObject(m_range);
    Entry e{row, {}};
    // Marks the row as having no height of its own, so that LayoutRow gives it a share.
    e.view.height = -1;
    if (height > 0) {
        e.view.height = height;
        // Holds for the whole control: from now on painting keeps the height stored in each row
        // instead of sharing the space out.
        m_fixedRowHeight = true;
    }
    const int count = GetRowCount();
    const int32_t bottom = m_rows.empty() ? -1 : m_rows.back().view.y + m_rows.back().view.height;
    // The count already includes the new row, so its share fits the coming layout; rows added
    // earlier take over the smaller share at the next paint.
    LayoutRow(e.view, count + 1, count, true, bottom, e.view.height);
    m_rows.push_back(std::move(e));
}

void CTimeLineMarkerCtrl::RemoveRow(const Row& row)
{
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Entry& e) { return e.data == row; });
    if (it == m_rows.end())
        return;
    // Erasing now would move the later rows down by one place and make the index loop in
    // DeleteSelectedMarkers skip a row.
    if (m_deleting) {
        m_deferredRemovals.push_back(row);
        return;
    }
    m_rows.erase(it);
}

void CTimeLineMarkerCtrl::RefreshRows()
{
    for (Entry& e : m_rows)
        e.data->Refresh();
}

void CTimeLineMarkerCtrl::DeselectAllRows()
{
    m_currentMarker = -1;
    for (Entry& e : m_rows)
        e.data->DeselectAll();
}

void CTimeLineMarkerCtrl::RedrawCursor()
{
    // Lets OnPaint reuse the kept pictures. The flag may be set before there is a window, because
    // the first paint has no picture to reuse and draws everything.
    m_cursorOnly = true;
    RepaintNow();
}

void CTimeLineMarkerCtrl::RepaintNow()
{
    if (!m_hWnd)
        return;
    // RDW_UPDATENOW paints before the call returns, so the display keeps up during a drag.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- zoom ----

void CTimeLineMarkerCtrl::SetZoom(double visibleFraction, double scrollPosition, bool redraw)
{
    if (!m_range)
        return;
    const int32_t start = m_range->GetSourceStart(), end = m_range->GetSourceEnd();
    // The hidden length, halved and doubled to make it even. With a length of 1000 and a visible
    // fraction of 0.25 it is 750; a scroll position of 0 then shows 0 to 250, 0.5 shows 375 to 625
    // and 1 shows 750 to 1000.
    const double d = 2.0 * static_cast<int32_t>((end - start) * (1.0 - visibleFraction) * 0.5);
    if (!m_rows.empty()) {
        for (Entry& e : m_rows) {
            e.view.start = static_cast<int32_t>(start + d * scrollPosition);
            e.view.end = static_cast<int32_t>(end - d * (1.0 - scrollPosition));
        }
        const TLView& first = m_rows.front().view;
        // The start is converted to time and the end keeps the row's length, so that the cursor
        // and the markers share one scale. If a row from 750 to 1000 starts at time 5750, the
        // strip ends at 6000.
        m_strip.start = m_range->SourceToTime(first.start);
        m_strip.end = first.end + (m_strip.start - first.start);
    } else {
        m_strip.start = static_cast<int32_t>(m_range->SourceToTime(start) + scrollPosition * d);
        m_strip.end = static_cast<int32_t>(m_range->SourceToTime(end) - d * (1.0 - scrollPosition));
    }
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

double CTimeLineMarkerCtrl::GetZoom() const
{
    // Without a range, without rows or with an empty range the answer is 1, the whole range; the
    // length test also prevents a division by zero.
    if (!m_range || m_rows.empty())
        return 1.0;
    const int32_t length = m_range->GetSourceEnd() - m_range->GetSourceStart();
    if (length == 0)
        return 1.0;
    // All rows get the same span in SetZoom, so the first one speaks for them: 250 visible of 1000
    // gives 0.25.
    const TLView& first = m_rows.front().view;
    return double(first.end - first.start) / length;
}

// ---- commands ----

void CTimeLineMarkerCtrl::DeleteSelectedMarkers()
{
    // m_hasCurrentMarker is set by a marker hit in OnLButtonDown or by a successful
    // SelectMarkerAt.
    if (!m_range || !m_hasCurrentMarker)
        return;
    // A row removed while the walk runs (a row's owner may ask for it) is
    // only noted and goes after the walk.
    m_deleting = true;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A copy, since a reference into m_rows would dangle if the list grew during the walk.
        Row row = m_rows[i].data;
        if (row->IsGroupB())
            continue;
        row->Refresh();
        WalkMarkers(*row, [&](TLMarker& m) {
            if (m.selected)
                row->DeleteMarker(m);
            // The walk goes on after a deletion, so that several selected markers of a row go in
            // one command.
            return true;
        });
    }
    // Has to be cleared before the noted rows are removed, or RemoveRow would only note them
    // again. The list is swapped out first, so the loop runs over a copy nobody adds to.
    m_deleting = false;
    std::vector<Row> deferred;
    deferred.swap(m_deferredRemovals);
    for (const Row& row : deferred)
        RemoveRow(row);
    RefreshRows();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTimeLineMarkerCtrl::StepMarker(bool next)
{
    if (!m_range)
        return;
    // Starting from the current cursor means that SetCursor at the end leaves it in place when
    // there is no marker to step to.
    int32_t t = m_range->GetCursor();
    bool anySelected = false;
    for (Entry& e : m_rows) {
        ITimeLineMarkerData& row = *e.data;
        row.Refresh();
        bool found = false, stepped = false;
        TLMarker selected;
        // Stops at the first selected marker; the step starts from that one even if more are
        // selected.
        WalkMarkers(row, [&](TLMarker& m) {
            if (!m.selected)
                return true;
            found = true;
            selected = m;
            return false;
        });
        if (!found) {
            row.DeselectAll();
            continue;
        }
        anySelected = true;
        row.DeselectAll();
        TLMarker target;
        // The selection was cleared just before, because the rows' select calls add to a selection
        // instead of replacing it.
        stepped = next ? row.SelectNextMarker(target, selected.position)
                       : row.SelectPrevMarker(target, selected.position);
        // At the first or last marker there is nothing to step to, so the old marker is selected
        // again and the cursor stays.
        if (stepped)
            t = m_range->SourceToTime(target.position);
        else
            row.SelectMarker(selected);
        break;
    }
    if (!anySelected) {
        // With no selection the step starts at the cursor, and the first navigable row with a
        // marker in that direction wins. With the cursor at source position 500 and markers at 300
        // and 800, next goes to 800 and previous to 300.
        const int32_t p = m_range->TimeToSource(m_range->GetCursor());
        for (Entry& e : m_rows) {
            TLMarker target;
            if (!e.data->IsNavigable())
                continue;
            if (next ? e.data->SelectNextMarker(target, p) : e.data->SelectPrevMarker(target, p)) {
                t = m_range->SourceToTime(target.position);
                break;
            }
        }
    }
    m_range->SetCursor(t, false);
    RepaintNow();
}

void CTimeLineMarkerCtrl::SelectMarkerAt(int32_t time)
{
    // Cleared first, so that a missing row or marker leaves no current marker behind.
    m_hasCurrentMarker = false;
    m_currentMarker = -1;
    if (m_range && m_currentRow >= 0 && m_currentRow < GetRowCount()) {
        ITimeLineMarkerData& row = *m_rows[size_t(m_currentRow)].data;
        row.Refresh();
        TLMarker marker;
        // Rows look markers up by source position, so the time is converted; m_currentMarker is a
        // source position as well.
        marker.position = m_range->TimeToSource(time);
        if (row.SelectMarker(marker)) {
            m_currentMarker = marker.position;
            m_hasCurrentMarker = true;
        }
    }
    RepaintNow();
}

// ---- the mouse ----

int CTimeLineMarkerCtrl::CursorPixel() const
{
    // Without a range object the cursor is placed at the left edge of the strip.
    return m_range ? TLPositionToPixel(m_strip, m_range->GetCursor()) : m_strip.x;
}

bool CTimeLineMarkerCtrl::HitCursor(POINT point) const
{
    if (!m_range)
        return false;
    const int cw = m_pictures[kCursor].width, ch = m_pictures[kCursor].height;
    // The same box PaintPositioner draws the cursor picture in. A picture 10 wide with the cursor
    // at pixel 100 is hit from 95 through 104.
    const int left = CursorPixel() - cw / 2;
    return point.x >= left && point.x < left + cw && point.y >= 0 && point.y < ch;
}

bool CTimeLineMarkerCtrl::IsSkipped(ITimeLineMarkerData& row, bool ctrl) const
{
    if (ctrl)
        return false;
    // A hit in a group B row leaves out group A, while a hit in group A or no hit at all leaves
    // out group B. Rows of neither group take part in every case, and with Ctrl no row is left
    // out.
    return (row.IsGroupA() && m_hitB) || (row.IsGroupB() && m_hitA) || (row.IsGroupB() && !m_hitA && !m_hitB);
}

int32_t CTimeLineMarkerCtrl::ClampedStripPosition(int x) const
{
    // With the mouse captured, x may lie far outside the window. The bounds are sorted because
    // std::clamp requires the lower one first.
    return std::clamp(TLPixelToPosition(m_strip, x), std::min(m_strip.start, m_strip.end),
                      std::max(m_strip.start, m_strip.end));
}

CTimeLineMarkerCtrlOwner* CTimeLineMarkerCtrl::Owner() const
{
    // Null before the window exists and when the parent does not implement the interface, so
    // callers test the result before using it.
    return m_hWnd ? dynamic_cast<CTimeLineMarkerCtrlOwner*>(GetParent()) : nullptr;
}

void CTimeLineMarkerCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_range)
        return;
    SetFocus();
    // Keeps moves and the release coming when the pointer leaves the strip; OnLButtonUp gives the
    // capture back.
    SetCapture();
    // The cursor is tested before the rows, so it can be grabbed even where it covers a marker.
    if ((m_style & TLM_POSITIONER) && HitCursor(point)) {
        m_cursorDrag = true;
    } else if (m_style & TLM_EDITABLE_ROWS) {
        m_markerDrag = true;
        const bool ctrl = (flags & MK_CONTROL) != 0;
        bool hitSelected = false;
        m_hitA = m_hitB = false;
        // A first pass finds the topmost hit in row order without changing anything, because the
        // groups and the selection state must be known before a row is deselected or left out.
        if (!ctrl) {
            for (Entry& e : m_rows) {
                TLMarker m;
                if (!e.data->AreMarkersShown() || !e.data->HitTest(m, point, e.view))
                    continue;
                hitSelected = m.selected;
                m_hitA = e.data->IsGroupA();
                m_hitB = e.data->IsGroupB();
                break;
            }
        }
        for (Entry& e : m_rows) {
            ITimeLineMarkerData& row = *e.data;
            if (!row.AreMarkersShown() || IsSkipped(row, ctrl))
                continue;
            row.Refresh();
            // Pressing a marker that is already selected keeps the whole selection, so that
            // several markers can be dragged together.
            if (!ctrl && !hitSelected)
                row.DeselectAll();
            TLMarker m;
            // Called for every row taking part, hit or not, because the rows remember the press
            // position from which their drag is measured.
            if (!row.OnButtonDown(m, point, e.view))
                continue;
            m_hit = true;
            m_hasCurrentMarker = true;
            m_currentMarker = m.position;
            // Starts the delay that OnMouseMove lets pass before markers move.
            m_downTime = timeGetTime();
            if (auto* owner = Owner())
                owner->OnStripMarkerClicked(m_range->SourceToTime(m.position));
        }
    }
    RepaintNow();
}

void CTimeLineMarkerCtrl::OnMouseMove(UINT, CPoint point)
{
    // Over the play cursor the rows get no say in the pointer's shape.
    if (!HitCursor(point))
        for (Entry& e : m_rows)
            e.data->UpdateCursorShape(point, e.view);
    if (!m_range)
        return;
    if (m_cursorDrag) {
        const int32_t position = ClampedStripPosition(point.x);
        // True marks a position set while the drag is still going on; the release sets the final
        // one with false.
        m_range->SetCursor(position, true);
        if (auto* owner = Owner())
            owner->OnStripCursorMoving(position);
        // Moving the cursor changes nothing in the rows, so their kept picture will do.
        m_cursorOnly = true;
        RepaintNow();
        return;
    }
    // Small moves right after the press are ignored, so a plain click does not shift a marker. The
    // rows still hold the press position, so the first drag step after the delay makes up the
    // whole way.
    if (!m_markerDrag || !m_hit || timeGetTime() - m_downTime <= TLM_DRAG_DELAY_MS)
        return;
    for (Entry& e : m_rows) {
        if (!e.data->AreMarkersShown() || IsSkipped(*e.data, false))
            continue;
        TLMarker m;
        if (!e.data->OnDrag(m, point, e.view))
            continue;
        if (auto* owner = Owner())
            owner->OnStripMarkersMoving(m.position, m.position);
        // Remembered for the release, which reports the end of a drag once and only if something
        // moved.
        m_moved = true;
    }
    RefreshRows();
    RepaintNow();
}

void CTimeLineMarkerCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_range) {
        if (m_cursorDrag) {
            const int32_t position = ClampedStripPosition(point.x);
            m_range->SetCursor(position, false);
            if (auto* owner = Owner())
                owner->OnStripCursorSet(position);
            DeselectAllRows();
        } else if (m_markerDrag && m_hit) {
            for (Entry& e : m_rows) {
                if (!e.data->AreMarkersShown() || IsSkipped(*e.data, false))
                    continue;
                TLMarker m;
                e.data->OnButtonUp(m, point, e.view);
            }
            if (m_moved) {
                if (auto* owner = Owner())
                    owner->OnStripMarkerDragEnd();
                m_moved = false;
            }
            m_downTime = 0;
        } else {
            // The press hit neither the cursor nor a marker, so the cursor jumps to the click and
            // the video there is shown.
            const int32_t position = ClampedStripPosition(point.x);
            m_range->SetCursor(position, false);
            m_range->ShowVideoAtCursor();
            if (auto* owner = Owner())
                owner->OnStripCursorSet(position);
        }
    }
    // Reset even without a range object, so that a drag cannot outlive the range it began with.
    m_cursorDrag = m_markerDrag = m_hit = false;
    RefreshRows();
    // Released only while this window still holds it, as another window may have taken the capture
    // meanwhile.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    Invalidate(FALSE);
}

void CTimeLineMarkerCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    for (Entry& e : m_rows) {
        if (!e.data->AreMarkersShown())
            continue;
        TLMarker m;
        e.data->OnDoubleClick(m, point, e.view);
    }
}

// ---- painting ----

ProjektInfo* CTimeLineMarkerCtrl::TimeProject() const
{
    // The current project steps in when there is no range object or it names no project.
    ProjektInfo* project = m_range ? m_range->GetProject() : nullptr;
    return project ? project : GetMainFrameServices().GetCurrentProject();
}

int CTimeLineMarkerCtrl::TextHeight(HDC dc)
{
    // Measured once and kept; 0 means not measured yet, so a failed attempt is repeated at the
    // next call.
    if (m_textHeight == 0) {
        HDC memory = CreateCompatibleDC(dc);
        SIZE size{};
        if (memory && GetTextExtentPoint32(memory, "0", 1, &size))
            m_textHeight = size.cy;
        if (memory)
            DeleteDC(memory);
    }
    return m_textHeight;
}

void CTimeLineMarkerCtrl::PaintTimeText(HDC dc, const TLView& row, int x, int32_t position)
{
    char text[64] = {};
    FormatProjektTime(TimeProject(), position, text, kTimeTextFlags, 0);
    SIZE extent{};
    const int width = GetTextExtentPoint32(dc, text, int(std::strlen(text)), &extent) ? extent.cx
                                                                                      : kMeasureFallbackWidth;
    // In the right half of the row the text goes to the left of the marker, so that it stays
    // inside. In a row 400 wide, a text 50 wide starts at 110 for a marker at 100 and at 240 for
    // one at 300.
    const int left = x > row.width / 2 ? x - width - 10 : x + 10;
    const int top = std::max(0, row.y + row.height / 2 - TextHeight(dc) / 2);
    DrawTextIn(dc, text, RECT{left, top, left + width, top + m_timeTextSize}, m_colours[kSelectedColour]);
}

void CTimeLineMarkerCtrl::PaintRowMarkers(HDC dc, Entry& e)
{
    ITimeLineMarkerData& row = *e.data;
    const TLView& v = e.view;
    const int w = m_pictures[kKeyframe].width;
    WalkMarkers(row, [&](TLMarker& m) {
        // A marker outside the zoomed span is passed over, but the walk continues, as later
        // markers may be visible.
        if (m.position < v.start || m.position > v.end)
            return true;
        const int x = TLPositionToPixel(v, m.position);
        RECT box{};
        const Picture* picture = nullptr;
        if (m.kind == TL_MARKER_KEYFRAME) {
            const int r = RoundToLong(w / 2.0, x > v.width / 2 ? 1.0 : 0.0);
            box = RECT{x - r, v.y, x - r + w, v.y + v.height};
            picture = &m_pictures[m.selected ? kSelectedKeyframe : kKeyframe];
        } else {
            picture = &m_pictures[m.kind == TL_MARKER_RANGE_START ? kRangeStart : kRangeEnd];
            // Range markers are centred by whole pixels: a picture 9 wide at x 100 covers 96 up
            // to, but not including, 105.
            const int ws = picture->width;
            box = RECT{x - ws / 2, v.y, x - ws / 2 + ws, v.y + v.height};
        }
        picture->image.Draw(dc, &box, nullptr);
        if (m.selected && (m_style & TLM_SELECTED_TIME_TEXT))
            PaintTimeText(dc, v, x, m.position);
        return true;
    });
}

void CTimeLineMarkerCtrl::PaintRows(HDC dc, const RECT& client)
{
    ++m_rowPaints;
    const int h = HalfMarkerWidth();
    const int areaTop = client.top + PositionerHeight();
    for (Entry& e : m_rows) {
        ITimeLineMarkerData& row = *e.data;
        if (!row.AreMarkersShown())
            continue;
        const TLView& v = e.view;
        // Widened by the half marker that LayoutRow left free, so the background also fills the
        // margins.
        RECT back{v.x - h, v.y, v.x + v.width + h, v.y + v.height};
        m_pictures[kBackground].image.Draw(dc, &back, nullptr);
        TLMarker first, last;
        const bool ends = row.GetFirstMarker(first) && row.GetLastMarker(last);
        if ((m_style & TLM_RANGE_HIGHLIGHT) && row.HasRange() && ends) {
            RECT band{TLPositionToPixel(v, first.position), areaTop, TLPositionToPixel(v, last.position),
                      client.bottom};
            // When zoomed in, the end markers may lie far outside the window; cutting the band
            // keeps the picture from being drawn to that size.
            IntersectRect(&band, &band, &client);
            m_pictures[kRangeHighlight].image.Draw(dc, &band, nullptr);
        }
        if (!m_range)
            continue;
        if ((m_style & TLM_RANGE_LENGTH_TEXT) && ends && first.position != last.position) {
            char text[64] = {};
            FormatProjektTime(TimeProject(), last.position - first.position, text, kTimeTextFlags, 0);
            // The middle is taken from the difference instead of the sum, which could overflow for
            // large positions. Markers at 1000 and 3000 put the text 11 pixels left of the pixel
            // for 2000.
            const int x = TLPositionToPixel(v, first.position + (last.position - first.position) / 2) - 11;
            const int y = v.y + m_rangeTextTop;
            DrawTextIn(dc, text, RECT{x, y, x + kRangeTextWidth, y + kTextBoxHeight}, m_colours[kRangeColour]);
        }
        if (m_style & TLM_VISIBLE_EDGE_LINES) {
            const COLORREF grey = RGB(100, 100, 100);
            // A dotted line appears only at an end where the visible part differs from the source
            // range.
            if (m_range->GetVisibleSourceStart() != m_range->GetSourceStart())
                VerticalLine(dc, PS_DOT, grey, TLPositionToPixel(v, m_range->GetVisibleSourceStart()), v.y,
                             v.y + v.height);
            if (m_range->GetVisibleSourceEnd() != m_range->GetSourceEnd())
                VerticalLine(dc, PS_DOT, grey, TLPositionToPixel(v, m_range->GetVisibleSourceEnd()), v.y,
                             v.y + v.height);
        }
        // Drawn last in the row, so that the markers lie above the band, the text and the lines.
        PaintRowMarkers(dc, e);
    }
}

void CTimeLineMarkerCtrl::PaintPositioner(HDC dc, const RECT& client, int largestBottom)
{
    const int h = HalfMarkerWidth();
    const Picture& positioner = m_pictures[kPositioner];
    if (positioner.present) {
        // Only the band's own picture is cached: below it lie the rows and
        // the cursor line, which a cursor-only repaint has drawn already.
        const RECT picture{m_strip.x - h, 0, m_strip.x + m_strip.width + h, positioner.height};
        if (m_cursorOnly && m_positionerPicture && m_positionerPicture->IsValid()) {
            m_positionerPicture->BlitTo(dc, &picture);
        } else {
            positioner.image.Draw(dc, &picture, nullptr);
            // Drawn into the band before it is kept, so cursor-only repaints are spared the grid
            // as well.
            if ((m_style & TLM_TIME_GRID) && m_range) {
                TrackViewRect grid{};
                grid.tv_FirstPos = m_strip.start;
                grid.tv_LastPos = m_strip.end;
                grid.tv_X = m_strip.x;
                grid.tv_Width = m_strip.width;
                grid.tv_Top = 0;
                grid.tv_Height = positioner.height;
                // The grid lines take the strip's own grid colour.
                DrawTimeGrid(CDC::FromHandle(dc), TimeProject(), grid, false, GRID_NO_RULER, RULER_DEFAULT_BACKGROUND,
                             m_colours[kGridColour]);
            }
            // Taken before the cursor is drawn; otherwise the old cursor would remain visible in
            // later cursor-only repaints.
            m_positionerPicture = std::make_unique<CZQDCLayer>(dc, &client, true);
        }
    }
    const int cw = m_pictures[kCursor].width;
    const int x = CursorPixel() - cw / 2;
    // The bottom of a rectangle is exclusive, so the added 1 includes the pixel line largestBottom
    // itself.
    RECT cursor{x, 0, x + cw, largestBottom + 1};
    m_pictures[kCursor].image.Draw(dc, &cursor, nullptr);
}

void CTimeLineMarkerCtrl::OnPaint()
{
    CPaintDC paint(this);
    RECT client{};
    GetClientRect(&client);
    HDC window = paint.GetSafeHdc();
    // Everything is composed in a memory bitmap and copied once at the end, which avoids flicker.
    HDC dc = CreateCompatibleDC(window);
    // A size of at least 1 by 1 is requested, because GDI answers a zero size with a monochrome
    // bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(window, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

    FillWithPen(dc, client, m_background);
    const int count = GetRowCount();
    // Starting with the cursor picture's height keeps the cursor from being squeezed when the rows
    // end higher up.
    int32_t previous = -1, smallestTop = client.bottom, largestBottom = m_pictures[kCursor].height;
    for (int i = 0; i < count; ++i) {
        Entry& e = m_rows[size_t(i)];
        if (!e.data->AreMarkersShown())
            continue;
        // Only pixels are laid out here, the zoomed span stays. This is also where rows without a
        // fixed height follow a change of the window's size.
        LayoutRow(e.view, count, i, false, previous, m_fixedRowHeight ? e.view.height : -1);
        previous = e.view.y + e.view.height;
        smallestTop = std::min(smallestTop, e.view.y);
        largestBottom = std::max(largestBottom, previous);
    }
    const int h = HalfMarkerWidth();
    // The mouse code converts pixels with these values, so it works with the layout of the last
    // paint.
    m_strip.x = client.left + h;
    m_strip.y = 0;
    m_strip.width = client.right - client.left - 2 * h;
    m_strip.height = client.bottom;

    const bool editable = (m_style & TLM_EDITABLE_ROWS) != 0;
    const bool cached = m_rowsPicture && m_rowsPicture->IsValid();
    // A full repaint of an editable strip, or a missing picture, draws the rows anew; a
    // cursor-only repaint of an editable strip copies the kept picture.
    if ((editable && !m_cursorOnly) || !cached) {
        PaintRows(dc, client);
        // Kept before the cursor line is drawn, so that the line can move without leaving traces.
        m_rowsPicture = std::make_unique<CZQDCLayer>(dc, &client, true);
    } else if (editable) {
        m_rowsPicture->BlitTo(dc, &client);
    }
    if (editable && (m_style & TLM_CURSOR_LINE) && m_range)
        VerticalLine(dc, PS_SOLID, m_colours[kCursorLineColour], CursorPixel(), smallestTop, largestBottom);
    // Comes after the rows and the cursor line, so the band and the cursor picture lie on top.
    if (m_style & TLM_POSITIONER)
        PaintPositioner(dc, client, largestBottom);

    BitBlt(window, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Holds for one paint only, so the next ordinary repaint shows changed markers again.
    m_cursorOnly = false;
}

// ---- the skin ----

void CTimeLineMarkerCtrl::ReadPicture(CZQControlTemplateCacheEntry* file, const char* section, const char* key,
                                      int state, Picture& into)
{
    tagsZQGUIGenericOptions options;
    InitGenericOptions(&options);
    // Any failure up to the end leaves the picture as it was, so a skin may leave out an entry.
    if (!ReadDibDescriptor(&options, file->GetIniReader(), section, key))
        return;
    CZQ_DIB* source = file->GetStateDib(state);
    if (!source)
        return;
    const RECT& r = options.source;
    // An empty source rectangle means the whole picture. A rectangle from 10 to 22 across and 0 to
    // 20 down gives width 12 and height 20.
    const bool whole = IsRectEmpty(&r);
    if (!into.image.Set(*source, whole ? nullptr : &r, &options))
        return;
    into.width = whole ? source->GetWidth() : r.right - r.left;
    into.height = whole ? source->GetHeight() : r.bottom - r.top;
    // Set last, once image and size are both valid; PaintPositioner skips the band without it.
    into.present = true;
}

void CTimeLineMarkerCtrl::SetupFromTemplate(CZQControlTemplateCacheEntry* file, const char* section,
                                            const std::string& controlName)
{
    if (controlName != "IDC_TL_MARKER" || !file || !file->GetIniReader() || !section)
        return;
    CZQIniFileReader* reader = file->GetIniReader();
    // The mode is read here, so it has to be set before the skin is applied. The range highlight
    // picture is loaded in this mode alone.
    if (m_mode == TLM_MODE_RANGE_BACKGROUND) {
        ReadPicture(file, section, "background_range.generic", ZQ_STATE_STANDARD, m_pictures[kBackground]);
        ReadPicture(file, section, "background_range.generic", ZQ_STATE_PRESSED, m_pictures[kRangeHighlight]);
    } else {
        ReadPicture(file, section, "generic", ZQ_STATE_STANDARD, m_pictures[kBackground]);
    }
    ReadPicture(file, section, "marker.generic", ZQ_STATE_STANDARD, m_pictures[kKeyframe]);
    // The selected look is the pressed state of the same template entry.
    ReadPicture(file, section, "marker.generic", ZQ_STATE_PRESSED, m_pictures[kSelectedKeyframe]);
    ReadPicture(file, section, "start_marker.generic", ZQ_STATE_STANDARD, m_pictures[kRangeStart]);
    ReadPicture(file, section, "end_marker.generic", ZQ_STATE_STANDARD, m_pictures[kRangeEnd]);
    ReadPicture(file, section, "positioner.generic", ZQ_STATE_STANDARD, m_pictures[kPositioner]);
    ReadPicture(file, section, "cursor.generic", ZQ_STATE_STANDARD, m_pictures[kCursor]);
    // The index of a key is the index of its colour in m_colours, so the order here must match the
    // colour constants.
    const char* colourKeys[kColourCount] = {"start.color", "end.color",  "cursor.color",     "selected.color",
                                            "range.color", "grid.color", "startcursor.color"};
    for (int i = 0; i < kColourCount; ++i)
        m_colours[size_t(i)] = ReadIniColor(reader, section, colourKeys[i], 0);
    // The last argument is the default: 15 pixels for the time text's box, and no offset for the
    // range text below.
    m_timeTextSize = ReadIniInt(reader, section, "timetext.size", 15);
    m_rangeTextTop = ReadIniInt(reader, section, "range.text_topoffset", 0);
}
