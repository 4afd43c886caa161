/*
 * Makes the capture controller for still pictures, which differs from its base in the names its
 * analog presets carry.
 */
#include "tvcapture/SnapShotController.h"

#include "tvcapture/CapturePresets.h"

CSnapShotController* CreateSnapShotController(IMoniker* moniker)
{
    if (!moniker)
        return nullptr;
    auto* controller = new CSnapShotController(nullptr, nullptr, nullptr);
    // This reference belongs to the caller, who gives it back with Release.
    controller->AddRef();
    return controller;
}

int CSnapShotController::AddAnalogPresets(int32_t w, int32_t h, uint32_t numerator, uint32_t denominator)
{
    static constexpr UINT names[12] = {8218, 8219, 8220, 8221, 8222, 8223, 8224, 8225, 8226, 8227, 8228, 8229};
    return AddZqvLadder(this, w, h, numerator, denominator, names);
}
