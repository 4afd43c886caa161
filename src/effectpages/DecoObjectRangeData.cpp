/*
 * Translates between a decoration's relative range, kept as two fractions, and two markers in the
 * host's source positions. Refresh turns the fractions into markers. OnButtonDown decides what was
 * grabbed, OnDrag moves just the markers, and OnButtonUp turns them back into fractions and stores
 * them. While m_dragging is set, Refresh leaves the markers alone, so an update from outside
 * cannot undo a drag in progress.
 */
#include "effectpages/DecoObjectRangeData.h"

#include "effectpages/Decorations.h"
#include "model/TimeFormats.h"
#include "platform/user/Input.h"

#include <algorithm>

namespace {

constexpr int32_t HANDLE_REACH = 5; // pixels either side of a handle

// Both bounds are exclusive: a handle at pixel 100 is hit from 96 to 104.
bool Near(int32_t x, int32_t handle) { return handle - HANDLE_REACH < x && x < handle + HANDLE_REACH; }

} // namespace

void CTimeLineDecoObjectRangeData::SetRangeObject(IRangeObject* range)
{
    PLEBasedTLMarkerData::SetRangeObject(range);
    Refresh();
}

bool CTimeLineDecoObjectRangeData::IsValid() const
{
    return m_object && m_project && (HasDecoration(m_object, m_project) || HasTitleDecoration(m_object, m_project));
}

int32_t CTimeLineDecoObjectRangeData::OneFrame() const
{
    return m_project ? static_cast<int32_t>(FramesToSamples(m_project, 1.0)) : 0;
}

int64_t CTimeLineDecoObjectRangeData::FractionBase() const
{
    // Refresh multiplies by this length and OnButtonUp divides by it, so both must use the same
    // base or a range would shift at each drag.
    return int64_t(m_object->ple_EndZeit) - OneFrame() - m_object->ple_StartZeit;
}

void CTimeLineDecoObjectRangeData::Refresh()
{
    if (!m_object || !m_project || m_dragging)
        return;
    const double length = double(FractionBase());
    const bool cfx = HasDecoration(m_object, m_project);
    // A plain decoration takes precedence over a title decoration; OnButtonUp chooses in the same
    // order, so it writes to the kind that was read here.
    const double fs = cfx ? GetDecorationRelativeStart(m_object, m_project)
                          : GetTitleDecorationRelativeStart(m_object, m_project);
    const double fe = cfx ? GetDecorationRelativeEnd(m_object, m_project)
                          : GetTitleDecorationRelativeEnd(m_object, m_project);
    // With a base of 100000, a start fraction of 0.25 and a host whose source starts at 5000, the
    // marker lands at 30000.
    m_start.position = int32_t(length * fs + m_object->ple_StartSample);
    m_end.position = int32_t(length * fe + m_object->ple_StartSample);
}

bool CTimeLineDecoObjectRangeData::GetFirstMarker(TLMarker& marker)
{
    if (!IsValid())
        return false;
    marker = m_start;
    return true;
}

bool CTimeLineDecoObjectRangeData::GetLastMarker(TLMarker& marker)
{
    if (!IsValid())
        return false;
    marker = m_end;
    return true;
}

bool CTimeLineDecoObjectRangeData::GetNextMarker(TLMarker& marker)
{
    // The caller's marker is recognised by its position alone; the end marker follows the start
    // and nothing follows the end.
    if (!IsValid() || marker.position != m_start.position)
        return false;
    marker = m_end;
    return true;
}

bool CTimeLineDecoObjectRangeData::OnButtonDown(TLMarker& marker, POINT point, const TLView& row)
{
    if (!IsValid() || !Inside(point, row))
        return false;
    m_dragging = true;
    m_wholeRange = false;
    m_downStart = m_validStart = m_start.position;
    m_downEnd = m_validEnd = m_end.position;
    const int32_t xs = TLPositionToPixel(row, m_start.position);
    const int32_t xe = TLPositionToPixel(row, m_end.position);
    // The start is tested first, so it wins where the two handles overlap. The selected flag set
    // here is what tells OnDrag which end to move.
    if (Near(point.x, xs)) {
        m_start.selected = true;
        marker = m_start;
    } else if (Near(point.x, xe)) {
        m_end.selected = true;
        marker = m_end;
    } else if (xs + HANDLE_REACH < point.x && point.x < xe - HANDLE_REACH) {
        m_wholeRange = true;
        m_rangeLength = int64_t(m_end.position) - m_start.position;
        // Keeps the distance in pixels from the start to the click, so the range does not jump to
        // the mouse at the first move.
        m_grabOffset = point.x - xs;
        marker = m_start;
    } else {
        m_dragging = false;
        return false;
    }
    return true;
}

