// The optional chunks of an object LIST that carry one record of the object
// each: video effect data, place-holder description, title, picture flags
// and title motion, MIDI channels, plug-in chain, colour-correction table,
// special position, text notes and comment. The object writer calls the writers in the file's chunk order;
// the object reader hands every chunk after objc to LoadObjectExtraChunk.
#pragma once

#include "platform/mmio/RiffChunks.h"

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;
struct ProjectReadState;

constexpr FOURCC CK_VFX = mmioFOURCC('v', 'f', 'x', ' ');
constexpr FOURCC CK_PHOI = mmioFOURCC('p', 'h', 'o', 'i');
constexpr FOURCC CK_TITL = mmioFOURCC('t', 'i', 't', 'l');
constexpr FOURCC CK_TTXT = mmioFOURCC('t', 't', 'x', 't');
constexpr FOURCC CK_OPIC = mmioFOURCC('o', 'p', 'i', 'c');
constexpr FOURCC CK_NODX = mmioFOURCC('n', 'o', 'd', 'x');
constexpr FOURCC CK_OBDX = mmioFOURCC('o', 'b', 'd', 'x');
constexpr FOURCC CK_OMID = mmioFOURCC('o', 'm', 'i', 'd');
constexpr FOURCC CK_OCMC = mmioFOURCC('o', 'c', 'm', 'c');
constexpr FOURCC CK_OSPI = mmioFOURCC('o', 's', 'p', 'i');
constexpr FOURCC CK_OCOM = mmioFOURCC('o', 'c', 'o', 'm');
constexpr FOURCC CK_ODEC = mmioFOURCC('o', 'd', 'e', 'c');
inline FOURCC TextNoteChunkId(int index) { return mmioFOURCC('t', 'n', 'f', static_cast<char>('1' + index)); }

constexpr int32_t PLACE_HOLDER_INFO_SIZE = 1576;
constexpr int32_t MIDI_OBJECT_RECORD_SIZE = 124;

// opic: the object's picture flags (ple_PictureFlags: a picture's quarter
// turns, a title's background and soft edges) at offset 0 and a title's
// motion (ple_TitleMotion) at offset 4, so that rolls, tickers and turned
// pictures load as they were saved. Written for every title and for a video
// or picture whose words are not both 0; a file without it leaves them 0.
constexpr int32_t PICTURE_FLAGS_RECORD_SIZE = 8;
// The picture flags that belong to a title's look: black and white
// background, soft edges.
constexpr uint32_t TITLE_LOOK_PICTURE_FLAGS = 0x2000 | 0x4000 | 0x80000000u;
void EncodePictureFlagsRecord(const PlayListEntry& object, uint8_t bytes[PICTURE_FLAGS_RECORD_SIZE]);
void DecodePictureFlagsRecord(const uint8_t bytes[PICTURE_FLAGS_RECORD_SIZE], PlayListEntry* object);

// Save-flag bits that suppress one of these chunks.
constexpr uint32_t SAVE_NO_VFX = 0x4;
constexpr uint32_t SAVE_NO_TITLE = 0x400;
constexpr uint32_t SAVE_NO_TITLE_TEXT = 0x800;
constexpr uint32_t SAVE_NO_PLUGIN_CHAIN = 0x4000;
constexpr uint32_t SAVE_NO_COLOR_TABLE = 0x8000;
constexpr uint32_t SAVE_NO_SPECIAL_POSITION = 0x10000;

