/*
 * Keeps a stack of owners that want to show video and moves the running mode between their slots.
 * Activate puts an owner on top and takes over or releases the former top's mode; Deactivate hands
 * the mode to the next owner. SetVideoModeWithFallback tries mode ids until one works,
 * CreateAndShareVideoMode spreads the result over the other owners, and CreateVideoMode builds a
 * mode in an empty slot or configures a region in a filled one. A mode pointer in a slot stands
 * for one reference. The free functions act on the top or the focused owner.
 */
#include "monitor/VideoModeOwner.h"

#include "core/Logger.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/MonitorServices.h"
#include "listeners/ProgramNotify.h"
#include "listeners/TvRecorderServices.h"
#include "monitor/Graphics.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "pictures/ProcessingFlags.h"
#include "pictures/VideoFrame.h"
#include "video/VideoAllocator.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <new>

namespace {
// The owners in order of activation, the newest at the back. The pointers own nothing, so an owner
// has to leave the stack before it dies.
std::vector<CZqVideoModeOwner*>& Stack()
{
    static std::vector<CZqVideoModeOwner*> owners;
    return owners;
}

// Null when the object is null or refuses the interface, so a caller can pass Mode() without a
// check. A result carries a reference that the caller must release.
template <class Interface>
Interface* Query(IUnknown* object, REFIID iid)
{
    Interface* result = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&result))))
        return nullptr;
    return result;
}

// Mode id and usage of a running mode (mask 0x20200).
bool ModeIdAndUsage(IZqVideoMode* mode, int32_t* modeId, int32_t* usage)
{
    // On failure the two outputs stay untouched, so callers preset them to VIDEO_MODE_NONE and 0.
    VideoModeDescription d;
    d.mask = VMD_MODE_ID | VMD_USAGE;
    if (!mode || FAILED(mode->GetDescription(&d)))
        return false;
    *modeId = d.modeId;
    *usage = d.usage;
    return true;
}

int32_t RunningModeId(IZqVideoMode* mode)
{
    int32_t id = VIDEO_MODE_NONE, usage = 0;
    return ModeIdAndUsage(mode, &id, &usage) ? id : VIDEO_MODE_NONE;
}

// When the stack holds nothing but sharers without a master there is no focused owner, and the
// last activated one serves instead.
CZqVideoModeOwner* FocusedOrTop()
{
    CZqVideoModeOwner* owner = GetFocusedVideoModeOwner();
    return owner ? owner : (Stack().empty() ? nullptr : Stack().back());
}

void TraceDeviceActionError()
{
    TracePrintf("%s(%ld): Error DoDeviceAction!\n", __FILE__, static_cast<long>(__LINE__));
}
} // namespace

const std::vector<CZqVideoModeOwner*>& VideoModeOwners() { return Stack(); }

CZqVideoModeOwner::~CZqVideoModeOwner()
{
    // Derived owners deactivate themselves; an owner gone must never stay on the stack.
    std::erase(Stack(), this);
    if (m_lock)
        m_lock->Release();
}

// Null for an owner without a slot as well as for an empty slot. The pointer is borrowed: no
// reference is added.
IZqVideoMode* CZqVideoModeOwner::Mode()
{
    IZqVideoMode** slot = GetVideoModeSlot();
    return slot ? *slot : nullptr;
}

// Moves the reference instead of copying it: the other slot ends up empty and the count of the
// mode taken over does not change.
void CZqVideoModeOwner::TakeMode(CZqVideoModeOwner& from)
{
    IZqVideoMode** mine = GetVideoModeSlot();
    IZqVideoMode** theirs = from.GetVideoModeSlot();
    if (!mine || !theirs)
        return;
    if (*mine)
        (*mine)->Release();
    *mine = *theirs;
    *theirs = nullptr;
}

// Gives up this owner's reference only. Unlike ReleaseVideoMode it takes no lock and leaves the
// other sharers' slots alone.
void CZqVideoModeOwner::DropMode()
{
    if (IZqVideoMode** slot = GetVideoModeSlot(); slot && *slot) {
        (*slot)->Release();
        *slot = nullptr;
    }
}

// By default there is nothing to fall back to. An override has to arrive at VIDEO_MODE_NONE in the
// end, because the loop in SetVideoModeWithFallback stops only there or at a mode that works.
int32_t CZqVideoModeOwner::GetFallbackMode(int32_t) { return VIDEO_MODE_NONE; }

