/*
 * Brings video frames onto the screen: it picks the output for a project, computes or fetches the
 * frame in that output's size, adds overlays and paints it. Drawing on a project's output takes
 * the draw mutex, builds a short-lived output context and hands over to the on-device functions,
 * which prepare the frame first and paint it second. Painting prefers the video mode's own
 * interfaces and can fall back to the device context. Frames and modes are reference counted, and
 * a helper that returns a frame returns a reference the caller must release, even when it is the
 * frame passed in.
 */
#include "video/VideoOutput.h"

#include "core/Logger.h"
#include "core/PerfTimer.h"
#include "core/ServiceCall.h"
#include "import/ImportInterfaces.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "pictures/FrameCache.h"
#include "pictures/DibText.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
#include "pictures/ProcessingFlags.h"
#include "pictures/VideoFrameRegion.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "video/DrawingWorker.h"
#include "video/ObjectGeometry.h"
#include "video/SingleObjectFrames.h"
#include "video/TimeDisplay.h"
#include "video/SourceFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEffects.h"
#include "video/VideoEngine.h"
#include "video/VfxPluginInterfaces.h"
#include "video/VideoListEntry.h"
#include "video/VideoModeInterfaces.h"
#include "video/TraceSources.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A one-pixel outline on a 24-bit picture (image coordinates, inclusive).
void OutlineRect(const BITMAPINFOHEADER* h, BYTE* bits, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 COLORREF colour)
{
    // The corners come in as inclusive pixels while a RECT excludes its right and bottom, hence
    // the + 1. Each edge is a bar one pixel thick, and the bars overlap at the corners.
    const RECT edges[4] = {{left, top, right + 1, top + 1},
                           {left, bottom, right + 1, bottom + 1},
                           {left, top, left + 1, bottom + 1},
                           {right, top, right + 1, bottom + 1}};
    for (const RECT& e : edges)
        FillDibRectColor(h, bits, colour, &e);
}

// One of a video mode's further interfaces (with a reference), or null.
template <class T>
T* Query(IUnknown* object, const IID& iid)
{
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

bool HasInterface(IUnknown* object, const IID& iid)
{
    IUnknown* p = Query<IUnknown>(object, iid);
    SafeRelease(p);
    return p != nullptr;
}

// A frame handed to an output's device as it is: begin, submit, end.
void SubmitToDevice(IZQVFXDevice* device, IZQVideoFrame* frame)
{
    device->Begin(VFX_TARGET_SINGLE, 0, GUID_NULL, 0, 0);
    device->SubmitFrame(VFX_TARGET_SINGLE, 0, GUID_NULL, frame);
    device->End(VFX_TARGET_SINGLE, 0);
}

// Whether the device of an output takes frames as they are.
bool DeviceAnswers(IZQVFXDevice* device)
{
    return device && SUCCEEDED(device->Parameter(VIDEO_MODE_DEVICE_QUERY, GUID_NULL, GUID_NULL, 10, 0, nullptr));
}

// Makes a region of a shared output the active one (action 3 first reads
// its state when asked to).
void ActivateRegion(IZqVideoModeOutputDevice* action, const VideoOutputDevice* context, const RECT& region,
                    bool readFirst)
{
    if (!action)
        return;
    // The same record goes to both actions, so the activation also carries whatever the read has
    // written into it. A failed read is ignored; a failed activation is only traced, and the
    // caller goes on painting.
    DeviceActionRecord record;
    record.windowRect = region;
    record.window = context->window;
    if (readFirst)
        (void)action->DoDeviceAction(&record, DEVICE_ACTION_READ);
    if (FAILED(action->DoDeviceAction(&record, DEVICE_ACTION_ACTIVATE)))
        TracePrintf("%s(%ld): DoDeviceAction failed\n", kVideo0DrawSource, 0L + __LINE__);
}

// The output's regions: its list, or once the whole output.
std::vector<RECT> RegionsOf(const VideoOutputDevice* context)
{
    if (!context->regions.empty())
        return context->regions;
    // The fallback is relative to the output's own corner, not to the window: a rect of (100, 50,
    // 740, 530) becomes (0, 0, 640, 480).
    return {RECT{0, 0, context->rect.right - context->rect.left, context->rect.bottom - context->rect.top}};
}

// The part of a frame a region shows, through the frame's region
// interface; the frame itself (a new reference) without regions or one.
IZQVideoFrame* RegionFrame(IZQVideoFrame* frame, const VideoOutputDevice* context, const RECT& region)
{
    IZQVideoFrame* part = nullptr;
    if (!context->regions.empty())
        if (IVideoFrameRegion* cut = Query<IVideoFrameRegion>(frame, IID_IVideoFrameRegion)) {
            if (FAILED(cut->GetRegion(&region, &part)))
                part = nullptr;
            cut->Release();
        }
    // Reached without a region list, without the region interface, or when the cut failed. The
    // added reference makes all cases alike for the caller, who releases the result once either
    // way.
    if (!part) {
        part = frame;
        part->AddRef();
    }
    return part;
}

// The frame cache may take over the display: frames are cached and, for a
// mode with a hardware mixer, that mixer is ready.
bool FrameCacheActive(const VideoOutputDevice* context)
{
    // A limit of zero caches switches the whole cache display off. A mode without a hardware mixer
    // has nothing further to ask and counts as active.
    if (!GetVideoOutputSettings().maxFrameCaches)
        return false;
    IZqHardwareMixer* mixer = Query<IZqHardwareMixer>(context->videoMode, IID_IZqHardwareMixer);
    if (!mixer)
        return true;
    uint32_t ready = 0;
    const bool ok = SUCCEEDED(mixer->GetReady(0, &ready));
    mixer->Release();
    return ok;
}

void Present(IZqVideoMode* mode)
{
    if (IZqHardwareMixer* mixer = Query<IZqHardwareMixer>(mode, IID_IZqHardwareMixer)) {
        mixer->Present(0, -1, -1, 0);
        mixer->Release();
    }
}

// The drawing on an output device (output type 6): each region goes to the
// device as it is, when the device takes it, and is painted by the mode.
void PaintOnOutputDevice(VideoOutputDevice* context, ProjektInfo* project, IZQVideoFrame* frame)
{
    IZqVideoModeOutputDevice* action = Query<IZqVideoModeOutputDevice>(context->videoMode,
                                                                       IID_IZqVideoModeOutputDevice);
    IZqPlaybackVideoMode* format = Query<IZqPlaybackVideoMode>(context->videoMode, IID_IZqPlaybackVideoMode);
    IZQVFXDevice* device = Query<IZQVFXDevice>(context->videoMode, IID_IZQVFXDevice);
    // Settled once for all regions. When the cache display is active but does not take this
    // project, nothing is queued for it here, so each region is presented right after it is
    // painted.
    const bool present = FrameCacheActive(context) && !FrameCacheTakesProject(project);
    for (const RECT& region : RegionsOf(context)) {
        ActivateRegion(action, context, region, true);
        IZQVideoFrame* part = RegionFrame(frame, context, region);
        // The two ways do not exclude each other: a mode that offers both interfaces gets the part
        // submitted to its device and then painted through PaintVideo. The part is released only
        // after both.
        if (DeviceAnswers(device))
            SubmitToDevice(device, part);
        if (format)
            (void)format->PaintVideo(part, 0);
        part->Release();
        if (present)
            Present(context->videoMode);
    }
    SafeRelease(device);
    SafeRelease(format);
    SafeRelease(action);
}

} // namespace

