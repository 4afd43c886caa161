// Finds the stretches of an arrangement in which no track has an object of
// a given kind (the empty areas of a movie).
#pragma once

#include "model/records/ModelRecords.h"

#include <vector>

struct Gap {
    int32_t start = -1;
    int32_t end = -1;
};

struct GapSearchResult {
    int32_t count = 0;
    int32_t longestStart = -1;
    int32_t longestEnd = -1;
};

class CGapDetector {
public:
    CGapDetector(ProjektInfo* arrangement, uint32_t mediaMask, int32_t start, int32_t end);
    virtual ~CGapDetector();

    void AddGap(std::vector<Gap>& gaps, int32_t start, int32_t end) const;
    bool IsContentObject(const PlayListEntry* object) const;
    void CollectTrackGaps(SampleInfo* track, std::vector<Gap>& gaps) const;
    GapSearchResult FindCommonGaps();
    void GoToGap(int32_t position, bool forward);

    // The common gaps of the last search, in order.
    const std::vector<Gap>& CommonGaps() const { return m_gaps; }

private:
    int32_t MinimumLength() const;

    ProjektInfo* m_arrangement;
    uint32_t m_mask;
    int32_t m_start;
    int32_t m_end;
    std::vector<Gap> m_gaps;
};

GapSearchResult FindCommonGapsOf(ProjektInfo* arrangement, uint32_t mediaMask, int32_t start, int32_t end);

// Called by the arrangement commands that close gaps (not built yet).
GapSearchResult FindCommonGapsInAllVIPs(uint32_t mediaMask, ProjektInfo** arrangement);
