// Rubber bands: envelope curves that drive one per-object effect over the
// length of an object. An object owns a list of curves (ple_RubberList, at
// most one per effect id); a curve holds points sorted by position. Point
// positions are stored in the object's source samples scaled by its time
// factor F (flag 0x200): local L = P - Z + S, stored = L * F (truncated);
// back: L = stored / F. Values between points are linear or, with curve
// flag 0x4, a natural cubic spline through all points.
#pragma once

#include "audio/MixHooks.h"
#include "model/EffectTable.h"
#include "model/records/ModelRecords.h"

// Curve flags (rb_Flags).
constexpr uint32_t RBF_REL_SOURCE_LENGTH = 0x1;
constexpr uint32_t RBF_REL_STYLE_LENGTH = 0x2;
constexpr uint32_t RBF_SPLINE = 0x4;
constexpr uint32_t RBF_SIZE_POSITION = 0x10;
constexpr uint32_t RBF_SHOWN = 0x20;
constexpr uint32_t RBF_EDITED = 0x40;

// Point flags (rp_Flags).
constexpr uint32_t RPF_SELECTED = 0x1;
constexpr uint32_t RPF_DRAWN_SELECTED = 0x2; // the selection as last drawn
constexpr uint32_t RPF_MARK_4 = 0x4;
constexpr uint32_t RPF_DRAWN_4 = 0x8; // mark 0x4 as last drawn

// StretchRubberCurves modes.
constexpr int STRETCH_SOURCE_LENGTH = 2;
constexpr int STRETCH_STYLE_LENGTH = 8;

struct RubberPoint : ListNode {
    int32_t rp_Position; // stored units
    int32_t rp_Value;
    uint32_t rp_Flags;
    double rp_RelPosition; // 0.0 object start .. 1.0 object end; -1.0 unknown
};

struct RubberCurve : ListNode {
    ListHeader rb_Points;
    int32_t rb_PointCount;
    int32_t rb_EffectId; // -1 for a collection of key positions
    int32_t rb_Minimum;
    int32_t rb_Maximum;
    uint32_t rb_Flags;
};

// Point records (from the common record pool) and their release.
RubberPoint* CreateRubberPointEntry(const char* file, long line);
void FreeRubberPointEntry(RubberPoint* point);
void FreeRubberPoints(RubberCurve* curve);

// Walking the points of a curve (null past either end or without curve).
RubberPoint* FirstPoint(const RubberCurve* curve);
RubberPoint* NextPoint(const RubberPoint* point);
RubberPoint* PrevPoint(const RubberPoint* point);
RubberPoint* LastPoint(const RubberCurve* curve);

// Position spaces.
double GetCurveTimeFactor(PlayListEntry* object);
int32_t LocalToStored(int32_t local, double factor);
int32_t StoredToLocal(int32_t stored, double factor);
int32_t GetArrangementPosFromLocal(const PlayListEntry* object, int32_t local);
int32_t GetPointArrangementPos(const PlayListEntry* object, const RubberPoint* point, double factor);
int32_t ArrangementToStored(const PlayListEntry* object, int32_t position, double factor);

// Curve records and lists.
RubberCurve* AllocRubberCurve(int32_t id);
RubberCurve* FindCurveInList(ListHeader* list, int32_t* count, int32_t id);
RubberCurve* FindOrAddCurveInList(ListHeader* list, int32_t* count, int32_t id, bool create);
void AddCurveReplacing(ListHeader* list, int32_t* count, RubberCurve* curve);
void DeleteCurveById(ListHeader* list, int32_t* count, int32_t id);
void FreeRubberCurve(RubberCurve** holder);
void FreeCurveList(ListHeader* list, int32_t* count);
bool CopyCurveContent(RubberCurve* destination, const RubberCurve* source);
bool ReplaceRubberCurve(ListHeader* list, int32_t* count, const RubberCurve* source);
bool CopyCurveById(ListHeader* list, int32_t* count, ListHeader* sourceList, int32_t* sourceCount, int32_t id);
bool CopyCurveList(ListHeader* list, int32_t* count, ListHeader* sourceList, int32_t* sourceCount);

