// The content painter of video objects: their thumbnails, taken from the
// program's frame cache at the positions PrepareVideoThumbnailPositions
// gave them. A frame the cache does not hold yet is asked of its worker and
// the thumbnail shows the placeholder icon; when the frame arrives, the
// tracks of the objects that wait for it are drawn again.
#pragma once

#include "views/ObjectDrawing.h"

// OBJECT_CONTENT_INCOMPLETE while one of the object's frames is missing.
int DrawObjectThumbnails(CDC* dc, ProjektInfo* source, const TrackViewRect& body, PlayListEntry* object,
                         const ContentPlace& place);
// Marks the objects that wait for frames of the sources whose frames have
// arrived since the last call, and draws their tracks again; the number of
// tracks marked. The frame cache's worker has it called on the UI thread.
int32_t RedrawObjectsWithArrivedFrames();
// Makes it the painter of video objects, with a frame cache for the program
// when it has none.
void InstallThumbnailPainter();
// Deletes the frame cache made at the install, unless the program's exit
// already did.
void RemoveThumbnailPainter();
