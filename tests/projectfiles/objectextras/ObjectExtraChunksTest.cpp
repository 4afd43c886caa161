// The one-record chunks of an object LIST written through a real mmio file
// and read back onto another object: per media kind, the save flags that
// suppress them, the stored forms of text notes and MIDI channels, a
// title's motion and a picture's turns, place-
// holder sharing within one load, and damaged chunks.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"
#include "audio/EditingServices.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ObjectExtraChunksTest = ModelFixture;

// Both the writer and the reader below use this list type, so a file made by WriteObjectList is
// found again by the MMIO_FINDLIST descent in ReadObjectList.
constexpr FOURCC OBJS = mmioFOURCC('o', 'b', 'j', 's');

// One chunk as met in the file. The size is the chunk's own cksize, which leaves out the pad byte
// after odd data, so a 37-byte chain shows as 37. The defaulted comparison lets whole lists be
// compared in one check, order included.
struct Seen {
    std::string id;
    DWORD size;
    bool operator==(const Seen&) const = default;
};

// mmioFOURCC puts the first letter in the lowest byte, so on a little-endian machine the bytes in
// memory already read as text. There is no closing zero, hence the explicit 4, and padding blanks
// stay: the effect chunk is "vfx " with a space.
std::string IdText(FOURCC id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

// Writes chunks with `write` into one LIST objs of a RIFF QOWA file.
void WriteObjectList(const std::string& path, const std::function<void(HMMIO)>& write)
{
    MMIOINFO info{};
    HMMIO file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(file, nullptr);
    // Chunks nest, so they are closed in reverse order: the list first, then the RIFF form. Each
    // mmioAscend goes back to write the final size into its header, which is unknown when the
    // chunk is created.
    MMCKINFO riff{}, list{};
    riff.fccType = FORM_QOWA;
    ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    list.fccType = OBJS;
    ASSERT_EQ(mmioCreateChunk(file, &list, MMIO_CREATELIST), MMSYSERR_NOERROR);
    write(file);
    ASSERT_EQ(mmioAscend(file, &list, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(file, &riff, 0), MMSYSERR_NOERROR);
    mmioClose(file, 0);
}

// Hands every chunk of the file's LIST objs to LoadObjectExtraChunk for
// `target`; the chunks met and the reader's results.
std::vector<Seen> ReadObjectList(const std::string& path, PlayListEntry* target, ProjectReadState& state,
                                 std::vector<ChunkRead>* results = nullptr)
{
    // The function returns a value, so it can't use the ASSERT macros, which need a void function.
    // Failures are recorded with EXPECT, and a file that can't be opened gives an empty list.
    std::vector<Seen> seen;
    MMIOINFO info{};
    HMMIO file = mmioOpen(path.c_str(), &info, MMIO_READ);
    EXPECT_NE(file, nullptr);
    if (!file)
        return seen;
    state.fileName = path.c_str();
    MMCKINFO form{}, list{};
    form.fccType = FORM_QOWA;
    EXPECT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    list.fccType = OBJS;
    EXPECT_EQ(mmioDescend(file, &list, &form, MMIO_FINDLIST), MMSYSERR_NOERROR);
    // The chunk is recorded before the loader sees it, so the returned list shows what the file
    // holds even if a chunk is rejected. The callback returns true whatever the loader answers;
    // its verdicts go to `results` for the test to judge.
    const ChunkWalk walked = WalkChunks(file, list, [&](const MMCKINFO& ck) {
        seen.push_back({IdText(ck.ckid), ck.cksize});
        const ChunkRead r = LoadObjectExtraChunk(file, ck, nullptr, target, state);
        if (results)
            results->push_back(r);
        return true;
    });
    EXPECT_EQ(walked, ChunkWalk::Done);
    mmioClose(file, 0);
    return seen;
}

// Writes a chunk byte for byte without the savers, so a test can store records the savers would
// not produce. The size in the header comes from mmioAscend, which also adds a pad byte after an
// odd number of bytes.
void WriteRaw(HMMIO file, FOURCC id, const void* bytes, LONG size)
{
    MMCKINFO ck{};
    ck.ckid = id;
    ASSERT_EQ(mmioCreateChunk(file, &ck, 0), MMSYSERR_NOERROR);
    // A size of 0 makes a chunk with a header and no data, and `bytes` may then be null.
    if (size) {
        ASSERT_EQ(mmioWrite(file, bytes, size), size);
    }
    ASSERT_EQ(mmioAscend(file, &ck, 0), MMSYSERR_NOERROR);
}

// All writers of the extra chunks in the file's order.
MMRESULT SaveAllExtras(HMMIO file, PlayListEntry* o, uint32_t flags)
{
    MMRESULT rc = MMSYSERR_NOERROR;
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // a type of its own and the braced list would have no common element type. The wrappers also
    // hide that some writers take no flags. Every writer is called for every object, so each one
    // decides by itself whether there is something to store. The order here is the order the
    // expected chunk lists rely on.
    for (auto step : {+[](HMMIO f, PlayListEntry*x, uint32_t s) { return SaveVfxDataChunk(f, x, s); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t) { return SavePlaceHolderInfoChunk(f, x); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t s) { return SaveTitleChunks(f, x, s); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t) { return SavePictureFlagsChunk(f, x); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t s) { return SavePluginChainChunk(f, x, s); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t) { return SaveMidiObjectChunk(f, x); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t s) { return SaveColorTableChunk(f, x, s); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t s) { return SaveSpecialPositionChunk(f, x, s); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t) { return SaveTextNoteChunks(f, x); },
                      +[](HMMIO f, PlayListEntry*x, uint32_t) { return SaveCommentChunk(f, x); }})
        if ((rc = step(file, o, flags)) != MMSYSERR_NOERROR)
            return rc;
    return MMSYSERR_NOERROR;
}

// Repeatable test bytes: each is 7 more than the one before, wrapping at 256. Pattern(37, 1)
// starts 01 08 0f 16. Different seeds keep the blocks apart, so data landing in the wrong field
// shows up in a compare.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Fills everything a video object stores besides a place holder. The two notes have an odd and an
// even length on purpose: "abc" with its zero takes 4 bytes, "abcd" needs 5 and is stored as 6.
// The chain's 37 bytes make a chunk that needs a pad byte.
void GiveVisualExtras(PlayListEntry* o)
{
    SetObjectTextNote(o, 0, "abc", 3);
    SetObjectTextNote(o, 1, "abcd", 4);
    SetObjectComment(o, "hello");
    std::memcpy(AllocObjectColorTable(o, true), Pattern(768, 3).data(), 768);
    std::memcpy(GetObjectSpecialPosition(o, true), Pattern(48, 9).data(), 48);
    const std::vector<uint8_t> chain = Pattern(37, 1);
    SetObjectDxChainStream(o, chain.data(), 37);
}

// Gives a title a value in each group of fields that must survive the file. The lengths passed for
// the text count no closing zero, so the ttxt chunk is exactly 10 bytes.
void GiveTitle(PlayListEntry* o)
{
    ASSERT_EQ(CreateTitleData(o), 1);
    TitleData* t = GetTitleData(o);
    // The flags add up to 0x18000300. All of it goes to the file, but the loader clears
    // 0x08000000, so an object read back has 0x10000300.
    t->td_Flags = 0x08000000 | 0x10000000 | 0x300;
    t->td_ScrollRateX = 77;
    t->td_PosX = 0.25f;
    t->td_3DWidth = -4;
    t->td_ShadowColor = 0x123456;
    ASSERT_TRUE(SetTitleText(o, "{\\rtf1 Hi}", 10));
    o->ple_TitleMotion = 0xA0;         // rolls down
    o->ple_PictureFlags = 0x80002000u; // soft edges on black
}

// Each channel gets different values, so mixed-up channels or lists are noticed. Transpose runs
// from -8 to 7, which covers the sign, and the map runs backwards from 15 to 0.
void GiveMidi(PlayListEntry* o)
{
    o->ple_BPM = 96.5f;
    MidiChannelRecord* m = GetObjectMidiChannels(o, true);
    for (int c = 0; c < 16; ++c) {
        m->mc_Channels[c].mc_Transpose = static_cast<int8_t>(c - 8);
        m->mc_Channels[c].mc_Map = static_cast<uint8_t>(15 - c);
        m->mc_Channels[c].mc_Byte = static_cast<uint8_t>(c * 3);
        m->mc_Channels[c].mc_Pair[0] = static_cast<uint8_t>(c);
        m->mc_Channels[c].mc_Pair[1] = static_cast<uint8_t>(100 + c);
        m->mc_Channels[c].mc_More[0] = static_cast<uint8_t>(c);                    // not kept on reading
        m->mc_Channels[c].mc_More[1] = c == 0 ? 255 : static_cast<uint8_t>(c * 2); // 255 goes as 0
    }
    m->mc_Words[0] = -300;
    m->mc_Words[1] = 1234;
    m->mc_Bytes[0] = 0x10;
    // The loader takes just the low four bits of this byte from the file, so the value has to stay
    // below 16 to come back equal on a fresh object.
    m->mc_Bytes[1] = 0x05;
}

// The block is 20 bytes including its leading size word, and the chunk has the same 20 bytes:
// nothing is added around it.
void GiveEffectData(PlayListEntry* o)
{
    std::vector<uint8_t> block = Pattern(20, 40);
    o->ple_pEffectData = NewEffectDataBlock(block.data(), 20);
}

// The -1 in the second word and the two separate texts check that signed values and both text
// fields keep their places in the record.
void GivePlaceHolder(PlayListEntry* o)
{
    PlaceHolderRecord* r = NewPlaceHolderRecord();
    SetPlaceHolderDescription(r, "Opening shot");
    SetPlaceHolderAudio(r, "music.wav");
    r->ph_Kind = 2;
    r->ph_Words[0] = 1000;
    r->ph_Words[1] = -1;
    r->ph_AspectRatio[0] = 16;
    r->ph_AspectRatio[1] = 9;
    o->ple_PlaceHolder = r;
}

TEST_F(ObjectExtraChunksTest, EachMediaKindGetsItsChunksAndReadsThemBack)
{
    // One media kind: how to fill the source object, and the exact chunks its file must then hold,
    // in order and with sizes.
    struct Case {
        const char* name;
        uint32_t media;
        void (*setup)(PlayListEntry*);
        std::vector<Seen> want;
    };
    // The sizes follow from the setups. The place holder's 1576 bytes are a 4-byte id, 512 bytes
    // of text, 32 bytes of numbers and 1028 bytes for the second text. An effect without data
    // still writes a chunk of size 0, and the loader must accept it.
    const Case cases[] = {
        {"video",
         MF_VIDEO,
         GiveVisualExtras,
         {{"nodx", 37}, {"ocmc", 768}, {"ospi", 48}, {"tnf1", 4}, {"tnf2", 6}, {"ocom", 6}}},
        {"title", MF_TITLE, GiveTitle, {{"titl", 136}, {"ttxt", 10}, {"opic", 8}}},
        // A still title on white says so; a picture only once it is turned.
        {"still title", MF_TITLE, [](PlayListEntry*) {}, {{"opic", 8}}},
        {"turned picture", MF_PICTURE, [](PlayListEntry* o) { o->ple_PictureFlags = 3; }, {{"opic", 8}}},
        {"midi", MF_MIDI, GiveMidi, {{"omid", 124}}},
        {"generated", MF_EFFECT, GiveEffectData, {{"vfx ", 20}}},
        {"generated without data", MF_EFFECT, [](PlayListEntry*) {}, {{"vfx ", 0}}},
        {"place holder", MF_VIDEO, GivePlaceHolder, {{"phoi", 1576}}},
        // Audio has no colour table chunk even with a table.
        {"audio", MF_FILE, [](PlayListEntry* o) { AllocObjectColorTable(o, true); }, {}},
    };
    ArrangementBuilder b(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayListEntry* source = b.Add(0, 0, 48000, c.media);
        PlayListEntry* target = b.Add(0, 48000, 96000, c.media);
        // The setup touches the source alone, so whatever the target holds beyond its defaults
        // came through the file.
        c.setup(source);
        const std::string path = temp / (std::string(c.name) + ".qowa");
        WriteObjectList(path, [&](HMMIO f) { EXPECT_EQ(SaveAllExtras(f, source, 0), MMSYSERR_NOERROR); });
        // A new state for each case keeps place holder ids of one file from being matched with
        // those of another.
        ProjectReadState state;
        std::vector<ChunkRead> results;
        EXPECT_EQ(ReadObjectList(path, target, state, &results), c.want);
        for (ChunkRead r : results)
            EXPECT_EQ(r, ChunkRead::Applied);

        // EXPECT_STREQ treats two null pointers as equal, so this loop also checks that notes
        // missing on the source stay missing on the target.
        for (int i = 0; i < OBJECT_TEXT_NOTES; ++i)
            EXPECT_STREQ(GetObjectTextNote(target, i), GetObjectTextNote(source, i));
        EXPECT_STREQ(target->ple_Comment, source->ple_Comment);
        // The audio case has a table on the source but no chunk in the file, so its target has
        // nothing to compare.
        if (c.media != MF_FILE && source->ple_ColorTable) {
            ASSERT_NE(target->ple_ColorTable, nullptr);
            EXPECT_EQ(std::memcmp(target->ple_ColorTable, source->ple_ColorTable, 768), 0);
        }
        if (source->ple_SpecialPosition) {
            ASSERT_NE(target->ple_SpecialPosition, nullptr);
            EXPECT_EQ(std::memcmp(target->ple_SpecialPosition, source->ple_SpecialPosition, 48), 0);
        }
        ASSERT_EQ(target->ple_DxChainStreamSize, source->ple_DxChainStreamSize);
        if (source->ple_DxChainStream) {
            EXPECT_EQ(std::memcmp(target->ple_DxChainStream, source->ple_DxChainStream, 37), 0);
        }
        if (source->ple_pEffectData) {
            ASSERT_EQ(GetEffectDataBlockSize(target->ple_pEffectData), 20);
            EXPECT_EQ(std::memcmp(target->ple_pEffectData, source->ple_pEffectData, 20), 0);
        }
        EXPECT_EQ(target->ple_TitleMotion, source->ple_TitleMotion);
        EXPECT_EQ(target->ple_PictureFlags, source->ple_PictureFlags);
        // A still title was never given title data, so this block runs just for the object filled
        // by GiveTitle, and the plain numbers below are that function's.
        if (const TitleData* s = GetTitleData(source)) {
            const TitleData* t = GetTitleData(target);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->td_Size, 136);
            EXPECT_EQ(t->td_Flags, s->td_Flags & ~0x08000000u); // the render question is asked again
            EXPECT_EQ(t->td_ScrollRateX, 77);
            EXPECT_FLOAT_EQ(t->td_PosX, 0.25f);
            EXPECT_EQ(t->td_3DWidth, -4);
            EXPECT_EQ(t->td_ShadowColor, 0x123456u);
            // The text is compared by its length, since the stored form has no closing zero to
            // rely on.
            int32_t length = 0;
            const char* text = GetTitleText(target, &length);
            ASSERT_EQ(length, 10);
            EXPECT_EQ(std::string(text, 10), "{\\rtf1 Hi}");
        }
        if (const MidiChannelRecord* s = source->ple_MidiChannels) {
            const MidiChannelRecord* t = target->ple_MidiChannels;
            ASSERT_NE(t, nullptr);
            // The tempo belongs to the object and not to the channel record, yet it travels in the
            // same omid chunk.
            EXPECT_FLOAT_EQ(target->ple_BPM, 96.5f);
            for (int ch = 0; ch < 16; ++ch) {
                EXPECT_EQ(t->mc_Channels[ch].mc_Transpose, s->mc_Channels[ch].mc_Transpose);
                EXPECT_EQ(t->mc_Channels[ch].mc_Map, s->mc_Channels[ch].mc_Map);
                EXPECT_EQ(t->mc_Channels[ch].mc_Byte, s->mc_Channels[ch].mc_Byte);
                EXPECT_EQ(t->mc_Channels[ch].mc_Pair[1], s->mc_Channels[ch].mc_Pair[1]);
                // The file holds 1 to 16 here, but the loader ignores that list and leaves 255 in
                // every channel. The next list does come back: 255 is stored as 0 and read as 255,
                // 30 is stored as 31 and read as 30.
                EXPECT_EQ(t->mc_Channels[ch].mc_More[0], 255);
                EXPECT_EQ(t->mc_Channels[ch].mc_More[1], s->mc_Channels[ch].mc_More[1]);
            }
            EXPECT_EQ(t->mc_Words[0], -300);
            EXPECT_EQ(t->mc_Words[1], 1234);
            EXPECT_EQ(t->mc_Bytes[0], 0x10);
            EXPECT_EQ(t->mc_Bytes[1], 0x05);
        }
        if (const PlaceHolderRecord* s = source->ple_PlaceHolder) {
            const PlaceHolderRecord* t = target->ple_PlaceHolder;
            ASSERT_NE(t, nullptr);
            EXPECT_NE(t, s); // a description of this load, with an id of its own
            EXPECT_STREQ(t->ph_Description, "Opening shot");
            EXPECT_STREQ(t->ph_Audio, "music.wav");
            EXPECT_EQ(t->ph_Kind, 2);
            EXPECT_EQ(t->ph_Words[0], 1000);
            EXPECT_EQ(t->ph_Words[1], -1);
            EXPECT_EQ(t->ph_AspectRatio[0], 16);
            EXPECT_EQ(t->ph_AspectRatio[1], 9);
        }
        // The id map holds a reference of its own to each description; this gives it back while
        // the target keeps its own.
        ReleasePlaceHolderIds(state);
    }
}

TEST_F(ObjectExtraChunksTest, SaveFlagsSuppressTheirChunks)
{
    // Three objects are filled once and saved again for each flag, so between them they offer
    // every chunk a flag can drop.
    ArrangementBuilder b(1);
    PlayListEntry* video = b.Add(0, 0, 100, MF_VIDEO);
    GiveVisualExtras(video);
    PlayListEntry* title = b.Add(0, 100, 200, MF_TITLE);
    GiveTitle(title);
    PlayListEntry* generated = b.Add(0, 200, 300, MF_EFFECT);
    GiveEffectData(generated);
    // `remaining` is counted from the full sets: six chunks for the video, three for the title,
    // one for the effect. Flag 0x400 leaves the title with just opic, because the text goes
    // together with titl, while 0x800 drops the text alone and leaves two. An empty `gone` matches
    // nothing, as real ids have four characters.
    const struct {
        uint32_t flag;
        PlayListEntry* object;
        const char* gone;
        size_t remaining;
    } cases[] = {
        {0x4, generated, "vfx ", 0}, {0x400, title, "titl", 1},  {0x800, title, "ttxt", 2},
        {0x4000, video, "nodx", 5},  {0x8000, video, "ocmc", 5}, {0x10000, video, "ospi", 5},
        {0x80000000u, video, "", 6}, // the source-name bit suppresses nothing here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // All cases share one file name: MMIO_CREATE cuts an existing file to zero length, so
        // nothing of the previous case remains.
        const std::string path = temp / "flags.qowa";
        WriteObjectList(path, [&](HMMIO f) { EXPECT_EQ(SaveAllExtras(f, c.object, c.flag), MMSYSERR_NOERROR); });
        ProjectReadState state;
        // The reader needs some object to load onto, but this test looks at the chunk list alone.
        // The entry is in no arrangement, so the test frees it itself.
        PlayListEntry* sink = CreatePlayListEntry(__FILE__, __LINE__);
        const std::vector<Seen> seen = ReadObjectList(path, sink, state);
        FreePlayListEntry(sink);
        EXPECT_EQ(seen.size(), c.remaining);
        for (const Seen& s : seen)
            EXPECT_NE(s.id, c.gone);
    }
}

TEST_F(ObjectExtraChunksTest, TextNotesAreStoredWithTheirZeroAndEvenSize)
{
    // Text length -> chunk size: the text, its zero, one more zero when odd.
    const struct {
        const char* text;
        DWORD size;
    } cases[] = {{"a", 2}, {"ab", 4}, {"abc", 4}, {"abcd", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = temp / "note.qowa";
        WriteObjectList(
            path, [&](HMMIO f) { EXPECT_EQ(SaveTextNoteChunk(f, TextNoteChunkId(2), c.text), MMSYSERR_NOERROR); });
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        ProjectReadState state;
        // Note indexes start at 0 and chunk names at 1, so index 2 is tnf3. The extra zero after a
        // text of even length must not become part of the note.
        EXPECT_EQ(ReadObjectList(path, o, state), (std::vector<Seen>{{"tnf3", c.size}}));
        EXPECT_STREQ(GetObjectTextNote(o, 2), c.text);
        EXPECT_EQ(GetObjectTextNote(o, 0), nullptr);
        FreePlayListEntry(o);
    }
    // Nothing for an empty note.
    const std::string path = temp / "empty.qowa";
    WriteObjectList(path, [&](HMMIO f) { EXPECT_EQ(SaveTextNoteChunk(f, TextNoteChunkId(0), ""), MMSYSERR_NOERROR); });
    ProjectReadState state;
    // A null target works here because the list is empty, so the loader is not called at all.
    EXPECT_TRUE(ReadObjectList(path, nullptr, state).empty());
}

TEST_F(ObjectExtraChunksTest, MidiListsFourAndFiveAreShiftedByOne)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 100, MF_MIDI);
    GiveMidi(o);
    // Fill and encode are called directly, without a file, so the stored bytes can be checked at
    // their offsets. List 4 takes bytes 90 to 105, list 5 takes 106 to 121, and two zero bytes
    // close the 124-byte record.
    FileMidiObject record{};
    FillFileMidiObject(o, &record);
    uint8_t bytes[MIDI_OBJECT_RECORD_SIZE];
    EncodeFileMidiObject(record, bytes);
    EXPECT_EQ(bytes[90 + 3], 4);   // list 4: 3 stored + 1
    EXPECT_EQ(bytes[106 + 0], 0);  // list 5: 255 stored as 0
    EXPECT_EQ(bytes[106 + 5], 11); // 10 + 1
    EXPECT_EQ(bytes[122], 0);
    EXPECT_EQ(bytes[123], 0);

    // A stored record read onto an object: list 4 ignored, list 5 - 1, only
    // the low four bits of the mode.
    bytes[90 + 1] = 77;
    bytes[106 + 2] = 0;
    bytes[106 + 3] = 1;
    // The low half of 0xFA is 0x0A. Together with the 0x30 set on the target below, this must give
    // 0x3A: the upper four bits come from the object, not from the file.
    bytes[89] = 0xFA;
    PlayListEntry* target = b.Add(0, 100, 200, MF_MIDI);
    GetObjectMidiChannels(target, true)->mc_Bytes[1] = 0x30;
    const std::string path = temp / "omid.qowa";
    WriteObjectList(path, [&](HMMIO f) { WriteRaw(f, CK_OMID, bytes, sizeof bytes); });
    ProjectReadState state;
    ReadObjectList(path, target, state);
    const MidiChannelRecord* m = target->ple_MidiChannels;
    // The file said 77 for this channel, which would give 76 if list 4 were read like list 5.
    EXPECT_EQ(m->mc_Channels[1].mc_More[0], 255);
    EXPECT_EQ(m->mc_Channels[2].mc_More[1], 255);
    EXPECT_EQ(m->mc_Channels[3].mc_More[1], 0);
    EXPECT_EQ(m->mc_Bytes[1], 0x3A);
}

