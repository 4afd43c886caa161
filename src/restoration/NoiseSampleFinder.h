// CNoiseSampleFinder: looks in the source audio of one object for windows
// of a fixed length in which the level stays below a threshold, lowering
// or raising the threshold until exactly one window qualifies, and keeps
// the windows found in a list with a current entry the user steps through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct PlayListEntry;

struct NoiseWindow {
    int32_t nFirst = 0; // first frame in the object's source sample
    int32_t nLast = 0;  // last frame, inclusive
    int32_t nLevel = 0; // the threshold in dB it was found at
};
using NoiseWindowList = std::vector<std::unique_ptr<NoiseWindow>>;

class CNoiseSampleFinder {
public:
    explicit CNoiseSampleFinder(int32_t startLevel);

    // Prepares a search on the object's source audio, windows of windowMs;
    // with searchNow the result of Search. False without an object or its
    // source project.
    bool Start(PlayListEntry* object, int32_t windowMs, int32_t levelStep, bool searchNow);
    // The level search; true when its last scan found a window.
    bool Search();
    // One scan at a level in dB into out; the number of windows found.
    int32_t ScanAtLevel(int32_t level, NoiseWindowList& out) const;
    int32_t GetCurrentIndex() const { return m_nCurrent; }
    const NoiseWindowList& Found() const { return m_aFound; }
    // Moving the current entry; Next at the end searches at higher levels
    // and reports "No more objects..." when it reaches 0 dB.
    bool Next();
    bool Previous();
    void First();
    bool Last();
    void Reset();

    int32_t m_nCurrentLevel;
    int32_t m_nStartLevel;
    int32_t m_nWindowMs = 0;
    int32_t m_nWindowSamples = 0;
    int32_t m_nLevelStep = 0;
    int32_t m_nMaxScanSeconds = 300;

private:
    void ClearFound();

    NoiseWindowList m_aFound;
    int32_t m_nCurrent = -1;
    PlayListEntry* m_pObject = nullptr;
    bool m_bUseStartMarker = true, m_bUseEndMarker = true;
};
