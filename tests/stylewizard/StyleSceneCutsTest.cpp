// The scene cut step with the scene analysis on, over a real clip: red for
// a second, blue, a yellow band over the blue's top third (no new scene),
// and green for the last second. The clip's frames are analysed once, the
// cuts marked in its source, and the videos cut at the strong cuts.
#include "StyleTestFixture.h"
#include "tests/support/ClipReader.h"
#include "tests/support/TestSupport.h"

#include "model/Markers.h"
#include "model/TrackObjects.h"
#include "stylewizard/StyleObjectSteps.h"
#include "video/SceneCutMarkers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// 1000 samples a second divided by 25 frames a second gives 40. SetUp puts both rates on the
// source, so the three numbers have to change together.
constexpr int32_t kFrame = 40; // samples of a frame at 25 frames a second
// One frame either way is accepted: for a wanted cut at 1000, places from 960 to 1040 pass.
constexpr int32_t kTolerance = kFrame;

// The clip is made once for the suite and shared by the tests, while the reader, the source
// project, the style and the arrangement are built anew for each test. A test lays videos with
// AddVideo, calls CutScenes on the inherited run, then reads the result twice: from the markers on
// the source and from the object starts on the tracks.
class StyleSceneCuts : public StyleMovieTest {
protected:
    static void SetUpTestSuite()
    {
        folder = new tev::test::TempDir();
        const std::string path = (*folder) / "scenes.mpg";
        // The four colour inputs last 1, 1.2, 0.8 and 1 seconds and are joined in that order, so
        // the picture changes at source samples 1000, 2200 and 3000. The sine tone is input 4 and
        // lasts the same four seconds. B frames are asked for, so decoding order differs from
        // showing order in the stream.
        const tev::test::CommandResult made = tev::test::RunCommand(
            {"ffmpeg",
             "-v",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             "color=red:s=160x120:r=25:d=1",
             "-f",
             "lavfi",
             "-i",
             "color=blue:s=160x120:r=25:d=1.2",
             "-f",
             "lavfi",
             "-i",
             "color=blue:s=160x120:r=25:d=0.8,drawbox=x=0:y=0:w=160:h=40:color=yellow:t=fill",
             "-f",
             "lavfi",
             "-i",
             "color=green:s=160x120:r=25:d=1",
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=48000:duration=4",
             "-filter_complex",
             "[0:v][1:v][2:v][3:v]concat=n=4:v=1:a=0[v]",
             "-map",
             "[v]",
             "-map",
             "4:a",
             "-c:v",
             "mpeg2video",
             "-q:v",
             "2",
             "-g",
             "12",
             "-bf",
             "2",
             "-c:a",
             "mp2",
             "-f",
             "vob",
             path});
        // An empty name records that ffmpeg failed. SetUp asserts on it, so each test reports the
        // missing clip instead of opening a path that may not exist.
        clip = made.exitCode == 0 ? path : std::string();
    }
    static void TearDownTestSuite()
    {
        delete folder;
        // The pointer is static and outlives the deleted object, so it is cleared here; a repeated
        // suite run then stores a new folder in it.
        folder = nullptr;
    }
    // An assertion that fails here skips the test body, but TearDown still runs, which is why
    // TearDown checks the source and the reader for null.
    void SetUp() override
    {
        StyleMovieTest::SetUp();
        ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
        reader = OpenMpeg2Clip(clip);
        ASSERT_NE(reader, nullptr);
        material = std::make_unique<ArrangementBuilder>(1, false);
        source = material->vip;
        // The same rate as the project that StyleMovieTest builds, so a length in the source
        // equals the same length in the arrangement and the expected starts need no conversion.
        source->pi_Periods = 1000;
        source->pi_FrameRate = 25.0;
        // The project holds this as a plain pointer to the reader that the fixture releases
        // itself, so TearDown clears it before the release.
        source->pi_VideoReader = static_cast<IUnknown*>(reader);
        run.vsw_DetectScenes = 1;
        run.vsw_AnalyseScenes = 1;
        // Set here although the members have initial values, because one test calls TearDown and
        // SetUp again on the same object. The first video starts at 1000 rather than 0, so a
        // source position mistaken for an arrangement position shows in the results.
        end = 1000;
        groups = 0;
        // The style starts without effects, which means no minimum scene lengths;
        // FirstAndLastMinimums adds the entries that set them.
        auto s = std::make_unique<VideoStyleListEntry>();
        std::strcpy(s->vsle_Name, "Scenes");
        style = std::move(s);
    }
    void TearDown() override
    {
        // The source's pointer goes before the reader is released, so that tearing down the
        // material finds no reader in it.
        if (source)
            source->pi_VideoReader = nullptr;
        if (reader)
            reader->Release();
        arrangement.reset(); // the objects before their source
        material.reset();
        StyleMovieTest::TearDown();
    }
    // A styled video over its audio playing the clip from `from` for
    // `length` samples, behind the objects already there.
    PlayListEntry* AddVideo(int32_t from, int32_t length)
    {
        // Objects are laid end to end: the new one begins where the last one ended, and the first
        // at 1000.
        const int32_t start = end;
        const int32_t group = ++groups;
        // Video and audio share a group number, new for each pair. That link is what lets the test
        // expect the audio to be cut where its video is cut.
        PlayListEntry* video = arrangement->Add(0, start, start + length, MF_VIDEO, group);
        PlayListEntry* audio = arrangement->Add(1, start, start + length, MF_WAVEFILE, group);
        for (PlayListEntry* o : {video, audio}) {
            o->ple_PI = source;
            o->ple_StartSample = from;
            o->ple_EndSample = from + length;
        }
        // The mark goes on the video alone. The first test checks that the pieces on the video
        // track still carry it after the cut.
        video->ple_StyleFlags = STYLE_MARK_STYLED;
        end = start + length;
        // The run's range is widened with each added object: its start stays at the first video's
        // start and its end follows the last one.
        run.vsw_FirstStart = 1000;
        run.vsw_LastEnd = end;
        return video;
    }
    void FirstAndLastMinimums(int32_t first, int32_t last)
    {
        // One pass for the first scene and one for the last, differing in the minimum and in the
        // flag that ties the effect to that end of the movie.
        for (const auto& [minimum, flag] : {std::pair{first, VSEE_FIRST_OBJECT}, std::pair{last, VSEE_LAST_OBJECT}}) {
            // Zero stands for no minimum: no effect is added, and the matching switch on the run
            // below is turned off as well.
            if (minimum <= 0)
                continue;
            auto e = std::make_unique<VideoStyleEffectEntry>();
            e->vsee_Type = STYLE_COMBI_EFFECT;
            e->vsee_Flags = VSEE_ACTIVE | flag;
            e->vsee_MinLength = minimum;
            e->vsee_MaxLength = -1;
            style->vsle_Effects.push_back(std::move(e));
        }
        // The switches must agree with the entries just added, so both are derived from the same
        // two numbers.
        run.vsw_UseFirst = first > 0;
        run.vsw_UseLast = last > 0;
    }
    std::vector<int32_t> Starts(int32_t track)
    {
        std::vector<int32_t> starts;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(track)))
            starts.push_back(o->ple_StartZeit);
        return starts;
    }
    std::vector<const MarkerListEntry*> SourceMarkers() { return SceneCutMarkersFrom(source, 0); }
    static void ExpectNear(const std::vector<int32_t>& found, const std::vector<int32_t>& wanted, const char* what)
    {
        // The sizes are asserted first because the loop indexes both lists with one counter. The
        // assertion leaves this helper only; the calling test goes on with its next check.
        ASSERT_EQ(found.size(), wanted.size()) << what << ": " << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], wanted[i], kTolerance) << what << " " << i;
    }

    static inline tev::test::TempDir* folder = nullptr;
    static inline std::string clip;
    IZQVideoImportPlugIn* reader = nullptr;
    std::unique_ptr<ArrangementBuilder> material;
    // Points into the project that material owns, so it is valid only while material is.
    ProjektInfo* source = nullptr;
    std::unique_ptr<VideoStyleListEntry> style;
    int32_t end = 1000, groups = 0;
};

