/*
 * Hands out pooled video frames inside reference-counting wrappers and recycles them. A request
 * searches the free list first and creates a frame when nothing fits; either way the caller gets a
 * wrapper, recorded in the in-use list by bare pointer. The wrapper's last release goes through
 * ReturnFrame, which moves a reusable inner frame to the free list and leaves any other for the
 * wrapper to free. The pool is trimmed at the next request, not at the return. Each allocator's
 * critical section guards its two lists during these steps, a mutex guards the process-wide
 * registry, and two atomic counters track bytes across allocators.
 */
#include "video/VideoAllocator.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "pictures/DibToolkit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>
#include <strings.h>

namespace {

// A frame counts in the total from its creation until its last reference goes, and in the second
// figure just while it is in an in-use list. A frame waiting in the free list is therefore in the
// total alone.
std::atomic<int64_t> g_totalBytes{0};
std::atomic<int64_t> g_inUseBytes{0};

// Milliseconds of a monotonic clock, wrapping like a 32-bit timer.
uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The allocator's channel in the logging console; per-frame events are not
// logged, so nothing writes to it.
void RegisterLogChannel() { static CLoggerRegistryItem channel("Video Allocator", 1); }

// The pointer holds no reference, so the registry keeps no allocator alive. Follow it under
// RegistryLock, and take a reference with TryAddRef before using the allocator beyond that lock.
struct RegistryEntry {
    CZQVideoAllocator* allocator;
    std::string name;
};
// The lock and the list are function-local statics built at first use, so an allocator created
// during the construction of other static objects finds them ready.
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}
std::list<RegistryEntry>& Registry()
{
    static std::list<RegistryEntry> registry;
    return registry;
}

// Releases a frame and, when that was its last reference, takes its bytes
// out of the total.
void ReleaseCounted(CZQVideoFrame* frame)
{
    // Read before Release, which may destroy the frame. While a view still holds a reference the
    // count stays above zero, and the bytes remain in the total until that view lets go.
    const LONG bytes = frame->GetImageSize();
    if (frame->Release() == 0)
        g_totalBytes -= bytes;
}

void SetAlphaHidden(CZQVideoFrame* frame, bool hidden)
{
    const DWORD flags = frame->GetFlags();
    frame->SetFlags(hidden ? flags | VFI_ALPHA_HIDDEN : flags & ~VFI_ALPHA_HIDDEN);
}

} // namespace

// The frame handed to callers: forwards to the pooled frame and gives it
// back to its allocator at the last release.
class CZQVideoAllocator::CAllocatedVideoFrame final : public IZQVideoFrame {
public:
    // Takes over the caller's reference to the inner frame instead of adding one. The owner is a
    // bare pointer, null for views of free frames and once the allocator is destroyed.
    CAllocatedVideoFrame(CZQVideoFrame* inner, CZQVideoAllocator* owner, bool reusable)
        : m_inner(inner), m_owner(owner), m_reusable(reusable)
    {
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryOwnInterface<IZQVideoFrame>(this, IID_IZQVideoFrame, iid, object);
    }
    ULONG AddRef() override { return ++m_references; }
    bool TryAddRef()
    {
        // The count may already be zero while Release waits for the allocator's lock in
        // ReturnFrame. A plain increment would revive a wrapper about to be deleted, so the loop
        // adds one only to a nonzero count; a failed exchange reloads n and tests it again.
        ULONG n = m_references.load();
        while (n != 0)
            if (m_references.compare_exchange_weak(n, n + 1))
                return true;
        return false;
    }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left)
            return left;
        // ReturnFrame clears m_inner when the frame goes to the pool. What is still there
        // afterwards was not reusable or had no owner, and this wrapper's reference to it must be
        // given up before the wrapper deletes itself.
        if (m_owner)
            m_owner->ReturnFrame(this);
        if (m_inner)
            ReleaseCounted(m_inner);
        delete this;
        return 0;
    }
    BITMAPINFOHEADER* GetFormat() override { return m_inner ? m_inner->GetFormat() : nullptr; }
    BYTE* GetBits() override { return m_inner ? m_inner->GetBits() : nullptr; }
    BITMAPINFOHEADER* GetAlphaFormat() override { return m_inner ? m_inner->GetAlphaFormat() : nullptr; }
    BYTE* GetAlphaBits() override { return m_inner ? m_inner->GetAlphaBits() : nullptr; }
    LONG GetImageSize() override { return m_inner ? m_inner->GetImageSize() : 0; }
    HRESULT GetVideoFrameInfo(VideoFrameInfo* info) override
    {
        return m_inner ? m_inner->GetVideoFrameInfo(info) : E_POINTER;
    }
    SIZE GetFrameSize() override { return m_inner ? m_inner->GetFrameSize() : SIZE{0, 0}; }
    double GetAspectRatio() override { return m_inner ? m_inner->GetAspectRatio() : -1.0; }
    LONG GetBufferWidth() override { return m_inner ? m_inner->GetBufferWidth() : 0; }
    RECT GetRect() override { return m_inner ? m_inner->GetRect() : RECT{0, 0, 0, 0}; }
    DWORD GetFlags() override { return m_inner ? m_inner->GetFlags() : 0; }
    HRESULT SetRect(const RECT* rect) override { return m_inner ? m_inner->SetRect(rect) : E_POINTER; }
    HRESULT SetFlags(DWORD flags) override { return m_inner ? m_inner->SetFlags(flags) : E_POINTER; }

    bool IsSoleReference() const { return m_references.load() == 1; }

    CZQVideoFrame* m_inner;
    CZQVideoAllocator* m_owner;
    bool m_reusable;

