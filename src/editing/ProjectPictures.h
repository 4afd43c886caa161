// The pictures the project files keep of what they save, taken from the
// video engine: a take's preview (a video object's frame at its start with
// its effects) and a project's thumbnail (the arrangement's first frame
// that is not black).
#pragma once

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// Largest thumbnail rendered for a project file.
constexpr int32_t PROJECT_THUMBNAIL_WIDTH = 160;
constexpr int32_t PROJECT_THUMBNAIL_HEIGHT = 120;

// The video object's frame at its start, its video effects applied, as a
// packed 24-bit picture; empty without a video reader or frame.
std::vector<uint8_t> GetObjectStartFrame(PlayListEntry* object, SampleInfo* track);
// The arrangement's first frame that is not black (its first frame when
// the first seconds are all black), as large as fits the thumbnail box at
// the aspect ratio; empty when none could be rendered.
std::vector<uint8_t> RenderProjectThumbnail(ProjektInfo* project, double aspect);
// No byte of the packed 24-bit picture's pixels is brighter than black's
// noise; an empty picture counts as black.
bool IsBlackPicture(const std::vector<uint8_t>& picture);

// Hands both, and the title presets of the take command, to the project files.
void InstallProjectPictures();
void RemoveProjectPictures();
