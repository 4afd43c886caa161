/*
 * Saves and loads the optional chunks of a single object, such as effect data, title, plug-in
 * chain, MIDI settings, notes, comment and decoration. The Save functions return without writing
 * when the object has nothing to store or a save flag suppresses the chunk; otherwise they encode
 * a record and pass it to WriteChunk. LoadObjectExtraChunk picks a reader by chunk id, and the
 * fixed-size readers fill a buffer with defaults or current values first, so that a shorter chunk
 * changes only what it holds. Title text depends on the title record having been loaded before it.
 * Place-holder descriptions are shared between objects through the id map in the read state, which
 * holds references of its own until ReleasePlaceHolderIds runs.
 */
#include "projectfiles/ObjectExtraChunks.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ServiceCall.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Sync.h"
#include "projectfiles/ProjectReader.h"
#include "core/RecordFields.h"
#include "platform/mmio/RiffChunks.h"
#include "audio/EditingServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* SOURCE_NAME = "ObjectExtraChunks.cpp";
// Field sizes within the phoi record: the first text takes bytes 4 to 515, the second bytes 548 to
// 1571. Changing either size moves the fields behind it, whose offsets are written out as numbers
// below.
constexpr int32_t PH_TEXT_SIZE = 512;
constexpr int32_t PH_TEXT2_SIZE = 1024;
// Bit of ph_Word, stored at offset 544 of phoi, that decides in LoadPlaceHolderInfoChunk whether a
// later object shares the description or gets a copy.
constexpr uint32_t PH_PRIVATE_COPY = 0x1;

// The text of a field read from a file, ending at its first zero or at the
// field's end, whichever comes first.
std::string TextOfBytes(const uint8_t* field, int32_t size)
{
    const char* p = reinterpret_cast<const char*>(field);
    return std::string(p, strnlen(p, static_cast<size_t>(size)));
}

// A generated source whose file is a video plug-in transition.
bool IsPluginTransitionObject(const PlayListEntry* o)
{
    // Both the source and its media project are needed: the flag comes from the first, the file
    // name from the second.
    if (!o->ple_SI || !(o->ple_SI->si_MediaFlags & MF_EFFECT) || !o->ple_PI)
        return false;
    const char* name = o->ple_PI->pi_FileName;
    return EndsWithExtension(name, ".VXX") || EndsWithExtension(name, ".M3D") || EndsWithExtension(name, ".T3D");
}

// An object that is null or has no source yields 0, so the flag tests in the writers fail for it
// without a check of their own.
uint32_t MediaFlagsOf(const PlayListEntry* o) { return o && o->ple_SI ? o->ple_SI->si_MediaFlags : 0; }

// Asks a size-then-data service for its bytes.
template <class F>
std::vector<uint8_t> AskForBytes(F service, PlayListEntry* o)
{
    // The service is called twice, first with a null buffer to learn the size, then to fill it. An
    // empty result stands for no service, nothing to store, or a second answer that differs from
    // the first.
    std::vector<uint8_t> bytes;
    if (!service)
        return bytes;
    const int32_t size = service(o, nullptr, 0);
    if (size <= 0)
        return bytes;
    bytes.resize(static_cast<size_t>(size));
    // Half-filled data is dropped whole: if the service announces 100 bytes and then reports 80,
    // the caller gets an empty vector and not 100 bytes with a stale tail.
    if (service(o, bytes.data(), size) != size)
        bytes.clear();
    return bytes;
}

// phoi in its stored form.
void EncodePlaceHolder(const PlaceHolderRecord& r, uint8_t* b)
{
    // Clearing first leaves zeros in the bytes behind short texts, so the stored record doesn't
    // depend on what the caller's buffer held.
    std::memset(b, 0, PLACE_HOLDER_INFO_SIZE);
    PutU32(b, 0, static_cast<uint32_t>(r.ph_Id));
    PutText(b, 4, PH_TEXT_SIZE, r.ph_Description);
    PutU32(b, 516, static_cast<uint32_t>(r.ph_Kind));
    // Two 64-bit values at offsets 520 and 528; NewPlaceHolderFromRecord reads back the lower half
    // of each.
    for (int i = 0; i < 2; ++i) {
        PutI64(b, 520 + 8 * i, r.ph_Words[i]);
    }
    PutU32(b, 536, static_cast<uint32_t>(r.ph_AspectRatio[0]));
    PutU32(b, 540, static_cast<uint32_t>(r.ph_AspectRatio[1]));
    PutU32(b, 544, static_cast<uint32_t>(r.ph_Word));
    PutText(b, 548, PH_TEXT2_SIZE, r.ph_Audio);
}

