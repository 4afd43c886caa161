// The marker row of an object's geometry key frames: one marker wherever
// any of the twelve size, position, rotation and corner curves has a point,
// in source positions of the object. The size/position page base owns one;
// it works only while its range object spans an object.
#pragma once

#include "effectpages/RangeObjects.h"
#include "effectpages/SizePos.h"

class CTimeLineKeyframesSizePos : public PLEBasedTLMarkerData {
public:
    void SetRangeObject(IRangeObject* range) override;
    void Refresh() override;
    bool GetFirstMarker(TLMarker& marker) override;
    bool GetLastMarker(TLMarker& marker) override;
    bool GetNextMarker(TLMarker& marker) override;
    bool OnButtonDown(TLMarker& marker, POINT point, const TLView& row) override;
    bool OnButtonUp(TLMarker& marker, POINT point, const TLView& row) override;
    bool OnDrag(TLMarker& marker, POINT point, const TLView& row) override;
    bool OnDoubleClick(TLMarker&, POINT, const TLView&) override { return false; }
    bool DeleteMarker(TLMarker& marker) override;
    bool SelectNextMarker(TLMarker& marker, int32_t position) override;
    bool SelectPrevMarker(TLMarker& marker, int32_t position) override;
    void DeselectAll() override;
    bool SelectFirstMarker(TLMarker& marker) override;
    bool SelectLastMarker(TLMarker& marker) override;
    bool SelectMarker(TLMarker& marker) override;
    void UpdateCursorShape(POINT, const TLView&) override {}
    bool HitTest(TLMarker& marker, POINT point, const TLView& row) override;

    CSizePos& Geometry() { return m_geometry; }

private:
    bool IsBound() const;
    // Source position = arrangement time + offset.
    int32_t Offset() const;
    // Fills the marker from a key-frame time; false for -1.
    bool FillMarker(TLMarker& marker, int32_t time, uint32_t flags) const;
    bool SelectKey(TLMarker& marker, int32_t time);
    // The key frame under the point inside the row, -1 for none.
    int32_t KeyUnder(POINT point, const TLView& row, uint32_t* flags) const;

    CSizePos m_geometry;
    POINT m_lastPoint{0, 0};
};
