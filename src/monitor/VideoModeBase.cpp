/*
 * Keeps a video mode's description, settings and lock behind a reference count, and takes pushed
 * frames through checking, conversion and drawing. The base class merges masked, partial
 * descriptions into one complete record and copies part of it into the settings; a mode with
 * output devices answers geometry questions from its active device instead. The frame handler is
 * separate and reaches the description through GetModeDescription. Its PaintVideo checks size,
 * then aspect, then converts and passes the result to the mode's SendFrame. The two performance
 * timers are globals, shared by all handlers.
 */
#include "monitor/VideoModeBase.h"

#include "audio/TvCaptureServices.h"
#include "core/Logger.h"
#include "core/PerfTimer.h"
#include "core/PerformanceTimers.h"
#include "core/Rounding.h"
#include "monitor/VideoModeLock.h"
#include "pictures/VideoFrame.h"
#include "video/VideoAllocator.h"

#include <algorithm>
#include <cstring>

namespace {
// Both stay null until the first start creates them, so code outside StartTimer has to allow for
// null.
CPerfTimer* g_sendFrameTimer = nullptr;
CPerfTimer* g_colorConvTimer = nullptr;

bool IsBitSet(uint32_t mask, uint32_t bit) { return (mask & bit) != 0; }

void StartTimer(CPerfTimer** slot, const char* name)
{
    // The slot is filled on first use and kept, so later starts reuse the same timer.
    if (!*slot)
        CreatePerformanceTimer(nullptr, slot, name, false);
    StartPerformanceTimer(slot, true, false);
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }
// BT.601 studio range in 8.8 fixed point.
uint8_t LumaOf(int r, int g, int b) { return Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// The three factors sum to zero here and in the red difference, so any grey gives 128. Pure blue
// gives (112 * 255 + 128) >> 8 = 112, thus 240, the top of the studio range.
uint8_t BlueDifferenceOf(int r, int g, int b) { return Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128); }
uint8_t RedDifferenceOf(int r, int g, int b) { return Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }
} // namespace

HRESULT CheckVideoModeDescription(const VideoModeDescription* description)
{
    if (!description)
        return E_POINTER;
    // Only the size is compared. A record with an empty mask passes, and storing it changes no
    // field.
    return description->cbSize == sizeof(VideoModeDescription) ? S_OK : E_UNEXPECTED;
}

VideoModeDescription DefaultVideoModeDescription()
{
    // The country decides frame height and rate together: 480 lines at 30000/1001 for NTSC, 576
    // lines at 25 for the rest.
    const bool ntsc = GetTvCaptureServices().IsNTSCCountry();
    VideoModeDescription d;
    d.mask = VMD_FULL;
    d.sourceRect = d.frameRect = RECT{0, 0, 720, ntsc ? 480 : 576};
    d.subtype = MEDIASUBTYPE_YUY2;
    d.aspectRatio = 4.0 / 3.0;
    d.frameRate = ntsc ? 30000.0 / 1001.0 : 25.0;
    d.interlaceFlags = 129;
    d.modeId = VIDEO_MODE_NONE;
    return d;
}

CZqVideoModeBase::CZqVideoModeBase() : m_description(DefaultVideoModeDescription()) {}

CZqVideoModeBase::~CZqVideoModeBase()
{
    // Gives back the reference Create took. The pointer is null when Create never ran or the
    // caller's object offered no lock interface.
    if (m_lock)
        m_lock->Release();
}

HRESULT CZqVideoModeBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Knows just the two base interfaces. A derived mode has to answer for its own before it asks
    // here, because a refusal also clears the out pointer.
    if (iid != IID_IUnknown && iid != IID_IZqVideoMode) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IZqVideoMode*>(this);
    AddRef();
    return S_OK;
}

// The count starts at 1, so whoever makes the object already owns a reference and must not add one
// for itself.
ULONG CZqVideoModeBase::AddRef() { return InterlockedIncrement(&m_references); }

