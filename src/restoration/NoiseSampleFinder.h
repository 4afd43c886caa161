// CNoiseSampleFinder: looks in the source audio of one object for windows
// of a fixed length in which the level stays below a threshold, lowering
// or raising the threshold until exactly one window qualifies, and keeps
// the windows found in a list with a current entry the user steps through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct PlayListEntry;
struct ProjektInfo;

struct NoiseWindow {
    int32_t nFirst = 0; // first frame in the object's source sample
    int32_t nLast = 0;  // last frame, inclusive
    int32_t nLevel = 0; // the threshold in dB it was found at
};
using NoiseWindowList = std::vector<std::unique_ptr<NoiseWindow>>;

class CNoiseSampleFinder {
public:
    explicit CNoiseSampleFinder(int32_t startLevel);
    ~CNoiseSampleFinder();
    CNoiseSampleFinder(const CNoiseSampleFinder&) = delete;
    CNoiseSampleFinder& operator=(const CNoiseSampleFinder&) = delete;

    // Prepares a search on the object's source audio, windows of windowMs,
    // with the temporary project of one window; with searchNow the result
    // of Search. False without an object or its source project, or when
    // the temporary project cannot be made.
    bool Start(PlayListEntry* object, int32_t windowMs, int32_t levelStep, bool searchNow);
    // The level search; true when its last scan found a window.
    bool Search();
    // One scan at a level in dB into out; the number of windows found.
    int32_t ScanAtLevel(int32_t level, NoiseWindowList& out) const;
    int32_t GetCurrentIndex() const { return m_nCurrent; }
    const NoiseWindowList& Found() const { return m_aFound; }
    // Moving the current entry, then playing it when asked; Next at the
    // end searches at higher levels and reports "No more objects..." when
    // it reaches 0 dB.
    bool Next(bool play);
    bool Previous(bool play);
    void First(bool play);
    bool Last(bool play);
    // Copies the current window's audio into the temporary project, once
    // per window; false without a project or a window, or when the copy fails.
    bool LoadCurrent();
    // Stops any playback, else loads and plays the current window.
    void PlayCurrent();
    // Frees the windows and the temporary project.
    void Reset();
    // The temporary wave project "WizardNoiseSample" of `length` frames
    // like the source, in the folder "Work" of the noise print folder.
    static ProjektInfo* CreateSampleProject(ProjektInfo* source, int32_t length);
    // The temporary project: the material of a new noise print.
    ProjektInfo* SampleProject() const { return m_pSampleProject; }

    int32_t m_nCurrentLevel;
    int32_t m_nStartLevel;
    int32_t m_nWindowMs = 0;
    int32_t m_nWindowSamples = 0;
    int32_t m_nLevelStep = 0;
    int32_t m_nMaxScanSeconds = 300;

private:
    void ClearFound();
    void ReleaseSampleProject();

    NoiseWindowList m_aFound;
    int32_t m_nCurrent = -1;
    int32_t m_nLoaded = -1;
    PlayListEntry* m_pObject = nullptr;
    ProjektInfo* m_pSampleProject = nullptr;
    bool m_bUseStartMarker = true, m_bUseEndMarker = true;
};
