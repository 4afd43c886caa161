// The effect slots of objects and of the master: each owns an array of two
// slots, each slot one chain built from a default row of effect kinds. Slot
// chains of an object run on its audio, the master's on the mixed output.
// This unit creates and frees the slots, keeps them in their default order,
// finds or inserts an effect of a kind at its place, answers small
// questions about an object's effects, starts and stops the slot chains
// around a playback, and gives the mixer its effect entries.
#pragma once

#include "audiofx/AudioEffChain.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

struct PlayUnit;

// Owner kinds.
constexpr int AFX_OWNER_OBJECT = 0;
constexpr int AFX_OWNER_TRACK = 3;
constexpr int AFX_OWNER_MASTER = 6;

constexpr int AFX_SLOT_COUNT = 2;
constexpr int AFX_ROW_LENGTH = 12;
// The default rows: slot 0 and 1 of the master and of an object.
const int32_t* GetDefaultRow(int owner, int slot, int* length);

void InitMasterAudioFX(ProjektInfo* project);
void FreeMasterAudioFX(ProjektInfo* project);
// mode -1: the default rows; 0: an empty chain per slot; n > 0: a chain of the n types per slot.
void InitObjectAudioFX(ProjektInfo* project, PlayListEntry* object, const int32_t* types, int mode);
int FreeObjectAudioChain(PlayListEntry* object);
void ReleaseEffectArray(void** slots, int32_t count);
void** CloneAudioEffectArray(void* const* slots, int32_t count, uint32_t cloneFlags);
bool UpdateMasterAudioChain(ProjektInfo* project);
bool UpdateObjectAudioChain(PlayListEntry* object, ProjektInfo* project);
// After a load: the chains the project's objects and master have are brought
// to their configuration; owners without chains stay without.
void UpdateAudioFXChains(ProjektInfo* project);
int ReduceMasterChainsToConfiguration(ProjektInfo* project);
int ReduceObjectChainsToConfiguration(PlayListEntry* object);
int RemoveInactiveObjectEffects(PlayListEntry* object);
int CountObjectEffects(PlayListEntry* object);
CAudioEffect* InsertEffectOfKind(CAudioEffChain* chain, int32_t kind, int owner, uint32_t addFlags);
CAudioEffect* GetObjectEffectOfKind(PlayListEntry* object, int32_t kind, bool create, void*** slotsOut,
                                    ProjektInfo* project);
void SetRestorationMember(CAudioEffChain* chain, int32_t memberType);
bool HasActiveTailEffect(CAudioEffect* chain);
bool ObjectHasActiveTailEffect(PlayListEntry* object);
void BuildObjectEffectLabel(std::string& text, PlayListEntry* object);
int GetObjectProcessingFormats(PlayListEntry* object, int* inputFormat, int* outputFormat, ProjektInfo* project);
bool ObjectHasAudio(const PlayListEntry* object);
CAudioEffChain* GetObjectChain(PlayListEntry* object, int index);
void** GetMasterSlots(ProjektInfo* project, int32_t* count);
// Tracks own no slots here: always null with a count of 0.
void** GetTrackSlots(SampleInfo* track, int32_t* count);
void** GetObjectSlots(PlayListEntry* object, int32_t* count);
bool MakeObjectEffectsUnique(PlayListEntry* object);
void ResetAndSwitchOff(CAudioEffect* effect);
void MarkPlayingChainForRestart(PlayListEntry* object);
// The same for every selected object of the project; how many there were.
int MarkSelectedObjectChainsForRestart(ProjektInfo* project);
bool RestartChainIfMarked(CAudioEffect* chain);

// Kinds of the restoration compounds and the position families.
bool IsRestorationCompound(int32_t type);
bool IsRestorationMember(int32_t type);
int32_t GetRestorationCompound(int32_t type);
// A compound's denoiser, dehisser and FFT filter member; 3 for any other type.
int32_t GetCompoundDenoiser(int32_t compound);
int32_t GetCompoundDehisser(int32_t compound);
int32_t GetCompoundFftFilter(int32_t compound);
bool IsDenoiserMember(int32_t type);
bool IsDehisserMember(int32_t type);
bool IsFftFilterMember(int32_t type);
int32_t GetContainerKind(int32_t type);
int32_t GetPositionFamily(int32_t type);
bool IsKindInDefaultConfiguration(int32_t kind, int owner);

// Raised while an object's effects are rendered into its samples.
void SetRenderingFlag();
void ClearRenderingFlag();
bool IsRenderingEffects();
// Raised while an object's audio object applies the object's effects.
void SetObjectApplyFlag();
void ClearObjectApplyFlag();
bool IsApplyingObjectEffects();
// The notice shown instead of applying effects to MIDI material; the
// button pressed, 0 without object.
int ShowObjectEffectsMessage(PlayListEntry* object);

// Play records of the slot chains (the engine's builders).
void InitPlaySpec(AFXPlaySpec* playSpec, const ProjektInfo* project);
void InitMasterPlaySpec(AFXPlaySpec* playSpec, const ProjektInfo* project);
// Around a playback: every slot chain of the master and the objects starts
// (flags 0x2: every master effect switched on) and stops.
void StartAudioEffectsForPlayback(ProjektInfo* project, PlayUnit* unit, int flags);
void StopAudioEffectsForPlayback(ProjektInfo* project, int flags);
void ResetEffectsForJump(ProjektInfo* project);
// Runs one slot chain on a block of stereo frames in place (float, or 16-bit
// for the rendering into 16-bit samples), pulling its input from the block.
void RunSlotChain(CAudioEffect* chain, void* buffer, int32_t frames, const AFXPlaySpec& playSpec,
                  int format = AFX_FORMAT_STEREO_FLOAT);

// The audio effects framework's entries of its service table (EffectServices).
void InstallAudioEffectServices();
void RemoveAudioEffectServices();
