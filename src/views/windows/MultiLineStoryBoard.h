// The multi-line storyboard: the first track's video and picture objects as
// slides in rows that wrap like text, each a frame with the object's
// thumbnail and name. CMultiLineStoryBoard draws the slides;
// CMultiLineSBDrawModeWindow makes it the draw-mode window a project view
// creates under CLSID_CMultiLineSBDrawModeWindow.
#pragma once

#include "views/windows/DrawModeWindowBase.h"
#include "views/windows/FotoOverView.h"

#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"

#include <memory>
#include <unordered_map>

constexpr UINT IDD_MULTILINE_STORYBOARD = 5698;
constexpr const char* kMultiLineStoryboardLayout = "CMLStoryBoardDrawModeWindow";
// The text of the item that stands for an empty project.
constexpr const char* kEmptyProjectHint = "EMPTY_VIP_HINT";
constexpr int kStoryboardHighestLevel = 9;
constexpr int kStoryboardBaseLevel = 2;

// The four slide bitmaps of the skin.
struct SlideBitmaps {
    std::unique_ptr<CZQ_DIB> video, videoSelected, picture, pictureSelected;
};

class CMultiLineStoryBoard : public CFotoOverViewBase {
public:
    explicit CMultiLineStoryBoard(ProjektInfo* project = nullptr);

    void CalcBaseItemSize() override;
    SIZE AdjustItemSize(int width, int height) override;
    bool GetItemRects(HTLITEM item, const RECT& cell, RECT* frame, RECT* inner, RECT* thumbnail, RECT* text,
                      RECT* fullThumbnail) override;
    void DrawItem(TLCDrawInfo* info) override;
    // The background colour and the grid of the cells.
    void DrawBackground(TLCDrawInfo* info) override;
    void Refresh(int flags) override;
    // The slides' skin: the slide bitmap's size and the borders.
    void SetSlideSkin(SIZE pictureSlide, const SlideBorders& thumb, const SlideBorders& text);
    // The slide bitmaps by kind (video or picture) and state; the fixed
    // borders when they are stretched.
    void SetSlideBitmaps(SlideBitmaps bitmaps, const SlideBorders& placementBorders);
    bool HasSlideBitmaps() const { return m_slides.picture != nullptr; }
    // The slide bitmap of an object's kind and state: the picture slide
    // where the skin has none of the kind; null without slide bitmaps.
    const CZQ_DIB* SlideBitmap(bool video, bool selected) const;
    SIZE GetPictureSlideSize() const { return m_pictureSlide; }
    const SlideBorders& GetThumbBorders() const { return m_thumbBorders; }
    const SlideBorders& GetPlacementBorders() const { return m_placementBorders; }
    // The hint item when the project has no objects at all, and the slides.
    void SyncStoryboard();
    // The selection of the items becomes the project's; the first selected
    // object becomes the current one.
    void SelectCurrent();

    BOOL OnInitDialog() override;

protected:
    // A press on the dialog beside the slides clears the selection.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTreeListEvent(int code, LPARAM record) override;
    bool HasHintItem();
    void DrawHintItem(TLCDrawInfo* info);
    // Over a slide whose recording is still awaited, the project's tool tip
    // asks for it; over others it is hidden.
    void ShowSlideToolTip(POINT screen);

    // The style's defaults: both grid lines, the background colour.
    bool m_horizontalLines = true;
    bool m_verticalLines = true;
    SIZE m_pictureSlide{0, 0};
    SlideBorders m_thumbBorders;
    SlideBorders m_textBorders;
    SlideBitmaps m_slides;
    SlideBorders m_placementBorders;
    // A slide bitmap drawn at the slides' size, kept until the size or the
    // bitmaps change: each slide of a paint is then a copy of it.
    struct DrawnSlide {
        const CZQ_DIB* bitmap = nullptr;
        SIZE size{0, 0};
        std::unique_ptr<CZQDCLayer> layer;
    };
    DrawnSlide m_drawnSlides[4]; // by kind (video or picture) and state
    // The bitmap drawn at that size, null when it cannot be kept (a bitmap
    // with alpha blends with what lies below it).
    HDC DrawnSlideFace(int kind, const CZQ_DIB* bitmap, SIZE size, HDC like);
    int32_t m_lastCursorObject[2] = {-1, -1};
    POINT m_lastTipPoint{-1, -1};
};

