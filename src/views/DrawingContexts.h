// The memory DCs and bitmaps the views draw in off screen: a cached picture
// of each track's strip per view, the saved picture of each object, and the
// program-wide count of the bytes their bitmaps hold. Failures are traced
// and answered with none or false; nothing reaches the user.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>
#include <vector>

// The source named in the trace lines of the drawing code.
inline constexpr const char* kDrawTraceSource = "Draw";

// Kinds of PrepareTrackDC.
enum class TrackDCKind {
    CacheCopy = 0,     // a temporary copy of the up-to-date cache
    IntoCache = 1,     // draw into the cache itself, made or resized as needed
    OntoCache = 2,     // draw into the existing cache
    ViewZeroCache = 3, // the cache of view 0, unchanged
};
// Flags of PrepareTrackDC: the cache must show the strip's current ranges.
constexpr uint32_t TRACK_DC_UP_TO_DATE = 0x1;
// Kinds of PrepareObjectDC.
constexpr int OBJECT_DC_NEW = 1; // any other kind starts from the saved picture

// The view host names the window a project's view draws into (its shown
// draw-mode window); without a finder, or when it answers null, the view.
using ProjectDrawingWindowFinder = CWnd* (*)(const ProjektInfo* project);
void SetProjectDrawingWindowFinder(ProjectDrawingWindowFinder finder);

// Bytes held by the bitmaps made here.
int32_t GetBitmapMemoryCount();

CBitmap* CreateCompatibleBitmap(CDC* dc, int width, int height);
// None is a success; the bitmap object is gone either way.
bool DeleteBitmap(CBitmap* bitmap);
// Compatible with the DC, or with the screen without one.
CDC* CreateMemoryDC(CDC* dc);
void DeleteCDCObject(CDC** slot);
bool BitmapMatchesRect(CBitmap* bitmap, const TrackViewRect& rect);
// Copies the rectangle's size from (0, 0) of the source to its corner.
void BlitRect(CDC* destination, CDC* source, const TrackViewRect& rect);
// The clip box of the DC where it meets the rectangle; false when they do
// not meet.
bool ClipRectToDC(CDC* dc, const RECT& rect, RECT* intersection);
bool ClipRectToDC(CDC* dc, const TrackViewRect& rect, RECT* intersection);
// Copies the part of the track's DC (the strip's picture) that the view DC
// shows into it; an empty part counts as copied.
void CopyTrackDCToView(CDC* viewDC, const SampleInfo* track, const TrackViewRect& strip);

// The picture of the bitmap into the cache record's block (replacing what
// it held); false for a bitmap of no size or when memory is short.
bool SaveBitmapBits(ObjectPictureCache* slot, CBitmap* bitmap);
// Gives the saved picture a new stamp: whoever changes its pixels in place
// calls it, so that no strip keeps showing the old ones.
void MarkSavedPictureChanged(ObjectPictureCache* slot);
CBitmap* CreateBitmapFromBits(const ObjectPictureCache& block, CDC* dc);
CBitmap* CreateBitmapFromBitsOnScreen(const ObjectPictureCache& block);
// The cached strip pictures of a view; for view 0 also the objects' saved
// pictures.
void FreeTrackBitmaps(ProjektInfo* project, int32_t viewIndex);

// si_TempDC of the track gets a bitmap of the strip's size selected, as
// the kind says; the caller draws into it and calls ReleaseTrackDC.
bool PrepareTrackDC(ProjektInfo* project, SampleInfo* track, const TrackViewRect& rect, int mode, CDC* dc,
                    CBitmap** slot, HGDIOBJ* oldBitmap, TrackDCKind kind, uint32_t flags);