// Curves of an object.
RubberCurve* GetRubberCurve(PlayListEntry* object, int32_t id, bool create);
RubberCurve* GetRubberCurveFor(PlayListEntry* object, int32_t id, const GUID* pluginClass, const GUID* parameter,
                               bool create);
RubberCurve* AppendNewCurveToObject(PlayListEntry* object, int32_t id);
void AddCurveToObjectReplacing(PlayListEntry* object, RubberCurve* curve);
void RubberDeleteCurve(PlayListEntry* object, int32_t id);
void FreeAllRubberCurves(PlayListEntry* object);
void DeleteInactiveCurves(PlayListEntry* object);
void RemoveAllRubberCurves(PlayListEntry* object);
bool CopyRubberCurves(PlayListEntry* destination, PlayListEntry* source, bool onlyActive);
RubberCurve* FindCurveWithFlags(PlayListEntry* object, uint32_t mask);
RubberCurve* GetEditedCurve(PlayListEntry* object);
// The object's current dynamic effect: the id of its edited curve; -1 for none.
int32_t GetCurrentRubberId(PlayListEntry* object);
// The curve of the id (made when missing) is shown in the arranger and
// becomes the object's one edited curve; the others stay shown as they are.
void ShowCurveForEditing(PlayListEntry* object, int32_t id);

// Curve commands on the selected objects of an arrangement.
// The selected points of each selected object's edited curve are removed
// (the objects are redrawn); true when a point went.
bool DeleteSelectedCurvePoints(ProjektInfo* project);
// The curve of the id is switched on for every selected audio or MIDI
// object that has it off and shown there for editing; the objects are
// redrawn, and when any was touched an undo copy is taken and the project
// marked changed. True then.
bool ShowCurveOnSelectedAudioObjects(ProjektInfo* project, int32_t id);
// Removes the points whose local position lies in [lo, hi) when a < b,
// else in (lo, hi], from the curve of the id (made when missing).
void DeleteCurvePointsInRange(PlayListEntry* object, int32_t id, int32_t a, int32_t b);

// On and off (ple_RubberActive).
bool RubberIsActive(const PlayListEntry* object, int32_t id, uint32_t options, const GUID* pluginClass = nullptr,
                    const GUID* parameter = nullptr);
void RubberSetActive(PlayListEntry* object, int32_t id, const GUID* pluginClass = nullptr,
                     const GUID* parameter = nullptr);
void RubberSetPassive(PlayListEntry* object, int32_t id, const GUID* pluginClass = nullptr,
                      const GUID* parameter = nullptr);
bool RubberIsAtDefault(PlayListEntry* object, int32_t id, uint32_t options, const GUID* pluginClass = nullptr,
                       const GUID* parameter = nullptr);
bool RubberHasNonDefaultPoint(PlayListEntry* object, int32_t id);

// Points.
RubberPoint* InsertCurvePoint(RubberCurve* curve, int32_t position, int32_t value, uint32_t flags, double relPosition);
RubberPoint* AppendCurvePoint(RubberCurve* curve, int32_t position, int32_t value, uint32_t flags, double relPosition);
RubberPoint* AddCurvePoint(PlayListEntry* object, RubberCurve* curve, int32_t position, int32_t value, uint32_t flags,
                           double relPosition, bool convert);
RubberPoint* AddCurvePointById(PlayListEntry* object, int32_t id, int32_t position, int32_t value, uint32_t flags,
                               double relPosition, bool convert);
void SetPointPositionAndValue(PlayListEntry* object, RubberCurve* curve, RubberPoint* point, int32_t position,
                              int32_t value);
