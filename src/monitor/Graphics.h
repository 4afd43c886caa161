// The video monitor: the skinned window in which the arrangement's picture
// is shown while the user edits, plays and scrubs. A child preview monitor
// owns the video mode and fills the picture rectangle; around it the
// window paints a nine-part frame cut from the main frame's monitor skin.
// The window shows docked, floating or in a full-screen layout that covers
// one display. There is one monitor at a time (GetVideoMonitor).
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "monitor/TrackerPreviewMonitor.h"

#include <string>

class CBitmap;
class CDC;
class CNewTrakoWindowBase;
class CZQ_DIB;
struct NMTTDISPINFO;
struct ProjektInfo;

constexpr UINT IDD_VIDEO_MONITOR = 299;
constexpr UINT IDC_MONITOR_PICTURE = 4946;
// The playback-position faders of the skin and the transport band.
constexpr UINT IDC_MONITOR_FADER = 1012, IDC_POSITION_FADER = 1201, IDC_TRANSPORT_FADER = 4189;
// The context menu "POPUP_VIDEODLG".
constexpr UINT IDR_POPUP_VIDEODLG = 556;
// GetMonitorWorkRect: the display of the window is unknown.
constexpr HRESULT E_MONITOR_NO_DISPLAY = HRESULT(0xff67697a);

// Distances between the client edges and the picture rectangle.
struct PictureMargins {
    int left = 6, top = 3, bottom = 65, right = 5;
};

// The picture child of the video monitor and the monitor's tracker and
// pipette owner for the effect pages. While a rectangle tool is armed a
// drag draws a new quadrangle (kept at the tracker's aspect when one is
// set) whatever the tracker state; its end reaches the monitor as
// WM_TRACKER_FINISHED.
class CGraphicsPreviewMonitor : public CTrackerPreviewMonitor {
public:
    CGraphicsPreviewMonitor();

    // In full screen the full-screen mode setting may stand for the default.
    HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) override;

protected:
    bool NewQuadrangleWanted() const override;
    bool IsTrackingLocked() const override;
};

class CGraphics : public CZQPako_BeautyDialog {
public:
    CGraphics();
    ~CGraphics() override;

    // Creates the program's monitor on first use; with show it is shown.
    static int OpenGraphics(bool show);
    static const char* GetSkinName() { return "VIDEO_MONITOR"; }

    // sourceFromSkin: read the skin picture with the skin margins (else the
    // current ones); targetFromSkin: paint with the skin margins.
    virtual bool DrawSkinFrame(const CZQ_DIB& skin, HDC dc, bool sourceFromSkin, bool targetFromSkin);
    virtual int SetFullScreen(bool on);
    virtual bool IsFullScreen() const { return m_fullScreen != 0; }
    virtual void SetLayoutFlags(bool fullScreen, bool showControls);
    virtual CWnd* CreatePreviewMonitor(int32_t videoMode);
    // A memory DC, or a bitmap of that size, that fits the picture's DC;
    // false without a picture window.
    virtual bool CreatePictureMemoryDC(CDC* dc);
    virtual bool CreatePictureBitmap(CBitmap* bitmap, SIZE size);
    virtual CGraphicsPreviewMonitor* GetPreviewMonitor() const { return m_previewMonitor; }
    virtual void GetPreviewClientRect(RECT* out) const;
    // The aspect new quadrangles of the picture's tracker keep; -1 frees it.
    // Answers the one before; -1.0 without a picture child.
    virtual double SetTrackerAspectRatio(double aspect);
    // Pick on: no tracker, a release picks the point; off: new quadrangles
    // are drawn. Nothing without a picture child.
    virtual void SetTrackerMode(bool pick);
    // The pick cursor over the picture whatever the tracker does; off gives
    // the arrow back.
    void SetPickCursor(bool on);
    virtual bool GetShowControlsFlag() const { return m_showControls != 0; }
    virtual HRESULT ApplyWindowLayout(bool showControls);
    virtual void ShowFullScreen();
    // The rectangle given (the client rectangle without one) shrunk by the current margins.
    virtual void GetPictureRect(RECT* out, const RECT* rect = nullptr) const;
    virtual void PictureToClientRect(RECT* rect) const;
    virtual bool IsTrackingLocked() const { return false; }
    virtual bool OnCapturedMouseMove(int, int) { return false; }
    virtual bool OnFreeMouseMove(int, int) { return false; }
    virtual int EraseBackground(HDC dc);
    // The monitor does not close itself.
    virtual void OnCloseMonitor() {}
    virtual void WindowToPictureRect(RECT* rect) const;
    virtual void PictureToWindowRect(RECT* rect) const;
    // A monitor that can resize itself to a picture size answers true.
    virtual bool ResizeToPicture(SIZE) { return false; }
    using CZQPako_BeautyDialog::DrawBackground;
    virtual int DrawBackground(HDC dc);
    virtual void UpdateCaption();
    virtual ProjektInfo* GetProject();

