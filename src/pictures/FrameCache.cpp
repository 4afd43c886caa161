/*
 * Keeps finished video frames for reuse in two stores under one lock, and makes queued frames on a
 * worker thread. Source frames sit in m_slots, most recently used first, and are evicted from the
 * back. Arrangement frames sit in m_projectFrames in the order they were kept, and
 * TakeProjectFrame drops those in front of the one it shows. Each slot owns one reference to its
 * frame; a frame returned to a caller carries another, which the caller releases. The frame maker
 * runs without the lock, so other threads can use the cache meanwhile.
 */
#include "pictures/FrameCache.h"

#include "model/TimeFormats.h"
#include "platform/profile/Profile.h"
#include "platform/win32/ProgramThread.h"

#include <algorithm>

FrameCacheSettings LoadFrameCacheSettings(const char* iniPath)
{
    FrameCacheSettings s;
    // The API returns an unsigned value, so the cast restores the sign: a fallback of -1 comes
    // back as 4294967295 and turns into -1 again. A missing key leaves the default of the settings
    // struct.
    auto read = [&](const char* key, int32_t fallback) {
        return static_cast<int32_t>(GetPrivateProfileIntA("Video", key, fallback, iniPath));
    };
    s.useDynamicFrameCache = read("UseDynamicFrameCache", s.useDynamicFrameCache);
    s.maxFrameCaches = std::max(1, read("MaxFrameCaches", s.maxFrameCaches));
    s.numberOfReLoadFrames = read("NumberOfReLoadFrames", s.numberOfReLoadFrames);
    s.cursorDrawMode = read("CursorDrawMode", s.cursorDrawMode);
    s.cacheDisplayMode = read("CacheDisplayMode", s.cacheDisplayMode);
    return s;
}

namespace {
// Not owned: nothing here deletes it. It is null until SetVideoFrameCache is called, and the free
// functions below check for that.
CDynamicFrameCache* g_frameCache = nullptr;
} // namespace

void SetVideoFrameCache(CDynamicFrameCache* cache) { g_frameCache = cache; }
CDynamicFrameCache* GetVideoFrameCache() { return g_frameCache; }

std::atomic<bool>& DynamicFrameCacheSwitch()
{
    static std::atomic<bool> cacheEverything{false};
    return cacheEverything;
}

bool FindCachedFrame(const ProjektInfo* project, int32_t position)
{
    CDynamicFrameCache* cache = GetVideoFrameCache();
    const int32_t frame = ProjectFrameNumber(project, position);
    // A negative frame number counts as not cached. The test only looks, so it takes no reference
    // and leaves the shown frame as it is.
    return cache && frame >= 0 && cache->HasProjectFrame(project, frame);
}

bool IsFrameCacheOverloaded()
{
    CDynamicFrameCache* cache = GetVideoFrameCache();
    return cache && cache->IsOverloaded();
}

void FrameCachePlaybackStopped(const ProjektInfo* project)
{
    if (CDynamicFrameCache* cache = GetVideoFrameCache(); cache && project)
        cache->PlaybackStopped();
}

bool FrameCacheTakesProject(const ProjektInfo*) { return DynamicFrameCacheSwitch().load(); }

int32_t QueueFrameForCacheDisplay(ProjektInfo*, IZQVideoFrame*, void*) { return 0; }

// The worker can enter Work before this constructor returns, so m_worker must be declared after
// every member that Work uses; members are initialised in declaration order, whatever the order
// written here.
CDynamicFrameCache::CDynamicFrameCache(FrameMaker maker, FrameCacheSettings settings)
    : m_maker(std::move(maker)), m_settings(settings), m_worker(StartProgramThread([this] { Work(); }))
{
}

CDynamicFrameCache::~CDynamicFrameCache()
{
    {
        // The flag changes under the lock so that the worker cannot miss the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // After the join no other thread of the cache is left, so the queue and slots are emptied
    // without the lock. Requests still queued get no FrameReady, only the release of their
    // callback.
    m_worker.join();
    for (DynamicFrameCacheRequest& r : m_queue)
        if (r.callback)
            r.callback->Release();
    for (Slot& s : m_slots)
        s.frame->Release();
    DropProjectSlots(nullptr);
}

// Call with m_lock held. A width of 0 or less matches a frame of any size; otherwise both
// dimensions must be equal. The hit comes back with a reference added for the caller.
IZQVideoFrame* CDynamicFrameCache::Lookup(ProjektInfo* source, int64_t mediaTime, SIZE size)
{
    auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& s) {
        return s.source == source && s.mediaTime == mediaTime &&
               (size.cx <= 0 || (s.size.cx == size.cx && s.size.cy == size.cy));
    });
    if (it == m_slots.end())
        return nullptr;
    // Splicing relinks the node without copying it, and the iterator stays valid for the lines
    // below.
    m_slots.splice(m_slots.begin(), m_slots, it);
    it->frame->AddRef();
    return it->frame;
}

