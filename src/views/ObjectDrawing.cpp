/*
 * Draws a track's objects into its strip, from saved pictures where these still fit and afresh
 * where they do not. TrackObjectsPass plans first: its constructor asks ObjectNeedsRendering about
 * the objects in range, and Draw then copies the saved picture or calls RenderObject. Rendering
 * goes through DrawObject to DrawObjectContent, which picks a painter by the source's media flags.
 * UpdateObjectPictureState records what a picture was made from, and the next plan compares those
 * pc_ fields, so a value added to one belongs in the other. Transition symbols are drawn in
 * separate calls.
 */
#include "views/ObjectDrawing.h"

#include "views/Captions.h"

#include "views/DisplaySettings.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/ObjectColours.h"
#include "views/ObjectHandles.h"
#include "views/ShapeDrawing.h"
#include "views/SkinPieces.h"
#include "views/StoryboardSlides.h"
#include "views/StripBackgrounds.h"
#include "views/TextDrawing.h"
#include "views/TrackOverlaps.h"
#include "views/TrackViewGeometry.h"
#include "views/TransitionPictures.h"
#include "views/VideoThumbnails.h"
#include "views/ViewModes.h"
#include "views/WaveformDrawing.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "model/TimeFormats.h"
#include "shell/CommonSkin.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "pictures/DIB.h"
#include "video/ObjectGeometry.h"
#include "video/TransitionInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr const char* kObjectsSource = "Objects";
// Slides are copied without the pixels of this colour.
constexpr int32_t kSprocketCell = 10;
// Loops shorter than this (in frames) show each repetition.
constexpr double kRepeatedLoopFrames = 2.0;
constexpr UINT kWaveformMissingText = 5027;
constexpr UINT kReplaceFileText = 2546;
// The current mouse handler draws its additions over the object.
constexpr uint32_t PLE2_MOUSE_OVERLAY = 0x4;

// The flag alone is not enough: with an empty or reversed loop the object is drawn as one plain
// body.
bool IsLooped(const PlayListEntry* o) { return (o->ple_Flags & PLE_LOOP_INIT) && o->ple_LoopEnd > o->ple_LoopStart; }

// Copies the object's picture into the track DC at the object's place in the
// strip; slides leave out their key colour.
void CopyObjectIntoTrack(CDC* trackDC, CDC* objectDC, const TrackViewRect& place, int32_t spacing, bool slide,
                         COLORREF key)
{
    // TrackObjectsPass gives timeline objects a spacing of 0, so the plain copy below then covers
    // the whole place. A spacing of 10 would leave out 5 columns on each side.
    if (slide) {
        trackDC->TransparentBlt(place.tv_X, place.tv_Top, place.tv_Width, place.tv_Height, objectDC, 0, 0,
                                place.tv_Width, place.tv_Height, key);
        return;
    }
    ::BitBlt(trackDC->GetSafeHdc(), place.tv_X + spacing / 2, place.tv_Top, place.tv_Width - spacing, place.tv_Height,
             objectDC->GetSafeHdc(), spacing / 2, 0, SRCCOPY);
}

bool InStripRange(const PlayListEntry* o, const TrackViewRect& content, bool slide)
{
    // Slides are not tested against the visible time at all. An object without length is left out,
    // and so is a transition object without a source.
    if (slide)
        return o->ple_StartZeit < o->ple_TempEndZeit && !(IsTransitionObject(o) && !o->ple_SI);
    // The two ends differ: an object that ends exactly on the first position still counts, one
    // that starts exactly on the last does not.
    return o->ple_StartZeit < content.tv_LastPos && o->ple_TempEndZeit >= content.tv_FirstPos;
}

// The colour DrawObject fills a timeline object's body with.
COLORREF BodyFillColour(ProjektInfo* p, const PlayListEntry* o)
{
    return (GetViewModeFlags(p) & VM_OBJECT_BACKGROUND) ? GetObjectFillColor(o) : SKIN_COLOR_NONE;
}

// Renders the object into a new picture, keeps it as the saved picture and
// copies it into the track DC, over the whole of its place but for slides;
// false when it could not.
bool RenderObject(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, ProjektInfo* p, SampleInfo* track, PlayListEntry* o,
                  const TrackViewRect& rect, uint32_t flags, int mode, int32_t spacing, bool slide,
                  SpareObjectBitmap* spare)
{
    // An object drawn for the first time has no image on the screen yet: it
    // shows its placeholders until its content is complete.
    const bool shown = o->ple_PictureCache.pc_Bits != nullptr;
    // Drawn straight into its new saved picture where it can be.
    const RECT painted = ObjectPaintedFirst(strip, o, track, p, flags);
    // There are two ways to get a DC to draw in, and each has its own ending below: Save for the
    // picture drawn in place, ReleaseObjectDC for the bitmap. A new exit after this point has to
    // keep the pair together.
    NewObjectPicture picture;
    const bool inPlace = picture.Prepare(o, rect, trackDC, painted);
    CBitmap* bitmap = nullptr;
    HGDIOBJ old = nullptr;
    if (!inPlace && !PrepareObjectDC(o, rect, trackDC, &bitmap, &old, OBJECT_DC_NEW, spare, painted))
        return false;
    const int result = DrawObject(viewDC, strip, ObjectDC(o), rect, p, track, o, flags, mode);
    // Incomplete content sets PLE_REDRAW here, so the next pass renders the object again.
    UpdateObjectPictureState(o, rect, mode, result != OBJECT_CONTENT_INCOMPLETE);
    TrackViewRect onView{};
    // The old image is taken back from the screen into the object's DC. This has to come before
    // the copy into the strip and before the picture is saved, so that both hold the old image and
    // not a half-drawn one.
    if (result == OBJECT_CONTENT_INCOMPLETE && shown && viewDC &&
        GetObjectViewRect(&onView, *strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, slide ? 2 : 0))
        // What the screen shows stays until the content is complete.
        ::BitBlt(ObjectDC(o)->GetSafeHdc(), spacing / 2, 0, onView.tv_Width - spacing, onView.tv_Height,
                 viewDC->GetSafeHdc(), onView.tv_X + spacing / 2, onView.tv_Top, SRCCOPY);
    // The rectangle is asked for a second time because the first was relative to the view and this
    // one must be relative to the strip. Without a place nothing reaches the strip and the caller
    // gets false, although the picture is still saved.
    TrackViewRect place{};
    const bool placed = GetObjectViewRect(&place, *strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, slide ? 2 : 0);
    if (placed)
        CopyObjectIntoTrack(trackDC, ObjectDC(o), place, spacing, slide, kSlideKeyColour);
    if (inPlace)
        picture.Save();
    else
        ReleaseObjectDC(o, bitmap, old, true, spare);
    return placed;
}

