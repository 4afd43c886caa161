/*
 * Writes the description file of a small media file and reads it back, checking both the chunks on
 * disk and the fields that return. The description lies beside clip.mpg as clip_mpg.AVD, so tests
 * replace or remove it under that name. A caller passes either a project, whose markers, sound
 * file and reader record travel along, or a null project with a media path and a bare reader
 * record. Frame analysis and guide data come through service callbacks that reach the running
 * fixture by a static pointer. Loading compares the media's content with what was written, so the
 * order of writing, changing and loading decides the result. Some files are built by hand to set
 * sizes and texts directly.
 */
#include "projectfiles/VideoDescription.h"

#include "RiffDump.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "import/ReaderFrameBuffer.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/ProjectFileServices.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/MovieTestSupport.h"
#include "listeners/TvRecorderServices.h"

#include <cstring>
#include <fstream>
#include <tuple>
#include <utility>

namespace {

// The callbacks capture nothing and go through current to the analysis and guide records below.
// Both records are therefore shared by all projects of a test, and a load overwrites what a save
// has read.
class VideoDescription : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        media = temp / "clip.mpg";
        std::ofstream out(media, std::ios::binary);
        // The bytes follow a fixed pattern, so a changed one can be reasoned about: byte 700 is
        // 4900 modulo 256, which is 36, and the tests that put '!' there turn it into 33.
        for (int i = 0; i < 5000; ++i)
            out.put(static_cast<char>(i * 7));
        out.close();
        GetTvRecorderServices().GetFrameAnalysis = [](ProjektInfo*) { return &Current()->analysis; };
        GetTvRecorderServices().GetProjektEpgInfo = [](ProjektInfo*) { return &Current()->guide; };
        current = this;
    }
    void TearDown() override
    {
        // Projects are deleted here and not in the tests. The reader record of each is released
        // first, through the address of the project's own pointer field.
        for (ProjektInfo* p : projects) {
            DeleteReaderFrameBuffer(reinterpret_cast<ReaderFrameBuffer**>(&p->pi_ReaderFrameBuffer));
            DeleteProjekt(p);
        }
        // The callbacks lead into this fixture, so they are taken out before it ends.
        GetTvRecorderServices().GetFrameAnalysis = nullptr;
        GetTvRecorderServices().GetProjektEpgInfo = nullptr;
        GetTvRecorderServices().IsRecordingTimeShift = nullptr;
        ModelFixture::TearDown();
    }
    static VideoDescription* Current() { return current; }

    ProjektInfo* MakeMediaProject(uint32_t mediaFlags = MF_MEMORY)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = mediaFlags;
        params.nsp_Bits = 16;
        params.nsp_Length = 1000;
        params.npp_SampleRate = 48000;
        params.npp_Name = "clip.mpg";
        params.npp_Folder = temp.Path().c_str();
        ProjektInfo* p = CreateProjekt(&params, CP_NO_OVERVIEWS);
        projects.push_back(p);
        return p;
    }

    // Makes a record on the heap whose blob is exactly the text without its ending zero, so "abc"
    // gives 3 bytes. The caller hands it to a project, whose record TearDown releases, or deletes
    // it with DeleteReaderFrameBuffer.
    static ReaderFrameBuffer* MakeReaderRecord(const char* data)
    {
        auto* r = new ReaderFrameBuffer{};
        r->rfb_FieldOrder = 2;
        r->rfb_FieldMode = 8;
        r->rfb_BlobSize = std::strlen(data);
        r->rfb_Blob = std::malloc(r->rfb_BlobSize);
        std::memcpy(r->rfb_Blob, data, r->rfb_BlobSize);
        return r;
    }

    static void AddMarker(ProjektInfo* p, int32_t type, int32_t position, const char* name)
    {
        MarkerPlacement placement;
        placement.mp_Position = position;
        placement.mp_Name = name;
        // A failed assertion leaves just this helper; the calling test goes on and fails again
        // where it looks for the marker.
        ASSERT_NE(NewCursorEntry(p, type, &placement, nullptr), nullptr);
    }

    std::string media;
    FrameAnalysis analysis;
    ProgramGuideRecord guide;
    std::vector<ProjektInfo*> projects;
    static inline VideoDescription* current = nullptr;
};

