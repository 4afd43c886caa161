// Objects on tracks: creation with their defaults, copies, duplicates,
// splits, release, the parked selection, MIDI channel settings, comments,
// colour tables and place-holder records.
#pragma once

#include "model/records/ModelRecords.h"

// Copy modes of CopyPlayListEntry: a mode is a set of these bits, and the
// resource copier of the effects reads it too.
constexpr uint32_t OBJECT_COPY_SOURCE_ID = 0x1000 | 0x2000; // the copy takes the source's ple_ID
constexpr uint32_t OBJECT_COPY_PICTURE = 0x40;              // the picture data of a picture object
constexpr uint32_t OBJECT_COPY_CLEAR_LINK = 0x01 | 0x04;    // clear the link id and the two state words
constexpr uint32_t OBJECT_COPY_NO_EFFECT_CLONE = 0x8000000; // share, not clone, the effect instance
// The modes in use: duplicates, whole copies and clipped block copies, the
// object clipboard, and undo's copies into a snapshot and back.
constexpr uint32_t OBJECT_COPY_DUPLICATE = 0x45;
constexpr uint32_t OBJECT_COPY_WHOLE = 0x200045;
constexpr uint32_t OBJECT_COPY_CLIPBOARD = 0x200044;
constexpr uint32_t OBJECT_COPY_TO_SNAPSHOT = 0x1068;
constexpr uint32_t OBJECT_COPY_FROM_SNAPSHOT = 0x202050;
constexpr int EFFECT_REVERSE = 58;

class CZQIniFileReader;

PlayListEntry* CreatePlayListEntry(const char* file, long line, bool raw = false);
// An object that its list has already let go (unlinked) is freed without a
// search for the arrangement it was on.
void FreePlayListEntry(PlayListEntry* object, bool unlinked = false);
void DeletePlayListEntry(PlayListEntry* object);
void CopyPlayListEntry(PlayListEntry* target, const PlayListEntry* source, uint32_t mode);
PlayListEntry* DuplicatePlayListEntry(PlayListEntry* object);
PlayListEntry* SplitPlayListEntry(SampleInfo* track, PlayListEntry* object, int32_t position);
PlayListEntry* SplitObjectAt(PlayListEntry* object, int32_t position);
// The object loops the source range it plays now.
void LoopObjectRange(PlayListEntry* object);
void FreeObjectTempDC(PlayListEntry* object);
void ResetObjectDrawState(PlayListEntry* object);
void SetObjectTranspose(PlayListEntry* object, int32_t value);
MidiChannelRecord* GetObjectMidiChannels(PlayListEntry* object, bool create);
void TransposeMidiNote(uint8_t* event, PlayListEntry* object, int channel);
int32_t* GetObjectWorkRecord(PlayListEntry* object, bool create);
uint8_t* AllocObjectColorTable(PlayListEntry* object, bool clear);
bool CopyObjectColorTable(PlayListEntry* target, const PlayListEntry* source);
void FreeObjectColorTable(PlayListEntry* object);
void FreeObjectMidiChannels(PlayListEntry* object);
int32_t SetObjectComment(PlayListEntry* object, const char* text);
void CopyObjectComment(const PlayListEntry* source, PlayListEntry* target);
void FreeObjectComment(PlayListEntry* object);
void ParkSelection(ProjektInfo* arrangement);
void RestoreSelection(ProjektInfo* arrangement);
int GetPlaceHolderKind(const char* text);
int32_t NextPlaceHolderId();
HRESULT SetPlaceHolderDescription(PlaceHolderRecord* record, const char* text);
HRESULT SetPlaceHolderAudio(PlaceHolderRecord* record, const char* text);
PlaceHolderRecord* NewPlaceHolderRecord();

// The path of an object's border material relative to the border folder.
struct RelativeSourceRecord {
    uint32_t rs_Size;    // 296
    uint32_t rs_Version; // 2
    uint8_t rs_Bytes[2];
    uint8_t rs_Reserved[28];
    char rs_Path[256];
    uint8_t rs_Pad[2];
};
static_assert(sizeof(RelativeSourceRecord) == 296);
bool BuildRelativeSourceRecord(PlayListEntry* object);
PlaceHolderRecord* ReadPlaceHolderDescription(CZQIniFileReader* ini, const char* section);
void ReleasePlaceHolder(PlaceHolderRecord* record);

// The next object number: a rolling counter from 1 that skips numbers in use.
int32_t NextObjectNumber();
// The smallest positive object number no object of an open project uses.
int32_t FindUnusedObjectId();
// Which of an object's time factors to read: all tempo effects together,
// the user's tempo setting (play speed), or the sample-rate adaption
// (resample). With several flags the first in this order counts.
constexpr uint32_t TIME_FACTOR_TOTAL = 0x100;
constexpr uint32_t TIME_FACTOR_USER = 0x200;
constexpr uint32_t TIME_FACTOR_RATE_ADAPTION = 0x400;
// The object's time factor selected by those flags; 1.0 without an object.
float GetPlayListEntryTimeFactor(PlayListEntry* object, uint32_t flags = TIME_FACTOR_TOTAL);

class MouseClickSave {
public:
    MouseClickSave();
    virtual ~MouseClickSave();
    void Save(ProjektInfo* project);
    void Restore(ProjektInfo* project);

private:
    char m_name[32];
    int32_t m_start;
    int32_t m_end;
    int32_t m_trackNumber;
};

// Called by the views and the object loop commands (not built yet).
void FreeObjectTempDCsExcept(ProjektInfo* arrangement);
void InitObjectLoopRange(PlayListEntry* object);