VideoOutputSettings& GetVideoOutputSettings()
{
    static VideoOutputSettings settings;
    return settings;
}

void VideoDrawMutexType::lock()
{
    // One slice of waiting at a time, the messages sent meanwhile answered.
    constexpr DWORD kSliceMs = 1;
    // Waits without handles, so only a sent message or the end of the slice ends a wait, and then
    // the mutex is tried again. A plain blocking lock would leave this thread deaf to messages
    // sent by the thread that holds the mutex. The lower-case name is what std::lock_guard calls.
    while (!m_mutex.try_lock())
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kSliceMs, QS_SENDMESSAGE);
}

VideoDrawMutexType& VideoDrawMutex()
{
    static VideoDrawMutexType mutex;
    return mutex;
}

uint32_t GetDrawOverlayFlags(uint32_t requestFlags)
{
    // The cases are tested in order of strength: recorder mode suppresses all overlays, a running
    // export allows at most the debug marks, and only otherwise do the user's display settings
    // count. The marks have separate setting bits, 0x8 during an export and 0x10 on screen.
    const VideoEngineSettings& s = GetVideoEngineSettings();
    if (GetTvRecorderServices().IsRecorderMode())
        return 0;
    if (IsVideoExportRunning())
        return (s.debugMarkFrames & 0x8) ? OVERLAY_DEBUG_MARKS : 0;
    uint32_t overlays = 0;
    if (s.timeWindowFlags & 1)
        overlays |= OVERLAY_TIME;
    if (s.antiCroppingShowFrame && !(requestFlags & VRQ_NO_SAFE_FRAME))
        overlays |= OVERLAY_SAFE_FRAME;
    if (s.debugMarkFrames & 0x10)
        overlays |= OVERLAY_DEBUG_MARKS;
    return overlays;
}

// ---- display size ---------------------------------------------------------------------------

uint32_t MapOutputCaps(uint32_t flags)
{
    // The scaling capability is turned round: a mode that scales by itself needs no fitted frames,
    // one that does not gets OUTPUT_CAP_FIT_AREA. Flags of just 0x40 therefore give both output
    // capabilities, and flags of 0 give OUTPUT_CAP_FIT_AREA alone.
    return ((flags & VIDEO_MODE_CAP_SCALES) ? 0 : OUTPUT_CAP_FIT_AREA) |
           ((flags & 0x40) ? OUTPUT_CAP_MULTIPLE_OF_4 : 0);
}

namespace {

// The capabilities of the device's video mode (the active one without a
// device); an output without a video mode reports its own.
uint32_t VideoOutputCaps(VideoOutputDevice* device)
{
    IZqVideoMode* mode = device ? device->videoMode : GetMonitorServices().GetActiveVideoMode();
    if (!mode)
        return GetMonitorServices().GetVideoOutputCaps(device);
    // The active mode arrives with a reference of its own, while a device's mode is only borrowed.
    // Adding one here lets the single Release below balance both cases; without it the device
    // would lose its mode.
    if (device)
        mode->AddRef();
    VideoModeInfo info;
    info.request = VMI_CAPABILITIES;
    // If the mode cannot report its capabilities the result is 0, which asks for neither fitting
    // nor rounding, so the project's size is the starting point.
    const uint32_t caps = SUCCEEDED(mode->GetInfo(&info)) ? MapOutputCaps(info.capabilities) : 0;
    mode->Release();
    return caps;
}

} // namespace

SIZE GetObjectDisplaySizeForDevice(const ProjektInfo* project, VideoOutputDevice* device)
{
    uint32_t caps = VideoOutputCaps(device);
    // The preview divisor is for modes that scale by themselves, since they can enlarge a smaller
    // frame again. Bit 0 of the precision setting rules it out; the divisors 2, 4 and 8 all have
    // that bit clear.
    if (!(caps & OUTPUT_CAP_FIT_AREA) && !(GetVideoGeometrySettings().realtimePrecision & 0x1))
        caps |= OUTPUT_CAP_PREVIEW_DIVISOR;
    return GetProjectOutputFrameSize(project, caps, device);
}

