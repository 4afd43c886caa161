#include "capture/ScreenCaptureDlg.h"
#include "capture/BrowserCapture.h"
#include "capture/CaptureDlgControls.h"

#include "ResourceIds.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Edit.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/NotifyIcon.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/win32/OsVersion.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kScreenTitleString = 7981, kScreenTipString = 7580, kScreenNoFileName = 2488,
               kScreenUnsupportedFormat = 4402;
constexpr int kScreenTrayIconResource = 5119;
// The colour the frame and its handles are drawn in.
constexpr COLORREF kScreenFrameColor = 3376895;
constexpr const char* kScreenDefaultLayout = "CScreenCapture.ini";

void TraceFitStep(const char* step, double aspect, const RECT& parent, const RECT& r)
{
    LogPrintf(ScreenCaptureLog().GetLevel(), "%s: asr %f rcParent %s rcSrc %s", step, aspect,
              FormatRectText(parent).c_str(), FormatRectText(r).c_str());
}

constexpr int kScreenOptionControls[] = {IDC_SCR_RECORD_MOUSE,  IDC_SCR_SHOW_FRAME, IDC_SCR_KEEP_ASPECT,
                                         IDC_SCR_SHOW_DIALOG,   IDC_SCR_AUTO_ADAPT, IDC_SCR_FIT_SELECTION,
                                         IDC_SCR_FIT_RESOLUTION};

RECT InflatedScreenRect(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

TrackerQuad ScreenQuadOf(const RECT& r)
{
    const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    return QuadrangleFromPoints(corners);
}

} // namespace

CLoggerRegistryItem& ScreenCaptureLog()
{
    static CLoggerRegistryItem channel("Capture: CScreenCaptureDlg", 1);
    return channel;
}

std::string FormatRectText(const RECT& r)
{
    char text[160];
    std::snprintf(text, sizeof text, "top=%d bottom=%d left=%d right=%d width=%d height=%d", int(r.top), int(r.bottom),
                  int(r.left), int(r.right), int(r.right - r.left), int(r.bottom - r.top));
    return text;
}

bool IsWindows60Class()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionEx(&version) && version.dwMajorVersion == 6 && version.dwMinorVersion == 0;
}

bool IsWindowVisibleStyle(HWND window) { return window && (GetWindowLong(window, GWL_STYLE) & WS_VISIBLE) != 0; }

BEGIN_MESSAGE_MAP(CScreenCaptureDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_SCR_STOP, StopCapture)
    ON_BN_CLICKED(IDC_SCR_RECORD, StartCapture)
    ON_BN_CLICKED(IDC_SCR_AUTO_ADAPT, OnAutoAdapt)
    ON_BN_CLICKED(IDC_SCR_KEEP_ASPECT, OnKeepAspect)
    ON_BN_CLICKED(IDC_SCR_SHOW_DIALOG, OnShowDialog)
    ON_BN_CLICKED(IDC_SCR_FIT_SELECTION, OnFitSelection)
    ON_BN_CLICKED(IDC_SCR_FIT_RESOLUTION, OnFitResolution)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CScreenCaptureDlg::CScreenCaptureDlg(CWnd* parent, HWND owner, UINT message, int startCode, int stopCode,
                                     int dialogOptions, const char* layoutFile)
    : CZQPako_BeautyDialog(IDD_SCREEN_CAPTURE_DIALOG, parent), m_message(message),
      m_startCode(startCode == -1 ? 1 : startCode), m_stopCode(stopCode == -1 ? 0 : stopCode),
      m_dialogOptions(dialogOptions == -1 ? 0 : dialogOptions),
      m_layoutFile(layoutFile && *layoutFile ? layoutFile : kScreenDefaultLayout), m_owner(owner)
{
}

CScreenCaptureDlg::~CScreenCaptureDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    m_tracker.reset();
}

LRESULT CScreenCaptureDlg::SendToOwner(WPARAM code, LPARAM lParam) const
{
    return m_owner ? ::SendMessage(m_owner, m_message, code, lParam) : 0;
}

