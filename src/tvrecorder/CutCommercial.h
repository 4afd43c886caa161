// Commercial detection over the video objects of one track: frame results
// become candidate ranges, their edges are refined, and each break found is
// marked in the recording as a "COMM START"/"COMM END" pair, which the
// arrangement mirrors. Marked breaks can be cut, and removed from the movie.
#pragma once

#include "pictures/ImageInfo.h"
#include "platform/user/UserTypes.h"
#include "tvrecorder/CommercialAnalysis.h"

#include <cstdint>
#include <utility>
#include <vector>

struct MarkerListEntry;
struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// The start button of the detection dialog, a click on which cancels a run.
constexpr int kCommercialStartButton = 2296;

// Black ranges longer than this many frames are no separators.
constexpr int32_t kMaxSeparatorFrames = 25;
// Separators less than this many frames apart belong to one break.
constexpr int32_t kBreakSeparatorGap = 3000;

// The breaks that the black separators of a recording form (frame numbers,
// inclusive): ranges of 1 to 25 frames less than 3000 frames apart make one
// break; a lone separator makes none.
std::vector<std::pair<int32_t, int32_t>> FindBlackBlocks(BlackRangeList ranges);
// Grows the longest candidates over their nearest neighbours, never beyond
// 720 seconds and, with gapLimit, never over a gap above 90 seconds.
BlackRangeList MergeCandidateRanges(BlackRangeList candidates, int32_t samplesPerSecond, bool gapLimit);
// Full-frame samples of a letterboxed programme ("COMM MID" positions,
// ascending) grouped into ranges: each follows the one before within 90 s.
BlackRangeList GroupMidPositions(const std::vector<int32_t>& positions, int32_t samplesPerSecond);
// Letterbox mode: banded frames make up at least three quarters of those sampled.
bool IsMostlyBanded(int banded, int sampled);

bool IsCommercialMarker(const MarkerListEntry* marker);
// For a "COMM START" the next "COMM END" after it, for a "COMM END" the
// previous "COMM START"; null when there is none.
MarkerListEntry* GetPairedCommercialMarker(ProjektInfo* project, MarkerListEntry* marker);
MarkerListEntry* FindPrevMarkerOfType(ProjektInfo* project, int32_t position, int32_t type);
MarkerListEntry* FindNextMarkerOfType(ProjektInfo* project, int32_t position, int32_t type);
// Adds a "COMM START" (or "COMM END") at the position; a link that is not
// negative is the arrangement position of the mirrored source position.
MarkerListEntry* AddCommercialMarker(ProjektInfo* project, int32_t position, bool isStart, int32_t link);
MarkerListEntry* AddCommercialMidMarker(ProjektInfo* project, int32_t position);
void RemoveCommercialMarkers(ProjektInfo* project, bool withMid);
bool HasCommercialMarkers(ProjektInfo* project);
// Mirrors the breaks of the recordings into the arrangement (only of the
// selected objects unless allObjects); nothing while a commercial marker is
// the current one.
void SyncCommercialMarkers(ProjektInfo* arrangement, bool allObjects);
// After a mirrored marker was dragged: the recording's marker follows it.
void MoveSourceCommercialMarker(ProjektInfo* arrangement);
// The arrangement's current (or first) object is selected and lies on a video track.
bool CanDetectCommercials(ProjektInfo* arrangement);
// The object of the track covering the position, of a video kind with mask 16.
PlayListEntry* FindObjectAt(ProjektInfo* arrangement, SampleInfo* track, int32_t position, int kindMask);
// Deletes the current mirrored marker's break marks from the recording.
bool DeleteCommercialMarkerPair(ProjektInfo* arrangement);
// Cuts the break of the current mirrored marker out of the arrangement.
bool DeleteCommercialBreakAtMarker(ProjektInfo* arrangement);

// The nearest commercial marker strictly before (or after) the position, -1 when none.
int32_t NearestCommercialMarker(ProjektInfo* project, int32_t position, bool forward);
// Brings the nearest commercial marker before (or after) the centre of the
// view to its centre, with the breaks of all objects mirrored; false when
// there is none or no view.
bool JumpToCommercialMarker(ProjektInfo* arrangement, bool forward);