bool CTimeLineDecoObjectRangeData::OnDrag(TLMarker& marker, POINT point, const TLView& row)
{
    if (!IsValid())
        return false;
    int64_t start = m_start.position;
    int64_t end = m_end.position;
    if (m_wholeRange) {
        if (row.width <= 0)
            return false;
        // A row showing 0 to 10000 over 500 pixels from x 0, grabbed 10 pixels into the range and
        // dragged to pixel 60, gives 50 * 10000 / 500 = 1000.
        start = row.start + int64_t(point.x - m_grabOffset - row.x) * (int64_t(row.end) - row.start) / row.width;
        end = start + m_rangeLength;
    } else if (m_start.selected) {
        start = TLPixelToPosition(row, point.x);
    } else if (m_end.selected) {
        end = TLPixelToPosition(row, point.x);
    } else {
        return false;
    }
    const int64_t lastSource = int64_t(m_object->ple_EndSample) - OneFrame();
    start = std::max<int64_t>(start, m_object->ple_StartSample);
    // Positions beyond the source end fall back to one frame before it: with an end of 10000 and a
    // frame of 100, 10500 becomes 9900.
    if (start > m_object->ple_EndSample)
        start = lastSource;
    if (end > m_object->ple_EndSample)
        end = lastSource;
    end = std::max<int64_t>(end, m_object->ple_StartSample);
    const int32_t minimum = m_minimumLength < 0 ? OneFrame() : m_minimumLength;
    // A range that is too short, or turned round because one handle passed the other, is replaced
    // by the last accepted one, so the markers stop instead of crossing.
    if (end - start < minimum) {
        start = m_validStart;
        end = m_validEnd;
    }
    m_start.position = m_validStart = int32_t(start);
    m_end.position = m_validEnd = int32_t(end);
    marker = m_end.selected && !m_wholeRange ? m_end : m_start;
    return true;
}

bool CTimeLineDecoObjectRangeData::OnButtonUp(TLMarker&, POINT, const TLView&)
{
    if (!IsValid())
        return false;
    const int64_t base = FractionBase();
    // A host of one frame has no range to share out: such a drag is refused.
    if ((m_start.position != m_downStart || m_end.position != m_downEnd) && base > 0) {
        const double fs = double(m_start.position - m_object->ple_StartSample) / double(base);
        const double fe = double(m_end.position - m_object->ple_StartSample) / double(base);
        if (HasDecoration(m_object, m_project))
            MoveDecorationRange(m_object, m_project, fs, fe);
        else
            MoveTitleDecorationRange(m_object, m_project, fs, fe);
    }
    // The flags are cleared before Refresh, which would return at once while m_dragging is set.
    // Reading back shows the range that was really stored.
    m_start.selected = m_end.selected = false;
    m_dragging = false;
    m_wholeRange = false;
    Refresh();
    return false;
}

void CTimeLineDecoObjectRangeData::UpdateCursorShape(POINT point, const TLView& row)
{
    if (!IsValid())
        return;
    const int32_t xs = TLPositionToPixel(row, m_start.position);
    const int32_t xe = TLPositionToPixel(row, m_end.position);
    if (Near(point.x, xs) || Near(point.x, xe))
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    else if (xs + HANDLE_REACH < point.x && point.x < xe - HANDLE_REACH)
        SetCursor(LoadCursor(nullptr, IDC_HAND));
}

bool CTimeLineDecoObjectRangeData::HitTest(TLMarker& marker, POINT point, const TLView& row)
{
    if (!IsValid() || !Inside(point, row))
        return false;
    if (Near(point.x, TLPositionToPixel(row, m_start.position)))
        marker = m_start;
    else if (Near(point.x, TLPositionToPixel(row, m_end.position)))
        marker = m_end;
    else
        return false;
    return true;
}
