// Turns a quadrangle dragged in the preview monitor back into an object's
// size, position and 3D corner values. The handle that was dragged keeps
// the opposite corner or edge in place; the drag can keep the picture
// rectangular or at an aspect ratio, respects the object's Z rotation and
// never lets a side pass the opposite one.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"
#include "video/Quadrangles.h"

#include <cstdint>

// Drag flags: the handle in the low four bits (0 none, 1..4 the corners
// left-top, right-top, right-bottom, left-bottom, 5..8 the edges left, top,
// right, bottom, 9 a move), then:
constexpr uint32_t DRAG_HANDLE_MASK = 0xF;
constexpr uint32_t DRAG_MOVE = 9;
constexpr uint32_t DRAG_RECTANGULAR = 0x10;
constexpr uint32_t DRAG_KEEP_ASPECT = 0x20;

// The FitRectToAspect flags that keep the handle's opposite side in place.
uint32_t FitFlagsForHandle(uint32_t handle);

HRESULT SetObjectGeometryFromQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                                  double outputAspect, const Quad& wanted, double wantedAspect, uint32_t flags);
HRESULT SetObjectGeometryPointsFromQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                        SIZE output, double outputAspect, const Quad& wanted, double wantedAspect,
                                        uint32_t flags);
// For objects turned about X or Y; E_FAIL (object unchanged) when the
// projection cannot be inverted.
HRESULT SetObjectGeometryFrom3DDrag(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                                    SIZE output, double outputAspect, const Quad& wanted, double wantedAspect,
                                    uint32_t flags);
void ResetObjectGeometry(PlayListEntry* object);

Quad NormalizeDraggedQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position, SIZE output,
                          double outputAspect, const Quad& wanted, double wantedAspect, uint32_t flags);
Quad ConstrainDraggedQuad(const Quad& quad, uint32_t flags);
Quad KeepAspectOnDrag(const Quad& quad, double aspect, uint32_t flags);
CornerOffsets GetQuadInsets(const Quad& quad, const DoubleRect& rect);
void SetCornerOffsetsFromQuad(PlayListEntry* object, const ProjektInfo* arrangement, int32_t position,
                              const DoubleRect& rect, const Quad& quad);
void SetCornerOffsetPointsFromQuad(PlayListEntry* object, int32_t position, const Quad& quad, const DoubleRect& rect);

double MapLinear(double x, double from0, double from1, double to0, double to1);
RECT MapRectBetweenRects(const RECT& rect, const RECT& from, const RECT& to);
