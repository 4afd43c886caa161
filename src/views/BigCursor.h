// A large marker that the view window's mouse handlers move over a track's
// strip: the insertion mark of objects dragged in the storyboard, or the
// cursor of the big-cursor mouse mode. It is drawn over a copy of the
// strip's cached picture, so the strip is never drawn again while it moves.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <memory>

// The mouse handler's own additions, drawn into the copy of the strip
// before the cursor.
using BigCursorCallback = void (*)(CDC* dc, void* argument);
// The rectangle (view coordinates) that the callback's drawing stays in.
// With it a move redraws only around the old and the new cursor, not the
// whole strip; false when it cannot tell.
using BigCursorBounds = bool (*)(void* argument, RECT* covered);

class CBigCursor {
public:
    static constexpr COLORREF kOpaque = static_cast<COLORREF>(-1);

    CBigCursor() = default;
    // Pixels of the key colour are left out of the picture.
    explicit CBigCursor(COLORREF keyColour) : m_keyColour(keyColour) {}
    virtual ~CBigCursor();
    CBigCursor(const CBigCursor&) = delete;
    CBigCursor& operator=(const CBigCursor&) = delete;

    // The picture becomes the rectangle's size copied from (0, 0) of the DC.
    void TakePicture(CDC* dc, const RECT& rect);
    // The main frame's drag picture stretched to the rectangle's size.
    void BuildPicture(CDC* dc, int left, int top, int right, int bottom);
    // A picture of the caller's (a drag image): it stays, at its own size,
    // where the stretched drag picture would be built.
    void SetPicture(CDC* dc, const RECT& rect);
    // The area of the visible tracks of the project whose view owns the DC.
    RECT GetTrackArea(CDC* dc) const;
    // The rectangle moved into the track area, and the pixels under it kept.
    void SaveBackground(CDC* dc);
    void SaveBackgroundInView(ProjektInfo* project);
    void DrawCursor(CDC* dc, int left, int top, int right, int bottom, ProjektInfo* project, BigCursorCallback callback,
                    void* argument, BigCursorBounds bounds = nullptr);
    // Through the DC of view 0, kept from one draw to the next until the
    // cursor is hidden.
    void Draw(ProjektInfo* project, int left, int top, int right, int bottom, BigCursorCallback callback,
              void* argument, BigCursorBounds bounds = nullptr);
    void HideCursor(CDC* dc, ProjektInfo* project);
    // Only for a project still open with a view window.
    void Hide(ProjektInfo* project);

    bool IsShown() const { return m_shown; }
    const RECT& GetRect() const { return m_rect; }
    SIZE GetSize() const { return m_size; }
    POINT GetHotSpot() const { return m_hotSpot; }
    bool HasPicture() const { return m_picture != nullptr; }

private:
    // The strip of the track in the project's active view copied again from
    // its cached picture to the DC.
    void RestoreStrip(CDC* dc, ProjektInfo* project, SampleInfo* track);
    void DeleteBackground();
    // The strip's cached picture put back where the last move drew and this
    // one does not, then the callback's drawing (covering `covered`) and the
    // picture; false when the strip has no cached picture of its size.
    bool DrawAround(CDC* dc, ProjektInfo* project, SampleInfo* track, int left, int top, BigCursorCallback callback,
                    void* argument, const RECT& covered);
    // Whether the DC draws on the bitmap the last move drew on, and nothing
    // drew there since.
    bool ShowsLastDrawing(CDC* dc) const;
    void KeepDrawn(CDC* dc, SampleInfo* track, const RECT& picture, const RECT& covered);
    void DrawPicture(CDC* dc, int x, int y);
    // The DC of view 0's window, kept while the windows stay as they were
    // when it was made; null without the view.
    CDC* ViewDC(ProjektInfo* project);
    void ReleaseKeptViewDC();
    // The picture selected into a memory DC of its own, made at the first
    // draw and kept until the picture goes: a move draws without making one.
    CDC* PictureDC(CDC* dc);
    void ReleasePictureDC();

    // Made by the views' bitmap helpers, which count their bytes.
    CBitmap* m_picture = nullptr;
    CBitmap* m_background = nullptr;
    std::unique_ptr<CDC> m_pictureDC;
    std::unique_ptr<CDC> m_viewDC;
    HWND m_viewWindow = nullptr;
    DWORD m_viewArrangement = 0;
    // Takes the strip's cached picture while a move puts it back.
    std::unique_ptr<CDC> m_stripDC;
    HGDIOBJ m_pictureDCBitmap = nullptr;
    RECT m_rect{};
    RECT m_pictureRect{};
    // The largest part of the picture without a pixel of the key colour
    // (picture coordinates): a move draws it whatever lies under it.
    RECT m_opaque{};
    SIZE m_size{};
    POINT m_hotSpot{};
    COLORREF m_keyColour = kOpaque;
    // What the last move drew over a strip (view coordinates): the picture
    // and the callback's drawing; the track of that strip (none when the
    // move could not tell), and the bitmap it drew on with its count of
    // drawings after the move.
    RECT m_drawnPicture{};
    RECT m_drawnCovered{};
    SampleInfo* m_drawnTrack = nullptr;
    HBITMAP m_drawnOn = nullptr;
    DWORD m_drawnGeneration = 0;
    bool m_shown = false;
    bool m_ownPicture = false;
};
