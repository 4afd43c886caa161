#include "platform/win32/VersionInfo.h"

#include <cstdio>

int main()
{
    const VersionBlock& v = GetProgramVersionBlock();
    std::printf("%s %s\n", v.productName, v.productVersion);
    return 0;
}