// The detection over the track between the start and end markers, taking
// the first recording's online results when it has them; mode 0 marks the
// breaks, 1 cuts at them, 2 also removes them. True when breaks were found.
bool DetectAndCutCommercials(ProjektInfo* arrangement, SampleInfo* track, float threshold, int mode);

// The black value a click into a picture samples: the mean of R, G and B
// over up to 16 x 8 pixels whose top left lies 8 pixels left of and 4 above
// the point (clipped to the picture), plus 2, at most 255; -1 outside.
int SampleBlackValueOf(const BITMAPINFOHEADER* picture, const BYTE* bits, POINT at);
// The video monitor's mouse picks the black value: the next click into its
// picture sets the black threshold of the settings.
void StartBlackValueSampler(ProjektInfo* arrangement);
bool IsBlackValueSamplerActive();
// A click of the sampler into the monitor window (client coordinates);
// true when a value was taken.
bool SampleBlackValue(HWND monitor, int x, int y);

// The frame of a recording at a source position, decoded as YUY2; the
// caller releases it. Null when the reader gives none.
class IZQVideoFrame;
IZQVideoFrame* RenderSourceFrame(int32_t sourcePosition, ProjektInfo* sourceProject);

class CCutCommercial {
public:
    CCutCommercial() = default;
    virtual ~CCutCommercial() = default;

    bool Init(ProjektInfo* project, SampleInfo* track, bool wholeProject, bool useRecordedInfo, bool letterboxMode,
              float threshold);
    void SetDialog(HWND dialog) { m_dialog = dialog; }
    // Breaks marked, 0 when none, -1 when cancelled.
    int Run();
    bool DetectLetterboxMode();
    bool IsSeparatorFrameAt(PlayListEntry* object, int32_t position);
    bool CutAllCommercials(bool removeBreaks);
    bool CutCommercialAtMarker(MarkerListEntry* arrangementMarker, bool removeBreaks);
    bool RemoveCommercialMarkersInRange();
    void PumpMessages();

    SampleInfo* Track() const { return m_track; }
    int32_t RangeStart() const { return m_rangeStart; }
    int32_t RangeEnd() const { return m_rangeEnd; }
    bool LetterboxMode() const { return m_letterboxMode; }
    bool Cancelled() const { return m_cancelled; }

private:
    int32_t Second() const;
    int32_t FrameStep(ProjektInfo* wave) const;
    std::vector<PlayListEntry*> VideoObjects() const;
    PlayListEntry* VideoObjectAt(int32_t position) const;
    bool AnalyseAt(PlayListEntry* object, int32_t position, uint32_t tests, uint32_t* flags);
    // Reads the frames of the range with the progress "Trova pubblicità..."
    // shown; a cancel of the progress or of the run stops at the next frame.
    void ScanFrames();
    void ScanFramesOfObjects();
    bool ScanProgressStep(int32_t position);
    bool CollectRanges(BlackRangeList* list);
    void GroupMidMarkers(BlackRangeList* list);
    bool CollectEventRanges(PlayListEntry* object, BlackRangeList* list);
    void CollectBlackBlocks(PlayListEntry* object);
    void MergeRanges();
    int RefineAndMark();
    // The edge searches show their progress over 77 seconds, with the
    // range's number and the count of ranges; a cancel ends them.
    void OpenEdgeProgress(UINT text, int number, int count);
    bool EdgeProgressStep(int64_t done);
    int32_t RefineStart(int32_t start, int32_t lower, int number, int count);
    int32_t RefineEnd(int32_t end, int number, int count);
    bool AddCommercialMarkers(int32_t start, int32_t end);
    // The position to go on from after a cut, -1 when nothing was cut.
    int32_t CutCommercial(PlayListEntry* object, MarkerListEntry* marker, bool removeBreaks);

    HWND m_dialog = nullptr;
    ProjektInfo* m_project = nullptr;
    SampleInfo* m_track = nullptr;
    int32_t m_rangeStart = 0, m_rangeEnd = 0;
    int32_t m_searchStart = 0, m_searchEnd = 0;
    bool m_letterboxMode = false;
    float m_threshold = 35.0f;
    bool m_useRecordedInfo = false;
    bool m_cancelled = false;
    int64_t m_progressOffset = 0; // the part of the progress display already done
    CImageInfo m_current, m_previous;
    BlackRangeList m_results;
};
