// Changing the length of a project, as the capture of a wave file into an
// open project and a disc menu's own length need it.
#pragma once

#include <cstdint>

struct ProjektInfo;

// Sets the project's length to `samples` sample frames, resizing every
// sample of a wave project. False, with the length as it was, when the
// samples would exceed 2.14e9 bytes or a sample cannot be resized.
bool SetProjectSampleLength(ProjektInfo* project, int64_t samples);