TEST_F(StyleSceneCuts, VideosAreCutAtTheStrongSceneChangesOfTheirClip)
{
    // Lies at 1000-5000 and plays source 0-4000, so the strong cuts at source 1000 and 3000 fall
    // at 2000 and 4000 in the arrangement.
    AddVideo(0, 4000);
    // Lies at 5000-7000 and plays source 500-2500. Of the strong cuts only the one at 1000 is
    // inside, which gives 5000 + (1000 - 500) = 5500.
    AddVideo(500, 2000); // from the red's middle into the band
    // Static, so the callback reaches it without a capture, and cleared because it would otherwise
    // keep texts from a repeated run.
    static std::vector<std::string> texts;
    texts.clear();
    run.vsw_ShowProgress = [](const StyleRunState& r) {
        // Only a change of text is kept, so the many progress calls of one step count as one
        // entry.
        if (texts.empty() || texts.back() != r.vsw_StatusText)
            texts.push_back(r.vsw_StatusText);
    };
    CutScenes(run, style.get());
    run.vsw_ShowProgress = nullptr;

    // The source: strong cuts at the red-blue and band-green changes, a
    // weak one where the band appears.
    std::vector<int32_t> strong, weak;
    for (const MarkerListEntry* m : SourceMarkers()) {
        (IsStrongSceneCut(m) ? strong : weak).push_back(m->mle_StartSample);
        SceneCutRecord record;
        // The marker carries the record as raw bytes, so it is copied into a local record before
        // its fields are read. A marker at 1000 must hold frame 1000 / 40 = 25.
        std::memcpy(&record, m->mle_Parameters, sizeof record);
        EXPECT_EQ(record.scr_Frame, m->mle_StartSample / kFrame) << "the frame number";
        EXPECT_EQ(record.scr_Kind, SCENE_CUT_ANALYSED);
        EXPECT_EQ(m->mle_StartSample % kFrame, 0) << "on a frame";
    }
    ExpectNear(strong, {1000, 3000}, "strong cuts");
    ExpectNear(weak, {2200}, "weak cuts");
    // Three markers lie in 0-4000, but the weak one at 2200 is not counted.
    EXPECT_EQ(CountSceneCuts(source, 0, 4000), 2);

    // The first video cut twice, the second (starting 500 into the clip)
    // once; the audio with them, every piece styled.
    ExpectNear(Starts(0), {1000, 2000, 4000, 5000, 5500}, "videos");
    // Compared exactly, without the one-frame tolerance: wherever a cut landed, picture and sound
    // must be split at the same sample.
    EXPECT_EQ(Starts(1), Starts(0)) << "the audio is cut with its video";
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0)))
        EXPECT_TRUE(o->ple_StyleFlags & STYLE_MARK_STYLED);
    // The first ten characters are the first piece's span. Its end at 2000 shows that the piece
    // was shortened to where the next one starts.
    EXPECT_EQ(TrackSpans(arrangement->Track(0)).substr(0, 10), "1000-2000 ");

    // Only the first video's range had no cuts yet: the second is not analysed.
    EXPECT_EQ(texts, (std::vector<std::string>{"Taglio oggetti video (1/2) in corso...",
                                               "Creazione scene: oggetto video 1 di 2...",
                                               "Taglio oggetti video (2/2) in corso..."}));
}