// The header of a saved picture of the screen's 32-bit depth, which goes
// from its bits straight into the strip; false for any other.
bool ReadPlainSavedHeader(const ObjectPictureCache& saved, BITMAP* header)
{
    if (!saved.pc_Bits)
        return false;
    // A saved picture begins with its BITMAP header, and the pixel rows follow directly behind it.
    std::memcpy(header, saved.pc_Bits, sizeof *header);
    // Rows must be exactly four bytes a pixel without padding, because the copy describes the bits
    // by width and height alone.
    return header->bmBitsPixel == 32 && header->bmWidthBytes == header->bmWidth * 4 && header->bmHeight > 0;
}

// Where the saved picture goes in the strip; empty where none of it shows.
// It starts from the picture's column spacing / 2.
RECT PlainCopyRect(const BITMAP& header, const TrackViewRect& place, int32_t spacing)
{
    // The source starts at column spacing / 2, so that many columns are missing from the picture's
    // width. With a place 110 wide, spacing 10 and a picture 100 wide, min(100, 95) copies 95
    // columns.
    const int width = std::min(place.tv_Width - spacing, header.bmWidth - spacing / 2);
    const int height = std::min(place.tv_Height, static_cast<int32_t>(header.bmHeight));
    const int32_t left = place.tv_X + spacing / 2;
    // A negative width or height becomes an empty rectangle, never a reversed one.
    return RECT{left, place.tv_Top, left + std::max(width, 0), place.tv_Top + std::max(height, 0)};
}

// Copies the saved picture into the track DC.
// A saved picture of the screen's 32-bit depth goes from its bits straight
// into the strip, as the bitmap copy would put it: the warm redraw makes no
// bitmap for it.
bool CopySavedBitsIntoTrack(CDC* trackDC, const ObjectPictureCache& saved, const TrackViewRect& place, int32_t spacing)
{
    BITMAP header{};
    if (!ReadPlainSavedHeader(saved, &header))
        return false;
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3]; // the drawing layer reads them behind every header
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = header.bmWidth;
    info.header.biHeight = -header.bmHeight; // rows from the top, as the bitmap keeps them
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    const RECT to = PlainCopyRect(header, place, spacing);
    // An empty target still counts as success: there is nothing to copy, and the caller must not
    // go on to the slower way through a bitmap.
    if (!IsRectEmpty(&to))
        ::SetDIBitsToDevice(trackDC->GetSafeHdc(), to.left, to.top, DWORD(to.right - to.left),
                            DWORD(to.bottom - to.top), spacing / 2, 0, 0, UINT(header.bmHeight),
                            static_cast<const uint8_t*>(saved.pc_Bits) + sizeof(BITMAP),
                            reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    return true;
}

// Copies the saved picture to the object's place in the strip.
void CopySavedObject(CDC* trackDC, PlayListEntry* o, const TrackViewRect& rect, const TrackViewRect& place,
                     int32_t spacing, bool slide)
{
    // Slides cannot take this way, because a straight copy would also carry over the pixels of the
    // key colour.
    if (!slide && CopySavedBitsIntoTrack(trackDC, o->ple_PictureCache, place, spacing)) {
        o->ple_Flags &= ~PLE_DESELECTED;
        return;
    }
    CBitmap* bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // On failure PLE_DESELECTED stays set, as no copy was made.
    if (!PrepareObjectDC(o, rect, trackDC, &bitmap, &old, 0))
        return;
    COLORREF key = kSlideKeyColour;
    if (slide) {
        // The key is read back from the corner, so it has the value the colour took in the saved
        // picture. This relies on DrawObject filling the whole slide with the key colour first and
        // on nothing being drawn over the corner pixel.
        key = ObjectDC(o)->GetPixel(0, 0);
        if (key == CLR_INVALID) {
            TracePrintf("%s(%ld) DrawAllObjectsForOneView: Failed to GetPixel from ple_TempDC\n", kObjectsSource,
                        static_cast<long>(__LINE__));
            key = kSlideKeyColour;
        }
    }
    CopyObjectIntoTrack(trackDC, ObjectDC(o), place, spacing, slide, key);
    ReleaseObjectDC(o, bitmap, old, false);
    o->ple_Flags &= ~PLE_DESELECTED;
}

