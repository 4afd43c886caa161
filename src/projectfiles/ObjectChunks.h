// Tracks and objects in project, object and effect files: LIST trks with
// one LIST trck per track and the master track's mtrc, and one LIST objs
// per object (objc first, then the object's optional chunks). Writers fill
// the fixed records from the model; readers create objects from them.
#pragma once

#include "platform/mmio/RiffChunks.h"

#include <cstdint>

struct ProjektInfo;
struct SampleInfo; // a track
struct PlayListEntry;
struct ProjectReadState;
struct MovieFrameWriters;

constexpr FOURCC LIST_TRCK = mmioFOURCC('t', 'r', 'c', 'k');
constexpr FOURCC LIST_MTRC = mmioFOURCC('m', 't', 'r', 'c');
constexpr FOURCC LIST_OBJS = mmioFOURCC('o', 'b', 'j', 's');
constexpr FOURCC CK_TRCI = mmioFOURCC('t', 'r', 'c', 'i');
constexpr FOURCC CK_TDRX = mmioFOURCC('t', 'd', 'r', 'x');
constexpr FOURCC CK_TECO = mmioFOURCC('t', 'e', 'c', 'o');
constexpr FOURCC CK_TCMP = mmioFOURCC('t', 'c', 'm', 'p');
constexpr FOURCC CK_OBJC = mmioFOURCC('o', 'b', 'j', 'c');
constexpr FOURCC CK_OEFF = mmioFOURCC('o', 'e', 'f', 'f');
constexpr FOURCC CK_OEFA = mmioFOURCC('o', 'e', 'f', 'a');
constexpr FOURCC CK_OEFC = mmioFOURCC('o', 'e', 'f', 'c');
constexpr FOURCC CK_OTRN = mmioFOURCC('o', 't', 'r', 'n');
constexpr FOURCC CK_SFNM = mmioFOURCC('s', 'f', 'n', 'm');
constexpr FOURCC CK_USGR = mmioFOURCC('u', 's', 'g', 'r');
constexpr FOURCC FILE_KIND_SVIP = mmioFOURCC('S', 'V', 'I', 'P');
constexpr FOURCC FILE_KIND_SOBJ = mmioFOURCC('S', 'O', 'B', 'J');
constexpr FOURCC FILE_KIND_SCFX = mmioFOURCC('S', 'C', 'F', 'X');
constexpr FOURCC FILE_KIND_STFX = mmioFOURCC('S', 'T', 'F', 'X');

// Record sizes in the file.
constexpr int32_t TRACK_INFO_SIZE = 420;
constexpr int32_t TRACK_EQ_BAND_SIZE = 16;      // teq1..teq3
constexpr int32_t TRACK_ECHO_SIZE = 28;         // teco
constexpr int32_t TRACK_COMPRESSOR_SIZE = 116;  // tcmp
constexpr int32_t FILE_OBJECT_SIZE = 324;       // objc
constexpr int32_t FILE_EFFECTS_SIZE = 236;      // oeff
constexpr int32_t FILE_EFFECT_ARRAY_SIZE = 476; // oefa: 119 int32
constexpr int32_t FILE_EFFECT_FLAGS_SIZE = 20;  // oefc
constexpr int32_t OBJECT_TEMPO_SIZE = 8;        // otrn
constexpr int32_t OBJECT_LINK_WORD_SIZE = 8;    // hcin
constexpr int32_t OBJECT_GROUP_SIZE = 12;       // usgr
constexpr int32_t SOURCE_NAME_CHUNK_MAX = 259;  // sfnm
constexpr int32_t FILE_EFFECTS_VERSION = 8;     // record version the writer gives oeff and oefc
// objc: the object's first and last sample of its source.
constexpr int FILE_OBJECT_START_SAMPLE = 8;
constexpr int FILE_OBJECT_END_SAMPLE = 12;

// SCOI: the block an object file's group of objects spans.
struct ObjectGroupBlock {
    int32_t firstTrack;
    int32_t trackCount;
    int32_t earliestStart;
    int32_t latestEnd;
    int32_t groupId;
};
constexpr int OBJECT_GROUP_BLOCK_SIZE = 20;

// Save flags of the track and object writers: bits that suppress chunks
// (and, for 4, a track's objects), bit 19 drops the mix modes from oeff,
// bit 31 adds sfnm.
constexpr uint32_t SAVE_NO_OBJECTS = 0x4;
constexpr uint32_t SAVE_NO_AUDIO_FX = 0x8;
constexpr uint32_t SAVE_NO_CURVES = 0x20;
constexpr uint32_t SAVE_NO_FILE_EFFECTS = 0x40;
constexpr uint32_t SAVE_NO_EFFECT_ARRAY = 0x80;
constexpr uint32_t SAVE_NO_EFFECT_FLAGS = 0x100;
constexpr uint32_t SAVE_NO_TEMPO = 0x1000;
constexpr uint32_t SAVE_NO_LINK_WORD = 0x40000;
constexpr uint32_t SAVE_DROP_MIX_MODES = 0x80000;
constexpr uint32_t SAVE_OBJECTS_ON_TRACKS = 0x80000000;

