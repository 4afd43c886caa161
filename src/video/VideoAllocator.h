// The video frame allocator: a named, reference-counted pool that hands out
// frames of a requested description, takes back reusable ones at their last
// release, gives them to the next request of the same format, and keeps at
// most five reusable frames by discarding the oldest free ones. "Default"
// serves the engine, the readers and the output; long jobs make their own.
#pragma once

#include "pictures/VideoFrame.h"
#include "platform/win32/Sync.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CZQVideoAllocator final : public IZQVideoAllocator {
public:
    class CAllocatedVideoFrame;
    static constexpr int kReusableLimit = 5;

    // A new allocator with one reference, entered in the registry.
    static CZQVideoAllocator* Create(const char* name);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT AllocVideoFrame(IZQVideoFrame** frame, const VideoFrameInfo* request, DWORD flags, const char* file,
                            int line) override;

    // Byte sums over the free list, the in-use list and both (no lock).
    int64_t GetFreeBytes() const;
    int64_t GetInUseBytes() const;
    int64_t GetTotalBytes() const { return GetFreeBytes() + GetInUseBytes(); }
    size_t GetFreeCount() const { return m_free.size(); }
    size_t GetInUseCount() const { return m_inUse.size(); }
    // References to the frames of both lists, under the allocator's lock.
    void ListFrames(std::vector<IZQVideoFrame*>* inUse, std::vector<IZQVideoFrame*>* free);
    // AddRef unless the last reference is already gone.
    bool TryAddRef();

private:
    struct FreeNode {
        CZQVideoFrame* frame;
        uint32_t returnedAt;
    };
    struct InUseNode {
        CAllocatedVideoFrame* wrapper;
        uint32_t handedOutAt;
    };

    CZQVideoAllocator();
    ~CZQVideoAllocator();
    static bool IsFrameReusableFor(CZQVideoFrame* frame, const VideoFrameInfo& request, DWORD flags);
    static void PrepareFrame(CZQVideoFrame* frame, DWORD flags);
    IZQVideoFrame* HandOut(CZQVideoFrame* frame, DWORD flags);
    HRESULT ReturnFrame(CAllocatedVideoFrame* wrapper);
    void DoGarbageCollection();

    std::atomic<ULONG> m_references{1};
    std::list<FreeNode> m_free;   // oldest return first
    std::list<InUseNode> m_inUse; // in hand-out order
    CRITICAL_SECTION m_lock;

    friend class CAllocatedVideoFrame;
};

// Makes a frame the allocator handed out, of which the caller holds the only
// reference, an ordinary writable one when a reader marked it as its own
// (VFI_READER_FRAME): nobody else can see its pixels change, so a stage
// that writes need not copy it first. True when the frame was adopted.
bool AdoptReaderFrame(IZQVideoAllocator* allocator, IZQVideoFrame* frame);

// The process-wide allocator "Default", with a reference for the caller.
IZQVideoAllocator* GetDefaultVideoAllocator();
// Bytes of all frames made by any allocator and still alive, and of those
// handed out.
int64_t GetVideoFrameBytesTotal();
int64_t GetVideoFrameBytesInUse();
// Moves a frame's bytes to another accounting category; frames of other
// makers are ignored.
void SetVideoFrameMemoryCategory(IZQVideoFrame* frame, int category);
// The names of the allocators alive, "Default" first.
std::list<std::string> GetVideoAllocatorNames();

// What the developer windows show of one allocator: its name, byte sums
// and one reference to each of its frames, handed out and free.
struct VideoAllocatorView {
    std::string name;
    int64_t totalBytes = 0;
    int64_t inUseBytes = 0;
    int64_t freeBytes = 0;
    std::vector<IZQVideoFrame*> inUse;
    std::vector<IZQVideoFrame*> free;

    VideoAllocatorView() = default;
    VideoAllocatorView(const VideoAllocatorView&) = delete;
    VideoAllocatorView& operator=(const VideoAllocatorView&) = delete;
    VideoAllocatorView(VideoAllocatorView&&) = default;
    ~VideoAllocatorView();
};
// Every allocator alive, "Default" first.
std::vector<VideoAllocatorView> ViewVideoAllocators();

// Grow-only scratch buffers: kind 0 the C heap, 1 the accounted heap (the
// block's total in front of it), 2 operator new; null for other kinds.
class IBufferAllocator {
public:
    virtual ~IBufferAllocator() = default;
    virtual void* Alloc(size_t size, int category, const char* file, int line) = 0;
    virtual void Free(void* block, int category) = 0;
};
IBufferAllocator* CreateBufferAllocator(int kind);