// The region id is left as it is, so a record that came from action 3 or 5 still names its region
// when it is sent back.
void CZqVideoModeOwner::FillRegionRecord(DeviceActionRecord* record, const VideoModeDescription& d) const
{
    record->frameRect = d.frameRect;
    record->aspectRatio = d.aspectRatio;
    record->windowRect = d.windowRect;
    record->window = d.window;
    record->kind = IsPrimary() ? 1 : 0;
}

// Puts the owner on the stack but creates no mode itself. If the top's mode has the wanted id and
// usage, it moves over without being rebuilt; with another id or usage, or with OWNER_FORCE, the
// top releases it. The former top stays on the stack below this owner.
HRESULT CZqVideoModeOwner::Activate(uint32_t flags)
{
    // Read before the push, since afterwards this owner itself could be the focused one.
    CZqVideoModeOwner* focused = GetFocusedVideoModeOwner();
    m_shared = (flags & OWNER_SHARED) != 0;
    m_master = (flags & OWNER_MASTER) != 0;
    if (!Stack().empty()) {
        CZqVideoModeOwner* top = Stack().back();
        VideoModeDescription wanted;
        GetVideoModeDescription(&wanted, nullptr, VIDEO_MODE_DEFAULT);
        int32_t topId = VIDEO_MODE_NONE, topUsage = 0;
        const bool known = ModeIdAndUsage(top->Mode(), &topId, &topUsage);
        if (!(flags & OWNER_FORCE) && known && topId == wanted.modeId && topUsage == wanted.usage &&
            GetVideoModeSlot()) {
            TakeMode(*top);
            // The mode taken over still has the focused owner's region on its device, so a primary
            // owner goes on using that region.
            if (IsPrimary() && focused)
                m_regionId = focused->m_regionId;
        } else {
            top->ReleaseVideoMode();
        }
    }
    Stack().push_back(this);
    return S_OK;
}

// Answers E_FAIL for an owner that is not on the stack, S_FALSE when no owner is left and the mode
// was released, and S_OK when another owner took over.
HRESULT CZqVideoModeOwner::Deactivate(uint32_t flags)
{
    auto& owners = Stack();
    const auto found = std::find(owners.begin(), owners.end(), this);
    if (found == owners.end())
        return E_FAIL;
    // Erased first, so that neither the search for other sharers nor FocusedOrTop can find this
    // owner again.
    owners.erase(found);
    const bool otherSharers = m_shared && std::any_of(owners.begin(), owners.end(),
                                                      [](CZqVideoModeOwner* o) { return o->m_shared; });
    CZqVideoModeOwner* next = FocusedOrTop();
    if (!next) {
        ReleaseVideoMode();
        return S_FALSE;
    }
    VideoModeDescription wanted;
    next->GetVideoModeDescription(&wanted, nullptr, VIDEO_MODE_DEFAULT);
    if (IZqVideoMode* mode = Mode()) {
        // Action 2 goes to the device for the region of an owner that leaves the mode, here and in
        // CreateAndShareVideoMode.
        if (otherSharers) {
            if (auto* device = Query<IZqVideoModeOutputDevice>(mode, IID_IZqVideoModeOutputDevice)) {
                DeviceActionRecord record;
                record.regionId = m_regionId;
                device->DoDeviceAction(&record, 2);
                device->Release();
            }
        }
        int32_t id = VIDEO_MODE_NONE, usage = 0;
        ModeIdAndUsage(mode, &id, &usage);
        // Handing over needs the same mode id and the same usage. A playback mode is not passed to
        // an owner that wants the same id for capture, for example; it is released and the call at
        // the end makes a new one.
        if ((flags & OWNER_FORCE) || id != wanted.modeId || usage != wanted.usage || !next->GetVideoModeSlot()) {
            ReleaseVideoMode();
        } else {
            next->TakeMode(*this);
            if (next->IsPrimary() && IsPrimary())
                next->m_regionId = m_regionId;
        }
    }
    // Needed after a handover too: with a filled slot it only configures the next owner's region,
    // with an empty one it creates the default mode.
    next->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, true);
    return S_OK;
}

