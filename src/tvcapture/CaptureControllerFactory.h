// The choice of the controller class for a capture device, from the
// device's identity, and the program-wide flag that tells whether the TV
// recorder (1) or the capture dialog (0) made the last controller.
#pragma once

#include "tvcapture/CaptureControllerInterface.h"

class IMoniker;

enum class CaptureControllerClass { DirectShow, PvrCard, BdaCapture, HardwareMpegEncoder };

CaptureControllerClass ChooseCaptureControllerClass(IMoniker* moniker);
// A new controller for the device (its main interface, one reference): the
// chosen class, or the analog controller when that class cannot be made.
IZQCaptureController* CreateCaptureController(IMoniker* moniker, int recorderFlag);

int CaptureRecorderFlag();
void SetCaptureRecorderFlag(int flag);
