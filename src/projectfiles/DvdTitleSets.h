// The file names of a DVD's title sets (VIDEO_TS): VTS_nn_0.IFO is the
// information file of title set nn, VTS_nn_1.VOB ... VTS_nn_9.VOB its video
// parts.
#pragma once

#include "platform/win32/Errors.h"

#include <string>

// Checks a title set file name and, with `next`, `firstPart` or
// `informationFile`, derives another in place: the part number (0 with
// firstPart) plus one with next, and ".IFO" with informationFile. 0;
// E_FAIL for a name of another form; E_POINTER without path.
HRESULT DvdTitleSetFileName(std::string* path, bool next, bool firstPart, bool informationFile);
// The part digit 1..9 of a title set file name, else 0.
int GetDvdVobPart(const std::string& path);
