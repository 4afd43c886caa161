/*
 * Draws video frames with plain GDI into child windows, one window per device, and keeps those
 * devices in a list of which at most one is active. PaintVideo takes a frame for the active device
 * and sends it to the window. The frame is copied as it is when it matches the window's picture,
 * or else scaled while its pixels are written. The device keeps the last frame, so a later
 * background erase can draw it again. Changes of rectangle, aspect or shown part go into the
 * device record first, and ShapePicture then works out the picture from it. Painting and drawing
 * hold the mode lock.
 */
#include "monitor/VfwVideoMode.h"

#include "core/Logger.h"
#include "core/PerformanceTimers.h"
#include "core/Rounding.h"
#include "pictures/DibToolkit.h"
#include "pictures/MixLoops.h"
#include "pictures/VideoFrame.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/NearestRows.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "views/windows/RectSize.h"

#include <algorithm>

namespace {
constexpr const char* kDeviceWindowClass = "ZqVideoModeWindow";
// Shared by all modes and made by the first scaled draw.
CPerfTimer* g_resizeTimer = nullptr;

// May be called for each new window: a class already registered counts as success, where a second
// RegisterClass would fail. The class itself has DefWindowProc, and messages reach the mode once
// CreateDeviceWindow has put SubclassProc in its place.
bool RegisterDeviceWindowClass()
{
    WNDCLASS existing{};
    if (GetClassInfo(nullptr, kDeviceWindowClass, &existing))
        return true;
    WNDCLASS wc{};
    // Without this style Windows sends no double clicks to the window, and DeviceWindowProc could
    // not pass them to the parent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kDeviceWindowClass;
    return RegisterClass(&wc) != 0;
}

// A frame scaled into a window's pixels as they are written: the part of
// the frame shown over the picture's place, black around it.
struct ScaledPicture {
    NearestRows24To32 rows;
    // Borrowed from the source frame, not copied, so the frame must outlive the write.
    const BYTE* bits;
    RECT place;

    // Called back for a run of window pixels, with the ScaledPicture as context. Window rows are
    // counted from the top of the window and picture rows from the top of the place: with
    // place.top at 60, window row 100 takes picture row 40.
    static void WriteRow(void* context, uint32_t* pixels, int x, int y, int count)
    {
        const auto& picture = *static_cast<const ScaledPicture*>(context);
        const PlacedRun run = BlackAroundPlace(picture.place, pixels, x, y, count);
        picture.rows.Row(run.pixels, picture.bits, run.x, y - picture.place.top, run.count);
    }
};

// Takes the new reference before it drops the old one. ShapePicture puts the last frame into its
// own slot again, and releasing first could destroy the frame while it is still needed. A null
// frame empties the slot.
void Replace(IZQVideoFrame*& slot, IZQVideoFrame* frame)
{
    if (frame)
        frame->AddRef();
    if (slot)
        slot->Release();
    slot = frame;
}
} // namespace

// Owns its window and one reference for each frame slot that is filled. The list holds it by
// unique_ptr, so taking it off the list destroys the window and releases the frames.
struct CZqVfWVideoMode::Device {
    DeviceActionRecord record;
    VideoFrameInfo picture{};            // the size and aspect of the picture in the window
    IZQVideoFrame* shownFrame = nullptr; // a frame of the picture's size shown whole, drawn as it came
    IZQVideoFrame* lastFrame = nullptr;  // scaled while drawn when it is not the shown frame
    WNDPROC previousProc = nullptr;
    bool active = false;
    HWND window = nullptr;

    ~Device()
    {
        // The old procedure goes back before the window is destroyed. The messages sent during
        // destruction would otherwise reach DeviceWindowProc, which walks the device list while
        // this device is being taken out of it.
        if (window) {
            SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
            DestroyWindow(window);
        }
        Replace(shownFrame, nullptr);
        Replace(lastFrame, nullptr);
    }
};

