// The tip the project view shows over an object after the mouse rests on it
// for a second: the text of the slide part under the mouse, the request for
// the recording of an empty template slot, or the title, length, artist and
// album of an audio or video file. Tags that say "unknown" give no tip.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

// The text asking for the recording of an empty template slot.
constexpr UINT IDS_RECORDING_AWAITED = 7272;
// The tip shows after the mouse rests this long over its object.
constexpr UINT kObjectTipDelayMs = 1000;

// "%s (%s)\n \n%s: %s\n%s: %s" of title, length, artist and album; empty
// when the object is no audio or video source or a text is empty or "unknown".
std::string MediaTipText(ProjektInfo* project, const PlayListEntry* object);

// The text of the tip over the object: the lit slide part's text, the
// request of a slot whose recording is still awaited, else the media text;
// empty for no tip. The media text stands at the object, the others at the
// mouse (atObject tells which).
std::string ObjectInfoTipText(ProjektInfo* project, const PlayListEntry* object, bool* atObject = nullptr);
