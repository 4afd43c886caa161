// The screen capture dialog: the small modeless dialog of a screen
// recording. It shows the area to record as a frame on the screen that the
// user moves and sizes, keeps the area in step with the aspect ratio and the
// standard sizes of the capture format, holds the options (mouse pointer,
// frame and dialog visible while recording, aspect ratio, automatic
// adaptation), and starts and stops the recording by notifying its owner
// and its parent with one window message and a code in wParam. While the
// screen is recorded an icon in the notification area stops it on a click.
#pragma once

#include "capture/ScreenCaptureTracker.h"

#include "gui/dialogs/PakoBeautyDialog.h"

#include <memory>
#include <optional>
#include <string>

constexpr UINT IDD_SCREEN_CAPTURE_DIALOG = 7547;

// Dialog options: the dialog stays visible while recording; the owner has
// its own selection frame (the dialog makes none).
constexpr int SCREEN_CAPTURE_DIALOG_VISIBLE = 0x20, SCREEN_CAPTURE_OWNER_SELECTION = 0x40;

// The option flag word, one bit for each option control.
constexpr int SCREEN_OPTION_RECORD_MOUSE = 0x1, SCREEN_OPTION_SHOW_FRAME = 0x2, SCREEN_OPTION_SHOW_DIALOG = 0x4,
              SCREEN_OPTION_KEEP_ASPECT = 0x10, SCREEN_OPTION_AUTO_ADAPT = 0x20, SCREEN_OPTION_FIT_SELECTION = 0x40,
              SCREEN_OPTION_FIT_RESOLUTION = 0x100;

// Fit modes: the selection fits the standard formats, the resolution fits
// the selection, neither.
constexpr int SCREEN_FIT_SELECTION = 0, SCREEN_FIT_RESOLUTION = 1, SCREEN_FIT_NONE = 2;

// Codes in wParam of the notification message besides the start and stop
// codes (lParam as each says).
enum ScreenCaptureCode : WPARAM {
    SCREEN_CODE_PARENT_RECT = 3,  // owner, RECT** : the owner answers with a rectangle made with new
    SCREEN_CODE_CAPTURE_RECT = 4, // owner, RECT*
    SCREEN_CODE_ASPECT = 5,       // owner, double*
    SCREEN_CODE_SELECTION = 6,    // owner, RECT** as code 3
    SCREEN_CODE_OWNER_START = 7,  // owner (posted): its selection is hidden while recording
    SCREEN_CODE_OWNER_START_SHOWN = 8,
    SCREEN_CODE_DIALOG_OPTIONS = 9,   // owner, the options
    SCREEN_CODE_OVERLAY_HANDLED = 10, // (the capture dialog asks its parent) bool*
    SCREEN_CODE_PLACE_DIALOG = 11,    // parent then owner, RECT* of the dialog's window
    SCREEN_CODE_SIGNAL = 12,          // owner
    SCREEN_CODE_OWNER_TRACKER = 13,   // owner, ISelectionFrame**
    SCREEN_CODE_CHECK_SELECTION = 14, // BYTE*: non-zero when the selection can be recorded
    SCREEN_CODE_LAYOUT_FILE = 15,     // owner, std::string* the owner may change
};

// The notification-area icon of a recording.
constexpr UINT kScreenCaptureTrayIconId = 34378;

class CScreenCaptureDlg : public CZQPako_BeautyDialog {
public:
    // -1 for a code or the options and an empty layout name take the
    // defaults (start 1, stop 0, options 0, "CScreenCapture.ini").
    CScreenCaptureDlg(CWnd* parent, HWND owner, UINT message, int startCode, int stopCode, int dialogOptions,
                      const char* layoutFile);
    ~CScreenCaptureDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;

    // ---- for the openers ----
    void SetScreenCaptureRect(const RECT* source, double aspect);
    void UpdateScreenCaptureSrcRect();
    RECT GetCaptureRect();
    RECT GetOutputRect();
    int GetFitMode();
    bool IsRecordMouse();
    bool IsKeepAspect();
    int GetOptionFlags();
    void ApplyOptionFlags(int flags);
    int GetDialogOptions() const { return m_dialogOptions; }
    void SetVideoSubtype(const GUID& subtype) { m_videoSubtype = subtype; }
    void SetTrackerRect(const RECT& rect);
    RECT GetRawCaptureRect() const { return m_captureRect; }
    RECT GetDialogRect();
    void MoveToRect(const RECT& rect);
    bool HasOwnTracker() const { return m_ownTracker; }
    CQuadrangleScreenTracker* Tracker() const { return m_tracker.get(); }
    void AddTrayIcon();
    void RemoveTrayIcon();
    void EndCapture();
    // After a start that failed: idle again with a new frame of its own over the source.
    void RestartCapture(const RECT& source, double aspect);
    void SignalOwner();
    HRESULT SetPhotoFileName(const char* name, int maxLength);
    HRESULT GetPhotoFileName(std::string* name);
    void SetCaption(const char* text);
    void SetOpenerContext(void* context) { m_openerContext = context; }
    void* GetOpenerContext() const { return m_openerContext; }

    // ---- buttons and option handlers ----
    void StartCapture();
    void StopCapture();
    void OnAutoAdapt();
    void OnKeepAspect();
    void OnShowDialog();
    void OnFitSelection();
    void OnFitResolution();
    bool CheckSelectionFits();
    bool CheckFileName();

    // ---- the fitting steps, on the capture rectangle ----
    void FitCaptureRectToAspect(double aspect);
    void CheckHeight(double aspect, const RECT& parent, RECT* r);
    void CheckWitdh(double aspect, const RECT& parent, RECT* r);
    static void CenterRectInParent(const RECT& parent, RECT* r);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void OnDestroy();
    LRESULT SendToOwner(WPARAM code, LPARAM lParam) const;
    void NotifyOwnerAndParent(int code) const;
    // A rectangle the owner made for the dialog (codes 3 and 6), taken and freed.
    std::optional<RECT> AskOwnerForRect(WPARAM code) const;
    ISelectionFrame* OwnerTracker() const;
    void ShowTrackerQuad(const RECT& rect);
    void EnableOptionControls(bool enable);
    void ReadFitMode();
    void WriteFitMode();
    void SetTrackersSnap(bool snap, bool keepAspect);
    bool IsMpeg2Video() const;
    void ClipToVirtualScreen(RECT* r) const;

    std::unique_ptr<CQuadrangleScreenTracker> m_tracker;
    bool m_hasQuad = false;
    RECT m_captureRect{};
    RECT m_sourceRect{};
    void* m_openerContext = nullptr;
    UINT m_message;
    int m_startCode;
    int m_stopCode;
    int m_dialogOptions;
    std::string m_layoutFile;
    HWND m_owner;
    int m_fitMode = SCREEN_FIT_RESOLUTION;
    GUID m_videoSubtype{};
    bool m_ownTracker = false;
    bool m_trayIcon = false;
    bool m_takesPictures = false;
};

class CLoggerRegistryItem;
// "Capture: CScreenCaptureDlg": the traces of screen recording.
CLoggerRegistryItem& ScreenCaptureLog();
// "top=%d bottom=%d left=%d right=%d width=%d height=%d"
std::string FormatRectText(const RECT& rect);
// Bit 28 (WS_VISIBLE) of the window's style; false for no window.
bool IsWindowVisibleStyle(HWND window);
// The system reports version 6.0.
bool IsWindows60Class();
