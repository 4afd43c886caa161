// Texts of the string table with a visible placeholder, and turning a
// user-given text into a name the file system accepts.
#pragma once

#include "platform/win32/Types.h"

#include <string>

// The text of the id, or "RC String <id> not found." when the table has
// none.
std::string LoadStringChecked(UINT id);

enum class FileNameFilterMode {
    // A whole path: backslashes stay separators and a drive colon in second
    // place is kept.
    Path,
    // One name taken from outside (a disc, an album, a title) that becomes
    // a single component of a path: no separator and no ".." survives.
    SingleName,
};

// Drops control characters, '?', '~' and DEL; replaces '"' by '\'', '*' and
// '/' by '-', ':' by ';', '<' '>' by '(' ')', '|' by '!'. The text shrinks
// in place and its freed tail is zeroed. In Path mode a colon in second
// place is put back afterwards. In SingleName mode the backslash becomes
// '-' as well, runs of dots shrink to one dot and a name of a single dot
// becomes '_'. Returns 0; nothing for a null text.
int FilterFileNameChars(char* text, FileNameFilterMode mode = FileNameFilterMode::Path);
// A name from outside as one component of a path (SingleName filtering);
// an empty name or a dot or two become "_".
std::string SafeNameComponent(const std::string& name);
