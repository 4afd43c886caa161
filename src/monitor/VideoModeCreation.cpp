/*
 * Builds video mode descriptions for playback windows and capture graphs, and turns them into
 * running modes. The helpers that take a window or a graph fill a description and pass it to
 * CreateVideoModeFromDescription, which picks a creator by mode id. After a full creation it also
 * shows the active device region and registers the one shared event listener. With the create-only
 * flag the object is handed over unopened, and those later steps are skipped. On success the
 * holder receives the reference; on failure it is not written.
 */
#include "monitor/VideoModeCreation.h"

#include "audio/Playback.h"
#include "core/MainFrameServices.h"
#include "export/ModuleHost.h"
#include "monitor/VideoModeEventListener.h"
#include "audio/TvCaptureServices.h"
#include "listeners/TvRecorderServices.h"
#include "monitor/VideoModeOwner.h"
#include "pictures/ProcessingFlags.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "monitor/DShowVideoMode.h"
#include "monitor/DeviceVideoMode.h"
#include "monitor/OverlayVideoMode.h"
#include "monitor/Vmr9VideoMode.h"
#include "monitor/VfwVideoMode.h"
#include "pictures/VideoFrameInfo.h"
#include "video/VideoOutput.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {
inline constexpr GUID kHardwareMixerClass = {
    0x24AA2E6D, 0xD377, 0x40E9, {0x9D, 0xC1, 0xFA, 0x18, 0x67, 0x89, 0x00, 0x34}};