// What the window keeps of each view it was shown in.
struct _tDrawModeWndSettings {
    int zoomLevel = kStoryboardBaseLevel;
    int32_t endMarker = -1;
    bool endMarkerWasAtEnd = true;
};

class CMultiLineSBDrawModeWindow : public CDrawModeWndDropDownContainerTmpl<CMultiLineStoryBoard>,
                                   public IDrawModeWindowHandler,
                                   public IDrawModeWindowNotification,
                                   public IDrawModeWindowMouseHandler,
                                   public IDrawModeWindowStatic {
public:
    CMultiLineSBDrawModeWindow() = default;

    // ---- IUnknown: one count for the five interfaces ----
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CDrawModeWindowBaseTmpl::AddRef(); }
    ULONG Release() override { return CDrawModeWindowBaseTmpl::Release(); }

    // ---- IDrawModeWindow ----
    HRESULT Create(ProjektInfo* project, HWND parent, int32_t key) override;

    // ---- IDrawModeWindowHandler ----
    HRESULT CalcViewLayout(const RECT* rect, RECT* out, int count) override;
    HRESULT ScrollToPosition(ProjektInfo* project, int64_t position, int flag) override;
    HRESULT DrawTrackView(SampleInfo* track, void* viewData, int level) override;
    HRESULT DrawTrackViewQuick(SampleInfo* track, void* viewData, int level) override;
    HRESULT OnRangeEdited(int64_t position, int64_t start, int64_t end, int kind, int64_t value) override;
    HRESULT TrackFromPoint(int x, int y, HWND window, DWORD flags, int32_t* index) override;
    HRESULT InsertIndexFromPoint(SampleInfo* firstTrack, int x, int y, HWND window, int reserved,
                                 int64_t* index) override;
    HRESULT Reserved10(int, int, int) override { return S_OK; }
    HRESULT ZoomIn() override;
    HRESULT ZoomOut() override;
    HRESULT SelectAll() override { return E_FAIL; }

    // ---- IDrawModeWindowNotification ----
    HRESULT OnDrawModeWindowChanged(IDrawModeWindow* activated, IDrawModeWindow* deactivated) override;
    HRESULT OnPlayPosition(DWORD positionLow, DWORD positionHigh) override;
    HRESULT OnPlayStateEvent(int event) override;

    // ---- IDrawModeWindowMouseHandler ----
    HRESULT ScrollByPoint(int x, int y, int flag) override;
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT SetMouseHandler(uintptr_t) override { return E_NOTIMPL; }

    // ---- IDrawModeWindowStatic ----
    HRESULT OnParentChanged(HWND oldView, HWND newView) override;
    HRESULT OnViewDestroyed(HWND view) override;

    ProjektInfo* GetProject() override { return m_shownProject; }
    // The layout "CMLStoryBoardDrawModeWindow" and the slides' skin of its
    // section "initialization".
    void LoadSkin() override;
    // The zoom fader of a view: 1 to the highest level, at the base level.
    void SetupZoomFader(CWnd* fader);
    BOOL OnInitDialog() override;
    size_t CountOwnerViewSettings() const { return m_settings.size(); }
    // The first track's view records span the objects of the first and the
    // last visible slide (to the project size without slides).
    void WriteBackVisibleRange();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTreeListEvent(int code, LPARAM record) override;

private:
    // The first slide whose object's span holds the position.
    HTLITEM ItemHolding(int32_t position);
    // After a resize or a mode switch the slides scroll to the part of the
    // movie the other modes showed, or to the selection inside it.
    void RunScrollTracking();

    ProjektInfo* m_shownProject = nullptr;
    int32_t m_savedEndMarker = -1;
    bool m_scrollTrackingPending = true;
    bool m_endMarkerWasAtEnd = true;
    std::unordered_map<HWND, _tDrawModeWndSettings> m_settings;
};

// The slides' skin of a layout file's section "initialization": the picture
// slide's size (its placement rectangle), the thumbnail and text borders,
// the placements of both slides and the borders kept when they stretch.
struct SlideSkin {
    SIZE pictureSlide{0, 0};
    SlideBorders thumb;
    SlideBorders text;
    RECT picturePlacement{};
    RECT videoPlacement{};
    SlideBorders placementBorders;
};
SlideSkin ReadSlideSkin(const std::string& layoutFile);

// The dialog template of the storyboard, and the class the views create.
void RegisterMultiLineStoryboard();
void UnregisterMultiLineStoryboard();
