// Changes one setting of the thumbnail cache for a test (the registry of
// the isolated user folders).
#pragma once

#include "import/FileRelatedCache.h"

#include <gtest/gtest.h>

namespace tev::test {

inline void SetThumbnailSetting(const char* name, DWORD value, DWORD type = REG_DWORD)
{
    HKEY key = OpenThumbnailCacheKey();
    ASSERT_NE(key, nullptr);
    RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

} // namespace tev::test
