// Patterns of the style rendered into the pattern project and placed as one
// emotion file on the arrangement's music track: the file read back by sox,
// its beat grid, the numbering of generated objects, the replacement of an
// emotion and a failed export.
#include "tests/support/EmotionStyle.h"

#include "music/ECAWrapper.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "import/WaveProjects.h"
#include "listeners/AudioEngineServices.h"
#include "model/SmallRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

namespace {

using emotionstyle::kBeat;
namespace fs = std::filesystem;

// A field of sox's statistics of a file ("Length (seconds)", "RMS amplitude").
double SoxStat(const std::string& file, const std::string& field)
{
    // The null output -n makes sox only measure the file. Its stat effect reports on the error
    // stream, so the command's result has to include that stream.
    const tev::test::CommandResult r = tev::test::RunCommand({"sox", file, "-n", "stat"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::smatch m;
    // The field goes into the expression unescaped. Callers must escape parentheses, and may write
    // "RMS +amplitude" to match the padding sox puts between the words. A field that isn't found
    // gives -1.0, which fails the callers' range checks.
    const std::regex line(field + ":\\s+([-0-9.e]+)");
    return std::regex_search(r.output, m, line) ? std::stod(m[1]) : -1.0;
}

// The wave files of the folder whose names begin with the prefix.
std::vector<std::string> FilesLike(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    // A directory iterator has no defined order, so a caller that compares particular files has to
    // sort the result. The extension must match in lower case.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == ".wav")
            names.push_back(e.path().string());
    return names;
}

using Grid = std::vector<std::pair<uint32_t, uint32_t>>;

Grid GridOf(ProjektInfo* wave)
{
    Grid grid;
    for (auto* m = FirstEntry<DspMarkerEntry>(&wave->pi_DspMarkerList); m; m = NextEntry(m))
        grid.emplace_back(m->dm_Position, m->dm_Status);
    return grid;
}

// The grid as the project file beside the media keeps it, read by an
// independent reader.
Grid SavedGridOf(ProjektInfo* wave)
{
    // The project file has the media file's folder and base name, with the extension replaced by
    // .HDP.
    const std::string path = SetFileExtensionString(JoinPathString(wave->pi_DirName, wave->pi_FileName).c_str(),
                                                    ".HDP");
    const tev::test::CommandResult r = tev::test::RunPythonScript("music/dsp_markers.py", {path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    Grid grid;
    std::istringstream lines(r.output);
    uint32_t position = 0, kind = 0;
    char colon = 0;
    // Each line is read as position, colon and kind. Reading ends at the first text that doesn't
    // fit, so a malformed line shortens the grid and shows up in the comparison.
    while (lines >> position >> colon >> kind)
        grid.emplace_back(position, kind);
    return grid;
}

class EmotionRenderingTest : public emotionstyle::EmotionStyleTest {
protected:
    void SetUp() override
    {
        EmotionStyleTest::SetUp();
        // The bass is placed twice, at 0 and at 2, and the kit once at 0. Their different pitches,
        // 110 and 880, let a test tell from a mix's spectrum whether the kit sounds in it.
        const std::string bass = Loop("bass", 110, 2), kit = Loop("kit", 880, 4);
        style = StyleVip({"SO_Bass", "D_Kit"}, {{0, 0, bass}, {0, 2, bass}, {1, 0, kit}},
                         {{0, "e{Calm 8 16}"}, {4, "e{Calm}"}});
        arrangement = UserArrangement();
        ASSERT_NE(arrangement, nullptr);
        wrapper = std::make_unique<CECAWrapper>(arrangement);
        ASSERT_TRUE(wrapper->OpenStyleProject(style.c_str()));
        // At 120 BPM a beat lasts half a second: 24000 samples in the arrangement's 48000 Hz and
        // 22050 in the style's 44100 Hz. The lengths expected in the tests rest on this tempo.
        wrapper->SetStyleTempo(120.0f);
    }
    void TearDown() override
    {
        // The wrapper removes its pattern project and files when it ends, so it has to go before
        // the base class takes down what it works on.
        wrapper.reset();
        EmotionStyleTest::TearDown();
    }
    // The first section of the style: every loop of the style, 4 beats.
    void FillPattern(SECAPattern* pattern, int32_t shift = 0)
    {
        pattern->startMarker.position = 0;
        pattern->endMarker.position = 4 * kBeat;
        for (const char* name : {"bass", "kit"}) {
            const int32_t sample = SampleOf(name);
            // Both values start at 0 for each sample and are passed by address, so that the search
            // goes on from the object found last.
            int32_t index = 0, track = 0;
            // A loop record is allocated ahead of each search, since the call fills the one it is
            // given. A filled record passes to the pattern's list, and the last one, which found
            // nothing, is still ours and is deleted after the search.
            auto* loop = new SECALoop;
            while (wrapper->NextObjectOfSample(sample, loop, &index, &track)) {
                loop->objectInfo.start += shift;
                pattern->loops.AddTail(loop);
                loop = new SECALoop;
            }
            delete loop;
            pattern->sampleId = sample;
        }
    }
    int32_t SampleOf(const char* loop) { return ObjectSampleId(FirstObjectOf(wrapper->StyleProject(), loop)); }
    // Renders the pattern n times and places the emotion.
    SECAObjectInfo Place(int32_t position, int32_t objectIndex, int patterns = 2)
    {
        // Each render adds the pattern once more to the music that PlaceEmotion then turns into
        // one file. Two renders of 4 beats give 8 beats or 192000 samples, and one render gives
        // 96000.
        SECAPattern pattern;
        FillPattern(&pattern);
        for (int i = 0; i < patterns; ++i)
            EXPECT_TRUE(wrapper->RenderPattern(&pattern));
        // The record carries data both ways. An objectIndex of -1 asks for a new emotion and an
        // existing number replaces that one; the call writes back the number, the start and the
        // sample id.
        SECAObjectInfo info;
        info.objectIndex = objectIndex;
        // This name becomes part of the wave file's name, as in "Emotion Calm ", while displayName
        // becomes the name of the object on the track.
        std::snprintf(info.name, sizeof info.name, "Calm");
        std::snprintf(info.displayName, sizeof info.displayName, "Calma 1");
        info.tempo = 120;
        EXPECT_TRUE(wrapper->PlaceEmotion(position, &info));
        return info;
    }
    std::vector<PlayListEntry*> MusicObjects()
    {
        std::vector<PlayListEntry*> out;
        for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(arrangement, 5)))
            out.push_back(o);
        return out;
    }

    std::string style;
    ProjektInfo* arrangement = nullptr;
    std::unique_ptr<CECAWrapper> wrapper;
};

TEST_F(EmotionRenderingTest, TwoPatternsBecomeOneEmotionFileOnTheMusicTrack)
{
    // The position is given in the arrangement's rate but reported back in the style's: 96000 *
    // 44100 / 48000 = 88200.
    const SECAObjectInfo info = Place(96000, -1);
    const std::vector<PlayListEntry*> music = MusicObjects();
    ASSERT_EQ(music.size(), 1u);
    PlayListEntry* o = music[0];
    EXPECT_TRUE(o->ple_Flags2 & PLE2_EMOTION_MUSIC);
    EXPECT_EQ(GetEmotionNumber(o), 0);
    EXPECT_STREQ(o->ple_Name, "Calma 1");
    EXPECT_EQ(o->ple_StartZeit, 96000);
    EXPECT_EQ(info.objectIndex, 0);
    EXPECT_EQ(info.start, 88200) << "in the style's rate";
    EXPECT_EQ(info.sampleId, ObjectSampleId(o));

    const std::vector<std::string> files = FilesLike(work, "Emotion Calm ");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(FilesLike(work, "PatternNr").empty()) << "the pattern files are gone";
    // Two patterns of 4 beats at 120 BPM, in the arrangement's rate.
    EXPECT_NEAR(SoxStat(files[0], "Length \\(seconds\\)"), 4.0, 0.01);
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-r", files[0]}).output, "48000\n");
    EXPECT_GT(SoxStat(files[0], "RMS +amplitude"), 0.1) << "sound, not silence";
    EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, 192000);

    // The beat grid from the file's start: a start mark, then every 24000
    // samples a beat, every fourth a bar.
    const Grid grid = GridOf(o->ple_PI);
    // This has to stop the test on a short grid, because begin() + 6 would otherwise run past the
    // end.
    ASSERT_GE(grid.size(), 6u);
    EXPECT_EQ(grid.size(), 9u) << "0 and 8 beats of 24000 samples in 192000";
    // Status 3 marks a bar, 2 a beat and 32 the start mark. Position 0 carries both a bar and the
    // start mark, which is why 8 beats give 9 entries.
    const Grid head(grid.begin(), grid.begin() + 6);
    EXPECT_EQ(head, (Grid{{0, 3}, {0, 32}, {24000, 2}, {48000, 2}, {72000, 2}, {96000, 3}}));
    EXPECT_EQ(SavedGridOf(o->ple_PI), grid) << "the file's project keeps the grid";
}

// The pattern files and the emotion's file are mixed at the tempo they are
// used in: while they are added, their tempo is not matched again, and the
// flag is as it was afterwards.
TEST_F(EmotionRenderingTest, TheRenderedFilesGoInWithoutTempoMatching)
{
    // The replacement service is a plain function pointer, so its lambda can't capture and has to
    // reach these as statics. Statics outlive a run, hence the clear before use.
    static std::vector<bool> s_suspended;
    static double (*kept)(ProjektInfo*) = nullptr;
    s_suspended.clear();
    kept = GetAudioEngineServices().GetSampleTempo.Provided();
    GetAudioEngineServices().GetSampleTempo = [](ProjektInfo* wave) {
        s_suspended.push_back(IsAddTempoMatchSuspended());
        // The call is passed on so that files are added as usual, and -1.0 stands in where no
        // service was provided.
        return kept ? kept(wave) : -1.0;
    };
    Place(0, -1);
    // The services are shared by the whole process. Without putting the old function back, later
    // tests would still call this lambda.
    GetAudioEngineServices().GetSampleTempo = kept;
    // Counting false entries in an empty vector also gives 0, so the next check means something
    // only once at least one call was recorded.
    ASSERT_FALSE(s_suspended.empty()) << "no file was added";
    EXPECT_EQ(std::count(s_suspended.begin(), s_suspended.end(), false), 0);
    EXPECT_FALSE(IsAddTempoMatchSuspended());
}

TEST_F(EmotionRenderingTest, ReplacedEmotionKeepsItsNumberAndItsOldFileGoesWithTheWrapper)
{
    Place(0, -1);
    const std::string first = FilesLike(work, "Emotion Calm ").at(0);
    // Number 0 is the emotion placed just before, so this call replaces it, now with a single
    // pattern.
    const SECAObjectInfo second = Place(0, 0, 1);
    const std::vector<PlayListEntry*> music = MusicObjects();
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(GetEmotionNumber(music[0]), 0);
    EXPECT_EQ(second.objectIndex, 0);
    EXPECT_EQ(music[0]->ple_EndZeit - music[0]->ple_StartZeit, 96000) << "the new, shorter music";
    EXPECT_EQ(FilesLike(work, "Emotion Calm ").size(), 2u) << "a new name: the old file is not written over";
    // Replacing uses up no number: 0 is still the only one taken.
    EXPECT_EQ(NextEmotionNumber(arrangement), 1);
    // The replaced file stays on disk while the wrapper lives and is deleted when it ends. The
    // file in use has to survive that.
    wrapper.reset();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(FilesLike(work, "Emotion Calm ").size(), 1u);
}

TEST_F(EmotionRenderingTest, FailedExportIsToldAndTheRangeKeepsItsMusic)
{
    Place(0, -1);
    ASSERT_EQ(MusicObjects().size(), 1u);
    PlayListEntry* old = MusicObjects()[0];
    SECAPattern pattern;
    FillPattern(&pattern);
    // The pattern is rendered while the rate is still valid, so that only the export inside
    // PlaceEmotion meets the rate of 0.
    EXPECT_TRUE(wrapper->RenderPattern(&pattern));
    // No wave file is written at a rate of 0.
    const int32_t rate = arrangement->pi_Periods;
    arrangement->pi_Periods = 0;
    SECAObjectInfo info;
    // Aiming at the existing emotion is the case in which a failed export could cost the user the
    // old music.
    info.objectIndex = 0;
    std::snprintf(info.name, sizeof info.name, "Calm");
    // The call returns true even though the export fails. The failure is told by the one message
    // box counted below, so a caller can't learn it from the result.
    EXPECT_TRUE(wrapper->PlaceEmotion(0, &info));
    arrangement->pi_Periods = rate;
    // The comparison is by pointer: the very same object must still be on the track, not an equal
    // one made anew.
    EXPECT_EQ(MusicObjects(), std::vector<PlayListEntry*>{old});
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
}

TEST_F(EmotionRenderingTest, LoopsBeforeThePatternStartGiveAPreRoll)
{
    SECAPattern pattern;
    FillPattern(&pattern);
    // GetNext returns the current loop and moves the position on, so the shift applies to each
    // loop once. The start marker stays at 0, which puts the loops 1000 samples before it.
    for (POSITION at = pattern.loops.GetHeadPosition(); at;)
        pattern.loops.GetNext(at)->objectInfo.start -= 1000;
    EXPECT_TRUE(wrapper->RenderPattern(&pattern));
    EXPECT_TRUE(wrapper->RenderPattern(&pattern));
    SECAObjectInfo info;
    info.objectIndex = -1;
    info.tempo = 120;
    EXPECT_TRUE(wrapper->PlaceEmotion(0, &info));
    // The pre-roll is negative and counted in the style's rate. In the file's rate it becomes 1000
    // * 48000 / 44100 = 1088.4, cut to the 1088 expected for the first bar.
    EXPECT_EQ(info.preRoll, -1000);
    // The first bar where the file reaches the range, in the file's rate.
    ASSERT_EQ(MusicObjects().size(), 1u);
    auto* m = FirstEntry<DspMarkerEntry>(&MusicObjects()[0]->ple_PI->pi_DspMarkerList);
    while (m && m->dm_Status != 3)
        m = NextEntry(m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dm_Position, 1088u); // 1000 samples at 44100 Hz
}

TEST_F(EmotionRenderingTest, AWrapperEndingBeforeThePlaceLeavesNoPatternBehind)
{
    SECAPattern pattern;
    FillPattern(&pattern);
    EXPECT_TRUE(wrapper->RenderPattern(&pattern));
    EXPECT_EQ(FilesLike(work, "PatternNr").size(), 1u);
    // No emotion was placed, so ending the wrapper is the only thing here that can remove the
    // pattern file and its project.
    wrapper.reset();
    EXPECT_TRUE(FilesLike(work, "PatternNr").empty());
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        EXPECT_STRNE(p->pi_FileName, "ZQPatternProjekt");
}

TEST(EmotionFileName, NamesStayOneComponentOfTheFolderAndNeverHitAFile)
{
    tev::test::TempDir dir;
    const std::string folder = dir.Path().string();
    // The names try path separators, parent folders and an empty text. If a separator got through,
    // as in "../../etc/x", the parent path would no longer equal the folder.
    for (const char* name : {"Calm", "../../etc/x", "a\\b", "", ".."}) {
        const std::string path = FreeEmotionFileName(folder, name);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder)) << name;
        EXPECT_EQ(fs::path(path).filename().string().rfind("Emotion ", 0), 0u) << name;
    }
    const std::string first = FreeEmotionFileName(folder, "Calm");
    // The temporary stream creates the file and closes it at the end of the statement. The file
    // has to exist before the next call, since FreeEmotionFileName only picks a name and doesn't
    // reserve it.
    std::ofstream(first) << "x";
    const std::string second = FreeEmotionFileName(folder, "Calm");
    EXPECT_NE(second, first);
    std::ofstream(second) << "x";
    EXPECT_NE(FreeEmotionFileName(folder, "Calm"), second);
}

} // namespace

