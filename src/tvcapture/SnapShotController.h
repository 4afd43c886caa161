// The controller the capture dialog makes for grabbing still frames: the
// analog controller with presets of its own names.
#pragma once

#include "tvcapture/DirectShowController.h"

class CSnapShotController : public CDirectShowController {
public:
    using CDirectShowController::CDirectShowController;
};

// A new still-frame controller for the device with one reference for the
// caller, as CreateCaptureController gives one; null without a device.
CSnapShotController* CreateSnapShotController(IMoniker* moniker);
