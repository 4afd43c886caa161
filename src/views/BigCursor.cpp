/*
 * Moves a picture over a track's strip in a project's view and puts back what it uncovers. A draw
 * makes or reuses the picture, restores the strip the cursor has left, and then either repairs
 * only the changed pixels on the view or composes the whole strip off screen and copies it over in
 * one step. The short way depends on a record of what the previous draw left on the view, and
 * falls back to the long way when that record or the strip's cached picture does not fit. Hiding
 * restores from the saved background if one is still held, otherwise from the strip's cache.
 * Bitmaps are taken out of their DCs before they are deleted or read, and the order of many steps
 * follows from that.
 */
#include "views/BigCursor.h"

#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/RedrawMarks.h"
#include "views/SkinPieces.h"
#include "views/TrackAtPoint.h"
#include "views/ViewModes.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "model/Projekt.h"
#include "pictures/DIB.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Compositor.h"
#include "platform/user/Paint.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Stored in a track's si_BigCursorRect to say that no cursor lies on that track.
constexpr RECT kNoCursor{-1, -1, -1, -1};
// The drag picture's corners are kept as drawn down to this size.
constexpr int kCorner = 4;
// Twice kCorner: below this size the four corners would overlap. At exactly 8 the pieces between
// them have no extent, and Stretch skips them.
constexpr int kSmallestNineSlice = 8;
// Stands in for the track area when the DC belongs to no project's view, for example a memory DC,
// which has no window.
constexpr RECT kAreaWithoutProject{0, 0, 1024, 768};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void Stretch(CDC* to, int x, int y, int w, int h, CDC* from, int sx, int sy, int sw, int sh, int mode)
{
    // Empty pieces are normal when a cursor is just as large as its corners. A negative size must
    // not get through either, since StretchBlt would mirror the picture.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    const int old = to->SetStretchBltMode(mode);
    to->StretchBlt(x, y, w, h, from, sx, sy, sw, sh, SRCCOPY);
    to->SetStretchBltMode(old);
}

// The drag picture into the work DC at w x h: its end columns kept and its
// middle stretched for a small cursor, else nine pieces around 4-pixel
// corners.
void ScaleDragPicture(CDC* to, CDC* drag, int sourceWidth, int sourceHeight, int w, int h)
{
    const int W = sourceWidth, H = sourceHeight;
    // One short side is enough for the simple way. The end columns are one pixel wide and
    // stretched only in height, so the middle gets w - 2 pixels; BuildPicture lets nothing
    // narrower than 3 through.
    if (w < kSmallestNineSlice || h < kSmallestNineSlice) {
        Stretch(to, 0, 0, 1, h, drag, 0, 0, 1, H, COLORONCOLOR);
        Stretch(to, 1, 0, w - 2, h, drag, 1, 0, W - 2, H, HALFTONE);
        Stretch(to, w - 1, 0, 1, h, drag, W - 1, 0, 1, H, COLORONCOLOR);
        return;
    }
    const int c = kCorner;
    to->BitBlt(0, 0, c, c, drag, 0, 0, SRCCOPY);
    to->BitBlt(w - c, 0, c, c, drag, W - c, 0, SRCCOPY);
    to->BitBlt(0, h - c, c, c, drag, 0, H - c, SRCCOPY);
    to->BitBlt(w - c, h - c, c, c, drag, W - c, H - c, SRCCOPY);
    // The edges stretch along one direction only and the centre along both. For a 100 x 20 cursor
    // the top edge is 92 x 4 at (4, 0) and the centre 92 x 12 at (4, 4).
    Stretch(to, c, 0, w - 2 * c, c, drag, c, 0, W - 2 * c, c, COLORONCOLOR);
    Stretch(to, c, h - c, w - 2 * c, c, drag, c, H - c, W - 2 * c, c, COLORONCOLOR);
    Stretch(to, 0, c, c, h - 2 * c, drag, 0, c, c, H - 2 * c, COLORONCOLOR);
    Stretch(to, w - c, c, c, h - 2 * c, drag, W - c, c, c, H - 2 * c, COLORONCOLOR);
    Stretch(to, c, c, w - 2 * c, h - 2 * c, drag, c, c, W - 2 * c, H - 2 * c, HALFTONE);
}

