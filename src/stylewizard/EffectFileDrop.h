// A title or colour effect file dropped onto the arrangement: a transition
// pair's ".cfx" is laid as a picture insert, any other goes onto the object
// it fell on; style effect files bring the object into their length limits
// and select what they styled.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// flags: bit 0 no redraw; 0x10000000 loads with the media flag 0x8000.
constexpr uint32_t EFFECT_DROP_NO_REDRAW = 0x01;
constexpr uint32_t EFFECT_DROP_MEDIA_8000 = 0x10000000;

// 0 for a file that is no title effect (".tfx", ".cfx"); 2 when it fell on
// no object and is no file the program explains; 1 otherwise.
int ApplyEffectFileToObject(PlayListEntry* object, const char* path, uint32_t flags);