// The object's rectangle at its own origin, from the one at the strip's.
TrackViewRect AtObjectOrigin(TrackViewRect place)
{
    // Only the origin changes; width, height and time range stay as they were in the strip.
    place.tv_X = 0;
    place.tv_Top = 0;
    place.tv_Origin = TV_ORIGIN_OBJECT;
    return place;
}

// The body's source range in the level that is drawn: the sample itself or
// the overview of it (and the overview's overview) that leaves no more than
// 128 values to a pixel.
SampleInfo* WaveformLevel(SampleInfo* source, TrackViewRect* body)
{
    // The product is taken in 64 bits, since width times factor need not fit in 32. If the factor
    // is 128, 1,000,000 samples on 500 pixels are too many (64,000 is less), so the walk goes up
    // once to about 7,812 values and stops there.
    while (source->si_Overview &&
           int64_t{body->tv_Width} * OVERVIEW_FACTOR < int64_t{body->tv_LastPos} - body->tv_FirstPos) {
        source = source->si_Overview;
        // The range is divided together with the change of level, so the body always counts in the
        // units of the sample that is returned.
        body->tv_FirstPos /= OVERVIEW_FACTOR;
        body->tv_LastPos /= OVERVIEW_FACTOR;
    }
    return source;
}

int DrawAudioContent(CDC* dc, ProjektInfo* sourceProject, SampleInfo* source, PlayListEntry* o,
                     const TrackViewRect& body, COLORREF colour, uint32_t modeFlags)
{
    // Every way out of this function gives 0, so a waveform never marks its object's picture as
    // incomplete.
    if (IsDisplaySettingOn(DISPLAY_NO_WAVEFORMS))
        return 0;
    // Until the overview is built, a hint text stands in the body instead of the waveform.
    if (source->si_OverviewState & SI_OVERVIEW_TO_BUILD) {
        CFont font;
        LOGFONT face{};
        FillLogFont(&face, "", 0, 0);
        font.CreateFontIndirect(&face);
        DrawHintText(dc, body, LoadResString(kWaveformMissingText), &font);
        return 0;
    }
    TrackViewRect level = body;
    // A stretched object shows its source over the stretched length.
    if (const float factor = GetPlayListEntryTimeFactor(o); factor > 0 && factor != 1.0f) {
        // With factor 0.5 the range 2000 to 6000 becomes 1000 to 3000 in the source. It is
        // computed in double because a float cannot hold large sample positions exactly. The
        // scaling comes before the choice of level, which has to count the samples really read.
        level.tv_FirstPos = static_cast<int32_t>(std::llround(level.tv_FirstPos * double(factor)));
        level.tv_LastPos = static_cast<int32_t>(std::llround(level.tv_LastPos * double(factor)));
    }
    SampleInfo* drawn = WaveformLevel(source, &level);
    // DrawObject passes this value when the view mode does not show contents.
    if (colour == SKIN_COLOR_NONE)
        return 0;
    DrawWaveformChannels(dc, sourceProject, drawn, level, colour, drawn == source ? RGB(0, 0, 0) : SKIN_COLOR_NONE,
                         modeFlags);
    return 0;
}

} // namespace

void DrawPlaceholderPicture(CDC* dc, PlayListEntry* o, const TrackViewRect& body)
{
    const ObjectPainters& painters = GetObjectPainters();
    // The icon's painter may be unset and may return null; the body then keeps its plain fill.
    const CDIB* icon = painters.placeholderIcon ? painters.placeholderIcon() : nullptr;
    if (!icon || body.tv_Width <= 0 || body.tv_Height <= 0)
        return;
    const double aspect = GetScaledObjectAspect(o);
    const RECT whole{body.tv_X, body.tv_Top, body.tv_X + body.tv_Width, body.tv_Top + body.tv_Height};
    // Without a usable aspect the icon is stretched over the whole body.
    const RECT fitted = aspect > 0 ? FitRectToAspect(whole, aspect, FIT_INSIDE) : whole;
    icon->DrawDibStretch(dc->GetSafeHdc(), fitted.left, fitted.top, fitted.right - fitted.left,
                         fitted.bottom - fitted.top, 0, 0, icon->GetWidth(), icon->GetHeight());
}

void DrawReplaceFileHint(CDC* dc, const PlayListEntry*, const TrackViewRect& body)
{
    const std::string text = LoadResString(kReplaceFileText);
    int32_t y = body.tv_Top;
    // The comparison includes the text's size, so the last line is drawn without a line feed
    // behind it. For "ab\ncd" the lines start at 0 and 3, and the next start, 6, ends the loop.
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        int height = 0;
        DrawTextInRect(dc, body.tv_X + 4, y, line.c_str(), body.tv_Width, body.tv_Height, RGB(255, 255, 255), &height,
                       0, nullptr);
        // Lines move together by one pixel: a height of 14 advances by 13.
        y += height - 1;
        from = end + 1;
    }
}

