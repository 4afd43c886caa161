/*
 * Presents several output devices as one video mode by keeping a list of entries, each owning its
 * inner mode, and passing calls on to one of them. Graph, paint and description calls reach the
 * active entry, while capability queries reach the primary one. Entries join the list through
 * FindOrCreateDevice, which the constructor, Create and the add action call, and which gives a new
 * entry the id that later lookups go by. Running as overlay, this mode turns the ids of entries
 * that are not primary into the mixing renderer's on the way in and reports its own id on the way
 * out.
 */
#include "monitor/DeviceVideoMode.h"

#include "core/Logger.h"
#include "monitor/OverlayVideoMode.h"
#include "monitor/VfwVideoMode.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/Vmr9VideoMode.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// What DescriptionFromDeviceActionRecord fills.
constexpr uint32_t kDeviceRecordMask = VMD_WINDOW_RECT | VMD_SOURCE_RECT | VMD_FRAME_RECT | VMD_ASPECT | VMD_WINDOW;

// The mask is added to, not replaced. A description that came from CurrentDescription keeps its
// other fields marked, while one that starts with mask 0 ends up naming just the record's fields.
void DescriptionFromRecord(const DeviceActionRecord& record, VideoModeDescription* d)
{
    DescriptionFromDeviceActionRecord(d, record);
    d->mask |= kDeviceRecordMask;
}

// The mask goes in before the call because it asks the inner mode for the full set of fields. The
// outcome comes back through hr, which must be checked before the returned description is used.
VideoModeDescription CurrentDescription(IZqVideoMode* mode, HRESULT* hr)
{
    VideoModeDescription d;
    d.mask = VMD_FULL;
    *hr = mode->GetDescription(&d);
    return d;
}

// Lays the four words over the GUID's 16 bytes as they lie in memory. On little-endian Windows the
// second word splits into two halves: 0x11D01234 gives Data2 = 0x1234 and Data3 = 0x11D0.
GUID GuidOf(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3)
{
    const uint32_t words[4] = {id0, id1, id2, id3};
    GUID id;
    std::memcpy(&id, words, sizeof id);
    return id;
}
} // namespace

// A fresh entry has a zeroed id, which FindOrCreateDevice replaces before listing it, and a shown
// area of 1 x 1, so that rectangle is not empty before a real one is set.
CZqDShowDeviceVideoMode::tDShowVMDevice::tDShowVMDevice()
{
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.cbSize = sizeof record;
    record.shownLeft = record.shownTop = 0;
    record.shownRight = record.shownBottom = 1;
}

// The entry owns one reference to its inner mode. Erasing it from the list or clearing the list is
// therefore enough to let the mode go; code that moves a mode to another entry must null the old
// pointer first.
CZqDShowDeviceVideoMode::tDShowVMDevice::~tDShowVMDevice()
{
    if (mode)
        mode->Release();
}

// Builds the primary entry without calling Create on its inner mode. With an unsupported id the
// list stays empty, no entry is active, and the forwarding calls answer E_UNEXPECTED.
CZqDShowDeviceVideoMode::CZqDShowDeviceVideoMode(int32_t modeId) : m_modeId(modeId)
{
    DeviceActionRecord record;
    record.kind = DEVICE_PRIMARY;
    VideoModeDescription d;
    d.mask = VMD_MODE_ID;
    d.modeId = modeId;
    tDShowVMDevice* primary = nullptr;
    if (SUCCEEDED(FindOrCreateDevice(&record, &d, CONSTRUCT_ONLY, false, &primary)))
        ActivateDevice(primary->record);
}

CZqDShowDeviceVideoMode::~CZqDShowDeviceVideoMode() { m_devices.clear(); }

