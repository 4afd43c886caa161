// What a media file takes in a project before it is added: its length at the
// project's rate, and at the project's tempo when its folder's BPM.inf gives
// it one.
#include "ModelFixture.h"
#include "TestSupport.h"
#include "tests/support/GlobalLogCapture.h"
#include "ToneArrangement.h"

#include "music/FileInfo.h"

#include "import/FileInfoCache.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "listeners/VideoServices.h"
#include "core/TextFormat.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "core/File.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectFileRecords.h"
#include "import/FileKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FileInfoInProject : public ModelFixture {
protected:
    void TearDown() override
    {
        SuspendAddTempoMatch(false);
        ClearFileInfoCache();
        ModelFixture::TearDown();
    }
    // A stereo tone of the rate and seconds in Style/Sub, with the tempo in Style/BPM.inf (0: none).
    std::string Loop(const char* name, int rate, const char* seconds, double tempo)
    {
        const std::filesystem::path style = temp / name;
        std::filesystem::create_directories(style / "Sub");
        const std::string path = style / "Sub" / "loop.wav";
        const auto made = tev::test::RunCommand(
            {"sox", "-n", "-r", std::to_string(rate), "-c", "2", "-b", "16", path, "synth", seconds, "sine", "300"});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        if (tempo > 0)
            std::ofstream(style / "BPM.inf") << "[Tempo]\nBPM=" << tempo << "\n";
        return path;
    }
    // A picture object on the movie's first track, so that its tempo counts.
    void ShowPicture(ToneArrangement& movie)
    {
        picture.si_MediaFlags = MF_PICTURE;
        movie.Add(0, &picture, 0, 4800)->ple_TempEndZeit = 4800;
    }
    tev::test::TempDir temp;
    SampleInfo picture{};
};

TEST_F(FileInfoInProject, AFileOfAnotherRateTakesTheSamplesOfTheProjectsRate)
{
    ToneArrangement movie(1, 48000, 48000);
    movie.AddTone(0, 0, 4800, 200.0);
    ShowPicture(movie);
    movie.project.pi_BPM = 120.0;
    const std::string path = Loop("Rates", 44100, "10", 100);
    EXPECT_EQ(GetFileLengthSamples(path.c_str()), 441000);
    EXPECT_EQ(GetFileSampleRate(path.c_str()), 44100);
    EXPECT_EQ(GetFileLengthInProject(&movie.project, path.c_str()), 400000); // 480000 at 1.2 times the tempo
    // Tempo matching of added files suspended, by the music generator or by
    // the import's tempo word: one flag.
    EXPECT_FALSE(SuspendAddTempoMatch(true));
    EXPECT_EQ(GetFileLengthInProject(&movie.project, path.c_str()), 480000);
    EXPECT_EQ(GetFileLengthInProject(&movie.project, (temp / "missing.wav").c_str()), -1);
    EXPECT_TRUE(SuspendAddTempoMatch(false));
    EXPECT_EQ(GetFileLengthInProject(&movie.project, path.c_str()), 400000);
    SetTempoMatchOptions(0, kKeepAddedFileTempo, 0);
    EXPECT_TRUE(IsAddTempoMatchSuspended());
    EXPECT_EQ(GetFileLengthInProject(&movie.project, path.c_str()), 480000);
    SetTempoMatchOptions(0, 0, 0);
}

