// The body chunks the reader keeps for subsystems of their own (thumbnail,
// parent video, compressed-audio state), the free object lists of object
// and transition files with their block record, and the placing of such a
// block among the objects already there.
#include "ReadingFixture.h"

#include "ArrangementBuilder.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "core/PathNames.h"
#include "model/Queries.h"
#include "projectfiles/ObjectChunks.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"

#include <map>

namespace {

using reading::QowaWriter;
using reading::Record;

class BodyChunks : public reading::ReadingTest {};

// A bitmap information header of a 24-bit picture.
Record BitmapHeader(int32_t width, int32_t height, uint32_t sizeImage)
{
    // The low half of the word at 12 is 1 and the high half is the bit depth, so byte 14 holds 24.
    // The size at 20 is passed in separately because it may be 0 or disagree with the pixels that
    // follow.
    Record r(THUMBNAIL_HEADER_SIZE);
    r.I32(0, 40).I32(4, width).I32(8, height).I32(12, 1 | (24 << 16)).I32(20, static_cast<int32_t>(sizeImage));
    return r;
}

// One file per case is written, read and deleted again. Position, mode and name must arrive in
// every case; only the picture may be missing.
TEST_F(BodyChunks, ThumbnailIsKeptOnTheProject)
{
    Record position(THUMBNAIL_POSITION_SIZE);
    // All 260 name bytes are filled, so the reader has to give up the last one for the terminating
    // zero. That is why 259 letters are expected below.
    position.I32(0, 1234).I64(8, -5).Fill(16, 260, 'N'); // a name without its end
    std::string pixels;
    // Four pixels of 3 bytes make 12, already a multiple of 4, so these rows need no padding. The
    // varying values expose shifted or swapped bytes.
    for (int i = 0; i < 24; ++i) // 4 x 2 pixels, rows of 12 bytes
        pixels.push_back(static_cast<char>(i * 7));

    // A header size of 0 is acceptable, since 4 x 2 pixels give 24 bytes. A header claiming 48
    // with only 24 delivered, a width of 0 and a header of 6 bytes each give no picture.
    struct Case {
        const char* what;
        std::string header, pixels;
        bool picture;
    };
    // clang-format off
    const Case cases[] = {
        {"picture", BitmapHeader(4, 2, 0).Bytes(), pixels, true},
        {"pixels shorter than the header says", BitmapHeader(4, 2, 48).Bytes(), pixels, false},
        {"no usable size", BitmapHeader(0, 2, 24).Bytes(), pixels, false},
        {"header cut short", BitmapHeader(4, 2, 0).Bytes().substr(0, 6), pixels, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "Thumb.mvm";
        QowaWriter(path)
            .Chunk("SVIP", reading::MovieHeader(2, 48000))
            .Chunk("tmpd", position)
            .Chunk("tmbi", c.header)
            .Chunk("tmbd", c.pixels);
        ProjektInfo* p = Read(path);
        ASSERT_NE(p, nullptr); // a picture that cannot be made never ends the load
        const MoviePreviewSettings& t = p->pi_Thumbnail;
        EXPECT_EQ(t.pt_Position, 1234);
        EXPECT_EQ(t.pt_Mode, -5);
        EXPECT_EQ(std::string(t.pt_FileName), std::string(259, 'N'));
        EXPECT_EQ(t.pt_Picture != nullptr, c.picture);
        // The flag and the pointer are opposites: the pending bit is clear once the picture exists
        // and set when it could not be made.
        EXPECT_EQ(t.pt_Flags & THUMBNAIL_PICTURE_PENDING, c.picture ? 0u : THUMBNAIL_PICTURE_PENDING);
        if (c.picture) {
            // The picture is one block of 40 header bytes followed by 24 pixel bytes, 64 together,
            // which is why the pixels are compared from offset 40.
            ASSERT_EQ(t.pt_PictureSize, 64u);
            const auto* b = static_cast<const uint8_t*>(t.pt_Picture);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 40, 24), pixels);
            // The header in the file had 0 here, so 24 can only come from the reader filling in
            // the size. One byte is enough to compare because the value is below 256.
            EXPECT_EQ(b[20], 24); // the size the picture really has
        }
        DeleteProjekt(p);
    }

    // The position chunk needs a project: before any header the load fails.
    const std::string early = dir / "Early.mvm";
    // These are the same kinds of chunk as above with the order turned round, so the position
    // arrives while there is no project to hold it.
    QowaWriter(early).Chunk("tmpd", position).Chunk("SVIP", reading::MovieHeader(2, 48000));
    EXPECT_EQ(Read(early), nullptr);
}

