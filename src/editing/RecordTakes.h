// What a recording writes into, and what becomes of it: before the start
// the target wave projects are chosen and prepared (a new take project, or
// the wave project being recorded into); after the stop the written data
// becomes a numbered take with a marker and a named range, placed as an
// object in the arrangement over what lay beneath it (removed, trimmed or
// split, with crossfades), or is dropped and the target restored.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

struct RecordUnit;

// Settings of recording the take handling reads.
struct RecordTakeSettings {
    char ppiRecordName[MODEL_NAME_LEN] = "NEW1.HDP"; // the take project's name
    char vpiRecordName[MODEL_NAME_LEN] = "NEW.VIP";  // a new arrangement's name
    int32_t recordOffset = 0;                        // frames the take is moved by when playback ran
    bool autoCrossfade = false;                      // the arrangement's automatic crossfades
    int32_t crossfadeMs = 20;
    bool cosineFadeIn = false;
    bool cosineFadeOut = false;
};
RecordTakeSettings& GetRecordTakeSettings();

// Object flags of a crossfaded take boundary.
constexpr uint32_t PLE_CROSSFADE = 0x100;
constexpr uint32_t PLE_COSINE_FADE_IN = 0x2000000;
constexpr uint32_t PLE_COSINE_FADE_OUT = 0x4000000;
// pi_Flags of a project a recording writes into.
constexpr uint32_t PI_FLAG_RECORD_TARGET = 0x200;
// pi_Flags of the record window's take project once the recording stopped.
constexpr uint32_t PI_FLAG_RECORD_DISPLAY = 0x1000000;

int PrepareRecordTargets(RecordUnit* unit, ProjektInfo* project);
void FinishTake(RecordUnit* unit, bool keep, bool withUndo);
void PunchInTake(ProjektInfo* arrangement, int32_t firstTrack, int32_t trackCount, int32_t start, int32_t takeStart,
                 int32_t takeEnd);

// Take numbers: the number of a name "Take<n>" (any case), 0 for others.
int32_t TakeNumberOfName(const char* name);
int32_t TakeNumberOfRange(const RangeListEntry* range);
int32_t TakeNumberOfMarker(const MarkerListEntry* marker);
int32_t TakeNumberOfObject(const PlayListEntry* object);
// The largest over the project's ranges, markers and objects; 0 for none.
int32_t MaxTakeNumber(ProjektInfo* project);

// A free take file name in the capture folder for the base of `name` (or of
// the arrangement's name and the track count); false when none is free.
bool MakeTakeFileName(ProjektInfo* project, char* name, int size, int32_t trackNumber, uint32_t storage);
bool ResetAndMakeTakeFileName(ProjektInfo* project, char* name, int size, int32_t trackNumber, uint32_t storage);

// The first record track free for a new recording (0 when none), and what
// it records: 2 stereo / 0 mono, 1 RAM / 0 disk. A wave project answers
// from its first sample.
int32_t FirstRecordTrack(ProjektInfo* arrangement);
int32_t RecordTrackChannelMode(ProjektInfo* project);
int32_t RecordTrackStorage(ProjektInfo* project);
// Every record track of two channels records in mono or stereo; every
// record track into memory or onto the hard disk.
void SetRecordTrackChannels(ProjektInfo* project, bool mono);
void SetRecordTrackStorage(ProjektInfo* project, bool ram);
// The first record track (or the track that shows the input) takes the
// name as the file name of its take project.
void SetRecordTrackFileName(ProjektInfo* project, const char* name);
// The name of the take project of the track: its take file name's title
// ("M" behind it for mono) with ".HDP" (storage bit 0x2) or ".RAP"; and
// the loaded project of that name, or null.
std::string TakeProjectNameForTrack(ProjektInfo* arrangement, int32_t trackIndex, uint32_t storage, bool stereo);
ProjektInfo* FindTakeProjectForTrack(ProjektInfo* arrangement, int32_t trackIndex, uint32_t storage, bool stereo);
// The unit's left target becomes the take project of the first record
// track for the arrangement's channel mode and the new storage.
void UpdateTakeProjectForStorage(ProjektInfo* project, bool ram);

RecordUnit* RecordUnitOfProject(ProjektInfo* project);
void ClearRecordTargetFlags();
bool RemoveObjectFromProject(ProjektInfo* project, PlayListEntry* object);
// Whether a project was made for a recording (its record mode word kept).
bool IsMadeForRecording(ProjektInfo* project);
void MarkMadeForRecording(ProjektInfo* project);
void ForgetRecordProject(ProjektInfo* project);

// The record dialog's marker command: a marker "<n> <text>" at the take's
// current end in every target and in the arrangement; the next number.
void SetRecordingMarker(RecordUnit* unit, const char* text);
void RenameRecordingMarker(const char* text);