// Starts from the project's resolution and applies at most one of two reductions, fitting to the
// display area or the preview divisor, then the rounding. For 1920 by 1080 with divisor 4 the
// result is 480 by 270, and with OUTPUT_CAP_MULTIPLE_OF_4 it is 480 by 268. When the display area
// cannot be read, the divisor branch gets its turn, if its capability is set.
SIZE GetProjectOutputFrameSize(const ProjektInfo* project, uint32_t caps, VideoOutputDevice* device)
{
    const MonitorServices& services = GetMonitorServices();
    const int32_t precision = GetVideoGeometrySettings().realtimePrecision;
    SIZE size = project ? SIZE{project->pi_Res[0], project->pi_Res[1]} : SIZE{0, 0};
    RECT area{};
    if ((caps & OUTPUT_CAP_FIT_AREA) && services.GetDisplayArea(device, (caps & OUTPUT_CAP_FULL_RECT) != 0, &area)) {
        // The project's own ratio comes first, then the ratio of its resolution. The test of
        // size.cy keeps a project without a height, or no project, from dividing by zero.
        const double aspect = project && GetProjektAspectRatio(project) > 0 ? GetProjektAspectRatio(project)
                              : size.cy > 0                                 ? double(size.cx) / size.cy
                                                                            : 0.0;
        const RECT fitted = FitRectToAspect(RECT{0, 0, area.right - area.left, area.bottom - area.top}, aspect,
                                            FIT_INSIDE);
        size = SIZE{fitted.right - fitted.left, fitted.bottom - fitted.top};
    } else if (caps & OUTPUT_CAP_PREVIEW_DIVISOR) {
        const int32_t divisor = precision & 0xF;
        // Other values of the low four bits leave the size alone, and so does a division that
        // would bring a side down to 0.
        if ((divisor == 2 || divisor == 4 || divisor == 8) && size.cx / divisor > 0 && size.cy / divisor > 0)
            size = SIZE{size.cx / divisor, size.cy / divisor};
    }
    // Clearing the two low bits rounds down, and the lower bound of 4 keeps sides under 4 from
    // becoming 0. A missing project thus ends as 4 by 4 here, but as 1 by 1 through the next test
    // when this flag is not set.
    if (caps & OUTPUT_CAP_MULTIPLE_OF_4)
        size = SIZE{std::max<LONG>(4, size.cx & ~3), std::max<LONG>(4, size.cy & ~3)};
    if (size.cx <= 0 || size.cy <= 0)
        size = SIZE{1, 1};
    return size;
}

SIZE GetObjectDisplaySize(const ProjektInfo* project) { return GetObjectDisplaySizeForDevice(project, nullptr); }

VideoFrameInfo OutputFrameInfo(const ProjektInfo* project, VideoOutputDevice* context)
{
    VideoFrameInfo info;
    info.SetForProject(project);
    // Without a context the frame keeps the project's own format. With one, it is a 24-bit RGB
    // frame in the device's display size, still carrying the project's aspect ratio, so the
    // picture is computed at the size it will be shown in.
    if (project && context)
        info.Set(MEDIASUBTYPE_RGB24, GetObjectDisplaySizeForDevice(project, context), GetProjektAspectRatio(project),
                 0);
    return info;
}

// ---- contexts -------------------------------------------------------------------------------

VideoOutputDevice* CreateVideoOutputDeviceForWindow(HWND window, int32_t kind)
{
    if (!window || !IsWindow(window))
        return nullptr;
    HDC dc = GetDC(window);
    if (!dc)
        return nullptr;
    auto* context = new VideoOutputDevice;
    context->window = window;
    context->dc = dc;
    context->kind = kind;
    // The DC came from GetDC and has to go back through ReleaseDC; this flag tells
    // ReleaseVideoOutputDevice to do so. The window and DC are checked before the context is
    // allocated, so a failure leaves nothing to free.
    context->flags = VOD_RELEASE_DC;
    GetClientRect(window, &context->rect);
    return context;
}

VideoOutputDevice* CreateVideoOutputDeviceFromVideoMode(IZqVideoMode* mode)
{
    if (!mode)
        return nullptr;
    auto* context = new VideoOutputDevice;
    context->kind = VOD_KIND_MONITOR;
    context->videoMode = mode;
    // The context holds its own reference and drops it when released; the caller's reference stays
    // the caller's.
    mode->AddRef();
    VideoModeDescription description;
    description.mask = VMD_WINDOW | VMD_WINDOW_RECT | VMD_MODE_ID;
    // A failed description still yields a context: its window, DC, type and rectangle keep their
    // defaults, but the video mode remains usable. The mask asks for just the three parts that are
    // read below.
    if (SUCCEEDED(mode->GetDescription(&description))) {
        context->window = description.window;
        context->dc = description.window ? GetDC(description.window) : nullptr;
        if (context->dc)
            context->flags |= VOD_RELEASE_DC;
        context->outputType = description.modeId;
        context->rect = description.windowRect;
    }
    return context;
}

// Picks the output by priority: the disc maker, the player window, the title style preview, the
// active video mode, and last the monitor window. In most of these an active mode is preferred
// over plain window drawing. The caller owns the result and must pass it to
// ReleaseVideoOutputDevice; null means that no output could be set up.
VideoOutputDevice* CreateVideoOutputDevicePtr(ProjektInfo* project)
{
    IZqVideoMode* mode = GetMonitorServices().GetActiveVideoMode();
    VideoOutputDevice* context = nullptr;
    HDC dc = nullptr;
    HWND window = nullptr;
    RECT rect{};
    const bool discMaker = GetDiscServices().IsDiscMakerVisible();
    if (discMaker && mode) {
        context = CreateVideoOutputDeviceFromVideoMode(mode);
    } else if (discMaker && GetDiscServices().GetDiscMakerPreview(&dc, &rect)) {
        // This DC is lent by the disc maker, so VOD_RELEASE_DC is not set here and releasing the
        // context leaves the DC alone.
        context = new VideoOutputDevice;
        context->dc = dc;
        context->rect = rect;
        context->kind = VOD_KIND_DISC_PREVIEW;
    } else if (GetMonitorServices().GetPlayerWindow(&window, &rect)) {
        context = mode ? CreateVideoOutputDeviceFromVideoMode(mode)
                       : CreateVideoOutputDeviceForWindow(window, VOD_KIND_PLAYER);
        // A window context starts with the whole client area, so the player's own rectangle has to
        // replace it. A mode's context already has its rectangle from the mode's description.
        if (context && !mode)
            context->rect = rect;
    } else if (GetTitleServices().GetStylePreviewWindow(&window, &rect)) {
        // The preview's window must give a device context even when the
        // video mode paints.
        context = CreateVideoOutputDeviceForWindow(window, VOD_KIND_STYLE_PREVIEW);
        if (context && mode) {
            // The window context served only as a test that the preview can be drawn on. It must
            // be released before the pointer is reused, or its DC and memory would leak.
            ReleaseVideoOutputDevice(context);
            context = CreateVideoOutputDeviceFromVideoMode(mode);
        } else if (context) {
            context->rect = rect;
        }
    } else if (mode) {
        context = CreateVideoOutputDeviceFromVideoMode(mode);
    } else if (HWND monitor = GetMonitorServices().GetVideoMonitorWindow(project)) {
        TracePrintf("%s(%ld): WARNING! We didn't get the active video mode - was it destroyed by anyone?\n",
                    kVideo0DrawSource, 0L + __LINE__);
        context = CreateVideoOutputDeviceForWindow(monitor, VOD_KIND_MONITOR);
    }
    // Drops the reference from GetActiveVideoMode. A context built on the mode has taken its own,
    // so the mode stays alive as long as the context does.
    SafeRelease(mode);
    if (!context)
        TracePrintf(
            "%s(%ld): CreateVideoOutputDevicePtr: ERROR: no VideoOutputDevice pointer available - drawing will fail\n",
            kVideo0DrawSource, 0L + __LINE__);
    return context;
}