inline constexpr GUID kOverlaySubtype = {0xE436EB7F, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

constexpr GUID FourCCSubtype(uint32_t fourCC)
{
    // The code fills the first field of the GUID pattern that DirectShow uses for FourCC subtypes.
    return GUID{fourCC, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    // The first character goes into the lowest byte, so YUY2 becomes 0x32595559. The casts to
    // uint8_t stop a negative char from spreading its sign into the higher bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Reads the pointer without a test, so callers have to rule out null first. The mask bits are
// needed because an id or graph kind outside the mask does not count as set.
bool HasModeIdAndGraphKind(const VideoModeDescription* d)
{
    return d->cbSize == sizeof(VideoModeDescription) && (d->mask & VMD_MODE_ID) && (d->mask & VMD_GRAPH_KIND);
}

// Opens a made object and hands it to the holder; create-only hands it as it is.
HRESULT OpenIntoHolder(IZqVideoMode* mode, const VideoModeDescription* d, IZqVideoMode** holder, IUnknown* lock,
                       uint32_t flags)
{
    // With create-only the caller gets an object on which Create has not run, and has to call it
    // before use.
    if (!(flags & VIDEO_MODE_CREATE_ONLY)) {
        const HRESULT hr = mode->Create(d, nullptr, lock);
        if (FAILED(hr)) {
            // The holder has not been given the object yet, so the only reference must be dropped
            // here.
            mode->Release();
            return hr;
        }
    }
    *holder = mode;
    return S_OK;
}
} // namespace

HRESULT FillVideoModeDescription(VideoModeDescription* d, HWND window, const RECT* rect, int32_t modeId,
                                 ProjektInfo* project, uint32_t flags, int32_t usage)
{
    if (!d)
        return E_POINTER;
    // Reads the stored settings of the described mode and usage, which later supply flags,
    // deinterlacing and subtype.
    CZqVideoModeSettings settings(modeId, usage);
    // Clears everything first, so fields not set below, such as the pitch, are 0.
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    d->cbSize = sizeof(VideoModeDescription);
    d->mask = VMD_MODE_ID | VMD_GRAPH_KIND;
    d->graphKind = VIDEO_GRAPH_PLAYBACK;
    d->modeId = modeId;
    d->usage = usage;
    // The mask names just the id and graph kind by now, which is enough for the creators' check.
    // The usage is filled in too, though its bit is not set.
    if (flags & VIDEO_MODE_MINIMAL_DESCRIPTION)
        return S_OK;

    const VideoModeDescription defaults = DefaultVideoModeDescription();
    const bool keepAspect = GetVideoOutputSettings().keepAspectForMonitor != 0;
    d->mask = VMD_FULL;
    d->frameRate = project ? GetProjektFrameRate(project) : defaults.frameRate;
    // Keeping the aspect also sets the fixed-aspect flag, which makes the frame handler refuse
    // frames of another aspect.
    d->flags = static_cast<uint32_t>(settings.GetFlags()) | (keepAspect ? VMD_FIXED_ASPECT : 0);
    d->interlaceFlags = settings.GetDeinterlaceFlags();
    d->deinterlaceMode = settings.GetDeinterlaceMode();
    d->subtype = settings.GetConnectionSubtype();
    // The window counts only together with a rectangle; without one, both stay empty.
    d->window = rect ? window : nullptr;
    // The size the described mode takes, whichever mode runs now.
    const SIZE size = project
                          ? GetProjectOutputFrameSize(project, CapsToOutputSizeFlags(uint32_t(settings.ProbeMode())) |
                                                                   OUTPUT_CAP_PREVIEW_DIVISOR)
                          : SIZE{defaults.frameRect.right, defaults.frameRect.bottom};
    d->sourceRect = d->frameRect = RECT{0, 0, size.cx, size.cy};
    d->windowRect = rect ? *rect : RECT{0, 0, 0, 0};
    const LONG rectWidth = d->windowRect.right - d->windowRect.left;
    const LONG rectHeight = d->windowRect.bottom - d->windowRect.top;
    // When the aspect is not kept, the picture takes the shape of the window: 1600 by 900 gives
    // about 1.78. An empty rectangle gives -1.0 instead of a division by zero.
    if (keepAspect)
        d->aspectRatio = project ? GetProjektAspectRatio(project) : defaults.aspectRatio;
    else
        d->aspectRatio = rectWidth > 0 && rectHeight > 0 ? double(rectWidth) / rectHeight : -1.0;
    return S_OK;
}

HRESULT CreateVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, int32_t modeId,
                                 ProjektInfo* project, IUnknown* lock, uint32_t flags)
{
    if (!holder)
        return E_POINTER;
    VideoModeDescription d;
    // The result needs no test, as the only failure is a null description.
    FillVideoModeDescription(&d, window, rect, modeId, project, flags, VIDEO_USAGE_PLAYBACK);
    return CreateVideoModeFromDescription(&d, nullptr, holder, lock, flags);
}

HRESULT CreateVideoModeFromDescription(const VideoModeDescription* d, void* graphInfo, IZqVideoMode** holder,
                                       IUnknown* lock, uint32_t flags)
{
    if (!d || !holder)
        return E_POINTER;
    if (!HasModeIdAndGraphKind(d))
        return E_FAIL;
    // Remains the answer for an id that neither branch handles.
    HRESULT hr = E_FAIL;
    if (d->modeId == VIDEO_MODE_VFW || d->modeId == VIDEO_MODE_HARDWARE)
        hr = CreateVfWOrHardwareVideoMode(d, graphInfo, holder, lock, flags);
    else if (d->modeId == VIDEO_MODE_VMR9 || d->modeId == VIDEO_MODE_OVERLAY || d->modeId == VIDEO_MODE_RENDERER)
        hr = CreateDShowVideoMode(d, graphInfo, holder, lock, flags);
    // These steps need an opened mode, so create-only leaves them out. Their results are ignored:
    // a mode that has no output device or takes no listeners still counts as created.
    if (SUCCEEDED(hr) && *holder && !(flags & VIDEO_MODE_CREATE_ONLY)) {
        ShowOutputDeviceRegion(*holder, nullptr);
        RegisterVideoModeListener(holder);
        if (HasVideoModeInterface(*holder))
            SwitchVideoProcessingGpuCpu(1, 1);
    }
    return hr;
}

HRESULT CreateCaptureVideoModeEx(IZqVideoMode** holder, IGraphBuilder* graph, const RECT* rect, double frameRate,
                                 double aspect, const GUID* subtype, int32_t modeId, IUnknown* lock, uint32_t flags)
{
    if (!holder)
        return E_POINTER;
    const bool ntsc = GetTvCaptureServices().IsNTSCCountry();
    CZqVideoModeSettings settings(modeId, VIDEO_USAGE_CAPTURE);
    VideoModeDescription d;
    d.mask = VMD_FULL;
    d.graphKind = VIDEO_GRAPH_CAPTURE;
    d.usage = VIDEO_USAGE_CAPTURE;
    d.modeId = modeId;
    // Values outside the range, including the 0 that CreateCaptureVideoMode passes, select the
    // default. The frame rate below works the same way.
    d.aspectRatio = aspect >= 0.1 && aspect <= 10.0 ? aspect : 4.0 / 3.0;
    d.frameRate = frameRate >= 0.001 && frameRate <= 1000.0 ? frameRate : ntsc ? 30000.0 / 1001.0 : 25.0;
    d.flags = uint32_t(settings.GetFlags()) | (flags & VIDEO_MODE_MARK_CAPTURE ? VMD_CAPTURE_MARK : 0) |
              VMD_FIXED_ASPECT;
    d.interlaceFlags = settings.GetDeinterlaceFlags();
    d.deinterlaceMode = settings.GetDeinterlaceMode();
    d.subtype = subtype ? *subtype : MEDIASUBTYPE_YUY2;
    d.frameRect = rect ? *rect : RECT{0, 0, 720, ntsc ? 480 : 576};
    // Only the source rectangle is trimmed; the frame keeps its full height, so the two can
    // differ.
    d.sourceRect = AdjustRectForRecorder(d.frameRect);
    // The record ends with this call, so its receiver must take what it needs from it before
    // returning.
    VideoModeGraphInfo info{0, VMG_GRAPH, graph};
    return CreateVideoModeFromDescription(&d, &info, holder, lock, flags);
}

HRESULT CreateCaptureVideoMode(IZqVideoMode** holder, IGraphBuilder* graph, int32_t modeId, uint32_t flags)
{
    // The null and zero arguments choose the defaults: the country's frame size and rate, 4:3 and
    // YUY2.
    return CreateCaptureVideoModeEx(holder, graph, nullptr, 0, 0, nullptr, modeId, nullptr, flags);
}

namespace {

// The device events of a mode: the hardware mixer asks to move video work
// to the processor (1) and back to the graphics card (2).
class CZQVideoModeListener final : public CVideoModeEventListener {
public:
    // The one listener lives until the program ends.
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }
    HRESULT SetMode(uint32_t event, void*, uint32_t) override
    {
        // Acts on the mode active at the time of the event, which need not be the one that sent
        // it. Without an active mode nothing is switched, and the answer is 1 all the same.
        IZqVideoMode* mode = nullptr;
        if (SUCCEEDED(GetActiveVideoMode(&mode))) {
            if (HasVideoModeInterface(mode) && (event == 1 || event == 2))
                event == 1 ? SwitchVideoProcessingGpuCpu(0, 0) : SwitchVideoProcessingGpuCpu(1, 1);
            mode->Release();
        }
        return 1;
    }

private:
    ULONG m_references = 1;
};

} // namespace