HRESULT CZqDShowDeviceVideoMode::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is answered through the same base as IZqVideoMode on each call. COM compares
    // IUnknown pointers to tell whether two interfaces belong to one object, so this choice must
    // stay fixed.
    if (iid == IID_IUnknown || iid == IID_IZqVideoMode)
        *object = static_cast<IZqVideoMode*>(this);
    else if (iid == IID_IZqDShowVideoMode)
        *object = static_cast<IZqDShowVideoMode*>(this);
    else if (iid == IID_IZqPlaybackVideoModeNotify)
        *object = static_cast<IZqPlaybackVideoModeNotify*>(this);
    else if (iid == IID_IZqPlaybackVideoMode)
        *object = static_cast<IZqPlaybackVideoMode*>(this);
    else if (iid == IID_IZqVideoModeOutputDevice)
        *object = static_cast<IZqVideoModeOutputDevice*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CZqDShowDeviceVideoMode::AddRef() { return InterlockedIncrement(&m_references); }

ULONG CZqDShowDeviceVideoMode::Release()
{
    // The decision uses the value the decrement returned. Reading m_references again could see a
    // change made by another thread in between.
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) {
        // 31 contains bit 4, so this empties the device list and releases the inner modes while
        // the object is still whole.
        Destroy(31);
        delete this;
    }
    return left;
}

// ---- devices -------------------------------------------------------------------------------

CZqDShowDeviceVideoMode::tDShowVMDevice* CZqDShowDeviceVideoMode::GetPrimaryDevice() const
{
    for (const auto& device : m_devices)
        if (device->record.kind == DEVICE_PRIMARY)
            return device.get();
    // A single entry counts as primary whatever its kind. If the primary is removed and one other
    // device remains, GetInfo and the add action still find a mode to ask; with two or more
    // entries and none marked primary the answer is null.
    return m_devices.size() == 1 ? m_devices.front().get() : nullptr;
}

// ActivateDevice clears the flags before it sets one, so the first match is the one it chose. Null
// means an empty list or one in which nothing has been activated yet.
CZqDShowDeviceVideoMode::tDShowVMDevice* CZqDShowDeviceVideoMode::GetActiveDevice() const
{
    for (const auto& device : m_devices)
        if (device->active)
            return device.get();
    return nullptr;
}

// The returned pointer survives growth of the list, because the vector holds pointers to the
// entries and not the entries themselves. It ends when that entry is removed or the list is
// cleared.
CZqDShowDeviceVideoMode::tDShowVMDevice* CZqDShowDeviceVideoMode::FindDevice(const GUID& id) const
{
    for (const auto& device : m_devices)
        if (device->record.regionId == id)
            return device.get();
    return nullptr;
}

// Looks at the record's id alone. An unknown id activates the first entry instead and still
// answers S_OK, so a caller that needs an error must look the id up beforehand, as ACTION_ACTIVATE
// does.
HRESULT CZqDShowDeviceVideoMode::ActivateDevice(const DeviceActionRecord& record)
{
    for (const auto& device : m_devices)
        device->active = false;
    if (tDShowVMDevice* device = FindDevice(record.regionId)) {
        device->active = true;
        return S_OK;
    }
    TracePrintf("%s(%ld): WARNING! The device should be activated is not present.\n", __FILE__, long(__LINE__));
    if (!m_devices.empty())
        m_devices.front()->active = true;
    return S_OK;
}

// Keeps the overlay for the primary device. With m_modeId 4, a description asking for 4 on another
// device becomes 3; with m_modeId 3, or for the primary, the id passes unchanged.
void CZqDShowDeviceVideoMode::AdjustDeviceModeId(const tDShowVMDevice& device, VideoModeDescription* d) const
{
    if (m_modeId == VIDEO_MODE_OVERLAY && device.record.kind != DEVICE_PRIMARY && d->modeId == VIDEO_MODE_OVERLAY)
        d->modeId = VIDEO_MODE_VMR9;
}

// The given entry is recognised by its address, so it may be in the list or not yet added. Demoted
// entries change their kind here, and their inner modes stay as they are.
void CZqDShowDeviceVideoMode::MakeOnlyPrimary(const tDShowVMDevice& primary)
{
    for (const auto& device : m_devices)
        if (device.get() != &primary && device->record.kind == DEVICE_PRIMARY)
            device->record.kind = DEVICE_OTHER;
}