// Call with m_lock held. The slot takes its own reference, so the caller's is untouched. With a
// limit of 3, a fourth frame pushes out the one unused for longest; a limit below 1 counts as 1,
// so the new frame itself survives.
void CDynamicFrameCache::Keep(const DynamicFrameCacheRequest& r, IZQVideoFrame* frame)
{
    frame->AddRef();
    m_slots.push_front(Slot{r.source, r.mediaTime, r.object, SIZE{r.width, r.height}, frame});
    while (m_slots.size() > static_cast<size_t>(std::max(1, m_settings.maxFrameCaches))) {
        m_slots.back().frame->Release();
        m_slots.pop_back();
    }
}

// Call without m_lock, as the maker may take long. The result is null when there is no maker or it
// fails; otherwise its reference belongs to the caller.
IZQVideoFrame* CDynamicFrameCache::Make(const DynamicFrameCacheRequest& r)
{
    VideoFrameInfo wanted;
    wanted.Clear();
    wanted.Set(r.subtype == GUID_NULL ? MEDIASUBTYPE_RGB24 : r.subtype, SIZE{r.width, r.height}, -1.0, 0);
    return m_maker ? m_maker(r.source, r.mediaTime, wanted, r.object) : nullptr;
}

HRESULT CDynamicFrameCache::Request(const DynamicFrameCacheRequest& r, IZQVideoFrame** frame)
{
    if (r.mode == FRAME_CACHE_REQUEST) {
        if (!r.callback)
            return E_INVALIDARG;
        // The queue's reference is taken before the request becomes visible to the worker, which
        // releases it after delivery.
        r.callback->AddRef();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // Goes in before the first request of lower priority, so equal ones keep their order
            // of arrival: a 3 added to 5, 3, 1 lands between 3 and 1.
            auto at = std::find_if(m_queue.begin(), m_queue.end(),
                                   [&](const DynamicFrameCacheRequest& q) { return q.priority < r.priority; });
            m_queue.insert(at, r);
        }
        m_wake.notify_one();
        return S_OK;
    }
    if (!frame)
        return E_POINTER;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // On a miss this also sets the caller's pointer to null, which is what remains there if
        // making the frame fails.
        if ((*frame = Lookup(r.source, r.mediaTime, SIZE{r.width, r.height})))
            return S_OK;
    }
    IZQVideoFrame* made = Make(r);
    if (!made)
        return E_FAIL;
    std::lock_guard<std::mutex> hold(m_lock);
    // Keep adds the slot's reference, and the one from the maker passes to the caller.
    Keep(r, made);
    *frame = made;
    return S_OK;
}

IZQVideoFrame* CDynamicFrameCache::FindCachedFrame(ProjektInfo* source, int64_t mediaTime)
{
    std::lock_guard<std::mutex> hold(m_lock);
    IZQVideoFrame* f = Lookup(source, mediaTime, SIZE{0, 0});
    // Only a miss during playback counts as overload; PeekFrame does the same search without this
    // mark.
    if (!f && m_playing)
        m_state |= FRAME_CACHE_OVERLOADED;
    return f;
}

IZQVideoFrame* CDynamicFrameCache::PeekFrame(ProjektInfo* source, int64_t mediaTime, SIZE size)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return Lookup(source, mediaTime, size);
}

void CDynamicFrameCache::PrepareForPlayback(ProjektInfo* source, int64_t startTime, int64_t frameDuration,
                                            PlayListEntry* object, SIZE size)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_playing = true;
        m_state &= ~FRAME_CACHE_OVERLOADED;
        // Start 1000 with a frame duration of 40 and a count of 3 queues 1000, 1040 and 1080.
        // These requests have no callback: the worker just leaves the frames in the slots. A count
        // of 0 or less queues nothing.
        for (int32_t i = 0; i < m_settings.numberOfReLoadFrames; ++i) {
            DynamicFrameCacheRequest r{};
            r.source = source;
            r.mediaTime = startTime + i * frameDuration;
            r.mode = FRAME_CACHE_REQUEST;
            r.width = size.cx;
            r.height = size.cy;
            r.object = object;
            m_queue.push_back(r);
        }
    }
    m_wake.notify_one();
}