void DrawSprocketBand(CDC* dc, const RECT& band, const PlayListEntry* o)
{
    const COLORREF cell = GetObjectBandColor(o), fill = GetObjectFillColor(o);
    // Cells sit on multiples of 10 in the DC, not on the band's left edge, so the pattern runs on
    // across bands drawn side by side. A band starting at 13 gets a first cell from 13 to 20 in
    // the band colour, then one from 20 to 30 in the fill colour.
    for (int32_t x = band.left; x < band.right; x = (x / kSprocketCell + 1) * kSprocketCell) {
        const int32_t end = std::min<int32_t>(band.right, (x / kSprocketCell + 1) * kSprocketCell);
        DrawSolidRect(dc, RECT{x, band.top, end, band.bottom}, (x / kSprocketCell) % 2 ? cell : fill);
    }
    CPen pen(PS_SOLID, 1, GetObjectFrameColor(o));
    CPen* oldPen = dc->SelectObject(&pen);
    DrawLine(dc, band.left, band.top, band.right, band.top);
    DrawLine(dc, band.left, band.bottom - 1, band.right, band.bottom - 1);
    // The pen leaves the DC before its destructor deletes it.
    dc->SelectObject(oldPen);
}

ObjectPainters& GetObjectPainters()
{
    // One table serves the whole program. Its slots may be empty, so each use here tests the slot
    // first.
    static ObjectPainters painters;
    return painters;
}

int DrawObjectContent(CDC* dc, ProjektInfo* sourceProject, SampleInfo* source, const TrackViewRect& body,
                      PlayListEntry* o, const SampleInfo* track, COLORREF colour, uint32_t modeFlags,
                      const ContentPlace& place)
{
    // Sources with media flags need VM_CONTENTS. Pure audio passes this test and is stopped later
    // by its missing colour.
    if (!source || (source->si_MediaFlags && !(modeFlags & VM_CONTENTS)))
        return 0;
    TrackViewRect area = body;
    // The band comes before the hint and the placeholder below, so it shows in those cases too,
    // and they get only the area beneath it.
    if ((source->si_MediaFlags & MF_VIDEO) && track && track->si_TrackNumber == 0 && !(modeFlags & VM_SLIDES)) {
        DrawSprocketBand(dc, RECT{area.tv_X, area.tv_Top + 1, area.tv_X + area.tv_Width, area.tv_Top + 11}, o);
        area.tv_Top += kSprocketBandHeight;
        area.tv_Height -= kSprocketBandHeight;
    }
    if (o && (o->ple_Flags & PLE_AWAITING_REPLACEMENT)) {
        DrawReplaceFileHint(dc, o, area);
        return 0;
    }
    ContentPlace painted = place;
    // Painters get the full height here, while the area they draw in may have lost the sprocket
    // band.
    painted.bodyHeight = body.tv_Height;
    const ObjectPainters& painters = GetObjectPainters();
    if (o && painters.isPictureLoading && painters.isPictureLoading(o)) {
        DrawPlaceholderPicture(dc, o, area);
        return 0;
    }
    const uint32_t media = source->si_MediaFlags;
    const auto paint = [&](const ContentPainter& painter) {
        return painter ? painter(dc, sourceProject, area, o, painted) : 0;
    };
    // A foreign DC shows each picture once, not in every repetition.
    const bool onlyOnce = place.repetition > 0 && (modeFlags & VM_FOREIGN_DC);
    // The order decides for a source with several flags: one with both MF_VIDEO and MF_PICTURE is
    // painted as video. A source that matches none of the tests is drawn as audio.
    if (media & MF_MIDI)
        return paint(painters.midi);
    if (media & MF_EFFECT)
        return paint(painters.videoEffect);
    if (media & MF_VIDEO)
        return onlyOnce ? 0 : paint(painters.videoThumbnails);
    if (media & MF_PICTURE)
        return onlyOnce ? 0 : paint(painters.picture);
    if (media & MF_TITLE)
        return 0;
    return DrawAudioContent(dc, sourceProject, source, o, area, colour, modeFlags);
}

// Compares the object with what its saved picture was made from; true means the picture cannot be
// reused. It may also change *mode, so the caller has to render with the value it gets back.
bool ObjectNeedsRendering(PlayListEntry* o, const TrackViewRect& rect, const TrackViewRect& content, SampleInfo* track,
                          ProjektInfo* p, int* mode)
{
    if (!o || !track || !p || !mode || !o->ple_PictureCache.pc_Bits || (o->ple_Flags & PLE_REDRAW))
        return true;
    const ObjectPictureCache& saved = o->ple_PictureCache;
    // A fast pass accepts an incomplete picture as far as this test goes; the slower modes try
    // again.
    if (saved.pc_State == PICTURE_CACHE_INCOMPLETE && *mode < DRAW_MODE_FAST)
        return true;
    // The colours depend on the selection, so a change of it makes the picture stale.
    if (IsObjectSelected(o) != ((o->ple_Flags & PLE_WAS_SELECTED) != 0))
        return true;
    // A slide is judged by time alone from here on: it is rendered again when its saved time lies
    // entirely outside the range drawn last and it is at least as wide as the spacing.
    if (IsObjectInStoryboardMode(track, p))
        return rect.tv_Width >= GetStoryboardSlideSpacing() &&
               (saved.pc_TempEndZeit < content.tv_DrawnFirstPos || saved.pc_StartZeit > content.tv_DrawnLastPos);
    // An object that starts at or before the left edge shows a different part after scrolling.
    // When the first position goes from 1000 to 1500, an object starting at 800 must be rendered
    // again, while one at 2000 only moves and can be copied.
    const bool scrolled = o->ple_StartZeit <= content.tv_FirstPos &&
                          (o->ple_StartZeit != saved.pc_StartZeit || content.tv_FirstPos != content.tv_DrawnFirstPos);
    if (rect.tv_Height != saved.pc_Height ||
        content.tv_LastPos - content.tv_FirstPos != content.tv_DrawnLastPos - content.tv_DrawnFirstPos || scrolled ||
        o->ple_StartOffset != saved.pc_StartOffset || o->ple_EndOffset != saved.pc_EndOffset ||
        IsTempoAdaptationPending(o))
        return true;
    const bool sourceRangeCached = GetViewModeFlags(p) & VM_SOURCE_RANGE_CACHED;
    if (o->ple_StartSample != saved.pc_FirstSample || (sourceRangeCached && o->ple_EndSample != saved.pc_LastSample)) {
        // With a changed source range a fast drawing is raised to a normal one.
        if (sourceRangeCached && *mode == DRAW_MODE_FAST)
            *mode = DRAW_MODE_NORMAL;
        return true;
    }
    // In fast mode a wider picture is good enough, as the copy just cuts it off. Saved at 300 and
    // needed at 280 it is copied when fast and rendered otherwise; needed at 320 it is rendered in
    // both cases.
    return *mode == DRAW_MODE_FAST ? saved.pc_Width < rect.tv_Width : saved.pc_Width != rect.tv_Width;
}

