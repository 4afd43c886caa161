#include "video/VideoOutput.h"

#include "core/Logger.h"
#include "core/PerfTimer.h"
#include "core/ServiceCall.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "pictures/FrameCache.h"
#include "pictures/DibText.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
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
#include "video/VideoListEntry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

const char* const kSource = "Video0_draw";

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A one-pixel outline on a 24-bit picture (image coordinates, inclusive).
void OutlineRect(const BITMAPINFOHEADER* h, BYTE* bits, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 COLORREF colour)
{
    const RECT edges[4] = {{left, top, right + 1, top + 1},
                           {left, bottom, right + 1, bottom + 1},
                           {left, top, left + 1, bottom + 1},
                           {right, top, right + 1, bottom + 1}};
    for (const RECT& e : edges)
        FillDibRectColor(h, bits, colour, &e);
}

} // namespace

VideoOutputServices& GetVideoOutputServices() { return ServiceTable<VideoOutputServices>(); }

VideoOutputSettings& GetVideoOutputSettings()
{
    static VideoOutputSettings settings;
    return settings;
}

std::recursive_mutex& VideoDrawMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

uint32_t GetDrawOverlayFlags(uint32_t requestFlags)
{
    const VideoEngineSettings& s = GetVideoEngineSettings();
    if (Call(GetVideoOutputServices().IsRecorderMode, false))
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

SIZE GetObjectDisplaySizeForDevice(const ProjektInfo* project, VideoOutputDevice* device)
{
    const VideoOutputServices& services = GetVideoOutputServices();
    const int32_t precision = GetVideoGeometrySettings().realtimePrecision;
    uint32_t caps = Call(services.GetVideoOutputCaps, 0u, device);
    if (!(caps & OUTPUT_CAP_FIT_AREA) && !(precision & 0x1))
        caps |= OUTPUT_CAP_PREVIEW_DIVISOR;
    SIZE size = project ? SIZE{project->pi_Res[0], project->pi_Res[1]} : SIZE{0, 0};
    RECT area{};
    if ((caps & OUTPUT_CAP_FIT_AREA) &&
        Call(services.GetDisplayArea, false, device, (caps & OUTPUT_CAP_FULL_RECT) != 0, &area)) {
        const double aspect = project && GetProjektAspectRatio(project) > 0 ? GetProjektAspectRatio(project)
                              : size.cy > 0                                 ? double(size.cx) / size.cy
                                                                            : 0.0;
        const RECT fitted = FitRectToAspect(RECT{0, 0, area.right - area.left, area.bottom - area.top}, aspect,
                                            FIT_INSIDE);
        size = SIZE{fitted.right - fitted.left, fitted.bottom - fitted.top};
    } else if (caps & OUTPUT_CAP_PREVIEW_DIVISOR) {
        const int32_t divisor = precision & 0xF;
        if ((divisor == 2 || divisor == 4 || divisor == 8) && size.cx / divisor > 0 && size.cy / divisor > 0)
            size = SIZE{size.cx / divisor, size.cy / divisor};
    }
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
    context->flags = VOD_RELEASE_DC;
    GetClientRect(window, &context->rect);
    return context;
}

VideoOutputDevice* CreateVideoOutputDevicePtr(ProjektInfo* project)
{
    VideoOutputServices& services = GetVideoOutputServices();
    VideoOutputDevice* context = nullptr;
    HDC dc = nullptr;
    HWND window = nullptr;
    RECT rect{};
    if (Call(services.IsDiscMakerVisible, false) && Call(services.GetDiscMakerPreview, false, &dc, &rect)) {
        context = new VideoOutputDevice;
        context->dc = dc;
        context->rect = rect;
        context->kind = VOD_KIND_DISC_PREVIEW;
    } else if (Call(services.GetPlayerWindow, false, &window, &rect)) {
        context = CreateVideoOutputDeviceForWindow(window, VOD_KIND_PLAYER);
        if (context)
            context->rect = rect;
    } else if (Call(services.GetStylePreviewWindow, false, &window, &rect)) {
        context = CreateVideoOutputDeviceForWindow(window, VOD_KIND_STYLE_PREVIEW);
        if (context)
            context->rect = rect;
    } else if (HWND monitor = Call(services.GetVideoMonitorWindow, static_cast<HWND>(nullptr), project)) {
        TracePrintf("%s(%ld): WARNING! We didn't get the active video mode - was it destroyed by anyone?\n", kSource,
                    0L + __LINE__);
        context = CreateVideoOutputDeviceForWindow(monitor, VOD_KIND_MONITOR);
    }
    if (!context)
        TracePrintf(
            "%s(%ld): CreateVideoOutputDevicePtr: ERROR: no VideoOutputDevice pointer available - drawing will fail\n",
            kSource, 0L + __LINE__);
    return context;
}

void ReleaseVideoOutputDevice(VideoOutputDevice* context)
{
    if (!context)
        return;
    if ((context->flags & VOD_RELEASE_DC) && (!context->window || !ReleaseDC(context->window, context->dc)))
        TracePrintf("%s(%ld) ReleaseVideoOutputDevice: failed to release DC\n", kSource, 0L + __LINE__);
    delete context;
}

// ---- drawing ---------------------------------------------------------------------------------

HRESULT DrawVideoAtPlayCursor(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return S_OK;
    return DrawVideoAtPosition(project, Call(GetVideoOutputServices().GetPlayCursorPos, 0, project), 0);
}

namespace {

// Under the video-draw mutex: the project's output context and the default
// allocator for one drawing.
template <class Draw>
HRESULT DrawOnProjectOutput(ProjektInfo* project, Draw draw)
{
    std::lock_guard<std::recursive_mutex> hold(VideoDrawMutex());
    VideoOutputDevice* context = CreateVideoOutputDevicePtr(project);
    if (!context)
        return E_FAIL;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    const HRESULT hr = draw(context, allocator);
    SafeRelease(allocator);
    ReleaseVideoOutputDevice(context);
    return hr;
}

} // namespace

HRESULT DrawVideoAtPosition(ProjektInfo* project, int32_t position, uint32_t flags)
{
    if (IsVideoExportRunning() && !(flags & 0x10))
        return S_FALSE;
    return DrawOnProjectOutput(project, [&](VideoOutputDevice* context, IZQVideoAllocator* allocator) {
        return DrawArrangementFrameOnDevice(context, project, position, flags, allocator);
    });
}

HRESULT DrawVideoAtPositionMaybeCached(ProjektInfo* project, int32_t position, uint32_t flags)
{
    const VideoEngineSettings& settings = GetVideoEngineSettings();
    if ((settings.threadedArrangerHandlingFlags & 0x3) == 0x3)
        return CThreadedDRBAA::Instance().Request(project, position, flags, settings.threadedArrangerPriority, nullptr)
                   ? S_OK
                   : E_FAIL;
    return DrawVideoAtPosition(project, position, flags);
}

HRESULT DrawObjectVideoFrame(PlayListEntry* object, int32_t position, uint32_t flags)
{
    if (Call(GetVideoOutputServices().IsPlaying, false))
        return S_FALSE;
    return DrawOnProjectOutput(FindVIPOfObject(object), [&](VideoOutputDevice* context, IZQVideoAllocator* allocator) {
        return DrawObjectFrameOnDevice(context, object, position, flags, allocator);
    });
}

HRESULT DrawObjectVideoFrameMaybeMarked(PlayListEntry* object, int32_t position, uint32_t flags)
{
    if ((GetVideoEngineSettings().threadedArrangerHandlingFlags & 0x9) == 0x9)
        flags |= VRQ_SINGLE_OBJECT;
    return DrawObjectVideoFrame(object, position, flags);
}

HRESULT DrawObjectFrameOnDevice(VideoOutputDevice* context, PlayListEntry* object, int32_t position, uint32_t flags,
                                IZQVideoAllocator* allocator)
{
    if (!context || !object)
        return E_INVALIDARG;
    if (IsEmpty(context->rect))
        return S_FALSE;
    ProjektInfo* arrangement = FindVIPOfObject(object);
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
    static CPerfTimer timer("DrawArrangementFrame");
    timer.Start();
    const VideoFrameInfo request = OutputFrameInfo(project, context);
    IZQVideoFrame* frame = GetArrangementVideoFrame(project, position, &request, flags | VRQ_READ_ONLY_OK, allocator);
    if (!frame) {
        timer.Stop();
        return E_FAIL;
    }
    IZQVideoFrame* prepared = PrepareFrameForOutput(context, frame, allocator, project, position,
                                                    GetDrawOverlayFlags(flags));
    frame->Release();
    if (!prepared) {
        timer.Stop();
        return E_FAIL;
    }
    const HRESULT hr = PaintVideoDirect(context, project, prepared);
    prepared->Release();
    timer.Stop();
    return SUCCEEDED(hr) ? S_OK : hr;
}

IZQVideoFrame* PrepareFrameForOutput(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator,
                                     ProjektInfo* project, int32_t position, uint32_t overlays)
{
    if (!frame)
        return nullptr;
    static CPerfTimer timer("PrepareFrameForOutput");
    timer.Start();
    frame->AddRef();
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
    timer.Stop();
    return fitted;
}

HRESULT PaintVideoDirect(VideoOutputDevice* context, ProjektInfo*, IZQVideoFrame* frame)
{
    if (!context || !frame || !frame->GetFormat()) {
        TracePrintf("%s(%ld): ERROR: PaintVideoDirect called with bad parameters\n", kSource, 0L + __LINE__);
        return E_INVALIDARG;
    }
    if (!context->dc)
        return E_FAIL;
    static CPerfTimer timer("PaintVideo Direct");
    timer.Start();
    const SIZE size = frame->GetFrameSize();
    const double aspect = frame->GetAspectRatio();
    if (aspect > 0 && !IsAspectOfSize(size.cx, size.cy, aspect))
        TracePrintf(
            "%s(%ld) PaintVideoDirect() - VFWPaintVideo: ASPECT RATIO ERROR - paint bitmap aspect ratio (%g) "
            "incompatible with paint aspect ratio (%g) (error in PaintVideoPrepareLPBI?)\n",
            kSource, 0L + __LINE__, size.cy > 0 ? static_cast<double>(size.cx) / size.cy : -1.0, aspect);
    const RECT whole{0, 0, size.cx, size.cy};
    const bool painted = PaintVideo(context->dc, context->rect, frame->GetFormat(), frame->GetBits(), &whole);
    timer.Stop();
    return painted ? S_OK : E_FAIL;
}

HRESULT PrepareAndPaintFrame(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator,
                             ProjektInfo* project, int32_t position, uint32_t overlays)
{
    static CPerfTimer timer("PaintVideo");
    timer.Start();
    IZQVideoFrame* prepared = PrepareFrameForOutput(context, frame, allocator, project, position, overlays);
    const HRESULT hr = prepared ? PaintVideoDirect(context, project, prepared) : E_FAIL;
    SafeRelease(prepared);
    timer.Stop();
    return hr;
}

// ---- the real-time drawing callback ----------------------------------------------------------

namespace {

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
        if (!m_engine || Call(GetVideoOutputServices().IsPlaying, false))
            return E_UNEXPECTED;
        ProjektInfo* project = m_engine->Project();
        if (project != Call(GetDocumentServices().GetCurrentProjekt, static_cast<ProjektInfo*>(nullptr)))
            return E_INVALIDARG;
        // Someone still computing with the engine draws the frame himself.
        if (m_engine->References() > 1)
            return S_FALSE;
        for (CVideoListEntry* e = m_engine->FirstListEntry(); e; e = e->Next())
            e->flags |= UseDynamicCache | MustBeCached;
        std::lock_guard<std::recursive_mutex> hold(VideoDrawMutex());
        VideoOutputDevice* context = CreateVideoOutputDevicePtr(project);
        if (!context)
            return E_FAIL;
        IZQVideoFrame* frame = m_engine->ComputeFrame();
        const HRESULT hr = frame ? PrepareAndPaintFrame(context, frame, m_engine->Allocator(), project,
                                                        m_engine->Position(),
                                                        GetDrawOverlayFlags(m_engine->RequestFlags()))
                                 : E_FAIL;
        SafeRelease(frame);
        ReleaseVideoOutputDevice(context);
        return SUCCEEDED(hr) ? S_OK : hr;
    }

private:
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

IZQVideoFrame* FitVideoToOutput(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator)
{
    if (!frame)
        return nullptr;
    if (!context) {
        TracePrintf("%s(%ld): FitVideo ERROR: no output device\n", kSource, 0L + __LINE__);
        frame->AddRef();
        return frame;
    }
    const BITMAPINFOHEADER* h = frame->GetFormat();
    if (!h || h->biCompression != BI_RGB) {
        frame->AddRef();
        return frame;
    }
    const RECT output{0, 0, context->rect.right - context->rect.left, context->rect.bottom - context->rect.top};
    return FitVideo(output, frame, GetVideoOutputSettings().keepAspectForMonitor != 0, allocator);
}

IZQVideoFrame* FitVideo(const RECT& outputRect, IZQVideoFrame* frame, bool keepAspect, IZQVideoAllocator* allocator)
{
    if (IsEmpty(outputRect) || !frame || !frame->GetFormat())
        return nullptr;
    const double aspect = frame->GetAspectRatio();
    const RECT target = keepAspect && aspect > 0 ? FitRectToAspect(outputRect, aspect, FIT_INSIDE) : outputRect;
    const SIZE size = frame->GetFrameSize();
    const LONG ow = outputRect.right - outputRect.left, oh = outputRect.bottom - outputRect.top;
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
        if (FAILED(allocator->AllocVideoFrame(&paint, &info, VFA_REUSABLE, kSource, __LINE__)))
            paint = nullptr;
    } else {
        paint = CreateVideoFrame(info, 0, 18, kSource, __LINE__);
    }
    if (!paint) {
        TracePrintf("%s(%ld): FitVideo error: couldn't generate paint bitmap\n", kSource, 0L + __LINE__);
        return nullptr;
    }
    RECT into{target.left - outputRect.left, target.top - outputRect.top, target.right - outputRect.left,
              target.bottom - outputRect.top};
    if (aspect >= 0.1 && aspect <= 10)
        into = FitRectToAspect(into, aspect, FIT_INSIDE);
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
    frame->AddRef();
    if (!project || !GetVideoEngineSettings().antiCroppingShowFrame || IsVideoExportRunning())
        return frame;
    if (FAILED(MakeFrameWritable(&frame, allocator))) {
        TracePrintf("%s(%ld) DrawTVCropFrame: failed\n", kSource, 0L + __LINE__);
        return frame;
    }
    const SIZE size = frame->GetFrameSize();
    const int32_t* m = project->pi_SafeAreaMargins;
    const int32_t left = static_cast<int32_t>(size.cx * m[0] * 0.005);
    const int32_t top = static_cast<int32_t>(size.cy * m[1] * 0.005);
    const int32_t right = static_cast<int32_t>((size.cx - 1) - size.cx * m[2] * 0.005);
    const int32_t bottom = static_cast<int32_t>((size.cy - 1) - size.cy * m[3] * 0.005);
    OutlineRect(frame->GetFormat(), frame->GetBits(), left, top, right, bottom, 0xFFFFFF);
    return frame;
}

IZQVideoFrame* MarkFramesForDebugging(IZQVideoFrame* frame, IZQVideoAllocator* allocator, VideoOutputDevice*)
{
    if (!frame)
        return nullptr;
    frame->AddRef();
    if (FAILED(MakeFrameWritable(&frame, allocator))) {
        TracePrintf("%s(%ld) MarkFramesForDebugging: failed\n", kSource, 0L + __LINE__);
        return frame;
    }
    const SIZE size = frame->GetFrameSize();
    const int height = std::max<int>(12, size.cy / 30);
    char text[64];
    std::snprintf(text, sizeof text, "%ldx%ld", static_cast<long>(size.cx), static_cast<long>(size.cy));
    for (char* c = text; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    DrawTextOnDib(frame->GetFormat(), frame->GetBits(), text, 10, 10, height, 0x00FF00);
    DrawTextOnDib(frame->GetFormat(), frame->GetBits(), "no video mode", 10, height + 12, height, 0x00FF00);
    return frame;
}
