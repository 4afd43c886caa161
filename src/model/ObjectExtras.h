// Optional one-record parts of an object that the object owns: its three
// text notes, its audio information (model/ObjectAudioInfo.h), its 48-byte special-position record, its title record
// with the title's rich text, its video effect data block and its plug-in chain kept as a stored stream.
// FreePlayListEntry and CopyPlayListEntry free and copy them through FreeObjectExtras and CopyObjectExtras.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

constexpr int OBJECT_TEXT_NOTES = 3;
constexpr int32_t SPECIAL_POSITION_SIZE = 48;

// Sets note `index` (0..2) from `length` bytes of `text` (cut at a zero
// byte inside them); an empty text or null clears the note. False for a bad
// index or when memory runs out (the old note stays then).
bool SetObjectTextNote(PlayListEntry* object, int index, const char* text, int32_t length);
const char* GetObjectTextNote(const PlayListEntry* object, int index); // null when unset

// The special-position record, created zeroed when asked and missing.
uint8_t* GetObjectSpecialPosition(PlayListEntry* object, bool create);
void FreeObjectSpecialPosition(PlayListEntry* object);

// The title record of a title object (ple_pTitleData). Its first 136 bytes
// are the stored record: 34 little-endian 32-bit words (ints, floats and
// colours); the rich text itself is held beside it in td_pRTF (not
// zero-terminated, td_RTFLength bytes; null when the title has no text).
constexpr int32_t TITLE_RECORD_SIZE = 136;
// The accounting category of title records and their texts.
constexpr int CAT_TITLE = 25;
constexpr uint32_t TITLE_FLAG_LARGE_RENDER_ANSWERED = 0x08000000;
struct TitleData {
    int32_t td_Size;            // 136
    uint32_t td_StoredTextWord; // the stored record's text pointer slot; meaningless
    int32_t td_RTFLength;
    int32_t td_ReadPos;
    int32_t td_Reserved1[2];
    int32_t td_MonitorHeight;
    int32_t td_MonitorWidth;
    int32_t td_Reserved2[2];
    uint32_t td_Flags;
    int32_t td_Reserved3[2];
    int32_t td_ScrollRateX;
    int32_t td_ScrollRateY;
    float td_PosX;
    float td_PosY;
    int32_t td_Reserved4[8];
    COLORREF td_ShadowColor;
    int32_t td_ShadowOffsetY;
    int32_t td_ShadowOffsetX;
    COLORREF td_OutlineColor;
    int32_t td_OutlineWidth;
    int32_t td_OutlineFilled;
    COLORREF td_3DColor;
    int32_t td_3DHeight;
    int32_t td_3DWidth;
    // Beside the stored record.
    char* td_pRTF;
};
static_assert(sizeof(int32_t) * 34 == TITLE_RECORD_SIZE);

// Replaces the object's title record by a new one with its defaults (size
// 136, text positions 0.5, no text). 1, or 0 for a null object or no memory.
int CreateTitleData(PlayListEntry* object);
void FreeTitleData(PlayListEntry* object);
TitleData* GetTitleData(const PlayListEntry* object);
// The title text and its length; null and 0 when the title has none.
const char* GetTitleText(const PlayListEntry* object, int32_t* length);
// Replaces the title text by `length` bytes; false without a title record or
// memory.
bool SetTitleText(PlayListEntry* object, const void* text, int32_t length);
// The stored form of the record (34 little-endian words, the text slot 0).
void EncodeTitleRecord(const TitleData& record, uint8_t out[TITLE_RECORD_SIZE]);
// Copies the first `size` bytes (at most 136) of a stored record over
// `record`, so a shorter record keeps the rest. The text pointer stays; a
// record holding a text keeps that text's length, one without takes the
// stored length word (the length of the text chunk that follows).
void DecodeTitleRecord(const uint8_t* bytes, int32_t size, TitleData* record);

// Video effect data while no video engine owns it: a block whose first four
// bytes hold its size in bytes (little-endian), as plug-in settings blocks
// have. Null for sizes below 4.
void* NewEffectDataBlock(const void* bytes, int32_t size);
int32_t GetEffectDataBlockSize(const void* block);
void FreeEffectDataBlock(void* block);
// The object's effect data block freed, or the target given its own copy
// of the source's.
void FreeObjectEffectData(PlayListEntry* object);
void CopyObjectEffectData(PlayListEntry* target, const PlayListEntry* source);

// The stored plug-in chain stream; false when memory runs out.
bool SetObjectDxChainStream(PlayListEntry* object, const void* bytes, int32_t size);
void FreeObjectDxChainStream(PlayListEntry* object);

// Frees all of the above. The title record and the effect data block are
// left to the release service of ModelServices when one is installed and
// it cleared them.
void FreeObjectExtras(PlayListEntry* object);
// After `target` was filled byte by byte from `source`: gives it copies of
// its own of everything above (pointers still shared with the source are
// replaced; on no memory the part is dropped from the copy).
void CopyObjectExtras(PlayListEntry* target, const PlayListEntry* source);