private:
    ~CAllocatedVideoFrame() = default;
    std::atomic<ULONG> m_references{1};
};

CZQVideoAllocator::CZQVideoAllocator() { InitializeCriticalSection(&m_lock); }

CZQVideoAllocator::~CZQVideoAllocator()
{
    EnterCriticalSection(&m_lock);
    {
        // Removing the entry waits for anyone walking the registry under its lock, so an entry
        // seen there still points to an existing object.
        std::lock_guard<std::mutex> registry(RegistryLock());
        Registry().remove_if([this](const RegistryEntry& e) { return e.allocator == this; });
    }
    // Frames still in use free their inner frame themselves at their last release.
    for (InUseNode& n : m_inUse) {
        n.wrapper->m_owner = nullptr;
        // With m_owner null the last release skips ReturnFrame, which would have subtracted these
        // bytes, so they leave the in-use figure here. They stay in the total until ReleaseCounted
        // drops the frame.
        g_inUseBytes -= n.wrapper->GetImageSize();
    }
    m_inUse.clear();
    for (FreeNode& n : m_free)
        ReleaseCounted(n.frame);
    m_free.clear();
    LeaveCriticalSection(&m_lock);
    DeleteCriticalSection(&m_lock);
}

CZQVideoAllocator* CZQVideoAllocator::Create(const char* name)
{
    RegisterLogChannel();
    auto* allocator = new (std::nothrow) CZQVideoAllocator();
    if (!allocator)
        return nullptr;
    const std::string text = name ? name : "";
    std::lock_guard<std::mutex> registry(RegistryLock());
    // The comparison ignores case, so "DEFAULT" goes to the front as well. Other names follow in
    // order of creation, and duplicates are accepted.
    if (strcasecmp(text.c_str(), "Default") == 0)
        Registry().push_front({allocator, text});
    else
        Registry().push_back({allocator, text});
    return allocator;
}

HRESULT CZQVideoAllocator::QueryInterface(REFIID iid, void** object)
{
    return QueryOwnInterface<IZQVideoAllocator>(this, IID_IZQVideoAllocator, iid, object);
}

ULONG CZQVideoAllocator::AddRef() { return ++m_references; }

bool CZQVideoAllocator::TryAddRef()
{
    // An allocator whose count has reached zero can still be in the registry while its destructor
    // waits for RegistryLock. Refusing a zero count keeps ViewVideoAllocators from reviving it.
    ULONG n = m_references.load();
    while (n != 0)
        if (m_references.compare_exchange_weak(n, n + 1))
            return true;
    return false;
}

void CZQVideoAllocator::ListFrames(std::vector<IZQVideoFrame*>* inUse, std::vector<IZQVideoFrame*>* free)
{
    EnterCriticalSection(&m_lock);
    for (InUseNode& n : m_inUse)
        if (n.wrapper->TryAddRef()) // one on its way back is left out
            inUse->push_back(n.wrapper);
    // A free frame is shown through a wrapper of no allocator, which gives
    // its bytes back when it holds the last reference.
    for (FreeNode& n : m_free) {
        // The extra reference belongs to the view, so a later collection can drop the frame from
        // the pool while the view goes on reading it. If the view cannot be made, the reference is
        // given back at once.
        n.frame->AddRef();
        if (auto* view = new (std::nothrow) CAllocatedVideoFrame(n.frame, nullptr, false))
            free->push_back(view);
        else
            ReleaseCounted(n.frame);
    }
    LeaveCriticalSection(&m_lock);
}

