// Stretched and original positions of objects: every object keeps its four
// material positions twice, tied by its time factor as
// stretched = round(original / factor); these routines derive one set from the
// other, check the tie and change an object's tempo.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

struct OriginalRange {
    int32_t lo;
    int32_t hi;
};

bool IsUnitFactor(double factor);
int32_t StretchedFromOriginal(int32_t original, double factor);
OriginalRange OriginalRangeOfStretched(int32_t stretched, double factor);
bool IsOriginalConsistent(int32_t stretched, int32_t original, double factor);
int32_t PickOriginalForStretched(int32_t stretched, double factor, int32_t minimum, int32_t maximum, double frameRate,
                                 int32_t sampleRate, bool earliest);
int32_t ComputeOriginalPosition(int32_t stretched, double factor, int32_t minimum, int32_t maximum,
                                PlayListEntry* object, ProjektInfo* arrangement, bool earliest);
void GetOriginalBounds(PlayListEntry* object, double factor, int32_t* minimum, int32_t* maximum);
void RepairStretchConsistency(ProjektInfo* arrangement, PlayListEntry* object, double factor);
void ComputeOrigStartSample(ProjektInfo* arrangement, PlayListEntry* object, double factor);
void ComputeOrigEndSample(ProjektInfo* arrangement, PlayListEntry* object, double factor);
void ApplyTimeFactorToObject(ProjektInfo* arrangement, PlayListEntry* object, double factor, bool frameFlag);
void ApplyObjectTimeFactor(ProjektInfo* arrangement, PlayListEntry* object, bool frameFlag);
void ScaleObjectFades(PlayListEntry* object, double ratio);
// Divides a value by the factor the other flag reads: TIME_FACTOR_USER
// by the sample-rate adaption (material into project samples),
// TIME_FACTOR_RATE_ADAPTION by the user's tempo; no flag returns the value.
int32_t ConvertByObjectFactor(PlayListEntry* object, int32_t value, uint32_t flags);
int32_t GetConvertedOrigStart(PlayListEntry* object, uint32_t flags);
int32_t GetConvertedOrigEnd(PlayListEntry* object, uint32_t flags);
int32_t GetConvertedOrigLength(PlayListEntry* object, uint32_t flags);
bool CheckStretchConsistency(PlayListEntry* object, double factor, const char* file, long line, const char* text);
double GetObjectTempo(PlayListEntry* object);
// The object's time-stretch parameters set to the tempo factor (the effect
// layer's operation flags).
void SetTempoFactor(PlayListEntry* object, double factor, int operation);
HRESULT SetObjectTempo(PlayListEntry* object, double wantedTempo, ProjektInfo* arrangement, bool reapply);
bool MatchObjectTempoToProjekt(ProjektInfo* arrangement, PlayListEntry* object, bool reapply);
void SnapObjectTempoFactor(PlayListEntry* object, double factor);
double ComputeStretchFactorInLimits(double lowest, double highest, double currentTempo, double wantedTempo,
                                    double currentFactor);

// Called by the time-stretch of objects and arrangements (not built yet).
void ScaleProjektMarkersByFactor(ProjektInfo* project, double factor);
void ScaleTrackViewByFactor(ProjektInfo* project, double factor);
void SetObjectPairTimeFactor(PlayListEntry* first, PlayListEntry* second, double factor, ProjektInfo* arrangement);
