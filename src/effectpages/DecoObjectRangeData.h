// The marker row of a decoration's range on its host: a start and an end
// handle, each dragged alone or both together; the decoration moves to the
// new range when the button is released. Positions are source positions of
// the host.
#pragma once

#include "effectpages/RangeObjects.h"

class CTimeLineDecoObjectRangeData : public PLEBasedTLMarkerData {
public:
    CTimeLineDecoObjectRangeData() = default;

    void SetRangeObject(IRangeObject* range) override;
    void Refresh() override;
    bool GetFirstMarker(TLMarker& marker) override;
    bool GetLastMarker(TLMarker& marker) override;
    bool GetNextMarker(TLMarker& marker) override;
    bool OnButtonDown(TLMarker& marker, POINT point, const TLView& row) override;
    bool OnButtonUp(TLMarker& marker, POINT point, const TLView& row) override;
    bool OnDrag(TLMarker& marker, POINT point, const TLView& row) override;
    bool OnDoubleClick(TLMarker&, POINT, const TLView&) override { return false; }
    bool DeleteMarker(TLMarker&) override { return false; }
    bool SelectNextMarker(TLMarker&, int32_t) override { return false; }
    bool SelectPrevMarker(TLMarker&, int32_t) override { return false; }
    void DeselectAll() override {}
    bool SelectFirstMarker(TLMarker&) override { return false; }
    bool SelectLastMarker(TLMarker&) override { return false; }
    bool SelectMarker(TLMarker&) override { return false; }
    void UpdateCursorShape(POINT point, const TLView& row) override;
    bool HitTest(TLMarker& marker, POINT point, const TLView& row) override;

    // The shortest range a drag may leave, in samples (one frame at first).
    void SetMinimumLength(int32_t samples) { m_minimumLength = samples; }

private:
    bool IsValid() const;
    int32_t OneFrame() const;
    // The host's length the fractions of the range refer to: its length
    // minus one frame; 0 or less when the host is one frame long.
    int64_t FractionBase() const;
    static bool Inside(POINT point, const TLView& row) { return point.y > row.y && point.y < row.y + row.height; }

    TLMarker m_start{0, TL_MARKER_RANGE_START, false, 0, 0};
    TLMarker m_end{0, TL_MARKER_RANGE_END, false, 0, 0};
    int32_t m_downStart = 0;
    int32_t m_downEnd = 0;
    int32_t m_validStart = 0;
    int32_t m_validEnd = 0;
    int32_t m_minimumLength = -1; // -1: one frame of the arrangement
    bool m_wholeRange = false;
    int64_t m_rangeLength = 0;
    int32_t m_grabOffset = 0;
    bool m_dragging = false;
};
