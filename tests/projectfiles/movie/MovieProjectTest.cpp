/*
 * Saves a small movie project to RIFF files of form QOWA and checks the result with a Python
 * script that prints the chunk tree and with the program's own reader. The fixture builds a
 * three-track movie whose values go through a frame save into a MovieFrameContents and from there
 * into another project. Further tests build short, damaged or overfull files by hand to pin down
 * defaults, limits and error codes. Service hooks and the fixed save time outlive a single call,
 * so they are cleared after use. Entries and projects on a test's stack are unlinked before the
 * movie is freed.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "MovieTestSupport.h"
#include "model/ModelServices.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectWriter.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"
#include "audio/TvCaptureServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using tev::test::Chunk;
using tev::test::Fields;
using tev::test::List;
using tev::test::QowaFile;
using tev::test::WriteFileText;

// The builder owns the movie and the tests borrow it through the raw pointer, which is valid
// between SetUp and TearDown.
class MovieProjectTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(3);
        movie = builder->vip;
        ASSERT_NE(movie, nullptr);
        movie->pi_Size = 480000;
        movie->pi_Periods = 48000;
        movie->pi_FrameRate = 25.0;
        movie->pi_BPM = 133.5;
        movie->pi_BPMInitial = 120.0;
        movie->pi_Res[0] = 1920;
        movie->pi_Res[1] = 1080;
        movie->pi_AspectRatio = 16.0 / 9.0;
        movie->pi_TimeUnit = 13;
        movie->pi_Flags = 0x10;
        movie->pi_StateFlags = 0x20000;
        movie->pi_BarMeasures[0] = 3;
        movie->pi_BarMeasures[1] = 4;
        movie->pi_RasterOn = 1;
        movie->pi_BPMRaster = 8;
        std::strcpy(movie->pi_FileName, "Holiday.mvm");
        movie->pi_NewProjectKind = 7;
        movie->pi_DiscEntryFlags = 0x40;
        movie->pi_DiscEntry.value1 = 11;
        std::strcpy(movie->pi_DiscEntry.text, "Menu text");
        movie->pi_Levels[2] = 0.5f;
        std::strcpy(movie->pi_ProjectText1, "tag");
        movie->pi_AtcrWords[0] = 1;
        movie->pi_AtcrWords[4] = 5;
        // The bit number is the slot number: bit 3 declares slot 3 used, and the reader reports it
        // as auxUsed[3].
        movie->pi_AuxRecordsUsed |= 1u << 3;
        movie->pi_AuxRecords[3][0] = 0x5A;
        movie->pi_MasterEffects[0] = 0x11;
        movie->pi_MasterEffects[MASTER_COMPRESSOR_OFFSET] = 0x22;
        // The offset 60 * 4 + 59 = 299 is the last byte of the fifth run of 60 bytes, so a copy
        // that stops early loses this value.
        movie->pi_MasterEffects[MASTER_PARAMETRIC_OFFSET + 60 * 4 + 59] = 0x33;
        SampleInfo* first = builder->Track(0);
        TrackViewRect& view = first->si_Views[0];
        view = {};
        view.tv_FirstPos = 100;
        view.tv_LastPos = 5000;
        view.tv_Top = 20;
        view.tv_Height = 64;
    }
    void TearDown() override
    {
        builder.reset();
        ModelFixture::TearDown();
    }

    // Runs the checker script over the file and keeps its output in lastTree, where tests look for
    // chunk order and sizes; the returned map holds the named values. Looking up a name that is
    // not in the map gives an empty string, so a comparison with real text fails.
    std::map<std::string, std::string> Check(const std::string& path)
    {
        lastTree = tev::test::RunChecker("projectfiles/movie/check_qowa.py", path);
        return Fields(lastTree);
    }

    // Objects pointing at stack projects must let go before the movie is freed.
    void ForEachTrackObjectClearSource()
    {
        for (auto* t = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList); t; t = NextEntry(t))
            for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
                o->ple_PI = nullptr;
    }

    std::unique_ptr<ArrangementBuilder> builder;
    ProjektInfo* movie = nullptr;
    std::string lastTree;
};

TEST_F(MovieProjectTest, WrittenFrameHasTheMovieLayout)
{
    // A track chunk of odd size stands for the track writer's content.
    MovieFrameWriters writers;
    writers.WriteTracks = [](HMMIO file, ProjektInfo*, uint32_t, void*) {
        return WriteChunk(file, mmioFOURCC('t', 'r', 'c', 'i'), "abc", 3);
    };
    const std::string path = temp / "movie.mvm";
    MMIOINFO info{};
    HMMIO file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    // The last argument is the save time, given here so that proi.saveTime can be compared with a
    // constant instead of the clock.
    ASSERT_EQ(SaveProjectToRiffFile(file, movie, 0, &writers, 1261000000), MMSYSERR_NOERROR);
    mmioClose(file, 0);

    auto f = Check(path);
    // The list's size counts its type, the chunk header, the data and the pad byte: 4 + 8 + 3 + 1
    // = 16, while the chunk itself still states 3.
    EXPECT_NE(lastTree.find("  LIST 16 trks\n    trci 3"), std::string::npos) << lastTree;
    EXPECT_EQ(f["svip.size"], "480000");
    EXPECT_EQ(f["svip.tracks"], "3");
    EXPECT_EQ(f["svip.tracks2"], "3");
    EXPECT_EQ(f["svip.kind"], "7");
    EXPECT_EQ(f["svip.rate"], "48000");
    EXPECT_EQ(f["svip.version"], "15");
    EXPECT_EQ(f["svip.fps"], "25.000000");
    EXPECT_EQ(f["svip.bpm"], "133.500");
    EXPECT_EQ(f["svip.wordA"], "2");
    EXPECT_EQ(f["svip.verSignature"], "feef04bd");
    EXPECT_EQ(f["svip.width"], "1920");
    EXPECT_EQ(f["svip.height"], "1080");
    EXPECT_EQ(f["svip.aspect"], "1.777778");
    EXPECT_EQ(f["svip.discFlags"], "64");
    EXPECT_EQ(f["svip.disc1"], "11");
    EXPECT_EQ(f["svip.discText"], "Menu text");
    EXPECT_EQ(f["svip.name"], "Holiday.mvm");
    EXPECT_EQ(f["svip.reservedZero"], "1");
    EXPECT_EQ(f["proi.rate"], "48000");
    EXPECT_EQ(f["proi.const4"], "4");
    EXPECT_EQ(f["proi.bpm"], "133.500");
    EXPECT_EQ(f["proi.rasterOn"], "1");
    EXPECT_EQ(f["proi.unit"], "13");
    EXPECT_EQ(f["proi.view0"], "20,64,100,5000");
    EXPECT_EQ(f["proi.flags"], "16");
    EXPECT_EQ(f["proi.bpmRaster"], "8.000");
    EXPECT_EQ(f["proi.one"], "1.000");
    EXPECT_EQ(f["proi.saveTime"], "1261000000");
    // The level was set to 0.5 and is shown in decibels: 20 * log10(0.5) = -6.021.
    EXPECT_EQ(f["proi.level3dB"], "-6.021");
    EXPECT_EQ(f["proi.text1"], "tag");
    EXPECT_EQ(f["proi.fps"], "25.000000");
    EXPECT_EQ(f["proi.bpmInitial"], "120.000");
    EXPECT_EQ(f["proi.state"], "131072");
    EXPECT_EQ(f["proi.bars"], "3/4");
    EXPECT_EQ(f["atcr"], "1,0,0,0,5");
    EXPECT_NE(lastTree.find("mpri 268"), std::string::npos);
    EXPECT_EQ(lastTree.find("ofnm"), std::string::npos); // movies have no base file name chunk
}

TEST_F(MovieProjectTest, SaveDateIsTheLocalDay)
{
    FileProjectInfo r;
    SYSTEMTIME day{};
    day.wYear = 2009;
    day.wMonth = 12;
    day.wDay = 31;
    // With a day passed in, the date does not depend on the clock. It is packed as year * 10000 +
    // month * 100 + day: 20090000 + 1200 + 31 = 20091231.
    FillFileProjectInfo(movie, &r, &day);
    EXPECT_EQ(r.saveDate, 20091231);
}

TEST_F(MovieProjectTest, AFixedSaveTimeStandsForTheClockUntilItIsCleared)
{
    // Reads the saved file back, so the returned pair is what the file holds: the time from the
    // settings and the date from the header.
    const auto saved = [this](const char* name) {
        const std::string path = temp / name;
        EXPECT_EQ(SaveMovieFrameToFile(path.c_str(), movie, 0, nullptr), MMSYSERR_NOERROR);
        MovieFrameContents c;
        std::string reason;
        EXPECT_EQ(ReadMovieFrameFromFile(path.c_str(), &c, &reason), ProjectFileError::None) << reason;
        return std::pair{c.settings.saveTime, c.header.saveDate};
    };
    // 2010-01-01 00:30 UTC: the day is the fixed time's wherever the file is made.
    SetFixedSaveTime(1262305800);
    // The time is half an hour past midnight UTC, so a date computed in local time west of
    // Greenwich would be 20091231.
    EXPECT_EQ(saved("fixed.mvm"), (std::pair{1262305800, 20100101}));
    // Zero ends the override. The setting is not tied to the movie, so left in place it would
    // reach later saves.
    SetFixedSaveTime(0);
    // The clock is read before and after the save, and the stored seconds must lie between the two
    // readings, both ends included.
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    const auto [time, date] = saved("clock.mvm");
    EXPECT_GE(time, before);
    EXPECT_LE(time, static_cast<int32_t>(std::time(nullptr)));
    EXPECT_EQ(date, GetDateNumber());
}

TEST_F(MovieProjectTest, FrameReadsBackFieldByField)
{
    const std::string path = temp / "movie.mvm";
    ASSERT_EQ(SaveMovieFrameToFile(path.c_str(), movie, 0, nullptr), MMSYSERR_NOERROR);
    MovieFrameContents c;
    std::string reason;
    ASSERT_EQ(ReadMovieFrameFromFile(path.c_str(), &c, &reason), ProjectFileError::None) << reason;
    ASSERT_TRUE(c.haveHeader);
    ASSERT_TRUE(c.haveSettings);

    // The expected values are built from the same movie, and both sides are compared in encoded
    // form. That covers the complete record in one step and keeps struct padding out of the
    // comparison.
    FileProjectInfo expected;
    FillFileProjectInfo(movie, &expected);
    uint8_t a[FILE_PROJECT_INFO_SIZE], b[FILE_PROJECT_INFO_SIZE];
    EncodeFileProjectInfo(expected, a);
    EncodeFileProjectInfo(c.header, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);

    ProjectInfoChunk settings;
    // The save time that was read back is passed in, because the clock may have moved on since the
    // save.
    FillProjectInfoChunk(movie, &settings, c.settings.saveTime);
    uint8_t p[PROJECT_INFO_CHUNK_SIZE], q[PROJECT_INFO_CHUNK_SIZE];
    EncodeProjectInfoChunk(settings, p);
    EncodeProjectInfoChunk(c.settings, q);
    EXPECT_EQ(std::memcmp(p, q, sizeof p), 0);
    EXPECT_EQ(c.order.front(), CK_SVIP);
    EXPECT_TRUE(c.haveTracks);
    EXPECT_TRUE(c.auxUsed[3]);
    EXPECT_EQ(c.aux[3][0], 0x5A);
    EXPECT_EQ(c.aux[3][4], 3); // the slot number travels in the record

    // Applied to a fresh movie, the blocks come back.
    ArrangementBuilder other(3);
    ApplyMovieFrame(other.vip, c, false);
    ProjektInfo* ob = other.vip;
    EXPECT_EQ(other.vip->pi_BPM, 133.5);
    EXPECT_EQ(other.vip->pi_Res[0], 1920);
    EXPECT_EQ(other.vip->pi_TimeUnit, 3); // 12..16 read as the generic time code
    EXPECT_STREQ(other.vip->pi_FileName, "Holiday.mvm");
    // The file has no chunk for the base file name, so the name in the header fills this field as
    // well.
    EXPECT_STREQ(ob->pi_BaseFileName, "Holiday.mvm");
    EXPECT_EQ(ob->pi_DiscEntryFlags, 0x40u);
    EXPECT_STREQ(ob->pi_DiscEntry.text, "Menu text");
    EXPECT_EQ(ob->pi_AtcrWords[4], 5);
    EXPECT_EQ(ob->pi_MasterEffects[0], 0x11);
    EXPECT_EQ(ob->pi_MasterEffects[MASTER_COMPRESSOR_OFFSET], 0x22);
    EXPECT_EQ(ob->pi_MasterEffects[MASTER_PARAMETRIC_OFFSET + 60 * 4 + 59], 0x33);
    EXPECT_EQ(ob->pi_FileVersion, 15);
    // The view was set on the first track alone, and applying the settings hands it to the third
    // track as well.
    EXPECT_EQ(other.Track(2)->si_Views[0].tv_LastPos, 5000);
    EXPECT_TRUE(other.Track(2)->si_Flags & 0x20000); // pi_Flags 0x10 marks every track
}

TEST_F(MovieProjectTest, HeaderRulesOnReading)
{
    // A zero size is replaced by one picked from the frame rate: 25 gives 720 x 576 and 29.97
    // gives 720 x 480. At 24 there is no such size and the project keeps its own. An aspect ratio
    // of 12 makes a stated 1280 x 720 count as missing, so the 25 fps size is used again.
    struct Case {
        double fps;
        int32_t width, height;
        double aspect;
        int32_t wantWidth, wantHeight;
    } cases[] = {
        {25.0, 0, 0, 0, 720, 576},         {29.97002997, 0, 0, 0, 720, 480},
        {24.0, 0, 0, 0, 640, 360},         // keeps what the project had
        {25.0, 1280, 720, 12.0, 720, 576}, // aspect ratio out of range
        {25.0, 1280, 720, 1.5, 1280, 720},
    };
    for (const Case& c : cases) {
        ArrangementBuilder b(1);
        b.vip->pi_Res[0] = 640;
        b.vip->pi_Res[1] = 360;
        FileProjectInfo r;
        InitFileProjectInfoDefaults(&r, false);
        r.frameRate = c.fps;
        r.width = c.width;
        r.height = c.height;
        r.aspectRatio = c.aspect;
        r.bpm = 1000.0f; // not a tempo: ignored
        // Static storage lets the hook below count without a capture. The value survives from one
        // case to the next, so it is reset in a separate statement; an initializer would run just
        // once.
        static int replaced;
        replaced = 0;
        GetModelServices().ReplacePositionMarker = [](ProjektInfo*) { ++replaced; };
        ApplyFileProjectInfo(b.vip, r, true);
        // The service tables are shared beyond this loop, so the hooks are cleared once the header
        // is applied and before the next case runs.
        GetTvCaptureServices().IsNTSCCountry = nullptr;
        GetModelServices().ReplacePositionMarker = nullptr;
        GetImportServices().GetVideoInfoValue = nullptr;
        GetImportServices().GetPlaybackTempoValue = nullptr;
        GetViewServices().GetDrawModeFlags = nullptr;
        GetViewServices().GetViewPreference = nullptr;
        GetViewServices().SetMovieViewFlag = nullptr;
        GetMixerServices().RebuildMixer = nullptr;
        GetPictureServices().GetProjektAspectRatio = nullptr;
        EXPECT_EQ(replaced, 1);
        EXPECT_EQ(b.vip->pi_Res[0], c.wantWidth) << c.fps << " " << c.aspect;
        EXPECT_EQ(b.vip->pi_Res[1], c.wantHeight) << c.fps << " " << c.aspect;
        EXPECT_NE(b.vip->pi_BPM, 1000.0);
    }
}

TEST_F(MovieProjectTest, SettingsRulesOnReading)
{
    ProjectInfoChunk r{};
    r.viewCount = 1;
    r.drawMode = 2;
    r.sampleRate = 44100;
    r.bpm = 0;
    r.timeUnit = 14;
    r.shiftBits = 5;
    r.level1 = 1.0f;
    r.frameRate = 600; // not taken
    r.barNumerator = 0;
    r.barDenominator = 8;
    ApplyProjectInfoChunk(movie, r);
    // A tempo of 0 is not taken, yet the movie does not keep its 133.5 either: it ends at 120.
    EXPECT_EQ(movie->pi_BPM, 120.0);
    EXPECT_EQ(movie->pi_TimeUnit, 3);
    EXPECT_EQ(movie->pi_ShiftBits, 0);
    EXPECT_EQ(movie->pi_Levels[0], 1.0f); // out-of-range shift: no scaling
    // The record was zeroed and not given these two values; the 0 does not get through, and the
    // movie has 96 and 4.
    EXPECT_EQ(movie->pi_TicksPerBeat, 96);
    EXPECT_EQ(movie->pi_WordB, 4);
    EXPECT_EQ(movie->pi_FrameRate, 25.0);
    EXPECT_EQ(movie->pi_DrawMode, 2);
    EXPECT_EQ(movie->pi_BarMeasures[0], 4); // the movie is in the program's list
    EXPECT_EQ(movie->pi_BarMeasures[1], 8);

    // A shift within range divides the levels by a power of two: with 2 bits, 1.0 / 4 = 0.25 and
    // 2.0 / 4 = 0.5. The movie's own shift ends at 0, as the scaling is already contained in the
    // levels.
    r.shiftBits = 2;
    r.level1 = 1.0f;
    r.level2 = 2.0f;
    r.drawMode = 9;
    r.frameRate = 30.0;
    ApplyProjectInfoChunk(movie, r);
    EXPECT_EQ(movie->pi_Levels[0], 0.25f);
    EXPECT_EQ(movie->pi_Levels[1], 0.5f);
    EXPECT_EQ(movie->pi_ShiftBits, 0);
    EXPECT_EQ(movie->pi_DrawMode, 0);
    EXPECT_EQ(movie->pi_FrameRate, 30.0);
}

TEST_F(MovieProjectTest, MediaListNamesTheUsedFiles)
{
    // These projects live on this test's stack. Objects of the movie point at them, so the links
    // are cut at the end, before the movie is freed.
    ProjektInfo used{}, unused{};
    used.pi_MediaFlags = 0x10;
    ProjektInfo sampleProject{};
    sampleProject.pi_MediaFlags = MF_FILE;
    sampleProject.pi_Kind = PROJEKT_KIND_WAVE;
    sampleProject.pi_ChangeCount = 3;
    std::strcpy(sampleProject.pi_FileName, "voice.hdp");
    // Added first, but on track 2; the other file is added later on track 1. In the saved list the
    // file on track 1 comes first, so the order follows the tracks and not the order of adding.
    builder->Add(2, 0, 1000, MF_WAVEFILE)->ple_PI = &sampleProject;
    std::strcpy(used.pi_FileName, "clip.hdp");
    std::strcpy(used.pi_DirName, "/media/video/");
    std::strcpy(used.pi_SourceFileName, "/camera/clip.mts");
    std::strcpy(used.pi_VolumeName, "DISK1");
    PlayListEntry* o = builder->Add(1, 0, 1000);
    o->ple_PI = &used;
    (void)unused;

    auto files = CollectUsedMediaProjects(movie);
    ASSERT_EQ(files.size(), 2u);
    PhysicalFileRecord r;
    FillPhysicalFileRecord(&used, 0, &r);
    EXPECT_EQ(r.mediaKind, 3);
    EXPECT_STREQ(r.dirName, "/media/video");
    EXPECT_STREQ(r.shortFolder, "/media/video");
    EXPECT_STREQ(r.fileName, "clip.hdp");
    EXPECT_STREQ(r.sourceFolder, "/camera");
    EXPECT_STREQ(r.sourceName, "clip.mts");
    EXPECT_EQ(r.videoValue, -1.0);
    // The save flags decide which names the record carries: pointing at the source puts the
    // source's folder and name in the main fields, and saving without folders empties the folder.
    FillPhysicalFileRecord(&used, SAVE_FILE_POINTS_AT_SOURCE, &r);
    EXPECT_STREQ(r.fileName, "clip.mts");
    EXPECT_STREQ(r.dirName, "/camera");
    FillPhysicalFileRecord(&used, SAVE_NO_FOLDERS, &r);
    EXPECT_STREQ(r.dirName, "");

    const std::string path = temp / "movie.mvm";
    ASSERT_EQ(SaveMovieFrameToFile(path.c_str(), movie, 0, nullptr), MMSYSERR_NOERROR);
    Check(path);
    // The list size is 4 bytes of list type plus two records of 8 + 2296 bytes: 4 + 2 * 2304 =
    // 4612.
    EXPECT_NE(lastTree.find("LIST 4612 phys\n    file 2296\n    file 2296"), std::string::npos) << lastTree;
    // The sample project was marked and its header saved first.
    EXPECT_TRUE(sampleProject.pi_Flags & 0x1000);
    EXPECT_EQ(sampleProject.pi_ChangeCount, 0);
    MovieFrameContents c;
    ASSERT_EQ(ReadMovieFrameFromFile(path.c_str(), &c), ProjectFileError::None);
    ASSERT_EQ(c.files.size(), 2u);
    EXPECT_STREQ(c.files[0].volumeName, "DISK1");
    EXPECT_EQ(c.files[1].mediaKind, 0);
    EXPECT_STREQ(c.files[1].fileName, "voice.hdp");

    ASSERT_EQ(SaveMovieFrameToFile(path.c_str(), movie, SAVE_NO_MEDIA_LIST, nullptr), MMSYSERR_NOERROR);
    Check(path);
    EXPECT_EQ(lastTree.find("phys"), std::string::npos);
    ForEachTrackObjectClearSource();
}

TEST_F(MovieProjectTest, RangesAndMarkersTravel)
{
    RangeListEntry range{};
    range.rle_Start = 100;
    range.rle_End = 900;
    range.rle_EndBar = 3;
    std::strcpy(range.rle_ShortName, "A");
    std::strcpy(range.rle_LongName, "Verse");
    MarkerListEntry marker{};
    marker.mle_StartSample = 4800;
    marker.mle_Type = 6;
    std::strcpy(marker.mle_Name, "Chapter 1");
    std::strcpy(marker.mle_NumberText, "12");
    marker.mle_Word1 = 77;
    marker.mle_Parameters[47] = 0xAB;
    range.rle_Word = 0x123456;
    // The lists link these local entries themselves, so both must be removed again before they go
    // out of scope.
    AddTailNode(&movie->pi_RangeList, &range, &movie->pi_RangeCount, 0);
    AddTailNode(&movie->pi_CursorList, &marker, &movie->pi_CursorCount, 0);

    MovieFrameWriters writers;
    writers.HasChapterData = [](MarkerListEntry*, void*) { return true; };
    writers.WriteChapterData = [](HMMIO file, MarkerListEntry*, void*) {
        return mmioWrite(file, "chap!", 5) == 5 ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
    };
    writers.GetMarkerLinks = [](MarkerListEntry*, int32_t links[2], void*) {
        links[0] = 7;
        links[1] = -9;
    };
    writers.GetUsedMidiProjects = [](ProjektInfo*, std::vector<MidiProjectRead>* out, void*) {
        MidiProjectRead project{};
        // The event count is left at 0 here, yet 2 is read back: the saver takes it from the
        // events vector.
        project.header.number = 2; // the second of the movie's MIDI projects
        std::strcpy(project.header.fileName, "song.mid");
        project.header.bpm = 98.0;
        project.events.push_back(MidiEventRecord{{1, 500, 0x90, 0x40}, 1.5, 0.25});
        project.events.push_back(MidiEventRecord{{2, 0, 0x80, 0x40}, 2.0, 0.0});
        out->push_back(project);
    };
    const std::string path = temp / "movie.mvm";
    MMIOINFO info{};
    HMMIO file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_WRITE);
    ASSERT_EQ(SaveProjectToRiffFile(file, movie, 0, &writers), MMSYSERR_NOERROR);
    mmioClose(file, 0);
    RemoveNode(&range, &movie->pi_RangeCount, 0);
    RemoveNode(&marker, &movie->pi_CursorCount, 0);

    Check(path);
    EXPECT_NE(lastTree.find("crsr 128\n    mcin 5\n    hcin 8"), std::string::npos) << lastTree;
    // An event takes 4 * 4 bytes of words and two doubles, 32 in all. With headers the project is
    // 8 + 296 + 2 * (8 + 32) = 384, and the list around it 384 + 8 = 392.
    EXPECT_NE(lastTree.find("  mpli 392\n    mprj 384\n      mphd 296\n      mevt 32\n      mevt 32\n  LIST 4 trks"),
              std::string::npos)
        << lastTree;
    MovieFrameContents c;
    ASSERT_EQ(ReadMovieFrameFromFile(path.c_str(), &c), ProjectFileError::None);
    ASSERT_EQ(c.ranges.size(), 1u);
    EXPECT_EQ(c.ranges[0].end, 900);
    EXPECT_EQ(c.ranges[0].endBar, 3);
    EXPECT_STREQ(c.ranges[0].name, "Verse");
    EXPECT_EQ(c.ranges[0].word, 0x123456);
    ASSERT_EQ(c.markers.size(), 1u);
    EXPECT_EQ(c.markers[0].record.word1, 77);
    EXPECT_EQ(c.markers[0].record.parameters[47], 0xAB);
    EXPECT_EQ(c.markers[0].record.position, 4800);
    EXPECT_EQ(c.markers[0].record.number, 12);
    EXPECT_STREQ(c.markers[0].record.name, "Chapter 1");
    EXPECT_TRUE(c.markers[0].hasChapterChunk);
    EXPECT_EQ(c.markers[0].links[0], 7);
    EXPECT_EQ(c.markers[0].links[1], -9);
    ASSERT_EQ(c.midiProjects.size(), 1u);
    EXPECT_EQ(c.midiProjects[0].header.number, 2);
    EXPECT_EQ(c.midiProjects[0].header.eventCount, 2);
    EXPECT_STREQ(c.midiProjects[0].header.fileName, "song.mid");
    ASSERT_EQ(c.midiProjects[0].events.size(), 2u);
    EXPECT_EQ(c.midiProjects[0].events[0].words[2], 0x90);
    EXPECT_EQ(c.midiProjects[0].events[0].secondTime, 0.25);

    // Without the disc module the chapters cannot be written: the save fails.
    writers.WriteChapterData = nullptr;
    // HasChapterData still answers true, so the marker asks for a chapter that nothing can write.
    // The check after the save is not fatal, which lets the file be closed and the marker removed
    // even if it fails.
    AddTailNode(&movie->pi_CursorList, &marker, &movie->pi_CursorCount, 0);
    file = mmioOpen(path.c_str(), &info, MMIO_CREATE | MMIO_WRITE);
    EXPECT_NE(SaveProjectToRiffFile(file, movie, 0, &writers), MMSYSERR_NOERROR);
    mmioClose(file, 0);
    RemoveNode(&marker, &movie->pi_CursorCount, 0);
}

TEST_F(MovieProjectTest, ShortChunksKeepTheDefaults)
{
    // A header cut at 24 bytes ends soon after the sample rate, which sits little-endian at offset
    // 16: the bytes 0x80, 0xBB, 0, 0. Fields past the cut keep their defaults.
    std::string svip(24, '\0');
    svip[16] = static_cast<char>(0x80); // sample rate 48000 = 0xBB80
    svip[17] = static_cast<char>(0xBB);
    // The length 8 is given explicitly, because the bytes contain zeros that would end a C string.
    // Milliseconds are 0xFA = 250, so the reader forms 5 + 0.25 = 5.25.
    const std::string event = Chunk("mevt", std::string("\x05\0\0\0\xfa\0\0\0", 8)); // 5 s, 250 ms, no times
    // A header without its event count has room for no event; one that
    // counts one event takes the first and leaves the rest.
    const std::string uncounted = Chunk("mphd", std::string(4, '\0')) + event;
    // The count sits at offset 284, so 288 bytes reach just to its end. The second event, filled
    // with 7s, lies beyond the count of 1 and must not be taken.
    std::string countOne(288, '\0');
    countOne[284] = 1;
    const std::string counted = Chunk("mphd", countOne) + event + Chunk("mevt", std::string(32, '\x07'));
    const std::string path = temp / "short.mvm";
    WriteFileText(path,
                  QowaFile(Chunk("SVIP", svip) + Chunk("mpli", Chunk("mprj", uncounted) + Chunk("mprj", counted))));
    MovieFrameContents c;
    std::string reason;
    ASSERT_EQ(ReadMovieFrameFromFile(path.c_str(), &c, &reason), ProjectFileError::None) << reason;
    EXPECT_EQ(c.header.sampleRate, 48000);
    EXPECT_EQ(c.header.trackCount2, -1);
    EXPECT_EQ(c.header.bpm, -1.0f);
    EXPECT_EQ(c.header.wordA, 2);
    EXPECT_EQ(c.header.frameRate, 25.0);
    ASSERT_EQ(c.midiProjects.size(), 2u);
    EXPECT_EQ(c.midiProjects[0].header.timeResolution, 96);
    EXPECT_TRUE(c.midiProjects[0].events.empty());
    ASSERT_EQ(c.midiProjects[1].events.size(), 1u);
    EXPECT_DOUBLE_EQ(c.midiProjects[1].events[0].time, 5.25); // from seconds and milliseconds
    EXPECT_EQ(c.midiProjects[1].events[0].secondTime, 0.0);
}

// Damaged and crafted files end with a clear error, never a crash or a
// huge allocation; texts never run past their fields.
TEST_F(MovieProjectTest, DamagedFilesAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
        ProjectFileError expected;
    };
    std::vector<Case> cases;
    {
        const std::string whole = QowaFile(Chunk("SVIP", std::string(1804, '\0')));
        // The chunk header still states the full length, so its data would reach past the end of
        // the file.
        cases.push_back({"truncated", whole.substr(0, whole.size() - 100), ProjectFileError::ChunkOverrun});
        cases.push_back({"not riff", "RIFX" + whole.substr(4), ProjectFileError::NotRiff});
        std::string wrongForm = whole;
        wrongForm.replace(8, 4, "WAVE");
        cases.push_back({"other form", wrongForm, ProjectFileError::NotRiff});
        cases.push_back({"empty", "", ProjectFileError::NotRiff});
    }
    {
        // PROI claims more than the RIFF holds.
        cases.push_back({"chunk past parent", QowaFile(Chunk("PROI", std::string(848, '\0'), 5000)),
                         ProjectFileError::ChunkOverrun});
    }
    {
        // The third argument replaces the size in the header: the data is 100 bytes long but the
        // header states 900.
        const std::string inner = Chunk("file", std::string(100, '\0'), 900); // runs past its list
        cases.push_back({"record past list", QowaFile(List("phys", inner)), ProjectFileError::ChunkOverrun});
    }
    {
        std::string inner;
        // Each empty record is just its 8-byte header, so the file stays near 800 KB; the refusal
        // is about the number of entries, not the size.
        for (int i = 0; i < 100001; ++i)
            inner += Chunk("file", "");
        cases.push_back({"endless media list", QowaFile(List("phys", inner)), ProjectFileError::TooManyEntries});
    }
    {
        // A MIDI header that claims two billion events in a tiny chunk.
        std::string mphd(296, '\0');
        // Little-endian ff ff ff 7f is 0x7FFFFFFF = 2147483647, the largest int32. No event
        // follows, and the file is still accepted: the reader must go by the events present and
        // not reserve memory for the stated count.
        mphd[284] = mphd[285] = mphd[286] = '\xff';
        mphd[287] = '\x7f';
        cases.push_back(
            {"huge event count", QowaFile(Chunk("mpli", Chunk("mprj", Chunk("mphd", mphd)))), ProjectFileError::None});
    }
    for (const Case& c : cases) {
        const std::string path = temp / "damaged.mvm";
        WriteFileText(path, c.bytes);
        MovieFrameContents contents;
        std::string reason;
        EXPECT_EQ(ReadMovieFrameFromFile(path.c_str(), &contents, &reason), c.expected) << c.what;
        // A refusal must come with a reason text. For the accepted file the vector's capacity is
        // looked at, because an early reserve would not show in its size.
        if (c.expected != ProjectFileError::None)
            EXPECT_FALSE(reason.empty()) << c.what;
        else
            EXPECT_TRUE(contents.midiProjects.empty() || contents.midiProjects[0].events.capacity() < 100);
    }

    // Text fields full to the brim are cut inside their field.
    const std::string svip(1804, 'A');
    const std::string file(2296, 'B');
    const std::string path = temp / "texts.mvm";
    WriteFileText(
        path, QowaFile(Chunk("SVIP", svip) + List("phys", Chunk("file", file)) + Chunk("ofnm", std::string(260, 'C'))));
    MovieFrameContents c;
    ASSERT_EQ(ReadMovieFrameFromFile(path.c_str(), &c), ProjectFileError::None);
    // The field is full of letters with no terminator, so its last byte gives way to one: 256
    // bytes hold 255 characters, and the 30-byte and 260-byte fields below keep 29 and 259.
    EXPECT_EQ(std::strlen(c.header.fileName), 255u);
    EXPECT_EQ(std::strlen(c.header.discEntry.text), 127u);
    ASSERT_EQ(c.files.size(), 1u);
    EXPECT_EQ(std::strlen(c.files[0].shortVolume), 29u);
    EXPECT_EQ(std::strlen(c.files[0].volumeName), 259u);
    EXPECT_EQ(std::strlen(c.baseFileName), 259u);
    // Applying such a header keeps the project's name inside its field.
    ApplyMovieFrame(movie, c, false);
    EXPECT_EQ(std::strlen(movie->pi_FileName), 255u);
}

TEST_F(MovieProjectTest, DamagedFileMessageNamesTheFile)
{
    ReportDamagedProjectFile("/tmp/x.mvm");
    EXPECT_TRUE(ShowedBoxContaining("/tmp/x.mvm\nè danneggiato"));
    // Called for the message box it shows; the returned text is not used here.
    GetMmioErrorText(MMIOERR_CANNOTSEEK);
    EXPECT_TRUE(ShowedBoxContaining("MIOERROR: CANNOTSEEK"));
}

TEST_F(MovieProjectTest, NewProjectCarriesTheFileDefaults)
{
    // What a reader of an old, short header keeps is what a new project has.
    ArrangementBuilder fresh(1);
    ProjektInfo* p = fresh.vip;
    // 2 is also what the reader leaves in wordA for a header too short to hold it, so an old file
    // and a new project agree.
    EXPECT_EQ(p->pi_WordA, 2);
    EXPECT_EQ(p->pi_WordB, 4);
    EXPECT_EQ(p->pi_TicksPerBeat, 96);
    EXPECT_EQ(p->pi_LevelSource, 1);
    EXPECT_EQ(p->pi_DiscEntry.value1, -1);
    EXPECT_EQ(p->pi_DiscEntry.value2, -1);
    for (float level : p->pi_Levels)
        EXPECT_EQ(level, 1.0f);
    EXPECT_EQ(p->pi_AuxRecordsUsed, 0u);
}

TEST(MmioErrors, TextsByCode)
{
    EXPECT_STREQ(MmioErrorText(MMIOERR_CANNOTWRITE), "MIOERROR: CANNOTWRITE");
    EXPECT_STREQ(MmioErrorText(MMIOERR_UNBUFFERED), "MIOERROR: UNBUFFERED");
    EXPECT_STREQ(MmioErrorText(999), "MIOERROR: UNKNOWN");
}

// Every python reader of our files shares one strict walk of the chunk tree;
// each of them must refuse a tree whose sizes do not add up, wherever in the
// tree the fault sits.
TEST(FileCheckers, RefuseTreesWhoseSizesDoNotAddUp)
{
    using tev::test::LittleEndian32;
    // Puts the given bytes inside a track, below the RIFF, trks and trck levels, with the other
    // movie chunks around them. The enclosing sizes follow from the body, so a fault stays where
    // it was placed.
    const auto movie = [](const std::string& trackBody) {
        return QowaFile(Chunk("SVIP", std::string(1804, '\0')) + List("trks", List("trck", trackBody)) +
                        List("brcs", "") + List("crss", "") + Chunk("PROI", std::string(848, '\0')) +
                        Chunk("atcr", std::string(20, '\0')) + Chunk("baup", std::string(4, '\0')) +
                        Chunk("comp", std::string(116, '\0')));
    };
    const std::string good = movie(Chunk("note", "abc") + Chunk("even", "ab"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The size 50 overstates a 3-byte chunk. The hand-built note chunks lack the zero pad byte
    // that an odd chunk needs, or carry 0x01 there. Three stray bytes are too few for a chunk
    // header, and two are too few for a list type. The last two cases make the file's length
    // disagree with the RIFF size by two bytes.
    const Case damaged[] = {
        {"chunk past its parent", movie(Chunk("note", "abc", 50) + Chunk("even", "ab"))},
        {"pad byte missing", movie("note" + LittleEndian32(3) + "abc" + Chunk("even", "ab"))},
        {"pad byte not zero", movie("note" + LittleEndian32(3) + "abc\x01" + Chunk("even", "ab"))},
        {"bytes left in a list", movie(Chunk("note", "abc") + "xyz")},
        {"list too short for its type", movie(Chunk("LIST", "ab"))},
        {"file longer than its RIFF", good + std::string(2, '\0')},
        {"file shorter than its RIFF", good.substr(0, good.size() - 2)},
    };
    const char* const checkers[] = {
        "platform/mmio/riff_walk.py", "projectfiles/movie/check_qowa.py", "projectfiles/entrypoints/check_layout.py",
        "projectfiles/objectchunks/check_objects.py", "projectfiles/objectextras/check_object_list.py"};
    tev::test::TempDir dir;
    const std::string path = dir / "movie.mvm";
    // The intact file goes through each checker first: a script that refused everything would
    // otherwise pass the damage cases.
    WriteFileText(path, good);
    for (const char* checker : checkers)
        tev::test::RunChecker(checker, path);
    for (const Case& c : damaged) {
        WriteFileText(path, c.bytes);
        for (const char* checker : checkers) {
            const auto result = tev::test::RunPythonScript(checker, {path});
            // An uncaught Python exception also ends with code 1, so the error text is looked for
            // as well.
            EXPECT_EQ(result.exitCode, 1) << checker << ": " << c.what << "\n" << result.output;
            EXPECT_NE(result.output.find("error: "), std::string::npos) << checker << ": " << c.what;
        }
    }
}

} // namespace