ULONG CZQVideoAllocator::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

bool CZQVideoAllocator::IsFrameReusableFor(CZQVideoFrame* frame, const VideoFrameInfo& request, DWORD flags)
{
    VideoFrameInfo info;
    frame->GetVideoFrameInfo(&info);
    // The alpha plane must match in both directions: a frame with one is not given to a request
    // without alpha, even when the formats agree.
    return IsSameFrameFormat(info, request) && frame->HasAlphaPlane() == ((flags & VFA_ANY_ALPHA) != 0);
}

void CZQVideoAllocator::PrepareFrame(CZQVideoFrame* frame, DWORD flags)
{
    if (!(flags & (VFA_BLACK | VFA_ALPHA_OPAQUE)))
        return;
    // The flag is changed for the fills below and put back at the end, so the caller finds the
    // alpha as visible or hidden as it was before.
    const bool hidden = (frame->GetFlags() & VFI_ALPHA_HIDDEN) != 0;
    if (flags & VFA_BLACK) {
        if (flags & VFA_ALPHA_OPAQUE)
            SetAlphaHidden(frame, true);
        SetBlack(frame);
    }
    if (flags & VFA_ALPHA_OPAQUE) {
        // The alpha must be visible when its format and bits are asked for; the black fill may
        // just have hidden it.
        SetAlphaHidden(frame, false);
        BITMAPINFOHEADER* alpha = frame->GetAlphaFormat();
        FillDibBytes(alpha, frame->GetAlphaBits(), 255, nullptr);
    }
    SetAlphaHidden(frame, hidden);
}

IZQVideoFrame* CZQVideoAllocator::HandOut(CZQVideoFrame* frame, DWORD flags)
{
    // On success the wrapper owns the reference the caller held. On null the caller still owns it,
    // and must leave the frame in the pool or release it.
    auto* wrapper = new (std::nothrow) CAllocatedVideoFrame(frame, this, (flags & VFA_REUSABLE) != 0);
    if (!wrapper)
        return nullptr;
    m_inUse.push_back({wrapper, NowMs()});
    g_inUseBytes += frame->GetImageSize();
    return wrapper;
}

HRESULT CZQVideoAllocator::AllocVideoFrame(IZQVideoFrame** out, const VideoFrameInfo* request, DWORD flags,
                                           const char* file, int line)
{
    if (!out || !request || !request->IsValid())
        return E_INVALIDARG;
    *out = nullptr;
    EnterCriticalSection(&m_lock);
    VideoFrameInfo wanted = *request;
    wanted.flags &= ~VFI_READ_ONLY_MASK;
    HRESULT hr = E_FAIL;
    // The test also acts: a frame of the right format takes on the wanted description through
    // ReplaceInfo. The search stops at the first success, and a frame that refuses the description
    // is passed over.
    auto found = std::find_if(m_free.begin(), m_free.end(), [&](const FreeNode& n) {
        return IsFrameReusableFor(n.frame, wanted, flags) && SUCCEEDED(n.frame->ReplaceInfo(wanted));
    });
    if (found != m_free.end()) {
        CZQVideoFrame* frame = found->frame;
        if (flags & VFA_ANY_ALPHA)
            SetAlphaHidden(frame, false);
        PrepareFrame(frame, flags);
        // The node is erased only after the wrapper exists. If that allocation fails the frame
        // simply stays in the free list and the call returns E_FAIL.
        if ((*out = HandOut(frame, flags))) {
            m_free.erase(found);
            hr = S_OK;
        }
    } else if (CZQVideoFrame* frame = CreateVideoFrame(
                   wanted, flags, (flags & VFA_CATEGORY_17) ? FRAME_CATEGORY_MARKED : FRAME_CATEGORY_POOLED, file,
                   line)) {
        g_totalBytes += frame->GetImageSize();
        if ((*out = HandOut(frame, flags)))
            hr = S_OK;
        else
            ReleaseCounted(frame);
    }
    // Runs under the lock taken above and after the hand-out, so the frame just given out already
    // counts as in use and cannot be discarded.
    DoGarbageCollection();
    LeaveCriticalSection(&m_lock);
    return hr;
}

