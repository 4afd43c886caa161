// Size and placement arithmetic of video, picture and title objects: the
// pixel size of an object's source, its visible (cropped, quarter-turned)
// part, aspect corrections, the fit of a source into the output frame, the
// size and position effects, and the writers that store those effect
// values back from a wanted rectangle. Rectangles are left, top, right,
// bottom (right and bottom exclusive), y downwards in output pixels.
#pragma once

#include "core/DoubleRects.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// The 16-bit effect value encodings.
double EffectValueToFactor(int32_t value); // (v + 32768) / 32768, never below 0
double EffectValueToOffset(int32_t value); // v / 32767
int32_t EffectValueToPoint(double factor); // round(f x 32768) - 32768
inline int32_t CropValueToPixel(int32_t value) { return value + 32768; }

// Picture flags of an object (ple_PictureFlags).
constexpr uint32_t PICTURE_ROTATION_MASK = 0x3;       // quarter turns clockwise
constexpr uint32_t PICTURE_CROP_FROM_EFFECT = 0x1000; // caller's bit: the crop effect is the crop source
constexpr uint32_t PICTURE_KEEP_LEFT = 0x10;          // still picture: not centred horizontally
constexpr uint32_t PICTURE_KEEP_TOP = 0x20;           // still picture: not centred vertically
// Keep-aspect bit and fill switch of the object's flag word (ple_Flags):
// a kept aspect fills the placement (cropping) instead of fitting into it
// when the switch is on and the visible picture is landscape.
constexpr uint32_t PLE_KEEP_ASPECT = 0x80000000u, PLE_FILL_MODE = 0x40000000u;

inline int RotationCode(uint32_t flags) { return static_cast<int>(flags & PICTURE_ROTATION_MASK); }
inline bool IsQuarterTurnSideways(uint32_t flags) { return (flags & 1) != 0; }

// The size/position state of an object at a position.
constexpr uint32_t SIZEPOS_X_ANIMATED = 0x1;
constexpr uint32_t SIZEPOS_Y_ANIMATED = 0x2;
constexpr uint32_t SIZEPOS_WIDTH_ANIMATED = 0x4;
constexpr uint32_t SIZEPOS_HEIGHT_ANIMATED = 0x8;
constexpr uint32_t SIZEPOS_OLD_CALCULATION = 0x10;
struct SizePosValues {
    double x = 0.0, y = 0.0; // units of the placement size; y upwards
    double width = 1.0, height = 1.0, zoom = 1.0;
    uint32_t flags = 0;
};
// Caller flag: read with the old conversion.
constexpr uint32_t SIZEPOS_READ_OLD = 0x4;
SizePosValues GetSizePosValues(PlayListEntry* object, int32_t position, uint32_t callerFlags);
// Where a w x h source lands in a reference rectangle under the state.
DoubleRect PlaceBySizePos(const SizePosValues& values, const DoubleRect& reference, double w, double h, bool rounded,
                          uint32_t veFlags);

// Settings of section "Video Settings" the geometry reads.
struct VideoGeometrySettings {
    uint32_t veFlags = 0x10000007; // VEFlags; bit 0x1: sub-pixel placement of animated objects
    int32_t stretchThreshold = 0;  // VideoRenderStretchThreshold
    int32_t realtimePrecision = 0; // Realtime Precision
};
VideoGeometrySettings& GetVideoGeometrySettings();

// Sizes.
SIZE GetProjectVideoSize(const ProjektInfo* project);
bool CacheObjectFrameSize(PlayListEntry* object);
SIZE GetSourceVideoSize(PlayListEntry* object);
// Takes the arrangement's picture size into the object's size settings: the
// monitor size a title's record keeps.
void CopyObjectPictureSize(PlayListEntry* object, const ProjektInfo* project);
SIZE GetOriginalVideoSize(PlayListEntry* object);
SIZE GetObjectMaxSourceSize(PlayListEntry* object, ProjektInfo* arrangement, SIZE output);

// Aspect helpers.
double GetAspectCorrectionFactor(SIZE size, double aspect);
SIZE CorrectSizeForAspect(SIZE size, double aspect);
double AspectForRotation(double aspect, uint32_t flags);
SIZE SwapSizeForRotation(SIZE size, uint32_t flags);
double GetObjectAspectRatio(const PlayListEntry* object);
// The aspect of the object's source: 0 when it changed, 1 when it was the
// same already, -1 for no source or a ratio that is not positive.
int SetObjectAspectRatio(PlayListEntry* object, double aspect);
double CorrectAspectForObject(PlayListEntry* object, SIZE size);
double GetScaledObjectAspect(PlayListEntry* object);
bool IsAspectOfSize(int32_t width, int32_t height, double aspect);
bool DoAspectRangesOverlap(SIZE a, SIZE b);

// Fit flags: 0 fit inside, 1 fill, 2 full width, 3 full height; 0x10 left,
// 0x20 right, 0x40 top, 0x80 bottom (else centred).
constexpr uint32_t FIT_INSIDE = 0, FIT_FILL = 1, FIT_FULL_WIDTH = 2, FIT_FULL_HEIGHT = 3;
RECT FitRectToAspect(const RECT& rect, double aspect, uint32_t flags);
DoubleRect FitRectToAspect(const DoubleRect& rect, double aspect, uint32_t flags);
RECT RotateRect90(const RECT& rect, SIZE frame, uint32_t flags);
void RotateQuadCornerOrder(POINT corners[4], uint32_t flags);
// A rectangle inside a frame size, with a second size beside it (0 wide:
// none) and a last field that a turn makes stale.
struct FrameRectRecord {
    RECT rect;
    SIZE frame;
    SIZE second;
    int32_t last;
};
// Turns the record by the rotation code: the rectangle in its frame, and
// for sideways turns both sizes exchanged; the last field is cleared.
void RotateFrameRectRecord(FrameRectRecord* record, uint32_t flags);
DoubleRect RotateRectQuarterTurnsWithAspect(const DoubleRect& rect, uint32_t flags, double factor);

