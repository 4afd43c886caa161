// Texts of the string table for the hard-disk cleaner: copied out of the
// shared buffer, and filled with one value in place of their first
// placeholder ("%s", "%ld"), so no outside text is ever used as a format.
#pragma once

#include "core/Messages.h"

#include <string>

// "Selezionare come file da eliminare", the title of the file requesters.
constexpr UINT IDS_HDC_CHOOSE_FILES = 5314;
// "Tutti i file (*.*)|*.*||"
constexpr UINT IDS_ALL_FILES_FILTER = 1540;
// The file requester's flags: several files, files that exist.
constexpr DWORD kOpenManyFlags = 0x40001000;

inline std::string CleanerString(UINT id) { return LoadResString(id); }

inline std::string CleanerStringWith(UINT id, const std::string& value)
{
    std::string text = LoadResString(id);
    size_t first = std::string::npos, length = 0;
    for (const char* placeholder : {"%s", "%ld", "%d"}) {
        const size_t at = text.find(placeholder);
        if (at < first) {
            first = at;
            length = std::char_traits<char>::length(placeholder);
        }
    }
    return first == std::string::npos ? text : text.replace(first, length, value);
}