void CScreenCaptureDlg::NotifyOwnerAndParent(int code) const
{
    if (m_owner)
        ::PostMessage(m_owner, m_message, WPARAM(code), 0);
    if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd() != m_owner)
        parent->PostMessage(m_message, WPARAM(code), 0);
}

std::optional<RECT> CScreenCaptureDlg::AskOwnerForRect(WPARAM code) const
{
    RECT* given = nullptr;
    SendToOwner(code, reinterpret_cast<LPARAM>(&given));
    if (!given)
        return std::nullopt;
    const RECT rect = *given;
    delete given;
    return rect;
}

ISelectionFrame* CScreenCaptureDlg::OwnerTracker() const
{
    ISelectionFrame* tracker = nullptr;
    if (m_dialogOptions & SCREEN_CAPTURE_OWNER_SELECTION)
        SendToOwner(SCREEN_CODE_OWNER_TRACKER, reinterpret_cast<LPARAM>(&tracker));
    return tracker;
}

bool CScreenCaptureDlg::IsMpeg2Video() const { return m_videoSubtype == MEDIASUBTYPE_MPEG2_VIDEO; }

BOOL CScreenCaptureDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    SendToOwner(SCREEN_CODE_LAYOUT_FILE, reinterpret_cast<LPARAM>(&m_layoutFile));
    if (!LoadDialogLayout(m_layoutFile.c_str(), false) ||
        !SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return FALSE;
    SetCaption(LoadResString(kScreenTitleString));
    SetDlgItemChecked(this, IDC_SCR_SHOW_DIALOG, (m_dialogOptions & SCREEN_CAPTURE_DIALOG_VISIBLE) != 0);
    if (m_owner) {
        RECT window{};
        GetWindowRect(&window);
        if (CWnd* parent = GetParent())
            parent->SendMessage(m_message, SCREEN_CODE_PLACE_DIALOG, reinterpret_cast<LPARAM>(&window));
        SendToOwner(SCREEN_CODE_PLACE_DIALOG, reinterpret_cast<LPARAM>(&window));
        SetWindowPos(nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_fitMode = SCREEN_FIT_RESOLUTION;
    WriteFitMode();
    return TRUE;
}

void CScreenCaptureDlg::SetCaption(const char* text)
{
    SetWindowText(text);
    if (const int id = GetControlId("IDC_STATIC_TITLE_CAPTION"); id != -1)
        SetDlgItemText(id, text);
}

void CScreenCaptureDlg::FitCaptureRectToAspect(double aspect)
{
    RECT& r = m_captureRect;
    const int height = r.bottom - r.top;
    if (height == 0 || std::fabs(double(r.right - r.left) / height - aspect) <= 0.001)
        return;
    r.right = LONG(height * aspect);
    while ((r.right - r.left) % 4 != 0)
        --r.right;
    while ((r.bottom - r.top) % 4 != 0)
        --r.bottom;
}

void CScreenCaptureDlg::CheckHeight(double aspect, const RECT& parent, RECT* r)
{
    TraceFitStep("CheckHeight in", aspect, parent, *r);
    const int parentHeight = parent.bottom - parent.top;
    if (parentHeight < r->bottom - r->top) {
        r->top = 1;
        r->bottom = parentHeight - 2;
        r->right = LONG((parentHeight - 3) * aspect);
    } else {
        const int centre = (parent.bottom - r->bottom) / 2;
        r->top = centre;
        r->bottom += centre;
    }
    TraceFitStep("CheckHeight out", aspect, parent, *r);
}

void CScreenCaptureDlg::CheckWitdh(double aspect, const RECT& parent, RECT* r)
{
    TraceFitStep("CheckWitdh in", aspect, parent, *r);
    const int parentWidth = parent.right - parent.left;
    if (parentWidth < r->right - r->left) {
        r->left = 1;
        r->right = parentWidth - 2;
        const int height = aspect != 0 ? int((parentWidth - 3) / aspect) : int(r->bottom);
        r->top = (parent.bottom - height) / 2;
        r->bottom = height + r->top;
    } else {
        const int centre = (parent.right - r->right) / 2;
        r->left = centre;
        r->right += centre;
    }
    TraceFitStep("CheckWitdh out", aspect, parent, *r);
}

void CScreenCaptureDlg::CenterRectInParent(const RECT& parent, RECT* r)
{
    const int width = r->right - r->left, height = r->bottom - r->top;
    r->top = parent.top + (parent.bottom + r->top - parent.top - r->bottom) / 2;
    r->left = parent.left + (parent.right + r->left - parent.left - r->right) / 2;
    r->right = r->left + width;
    r->bottom = r->top + height;
}

void CScreenCaptureDlg::ShowTrackerQuad(const RECT& rect)
{
    m_tracker->SetQuadrangle(ScreenQuadOf(rect), true);
    m_hasQuad = true;
}

void CScreenCaptureDlg::SetScreenCaptureRect(const RECT* source, double aspect)
{
    if (!source)
        return;
    const int level = ScreenCaptureLog().GetLevel();
    m_sourceRect = m_captureRect = *source;
    LogPrintf(level, "SetScreenCaptureRect: rcSrc %s rcDest %s ", FormatRectText(m_sourceRect).c_str(),
              FormatRectText(m_captureRect).c_str());
    if (m_owner) {
        if (const std::optional<RECT> parent = AskOwnerForRect(SCREEN_CODE_PARENT_RECT)) {
            FitCaptureRectToAspect(aspect);
            CheckHeight(aspect, *parent, &m_captureRect);
            CheckWitdh(aspect, *parent, &m_captureRect);
            CenterRectInParent(*parent, &m_captureRect);
            SendToOwner(SCREEN_CODE_DIALOG_OPTIONS, m_dialogOptions);
            SendToOwner(SCREEN_CODE_CAPTURE_RECT, reinterpret_cast<LPARAM>(&m_captureRect));
            SendToOwner(SCREEN_CODE_ASPECT, reinterpret_cast<LPARAM>(&aspect));
        }
    }
    if (m_dialogOptions & SCREEN_CAPTURE_OWNER_SELECTION)
        return;
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    FitCaptureRectToAspect(aspect);
    CheckHeight(aspect, desktop, &m_captureRect);
    CheckWitdh(aspect, desktop, &m_captureRect);
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    if (vx < 0)
        m_captureRect.left -= vx, m_captureRect.right -= vx;
    if (vy < 0)
        m_captureRect.top -= vy, m_captureRect.bottom -= vy;

    if (!m_tracker) {
        m_tracker = std::make_unique<CQuadrangleScreenTracker>(::GetDesktopWindow(),
                                                               GetParent() ? GetParent()->GetSafeHwnd() : nullptr);
        m_ownTracker = true;
        m_tracker->SetReferencePoint(kScreenFrameColor, kScreenFrameColor);
        const LPCSTR cursors[] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                  IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
        for (int handle = 0; handle < TRACKER_HANDLE_COUNT; ++handle)
            m_tracker->SetHandleCursor(handle, LoadCursor(nullptr, cursors[handle]));
    } else {
        m_ownTracker = false;
    }
    m_captureRect = InflatedScreenRect(m_captureRect, kScreenTrackerMargin);
    m_tracker->KeepAspectRatio(true);
    ShowTrackerQuad(m_captureRect);
    m_tracker->SetVideoSubtype(m_videoSubtype);
    m_tracker->SetAspectRatio(aspect);
    LogPrintf(level, "SetScreenCaptureRect: rcTracker %s", FormatRectText(m_tracker->GetInvalidRect()).c_str());
}

void CScreenCaptureDlg::UpdateScreenCaptureSrcRect()
{
    if (m_dialogOptions & SCREEN_CAPTURE_OWNER_SELECTION) {
        if (const std::optional<RECT> selection = AskOwnerForRect(SCREEN_CODE_SELECTION))
            m_captureRect = *selection;
    } else if (m_tracker) {
        m_captureRect = InflatedScreenRect(m_tracker->GetInvalidRect(), -kScreenTrackerMargin);
    }
    LogPrintf(ScreenCaptureLog().GetLevel(), "UpdateScreenCaptureSrcRect: SrcRect %s",
              FormatRectText(m_captureRect).c_str());
}

RECT CScreenCaptureDlg::GetCaptureRect()
{
    while ((m_captureRect.right - m_captureRect.left) % 4 != 0)
        --m_captureRect.right;
    while ((m_captureRect.bottom - m_captureRect.top) % 4 != 0)
        --m_captureRect.bottom;
    return m_captureRect;
}

void CScreenCaptureDlg::ReadFitMode()
{
    m_fitMode = IsDlgItemChecked(this, IDC_SCR_FIT_SELECTION)    ? SCREEN_FIT_SELECTION
                : IsDlgItemChecked(this, IDC_SCR_FIT_RESOLUTION) ? SCREEN_FIT_RESOLUTION
                                                                 : SCREEN_FIT_NONE;
}

void CScreenCaptureDlg::WriteFitMode()
{
    SetDlgItemChecked(this, IDC_SCR_FIT_SELECTION, m_fitMode == SCREEN_FIT_SELECTION);
    SetDlgItemChecked(this, IDC_SCR_FIT_RESOLUTION, m_fitMode == SCREEN_FIT_RESOLUTION);
}

int CScreenCaptureDlg::GetFitMode()
{
    if (!IsDlgItemChecked(this, IDC_SCR_AUTO_ADAPT))
        return SCREEN_FIT_NONE;
    ReadFitMode();
    return m_fitMode;
}

RECT CScreenCaptureDlg::GetOutputRect()
{
    int width = m_sourceRect.right - m_sourceRect.left, height = m_sourceRect.bottom - m_sourceRect.top;
    switch (GetFitMode()) {
    case SCREEN_FIT_SELECTION: {
        double ratio = 4.0 / 3.0;
        if (m_dialogOptions & SCREEN_CAPTURE_OWNER_SELECTION) {
            if (ISelectionFrame* owners = OwnerTracker())
                ratio = owners->AspectRatio();
        } else if (m_tracker) {
            ratio = m_tracker->AspectRatio();
        }
        height = m_captureRect.bottom - m_captureRect.top;
        width = int(std::lround(height * ratio));
        if (IsMpeg2Video())
            width = height < 576 ? 352 : 720;
        break;
    }
    case SCREEN_FIT_RESOLUTION: {
        const RECT fitted = GetCaptureRect();
        width = fitted.right - fitted.left;
        height = fitted.bottom - fitted.top;
        break;
    }
    default: break;
    }
    m_sourceRect.right = m_sourceRect.left + width;
    m_sourceRect.bottom = m_sourceRect.top + height;
    return RECT{m_sourceRect.left, m_sourceRect.top, width, height};
}

bool CScreenCaptureDlg::CheckSelectionFits()
{
    CWnd* adapt = GetDlgItem(IDC_SCR_AUTO_ADAPT);
    if (!adapt || !IsWindowVisibleStyle(adapt->GetSafeHwnd()) || !IsDlgItemChecked(this, IDC_SCR_AUTO_ADAPT))
        return true;
    if (GetFitMode() == SCREEN_FIT_RESOLUTION && IsMpeg2Video())
        return false;
    // The capture dialog, which records, answers; it is the owner when
    // there is one, the parent otherwise.
    const HWND asked = m_owner ? m_owner : GetParent() ? GetParent()->GetSafeHwnd() : nullptr;
    if (!asked)
        return true;
    UpdateScreenCaptureSrcRect();
    BYTE fits = 0;
    ::SendMessage(asked, m_message, SCREEN_CODE_CHECK_SELECTION, reinterpret_cast<LPARAM>(&fits));
    return fits != 0;
}

bool CScreenCaptureDlg::CheckFileName()
{
    CWnd* name = GetDlgItem(IDC_SCR_PHOTO_NAME);
    if (!name || !IsWindowVisibleStyle(name->GetSafeHwnd()))
        return true;
    CString text;
    name->GetWindowText(text);
    if (text.IsEmpty()) {
        ShowMessage(LoadResString(kScreenNoFileName));
        return false;
    }
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", text.GetString());
    SetExtensionJpg(path, true);
    name->SetWindowText(path);
    return true;
}

void CScreenCaptureDlg::EnableOptionControls(bool enable)
{
    for (int id : kScreenOptionControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void CScreenCaptureDlg::ClipToVirtualScreen(RECT* r) const
{
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN), cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // A side a little beyond the screen moves the area back in; one far
    // beyond is cut.
    auto clip = [](LONG& low, LONG& high, int size, int origin) {
        if (low < 0) {
            const LONG over = low;
            low = 0;
            if (over >= -9)
                high -= over;
        }
        if (high > size) {
            const LONG over = high - size;
            high = size;
            if (over < 10)
                low = std::max<LONG>(low - over, origin);
        }
    };
    clip(r->top, r->bottom, cy, vy);
    clip(r->left, r->right, cx, vx);
    if (vx < 0)
        r->left += vx, r->right += vx;
    if (vy < 0)
        r->top += vy, r->bottom += vy;
}

void CScreenCaptureDlg::StartCapture()
{
    if (!CheckFileName())
        return;
    if (!CheckSelectionFits()) {
        ShowMessage(LoadResString(kScreenUnsupportedFormat));
        return;
    }
    EnableOptionControls(false);
    UpdateScreenCaptureSrcRect();
    CWnd* record = GetDlgItem(IDC_SCR_RECORD);
    int code = m_stopCode;
    if (m_dialogOptions & SCREEN_CAPTURE_OWNER_SELECTION) {
        CWnd* frame = GetDlgItem(IDC_SCR_SHOW_FRAME);
        const bool frameShown = !frame || !IsWindowVisibleStyle(frame->GetSafeHwnd()) ||
                                IsDlgItemChecked(this, IDC_SCR_SHOW_FRAME);
        if (m_owner)
            ::PostMessage(m_owner, m_message, frameShown ? SCREEN_CODE_OWNER_START_SHOWN : SCREEN_CODE_OWNER_START, 0);
        code = m_startCode;
    } else if (m_tracker && m_ownTracker) {
        ClipToVirtualScreen(&m_captureRect);
        m_hasQuad = false;
        if (IsDlgItemChecked(this, IDC_SCR_SHOW_FRAME)) {
            RECT onScreen = m_captureRect;
            const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
            if (vx < 0)
                onScreen.left -= vx, onScreen.right -= vx;
            if (vy < 0)
                onScreen.top -= vy, onScreen.bottom -= vy;
            ShowTrackerQuad(InflatedScreenRect(onScreen, kScreenTrackerMargin));
            m_tracker->SetRecordingDisplay();
        } else {
            m_tracker.reset();
        }
        code = m_startCode;
    }
    if (record)
        record->EnableWindow(FALSE);
    NotifyOwnerAndParent(code);
    // A picture is taken at once: the dialog is ready for the next.
    if (m_takesPictures) {
        EnableOptionControls(true);
        if (record)
            record->EnableWindow(TRUE);
    }
}

void CScreenCaptureDlg::StopCapture()
{
    UpdateScreenCaptureSrcRect();
    if (!(m_dialogOptions & SCREEN_CAPTURE_OWNER_SELECTION)) {
        m_hasQuad = false;
        m_tracker.reset();
    }
    NotifyOwnerAndParent(m_stopCode);
    EnableOptionControls(true);
    if (CWnd* record = GetDlgItem(IDC_SCR_RECORD))
        record->EnableWindow(TRUE);
}

void CScreenCaptureDlg::EndCapture()
{
    if (CWnd* record = GetDlgItem(IDC_SCR_RECORD))
        record->EnableWindow(TRUE);
    RemoveTrayIcon();
    StopCapture();
}

void CScreenCaptureDlg::RestartCapture(const RECT& source, double aspect)
{
    m_tracker.reset();
    m_hasQuad = false;
    EnableOptionControls(true);
    EnableDlgItems(this, {IDC_SCR_RECORD}, true);
    SetScreenCaptureRect(&source, aspect);
}

void CScreenCaptureDlg::SignalOwner() { SendToOwner(SCREEN_CODE_SIGNAL, 0); }

void CScreenCaptureDlg::SetTrackersSnap(bool snap, bool keepAspect)
{
    for (ISelectionFrame* tracker : {OwnerTracker(), static_cast<ISelectionFrame*>(m_tracker.get())})
        if (tracker) {
            tracker->SnapToStandardSizes(snap);
            tracker->KeepAspectRatio(keepAspect);
        }
}

void CScreenCaptureDlg::OnAutoAdapt()
{
    CWnd* fitSelection = GetDlgItem(IDC_SCR_FIT_SELECTION);
    const bool selectionVisible = fitSelection && IsWindowVisibleStyle(fitSelection->GetSafeHwnd());
    if (IsDlgItemChecked(this, IDC_SCR_AUTO_ADAPT)) {
        ReadFitMode();
        if (m_fitMode == SCREEN_FIT_SELECTION) {
            SetTrackersSnap(true, true);
            SetDlgItemChecked(this, IDC_SCR_KEEP_ASPECT, true);
            EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, false);
        } else if (m_fitMode == SCREEN_FIT_RESOLUTION) {
            EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, true);
        }
        EnableDlgItems(this, {IDC_SCR_FIT_SELECTION}, selectionVisible);
        EnableDlgItems(this, {IDC_SCR_FIT_RESOLUTION}, selectionVisible && !IsMpeg2Video());
    } else {
        SetTrackersSnap(false, IsKeepAspect());
        EnableDlgItems(this, {IDC_SCR_FIT_SELECTION, IDC_SCR_FIT_RESOLUTION}, false);
        EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, true);
    }
}