// Visible source: mode bits 0-1 apply the rotation, 0x1000 moves a cropped
// rectangle to the origin.
constexpr uint32_t VISIBLE_ROTATE = 0x3;
constexpr uint32_t VISIBLE_TO_ORIGIN = 0x1000;
RECT ComputeObjectVisibleRect(uint32_t flags, PlayListEntry* object, SIZE source, uint32_t mode, SIZE target,
                              uint32_t curveFlag);
RECT GetObjectDestRect(PlayListEntry* object, uint32_t mode, SIZE target, uint32_t curveFlag);
RECT GetObjectCropArea(PlayListEntry* object);
RECT ComputeObjectPlacement(PlayListEntry* object, const ProjektInfo* arrangement, SIZE output, uint32_t curveFlag);
// The safe area of an arrangement's margins (pi_VideoDefaults: left, top,
// right, bottom, in half percent) applied to a rectangle.
RECT ApplySafeArea(const RECT& rect, const int32_t margins[4]);
// The part of a rectangle a television shows: the safe area while the
// arrangement's anti-cropping is on, else the rectangle.
RECT GetAntiCroppingArea(const RECT& rect, const ProjektInfo* arrangement);
double GetSafeAreaCentre(int32_t id, const ProjektInfo* arrangement);
double GetSafeAreaScale(int32_t id, const ProjektInfo* arrangement);

// Source rectangle flags: 0x1 rotated or 3D corners, 0x2 no size/position state.
constexpr uint32_t SOURCE_RECT_TURNED = 0x1;
constexpr uint32_t SOURCE_RECT_NO_SIZEPOS = 0x2;
constexpr uint32_t SOURCE_RECT_UNROUNDED = 0x100;
// Change flags: 0x2 size animated, 0x4 x, 0x8 y.
constexpr uint32_t CHANGE_SIZE = 0x2, CHANGE_X = 0x4, CHANGE_Y = 0x8, CHANGE_MASK = 0x3e;
DoubleRect FitObjectIntoPlacement(PlayListEntry* object, double aspect, const DoubleRect& placement, double factor);
bool GetObjectSourceRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                         double outputAspect, double* x, double* y, double* w, double* h, uint32_t* changeFlags,
                         uint32_t flags, uint32_t curveFlag);
DoubleRect GetObjectDestQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                             double outputAspect, uint32_t flags, uint32_t curveFlag, uint32_t* changeFlags = nullptr);
// The same for a project's output size and aspect; false without project.
bool GetObjectSourceRectForProject(PlayListEntry* object, const ProjektInfo* arrangement, const ProjektInfo* project,
                                   int32_t position, double* x, double* y, double* w, double* h);
RECT GetObjectSourceRectInt(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                            double outputAspect, uint32_t flags, uint32_t curveFlag);
// The selectors of SetupTransformRect (core/DoubleRects.h): the smallest
// pixel rectangle that covers the exact one, the largest inside it, the
// nearest pixels.
constexpr double TRANSFORM_ENCLOSE = 1.0, TRANSFORM_INSIDE = 0.0, TRANSFORM_NEAREST = 0.5;

// Writers.
void SetObjectCropRect(PlayListEntry* object, const RECT& rect);
void FitObjectCropToAspect(PlayListEntry* object, double frameAspect);
void SetObjectSizePosFromScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                               double outputAspect, double left, double top, double width, double height);
// The width or height value alone that gives the object that size in
// output pixels. Objects with old-style size curves take the old rule.
void SetObjectWidthForScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                            double outputAspect, double width);
void SetObjectHeightForScale(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                             double outputAspect, double height);
// The x or y value alone that puts the object's left or top edge there.
void SetObjectXForLeft(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                       double outputAspect, double left);
void SetObjectYForTop(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                      double outputAspect, double top);
// The x and y curve points alone, at the position, that put the object's
// left and top edges there; its size curves are left as they are.
void SetObjectPositionPointsFromRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                     SIZE output, double outputAspect, double left, double top);
// As SetObjectSizePosFromScale, with curve points at the position.
void SetObjectSizePosFromRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                              double outputAspect, const DoubleRect& rect);
void SetObjectSizePosFromProjectScale(PlayListEntry* object, const ProjektInfo* arrangement, const ProjektInfo* project,
                                      int32_t position, double left, double top, double width, double height);
void ResetObjectSizePosEffects(PlayListEntry* object);
void SetObjectKeepAspect(PlayListEntry* object, bool on);

// The frame rate a wave project's video reader reports for its stream; 0
// without a reader or stream information.
double GetSourceFrameRate(ProjektInfo* waveProject);

// The model's old size and position interpretation (model/OldGeometry.h)
// and its conversion of old files build on this geometry: the placement,
// the source fitted into it, the current rectangle and the writers. The
// model's source frame rate comes from here too.
void InstallVideoGeometryServices();
void RemoveVideoGeometryServices();
