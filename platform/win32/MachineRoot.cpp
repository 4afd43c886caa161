#include "platform/win32/MachineRoot.h"

#include <cstdlib>

std::string MachineRootFolder()
{
    const char* root = std::getenv("TEV4_MACHINE_ROOT");
    return root && *root ? root : "/var/lib/tev4";
}