TEST_F(FileInfoInProject, LoopsTakeTheProjectsTempoWithinHalfAndDouble)
{
    ToneArrangement movie(1, 44100, 441000);
    ShowPicture(movie);
    movie.project.pi_BPM = 120.0;
    struct Case {
        const char* style;
        double tempo;
        double factor;
    };
    for (const Case c :
         {Case{"Hundred", 100, 1.2}, Case{"Fifty", 50, 1.2}, Case{"Twohundred", 200, 0.6}, Case{"Plain", 0, 1.0}}) {
        const std::string path = Loop(c.style, 44100, "2", c.tempo);
        const double tempo = GetFileTempo(path.c_str());
        EXPECT_DOUBLE_EQ(tempo, c.tempo > 0 ? c.tempo : -1.0) << c.style;
        EXPECT_DOUBLE_EQ(GetFileTempo(nullptr), tempo) << c.style;
        EXPECT_NEAR(GetFileTempoFactor(&movie.project, tempo), c.factor, 1e-9) << c.style;
        EXPECT_EQ(GetFileLengthInProject(&movie.project, path.c_str()), static_cast<int32_t>(88200 / c.factor))
            << c.style;
    }
    // A tempo out of range in BPM.inf is none.
    for (const char* text : {"1e300", "481", "1.99", "nan", "-120", "inf"}) {
        const std::string damaged = Loop(text, 44100, "2", 0);
        std::ofstream(temp.Path() / text / "BPM.inf") << "[Tempo]\nBPM=" << text << "\n";
        EXPECT_DOUBLE_EQ(GetFileTempo(damaged.c_str()), -1.0) << text;
        EXPECT_EQ(GetFileLengthInProject(&movie.project, damaged.c_str()), 88200) << text;
    }
    // Without objects, or with sound only, or with the picture hidden, the
    // project has no tempo to match.
    ToneArrangement empty(1, 44100, 441000);
    empty.project.pi_BPM = 120.0;
    EXPECT_DOUBLE_EQ(GetFileTempoFactor(&empty.project, 100.0), 1.0);
    empty.AddTone(0, 0, 4410, 200.0);
    EXPECT_DOUBLE_EQ(GetFileTempoFactor(&empty.project, 100.0), 1.0);
    movie.objects.back()->ple_Flags |= PLE_HIDDEN;
    EXPECT_DOUBLE_EQ(GetFileTempoFactor(&movie.project, 100.0), 1.0);
}

// A loaded project answers for its file while it is loaded; once it is
// gone, the folder's tempo file answers again, for the file and its
// neighbours.
// A file's length and rate are looked for once, in a loaded project of it
// first; afterwards its entry answers until it leaves the cache.
TEST_F(FileInfoInProject, TheLengthIsLookedForOnceAndThenTheEntryAnswers)
{
    const std::string path = Loop("Once", 44100, "1", 0);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_Name = "loop.wav";
    const std::string folder = std::filesystem::path(path).parent_path().string();
    params.npp_Folder = folder.c_str();
    params.npp_SampleRate = 22050;
    params.npp_TrackCount = 1;
    params.nsp_Length = 4410;
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_MEMORY | MF_WAVEFILE | MF_STEREO;
    ProjektInfo* loaded = CreateProjekt(&params, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(FindProjectForFile(path.c_str()), loaded);
    EXPECT_EQ(GetFileLengthSamples(path.c_str()), 4410);
    EXPECT_EQ(GetFileSampleRate(path.c_str()), 22050);
    ASSERT_NE(GetFileInfoEntry(path.c_str(), false), nullptr);
    EXPECT_TRUE(GetFileInfoEntry(path.c_str(), false)->fromProject);
    loaded->pi_Size = 8820; // the project changes: the entry keeps what it found
    EXPECT_EQ(GetFileLengthSamples(path.c_str()), 4410);
    DeleteProjekt(loaded);
    EXPECT_EQ(GetFileLengthSamples(path.c_str()), 4410);
    ClearFileInfoCache();
    EXPECT_EQ(GetFileLengthSamples(path.c_str()), 44100); // the file itself
    EXPECT_EQ(GetFileSampleRate(path.c_str()), 44100);
}

TEST_F(FileInfoInProject, AClosedProjectOfTheFileLeavesItsTempoToTheTempoFile)
{
    const std::string path = Loop("Closed", 44100, "1", 100);
    const std::string neighbour = std::filesystem::path(path).replace_filename("other.wav").string();
    std::filesystem::copy_file(path, neighbour);
    EXPECT_DOUBLE_EQ(GetFileTempo(path.c_str()), 100.0);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_Name = "loop.wav";
    const std::string folder = std::filesystem::path(path).parent_path().string();
    params.npp_Folder = folder.c_str();
    params.npp_SampleRate = 44100;
    params.npp_TrackCount = 1;
    params.nsp_Length = 4410;
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_MEMORY | MF_WAVEFILE | MF_STEREO;
    ProjektInfo* loaded = CreateProjekt(&params, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(FindProjectForFile(path.c_str()), loaded);
    EXPECT_DOUBLE_EQ(GetFileTempo(path.c_str()), 0.0) << "a sample without a tempo of its own";
    DeleteProjekt(loaded);
    EXPECT_DOUBLE_EQ(GetFileTempo(path.c_str()), 100.0);
    EXPECT_DOUBLE_EQ(GetFileTempo(neighbour.c_str()), 100.0);
}

TEST_F(FileInfoInProject, CompressedAudioAndPicturesHaveTheLengthsTheirToolsReport)
{
    ASSERT_NE(CreateImportController(), nullptr);
    struct Controller {
        ~Controller() { DestroyImportController(); }
    } controller;
    const std::string mp3 = temp / "tone.mp3", ogg = temp / "tone.ogg", png = temp / "still.png";
    for (const auto& made :
         {tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=300:duration=3", "-ar",
                                 "32000", "-c:a", "libmp3lame", mp3}),
          tev::test::RunCommand({"sox", "-n", "-r", "22050", "-c", "1", ogg, "synth", "2.5", "sine", "300"}),
          tev::test::RunCommand(
              {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "1", png})})
        ASSERT_EQ(made.exitCode, 0) << made.output;
    // Ogg Vorbis keeps the exact sample count; an MP3 is estimated from its
    // first frames, within a frame or two of what ffprobe counts.
    const auto soxi = tev::test::RunCommand({"soxi", "-s", ogg});
    EXPECT_EQ(GetFileLengthSamples(ogg.c_str()), std::stoi(soxi.output));
    EXPECT_EQ(GetFileSampleRate(ogg.c_str()), 22050);
    const auto probe = tev::test::RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "stream=duration_ts,sample_rate", "-of", "csv=p=0", mp3});
    const int probedRate = std::stoi(probe.output);
    EXPECT_EQ(GetFileSampleRate(mp3.c_str()), probedRate);
    EXPECT_NEAR(GetFileLengthSamples(mp3.c_str()), 3 * 32000, 2 * 1152);
    EXPECT_EQ(GetFileLengthSamples(png.c_str()), GetDefaultStillLength(nullptr));
    EXPECT_EQ(GetFileSampleRate((temp / "none.mp3").c_str()), -1);
}