HRESULT CZQVideoAllocator::ReturnFrame(CAllocatedVideoFrame* wrapper)
{
    EnterCriticalSection(&m_lock);
    auto node = std::find_if(m_inUse.begin(), m_inUse.end(), [&](const InUseNode& n) { return n.wrapper == wrapper; });
    if (node == m_inUse.end()) {
        LeaveCriticalSection(&m_lock);
        return E_FAIL;
    }
    m_inUse.erase(node);
    if (wrapper->m_inner) {
        // The frame's bytes leave the in-use figure whether it is pooled or dropped.
        g_inUseBytes -= wrapper->m_inner->GetImageSize();
        if (wrapper->m_reusable) {
            CZQVideoFrame* frame = wrapper->m_inner;
            // Ownership moves from the wrapper to the free list. Were the pointer left in place,
            // Release would free a frame that the pool still lists.
            wrapper->m_inner = nullptr;
            SetAlphaHidden(frame, false);
            // A frame may come back under another category, from VFA_CATEGORY_17 or
            // SetVideoFrameMemoryCategory, so the pool's own is set again.
            frame->SetMemoryCategory(FRAME_CATEGORY_POOLED);
            m_free.push_back({frame, NowMs()});
        }
    }
    LeaveCriticalSection(&m_lock);
    return S_OK;
}

void CZQVideoAllocator::DoGarbageCollection()
{
    if (m_free.empty())
        return;
    // Reusable frames in use count towards the limit, but only free ones can be discarded. With 4
    // in use and 3 free the sum is 7, so the two oldest free frames go and 5 remain.
    auto reusableTotal = [&] {
        const auto inUse = std::count_if(m_inUse.begin(), m_inUse.end(),
                                         [](const InUseNode& n) { return n.wrapper->m_reusable; });
        return static_cast<long>(inUse + static_cast<long>(m_free.size()));
    };
    while (!m_free.empty() && reusableTotal() > kReusableLimit) {
        const uint32_t now = NowMs();
        auto oldest = m_free.begin();
        // Ages are compared as unsigned differences, which stay right across a wrap of the clock:
        // returned at 0xFFFFFFF0 and seen at 0x10 gives an age of 32 ms. On equal ages the earlier
        // node is kept as the oldest.
        for (auto it = m_free.begin(); it != m_free.end(); ++it)
            if (now - it->returnedAt > now - oldest->returnedAt)
                oldest = it;
        ReleaseCounted(oldest->frame);
        m_free.erase(oldest);
    }
    const long total = reusableTotal();
    if (m_free.empty() && total > kReusableLimit)
        TracePrintf(
            "%s(%ld) CZQVideoAllocator::DoGarbageCollection WARNING: could not limit number of reuseable "
            "frames to %ld. %ld reusable frame allocated\n",
            "Video1", 0L + __LINE__, static_cast<long>(kReusableLimit), total);
    TracePrintf("%s(%ld) CZQVideoAllocator::DoGarbageCollection INFO: %ld reusable frame allocated\n", "Video1",
                0L + __LINE__, total);
}

int64_t CZQVideoAllocator::GetFreeBytes() const
{
    int64_t sum = 0;
    for (const FreeNode& n : m_free)
        sum += n.frame->GetImageSize();
    return sum;
}

int64_t CZQVideoAllocator::GetInUseBytes() const
{
    int64_t sum = 0;
    for (const InUseNode& n : m_inUse)
        sum += n.wrapper->GetImageSize();
    return sum;
}

IZQVideoAllocator* GetDefaultVideoAllocator()
{
    // One reference is kept until the program ends.
    static struct Holder {
        // Built once, at the first call. The reference from Create belongs to the holder, so each
        // caller gets one of its own below and must release it.
        CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Default");
        ~Holder() { SafeRelease(allocator); }
    } holder;
    if (holder.allocator)
        holder.allocator->AddRef();
    return holder.allocator;
}

int64_t GetVideoFrameBytesTotal() { return g_totalBytes.load(); }
int64_t GetVideoFrameBytesInUse() { return g_inUseBytes.load(); }

void SetVideoFrameMemoryCategory(IZQVideoFrame* frame, int category)
{
    if (CZQVideoFrame* impl = AsVideoFrameImpl(frame)) {
        impl->SetMemoryCategory(category);
        return;
    }
    if (auto* wrapper = dynamic_cast<CZQVideoAllocator::CAllocatedVideoFrame*>(frame); wrapper && wrapper->m_inner)
        wrapper->m_inner->SetMemoryCategory(category);
}

