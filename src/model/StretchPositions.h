// Stretched and original positions of objects: every object keeps its four
// material positions twice, tied by its time factor f as
// stretched = round(original / f); these routines derive one set from the
// other, check the tie and change an object's tempo.
#pragma once

#include "model/records/ModelRecords.h"

struct OriginalRange {
    int32_t lo;
    int32_t hi;
};

bool IsUnitFactor(double f);
int32_t StretchedFromOriginal(int32_t original, double f);
OriginalRange OriginalRangeOfStretched(int32_t stretched, double f);
bool IsOriginalConsistent(int32_t stretched, int32_t original, double f);
int32_t PickOriginalForStretched(int32_t stretched, double f, int32_t minimum, int32_t maximum, double frameRate,
                                 int32_t sampleRate, bool earliest);
int32_t ComputeOriginalPosition(int32_t stretched, double f, int32_t minimum, int32_t maximum, PlayListEntry* o,
                                ProjektInfo* arrangement, bool earliest);
void GetOriginalBounds(PlayListEntry* o, double f, int32_t* minimum, int32_t* maximum);
void RepairStretchConsistency(ProjektInfo* arrangement, PlayListEntry* o, double f);
void ComputeOrigStartSample(ProjektInfo* arrangement, PlayListEntry* o, double f);
void ComputeOrigEndSample(ProjektInfo* arrangement, PlayListEntry* o, double f);
void ApplyTimeFactorToObject(ProjektInfo* arrangement, PlayListEntry* o, double f, bool frameFlag);
void ApplyObjectTimeFactor(ProjektInfo* arrangement, PlayListEntry* o, bool frameFlag);
void ScaleObjectFades(PlayListEntry* o, double ratio);
// Converts a value with the factor its flag selects (TIME_FACTOR_USER or
// TIME_FACTOR_RATE_ADAPTION); no flag returns the value.
int32_t ConvertByObjectFactor(PlayListEntry* o, int32_t value, uint32_t flags);
int32_t GetConvertedOrigStart(PlayListEntry* o, uint32_t flags);
int32_t GetConvertedOrigEnd(PlayListEntry* o, uint32_t flags);
int32_t GetConvertedOrigLength(PlayListEntry* o, uint32_t flags);
bool CheckStretchConsistency(PlayListEntry* o, double f, const char* file, long line, const char* text);
double GetObjectTempo(PlayListEntry* o);
HRESULT SetObjectTempo(PlayListEntry* o, double wantedTempo, ProjektInfo* arrangement, bool reapply);
bool MatchObjectTempoToProjekt(ProjektInfo* arrangement, PlayListEntry* o, bool reapply);
void SnapObjectTempoFactor(PlayListEntry* o, double f);
void SetObjectPairTimeFactor(PlayListEntry* first, PlayListEntry* second, double f, ProjektInfo* arrangement);
void ScaleProjektMarkersByFactor(ProjektInfo* project, double factor);
void ScaleTrackViewByFactor(ProjektInfo* project, double factor);
double ComputeStretchFactorInLimits(double lowest, double highest, double currentTempo, double wantedTempo,
                                    double currentFactor);