// An effect file of a title states the length of the movie it came from;
// one without a title's header takes no length of its own.
TEST_F(FileInfoInProject, ATitleEffectFileTakesTheLengthItsHeaderStates)
{
    ASSERT_NE(CreateImportController(), nullptr);
    struct Controller {
        ~Controller() { DestroyImportController(); }
    } controller;
    ToneArrangement movie(1, 48000, 36000);
    const auto write = [&](const char* name, FOURCC kind) {
        const std::string path = temp / name;
        HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
        EXPECT_NE(file, nullptr);
        MMCKINFO form{};
        form.fccType = FORM_QOWA;
        EXPECT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), 0u);
        if (kind) {
            EXPECT_EQ(WriteFileProjectInfoChunk(file, &movie.project, kind), 0u);
        }
        EXPECT_EQ(mmioAscend(file, &form, 0), 0u);
        CloseFile(file);
        EXPECT_EQ(GetImportFileType(path.c_str(), __FILE__, __LINE__), IFK_TITLE_EFFECT) << name;
        return path;
    };
    const std::string titleEffect = write("glow.cfx", CK_STFX), headless = write("empty.cfx", 0);
    EXPECT_EQ(GetFileLengthSamples(titleEffect.c_str()), 36000);
    EXPECT_EQ(GetFileSampleRate(titleEffect.c_str()), 48000);
    EXPECT_EQ(GetFileLengthSamples(headless.c_str()), -1);
    EXPECT_EQ(GetFileSampleRate(headless.c_str()), -1);
}

ProjektInfo* g_current = nullptr;

