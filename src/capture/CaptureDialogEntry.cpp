/*
 * Hands the program's shared tables the functions that open and query the capture dialogs.
 * Installing registers one maker for two dialog kinds, fills three entries of the CaptureServices
 * object and runs the installers of the other recording dialogs; removal puts null in the entries
 * and calls the removers. The entries look the open dialog up at each call, so they hold no
 * pointer to it.
 */
#include "capture/CaptureDialogEntry.h"
#include "capture/CaptureAudioDlg.h"
#include "capture/BrowserCapture.h"
#include "capture/CaptureDlg.h"
#include "capture/CaptureRun.h"
#include "capture/DVRecord.h"
#include "capture/DVTransmitDlg.h"

#include "audio/CaptureServices.h"
#include "core/MainFrameServices.h"
#include "platform/mfc/Frame.h"
#include "tvcapture/DirectShowController.h"

#include <memory>

namespace {

std::unique_ptr<CCaptureDlgBase> MakeVideoCaptureDialog(UINT id, IUnknown*, const CaptureDialogParameters& parameters,
                                                        int mode)
{
    return std::make_unique<CCaptureDlg>(int(id), GetMainFrameServices().GetMainFrame(), parameters.command, mode);
}

} // namespace

void InstallCaptureDialogServices()
{
    SetCaptureDialogMaker(CAPTURE_KIND_VIDEO, MakeVideoCaptureDialog);
    SetCaptureDialogMaker(CAPTURE_KIND_SINGLE_FRAME, MakeVideoCaptureDialog);
    InstallDvRecordDialog();
    CaptureServices& services = GetCaptureServices();
    services.RunCaptureCommand = [](ProjektInfo* project, int, unsigned command, unsigned argument, int) {
        StartCapture(project, command, argument);
    };
    services.FindCaptureController = [](HWND parent) -> void* {
        CCaptureDlg* dialog = CCaptureDlg::Current();
        // The parent window must be the capture dialog itself; another window gets null even while
        // a dialog is open.
        if (!dialog || !dialog->Controller() || dialog->GetSafeHwnd() != parent)
            return nullptr;
        // The cast fixes which interface the void pointer stands for; the receiver must cast back
        // to this same type.
        return static_cast<IZQCaptureController*>(dialog->Controller());
    };
    services.GetCaptureWriter = [] { return CCaptureDlg::GetCurrentCaptureWriter(); };
    InstallBrowserCaptureServices();
    InstallAudioRecordDialog();
    InstallDvTransmitDialogs();
}

void RemoveCaptureDialogServices()
{
    SetCaptureDialogMaker(CAPTURE_KIND_VIDEO, nullptr);
    SetCaptureDialogMaker(CAPTURE_KIND_SINGLE_FRAME, nullptr);
    SetCaptureDialogMaker(IDD_CAPTURE_DV, nullptr);
    CaptureServices& services = GetCaptureServices();
    services.RunCaptureCommand = nullptr;
    services.FindCaptureController = nullptr;
    services.GetCaptureWriter = nullptr;
    RemoveBrowserCaptureServices();
    RemoveAudioRecordDialog();
    RemoveDvTransmitDialogs();
}