bool AdoptReaderFrame(IZQVideoAllocator* allocator, IZQVideoFrame* frame)
{
    auto* wrapper = dynamic_cast<CZQVideoAllocator::CAllocatedVideoFrame*>(frame);
    // The frame must come from this very allocator and have no second holder, as another holder
    // would see its pixels change.
    if (!wrapper || !wrapper->m_inner || !allocator || wrapper->m_owner != allocator || !wrapper->IsSoleReference())
        return false;
    VideoFrameInfo info;
    // The read-only bits must be exactly VFI_READER_FRAME. With a further bit of the mask set, the
    // frame stays read-only and the answer is false.
    if (FAILED(wrapper->m_inner->GetVideoFrameInfo(&info)) || (info.flags & VFI_READ_ONLY_MASK) != VFI_READER_FRAME)
        return false;
    info.flags &= ~VFI_READER_FRAME;
    return SUCCEEDED(wrapper->m_inner->ReplaceInfo(info));
}

VideoAllocatorView::~VideoAllocatorView()
{
    // A view owns its references and cannot be copied. Moving it empties the source's vectors, so
    // a moved-from view releases nothing.
    for (IZQVideoFrame* f : inUse)
        f->Release();
    for (IZQVideoFrame* f : free)
        f->Release();
}

std::vector<VideoAllocatorView> ViewVideoAllocators()
{
    std::vector<std::pair<CZQVideoAllocator*, std::string>> alive;
    {
        // The registry lock is held only while references are collected. The Release further down
        // may destroy an allocator, whose destructor takes this same non-recursive mutex and would
        // otherwise deadlock.
        std::lock_guard<std::mutex> registry(RegistryLock());
        for (const RegistryEntry& e : Registry())
            if (e.allocator->TryAddRef())
                alive.emplace_back(e.allocator, e.name);
    }
    std::vector<VideoAllocatorView> views;
    for (auto& [allocator, name] : alive) {
        VideoAllocatorView view;
        view.name = name;
        allocator->ListFrames(&view.inUse, &view.free);
        for (IZQVideoFrame* f : view.inUse)
            view.inUseBytes += f->GetImageSize();
        for (IZQVideoFrame* f : view.free)
            view.freeBytes += f->GetImageSize();
        view.totalBytes = view.inUseBytes + view.freeBytes;
        views.push_back(std::move(view));
        allocator->Release();
    }
    return views;
}

std::list<std::string> GetVideoAllocatorNames()
{
    std::lock_guard<std::mutex> registry(RegistryLock());
    std::list<std::string> names;
    for (const RegistryEntry& e : Registry())
        names.push_back(e.name);
    return names;
}

namespace {

class CBufferAllocatorMalloc final : public IBufferAllocator {
public:
    void* Alloc(size_t size, int, const char*, int) override { return std::malloc(size); }
    void Free(void* block, int) override { std::free(block); }
};

class CBufferAllocatorMyGlobalAlloc final : public IBufferAllocator {
public:
    void* Alloc(size_t size, int category, const char*, int) override
    {
        // The total is stored in front of the block because Free is not told the size. For 100
        // bytes, 104 are allocated, 104 is written at the start, and the caller gets the address 4
        // bytes in.
        const LONG total = static_cast<LONG>(size + sizeof(int32_t));
        auto* block = static_cast<int32_t*>(AllocMem(total, category));
        if (!block)
            return nullptr;
        block[0] = total;
        return block + 1;
    }
    void Free(void* block, int category) override
    {
        if (!block)
            return;
        // Steps back to the stored total. The block must come from this class's Alloc, since
        // memory of the other kinds has no such field in front of it.
        auto* start = static_cast<int32_t*>(block) - 1;
        FreeMem(start, start[0], category);
    }
};

class CBufferAllocatorNew final : public IBufferAllocator {
public:
    void* Alloc(size_t size, int, const char*, int) override { return ::operator new(size, std::nothrow); }
    void Free(void* block, int) override { ::operator delete(block); }
};

} // namespace

IBufferAllocator* CreateBufferAllocator(int kind)
{
    switch (kind) {
    case 0: return new CBufferAllocatorMalloc;
    case 1: return new CBufferAllocatorMyGlobalAlloc;
    case 2: return new CBufferAllocatorNew;
    default: return nullptr;
    }
}