// The project whose view window the DC draws into.
ProjektInfo* ProjectOfDC(CDC* dc)
{
    const HWND window = dc ? WindowFromDC(dc->GetSafeHdc()) : nullptr;
    if (!window)
        return nullptr;
    if (!SampleBase)
        return nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p->pi_View && static_cast<CWnd*>(p->pi_View)->GetSafeHwnd() == window)
            return p;
    return nullptr;
}

// The rectangle moved, keeping its size, so that it lies inside the area
// where it can.
RECT MovedInto(RECT r, const RECT& area)
{
    // The size is taken before the edges move, because right and bottom are rebuilt from it. With
    // an area of 0 to 100, a rectangle from 90 to 120 ends up at 70 to 100. The right and bottom
    // edges are fitted last and so win when the rectangle is too large: a width of 120 gives -20
    // to 100.
    const int w = Width(r), h = Height(r);
    if (r.left < area.left)
        r.left = area.left;
    if (r.top < area.top)
        r.top = area.top;
    r.right = r.left + w;
    r.bottom = r.top + h;
    if (r.right > area.right)
        OffsetRect(&r, area.right - r.right, 0);
    if (r.bottom > area.bottom)
        OffsetRect(&r, 0, area.bottom - r.bottom);
    return r;
}

// The track is chosen by the point one pixel inside the rectangle's top left corner, not by its
// middle, so a cursor reaching over two strips belongs to the one that holds this corner.
SampleInfo* TrackUnder(ProjektInfo* p, const RECT& r)
{
    SampleInfo* track = nullptr;
    FindTrackAtPoint(p, ActiveViewSlot(p), r.left + 1, r.top + 1, &track, nullptr);
    return track;
}

// Clears the mark on all tracks of the project, not just on the one under the cursor.
void ResetCursorRects(ProjektInfo* p)
{
    for (SampleInfo* track : TracksOf(p))
        track->si_BigCursorRect = kNoCursor;
}

// In the slide layout the cursor marks a whole slide place.
RECT CursorRectOnTrack(ProjektInfo* p, RECT r)
{
    if (!IsProjectInSlideLayout(p))
        return r;
    // The middle is kept and only the width changes: a rectangle from 100 to 140 with a slide
    // width of 60 becomes 90 to 150. Top and bottom stay as they are.
    const int slot = GetStoryboardSlideWidth(true);
    const int middle = r.left + Width(r) / 2;
    r.left = middle - slot / 2;
    r.right = r.left + slot;
    return r;
}

