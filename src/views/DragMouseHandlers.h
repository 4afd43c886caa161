// The mouse handlers of a drag that ends in a view: a file dragged over the
// arranger (a big cursor shows where and on which track it lands), a clip
// dragged inside the storyboard (a drop marker between the slides; the
// release moves the selected clips there as clip groups), and a file
// dragged over the storyboard. The window that owns the drag feeds a
// handler the button and move events and asks it where the drop goes.
#pragma once

#include "views/BigCursor.h"
#include "views/DrawModeInterfaces.h"

#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/user/UserTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The arranger's press handlers hold the name IMouseHandler at file scope
// (views/MouseHandler.h); the drag handlers' interface lives here.
namespace drop {

inline constexpr IID IID_IMouseHandler = {0x2047F2FD, 0x7D1C, 0x4F39, {0x84, 0xE5, 0xD0, 0xA1, 0xE2, 0x06, 0x68, 0x3E}};

class IMouseHandler : public IUnknown {
public:
    virtual bool SetDragSource(const char* path) = 0;
    virtual bool OnButtonDown(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x,
                              int y) = 0;
    virtual bool IsDragActive() = 0;
    // report: the caller wants to know whether the drag goes on.
    virtual bool OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y,
                             bool report) = 0;
    virtual bool OnButtonUp(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) = 0;
    virtual int32_t GetTargetTrack() = 0;
    virtual int32_t GetDropPosition(ProjektInfo* project, const TrackViewRect* view, int x, bool noCentre) = 0;

protected:
    ~IMouseHandler() = default;
};

} // namespace drop

// Import type of a take file.
constexpr int32_t IMPORT_TYPE_TAKE = 111;

class CMouseHandler : public drop::IMouseHandler {
public:
    CMouseHandler() = default;
    CMouseHandler(const CMouseHandler&) = delete;
    CMouseHandler& operator=(const CMouseHandler&) = delete;

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    bool SetDragSource(const char* path) override;
    bool OnButtonDown(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) override;
    bool IsDragActive() override { return m_active; }
    bool OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y,
                     bool report) override;
    bool OnButtonUp(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) override;
    int32_t GetTargetTrack() override { return 0; }
    int32_t GetDropPosition(ProjektInfo*, const TrackViewRect*, int, bool) override { return 0; }
    virtual void Reset() { m_active = false; }

    // The dragged file (kept whole) and what the import knows of it.
    const std::string& DragPath() const { return m_path; }
    int32_t ImportType() const { return m_importType; }
    // The last point in the client coordinates of the project's view window.
    POINT LastPoint() const { return m_point; }

protected:
    virtual ~CMouseHandler() = default;
    // The point of the window taken into the project view's coordinates.
    void StorePoint(ProjektInfo* project, HWND window, int x, int y);

    bool m_active = false;
    std::string m_path;
    int32_t m_importType = 0;
    uint32_t m_mediaKind = 0;
    GUID m_importInfo{};
    POINT m_point{-1, -1};

private:
    std::atomic<ULONG> m_references{0};
};

// A file over the arranger: the big cursor marks the drop rectangle on the
// target track, and the mouse cursor tells whether the file may land there.
class CBigCursorMouseHandler : public CMouseHandler {
public:
    bool OnButtonDown(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) override;
    bool OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y,
                     bool report) override;
    bool OnButtonUp(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) override;
    int32_t GetTargetTrack() override;
    int32_t GetDropPosition(ProjektInfo* project, const TrackViewRect* view, int x, bool noCentre) override;

    // The drop rectangle of the file at the position: at most twice the
    // track's width wide, over the track's whole height.
    bool GetDropRect(ProjektInfo* project, const TrackViewRect* view, int32_t position, RECT* rect);
    // The cursor resource for the point (0 for the arrow, -1: the cursor
    // stays, the point lies outside the visible tracks).
    intptr_t DropCursorId(ProjektInfo* project, int x, int y);
    int32_t TargetTrack() const { return m_targetTrack; }