bool UpdatePointRelPosition(RubberPoint* point, const PlayListEntry* object, double factor);
RubberPoint* FindNearestPoint(RubberCurve* curve, int32_t position);
RubberPoint* FindOrCreatePointNear(RubberCurve* curve, int32_t position, bool create);
RubberPoint* FindPointAtArrangementPos(PlayListEntry* object, RubberCurve* curve, int32_t position, bool create);
RubberPoint* FindNextPointAfter(RubberCurve* curve, int32_t position);
RubberPoint* FindPrevPointBefore(RubberCurve* curve, int32_t position);
RubberPoint* NextPointOrLast(RubberCurve* curve, int32_t position);
RubberPoint* PrevPointOrFirst(RubberCurve* curve, int32_t position);
RubberPoint* FindPointAtOrBefore(RubberCurve* curve, int32_t position);
RubberPoint* FirstSelectedPoint(RubberCurve* curve);
void ClearPointSelection(RubberCurve* curve);
void InvertCurveValues(PlayListEntry* object, int32_t id);
void NudgePointValue(PlayListEntry* object, RubberPoint* point, int32_t delta);
void UpdateCurveValueRange(RubberCurve* curve);

// Values.
int32_t GetObjectCurveValueAt(PlayListEntry* object, int32_t position, int32_t id, const GUID* pluginClass = nullptr,
                              const GUID* parameter = nullptr);
int32_t EvaluateCurve(const PlayListEntry* object, const RubberCurve* curve, int32_t position, double factor);
int32_t EvaluateSplineCurve(const PlayListEntry* object, const RubberCurve* curve, int32_t position, double factor);
int32_t GetCurveStepValue(PlayListEntry* object, int32_t id, int32_t position);
int32_t GetCurveValueAtOrAfter(PlayListEntry* object, int32_t id, int32_t position);
bool RubberSetPointValue(PlayListEntry* object, int32_t id, int32_t position, int32_t value,
                         const GUID* pluginClass = nullptr, const GUID* parameter = nullptr);

// Natural cubic spline through n points (x ascending, distinct) evaluated at
// x inside segment [seg, seg + 1].
double EvaluateNaturalSpline(const double* xs, const double* ys, int n, int seg, double x);

// Remapping.
void StretchRubberCurves(PlayListEntry* object, int mode);
void ScaleCurvePositions(RubberCurve* curve, double factor);
void RemapCurveToRange(RubberCurve* curve, int32_t oldStart, int32_t oldEnd, double oldFactor, int32_t newStart,
                       int32_t newEnd, double newFactor);
void ShiftCurve(RubberCurve* curve, int32_t oldStart, double oldFactor, int32_t newStart, double newFactor);

// The points of the object's curve of a type for the mixer, in order, when
// its switch is on; a spline reaches it as a polyline. False: no such curve.
bool GetActiveCurvePoints(PlayListEntry* object, int32_t type, std::vector<MixCurvePoint>& points);

// Called by curve editing in the arranger, the curve key editor and the effect
// pages (the pages are not built yet).
void ClearCurveSelection(PlayListEntry* object, int32_t id);
void ClearEditedCurveSelection(PlayListEntry* object);
void ClearRubberCurveFlags(PlayListEntry* object, int32_t id, uint32_t bits);
RubberPoint* FindPointAtArrangementPosById(PlayListEntry* object, int32_t id, int32_t position, bool create);
RubberPoint* FindPointWithin(PlayListEntry* object, int32_t id, int32_t position, int32_t tolerance);
RubberPoint* FirstSelectedPointOfCurve(PlayListEntry* object, int32_t id);
uint32_t GetRubberCurveFlags(PlayListEntry* object, int32_t id);
RubberPoint* NextSelectedPoint(RubberCurve* curve, RubberPoint* point);
RubberCurve* RecreateRubberCurve(PlayListEntry* object, int32_t id);
void RemapCurveListToRange(ListHeader* list, int32_t* count, int32_t oldStart, int32_t oldEnd, double oldFactor,
                           int32_t newStart, int32_t newEnd, double newFactor);
void RemoveCurvePoint(RubberPoint* point, RubberCurve* curve);
void ResetPointValue(PlayListEntry* object, RubberCurve* curve, RubberPoint* point);
void RubberDeleteAndSetPassive(PlayListEntry* object, int32_t id);
void ScaleObjectCurvePositions(PlayListEntry* object, double factor);
void SetRubberCurveFlags(PlayListEntry* object, int32_t id, uint32_t bits);
void ShiftCurveList(ListHeader* list, int32_t* count, int32_t oldStart, double oldFactor, int32_t newStart,
                    double newFactor);
void UpdateCurveRelPositions(PlayListEntry* object, RubberCurve* curve);
