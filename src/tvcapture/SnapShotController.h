// The controller the capture dialog makes for grabbing still frames: the
// analog controller with presets of its own names.
#pragma once

#include "tvcapture/DirectShowController.h"

class CSnapShotController : public CDirectShowController {
public:
    using CDirectShowController::CDirectShowController;
    // The base's ladder under the names of still pictures.
    int AddAnalogPresets(int32_t width, int32_t height, uint32_t numerator, uint32_t denominator) override;
};

// A new still-frame controller for the device with one reference for the
// caller, as CreateCaptureController gives one; null without a device.
CSnapShotController* CreateSnapShotController(IMoniker* moniker);
