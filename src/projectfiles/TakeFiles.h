// Take files (".TAK"): one object of an arrangement, with the object linked
// to it, behind a 48 x 36 preview picture, to be placed again later; and
// the command that saves the selected objects as takes.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

constexpr int32_t TAKE_PREVIEW_WIDTH = 48;
constexpr int32_t TAKE_PREVIEW_HEIGHT = 36;

// The take of the object into an open file: the preview picture when one
// can be made, SOBJ, the media list and the object with its linked object.
// 1, or 0 for a missing object or a chunk that could not be written.
int SaveObjectWithPreviewFrame(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const char* path,
                               HMMIO file);
// The same as if the object (and its linked object) had the given range;
// both are left as they were.
int SaveObjectWithPreviewFrameAt(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const char* path,
                                 HMMIO file, int32_t startSample, int32_t startTime, int32_t endSample,
                                 int32_t endTime);
// The selected objects a take can be made of: videos, titles, and audio
// that is not the linked partner of an object before it.
int32_t CountObjectsForTakes(ProjektInfo* project);
// One take per such object into the take folder (or `folder`), the names
// made free by numbering or, with `ask`, chosen by the user. 1 when at
// least one take was written.
int SaveSelectedObjectsAsTakes(ProjektInfo* project, const char* folder, bool ask, bool deselectOthers);
// The take requester ("Salva Take...") until the user takes a free name or
// agrees to overwrite; the chosen folder becomes the take folder. False when
// cancelled.
bool AskTakeName(const std::string& proposal, std::string* out);
// Whether the media explorer's pane shows its page 1 (where takes are
// listed); false without a project.
bool QueryExplorerStateForProject(ProjektInfo* project);
// A picture file as a packed picture (header and rows); empty when the file
// is no picture.
std::vector<uint8_t> LoadTakePicture(const std::string& path);