// The largest rectangle of the picture without a pixel of the key colour
// (empty when it cannot be read): over its rows, the runs of key-free pixels
// above each column as a histogram, and the largest rectangle under it.
RECT KeyFreeRect(CBitmap* picture, SIZE size, COLORREF keyColour)
{
    const int w = size.cx, h = size.cy;
    if (!picture || w <= 0 || h <= 0)
        return RECT{};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // The negative height asks for rows from the top down, so that row y of the buffer is row y of
    // the picture.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    HDC screen = ::CreateCompatibleDC(nullptr);
    // GetDIBits needs a bitmap that is not selected into a DC; TakePicture has taken it out by the
    // time it calls this. Anything less than all h rows counts as unreadable.
    const bool read = screen && ::GetDIBits(screen, static_cast<HBITMAP>(picture->m_hObject), 0, UINT(h), pixels.data(),
                                            &info, DIB_RGB_COLORS) == h;
    if (screen)
        ::DeleteDC(screen);
    if (!read)
        return RECT{};
    // A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there, so the
    // channels are put in the other order: RGB(255, 0, 128) is 0x8000FF as a COLORREF and 0xFF0080
    // here. The unused top byte of the pixel is masked off in the comparison.
    const uint32_t key = (uint32_t{GetRValue(keyColour)} << 16) | (uint32_t{GetGValue(keyColour)} << 8) |
                         GetBValue(keyColour);
    // The extra last column stays at height 0, which closes every column still open at the end of
    // a row.
    std::vector<int> heights(static_cast<size_t>(w) + 1, 0);
    std::vector<int> open;
    RECT best{};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool keyed = (pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == key;
            heights[size_t(x)] = keyed ? 0 : heights[size_t(x)] + 1;
        }
        // Columns of rising height wait on the stack; a lower one closes them.
        open.clear();
        for (int x = 0; x <= w; ++x) {
            // Equal heights are closed too; the later column then reaches back over the earlier
            // one and is measured at the full width. With heights 2, 3, 1 in row 5, column 2
            // closes column 1 (3 x 1 = 3) and then column 0 (2 x 2 = 4), which gives the rectangle
            // (0, 4, 2, 6).
            while (!open.empty() && heights[size_t(open.back())] >= heights[size_t(x)]) {
                const int tall = heights[size_t(open.back())];
                open.pop_back();
                // The column left on the stack is the nearest one to the left that is lower, so
                // the rectangle starts just after it, or at 0 if there is none.
                const int from = open.empty() ? 0 : open.back() + 1;
                if (int64_t{tall} * (x - from) > int64_t{Width(best)} * Height(best))
                    best = RECT{from, y + 1 - tall, x, y + 1};
            }
            open.push_back(x);
        }
    }
    return best;
}

} // namespace

// The picture's DC goes before the picture, because GDI does not delete a bitmap that is selected
// into a DC. The strip DC needs no step here: DrawAround leaves no cached bitmap in it.
CBigCursor::~CBigCursor()
{
    ReleaseKeptViewDC();
    ReleasePictureDC();
    DeleteBitmap(m_picture);
    DeleteBitmap(m_background);
    m_rect = RECT{};
    m_shown = false;
}

// Only the rectangle's size matters, not its position. On failure the cursor has no picture and an
// empty opaque part, though the new size stays set, so callers have to test m_picture.
void CBigCursor::TakePicture(CDC* dc, const RECT& rect)
{
    ReleasePictureDC();
    DeleteBitmap(m_picture);
    m_picture = nullptr;
    m_size = SIZE{Width(rect), Height(rect)};
    m_pictureRect = RECT{0, 0, m_size.cx, m_size.cy};
    m_opaque = RECT{};
    // Half the size, negated: for a 48 x 20 picture this is (-24, -10), the offset from its middle
    // to its top left corner.
    m_hotSpot = POINT{-m_size.cx / 2, -m_size.cy / 2};
    CDC* memory = CreateMemoryDC(dc);
    if (!memory)
        return;
    m_picture = CreateCompatibleBitmap(dc, m_size.cx, m_size.cy);
    bool ok = m_picture != nullptr;
    if (ok) {
        // The bitmap is selected only for the copy. It must be out again before KeyFreeRect reads
        // it, before PictureDC selects it elsewhere and before a failed picture is deleted.
        CBitmap* old = memory->SelectObject(m_picture);
        memory->BitBlt(0, 0, m_size.cx, m_size.cy, dc, 0, 0, SRCCOPY);
        if (!memory->SelectObject(old)) {
            TracePrintf("%s, line %ld, Failed to select bitmap out of dc\n", kDrawTraceSource,
                        static_cast<long>(__LINE__));
            ok = false;
        }
    }
    if (!memory->DeleteDC()) {
        TracePrintf("%s, line %ld, Failed to delete dc\n", kDrawTraceSource, static_cast<long>(__LINE__));
        ok = false;
    }
    delete memory;
    if (!ok) {
        if (m_picture && !DeleteBitmap(m_picture))
            TracePrintf("%s, line %ld, Failed to delete bitmap\n", kDrawTraceSource, static_cast<long>(__LINE__));
        m_picture = nullptr;
        return;
    }
    // Without a key colour the whole picture hides what lies under it, so no pixels need to be
    // searched.
    m_opaque = m_keyColour == kOpaque ? m_pictureRect : KeyFreeRect(m_picture, m_size, m_keyColour);
}

