// The geometry of one object as the geometry pages see it: what the user
// draws in a preview monitor (monitor coordinates), where the object lands
// in the output frame (output pixels) and the part of its own picture that
// is shown (source pixels), and the writers that store a destination
// rectangle, a quadrangle or a segment into the object's size, position,
// crop and corner effects, as static values or key frames. Every writer
// reads back what the model produced, so the record never drifts from the
// object's real values by rounding.
#pragma once

#include "model/RubberKeyEditor.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"

#include <cstdint>
#include <memory>

// Unit codes of the rectangle and quadrangle operations.
constexpr int SIZEPOS_PIXELS = 0;  // output pixels (segments: source pixels)
constexpr int SIZEPOS_PERCENT = 1; // the same frame on 0..100, whole per cent
constexpr int SIZEPOS_MONITOR = 2; // client coordinates of the preview window

// Flags of the record.
constexpr uint32_t SIZEPOS_DISPLAY_SIZE = 0x1; // the output is the arrangement's display size
constexpr uint32_t SIZEPOS_SOURCE_VIEW = 0x2;  // the monitor shows the whole source picture

// Handles of a dragged rectangle: corners 0..3 (top-left clockwise), edges
// 4..7 (top, right, bottom, left), 8 the whole rectangle.
constexpr int HANDLE_NONE = -1, HANDLE_TOP = 4, HANDLE_RIGHT = 5, HANDLE_BOTTOM = 6, HANDLE_LEFT = 7, HANDLE_MOVE = 8;
// The handle byte of a tracking report without a handle.
constexpr uint8_t TRACKER_NO_HANDLE = 255;

// A quadrangle of whole pixels, corners top-left, top-right, bottom-right,
// bottom-left.
struct IntQuad {
    POINT p[4];
};
bool operator==(const IntQuad& a, const IntQuad& b);

class CSizePos {
public:
    CSizePos() = default;
    ~CSizePos();
    CSizePos(const CSizePos&) = delete;
    CSizePos& operator=(const CSizePos&) = delete;

    PlayListEntry* Object = nullptr;
    ProjektInfo* Project = nullptr;
    SampleInfo* Track = nullptr;
    int32_t Position = -1;
    uint32_t Flags = 0;
    RECT PreviewRect{0, 0, 320, 240};
    RECT SrcRect{0, 0, 0, 0};
    RECT DstRect{0, 0, 0, 0};
    bool KeepAspect = true;
    double Aspect = 4.0 / 3.0;
    bool AspectDirty = true;

    // Binding and frames.
    void SetObject(PlayListEntry* object, ProjektInfo* arrangement, SampleInfo* track, int32_t position);
    SIZE GetOutputSize() const;
    SIZE GetProjectResolution() const;
    void SetPreviewRect(const RECT& client);
    RECT OutputToPreview(const RECT& rect) const;
    // The rectangle is relative to PreviewRect's top-left corner.
    RECT PreviewToOutput(const RECT& rect) const;
    static RECT OutputToPercent(const RECT& rect, SIZE size);
    static RECT PercentToOutput(const RECT& percent, SIZE size, const RECT& reference);

    // Destination rectangle.
    RECT GetDstRect() const;
    RECT GetDstRectInUnits(int positionUnit, int sizeUnit) const;
    RECT ComputeDstRect(const RECT& rect, int positionUnit, int sizeUnit, uint32_t anchorFlags);
    void SetDstRect(const RECT& rect, int positionUnit, int sizeUnit, uint32_t anchorFlags);
    void ApplyDstRect();
    void SetDstRectKeyframe(const RECT& rect);
    void SetDstRectKeyframeAt(const RECT& rect, int32_t position, int positionUnit, int sizeUnit, uint32_t anchorFlags,
                              uint32_t curveFlags);
    double GetAspect();

    // Destination quadrangle.
    Quad GetDstQuadExact() const;
    IntQuad GetDstQuadInUnits(int unit) const;
    IntQuad ConvertToDstQuad(const IntQuad& quad, int unit, const IntQuad& current) const;
    IntQuad ConvertFromDstQuad(int unit, const IntQuad& quad) const;
    Quad ComputeDstQuadExact(const IntQuad& quad, int unit, uint32_t* flags) const;
    void SetDstQuad(const IntQuad& quad, int unit, uint32_t flags);
    void ApplyDstQuad(const Quad& exact, uint32_t flags);
    void SetDstQuad3D(const IntQuad& quad, int32_t position, int unit, uint32_t flags, uint32_t curveFlags);
    void ApplyDstQuad3D(const Quad& exact, uint32_t flags);
    // The point is relative to PreviewRect's top-left corner for unit 2.
    PlayListEntry* GetObjectAtPoint(POINT point, int32_t position, int unit) const;

