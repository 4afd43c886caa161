// What happens to an object's effects as a whole: rendered into sample data
// (the slot chains and the plug-in chain run over the samples of a wave
// project and the result replaces them), removed, or upgraded from older
// effect types; the search for the object that holds an effect, and the
// engine's log line.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

class CAudioEffect;
class CAudioEffChain;

// Object flag word bit: the object's effects are being rendered over its whole project.
constexpr uint32_t PLE_RENDERING_WHOLE = 0x8000;
// The document's block command that renders the marked objects' effects.
constexpr int32_t BLOCK_COMMAND_RENDER_EFFECTS = 32817;

// Renders the object's chains over every sample of the wave project: the
// whole project with `whole`, else the object's source range clipped to the
// project and to the object's length. False when nothing could be rendered.
bool ApplyObjectEffectsToSamples(ProjektInfo* waveProject, PlayListEntry* object, bool whole);

// Renders the object's effects into its samples through the document's
// block command 32817, with the object as the only marked one (objects
// marked before keep the mark in bit 10 meanwhile); with `render` the
// effects are taken off afterwards. Nothing for a project that is no
// arrangement, an object without slots or one that is not in the project.
void ApplyObjectAudioFX(ProjektInfo* project, PlayListEntry* object, bool render);

// Takes every effect off the object: slots, plug-in chain, the effect curves
// of its plug-ins and its volume (back to 0 dB). Its sample-rate adaption
// stays, and its tempo: the user's factor with `keepProjectTempo`, else the
// factor its source's adaption and the arrangement's tempo give it.
void RemoveObjectAudioEffects(PlayListEntry* object, ProjektInfo* project, bool keepProjectTempo, bool noRedraw);

// Replaces effects of older types in the master's or the object's first
// slot by their successors where the owner's default rows hold them. True
// when no slot examined was empty.
bool UpgradeOldEffects(ProjektInfo* project, PlayListEntry* object);
// One chain; true when an effect was upgraded.
bool UpgradeChainEffects(CAudioEffChain* chain, int owner);

// A line of the log channel "AudioEngine" (Windows line ends).
void AudioEngineLog(const char* text);

// Whether a slot chain holds the effect, at any depth.
bool ChainContainsEffect(CAudioEffect* chain, const CAudioEffect* effect);
// The first object of the project (tracks, then objects, in order) whose
// slots hold the effect; its name in double quotes goes to nameOut.
PlayListEntry* FindObjectWithEffect(const CAudioEffect* effect, ProjektInfo* project, std::string* nameOut);