// Picks the second candidate after modeId has failed. With hardwareFirst a failed overlay mode
// leads to the hardware mode, while a failed hardware mode goes on to GetFallbackMode. A failed
// VIDEO_MODE_DEFAULT is followed by the stored default id.
int32_t CZqVideoModeOwner::GetFirstFallbackMode(int32_t modeId, bool hardwareFirst)
{
    if (modeId == VIDEO_MODE_DEFAULT)
        return GetDefaultVideoModeId();
    if (hardwareFirst && modeId != VIDEO_MODE_HARDWARE)
        return VIDEO_MODE_HARDWARE;
    return GetFallbackMode(modeId);
}

// The chain is entered only after a failure. For the overlay mode with hardwareFirst the order is
// overlay, hardware, then what GetFallbackMode gives for hardware, and so on. The id reported in
// running is the one that was asked for, so it is VIDEO_MODE_DEFAULT itself when that request
// succeeded at once.
HRESULT CZqVideoModeOwner::SetVideoModeWithFallback(int32_t modeId, int32_t* running, bool hardwareFirst)
{
    HRESULT hr = CreateAndShareVideoMode(modeId);
    int32_t runs = SUCCEEDED(hr) ? modeId : VIDEO_MODE_NONE;
    for (int32_t next = FAILED(hr) ? GetFirstFallbackMode(modeId, hardwareFirst) : VIDEO_MODE_NONE;
         next != VIDEO_MODE_NONE; next = GetFallbackMode(next)) {
        // A failed attempt can leave a mode in the slot, and CreateVideoMode would then configure
        // that mode instead of creating the next one.
        ReleaseVideoMode();
        hr = CreateAndShareVideoMode(next);
        if (SUCCEEDED(hr)) {
            TracePrintf("%s(%ld): WARNING! Creating video mode %s  failed! Set %s as fallback.\n", __FILE__,
                        static_cast<long>(__LINE__), GetVideoModeName(modeId), GetVideoModeName(next));
            runs = next;
            break;
        }
    }
    if (runs == VIDEO_MODE_NONE)
        TracePrintf("%s(%ld): ERROR: Cannot create any video mode!\n", __FILE__, static_cast<long>(__LINE__));
    if (running)
        *running = runs;
    return hr;
}

HRESULT CZqVideoModeOwner::CreateAndShareVideoMode(int32_t modeId)
{
    HRESULT hr = CreateVideoMode(modeId);
    if (FAILED(hr))
        return hr;
    // Repaint shows a black frame and needs a mode for it, so owners that do not share with this
    // one are blanked before slots are emptied further down.
    for (CZqVideoModeOwner* other : Stack())
        if (other != this && !(other->m_shared && m_shared))
            other->Repaint();
    IZqVideoMode* mode = Mode();
    if (m_shared) {
        for (CZqVideoModeOwner* other : Stack()) {
            IZqVideoMode** slot = other->GetVideoModeSlot();
            if (other == this || !other->m_shared || !slot)
                continue;
            // Every sharer's slot gets its own reference. It is added before the old one is
            // released, so a slot that already holds this mode cannot bring its count to zero.
            if (mode)
                mode->AddRef();
            if (*slot)
                (*slot)->Release();
            *slot = mode;
            // The slot is filled now, so this makes no second mode but configures the sharer's own
            // region in the shared one.
            hr = other->CreateVideoMode(modeId);
        }
    } else if (mode) {
        auto* device = Query<IZqVideoModeOutputDevice>(mode, IID_IZqVideoModeOutputDevice);
        for (CZqVideoModeOwner* other : Stack()) {
            if (other == this)
                continue;
            // An owner can have the same region id as this one, because Activate copies it. Action
            // 2 would then hit the region in use, so it is skipped.
            if (device && other->m_regionId != m_regionId) {
                DeviceActionRecord record;
                record.regionId = other->m_regionId;
                device->DoDeviceAction(&record, 2);
            }
            other->DropMode();
        }
        if (device)
            device->Release();
    }
    if (SUCCEEDED(hr))
        if (CGeneralProgramListenerAccu* listeners = GetProgramListenerAccu())
            listeners->NotifyVideoMode(VideoModeEvent::Changed, Mode());
    return hr;
}

