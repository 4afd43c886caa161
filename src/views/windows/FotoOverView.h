// The photo and clip overview: the video and picture objects of a project's
// first track as a grid of thumbnails in a tree-list control, kept in step
// with the arrangement, selectable and zoomable. Thumbnails of video objects
// come from the frame cache; a frame the cache has to read arrives on its
// worker thread and is drawn on the window's thread.
#pragma once

#include "views/windows/OverviewGeometry.h"

#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "pictures/FrameCache.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

struct PlayListEntry;
struct ProjektInfo;

constexpr UINT IDC_FOV_CONTENT = 4945;
constexpr UINT IDC_ZOOM_ARRANGEMENT = 5701;
constexpr UINT IDC_FOV_ZOOM_COMBO = 2161;
// The tree-list control's event message (wParam the event code).
constexpr UINT WM_FOV_TREELIST_EVENT = 0x705;
// Posted by the frame cache's worker: frames have arrived for the window.
constexpr UINT WM_FOV_FRAMES_ARRIVED = WM_APP + 0x706;
// Item state of the overview's items (movable).
constexpr DWORD kOverviewItemState = 16;

// The record each item carries.
struct _tOverviewItemData {
    PlayListEntry* object = nullptr;
    char name[30] = {};
    int32_t startSample = 0;
    ProjektInfo* source = nullptr;
    uint32_t mediaFlags = 0;
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const _tOverviewItemData& other) const;
};
_tOverviewItemData MakeOverviewItemData(PlayListEntry* object);
// The record equals a fresh one of the object, without making one.
bool ShowsObject(const _tOverviewItemData& data, const PlayListEntry* object);

// Video or picture objects of real material that are not parked.
bool IsShownInOverview(const PlayListEntry* object);

// The media time (milliseconds of the source) of an object's first frame:
// what the overview asks the frame cache for.
int64_t OverviewFrameTime(const PlayListEntry* object);

// Frames that arrived on the cache's worker for one window, held until the
// window's thread takes them. The window detaches at WM_DESTROY: frames that
// arrive later are dropped and never touch the window.
class OverviewFrameArrivals {
public:
    explicit OverviewFrameArrivals(HWND window) : m_window(window) {}
    // Worker thread: false once detached.
    bool Add(ProjektInfo* source, int64_t time);
    // Window thread.
    std::vector<std::pair<ProjektInfo*, int64_t>> Take();
    void Detach();
    bool IsAttached() const;

private:
    mutable std::mutex m_lock;
    HWND m_window;
    std::vector<std::pair<ProjektInfo*, int64_t>> m_arrived;
};

// Told by the frame cache when a frame it queued has been read.
class CThreadeGetFrameDrawItemCB : public IThreadedGetFrameCallback {
public:
    CThreadeGetFrameDrawItemCB(ProjektInfo* project, std::shared_ptr<OverviewFrameArrivals> arrivals);
    void FrameReady(ProjektInfo* source, int64_t mediaTime, IZQVideoFrame* frame) override;
    // E_POINTER without frame, E_INVALIDARG without project or once the
    // window is gone; S_OK when the window was told.
    HRESULT OnFrame(ProjektInfo* source, int64_t mediaTime, IZQVideoFrame* frame);

private:
    ProjektInfo* m_project;
    std::shared_ptr<OverviewFrameArrivals> m_arrivals;
};

class CFotoOverViewBase : public CZQPako_BeautyDialog {
public:
    CFotoOverViewBase(UINT templateId, CWnd* parent, ProjektInfo* project);
    ~CFotoOverViewBase() override;

    // ---- the table of operations ----
    virtual ProjektInfo* GetProject() { return m_project; }
    virtual void OnSelectionChanged(PlayListEntry*, int) {}
    virtual void LoadSkin() {}
    virtual void CalcBaseItemSize() { m_baseItemSize = {100, 100}; }
    // flags 2: the remembered first item becomes the first visible (else the
    // first selected); 4: the first selected is made visible.
    virtual void Refresh(int flags);
    // The selected items' objects get their selection bit; the count.
    virtual int ApplySelectionToProject();
    virtual void DrawItem(TLCDrawInfo* info);
    virtual void DrawBackground(TLCDrawInfo* info);
    virtual SIZE AdjustItemSize(int width, int height) { return {width, height}; }
    // frame, inner, thumbnail, text and full-thumbnail rectangles of an item
    // drawn in the cell rectangle.
    virtual bool GetItemRects(HTLITEM item, const RECT& cell, RECT* frame, RECT* inner, RECT* thumbnail, RECT* text,
                              RECT* fullThumbnail);

