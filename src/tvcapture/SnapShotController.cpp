#include "tvcapture/SnapShotController.h"

CSnapShotController* CreateSnapShotController(IMoniker* moniker)
{
    return moniker ? new CSnapShotController(nullptr, nullptr, nullptr) : nullptr;
}