// A new description (a new id, count 1) filled from a stored record.
PlaceHolderRecord* NewPlaceHolderFromRecord(const uint8_t* b)
{
    PlaceHolderRecord* r = NewPlaceHolderRecord();
    if (!r)
        return nullptr;
    // Both texts are cut at their field's end, so a field filled to its last byte without a zero
    // can't run into the next one.
    const std::string text = TextOfBytes(b + 4, PH_TEXT_SIZE), text2 = TextOfBytes(b + 548, PH_TEXT2_SIZE);
    if (!text.empty())
        SetPlaceHolderDescription(r, text.c_str());
    if (!text2.empty())
        SetPlaceHolderAudio(r, text2.c_str());
    // The id at offset 0 is left out on purpose of sharing: it only has meaning within the file
    // and serves as the key of the id map, while the new description keeps its own id.
    r->ph_Kind = GetI32(b, 516);
    r->ph_Words[0] = GetI32(b, 520); // low 32 bits
    r->ph_Words[1] = GetI32(b, 528);
    r->ph_AspectRatio[0] = GetI32(b, 536);
    r->ph_AspectRatio[1] = GetI32(b, 540);
    r->ph_Word = GetI32(b, 544);
    return r;
}

// A copy of a shared description, with an id of its own.
PlaceHolderRecord* CopyPlaceHolder(const PlaceHolderRecord& from)
{
    PlaceHolderRecord* r = NewPlaceHolderRecord();
    if (!r)
        return nullptr;
    if (from.ph_Description)
        SetPlaceHolderDescription(r, from.ph_Description);
    if (from.ph_Audio)
        SetPlaceHolderAudio(r, from.ph_Audio);
    r->ph_Kind = from.ph_Kind;
    r->ph_Words[0] = from.ph_Words[0];
    r->ph_Words[1] = from.ph_Words[1];
    r->ph_AspectRatio[0] = from.ph_AspectRatio[0];
    r->ph_AspectRatio[1] = from.ph_AspectRatio[1];
    // The private bit is copied along with the rest of the word; a caller that wants a shareable
    // copy has to clear it afterwards.
    r->ph_Word = from.ph_Word;
    return r;
}

// Reads the title record and creates the object's title data for it. This has to happen before the
// title text is read, because LoadTitleTextChunk takes the text's length from here.
ChunkRead LoadTitleChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    uint8_t bytes[TITLE_RECORD_SIZE] = {};
    if (!ReadChunkRecord(file, chunk, bytes, TITLE_RECORD_SIZE, state.fileName))
        return ChunkRead::Damaged;
    if (!CreateTitleData(o))
        return ChunkRead::Applied; // no memory: the object stays without title record
    TitleData* t = GetTitleData(o);
    // The decoder is told how many bytes really came from the file, at most TITLE_RECORD_SIZE, so
    // it can tell a shorter record from one whose tail is zero.
    DecodeTitleRecord(bytes, static_cast<int32_t>(std::min<DWORD>(chunk.cksize, TITLE_RECORD_SIZE)), t);
    // These three fields are reset whatever the file says, so the loaded title starts with the
    // flag cleared and its read position at 0.
    t->td_Flags &= ~TITLE_FLAG_LARGE_RENDER_ANSWERED;
    t->td_ReadPos = 0;
    t->td_StoredTextWord = 0;
    return ChunkRead::Applied;
}

// Starts from the object's current values, so a chunk of only 4 bytes replaces ple_PictureFlags
// and leaves ple_TitleMotion as it was.
ChunkRead LoadPictureFlagsChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    uint8_t bytes[PICTURE_FLAGS_RECORD_SIZE];
    EncodePictureFlagsRecord(*o, bytes); // a shorter record keeps the rest
    if (!ReadChunkRecord(file, chunk, bytes, PICTURE_FLAGS_RECORD_SIZE, state.fileName))
        return ChunkRead::Damaged;
    DecodePictureFlagsRecord(bytes, o);
    return ChunkRead::Applied;
}

// Reads the text that belongs to a title record loaded earlier. A title that already has text
// keeps it, since the wanted length is then taken as 0.
ChunkRead LoadTitleTextChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    TitleData* t = GetTitleData(o);
    if (!t)
        return ChunkRead::Applied; // text without its title record: nothing to attach it to
    // The length comes from the title record; it is bounded by what the
    // chunk holds.
    const int32_t wanted = t->td_pRTF ? 0 : t->td_RTFLength;
    // The smaller of both lengths, and never negative. A record that says 500 with a chunk of 300
    // gives 300 and a trace line; 200 with a chunk of 300 gives 200; -5 gives 0. The comparison is
    // done in 64 bits because cksize is unsigned.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(wanted > 0 ? wanted : 0, chunk.cksize));
    if (n != wanted)
        TracePrintf("%s(%ld) LoadObjectExtraChunk - title text of %ld bytes in a chunk of %lu, %ld kept\n", SOURCE_NAME,
                    static_cast<long>(__LINE__), static_cast<long>(wanted), static_cast<unsigned long>(chunk.cksize),
                    static_cast<long>(n));
    if (n <= 0) {
        // With no text to attach, the length from the record must not stay behind. If the title
        // already had text, its length still describes that text and is left alone.
        if (!t->td_pRTF)
            t->td_RTFLength = 0;
        return ChunkRead::Applied;
    }
    std::vector<uint8_t> text(static_cast<size_t>(n));
    if (!ReadChunkRecord(file, chunk, text.data(), n, state.fileName))
        return ChunkRead::Damaged;
    t->td_RTFLength = 0;
    SetTitleText(o, text.data(), n);
    return ChunkRead::Applied;
}