ULONG CZqVideoModeBase::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) {
        // Destroy has to run before delete: it is virtual, and once the destructors have reached
        // the base class the derived mode's cleanup would no longer be called.
        Destroy(31);
        delete this;
    }
    // Returns the local copy, since the member is gone after delete.
    return left;
}

HRESULT CZqVideoModeBase::Create(const VideoModeDescription* description, void*, IUnknown* lock)
{
    // Stays null when the caller's object does not offer the lock interface; the mode then runs
    // without a lock, and no replacement is made.
    IZqVideoModeLock* modeLock = nullptr;
    if (lock)
        lock->QueryInterface(IID_IZqVideoModeLock, reinterpret_cast<void**>(&modeLock));
    else if ((modeLock = new (std::nothrow) CZqVideoModeLock))
        modeLock->AddRef();
    // The new reference is taken before the old one is released, so passing in the lock already
    // held cannot destroy it on the way. The new lock stays even if the description is refused
    // below.
    if (m_lock)
        m_lock->Release();
    m_lock = modeLock;

    const HRESULT hr = StoreDescription(description);
    if (FAILED(hr))
        return hr;
    // Reads the merged description, not the argument, so an id or usage outside the argument's
    // mask comes from what was stored before. The settings must know both before the next call
    // writes values into them.
    m_settings.Set(m_description.modeId, m_description.usage, true);
    FollowDescriptionInSettings();
    return S_OK;
}

HRESULT CZqVideoModeBase::Destroy(uint32_t) { return S_OK; }
HRESULT CZqVideoModeBase::Invalidate(uint32_t) { return S_OK; }
HRESULT CZqVideoModeBase::GetInfo(VideoModeInfo*) { return E_NOTIMPL; }
HRESULT CZqVideoModeBase::GetDeinterlaceModeName(const GUID&, char*, uint32_t) { return E_NOTIMPL; }

// The caller's mask says which fields are wanted, so cbSize and mask must be set before the call.
// Fields not asked for are left alone, apart from the geometry a device supplies.
HRESULT CZqVideoModeBase::GetDescription(VideoModeDescription* out)
{
    const HRESULT hr = CheckDescription(out);
    if (FAILED(hr))
        return hr;
    const uint32_t asked = out->mask;
    const VideoModeDescription& d = m_description;
    bool fromDevice = false;
    if (asked & (VMD_WINDOW_RECT | VMD_FRAME_RECT | VMD_ASPECT | VMD_WINDOW)) {
        IZqVideoModeOutputDevice* device = nullptr;
        // The call is virtual: a mode with output devices hands out the interface, while the base
        // version refuses it and the stored values serve.
        if (SUCCEEDED(QueryInterface(IID_IZqVideoModeOutputDevice, reinterpret_cast<void**>(&device)))) {
            DeviceActionRecord record;
            // Action 5 fetches the record of the active device. If it fails, for instance because
            // no device is active, the stored geometry is used.
            if (SUCCEEDED(device->DoDeviceAction(&record, 5))) {
                // One geometry bit is enough to fill all five fields: asking for the aspect alone
                // also writes both rectangles, the window rectangle and the window. Asking for the
                // source rectangle alone does not query the device and returns the stored one.
                out->windowRect = record.windowRect;
                out->sourceRect = out->frameRect = record.frameRect;
                out->aspectRatio = record.aspectRatio;
                out->window = record.window;
                fromDevice = true;
            }
            device->Release();
        }
    }
    if (IsBitSet(asked, VMD_DEINTERLACE_MODE))
        out->deinterlaceMode = d.deinterlaceMode;
    if (IsBitSet(asked, VMD_MODE_ID))
        out->modeId = d.modeId;
    if (IsBitSet(asked, VMD_USAGE))
        out->usage = d.usage;
    if (IsBitSet(asked, VMD_SOURCE_RECT) && !fromDevice)
        out->sourceRect = d.sourceRect;
    // A stored pitch of 0 means that lines are as long as the frame is wide, so a frame rectangle
    // from 0 to 720 reports 720.
    if (IsBitSet(asked, VMD_PITCH))
        out->pitch = d.pitch ? d.pitch : d.frameRect.right - d.frameRect.left;
    if (IsBitSet(asked, VMD_SUBTYPE))
        out->subtype = d.subtype;
    if (IsBitSet(asked, VMD_GRAPH_KIND))
        out->graphKind = d.graphKind;
    if (IsBitSet(asked, VMD_INTERLACE_FLAGS))
        out->interlaceFlags = d.interlaceFlags;
    if (IsBitSet(asked, VMD_FRAME_RATE))
        out->frameRate = d.frameRate;
    if (IsBitSet(asked, VMD_FLAGS))
        out->flags = d.flags;
    if (IsBitSet(asked, VMD_VALUE_A))
        out->valueA = d.valueA;
    if (IsBitSet(asked, VMD_VALUE_B))
        out->valueB = d.valueB;
    if (!fromDevice) {
        if (IsBitSet(asked, VMD_WINDOW))
            out->window = d.window;
        if (IsBitSet(asked, VMD_WINDOW_RECT))
            out->windowRect = d.windowRect;
        if (IsBitSet(asked, VMD_FRAME_RECT))
            out->frameRect = d.frameRect;
        if (IsBitSet(asked, VMD_ASPECT))
            out->aspectRatio = d.aspectRatio;
    }
    return S_OK;
}