void UpdateObjectPictureState(PlayListEntry* o, const TrackViewRect& rect, int mode, bool drawn)
{
    ObjectPictureCache& saved = o->ple_PictureCache;
    if (!drawn) {
        // The other fields keep the values of the last complete drawing.
        saved.pc_State = PICTURE_CACHE_INCOMPLETE;
        o->ple_Flags |= PLE_REDRAW;
        return;
    }
    saved.pc_State = mode;
    // Only view 0 records sizes and clears the redraw flags. The object has a single set of these
    // fields, which other views would otherwise overwrite with their own widths.
    if (rect.tv_ViewIndex != 0)
        return;
    saved.pc_Width = rect.tv_Width;
    saved.pc_Height = rect.tv_Height;
    saved.pc_FirstSample = o->ple_StartSample;
    saved.pc_LastSample = o->ple_EndSample;
    saved.pc_StartOffset = o->ple_StartOffset;
    saved.pc_EndOffset = o->ple_EndOffset;
    saved.pc_StartZeit = o->ple_StartZeit;
    saved.pc_TempEndZeit = o->ple_TempEndZeit;
    o->ple_Flags &= ~(PLE_REDRAW | PLE_DESELECTED);
    if (IsObjectSelected(o))
        o->ple_Flags |= PLE_WAS_SELECTED;
    else
        o->ple_Flags &= ~PLE_WAS_SELECTED;
}

// Gives the part of the object that DrawObject covers with a solid fill before anything else. It
// must ask for the body with the same flags as DrawObject does, or the two areas differ. For a
// slide, or where no body can be found, it is empty.
RECT ObjectPaintedFirst(TrackViewRect* strip, PlayListEntry* o, SampleInfo* track, ProjektInfo* p, uint32_t flags)
{
    // The fill is a solid one whatever the colour: with no colour of its
    // own a body is white.
    TrackViewRect body{};
    if (!strip || IsObjectInStoryboardMode(track, p) ||
        !GetObjectViewRect(&body, *strip, o, track, p, TV_LEVEL_BODY, TV_ORIGIN_OBJECT,
                           (flags & OBJECT_DRAW_BARE) ? VIEW_RECT_WITH_CAPTION : 0))
        return RECT{};
    return RECT{body.tv_X, body.tv_Top, body.tv_X + std::max(body.tv_Width, 0),
                body.tv_Top + std::max(body.tv_Height, 0)};
}

