/*
 * Paints the arrangement's track strips, headers, gadgets, cursors and ruler borders, keeps the
 * project title current and works out the region that the drawing covers. A redraw of the whole
 * project goes straight to the strips, while the redraws by view end in RedrawView, which paints
 * on a given device context and clears pi_FullRedraw when done. Strips come first and the play
 * cursor later, since a strip paints over the line. A line is erased from the strip's cached
 * picture where that is up to date, otherwise by redrawing the strip. Contexts fetched with
 * GetViewDC are given back in the same function.
 */
#include "views/ArrangementRedraw.h"

#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/OffscreenDC.h"
#include "views/PlayCursorLines.h"
#include "views/RangeBars.h"
#include "views/RedrawMarks.h"
#include "views/ShapeDrawing.h"
#include "views/SkinPieces.h"
#include "views/StripRanges.h"
#include "views/TextDrawing.h"
#include "views/TimeRuler.h"
#include "views/TrackHeaders.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewGadgets.h"
#include "views/ViewModes.h"

#include "audio/EmptyObjects.h"
#include "core/PathNames.h"
#include "platform/mfc/Wnd.h"
#include "import/CompressedAudio.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "model/Markers.h"
#include "model/Queries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kSmallestStrip = 3;
constexpr uint8_t kMp3BitRateFlag = 0x80;

bool IsTooSmall(const TrackViewRect& strip)
{
    return strip.tv_Width < kSmallestStrip || strip.tv_Height < kSmallestStrip;
}

const char* AudioKindName(DWORD kind)
{
    switch (kind) {
    case 0: return "Wave Audio";
    case 1: return "MP3";
    case 2: return "MPEG Audio";
    case 3: return "Windows Media";
    case 4: return "Real Audio";
    case 6: return "Ogg Vorbis";
    case 8: return "AIFF Audio";
    default: return "Wave";
    }
}

// The format of the compressed sound the movie's first track is read from;
// empty without one.
std::string CompressedSoundFormat(ProjektInfo* p)
{
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    // Without the flag, a first track or its reader there is nothing to name, and the title then
    // goes without the brackets.
    if (!(p->pi_MediaFlags & MF_NO_OWN_FILE) || !first || !first->si_Extension || !first->si_Extension->fsi_Reader)
        return {};
    auto* reader = static_cast<IZQBasicAudioReader*>(first->si_Extension->fsi_Reader);
    AudioStreamInfo info{};
    ReadAudioReaderFormat(reader, &info, 0);
    const DWORD kind = first->si_Extension->fsi_ReaderKind;
    // The bit rate counts just when the reader has flagged it: a value of 128 gives "MP3 128
    // kBit/s", otherwise the description or the kind's name is used.
    if (kind == AUDIO_READER_MP3 && (info.asi_StateFlags & kMp3BitRateFlag)) {
        char text[32];
        std::snprintf(text, sizeof text, "MP3 %d kBit/s", static_cast<int>(info.asi_BitRate));
        return text;
    }
    // The field has a fixed size and might be filled to its last byte, so it is terminated before
    // use as a string.
    info.asi_Description[sizeof info.asi_Description - 1] = 0;
    return info.asi_Description[0] ? info.asi_Description : AudioKindName(kind);
}

} // namespace

int RedrawArrangement(ProjektInfo* p, int flags)
{
    if (!p || p->pi_SampleInfoCount <= 0)
        return 0;
    // Empty objects go first, so the loops below don't draw them.
    RemoveEmptyObjects(p);
    MarkAllTracksForRedraw(p, -1);
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
            DrawOneCompleteView(nullptr, p, track, &track->si_Views[view], first, 0, DRAW_MODE_NORMAL, "CS", 2636);
        });
    // The strips were copied over the play cursor's line.
    if (GetViewServices().GetPlayCursorPos)
        DrawPlayCursorInAllViews(p, GetViewServices().GetPlayCursorPos(p), -1);
    if (GetViewServices().DrawMarkersInViews)
        GetViewServices().DrawMarkersInViews(p);
    DrawAllViewGadgets(p);
    UpdateProjectInfoTexts(p);
    if (!(flags & REDRAW_WITHOUT_VIDEO) && GetVideoServices().DrawVideoAtPlayCursor)
        GetVideoServices().DrawVideoAtPlayCursor(p);
    return 1;
}

