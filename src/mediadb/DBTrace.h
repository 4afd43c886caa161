// The layer's own trace file. Nothing is written before the first login
// sets a level; a line is written when the level passes the line's test
// (above 1: failures, above 2: warnings, above 3: information). Each line
// is written whole under one lock, so lines of threads never interleave.
#pragma once

#include <string>

namespace zqdba {

// Sets the level and, on the first call, opens the file: a relative name
// lands in the user's state folder; the file is the user's alone (0600).
// A second call changes only the level and traces that the file exists.
void OpenDBTrace(int level, const char* path, bool append);
bool DBTraceAbove(int level);
// Writes the text and a line break when the level is above the given one.
void DBTrace(int above, const std::string& text);

} // namespace zqdba
