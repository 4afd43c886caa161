// Walking and hitting the points of one curve, as the key-frame rows of the
// effect pages do: points in list (position) order, positions converted
// between source samples and the curve's stored units.
#pragma once

#include "model/Curves.h"

#include <functional>

RubberPoint* FirstCurvePoint(const RubberCurve* curve);
RubberPoint* LastCurvePoint(const RubberCurve* curve);
RubberPoint* NextCurvePoint(const RubberPoint* point);
RubberPoint* PrevCurvePoint(const RubberPoint* point);
RubberPoint* FirstSelectedCurvePoint(const RubberCurve* curve);
RubberPoint* NextSelectedCurvePoint(const RubberPoint* point);
void DeselectCurvePoints(RubberCurve* curve);

// Source samples of the object to stored curve units and back (the object's
// time factor scales them).
int32_t SourcePosToCurvePos(PlayListEntry* object, int32_t source);
int32_t CurvePosToSourcePos(PlayListEntry* object, int32_t stored);

// The point whose source position lies within first..last and whose pixel
// (pixelOf of its source position) is nearest to x, accepted when that
// distance rounded up is at most tolerance pixels; null otherwise.
RubberPoint* HitTestCurvePoint(PlayListEntry* object, const RubberCurve* curve, int32_t first, int32_t last,
                               const std::function<double(int32_t)>& pixelOf, int32_t x, int32_t tolerance);