void RedrawView(ProjektInfo* p, int32_t view, CDC* dc, int mode)
{
    if (!p || !dc || p->pi_SampleInfoCount <= 0 || view < 0 || view > 2)
        return;
    RemoveEmptyObjects(p);
    // Heights are settled before the strips' rectangles are read.
    if (p->pi_FullRedraw && p->pi_View)
        GetViewServices().UpdateTrackLayoutHeights(p, 0);
    ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
        TrackViewRect* strip = &track->si_Views[view];
        const RECT rect{strip->tv_X, strip->tv_Top, strip->tv_X + strip->tv_Width + strip->tv_HeaderWidth,
                        strip->tv_Top + strip->tv_Height};
        // The first track is always drawn: it carries the markers.
        if (dc->RectVisible(&rect) || first) {
            // A full redraw paints the strip anew, otherwise the quick way is taken. The flag must
            // hold until every track is through, so it is cleared after the loop.
            if (p->pi_FullRedraw)
                DrawOneCompleteView(dc, p, track, strip, first, 0, mode, "CS", 2863);
            else
                DrawOneCompleteViewQuick(dc, p, track, strip, first, mode);
        }
        if (view == 0)
            DrawTrackHeader(dc, p, track, *strip, GetProjektTrackIndex(p, track), 0, true, true);
    });
    DrawViewGadgets(p, dc, view);
    UpdateProjectInfoTexts(p);
    p->pi_FullRedraw = 0;
    DrawCursorInView(p, GetViewServices().GetPlayCursorPos(p), -1, view, dc);
}

void RedrawViewByIndex(ProjektInfo* p, int32_t view, int mode)
{
    CDC* dc = GetViewDC(p, view);
    if (!dc)
        return;
    RedrawView(p, view, dc, mode);
    ReleaseViewDC(p, view, dc);
}

void RedrawAllViews(ProjektInfo* p, int mode, CDC* dc)
{
    if (!p)
        return;
    for (int32_t view = 0; view < ShownViewCount(p); ++view) {
        // The context passed in belongs to view 0; the other views fetch their own.
        if (view == 0 && dc)
            RedrawView(p, 0, dc, mode);
        else
            RedrawViewByIndex(p, view, mode);
    }
}

void DrawPositionLine(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, int32_t position,
                      bool erase, COLORREF colour)
{
    if (!dc || !p || !track || position < 0 || IsTooSmall(strip) || position < strip.tv_FirstPos ||
        position > strip.tv_LastPos)
        return;
    const int x = SampleToViewX(position, strip, p);
    // The right edge is exclusive: a strip at 200 with width 600 takes x from 200 to 799.
    if (x < strip.tv_X || x >= strip.tv_X + strip.tv_Width)
        return;
    const int top = strip.tv_Top;
    int bottom = strip.tv_Top + strip.tv_Height;
    const RECT& cursor = track->si_BigCursorRect;
    // Inside the big cursor's rectangle the line is cut short; a left of -1 means there is none.
    // In slide layout it keeps the margin above the slide, so a strip of 100 with a slide of 80
    // gets 10 pixels; otherwise no height is left and nothing is drawn.
    if (cursor.left != -1 && x > cursor.left && x < cursor.right)
        bottom = IsProjectInSlideLayout(p) ? top + (strip.tv_Height - GetStoryboardSlideHeight()) / 2 : top;
    if (bottom <= top)
        return;
    if (erase) {
        EraseStripLine(p, track, strip, dc, x, x + 1, top, bottom);
        return;
    }
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x, top);
    dc->LineTo(x, bottom);
    // The old pen goes back in before ours is destroyed, as GDI can't delete a selected pen.
    dc->SelectObject(old);
    track->si_LastLineX = x;
}