// One of the five mask bits is enough to let the copy through, and then all four fields are
// copied, whether their own bits are set or not. The description must therefore be filled in
// whole. Kind, region id and shown fractions of the record stay as they were.
HRESULT DeviceActionRecordFromDescription(DeviceActionRecord* record, const VideoModeDescription& d)
{
    if (!(d.mask & (VMD_WINDOW_RECT | VMD_SOURCE_RECT | VMD_FRAME_RECT | VMD_ASPECT | VMD_WINDOW)))
        return E_INVALIDARG;
    record->frameRect = d.frameRect;
    record->aspectRatio = d.aspectRatio;
    record->windowRect = d.windowRect;
    record->window = d.window;
    return S_OK;
}

// The way back: source and frame rectangle both get the record's frame rectangle, and mask and
// flags are left alone.
void DescriptionFromDeviceActionRecord(VideoModeDescription* d, const DeviceActionRecord& record)
{
    d->sourceRect = d->frameRect = record.frameRect;
    d->aspectRatio = record.aspectRatio;
    d->windowRect = record.windowRect;
    d->window = record.window;
}

// The aspect of the shown part, from the aspect of the whole frame. With an aspect of 1.6, the
// left half at full height gives 1.6 * 0.5 / 1 = 0.8. A shown height of zero is taken as 1 to
// avoid the division by zero, and no device means the whole frame.
double GetDeviceAspectRatio(const DeviceActionRecord* device, double aspect)
{
    if (!device)
        return aspect;
    const double height = device->shownBottom - device->shownTop;
    return aspect * (device->shownRight - device->shownLeft) / (height == 0 ? 1.0 : height);
}

CZqVfWVideoMode::CZqVfWVideoMode() { ResetDescription(); }

CZqVfWVideoMode::~CZqVfWVideoMode() { m_devices.clear(); }

// Answers for the two interfaces added here and leaves other ids to the base class. The casts
// matter, as each interface has its own pointer within the object. The caller owns the reference
// added.
HRESULT CZqVfWVideoMode::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IZqPlaybackVideoMode)
        *object = static_cast<IZqPlaybackVideoMode*>(this);
    else if (iid == IID_IZqVideoModeOutputDevice)
        *object = static_cast<IZqVideoModeOutputDevice*>(this);
    else
        return CZqVideoModeBase::QueryInterface(iid, object);
    AddRef();
    return S_OK;
}

VideoModeDescription CZqVfWVideoMode::InitDescription()
{
    VideoModeDescription d = CZqVideoModeBase::InitDescription();
    d.modeId = VIDEO_MODE_VFW;
    d.usage = VIDEO_USAGE_PLAYBACK;
    d.graphKind = 2;
    return d;
}

// One call may ask for both kinds of information, and E_FAIL remains when the request holds
// neither bit. The caller must set cbSize first.
HRESULT CZqVfWVideoMode::GetInfo(VideoModeInfo* info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(VideoModeInfo))
        return E_UNEXPECTED;
    HRESULT hr = E_FAIL;
    if (info->request & VMI_CAPABILITIES) {
        info->capabilities = 0x1C; // playback, scales itself
        hr = S_OK;
    }
    if (info->request & VMI_SUBTYPES) {
        // Meant for two calls: without a buffer the caller learns the count, then it comes back
        // with a buffer and that count.
        if (!info->buffer)
            info->count = 1;
        else if (info->count == 1)
            info->buffer[0] = MEDIASUBTYPE_RGB24;
        hr = S_OK;
    }
    return hr;
}

HRESULT CZqVfWVideoMode::Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock)
{
    HRESULT hr = CZqVideoModeBase::Create(description, graphInfo, lock);
    CVideoModeLockScope scope(ModeLock());
    if (FAILED(hr))
        return hr;
    DeviceActionRecord record;
    // Kind 1 marks the primary device, see MakeOnlyPrimary.
    record.kind = 1;
    DeviceActionRecordFromDescription(&record, m_description);
    Device* device = CreateDevice(record);
    if (!device)
        return E_OUTOFMEMORY;
    m_created = true;
    // The region id was drawn in CreateDevice. Activating by it also turns off devices left from
    // before.
    ActivateDevice(device->record.regionId);
    return S_OK;
}