// Tries to build the live plug-in chain from the chunk. If that fails, the raw bytes are kept on
// the object, and SavePluginChainChunk writes them back, so the settings survive a load and save
// even where the chain can't be built.
ChunkRead LoadPluginChainChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeChunk(file, chunk, bytes, state))
        return ChunkRead::Damaged;
    if (bytes.empty())
        return ChunkRead::Applied;
    const EditingServices& s = GetEditingServices();
    if (s.LoadDxChain(o, bytes.data(), static_cast<int32_t>(bytes.size()), state.fileName)) {
        // The live chain now holds the settings; an older raw stream would be out of step with it
        // and could be written in its place if the chain later gave no data.
        FreeObjectDxChainStream(o);
        return ChunkRead::Applied;
    }
    SetObjectDxChainStream(o, bytes.data(), static_cast<int32_t>(bytes.size()));
    return ChunkRead::Applied;
}

// Encodes the object's present MIDI settings, reads the chunk over them and applies the result, so
// fields beyond the end of a short chunk go back with the values they had in the record.
ChunkRead LoadMidiObjectChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    FileMidiObject record{};
    FillFileMidiObject(o, &record);
    uint8_t bytes[MIDI_OBJECT_RECORD_SIZE];
    EncodeFileMidiObject(record, bytes);
    if (!ReadChunkRecord(file, chunk, bytes, MIDI_OBJECT_RECORD_SIZE, state.fileName))
        return ChunkRead::Damaged;
    DecodeFileMidiObject(bytes, &record);
    ApplyFileMidiObject(o, record);
    return ChunkRead::Applied;
}

// Reads straight into the object's own table. A chunk shorter than COLOR_TABLE_SIZE leaves the
// rest of the table as it was before the read.
ChunkRead LoadColorTableChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    uint8_t* table = AllocObjectColorTable(o, o->ple_ColorTable == nullptr);
    if (!table)
        return ChunkRead::Applied;
    return ReadChunkRecord(file, chunk, table, COLOR_TABLE_SIZE, state.fileName) ? ChunkRead::Applied
                                                                                 : ChunkRead::Damaged;
}

ChunkRead LoadSpecialPositionChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    // An empty chunk counts as damaged here, whereas the plug-in chain and effect data readers
    // accept one as nothing to load.
    if (chunk.cksize == 0)
        return ChunkRead::Damaged;
    uint8_t bytes[SPECIAL_POSITION_SIZE] = {};
    if (!ReadChunkRecord(file, chunk, bytes, SPECIAL_POSITION_SIZE, state.fileName))
        return ChunkRead::Damaged;
    // The object's record is fetched only after the read has succeeded, so a damaged chunk neither
    // creates one nor changes an existing one. Bytes that a short chunk doesn't supply become
    // zero.
    uint8_t* record = GetObjectSpecialPosition(o, true);
    if (record)
        std::memcpy(record, bytes, SPECIAL_POSITION_SIZE);
    return ChunkRead::Applied;
}

// An empty text removes the comment the object had; it is not stored as an empty string.
ChunkRead LoadCommentChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeChunk(file, chunk, bytes, state))
        return ChunkRead::Damaged;
    const std::string text = TextOfBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (text.empty())
        FreeObjectComment(o);
    else
        SetObjectComment(o, text.c_str());
    return ChunkRead::Applied;
}

ChunkRead LoadDecorationChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    std::vector<uint8_t> bytes;
    // The flags word is the least a chunk must hold. With exactly 4 bytes the name is empty.
    if (!ReadWholeChunk(file, chunk, bytes, state) || bytes.size() < 4)
        return ChunkRead::Damaged;
    o->ple_DecorationFlags = GetU32(bytes.data(), 0);
    // The name ends at its zero, at the chunk's end or one byte before the field's end, whichever
    // comes first. A chunk of 10 bytes holding the flags, "a.bmp" and a zero gives 5.
    const size_t name = std::min(strnlen(reinterpret_cast<const char*>(bytes.data() + 4), bytes.size() - 4),
                                 sizeof o->ple_DecorationFile - 1);
    // Clearing the whole field supplies the closing zero and removes the tail of a longer name
    // that was there before.
    std::memset(o->ple_DecorationFile, 0, sizeof o->ple_DecorationFile);
    std::memcpy(o->ple_DecorationFile, bytes.data() + 4, name);
    return ChunkRead::Applied;
}

} // namespace