// Writers: each writes its chunk only when the object has what the chunk
// holds and `saveFlags` does not suppress it. 0 or the failing mmio code
// (the caller shows it).
[[nodiscard]] MMRESULT SaveVfxDataChunk(HMMIO file, PlayListEntry* object, uint32_t saveFlags);         // vfx
[[nodiscard]] MMRESULT SavePlaceHolderInfoChunk(HMMIO file, PlayListEntry* object);                     // phoi
[[nodiscard]] MMRESULT SaveTitleChunks(HMMIO file, PlayListEntry* object, uint32_t saveFlags);          // titl, ttxt
[[nodiscard]] MMRESULT SavePictureFlagsChunk(HMMIO file, PlayListEntry* object);                        // opic
[[nodiscard]] MMRESULT SavePluginChainChunk(HMMIO file, PlayListEntry* object, uint32_t saveFlags);     // nodx
[[nodiscard]] MMRESULT SaveMidiObjectChunk(HMMIO file, PlayListEntry* object);                          // omid
[[nodiscard]] MMRESULT SaveColorTableChunk(HMMIO file, PlayListEntry* object, uint32_t saveFlags);      // ocmc
[[nodiscard]] MMRESULT SaveSpecialPositionChunk(HMMIO file, PlayListEntry* object, uint32_t saveFlags); // ospi
[[nodiscard]] MMRESULT SaveTextNoteChunks(HMMIO file, PlayListEntry* object);                           // tnf1..tnf3
[[nodiscard]] MMRESULT SaveCommentChunk(HMMIO file, PlayListEntry* object);                             // ocom
// odec: a decoration host's marks, its decoration flags (ple_DecorationFlags)
// as a 32-bit word and the name of its decoration file (ple_DecorationFile)
// with its zero; written only for an object that has either. Readers that
// do not know the chunk skip it and load the object without its decoration.
[[nodiscard]] MMRESULT SaveDecorationChunk(HMMIO file, PlayListEntry* object);
// One text note as chunk `id`: the text, its zero and one more zero when
// that count is odd. Nothing for a null or empty text.
[[nodiscard]] MMRESULT SaveTextNoteChunk(HMMIO file, FOURCC id, const char* text);

// Reader: applies one chunk of an object LIST (the file is at the chunk's
// data). NotMine: not one of them (the caller handles or skips it);
// Damaged: a short or invalid read (the object reader stops with failure).
[[nodiscard]] ChunkRead LoadObjectExtraChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project,
                                             PlayListEntry* object, ProjectReadState& state);
// The single readers behind it (same results).
[[nodiscard]] ChunkRead LoadVfxDataChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* object,
                                         ProjectReadState& state);
[[nodiscard]] ChunkRead LoadPlaceHolderInfoChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project,
                                                 PlayListEntry* object, ProjectReadState& state);
[[nodiscard]] ChunkRead LoadTextNoteChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* object, int index,
                                          ProjectReadState& state);

// The place-holder descriptions of one load are held by the id map with a
// reference each; the reader releases them when the load ends.
void ReleasePlaceHolderIds(ProjectReadState& state);

// omid: the object's MIDI channel record in its stored form.
struct FileMidiObject {
    float bpm;
    uint8_t transpose[16]; // list 1
    uint8_t map[16];       // list 2
    uint8_t value[16];     // list 3
    uint8_t pairs[16][2];
    int16_t words[2];
    uint8_t byte1;
    uint8_t mode;      // low 4 bits
    uint8_t list4[16]; // each stored + 1 (255 as 0)
    uint8_t list5[16];
};
void FillFileMidiObject(const PlayListEntry* object, FileMidiObject* record);
// Creates the channel record when missing. List 4 becomes all 255, list 5
// the stored value - 1, and only the low 4 bits of the mode are taken.
void ApplyFileMidiObject(PlayListEntry* object, const FileMidiObject& record);
void EncodeFileMidiObject(const FileMidiObject& record, uint8_t out[MIDI_OBJECT_RECORD_SIZE]);
void DecodeFileMidiObject(const uint8_t in[MIDI_OBJECT_RECORD_SIZE], FileMidiObject* record);

// The whole data of a variable chunk. False on a short read; a size that
// runs past the end of the file counts as short before anything is
// allocated for it.
[[nodiscard]] bool ReadWholeChunk(HMMIO file, const MMCKINFO& chunk, std::vector<uint8_t>& out,
                                  const ProjectReadState& state);