// The analysis and the bar run over the samples the object plays, however
// long it lasts in the arrangement.
TEST_F(StyleSceneCuts, TheAnalysisCoversTheObjectsSourceRange)
{
    PlayListEntry* video = AddVideo(500, 4000);
    // The object still lasts 4000 samples in the arrangement but now plays only source 500-2500. A
    // bar or an analysis that used the length in the arrangement would run on to 4500 and find the
    // change at 3000.
    video->ple_EndSample = 2500;
    static std::vector<std::pair<int32_t, int32_t>> ranges;
    ranges.clear();
    run.vsw_ShowProgress = [](const StyleRunState& r) {
        // Keeps each new pair of bar limits once, so a single entry at the end proves that the
        // limits stayed at 500-2500 throughout.
        if (ranges.empty() || ranges.back() != std::pair{r.vsw_BarLower, r.vsw_BarUpper})
            ranges.emplace_back(r.vsw_BarLower, r.vsw_BarUpper);
    };
    CutScenes(run, style.get());
    run.vsw_ShowProgress = nullptr;
    std::vector<int32_t> found;
    for (const MarkerListEntry* m : SourceMarkers())
        found.push_back(m->mle_StartSample);
    ExpectNear(found, {1000, 2200}, "markers inside 500-2500");
    EXPECT_EQ(ranges, (std::vector<std::pair<int32_t, int32_t>>{{500, 2500}}));
}