// The whole data of a variable chunk. False on a short read; a size that
// runs past the end of the file counts as short before anything is
// allocated for it.
bool ReadWholeChunk(HMMIO file, const MMCKINFO& chunk, std::vector<uint8_t>& out, const ProjectReadState& state)
{
    const LONGLONG end = mmioSeek64(file, 0, SEEK_END);
    // The sum is formed in 64 bits: in 32 bits an offset of 0xFFFFFFF0 plus a size of 0x20 would
    // wrap to 0x10 and pass. The upper limit on the size keeps the callers' casts to int32_t and
    // LONG positive.
    if (end < 0 || static_cast<ULONGLONG>(chunk.dwDataOffset) + chunk.cksize > static_cast<ULONGLONG>(end) ||
        chunk.cksize > 0x7FFFFFFF) {
        TracePrintf("%s(%ld) LoadObjectExtraChunk - ERROR chunk of %lu bytes runs past the end of %s\n", SOURCE_NAME,
                    static_cast<long>(__LINE__), static_cast<unsigned long>(chunk.cksize),
                    state.fileName ? state.fileName : "");
        return false;
    }
    // An empty chunk succeeds without a read, so callers have to deal with an empty vector
    // themselves.
    out.assign(chunk.cksize, 0);
    return out.empty() || ReadChunkRecord(file, chunk, out.data(), static_cast<LONG>(out.size()), state.fileName);
}

// ---- writers ----

MMRESULT SaveVfxDataChunk(HMMIO file, PlayListEntry* o, uint32_t saveFlags)
{
    // The media flags must equal MF_EFFECT exactly; an object with further bits set writes no
    // effect data.
    if (!o || MediaFlagsOf(o) != MF_EFFECT || (saveFlags & SAVE_NO_VFX))
        return MMSYSERR_NOERROR;
    std::vector<uint8_t> data;
    // A data block on the object takes precedence and is written in full, including the size in
    // its first word. The plug-in is asked only when there is no block.
    if (o->ple_pEffectData) {
        const auto* block = static_cast<const uint8_t*>(o->ple_pEffectData);
        data.assign(block, block + GetEffectDataBlockSize(block));
    } else
        data = AskForBytes(GetVideoServices().GetVfxPluginData, o);
    return WriteChunk(file, CK_VFX, data.data(), static_cast<LONG>(data.size()));
}

MMRESULT SavePlaceHolderInfoChunk(HMMIO file, PlayListEntry* o)
{
    if (!o || !o->ple_PlaceHolder)
        return MMSYSERR_NOERROR;
    uint8_t bytes[PLACE_HOLDER_INFO_SIZE];
    EncodePlaceHolder(*o->ple_PlaceHolder, bytes);
    return WriteChunk(file, CK_PHOI, bytes, PLACE_HOLDER_INFO_SIZE);
}

// Writes the title record and then its text, in the order the readers need: the record's length
// tells LoadTitleTextChunk how much of the text chunk to take.
MMRESULT SaveTitleChunks(HMMIO file, PlayListEntry* o, uint32_t saveFlags)
{
    const TitleData* t = GetTitleData(o);
    if (!t || !(MediaFlagsOf(o) & MF_TITLE) || (saveFlags & SAVE_NO_TITLE))
        return MMSYSERR_NOERROR;
    int32_t length = 0;
    const char* text = GetTitleText(o, &length);
    // The changes for the file are made on a copy, so saving leaves the live title's size, length
    // and read position alone.
    TitleData stored = *t;
    stored.td_Size = TITLE_RECORD_SIZE; // the record we hold, whatever a file said
    // Uses the length that GetTitleText reports, the same number of bytes that goes into the text
    // chunk below.
    stored.td_RTFLength = length;
    stored.td_ReadPos = 0;
    uint8_t bytes[TITLE_RECORD_SIZE];
    EncodeTitleRecord(stored, bytes);
    if (MMRESULT rc = WriteChunk(file, CK_TITL, bytes, TITLE_RECORD_SIZE))
        return rc;
    if (!text || (saveFlags & SAVE_NO_TITLE_TEXT))
        return MMSYSERR_NOERROR;
    return WriteChunk(file, CK_TTXT, text, length);
}

// Also supplies the starting values in LoadPictureFlagsChunk, so its offsets must stay the same as
// those in DecodePictureFlagsRecord.
void EncodePictureFlagsRecord(const PlayListEntry& o, uint8_t bytes[PICTURE_FLAGS_RECORD_SIZE])
{
    PutU32(bytes, 0, o.ple_PictureFlags);
    PutU32(bytes, 4, static_cast<uint32_t>(o.ple_TitleMotion));
}