namespace {

TEST_F(EmotionRenderingTest, EachSetOfSoundingLoopsIsMixedOnceAndKeepsItsOwnFile)
{
    SECAPattern pattern;
    FillPattern(&pattern);
    ASSERT_TRUE(wrapper->RenderPattern(&pattern));
    ASSERT_TRUE(wrapper->RenderPattern(&pattern));
    EXPECT_EQ(FilesLike(work, "PatternNr").size(), 1u) << "the same loops: one mix";
    // Without the kit the pattern sounds otherwise: a file of its own, and
    // the first mix still holds the kit.
    for (POSITION at = pattern.loops.GetHeadPosition(); at;)
        if (SECALoop* loop = pattern.loops.GetNext(at); loop->objectInfo.sampleId == SampleOf("kit"))
            loop->objectInfo.skip = true;
    // Setting skip changes which loops sound while the list stays the same, so the mix can't be
    // reused by looking at the list alone.
    ASSERT_TRUE(wrapper->RenderPattern(&pattern));
    std::vector<std::string> files = FilesLike(work, "PatternNr");
    ASSERT_EQ(files.size(), 2u);
    // Sorting puts the first mix before the second, and the expected "1 0 " depends on that order.
    std::sort(files.begin(), files.end());
    // The script reads every second 16-bit value, which is one channel of a stereo file, and takes
    // its spectrum. It prints 1 if the bin nearest 880 Hz, the kit's tone, exceeds a tenth of the
    // strongest bin, and 0 otherwise. Each number is followed by a space, so the expected text
    // ends in one.
    const tev::test::CommandResult levels = tev::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, wave, numpy as np\n"
         "for f in sys.argv[1:]:\n"
         "    w = wave.open(f); x = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16)[0::2] / 32768.0\n"
         "    s = np.abs(np.fft.rfft(x)); k = np.fft.rfftfreq(len(x), 1.0 / w.getframerate())\n"
         "    print(int(s[np.argmin(np.abs(k - 880))] > 0.1 * s.max()), end=' ')\n",
         files[0], files[1]});
    EXPECT_EQ(levels.output, "1 0 ") << "the kit sounds in the first mix only";
    SECAObjectInfo info;
    info.objectIndex = -1;
    std::snprintf(info.name, sizeof info.name, "Calm");
    EXPECT_TRUE(wrapper->PlaceEmotion(0, &info));
    EXPECT_TRUE(FilesLike(work, "PatternNr").empty()) << "the mixes go with the pattern project";
}

} // namespace