HRESULT CZqVideoModeBase::SetDescription(const VideoModeDescription* description)
{
    HRESULT hr = CheckDescription(description);
    if (FAILED(hr))
        return hr;
    // The mode takes the values before they are stored, so a refusal leaves description and
    // settings as they were. Its success code is also what the caller receives.
    hr = ApplyDescription(description);
    if (FAILED(hr))
        return hr;
    StoreDescription(description);
    FollowDescriptionInSettings();
    return hr;
}

HRESULT CZqVideoModeBase::CheckDescription(const VideoModeDescription* description)
{
    return CheckVideoModeDescription(description);
}

// Merges the fields named in the mask into the stored description and leaves the others at their
// former values.
HRESULT CZqVideoModeBase::StoreDescription(const VideoModeDescription* in)
{
    const HRESULT hr = CheckDescription(in);
    if (FAILED(hr))
        return hr;
    VideoModeDescription& d = m_description;
    const uint32_t mask = in->mask;
    // The mode has to be stored before the flags, because the flags step tests the stored mode. A
    // null mode sets the no-deinterlacing marker even if the flags were not passed.
    if (IsBitSet(mask, VMD_DEINTERLACE_MODE)) {
        d.deinterlaceMode = in->deinterlaceMode;
        if (d.deinterlaceMode == GUID_NULL)
            d.interlaceFlags = VMD_NO_DEINTERLACING;
    }
    // Without a deinterlace mode the caller's flags are dropped for the marker. Switching
    // deinterlacing back on therefore takes both mode and flags; the mode alone leaves the marker
    // in place.
    if (IsBitSet(mask, VMD_INTERLACE_FLAGS))
        d.interlaceFlags = d.deinterlaceMode == GUID_NULL ? VMD_NO_DEINTERLACING : in->interlaceFlags;
    if (IsBitSet(mask, VMD_WINDOW_RECT))
        d.windowRect = in->windowRect;
    if (IsBitSet(mask, VMD_SOURCE_RECT))
        d.sourceRect = in->sourceRect;
    if (IsBitSet(mask, VMD_FRAME_RECT))
        d.frameRect = in->frameRect;
    if (IsBitSet(mask, VMD_SUBTYPE))
        d.subtype = in->subtype;
    if (IsBitSet(mask, VMD_ASPECT))
        d.aspectRatio = in->aspectRatio;
    if (IsBitSet(mask, VMD_WINDOW))
        d.window = in->window;
    if (IsBitSet(mask, VMD_MODE_ID))
        d.modeId = in->modeId;
    if (IsBitSet(mask, VMD_GRAPH_KIND))
        d.graphKind = in->graphKind;
    if (IsBitSet(mask, VMD_FRAME_RATE))
        d.frameRate = in->frameRate;
    if (IsBitSet(mask, VMD_FLAGS))
        d.flags = in->flags;
    if (IsBitSet(mask, VMD_VALUE_A))
        d.valueA = in->valueA;
    if (IsBitSet(mask, VMD_VALUE_B))
        d.valueB = in->valueB;
    if (IsBitSet(mask, VMD_USAGE))
        d.usage = in->usage;
    // The stored record stays complete however little was passed in, so it can be handed on as a
    // full description.
    d.cbSize = sizeof(VideoModeDescription);
    d.mask = VMD_FULL;
    return S_OK;
}

