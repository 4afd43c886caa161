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
struct MoviePreviewSettings;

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
// The arrangement's frame at a position, as large as fits the thumbnail
// box at the aspect ratio; empty when none could be rendered.
std::vector<uint8_t> RenderProjectFrameAt(ProjektInfo* project, int32_t position, double aspect);
// The movie's preview as the settings choose it: the picture file (as
// large as fits the thumbnail box), the frame at the position, or the first
// frame that is not black; empty when none could be made.
std::vector<uint8_t> GetThumbnailFromVIP(ProjektInfo* project, const MoviePreviewSettings& settings);
// A picture file that is gone is sought by its name in the project's
// folder; when it is not there either, the preview becomes automatic.
void ValidatePreviewSource(const ProjektInfo* project, MoviePreviewSettings* settings);
// No byte of the packed 24-bit picture's pixels is brighter than black's
// noise; an empty picture counts as black.
bool IsBlackPicture(const std::vector<uint8_t>& picture);

// Hands both, and the title presets of the take command, to the project files.
void InstallProjectPictures();
void RemoveProjectPictures();