HRESULT RegisterVideoModeListener(IZqVideoMode** holder)
{
    // One object serves all modes and is built on the first call, so registering a further mode
    // adds no listener object.
    static CZQVideoModeListener listener;
    if (!holder || !*holder)
        return E_FAIL;
    IZqListenerRegistration* registration = nullptr;
    if (FAILED((*holder)->QueryInterface(IID_IZqListenerRegistration, reinterpret_cast<void**>(&registration))))
        return E_FAIL;
    ListenerRecord record{};
    record.listener = &listener;
    registration->Register(&record);
    // Only the interface fetched for registering is given back; the holder's own reference is
    // untouched.
    registration->Release();
    return S_OK;
}

ProjektInfo* GetVideoOutputProject()
{
    ProjektInfo* playing = GetPlayingProject();
    // A playing project of another kind is passed over, and the current project is used instead.
    if (playing && playing->pi_Kind == PROJEKT_KIND_VIP)
        return playing;
    return GetMainFrameServices().GetCurrentProject();
}

RECT AdjustRectForRecorder(const RECT& rect)
{
    // The setting as the recorder's stretch command left it (the ini reaches
    // the disk only at exit); 0 outside recorder mode.
    const int32_t stretch = GetTvRecorderServices().GetRecorderOption();
    RECT trimmed = rect;
    // Option 2 cuts an eighth at the top and at the bottom: a height of 576 loses 72 lines twice
    // and keeps 432. Option 1 cuts 4 lines at each end, leaving 568. Other values cut nothing.
    const LONG cut = stretch == 2 ? LONG((rect.bottom - rect.top) * 0.125) : stretch == 1 ? 4 : 0;
    trimmed.top += cut;
    trimmed.bottom -= cut;
    return trimmed;
}