void DecodePictureFlagsRecord(const uint8_t bytes[PICTURE_FLAGS_RECORD_SIZE], PlayListEntry* o)
{
    if (!o)
        return;
    o->ple_PictureFlags = GetU32(bytes, 0);
    o->ple_TitleMotion = GetI32(bytes, 4);
}

// For a video object with both values 0 no chunk is written, while a title with the same values
// gets one with two zero words.
MMRESULT SavePictureFlagsChunk(HMMIO file, PlayListEntry* o)
{
    const uint32_t media = MediaFlagsOf(o);
    if (!(media & MF_VIDEO_PICTURE_TITLE_MASK))
        return MMSYSERR_NOERROR;
    // A title always says how it moves, so that applying a still title's
    // file stops a ticker; other objects only when they are turned.
    if (!(media & MF_TITLE) && o->ple_PictureFlags == 0 && o->ple_TitleMotion == 0)
        return MMSYSERR_NOERROR;
    uint8_t bytes[PICTURE_FLAGS_RECORD_SIZE];
    EncodePictureFlagsRecord(*o, bytes);
    return WriteChunk(file, CK_OPIC, bytes, PICTURE_FLAGS_RECORD_SIZE);
}

// Prefers the live chain, which has the current settings. When there is none, or it returns no
// data, the raw stream kept by LoadPluginChainChunk is written unchanged.
MMRESULT SavePluginChainChunk(HMMIO file, PlayListEntry* o, uint32_t saveFlags)
{
    if (!o || (saveFlags & SAVE_NO_PLUGIN_CHAIN))
        return MMSYSERR_NOERROR;
    if (o->ple_DxChain) {
        const std::vector<uint8_t> stream = AskForBytes(GetEditingServices().SaveDxChain, o);
        if (!stream.empty())
            return WriteChunk(file, CK_NODX, stream.data(), static_cast<LONG>(stream.size()));
    }
    if (!o->ple_DxChainStream || o->ple_DxChainStreamSize <= 0)
        return MMSYSERR_NOERROR;
    return WriteChunk(file, CK_NODX, o->ple_DxChainStream, o->ple_DxChainStreamSize);
}

MMRESULT SaveMidiObjectChunk(HMMIO file, PlayListEntry* o)
{
    if (!o || !(MediaFlagsOf(o) & MF_MIDI) || !o->ple_MidiChannels)
        return MMSYSERR_NOERROR;
    FileMidiObject record{};
    FillFileMidiObject(o, &record);
    uint8_t bytes[MIDI_OBJECT_RECORD_SIZE];
    EncodeFileMidiObject(record, bytes);
    return WriteChunk(file, CK_OMID, bytes, MIDI_OBJECT_RECORD_SIZE);
}

// Needs a visual object that has a table; without one no chunk is written and a reader leaves the
// object's colors alone.
MMRESULT SaveColorTableChunk(HMMIO file, PlayListEntry* o, uint32_t saveFlags)
{
    if (!o || !(MediaFlagsOf(o) & MF_VISUAL_MASK) || !o->ple_ColorTable || (saveFlags & SAVE_NO_COLOR_TABLE))
        return MMSYSERR_NOERROR;
    return WriteChunk(file, CK_OCMC, o->ple_ColorTable, COLOR_TABLE_SIZE);
}

MMRESULT SaveSpecialPositionChunk(HMMIO file, PlayListEntry* o, uint32_t saveFlags)
{
    if (!o || !o->ple_SpecialPosition || (saveFlags & SAVE_NO_SPECIAL_POSITION))
        return MMSYSERR_NOERROR;
    return WriteChunk(file, CK_OSPI, o->ple_SpecialPosition, SPECIAL_POSITION_SIZE);
}

MMRESULT SaveTextNoteChunk(HMMIO file, FOURCC id, const char* text)
{
    if (!text || !*text)
        return MMSYSERR_NOERROR;
    const size_t length = std::strlen(text);
    // Leaves room for the closing zeros, so that the final byte count still fits a LONG.
    if (length > 0x7FFFFFF0)
        return MMIOERR_CANNOTWRITE;
    // The text, its zero and a second zero when that makes the count even.
    std::vector<char> bytes(text, text + length);
    // Rounds to an even count with at least one zero: 3 characters give 4 bytes with one zero, 4
    // characters give 6 bytes with two. LoadTextNoteChunk recognizes the second case by the zero
    // in the last byte but one.
    bytes.resize((length + 2) & ~static_cast<size_t>(1), 0);
    return WriteChunk(file, id, bytes.data(), static_cast<LONG>(bytes.size()));
}

