// The title editor's length field: a length in samples shown as minutes,
// seconds and frames of the project. What was typed is read back at the
// project's frame rate; an untouched field gives back the exact length it
// was given.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

// "mm:ss:ff" of a length (frames rounded down).
std::string FormatTitleLength(ProjektInfo* project, int32_t length);
// A typed "m:s:f", "s:f" or "f" in samples; 0 for a text that is no time.
int32_t ParseTitleLength(ProjektInfo* project, const std::string& text);
