// The colours an object is drawn in: the skin's common colours for a
// selected or an unselected object, each with the fallback it takes when
// the skin leaves the colour out.
#pragma once

#include "model/records/ModelRecords.h"

// The pen of the waveform and the other content.
COLORREF GetObjectContentColor(const PlayListEntry* object);
// The body behind the content.
COLORREF GetObjectFillColor(const PlayListEntry* object);
COLORREF GetObjectFrameColor(const PlayListEntry* object);
// The cells of the sprocket band of video on the first track.
COLORREF GetObjectBandColor(const PlayListEntry* object);
// The caption line below the body on the timeline, and its text.
COLORREF GetObjectCaptionBandColor(const PlayListEntry* object);
COLORREF GetObjectCaptionTextColor(const PlayListEntry* object);
// The caption text of a slide.
COLORREF GetObjectTextColor(const PlayListEntry* object);
// The start and end handles, the volume and fade handles, and their lines.
COLORREF GetObjectHandleColor(const PlayListEntry* object);
COLORREF GetObjectVolumeHandleColor(const PlayListEntry* object);
COLORREF GetObjectVolumeLineColor(const PlayListEntry* object);
// The hints drawn into a body instead of its content.
COLORREF GetObjectHintTextColor();