void CBigCursor::SetPicture(CDC* dc, const RECT& rect)
{
    TakePicture(dc, rect);
    // Set only if the picture could be taken. Otherwise DrawCursor goes on building the stretched
    // one.
    m_ownPicture = m_picture != nullptr;
}

void CBigCursor::BuildPicture(CDC* dc, int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    const CDIB* drag = DragObjectPicture();
    // Three columns are the least that ScaleDragPicture can divide into two ends and a middle, in
    // the source as well as in the target.
    if (!dc || !drag || drag->GetWidth() < 3 || drag->GetHeight() < 1 || w < 3 || h < 1)
        return;
    const int W = drag->GetWidth(), H = drag->GetHeight();
    CDC source, work;
    CBitmap sourceBitmap;
    if (!source.CreateCompatibleDC(dc) || !work.CreateCompatibleDC(dc) ||
        !sourceBitmap.CreateCompatibleBitmap(dc, W, H))
        return;
    CBitmap* oldSource = source.SelectObject(&sourceBitmap);
    drag->DrawAt(source.GetSafeHdc(), 0, 0);
    // The work bitmap lives while the picture is built.
    if (CBitmap* scaled = CreateCompatibleBitmap(dc, w, h)) {
        CBitmap* oldWork = work.SelectObject(scaled);
        ScaleDragPicture(&work, &source, W, H, w, h);
        // Copies the scaled picture into a bitmap the cursor owns, so the work bitmap can go right
        // after. It leaves the work DC first, as it could not be deleted while selected.
        TakePicture(&work, RECT{0, 0, w, h});
        work.SelectObject(oldWork);
        DeleteBitmap(scaled);
    }
    // The local bitmap is destroyed before the DC it was selected into, so it has to be taken out
    // here.
    source.SelectObject(oldSource);
    m_rect = RECT{left, top, right, bottom};
}

RECT CBigCursor::GetTrackArea(CDC* dc) const
{
    ProjektInfo* p = ProjectOfDC(dc);
    if (!p)
        return kAreaWithoutProject;
    RECT area{};
    bool first = true;
    // Left, top and right come from the first track visited; each further one only moves the
    // bottom, so the last one decides it. Without a visible track the area stays empty.
    ForVisibleTracks(p, 0, [&](SampleInfo* track, bool) {
        const TrackViewRect& strip = track->si_Views[0];
        if (first) {
            area = RECT{strip.tv_X, strip.tv_Top, strip.tv_X + strip.tv_Width, strip.tv_Top + strip.tv_Height};
            first = false;
        }
        area.bottom = strip.tv_Top + strip.tv_Height;
    });
    return area;
}

void CBigCursor::DeleteBackground()
{
    // The pointer is cleared as well because HideCursor chooses its way of restoring by it.
    DeleteBitmap(m_background);
    m_background = nullptr;
}

void CBigCursor::SaveBackground(CDC* dc)
{
    if (!m_picture || !dc)
        return;
    const RECT moved = MovedInto(m_rect, GetTrackArea(dc));
    DeleteBackground();
    CDC memory;
    if (memory.CreateCompatibleDC(dc)) {
        m_background = CreateCompatibleBitmap(dc, Width(moved), Height(moved));
        if (m_background) {
            CBitmap* old = memory.SelectObject(m_background);
            memory.BitBlt(0, 0, Width(moved), Height(moved), dc, moved.left, moved.top, SRCCOPY);
            memory.SelectObject(old);
        }
    }
    // The moved rectangle is kept because the saved pixels belong there, and HideCursor copies
    // them back to m_rect. The cursor counts as shown even when the bitmap could not be made;
    // hiding then restores from the strip.
    m_rect = moved;
    m_shown = true;
}

void CBigCursor::SaveBackgroundInView(ProjektInfo* project)
{
    CDC* dc = GetViewDC(project, 0);
    if (!dc)
        return;
    SaveBackground(dc);
    ReleaseViewDC(project, 0, dc);
}

