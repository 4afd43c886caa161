// Applying an effect file to an object already in an arrangement: a file
// of one object gives its video effects and curves to the target (added or
// replacing); a file of an object group inserts the group's other objects
// around the target, which takes the effects of the group's leader. The
// option keywords in the objects' names (or their option bits) decide how
// inserted objects follow the target's position and length.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"

// Option bits of an object (the low byte of its object group word).
constexpr uint32_t OBJECT_OPTION_SINGLE = 0x01;
constexpr uint32_t OBJECT_OPTION_RIGHTALIGN = 0x02;
constexpr uint32_t OBJECT_OPTION_LOOP = 0x04;
constexpr uint32_t OBJECT_OPTION_RUBBERALIGN = 0x08;
constexpr uint32_t OBJECT_OPTION_KEEPAR = 0x20;

// 1 on success; 0 for a null object or when a record of a single-object
// file ends early. `addMode` 1 adds the file's effects to the target's
// (kept only for the kinds SIFX and SCFX), 0 replaces them.
int LoadObjectEffectsFromFile(const char* path, HMMIO file, PlayListEntry* object, int addMode, bool redraw,
                              bool scaleAudio, uint32_t mediaFlags);
// LoadObjectEffectsFromFile with add mode 1.
int LoadEffectFileIntoObject(const char* path, HMMIO file, PlayListEntry* object, bool scaleAudio, bool redraw,
                             uint32_t mediaFlags);

// Opens the file (a failure is shown with `report`), applies it under the
// audio lock with the object's time factor and a redraw; 0 when the file
// does not open.
int LoadEffectFileLocked(PlayListEntry* object, const char* path, bool report);
// The same with the given options.
int LoadEffectFileLockedEx(PlayListEntry* object, const char* path, bool report, bool scaleAudio, bool redraw);

// An effect file applied to the object (mode 1, the given media flags as
// options); its audio chains are then brought to their configuration and
// restarted. 0 when the file does not open or the load failed.
int LoadObjectEffectFile(const char* path, PlayListEntry* object, uint32_t options);

// The range a following load gives the target in place of its own start and
// end (-1: unset); a load resets it.
void SetPendingObjectRange(PlayListEntry* object, int32_t start, int32_t end);
void GetPendingObjectRange(const PlayListEntry* object, int32_t* start, int32_t* end);

// Whether the object carries the keyword in its name or its option bit.
bool HasObjectOption(const PlayListEntry* object, uint32_t option);
// False for a null or leader object; true with SINGLE, RIGHTALIGN or LOOP.
bool IsFixedLengthObject(const PlayListEntry* object);
// Moves one inserted object of a group file by the track offset and start
// offset, stretches it by its share of the length change and applies its
// keywords against the target.
void PlaceInsertedObject(ProjektInfo* arrangement, PlayListEntry* object, int32_t trackOffset, int32_t startOffset,
                         int32_t lengthShare, int32_t lengthChange, PlayListEntry* target);
