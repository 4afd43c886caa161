// The video mix mode of an object: which of nine mutually exclusive ways
// of mixing it over the tracks below is in force. The nine bits live in
// the object's mix word (ple_VideoFXFlags[0], the word the video engine
// mixes by and the project files keep) beside bits of other users, which
// never change here.
#pragma once

#include "model/records/ModelRecords.h"

// In table order: the first one set is the object's mode.
constexpr uint32_t kObjectMixModes[] = {
    0x4000000,  // plain mix
    0x400,      // stamp
    0x1000,     // colour range
    0x2000,     // black
    0x800,      // blue
    0x40000000, // alpha channel
    0x4000,     // white
    0x20000000, // green
    0x2000000,  // water
};
constexpr uint32_t MIX_MODE_ALPHA = 0x40000000;
constexpr uint32_t MIX_MODE_MASK = [] {
    uint32_t mask = 0;
    for (uint32_t mode : kObjectMixModes)
        mask |= mode;
    return mask;
}();

// True when the mode of a video or picture object changed; its cached
// frames are dropped and it is marked for redrawing.
bool SetObjectMixMode(PlayListEntry* object, uint32_t modeBits);
// The first of the nine bits set, in table order; 0 for none.
uint32_t GetObjectMixMode(const PlayListEntry* object);
