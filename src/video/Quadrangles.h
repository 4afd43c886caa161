// Quadrangles of an object's picture: its Z rotation turns it, the four 3D
// corner effects pull its corners and the X and Y rotations tilt it in
// space, seen in perspective. Corners run left-top, right-top,
// right-bottom, left-bottom in output pixels, y downwards. Also the small
// kit of rotations about a centre, bounds, containment tests and the
// conversions between degrees and stored rotation values.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <limits>

struct DPoint {
    double x, y;
};
struct Quad {
    DPoint p[4]; // left-top, right-top, right-bottom, left-bottom
};
// A centre coordinate that is not given.
constexpr double NO_CENTRE = std::numeric_limits<double>::max();

struct D3Point {
    double x, y, z;
};
class CDbl3DQuad {
public:
    D3Point p[4];
    static CDbl3DQuad FromQuad(const Quad& q);
    void Transform(const double m[9]);
    D3Point GetCenter() const;
    void RotateX(double angle, const D3Point& centre);
    void RotateY(double angle, const D3Point& centre);
    void RotateZ(double angle, const D3Point& centre);
    // Projection onto z = 0 from the view point; E_FAIL when it is not in front.
    HRESULT GetPerspectiveQuad(Quad* out, const D3Point& view) const;

private:
    void RotateAbout(const double m[9], const D3Point& centre);
};

constexpr int32_t ROTATION_Z_UNITS = 65536;  // RFX_ROTATION_Z per turn
constexpr int32_t ROTATION_XY_UNITS = 72000; // FX_ROTATION_X/Y per turn
double Pi();
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);
double NormalizeDegrees(double degrees);
double EffectValueToDegrees(int64_t value, int32_t units);
int32_t DegToEffectValue(double degrees, int32_t units);
int64_t CheckRotationValue(int64_t value, int32_t id);

int64_t GetObjectRotationValue(PlayListEntry* object, int32_t position, int32_t id);
double GetObjectRotationDegrees(PlayListEntry* object, int32_t position, int32_t id);
double GetObjectRotationRadians(PlayListEntry* object, int32_t position, int32_t id);
double GetObjectRotationDegreesNormalized(PlayListEntry* object, int32_t position, int32_t id);
double GetZRotationDegrees(PlayListEntry* object, int32_t position);
double GetZRotationRadians(PlayListEntry* object, int32_t position);
double GetStaticRotationDegrees(const PlayListEntry* object, int32_t id);
void SetObjectRotationDegrees(PlayListEntry* object, int32_t position, int32_t id, double degrees);
bool HasXYRotation(const PlayListEntry* object);
bool Has3DCorners(const PlayListEntry* object);

DPoint RotatePoint(DPoint point, double angle, DPoint centre);
Quad QuadOfRect(const DoubleRect& r);
// Stretches x by f when f > 1, y by 1 / f when f < 1 (square pixels of the
// displayed picture); undo reverses it.
void CorrectForAspect(Quad* q, double f, bool undo);
Quad RotateQuad(const Quad& q, double angle, DPoint centre = {NO_CENTRE, NO_CENTRE});
Quad RotateRectToQuad(const DoubleRect& r, double angle, DPoint centre = {NO_CENTRE, NO_CENTRE});
DoubleRect RotateRectQuarter(const DoubleRect& r, int code, DPoint centre = {NO_CENTRE, NO_CENTRE});
Quad RotateDestRectToQuad(const DoubleRect& r, double angle, SIZE frame, double aspect);
DoubleRect GetQuadBounds(const Quad& q);
RECT GetQuadBoundsInt(const Quad& q);
double GetQuadWidth(const Quad& q);
double GetQuadHeight(const Quad& q);
bool IsQuadDegenerate(const Quad& q);
bool IsPointInQuad(const Quad& q, DPoint point);
bool IsPointWithinQuadExtent(DPoint point, const Quad& q);
bool DoesQuadCoverRect(const Quad& q, const RECT& r);
double AngleOfVector(double dx, double dy);

// The four 3D corner offsets in pixels of a destination rectangle.
struct CornerOffsets {
    double left, top, right, bottom;
};
CornerOffsets GetCornerOffsets(PlayListEntry* object, int32_t position, const DoubleRect& rect);
CornerOffsets GetCornerCurveOffsets(PlayListEntry* object, int32_t position, const DoubleRect& rect);
void SetCornerOffsetValue(PlayListEntry* object, int32_t id, double offset, double extent);
void SetCornerOffsetPoint(PlayListEntry* object, int32_t position, int32_t id, double offset, double extent);
Quad GetObjectDestCorners(PlayListEntry* object, int32_t position, SIZE output, double outputAspect,
                          const DoubleRect& destination);
// The corners of the object's placed rectangle (all zero without object).
Quad GetObjectCornersAt(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                        double outputAspect, uint32_t flags);