// Writers: MMSYSERR_NOERROR or the failing mmio code (a failure fails the
// save). SaveTrackListsInFile writes the content of the LIST trks that the
// movie writer opens: the trck lists and the master's mtrc.
[[nodiscard]] MMRESULT SaveTrackListsInFile(ProjektInfo* project, const char* name, HMMIO file, uint32_t flags);
[[nodiscard]] MMRESULT SaveTrackInFile(ProjektInfo* project, SampleInfo* track, const char* name, HMMIO file,
                                       uint32_t flags);
[[nodiscard]] MMRESULT SaveObjectInFile(ProjektInfo* project, SampleInfo* track, PlayListEntry* object,
                                        const char* name, HMMIO file, uint32_t flags);
// The place-holder objects of a movie (pi_PlaceHolderList), each as a
// LIST objs without track.
[[nodiscard]] MMRESULT SaveObjectPlaceHolders(ProjektInfo* project, const char* name, HMMIO file);

// Readers. `state` carries the file name, the load flags, the version block
// and the place-holder id map of this load. The list readers answer Applied
// or Damaged.
[[nodiscard]] ChunkRead LoadTrackChunks(HMMIO file, const MMCKINFO& trackList, SampleInfo* track, ProjektInfo* project,
                                        ProjectReadState& state, void* progress);
// insertPosition -1 when loading a project; fileKind the id of the file's
// header chunk (SVIP, SOBJ, SCFX, STFX) or 0. The new object or null.
PlayListEntry* LoadObjectChunks(HMMIO file, const MMCKINFO& objectList, SampleInfo* track, ProjektInfo* project,
                                int32_t insertPosition, ProjectReadState& state, FOURCC fileKind, bool effectFileMode,
                                const ObjectGroupBlock* groupBlock);
[[nodiscard]] ChunkRead LoadPlaceHolderList(HMMIO file, const MMCKINFO& listChunk, ProjektInfo* project,
                                            ProjectReadState& state);
// LIST trks of a movie: its trck lists go to the movie's tracks in order
// (from state.firstTrack on), mtrc to the master track.
[[nodiscard]] ChunkRead LoadTrackList(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, ProjectReadState& state);

// The progress window of a load: `show` gets the position and the text.
struct TrackLoadProgress {
    void (*show)(void* context, int32_t position, const char* text) = nullptr;
    void* context = nullptr;
};
// Only with a progress (a TrackLoadProgress) and more than one track.
void ShowTrackLoadProgress(void* progress, int32_t trackNumber, int32_t trackCount, const char* text);

// Records. Offsets and meanings are those of the chunks; every record is
// `size` little-endian bytes.
void FillTrackInfo(SampleInfo* track, uint8_t record[TRACK_INFO_SIZE]);
// `record` as read over the pre-filled defaults (PrefillTrackInfo).
void PrefillTrackInfo(const SampleInfo* track, uint8_t record[TRACK_INFO_SIZE]);
void ApplyTrackInfo(SampleInfo* track, const uint8_t record[TRACK_INFO_SIZE], int32_t fileVersion, uint32_t loadFlags);

// False when the object's sample is not one of its media project's.
bool FillFileObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, uint8_t record[FILE_OBJECT_SIZE]);
void PrefillFileObject(uint8_t record[FILE_OBJECT_SIZE]);
PlayListEntry* CreateObjectFromFileObject(SampleInfo* track, uint8_t record[FILE_OBJECT_SIZE], ProjektInfo* media,
                                          int32_t fileVersion);
// The dynamic-effect set from objc offsets 212..227 (empty for the old
// transition versions 2, 3, 11); offset 228 becomes -1.
void ReadObjectDynamicEffectSet(int32_t fileVersion, uint8_t fileObject[FILE_OBJECT_SIZE], PlayListEntry* object);

// With prefill the record version is 0 (the reader's pre-fill), else 8.
void FillFileEffects(PlayListEntry* object, uint8_t record[FILE_EFFECTS_SIZE], bool prefill, bool dropModes);
void FillFileEffectArray(PlayListEntry* object, int32_t values[119]);
void FillFileEffectFlags(PlayListEntry* object, uint8_t record[FILE_EFFECT_FLAGS_SIZE], bool prefill);
// `frame` is the size old position fields refer to (the movie's picture
// size); null leaves them out.
void ApplyFileEffects(PlayListEntry* object, const uint8_t record[FILE_EFFECTS_SIZE], int32_t fileVersion,
                      const int32_t* frame);
void ApplyFileEffectArray(PlayListEntry* object, const int32_t values[119], int32_t fileVersion, bool keepCrop);
void ApplyFileEffectFlags(PlayListEntry* object, const uint8_t record[FILE_EFFECT_FLAGS_SIZE], bool fromFile);

// Hands the track and place-holder writers to a movie writer table.
void FillObjectChunkWriters(MovieFrameWriters* writers);