// The slot decides what happens. An empty one gets a new mode for modeId, with a new lock; a
// filled one keeps its mode, and modeId is not looked at.
HRESULT CZqVideoModeOwner::CreateVideoMode(int32_t modeId)
{
    IZqVideoMode** slot = GetVideoModeSlot();
    if (!slot)
        return E_FAIL;
    VideoModeDescription wanted;
    if (*slot) {
        // Adopted or shared: only the owner's region is configured.
        HRESULT hr = GetVideoModeDescription(&wanted, nullptr, VIDEO_MODE_DEFAULT);
        if (FAILED(hr))
            return hr;
        auto* device = Query<IZqVideoModeOutputDevice>(*slot, IID_IZqVideoModeOutputDevice);
        if (!device) {
            if (m_shared && !m_master)
                TracePrintf("%s(%ld): WARNING! The actual videomode doesn't support IZqVideoModeOutputDevice!\n",
                            __FILE__, static_cast<long>(__LINE__));
            // Without an output device there are no regions to set, so the mode itself is given
            // the owner's window and rectangle and nothing else.
            VideoModeDescription change = wanted;
            change.mask = VMD_WINDOW_RECT | VMD_WINDOW;
            return (*slot)->SetDescription(&change);
        }
        DeviceActionRecord record;
        record.regionId = m_regionId;
        // Action 3 looks the region up by its id. If the device knows it, action 1 updates it;
        // otherwise action 0 is sent, and the id found in the record afterwards becomes this
        // owner's.
        const bool known = SUCCEEDED(device->DoDeviceAction(&record, 3));
        FillRegionRecord(&record, wanted);
        hr = device->DoDeviceAction(&record, known ? 1 : 0);
        if (FAILED(hr))
            TraceDeviceActionError();
        else if (!known)
            m_regionId = record.regionId;
        device->Release();
        return hr;
    }

    void* graphInfo = nullptr;
    HRESULT hr = GetVideoModeDescription(&wanted, &graphInfo, modeId);
    if (FAILED(hr))
        return hr;
    auto* lock = new (std::nothrow) CZqVideoModeLock;
    if (lock)
        lock->AddRef();
    // Each new mode gets a lock of its own, so the owner gives up its reference to the previous
    // one. If the allocation failed, the scope below does nothing.
    if (m_lock)
        m_lock->Release();
    m_lock = lock;
    {
        // Held while the slot is being filled, so code that takes the same lock waits until
        // creation is over.
        CVideoModeLockScope scope(m_lock);
        hr = CreateVideoModeFromDescription(&wanted, GetUsage() == VIDEO_USAGE_CAPTURE ? graphInfo : nullptr, slot,
                                            m_lock, 0);
    }
    // Success with an empty slot counts as a failure too, so the code below can rely on a mode.
    if (FAILED(hr) || !*slot)
        return FAILED(hr) ? hr : E_FAIL;
    if (auto* device = Query<IZqVideoModeOutputDevice>(*slot, IID_IZqVideoModeOutputDevice)) {
        // A new mode already has an active region. Action 5 fetches it, its id becomes the
        // owner's, and action 1 writes the owner's window and format into it. A failure here is
        // only traced, and the mode stays.
        DeviceActionRecord record;
        if (FAILED(device->DoDeviceAction(&record, 5))) {
            TraceDeviceActionError();
        } else {
            m_regionId = record.regionId;
            FillRegionRecord(&record, wanted);
            if (FAILED(device->DoDeviceAction(&record, 1)))
                TraceDeviceActionError();
        }
        device->Release();
    } else if (m_shared && !m_master) {
        TracePrintf("%s(%ld): WARNING! The actual videomode doesn't support IZqVideoModeOutputDevice!\n", __FILE__,
                    static_cast<long>(__LINE__));
    }
    ApplyOutputFormatToVideoMode(nullptr);
    return S_OK;
}

HRESULT CZqVideoModeOwner::ReleaseVideoMode()
{
    CVideoModeLockScope scope(m_lock);
    // Fetched before the busy flag is set, because from then on the slot would read as null here
    // as well.
    IZqVideoMode** slot = GetVideoModeSlot();
    if (!slot || !*slot)
        return E_FAIL;
    // While busy the slot reads as null, so no painter picks up the dying mode.
    m_busy = true;
    // Sharers lose the mode together, so none of them is left with a reference to a mode that is
    // being taken down.
    if (m_shared)
        for (CZqVideoModeOwner* other : Stack())
            if (other != this && other->m_shared)
                other->DropMode();
    // Done before the Release, while the mode and its hardware mixer still exist.
    if (HasVideoModeInterface(*slot))
        SwitchVideoProcessingGpuCpu(0, 0);
    (*slot)->Release();
    *slot = nullptr;
    m_busy = false;
    return S_OK;
}