void ReleaseVideoOutputDevice(VideoOutputDevice* context)
{
    if (!context)
        return;
    // A DC can only be given back together with its window, so the flag without a window is
    // reported like a failed ReleaseDC. Either way the release goes on, and the mode and the
    // context are still freed.
    if ((context->flags & VOD_RELEASE_DC) && (!context->window || !ReleaseDC(context->window, context->dc)))
        TracePrintf("%s(%ld) ReleaseVideoOutputDevice: failed to release DC\n", kVideo0DrawSource, 0L + __LINE__);
    SafeRelease(context->videoMode);
    delete context;
}

// ---- drawing ---------------------------------------------------------------------------------

HRESULT DrawVideoAtPlayCursor(ProjektInfo* project)
{
    // No project, or one of another kind, has no video to draw; that counts as success, not as an
    // error.
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return S_OK;
    // The view service may be unset, in which case position 0 is drawn.
    return DrawVideoAtPosition(
        project, (GetViewServices().GetPlayCursorPos ? GetViewServices().GetPlayCursorPos(project) : 0), 0);
}

namespace {

// Under the video-draw mutex: the project's output context and the default
// allocator for one drawing.
template <class Draw>
HRESULT DrawOnProjectOutput(ProjektInfo* project, Draw draw)
{
    // Declared before the lock but filled after it: the output is chosen while no other drawing
    // runs. Locals are destroyed in reverse order, so on return the mutex is freed first and the
    // context released after it.
    ScopedVideoOutputDevice context;
    std::lock_guard hold(VideoDrawMutex());
    context.reset(CreateVideoOutputDevicePtr(project));
    if (!context)
        return E_FAIL;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    // The draw callback borrows both the context and the allocator. It must not keep either
    // pointer, since this function gives up its hold on both straight afterwards.
    const HRESULT hr = draw(context.get(), allocator);
    SafeRelease(allocator);
    return hr;
}

} // namespace

HRESULT DrawVideoAtPosition(ProjektInfo* project, int32_t position, uint32_t flags)
{
    // During an export, screen drawing is skipped unless bit 0x10 asks for it. S_FALSE still
    // passes SUCCEEDED, so a caller who must know whether anything was painted has to compare with
    // S_OK.
    if (IsVideoExportRunning() && !(flags & 0x10))
        return S_FALSE;
    return DrawOnProjectOutput(project, [&](VideoOutputDevice* context, IZQVideoAllocator* allocator) {
        return DrawArrangementFrameOnDevice(context, project, position, flags, allocator);
    });
}

HRESULT DrawVideoAtPositionMaybeCached(ProjektInfo* project, int32_t position, uint32_t flags)
{
    // On the threaded path S_OK means that the request was accepted, not that the frame has been
    // painted.
    if (IsDebugFlagSet(2))
        return CThreadedDRBAA::Instance().Request(project, position, flags,
                                                  GetVideoEngineSettings().threadedArrangerPriority, nullptr)
                   ? S_OK
                   : E_FAIL;
    return DrawVideoAtPosition(project, position, flags);
}

HRESULT DrawObjectVideoFrame(PlayListEntry* object, int32_t position, uint32_t flags)
{
    // Single objects are not drawn while audio plays. The output is chosen for the arrangement
    // that contains the object, because the object itself has no display size.
    if (GetAudioEngineServices().IsPlaying())
        return S_FALSE;
    return DrawOnProjectOutput(FindVIPOfObject(object), [&](VideoOutputDevice* context, IZQVideoAllocator* allocator) {
        return DrawObjectFrameOnDevice(context, object, position, flags, allocator);
    });
}

HRESULT DrawObjectVideoFrameMaybeMarked(PlayListEntry* object, int32_t position, uint32_t flags)
{
    if (IsDebugFlagSet(8))
        flags |= VRQ_SINGLE_OBJECT;
    return DrawObjectVideoFrame(object, position, flags);
}

namespace {

// Whether the object's source file is still being written (a capture that
// runs); the answer is kept in the source project's flags.
bool IsSourceBeingWritten(PlayListEntry* object)
{
    constexpr DWORD kStillWritten = 0x2000;
    ProjektInfo* source = object->ple_PI;
    VideoStreamInfo info;
    if (!source || !ReadStreamInfo(source, &info))
        return false;
    const bool growing = (info.vsi_SourceFlags & kStillWritten) != 0;
    // The flag is refreshed in both directions, so it clears itself once the capture has ended. If
    // the stream information cannot be read, the function returns earlier and the old flag stays
    // as it was.
    source->pi_Flags2 = growing ? source->pi_Flags2 | PI_FLAG2_GROWING : source->pi_Flags2 & ~PI_FLAG2_GROWING;
    return growing;
}

} // namespace

