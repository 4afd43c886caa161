// What the marker strip of the effect pages spans and shows. A range object
// is the time range of one object and the arrangement's play cursor; a
// marker row enumerates its markers (key frames or range ends) and answers
// the mouse. Positions are samples; markers use source positions (inside
// the object's material): source = arrangement time + ple_StartSample -
// ple_StartZeit.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// Marker kinds.
constexpr int32_t TL_MARKER_KEYFRAME = 1;
constexpr int32_t TL_MARKER_RANGE_START = 2;
constexpr int32_t TL_MARKER_RANGE_END = 4;

struct TLMarker {
    int32_t position = -1; // -1: no marker
    int32_t kind = TL_MARKER_KEYFRAME;
    bool selected = false;
    int32_t value = 0; // the curve value of a key frame
    int32_t flags = 0; // the curve point's flag word
};

// A row's drawing area and the positions at its edges, laid out as the
// first fields of a view record so that the views' conversions apply.
struct TLView {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t valueAtTop = 0x7FFF;
    int32_t valueAtBottom = -32768;
    int32_t start = 0;
    int32_t end = 0;
};

// Positions up to start give x, after end x + width, between them rounded
// to the nearest pixel.
int32_t TLPositionToPixel(const TLView& view, int32_t position);
// Truncated, never below 0; 0 for a view without width.
int32_t TLPixelToPosition(const TLView& view, int32_t pixel);

// The object's end as the arrangement shows it: ple_EndZeit - ple_EndOffset,
// or the start of the successor it is cross-faded into; -1 for no object.
int32_t GetObjectEndPos(PlayListEntry* object);

class IRangeObject {
public:
    virtual ~IRangeObject() = default;
    virtual int32_t GetSourceStart() = 0;
    virtual int32_t GetSourceEnd() = 0;
    virtual int32_t GetVisibleSourceStart() = 0;
    virtual int32_t GetVisibleSourceEnd() = 0;
    virtual int32_t GetStart() = 0;
    virtual int32_t GetEnd() = 0;
    virtual int32_t SourceToTime(int32_t position) = 0;
    virtual int32_t TimeToSource(int32_t position) = 0;
    // redrawVideo false keeps the monitor's frame as it is; the two further
    // arguments are unused (callers pass 0).
    virtual void SetCursor(int32_t position, bool redrawVideo, int32_t unused1 = 0, int32_t unused2 = 0) = 0;
    virtual int32_t GetCursor() = 0;
    virtual void ShowVideoAtCursor() = 0;
    virtual ProjektInfo* GetProject() = 0;
};

// The range of one object of an arrangement; it owns neither.
class PLERangeObject : public IRangeObject {
public:
    PLERangeObject(PlayListEntry* object, ProjektInfo* project);

    int32_t GetSourceStart() override;
    int32_t GetSourceEnd() override;
    int32_t GetVisibleSourceStart() override;
    int32_t GetVisibleSourceEnd() override;
    int32_t GetStart() override;
    int32_t GetEnd() override;
    int32_t SourceToTime(int32_t position) override;
    int32_t TimeToSource(int32_t position) override;
    void SetCursor(int32_t position, bool redrawVideo, int32_t unused1 = 0, int32_t unused2 = 0) override;
    int32_t GetCursor() override;
    void ShowVideoAtCursor() override;
    ProjektInfo* GetProject() override { return m_project; }

    PlayListEntry* GetObject() const { return m_object; }
    SampleInfo* GetTrack() const { return m_track; }

private:
    bool HasObject() const { return m_object && m_project; }
    // One video frame of the arrangement in samples, truncated.
    int32_t OneFrame() const;

    PlayListEntry* m_object;
    SampleInfo* m_track;
    ProjektInfo* m_project;
};

class ITimeLineMarkerData {
public:
    virtual ~ITimeLineMarkerData() = default;

    virtual void SetRangeObject(IRangeObject* range) { m_range = range; }
    virtual void Refresh() = 0;
    virtual bool GetFirstMarker(TLMarker& marker) = 0;
    virtual bool GetLastMarker(TLMarker& marker) = 0;
    virtual bool GetNextMarker(TLMarker& marker) = 0;
    virtual bool OnButtonDown(TLMarker& marker, POINT point, const TLView& row) = 0;
    virtual bool OnButtonUp(TLMarker& marker, POINT point, const TLView& row) = 0;
    virtual bool OnDrag(TLMarker& marker, POINT point, const TLView& row) = 0;
    virtual bool OnDoubleClick(TLMarker& marker, POINT point, const TLView& row) = 0;
    virtual bool DeleteMarker(TLMarker& marker) = 0;
    virtual bool SelectNextMarker(TLMarker& marker, int32_t position) = 0;
    virtual bool SelectPrevMarker(TLMarker& marker, int32_t position) = 0;
    virtual void DeselectAll() = 0;
    virtual bool SelectFirstMarker(TLMarker& marker) = 0;
    virtual bool SelectLastMarker(TLMarker& marker) = 0;
    virtual bool SelectMarker(TLMarker& marker) = 0;
    virtual void UpdateCursorShape(POINT point, const TLView& row) = 0;
    virtual bool HitTest(TLMarker& marker, POINT point, const TLView& row) = 0;

    // A row is laid out, painted and hit only while its markers are shown.
    virtual void SetMarkersShown(bool on) { m_markersShown = on; }
    virtual bool AreMarkersShown() { return m_markersShown; }
    virtual void SetGroupA(bool on) { m_groupA = on; }
    virtual bool IsGroupA() { return m_groupA; }
    virtual void SetGroupB(bool on) { m_groupB = on; }
    virtual bool IsGroupB() { return m_groupB; }
    // Answers the previous/next commands while nothing is selected.
    virtual void SetNavigable(bool on) { m_navigable = on; }
    virtual bool IsNavigable() { return m_navigable; }
    virtual bool HasRange() { return true; }
    virtual bool IsExtraRowA() { return false; }
    virtual bool IsExtraRowB() { return false; }

protected:
    IRangeObject* m_range = nullptr;

private:
    bool m_markersShown = true;
    bool m_groupA = false;
    bool m_groupB = false;
    bool m_navigable = false;
};

// A row that belongs to one object: it knows object and arrangement only
// while its range object spans an object.
class PLEBasedTLMarkerData : public ITimeLineMarkerData {
public:
    void SetRangeObject(IRangeObject* range) override;

protected:
    PlayListEntry* m_object = nullptr;
    ProjektInfo* m_project = nullptr;
};
