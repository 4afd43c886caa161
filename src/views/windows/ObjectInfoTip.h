// The tip the project view shows over an object after the mouse rests on it
// for a second: the title, length, artist and album of an audio or video
// file. Tags that say "unknown" give no tip.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

// The tip shows after the mouse rests this long over its object.
constexpr UINT kObjectTipDelayMs = 1000;

// "%s (%s)\n \n%s: %s\n%s: %s" of title, length, artist and album; empty
// when the object is no audio or video source or a text is empty or "unknown".
std::string MediaTipText(ProjektInfo* project, const PlayListEntry* object);