// One chunk for each note that has text. The note's index is stored only through its chunk id, and
// the first failing write ends the loop.
MMRESULT SaveTextNoteChunks(HMMIO file, PlayListEntry* o)
{
    if (!o)
        return MMSYSERR_NOERROR;
    for (int i = 0; i < OBJECT_TEXT_NOTES; ++i)
        if (MMRESULT rc = SaveTextNoteChunk(file, TextNoteChunkId(i), o->ple_TextNotes[i]))
            return rc;
    return MMSYSERR_NOERROR;
}

MMRESULT SaveCommentChunk(HMMIO file, PlayListEntry* o)
{
    if (!o || !o->ple_Comment || !*o->ple_Comment)
        return MMSYSERR_NOERROR;
    // The closing zero is part of the chunk: a comment of 5 characters takes 6 bytes.
    return WriteChunk(file, CK_OCOM, o->ple_Comment, static_cast<LONG>(std::strlen(o->ple_Comment) + 1));
}

// Flags or a file name alone are enough for a chunk; only when both are unset is nothing written.
MMRESULT SaveDecorationChunk(HMMIO file, PlayListEntry* o)
{
    if (!o || (o->ple_DecorationFlags == 0 && !o->ple_DecorationFile[0]))
        return MMSYSERR_NOERROR;
    const size_t name = strnlen(o->ple_DecorationFile, sizeof o->ple_DecorationFile - 1);
    // Flags word, name and closing zero: "a.bmp" gives 4 + 5 + 1 = 10 bytes, the last one already
    // zero from the vector's fill.
    std::vector<uint8_t> bytes(4 + name + 1, 0);
    PutU32(bytes.data(), 0, o->ple_DecorationFlags);
    std::memcpy(bytes.data() + 4, o->ple_DecorationFile, name);
    return WriteChunk(file, CK_ODEC, bytes.data(), static_cast<LONG>(bytes.size()));
}

// ---- readers ----

ChunkRead LoadVfxDataChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, ProjectReadState& state)
{
    if (!o)
        return ChunkRead::Applied;
    // The old block is released before the chunk is read, and the pointer cleared at once so that
    // no later exit leaves it pointing to freed memory. After a damaged or empty chunk the object
    // has no effect data block.
    if (o->ple_pEffectData) {
        TracePrintf("%s(%ld) Need to delete old VFX data before loading new\n", SOURCE_NAME,
                    static_cast<long>(__LINE__));
        FreeEffectDataBlock(o->ple_pEffectData);
        o->ple_pEffectData = nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeChunk(file, chunk, bytes, state))
        return ChunkRead::Damaged;
    if (bytes.empty())
        return ChunkRead::Applied;
    const VideoServices& s = GetVideoServices();
    // A plug-in transition gets its bytes handed to the plug-in. If the service isn't there or
    // refuses them, they are kept as a data block below, which SaveVfxDataChunk can write again.
    if (IsPluginTransitionObject(o) && s.AttachVfxPluginData &&
        s.AttachVfxPluginData(o, bytes.data(), static_cast<int32_t>(bytes.size())))
        return ChunkRead::Applied;
    // A data block carries its own size in its first word; the chunk is
    // what was stored, so its size wins over a word that says otherwise.
    const int32_t size = static_cast<int32_t>(bytes.size());
    // The size word read next needs 4 bytes; anything shorter can't be a data block. The chunk
    // still counts as applied, so the load goes on.
    if (size < 4) {
        TracePrintf("%s(%ld) LoadVfxDataChunk - ERROR effect data of %ld bytes ignored\n", SOURCE_NAME,
                    static_cast<long>(__LINE__), static_cast<long>(size));
        return ChunkRead::Applied;
    }
    if (GetI32(bytes.data(), 0) != size)
        TracePrintf("%s(%ld) LoadVfxDataChunk - effect data says %lu bytes, the chunk holds %ld\n", SOURCE_NAME,
                    static_cast<long>(__LINE__), static_cast<unsigned long>(GetU32(bytes.data(), 0)),
                    static_cast<long>(size));
    o->ple_pEffectData = NewEffectDataBlock(bytes.data(), size);
    return ChunkRead::Applied;
}

