// How full the authored disc is: the capacity of its type's class, the
// meter's level of 1000 and the size and playing-time texts of the info bar.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

// The disc types' names in the string table.
constexpr UINT IDS_DISC_DVD = 2884;
constexpr UINT IDS_DISC_VCD = 2886;
constexpr UINT IDS_DISC_BLURAY = 7467;

// The disc-type commands and the type each chooses.
constexpr UINT ID_FIRST_DISC_TYPE = 34603;
constexpr UINT ID_LAST_DISC_TYPE = 34614;
UINT DiscTypeOfCommand(UINT command);

// 0 up to 1 GB, 1 the DVD and HD types, 2 Blu-ray.
int DiscClassOf(UINT discType);
int64_t DiscCapacity(int discClass);
const char* DiscCapacityLabel(int discClass);

struct DiscFill {
    int level = 0; // of 1000; beyond it when the disc is too full
    int64_t megabytes = 0;
    bool overfull = false;
};
DiscFill ComputeDiscFill(UINT discType, int64_t size);

// "%d MB".
std::string FormatDiscSize(int64_t megabytes);
// "%dh:%dm:%ds" of a playing time in milliseconds.
std::string FormatDiscTime(int64_t milliseconds);
struct ProjektInfo;
// The scenes of a movie: its video and picture objects on the first track.
int CountScenes(ProjektInfo* project);

// The playing time of the open movies (those with a view), in milliseconds.
int64_t TotalMovieTime();