// Mode 5 is the renderer mode; 4 and 3 are the overlay and mixing-renderer
// modes inside a capture graph, and the output-device mode for that id
// (its primary device on the overlay) otherwise.
namespace {
IZqVideoMode* MakeDShowVideoMode(const VideoModeDescription& d)
{
    const bool capture = d.graphKind == VIDEO_GRAPH_CAPTURE;
    switch (d.modeId) {
    case VIDEO_MODE_RENDERER: return new (std::nothrow) CZqDShowRendererVideoMode;
    case VIDEO_MODE_OVERLAY:
        if (capture)
            return new (std::nothrow) CZqDShowOverlayVideoMode;
        return new (std::nothrow) CZqDShowDeviceVideoMode(d.modeId);
    case VIDEO_MODE_VMR9:
        if (capture)
            return new (std::nothrow) CZqDShowVMR9VideoMode;
        return new (std::nothrow) CZqDShowDeviceVideoMode(d.modeId);
    // An unknown id gives null just as a failed allocation does, and the caller turns both into
    // E_FAIL.
    default: return nullptr;
    }
}
} // namespace

HRESULT CreateDShowVideoMode(const VideoModeDescription* d, void* graphInfo, IZqVideoMode** holder, IUnknown* lock,
                             uint32_t flags)
{
    if (!d || !holder)
        return E_POINTER;
    if (!HasModeIdAndGraphKind(d))
        return E_FAIL;
    IZqVideoMode* mode = MakeDShowVideoMode(*d);
    if (!mode)
        return E_FAIL;
    // Returns before the graph is set, so a caller using create-only has to set the graph, create
    // and connect by itself.
    if (flags & VIDEO_MODE_CREATE_ONLY) {
        *holder = mode;
        return S_OK;
    }
    IZqDShowVideoMode* dshow = nullptr;
    HRESULT hr = mode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&dshow));
    // The order matters: an outside graph must be known before Create runs, and Connect needs the
    // created mode. Each step runs only if the one before succeeded. Capture modes are left
    // unconnected here.
    if (SUCCEEDED(hr) && graphInfo)
        hr = dshow->SetGraph(graphInfo);
    if (SUCCEEDED(hr))
        hr = mode->Create(d, nullptr, lock);
    if (SUCCEEDED(hr) && d->graphKind != VIDEO_GRAPH_CAPTURE)
        hr = dshow->Connect(1);
    // Released before the failure branch, so that the mode's Release there gives up the last
    // reference this function holds.
    SafeRelease(dshow);
    if (FAILED(hr)) {
        mode->Release();
        return hr;
    }
    *holder = mode;
    return S_OK;
}

// The graph argument has no name because neither of these modes is given a graph.
HRESULT CreateVfWOrHardwareVideoMode(const VideoModeDescription* d, void*, IZqVideoMode** holder, IUnknown* lock,
                                     uint32_t flags)
{
    if (!d || !holder)
        return E_POINTER;
    if (!HasModeIdAndGraphKind(d))
        return E_FAIL;
    IZqVideoMode* mode = nullptr;
    if (d->modeId == VIDEO_MODE_VFW) {
        mode = new (std::nothrow) CZqVfWVideoMode;
    } else if (d->modeId == VIDEO_MODE_HARDWARE) {
        // The outside mixer module; where it is missing the owner falls back.
        if (FAILED(CreateModuleInstance("Zq3d_HardwareMixer.dll", &kHardwareMixerClass, &IID_IZqVideoMode,
                                        reinterpret_cast<void**>(&mode), 0, "RegModule")))
            mode = nullptr;
    }
    // Covers a failed allocation, a module that could not be loaded and a foreign mode id.
    if (!mode)
        return E_FAIL;
    return OpenIntoHolder(mode, d, holder, lock, flags);
}

HRESULT CreateVfWVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                    uint32_t flags)
{
    // No lock is passed; CZqVideoModeBase::Create answers a null lock by making one for the mode.
    return CreateVideoModeForWindow(holder, window, rect, VIDEO_MODE_VFW, project, nullptr, flags);
}

