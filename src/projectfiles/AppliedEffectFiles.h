// The effect files applied to an object, remembered so that they can be
// taken back: the clip-effect slot (clip-effect and title files, LIST cfxu)
// and the image-effect slot (image-optimisation presets, LIST ifxu). Each
// record holds the file's path, the effect set the file brought and the
// object's effects from just before.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <string>

struct PlayListEntry;
class CVideoEffects;

constexpr int APPLIED_CLIP_EFFECT = 0;
constexpr int APPLIED_IMAGE_EFFECT = 1;

constexpr FOURCC LIST_CFXU = mmioFOURCC('c', 'f', 'x', 'u');
constexpr FOURCC LIST_IFXU = mmioFOURCC('i', 'f', 'x', 'u');
constexpr FOURCC LIST_VDFX = mmioFOURCC('v', 'd', 'f', 'x');
constexpr int32_t APPLIED_NAME_RECORD_SIZE = 264;
constexpr int32_t EFFECT_SET_RECORD_SIZE = 628;

struct AppliedEffectFile {
    std::string fileName;
    CVideoEffects* fileEffects = nullptr;
    CVideoEffects* previousEffects = nullptr;
};

// A new record of the file's effects and the object's current ones in the
// slot (bit 0 of `slot`: the image-effect slot); the slot must be empty.
bool SetAppliedEffectFile(PlayListEntry* object, const CVideoEffects& fileEffects, const char* path, int slot);
// Takes back on the object the effects the slot's file brought (those the
// user has not changed since) and frees the record.
void RemoveAppliedEffectFile(PlayListEntry* object, int slot);
// The same for the clip-effect slot, then the object's group follows it.
void RemoveAppliedClipEffectFile(PlayListEntry* object);
void RemoveAppliedImageEffectFile(PlayListEntry* object);
// The slot's record, or an empty one (empty fileName) when there is none.
const AppliedEffectFile& GetAppliedClipEffectFile(const PlayListEntry* object);
const AppliedEffectFile& GetAppliedImageEffectFile(const PlayListEntry* object);
bool CopyAppliedEffectFile(PlayListEntry* target, const PlayListEntry* source, int slot);
// Frees the slot's record without taking anything back.
void FreeAppliedEffectFile(PlayListEntry* object, int slot);
bool IsClipEffectFileName(const char* path);

// LIST cfxu (slot 0) or ifxu (slot 1) of the slot's record; nothing for an
// empty slot. MMSYSERR_NOERROR or the failing code.
[[nodiscard]] MMRESULT WriteAppliedEffectFileChunk(PlayListEntry* object, const char* path, HMMIO file, int slot);
// Reads one such list into the slots; false on a short read or a damaged
// list.
[[nodiscard]] bool ReadAppliedEffectFileChunk(PlayListEntry* object, const MMCKINFO& list, const char* path, HMMIO file,
                                              int slot);
// One effect set as LIST vdfx (vdsi, then its curves).
[[nodiscard]] MMRESULT WriteEffectSetChunk(const CVideoEffects* set, const char* path, HMMIO file);
[[nodiscard]] bool ReadEffectSetChunk(CVideoEffects* set, const MMCKINFO& list, const char* path, HMMIO file);

// The model's hooks for freeing and copying an object's records.
void InstallAppliedEffectFileHooks();