HRESULT CZqVfWVideoMode::Destroy(uint32_t flags)
{
    m_created = false;
    // Without this bit the devices live on, with their windows and last frames.
    if (flags & 8)
        m_devices.clear();
    return CZqVideoModeBase::Destroy(flags);
}

// The devices keep their pictures: there is nothing to refresh.
HRESULT CZqVfWVideoMode::Invalidate(uint32_t) { return E_NOTIMPL; }

// Applies the parts named in the mask to the description and to the active device, if there is
// one. Without a device the description still takes the values.
HRESULT CZqVfWVideoMode::ApplyDescription(const VideoModeDescription* d)
{
    Device* device = GetActiveDevice();
    bool changed = false;
    // Comes before the rectangle, which is applied only when a parent window is known: a call that
    // brings both then works in one go.
    if (d->mask & VMD_WINDOW) {
        m_description.window = d->window;
        if (device && device->window)
            SetParent(device->window, d->window);
        changed = true;
    }
    if ((d->mask & VMD_WINDOW_RECT) && m_description.window &&
        (Width(d->windowRect) != Width(m_description.windowRect) ||
         Height(d->windowRect) != Height(m_description.windowRect))) {
        m_description.windowRect = d->windowRect;
        if (device) {
            device->record.windowRect = d->windowRect;
            MoveWindow(device->window, d->windowRect.left, d->windowRect.top, Width(d->windowRect),
                       Height(d->windowRect), TRUE);
        }
        changed = true;
    }
    // The exclusive or finds a flipped fixed-aspect bit, so switching that bit applies even when
    // the ratio itself is the same.
    if ((d->mask & VMD_ASPECT) &&
        (d->aspectRatio != m_description.aspectRatio || ((d->flags ^ m_description.flags) & VMD_FIXED_ASPECT))) {
        m_description.aspectRatio = d->aspectRatio;
        m_description.flags = d->flags;
        if (device)
            device->record.aspectRatio = d->aspectRatio;
        changed = true;
    }
    // Done once, after all parts are stored, because ShapePicture reads the rectangle and aspect
    // from the record and the fixed-aspect bit from m_description.
    if (changed && device)
        ShapePicture(*device);
    return S_OK;
}

// Describes the frame rectangle of the active device, not the size of its window.
HRESULT CZqVfWVideoMode::GetFrameFormat(VideoFrameInfo* info)
{
    if (!info)
        return E_POINTER;
    Device* device = GetActiveDevice();
    if (!device)
        return E_FAIL;
    const RECT& frame = device->record.frameRect;
    info->Set(MEDIASUBTYPE_RGB24, SIZE{Width(frame), Height(frame)}, device->record.aspectRatio, Width(frame));
    return S_OK;
}

// S_OK means the format fits as it is, S_FALSE that the mode was changed for it. Without bit 1 in
// the flags nothing is adapted, and a format that does not fit fails.
HRESULT CZqVfWVideoMode::SetFrameFormat(const VideoFrameInfo* info, uint32_t flags)
{
    if (!info)
        return E_POINTER;
    if (info->subtype != MEDIASUBTYPE_RGB24 && info->subtype != MEDIASUBTYPE_YUY2 &&
        info->subtype != MEDIASUBTYPE_YV12 && info->subtype != MEDIASUBTYPE_RGB32)
        return E_INVALIDARG;
    Device* device = GetActiveDevice();
    if (!device)
        return E_FAIL;
    // The checks below work on the description, so it is first brought in line with the device
    // that will show the frames.
    DescriptionFromDeviceActionRecord(&m_description, device->record);
    const bool sizeFits = SUCCEEDED(CheckFrameSize(&m_description, *info));
    const bool aspectFits = SUCCEEDED(CheckAspectRatio(&m_description, info->GetAspectRatio()));
    if (sizeFits && aspectFits) {
        ShapePicture(*device);
        return S_OK;
    }
    if (!(flags & 1))
        return E_FAIL;
    // The aspect goes first and ends the call, even when the size does not fit either.
    if (!aspectFits) {
        VideoModeDescription change;
        change.mask = VMD_ASPECT;
        change.aspectRatio = info->GetAspectRatio();
        // ApplyDescription stores the flags together with the aspect, so the present ones are
        // handed on to keep them.
        change.flags = m_description.flags;
        SetDescription(&change);
        return S_FALSE;
    }
    FitFrameToMode(*info, &m_description);
    DeviceActionRecordFromDescription(&device->record, m_description);
    return S_FALSE;
}