void CScreenCaptureDlg::OnKeepAspect()
{
    const bool keep = IsKeepAspect();
    for (ISelectionFrame* tracker : {OwnerTracker(), static_cast<ISelectionFrame*>(m_tracker.get())})
        if (tracker)
            tracker->KeepAspectRatio(keep);
}

void CScreenCaptureDlg::OnShowDialog()
{
    if (IsDlgItemChecked(this, IDC_SCR_SHOW_DIALOG))
        m_dialogOptions |= SCREEN_CAPTURE_DIALOG_VISIBLE;
    else
        m_dialogOptions &= ~SCREEN_CAPTURE_DIALOG_VISIBLE;
}

void CScreenCaptureDlg::OnFitSelection()
{
    SetTrackersSnap(true, true);
    SetDlgItemChecked(this, IDC_SCR_KEEP_ASPECT, true);
    EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, false);
}

void CScreenCaptureDlg::OnFitResolution()
{
    SetTrackersSnap(false, IsKeepAspect());
    EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, true);
}

void CScreenCaptureDlg::ApplyOptionFlags(int flags)
{
    auto visible = [this](int id) {
        CWnd* control = GetDlgItem(id);
        return control && IsWindowVisibleStyle(control->GetSafeHwnd());
    };
    auto noFitForMpeg2 = [this] {
        m_fitMode = SCREEN_FIT_NONE;
        EnableDlgItems(this, {IDC_SCR_FIT_SELECTION, IDC_SCR_FIT_RESOLUTION, IDC_SCR_AUTO_ADAPT}, false);
        SetDlgItemChecked(this, IDC_SCR_AUTO_ADAPT, false);
    };
    if (flags != 0 && m_ownTracker) {
        SetDlgItemChecked(this, IDC_SCR_SHOW_FRAME, flags & SCREEN_OPTION_SHOW_FRAME);
        SetDlgItemChecked(this, IDC_SCR_RECORD_MOUSE, flags & SCREEN_OPTION_RECORD_MOUSE);
        SetDlgItemChecked(this, IDC_SCR_SHOW_DIALOG, flags & SCREEN_OPTION_SHOW_DIALOG);
        if ((flags & SCREEN_OPTION_KEEP_ASPECT) && m_tracker)
            m_tracker->KeepAspectRatio(true);
        SetDlgItemChecked(this, IDC_SCR_KEEP_ASPECT, flags & SCREEN_OPTION_KEEP_ASPECT);
        EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, true);
        SetDlgItemChecked(this, IDC_SCR_AUTO_ADAPT, flags & SCREEN_OPTION_AUTO_ADAPT);
        m_fitMode = (flags & SCREEN_OPTION_FIT_SELECTION)    ? SCREEN_FIT_SELECTION
                    : (flags & SCREEN_OPTION_FIT_RESOLUTION) ? SCREEN_FIT_RESOLUTION
                                                             : SCREEN_FIT_NONE;
        if (IsMpeg2Video())
            noFitForMpeg2();
    } else {
        for (int id : {IDC_SCR_SHOW_FRAME, IDC_SCR_RECORD_MOUSE})
            if (visible(id))
                SetDlgItemChecked(this, id, true);
        if (m_tracker)
            m_tracker->KeepAspectRatio(true);
        if (visible(IDC_SCR_AUTO_ADAPT))
            SetDlgItemChecked(this, IDC_SCR_KEEP_ASPECT, true);
        EnableDlgItems(this, {IDC_SCR_KEEP_ASPECT}, true);
        if (visible(IDC_SCR_AUTO_ADAPT)) {
            SetDlgItemChecked(this, IDC_SCR_AUTO_ADAPT, true);
            EnableDlgItems(this, {IDC_SCR_AUTO_ADAPT}, true);
            if (visible(IDC_SCR_FIT_SELECTION) && visible(IDC_SCR_FIT_RESOLUTION)) {
                EnableDlgItems(this, {IDC_SCR_FIT_SELECTION, IDC_SCR_FIT_RESOLUTION}, true);
                if (IsMpeg2Video()) {
                    noFitForMpeg2();
                } else {
                    m_fitMode = SCREEN_FIT_RESOLUTION;
                }
            } else {
                m_fitMode = SCREEN_FIT_NONE;
                EnableDlgItems(this, {IDC_SCR_FIT_SELECTION, IDC_SCR_FIT_RESOLUTION}, false);
            }
        } else {
            m_fitMode = SCREEN_FIT_NONE;
            EnableDlgItems(this, {IDC_SCR_FIT_SELECTION, IDC_SCR_FIT_RESOLUTION}, false);
            SetDlgItemChecked(this, IDC_SCR_AUTO_ADAPT, false);
        }
    }
    EnableDlgItems(this, {IDC_SCR_RECORD}, true);
    WriteFitMode();
    OnAutoAdapt();
}

