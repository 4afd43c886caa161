// The marker row of one effect curve: its points are the row's key frames,
// in source positions of the object. Every effect item owns one; it works
// only while its range object spans an object.
#pragma once

#include "effectpages/RangeObjects.h"
#include "platform/com/Com.h"

struct RubberCurve;
struct RubberPoint;

class CTimeLineKeyframesFX : public PLEBasedTLMarkerData {
public:
    // The GUIDs name a plug-in parameter's curve (null for a built-in
    // effect); the row keeps copies, as it may outlive its item.
    CTimeLineKeyframesFX(int32_t effectId, const GUID* pluginClass, const GUID* parameter);

    void Refresh() override {}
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

    int32_t GetEffectId() const { return m_effectId; }

private:
    RubberCurve* Curve() const;
    void FillMarker(TLMarker& marker, const RubberPoint* point) const;
    // Fills the marker from the point and selects it; false for no point.
    bool SelectPoint(TLMarker& marker, RubberPoint* point);
    RubberPoint* PointAt(int32_t source) const;
    RubberPoint* PointUnder(POINT point, const TLView& row) const;

    int32_t m_effectId;
    GUID m_pluginClass{};
    GUID m_parameter{};
    POINT m_lastPoint{0, 0};
};