void CDynamicFrameCache::PlaybackStopped()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_playing = false;
    m_state &= ~FRAME_CACHE_OVERLOADED;
    // Forgetting the shown frame makes the next TakeProjectFrame hand it out again instead of
    // answering Unchanged.
    m_shownProject = nullptr;
    m_shownFrame = -1;
}

void CDynamicFrameCache::SetPlayMode(int32_t mode)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_playing = mode != 0;
    m_state &= ~FRAME_CACHE_OVERLOADED;
}

// An arrangement frame holds every object and source at its position, so
// whatever drops source frames drops all arrangement frames as well.
template <class Match>
void CDynamicFrameCache::DropSlots(Match match)
{
    std::lock_guard<std::mutex> hold(m_lock);
    DropProjectSlots(nullptr);
    m_slots.remove_if([&](Slot& s) {
        if (!match(s))
            return false;
        s.frame->Release();
        return true;
    });
}

void CDynamicFrameCache::InvalidateObject(const PlayListEntry* object)
{
    DropSlots([&](const Slot& s) { return s.object == object; });
}

void CDynamicFrameCache::InvalidateProject(const ProjektInfo* source)
{
    DropSlots([&](const Slot& s) { return s.source == source; });
}

// Removes everything held for a source, in a fixed order: first its queued requests, then the
// frame being made, then its finished frames. Must not be called from the frame maker on the
// worker thread, which would wait for itself.
void CDynamicFrameCache::ForgetSource(const ProjektInfo* source)
{
    std::vector<IThreadedGetFrameCallback*> dropped;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->source != source) {
                ++it;
                continue;
            }
            if (it->callback)
                dropped.push_back(it->callback);
            it = m_queue.erase(it);
        }
        // The worker clears m_making and stores its frame under one hold of the lock, so when this
        // wait ends the frame is already in the slots and InvalidateProject below finds it.
        m_idle.wait(hold, [&] { return m_making != source; });
    }
    // Released outside the lock because a last Release may run code that calls back into the
    // cache, and m_lock is not recursive.
    for (IThreadedGetFrameCallback* callback : dropped)
        callback->Release();
    InvalidateProject(source);
}

void CDynamicFrameCache::Flush()
{
    DropSlots([](const Slot&) { return true; });
}

// Call with m_lock held, except in the destructor. A null project drops the frames of all
// projects.
void CDynamicFrameCache::DropProjectSlots(const ProjektInfo* project)
{
    std::erase_if(m_projectFrames, [&](ProjectSlot& s) {
        if (project && s.project != project)
            return false;
        s.frame->Release();
        return true;
    });
}

void CDynamicFrameCache::KeepProjectFrame(const ProjektInfo* project, int32_t frameNumber, int32_t position,
                                          IZQVideoFrame* frame)
{
    if (!project || !frame)
        return;
    // Shown again and again, the frame is shared: whoever draws on it copies it first.
    frame->SetFlags(frame->GetFlags() | VFI_READ_ONLY);
    // Taken before the old entry is released, so keeping the same frame object again cannot free
    // it in between.
    frame->AddRef();
    std::lock_guard<std::mutex> hold(m_lock);
    // One entry per project and frame number: a newer picture replaces the old one and moves to
    // the end of the order.
    std::erase_if(m_projectFrames, [&](ProjectSlot& s) {
        if (s.project != project || s.frameNumber != frameNumber)
            return false;
        s.frame->Release();
        return true;
    });
    m_projectFrames.push_back(ProjectSlot{project, frameNumber, position, frame->GetFrameSize(), frame});
    while (m_projectFrames.size() > static_cast<size_t>(std::max(1, m_settings.maxFrameCaches))) {
        m_projectFrames.front().frame->Release();
        m_projectFrames.pop_front();
    }
}

bool CDynamicFrameCache::HasProjectFrame(const ProjektInfo* project, int32_t frameNumber) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return std::any_of(m_projectFrames.begin(), m_projectFrames.end(),
                       [&](const ProjectSlot& s) { return s.project == project && s.frameNumber == frameNumber; });
}

// Searches by position and exact size, not by frame number, and changes neither the shown frame
// nor the overload state.
IZQVideoFrame* CDynamicFrameCache::PeekProjectFrame(const ProjektInfo* project, int32_t position, SIZE size) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const ProjectSlot& s : m_projectFrames)
        if (s.project == project && s.position == position && s.size.cx == size.cx && s.size.cy == size.cy) {
            s.frame->AddRef();
            return s.frame;
        }
    return nullptr;
}