VideoModeDescription CZqVideoModeBase::InitDescription() { return DefaultVideoModeDescription(); }

HRESULT CZqVideoModeBase::ApplyDescription(const VideoModeDescription*) { return S_OK; }

void CZqVideoModeBase::FollowDescriptionInSettings()
{
    m_settings.SetDeinterlaceMode(m_description.deinterlaceMode);
    // The marker is kept out of the settings, so the flags used before deinterlacing was switched
    // off survive there.
    if (m_description.interlaceFlags != VMD_NO_DEINTERLACING)
        m_settings.SetDeinterlaceFlags(m_description.interlaceFlags);
    m_settings.SetFlags(static_cast<int32_t>(m_description.flags));
}

CZqPlaybackVideoModeHandler::CZqPlaybackVideoModeHandler()
{
    // A new handler restarts the shared measurements, also for handlers that already exist. Before
    // the first timed frame both pointers are null.
    for (CPerfTimer* timer : {g_sendFrameTimer, g_colorConvTimer})
        if (timer)
            timer->Reset();
}

HRESULT CZqPlaybackVideoModeHandler::StartSendFrameTimer()
{
    StartTimer(&g_sendFrameTimer, "VideoMode SendFrame");
    return S_OK;
}

HRESULT CZqPlaybackVideoModeHandler::StopSendFrameTimer()
{
    StopPerformanceTimer(&g_sendFrameTimer, false);
    return S_OK;
}

HRESULT CZqPlaybackVideoModeHandler::StartColorConvTimer()
{
    StartTimer(&g_colorConvTimer, "VideoMode ColorConv");
    return S_OK;
}

HRESULT CZqPlaybackVideoModeHandler::StopColorConvTimer()
{
    StopPerformanceTimer(&g_colorConvTimer, false);
    return S_OK;
}

// Fails by default, so PaintVideo can succeed only in a class that overrides this.
HRESULT CZqPlaybackVideoModeHandler::SendFrame(IZQVideoFrame*, uint32_t) { return E_FAIL; }
HRESULT CZqPlaybackVideoModeHandler::RepaintIfPending(uint32_t) { return S_OK; }

HRESULT CZqPlaybackVideoModeHandler::SetStopped(BOOL stopped)
{
    m_stopped = stopped != FALSE;
    return S_OK;
}

// False for a new handler, as m_stopped starts out true and only SetStopped changes it.
bool CZqPlaybackVideoModeHandler::IsPlaying() { return !m_stopped; }

// Both 0 and 1 pass a SUCCEEDED test. Callers that care whether a conversion is needed must
// compare with 1.
HRESULT CZqPlaybackVideoModeHandler::CompareSubtypes(const VideoFrameInfo& info, const GUID& subtype)
{
    if (info.subtype == subtype)
        return 0;
    if (info.subtype == MEDIASUBTYPE_RGB24 && (subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_YV12))
        return 1;
    return E_FAIL;
}

