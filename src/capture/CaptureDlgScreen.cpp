// Screen recording in the capture dialog: record opens the screen capture
// dialog, where the user places the area; its start and stop come back as
// states of message 2080. The dialog hands the area and the size to record
// to the screen source and the writer, and hides the program's windows
// while the screen is recorded.
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"
#include "capture/ScreenCaptureDlg.h"

#include "ResourceIds.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "export/ExportInterfaces.h"
#include "monitor/VideoModeCreation.h"
#include "platform/dshow/ScreenCaptureSource.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Input.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "shell/RequesterQuestions.h"
#include "tvcapture/DirectShowController.h"

#include <cstring>

namespace {

constexpr UINT kScreenOverlayInUse = 7742, kScreenButtonIgnore = 1089, kScreenButtonRetry = 1581,
               kScreenButtonCancel = 1583, kScreenFormatRefused = 4402;
constexpr int kScreenAnswerIgnore = 1, kScreenAnswerRetry = 5;
constexpr int32_t kScreenOverlayMode = 4;
constexpr HRESULT kScreenStartCancelled = HRESULT(0x80071417);
// The config folder path the screen source is given, in characters.
constexpr size_t kScreenConfigPathChars = 256;
constexpr UINT kScreenSetSize = SETTING_FRAME_SIZE | SETTING_OP_SET, kScreenSetAspect = SETTING_ASPECT | SETTING_OP_SET;

// The writer's settings interface, or null (one reference).
IZQExportSettings* ScreenWriterSettings(CDirectShowController* controller)
{
    return controller ? QueryExportInterface<IZQExportSettings>(controller->Writer(), IID_IZQExportSettings) : nullptr;
}

// The writer told the size to record; true when it takes it.
bool SetScreenWriterSize(IZQExportSettings* settings, int width, int height)
{
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_Width = width;
    value.sv_Height = height;
    // Null settings count as a refusal, without any call.
    return settings && SUCCEEDED(settings->DoWithSettings(&value, kScreenSetSize));
}

// What EnumWindows carries to its callback: the owner to match and the list to fill, which belongs
// to the dialog and outlives the enumeration.
struct HiddenPopups {
    HWND owner;
    std::vector<HWND>* hidden;
};

BOOL CALLBACK HideScreenPopup(HWND window, LPARAM data)
{
    auto* popups = reinterpret_cast<HiddenPopups*>(data);
    // Only windows visible now are listed, so those already hidden stay hidden when
    // ShowProgramWindows goes through the list. This also keeps a repeated hide from listing a
    // window twice.
    if (GetWindow(window, GW_OWNER) == popups->owner && IsWindowVisible(window)) {
        ShowWindow(window, SW_HIDE);
        popups->hidden->push_back(window);
    }
    return TRUE;
}

} // namespace

// Hiding a window does not hide the pop-ups it owns, so these are found and hidden one by one
// before the main window. In the dialog-only mode the main window and its pop-ups are left alone.
void CCaptureDlg::HideProgramWindows()
{
    if (m_ModeFlags & CAPTURE_MODE_HIDE_DIALOG_ONLY) {
        ShowWindow(SW_HIDE);
        return;
    }
    CFrameWnd* main = GetMainFrameServices().GetMainFrame();
    if (!main || !main->GetSafeHwnd())
        return;
    HiddenPopups popups{main->GetSafeHwnd(), &m_HiddenPopups};
    EnumWindows(&HideScreenPopup, reinterpret_cast<LPARAM>(&popups));
    main->ShowWindow(SW_HIDE);
}

