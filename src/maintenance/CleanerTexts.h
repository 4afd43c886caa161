// Texts of the string table for the hard-disk cleaner: copied out of the
// shared buffer, and filled with one value in place of their first
// placeholder ("%s", "%ld"), so no outside text is ever used as a format.
#pragma once

#include "core/Messages.h"

#include <string>

inline std::string CleanerString(UINT id) { return LoadResString(id); }

inline std::string CleanerStringWith(UINT id, const std::string& value)
{
    std::string text = LoadResString(id);
    for (const char* placeholder : {"%s", "%ld", "%d"}) {
        const size_t at = text.find(placeholder);
        if (at != std::string::npos)
            return text.replace(at, std::char_traits<char>::length(placeholder), value);
    }
    return text;
}