HRESULT CZqPlaybackVideoModeHandler::CheckFrameSize(const VideoModeDescription* d, const VideoFrameInfo& info)
{
    if (!d)
        return E_POINTER;
    const HRESULT conversion = CompareSubtypes(info, d->subtype);
    if (FAILED(conversion))
        return E_FAIL;
    const int32_t modeWidth = d->frameRect.right - d->frameRect.left;
    const int32_t modeHeight = d->frameRect.bottom - d->frameRect.top;
    // A frame to be converted gets a new buffer with the mode's pitch, so only its picture width
    // counts. A frame used as it is must also match in line length: with a mode 720 wide and a
    // pitch of 768, a YUY2 frame with 720-pixel lines fails, while an RGB24 frame 720 wide passes.
    if (conversion == 1 ? info.width != modeWidth : info.BufferWidthOrWidth() != (d->pitch ? d->pitch : modeWidth))
        return E_FAIL;
    return info.height == modeHeight ? S_OK : E_FAIL;
}

HRESULT CZqPlaybackVideoModeHandler::CheckAspectRatio(const VideoModeDescription* d, double aspect)
{
    if (!d)
        return E_POINTER;
    // Without the fixed-aspect flag any aspect is accepted, and the description's value is not
    // looked at.
    if (!(d->flags & VMD_FIXED_ASPECT))
        return S_OK;
    return IsNearlyEqual(aspect, d->aspectRatio, 0.01) ? S_OK : E_FAIL;
}

// Changes only the description passed in; the caller has to apply it to the mode.
HRESULT CZqPlaybackVideoModeHandler::FitFrameToMode(const VideoFrameInfo& info, VideoModeDescription* d)
{
    if (!d)
        return E_POINTER;
    const HRESULT conversion = CompareSubtypes(info, d->subtype);
    if (FAILED(conversion))
        return conversion;
    const int32_t w = info.width, h = info.height;
    const RECT source = d->sourceRect, frame = d->frameRect;
    // Equal rectangles mean the whole frame is shown, and that stays so at the new size.
    if (std::memcmp(&source, &frame, sizeof(RECT)) == 0) {
        d->sourceRect = d->frameRect = RECT{0, 0, w, h};
    } else {
        // Keeps the shown share of the frame, centred. With an old frame 720 wide and a source 640
        // wide, fx is 1.125; a new width of 1440 gives dx = (1440 - 1280) / 2 = 80, so the source
        // runs from 80 to 1360. An empty source side counts as factor 1 and shows that side whole.
        const LONG sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
        const double fx = sourceWidth ? double(frame.right - frame.left) / sourceWidth : 1.0;
        const double fy = sourceHeight ? double(frame.bottom - frame.top) / sourceHeight : 1.0;
        const auto dx = static_cast<LONG>((w - w / fx) / 2), dy = static_cast<LONG>((h - h / fy) / 2);
        d->frameRect = RECT{0, 0, w, h};
        d->sourceRect = RECT{dx, dy, w - dx, h - dy};
    }
    // A zero in either part of the fraction gives -1.0, which also avoids dividing by zero.
    d->aspectRatio = info.aspect.numerator && info.aspect.denominator
                         ? double(info.aspect.numerator) / info.aspect.denominator
                         : -1.0;
    d->pitch = info.BufferWidthOrWidth();
    return conversion;
}

HRESULT CZqPlaybackVideoModeHandler::PrepareBitmap(IZQVideoFrame** out, IZQVideoFrame* frame)
{
    if (!out || !frame)
        return E_POINTER;
    StartColorConvTimer();
    // The result is held until the timer has stopped, so a failed conversion does not leave it
    // running.
    const HRESULT hr = ConvertFrame(out, frame);
    StopColorConvTimer();
    return hr;
}