// A running mode is replaced only when its id differs from the wanted one. Without a mode one is
// created only for the owner shown on the device, so an owner in the background does not take the
// output away. S_OK also means that nothing had to be done.
HRESULT CZqVideoModeOwner::RefreshVideoMode()
{
    if (!GetVideoModeSlot())
        return E_FAIL;
    VideoModeDescription wanted;
    GetVideoModeDescription(&wanted, nullptr, VIDEO_MODE_DEFAULT);
    IZqVideoMode* mode = Mode();
    if (mode ? RunningModeId(mode) != wanted.modeId : GetOwnerShownOnDevice() == this) {
        ReleaseVideoMode();
        return SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, true);
    }
    return S_OK;
}

// Paints one black frame in the mode's own frame format. It fails without a mode, a playback
// interface, an allocator or a known format.
HRESULT CZqVideoModeOwner::Repaint()
{
    auto* playback = Query<IZqPlaybackVideoMode>(Mode(), IID_IZqPlaybackVideoMode);
    if (!playback)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    VideoFrameInfo format{};
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    const auto paintBlack = [&](const VideoFrameInfo& info) {
        IZQVideoFrame* frame = nullptr;
        if (FAILED(allocator->AllocVideoFrame(&frame, &info, VFA_BLACK | VFA_REUSABLE, __FILE__, __LINE__)) || !frame)
            return E_FAIL;
        const HRESULT painted = playback->PaintVideo(frame, 0);
        frame->Release();
        return painted;
    };
    if (SUCCEEDED(playback->GetFrameFormat(&format)) && allocator) {
        hr = paintBlack(format);
        // A mode connected for the program's RGB frames refuses a frame in
        // the format it names: it gets the empty frame as RGB.
        if (FAILED(hr) && format.subtype != MEDIASUBTYPE_RGB24) {
            format.ForceRGB24();
            hr = paintBlack(format);
        }
    }
    if (allocator)
        allocator->Release();
    playback->Release();
    return hr;
}

// Writes back the record that action 3 delivered with only the window, its rectangle and the kind
// changed, so the frame rectangle and the aspect ratio stay as the device has them. The result
// tells whether the region was found.
HRESULT CZqVideoModeOwner::ConfigureDevice()
{
    IZqVideoMode* mode = Mode();
    if (!mode)
        return E_FAIL;
    VideoModeDescription wanted;
    GetVideoModeDescription(&wanted, nullptr, VIDEO_MODE_DEFAULT);
    auto* device = Query<IZqVideoModeOutputDevice>(mode, IID_IZqVideoModeOutputDevice);
    if (!device) {
        wanted.mask = VMD_WINDOW_RECT | VMD_WINDOW;
        return mode->SetDescription(&wanted);
    }
    DeviceActionRecord record;
    record.regionId = m_regionId;
    const HRESULT hr = device->DoDeviceAction(&record, 3);
    if (FAILED(hr)) {
        TraceDeviceActionError();
    } else {
        record.windowRect = wanted.windowRect;
        record.window = wanted.window;
        record.kind = IsPrimary() ? 1 : 0;
        device->DoDeviceAction(&record, 1);
    }
    device->Release();
    return hr;
}

HRESULT CZqVideoModeOwner::UpdateDeviceRegion()
{
    IZqVideoMode* mode = Mode();
    return mode ? ShowOutputDeviceRegion(mode, &m_regionId) : E_FAIL;
}

// Only activation does something, by action 4 for the owner's region. S_OK is also the answer when
// the mode has no output device.
HRESULT CZqVideoModeOwner::ActivateDeviceRegion(bool activate)
{
    if (!activate)
        return S_FALSE;
    if (auto* device = Query<IZqVideoModeOutputDevice>(Mode(), IID_IZqVideoModeOutputDevice)) {
        DeviceActionRecord record;
        record.regionId = m_regionId;
        device->DoDeviceAction(&record, 4);
        device->Release();
    }
    return S_OK;
}