// The path is taken only if the flags in PROI announce a parent video, and the flag survives only
// if a path was found.
TEST_F(BodyChunks, ParentVideoPathOfASampleProject)
{
    struct Case {
        const char* what;
        uint32_t flags; // PROI's project flags
        std::string text;
        std::string want;
        // An empty chunk must clear the flag again, so a project never claims a parent video
        // without having its path.
        bool bitAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"path", PI_FLAG_PARENT_VIDEO, std::string("C:\\Video\\Clip.mpg") + '\0', "C:\\Video\\Clip.mpg", true},
        {"a full field without its end", PI_FLAG_PARENT_VIDEO, std::string(260, 'V'), std::string(259, 'V'), true},
        {"empty chunk", PI_FLAG_PARENT_VIDEO, "", "", false},
        {"no parent video announced", 0, "C:\\x.mpg", "", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record settings = reading::Settings(848, 22050, 120.0f);
        // The flags sit at offset 188 of the settings record. PROI is written before HOVN, so they
        // are known when the path is reached.
        settings.I32(188, static_cast<int32_t>(c.flags));
        const std::string path = dir / "Video.RAP";
        QowaWriter(path)
            .Chunk("SRAP", reading::SampleHeader(1000, 22050, 0x80, "", "", ""))
            .Chunk("PROI", settings)
            .Chunk("HOVN", c.text);
        ProjektInfo* p = Read(path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->pi_ParentVideoFilePath), c.want);
        EXPECT_EQ((p->pi_Flags & PI_FLAG_PARENT_VIDEO) != 0, c.bitAfter);
        DeleteProjekt(p);
    }
}

// A stand-in object reader: each object list carries one "tobj" chunk with
// start, end, media flags, leader word and group of the object.
struct ObjectReads {
    // What the loader passed for one object list: the track as an index counted from 0, the insert
    // position, whether a block record came along, and the kind of file.
    struct Call {
        int32_t track;
        int32_t position;
        bool withBlock;
        FOURCC kind;
    };
    std::vector<Call> calls;
    ArrangementBuilder sources{1, false}; // holds the source samples of the objects read

    SampleInfo* SampleOf(uint32_t flags) { return sources.SampleOf(flags); }
};
// ReadTestObject is a plain function and reaches the running test's record through this pointer.
// It is used without a check, so a test must set it before Read and keep the record alive until
// the project is deleted, as the objects point to samples held in its sources.
ObjectReads* g_reads = nullptr;

