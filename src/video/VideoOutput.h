// Video on screen: where the picture goes (the disc maker's preview, the
// player window, the style wizard's preview or the video monitor), the
// arrangement frame computed for it, the overlays (TV-safe crop frame,
// debug marks), the fit into the output rectangle and the paint into the
// output's device context. All drawing is serialised by the video-draw
// mutex, which the same thread may take again.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CVideoEngine;
class IThreadedGetFrameCallback;
class IZqVideoMode;

// Where a context came from (VideoOutputDevice::kind).
constexpr int32_t VOD_KIND_MONITOR = 2;
constexpr int32_t VOD_KIND_PLAYER = 3;
constexpr int32_t VOD_KIND_DISC_PREVIEW = 4;
constexpr int32_t VOD_KIND_STYLE_PREVIEW = 5;
constexpr uint32_t VOD_RELEASE_DC = 0x1; // the context's DC was taken from its window

// The context of one drawing to the video output.
struct VideoOutputDevice {
    IZqVideoMode* videoMode = nullptr; // one reference, or none
    HWND window = nullptr;
    HDC dc = nullptr;
    int32_t outputType = 0; // the video mode's id; VIDEO_MODE_OUTPUT_DEVICE offers the device interface
    RECT rect{0, 0, 0, 0};
    int32_t kind = 0;
    uint32_t flags = 0;
    std::vector<RECT> regions; // empty: one region, the whole output
};

// Settings the drawing reads (program ini).
struct VideoOutputSettings {
    int32_t keepAspectForMonitor = 1; // "Video" KeepAspRatioForVideoMonitor
    int32_t maxFrameCaches = 0;       // "Video" MaxFrameCaches
};
VideoOutputSettings& GetVideoOutputSettings();

// Output capabilities: frames are computed at the size of the display area
// (the project's aspect fitted in); previews may be computed at a fraction
// of the size ("Video Settings" Realtime Precision 2, 4 or 8); sizes are
// multiples of 4; the display area is the output's full rectangle.
constexpr uint32_t OUTPUT_CAP_FIT_AREA = 0x1, OUTPUT_CAP_PREVIEW_DIVISOR = 0x2, OUTPUT_CAP_MULTIPLE_OF_4 = 0x4,
                   OUTPUT_CAP_FULL_RECT = 0x8;
// The size at which the project's frames are computed for display on the
// device (the active output without one); at least 1 x 1.
// The capabilities of a video mode's capability bits: fitting into the
// display area unless the mode scales itself, sizes of multiples of 4.
uint32_t MapOutputCaps(uint32_t modeCapabilities);
SIZE GetObjectDisplaySize(const ProjektInfo* project);
SIZE GetObjectDisplaySizeForDevice(const ProjektInfo* project, VideoOutputDevice* device);
// The project's picture size under output-size flags (OUTPUT_CAP_*): fitted into the
// device's display area at the project's aspect, reduced by the preview precision's
// divisor, aligned down to multiples of 4; at least 1 x 1.
SIZE GetProjectOutputFrameSize(const ProjektInfo* project, uint32_t flags, VideoOutputDevice* device = nullptr);
// The request for drawing the project on the output: RGB24 of the display
// size with the project's aspect ratio; without output the project's own.
VideoFrameInfo OutputFrameInfo(const ProjektInfo* project, VideoOutputDevice* context);

// The process-wide video-draw mutex, re-entrant for its owning thread. A
// thread that waits for it still answers what other threads send to its
// windows: a drawing may send to the interface thread (a video mode cleans
// up its windows there) while it holds the mutex, and an interface thread
// that only waited would never answer it.
class VideoDrawMutexType {
public:
    void lock();
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};
VideoDrawMutexType& VideoDrawMutex();

// Overlay bits: 0 time display, 1 TV-safe crop frame, 3 debug marks.
constexpr uint32_t OVERLAY_TIME = 0x1, OVERLAY_SAFE_FRAME = 0x2, OVERLAY_DEBUG_MARKS = 0x8;
uint32_t GetDrawOverlayFlags(uint32_t requestFlags);