// An unshared top owner is the answer by itself. Sharers have one device in common, so the device
// is asked for its active region with action 5, and the sharer with that region id is returned.
// Null when none matches.
CZqVideoModeOwner* GetOwnerShownOnDevice()
{
    const auto& owners = Stack();
    if (owners.empty())
        return nullptr;
    CZqVideoModeOwner* top = owners.back();
    if (!top->IsShared())
        return top;
    IZqVideoMode** slot = top->GetVideoModeSlot();
    auto* device = slot ? Query<IZqVideoModeOutputDevice>(*slot, IID_IZqVideoModeOutputDevice) : nullptr;
    if (!device)
        return nullptr;
    DeviceActionRecord active;
    const HRESULT hr = device->DoDeviceAction(&active, 5);
    device->Release();
    if (FAILED(hr))
        return nullptr;
    for (CZqVideoModeOwner* owner : owners)
        if (owner->IsShared() && IsEqualGUID(owner->RegionId(), active.regionId))
            return owner;
    return nullptr;
}

// Searches from the newest owner down and passes over sharers that are not the master. With
// unshared A, master B and plain sharer C activated in that order, the answer is B.
CZqVideoModeOwner* GetFocusedVideoModeOwner()
{
    const auto& owners = Stack();
    for (auto it = owners.rbegin(); it != owners.rend(); ++it)
        if (!(*it)->IsShared() || (*it)->IsMaster())
            return *it;
    return nullptr;
}

// Looks at the top owner only: if its slot is empty the call fails, even when an owner below has a
// mode. On success the caller must release the mode.
HRESULT GetActiveVideoMode(IZqVideoMode** mode)
{
    if (!mode)
        return E_POINTER;
    *mode = nullptr;
    if (Stack().empty())
        return E_FAIL;
    IZqVideoMode** slot = Stack().back()->GetVideoModeSlot();
    if (!slot || !*slot)
        return E_FAIL;
    (*slot)->AddRef();
    *mode = *slot;
    return S_OK;
}

// Acts on the focused owner, whereas GetActiveVideoMode reads the top one. With a plain sharer on
// top of its master these are two different owners.
HRESULT SetActiveVideoMode(int32_t modeId)
{
    CZqVideoModeOwner* owner = FocusedOrTop();
    return owner ? owner->SetVideoModeWithFallback(modeId, nullptr, true) : E_FAIL;
}

HRESULT ReleaseActiveVideoMode()
{
    CZqVideoModeOwner* owner = FocusedOrTop();
    return owner ? owner->ReleaseVideoMode() : E_FAIL;
}

namespace {
// The active mode's description for a mask; false without one.
bool ActiveDescription(uint32_t mask, VideoModeDescription* d)
{
    IZqVideoMode* mode = nullptr;
    if (FAILED(GetActiveVideoMode(&mode)))
        return false;
    d->mask = mask;
    const bool answered = SUCCEEDED(mode->GetDescription(d));
    mode->Release();
    return answered;
}
} // namespace

HRESULT GetActiveVideoModeSettings(CZqVideoModeSettings* settings)
{
    if (!settings)
        return E_POINTER;
    VideoModeDescription d;
    if (!ActiveDescription(VMD_MODE_ID | VMD_GRAPH_KIND, &d))
        return E_FAIL;
    settings->Set(d.modeId, d.graphKind, false);
    return S_OK;
}

HWND GetActiveVideoModeWindow()
{
    VideoModeDescription d;
    return ActiveDescription(VMD_WINDOW, &d) ? d.window : nullptr;
}

// Without an active mode this answers the overlay id and not VIDEO_MODE_NONE, so it cannot tell
// whether a mode is running.
int32_t GetActiveVideoModeId()
{
    VideoModeDescription d;
    return ActiveDescription(VMD_MODE_ID | VMD_GRAPH_KIND, &d) ? d.modeId : VIDEO_MODE_OVERLAY;
}

// The query only finds out whether the interface exists. Its reference is released at once, and
// after that the pointer is merely compared with null.
bool HasVideoModeInterface(IUnknown* object)
{
    IUnknown* mixer = Query<IUnknown>(object, IID_IZqHardwareMixer);
    if (mixer)
        mixer->Release();
    return mixer != nullptr;
}

bool VideoModeSupportsExtInterface()
{
    IZqVideoMode* mode = nullptr;
    if (FAILED(GetActiveVideoMode(&mode)))
        return false;
    const bool has = HasVideoModeInterface(mode);
    mode->Release();
    return has;
}

bool IsVideoModeExtReady()
{
    IZqVideoMode* mode = nullptr;
    if (FAILED(GetActiveVideoMode(&mode)))
        return false;
    auto* mixer = Query<IZqHardwareMixer>(mode, IID_IZqHardwareMixer);
    mode->Release();
    if (!mixer)
        return false;
    uint32_t ready = 0;
    const bool answered = SUCCEEDED(mixer->GetReady(0, &ready));
    mixer->Release();
    return answered;
}

