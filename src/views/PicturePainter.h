// The content painter of picture objects: the picture, fitted into the body
// at its own aspect over the object's fill.
#pragma once

#include "views/ObjectDrawing.h"

int DrawPictureContent(CDC* dc, ProjektInfo* source, const TrackViewRect& body, PlayListEntry* object,
                       const ContentPlace& place);
// Makes it the painter of the program's picture objects.
void InstallPicturePainter();