    // ---- operations ----
    PlayListEntry* ObjectOfItem(HTLITEM item);
    _tOverviewItemData* ItemDataOf(HTLITEM item);
    PlayListEntry* ObjectFromPoint(POINT screen);
    // The object's position among the first track's objects; their count
    // when no item is under the point.
    int IndexFromPoint(int x, int y);
    void SetZoomLevel(int level, bool updateFader);
    const OverviewZoom& GetZoom() const { return m_zoom; }
    SIZE GetItemSize() const { return m_itemSize; }
    // The items of the object drawn again where they are wholly visible.
    void RedrawObject(PlayListEntry* object);
    void DrawThumbnail(CDC* dc, const RECT& thumbnail, const RECT& frame, PlayListEntry* object);
    // A frame in the colour around the item whose object's span holds the
    // position; that item, else none.
    // `cell`, when given, is where the item is being drawn (a paint's own
    // coordinates); else the item's place in the control.
    HTLITEM DrawPlayCursorInItem(CDC* dc, int32_t position, COLORREF colour, HTLITEM item, const RECT* cell = nullptr);
    // The picture of an item in the control's client coordinates.
    bool GetItemPicture(HTLITEM item, RECT* picture);
    // Walks shown objects and items together (the storyboard's refresh).
    // Hint items (items without data) are passed over, or deleted with dropHints.
    void SyncItems(bool dropHints = false);
    CZQTreeListBaseV1_16* GetControl() const { return m_control; }
    const std::shared_ptr<OverviewFrameArrivals>& GetFrameArrivals() const { return m_arrivals; }

    BOOL OnInitDialog() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnTreeListEvent(int code, LPARAM record);
    void Layout();
    void ComputeItemSize();
    HTLITEM InsertItem(PlayListEntry* object, int position);
    void DeleteAllItems();
    // The draw record's item area in control coordinates.
    RECT GetItemArea() const { return m_itemArea; }
    bool IsHintItem(HTLITEM item);
    virtual bool WantsHintItem() { return false; }
    // The owner-drawn object menu of the main frame's current movie at a
    // screen point; nothing without a main frame.
    void ShowObjectMenuAt(UINT menu, POINT screen);

    OverviewZoom m_zoom;
    SIZE m_baseItemSize{100, 100};
    SIZE m_itemSize{100, 100};
    int m_firstVisibleIndex = 0;
    COLORREF m_selectedFrameColour = RGB(255, 0, 0);
    COLORREF m_hoverFrameColour = RGB(255, 255, 255);
    COLORREF m_placeholderFrameColour = RGB(35, 78, 116);
    COLORREF m_textColour = RGB(255, 255, 255);
    COLORREF m_selectedTextColour = RGB(255, 255, 255);
    COLORREF m_backgroundColour = RGB(0, 0, 0);
    COLORREF m_selectedBackgroundColour = RGB(255, 255, 255);
    COLORREF m_gridLineColour = RGB(255, 255, 255);
    COLORREF m_itemBackgroundColour = RGB(0, 0, 0);
    RECT m_itemArea{};
    bool m_dragging = false;
    // No item and no object selected any more.
    void ClearSelection();

private:
    void OnDestroyWindow();
    void OnFramesArrived();
    // The item under the pointer framed in the hover colour; the frame of
    // the one before drawn away.
    void ShowHover(POINT screen);
    // Items dropped inside the list: their objects are cut and pasted before
    // the object of the item that follows them now (the track's end without one).
    void MoveDroppedObjects(LPARAM record);

    CZQTreeListBaseV1_16* m_control = nullptr;
    ProjektInfo* m_project;
    std::shared_ptr<OverviewFrameArrivals> m_arrivals;
    // Frames asked of the cache's worker and not yet arrived.
    std::set<std::pair<ProjektInfo*, int64_t>> m_asked;
};