// Hands the caller a reference to the new mode, to be released by the caller. An unknown mode id
// and a failed allocation both end in E_FAIL, with *out null.
HRESULT CZqDShowDeviceVideoMode::CreateDeviceMode(IZqVideoMode** out, const VideoModeDescription* d, uint32_t flags)
{
    if (!out || !d)
        return E_POINTER;
    *out = nullptr;
    CZqVideoModeBase* mode = nullptr;
    if (d->modeId == VIDEO_MODE_VMR9)
        mode = new (std::nothrow) CZqDShowVMR9VideoMode;
    else if (d->modeId == VIDEO_MODE_OVERLAY)
        mode = new (std::nothrow) CZqDShowOverlayVideoMode;
    if (!mode)
        return E_FAIL;
    if (!(flags & CONSTRUCT_ONLY)) {
        const HRESULT hr = mode->Create(d, nullptr, m_lock);
        if (FAILED(hr)) {
            // The mode has not been handed out yet, so its reference is given back here and *out
            // stays null.
            mode->Release();
            return hr;
        }
    }
    *out = mode;
    return S_OK;
}

HRESULT CZqDShowDeviceVideoMode::FindOrCreateDevice(const DeviceActionRecord* record, const VideoModeDescription* d,
                                                    uint32_t flags, bool connect, tDShowVMDevice** out)
{
    if (!record || !d || !out)
        return E_POINTER;
    *out = nullptr;
    // Entering a listed device again would share its inner mode between two entries.
    if (record->regionId != GUID_NULL)
        if (tDShowVMDevice* existing = FindDevice(record->regionId)) {
            *out = existing;
            return S_OK;
        }
    // Until the entry is moved into the list, this pointer owns it. Each early return below thus
    // frees the entry along with whatever inner mode it holds.
    auto device = std::unique_ptr<tDShowVMDevice>(new (std::nothrow) tDShowVMDevice);
    if (!device)
        return E_OUTOFMEMORY;
    // Just the kind is taken from the record. Rectangles and the window reach the inner mode
    // through the description, and the id is made further down.
    device->record.kind = record->kind;
    tDShowVMDevice* primary = GetPrimaryDevice();
    HRESULT hr = S_OK;
    // The plain way: the entry gets a mode of its own. The other branch runs when a primary is
    // added while one exists, because the overlay mode has to change hands instead of being made
    // twice.
    if ((flags & CONSTRUCT_ONLY) || !primary || record->kind != DEVICE_PRIMARY) {
        VideoModeDescription wanted = *d;
        AdjustDeviceModeId(*device, &wanted);
        hr = CreateDeviceMode(&device->mode, &wanted, flags);
        if (SUCCEEDED(hr) && connect)
            hr = WithMode(device.get(), [](IZqDShowVideoMode* mode) { return mode->Connect(1); });
    } else {
        // A new primary takes the overlay mode over; the former one
        // becomes another device with a mode made from its description.
        IZqVideoMode* overlay = primary->mode;
        primary->mode = nullptr;
        // The kind has to change before AdjustDeviceModeId sees this entry. Still marked primary,
        // it would keep the overlay id and a second overlay mode would be made.
        primary->record.kind = DEVICE_OTHER;
        hr = overlay ? S_OK : E_UNEXPECTED;
        VideoModeDescription former = overlay ? CurrentDescription(overlay, &hr) : VideoModeDescription{};
        if (SUCCEEDED(hr)) {
            AdjustDeviceModeId(*primary, &former);
            hr = CreateDeviceMode(&primary->mode, &former, flags);
        }
        if (SUCCEEDED(hr) && connect)
            hr = WithMode(primary, [](IZqDShowVideoMode* mode) { return mode->Connect(1); });
        if (SUCCEEDED(hr)) {
            // The overlay is handed over after the former primary has its replacement. Until here
            // just the local pointer holds it, so that the branch below can put it back.
            device->mode = overlay;
            overlay->SetDescription(d);
        } else {
            // Undoes the exchange: a half-made replacement is released, and the former primary
            // gets its overlay mode and its kind back.
            if (primary->mode)
                primary->mode->Release();
            primary->mode = overlay;
            primary->record.kind = DEVICE_PRIMARY;
        }
    }
    if (FAILED(hr))
        return hr;
    if (FAILED(CoCreateGuid(&device->record.regionId)))
        return E_FAIL;
    if (device->record.kind == DEVICE_PRIMARY)
        MakeOnlyPrimary(*device);
    // The move leaves the local pointer empty, so the result has to be read back from the list.
    m_devices.push_back(std::move(device));
    *out = m_devices.back().get();
    return S_OK;
}