void CBigCursor::RestoreStrip(CDC* dc, ProjektInfo* p, SampleInfo* track)
{
    TrackViewRect& strip = track->si_Views[ActiveViewSlot(p)];
    CBitmap* copy = nullptr;
    HGDIOBJ old = nullptr;
    if (!PrepareTrackDC(p, track, strip, DRAW_MODE_NORMAL, dc, &copy, &old, TrackDCKind::CacheCopy, 0))
        return;
    CopyTrackDCToView(dc, track, strip);
    ReleaseTrackDC(track, &copy, old, false);
}

// The picture stays selected in this DC between draws, so it can be neither deleted nor selected
// into another DC until ReleasePictureDC. The DC's first bitmap is remembered for that moment.
CDC* CBigCursor::PictureDC(CDC* dc)
{
    if (m_pictureDC || !m_picture)
        return m_pictureDC.get();
    auto made = std::make_unique<CDC>();
    if (!made->CreateCompatibleDC(dc))
        return nullptr;
    m_pictureDCBitmap = made->SelectObject(m_picture->m_hObject);
    m_pictureDC = std::move(made);
    return m_pictureDC.get();
}

void CBigCursor::ReleasePictureDC()
{
    if (!m_pictureDC)
        return;
    if (m_pictureDCBitmap)
        m_pictureDC->SelectObject(m_pictureDCBitmap);
    m_pictureDCBitmap = nullptr;
    m_pictureDC.reset();
}

void CBigCursor::DrawPicture(CDC* dc, int x, int y)
{
    CDC* pictureDC = PictureDC(dc);
    if (!pictureDC)
        return;
    // A picture without the key colour anywhere is copied as it is.
    if (m_keyColour == kOpaque || EqualRect(&m_opaque, &m_pictureRect))
        dc->BitBlt(x, y, m_size.cx, m_size.cy, pictureDC, 0, 0, SRCCOPY);
    else
        dc->TransparentBlt(x, y, m_size.cx, m_size.cy, pictureDC, 0, 0, m_size.cx, m_size.cy, m_keyColour);
}