TEST_F(VideoDescription, RoundTripOfEverythingARecordingKeeps)
{
    ProjektInfo* p = MakeMediaProject();
    p->pi_Flags |= PI_FLAG_RECORDED_AUDIO;
    std::strcpy(p->pi_RecordedAudioFilePath, (temp / "sound.wav").c_str());
    p->pi_RecordedAudioRange[0] = 480;
    p->pi_RecordedAudioRange[1] = 96000;
    AddMarker(p, 0, 1200, "Scene");
    // The project holds the record from here on, and TearDown releases it.
    p->pi_ReaderFrameBuffer = MakeReaderRecord("private-reader-state");
    // Two different words at positions 0 and 3 make the order in the file visible; the rest stay
    // at their defaults.
    analysis.words[0] = 10;
    analysis.words[3] = 13;
    analysis.pairs = {{1, 2}, {3, 4}};
    analysis.keyed[{5, 6}] = 7;
    guide.texts[0] = "Telegiornale";
    guide.texts[10] = "RAI 1";
    for (int i = 0; i < 6; ++i)
        guide.values[i] = 100 + i;
    guide.picture.assign(40 + 2 * 8, 0x5a); // 2 x 2 pixels of 24 bits, rows of 8 bytes
    // The fill above also covered the 40 header bytes. They are cleared before the single fields
    // are set, since each assignment below writes just the low byte of a little-endian value.
    std::memset(guide.picture.data(), 0, 40);
    guide.picture[0] = 40;
    // Width and height are both 2. A row of 2 pixels has 6 bytes and is padded to 8, so the
    // picture takes 40 + 16 = 56 bytes.
    guide.picture[4] = guide.picture[8] = 2;
    guide.picture[12] = 1;
    guide.picture[14] = 24;

    ASSERT_EQ(WriteVideoDescriptionFile(p, nullptr, nullptr), MMSYSERR_NOERROR);
    const std::string avd = temp / "clip_mpg.AVD";
    const RiffDump dump = DumpRiff(avd, "QOWA");
    // The full list pins the order of the chunks as well as their ids.
    EXPECT_EQ(dump.Paths(),
              (std::vector<std::string>{"mcso", "HOAN", "crss", "crss/crsr", "fran", "fran/faio", "fran/fafc",
                                        "fran/fafc", "fran/fabf", "epgi", "epgi/EITI", "epgi/EICH", "epgi/eidt", "tmbi",
                                        "tmbd", "vdpr", "vdp2", "vpsd"}))
        << "chunk ids";
    // The private text is 20 bytes long and follows the 1472-byte head inside vdpr. The size of
    // vdp2 does not grow with it.
    EXPECT_EQ(dump.Find("vdpr")->size, 1472 + 20);
    EXPECT_EQ(dump.Find("vdp2")->size, 2240);
    // The first 16 digits are two words: 3, then the record's own size of 2240.
    EXPECT_EQ(dump.Find("vdp2")->hex.substr(0, 16), Hex32(3) + Hex32(2240));
    // The words are not stored in index order: words[3] with 13 comes third and words[0] with 10
    // comes last.
    EXPECT_EQ(dump.Find("fran/faio")->hex, Hex32(0) + Hex32(0) + Hex32(13) + Hex32(10));
    EXPECT_EQ(dump.Find("HOAN")->size, 280);

    // Both records are emptied, or the checks after the load would find the values set before the
    // save.
    analysis = {};
    guide = {};
    // The second project has the same folder and name, so it leads to the same description file
    // while its own fields start without the saved data.
    ProjektInfo* q = MakeMediaProject();
    ASSERT_EQ(LoadVideoDescriptionFile(q, nullptr, nullptr), DescriptionLoad::Loaded);
    EXPECT_STREQ(q->pi_RecordedAudioFilePath, p->pi_RecordedAudioFilePath);
    EXPECT_EQ(q->pi_RecordedAudioRange[1], 96000);
    EXPECT_TRUE(q->pi_Flags & PI_FLAG_RECORDED_AUDIO);
    EXPECT_NE(FindCursorEntry(q, 0, "Scene"), nullptr);
    EXPECT_EQ(analysis.words[0], 10);
    EXPECT_EQ(analysis.pairs.size(), 2u);
    EXPECT_EQ((analysis.keyed[{5, 6}]), 7);
    EXPECT_EQ(guide.texts[0], "Telegiornale");
    EXPECT_EQ(guide.texts[10], "RAI 1");
    EXPECT_EQ(guide.values[5], 105);
    ASSERT_EQ(guide.picture.size(), 56u);
    // The last byte of the last row shows that the picture came back to its end.
    EXPECT_EQ(guide.picture[55], 0x5a);
    auto* record = static_cast<ReaderFrameBuffer*>(q->pi_ReaderFrameBuffer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->rfb_FieldOrder, 2u);
    // The blob has no ending zero, so its size is checked first and the string is built from
    // exactly 20 bytes.
    ASSERT_EQ(record->rfb_BlobSize, 20u);
    EXPECT_EQ(std::string(static_cast<char*>(record->rfb_Blob), 20), "private-reader-state");
}