    void RefreshPicture();
    void PlacePreviewMonitor();
    const PictureMargins& GetPictureMargins() const { return m_margins; }
    void SetBottomMargin(int bottom) { m_margins.bottom = bottom; }
    void SetPictureMargins(const PictureMargins& margins) { m_margins = margins; }
    // A press beside the picture drags the window: where the press was, in client coordinates.
    bool IsDraggingWindow() const { return m_windowDragActive != 0; }
    POINT WindowDragStart() const { return m_dragStart; }
    const PictureMargins& GetSkinMargins() const { return m_skinMargins; }
    bool IsFilePreviewShown() const { return m_filePreviewShown != 0; }
    void SetFilePreviewShown(bool shown) { m_filePreviewShown = shown; }
    void SetCaptionPrefix(const std::string& prefix) { m_captionPrefix = prefix; }
    // The display that holds the window: its full area, or its work area.
    HRESULT GetMonitorWorkRect(RECT* out, bool fullArea) const;
    // Where the full-screen picture goes inside the display rectangle.
    RECT CalcFullScreenPictureRect(const RECT& display, bool showControls, bool stretch) const;
    // The height of the transport band at the bottom; the skin's bottom
    // margin for a monitor without one.
    virtual int GetTransportBandHeight() const { return m_skinMargins.bottom; }
    // The transport part of a monitor that has one.
    virtual CNewTrakoWindowBase* GetTransportPart() { return nullptr; }
    // Shows (nonzero) or hides the transport part's controls.
    void SetTransportLayoutFlag(int flag);
    // Resizes the monitor to a picture of that size.
    bool ResizeToVideo(int width, int height);
    // Above the other windows (window flag 2); the window keeps its place and size.
    bool IsTopmost() const { return (m_windowFlags & kTopmostFlag) != 0; }
    void SetTopmost(bool topmost);

    // The picture rectangle with the project's aspect fitted in, when the
    // monitor keeps the aspect.
    RECT GetFittedPictureRect(ProjektInfo* project) const;
    // Where the last rectangle was marked, from the picture's top-left corner.
    const RECT& GetSelection() const { return m_selection; }
    // The release of the left button: the end of a window drag, or of a
    // tracker gesture, which a rectangle tool turns into an edit.
    void OnLeftButtonUp(UINT flags, POINT point);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    // Escape, which the dialog turns into a cancel, leaves the full screen
    // and never hides the monitor.
    void OnCancel() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The picture child a monitor of this kind shows its video in.
    virtual CGraphicsPreviewMonitor* MakePreviewMonitor() { return new CGraphicsPreviewMonitor; }

private:
    // Between the window's edges and its client area's, on each side.
    RECT FrameDistances() const;
    void OnMonitorSize();
    void OnLeftButtonDown(POINT point);
    void OnMonitorMouseMove(UINT keys, POINT point);
    void OnDoubleClick(POINT point);
    void OnRightButtonDown(POINT point);
    LRESULT OnFaderMessage(UINT message, WPARAM id, LPARAM value);
    bool OnMonitorCommand(UINT command, LPARAM lParam);
    // True when the notification was answered.
    bool OnToolTipNeedText(NMTTDISPINFO* info);
    void DrawAtPlayCursorUnlessPlaying();

    RECT m_selection{0, 0, 0, 0};
    POINT m_dragStart{0, 0};
    int m_trackerFinished = 0;
    int m_windowDragActive = 0;
    int m_filePreviewShown = 0;
    DWORD m_savedStyle = 0;
    RECT m_savedRect{0, 0, 0, 0};
    CGraphicsPreviewMonitor* m_previewMonitor = nullptr;
    static constexpr uint32_t kTopmostFlag = 0x4;
    uint32_t m_windowFlags = 0;
    int m_fullScreen = 0;
    int m_showControls = 0;
    int m_layoutInProgress = 0;
    int m_leftButtonDown = 0;
    bool m_playedAtFaderDrag = false;
    std::string m_captionPrefix;
    PictureMargins m_margins;
    PictureMargins m_skinMargins;
};

CGraphics* GetVideoMonitor();
// The monitor's dialog template: a child without controls.
void RegisterVideoMonitorTemplate();
// The size centred in the rectangle when it fits, else the rectangle shrunk
// to the size's aspect, the loss split with the odd pixel at the far side.
RECT FitRectAspectCentred(const RECT& rect, SIZE size);
