#include "core/StringTable.h"

#include "core/StringTableData.h"

#include <algorithm>
#include <cstring>

const char* FindStringTableText(UINT id)
{
    const StringTableEntry* end = g_StringTable + g_StringTableCount;
    const StringTableEntry* it = std::lower_bound(g_StringTable, end, id,
                                                  [](const StringTableEntry& e, UINT key) { return e.id < key; });
    return it != end && it->id == id ? it->text : nullptr;
}

std::string StringTableText(UINT id)
{
    const char* text = FindStringTableText(id);
    return text ? text : "";
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax <= 0)
        return 0;
    const char* text = FindStringTableText(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(bufferMax - 1)) {
        n = static_cast<size_t>(bufferMax - 1);
        // Never leave half a UTF-8 sequence at the end.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