// A video project made for a media file finds what its description file
// kept as it is created.
TEST_F(VideoDescription, ANewVideoProjectReadsItsDescription)
{
    ProjektInfo* p = MakeMediaProject();
    AddMarker(p, 0, 1200, "Scene");
    ASSERT_EQ(WriteVideoDescriptionFile(p, nullptr, nullptr), MMSYSERR_NOERROR);
    // The services go in only now, so the first project was made without them and the video
    // project is the one that reads the file. They come out again before the checks, so a failed
    // assertion cannot leave them installed.
    InstallProjectFileServices();
    ProjektInfo* video = MakeMediaProject(MF_VIDEO);
    RemoveProjectFileServices();
    ASSERT_NE(video, nullptr);
    EXPECT_NE(FindCursorEntry(video, 0, "Scene"), nullptr);
}

TEST_F(VideoDescription, RefusedWhenAByteOfTheMediaChanged)
{
    ProjektInfo* p = MakeMediaProject();
    ASSERT_EQ(WriteVideoDescriptionFile(p, nullptr, nullptr), MMSYSERR_NOERROR);
    // This load shows that the file is accepted as it stands, so the later refusal can come only
    // from the changed media.
    ASSERT_EQ(LoadVideoDescriptionFile(p, nullptr, nullptr), DescriptionLoad::Loaded);
    {
        // Opening for reading and writing keeps the content, so one byte changes and the length
        // stays at 5000. The block closes the stream, which puts the byte on disk before the next
        // load.
        std::fstream f(media, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(700);
        f.put('!');
    }
    // Rejected means a description is there but does not fit the media; Missing is the answer once
    // it has been removed.
    EXPECT_EQ(LoadVideoDescriptionFile(p, nullptr, nullptr), DescriptionLoad::Rejected);
    std::filesystem::remove(temp / "clip_mpg.AVD");
    EXPECT_EQ(LoadVideoDescriptionFile(p, nullptr, nullptr), DescriptionLoad::Missing);
}

// The checksum is taken from the sample file the loaded project of the media
// keeps open, not from the file the path names now.
TEST_F(VideoDescription, TheChecksumComesFromTheLoadedProjectsOpenFile)
{
    ProjektInfo* p = MakeMediaProject();
    ASSERT_EQ(WriteVideoDescriptionFile(p, nullptr, nullptr), MMSYSERR_NOERROR);
    // The copy must be taken before the change below, as it keeps the bytes the checksum was made
    // from.
    const std::string copy = temp / "kept.mpg";
    std::filesystem::copy_file(media, copy);
    {
        std::fstream f(media, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(700);
        f.put('!');
    }
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    ASSERT_NE(first, nullptr);
    FileSampleExtension extension{};
    extension.fsi_File = OpenFile(copy.c_str(), MMIO_READ, false);
    ASSERT_NE(extension.fsi_File, nullptr);
    // The extension lives on the stack and is lent to the sample for one load. The result is kept
    // in a variable and the pointer taken back before any check, so no early return leaves the
    // project with it.
    first->si_Extension = &extension;
    const DescriptionLoad withOpenFile = LoadVideoDescriptionFile(p, nullptr, nullptr);
    first->si_Extension = nullptr;
    CloseFile(extension.fsi_File);
    EXPECT_EQ(withOpenFile, DescriptionLoad::Loaded);
    // With no open file attached, the changed file under the path counts again.
    EXPECT_EQ(LoadVideoDescriptionFile(p, nullptr, nullptr), DescriptionLoad::Rejected);
}

// vdp2 is read as far as its size word says; vdpr's head before it is replaced.
TEST_F(VideoDescription, TheRecordOfVdp2EndsWhereItsSizeSays)
{
    // The byte offsets are the record's layout: size word at 4, field order at 24, field mode at
    // 28. A size of 28 covers bytes 0 to 27, so the 5 is read while the 9 and the 99 at 1456 lie
    // outside.
    std::string head(1472, '\0'), whole(2240, '\0');
    head[24] = 7;
    whole[4] = 28;
    whole[24] = 5;
    whole[28] = 9;
    whole[1456] = 99;
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded. It has no mcso chunk and is still accepted.
    std::ofstream(temp / "clip_mpg.AVD", std::ios::binary)
        << tev::test::QowaFile(tev::test::Chunk("vdpr", head) + tev::test::Chunk("vdp2", whole));
    ReaderFrameBuffer read{};
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, media.c_str(), &read), DescriptionLoad::Loaded);
    EXPECT_EQ(read.rfb_Size, 28u);
    // Both chunks give a field order; the 5 of vdp2 replaces the 7 of vdpr.
    EXPECT_EQ(read.rfb_FieldOrder, 5u);
    EXPECT_EQ(read.rfb_FieldMode, 0u) << "beyond the record's size";
    EXPECT_EQ(read.rfb_BlobSize, 0u);

    // vdpr alone is the head, whatever its size word says.
    head[4] = 28;
    std::ofstream(temp / "clip_mpg.AVD", std::ios::binary) << tev::test::QowaFile(tev::test::Chunk("vdpr", head));
    // A fresh record, so that nothing from the first load can pass for a result of the second.
    read = ReaderFrameBuffer{};
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, media.c_str(), &read), DescriptionLoad::Loaded);
    EXPECT_EQ(read.rfb_Size, 1472u);
    EXPECT_EQ(read.rfb_FieldOrder, 7u);
}