bool CScreenCaptureDlg::IsRecordMouse()
{
    CWnd* frame = GetDlgItem(IDC_SCR_SHOW_FRAME);
    return frame && IsWindowVisibleStyle(frame->GetSafeHwnd()) && IsDlgItemChecked(this, IDC_SCR_RECORD_MOUSE);
}

bool CScreenCaptureDlg::IsKeepAspect() { return IsDlgItemChecked(this, IDC_SCR_KEEP_ASPECT); }

int CScreenCaptureDlg::GetOptionFlags()
{
    int flags = 0;
    const struct {
        int id, bit;
    } bits[] = {
        {IDC_SCR_RECORD_MOUSE, SCREEN_OPTION_RECORD_MOUSE},    {IDC_SCR_SHOW_FRAME, SCREEN_OPTION_SHOW_FRAME},
        {IDC_SCR_SHOW_DIALOG, SCREEN_OPTION_SHOW_DIALOG},      {IDC_SCR_KEEP_ASPECT, SCREEN_OPTION_KEEP_ASPECT},
        {IDC_SCR_AUTO_ADAPT, SCREEN_OPTION_AUTO_ADAPT},        {IDC_SCR_FIT_SELECTION, SCREEN_OPTION_FIT_SELECTION},
        {IDC_SCR_FIT_RESOLUTION, SCREEN_OPTION_FIT_RESOLUTION}};
    for (const auto& entry : bits)
        if (IsDlgItemChecked(this, entry.id))
            flags |= entry.bit;
    return flags;
}