TEST_F(ObjectExtraChunksTest, PlaceHolderDescriptionsAreSharedWithinOneLoad)
{
    // Records by file id and flags: the same id shares one description of
    // this load, unless the shared one is private and the record is not.
    auto record = [](int32_t id, uint32_t flags, const char* text) {
        // Builds a raw record that is zero apart from the id at 0, the text at 4 and the flags at
        // 544. The zeros end the text, which is copied without its own.
        std::vector<uint8_t> r(PLACE_HOLDER_INFO_SIZE, 0);
        std::memcpy(r.data(), &id, 4);
        std::memcpy(r.data() + 4, text, std::strlen(text));
        std::memcpy(r.data() + 544, &flags, 4);
        return r;
    };
    // Five records with two ids. Id 7 comes first as private, then public, then private again; id
    // 9 comes twice as public. The second record must therefore get a description of its own,
    // while the third goes back to the first one's and the fifth shares the fourth's.
    const auto privateA = record(7, 1, "A"), publicA = record(7, 0, "A"), privateA2 = record(7, 1, "A"),
               other = record(9, 0, "B"), publicB = record(9, 0, "B");
    const std::string path = temp / "phoi.qowa";
    ArrangementBuilder b(1);
    std::vector<PlayListEntry*> objects;
    // The file is rewritten for each record, but this state lives through all five reads. That
    // makes them one load, since the ids are matched through the state.
    ProjectReadState state;
    for (const auto* r : {&privateA, &publicA, &privateA2, &other, &publicB}) {
        WriteObjectList(path, [&](HMMIO f) { WriteRaw(f, CK_PHOI, r->data(), PLACE_HOLDER_INFO_SIZE); });
        objects.push_back(b.Add(0, 0, 100));
        ReadObjectList(path, objects.back(), state);
        ASSERT_NE(objects.back()->ple_PlaceHolder, nullptr);
    }
    PlaceHolderRecord* first = objects[0]->ple_PlaceHolder;
    PlaceHolderRecord* copy = objects[1]->ple_PlaceHolder;
    EXPECT_NE(copy, first);
    // The lowest bit of this word marks a private description; the copy made for the public record
    // must not have it.
    EXPECT_EQ(copy->ph_Word & 1, 0);
    EXPECT_STREQ(copy->ph_Description, "A");
    EXPECT_NE(copy->ph_Id, first->ph_Id);
    EXPECT_EQ(objects[2]->ple_PlaceHolder, first);
    EXPECT_EQ(objects[4]->ple_PlaceHolder, objects[3]->ple_PlaceHolder);
    EXPECT_NE(objects[3]->ple_PlaceHolder, first);
    // One entry each for ids 7 and 9. The separate copy did not replace the first description
    // under id 7, which is why the third record still found it, and why the copy has its object as
    // sole holder.
    EXPECT_EQ(state.placeHolderIds.size(), 2u);
    EXPECT_EQ(first->ph_RefCount, 3); // two objects and the id map
    EXPECT_EQ(copy->ph_RefCount, 1);

    // An object that already has a description keeps it.
    PlaceHolderRecord* before = objects[3]->ple_PlaceHolder;
    WriteObjectList(path, [&](HMMIO f) { WriteRaw(f, CK_PHOI, privateA.data(), PLACE_HOLDER_INFO_SIZE); });
    // The record carries id 7, which the map knows, but the object keeps the description it has
    // from id 9.
    ReadObjectList(path, objects[3], state);
    EXPECT_EQ(objects[3]->ple_PlaceHolder, before);

    ReleasePlaceHolderIds(state);
    EXPECT_TRUE(state.placeHolderIds.empty());
    // Down from 3 to 2 by the map's reference alone. This also shows that the ignored record above
    // left no extra reference behind.
    EXPECT_EQ(first->ph_RefCount, 2);
}