HRESULT DrawObjectFrameOnDevice(VideoOutputDevice* context, PlayListEntry* object, int32_t position, uint32_t flags,
                                IZQVideoAllocator* allocator)
{
    if (!context || !object)
        return E_INVALIDARG;
    // An empty output or a source still being written is no error, just nothing to draw now, hence
    // S_FALSE. Since the emptiness test comes first, a hidden output does not cause the source
    // file's information to be read.
    if (IsEmpty(context->rect) || IsSourceBeingWritten(object))
        return S_FALSE;
    ProjektInfo* arrangement = FindVIPOfObject(object);
    // The request is built from the arrangement and the context together, so that the object is
    // computed in the size in which the arrangement itself would be shown.
    const VideoFrameInfo request = OutputFrameInfo(arrangement, context);
    IZQVideoFrame* frame = GetVideoFrameForObjectWithAllocator(object, position, request, flags | VRQ_READ_ONLY_OK,
                                                               allocator);
    if (!frame)
        return E_FAIL;
    const HRESULT hr = PrepareAndPaintFrame(context, frame, allocator, arrangement, position,
                                            GetDrawOverlayFlags(flags));
    frame->Release();
    return hr;
}

HRESULT DrawArrangementFrameOnDevice(VideoOutputDevice* context, ProjektInfo* project, int32_t position, uint32_t flags,
                                     IZQVideoAllocator* allocator)
{
    if (!project || !context)
        return E_INVALIDARG;
    if (IsEmpty(context->rect))
        return S_FALSE;
    // Frames are painted on several threads (the monitor's drawing thread,
    // the dialogs' players): each thread keeps its own timings.
    static thread_local CPerfTimer timer("DrawArrangementFrame");
    timer.Start();
    const VideoFrameInfo request = OutputFrameInfo(project, context);
    // A frame playback loaded ahead at this position in this size is not
    // computed again.
    CDynamicFrameCache* cache = GetVideoFrameCache();
    // A cached frame fits only a plain request. Any flag besides VRQ_READ_ONLY_OK may ask for a
    // different picture, so the cache is passed over and the frame computed. The size takes part
    // in the lookup, since a frame loaded for another output size would not match.
    IZQVideoFrame* frame = cache && !(flags & ~VRQ_READ_ONLY_OK)
                               ? cache->PeekProjectFrame(project, position, SIZE{request.width, request.height})
                               : nullptr;
    if (!frame)
        frame = GetArrangementVideoFrame(project, position, &request, flags | VRQ_READ_ONLY_OK, allocator);
    const HRESULT hr = frame ? ShowArrangementFrameOnDevice(context, project, position, flags, allocator, frame)
                             : E_FAIL;
    SafeRelease(frame);
    timer.Stop();
    return hr;
}

HRESULT ShowArrangementFrameOnDevice(VideoOutputDevice* context, ProjektInfo* project, int32_t position, uint32_t flags,
                                     IZQVideoAllocator* allocator, IZQVideoFrame* frame)
{
    // The frame passed in stays the caller's; only the prepared one is released here. On an output
    // device without a device answer the two can be the same object, which the added reference
    // allows for.
    IZQVideoFrame* prepared = PrepareFrameForOutput(context, frame, allocator, project, position,
                                                    GetDrawOverlayFlags(flags));
    if (!prepared)
        return E_FAIL;
    HRESULT hr = S_OK;
    if (context->videoMode && context->outputType == VIDEO_MODE_OUTPUT_DEVICE) {
        PaintOnOutputDevice(context, project, prepared);
    } else {
        static thread_local CPerfTimer queueTimer("QueueFrameForCacheDisplay");
        queueTimer.Start();
        // The tests run from left to right, and the frame is queued only when the cache display is
        // active and takes this project. A queue result of 0 falls through to direct painting, so
        // a refused frame still reaches the screen.
        const bool queued = FrameCacheActive(context) && FrameCacheTakesProject(project) &&
                            QueueFrameForCacheDisplay(project, prepared, context) != 0;
        queueTimer.Stop();
        if (!queued)
            hr = PaintVideoDirect(context, project, prepared);
    }
    prepared->Release();
    // Other success codes are turned into S_OK; failures pass through unchanged.
    return SUCCEEDED(hr) ? S_OK : hr;
}

namespace {

// An output device whose device gives no answer to the query draws the
// crop frame itself: it is sent the project's margins.
void SendCropMargins(IZQVFXDevice* device, ProjektInfo* project)
{
    GpuParameterRecord record{24, 16, 5, 19, 0, project ? project->pi_SafeAreaMargins : nullptr};
    device->Begin(VFX_TARGET_SINGLE, 0, GUID_NULL, 0, 0);
    device->Parameter(VFX_TARGET_SINGLE, GUID_NULL, GUID_NULL, 1, 0, &record);
    // The submitted frame is null: this exchange carries the margins only, and the picture follows
    // separately when the frame is painted. The margins are passed by pointer from the project, or
    // as null without one.
    device->SubmitFrame(VFX_TARGET_SINGLE, 0, GUID_NULL, nullptr);
    device->End(VFX_TARGET_SINGLE, 0);
}

// Tells the video mode the format of the frames that come: the project's
// output format to a mode with the repaint callback, else the frame's own,
// after which the mode's graph connects.
void AnnounceFrameFormat(VideoOutputDevice* context, ProjektInfo* project, IZQVideoFrame* frame)
{
    IZqVideoMode* mode = context ? context->videoMode : nullptr;
    if (!mode)
        return;
    IZqVideoModeOutputDevice* action = Query<IZqVideoModeOutputDevice>(mode, IID_IZqVideoModeOutputDevice);
    IZqPlaybackVideoMode* format = Query<IZqPlaybackVideoMode>(mode, IID_IZqPlaybackVideoMode);
    const bool callback = HasInterface(mode, IID_IZqPlaybackVideoModeCallback);
    for (const RECT& region : RegionsOf(context)) {
        ActivateRegion(action, context, region, false);
        // Tested after the activation, so regions are switched even for a mode that has no format
        // interface.
        if (!format)
            continue;
        if (callback) {
            const VideoFrameInfo info = OutputFrameInfo(project, context);
            if (info.IsValid())
                (void)format->SetFrameFormat(&info, 1);
            continue;
        }
        // Here the mode is told what really arrives, read from the prepared frame. The graph is
        // connected after the format has been set, since the connection depends on it.
        VideoFrameInfo info{};
        if (SUCCEEDED(frame->GetVideoFrameInfo(&info)))
            (void)format->SetFrameFormat(&info, 1);
        if (IZqDShowVideoMode* filter = Query<IZqDShowVideoMode>(mode, IID_IZqDShowVideoMode)) {
            (void)filter->Connect(3);
            filter->Release();
        }
    }
    SafeRelease(format);
    SafeRelease(action);
}

} // namespace

