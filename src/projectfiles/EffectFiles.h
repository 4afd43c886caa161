// Writers of the files that carry objects to be placed or applied again:
// object files of the selected objects (with their group block SCOI),
// effect files of one object (image, audio and title effects) and master
// effect files. All are QOWA forms whose first chunk names their kind.
#pragma once

#include "platform/mmio/RiffChunks.h"

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

constexpr FOURCC CK_MAFX = mmioFOURCC('M', 'A', 'F', 'X');
// objectFlags bit of SaveObjectEffectsToFile's object writer: no plug-in data.
constexpr uint32_t EFFECT_FILE_OBJECT_FLAG = 0x4;

// LIST phys for an object array: object i's media project gets record i
// (its pi_MediaFileIndex becomes i); objects without media or with MIDI
// media get none but still count.
[[nodiscard]] MMRESULT SavePhysicalFilesForObjects(const std::vector<PlayListEntry*>& objects, const char* path,
                                                   HMMIO file);
// The selected objects of all tracks, grouped under one new object group id
// (the current object leads), with header `headerId`, an optional subject
// (ISBJ), SCOI, the media list and the objects. False when nothing is
// selected, no group id is free or a write failed.
bool SaveSelectedObjectsAsFile(ProjektInfo* project, const char* path, HMMIO file, FOURCC headerId, uint32_t saveFlags,
                               const char* subject);
// One object as an effect file of kind `kindId` (SIFX, SAFX, STFX...); an
// object of an object group is saved with its whole group unless the kind
// is SIFX. `track` is the track whose number the object record keeps.
bool SaveObjectEffectsToFile(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const char* path,
                             HMMIO file, FOURCC kindId, uint32_t objectFlags, const char* subject);
// MAFX (empty) followed by the arrangement's master audio-effect chunk.
bool SaveMasterEffectsIntoFile(ProjektInfo* project, const char* path, HMMIO file);

// The two files above created at a path: 1 written, false when the file
// could not be created or a write failed. The object effect file (SAFX,
// save flags 52) names the object's arrangement and its first track.
bool SaveMasterEffectFile(const char* path, ProjektInfo* project);
bool SaveObjectEffectFile(const char* path, PlayListEntry* object);