// Makes one object from the list and appends it to the given track. The object keeps the times
// from its chunk; the insert position is only recorded, so tests can check what the loader chose.
PlayListEntry* ReadTestObject(HMMIO file, const MMCKINFO& list, SampleInfo* track, ProjektInfo* project,
                              int32_t insertPosition, ProjectReadState&, FOURCC kind, bool,
                              const ObjectGroupBlock* block)
{
    MMCKINFO ck{};
    ck.ckid = reading::Id("tobj");
    // Passing the list as parent keeps the search inside it, so a list without this chunk gives
    // null instead of finding the chunk of the next list.
    if (mmioDescend(file, &ck, &list, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return nullptr;
    // Five words are 20 bytes, the layout TestObject writes. A shorter chunk counts as a failed
    // read.
    int32_t w[5] = {};
    if (mmioRead(file, w, sizeof w) != LONG(sizeof w))
        return nullptr;
    // Turns the track pointer into its place in the project's list. A track that is not in the
    // list would give the track count.
    int32_t index = 0;
    for (auto* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t && t != track; t = NextEntry(t))
        ++index;
    g_reads->calls.push_back({index, insertPosition, block != nullptr, kind});
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    o->ple_SI = g_reads->SampleOf(static_cast<uint32_t>(w[2]));
    LockSample(o->ple_SI);
    o->ple_StartZeit = w[0];
    o->ple_EndZeit = o->ple_TempEndZeit = w[1];
    o->ple_EndSample = w[1] - w[0];
    o->ple_ObjectGroupLeader = w[3];
    o->ple_GroupID = w[4];
    // Set on purpose so that a test can see the load clear both bits.
    o->ple_Flags |= 0x3; // selected in the file
    AddTailNode(&track->si_PlayListEntryList, o, &track->si_PlayListEntryCount, 0);
    return o;
}

// The order of the words must match the indexes in ReadTestObject: start, end, media, leader,
// group.
Record TestObject(int32_t start, int32_t end, uint32_t media, int32_t leader, int32_t group)
{
    Record r(20);
    r.I32(0, start).I32(4, end).I32(8, static_cast<int32_t>(media)).I32(12, leader).I32(16, group);
    return r;
}

// Collects track by track, and in list order within a track, so with one object per track the
// index in the result follows the track order.
std::vector<PlayListEntry*> AllObjects(ProjektInfo* p)
{
    std::vector<PlayListEntry*> out;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            out.push_back(o);
    return out;
}

TEST_F(BodyChunks, FreeObjectListsGoToConsecutiveTracks)
{
    ObjectReads reads;
    g_reads = &reads;
    GetProjectFileServices().ReadObjectList = ReadTestObject;
    const std::string path = dir / "Objects.obj";
    // The header announces a single track but two object lists follow, so the second list has
    // nowhere to go unless the loader adds a track.
    QowaWriter(path)
        .Chunk("SOBJ", reading::MovieHeader(1, 48000))
        .List("objs")
        .Chunk("tobj", TestObject(0, 1000, MF_VIDEO, 1, 44))
        .End()
        .List("objs")
        .Chunk("tobj", TestObject(0, 500, MF_WAVEFILE, 0, 44))
        .End();
    ProjektInfo* p = Read(path);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(reads.calls.size(), 2u);
    EXPECT_EQ(reads.calls[0].track, 0);
    EXPECT_EQ(reads.calls[1].track, 1);
    EXPECT_EQ(p->pi_SampleInfoCount, 2); // the second track was added for the second list
    EXPECT_FALSE(reads.calls[0].withBlock);
    std::vector<PlayListEntry*> objects = AllObjects(p);
    ASSERT_EQ(objects.size(), 2u);
    // One new group for this load, not the file's number; nothing selected.
    EXPECT_NE(objects[0]->ple_GroupID, 0);
    // Both objects carry 44 in the file and must still share one group after the load.
    EXPECT_EQ(objects[0]->ple_GroupID, objects[1]->ple_GroupID);
    EXPECT_EQ(objects[0]->ple_Flags & 0x3u, 0u);
    DeleteProjekt(p);
    g_reads = nullptr;
}

TEST_F(BodyChunks, ObjectFilesBringTheirObjectsWithTheirMedia)
{
    // Through the real object reader: two objects of one media file.
    const std::string wav = Tone("Drums.wav", 44100, 2, 0.5);
    PhysicalFileRecord media{};
    media.mediaKind = 1;
    // The directory ends with a slash, so the file name can be put straight after it.
    std::snprintf(media.dirName, sizeof media.dirName, "%s/", (dir / "media").c_str());
    std::snprintf(media.fileName, sizeof media.fileName, "Drums.wav");
    uint8_t record[PHYSICAL_FILE_RECORD_SIZE];
    EncodePhysicalFileRecord(media, record);
    // Builds an object record spanning at to at + length; for the second object that is 0 to 5000.
    // The length is repeated in several fields, which have to agree.
    auto objc = [](int32_t at, int32_t length) {
        Record r(FILE_OBJECT_SIZE);
        r.I32(0, 0).I32(12, length).I64(16, at).I64(24, at + length).I32(100, length);
        r.F32(188, 1.0f).I32(196, length).I32(264, -1).I32(296, -1).I32(320, length);
        return r;
    };
    const std::string path = dir / "Two.obj";
    QowaWriter(path)
        .Chunk("SOBJ", reading::MovieHeader(1, 44100))
        .List("phys")
        .Chunk("file", std::string(reinterpret_cast<const char*>(record), sizeof record))
        .End()
        .List("objs")
        .Chunk("objc", objc(0, 10000))
        .End()
        .List("objs")
        .Chunk("objc", objc(0, 5000))
        .End();
    ProjektInfo* p = Read(path);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pi_SampleInfoCount, 2);
    const std::vector<PlayListEntry*> objects = AllObjects(p);
    ASSERT_EQ(objects.size(), 2u);
    for (PlayListEntry* o : objects) {
        // The objects must have found their media through the phys list, and both must lead to the
        // same file name.
        ASSERT_NE(o->ple_PI, nullptr);
        EXPECT_STREQ(GetFileNameString(o->ple_PI->pi_SourceFileName).c_str(), "Drums.wav");
    }
    EXPECT_EQ(GetProjektTrackAt(p, 0)->si_PlayListEntryCount, 1);
    EXPECT_EQ(GetProjektTrackAt(p, 1)->si_PlayListEntryCount, 1);
    // The second object comes from the second list, so its length of 5000 shows that the records
    // were not mixed up.
    EXPECT_EQ(objects[1]->ple_EndZeit - objects[1]->ple_StartZeit, 5000);
    DeleteProjekt(p);
}

TEST_F(BodyChunks, TransitionFileObjectsFollowTheLeadersAntiCropping)
{
    // The function below captures nothing, so the values it looks up have to be static. Each case
    // replaces the whole map.
    static std::map<std::string, int32_t> settings;
    SettingsServices saved = GetSettingsServices();
    GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
        auto it = settings.find(std::string(section) + "/" + key);
        return it == settings.end() ? fallback : it->second;
    };
    GetProjectFileServices().ReadObjectList = ReadTestObject;
    // The leader's media picks the one setting that counts. With a picture leader and pictures
    // off, the other two are on to show that they are not consulted.
    struct Case {
        const char* what;
        uint32_t leaderMedia;
        int32_t pictures, titles, videos;
        bool on;
    };
    // clang-format off
    const Case cases[] = {
        {"picture leader, pictures on", MF_PICTURE, 1, 0, 0, true},
        {"picture leader, pictures off", MF_PICTURE, 0, 1, 1, false},
        {"video leader, videos on", MF_VIDEO, 0, 0, 1, true},
        {"audio leader: never", MF_WAVEFILE, 1, 1, 1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings = {{"Project/AntiCroppingBmps", c.pictures},
                    {"Project/AntiCroppingTitles", c.titles},
                    {"Project/AntiCroppingVideos", c.videos}};
        ObjectReads reads;
        g_reads = &reads;
        Record block(OBJECT_GROUP_BLOCK_SIZE);
        // The block covers 2 tracks and runs from 0 to 1000; its last word is the same 5 that the
        // three objects carry as their group.
        block.I32(0, 0).I32(4, 2).I32(8, 0).I32(12, 1000).I32(16, 5);
        const std::string path = dir / "Transition.obj";
        QowaWriter(path)
            .Chunk("SOBJ", reading::MovieHeader(3, 48000))
            .Chunk("SCOI", block)
            .List("objs")
            .Chunk("tobj", TestObject(0, 1000, c.leaderMedia, 1, 5))
            .End()
            .List("objs")
            .Chunk("tobj", TestObject(0, 1000, MF_PICTURE, 0, 5))
            .End()
            .List("objs")
            .Chunk("tobj", TestObject(0, 1000, MF_TITLE, 0, 5))
            .End();
        ProjektInfo* p = Read(path, LOAD_DIRECT_CREATION, 2);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reads.calls.size(), 3u);
        // With a block, all three lists get the same start track and position, unlike free lists,
        // which move on one track per list. Here 2 + 2 exceeds 3 tracks, so the start drops to 3 -
        // 2 = 1.
        for (const auto& call : reads.calls) {
            // Two tracks from track 2 do not fit three: the block starts on 1,
            // at the end of what is there (nothing yet).
            EXPECT_EQ(call.track, 1);
            EXPECT_EQ(call.position, 0);
            EXPECT_TRUE(call.withBlock);
        }
        for (PlayListEntry* o : AllObjects(p)) {
            const bool visual = (ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE | MF_TITLE)) != 0;
            // Followers take the leader's result whatever their own media: under a picture leader
            // the title object gets the effect although the setting for titles is 0.
            EXPECT_EQ(o->ple_FXActive.IsSet(RFX_ANTI_CROPPING), visual && c.on);
        }
        DeleteProjekt(p);
        g_reads = nullptr;
    }
    // The settings services are shared by the whole program, so the replaced function must not
    // stay behind for later tests.
    GetSettingsServices() = saved;
}

