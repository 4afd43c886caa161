/*
 * Makes, lends and frees the GDI bitmaps and memory DCs in which tracks and objects are drawn off
 * screen. A prepare call hangs a memory DC on the track or object and selects a bitmap into it;
 * the matching release selects the old bitmap back, keeps, saves or deletes the picture and
 * deletes the DC. An object's finished picture is stored as one memory block, a BITMAP header
 * followed by the pixel rows, from which a bitmap can be built again. Bitmaps from
 * CreateCompatibleBitmap enter a shared byte count, so they have to end in DeleteBitmap.
 */
#include "views/DrawingContexts.h"

#include "views/StripComposition.h"
#include "views/StripRanges.h"

#include "core/Logger.h"
#include "gui/dialogs/BeautyDialog.h"
#include "core/Memory.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Paint.h"

#include <algorithm>
#include <cstring>

namespace {

// Raised by CreateCompatibleBitmap and lowered by DeleteBitmap. The bitmap of a NewObjectPicture
// is made and deleted elsewhere and does not enter it.
int32_t g_bitmapBytes = 0;
// One counter for the pictures of all objects. It is raised before use, so the first stamp is 1
// and a newer picture has a higher one.
uint64_t g_lastPictureStamp = 0;

// Read once: every bitmap made here is counted at the screen's depth.
int ScreenBitsPerPixel()
{
    static const int bits = [] {
        HDC screen = ::GetDC(nullptr);
        const int depth = screen ? ::GetDeviceCaps(screen, BITSPIXEL) : 32;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return depth;
    }();
    return bits;
}

// 100 by 50 pixels at 32 bits count as 20000 bytes. Padding at the row ends is left out; the count
// balances because making and deleting use the same formula.
int32_t CountedBytes(int width, int height) { return width * height * ScreenBitsPerPixel() / 8; }

bool SizeOf(CBitmap* bitmap, BITMAP* size) { return bitmap && bitmap->GetBitmap(size) == sizeof(BITMAP); }

// Copies the bitmap's picture into the DC at (0, 0).
bool CopyBitmapToDC(CBitmap* bitmap, CDC* dc, int width, int height)
{
    HDC source = ::CreateCompatibleDC(dc->GetSafeHdc());
    if (!source)
        return false;
    // GDI lets a bitmap be selected into one memory DC at a time, so this fails, and nothing is
    // copied, while the bitmap is still selected elsewhere.
    HGDIOBJ old = ::SelectObject(source, bitmap->m_hObject);
    const bool copied = old && ::BitBlt(dc->GetSafeHdc(), 0, 0, width, height, source, 0, 0, SRCCOPY);
    if (old)
        ::SelectObject(source, old);
    ::DeleteDC(source);
    return copied;
}

ProjectDrawingWindowFinder g_drawingWindowFinder = nullptr;

// The draw-mode window that shows the project when its view has one.
CWnd* ViewWindow(const ProjektInfo* project)
{
    // The project must not be null. Without a draw-mode window the result is pi_View, which may
    // itself be null, so the callers test pi_View first.
    CWnd* shown = g_drawingWindowFinder ? g_drawingWindowFinder(project) : nullptr;
    return shown ? shown : static_cast<CWnd*>(project->pi_View);
}

void FreeSavedPicture(ObjectPictureCache* slot)
{
    // FreeMem is given the size the block was allocated with, so pc_Bits and pc_Size have to
    // change together. The stamp and the state stay as they are.
    if (slot->pc_Bits)
        FreeMem(slot->pc_Bits, slot->pc_Size, PICTURE_CACHE_CATEGORY);
    slot->pc_Bits = nullptr;
    slot->pc_Size = 0;
}

} // namespace

void SetProjectDrawingWindowFinder(ProjectDrawingWindowFinder finder) { g_drawingWindowFinder = finder; }

int32_t GetBitmapMemoryCount() { return g_bitmapBytes; }