HRESULT CZqPlaybackVideoModeHandler::ConvertFrame(IZQVideoFrame** out, IZQVideoFrame* frame)
{
    if (!out || !frame)
        return E_POINTER;
    const VideoModeDescription* d = GetModeDescription();
    if (!d)
        return E_FAIL;
    VideoFrameInfo info{};
    frame->GetVideoFrameInfo(&info);
    if (info.subtype == d->subtype) {
        // No pixels are copied: the caller gets the same frame with one more reference, and so
        // releases the result the same way whether or not it was converted.
        frame->AddRef();
        *out = frame;
        return S_OK;
    }
    const bool toYuy2 = info.subtype == MEDIASUBTYPE_RGB24 && d->subtype == MEDIASUBTYPE_YUY2;
    const bool toYv12 = info.subtype == MEDIASUBTYPE_RGB24 && d->subtype == MEDIASUBTYPE_YV12;
    if (!toYuy2 && !toYv12)
        return E_INVALIDARG;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    if (!allocator)
        return E_FAIL;
    // The buffer takes its size from the mode but is filled by the frame's width and height, so
    // the two must agree. PaintVideo ensures this through CheckFrameSize; a direct caller has to
    // do so itself.
    VideoFrameInfo request{};
    request.Set(d->subtype, SIZE{d->frameRect.right - d->frameRect.left, d->frameRect.bottom - d->frameRect.top},
                info.GetAspectRatio(), d->pitch);
    IZQVideoFrame* converted = nullptr;
    const HRESULT hr = allocator->AllocVideoFrame(&converted, &request, VFA_REUSABLE, __FILE__, __LINE__);
    allocator->Release();
    if (FAILED(hr) || !converted)
        return E_FAIL;
    const int32_t width = info.width, height = info.height;
    const int32_t lineLength = request.BufferWidthOrWidth();
    BYTE* target = converted->GetBits();
    const BYTE* source = frame->GetBits();
    if (toYuy2) {
        // YUY2 needs two bytes per pixel, hence twice the line length. RGB24 rows are padded to
        // four bytes: 718 pixels take 2154 bytes and a row 2156.
        ConvertRgb24ToYuy2(target, source, 2 * lineLength, (3 * width + 3) & ~3, width, height);
    } else {
        // YV12 stores V before U. With 720-pixel lines and 576 rows, V starts at 414720 and U at
        // 414720 + 103680 = 518400, which is why the U pointer passed first is the higher one.
        const int32_t plane = lineLength * height;
        ConvertRgb24ToYv12(target, target + plane + plane / 4, target + plane, source, width, height, lineLength);
    }
    *out = converted;
    return S_OK;
}

HRESULT CZqPlaybackVideoModeHandler::PaintVideo(IZQVideoFrame* frame, uint32_t flags)
{
    if (!frame)
        return E_POINTER;
    const VideoModeDescription* d = GetModeDescription();
    if (!d)
        return E_FAIL;
    VideoFrameInfo info{};
    frame->GetVideoFrameInfo(&info);
    // The size check has to precede the conversion, which relies on matching sizes.
    HRESULT hr = CheckFrameSize(d, info);
    if (FAILED(hr)) {
        const SIZE size = frame->GetFrameSize();
        TracePrintf(
            "%s(%ld) CZqPlaybackVideoModeHandler::PaintVideo ERROR: wrong bitmap size (biWidth = %ld, "
            "biHeight = %ld, VideoModeWidth = %ld, VideoModeHeight = %ld, VideoModePitch = %ld\n",
            __FILE__, static_cast<long>(__LINE__), static_cast<long>(size.cx), static_cast<long>(size.cy),
            static_cast<long>(d->frameRect.right - d->frameRect.left),
            static_cast<long>(d->frameRect.bottom - d->frameRect.top), static_cast<long>(d->pitch));
        return hr;
    }
    hr = CheckAspectRatio(d, info.GetAspectRatio());
    if (FAILED(hr)) {
        TracePrintf(
            "%s(%ld) CZqPlaybackVideoModeHandler::PaintVideo ERROR: wrong aspect ratio (biAspectRatio = %g, "
            "VideoModeAspectRatio = %g)\n",
            __FILE__, static_cast<long>(__LINE__), info.GetAspectRatio(), d->aspectRatio);
        return hr;
    }
    // On success this holds a reference of its own, whether it is the incoming frame or a
    // converted one.
    IZQVideoFrame* prepared = nullptr;
    hr = PrepareBitmap(&prepared, frame);
    if (FAILED(hr)) {
        TracePrintf("%s(%ld) CZqPlaybackVideoModeHandler::PaintVideo: PrepareBitmap failed!\n", __FILE__,
                    static_cast<long>(__LINE__));
        return hr;
    }
    StartSendFrameTimer();
    hr = SendFrame(prepared, flags);
    StopSendFrameTimer();
    // The reference ends here, so a SendFrame that keeps the frame for later must add its own.
    prepared->Release();
    return hr;
}