    // Segment.
    RECT GetSrcRectInUnits(int unit) const;
    RECT SrcRectToUnits(const RECT& rect, int unit) const;
    RECT SrcRectFromUnits(const RECT& rect, int unit) const;
    RECT SrcRectToPreview(const RECT& segment) const;
    RECT PreviewToSrcRect(const RECT& rect) const;
    RECT ComputeSrcRectFromPreview(const RECT& rect, double aspect, int handle, const RECT& bounds) const;
    void SetSrcRectFromPreview(const RECT& rect, double aspect, int handle, const RECT& bounds, uint32_t storeFlags);
    void SetSrcRectInUnits(const RECT& rect, double aspect, int unit, uint32_t storeFlags, uint32_t anchorFlags);
    // Store flags: 1 moves the destination with the segment's edges, 2
    // shifts the segment into the picture.
    void SetSrcRect(const RECT& rect, uint32_t storeFlags);
    RECT GetSrcRectForFullFrame(const RECT& dst) const;
    RECT GetFullSourceDstRect(const RECT& segment) const;
    void AdaptDstToSrcChange(const RECT& now, const RECT& old);
    void ClampRectToSource(RECT* rect) const;
    void FitSrcRectToSrcImage(RECT* rect, double aspect, int handle) const;

    // Handles and tracker.
    static int MapHandleForRotation(int handle, int code);
    uint32_t GetTrackerHandleCode(int handle, bool bare) const;
    void ApplyHandleDrag(RECT* rect, const RECT& old, int handle) const;
    static uint32_t GetHandleAlignFlags(const RECT& rect, const RECT& old, int handle);

    // Key frames of the twelve geometry curves, in arrangement positions.
    void RebuildKeyframes();
    void FreeKeyframes() { m_keyframes.reset(); }
    RubberKeyEditor* Keyframes() const { return m_keyframes.get(); }
    void SetKeyframeCurvesActive(bool on);
    int32_t GetKeyframeCount() const;
    int32_t GetNextKeyframe(int32_t position, uint32_t* flags = nullptr) const;
    int32_t GetPrevKeyframe(int32_t position, uint32_t* flags = nullptr) const;
    int32_t GetFirstKeyframe(uint32_t* flags = nullptr) const;
    int32_t GetLastKeyframe(uint32_t* flags = nullptr) const;
    void DeleteKeyframe(int32_t position);
    void DeleteAllKeyframes();
    void SetKeyframeCurveFlags(uint32_t bits);
    void ClearKeyframeCurveFlags(uint32_t bits);
    uint32_t GetKeyframeCurveFlags() const;
    void RetimeKeyframeCurves();
    void DeselectKeyframes();
    void SelectKeyframe(int32_t position);
    bool GetFirstSelectedKeyframe(int32_t* position) const;
    bool GetNextSelectedKeyframe(int32_t after, int32_t* position) const;
    bool MoveKeyframe(int32_t from, int32_t to);
    int32_t HitTestKeyframe(const TrackViewRect* view, int32_t x, uint32_t* flags = nullptr) const;

private:
    bool CanWrite() const;
    SIZE SourceSize() const;
    double OutputAspectFactor() const;
    RECT BasePlacement() const; // without the size and position effects
    void TakeDrawnDstRect(uint32_t flags);
    uint32_t Turns() const { return Object ? Object->ple_PictureFlags : 0; }
    uint32_t InverseTurns() const { return (4 - RotationCode(Turns())) % 4; }
    IntQuad OutputQuadToPreview(const IntQuad& quad) const;
    IntQuad PreviewQuadToOutput(const IntQuad& quad) const;

    std::unique_ptr<RubberKeyEditor> m_keyframes;
};

RECT ComputeObjectDstRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                          double aspect);
Quad ComputeObjectDstQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                          double aspect);
RECT MirrorObjectRect(const PlayListEntry* object, int32_t width, int32_t height, const RECT& rect);
Quad MirrorObjectQuad(const PlayListEntry* object, int32_t width, int32_t height, const Quad& quad);
// The four edge vectors: two quadrangles with equal vectors differ by a shift.
IntQuad GetQuadEdgeVectors(const IntQuad& quad);
const int32_t* GetSizePosKeyframeEffectIds();
constexpr int32_t SIZEPOS_KEYFRAME_CURVES = 12;