int DrawObject(CDC* viewDC, TrackViewRect* strip, CDC* objectDC, const TrackViewRect& rect, ProjektInfo* p,
               SampleInfo* track, PlayListEntry* o, uint32_t flags, int mode)
{
    TrackViewRect body{};
    const uint32_t bodyFlags = (flags & OBJECT_DRAW_BARE) ? VIEW_RECT_WITH_CAPTION : 0;
    // This return does not report incomplete content, so RenderObject treats the picture as
    // finished.
    if (!GetObjectViewRect(&body, *strip, o, track, p, TV_LEVEL_BODY, TV_ORIGIN_OBJECT, bodyFlags))
        return 0;
    const uint32_t modeFlags = GetViewModeFlags(p);
    const COLORREF colour = (modeFlags & VM_CONTENTS) ? GetObjectContentColor(o) : SKIN_COLOR_NONE;
    if (rect.tv_Height <= 0 || body.tv_Height <= 0)
        return 0;
    // The object's own project takes over the draw mode before its content is painted with it.
    if (o->ple_PI)
        o->ple_PI->pi_DrawMode = p->pi_DrawMode;
    const bool slide = IsObjectInStoryboardMode(track, p);
    if (slide) {
        // The key colour has to come first and cover everything; what the later steps leave of it
        // becomes the transparent part of the slide.
        DrawSolidRect(objectDC, RECT{0, 0, rect.tv_Width, rect.tv_Height}, kSlideKeyColour);
        FillStripRect(objectDC, body, RGB(0, 0, 0));
    } else {
        FillStripRect(objectDC, body, BodyFillColour(p, o));
    }
    if (IsProjectInSlideLayout(p) && track->si_TrackNumber != 0) {
        // The content keeps 3 pixels clear at the top and at the bottom, hence 6 less in height.
        body.tv_Top += 3;
        body.tv_Height -= 6;
    }
    int result = 0;
    // A loop longer than two frames is painted in one piece like an unlooped object. Repetitions
    // are shown one by one only for shorter loops, including one of exactly two frames.
    if (!IsLooped(o) || slide || o->ple_LoopEnd - o->ple_LoopStart > FramesToSamples(p, kRepeatedLoopFrames)) {
        result = DrawObjectContent(objectDC, o->ple_PI, o->ple_SI, body, o, track, colour, modeFlags,
                                   ContentPlace{0, viewDC, strip, mode});
    } else {
        int32_t fromX = 0, toX = 0;
        // One incomplete repetition ends the loop, so its result is not overwritten by a later
        // one.
        for (int32_t i = 0; result != OBJECT_CONTENT_INCOMPLETE && GetLoopRepetition(body, o, i, p, &fromX, &toX);
             ++i) {
            TrackViewRect repetition = body;
            repetition.tv_X = fromX;
            repetition.tv_Width = toX - fromX;
            // The place tells only the first repetition from the others: the third one also gets
            // 1.
            result = DrawObjectContent(objectDC, o->ple_PI, o->ple_SI, repetition, o, track, colour, modeFlags,
                                       ContentPlace{i == 0 ? 0 : 1, viewDC, strip, mode});
            // Separators are left out at the body's right end and for repetitions under 3 pixels,
            // which would otherwise be mostly lines. R2_NOT inverts what lies beneath, so the line
            // shows on any content.
            if (!(flags & OBJECT_DRAW_BARE) && toX - fromX >= 3 && toX != body.tv_X + body.tv_Width) {
                const int oldMode = objectDC->SetROP2(R2_NOT);
                DrawLine(objectDC, toX - 1, body.tv_Top, toX - 1, body.tv_Top + body.tv_Height);
                objectDC->SetROP2(oldMode);
            }
        }
    }
    if (!IsProjectInSlideLayout(p) && GetObjectPainters().effectCurves) {
        TrackViewRect content{}, object{};
        if (GetObjectViewRect(&content, *strip, o, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_VIEW, 0) &&
            GetObjectViewRect(&object, *strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0)) {
            // Both rectangles are relative to the view, so the difference is the content's place
            // inside the object: 120 against 100 gives 20.
            content.tv_X -= object.tv_X;
            content.tv_Top -= object.tv_Top;
            GetObjectPainters().effectCurves(o, objectDC, content, p);
        }
    }
    if (!(flags & OBJECT_DRAW_BARE) && slide) {
        DrawSlide(objectDC, p, track, rect, o);
    } else if (!(flags & OBJECT_DRAW_BARE)) {
        const bool fades = o->ple_StartOffset || o->ple_EndOffset || o->ple_TempStartOffset || o->ple_TempEndOffset ||
                           (o->ple_Flags & (PLE_CROSSFADE_NEXT | PLE_CROSSFADE_PREV));
        // The fade lines go first, so that the decorations lie over them.
        if (fades)
            DrawFadeLines(objectDC, p, track, rect, o, *strip, false);
        DrawObjectDecorations(objectDC, p, track, rect, o, *strip);
    }
    // The overlay comes last and is drawn for a bare object too.
    if ((o->ple_Flags2 & PLE2_MOUSE_OVERLAY) && GetObjectPainters().mouseHandlerOverlay)
        GetObjectPainters().mouseHandlerOverlay(objectDC);
    return result;
}

void DrawAllObjectsForOneView(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                              ProjektInfo* p, SampleInfo* track, uint32_t flags, int mode)
{
    if (!strip || !trackDC || !p || !track || content.tv_Height <= 0)
        return;
    // Nothing is passed as kept, so every planned object is rendered or copied.
    TrackObjectsPass(viewDC, strip, trackDC, content, p, track, flags, mode).Draw({});
}

TrackObjectsPass::TrackObjectsPass(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                                   ProjektInfo* p, SampleInfo* track, uint32_t flags, int mode)
    : m_viewDC(viewDC), m_strip(strip), m_trackDC(trackDC), m_project(p), m_track(track), m_flags(flags),
      m_thumbnails(trackDC, p, track, strip ? strip->tv_ViewIndex : 0, flags)
{
    // With unusable arguments the plan stays empty, and a later Draw then does nothing.
    if (!strip || !trackDC || !p || !track || content.tv_Height <= 0)
        return;
    UpdateTrackOverlaps(p, track);
    // This runs over all objects of the track, also those outside the strip, and finishes before
    // the first one is planned.
    for (PlayListEntry* o : ObjectsOf(track))
        m_thumbnails.FollowGrid(o);
    m_slide = IsObjectInStoryboardMode(track, p);
    m_spacing = m_slide ? GetStoryboardSlideSpacing() : 0;
    // A negative count would turn into a huge size without the std::max.
    m_planned.reserve(size_t(std::max(track->si_PlayListEntryCount, 0)));
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (!InStripRange(o, content, m_slide))
            continue;
        TrackViewRect place{};
        if (!GetObjectViewRect(&place, *strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, m_slide ? 2 : 0))
            continue;
        // Each object gets its own copy of the mode, so raising it for one does not slow down the
        // others.
        int objectMode = mode;
        const bool render = ObjectNeedsRendering(o, AtObjectOrigin(place), content, track, p, &objectMode);
        m_planned.push_back(Planned{o, place, objectMode, render});
    }
    // Needs the complete plan, as it compares each object with those before and after it.
    FindPlainCopies();
}