// Each return of false comes before the first drawing on the view, so DrawCursor can still take
// the long way. The order matters: the strip's pixels go back first, then the callback draws, and
// the picture comes last, on top.
bool CBigCursor::DrawAround(CDC* dc, ProjektInfo* p, SampleInfo* track, int left, int top, BigCursorCallback callback,
                            void* argument, const RECT& covered)
{
    const TrackViewRect& strip = track->si_Views[ActiveViewSlot(p)];
    CBitmap* cache = strip.tv_ViewIndex >= 0 && strip.tv_ViewIndex <= 2 ? CachedStrip(track, strip.tv_ViewIndex)
                                                                        : nullptr;
    if (!BitmapMatchesRect(cache, strip))
        return false;
    // The strip's picture goes into a DC kept from move to move, and out again.
    if (!m_stripDC) {
        auto made = std::make_unique<CDC>();
        if (!made->CreateCompatibleDC(dc))
            return false;
        m_stripDC = std::move(made);
    }
    CDC& cacheDC = *m_stripDC;
    const HGDIOBJ oldCache = cacheDC.SelectObject(cache->m_hObject);
    if (!oldCache)
        return false;
    const RECT stripRect{strip.tv_X, strip.tv_Top, strip.tv_X + strip.tv_Width, strip.tv_Top + strip.tv_Height};
    // Only what the last move drew and this one does not cover goes back:
    // the old picture, and the old drawing of the callback when it moved.
    const bool moved = !EqualRect(&covered, &m_drawnCovered);
    RECT parts[2] = {m_drawnPicture, moved ? m_drawnCovered : RECT{}};
    int count = IsRectEmpty(&parts[1]) ? 1 : 2;
    RECT both{};
    // One copy of the joined rectangle is used when it is no larger than the two together. Parts
    // of 40 x 40 at x 100 and 20 x 40 at x 130 join to 50 x 40, 2000 pixels against 2400. If the
    // second were 2 wide at x 300, the joined one would have 8080 against 1680, and both are
    // copied separately.
    UnionRect(&both, &parts[0], &parts[1]);
    if (count == 2 &&
        Width(both) * Height(both) <= Width(parts[0]) * Height(parts[0]) + Width(parts[1]) * Height(parts[1])) {
        parts[0] = both;
        count = 1;
    }
    // The callback draws again unless the window shows what the last move
    // left there (nothing else drew since) and nothing put back reaches
    // its drawing.
    bool drawCallback = moved || !ShowsLastDrawing(dc);
    // What the picture covers with pixels of its own shows the picture
    // whatever lies under it: the rest is put back.
    RECT core = m_opaque;
    OffsetRect(&core, left, top);
    const auto restore = [&](const RECT& r) {
        if (IsRectEmpty(&r))
            return;
        dc->BitBlt(r.left, r.top, Width(r), Height(r), &cacheDC, r.left - strip.tv_X, r.top - strip.tv_Top, SRCCOPY);
        RECT reached{};
        // Cached pixels over the callback's area wipe out part of its drawing, so a single such
        // copy is enough to make it draw again.
        drawCallback = drawCallback || IntersectRect(&reached, &r, &covered);
    };
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (!IntersectRect(&r, &parts[i], &stripRect))
            continue;
        RECT hidden{};
        if (!IntersectRect(&hidden, &r, &core)) {
            restore(r);
            continue;
        }
        // The four bands around the hidden part: with r (0, 0, 100, 40) and hidden (20, 10, 60,
        // 30) they are the full rows 0 to 10, the pieces 0 to 20 and 60 to 100 beside it, and the
        // full rows 30 to 40. Empty bands are skipped by restore.
        restore(RECT{r.left, r.top, r.right, hidden.top});
        restore(RECT{r.left, hidden.top, hidden.left, hidden.bottom});
        restore(RECT{hidden.right, hidden.top, r.right, hidden.bottom});
        restore(RECT{r.left, hidden.bottom, r.right, r.bottom});
    }
    // Takes the cached bitmap out again, so that other code can select it into a DC of its own.
    cacheDC.SelectObject(oldCache);
    // The callback draws in the strip's own coordinates, and nothing leaves
    // the strip: a clip to it is needed only when the drawing reaches out.
    RECT drawn{left, top, left + m_size.cx, top + m_size.cy};
    UnionRect(&drawn, &drawn, &covered);
    RECT inside{};
    const bool clipped = !IntersectRect(&inside, &drawn, &stripRect) || !EqualRect(&inside, &drawn);
    const int saved = clipped ? dc->SaveDC() : 0;
    // The strip's rectangle is in view coordinates, so the clip has to be set before the origin is
    // moved.
    if (clipped)
        dc->IntersectClipRect(&stripRect);
    const CPoint origin = dc->GetViewportOrg();
    // With the origin at the strip's corner the callback sees the same coordinates as in the
    // off-screen copy of the long way. For a strip at x 50, a picture at view x 130 is drawn at
    // 80. RestoreDC brings back the origin together with the clip; without a saved state it is set
    // back by hand.
    dc->SetViewportOrg(origin.x + strip.tv_X, origin.y + strip.tv_Top);
    if (callback && drawCallback)
        callback(dc, argument);
    DrawPicture(dc, left - strip.tv_X, top - strip.tv_Top);
    if (clipped)
        dc->RestoreDC(saved);
    else
        dc->SetViewportOrg(origin.x, origin.y);
    return true;
}

bool CBigCursor::ShowsLastDrawing(CDC* dc) const
{
    const auto bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc->GetSafeHdc(), OBJ_BITMAP));
    return bitmap && bitmap == m_drawnOn && GdiGetBitmapGeneration(bitmap) == m_drawnGeneration;
}