// Gives the object its place-holder description. Objects whose chunks carry the same file id share
// one description, found through state.placeHolderIds. An object that already has a description
// keeps it.
ChunkRead LoadPlaceHolderInfoChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo*, PlayListEntry* o,
                                   ProjectReadState& state)
{
    if (!o || o->ple_PlaceHolder)
        return ChunkRead::Applied;
    uint8_t bytes[PLACE_HOLDER_INFO_SIZE] = {};
    // Defaults for a record that ends early: both 64-bit words at 520 and 528 become -1, and the
    // second aspect ratio value becomes 1.
    PutU32(bytes, 520, 0xFFFFFFFFu);
    PutU32(bytes, 524, 0xFFFFFFFFu);
    PutU32(bytes, 528, 0xFFFFFFFFu);
    PutU32(bytes, 532, 0xFFFFFFFFu);
    PutU32(bytes, 540, 1);
    if (!ReadChunkRecord(file, chunk, bytes, PLACE_HOLDER_INFO_SIZE, state.fileName))
        return ChunkRead::Damaged;
    // The id is valid only within this load and is used just to look up the map.
    const int32_t fileId = GetI32(bytes, 0);
    const uint32_t flags = GetU32(bytes, 544);
    auto known = state.placeHolderIds.find(fileId);
    if (known != state.placeHolderIds.end() && known->second) {
        PlaceHolderRecord* shared = known->second;
        if ((shared->ph_Word & PH_PRIVATE_COPY) && !(flags & PH_PRIVATE_COPY)) {
            // A private description stays with its first owner: this
            // object gets a copy that is not private.
            PlaceHolderRecord* copy = CopyPlaceHolder(*shared);
            if (!copy)
                return ChunkRead::Applied;
            // The copy is not entered in the map, so each later object that isn't private gets
            // another copy of its own.
            copy->ph_Word &= ~static_cast<int32_t>(PH_PRIVATE_COPY);
            o->ple_PlaceHolder = copy;
        } else {
            // The object's reference. Increment without the matching release in the object's
            // cleanup would keep the description alive for good.
            InterlockedIncrement(&shared->ph_RefCount);
            o->ple_PlaceHolder = shared;
        }
        return ChunkRead::Applied;
    }
    PlaceHolderRecord* r = NewPlaceHolderFromRecord(bytes);
    if (!r)
        return ChunkRead::Applied;
    // The count starts at 1 for this object and becomes 2 here. With a second object sharing the
    // description it is 3, and ReleasePlaceHolderIds brings it down to 2, one for each object.
    InterlockedIncrement(&r->ph_RefCount); // the id map's reference
    state.placeHolderIds[fileId] = r;
    o->ple_PlaceHolder = r;
    return ChunkRead::Applied;
}

// Gives back the map's references once the load no longer needs to look up ids. Descriptions in
// use live on through their objects' references. Clearing the map makes a second call do nothing.
void ReleasePlaceHolderIds(ProjectReadState& state)
{
    for (auto& [id, record] : state.placeHolderIds)
        ReleasePlaceHolder(record);
    state.placeHolderIds.clear();
}

ChunkRead LoadTextNoteChunk(HMMIO file, const MMCKINFO& chunk, PlayListEntry* o, int index, ProjectReadState& state)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeChunk(file, chunk, bytes, state))
        return ChunkRead::Damaged;
    size_t n = bytes.size();
    // Text "abcd" is stored as 6 bytes with zeros at 4 and 5; byte 4 is zero, so n becomes 5. For
    // "abc" in 4 bytes, byte 2 is a letter and n stays 4. Either way n includes one closing zero.
    if (n >= 2 && bytes[n - 2] == 0)
        --n; // the pad zero of an odd count
    // A damaged note without its zero ends at the chunk's end.
    SetObjectTextNote(o, index, reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(n));
    return ChunkRead::Applied;
}

// Sends a chunk to its reader by id. NotMine tells the caller that the chunk is none of these, or
// that there is no object to apply it to; it is not an error.
ChunkRead LoadObjectExtraChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project, PlayListEntry* o,
                               ProjectReadState& state)
{
    if (!o)
        return ChunkRead::NotMine;
    // The note ids come from a function of the index, so they are compared in a loop ahead of the
    // switch.
    for (int i = 0; i < OBJECT_TEXT_NOTES; ++i)
        if (chunk.ckid == TextNoteChunkId(i))
            return LoadTextNoteChunk(file, chunk, o, i, state);
    switch (chunk.ckid) {
    case CK_VFX: return LoadVfxDataChunk(file, chunk, o, state);
    case CK_PHOI: return LoadPlaceHolderInfoChunk(file, chunk, project, o, state);
    case CK_TITL: return LoadTitleChunk(file, chunk, o, state);
    case CK_TTXT: return LoadTitleTextChunk(file, chunk, o, state);
    case CK_OPIC: return LoadPictureFlagsChunk(file, chunk, o, state);
    // Two ids share one reader; SavePluginChainChunk writes only CK_NODX.
    case CK_NODX:
    case CK_OBDX: return LoadPluginChainChunk(file, chunk, o, state);
    case CK_OMID: return LoadMidiObjectChunk(file, chunk, o, state);
    case CK_OCMC: return LoadColorTableChunk(file, chunk, o, state);
    case CK_OSPI: return LoadSpecialPositionChunk(file, chunk, o, state);
    case CK_OCOM: return LoadCommentChunk(file, chunk, o, state);
    case CK_ODEC: return LoadDecorationChunk(file, chunk, o, state);
    default: return ChunkRead::NotMine;
    }
}

