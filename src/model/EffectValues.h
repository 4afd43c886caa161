// The effects of one object: which are switched on (ple_FXActive), their
// values (ple_FXValues), the per-object suppression set that hides effects
// from renderers, the side effects of a change (reverse play moves the
// object onto the grid, cached frames are dropped, listeners hear the
// effect's object events) and the fixed groups of effect ids.
#pragma once

#include "listeners/ListenerEvents.h"
#include "model/EffectTable.h"
#include "model/records/ModelRecords.h"

// Query option: an effect whose group leader is suppressed counts as off.
constexpr uint32_t SFX_HONOUR_SUPPRESSION = 0x1;

// Suppressed-feature bits (ple_FXSuppressedMask).
constexpr uint32_t SFX_SUPPRESS_SOURCE_PROCESSING = 0x10;
constexpr uint32_t SFX_SUPPRESS_FADES = 0x10000000;
constexpr uint32_t SFX_SUPPRESS_JPEG2000 = 0x20000000;
// The geometry effects are hidden from the preview (the picture is shown
// whole while its segment is edited); an export still renders them.
constexpr uint32_t SFX_SUPPRESS_GEOMETRY_IN_PREVIEW = 0x40000000;

// The id that carries the on/off and suppression state of a group.
int32_t GetEffectGroupLeader(int32_t id);

const CEffFlags& RedEyeEffects();
const CEffFlags& SizeEffects();
const CEffFlags& PositionSizeEffects();
const CEffFlags& GeometryEffects();
const CEffFlags& ImageEffects();
const CEffFlags& NeighbourEffects();
const CEffFlags& PointEffects();
bool IsRedEyeEffect(int32_t id);
bool IsGeometryEffect(int32_t id);
bool IsImageEffect(int32_t id);

bool SFXIsActive(const PlayListEntry* object, int32_t id, uint32_t options = 0);
bool SFXIsEffective(const PlayListEntry* object, int32_t id);
CEffFlags GetEffectiveEffectSet(const PlayListEntry* object, uint32_t options);
void SFXSetActive(PlayListEntry* object, int32_t id);
void SFXSetPassive(PlayListEntry* object, int32_t id);
int32_t SFXGetValue(const PlayListEntry* object, int32_t id, int* changed = nullptr);
void SFXSetValue(PlayListEntry* object, int32_t id, int32_t value, bool adjustActivity);
void SFXUpdateActiveFromValue(PlayListEntry* object, int32_t id);
// After effects were taken from the object wholesale: what depends on each
// effect (the cached frames it shaped) is made again (the plug-in effect,
// whose frames its host keeps, aside). On and off stay as they are: an
// effect the user switched off keeps its value.
void ResetObjectEffects(PlayListEntry* object);
bool SFXIsAtDefault(const PlayListEntry* object, int32_t id, uint32_t options);
void RemoveEffectIds(PlayListEntry* object, const CEffFlags& set);
bool IsEffectSuppressed(const PlayListEntry* object, int32_t id, uint32_t options);
bool HasSuppressedFeatures(const PlayListEntry* object, uint32_t mask, uint32_t options);
void SetEffectsSuppressed(PlayListEntry* object, const CEffFlags& set, bool on);
void SetGeometrySuppressedInPreview(PlayListEntry* object, bool on);
// The effects a renderer honouring suppression leaves out now.
CEffFlags GetSuppressedEffectSet(const PlayListEntry* object);
void InvalidateFramesForEffect(PlayListEntry* object, int32_t id);

// Media flags of the object's source sample (0 without one).
uint32_t GetObjectSourceMediaFlags(const PlayListEntry* object);
// Sends an object event to the listeners of the object's arrangement.
void NotifyObjectEffectEvent(PlayListEntry* object, ObjectEvent event, int32_t id);