VideoOutputDevice* CreateVideoOutputDevicePtr(ProjektInfo* project);
// The context of a video mode (kind 2): its window, output rectangle and
// output type; it keeps a reference on the mode.
VideoOutputDevice* CreateVideoOutputDeviceFromVideoMode(IZqVideoMode* mode);
// A context painting into a window's client area (its DC is given back on release).
VideoOutputDevice* CreateVideoOutputDeviceForWindow(HWND window, int32_t kind);
void ReleaseVideoOutputDevice(VideoOutputDevice* context);
// A context released at the end of its scope. Declared before a lock of the
// video-draw mutex, it is released after the lock is given back: dropping a
// video mode's last reference ends the mode on its window's thread, which may
// itself be waiting for the mutex.
struct VideoOutputDeviceRelease {
    void operator()(VideoOutputDevice* context) const { ReleaseVideoOutputDevice(context); }
};
using ScopedVideoOutputDevice = std::unique_ptr<VideoOutputDevice, VideoOutputDeviceRelease>;

HRESULT DrawVideoAtPlayCursor(ProjektInfo* project);
HRESULT DrawVideoAtPosition(ProjektInfo* project, int32_t position, uint32_t flags);
// Hands the drawing to the drawing worker when ThreadedArrangerHandlingFlags
// holds bits 0 and 1, else draws at once.
HRESULT DrawVideoAtPositionMaybeCached(ProjektInfo* project, int32_t position, uint32_t flags);
// One object's frame on the output of its arrangement; nothing while playing.
HRESULT DrawObjectVideoFrame(PlayListEntry* object, int32_t position, uint32_t flags);
// The same with request flag 0x100 when ThreadedArrangerHandlingFlags holds bits 0 and 3.
HRESULT DrawObjectVideoFrameMaybeMarked(PlayListEntry* object, int32_t position, uint32_t flags);
HRESULT DrawObjectFrameOnDevice(VideoOutputDevice* context, PlayListEntry* object, int32_t position, uint32_t flags,
                                IZQVideoAllocator* allocator);
// Computes the arrangement's frame at the position for the output (a frame
// the frame cache keeps of that position and size, for plain requests) and
// shows it.
HRESULT DrawArrangementFrameOnDevice(VideoOutputDevice* context, ProjektInfo* project, int32_t position, uint32_t flags,
                                     IZQVideoAllocator* allocator);
// Prepares an arrangement frame of the position for the output (overlays,
// fit) and paints it there.
HRESULT ShowArrangementFrameOnDevice(VideoOutputDevice* context, ProjektInfo* project, int32_t position, uint32_t flags,
                                     IZQVideoAllocator* allocator, IZQVideoFrame* frame);
IZQVideoFrame* PrepareFrameForOutput(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator,
                                     ProjektInfo* project, int32_t position, uint32_t overlays);
HRESULT PaintVideoDirect(VideoOutputDevice* context, ProjektInfo* project, IZQVideoFrame* frame);
HRESULT PrepareAndPaintFrame(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator,
                             ProjektInfo* project, int32_t position, uint32_t overlays);

// The drawing callback of a frame an engine's entry asked the dynamic frame
// cache for: once the frame has arrived, and nobody else holds the engine,
// the engine computes its frame again (its entries now taking their frames
// from the cache) and it is painted on the project's output. It holds a
// reference on the engine.
IThreadedGetFrameCallback* CreateRealTimeDrawCallback(CVideoEngine* engine);

IZQVideoFrame* FitVideoToOutput(VideoOutputDevice* context, IZQVideoFrame* frame, IZQVideoAllocator* allocator);
// A frame of exactly the output size holding the frame scaled in (the frame
// itself, with a new reference, when it already fits); null for an empty
// rectangle or no frame.
IZQVideoFrame* FitVideo(const RECT& outputRect, IZQVideoFrame* frame, bool keepAspect, IZQVideoAllocator* allocator);
// The frame with the TV-safe crop frame outlined (the project's margins).
IZQVideoFrame* DrawTVCropFrame(ProjektInfo* project, IZQVideoFrame* frame, IZQVideoAllocator* allocator);
IZQVideoFrame* MarkFramesForDebugging(IZQVideoFrame* frame, IZQVideoAllocator* allocator, VideoOutputDevice* context);