TEST_F(VideoDescription, WithoutProjectOnlyTheReaderRecordTravels)
{
    ReaderFrameBuffer* written = MakeReaderRecord("abc");
    ASSERT_EQ(WriteVideoDescriptionFile(nullptr, media.c_str(), written), MMSYSERR_NOERROR);
    // The record is gone before the load, so what is read can come only from the file.
    DeleteReaderFrameBuffer(&written);
    EXPECT_EQ(DumpRiff(temp / "clip_mpg.AVD").Paths(), (std::vector<std::string>{"mcso", "vdpr", "vdp2", "vpsd"}));
    ReaderFrameBuffer read{};
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, media.c_str(), &read), DescriptionLoad::Loaded);
    EXPECT_EQ(read.rfb_FieldMode, 8u);
    ASSERT_EQ(read.rfb_BlobSize, 3u);
    EXPECT_EQ(std::memcmp(read.rfb_Blob, "abc", 3), 0);
    // The record itself is on the stack, so just its blob is freed.
    DeleteReaderFrameBufferBlob(&read);
    // The file exists, but with neither a project nor a record to fill the answer is Missing.
    EXPECT_EQ(LoadVideoDescriptionFile(nullptr, media.c_str(), nullptr), DescriptionLoad::Missing);
}

// A recording's description travels whole in vdp2; vdpr's head ends before
// its last two texts. A file's unended texts are cut to their fields.
TEST_F(VideoDescription, ARecordingsDescriptionTravelsInTheWholeRecord)
{
    ReaderFrameBuffer* written = MakeReaderRecord("abc");
    RecordingDescription& d = written->rfb_Recording;
    // The values follow the order in which the fields are declared; a field added or moved there
    // shifts what each one means here.
    d = {0x11, {1, 1}, 0x10004, 300, 9300, "/rec/tape1.mpg", "Holiday tape", "tape1", "Lake", "Shore", "Dusk", 7};
    ASSERT_EQ(WriteVideoDescriptionFile(nullptr, media.c_str(), written), MMSYSERR_NOERROR);
    ReaderFrameBuffer read{};
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, media.c_str(), &read), DescriptionLoad::Loaded);
    const RecordingDescription& r = read.rfb_Recording;
    EXPECT_EQ(std::tie(r.flags, r.marks[0], r.marks[1], r.captureFlags, r.start, r.end, r.value),
              std::tie(d.flags, d.marks[0], d.marks[1], d.captureFlags, d.start, d.end, d.value));
    // The pair turns the character arrays into pointers, so fields of different lengths fit one
    // element type. The comparison is of the texts, not the pointers.
    for (const auto& [got, want] : {std::pair{r.videoPath, d.videoPath},
                                    {r.tapeLabel, d.tapeLabel},
                                    {r.title, d.title},
                                    {r.text2, d.text2},
                                    {r.text3, d.text3},
                                    {r.text4, d.text4}})
        EXPECT_STREQ(got, want);
    EXPECT_EQ(read.rfb_FieldMode, written->rfb_FieldMode);
    ASSERT_EQ(read.rfb_BlobSize, 3u) << "the private data stays where it was";
    DeleteReaderFrameBufferBlob(&read);
    DeleteReaderFrameBuffer(&written);

    // Every byte after the first eight is 'x', so no text in this head has an ending zero. The
    // reader has to put one into the last byte of each field, which gives a length of one less
    // than the field.
    std::string head(1472, 'x');
    head.replace(0, 8, 8, '\0');
    std::ofstream(temp / "clip_mpg.AVD", std::ios::binary) << tev::test::QowaFile(tev::test::Chunk("vdpr", head));
    read = ReaderFrameBuffer{};
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, media.c_str(), &read), DescriptionLoad::Loaded);
    EXPECT_EQ(std::strlen(read.rfb_Recording.videoPath), sizeof read.rfb_Recording.videoPath - 1);
    EXPECT_EQ(std::strlen(read.rfb_Recording.text2), sizeof read.rfb_Recording.text2 - 1);
    EXPECT_STREQ(read.rfb_Recording.text3, "") << "behind the head";
    DeleteReaderFrameBufferBlob(&read);
}