TEST_F(ObjectExtraChunksTest, DamagedChunksStayInsideTheirBounds)
{
    ArrangementBuilder b(1);
    // phoi whose text fields have no zero: each text ends at its field.
    std::vector<uint8_t> phoi(PLACE_HOLDER_INFO_SIZE, 'A');
    const int32_t id = 3;
    std::memcpy(phoi.data(), &id, 4);
    // Bytes 516 to 547 hold the numbers between the two texts, flags included, so each of them
    // reads as 0x11111111. If a text ran past its field, these bytes would appear in it.
    std::memset(phoi.data() + 516, 0x11, 32);
    std::memset(phoi.data() + 548, 'B', 1028);
    // titl announcing 1000 bytes of text, followed by 5; a shorter titl
    // keeps the defaults of the rest.
    std::vector<uint8_t> titl(40, 0);
    // The three words are a size of 136, no flags and a text length of 1000. The chunk itself has
    // just 40 bytes, so both the size and the length promise more than is there.
    const int32_t titleWords[3] = {136, 0, 1000};
    std::memcpy(titl.data(), titleWords, sizeof titleWords);
    // vfx whose size word claims more than the chunk holds.
    std::vector<uint8_t> vfx = Pattern(12, 5);
    const uint32_t claimed = 1000;
    std::memcpy(vfx.data(), &claimed, 4);
    const std::string path = temp / "damaged.qowa";
    WriteObjectList(path, [&](HMMIO f) {
        WriteRaw(f, CK_PHOI, phoi.data(), static_cast<LONG>(phoi.size()));
        WriteRaw(f, TextNoteChunkId(0), "abc", 3); // no zero at all
        WriteRaw(f, CK_OCOM, "note", 4);
        WriteRaw(f, CK_TITL, titl.data(), static_cast<LONG>(titl.size()));
        WriteRaw(f, CK_TTXT, "hello", 5);
        WriteRaw(f, CK_VFX, vfx.data(), static_cast<LONG>(vfx.size()));
        WriteRaw(f, CK_OSPI, "xy", 2); // short: the rest of the record is zero
    });
    PlayListEntry* o = b.Add(0, 0, 100, MF_TITLE);
    ProjectReadState state;
    std::vector<ChunkRead> results;
    ReadObjectList(path, o, state, &results);
    // Too little data, or too large a claim, does not make these chunks damaged: all seven are
    // applied with what they really hold.
    EXPECT_EQ(results, std::vector<ChunkRead>(7, ChunkRead::Applied));

    ASSERT_NE(o->ple_PlaceHolder, nullptr);
    EXPECT_EQ(std::string(o->ple_PlaceHolder->ph_Description), std::string(512, 'A'));
    EXPECT_EQ(std::string(o->ple_PlaceHolder->ph_Audio), std::string(1024, 'B'));
    EXPECT_EQ(o->ple_PlaceHolder->ph_Kind, 0x11111111);
    EXPECT_STREQ(GetObjectTextNote(o, 0), "abc");
    EXPECT_STREQ(o->ple_Comment, "note");
    int32_t length = 0;
    const char* text = GetTitleText(o, &length);
    // The length is that of the ttxt chunk, not the 1000 announced in titl.
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::string(text, 5), "hello");
    // The default survives because this field lies behind the 40 bytes stored; a zero would mean
    // the missing part had been cleared.
    EXPECT_FLOAT_EQ(GetTitleData(o)->td_PosX, 0.5f);
    // The size word is corrected to the 12 bytes in the chunk, so later users of the block don't
    // trust the claimed 1000.
    EXPECT_EQ(GetEffectDataBlockSize(o->ple_pEffectData), 12);
    ASSERT_NE(o->ple_SpecialPosition, nullptr);
    EXPECT_EQ(o->ple_SpecialPosition[1], 'y');
    EXPECT_EQ(o->ple_SpecialPosition[2], 0);
    EXPECT_EQ(o->ple_SpecialPosition[47], 0);
    ReleasePlaceHolderIds(state);

    // Written back, the title says what it holds.
    WriteObjectList(path, [&](HMMIO f) { EXPECT_EQ(SaveTitleChunks(f, o, 0), MMSYSERR_NOERROR); });
    PlayListEntry* again = b.Add(0, 100, 200, MF_TITLE);
    // After the load the title is consistent again: a full 136-byte record and the 5 bytes of
    // text. There is no opic because SaveTitleChunks was called alone.
    EXPECT_EQ(ReadObjectList(path, again, state), (std::vector<Seen>{{"titl", 136}, {"ttxt", 5}}));
}