private:
    bool TrackDropTarget(ProjektInfo* project, int x, int y);
    void ShowDropRect(ProjektInfo* project, SampleInfo* track, const TrackViewRect* view, int32_t position);
    int32_t FileLength(ProjektInfo* project);

    int32_t m_length = -1;
    int32_t m_targetTrack = -1;
    int32_t m_dropPosition = 0;
    ProjektInfo* m_project = nullptr;
    CBigCursor m_cursor;
    bool m_playbackStopped = false;
    // The monitor shows a drop position's picture, not the play cursor's.
    bool m_previewShown = false;
    bool m_overTrack = false;
};

// A clip dragged inside the storyboard.
class CStoryBoardMouseHandler : public CMouseHandler {
public:
    void Reset() override;
    bool OnButtonDown(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) override;
    bool OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y,
                     bool report) override;
    bool OnButtonUp(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y) override;
    bool GetDropState() const { return m_project != nullptr; }
    // Places the marker centred on x in the track's record.
    bool UpdateDropCursor(ProjektInfo* project, int x, int y);
    const RECT& DropMarker() const { return m_marker; }

protected:
    // 1 once the drag image is shown (0 while it was only just prepared).
    virtual int BeginDrag(ProjektInfo* project, bool active, int x, int y);
    static void DrawDropMarker(CDC* dc, void* self);
    // Where DrawDropMarker draws, in view coordinates.
    static bool DropMarkerBounds(void* self, RECT* covered);
    // The marker's shape for a line of the height, drawn once and copied at
    // every move; false when it cannot be made.
    bool DrawMarkerPicture(CDC* dc, const RECT& line);

    // Its picture is the drag image; its shown flag says the drag went on screen.
    CBigCursor m_cursor{RGB(255, 0, 255)};
    ProjektInfo* m_project = nullptr;
    SampleInfo* m_track = nullptr;
    PlayListEntry* m_clip = nullptr;
    RECT m_marker{-1, -1, -1, -1};
    bool m_dragging = false;

private:
    // The line between the slides where the clip would land (view
    // coordinates), as DropMarkerBounds found it for the marker at m_lineFor.
    bool DropLine(RECT* line);
    // The marker's shape, selected into a DC of its own while it lives.
    struct MarkerPicture {
        MarkerPicture() = default;
        MarkerPicture(const MarkerPicture&) = delete;
        MarkerPicture& operator=(const MarkerPicture&) = delete;
        ~MarkerPicture()
        {
            if (old)
                dc.SelectObject(old);
        }
        CBitmap bitmap;
        CDC dc;
        HGDIOBJ old = nullptr;
    };
    std::unique_ptr<MarkerPicture> m_markerPicture;
    int m_markerHeight = -1;
    COLORREF m_markerColour = 0;
    RECT m_line{};
    RECT m_lineFor{-1, -1, -1, -1};
    bool m_lineFound = false;
};

// A file dragged over the storyboard: the marker without moving clips.
class CStoryBoardFileMouseHandler : public CStoryBoardMouseHandler {
protected:
    int BeginDrag(ProjektInfo* project, bool active, int x, int y) override;
};

// A drag over a view mode whose draw-mode window takes the moves itself
// (the multi-line storyboard scrolls by them).
class CDrawModeWindowMouseHandler : public CMouseHandler {
public:
    bool OnMouseMove(ProjektInfo* project, PlayListEntry* object, HWND window, uint32_t keys, int x, int y,
                     bool report) override;
};

// The mouse hooks of the project's current draw-mode window, with a
// reference; null when it offers none. The draw-mode windows install the
// query.
using ViewMouseHandlerQuery = IDrawModeWindowMouseHandler* (*)(ProjektInfo* project);
void SetProjectViewMouseHandlerQuery(ViewMouseHandlerQuery query);
IDrawModeWindowMouseHandler* QueryProjectViewMouseHandler(ProjektInfo* project);

// The drag image becomes the cursor's picture: the clip's slide as the
// storyboard last drew it, or an empty slide of the skin without a clip.
bool CreateDragImage(CBigCursor* cursor, PlayListEntry* object);
// The clip's drawn picture at half its brightness, while it is dragged.
void DarkenObject(PlayListEntry* object);

// The handler for a file dragged onto the views of the current project, with
// one reference; null without a current project.
CMouseHandler* CreateMouseHandlerForDrop(const char* path);
// In a storyboard-like mode a clip handler with one reference, else null.
CStoryBoardMouseHandler* CreateStoryboardMouseHandler(ProjektInfo* project);