// A copy is plain where no other object of the pass reaches into its
// columns. Objects that overlap one reach past the farthest right edge
// before it or the nearest left edge after it, whatever their order.
void TrackObjectsPass::FindPlainCopies()
{
    if (m_slide)
        return; // slides leave out their key colour: the strip shows through
    const size_t count = m_planned.size();
    std::vector<int32_t> leftAfter(count + 1, INT32_MAX);
    // Entry i holds the smallest left edge from object i to the end, and the extra last entry
    // stands for nothing following.
    for (size_t i = count; i-- > 0;)
        leftAfter[i] = std::min(leftAfter[i + 1], m_planned[i].place.tv_X);
    int32_t rightBefore = INT32_MIN;
    m_plainCopies.reserve(count);
    BITMAP header{};
    // For places 0 to 100, 90 to 150 and 150 to 200 only the third can be plain: the first two
    // overlap, while edges that merely touch are allowed.
    for (size_t i = 0; i < count; ++i) {
        const Planned& planned = m_planned[i];
        const int32_t left = planned.place.tv_X, right = left + planned.place.tv_Width;
        if (!planned.render && left >= rightBefore && right <= leftAfter[i + 1] &&
            ReadPlainSavedHeader(planned.object->ple_PictureCache, &header))
            m_plainCopies.push_back(StripPicture{planned.object, planned.object->ple_PictureCache.pc_Stamp,
                                                 PlainCopyRect(header, planned.place, m_spacing), m_spacing / 2});
        // Objects to be rendered count here as well, since they too may paint over a neighbour's
        // columns.
        rightBefore = std::max(rightBefore, right);
    }
}

namespace {

RECT RectOf(const TrackViewRect& place)
{
    return RECT{place.tv_X, place.tv_Top, place.tv_X + place.tv_Width, place.tv_Top + place.tv_Height};
}

} // namespace

// The kept pictures must be plain copies of this pass and in its order, because one index moves
// through both lists. A kept picture gives its own rectangle whatever its width; other copies and
// the objects to be rendered count only from the given width on. For slides the result is empty.
std::vector<RECT> TrackObjectsPass::RectsToLeaveOut(const std::vector<StripPicture>& kept, int32_t wide) const
{
    std::vector<RECT> out;
    size_t nextKept = 0;
    for (const StripPicture& copy : m_plainCopies)
        if (nextKept < kept.size() && kept[nextKept].object == copy.object) {
            out.push_back(kept[nextKept++].to);
        } else if (copy.to.right - copy.to.left >= wide) {
            out.push_back(copy.to);
        }
    if (!m_slide)
        for (const Planned& planned : m_planned)
            if (planned.render && planned.place.tv_Width >= wide)
                out.push_back(RectOf(planned.place));
    return out;
}

std::vector<RECT> TrackObjectsPass::Draw(const std::vector<StripPicture>& kept)
{
    // Collects the places where rendering put nothing into the strip, for the caller to deal with.
    std::vector<RECT> failed;
    size_t nextKept = 0;
    for (const Planned& planned : m_planned) {
        PlayListEntry* o = planned.object;
        const TrackViewRect rect = AtObjectOrigin(planned.place);
        if (planned.render) {
            // Listed just before rendering, and only for objects whose picture is really made
            // anew.
            m_thumbnails.List(o);
            if (!RenderObject(m_viewDC, m_strip, m_trackDC, m_project, m_track, o, rect, m_flags, planned.mode,
                              m_spacing, m_slide, &m_spare))
                failed.push_back(RectOf(planned.place));
        } else if (nextKept < kept.size() && kept[nextKept].object == o) {
            // The index moves on only at a match, so a kept entry out of order would block those
            // behind it, and their objects would be copied after all.
            ++nextKept;
            o->ple_Flags &= ~PLE_DESELECTED; // as its copy would
        } else {
            CopySavedObject(m_trackDC, o, rect, planned.place, m_spacing, m_slide);
        }
    }
    return failed;
}

namespace {

bool IsEmptyTransitionObject(const PlayListEntry* o) { return IsTransitionObject(o) && !o->ple_SI; }

// The name of the transition the icon stands for: the one in front of the
// object at its left, the one after it at its right (and for a slide).
std::string TransitionNameAt(PlayListEntry* o, bool leftIcon, bool slide)
{
    CTransitionInfo info;
    info.Reset();
    // The transition is read from the object it follows, so the left icon on the timeline has to
    // look at the previous object. Without one, the name is what Reset leaves.
    PlayListEntry* from = leftIcon && !slide ? GetPrevTrackObject(o) : o;
    if (from)
        info.ReadFromObject(from);
    return info.file;
}

} // namespace

