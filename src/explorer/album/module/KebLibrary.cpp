// The component's library: the one entry the program looks up.
#include "explorer/album/KebInterfaces.h"

extern "C" __attribute__((visibility("default"))) zqkeb::IZqKEB* CreateKEBInstance()
{
    return zqkeb::CreateKebComponent();
}