TEST_F(ObjectExtraChunksTest, ShortOrEmptyRecordsFailTheRead)
{
    // The chunks stand at the top of the file without a RIFF form, so each can be opened directly
    // and handed to the loader.
    const struct {
        const char* name;
        std::function<void(HMMIO)> write;
    } cases[] = {
        {"ospi of size 0", [](HMMIO f) { WriteRaw(f, CK_OSPI, nullptr, 0); }},
        // A chunk header whose size runs past the end of the file.
        {"note past the end",
         [](HMMIO f) {
             // The header is written by hand because closing the chunk with mmioAscend would put
             // the true size in place of the false one. The size claims almost 2 GB and no data
             // follows.
             const uint32_t header[2] = {TextNoteChunkId(0), 0x7FFFFFF0};
             mmioWrite(f, header, 8);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp / "short.qowa";
        MMIOINFO info{};
        HMMIO file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_READWRITE);
        ASSERT_NE(file, nullptr);
        c.write(file);
        mmioClose(file, 0);
        file = mmioOpen(path.c_str(), &info, MMIO_READ);
        MMCKINFO ck{};
        ASSERT_EQ(mmioDescend(file, &ck, nullptr, 0), MMSYSERR_NOERROR);
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        ProjectReadState state;
        state.fileName = path.c_str();
        // A record of size 0 is damaged, although two bytes were enough in the test before. A
        // failed chunk must leave the object as it was, so neither field may have been set.
        EXPECT_EQ(LoadObjectExtraChunk(file, ck, nullptr, o, state), ChunkRead::Damaged);
        EXPECT_EQ(o->ple_SpecialPosition, nullptr);
        EXPECT_EQ(GetObjectTextNote(o, 0), nullptr);
        FreePlayListEntry(o);
        mmioClose(file, 0);
    }
}

TEST_F(ObjectExtraChunksTest, PluginChainsAreKeptOrHandedToTheHost)
{
    ArrangementBuilder b(1);
    const std::vector<uint8_t> stream = Pattern(33, 2);
    const std::string path = temp / "chain.qowa";
    // obdx of older files is read like nodx; without a host the bytes are
    // kept and written back unchanged.
    WriteObjectList(path, [&](HMMIO f) { WriteRaw(f, CK_OBDX, stream.data(), 33); });
    PlayListEntry* o = b.Add(0, 0, 100, MF_FILE);
    ProjectReadState state;
    ReadObjectList(path, o, state);
    ASSERT_EQ(o->ple_DxChainStreamSize, 33);
    EXPECT_EQ(std::memcmp(o->ple_DxChainStream, stream.data(), 33), 0);

    // With a host the stream goes to it and is not kept twice; the host's
    // live chain is what the writer stores.
    static std::vector<uint8_t> taken;
    // The replacement services below have no captures and reach `taken` because it is static. The
    // whole table is copied first and put back later, so other tests don't meet the replacements.
    EditingServices& s = GetEditingServices();
    const EditingServices saved = s;
    s.LoadDxChain = [](PlayListEntry* x, const void* d, int32_t n, const char*) {
        taken.assign(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
        // The pointer just has to be non-null, to show that the object now has a live chain.
        x->ple_DxChain = &taken;
        return true;
    };
    // Answers 4 with or without a buffer, so a caller can ask for the size first and fetch the
    // bytes afterwards.
    s.SaveDxChain = [](PlayListEntry*, void* buffer, int32_t size) {
        if (buffer && size >= 4)
            std::memcpy(buffer, "LIVE", 4);
        return 4;
    };
    PlayListEntry* hosted = b.Add(0, 100, 200, MF_FILE);
    ReadObjectList(path, hosted, state);
    EXPECT_EQ(taken, stream);
    EXPECT_EQ(hosted->ple_DxChainStream, nullptr);
    WriteObjectList(path, [&](HMMIO f) { EXPECT_EQ(SavePluginChainChunk(f, hosted, 0), MMSYSERR_NOERROR); });
    // The pointer leads to the test's own vector, not to a chain made by a host, so it is cleared
    // before anything could treat it as one.
    hosted->ple_DxChain = nullptr;
    s = saved;
    PlayListEntry* plain = b.Add(0, 200, 300, MF_FILE);
    // With the host gone again the bytes stay on the object and can be looked at. They are the 4
    // bytes of the live chain, not the 33 that were loaded.
    EXPECT_EQ(ReadObjectList(path, plain, state), (std::vector<Seen>{{"nodx", 4}}));
    EXPECT_EQ(std::memcmp(plain->ple_DxChainStream, "LIVE", 4), 0);
}

TEST_F(ObjectExtraChunksTest, PluginTransitionDataGoesToTheVideoHost)
{
    ArrangementBuilder b(1);
    auto source = std::make_unique<ProjektInfo>();
    std::strcpy(source->pi_FileName, "/fx/Wipe.vxx");
    const std::vector<uint8_t> data = Pattern(16, 4);
    const std::string path = temp / "vfx.qowa";
    WriteObjectList(path, [&](HMMIO f) { WriteRaw(f, CK_VFX, data.data(), 16); });

    static std::vector<uint8_t> attached;
    VideoServices& s = GetVideoServices();
    const VideoServices saved = s;
    s.AttachVfxPluginData = [](PlayListEntry*, const void* d, int32_t n) {
        attached.assign(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
        return true;
    };
    // Returns the size even when there is no buffer or it is too small, and copies just when
    // everything fits.
    s.GetVfxPluginData = [](PlayListEntry*, void* buffer, int32_t size) {
        if (buffer && size >= static_cast<int32_t>(attached.size()))
            std::memcpy(buffer, attached.data(), attached.size());
        return static_cast<int32_t>(attached.size());
    };
    // A plug-in transition hands its data to the host; any other generated
    // object keeps them as its effect data block.
    PlayListEntry* transition = b.Add(0, 0, 100, MF_EFFECT);
    PlayListEntry* other = b.Add(0, 100, 200, MF_EFFECT);
    // Both objects are generated ones and read the same file; this source record is the one
    // difference between them, so it decides where the data go.
    transition->ple_PI = source.get();
    ProjectReadState state;
    ReadObjectList(path, transition, state);
    ReadObjectList(path, other, state);
    EXPECT_EQ(attached, data);
    EXPECT_EQ(transition->ple_pEffectData, nullptr);
    ASSERT_NE(other->ple_pEffectData, nullptr);
    EXPECT_EQ(GetEffectDataBlockSize(other->ple_pEffectData), 16);

    // Saving asks the plug-in for its current data.
    WriteObjectList(path, [&](HMMIO f) { EXPECT_EQ(SaveVfxDataChunk(f, transition, 0), MMSYSERR_NOERROR); });
    s = saved;
    // `source` is declared after the builder and so is destroyed before it. Clearing the pointer
    // keeps the object from referring to a record that is gone.
    transition->ple_PI = nullptr;
    PlayListEntry* back = b.Add(0, 200, 300, MF_EFFECT);
    EXPECT_EQ(ReadObjectList(path, back, state), (std::vector<Seen>{{"vfx ", 16}}));
    // The first four bytes are the block's size word, which the loader sets to the chunk's size,
    // so the comparison starts behind it: 12 of the 16 bytes.
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(back->ple_pEffectData) + 4, data.data() + 4, 12), 0);
}

TEST_F(ObjectExtraChunksTest, CopiesOwnTheirExtras)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 100, MF_TITLE);
    GiveVisualExtras(o);
    GiveTitle(o);
    GiveEffectData(o);
    PlayListEntry* copy = DuplicatePlayListEntry(o);
    ASSERT_NE(copy, nullptr);
    // For each extra the pointers must differ and the contents must match. Equal pointers would
    // mean two objects freeing the same memory.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->ple_TextNotes[i], o->ple_TextNotes[i]);
        EXPECT_STREQ(copy->ple_TextNotes[i], o->ple_TextNotes[i]);
    }
    EXPECT_NE(copy->ple_SpecialPosition, o->ple_SpecialPosition);
    EXPECT_EQ(std::memcmp(copy->ple_SpecialPosition, o->ple_SpecialPosition, 48), 0);
    EXPECT_NE(copy->ple_DxChainStream, o->ple_DxChainStream);
    EXPECT_EQ(copy->ple_DxChainStreamSize, 37);
    EXPECT_NE(copy->ple_pTitleData, o->ple_pTitleData);
    int32_t a = 0, c = 0;
    const char* textA = GetTitleText(o, &a);
    const char* textC = GetTitleText(copy, &c);
    EXPECT_NE(textA, textC);
    ASSERT_EQ(a, c);
    EXPECT_EQ(std::memcmp(textA, textC, static_cast<size_t>(a)), 0);
    EXPECT_NE(copy->ple_pEffectData, o->ple_pEffectData);
    EXPECT_EQ(GetEffectDataBlockSize(copy->ple_pEffectData), 20);
    // Freeing the copy leaves the original whole.
    UnLockSample(copy->ple_SI);
    // The sample is unlocked first, as ple_SI can't be read once the entry is freed.
    FreePlayListEntry(copy);
    EXPECT_STREQ(GetObjectTextNote(o, 1), "abcd");
    // The same pointer as before shows that the original's text was neither replaced nor moved.
    EXPECT_EQ(GetTitleText(o, &a), textA);
}