TEST_F(VideoDescription, MediaFilesOfAProjectFileAreListedSorted)
{
    // Two media records (names "b.wav" and "A.avi") in a hand-made file.
    const auto record = [](const char* folder, const char* name) {
        // A record of zeros with the folder at 1520 and the name at 1780; the zeros left behind
        // each text end it.
        std::string bytes(2296, '\0');
        std::memcpy(&bytes[1520], folder, std::strlen(folder));
        std::memcpy(&bytes[1780], name, std::strlen(name));
        return tev::test::Chunk("file", bytes);
    };
    const std::string path = temp / "movie.mvm";
    std::ofstream(path, std::ios::binary)
        << tev::test::QowaFile(tev::test::List("phys", record("/m/", "b.wav") + record("/m/", "A.avi")));
    HMMIO file = OpenFile(path.c_str(), MMIO_READ, false);
    std::vector<std::string> list;
    EXPECT_TRUE(ListMediaFilesOfProjectFile(path.c_str(), file, &list));
    CloseFile(file);
    // The records stand in the file as b.wav, then A.avi, so the list shows the sorting and not
    // the order of the file. Each path is the folder followed directly by the name, so the folder
    // brings its own slash.
    EXPECT_EQ(list, (std::vector<std::string>{"/m/A.avi", "/m/b.wav"}));
}

} // namespace
