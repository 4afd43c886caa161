// The component's library: the one entry the program looks up.
#include "explorer/album/BrowserInterfaces.h"
#include "explorer/album/KebInterfaces.h"
#include "platform/com/ClassRegistry.h"

extern "C" __attribute__((visibility("default"))) zqkeb::IZqKEB* CreateKEBInstance()
{
    return zqkeb::CreateKebComponent();
}

// The program's classes the component makes: its web browser control.
extern "C" __attribute__((visibility("default"))) void RegisterHostClass(const CLSID* clsid,
                                                                         HRESULT (*maker)(REFIID, void**))
{
    if (clsid)
        CoRegisterInProcessClass(*clsid, maker);
}