void ConvertRgb24ToYuy2(BYTE* target, const BYTE* source, int32_t targetRowBytes, int32_t sourceRowBytes, int32_t width,
                        int32_t height)
{
    for (int32_t row = 0; row < height; ++row) {
        // Source rows are stored bottom-up: target row 0 reads source row height - 1.
        const BYTE* in = source + static_cast<ptrdiff_t>(height - 1 - row) * sourceRowBytes;
        BYTE* out = target + static_cast<ptrdiff_t>(row) * targetRowBytes;
        for (int32_t x = 0; x < width; x += 2) {
            const BYTE* p0 = in + 3 * x;
            // At an odd width the last pixel is paired with itself, so its colour is not mixed
            // with bytes beyond the row.
            const BYTE* p1 = x + 1 < width ? p0 + 3 : p0;
            const int b = (p0[0] + p1[0] + 1) / 2, g = (p0[1] + p1[1] + 1) / 2, r = (p0[2] + p1[2] + 1) / 2;
            out[2 * x] = LumaOf(p0[2], p0[1], p0[0]);
            out[2 * x + 1] = BlueDifferenceOf(r, g, b);
            // For a width of 3 the last pass writes bytes 4, 5 and 7 and leaves byte 6 alone. A
            // target row thus needs room for an even number of pixels, here 8 bytes.
            if (x + 1 < width)
                out[2 * x + 2] = LumaOf(p1[2], p1[1], p1[0]);
            out[2 * x + 3] = RedDifferenceOf(r, g, b);
        }
    }
}

void ConvertRgb24ToYv12(BYTE* y, BYTE* u, BYTE* v, const BYTE* source, int32_t width, int32_t height, int32_t pitch)
{
    const int32_t sourceRowBytes = (3 * width + 3) & ~3;
    // Coordinates past the right or lower edge are pulled back to the last pixel, so blocks at odd
    // sizes repeat the edge. The row is also flipped here, as the source is bottom-up.
    const auto pixel = [&](int32_t x, int32_t row) {
        return source + static_cast<ptrdiff_t>(height - 1 - std::min(row, height - 1)) * sourceRowBytes +
               3 * std::min(x, width - 1);
    };
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x) {
            const BYTE* p = pixel(x, row);
            // Bytes between the width and the pitch are not written.
            y[static_cast<ptrdiff_t>(row) * pitch + x] = LumaOf(p[2], p[1], p[0]);
        }
    for (int32_t row = 0; row < height; row += 2)
        for (int32_t x = 0; x < width; x += 2) {
            int r = 0, g = 0, b = 0;
            // Each 2 by 2 block shares one pair of colour values, made from the average of its
            // four pixels. Adding 2 before dividing by 4 rounds to nearest: a sum of 10 gives 3.
            for (const BYTE* p : {pixel(x, row), pixel(x + 1, row), pixel(x, row + 1), pixel(x + 1, row + 1)}) {
                b += p[0];
                g += p[1];
                r += p[2];
            }
            // Colour lines are half the luma pitch: with a pitch of 720, the block at column 4,
            // row 2 lands at 1 * 360 + 2 = 362.
            const ptrdiff_t at = static_cast<ptrdiff_t>(row / 2) * (pitch / 2) + x / 2;
            u[at] = BlueDifferenceOf((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
            v[at] = RedDifferenceOf((r + 2) / 4, (g + 2) / 4, (b + 2) / 4);
        }
}