// Has to run after the drawing is done: the bitmap's count is read here, and drawing after it
// would make ShowsLastDrawing fail at the next move.
void CBigCursor::KeepDrawn(CDC* dc, SampleInfo* track, const RECT& picture, const RECT& covered)
{
    m_drawnTrack = track;
    m_drawnPicture = picture;
    m_drawnCovered = covered;
    m_drawnOn = static_cast<HBITMAP>(::GetCurrentObject(dc->GetSafeHdc(), OBJ_BITMAP));
    m_drawnGeneration = m_drawnOn ? GdiGetBitmapGeneration(m_drawnOn) : 0;
}

void CBigCursor::DrawCursor(CDC* dc, int left, int top, int right, int bottom, ProjektInfo* p,
                            BigCursorCallback callback, void* argument, BigCursorBounds bounds)
{
    if (!dc || !p)
        return;
    // The first draw after hiding. A caller's picture keeps its own size and ignores right and
    // bottom, a built one takes the size asked for. Clearing the drawn track sends this draw down
    // the long way.
    if (!m_shown) {
        if (m_ownPicture)
            m_rect = RECT{left, top, left + m_size.cx, top + m_size.cy};
        else
            BuildPicture(dc, left, top, right, bottom);
        SaveBackground(dc);
        m_drawnTrack = nullptr;
    }
    if (!m_picture || IsRectEmpty(&m_pictureRect))
        return;
    // The saved pixels are out of date once the cursor moves. From here on the strips are restored
    // from their cached pictures, and HideCursor does the same because the background is gone.
    DeleteBackground();
    const RECT wanted{left, top, right, bottom};
    SampleInfo* oldTrack = TrackUnder(p, m_rect);
    SampleInfo* track = TrackUnder(p, wanted);
    // Entering another track, or leaving the tracks altogether, wipes the cursor from the strip it
    // was on before the new one is drawn.
    if (oldTrack && oldTrack != track) {
        oldTrack->si_BigCursorRect = kNoCursor;
        RestoreStrip(dc, p, oldTrack);
    }
    // The record is cleared before the returns below, so a draw that ends early cannot leave an
    // outdated one for the next move. KeepDrawn sets it again after a complete draw.
    const SampleInfo* drawnBefore = std::exchange(m_drawnTrack, nullptr);
    if (!track)
        return;
    RECT covered{};
    const bool known = bounds && bounds(argument, &covered);
    const RECT pictureRect{left, top, left + m_size.cx, top + m_size.cy};
    // The short way needs the callback's bounds, and the last draw must have been recorded on this
    // same strip; otherwise it would not know which pixels to put back.
    if (known && drawnBefore == track && oldTrack == track &&
        DrawAround(dc, p, track, left, top, callback, argument, covered)) {
        track->si_BigCursorRect = CursorRectOnTrack(p, wanted);
        KeepDrawn(dc, track, pictureRect, covered);
        m_rect = wanted;
        return;
    }
    TrackViewRect& strip = track->si_Views[ActiveViewSlot(p)];
    CBitmap* copy = nullptr;
    HGDIOBJ oldCopy = nullptr;
    if (!PrepareTrackDC(p, track, strip, DRAW_MODE_NORMAL, dc, &copy, &oldCopy, TrackDCKind::CacheCopy, 0)) {
        TracePrintf(
            "%s, line %ld, CBigCursor::DrawCursor - invalid si_TempDC or si_TempBitmap for drawing "
            "background\n",
            kDrawTraceSource, 9537L);
        return;
    }
    CDC memory;
    CBitmap stripBitmap;
    // The strip, the callback's drawing and the picture are put together in memory and reach the
    // view in one copy, so no half-drawn state is visible.
    const bool made = memory.CreateCompatibleDC(dc) &&
                      stripBitmap.CreateCompatibleBitmap(dc, strip.tv_Width, strip.tv_Height);
    CBitmap* oldStrip = made ? memory.SelectObject(&stripBitmap) : nullptr;
    if (made)
        memory.BitBlt(0, 0, strip.tv_Width, strip.tv_Height, TrackDC(track), 0, 0, SRCCOPY);
    // The track's DC is needed only as the source of the copy, so it is released before the
    // callback runs and on the failure path too.
    ReleaseTrackDC(track, &copy, oldCopy, false);
    if (!made)
        return;
    if (callback)
        callback(&memory, argument);
    track->si_BigCursorRect = CursorRectOnTrack(p, wanted);
    DrawPicture(&memory, left - strip.tv_X, top - strip.tv_Top);
    GdiFlush();
    dc->BitBlt(strip.tv_X, strip.tv_Top, strip.tv_Width, strip.tv_Height, &memory, 0, 0, SRCCOPY);
    GdiFlush();
    // The strip bitmap is destroyed before the memory DC and so must not be selected any more.
    memory.SelectObject(oldStrip);
    m_rect = wanted;
    // Without bounds the drawn track stays null, and the next move copies the whole strip again.
    if (known)
        KeepDrawn(dc, track, pictureRect, covered);
}

