// The dynamic frame cache: frames of media projects kept in a bounded LRU.
// A synchronous request (mode 1) is answered at once, from the cache or
// made on the caller's thread; an asynchronous one (mode 2) is queued for
// the cache's one worker thread, which makes the frame, keeps it and hands
// it to the request's callback. Playback preparation queues the frames
// ahead of the play position; a frame missing when playback wants it marks
// the cache overloaded. Beside the source frames it keeps the arrangement
// frames playback loads ahead, by the project's frame number, so that the
// frame shown is the one loaded and is computed once.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

// The reference-counted base of callbacks.
class CReleasable {
public:
    void AddRef() { ++m_references; }
    void Release()
    {
        if (--m_references == 0)
            delete this;
    }

protected:
    virtual ~CReleasable() = default;

private:
    std::atomic<int> m_references{1};
};

// Called on the cache's thread with the frame made for a request (null when
// none could be made); the callback takes its own reference when it keeps it.
class IThreadedGetFrameCallback : public CReleasable {
public:
    virtual void FrameReady(ProjektInfo* source, int64_t mediaTime, IZQVideoFrame* frame) = 0;
};

constexpr int32_t FRAME_CACHE_GET = 1;
constexpr int32_t FRAME_CACHE_REQUEST = 2;

struct DynamicFrameCacheRequest {
    ProjektInfo* source;
    int64_t mediaTime;
    int32_t mode;     // FRAME_CACHE_GET or FRAME_CACHE_REQUEST
    int32_t priority; // higher first
    IThreadedGetFrameCallback* callback;
    int32_t width;
    int32_t height;
    GUID subtype;
    void* engine;
    PlayListEntry* object;
    uint64_t reserved;
};
static_assert(sizeof(DynamicFrameCacheRequest) == 80);

// The cache's settings (program ini, section "Video").
struct FrameCacheSettings {
    int32_t useDynamicFrameCache = 1; // UseDynamicFrameCache
    int32_t maxFrameCaches = 32;      // MaxFrameCaches: frames kept
    int32_t numberOfReLoadFrames = 8; // NumberOfReLoadFrames: frames prepared ahead
    int32_t cursorDrawMode = 0;       // CursorDrawMode
    int32_t cacheDisplayMode = 0;     // CacheDisplayMode
};
FrameCacheSettings LoadFrameCacheSettings(const char* iniPath);

constexpr uint32_t FRAME_CACHE_OVERLOADED = 0x10;

class CDynamicFrameCache {
public:
    // Makes the frame of a source at a media time in a size and subtype.
    using FrameMaker = std::function<IZQVideoFrame*(ProjektInfo* source, int64_t mediaTime,
                                                    const VideoFrameInfo& wanted, PlayListEntry* object)>;

    CDynamicFrameCache(FrameMaker maker, FrameCacheSettings settings);
    ~CDynamicFrameCache();
    CDynamicFrameCache(const CDynamicFrameCache&) = delete;
    CDynamicFrameCache& operator=(const CDynamicFrameCache&) = delete;

    // Mode 1: S_OK and *frame (a reference for the caller), or E_FAIL when
    // the frame cannot be made. Mode 2: S_OK when queued, E_INVALIDARG
    // without callback.
    HRESULT Request(const DynamicFrameCacheRequest& request, IZQVideoFrame** frame);
    // A cached frame only (no making); null on a miss, which marks the
    // cache overloaded while playback runs.
    IZQVideoFrame* FindCachedFrame(ProjektInfo* source, int64_t mediaTime);
    // A kept frame of that size (a reference for the caller), or null;
    // neither makes one nor counts a miss.
    IZQVideoFrame* PeekFrame(ProjektInfo* source, int64_t mediaTime, SIZE size);
    // Queues the frames ahead of a playback start (one frame duration apart).
    void PrepareForPlayback(ProjektInfo* source, int64_t startTime, int64_t frameDuration, PlayListEntry* object,
                            SIZE size);
    // Ends a playback: the play mode, the overload bit and the frame shown last are reset.
    void PlaybackStopped();
    // 1 while the program plays (a miss then marks the cache overloaded), 0 after.
    void SetPlayMode(int32_t mode);
    bool IsOverloaded() const { return (m_state.load() & FRAME_CACHE_OVERLOADED) != 0; }
    // Drops the frames of an object, or of every object of a source project.
    void InvalidateObject(const PlayListEntry* object);
    void InvalidateProject(const ProjektInfo* source);
    // Before a source goes away: its waiting requests are dropped, a frame
    // the worker is making of it is waited for, and its frames are dropped.
    void ForgetSource(const ProjektInfo* source);
    // Drops every frame, of the sources and of the arrangements.
    void Flush();