void EraseStripLine(ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, CDC* dc, int xFrom, int xTo,
                    int yFrom, int yTo)
{
    if (!p || !track || !dc || track->si_TempDC)
        return;
    const int32_t view = std::clamp(strip.tv_ViewIndex, 0, 2);
    HGDIOBJ old = nullptr;
    // An up-to-date cached picture of the strip already holds what lay under the line, so copying
    // the columns back is enough.
    if (PrepareTrackDC(p, track, strip, DRAW_MODE_FAST, dc, &CachedStrip(track, view), &old, TrackDCKind::OntoCache,
                       TRACK_DC_UP_TO_DATE)) {
        // The line at the play cursor itself stays.
        if (SampleToViewX(GetViewServices().GetPlayCursorPos(p), strip, p) != xFrom)
            dc->BitBlt(xFrom, yFrom, xTo - xFrom, yTo - yFrom, TrackDC(track), xFrom - strip.tv_X, 0, SRCCOPY);
        ReleaseTrackDC(track, &CachedStrip(track, view), old, true);
        return;
    }
    // Without a usable cache the whole strip is redrawn, on a copy because the caller's strip is
    // const. For the first strip of view 0 the scroll gadget is then painted again.
    TrackViewRect copy = strip;
    const bool firstOfViewZero = view == 0 && FirstVisibleTrack(p, 0) == track;
    DrawOneCompleteViewQuick(dc, p, track, &copy, firstOfViewZero, DRAW_MODE_NORMAL);
    if (firstOfViewZero)
        DrawViewScrollGadget(p, track, strip, ScrollGadgetOf(p, view), false);
}

void EraseStripLineInView(ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, int xFrom, int xTo, int yFrom,
                          int yTo)
{
    CDC* dc = GetViewDC(p, strip.tv_ViewIndex);
    if (!dc)
        return;
    EraseStripLine(p, track, strip, dc, xFrom, xTo, yFrom, yTo);
    ReleaseViewDC(p, strip.tv_ViewIndex, dc);
}

void DrawInvertedPositionLine(CDC* dc, ProjektInfo* p, const TrackViewRect& strip, const int32_t range[4])
{
    if (!dc || !p || IsProjectInSlideLayout(p) || range[0] < 0 || IsTooSmall(strip) || range[0] != range[1] ||
        range[0] < strip.tv_FirstPos || range[0] > strip.tv_LastPos)
        return;
    // R2_NOT inverts what is there, so drawing the same line a second time removes it. Just an
    // empty range, with equal ends, has such a line.
    const int mode = dc->SetROP2(R2_NOT);
    const int x = PositionToRangeX(strip, range[0]);
    dc->MoveTo(x, strip.tv_Top);
    dc->LineTo(x, strip.tv_Top + strip.tv_Height);
    dc->SetROP2(mode);
}

std::string BuildProjectTitle(const char* fileName, int32_t kind, int32_t rate, const std::string& format)
{
    char bare[MODEL_NAME_LEN] = {};
    std::string name = fileName ? fileName : "";
    std::string before, after;
    // A wave project reads like "name.wav 44100 Hz"; a VIP project loses its extension and gains
    // the sound format in brackets.
    if (kind == PROJEKT_KIND_WAVE) {
        after = " " + std::to_string(rate) + " Hz";
    } else if (kind == PROJEKT_KIND_VIP) {
        RemoveFileExtension(bare, name.c_str());
        name = bare;
        if (!format.empty())
            after = "  (" + format + ")";
    } else {
        before = " ";
        after = " ";
    }
    // The format part stays whole; the file name gives way.
    const size_t room = PROJECT_TITLE_LEN - 1;
    if (before.size() + name.size() + after.size() > room) {
        // fixed counts the ellipsis too: with room for 60 and 12 fixed, 48 characters of the name
        // remain and the title fills the room exactly. If fixed takes it all, the name is dropped.
        const size_t fixed = before.size() + after.size() + std::strlen(kTextEllipsis);
        name = fixed < room ? name.substr(0, room - fixed) + kTextEllipsis : std::string{};
        // Still too long just when the name was dropped; then the suffix is cut as well.
        if (before.size() + name.size() + after.size() > room)
            after = after.substr(0, room - before.size() - name.size());
    }
    return before + name + after;
}

void UpdateProjectInfoTexts(ProjektInfo* p)
{
    if (!p)
        return;
    const std::string format = p->pi_Kind == PROJEKT_KIND_VIP ? CompressedSoundFormat(p) : std::string{};
    const std::string title = BuildProjectTitle(p->pi_FileName, p->pi_Kind, p->pi_Periods, format);
    // Cut to the field's size before the comparison, otherwise a long title would differ from its
    // stored form and be shown again on each redraw.
    char built[sizeof p->pi_Title];
    std::snprintf(built, sizeof built, "%s", title.c_str());
    if (std::strcmp(built, p->pi_Title) == 0)
        return;
    std::memcpy(p->pi_Title, built, sizeof built);
    if (p->pi_View)
        GetDocumentServices().ShowProjectTitle(p, p->pi_Title);
}