// ---- IZqVideoMode ----------------------------------------------------------------------------

HRESULT CZqDShowDeviceVideoMode::Create(const VideoModeDescription* d, void*, IUnknown*)
{
    if (!d)
        return E_POINTER;
    // Empties the list first. With an old primary still present, FindOrCreateDevice would take the
    // exchange branch instead of building a first device.
    Destroy(31);
    DeviceActionRecord record;
    record.kind = DEVICE_PRIMARY;
    DeviceActionRecordFromDescription(&record, *d);
    tDShowVMDevice* primary = nullptr;
    // Flags 0 means the inner mode's Create is called as well, unlike in the constructor.
    // Connecting is left to a later Connect call.
    const HRESULT hr = FindOrCreateDevice(&record, d, 0, false, &primary);
    if (SUCCEEDED(hr))
        ActivateDevice(primary->record);
    return hr;
}

// Bit 4 drops the whole list. Without it the flags go to the active inner mode and the entries
// stay: 31 (16+8+4+2+1) clears, 3 is forwarded. With no active mode there is nothing to do and the
// answer is S_OK.
HRESULT CZqDShowDeviceVideoMode::Destroy(uint32_t flags)
{
    if (flags & 4) {
        m_devices.clear();
        return S_OK;
    }
    tDShowVMDevice* active = GetActiveDevice();
    return active && active->mode ? active->mode->Destroy(flags) : S_OK;
}

HRESULT CZqDShowDeviceVideoMode::GetInfo(VideoModeInfo* info)
{
    tDShowVMDevice* primary = GetPrimaryDevice();
    return primary && primary->mode ? primary->mode->GetInfo(info) : E_UNEXPECTED;
}

HRESULT CZqDShowDeviceVideoMode::GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size)
{
    tDShowVMDevice* primary = GetPrimaryDevice();
    return primary && primary->mode ? primary->mode->GetDeinterlaceModeName(mode, name, size) : E_UNEXPECTED;
}

HRESULT CZqDShowDeviceVideoMode::GetDescription(VideoModeDescription* d)
{
    tDShowVMDevice* active = GetActiveDevice();
    if (!active || !active->mode)
        return E_UNEXPECTED;
    const HRESULT hr = active->mode->GetDescription(d);
    // The active device may run the mixing renderer while this object stands for the overlay. The
    // caller gets the id it chose, and SetDescription translates it again, so a description can be
    // read, changed and written back.
    if (SUCCEEDED(hr))
        d->modeId = m_modeId;
    return hr;
}

HRESULT CZqDShowDeviceVideoMode::SetDescription(const VideoModeDescription* d)
{
    tDShowVMDevice* active = GetActiveDevice();
    if (!active || !active->mode)
        return E_UNEXPECTED;
    if (!d)
        return E_POINTER;
    // The id is adjusted on a copy, as the caller's description is const and may be used again.
    VideoModeDescription adjusted = *d;
    AdjustDeviceModeId(*active, &adjusted);
    return active->mode->SetDescription(&adjusted);
}