bool ReleaseTrackDC(SampleInfo* track, CBitmap** slot, HGDIOBJ oldBitmap, bool retainBitmap);
// The bitmaps of the objects drawn last, kept for the next ones of their
// sizes: objects of one length at one zoom (a pixel wider or narrower where
// their edges round apart) would each make, clear and delete one. They
// serve the objects drawn into one track DC.
class SpareObjectBitmap {
public:
    SpareObjectBitmap() = default;
    ~SpareObjectBitmap();
    SpareObjectBitmap(const SpareObjectBitmap&) = delete;
    SpareObjectBitmap& operator=(const SpareObjectBitmap&) = delete;
    // A kept bitmap of that size (it is no longer kept), else none.
    CBitmap* Take(int width, int height);
    // Keeps the bitmap, deleting the one kept longest when there are many.
    void Keep(CBitmap* bitmap);

private:
    struct Kept {
        CBitmap* bitmap;
        int width, height;
    };
    static constexpr size_t kMost = 4;
    std::vector<Kept> m_kept;
};

// ple_TempDC of the object gets a bitmap: a new one of the rectangle's size
// or one made from its saved picture. A new one may come from the spare:
// then it shows what a cleared one shows but inside `painted` (at the
// object's origin), which the caller paints all over first.
bool PrepareObjectDC(PlayListEntry* object, const TrackViewRect& rect, CDC* trackDC, CBitmap** bitmap,
                     HGDIOBJ* oldBitmap, int kind, SpareObjectBitmap* spare = nullptr, const RECT& painted = {});
// With saveBits the bitmap becomes the object's saved picture; with a spare
// the spare keeps it.
bool ReleaseObjectDC(PlayListEntry* object, CBitmap* bitmap, HGDIOBJ oldBitmap, bool saveBits,
                     SpareObjectBitmap* spare = nullptr);

// An object's new picture drawn straight into the block that becomes its
// saved picture, the one SaveBitmapBits would make of a bitmap the track DC
// made for it: keeping the drawing copies nothing. While it is prepared,
// ple_TempDC of the object draws on it.
class NewObjectPicture {
public:
    NewObjectPicture() = default;
    // Still prepared, the picture is dropped and the object keeps its saved
    // picture.
    ~NewObjectPicture();
    NewObjectPicture(const NewObjectPicture&) = delete;
    NewObjectPicture& operator=(const NewObjectPicture&) = delete;
    // A picture of the rectangle's size showing what a new bitmap shows but
    // inside `painted` (at the object's origin), which the caller paints all
    // over first; false where the track DC makes other than 32-bit bitmaps,
    // or memory is short.
    bool Prepare(PlayListEntry* object, const TrackViewRect& rect, CDC* trackDC, const RECT& painted);
    // The picture becomes the object's saved picture, in place of the one it
    // had.
    bool Save();

private:
    void Drop();
    PlayListEntry* m_object = nullptr;
    uint8_t* m_block = nullptr;
    LONG m_size = 0;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// The window a view of the project draws into; none for a view the
// project does not have.
CWnd* GetViewWindow(const ProjektInfo* project, int32_t viewIndex);
// The DC of a view of the project's view window; none for a view the
// project does not have.
CDC* GetViewDC(ProjektInfo* project, int32_t viewIndex);
void ReleaseViewDC(ProjektInfo* project, int32_t viewIndex, CDC* dc);
// The background of the skinned dialog that shows the project's view, drawn
// into the rectangle of the DC; nothing when the view's window is no
// skinned dialog.
void DrawHostDialogBackground(ProjektInfo* project, CDC* dc, const RECT& rect);

// The track's DC while it is being drawn (si_TempDC), the object's likewise.
inline CDC* TrackDC(const SampleInfo* track) { return static_cast<CDC*>(track->si_TempDC); }
inline CDC* ObjectDC(const PlayListEntry* object) { return static_cast<CDC*>(object->ple_TempDC); }
inline CBitmap*& CachedStrip(SampleInfo* track, int32_t viewIndex)
{
    return reinterpret_cast<CBitmap*&>(track->si_TempBitmap[viewIndex]);
}
