// The compiled-in string table, generated at build time from
// resources/strings/*.txt (cmake/StringTable.py): entries sorted by id.
#pragma once

#include "platform/win32/Types.h"

struct StringTableEntry {
    UINT id;
    UINT length; // bytes, without the terminator
    const char* text;
};

extern const StringTableEntry g_StringTable[];
extern const size_t g_StringTableCount;