// ---- forwarding --------------------------------------------------------------------------

template <class Interface, class Call>
HRESULT CZqDShowDeviceVideoMode::WithActive(REFIID iid, Call call)
{
    tDShowVMDevice* active = GetActiveDevice();
    if (!active || !active->mode)
        return E_UNEXPECTED;
    Interface* inner = nullptr;
    if (FAILED(active->mode->QueryInterface(iid, reinterpret_cast<void**>(&inner))))
        return E_FAIL;
    // The result is kept so that the reference taken by QueryInterface can be given back before
    // returning. The inner mode's own code then passes to the caller unchanged.
    const HRESULT hr = call(inner);
    inner->Release();
    return hr;
}

// Like WithActive, but for a given device, which need not be active or even listed yet;
// FindOrCreateDevice connects a new entry this way. The device pointer must not be null.
template <class Call>
HRESULT CZqDShowDeviceVideoMode::WithMode(tDShowVMDevice* device, Call call)
{
    IZqDShowVideoMode* inner = nullptr;
    if (!device->mode || FAILED(device->mode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&inner))))
        return E_FAIL;
    const HRESULT hr = call(inner);
    inner->Release();
    return hr;
}

HRESULT CZqDShowDeviceVideoMode::GetGraph(void* info)
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [&](auto* m) { return m->GetGraph(info); });
}

HRESULT CZqDShowDeviceVideoMode::SetGraph(const void* info)
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [&](auto* m) { return m->SetGraph(info); });
}

HRESULT CZqDShowDeviceVideoMode::GetInputFilter(IUnknown** filter)
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [&](auto* m) { return m->GetInputFilter(filter); });
}

HRESULT CZqDShowDeviceVideoMode::GetRendererFilter(IUnknown** filter)
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [&](auto* m) { return m->GetRendererFilter(filter); });
}

HRESULT CZqDShowDeviceVideoMode::Connect(uint32_t flags)
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [&](auto* m) { return m->Connect(flags); });
}

HRESULT CZqDShowDeviceVideoMode::GetMediaType(void* type)
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [&](auto* m) { return m->GetMediaType(type); });
}

HRESULT CZqDShowDeviceVideoMode::Unused9()
{
    return WithActive<IZqDShowVideoMode>(IID_IZqDShowVideoMode, [](auto* m) { return m->Unused9(); });
}

HRESULT CZqDShowDeviceVideoMode::PaintVideo(IZQVideoFrame* frame, uint32_t flags)
{
    return WithActive<IZqPlaybackVideoMode>(IID_IZqPlaybackVideoMode,
                                            [&](auto* m) { return m->PaintVideo(frame, flags); });
}

HRESULT CZqDShowDeviceVideoMode::GetFrameFormat(VideoFrameInfo* info)
{
    return WithActive<IZqPlaybackVideoMode>(IID_IZqPlaybackVideoMode, [&](auto* m) { return m->GetFrameFormat(info); });
}

HRESULT CZqDShowDeviceVideoMode::SetFrameFormat(const VideoFrameInfo* info, uint32_t flags)
{
    return WithActive<IZqPlaybackVideoMode>(IID_IZqPlaybackVideoMode,
                                            [&](auto* m) { return m->SetFrameFormat(info, flags); });
}

HRESULT CZqDShowDeviceVideoMode::SetPlaybackStopped(BOOL stopped)
{
    return WithActive<IZqPlaybackVideoMode>(IID_IZqPlaybackVideoMode,
                                            [&](auto* m) { return m->SetPlaybackStopped(stopped); });
}

