// Frame services of the export host: the readers' frame converter (in the
// picture code, pictures/VideoStreamFrameConverter.h), the tests that tell
// whether an object can be taken over unchanged, and arrangement queries.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// True when the object cannot be taken over unchanged at the position.
bool ObjectNeedsRendering(ProjektInfo* project, PlayListEntry* object, int64_t position);
// True when the object's source is in the running export's own format
// (both DV of one frame size, or both ZQV), so its frames may be copied.
bool IsSourceFormatLikeExport(ProjektInfo* project, PlayListEntry* object);
// True when a media project's video is interlaced material: without a
// reader by its flags, else by a frame of at least 480 lines.
bool IsInterlaceRelevantSource(ProjektInfo* source, bool strict);
// True when a visible track of the arrangement holds such material.
bool ProjectHasInterlacedVideo(ProjektInfo* project);
// Puts the current export module's frame rate into the project (doubled
// when the frames are exported as fields).
void TakeFrameRateFromExporter(ProjektInfo* project, bool fields);
// The first two neighbouring empty tracks (index of the first; 0), else 1.
HRESULT FindEmptyTrackPair(ProjektInfo* project, int32_t* index);