void RefreshProjectInfo(ProjektInfo* p) { UpdateProjectInfoTexts(p); }

void DrawGridObjectBorders(ProjektInfo* p, int32_t a, int32_t b, bool inGridArea)
{
    SampleInfo* first = p && p->pi_View ? FirstVisibleTrack(p, 0) : nullptr;
    if (!first)
        return;
    const TrackViewRect& strip = first->si_Views[0];
    CDC* dc = GetViewDC(p, 0);
    if (!dc)
        return;
    static const RECT band = GetSkinRect("TIMELINE", "GridObjectBordersOffsetRect", RECT{-5, -18, 11, -1});
    static const POINT line = GetSkinPoint("TIMELINE", "GridObjectBordersOffsetLine", POINT{-15, -2});
    // The right offset counts from the shifted left edge plus the width: with the default band, a
    // strip at 200 with width 600 spans 195 to 806.
    const RECT area = inGridArea
                          ? GetRulerRect(p, strip, 0)
                          : RECT{strip.tv_X + band.left, strip.tv_Top + band.top,
                                 strip.tv_X + band.left + strip.tv_Width + band.right, strip.tv_Top + band.bottom};
    {
        // Background and lines are put together off screen and copied in one go, which avoids
        // flicker. The inner block ends the buffer before its context is released.
        OffscreenDC buffer(dc, area, false);
        DrawMarkerArea(buffer.Get(), p, strip, 0, RULER_DEFAULT_BACKGROUND);
        for (const int32_t position : {a, b}) {
            if (position == -1)
                continue;
            const int x = PositionToRangeX(strip, position);
            DrawLine(buffer.Get(), x, strip.tv_Top + line.x, x, strip.tv_Top + line.y);
        }
        buffer.Flush();
    }
    ReleaseViewDC(p, 0, dc);
}

HRGN GetViewPaintRegion(ProjektInfo* p)
{
    auto* window = p ? static_cast<CWnd*>(p->pi_View) : nullptr;
    if (!window || !window->GetSafeHwnd() || p->pi_SampleInfoCount <= 0)
        return nullptr;
    // The window's drawing rectangle: the rows of view 0, which fill its
    // track area. The rest of the window is the skin's.
    RECT drawing{};
    ForVisibleTracks(p, 0, [&](SampleInfo* track, bool) {
        const TrackViewRect& row = track->si_Views[0];
        const RECT rect{row.tv_X, row.tv_Top, row.tv_X + row.tv_Width, row.tv_Top + row.tv_Height};
        ::UnionRect(&drawing, &drawing, &rect);
    });
    // The caller owns the returned region and deletes it.
    HRGN region = ::CreateRectRgnIndirect(&drawing);
    if (!region)
        return nullptr;
    // Takes over the part: it is merged and deleted here, so callers hand in regions made for this
    // purpose.
    const auto add = [&](HRGN part) {
        if (!part)
            return;
        ::CombineRgn(region, region, part, RGN_OR);
        ::DeleteObject(part);
    };
    if (p->pi_ShowGrid)
        if (SampleInfo* first = FirstVisibleTrack(p, 0)) {
            const RECT grid = GetRulerRect(p, first->si_Views[0], 0);
            add(::CreateRectRgnIndirect(&grid));
        }
    ForVisibleTracks(p, 0, [&](SampleInfo* track, bool) {
        const TrackHeader* header = track->si_Header;
        if (!header || !header->region)
            return;
        // CombineRgn needs an existing target, hence the empty region. The header's own region is
        // relative to its rectangle and stays unchanged; the copy is moved.
        HRGN moved = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(moved, header->region, nullptr, RGN_COPY);
        ::OffsetRgn(moved, header->rect.left, header->rect.top);
        add(moved);
    });
    const TrackViewRect& gadget = ScrollGadgetOf(p, 0)->vg_Rect;
    const RECT gadgetRect{gadget.tv_X, gadget.tv_Top, gadget.tv_X + gadget.tv_Width, gadget.tv_Top + gadget.tv_Height};
    add(::CreateRectRgnIndirect(&gadgetRect));
    return region;
}