HRESULT CZqVfWVideoMode::SetPlaybackStopped(BOOL stopped) { return SetStopped(stopped); }

// The record goes in and out. Its region id picks the device, except for adding, where the new id
// is written back, and for getting the active one.
HRESULT CZqVfWVideoMode::DoDeviceAction(DeviceActionRecord* record, uint32_t action)
{
    if (!record)
        return E_POINTER;
    switch (action) {
    case ACTION_ADD: {
        Device* device = CreateDevice(*record);
        if (!device)
            return E_FAIL;
        record->regionId = device->record.regionId;
        return S_OK;
    }
    case ACTION_SET: {
        Device* device = FindDevice(record->regionId);
        if (!device)
            return E_INVALIDARG;
        // A window already under the right parent is not moved in the window tree again.
        if (record->window != GetParent(device->window))
            SetParent(device->window, record->window);
        device->record.window = record->window;
        // Window rectangle, frame rectangle, fractions and aspect.
        device->record.frameRect = record->frameRect;
        device->record.shownLeft = record->shownLeft;
        device->record.shownTop = record->shownTop;
        device->record.shownRight = record->shownRight;
        device->record.shownBottom = record->shownBottom;
        device->record.aspectRatio = record->aspectRatio;
        device->record.windowRect = record->windowRect;
        const RECT& r = record->windowRect;
        MoveWindow(device->window, r.left, r.top, Width(r), Height(r), TRUE);
        // Needs the new rectangle, fractions and aspect in the record, so it follows the copies
        // above.
        ShapePicture(*device);
        if (record->kind == 1)
            MakeOnlyPrimary(*device);
        device->record.kind = record->kind;
        return S_OK;
    }
    case ACTION_REMOVE: {
        const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                        [&](const auto& d) { return d->record.regionId == record->regionId; });
        if (found == m_devices.end())
            return E_INVALIDARG;
        // Read before the erase, which destroys the device.
        const bool wasActive = (*found)->active;
        m_devices.erase(found);
        // Hands the active role to the first device left, so a list that still has devices keeps
        // one to paint on.
        if (wasActive && !m_devices.empty()) {
            TracePrintf("%s(%ld): INFO: The active device will be removed, set the first device in list active.\n",
                        __FILE__, static_cast<long>(__LINE__));
            ActivateDevice(m_devices.front()->record.regionId);
        }
        return S_OK;
    }
    case ACTION_GET: {
        const Device* device = FindDevice(record->regionId);
        if (!device)
            return E_INVALIDARG;
        *record = device->record;
        return S_OK;
    }
    case ACTION_ACTIVATE:
        if (!FindDevice(record->regionId))
            return E_INVALIDARG;
        ActivateDevice(record->regionId);
        return S_OK;
    case ACTION_GET_ACTIVE: {
        // May itself make the first device active when none was.
        const Device* device = GetActiveDevice();
        if (!device)
            return E_FAIL;
        *record = device->record;
        return S_OK;
    }
    default: return E_NOTIMPL;
    }
}

// Unlike GetActiveDevice it changes nothing: with devices present but none marked active, it
// answers null.
HWND CZqVfWVideoMode::ActiveDeviceWindow() const
{
    for (const auto& device : m_devices)
        if (device->active)
            return device->window;
    return nullptr;
}

