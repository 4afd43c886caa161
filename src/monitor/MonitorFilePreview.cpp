/*
 * Draws one picture of a project into the video monitor or a given device context. The monitor
 * function finds window and rectangle, then the drawing function chooses by the media flags of the
 * project's first sample between title, still picture and video frame. A title object that reaches
 * the title branch changes hands: it is either freed after one drawing or left to the running
 * title preview, so the caller must not use it afterwards.
 */
#include "monitor/MonitorFilePreview.h"

#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TitleServices.h"
#include "model/records/ModelRecords.h"
#include "monitor/Graphics.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/PaintVideo.h"
#include "pictures/VideoTitleServices.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"

#include "platform/user/Paint.h"

#include <algorithm>

namespace {

uint32_t FirstSampleFlags(ProjektInfo* project)
{
    const SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    // An empty sample list gives 0, which matches no kind, so nothing is drawn.
    return first ? first->si_MediaFlags : 0;
}

bool DrawStill(ProjektInfo* project, HDC dc, const RECT& rect)
{
    // The shared pointer keeps the cached picture alive while it is painted. The answer is true
    // even when the cache has none.
    const std::shared_ptr<CachedPicture> picture = GetObjectBitmapFromCache(project);
    if (picture && picture->decoded.picture)
        PaintVideo(dc, rect, picture->decoded.picture, DibBits(picture->decoded.picture), nullptr);
    return true;
}

// A title object's title over black, at the picture's size.
bool DrawTitle(PlayListEntry* object, HDC dc, const RECT& rect)
{
    const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    // The height cannot be 0 in this division, because DrawPreviewPicture turns empty rectangles
    // away.
    IZQVideoFrame* frame = GetVideoTitleServices().CreateTitleFrame(object, size, double(size.cx) / size.cy);
    if (!frame)
        return false;
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &rect, black);
    DeleteObject(black);
    // The frame covers the title's text only: it stands in the middle.
    const BITMAPINFOHEADER* format = frame->GetFormat();
    // Limited to the picture, so the frame never begins outside it. In a picture 640 wide, a frame
    // 200 wide stands from 220 to 420.
    const LONG width = format ? std::min<LONG>(format->biWidth, size.cx) : size.cx;
    const LONG height = format ? std::min<LONG>(DibHeight(format), size.cy) : size.cy;
    const RECT place{rect.left + (size.cx - width) / 2, rect.top + (size.cy - height) / 2,
                     rect.left + (size.cx + width) / 2, rect.top + (size.cy + height) / 2};
    const bool drawn = DrawFrameToDC(dc, place, frame);
    frame->Release();
    return drawn;
}

// A moving title plays in the monitor for at least four seconds, longer
// when its picture is larger than the monitor's along its way; a still one
// is drawn once. Either way the object is the preview's now (true).
bool PreviewTitleObject(PlayListEntry* object, HDC dc, const RECT& rect)
{
    TitleServices& titles = GetTitleServices();
    if (object->ple_TitleMotion == 0 || !titles.ToggleTitlePreview) {
        (void)DrawTitle(object, dc, rect);
        // The sample is unlocked first, while the entry that points to it still exists.
        if (object->ple_SI)
            UnLockSample(object->ple_SI);
        FreePlayListEntry(object);
        return true;
    }
    constexpr double kShortestSeconds = 4.0;
    const bool across = (object->ple_TitleMotion & PLE_ROLL_HORIZONTAL) != 0;
    const RECT picture = GetObjectDestRect(object, 0,
                                           SwapSizeForRotation(GetOriginalVideoSize(object), object->ple_FXFlags), 0);
    const double extent = across ? picture.right - picture.left : picture.bottom - picture.top;
    // At least 1, as it is a divisor below.
    const double screen = std::max<LONG>(1, across ? rect.right - rect.left : rect.bottom - rect.top);
    // Time grows with the way: an extent of 1200 over a monitor of 400 gives 12 seconds, one of
    // 200 stays at 4. At a rate of 25, 12 seconds put the end 300 after the start.
    const double seconds = std::max(kShortestSeconds, kShortestSeconds * extent / screen);
    const int32_t rate = object->ple_SI ? object->ple_SI->si_Rate : 0;
    object->ple_EndZeit = object->ple_StartZeit + static_cast<int32_t>(seconds * rate);
    (void)titles.ToggleTitlePreview(object, true);
    // The object is not freed on this path, since the preview goes on playing it.
    return true;
}

bool DrawVideoFrame(ProjektInfo* project, int32_t position, HDC dc, const RECT& rect)
{
    if (project->pi_Periods <= 0)
        return false;
    // Widened to 64 bits before the product, which could overflow 32. Position 50 at 25 periods
    // gives 2000.
    LONGLONG time = int64_t(position) * 1000 / project->pi_Periods;
    IZQVideoFrame* frame = nullptr;
    // A successful call without a frame counts as failure too.
    if (FAILED(ProjektReader_GetFrameRGB24(project, &time, &frame, 0, __FILE__, __LINE__)) || !frame)
        return false;
    const bool drawn = DrawFrameToDC(dc, rect, frame);
    frame->Release();
    return drawn;
}

} // namespace

bool DrawPreviewPicture(ProjektInfo* project, int32_t position, PlayListEntry* object, HDC dc, const RECT& rect)
{
    if (!project || !dc || dc == reinterpret_cast<HDC>(-1) || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    const uint32_t kind = FirstSampleFlags(project);
    // The order decides when several flags are set: title, then picture, then video. A title
    // without an object draws nothing and still answers true.
    if (kind & MF_TITLE)
        return object ? PreviewTitleObject(object, dc, rect) : true;
    if (kind & MF_PICTURE)
        return DrawStill(project, dc, rect);
    if (kind & MF_VIDEO)
        return DrawVideoFrame(project, position, dc, rect);
    return false;
}

bool ShowPreviewPictureInMonitor(ProjektInfo* project, int32_t position, PlayListEntry* object)
{
    CGraphics* monitor = GetVideoMonitor();
    if (!project || !monitor || !monitor->GetSafeHwnd())
        return false;
    // The picture child covers the picture rectangle: the picture goes into it.
    CWnd* child = monitor->GetPreviewMonitor();
    // Without a picture child the monitor's own window is drawn on.
    const HWND target = child && child->GetSafeHwnd() ? child->GetSafeHwnd() : monitor->GetSafeHwnd();
    RECT picture;
    // The monitor's client area also holds its margins, so the picture rectangle is asked for; the
    // child is picture throughout.
    if (target == monitor->GetSafeHwnd())
        monitor->GetPictureRect(&picture);
    else
        ::GetClientRect(target, &picture);
    if (FirstSampleFlags(project) & MF_VIDEO)
        monitor->SetFilePreviewShown(true);
    // Should this give null, DrawPreviewPicture answers false before it touches the object.
    HDC dc = ::GetDC(target);
    const bool drawn = DrawPreviewPicture(project, position, object, dc, picture);
    ::ReleaseDC(target, dc);
    return drawn;
}