void CScreenCaptureDlg::SetTrackerRect(const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top || !m_tracker)
        return;
    ShowTrackerQuad(InflatedScreenRect(rect, kScreenTrackerMargin));
    UpdateScreenCaptureSrcRect();
}

RECT CScreenCaptureDlg::GetDialogRect()
{
    RECT window{};
    GetWindowRect(&window);
    return window;
}

void CScreenCaptureDlg::MoveToRect(const RECT& rect)
{
    if (rect.right > rect.left && rect.bottom > rect.top && m_tracker)
        MoveWindow(&rect, TRUE);
}

void CScreenCaptureDlg::AddTrayIcon()
{
    NOTIFYICONDATA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = GetSafeHwnd();
    icon.uID = kScreenCaptureTrayIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = m_message;
    icon.hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(kScreenTrayIconResource));
    std::snprintf(icon.szTip, sizeof icon.szTip, "%s", LoadResString(kScreenTipString));
    m_trayIcon = Shell_NotifyIcon(NIM_ADD, &icon) != FALSE;
}

void CScreenCaptureDlg::RemoveTrayIcon()
{
    NOTIFYICONDATA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = GetSafeHwnd();
    icon.uID = kScreenCaptureTrayIconId;
    Shell_NotifyIcon(NIM_DELETE, &icon);
    m_trayIcon = false;
}