// Runs the frame through the crop outline, the fitting, the time and the debug marks, in that
// order. The crop outline goes in before the fitting and scales with the picture; time and marks
// go in afterwards, at the output's resolution. The result is a new reference, or null when the
// fitting failed, and the frame passed in is not consumed.
IZQVideoFrame* PrepareFrameForOutput(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator,
                                     ProjektInfo* project, int32_t position, uint32_t overlays)
{
    if (!frame)
        return nullptr;
    static thread_local CPerfTimer timer("PrepareFrameForOutput");
    timer.Start();
    // From here on the local pointer owns one reference. Each step below produces its own result
    // and then releases the one before it, so exactly one reference is left at the end.
    frame->AddRef();
    if (context && context->videoMode && context->outputType == VIDEO_MODE_OUTPUT_DEVICE)
        if (IZQVFXDevice* device = Query<IZQVFXDevice>(context->videoMode, IID_IZQVFXDevice)) {
            // A device that gives no answer gets the frame untouched: no fitting, no time, no
            // marks and no format announcement. The safe frame is the exception, because its
            // margins are sent to the device.
            const bool answers = DeviceAnswers(device);
            if (!answers && (overlays & OVERLAY_SAFE_FRAME))
                SendCropMargins(device, project);
            device->Release();
            if (!answers) {
                timer.Stop();
                return frame;
            }
        }
    if (overlays & OVERLAY_SAFE_FRAME) {
        IZQVideoFrame* framed = DrawTVCropFrame(project, frame, allocator);
        frame->Release();
        frame = framed;
    }
    IZQVideoFrame* fitted = FitVideoToOutput(context, frame, allocator);
    frame->Release();
    if (fitted && (overlays & OVERLAY_TIME))
        (void)DrawTime(&fitted, allocator, project, position); // a failure leaves the picture without time
    if (fitted && (overlays & OVERLAY_DEBUG_MARKS)) {
        IZQVideoFrame* marked = MarkFramesForDebugging(fitted, allocator, context);
        fitted->Release();
        fitted = marked;
    }
    // Comes last because fitting may have changed the size and format, and the mode has to hear
    // about the frame it will really receive.
    if (fitted)
        AnnounceFrameFormat(context, project, fitted);
    timer.Stop();
    return fitted;
}

namespace {

// Painting through the video mode's format interface; false when the mode
// cannot paint, and the picture goes to the device context instead.
bool PaintThroughVideoMode(VideoOutputDevice* context, IZQVideoFrame* frame)
{
    // Tries three ways in turn: a mode with a device gets the frame submitted and painted, a frame
    // without readable bits ends the attempt, and all others are painted region by region. The
    // result tells PaintVideoDirect whether the device context still has to step in.
    IZqPlaybackVideoMode* format = Query<IZqPlaybackVideoMode>(context->videoMode, IID_IZqPlaybackVideoMode);
    if (!format)
        return false;
    bool painted = false;
    if (IZQVFXDevice* device = Query<IZQVFXDevice>(format, IID_IZQVFXDevice)) {
        SubmitToDevice(device, frame);
        device->Release();
        painted = SUCCEEDED(format->PaintVideo(frame, 0));
        Present(context->videoMode);
    } else if (!frame->GetBits()) {
        TracePrintf("%s(%ld): ERROR: PaintVideoDirect: GetBits() failed \n", kVideo0DrawSource, 0L + __LINE__);
        format->Release();
        // The device context would need the same missing bits, so reporting true stops the
        // fallback. PaintVideoDirect then returns S_OK although no picture was drawn; the trace
        // line is the only sign of it.
        return true; // nothing to paint anywhere
    } else {
        IZqVideoModeOutputDevice* action = Query<IZqVideoModeOutputDevice>(context->videoMode,
                                                                           IID_IZqVideoModeOutputDevice);
        painted = true;
        for (const RECT& region : RegionsOf(context)) {
            // Without a region list there is just the one area covering the whole output, and
            // nothing needs to be switched.
            if (!context->regions.empty())
                ActivateRegion(action, context, region, false);
            IZQVideoFrame* part = RegionFrame(frame, context, region);
            // The paint call stands on the left of the && so that it runs for every region even
            // after one has failed. A single failure still makes the whole result false.
            painted = SUCCEEDED(format->PaintVideo(part, 0)) && painted;
            part->Release();
        }
        SafeRelease(action);
        if (!painted)
            TracePrintf("%s(%ld): PaintVideoDirect: PaintVideoFrame with active videomode failed!\n", kVideo0DrawSource,
                        0L + __LINE__);
    }
    format->Release();
    return painted;
}

} // namespace

HRESULT PaintVideoDirect(VideoOutputDevice* context, ProjektInfo*, IZQVideoFrame* frame)
{
    // The context and frame are checked before anything is painted, and the format as well, since
    // the GDI path below reads the bitmap header from it.
    if (!context || !frame || !frame->GetFormat()) {
        TracePrintf("%s(%ld): ERROR: PaintVideoDirect called with bad parameters\n", kVideo0DrawSource, 0L + __LINE__);
        return E_INVALIDARG;
    }
    static thread_local CPerfTimer timer("PaintVideo Direct");
    timer.Start();
    if (context->videoMode && PaintThroughVideoMode(context, frame)) {
        timer.Stop();
        return S_OK;
    }
    // Reached when there is no video mode or it could not paint. A context built from a mode
    // without a window has no DC, so nothing is left to try.
    if (!context->dc) {
        timer.Stop();
        return E_FAIL;
    }
    const SIZE size = frame->GetFrameSize();
    const double aspect = frame->GetAspectRatio();
    // A mismatch is only traced, and painting goes on with the frame's full size. A ratio of 0 or
    // below counts as unknown and is not compared.
    if (aspect > 0 && !IsAspectOfSize(size.cx, size.cy, aspect))
        TracePrintf(
            "%s(%ld) PaintVideoDirect() - VFWPaintVideo: ASPECT RATIO ERROR - paint bitmap aspect ratio (%g) "
            "incompatible with paint aspect ratio (%g) (error in PaintVideoPrepareLPBI?)\n",
            kVideo0DrawSource, 0L + __LINE__, size.cy > 0 ? static_cast<double>(size.cx) / size.cy : -1.0, aspect);
    const RECT whole{0, 0, size.cx, size.cy};
    const bool painted = PaintVideo(context->dc, context->rect, frame->GetFormat(), frame->GetBits(), &whole);
    timer.Stop();
    return painted ? S_OK : E_FAIL;
}

