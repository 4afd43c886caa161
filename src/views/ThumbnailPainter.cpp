#include "views/ThumbnailPainter.h"

#include "views/DrawingDriver.h"
#include "views/RedrawMarks.h"
#include "views/VideoThumbnails.h"

#include "audio/SampleBase.h"
#include "gui/core/Timers.h"
#include "model/Projekt.h"
#include "model/TrackObjects.h"
#include "pictures/FrameCache.h"
#include "pictures/PaintVideo.h"
#include "video/PlaybackFrames.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr UINT kFramesArrived = WM_APP + 0x151;

// The sources whose frames arrived; only compared, never followed, as a
// source may be gone by the time the UI thread looks.
std::mutex g_arrivedLock;
std::vector<const ProjektInfo*> g_arrived;
HWND g_arrivalWindow = nullptr;

// The frames asked of the worker and not answered yet, so that a drawing
// pass does not ask again for what an earlier one is waiting for.
struct AskedFrame {
    const ProjektInfo* source;
    int64_t time;
    SIZE size;
    bool operator==(const AskedFrame& o) const
    {
        return source == o.source && time == o.time && size.cx == o.size.cx && size.cy == o.size.cy;
    }
};
std::vector<AskedFrame> g_asked; // under g_arrivedLock

// Whether the frame was not asked for yet; it counts as asked from now on.
bool Ask(const AskedFrame& frame)
{
    std::lock_guard<std::mutex> hold(g_arrivedLock);
    if (std::find(g_asked.begin(), g_asked.end(), frame) != g_asked.end())
        return false;
    g_asked.push_back(frame);
    return true;
}

// Hands the arrivals of the cache's worker to the UI thread.
class ArrivalWindow : public zqlibs::MessageWindow {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kFramesArrived)
            return MessageWindow::WindowProc(message, wParam, lParam);
        RedrawObjectsWithArrivedFrames();
        return 0;
    }
};

// Made on the UI thread at the first thumbnail painted.
void EnsureArrivalWindow()
{
    static ArrivalWindow* window = nullptr;
    if (!window) {
        window = new ArrivalWindow;
        g_arrivalWindow = window->GetSafeHwnd();
    }
}

// Lives as long as its request: answered or dropped, the frame is no longer
// waited for.
class FrameArrival : public IThreadedGetFrameCallback {
public:
    explicit FrameArrival(const AskedFrame& asked) : m_asked(asked) {}
    void FrameReady(ProjektInfo* source, int64_t, IZQVideoFrame* frame) override
    {
        if (!frame)
            return; // the next complete pass asks again
        bool first = false;
        {
            std::lock_guard<std::mutex> hold(g_arrivedLock);
            first = g_arrived.empty();
            if (std::find(g_arrived.begin(), g_arrived.end(), source) == g_arrived.end())
                g_arrived.push_back(source);
        }
        if (first && g_arrivalWindow)
            ::PostMessage(g_arrivalWindow, kFramesArrived, 0, 0);
    }

protected:
    ~FrameArrival() override
    {
        std::lock_guard<std::mutex> hold(g_arrivedLock);
        g_asked.erase(std::remove(g_asked.begin(), g_asked.end(), m_asked), g_asked.end());
    }

private:
    AskedFrame m_asked;
};

void RequestFrame(CDynamicFrameCache* cache, ProjektInfo* source, int64_t time, SIZE size, PlayListEntry* o)
{
    const AskedFrame asked{source, time, size};
    if (!Ask(asked))
        return;
    DynamicFrameCacheRequest r{};
    r.source = source;
    r.mediaTime = time;
    r.mode = FRAME_CACHE_REQUEST;
    r.callback = new FrameArrival(asked);
    r.width = size.cx;
    r.height = size.cy;
    r.object = o;
    cache->Request(r, nullptr);
    r.callback->Release(); // the cache holds it while the request waits
}

} // namespace

int DrawObjectThumbnails(CDC* dc, ProjektInfo* source, const TrackViewRect& body, PlayListEntry* o,
                         const ContentPlace& place)
{
    if (!dc || !source || !o || body.tv_Width <= 0 || body.tv_Height <= 0)
        return 0;
    const int32_t width = GetThumbnailWidthForBody(o, place.bodyHeight > 0 ? place.bodyHeight : body.tv_Height);
    if (width <= 0)
        return 0;
    EnsureArrivalWindow();
    CDynamicFrameCache* cache = ProgramFrameCache();
    const SIZE size{width, body.tv_Height};
    const ObjectThumbnailPositions& t = o->ple_Thumbnails;
    bool missing = false;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(body.tv_X, body.tv_Top, body.tv_X + body.tv_Width, body.tv_Top + body.tv_Height);
    for (int32_t i = 0; i < OBJECT_THUMBNAIL_COUNT; ++i) {
        if (t.tp_X[i] == THUMB_EMPTY_X || t.tp_Source[i] < 0)
            continue;
        // Offsets count from the object picture's left edge, the DC's 0: each
        // loop repetition shows the thumbnails that fall into it.
        const int32_t x = t.tp_X[i];
        const RECT r{x, body.tv_Top, x + width, body.tv_Top + body.tv_Height};
        if (IZQVideoFrame* frame = cache->PeekFrame(source, t.tp_Source[i], size)) {
            DrawFrameToDC(dc->GetSafeHdc(), r, frame);
            frame->Release();
            continue;
        }
        missing = true;
        TrackViewRect place = body;
        place.tv_X = r.left;
        place.tv_Width = width;
        DrawPlaceholderPicture(dc, o, place);
        RequestFrame(cache, source, t.tp_Source[i], size, o);
    }
    dc->RestoreDC(saved);
    return missing ? OBJECT_CONTENT_INCOMPLETE : 0;
}

int32_t RedrawObjectsWithArrivedFrames()
{
    std::vector<const ProjektInfo*> arrived;
    {
        std::lock_guard<std::mutex> hold(g_arrivedLock);
        arrived.swap(g_arrived);
    }
    if (arrived.empty() || !SampleBase)
        return 0;
    int32_t marked = 0;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
        int32_t inProject = 0;
        for (SampleInfo* track : TracksOf(p)) {
            for (PlayListEntry* o : ObjectsOf(track))
                if ((o->ple_Flags & PLE_REDRAW) &&
                    std::find(arrived.begin(), arrived.end(), o->ple_PI) != arrived.end()) {
                    MarkTrackForRedraw(track, -1);
                    ++inProject;
                    break;
                }
        }
        if (inProject)
            RedrawDirtyTracks(p);
        marked += inProject;
    }
    return marked;
}

void InstallThumbnailPainter() { GetObjectPainters().videoThumbnails = &DrawObjectThumbnails; }

void RemoveThumbnailPainter()
{
    GetObjectPainters().videoThumbnails = nullptr;
    ReleaseProgramFrameCache();
}