// A dialog given a file name takes pictures: it shows the name and leaves
// out the options that only a recording has.
HRESULT CScreenCaptureDlg::SetPhotoFileName(const char* name, int maxLength)
{
    CWnd* edit = GetDlgItem(IDC_SCR_PHOTO_NAME);
    if (!edit || !name)
        return E_FAIL;
    edit->SendMessage(EM_LIMITTEXT, WPARAM(maxLength), 0);
    edit->SetWindowText(name);
    edit->ShowWindow(SW_SHOW);
    for (int id : {IDC_SCR_RECORD_MOUSE, IDC_SCR_SHOW_FRAME, IDC_SCR_AUTO_ADAPT, IDC_SCR_FIT_SELECTION,
                   IDC_SCR_FIT_RESOLUTION, IDC_SCR_STOP})
        if (CWnd* option = GetDlgItem(id))
            option->ShowWindow(SW_HIDE);
    m_takesPictures = true;
    return S_OK;
}

HRESULT CScreenCaptureDlg::GetPhotoFileName(std::string* name)
{
    CWnd* edit = GetDlgItem(IDC_SCR_PHOTO_NAME);
    if (!edit || !name)
        return E_FAIL;
    CString text;
    edit->GetWindowText(text);
    *name = text.GetString();
    return S_OK;
}

void CScreenCaptureDlg::OnOK()
{
    CWnd* record = GetDlgItem(IDC_SCR_RECORD);
    if (record && record->IsWindowEnabled())
        StartCapture();
}

void CScreenCaptureDlg::OnCancel() { StopCapture(); }

BOOL CScreenCaptureDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_MOUSEMOVE && GetSafeHwnd() &&
        (msg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), msg->hwnd)))
        ::SetActiveWindow(GetSafeHwnd());
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CScreenCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A click on the notification-area icon.
    if (message == m_message && lParam == WM_LBUTTONUP) {
        StopCapture();
        return 0;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void CScreenCaptureDlg::OnDestroy()
{
    if (m_trayIcon)
        RemoveTrayIcon();
    CZQPako_BeautyDialog::OnDestroy();
}

void CScreenCaptureDlg::PostNcDestroy()
{
    CZQPako_BeautyDialog::PostNcDestroy();
    // The entry points' dialog goes with its window, once; other openers delete theirs.
    if (ForgetBrowserScreenCapture(this))
        delete this;
}