// The device joins the list only once its window exists, so a failure leaves the list untouched
// and the unique_ptr cleans up. The returned pointer is borrowed and ends with the device's
// removal from the list.
CZqVfWVideoMode::Device* CZqVfWVideoMode::CreateDevice(const DeviceActionRecord& record)
{
    auto device = std::make_unique<Device>();
    device->record = record;
    device->record.cbSize = sizeof(DeviceActionRecord);
    m_created = true;
    if (FAILED(CreateDeviceWindow(*device, record.window)))
        return nullptr;
    // Replaces whatever id came in with the record.
    CoCreateGuid(&device->record.regionId);
    if (device->record.kind == 1)
        MakeOnlyPrimary(*device);
    m_devices.push_back(std::move(device));
    return m_devices.back().get();
}

HRESULT CZqVfWVideoMode::CreateDeviceWindow(Device& device, HWND parent)
{
    if (device.window)
        DestroyWindow(device.window);
    device.window = nullptr;
    if (!RegisterDeviceWindowClass())
        return E_FAIL;
    const RECT& r = device.record.windowRect;
    // Siblings above it (a tracker frame over the picture) stay on top of the frames.
    device.window = CreateWindowEx(0, kDeviceWindowClass, "VfW", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top,
                                   Width(r), Height(r), parent, nullptr, nullptr, nullptr);
    if (!device.window)
        return E_FAIL;
    // Must be set before the procedure is exchanged: SubclassProc finds the mode through this
    // value and falls back to DefWindowProc while it is null.
    SetWindowLongPtr(device.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    device.previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(device.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    // An empty window rectangle leaves the picture without a shape here; PaintVideo tries again
    // when a frame comes.
    ShapePicture(device);
    return S_OK;
}

CZqVfWVideoMode::Device* CZqVfWVideoMode::FindDevice(const GUID& id) const
{
    for (const auto& device : m_devices)
        if (device->record.regionId == id)
            return device.get();
    return nullptr;
}

// When no device is marked, the first one becomes active and stays so. Null means the list is
// empty.
CZqVfWVideoMode::Device* CZqVfWVideoMode::GetActiveDevice()
{
    for (const auto& device : m_devices)
        if (device->active)
            return device.get();
    if (m_devices.empty())
        return nullptr;
    m_devices.front()->active = true;
    return m_devices.front().get();
}

void CZqVfWVideoMode::ActivateDevice(const GUID& id)
{
    Device* chosen = FindDevice(id);
    // An unknown id falls back to the first device; with an empty list nothing happens.
    if (!chosen) {
        TracePrintf("%s(%ld): WARNING! The device should be activated is not present.\n", __FILE__,
                    static_cast<long>(__LINE__));
        if (m_devices.empty())
            return;
        chosen = m_devices.front().get();
    }
    for (const auto& device : m_devices)
        device->active = device.get() == chosen;
}

// Takes kind 1 from the others and leaves the given device alone, so callers may set its own kind
// before or after, and it need not be in the list yet.
void CZqVfWVideoMode::MakeOnlyPrimary(const Device& primary)
{
    for (const auto& device : m_devices)
        if (device.get() != &primary && device->record.kind == 1)
            device->record.kind = 0;
}

// Fits the picture to the window rectangle and the aspect of the shown part. S_FALSE means it
// already fitted, with aspects within 0.01 taken as equal. An empty rectangle fails and keeps the
// former picture.
HRESULT CZqVfWVideoMode::ShapePicture(Device& device)
{
    const RECT& r = device.record.windowRect;
    const double aspect = GetDeviceAspectRatio(&device.record, device.record.aspectRatio);
    if (device.picture.IsValid() && device.picture.width == Width(r) && device.picture.height == Height(r) &&
        IsNearlyEqual(device.picture.GetAspectRatio(), aspect, 0.01))
        return S_FALSE;
    if (Width(r) <= 0 || Height(r) <= 0)
        return E_FAIL;
    device.picture.Set(MEDIASUBTYPE_RGB24, SIZE{Width(r), Height(r)},
                       m_description.flags & VMD_FIXED_ASPECT ? aspect : -1.0, 0);
    // Whether the last frame can be copied as it is depends on the picture size, so that choice is
    // made anew.
    TakeFrame(device, device.lastFrame);
    return S_OK;
}

// Keeps the frame for repainting and decides how it will be drawn. For a 640x480 picture, a
// 640x480 frame with fractions from 0 to 1 also becomes the shown frame; a 320x240 frame, or a
// shown width of 0.5, leaves that slot empty and is scaled.
void CZqVfWVideoMode::TakeFrame(Device& device, IZQVideoFrame* frame)
{
    Replace(device.lastFrame, frame);
    const DeviceActionRecord& shown = device.record;
    const SIZE size = frame ? frame->GetFrameSize() : SIZE{};
    const bool asItCame = size.cx == device.picture.width && size.cy == device.picture.height &&
                          shown.shownRight - shown.shownLeft == 1 && shown.shownBottom - shown.shownTop == 1;
    Replace(device.shownFrame, asItCame ? frame : nullptr);
}

bool CZqVfWVideoMode::DrawScaled(const Device& device, HDC dc, IZQVideoFrame* source) const
{
    const BITMAPINFOHEADER* header = source->GetFormat();
    if (!header || !source->GetBits())
        return false;
    const SIZE sourceSize = source->GetFrameSize();
    const DeviceActionRecord& shown = device.record;
    const RECT whole{0, 0, device.picture.width, device.picture.height};
    RECT place = whole;
    // The place shrinks only for a fixed aspect and a frame that has one; otherwise the picture
    // fills the window, whatever its proportions.
    if (source->GetAspectRatio() != 0 && (m_description.flags & VMD_FIXED_ASPECT))
        place = FitRectToAspect(whole, device.picture.GetAspectRatio(), FIT_INSIDE);
    // Fractions become source pixels: a frame 720 wide, shown from 0.25 to 0.75, gives columns 180
    // to 540.
    const RECT from{RoundToLong(sourceSize.cx * shown.shownLeft, 0.5), RoundToLong(sourceSize.cy * shown.shownTop, 0.5),
                    RoundToLong(sourceSize.cx * shown.shownRight, 0.5),
                    RoundToLong(sourceSize.cy * shown.shownBottom, 0.5)};
    StartPerformanceTimer(&g_resizeTimer, true, false);
    if (!g_resizeTimer)
        CreatePerformanceTimer(nullptr, &g_resizeTimer, "VideoMode Resize", false);
    // Columns or rows of the part that lie past the frame's edges show black.
    ScaledPicture picture{NearestRows24To32(header, from, SIZE{Width(place), Height(place)}, SimdMixEnabled()),
                          source->GetBits(), place};
    // Writes the whole window area, black borders included, in one pass, so no separate clearing
    // is needed.
    const bool drawn = GdiWritePixels(dc, &whole, &ScaledPicture::WriteRow, &picture);
    StopPerformanceTimer(&g_resizeTimer, false);
    return drawn;
}

HRESULT CZqVfWVideoMode::DrawDeviceFrame(Device& device, IZQVideoFrame* frame)
{
    if (!frame)
        return E_POINTER;
    // PaintVideo already holds this lock when it gets here through SendFrame, while an erase comes
    // without it. The lock must let the same thread in twice.
    CVideoModeLockScope scope(ModeLock());
    HDC dc = GetDC(device.window);
    if (!dc)
        return E_FAIL;
    const SIZE size = frame->GetFrameSize();
    // The comparison is by pointer: TakeFrame must have run for this frame, or it goes the scaled
    // way even when its size matches.
    const bool drawn = frame == device.shownFrame
                           ? StretchDIBits(dc, 0, 0, size.cx, size.cy, 0, 0, size.cx, size.cy, frame->GetBits(),
                                           reinterpret_cast<const BITMAPINFO*>(frame->GetFormat()), DIB_RGB_COLORS,
                                           SRCCOPY) != 0
                           : DrawScaled(device, dc, frame);
    // The error code is read before ReleaseDC, which could change it.
    if (!drawn)
        TracePrintf("(%s)%ld -  Help me! PaintVideo failed GetLastError returned %ld\n", __FILE__,
                    static_cast<long>(__LINE__), static_cast<long>(GetLastError()));
    ReleaseDC(device.window, dc);
    return drawn ? S_OK : E_FAIL;
}

// Shows a frame on the active device and counts it only when the drawing succeeded.
HRESULT CZqVfWVideoMode::PaintVideo(IZQVideoFrame* frame, uint32_t)
{
    if (!frame)
        return E_POINTER;
    CVideoModeLockScope scope(ModeLock());
    Device* device = GetActiveDevice();
    if (!device)
        return E_FAIL;
    if (!device->picture.IsValid()) {
        TracePrintf("%s(%ld): Warning: the picture has no shape yet in CZqVfWVideoMode::PaintVideo\n", __FILE__,
                    static_cast<long>(__LINE__));
        ShapePicture(*device);
        if (!device->picture.IsValid())
            return E_FAIL;
    }
    // Comes before sending, as drawing looks at the shown frame. The frame is kept even if the
    // drawing then fails, and the next erase tries it again.
    TakeFrame(*device, frame);
    StartSendFrameTimer();
    const HRESULT hr = SendFrame(frame, 0);
    StopSendFrameTimer();
    if (SUCCEEDED(hr))
        ++m_presented;
    return hr;
}

HRESULT CZqVfWVideoMode::SendFrame(IZQVideoFrame* frame, uint32_t)
{
    Device* device = GetActiveDevice();
    return device ? DrawDeviceFrame(*device, frame) : E_FAIL;
}

// Nothing is converted, since drawing does the scaling. The caller gets the same frame with a
// reference of its own to release.
HRESULT CZqVfWVideoMode::ConvertFrame(IZQVideoFrame** out, IZQVideoFrame* frame)
{
    if (!out || !frame)
        return E_POINTER;
    frame->AddRef();
    *out = frame;
    return S_OK;
}

LRESULT CZqVfWVideoMode::DeviceWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Device* device = nullptr;
    // Finds no device while the window is still being created, as the device joins the list later;
    // such messages get default handling below.
    for (const auto& candidate : m_devices)
        if (candidate->window == hwnd)
            device = candidate.get();
    // The last frame is drawn through a DC of its own, while the black fill uses the one in
    // wParam. Returning 1 tells Windows that the background is done, so no default erase flickers
    // over the picture.
    if (msg == WM_ERASEBKGND && wParam && device) {
        if (device->lastFrame) {
            DrawDeviceFrame(*device, device->lastFrame);
        } else {
            const RECT client{0, 0, Width(device->record.windowRect), Height(device->record.windowRect)};
            FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        return 1;
    }
    // The range holds mouse moves, left and right presses and releases, and the left double click.
    // The right double click, the middle button and the wheel lie past it.
    if (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONUP) {
        HWND parent = GetParent(hwnd);
        if (parent) {
            // These macros keep the sign, which matters when the mouse is captured and left or
            // above the window. For a child at (40, 30), a click at (10, 5) reaches the parent as
            // (50, 35).
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            MapWindowPoints(hwnd, parent, &point, 1);
            return SendMessage(parent, msg, wParam, MAKELPARAM(point.x, point.y));
        }
    }
    const WNDPROC previous = device ? device->previousProc : nullptr;
    return previous ? CallWindowProc(previous, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CZqVfWVideoMode::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* mode = reinterpret_cast<CZqVfWVideoMode*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    return mode ? mode->DeviceWindowProc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}