HRESULT CZqDShowDeviceVideoMode::SetCallback(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3,
                                             IZqPlaybackVideoModeCallback* callback)
{
    tDShowVMDevice* device = FindDevice(GuidOf(id0, id1, id2, id3));
    // An id that matches no entry falls back to the active device. The four words are still passed
    // on as received, so the inner mode sees the caller's id.
    if (!device)
        device = GetActiveDevice();
    if (!device || !device->mode)
        return E_UNEXPECTED;
    IZqPlaybackVideoModeNotify* notify = nullptr;
    if (FAILED(device->mode->QueryInterface(IID_IZqPlaybackVideoModeNotify, reinterpret_cast<void**>(&notify))))
        return E_FAIL;
    const HRESULT hr = notify->SetCallback(id0, id1, id2, id3, callback);
    notify->Release();
    return hr;
}

// ---- device actions ----------------------------------------------------------------------

HRESULT CZqDShowDeviceVideoMode::DoDeviceAction(DeviceActionRecord* record, uint32_t action)
{
    if (!record)
        return E_POINTER;
    switch (action) {
    case ACTION_ADD: {
        tDShowVMDevice* primary = GetPrimaryDevice();
        if (!primary || !primary->mode)
            return E_FAIL;
        HRESULT hr = S_OK;
        // A new device starts from the primary's present description, and the record's rectangles,
        // aspect and window are laid over it. Adding therefore needs a primary with an inner mode.
        VideoModeDescription d = CurrentDescription(primary->mode, &hr);
        DescriptionFromRecord(*record, &d);
        tDShowVMDevice* device = nullptr;
        hr = FindOrCreateDevice(record, &d, 0, true, &device);
        if (FAILED(hr))
            return hr;
        // The caller needs this id for later set, remove and activate calls. For a record whose id
        // was listed already, it is the same id again.
        record->regionId = device->record.regionId;
        return S_OK;
    }
    case ACTION_SET: {
        tDShowVMDevice* device = FindDevice(record->regionId);
        if (!device)
            return E_INVALIDARG;
        if (device->mode) {
            VideoModeDescription d;
            // An empty mask makes the change partial: after the next call it names just the fields
            // the record supplies.
            d.mask = 0;
            DescriptionFromRecord(*record, &d);
            device->mode->SetDescription(&d);
        }
        if (record->kind == DEVICE_PRIMARY)
            MakeOnlyPrimary(*device);
        device->record.kind = record->kind;
        return S_OK;
    }
    case ACTION_REMOVE: {
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                        [&](const auto& d) { return d->record.regionId == record->regionId; });
        if (found == m_devices.end())
            return E_INVALIDARG;
        // Read before the erase, which destroys the entry the iterator points to.
        const bool wasActive = (*found)->active;
        m_devices.erase(found);
        if (wasActive) {
            TracePrintf("%s(%ld): INFO: The active device will be removed, set the first device in list active.\n",
                        __FILE__, long(__LINE__));
            // Another device takes over so that forwarded calls keep a target. Once the last
            // device has gone, they answer E_UNEXPECTED.
            if (!m_devices.empty())
                ActivateDevice(m_devices.front()->record);
        }
        return S_OK;
    }
    case ACTION_GET: {
        const tDShowVMDevice* device = FindDevice(record->regionId);
        if (!device)
            return E_INVALIDARG;
        *record = device->record;
        // The stored record has been copied by now, so the caller gets the id and kind even when
        // there is no inner mode. With one, its live description is written over the copy.
        if (!device->mode)
            return E_FAIL;
        HRESULT hr = S_OK;
        const VideoModeDescription d = CurrentDescription(device->mode, &hr);
        DeviceActionRecordFromDescription(record, d);
        return hr;
    }
    case ACTION_ACTIVATE:
        // Checked here because ActivateDevice would pick the first device for an unknown id
        // instead of failing.
        if (!FindDevice(record->regionId))
            return E_INVALIDARG;
        return ActivateDevice(*record);
    case ACTION_GET_ACTIVE: {
        // Answers the stored record without asking the inner mode, so fields that live in the
        // description are not refreshed as they are by ACTION_GET.
        const tDShowVMDevice* active = GetActiveDevice();
        if (!active)
            return E_FAIL;
        *record = active->record;
        return S_OK;
    }
    default: return E_NOTIMPL;
    }
}
