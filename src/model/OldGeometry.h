// The old interpretation of an object's size and position effects (x 6,
// y 7, zoom 8, width 9, height 10), kept for objects whose size or position
// curves still carry the old-representation flag, and used to convert them.
#pragma once

#include "model/Curves.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

constexpr uint32_t RUBBER_OLD_REPRESENTATION = 0x10;
constexpr uint32_t RUBBER_SPLINE = 0x4;

// Static size value (-26215 is the neutral 1) and its factor.
double SizeValueToFactor(int32_t value);
int32_t SizeFactorToValue(double factor);
// Size curve value (0 is the neutral 1) and its zoom factor.
double CurveValueToZoomFactor(int32_t value);
int32_t ZoomFactorToCurveValue(double factor);

// One of the curves 9, 10, 8, 82, 83, 84 with the old-representation or
// the spline flag.
bool HasOldSizePosCurve(PlayListEntry* object);
bool HasSplineSizePosCurve(PlayListEntry* object);

double GetOldSizeFactor(const PlayListEntry* object, int32_t id);
// The static factor times the curve's zoom at the position; curveActive
// tells whether a curve took part.
double GetOldSizeFactorAt(PlayListEntry* object, int32_t position, int32_t id, bool* curveActive = nullptr);
// 0 fully outside left or below, 1 fully outside right or above, 0.5 centred.
double GetOldPositionFractionAt(PlayListEntry* object, int32_t position, int32_t id, bool* curveActive = nullptr);
// The static value moved so that the position effect gives the fraction.
void SetOldPositionFraction(PlayListEntry* object, int32_t position, int32_t id, double fraction);

// The object's rectangle in a placement of Wp x Hp pixels from a base
// rectangle, under the old interpretation.
DoubleRect ComputeOldDestRect(PlayListEntry* object, int32_t position, const RECT& placement, const RECT& base);

// Between two keys at p0 and p1: sizes change geometrically (a size below
// 1/16 counts as 1/16, both below it linearly); positions follow the size,
// or time when the sizes are equal.
double InterpolateSize(double p, double p0, double s0, double p1, double s1);
double InterpolatePosition(double p, double s, double p0, double s0, double y0, double p1, double s1, double y1);

// The object's rectangle in an output of the frame size under the old
// interpretation: its source fitted into its placement (the video engine's
// geometry), sized and placed by the old values. Exact, or as shown: edges
// and size rounded to whole pixels.
DoubleRect GetOldDestRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                          double aspect, bool exact);

// Static values set so that the object gets a wanted width, height, left or
// top edge; each answers what it reached.
double FitOldWidth(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame, double aspect,
                   double width);
double FitOldHeight(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame, double aspect,
                    double height);
double PlaceOldX(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame, double aspect,
                 double left);
double PlaceOldY(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame, double aspect,
                 double top);
// Width, height, left and top in that order; nothing for an empty frame or
// an empty rectangle.
void SetOldDestRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame, double aspect,
                    double left, double top, double width, double height);
// The same in the project's frame size and aspect.
void SetOldDestRectInProject(PlayListEntry* object, const ProjektInfo* project, int32_t position, double left,
                             double top, double width, double height);

// The curve variants: they write a curve point at the arrangement position.
void SetOldPositionCurvePoint(PlayListEntry* object, int32_t position, int32_t id, double fraction);
double PlaceOldXByCurve(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                        double aspect, double left);
double PlaceOldYByCurve(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                        double aspect, double top);
bool ScaleZoomCurvePoint(int32_t id, PlayListEntry* object, int32_t position, double factor);
double FitOldWidthByCurve(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                          double aspect, double width);
double FitOldHeightByCurve(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                           double aspect, double height);

// The nearest key of the size and position curves at or before (after) the
// arrangement position, and its position: else the object's start (end)
// when the position lies inside, else -1.
RubberPoint* FindSizePosKeyBefore(PlayListEntry* object, int32_t position);
RubberPoint* FindSizePosKeyAfter(PlayListEntry* object, int32_t position);
int32_t GetSizePosKeyPosBefore(PlayListEntry* object, int32_t position);
int32_t GetSizePosKeyPosAfter(PlayListEntry* object, int32_t position);

// Between the keys around the position: sizes geometric, positions along
// the size. Zeros (and a trace) outside the object.
DoubleRect InterpolateDblDestRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                                  double aspect);
// The spline path for objects with a spline size or position curve, else
// InterpolateDblDestRect.
DoubleRect GetOldInterpolatedRect(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE frame,
                                  double aspect);