void CCaptureDlg::ShowProgramWindows()
{
    if (m_ModeFlags & CAPTURE_MODE_HIDE_DIALOG_ONLY) {
        ShowWindow(SW_SHOW);
        return;
    }
    // A pop-up may have been destroyed during the recording, hence the check of each handle.
    // SW_SHOWNA shows it without activating it, which leaves the foreground to the main window.
    for (HWND popup : m_HiddenPopups)
        if (::IsWindow(popup))
            ::ShowWindow(popup, SW_SHOWNA);
    // Emptied so that the next hiding starts a new list.
    m_HiddenPopups.clear();
    if (CFrameWnd* main = GetMainFrameServices().GetMainFrame(); main && main->GetSafeHwnd()) {
        main->ShowWindow(SW_SHOW);
        ::SetForegroundWindow(main->GetSafeHwnd());
    }
    // The pop-ups came back above this dialog, which stays over its owner.
    if (IsWindowVisible())
        ::SetWindowPos(GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// True means the screen recording may go on, not that an overlay is held: it is also the answer
// when none is needed, when the parent has taken care of it or when the user chooses to ignore the
// failure.
bool CCaptureDlg::TakeScreenOverlay()
{
    if (IsWindows60Class() || !(m_ModeFlags & CAPTURE_MODE_CHECK_OVERLAY))
        return true;
    bool handled = false;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CAPTURE_SET_STATE, SCREEN_CODE_OVERLAY_HANDLED, reinterpret_cast<LPARAM>(&handled));
    if (handled)
        return true;
    // Each failure asks again: retry repeats the attempt, ignore goes on without the overlay, and
    // any other answer gives up. A mode that was created is held until SetState 0 releases it.
    while (FAILED(CreateVideoModeForWindow(&m_ScreenVideoMode, GetSafeHwnd(), &m_CaptureSize, kScreenOverlayMode,
                                           nullptr, nullptr, 0))) {
        const int answer = AskThreeButtonsId(kScreenOverlayInUse, kScreenButtonIgnore, kScreenButtonRetry,
                                             kScreenButtonCancel, this);
        if (answer == kScreenAnswerIgnore)
            return true;
        if (answer != kScreenAnswerRetry)
            return false;
    }
    return true;
}

// Sets the scene for a screen recording without starting it. The dialog is created once and
// reused, while the format, area, options and stored positions are set on each opening. Its start
// and stop arrive in SetState.
void CCaptureDlg::OpenScreenCaptureDialog(RecordItem* item)
{
    m_ScreenAspect = 1.0;
    if (m_Controller) {
        m_Controller->GetCaptureSize(&m_CaptureSize);
        CapturePresetDescription preset{};
        preset.size = kPresetDescriptionSize;
        preset.index = -1;
        if (SUCCEEDED(m_Controller->GetPresetInfo(&preset)))
            m_ScreenAspect = preset.aspectRatio;
    }
    // Asked before anything is hidden, so giving up needs no windows brought back.
    if (!TakeScreenOverlay())
        return;
    HideProgramWindows();
    if (!m_ScreenCaptureDlg) {
        auto dialog = std::make_unique<CScreenCaptureDlg>(GetParent(), GetSafeHwnd(), WM_CAPTURE_SET_STATE, -1, -1,
                                                          SCREEN_CAPTURE_DIALOG_VISIBLE, "");
        if (!dialog->Create(IDD_SCREEN_CAPTURE_DIALOG, GetParent())) {
            // The windows are already hidden here and have to return; the unique_ptr deletes the
            // dialog that was not created.
            ShowProgramWindows();
            return;
        }
        ::SetWindowPos(dialog->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // From here on m_ScreenCaptureDlg owns the dialog, through a plain pointer.
        m_ScreenCaptureDlg = dialog.release();
        if (m_Controller) {
            m_Controller->AddRef();
            char folder[kScreenConfigPathChars] = {};
            // Copies at most 255 characters into a zeroed buffer of 256, so the text ends with a
            // null even when the path is cut.
            std::strncpy(folder, GetUserConfigFilePath("", 0).c_str(), sizeof folder - 1);
            m_Controller->SetStatus(folder, sizeof folder, SCREEN_CAPTURE_PARAM_CONFIG_FOLDER);
            m_Controller->Release();
        }
    }
    const CaptureSettings& stored = GetCaptureSettings();
    GUID subtype{};
    if (m_Controller)
        m_Controller->GetRecordFormatId(&subtype);
    m_ScreenCaptureDlg->SetVideoSubtype(subtype);
    m_ScreenCaptureDlg->SetScreenCaptureRect(&m_CaptureSize, m_ScreenAspect);
    // SetState 1 takes the item back from here when the user starts the capture.
    m_ScreenCaptureDlg->SetOpenerContext(item);
    m_ScreenCaptureDlg->ApplyOptionFlags(stored.screenCaptureFlags);
    // Dialog and tracker return to where SetState 0 stored them at the end of an earlier capture.
    m_ScreenCaptureDlg->MoveToRect(RECT{stored.dialogLeft, stored.dialogTop, stored.dialogRight, stored.dialogBottom});
    m_ScreenCaptureDlg->SetTrackerRect(
        RECT{stored.trackerLeft, stored.trackerTop, stored.trackerRight, stored.trackerBottom});
    m_ScreenCaptureDlg->ShowWindow(SW_SHOW);
    m_ScreenCaptureDlg->SignalOwner();
}

// Reads the dialog directly, so m_ScreenCaptureDlg must exist; both callers check that. The areas
// are those of the moment, and stopping tells the source whether the capture begins or ends.
ScreenCaptureArea CCaptureDlg::ScreenArea(bool stopping)
{
    ScreenCaptureArea area{};
    area.source = m_ScreenCaptureDlg->GetCaptureRect();
    area.destination = m_ScreenCaptureDlg->GetOutputRect();
    area.showSelection = IsDlgItemChecked(m_ScreenCaptureDlg, IDC_SCR_SHOW_FRAME) ? 1 : 0;
    area.windows60 = IsWindows60Class() ? 1 : 0;
    area.stopping = stopping ? 1 : 0;
    return area;
}

// Needs a controller, and holds an extra reference to it during the call. The trace text goes to
// the log alone.
void CCaptureDlg::HandScreenAreaToSource(const ScreenCaptureArea& area, const char* trace)
{
    m_Controller->AddRef();
    m_Controller->SetStatus(&area, sizeof area, SCREEN_CAPTURE_PARAM_AREA);
    m_Controller->Release();
    LogPrintf(ScreenCaptureLog().GetLevel(), "SetState %s: rctSrc %s rctDest %s", trace,
              FormatRectText(area.source).c_str(), FormatRectText(area.destination).c_str());
}

void CCaptureDlg::RestoreScreenWriterSize()
{
    if (IZQExportSettings* settings = ScreenWriterSettings(m_Controller)) {
        // The right and bottom edges serve as width and height, which presumes a rectangle
        // starting at 0, 0: {0, 0, 720, 576} gives 720 by 576.
        SetScreenWriterSize(settings, m_CaptureSize.right, m_CaptureSize.bottom);
        settings->Release();
    }
}

// Receives the message the screen capture dialog was created with. States 0 and 1 are its stop and
// start; the other codes are questions, some answered through the pointer in data.
LRESULT CCaptureDlg::SetState(WPARAM state, LPARAM data)
{
    switch (state) {
    case 0: // the screen capture has stopped
        if ((m_ModeFlags & CAPTURE_MODE_CHECK_OVERLAY) && m_ScreenVideoMode) {
            m_ScreenVideoMode->Release();
            m_ScreenVideoMode = nullptr;
        }
        // The windows come back before StopRecording, so its warnings and the restarted preview
        // appear over a visible program. The video box, cleared by state 1, is ticked again.
        if (m_ScreenCaptureDlg) {
            m_ScreenCaptureDlg->RemoveTrayIcon();
            m_ScreenCaptureDlg->ShowWindow(SW_HIDE);
            SetDlgItemChecked(this, IDC_CAP_VIDEO_ON, true);
            ShowProgramWindows();
        }
        StopRecording();
        m_TimeLimitOn = false;
        SetDlgItemChecked(this, IDC_CAP_TIME_LIMIT, false);
        if (m_Controller && m_ScreenCaptureDlg) {
            // The source learns of the end and the writer gets its former size back before
            // OnPresetChanged goes over the preset.
            HandScreenAreaToSource(ScreenArea(true), "OnCaptureStop");
            RestoreScreenWriterSize();
        }
        OnPresetChanged();
        // StopRecording returns early when no graph was running, for instance after a failed
        // start, and the item is then still held.
        if (m_CurrentRecordItem) {
            m_CurrentRecordItem->Release();
            m_CurrentRecordItem = nullptr;
        }
        // Kept for the next OpenScreenCaptureDialog, and only when the dialog has a tracker of its
        // own.
        if (m_ScreenCaptureDlg && m_ScreenCaptureDlg->HasOwnTracker()) {
            CaptureSettings& stored = GetCaptureSettings();
            stored.screenCaptureFlags = m_ScreenCaptureDlg->GetOptionFlags();
            const RECT dialog = m_ScreenCaptureDlg->GetDialogRect();
            stored.dialogLeft = dialog.left, stored.dialogTop = dialog.top;
            stored.dialogRight = dialog.right, stored.dialogBottom = dialog.bottom;
            const RECT tracker = m_ScreenCaptureDlg->GetRawCaptureRect();
            stored.trackerLeft = tracker.left, stored.trackerTop = tracker.top;
            stored.trackerRight = tracker.right, stored.trackerBottom = tracker.bottom;
        }
        return 0;
    case 1: // the user started the capture
        if (!m_ScreenCaptureDlg)
            return 0;
        // Does not alter this recording: StartRecording put the video box's state into the item
        // before the dialog opened.
        SetDlgItemChecked(this, IDC_CAP_VIDEO_ON, false);
        if (!(m_ScreenCaptureDlg->GetDialogOptions() & SCREEN_CAPTURE_DIALOG_VISIBLE))
            m_ScreenCaptureDlg->ShowWindow(SW_HIDE);
        m_ScreenCaptureDlg->AddTrayIcon();
        OnScreenCaptureStart(static_cast<RecordItem*>(m_ScreenCaptureDlg->GetOpenerContext()));
        return 0;
    case SCREEN_CODE_PLACE_DIALOG: {
        if (!::GetDesktopWindow())
            return E_FAIL;
        if (auto* rect = reinterpret_cast<RECT*>(data)) {
            // Moves the rectangle to the lower right corner, 20 pixels in, and keeps its size.
            // With a full-screen area of 1920 by 1017, a 300 by 200 dialog gets right 1900, bottom
            // 997, left 1600 and top 797.
            const int width = rect->right - rect->left, height = rect->bottom - rect->top;
            rect->right = GetSystemMetrics(SM_CXFULLSCREEN) - 20;
            rect->bottom = GetSystemMetrics(SM_CYFULLSCREEN) - 20;
            rect->left = rect->right - width;
            rect->top = rect->bottom - height;
        }
        return 0;
    }
    case SCREEN_CODE_CHECK_SELECTION: {
        auto* fits = reinterpret_cast<BYTE*>(data);
        if (!fits)
            return 0;
        *fits = 0;
        IZQExportSettings* settings = ScreenWriterSettings(m_Controller);
        // Nothing is left to release here, as ScreenWriterSettings gives null without a
        // controller.
        if (!m_Controller)
            return 0;
        // Stays true when the writer has no settings interface or there is no dialog to measure:
        // with nothing to ask, the area is accepted.
        bool accepted = true;
        if (settings && m_ScreenCaptureDlg) {
            const RECT output = m_ScreenCaptureDlg->GetOutputRect();
            accepted = SetScreenWriterSize(settings, output.right - output.left, output.bottom - output.top);
            LogPrintf(ScreenCaptureLog().GetLevel(), "check new preset: width %ld height %ld",
                      long(output.right - output.left), long(output.bottom - output.top));
        }
        // The writer's answer decides: this program's presets offer no
        // settings of their own, so each counts as fixed, which would
        // refuse every screen area.
        *fits = accepted ? 1 : 0;
        // The size was set only to hear the writer's answer, so the former one goes back.
        // OnScreenCaptureStart sets the size for the recording itself.
        if (settings) {
            SetScreenWriterSize(settings, m_CaptureSize.right, m_CaptureSize.bottom);
            settings->Release();
        }
        return 0;
    }
    case SCREEN_CODE_LAYOUT_FILE: // the window the dialog records for may name its own
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_CAPTURE_SET_STATE, state, data);
        return 0;
    default: return 0;
    }
}

// The writer gets its size and aspect first, then the source its area, and only then does the
// graph run, as both must be set before frames flow.
void CCaptureDlg::OnScreenCaptureStart(RecordItem* item)
{
    if (!m_ScreenCaptureDlg || !m_Controller || !item)
        return;
    // Held until the end of the method, across the whole start of the graph.
    m_Controller->AddRef();
    ScreenCaptureArea area = ScreenArea(false);
    const int fitMode = m_ScreenCaptureDlg->GetFitMode();
    const int width = area.destination.right - area.destination.left,
              height = area.destination.bottom - area.destination.top;
    if (IZQExportSettings* settings = ScreenWriterSettings(m_Controller)) {
        // In other fit modes the writer keeps the preset's size. m_CaptureSize is read before the
        // new size is set, because it is the size restored when the capture stops.
        if (fitMode == SCREEN_FIT_SELECTION || fitMode == SCREEN_FIT_RESOLUTION) {
            m_Controller->GetCaptureSize(&m_CaptureSize);
            SetScreenWriterSize(settings, width, height);
        }
        // The aspect ratio follows the chosen resolution unless it is to be kept: 1280 by 720
        // gives about 1.78. A height of 0 is left out to avoid the division.
        if (!m_ScreenCaptureDlg->IsKeepAspect() && fitMode == SCREEN_FIT_RESOLUTION && height != 0) {
            SettingValue aspect{};
            aspect.sv_Size = sizeof aspect;
            aspect.sv_AspectRatio = double(width) / height;
            settings->DoWithSettings(&aspect, kScreenSetAspect);
        }
        settings->Release();
    }
    HandScreenAreaToSource(area, "OnScreenCaptureStart");

    // A cancelled start is no error and brings up no message. On other failures RunRecordGraph has
    // already restarted the preview, and the dialog is offered again with the former size and
    // aspect.
    if (const HRESULT hr = RunRecordGraph(item); FAILED(hr) && hr != kScreenStartCancelled) {
        // The screen capture dialog back for another try.
        m_ScreenCaptureDlg->ShowWindow(SW_SHOW);
        m_ScreenCaptureDlg->RemoveTrayIcon();
        m_ScreenCaptureDlg->RestartCapture(m_CaptureSize, m_ScreenAspect);
        ShowMessage(LoadResString(kScreenFormatRefused));
    }
    if (m_CurrentRecordItem != item) {
        // The new reference is taken before the old item is released. StopRecording later attaches
        // the files to the current item, so it has to be this one.
        item->AddRef();
        if (m_CurrentRecordItem)
            m_CurrentRecordItem->Release();
        m_CurrentRecordItem = item;
    }
    m_Controller->Release();
}

// Shared by the time limit and the full drive; both callers check first that the dialog exists.
// True comes only from the call that ends the capture, so a caller can tell a new stop from one
// already under way.
bool CCaptureDlg::EndScreenRecordingByLimit()
{
    // The screen capture dialog stops first, so the stop comes back as state 0, once:
    // its record button is enabled again from the stop on.
    m_TimeLimitOn = false;
    if (::IsWindowEnabled(::GetDlgItem(m_ScreenCaptureDlg->GetSafeHwnd(), IDC_SCR_RECORD)))
        return false;
    m_ScreenCaptureDlg->EndCapture();
    return true;
}
