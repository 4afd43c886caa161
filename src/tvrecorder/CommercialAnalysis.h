// Commercial detection's frame analysis: what a recording's frames tell
// about its breaks (black frames between spots, changes between a
// letterboxed and a full-frame picture), measured while a digital recording
// runs and kept with each recorded project.
#pragma once

#include "pictures/ImageInfo.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct FrameAnalysis;
struct ProjektInfo;

// Class-change event types: a normal picture begins; black or black bands begin.
constexpr int32_t COMMERCIAL_EVENT_NORMAL = 1;
constexpr int32_t COMMERCIAL_EVENT_BANDS = 2;
// Black-range flags: found by the online analysis; taken by a merge;
// ignored by the block search.
constexpr int32_t BLACK_RANGE_ONLINE = 0x1;
constexpr int32_t BLACK_RANGE_TAKEN = 0x2;
constexpr int32_t BLACK_RANGE_IGNORED = 0x4;

struct CommercialEvent {
    int32_t type;
    int32_t frame;
};

// Frames (or positions) start to end, both inclusive.
struct BlackRange {
    int32_t start;
    int32_t end;
    int32_t flags;
};
using BlackRangeList = std::vector<BlackRange>;

struct PlayListEntry;
// An object that plays a recording's picture (a video sample of a wave project).
bool IsRecordingVideoObject(const PlayListEntry* object);

// Adds a range (flags 0) behind the last one starting before it; its index,
// or -1 when end < start.
int AddBlackRange(BlackRangeList* list, int32_t start, int32_t end);
// Every source range whose end plus offset stays within limit is shifted by
// offset and moved to the end of the target.
void MoveRanges(BlackRangeList* target, BlackRangeList* source, int32_t offset, int32_t limit);

// The analysis results of one project, as its description file keeps them.
struct CommercialAnalysisInfo {
    int32_t offset = 0;     // milliseconds
    float threshold = 5.0f; // the black threshold of the online analysis
    int32_t parameter = 1;
    bool mostlyLetterboxed = true;
    std::vector<CommercialEvent> events;
    BlackRangeList blackRanges; // sorted by start

    static CommercialAnalysisInfo From(const FrameAnalysis& stored);
    void StoreIn(FrameAnalysis* stored) const;
    // The online analysis left results: events, or a range it found.
    bool HasRecordedInfo() const;
};

// The project's stored analysis, made with the defaults on first use; null
// for no project.
FrameAnalysis* GetProjectFrameAnalysis(ProjektInfo* project);

// The analysis of a recording's frames as they are captured. The capture
// feeds AnalyseFrame on its thread while the recorder starts, stops and
// saves on its own: every operation takes the analysis's lock.
class CCutCommercialFrameAnalysis {
public:
    CCutCommercialFrameAnalysis() = default;
    virtual ~CCutCommercialFrameAnalysis() = default;

    // Threshold 5.0 with lowThreshold, else 35.0; the results emptied.
    void Start(int32_t parameter, bool lowThreshold);
    // Measures one frame of 24-bit RGB or packed 4:2:2 YUV; false when it
    // was not analysed (not running, no pixels, another format, out of order).
    bool AnalyseFrame(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frameNumber);
    // Closes an open black range and the last picture class.
    void Stop();
    // Moves the results into the recorded projects of the arrangement's
    // first video track (frames made relative to each object), writing
    // their description files. False when there was nothing to save.
    bool SaveToProject(ProjektInfo* arrangement);
    void Reset();

    bool IsRunning() const;
    float Threshold() const;
    std::vector<CommercialEvent> Events() const;
    BlackRangeList BlackRanges() const;

private:
    void ResetLocked();
    void CloseBlackRange();

    mutable std::mutex m_lock;
    bool m_running = false;
    bool m_firstFramePending = true;
    int32_t m_lastClass = 0;
    int32_t m_lastFrame = 0;
    int32_t m_blackStart = -1, m_blackEnd = -1;
    int32_t m_parameter = 1;
    float m_threshold = 35.0f;
    CImageInfo m_current, m_previous;
    std::vector<CommercialEvent> m_events;
    BlackRangeList m_blackRanges;
    int32_t m_rectWidth = 0, m_rectHeight = 0;
};