TEST_F(FileInfoInProject, TransitionAnd3DFilesTakeTheirDefaultLengthsAtTheCurrentRate)
{
    ASSERT_NE(CreateImportController(), nullptr);
    ToneArrangement current(1, 44100, 441000);
    current.project.pi_FrameRate = 29.97;
    g_current = &current.project;
    GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    GetVideoServices().IsVfxPluginFile = [](const char* path) {
        return std::filesystem::path(path).extension() == ".vfx";
    };
    struct Restore {
        ~Restore()
        {
            GetVideoServices().IsVfxPluginFile = nullptr;
            GetMainFrameServices().GetCurrentProject = nullptr;
            DestroyImportController();
        }
    } restore;
    struct Case {
        const char* name;
        int type;
        int32_t length;
    };
    // One second in whole frames of 29.97 per second (30 of 1471.47 samples),
    // and a 3D file's two seconds.
    for (const Case c : {Case{"wipe.vfx", 104, 44144}, Case{"cube.M3D", 206, 88200}}) {
        const std::string path = temp / c.name;
        std::ofstream(path) << "3D";
        ASSERT_EQ(GetImportFileType(path.c_str(), __FILE__, __LINE__), c.type) << c.name;
        EXPECT_EQ(GetFileLengthSamples(path.c_str()), c.length) << c.name;
        EXPECT_EQ(GetFileSampleRate(path.c_str()), 44100) << c.name;
    }
}

TEST_F(FileInfoInProject, FiveFilesAreKeptAndARewrittenFileIsReadAgain)
{
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(Loop(("f" + std::to_string(i)).c_str(), 44100, "0.1", 0));
        EXPECT_EQ(GetFileLengthSamples(files.back().c_str()), 4410);
    }
    EXPECT_EQ(GetFileInfoEntry(files[0].c_str(), false), nullptr); // the oldest went
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(GetFileInfoEntry(files[size_t(i)].c_str(), false), nullptr) << i;
    EXPECT_EQ(GetFileInfoEntry("", true), nullptr);
    EXPECT_EQ(GetFileInfoEntry((temp / "missing.wav").c_str(), true), nullptr);

    // A new take of the same file is another length.
    const auto again = tev::test::RunCommand(
        {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", files[5], "synth", "0.3", "sine", "300"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(GetFileLengthSamples(files[5].c_str()), 13230);
}

TEST_F(FileInfoInProject, AVideoTakesItsContainersDurationAtTheCurrentRate)
{
    ASSERT_NE(CreateImportController(), nullptr);
    struct Controller {
        ~Controller() { DestroyImportController(); }
    } controller;
    const std::string video = temp / "clip.mp4";
    const auto made = tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                             "testsrc=size=64x48:rate=25:duration=2.4", "-c:v", "mpeg4", video});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const auto probe = tev::test::RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", video});
    const double seconds = std::stod(probe.output);
    // Without a current project: the rate of new projects.
    const int32_t rate = GlobalNewProjekt.npp_SampleRate;
    ASSERT_GT(rate, 0);
    EXPECT_EQ(GetFileSampleRate(video.c_str()), rate);
    EXPECT_NEAR(GetFileLengthSamples(video.c_str()), seconds * rate, rate / 1000.0); // whole milliseconds
}

// A wave file whose format cannot be read any more (its header damaged,
// its size and time as they were) has no length or rate: the record's
// failure is traced, not an unknown file type.
TEST_F(FileInfoInProject, AWaveFileWhoseRecordCannotBeReadHasNoLength)
{
    const std::string path = Loop("Damaged", 44100, "0.1", 0);
    FileInfoEntry* entry = GetFileInfoEntry(path.c_str(), true);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->type, IFK_WAVE);
    const auto written = std::filesystem::last_write_time(path);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(8);
        file.write("JUNK", 4); // no WAVE form any more
    }
    std::filesystem::last_write_time(path, written);
    ASSERT_EQ(GetFileInfoEntry(path.c_str(), false), entry) << "the file counts as unchanged";
    tev::test::GlobalLogCapture log;
    EXPECT_EQ(GetFileLengthSamples(path.c_str()), -1);
    EXPECT_EQ(GetFileSampleRate(path.c_str()), -1);
    TracePrintf("end of the reading\n");
    ASSERT_TRUE(log.WaitFor("end of the reading"));
    const std::string traced = log.Text();
    EXPECT_NE(traced.find("GetIFI ERROR: FileInfo for " + path), std::string::npos) << traced;
    EXPECT_EQ(traced.find("unknown file type"), std::string::npos) << traced;
}

} // namespace