TEST_F(ObjectExtraChunksTest, AnIndependentWalkerReadsTheObjectList)
{
    ArrangementBuilder b(1);
    PlayListEntry* video = b.Add(0, 0, 100, MF_VIDEO);
    GiveVisualExtras(video);
    GivePlaceHolder(video);
    // A fixed id, because the script prints it and the expected text has to be the same in every
    // run.
    video->ple_PlaceHolder->ph_Id = 42;
    PlayListEntry* midi = b.Add(0, 100, 200, MF_MIDI);
    GiveMidi(midi);
    PlayListEntry* title = b.Add(0, 200, 300, MF_TITLE);
    GiveTitle(title);
    SetTitleText(title, "odd", 3); // an odd chunk gets its pad byte
    const std::string path = temp / "objects.qowa";
    // Three objects go one after another into a single list, so a wrong size or a forgotten pad
    // byte in one chunk would throw off everything after it.
    WriteObjectList(path, [&](HMMIO f) {
        EXPECT_EQ(SaveAllExtras(f, video, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(SaveAllExtras(f, midi, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(SaveAllExtras(f, title, 0), MMSYSERR_NOERROR);
    });
    // The script parses the file without this program's loader. A mistake made alike in writing
    // and reading would pass the round trips above but shows up here.
    const tev::test::CommandResult r = tev::test::RunPythonScript("projectfiles/objectextras/check_object_list.py",
                                                                  {path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The script prints raw stored values, so some differ from what the loader returns. Transpose
    // -8 appears as the byte 248, list 4 holds c + 1, list 5 holds 0 and then 2c + 1, and the
    // title flags still contain 0x08000000. For the binary blocks the first eight bytes are
    // printed.
    const std::string want =
        "objs\n"
        "phoi 1576 id=42 text=Opening shot word1=2 start=1000 end=-1 aspect=16:9 flags=0 text2=music.wav\n"
        "nodx 37 bytes=01080f161d242b32\n"
        "ocmc 768 bytes=030a11181f262d34\n"
        "ospi 48 bytes=0910171e252c333a\n"
        "tnf1 4 text=abc\n"
        "tnf2 6 text=abcd\n"
        "ocom 6 text=hello\n"
        "omid 124 bpm=96.5 transpose=[248, 249, 250, 251, 252, 253, 254, 255, 0, 1, 2, 3, 4, 5, 6, 7] "
        "map=[15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0] words=-300,1234 byte1=16 mode=5 "
        "list4=[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16] "
        "list5=[0, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31]\n"
        "titl 136 size=136 length=3 flags=0x18000300\n"
        "ttxt 3 bytes=6f6464\n"
        "opic 8 flags=0x80002000 motion=0xa0\n";
    EXPECT_EQ(r.output, want);
}

} // namespace