// The short path for single objects and the real-time callback: prepare, then paint directly.
// Unlike ShowArrangementFrameOnDevice it neither queues frames for the cache display nor takes the
// separate route for output devices.
HRESULT PrepareAndPaintFrame(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator,
                             ProjektInfo* project, int32_t position, uint32_t overlays)
{
    static thread_local CPerfTimer timer("PaintVideo");
    timer.Start();
    IZQVideoFrame* prepared = PrepareFrameForOutput(context, frame, allocator, project, position, overlays);
    const HRESULT hr = prepared ? PaintVideoDirect(context, project, prepared) : E_FAIL;
    SafeRelease(prepared);
    timer.Stop();
    return hr;
}

// ---- the real-time drawing callback ----------------------------------------------------------

namespace {

// Draws one frame when the threaded readers have delivered the pictures it needs. The engine holds
// everything the drawing requires, such as project, position, flags and allocator, so the
// arguments of FrameReady are not used. The callback keeps a reference to the engine for its whole
// life.
class CDrawRealTimeBMPandAviForObjectCB final : public IThreadedGetFrameCallback {
public:
    explicit CDrawRealTimeBMPandAviForObjectCB(CVideoEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_engine->AddRef();
    }
    void FrameReady(ProjektInfo*, int64_t, IZQVideoFrame*) override { (void)Execute(); }

    HRESULT Execute()
    {
        // Conditions may have changed between the request and the delivery: playback may have
        // started or another project come to the front. A late frame is dropped in both cases, so
        // it cannot paint over the newer picture.
        if (!m_engine || GetAudioEngineServices().IsPlaying())
            return E_UNEXPECTED;
        ProjektInfo* project = m_engine->Project();
        if (project != GetMainFrameServices().GetCurrentProject())
            return E_INVALIDARG;
        // Someone still computing with the engine draws the frame himself.
        if (m_engine->References() > 1)
            return S_FALSE;
        // Must happen before ComputeFrame, which then finds both flags on each list entry.
        // Reaching this point means that the callback's reference is the engine's only one, so no
        // one else is working with the list.
        for (CVideoListEntry* e = m_engine->FirstListEntry(); e; e = e->Next())
            e->flags |= UseDynamicCache | MustBeCached;
        ScopedVideoOutputDevice context;
        std::lock_guard hold(VideoDrawMutex());
        context.reset(CreateVideoOutputDevicePtr(project));
        if (!context)
            return E_FAIL;
        // Computing happens under the draw mutex too, after an output has been found, so no frame
        // is computed that could not be shown.
        IZQVideoFrame* frame = m_engine->ComputeFrame();
        const HRESULT hr = frame ? PrepareAndPaintFrame(context.get(), frame, m_engine->Allocator(), project,
                                                        m_engine->Position(),
                                                        GetDrawOverlayFlags(m_engine->RequestFlags()))
                                 : E_FAIL;
        SafeRelease(frame);
        return SUCCEEDED(hr) ? S_OK : hr;
    }

private:
    // Private, so the object cannot be placed on the stack or deleted directly through this class.
    // It gives back the engine reference taken in the constructor.
    ~CDrawRealTimeBMPandAviForObjectCB() override
    {
        if (m_engine)
            m_engine->Release();
    }

    CVideoEngine* m_engine;
};

} // namespace

IThreadedGetFrameCallback* CreateRealTimeDrawCallback(CVideoEngine* engine)
{
    return new CDrawRealTimeBMPandAviForObjectCB(engine);
}

// ---- fitting and overlays ---------------------------------------------------------------------

namespace {

bool VideoModeScalesItself(IZqVideoMode* mode)
{
    VideoModeInfo info;
    info.request = VMI_CAPABILITIES;
    // The order matters: a null mode is ruled out before GetInfo is called, and the capabilities
    // are read only after it has succeeded.
    return mode && SUCCEEDED(mode->GetInfo(&info)) && (info.capabilities & VIDEO_MODE_CAP_SCALES);
}

// The name of the context's video mode for the debug marks.
std::string VideoModeNameOf(const VideoOutputDevice* context)
{
    if (!context || !context->videoMode)
        return "no video mode";
    VideoModeDescription description;
    description.mask = VMD_MODE_ID;
    // A mode that cannot describe itself is looked up with the id -1; if no name comes back for
    // the id, the mark reads "unknown".
    const int32_t id = SUCCEEDED(context->videoMode->GetDescription(&description)) ? description.modeId : -1;
    const char* name = GetMonitorServices().GetVideoModeName(id);
    return name ? name : "unknown";
}

} // namespace

IZQVideoFrame* FitVideoToOutput(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator)
{
    if (!frame)
        return nullptr;
    if (!context) {
        TracePrintf("%s(%ld): FitVideo ERROR: no output device\n", kVideo0DrawSource, 0L + __LINE__);
        frame->AddRef();
        return frame;
    }
    const BITMAPINFOHEADER* h = frame->GetFormat();
    // The stretching below works on uncompressed RGB, so a frame in another format is passed on as
    // it is. So is one for a mode that scales by itself, where fitting here would be wasted work.
    if (!h || h->biCompression != BI_RGB || VideoModeScalesItself(context->videoMode)) {
        frame->AddRef();
        return frame;
    }
    // Only width and height matter for the new bitmap, so the output's offset within its window is
    // dropped.
    const RECT output{0, 0, context->rect.right - context->rect.left, context->rect.bottom - context->rect.top};
    return FitVideo(output, frame, GetVideoOutputSettings().keepAspectForMonitor != 0, allocator);
}

