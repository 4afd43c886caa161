// Opening a movie project (".MVM") from the program's open commands, the
// command line, the explorer or a task script: the open movies are asked
// and closed first unless they are to stay, the file comes from the path
// or the file requester, and the loaded movie gets its window.
#pragma once

#include <cstdint>

struct ProjektInfo;
class CFileType;

// The name of the arrangement that holds the clipboard's objects.
constexpr const char* kVirtualClipProject = "VirtClip";

// Flags of OpenProjectInteractive.
constexpr uint32_t OPEN_FILTER_BACKUPS = 0x1; // the backup movies "*.mv_"
constexpr uint32_t OPEN_FILTER_SECOND = 0x2;  // the second movie filter
constexpr uint32_t OPEN_NO_SECOND_WARNING = 0x4;
constexpr uint32_t OPEN_KEEP_PROJECTS = 0x8; // the open projects stay

// Null when cancelled or failed. Without a path the file requester asks.
ProjektInfo* OpenProjectInteractive(uint32_t flags, const char* path);
// The program's open command: playback stops, the main frame takes the
// focus and the file requester asks; in the disc screen (main screen mode
// 2) the disc maker is prepared before and brought up to date after.
ProjektInfo* OpenProjectCommand(uint32_t flags);
// The file loaded with its folder as the projects folder for the load;
// with closeOthers the open movies are asked and closed first.
ProjektInfo* OpenProjectFromFile(const char* path, const CFileType* type, bool closeOthers);

// The views' open entries for the layers below.
void InstallProjectOpening();
void RemoveProjectOpening();