CDynamicFrameCache::ProjectFrameShown CDynamicFrameCache::TakeProjectFrame(const ProjektInfo* project,
                                                                           int32_t frameNumber)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Asking for the frame already on show returns no frame and drops nothing.
    if (project == m_shownProject && frameNumber == m_shownFrame)
        return {nullptr, 0, ProjectFrameTake::Unchanged};
    m_shownProject = project;
    m_shownFrame = frameNumber;
    ProjectFrameShown shown{nullptr, 0, ProjectFrameTake::Shown};
    auto found = std::find_if(m_projectFrames.begin(), m_projectFrames.end(), [&](const ProjectSlot& s) {
        return s.project == project && s.frameNumber == frameNumber;
    });
    if (found == m_projectFrames.end()) {
        // fetch_or returns the state before the change, so the first miss reports Missed and later
        // ones MissedAgain until the flag is cleared.
        const bool before = (m_state.fetch_or(FRAME_CACHE_OVERLOADED) & FRAME_CACHE_OVERLOADED) != 0;
        shown.how = before ? ProjectFrameTake::MissedAgain : ProjectFrameTake::Missed;
        // On a miss the oldest kept frame stands in, together with its own position; with nothing
        // kept the frame stays null.
        found = m_projectFrames.begin();
    }
    if (found != m_projectFrames.end()) {
        shown.frame = found->frame;
        // The reference must be taken before PassProjectSlots, which may release the slot this
        // frame came from.
        shown.frame->AddRef();
        shown.position = found->position;
    }
    PassProjectSlots(project, frameNumber);
    return shown;
}

void CDynamicFrameCache::PassProjectFrames(const ProjektInfo* project, int32_t frameNumber)
{
    std::lock_guard<std::mutex> hold(m_lock);
    PassProjectSlots(project, frameNumber);
}

// Call with m_lock held. Drops what was kept before the given frame, which itself stays. With a
// limit of 3 and frames 10, 11, 12 kept, passing 11 drops 10. Passing 20, which is not there,
// drops all three to make room, but would drop nothing if only 10 and 11 were kept.
void CDynamicFrameCache::PassProjectSlots(const ProjektInfo* project, int32_t frameNumber)
{
    auto found = std::find_if(m_projectFrames.begin(), m_projectFrames.end(), [&](const ProjectSlot& s) {
        return s.project == project && s.frameNumber == frameNumber;
    });
    if (found == m_projectFrames.end() &&
        m_projectFrames.size() < static_cast<size_t>(std::max(1, m_settings.maxFrameCaches)))
        return;
    for (auto passed = m_projectFrames.begin(); passed != found; ++passed)
        passed->frame->Release();
    m_projectFrames.erase(m_projectFrames.begin(), found);
}

size_t CDynamicFrameCache::CountProjectFrames() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_projectFrames.size();
}

void CDynamicFrameCache::DropProjectFrames(const ProjektInfo* project)
{
    std::lock_guard<std::mutex> hold(m_lock);
    DropProjectSlots(project);
}

void CDynamicFrameCache::WaitIdle()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // An empty queue is not enough, since a request leaves it before its frame is made. m_busy
    // stays set through FrameReady, so waiting here from a callback would never end.
    m_idle.wait(hold, [&] { return m_queue.empty() && !m_busy; });
}

size_t CDynamicFrameCache::Count() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_slots.size();
}

std::vector<CDynamicFrameCache::FrameView> CDynamicFrameCache::ListFrames() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<FrameView> frames;
    for (const Slot& s : m_slots)
        frames.push_back({s.source, s.mediaTime, s.size});
    return frames;
}

void CDynamicFrameCache::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [&] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        DynamicFrameCacheRequest r = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        // From here to the end of the round, frame holds exactly one reference, from Lookup or
        // from the maker, or is null.
        IZQVideoFrame* frame = Lookup(r.source, r.mediaTime, SIZE{r.width, r.height});
        if (!frame) {
            m_making = r.source;
            hold.unlock();
            IZQVideoFrame* made = Make(r);
            hold.lock();
            m_making = nullptr;
            // Wakes ForgetSource, which can go on only once this thread lets go of the lock.
            m_idle.notify_all();
            // A synchronous request may have made the same frame meanwhile.
            frame = made ? Lookup(r.source, r.mediaTime, SIZE{r.width, r.height}) : nullptr;
            // The frame found in the cache wins and the new one is given up, which avoids two
            // slots for the same picture.
            if (frame)
                made->Release();
            else if ((frame = made))
                Keep(r, made);
        }
        // Delivered without the lock, so the callback may use the cache. It gets null when making
        // failed, and must add its own reference to keep the frame after it returns.
        hold.unlock();
        if (r.callback) {
            r.callback->FrameReady(r.source, r.mediaTime, frame);
            r.callback->Release();
        }
        if (frame)
            frame->Release();
        hold.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}
