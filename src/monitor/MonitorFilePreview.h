// The picture of a file the transport previews, drawn into the video
// monitor: a still picture from the picture cache, a video's frame at the
// preview position from the file's reader.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;

// Draws the project's picture at the position into the rectangle of the
// DC, a title project's title as the object (a title object) holds it:
// the object is then taken (a moving title plays in the title preview,
// which frees it; a still one is drawn and freed). False for no project,
// no DC, an empty rectangle (the object not taken), a kind of material
// without picture or a frame that cannot be read.
bool DrawPreviewPicture(ProjektInfo* project, int32_t position, PlayListEntry* object, HDC dc, const RECT& rect);
// The same into the monitor's picture; a video marks the monitor as showing
// a file preview.
bool ShowPreviewPictureInMonitor(ProjektInfo* project, int32_t position, PlayListEntry* object);