HRESULT UpdateActiveVideoModeAspect()
{
    if (Stack().empty())
        return E_FAIL;
    CZqVideoModeOwner* top = Stack().back();
    IZqVideoMode** slot = top->GetVideoModeSlot();
    if (!slot || !*slot)
        return E_FAIL;
    VideoModeDescription wanted;
    top->GetVideoModeDescription(&wanted, nullptr, VIDEO_MODE_DEFAULT);
    if (auto* device = Query<IZqVideoModeOutputDevice>(*slot, IID_IZqVideoModeOutputDevice)) {
        DeviceActionRecord record;
        record.regionId = top->RegionId();
        // The region's record is read first, so that sending it back with action 1 changes nothing
        // but the aspect ratio.
        if (SUCCEEDED(device->DoDeviceAction(&record, 3))) {
            record.aspectRatio = wanted.aspectRatio;
            device->DoDeviceAction(&record, 1);
        }
        device->Release();
    }
    wanted.mask = VMD_ASPECT | VMD_FLAGS;
    const HRESULT hr = (*slot)->SetDescription(&wanted);
    // A mode that refuses the new aspect is given up. With the slot empty, the next
    // CreateVideoMode builds a new mode instead of configuring this one.
    if (FAILED(hr)) {
        (*slot)->Release();
        *slot = nullptr;
    }
    return hr;
}

// Gives the active mode the frame format of the project, or of the project from
// GetVideoOutputProject when null is passed.
HRESULT ApplyOutputFormatToVideoMode(ProjektInfo* project)
{
    IZqVideoMode* mode = nullptr;
    if (FAILED(GetActiveVideoMode(&mode)))
        return E_FAIL;
    HRESULT hr = E_FAIL;
    ProjektInfo* shown = project ? project : GetVideoOutputProject();
    if (auto* playback = Query<IZqPlaybackVideoMode>(mode, IID_IZqPlaybackVideoMode); playback && shown) {
        VideoOutputDevice* device = CreateVideoOutputDeviceFromVideoMode(mode);
        const VideoFrameInfo info = OutputFrameInfo(shown, device);
        hr = playback->SetFrameFormat(&info, 3);
        // Redraws only for a project named by the caller. CreateVideoMode passes null, so creating
        // a mode does not draw here.
        if (project && device && device->outputType == VIDEO_MODE_HARDWARE)
            DrawVideoAtPlayCursor(project);
        ReleaseVideoOutputDevice(device);
        playback->Release();
        ShowOutputDeviceRegion(mode, nullptr);
    } else if (playback) {
        playback->Release();
    }
    mode->Release();
    return hr;
}

// Only events 5 and 6 are handled. Event 5 sends action 8 to the device and
// SetPlaybackStopped(FALSE) to the mode, event 6 sends action 9 and TRUE. Other events give
// S_FALSE and change nothing.
HRESULT NotifyVideoModePlayState(ProjektInfo*, int32_t event)
{
    if (event != 5 && event != 6)
        return S_FALSE;
    IZqVideoMode* mode = nullptr;
    if (FAILED(GetActiveVideoMode(&mode)))
        return E_FAIL;
    HRESULT hr = S_OK;
    if (auto* device = Query<IZqVideoModeOutputDevice>(mode, IID_IZqVideoModeOutputDevice)) {
        // The video monitor's picture region, else the region the device shows.
        DeviceActionRecord record;
        if (CGraphics* monitor = GetVideoMonitor()) {
            CGraphicsPreviewMonitor* picture = monitor->GetPreviewMonitor();
            if (picture) {
                record.regionId = picture->RegionId();
                hr = device->DoDeviceAction(&record, 3);
            } else {
                hr = E_FAIL;
            }
        } else {
            hr = device->DoDeviceAction(&record, 5);
        }
        if (SUCCEEDED(hr))
            hr = device->DoDeviceAction(&record, event == 5 ? 8 : 9);
        device->Release();
    }
    // Runs even when the device part failed, and its answer then replaces the earlier one.
    if (auto* playback = Query<IZqPlaybackVideoMode>(mode, IID_IZqPlaybackVideoMode)) {
        hr = playback->SetPlaybackStopped(event == 5 ? FALSE : TRUE);
        playback->Release();
    }
    mode->Release();
    return hr;
}

