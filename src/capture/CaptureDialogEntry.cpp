#include "capture/CaptureDialogEntry.h"
#include "capture/CaptureDlg.h"

#include "audio/CaptureServices.h"
#include "core/MainFrameServices.h"
#include "core/UiSink.h"
#include "platform/mfc/Frame.h"
#include "tvcapture/DirectShowController.h"

#include <memory>

namespace {

constexpr unsigned kAnalogCaptureCommand = 33405, kScreenCaptureCommand = 35298;
constexpr int kAnalogCaptureMode = 5, kScreenCaptureMode = 50;

} // namespace

INT_PTR OpenCaptureDialog(ProjektInfo* project, int kind, int command, int modeFlags)
{
    auto dialog = std::make_unique<CCaptureDlg>(kind, GetMainFrameServices().GetMainFrame(), command, modeFlags);
    dialog->SetProject(project);
    return dialog->DoModal();
}

void InstallCaptureDialogServices()
{
    CaptureServices& services = GetCaptureServices();
    services.RunCaptureCommand = [](ProjektInfo* project, int, unsigned command, unsigned, int) {
        if (command == kAnalogCaptureCommand || command == kScreenCaptureCommand)
            OpenCaptureDialog(project, CAPTURE_KIND_VIDEO, int(command),
                              command == kAnalogCaptureCommand ? kAnalogCaptureMode : kScreenCaptureMode);
        else
            ShowNotAvailableYet();
    };
    services.FindCaptureController = [](HWND parent) -> void* {
        CCaptureDlg* dialog = CCaptureDlg::Current();
        if (!dialog || !dialog->Controller() || dialog->GetSafeHwnd() != parent)
            return nullptr;
        return static_cast<IZQCaptureController*>(dialog->Controller());
    };
    services.GetCaptureWriter = [] { return CCaptureDlg::GetCurrentCaptureWriter(); };
}

void RemoveCaptureDialogServices()
{
    CaptureServices& services = GetCaptureServices();
    services.RunCaptureCommand = nullptr;
    services.FindCaptureController = nullptr;
    services.GetCaptureWriter = nullptr;
}