CBitmap* CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    auto* bitmap = new (std::nothrow) CBitmap;
    if (!bitmap) {
        TracePrintf("(%s)%ld CreateCompatibleBitmap: Failed to create a new CBitmap instance\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        return nullptr;
    }
    if (!bitmap->CreateCompatibleBitmap(dc, width, height)) {
        TracePrintf("(%s)%ld CreateCompatibleBitmap: Failed to CreateCompatibleBitmap\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        delete bitmap;
        return nullptr;
    }
    // Counted only once GDI has made the bitmap, so a failed call leaves the total alone. The
    // caller owns the result.
    g_bitmapBytes += CountedBytes(width, height);
    return bitmap;
}

bool DeleteBitmap(CBitmap* bitmap)
{
    if (!bitmap)
        return true;
    // Done first, while the pointer is still valid: a later CBitmap can get the same address and
    // must not inherit what was noted for this one.
    ForgetStripDrawing(bitmap);
    bool ok = true;
    BITMAP size{};
    // The size has to be read before DeleteObject takes the handle away. A failure here or below
    // only changes the result; the rest of the deletion still runs.
    if (SizeOf(bitmap, &size)) {
        g_bitmapBytes -= CountedBytes(size.bmWidth, size.bmHeight);
    } else {
        TracePrintf("DeleteBitmap: Failed to GetBitmap\n");
        ok = false;
    }
    if (!bitmap->DeleteObject()) {
        TracePrintf("DeleteBitmap: DeleteObject on bitmap object failed\n");
        ok = false;
    }
    delete bitmap;
    return ok;
}

CDC* CreateMemoryDC(CDC* dc)
{
    auto* memory = new CDC;
    // A new memory DC holds a monochrome bitmap of one pixel, so the callers select a bitmap of
    // their own before anything is drawn.
    if (!memory->CreateCompatibleDC(dc)) {
        delete memory;
        return nullptr;
    }
    return memory;
}

void DeleteCDCObject(CDC** slot)
{
    if (!slot || !*slot)
        return;
    // The wrapper is deleted even if GDI refuses, and the slot is cleared, so a second call on the
    // same slot does nothing.
    if (!(*slot)->DeleteDC())
        TracePrintf("DeleteDC: Failed to DeleteDC\n");
    delete *slot;
    *slot = nullptr;
}

bool BitmapMatchesRect(CBitmap* bitmap, const TrackViewRect& rect)
{
    BITMAP size{};
    // A null bitmap counts as no match, so an empty slot leads PrepareTrackDC to make a new
    // bitmap.
    return SizeOf(bitmap, &size) && size.bmWidth == rect.tv_Width && size.bmHeight == rect.tv_Height;
}

void BlitRect(CDC* destination, CDC* source, const TrackViewRect& rect)
{
    ::BitBlt(destination->GetSafeHdc(), rect.tv_X, rect.tv_Top, rect.tv_Width, rect.tv_Height, source->GetSafeHdc(), 0,
             0, SRCCOPY);
}

bool ClipRectToDC(CDC* dc, const RECT& rect, RECT* intersection)
{
    RECT clip{};
    // The box starts zeroed, so a failing GetClipBox that leaves it unfilled is caught by the
    // empty test.
    if (!dc || dc->GetClipBox(&clip) == NULLREGION || ::IsRectEmpty(&clip))
        return false;
    return ::IntersectRect(intersection, &clip, &rect) != FALSE;
}

bool ClipRectToDC(CDC* dc, const TrackViewRect& rect, RECT* intersection)
{
    // The right and bottom edges are exclusive: tv_X 10 with tv_Width 100 gives 10 to 110.
    const RECT r{rect.tv_X, rect.tv_Top, rect.tv_X + rect.tv_Width, rect.tv_Top + rect.tv_Height};
    return ClipRectToDC(dc, r, intersection);
}

void CopyTrackDCToView(CDC* viewDC, const SampleInfo* track, const TrackViewRect& strip)
{
    RECT visible{};
    // Only the part inside the clip box is copied, from the matching place in the strip. With the
    // strip at x 50 and the clip box starting at 80, the copy reads from x 30 of the track's DC.
    // That DC exists only between PrepareTrackDC and ReleaseTrackDC.
    if (ClipRectToDC(viewDC, strip, &visible))
        ::BitBlt(viewDC->GetSafeHdc(), visible.left, visible.top, visible.right - visible.left,
                 visible.bottom - visible.top, TrackDC(track)->GetSafeHdc(), visible.left - strip.tv_X,
                 visible.top - strip.tv_Top, SRCCOPY);
}

bool SaveBitmapBits(ObjectPictureCache* slot, CBitmap* bitmap)
{
    // The old picture goes first, so after any failure below the slot is empty instead of holding
    // an outdated picture.
    FreeSavedPicture(slot);
    BITMAP header{};
    if (!SizeOf(bitmap, &header) || header.bmWidth <= 0 || header.bmHeight <= 0)
        return false;
    // bmWidthBytes includes the padding of a row: 100 by 50 pixels at 32 bits have 400 bytes a row
    // and 20000 in all.
    const LONG rows = header.bmWidthBytes * header.bmHeight;
    const LONG size = static_cast<LONG>(sizeof(BITMAP)) + rows;
    auto* block = static_cast<uint8_t*>(AllocMem(size, PICTURE_CACHE_CATEGORY));
    if (!block)
        return false;
    // A pointer to the bitmap's own pixels would mean nothing once the bitmap is gone; the rows
    // follow the header in the block instead.
    header.bmBits = nullptr;
    std::memcpy(block, &header, sizeof header);
    bitmap->GetBitmapBits(static_cast<DWORD>(rows), block + sizeof(BITMAP));
    slot->pc_Bits = block;
    slot->pc_Size = size;
    MarkSavedPictureChanged(slot);
    return true;
}

void MarkSavedPictureChanged(ObjectPictureCache* slot) { slot->pc_Stamp = ++g_lastPictureStamp; }

CBitmap* CreateBitmapFromBits(const ObjectPictureCache& block, CDC* dc)
{
    if (!block.pc_Bits)
        return nullptr;
    BITMAP header{};
    std::memcpy(&header, block.pc_Bits, sizeof header);
    CBitmap* bitmap = CreateCompatibleBitmap(dc, header.bmWidth, header.bmHeight);
    if (!bitmap)
        return nullptr;
    BITMAP made{};
    bitmap->GetBitmap(&made);
    const LONG saved = header.bmWidthBytes * header.bmHeight;
    const LONG room = made.bmWidthBytes * made.bmHeight;
    // The new bitmap takes its depth from the DC, so its size in bytes can differ from the saved
    // one. The smaller of the two keeps the copy inside both the saved block and the new bitmap.
    bitmap->SetBitmapBits(static_cast<DWORD>(std::min(saved, room)),
                          static_cast<const uint8_t*>(block.pc_Bits) + sizeof(BITMAP));
    return bitmap;
}

CBitmap* CreateBitmapFromBitsOnScreen(const ObjectPictureCache& block)
{
    // The DC is needed only while the bitmap is made; its destructor deletes it on return, and the
    // bitmap lives on.
    CDC display;
    if (!display.CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return nullptr;
    return CreateBitmapFromBits(block, &display);
}

void FreeTrackBitmaps(ProjektInfo* project, int32_t viewIndex)
{
    if (!project || viewIndex < 0 || viewIndex > 2)
        return;
    for (SampleInfo* track : TracksOf(project)) {
        DeleteBitmap(CachedStrip(track, viewIndex));
        CachedStrip(track, viewIndex) = nullptr;
        // The saved object pictures go together with the strips of view 0; freeing view 1 or 2
        // leaves them in place.
        if (viewIndex == 0)
            for (PlayListEntry* o : ObjectsOf(track)) {
                FreeSavedPicture(&o->ple_PictureCache);
                o->ple_PictureCache.pc_State = 0;
            }
    }
}

bool PrepareTrackDC(ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect, int mode, CDC* dc,
                    CBitmap** slot, HGDIOBJ* oldBitmap, TrackDCKind kind, uint32_t flags)
{
    if (!project || !track || !dc || !slot || !oldBitmap || rect.tv_ViewIndex < 0 || rect.tv_ViewIndex > 2)
        return false;
    CBitmap* cache = CachedStrip(track, rect.tv_ViewIndex);
    // Every kind but IntoCache needs a cached strip of exactly the rectangle's size, and with
    // TRACK_DC_UP_TO_DATE one that is not stale. These tests come before anything is created, so a
    // refusal needs no cleaning up.
    if (kind != TrackDCKind::IntoCache) {
        if (!BitmapMatchesRect(cache, rect) || ((flags & TRACK_DC_UP_TO_DATE) && IsStripStale(rect, mode)))
            return false;
        if (kind == TrackDCKind::ViewZeroCache && rect.tv_ViewIndex != 0)
            return false;
    }
    CDC* memory = CreateMemoryDC(dc);
    if (!memory)
        return false;
    // The track has room for one DC, and its former value is not looked at, so a successful call
    // must be followed by ReleaseTrackDC before the next one for this track.
    track->si_TempDC = memory;
    // Tells a bitmap made here from one the slot already held: on failure only the new one is
    // deleted, and a fitting older one stays in the slot.
    bool made = false;
    if (!BitmapMatchesRect(*slot, rect)) {
        // The new bitmap is made for the DC passed in, not for the memory DC, whose initial bitmap
        // is monochrome and would give a monochrome one.
        DeleteBitmap(*slot);
        *slot = CreateCompatibleBitmap(dc, rect.tv_Width, rect.tv_Height);
        made = true;
    }
    *oldBitmap = *slot ? ::SelectObject(memory->GetSafeHdc(), (*slot)->m_hObject) : nullptr;
    if (!*oldBitmap) {
        TracePrintf("%s(%ld) PrepareTrackDC: failed to select si_TempBitmap into si_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        if (made) {
            DeleteBitmap(*slot);
            *slot = nullptr;
        }
        DeleteCDCObject(reinterpret_cast<CDC**>(&track->si_TempDC));
        return false;
    }
    // The strip is copied into the slot's bitmap, so the drawing goes on over the old picture
    // without touching the cache.
    if (kind == TrackDCKind::CacheCopy)
        CopyBitmapToDC(cache, memory, rect.tv_Width, rect.tv_Height);
    return true;
}

bool ReleaseTrackDC(SampleInfo* track, CBitmap** slot, HGDIOBJ oldBitmap, bool retainBitmap)
{
    if (!track || !track->si_TempDC)
        return false;
    bool ok = true;
    // The bitmap has to leave the DC before it can be deleted or selected elsewhere. SelectObject
    // returns what was selected, which is checked against the slot's bitmap.
    HGDIOBJ out = ::SelectObject(TrackDC(track)->GetSafeHdc(), oldBitmap);
    if (!out) {
        TracePrintf("%s(%ld) ReleaseTrackDC: failed to select si_TempBitmap out of si_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        ok = false;
    } else if (!slot || !*slot || out != (*slot)->m_hObject) {
        TracePrintf("%s(%ld) ReleaseTrackDC: Unexpected bitmap selected out of si_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        ok = false;
    }
    // A retained bitmap stays in the slot, where the next PrepareTrackDC uses it again if the size
    // still fits.
    if (slot && !retainBitmap) {
        // DeleteBitmap stands first in the condition so that it runs even when ok is already
        // false.
        ok = DeleteBitmap(*slot) && ok;
        *slot = nullptr;
    }
    if (!TrackDC(track)->DeleteDC()) {
        TracePrintf("ReleaseCompatibleDC: Failed to DeleteDC\n");
        ok = false;
    }
    delete TrackDC(track);
    track->si_TempDC = nullptr;
    return ok;
}

SpareObjectBitmap::~SpareObjectBitmap()
{
    for (const Kept& kept : m_kept)
        DeleteBitmap(kept.bitmap);
}

CBitmap* SpareObjectBitmap::Take(int width, int height)
{
    // Only an exact size fits. The bitmap leaves the list and belongs to the caller, still showing
    // the last picture drawn on it.
    for (auto at = m_kept.begin(); at != m_kept.end(); ++at)
        if (at->width == width && at->height == height) {
            CBitmap* bitmap = at->bitmap;
            m_kept.erase(at);
            return bitmap;
        }
    return nullptr;
}

void SpareObjectBitmap::Keep(CBitmap* bitmap)
{
    BITMAP size{};
    // Keep takes the bitmap over in every case, here by deleting it, so the caller must not use it
    // afterwards.
    if (!SizeOf(bitmap, &size)) {
        DeleteBitmap(bitmap);
        return;
    }
    // New entries go to the end, so the front one is the oldest and makes room.
    if (m_kept.size() == kMost) {
        DeleteBitmap(m_kept.front().bitmap);
        m_kept.erase(m_kept.begin());
    }
    m_kept.push_back(Kept{bitmap, size.bmWidth, size.bmHeight});
}

namespace {

void ClearRun(void*, uint32_t* pixels, int, int, int count) { std::memset(pixels, 0, size_t(count) * 4); }

// Clears the picture of the DC but inside `kept`, as a new bitmap is cleared;
// false when it draws on no 32-bit bitmap.
bool ClearAround(CDC* dc, int width, int height, const RECT& kept)
{
    const RECT whole{0, 0, width, height};
    RECT inside{};
    // With nothing to keep, the band below starts at 0 and covers the whole picture; the other
    // three are empty.
    if (!::IntersectRect(&inside, &kept, &whole))
        inside = RECT{0, 0, 0, 0};
    // For 100 by 50 pixels and a kept area from (20, 10) to (60, 30), the bands are rows 0 to 10,
    // rows 30 to 50, and between them columns 0 to 20 and 60 to 100. They do not overlap.
    const RECT bands[] = {{0, 0, width, inside.top},
                          {0, inside.bottom, width, height},
                          {0, inside.top, inside.left, inside.bottom},
                          {inside.right, inside.top, width, inside.bottom}};
    for (const RECT& band : bands)
        if (band.left < band.right && band.top < band.bottom &&
            !GdiWritePixels(dc->GetSafeHdc(), &band, ClearRun, nullptr))
            return false;
    return true;
}

// The spare bitmap, selected into the object's memory DC and cleared but
// where the drawing paints; none when the spare does not fit.
CBitmap* SelectSpare(SpareObjectBitmap* spare, CDC* memory, const TrackViewRect& rect, const RECT& painted,
                     HGDIOBJ* oldBitmap)
{
    CBitmap* bitmap = spare ? spare->Take(rect.tv_Width, rect.tv_Height) : nullptr;
    if (!bitmap)
        return nullptr;
    *oldBitmap = ::SelectObject(memory->GetSafeHdc(), bitmap->m_hObject);
    // The painted area keeps the pixels of the picture before, so the drawing that follows has to
    // cover all of it.
    if (*oldBitmap && ClearAround(memory, rect.tv_Width, rect.tv_Height, painted))
        return bitmap;
    if (*oldBitmap)
        ::SelectObject(memory->GetSafeHdc(), *oldBitmap);
    *oldBitmap = nullptr;
    // Take has already removed the bitmap from the spares, so it must be deleted here, after
    // leaving the DC.
    DeleteBitmap(bitmap);
    return nullptr;
}

} // namespace

bool PrepareObjectDC(PlayListEntry* object, const TrackViewRect& rect, CDC* trackDC, CBitmap** bitmap,
                     HGDIOBJ* oldBitmap, int kind, SpareObjectBitmap* spare, const RECT& painted)
{
    if (!object || !trackDC || !bitmap || !oldBitmap)
        return false;
    CDC* memory = CreateMemoryDC(trackDC);
    if (!memory)
        return false;
    object->ple_TempDC = memory;
    *bitmap = kind == OBJECT_DC_NEW ? SelectSpare(spare, memory, rect, painted, oldBitmap) : nullptr;
    // A spare arrives selected and with oldBitmap set. Otherwise OBJECT_DC_NEW gets a new bitmap,
    // and any other kind is rebuilt from the saved picture, which fails when the object has none.
    if (*bitmap)
        return true;
    *bitmap = kind == OBJECT_DC_NEW ? CreateCompatibleBitmap(trackDC, rect.tv_Width, rect.tv_Height)
                                    : CreateBitmapFromBits(object->ple_PictureCache, trackDC);
    *oldBitmap = *bitmap ? ::SelectObject(memory->GetSafeHdc(), (*bitmap)->m_hObject) : nullptr;
    if (!*oldBitmap) {
        TracePrintf("%s(%ld) PrepareObjectDC: Failed to Select PLE temp bitmap into ple_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        DeleteBitmap(*bitmap);
        *bitmap = nullptr;
        DeleteCDCObject(reinterpret_cast<CDC**>(&object->ple_TempDC));
        return false;
    }
    return true;
}

bool ReleaseObjectDC(PlayListEntry* object, CBitmap* bitmap, HGDIOBJ oldBitmap, bool saveBits, SpareObjectBitmap* spare)
{
    if (!object || !object->ple_TempDC)
        return false;
    bool ok = true;
    HGDIOBJ out = ::SelectObject(ObjectDC(object)->GetSafeHdc(), oldBitmap);
    if (!out) {
        TracePrintf("%s(%ld) ReleaseObjectDC: Failed to select PLE temp bitmap out of ple_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        ok = false;
    } else if (!bitmap || out != bitmap->m_hObject) {
        TracePrintf("%s(%ld) ReleaseObjectDC: Unexpected bitmap selected out of ple_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        ok = false;
    }
    BITMAP size{};
    if (!SizeOf(bitmap, &size)) {
        TracePrintf("%s(%ld) ReleaseObjectDC: Invalid PLE temp bitmap\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        ok = false;
    } else if (saveBits) {
        ok = SaveBitmapBits(&object->ple_PictureCache, bitmap) && ok;
    }
    // Only a bitmap that passed every step is kept for reuse. It has left the DC by now, which the
    // next object's DC needs in order to select it. Either way the caller's pointer is used up.
    if (spare && ok)
        spare->Keep(bitmap);
    else
        ok = DeleteBitmap(bitmap) && ok;
    DeleteCDCObject(reinterpret_cast<CDC**>(&object->ple_TempDC));
    return ok;
}

NewObjectPicture::~NewObjectPicture() { Drop(); }

bool NewObjectPicture::Prepare(PlayListEntry* object, const TrackViewRect& rect, CDC* trackDC, const RECT& painted)
{
    // An earlier picture that was not saved is given up, so one instance can serve object after
    // object.
    Drop();
    if (!object || !trackDC || rect.tv_Width <= 0 || rect.tv_Height <= 0)
        return false;
    // The bitmap a track DC makes for an object has the depth of the strip's.
    BITMAP strip{};
    const HGDIOBJ drawnOn = ::GetCurrentObject(trackDC->GetSafeHdc(), OBJ_BITMAP);
    // The block below is laid out with four bytes a pixel, so a strip of another depth is refused.
    if (!drawnOn || ::GetObject(drawnOn, sizeof strip, &strip) < int(sizeof strip) || strip.bmBitsPixel != 32)
        return false;
    // Worked out in 64 bits, because the block size has to fit a LONG: 30000 by 20000 pixels would
    // need 2400000000 bytes and are refused.
    const int64_t rows = int64_t{rect.tv_Width} * 4 * rect.tv_Height;
    if (rows > INT32_MAX - int64_t{sizeof(BITMAP)})
        return false;
    m_size = static_cast<LONG>(sizeof(BITMAP) + rows);
    m_block = static_cast<uint8_t*>(AllocMem(m_size, PICTURE_CACHE_CATEGORY));
    if (!m_block)
        return false;
    // The header GetObject gives of the bitmap, without its bits.
    BITMAP header{};
    header.bmWidth = rect.tv_Width;
    header.bmHeight = rect.tv_Height;
    header.bmWidthBytes = rect.tv_Width * 4;
    header.bmPlanes = 1;
    header.bmBitsPixel = 32;
    std::memcpy(m_block, &header, sizeof header);
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3]; // the drawing layer reads them behind every header
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = rect.tv_Width;
    info.header.biHeight = -rect.tv_Height; // rows from the top, as the saved picture keeps them
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    // The bitmap lies over the rows of m_block, so what is drawn lands directly in the block that
    // Save hands on, with no copy of the bits. The block therefore has to outlive the bitmap.
    m_bitmap = GdiCreateDibView(reinterpret_cast<const BITMAPINFO*>(&info), m_block + sizeof(BITMAP));
    CDC* memory = m_bitmap ? CreateMemoryDC(trackDC) : nullptr;
    if (!memory) {
        Drop();
        return false;
    }
    // Set only once there is a DC to hang on the object: Drop takes a set m_object as the sign
    // that ple_TempDC is its own to delete.
    m_object = object;
    object->ple_TempDC = memory;
    m_old = ::SelectObject(memory->GetSafeHdc(), m_bitmap);
    if (!m_old || !ClearAround(memory, rect.tv_Width, rect.tv_Height, painted)) {
        TracePrintf("%s(%ld) NewObjectPicture: Failed to prepare the picture in ple_TempDC\n", kDrawTraceSource,
                    static_cast<long>(__LINE__));
        Drop();
        return false;
    }
    return true;
}

bool NewObjectPicture::Save()
{
    if (!m_object)
        return false;
    ObjectPictureCache& slot = m_object->ple_PictureCache;
    FreeSavedPicture(&slot);
    slot.pc_Bits = m_block;
    slot.pc_Size = m_size;
    MarkSavedPictureChanged(&slot);
    // The slot owns the block from here on. Clearing the member keeps Drop from freeing it, while
    // the DC and the bitmap over it still go.
    m_block = nullptr;
    Drop();
    return true;
}

void NewObjectPicture::Drop()
{
    // Also undoes a half-finished Prepare, so each part is tested by itself. The order matters:
    // the bitmap leaves the DC before it is deleted, and the block goes last because the bitmap
    // uses its memory.
    if (m_object) {
        if (m_old)
            ::SelectObject(ObjectDC(m_object)->GetSafeHdc(), m_old);
        DeleteCDCObject(reinterpret_cast<CDC**>(&m_object->ple_TempDC));
    }
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    if (m_block)
        FreeMem(m_block, m_size, PICTURE_CACHE_CATEGORY);
    // With all members cleared, a further call, such as the destructor's after Save, does nothing.
    m_object = nullptr;
    m_block = nullptr;
    m_size = 0;
    m_bitmap = nullptr;
    m_old = nullptr;
}

CWnd* GetViewWindow(const ProjektInfo* project, int32_t viewIndex)
{
    if (!project || !project->pi_View || viewIndex < 0 || viewIndex >= project->pi_ViewCount)
        return nullptr;
    // The index is only checked against the view count; every valid index gives the same window.
    return ViewWindow(project);
}

CDC* GetViewDC(ProjektInfo* project, int32_t viewIndex)
{
    CWnd* window = GetViewWindow(project, viewIndex);
    return window ? window->GetDC() : nullptr;
}

void ReleaseViewDC(ProjektInfo* project, int32_t viewIndex, CDC* dc)
{
    // The window is looked up again, so between GetViewDC and this call the project must go on
    // showing in the same window.
    if (project && project->pi_View && dc && viewIndex >= 0 && viewIndex < project->pi_ViewCount)
        ViewWindow(project)->ReleaseDC(dc);
}

void DrawHostDialogBackground(ProjektInfo* project, CDC* dc, const RECT& rect)
{
    // Only a live view names its draw-mode window.
    CWnd* window = project && g_drawingWindowFinder ? g_drawingWindowFinder(project) : nullptr;
    // The cast gives null for a missing window as well as for one of another class, and nothing is
    // drawn then.
    auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(window);
    if (!dc || !dialog)
        return;
    RECT client{};
    dialog->GetClientRect(&client);
    const POINT corner{rect.left, rect.top};
    dialog->DrawBackground(dc, &client, &rect, &corner, false);
}
