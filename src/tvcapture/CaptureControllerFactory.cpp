/*
 * Sorts a capture device into a controller class by a chain of tests on its moniker, then builds
 * that controller and hands it out with one reference. The first test that holds decides, so the
 * order of the tests is part of the result. Creation also stores the caller's flag in one atomic
 * shared by the whole program, so a later creation overwrites the value of an earlier one.
 */
#include "tvcapture/CaptureControllerFactory.h"

#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/HauppaugeWinPVR.h"
#include "tvcapture/KnownDevices.h"
#include "tvcapture/MPEG2HWEncoderController.h"

#include <atomic>

namespace {

std::atomic<int> g_captureRecorderFlag{0};

CDirectShowController* MakeCaptureControllerOf(CaptureControllerClass kind)
{
    switch (kind) {
    case CaptureControllerClass::PvrCard: return new CHauppaugeWinPVR(nullptr, nullptr, nullptr);
    case CaptureControllerClass::DirectShow: return new CDirectShowController(nullptr, nullptr, nullptr);
    case CaptureControllerClass::BdaCapture: return new CBDACaptureCtrl(nullptr, nullptr, nullptr);
    case CaptureControllerClass::HardwareMpegEncoder: return new CMPEG2HWEncoderController(nullptr, nullptr, nullptr);
    }
    return nullptr;
}

} // namespace

int CaptureRecorderFlag() { return g_captureRecorderFlag; }
void SetCaptureRecorderFlag(int flag) { g_captureRecorderFlag = flag; }

CaptureControllerClass ChooseCaptureControllerClass(IMoniker* moniker)
{
    if (!moniker)
        return CaptureControllerClass::DirectShow;
    if (IsPvrEncoderCard(moniker))
        return CaptureControllerClass::PvrCard;
    // A network tuner with an empty device instance is not settled here: it goes on to the USB and
    // encoder tests and may end as DirectShow.
    if ((IsBdaNetworkTuner(moniker) && !GetBdaTunerDeviceInstance(moniker).empty()) || IsUsbDvbTuner(moniker))
        return CaptureControllerClass::BdaCapture;
    if (IsHardwareMpegGrabster(moniker) || IsMpegEncoderNode(moniker))
        return CaptureControllerClass::HardwareMpegEncoder;
    return CaptureControllerClass::DirectShow;
}

IZQCaptureController* CreateCaptureController(IMoniker* moniker, int recorderFlag)
{
    CDirectShowController* controller = MakeCaptureControllerOf(ChooseCaptureControllerClass(moniker));
    if (!controller)
        controller = MakeCaptureControllerOf(CaptureControllerClass::DirectShow);
    SetCaptureRecorderFlag(recorderFlag);
    // A new controller starts without a counted reference, so this call makes the single one the
    // caller must release.
    controller->AddRef();
    return controller;
}