// Makes a bitmap of the full output size and stretches the frame into the part that keeps its
// ratio. A 1920 by 1080 frame in an 800 by 600 output covers 800 by 450, and the other 150 lines
// are filled. Returns null for an empty output, a missing frame or format, or a failed allocation.
IZQVideoFrame* FitVideo(const RECT& outputRect, IZQVideoFrame* frame, bool keepAspect, IZQVideoAllocator* allocator)
{
    if (IsEmpty(outputRect) || !frame || !frame->GetFormat())
        return nullptr;
    const double aspect = frame->GetAspectRatio();
    const RECT target = keepAspect && aspect > 0 ? FitRectToAspect(outputRect, aspect, FIT_INSIDE) : outputRect;
    const SIZE size = frame->GetFrameSize();
    const LONG ow = outputRect.right - outputRect.left, oh = outputRect.bottom - outputRect.top;
    // The copy is saved only if the frame already fills the whole output exactly. Matching the
    // target alone is not enough, because borders would then still have to be painted around it.
    if (size.cx == target.right - target.left && size.cy == target.bottom - target.top &&
        target.right - target.left == ow && target.bottom - target.top == oh) {
        frame->AddRef();
        return frame;
    }
    VideoFrameInfo info;
    info.Clear();
    info.Set(MEDIASUBTYPE_RGB24, SIZE{ow, oh}, -1.0, 0);
    IZQVideoFrame* paint = nullptr;
    if (allocator) {
        if (FAILED(allocator->AllocVideoFrame(&paint, &info, VFA_REUSABLE, kVideo0DrawSource, __LINE__)))
            paint = nullptr;
    } else {
        paint = CreateVideoFrame(info, 0, 18, kVideo0DrawSource, __LINE__);
    }
    if (!paint) {
        TracePrintf("%s(%ld): FitVideo error: couldn't generate paint bitmap\n", kVideo0DrawSource, 0L + __LINE__);
        return nullptr;
    }
    // The new bitmap starts at 0, 0 while outputRect may lie elsewhere, so the target is shifted
    // by the output's corner.
    RECT into{target.left - outputRect.left, target.top - outputRect.top, target.right - outputRect.left,
              target.bottom - outputRect.top};
    if (aspect >= 0.1 && aspect <= 10)
        into = FitRectToAspect(into, aspect, FIT_INSIDE);
    // Filling is needed only where the picture leaves a border, since the stretched copy writes no
    // pixels outside its rectangle and an allocated frame may hold old ones. With debug bit 0x4
    // the border is white, which makes it visible.
    if (into.left > 0 || into.top > 0 || into.right < ow || into.bottom < oh) {
        if (GetVideoEngineSettings().debugMarkFrames & 0x4)
            FillDibRectColor(paint->GetFormat(), paint->GetBits(), 0xFFFFFF, nullptr);
        else
            FillDibRectBlack(paint->GetFormat(), paint->GetBits(), nullptr);
    }
    const RECT whole{0, 0, size.cx, size.cy};
    StretchCopyBitmap(paint->GetFormat(), paint->GetBits(), &into, frame->GetFormat(), frame->GetBits(), &whole);
    return paint;
}

IZQVideoFrame* DrawTVCropFrame(ProjektInfo* project, IZQVideoFrame* frame, IZQVideoAllocator* allocator)
{
    if (!frame)
        return nullptr;
    // Every return below gives back this reference or its writable replacement, so the caller
    // releases the result in the same way whether or not the outline was drawn.
    frame->AddRef();
    if (!project || !GetVideoEngineSettings().antiCroppingShowFrame || IsVideoExportRunning())
        return frame;
    // The frame may be shared, for example with the frame cache, so it must be made writable
    // before drawing. The call takes the pointer's address because it may put another frame in its
    // place. On failure the picture is returned without an outline.
    if (FAILED(MakeFrameWritable(&frame, allocator))) {
        TracePrintf("%s(%ld) DrawTVCropFrame: failed\n", kVideo0DrawSource, 0L + __LINE__);
        return frame;
    }
    const SIZE size = frame->GetFrameSize();
    const int32_t* m = project->pi_SafeAreaMargins;
    // A margin unit is half a percent of the side. With a width of 1920 and margins of 10 on both
    // sides the outline runs from column 96 to column 1823. The right and bottom start from size -
    // 1 because OutlineRect takes inclusive coordinates.
    const int32_t left = static_cast<int32_t>(size.cx * m[0] * 0.005);
    const int32_t top = static_cast<int32_t>(size.cy * m[1] * 0.005);
    const int32_t right = static_cast<int32_t>((size.cx - 1) - size.cx * m[2] * 0.005);
    const int32_t bottom = static_cast<int32_t>((size.cy - 1) - size.cy * m[3] * 0.005);
    OutlineRect(frame->GetFormat(), frame->GetBits(), left, top, right, bottom, 0xFFFFFF);
    return frame;
}

IZQVideoFrame* MarkFramesForDebugging(IZQVideoFrame* frame, IZQVideoAllocator* allocator, VideoOutputDevice* context)
{
    if (!frame)
        return nullptr;
    frame->AddRef();
    // As with the crop outline, the marks must not end up in a shared frame, and a failure hands
    // the picture back unmarked.
    if (FAILED(MakeFrameWritable(&frame, allocator))) {
        TracePrintf("%s(%ld) MarkFramesForDebugging: failed\n", kVideo0DrawSource, 0L + __LINE__);
        return frame;
    }
    const SIZE size = frame->GetFrameSize();
    // The text grows with the picture but never falls below 12 pixels: 1080 lines give 36, and 240
    // lines would give 8 and are raised to 12. The second line starts at height + 12, so it clears
    // the first, which starts at 10.
    const int height = std::max<int>(12, size.cy / 30);
    char text[64];
    std::snprintf(text, sizeof text, "%ldx%ld", static_cast<long>(size.cx), static_cast<long>(size.cy));
    // The mark reads "1920X1080" in the end. The cast to unsigned char is needed because toupper
    // is undefined for negative values, which a plain char can hold.
    for (char* c = text; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    DrawTextOnDib(frame->GetFormat(), frame->GetBits(), text, 10, 10, height, 0x00FF00);
    DrawTextOnDib(frame->GetFormat(), frame->GetBits(), VideoModeNameOf(context).c_str(), 10, height + 12, height,
                  0x00FF00);
    return frame;
}