void DrawTransitionSymbol(CDC*, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content, ProjektInfo* p,
                          SampleInfo* track, PlayListEntry* o, uint32_t flags)
{
    if (!strip || !trackDC || !p || !track || !o || IsEmptyTransitionObject(o))
        return;
    const bool slide = IsProjectInSlideLayout(p);
    // On the timeline the icons belong to selected objects, unless the setting asks for all of
    // them.
    if (!slide && !IsObjectSelected(o) && !IsDisplaySettingOn(DISPLAY_ALL_TRANSITIONS))
        return;
    ObjectHandles h{};
    ComputeObjectHandles(&h, o, *strip, track, p);
    TrackViewRect object{};
    // In the slide layout the front flag moves the icons left by one slide's width, into the place
    // before the object. If the rectangle cannot be found they stay where they are.
    const int32_t shift = slide && (flags & TRANSITION_SYMBOL_FRONT) &&
                                  GetObjectViewRect(&object, *strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 2)
                              ? object.tv_Width
                              : 0;
    const int32_t contentLeft = content.tv_X, contentRight = content.tv_X + content.tv_Width;
    for (ObjectHandle icon : {HANDLE_TRANSITION_LEFT, HANDLE_TRANSITION_RIGHT}) {
        if (!h.Has(icon))
            continue;
        RECT r = h.rects[icon];
        OffsetRect(&r, -shift, 0);
        // Icons outside the content are dropped before the name and the picture are looked up.
        if (r.right <= contentLeft || r.left >= contentRight)
            continue;
        const std::string name = TransitionNameAt(o, icon == HANDLE_TRANSITION_LEFT, slide);
        const CDIB* picture = slide ? GetStoryboardTransitionPicture(name) : GetArrangerTransitionPicture(name, r);
        if (picture)
            picture->DrawTransparent(trackDC->GetSafeHdc(), r.left, r.top, 0, 0, -1, -1, kSlideKeyColour);
    }
}

// Draws the symbols of the visible objects, and also of the one before the first visible, whose
// right icon may still reach into the view.
void DrawTransitionsOfTrack(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                            ProjektInfo* p, SampleInfo* track)
{
    if (!strip || !p || !track)
        return;
    const bool slide = IsObjectInStoryboardMode(track, p);
    bool seenVisible = false;
    for (PlayListEntry* o : ObjectsOf(track)) {
        const bool visible = InStripRange(o, content, slide);
        if (!visible) {
            // The walk ends at the first object out of range after a visible one, so it counts on
            // the track's objects being in time order.
            if (seenVisible)
                return;
            continue;
        }
        if (!seenVisible) {
            seenVisible = true;
            if (PlayListEntry* before = GetPrevTrackObject(o))
                DrawTransitionSymbol(viewDC, strip, trackDC, content, p, track, before, 0);
            DrawTransitionSymbol(viewDC, strip, trackDC, content, p, track, o, TRANSITION_SYMBOL_FRONT);
            // On the timeline the call above was already the object's own drawing. A slide goes on
            // to a second one without the flag, for the icon at its usual place.
            if (!slide)
                continue;
        }
        DrawTransitionSymbol(viewDC, strip, trackDC, content, p, track, o, 0);
    }
}

void DrawTransitionsAround(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                           ProjektInfo* p, SampleInfo* track, PlayListEntry* o)
{
    if (!o)
        return;
    const bool slide = IsObjectInStoryboardMode(track, p);
    DrawTransitionSymbol(viewDC, strip, trackDC, content, p, track, o, 0);
    // The object in front shares the border with this one, so its symbol is drawn too. A first
    // slide has none there and gets the front symbol instead.
    if (PlayListEntry* before = GetPrevTrackObject(o))
        DrawTransitionSymbol(viewDC, strip, trackDC, content, p, track, before, 0);
    else if (slide)
        DrawTransitionSymbol(viewDC, strip, trackDC, content, p, track, o, TRANSITION_SYMBOL_FRONT);
}

bool DrawTransition(PlayListEntry* o, SampleInfo* track, ProjektInfo* p, uint32_t flags)
{
    if (!o || !track || !p)
        return false;
    // Bounds the index before it selects one of the track's views.
    const int32_t view = std::clamp(p->pi_ActiveView, 0, 2);
    TrackViewRect* strip = &track->si_Views[view];
    CDC* viewDC = GetViewDC(p, view);
    if (!viewDC)
        return false;
    TrackViewRect content{};
    GetObjectViewRect(&content, *strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    HGDIOBJ old = nullptr;
    // The symbol goes onto the cached strip, which is then copied to the view, so the cache and
    // the screen stay alike.
    if (PrepareTrackDC(p, track, *strip, DRAW_MODE_NORMAL, viewDC, &CachedStrip(track, view), &old,
                       TrackDCKind::OntoCache, 0)) {
        DrawTransitionSymbol(viewDC, strip, TrackDC(track), content, p, track, o, flags);
        BlitRect(viewDC, TrackDC(track), *strip);
        ReleaseTrackDC(track, &CachedStrip(track, view), old, true);
    } else {
        TracePrintf("%s(%ld) DrawTransition failed to obtain track DC only drawing in arranger DC\n", kObjectsSource,
                    static_cast<long>(__LINE__));
        // The symbol's place is relative to the strip.
        const CPoint origin = viewDC->OffsetViewportOrg(strip->tv_X, strip->tv_Top);
        DrawTransitionSymbol(viewDC, strip, viewDC, content, p, track, o, flags);
        // The shifted origin must be undone before the DC is handed back.
        viewDC->SetViewportOrg(origin);
    }
    // Both ways lead here, so the view's DC is released once in either case, and the fallback also
    // counts as drawn.
    ReleaseViewDC(p, view, viewDC);
    return true;
}