// The uncut video gives scenes of 1000, 2000 and 1000 samples. A first minimum of 1500 drops the
// cut at source 1000, and a last minimum of 1500 drops the one at 3000. With 2500 and 1500
// together neither cut is left, so one piece remains.
TEST_F(StyleSceneCuts, TheFirstAndLastScenesKeepTheirMinimums)
{
    struct Case {
        int32_t first, last;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        {0, 0, {1000, 2000, 4000}},
        {1500, 0, {1000, 4000}}, // the cut after one second leaves too short a first scene
        {0, 1500, {1000, 2000}}, // the last cut one second before the end is left out
        {2500, 1500, {1000}},
    };
    for (const Case& c : cases) {
        // Each case needs an uncut video and a source without markers, since a source that already
        // has strong cuts is not analysed again. The framework's own TearDown then clears up after
        // the last case.
        TearDown();
        SetUp();
        AddVideo(0, 4000);
        FirstAndLastMinimums(c.first, c.last);
        CutScenes(run, style.get());
        ExpectNear(Starts(0), c.starts, (std::to_string(c.first) + "/" + std::to_string(c.last)).c_str());
    }
}

TEST_F(StyleSceneCuts, ASourceWithStrongCutsIsNotAnalysedAgain)
{
    MarkerPlacement at;
    at.mp_Position = at.mp_Position2 = 1600;
    // A scene marker placed without analysis data counts as a strong cut: it suppresses the
    // analysis and the video is cut there, at 1000 + 1600 = 2600.
    ASSERT_NE(NewCursorEntry(source, MARKER_SCENE, &at, nullptr), nullptr);
    AddVideo(0, 4000);
    CutScenes(run, style.get());
    EXPECT_EQ(SourceMarkers().size(), 1u) << "no analysis";
    EXPECT_EQ(Starts(0), (std::vector<int32_t>{1000, 2600}));
}

TEST_F(StyleSceneCuts, EscapeDuringTheAnalysisStopsTheStep)
{
    AddVideo(0, 4000);
    // The callback gets the state as const, so the cancel flag is set through this pointer to the
    // same run.
    static StyleRunState* running;
    running = &run;
    run.vsw_ShowProgress = [](const StyleRunState& r) {
        // 1600 lies between the change at 1000 and the one at 2200, so exactly one marker has been
        // found when the cancel arrives.
        if (r.vsw_BarPos >= 1600)
            running->vsw_RunFlags |= VSW_RUN_CANCELLED;
    };
    CutScenes(run, style.get());
    run.vsw_ShowProgress = nullptr;
    std::vector<int32_t> found;
    for (const MarkerListEntry* m : SourceMarkers())
        found.push_back(m->mle_StartSample);
    ExpectNear(found, {1000}, "markers before the cancel");
    // The marker at 1000 stays on the source, yet even this known strong cut is not applied to the
    // video.
    EXPECT_EQ(Starts(0), (std::vector<int32_t>{1000})) << "a cancelled run cuts nothing more";
}

TEST_F(StyleSceneCuts, WithoutAnalysisOrSceneEntryNothingIsCut)
{
    AddVideo(0, 4000);
    // Scene detection itself stays on from SetUp. With the analysis off and no markers on the
    // source there is nothing to cut at, so the step leaves even the status text empty.
    run.vsw_AnalyseScenes = 0;
    CutScenes(run, style.get());
    EXPECT_EQ(Starts(0), (std::vector<int32_t>{1000}));
    EXPECT_TRUE(SourceMarkers().empty());
    EXPECT_EQ(run.vsw_StatusText, "") << "the step did not begin";
}

} // namespace
