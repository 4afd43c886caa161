// The objects of an arrangement whose effect chains hold a given effect.
#pragma once

#include <cstdint>

class CAudioEffect;
struct PlayListEntry;
struct ProjektInfo;

// True when one of the object's chains is the effect or holds it.
bool ObjectHoldsEffect(PlayListEntry* object, CAudioEffect* effect);
// The first object (tracks in order) that holds the effect, with
// `position` only one over that arrangement position; null for none.
PlayListEntry* FindObjectHoldingEffect(ProjektInfo* project, CAudioEffect* effect, const int32_t* position = nullptr);
