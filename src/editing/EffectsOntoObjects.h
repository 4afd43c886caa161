// One video or audio effect onto several objects: an effect file dropped or
// double-clicked while objects are selected, and the effect settings
// commands (copy and paste of effects, apply to all objects or to the
// following ones) through an effect clipboard.
#pragma once

#include "model/records/ModelRecords.h"

// ".IFX" and ".CFX" are video effect files, ".AFX" and ".3FX" audio ones.
bool IsVideoEffectFileName(const char* path);
bool IsAudioEffectFileName(const char* path);

// The position an effect file is imported at for an object: the middle of
// the part of it no neighbour on its track covers.
int32_t EffectDropPosition(const PlayListEntry* object);

// 1 when the file was applied to every selected object that takes its
// kind of effect; 0 leaves the file to the caller's single-object handling
// (one candidate or none, or the user's choice of the current object).
int ApplyEffectFileToSelection(const char* path, bool ask);
// As above when the object at the drop point is selected and takes the
// file's kind of effect.
int DropEffectFileOnObject(const char* path, int32_t position, int32_t trackIndex);

// The effect settings commands on the current project's arrangement.
void CopyObjectEffects(PlayListEntry* object);
void PasteObjectEffects(ProjektInfo* arrangement);
void ApplyEffectsToAll(ProjektInfo* arrangement);
void ApplyEffectsToFollowing(ProjektInfo* arrangement);
bool HasEffectClipboard();
void ClearEffectClipboard();
// The engine's exit hands back the clipboard it holds.
void DestroyEffectClipboard(void* set);