// Replaces the mode modeId by another one and, with setDefault, stores the mode that then runs as
// the default. File and line name the caller in the log.
HRESULT SetVideoOptiModeFallback(int32_t modeId, bool setDefault, const char* file, long line)
{
    if (Stack().empty())
        return E_FAIL;
    TracePrintf("%s(%ld): Called SetVideoOptiModeFallback\n", file, line);
    CZqVideoModeOwner* owner = FocusedOrTop();
    IZqVideoMode** slot = owner->GetVideoModeSlot();
    if (slot && *slot) {
        const int32_t running = RunningModeId(*slot);
        // If a fallback for overlay is asked for while the hardware mode runs, overlay is already
        // out of use. The running mode is kept, and the answer is S_FALSE.
        if (running != modeId) {
            TracePrintf(
                "%s(%ld): INFO: There is no need to set the fallback for %ld, because the active video mode "
                "is %ld\n",
                __FILE__, static_cast<long>(__LINE__), static_cast<long>(modeId), static_cast<long>(running));
            if (setDefault)
                SetDefaultVideoModeId(running);
            return S_FALSE;
        }
    }
    TracePrintf("%s(%ld): Trying to set fallback videomode(%s)...", __FILE__, static_cast<long>(__LINE__),
                GetVideoModeName(modeId));
    owner->ReleaseVideoMode();
    const int32_t first = modeId == VIDEO_MODE_DEFAULT    ? GetDefaultVideoModeId()
                          : modeId != VIDEO_MODE_HARDWARE ? VIDEO_MODE_HARDWARE
                                                          : owner->GetFallbackMode(modeId);
    int32_t running = VIDEO_MODE_NONE;
    // With hardwareFirst off, the search after the first candidate follows the owner's
    // GetFallbackMode chain alone. For a failed overlay mode that means hardware, then the
    // fallback of hardware.
    const HRESULT hr = owner->SetVideoModeWithFallback(first, &running, false);
    if (running == VIDEO_MODE_NONE)
        TracePrintf(" failed\n");
    else
        TracePrintf(" success, new mode is %s\n", GetVideoModeName(running));
    if (running == VIDEO_MODE_NONE)
        TracePrintf("%s(%ld): ERROR: Cannot create any video mode!\n", __FILE__, static_cast<long>(__LINE__));
    else if (setDefault)
        SetDefaultVideoModeId(running);
    return hr;
}

// In recorder mode the call is refused before anything is released, so the running mode stays.
HRESULT SetVideoOptiModeFallbackUnlessRecorder(int32_t modeId, bool setDefault, const char* file, long line)
{
    if (GetTvRecorderServices().IsRecorderMode())
        return E_FAIL;
    return SetVideoOptiModeFallback(modeId, setDefault, file, line);
}

// Fills the service table through which other parts of the program reach the functions above; its
// entries have to be set before they are called.
void InstallVideoModeServices()
{
    MonitorServices& services = GetMonitorServices();
    // Passes on the reference from GetActiveVideoMode, so whoever calls this entry has to release
    // a non-null result.
    services.GetActiveVideoMode = []() -> IZqVideoMode* {
        IZqVideoMode* mode = nullptr;
        return SUCCEEDED(GetActiveVideoMode(&mode)) ? mode : nullptr;
    };
    services.GetVideoModeName = [](int32_t modeId) { return GetVideoModeName(modeId); };
    services.SetDefaultVideoModeId = [](int32_t modeId) { SetDefaultVideoModeId(modeId); };
    services.GetVideoOutputMode = [] { return GetActiveVideoModeId(); };
    services.GetDefaultVideoModeSettings = [](std::map<std::string, std::string>& modes) {
        SetDefaultVideoModeSettings(&modes);
    };
    services.ApplyOutputFormatToVideoMode = [](ProjektInfo* project) { ApplyOutputFormatToVideoMode(project); };
    // The event is passed on as its number, so the enum values for playing and stopping must stay
    // the 5 and 6 tested in NotifyVideoModePlayState.
    services.NotifyVideoOutputPlayState = [](ProjektInfo* project, PlayStateEvent event) {
        NotifyVideoModePlayState(project, static_cast<int32_t>(event));
    };
    // True also when the requested mode failed and a fallback was created in its place.
    services.SwitchActiveVideoMode = [](int32_t modeId) { return SUCCEEDED(SetActiveVideoMode(modeId)); };
}