HRESULT CreateVmr9VideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                     uint32_t flags)
{
    return CreateVideoModeForWindow(holder, window, rect, VIDEO_MODE_VMR9, project, nullptr, flags);
}

HRESULT CreateOverlayVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                        uint32_t flags)
{
    return CreateVideoModeForWindow(holder, window, rect, VIDEO_MODE_OVERLAY, project, nullptr, flags);
}

HRESULT CreateRendererVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                         uint32_t flags)
{
    return CreateVideoModeForWindow(holder, window, rect, VIDEO_MODE_RENDERER, project, nullptr, flags);
}

HRESULT CreateHardwareVideoModeForWindow(IZqVideoMode** holder, HWND window, const RECT* rect, ProjektInfo* project,
                                         uint32_t flags)
{
    // Fails when the mixer module cannot be loaded, and no other mode is tried here; choosing one
    // is up to the caller.
    return CreateVideoModeForWindow(holder, window, rect, VIDEO_MODE_HARDWARE, project, nullptr, flags);
}

HRESULT ShowOutputDeviceRegion(IZqVideoMode* mode, const GUID* regionId)
{
    if (!mode)
        return E_POINTER;
    IZqVideoModeOutputDevice* device = nullptr;
    HRESULT hr = mode->QueryInterface(IID_IZqVideoModeOutputDevice, reinterpret_cast<void**>(&device));
    if (SUCCEEDED(hr)) {
        DeviceActionRecord record;
        // A null pointer and an all-zero id both mean the active device.
        const bool active = !regionId || *regionId == GUID_NULL;
        if (!active)
            record.regionId = *regionId;
        // Action 5 fills the record from the active device, action 3 from the device whose id was
        // put in. The filled record then goes back with action 10, so the fetch must come first.
        hr = device->DoDeviceAction(&record, active ? 5 : 3);
        if (SUCCEEDED(hr))
            hr = device->DoDeviceAction(&record, 10);
        device->Release();
    } else {
        hr = E_FAIL;
    }
    // Any failure, including a mode without output devices, ends in a repaint of the whole mode,
    // and the caller sees that result instead of the device's error.
    return FAILED(hr) ? mode->Invalidate(1) : hr;
}

uint32_t CapsToOutputSizeFlags(uint32_t capabilities) { return MapOutputCaps(capabilities); }

bool AlignSizeDown(SIZE* size, bool apply, int32_t n)
{
    // A step of 0 is refused here because the remainders below would divide by it.
    if (!size || n == 0)
        return false;
    // Tested before the size is changed, so the answer describes the size as it came in. With a
    // step of 8, 722 by 576 is cut to 720 by 576 and still returns false. Without apply the call
    // only tests.
    const bool aligned = size->cx % n == 0 && size->cy % n == 0;
    if (apply) {
        size->cx -= size->cx % n;
        size->cy -= size->cy % n;
    }
    return aligned;
}

// Gives the average bits per pixel over all planes, or 0 for a subtype it does not know.
int32_t GetSubtypeBitCount(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_RGB24 || subtype == kOverlaySubtype)
        return 24;
    for (const uint32_t code : {FourCC('Y', 'U', 'Y', '2'), FourCC('Y', 'V', 'Y', 'U'), FourCC('U', 'Y', 'V', 'Y')})
        if (subtype == FourCCSubtype(code))
            return 16;
    // YV12 has 8 bits of luma per pixel plus two colour planes of a quarter size, 2 bits each,
    // which makes 12.
    for (const uint32_t code : {FourCC('Y', '4', '1', '1'), FourCC('Y', 'V', '1', '2')})
        if (subtype == FourCCSubtype(code))
            return 12;
    // Here each colour value covers 4 by 4 pixels, so the two planes add half a bit each to the 8
    // of luma.
    return subtype == FourCCSubtype(FourCC('Y', 'V', 'U', '9')) ? 9 : 0;
}

// Gives the value for a bitmap header's compression field: 0 for plain RGB, otherwise the code in
// the first GUID field. That field is a FourCC only for subtypes built on the FourCC pattern.
uint32_t GetSubtypeCompression(const GUID& subtype) { return subtype == MEDIASUBTYPE_RGB24 ? 0 : subtype.Data1; }