TEST_F(BodyChunks, ABlockFindsRoomAfterTheObjectsItWouldCover)
{
    ArrangementBuilder movie(3);
    movie.Add(1, 0, 1000);
    movie.Add(2, 1500, 3000);
    movie.Add(0, 0, 9000); // not covered by any block below
    // In the first case the block would lie at 500 to 1500 and hits the object ending at 1000.
    // Moved there it reaches 2000 and hits the one starting at 1500, so it ends up at 3000. The
    // last case is lowered to track 0 and so has to pass the object ending at 9000.
    struct Case {
        const char* what;
        int32_t first, covered, length, position;
        int32_t wantFirst, wantPosition;
        bool changed;
    };
    // clang-format off
    const Case cases[] = {
        {"overlaps one, then the next", 1, 2, 1000, 500, 1, 3000, true},
        {"lowered to fit the tracks", 2, 2, 1000, 500, 1, 3000, true},
        {"after the last object", 1, 2, 1000, ENDLESS, 1, 3000, true},
        {"fits where it is", 1, 2, 400, 1050, 1, 1050, false},
        {"more tracks than the movie", 1, 5, 10, 5000, 0, 9000, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block starts at 100, not 0, so only end minus start gives the right length. With
        // length 400 it fits at 1050 to 1450, before the object at 1500; taking its end of 500 as
        // the length would reach 1550 and collide.
        ObjectGroupBlock block{0, c.covered, 100, 100 + c.length, 0};
        // Track and position are passed by pointer and changed in place, so copies are used. The
        // result tells whether either was changed.
        int32_t first = c.first, position = c.position;
        EXPECT_EQ(FindFreeBlockPosition(movie.vip, block, &first, &position), c.changed);
        EXPECT_EQ(first, c.wantFirst);
        EXPECT_EQ(position, c.wantPosition);
    }
}

} // namespace