    // Arrangement frames, kept in the order they were loaded, at most
    // MaxFrameCaches of them (the oldest goes first). A frame is kept with
    // the position it was computed at and its size; one of the same number
    // replaces the one before.
    void KeepProjectFrame(const ProjektInfo* project, int32_t frameNumber, int32_t position, IZQVideoFrame* frame);
    bool HasProjectFrame(const ProjektInfo* project, int32_t frameNumber) const;
    // The frame computed at exactly that position in that size (a reference
    // for the caller), or null.
    IZQVideoFrame* PeekProjectFrame(const ProjektInfo* project, int32_t position, SIZE size) const;
    enum class ProjectFrameTake { Shown, Unchanged, Missed, MissedAgain };
    struct ProjectFrameShown {
        IZQVideoFrame* frame; // a reference for the caller, or null
        int32_t position;     // where it was computed
        ProjectFrameTake how;
    };
    // The frame playback shows for the number: none and Unchanged when it
    // is the number shown last. Found, it is Shown. Missing, the overload
    // bit is set (Missed the first time, MissedAgain after) and the first
    // kept frame stands in (none when none is kept). Playback then passes
    // the number (PassProjectFrames).
    ProjectFrameShown TakeProjectFrame(const ProjektInfo* project, int32_t frameNumber);
    // Playback shows the number: the frames loaded before its frame have
    // been passed and go. A full cache without it holds nothing playback
    // still needs (frames are loaded from the one shown on), so it is
    // emptied and loading can go on.
    void PassProjectFrames(const ProjektInfo* project, int32_t frameNumber);
    size_t CountProjectFrames() const;
    // Drops the frames of an arrangement, or of every arrangement (null).
    void DropProjectFrames(const ProjektInfo* project);

    // Waits until the worker has nothing queued (for tests and shutdown).
    void WaitIdle();
    size_t Count() const;
    // The frames kept, most recently used first, for the debug window.
    struct FrameView {
        ProjektInfo* source;
        int64_t mediaTime;
        SIZE size;
    };
    std::vector<FrameView> ListFrames() const;
    const FrameCacheSettings& Settings() const { return m_settings; }
    // Switches between the cache and reading every frame directly.
    void SetDynamicMode(bool on) { m_settings.useDynamicFrameCache = on ? 1 : 0; }

private:
    struct Slot {
        ProjektInfo* source;
        int64_t mediaTime;
        const PlayListEntry* object;
        SIZE size;
        IZQVideoFrame* frame;
    };
    IZQVideoFrame* Lookup(ProjektInfo* source, int64_t mediaTime, SIZE size);
    void Keep(const DynamicFrameCacheRequest& request, IZQVideoFrame* frame);
    IZQVideoFrame* Make(const DynamicFrameCacheRequest& request);
    struct ProjectSlot {
        const ProjektInfo* project;
        int32_t frameNumber;
        int32_t position;
        SIZE size;
        IZQVideoFrame* frame;
    };
    template <class Match>
    void DropSlots(Match match);
    // Under the lock.
    void DropProjectSlots(const ProjektInfo* project);
    void PassProjectSlots(const ProjektInfo* project, int32_t frameNumber);
    void Work();

    FrameMaker m_maker;
    FrameCacheSettings m_settings;
    mutable std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    std::list<Slot> m_slots; // most recently used first
    std::deque<DynamicFrameCacheRequest> m_queue;
    std::deque<ProjectSlot> m_projectFrames; // oldest first
    const ProjektInfo* m_shownProject = nullptr;
    int32_t m_shownFrame = -1;
    bool m_busy = false, m_stop = false, m_playing = false;
    const ProjektInfo* m_making = nullptr; // the source the worker reads from
    std::atomic<uint32_t> m_state{0};
    std::thread m_worker;
};

// The program's frame cache, which entries flagged UseDynamicCache take
// their video frames from; none until the program makes one.
void SetVideoFrameCache(CDynamicFrameCache* cache);
CDynamicFrameCache* GetVideoFrameCache();

// The program cache's side of playback: whether it holds the frame of the
// position; bit 0x10 of its state; the end of a playback (nothing without a
// project or without a cache).
bool FindCachedFrame(const ProjektInfo* project, int32_t position);
bool IsFrameCacheOverloaded();
void FrameCachePlaybackStopped(const ProjektInfo* project);

// The frame cache's state display has no window in this program.
inline void DrawFrameCacheStateBar(int, int64_t, int64_t) {}
inline void DrawFrameCacheStateMarks(int, int64_t, int64_t) {}

// The process-wide switch that has the frame cache display take the frames
// of every project.
std::atomic<bool>& DynamicFrameCacheSwitch();
// Whether the frame cache display takes a project's frames: with the switch
// on, always. The display's thread does not exist in this program, so the
// display is never active and without the switch no project is taken.
bool FrameCacheTakesProject(const ProjektInfo* project);
// Queues a prepared frame for the display's thread: 0, not queued, as the
// display has no thread here; the caller then paints the frame itself.
int32_t QueueFrameForCacheDisplay(ProjektInfo* project, IZQVideoFrame* prepared, void* context);
