// Rendering an object's effects into sample data: the object's slot chains
// (and its plug-in chain) run over the samples of a wave project and the
// result replaces them. Also the search for the object that holds an effect.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

class CAudioEffect;

// Object flag word bit: the object's effects are being rendered over its whole project.
constexpr uint32_t PLE_RENDERING_WHOLE = 0x8000;

// Renders the object's chains over every sample of the wave project: the
// whole project with `whole`, else the object's source range clipped to the
// project and to the object's length. False when nothing could be rendered.
bool ApplyObjectEffectsToSamples(ProjektInfo* waveProject, PlayListEntry* object, bool whole);

// Whether a slot chain holds the effect, at any depth.
bool ChainContainsEffect(CAudioEffect* chain, const CAudioEffect* effect);
// The first object of the project (tracks, then objects, in order) whose
// slots hold the effect; its name in double quotes goes to nameOut.
PlayListEntry* FindObjectWithEffect(const CAudioEffect* effect, ProjektInfo* project, std::string* nameOut);