CDC* CBigCursor::ViewDC(ProjektInfo* project)
{
    CWnd* window = GetViewWindow(project, 0);
    const HWND handle = window ? window->GetSafeHwnd() : nullptr;
    // A change of the windows' places, order or visibility may change where
    // the window's DC draws: then it is made anew.
    const DWORD arrangement = GetScreenChangeCount();
    // A different window handle, including none at all, also ends the kept DC, so that it is not
    // used for a window it does not belong to.
    if (m_viewDC && (handle != m_viewWindow || arrangement != m_viewArrangement))
        ReleaseKeptViewDC();
    if (!m_viewDC && handle) {
        const HDC made = ::GetDC(handle);
        if (!made)
            return nullptr;
        m_viewDC = std::make_unique<CDC>();
        m_viewDC->Attach(made);
        m_viewWindow = handle;
        m_viewArrangement = arrangement;
    }
    return m_viewDC.get();
}

void CBigCursor::ReleaseKeptViewDC()
{
    if (!m_viewDC)
        return;
    // Detached first, because a CDC that still owned the handle would delete it when destroyed,
    // while a window's DC has to be released to its window.
    const HDC dc = m_viewDC->Detach();
    // A window destroyed meanwhile has forgotten its DCs: this one goes alone.
    if (!::ReleaseDC(m_viewWindow, dc))
        ::DeleteDC(dc);
    m_viewDC.reset();
    m_viewWindow = nullptr;
}

void CBigCursor::Draw(ProjektInfo* project, int left, int top, int right, int bottom, BigCursorCallback callback,
                      void* argument, BigCursorBounds bounds)
{
    if (CDC* dc = ViewDC(project))
        DrawCursor(dc, left, top, right, bottom, project, callback, argument, bounds);
}

void CBigCursor::HideCursor(CDC* dc, ProjektInfo* p)
{
    if (!dc)
        return;
    // A background is held only if SaveBackground ran and no DrawCursor followed it. Its pixels
    // then go back to m_rect, where they were taken; otherwise the strip under the cursor is
    // copied from its cache.
    if (m_background) {
        CDC memory;
        if (memory.CreateCompatibleDC(dc)) {
            CBitmap* old = memory.SelectObject(m_background);
            dc->BitBlt(m_rect.left, m_rect.top, Width(m_rect), Height(m_rect), &memory, 0, 0, SRCCOPY);
            memory.SelectObject(old);
        }
    } else if (p) {
        if (SampleInfo* track = TrackUnder(p, m_rect)) {
            track->si_BigCursorRect = kNoCursor;
            RestoreStrip(dc, p, track);
        }
        ResetCursorRects(p);
    }
    // The next DrawCursor starts over: it builds the picture again unless the caller gave one, and
    // does not rely on what was drawn before.
    m_shown = false;
    m_drawnTrack = nullptr;
}

void CBigCursor::Hide(ProjektInfo* project)
{
    // The list is asked before the project is read, since the pointer may belong to a project that
    // has been closed. The kept DC is released in either case.
    if (IsVIPInList(project) && project->pi_View)
        HideCursor(ViewDC(project), project);
    ReleaseKeptViewDC();
}