// ---- omid ----

void FillFileMidiObject(const PlayListEntry* o, FileMidiObject* r)
{
    if (!r)
        return;
    *r = FileMidiObject{};
    if (!o)
        return;
    // The tempo is set even when the object has no channel data; the remaining fields then keep
    // their defaults.
    r->bpm = o->ple_BPM;
    const MidiChannelRecord* m = o->ple_MidiChannels;
    if (!m)
        return;
    for (int c = 0; c < 16; ++c) {
        const auto& ch = m->mc_Channels[c];
        r->transpose[c] = static_cast<uint8_t>(ch.mc_Transpose);
        r->map[c] = ch.mc_Map;
        r->value[c] = ch.mc_Byte;
        r->pairs[c][0] = ch.mc_Pair[0];
        r->pairs[c][1] = ch.mc_Pair[1];
        // Both lists are stored one higher than in the model, so the model's 255 appears as 0 in
        // the file and 3 appears as 4.
        r->list4[c] = static_cast<uint8_t>(ch.mc_More[0] + 1); // 255 wraps to 0
        r->list5[c] = static_cast<uint8_t>(ch.mc_More[1] + 1);
    }
    r->words[0] = m->mc_Words[0];
    r->words[1] = m->mc_Words[1];
    r->byte1 = m->mc_Bytes[0];
    // Only the lower four bits belong to the file; ApplyFileMidiObject leaves the upper four of
    // the object as they are.
    r->mode = m->mc_Bytes[1] & 0x0F;
}

void ApplyFileMidiObject(PlayListEntry* o, const FileMidiObject& r)
{
    // Creates the channel data if the object has none. If that fails, the tempo is left unchanged
    // too.
    MidiChannelRecord* m = GetObjectMidiChannels(o, true);
    if (!m)
        return;
    o->ple_BPM = r.bpm;
    for (int c = 0; c < 16; ++c) {
        auto& ch = m->mc_Channels[c];
        ch.mc_Transpose = static_cast<int8_t>(r.transpose[c]);
        ch.mc_Map = r.map[c];
        ch.mc_Byte = r.value[c];
        ch.mc_Pair[0] = r.pairs[c][0];
        ch.mc_Pair[1] = r.pairs[c][1];
        ch.mc_More[0] = 255;
        // Undoes the offset of one: 4 becomes 3, and 0 wraps to 255.
        ch.mc_More[1] = static_cast<uint8_t>(r.list5[c] - 1);
    }
    m->mc_Words[0] = r.words[0];
    m->mc_Words[1] = r.words[1];
    m->mc_Bytes[0] = r.byte1;
    // Replaces the lower four bits only: 0xA3 with a mode of 5 becomes 0xA5.
    m->mc_Bytes[1] = static_cast<uint8_t>((m->mc_Bytes[1] & 0xF0) | (r.mode & 0x0F));
}

// Fields follow each other without gaps: five blocks of 16, 16, 16, 32 and later 16 + 16 bytes
// around the single values at 84 to 89, ending at byte 121. DecodeFileMidiObject must use the same
// offsets.
void EncodeFileMidiObject(const FileMidiObject& r, uint8_t b[MIDI_OBJECT_RECORD_SIZE])
{
    std::memset(b, 0, MIDI_OBJECT_RECORD_SIZE);
    PutFloat(b, 0, r.bpm);
    std::memcpy(b + 4, r.transpose, 16);
    std::memcpy(b + 20, r.map, 16);
    std::memcpy(b + 36, r.value, 16);
    std::memcpy(b + 52, r.pairs, 32);
    PutI16(b, 84, r.words[0]);
    PutI16(b, 86, r.words[1]);
    b[88] = r.byte1;
    b[89] = r.mode & 0x0F;
    std::memcpy(b + 90, r.list4, 16);
    std::memcpy(b + 106, r.list5, 16);
}

void DecodeFileMidiObject(const uint8_t b[MIDI_OBJECT_RECORD_SIZE], FileMidiObject* r)
{
    if (!r)
        return;
    r->bpm = GetFloat(b, 0);
    std::memcpy(r->transpose, b + 4, 16);
    std::memcpy(r->map, b + 20, 16);
    std::memcpy(r->value, b + 36, 16);
    std::memcpy(r->pairs, b + 52, 32);
    r->words[0] = GetI16(b, 84);
    r->words[1] = GetI16(b, 86);
    r->byte1 = b[88];
    // Taken whole, upper bits included; ApplyFileMidiObject masks it before it reaches the object.
    r->mode = b[89];
    std::memcpy(r->list4, b + 90, 16);
    std::memcpy(r->list5, b + 106, 16);
}
