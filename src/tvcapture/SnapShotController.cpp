#include "tvcapture/SnapShotController.h"

CSnapShotController* CreateSnapShotController(IMoniker* moniker)
{
    if (!moniker)
        return nullptr;
    auto* controller = new CSnapShotController(nullptr, nullptr, nullptr);
    controller->AddRef();
    return controller;
}
