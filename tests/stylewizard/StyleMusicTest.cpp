// The music of a style run: the fit decision after each file, the music
// cut or extended to the movie with its fade-out and volume, and the
// original audio's volume.
#include "ModelFixture.h"
#include "StyleTestFixture.h"
#include "TestSupport.h"
#include "tests/support/GlobalLogCapture.h"
#include "tests/support/LoaderFixture.h"

#include "editing/EditingInstall.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/RequesterServices.h"
#include "model/Markers.h"
#include "model/TrackObjects.h"
#include "stylewizard/StyleMusic.h"
#include "stylewizard/StyleObjectSteps.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleQueries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The tests lay music on track 4 of a small arrangement and check how a style run decides about
// it: whether another file is needed, where the last piece is cut, and how loud it sounds. One
// group sets objects by hand and calls the single steps; the other creates real audio files and
// sends them through InsertMusic before fitting. Both replace the program's two-button question by
// a stub that counts its calls here. It is a plain function pointer that cannot capture, so
// counter and answer are globals.
int g_musicQuestions = 0;
// What the stub replies: 1 has the music cut, 2 leaves it unfitted.
int g_musicAnswer = 1;

// A movie from 0 to 100000 at 1000 samples a second, with music use switched on and the state set
// to fit. Tests change single fields of the run from there and call one step directly.
class StyleMusicTest : public StyleMovieTest {
protected:
    void SetUp() override
    {
        StyleMovieTest::SetUp();
        run.vsw_UseMusic = 1;
        run.vsw_MusicFitState = MUSIC_FIT_MOVIE;
        run.vsw_FirstStart = 0;
        run.vsw_LastEnd = 100000;
        g_musicQuestions = 0;
        g_musicAnswer = 1;
        // The stub takes the place of a dialog that would wait for a user. The table is global, so
        // TearDown clears the entry.
        GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
            ++g_musicQuestions;
            return g_musicAnswer;
        };
        style.vsle_Crossfade = 2;
    }
    void TearDown() override
    {
        GetRequesterServices().AskTwoButtons = nullptr;
        StyleMovieTest::TearDown();
    }
    // The mark makes an object count as placed by the style; material added directly to the
    // arrangement lacks it.
    PlayListEntry* Styled(int32_t track, int32_t start, int32_t end, uint32_t media)
    {
        PlayListEntry* o = arrangement->Add(track, start, end, media);
        o->ple_StyleFlags = STYLE_MARK_STYLED;
        return o;
    }
    PlayListEntry* Music(int32_t start, int32_t end) { return Styled(4, start, end, MF_WAVEFILE); }
    // Gives a track as text, one "start-end " per object with a space after the last, so one
    // comparison checks count, order and positions.
    std::string Track(int32_t index) { return TrackSpans(arrangement->Track(index)); }

    VideoStyleListEntry style{};
};

TEST_F(StyleMusicTest, FitDecisionAfterAMusicFile)
{
    // A value unlike the states expected in the table. Finding it afterwards proves that the
    // decision did not write the state.
    constexpr int32_t kUnchanged = 9;
    // With 100000 of video and a plan of 30000, music of 60000 raises the plan to 60000, while
    // music of 50000 asks for another file. With the plan above the music, 10000 missing is
    // accepted and 20000 is not. Pictures of 10000 against 60000 of music lead to the question
    // instead.
    const struct {
        const char* what;
        int32_t planVideo, planPictures, planTotal, fit, music, videos, pictures;
        // Only the first pass may ask or set a state for music that falls slightly short; in
        // automatic mode no question appears and the music is cut.
        bool firstPass, automatic;
        int answer;
        // A value of 1 in "more" requests another music file, 0 ends the passes.
        int32_t more, state, planVideoAfter, questions;
        // Whether the deleting flag, set before each call, is still there afterwards. The rows
        // where the music is to be cut, or left longer than the pictures, clear it.
        bool deleting;
    } cases[] = {
        {"music reaches the limit", 30000, 0, 50000, 1, 60000, 100000, 0, true, false, 1, 0, MUSIC_FIT_CUT, 30000, 0,
         false},
        {"longer music, no fitting", 30000, 0, -1, 0, 60000, 100000, 0, true, false, 1, 0, MUSIC_FIT_LOOP, 30000, 0,
         true},
        {"videos fitted to the music", 30000, 0, -1, 1, 70000, 100000, 0, true, false, 1, 0, MUSIC_FIT_MOVIE, 70000, 0,
         true},
        {"videos at the tolerance's edge", 30000, 0, -1, 1, 60000, 100000, 0, true, false, 1, 0, MUSIC_FIT_MOVIE, 60000,
         0, true},
        {"videos want more music", 30000, 0, -1, 1, 50000, 100000, 0, true, false, 1, 1, kUnchanged, 30000, 0, true},
        {"music as planned", 60000, 0, -1, 1, 60000, 100000, 0, true, false, 1, 0, MUSIC_FIT_MOVIE, 60000, 0, true},
        {"a little music missing", 70000, 0, -1, 1, 60000, 100000, 0, true, false, 1, 0, MUSIC_FIT_MOVIE, 70000, 0,
         true},
        {"a little missing, later file", 70000, 0, -1, 1, 60000, 100000, 0, false, false, 1, 0, kUnchanged, 70000, 0,
         true},
        {"twenty seconds missing", 80000, 0, -1, 1, 60000, 100000, 0, true, false, 1, 1, kUnchanged, 80000, 0, true},
        {"much music missing", 90000, 0, -1, 1, 60000, 100000, 0, true, false, 1, 1, kUnchanged, 90000, 0, true},
        {"shorter music, no fitting", 90000, 0, -1, 0, 60000, 100000, 0, true, false, 1, 0, MUSIC_FIT_LOOP, 90000, 0,
         true},
        {"pictures too short, cut ignored", 0, 10000, -1, 1, 60000, 0, 10000, true, false, 2, 0, MUSIC_FIT_NONE, 0, 1,
         false},
        {"pictures too short, cut", 0, 10000, -1, 1, 60000, 0, 10000, true, false, 1, 0, MUSIC_FIT_CUT, 0, 1, false},
        {"pictures too short, automatic", 0, 10000, -1, 1, 60000, 0, 10000, true, true, 2, 0, MUSIC_FIT_CUT, 0, 0,
         false},
        {"pictures too short, later file", 0, 10000, -1, 1, 60000, 0, 10000, false, false, 2, 0, kUnchanged, 0, 0,
         true},
    };
    for (const auto& c : cases) {
        // Each case gets a new arrangement and run, so no objects or plan values carry over from
        // the row before.
        SetUp();
        if (c.videos)
            Styled(0, 0, c.videos, MF_VIDEO);
        // Pictures follow directly after the videos, so both add up to one unbroken movie.
        if (c.pictures)
            Styled(0, c.videos, c.videos + c.pictures, MF_PICTURE);
        PlayListEntry* music = Music(0, c.music);
        run.vsw_PlanVideo = c.planVideo;
        run.vsw_PlanPictures = c.planPictures;
        run.vsw_PlanTotal = c.planTotal;
        run.vsw_FitToMusic = c.fit;
        run.vsw_Mode = c.automatic ? VSW_MODE_AUTOMATIC : 0;
        run.vsw_MusicFitState = kUnchanged;
        run.vsw_RunFlags = VSW_RUN_DELETING;
        g_musicAnswer = c.answer;
        // Starts at 1 so that a 0 afterwards must have been written by the call.
        int32_t more = 1;
        MusicFitDecision(run, &style, music, &more, c.firstPass);
        EXPECT_EQ(more, c.more) << c.what;
        EXPECT_EQ(run.vsw_MusicFitState, c.state) << c.what;
        EXPECT_EQ(run.vsw_PlanVideo, c.planVideoAfter) << c.what;
        EXPECT_EQ(g_musicQuestions, c.questions) << c.what;
        EXPECT_EQ((run.vsw_RunFlags & VSW_RUN_DELETING) != 0, c.deleting) << c.what;
        TearDown();
    }
    // The loop's last TearDown removed the arrangement. This sets one up for the check below and
    // for the TearDown the framework runs after the body.
    SetUp();
    int32_t more = 1;
    MusicFitDecision(run, &style, nullptr, &more, true);
    EXPECT_EQ(more, 0) << "a file that could not be inserted ends the passes";
}

TEST_F(StyleMusicTest, SurplusMusicGoesAndTheLastPieceEndsWithTheMovie)
{
    Music(0, 60000);
    Music(58000, 118000);
    Music(116000, 170000);
    run.vsw_MusicVolume = 0.5;
    FitMusicToMovie(run, &style);
    // The third piece starts at 116000, behind the movie's end at 100000, and is removed. The
    // second one loses 18000 at its end, while its overlap of 2000 with the first stays.
    EXPECT_EQ(Track(4), "0-60000 58000-100000 ") << "the cross-fade kept, the end cut";
    PlayListEntry* last = GetLastMusicObject(run.vsw_Project);
    EXPECT_EQ(last->ple_EndOffset, 2000) << "the cross-fade's two seconds of fade-out";
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(4)))
        EXPECT_NEAR(o->ple_Volume, 0xFFFF / 2, 1);
}

TEST_F(StyleMusicTest, ALastPieceThatWouldSoundBrieflyIsRemoved)
{
    style.vsle_Crossfade = 0;
    Music(0, 87000);
    Music(85000, 145000);
    FitMusicToMovie(run, &style);
    // Cut at 100000, the second piece would run just 13000 beyond the first, so it is dropped. The
    // music then ends at 87000, before the movie does.
    EXPECT_EQ(Track(4), "0-87000 ");
    // With a cross-fade of 0 the fade-out does not vanish but falls back to 1000 samples, one
    // second here.
    EXPECT_EQ(GetLastMusicObject(run.vsw_Project)->ple_EndOffset, 1000) << "at least one second of fade-out";
    EXPECT_EQ(GetLastMusicObject(run.vsw_Project)->ple_Volume, 0xFFFF);
}

TEST_F(StyleMusicTest, TheFirstPieceIsCutHoweverBrieflyItSounds)
{
    PlayListEntry* first = Music(85000, 145000);
    const int32_t sourceStart = first->ple_StartSample;
    FitMusicToMovie(run, &style);
    // It sounds for 15000 samples, as long as the piece removed in the test above, but as the
    // first one it has nothing before it and is kept.
    EXPECT_EQ(Track(4), "85000-100000 ");
    // The cut is made at the end; moving the source start would change what is heard first.
    EXPECT_EQ(first->ple_StartSample, sourceStart) << "it starts with the same sound";
}

TEST_F(StyleMusicTest, MusicIsLeftAloneWithoutFittingOrMusic)
{
    // Either condition alone is enough to leave the music as it is, so each is tried with the
    // other one set to allow fitting. The piece reaches far beyond the movie's end and would
    // otherwise be cut.
    for (auto [useMusic, state] : {std::pair{0, MUSIC_FIT_MOVIE}, {1, MUSIC_FIT_NONE}}) {
        SetUp();
        Music(0, 170000);
        run.vsw_UseMusic = useMusic;
        run.vsw_MusicFitState = state;
        FitMusicToMovie(run, &style);
        EXPECT_EQ(Track(4), "0-170000 ");
        TearDown();
    }
    SetUp();
}

TEST_F(StyleMusicTest, OriginalAudioInsideTheMovieTakesTheBalanceOrIsMuted)
{
    for (int32_t mute : {0, 1}) {
        SetUp();
        style.vsle_Mute = mute;
        run.vsw_OrigVolume = 0.5;
        // One object lies wholly inside the movie, the other crosses its end at 100000 and
        // therefore keeps its volume in both passes.
        PlayListEntry* inside = arrangement->Add(1, 1000, 5000, MF_WAVEFILE);
        PlayListEntry* across = arrangement->Add(1, 99000, 101000, MF_WAVEFILE);
        const int32_t before = across->ple_Volume;
        SetOriginalAudioVolumes(run, &style);
        // Muting in the style overrides the run's balance: 0 instead of half of 0xFFFF.
        EXPECT_NEAR(inside->ple_Volume, mute ? 0 : 0xFFFF / 2, 1) << mute;
        EXPECT_EQ(across->ple_Volume, before) << mute;
        TearDown();
    }
    SetUp();
}

// Music files from sox inserted through the program's file insertion.
class StyleMusicFileTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // Music files reach the arrangement through the program's editing functions, so these must
        // be installed before InsertMusic is called.
        InstallEditingServices();
        // Five tracks are needed because the music goes to the one with index 4.
        arrangement = std::make_unique<ArrangementBuilder>(5);
        // The answer is not reset here, so a test that depends on a particular one sets it itself.
        g_musicQuestions = 0;
        GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
            ++g_musicQuestions;
            return g_musicAnswer;
        };
    }
    void TearDown() override
    {
        GetRequesterServices().AskTwoButtons = nullptr;
        // Taken down in the reverse order of SetUp: the arrangement goes while the editing
        // services are still installed.
        arrangement.reset();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    // Ten seconds of sine at 8000 Hz in the work folder.
    std::string Tone(const char* name, const char* seconds = "10")
    {
        // A second call with the same name overwrites the file, which is how a test edits a music
        // file between two runs.
        const std::string path = work + "/" + name;
        const auto r = tev::test::RunCommand(
            {"sox", "-n", "-r", "8000", "-c", "2", "-b", "16", path, "synth", seconds, "sine", "440", "vol", "0.5"});
        EXPECT_EQ(r.exitCode, 0);
        return path;
    }
    // Bursts of sine every two seconds from half a second on, silence between.
    std::string Bursts()
    {
        // One burst takes 0.5 s of silence, 0.3 s of tone and 1.2 s of silence. Repeated nine
        // times this gives ten bursts in 20 s, or 160000 samples, with sound starts at 4000,
        // 20000, 36000 and so on.
        const std::string path = work + "/bursts.wav";
        EXPECT_EQ(tev::test::RunCommand({"sox", "-n",   "-r",  "8000", "-c",  "2",   "-b",  "16",  path,     "synth",
                                         "0.3", "sine", "440", "vol",  "0.5", "pad", "0.5", "1.2", "repeat", "9"})
                      .exitCode,
                  0);
        return path;
    }
    // For this type of entry the minimum length is a number of bars. The entry belongs to the
    // style, so the returned pointer is good only while the style keeps it.
    VideoStyleEffectEntry* BeatFitting(int32_t bars)
    {
        style.vsle_Effects.push_back(std::make_unique<VideoStyleEffectEntry>());
        VideoStyleEffectEntry* fitting = style.vsle_Effects.back().get();
        fitting->vsee_Type = STYLE_BEAT_FITTING;
        fitting->vsee_Flags = VSEE_ACTIVE;
        fitting->vsee_MinLength = bars;
        fitting->vsee_MaxLength = -1;
        return fitting;
    }
    // Lists each music piece as its span, followed by "styled" if it has the style's mark, so a
    // piece inserted without the mark would fail the comparison.
    std::string MusicTrack()
    {
        std::string music;
        for (PlayListEntry* o : ObjectsOf(arrangement->Track(4)))
            music += std::to_string(o->ple_StartZeit) + '-' + std::to_string(o->ple_EndZeit) + ' ' +
                     ((o->ple_StyleFlags & STYLE_MARK_STYLED) ? "styled " : "");
        return music;
    }
    // A styled video (or picture) of 30 seconds, planned whole, with fitting on.
    void Movie(uint32_t media = MF_VIDEO)
    {
        run.vsw_Project = arrangement->vip;
        // Project and run must use the same rate. At 8000 the 30 seconds are 240000 samples, and a
        // cross-fade of 2 seconds is 16000.
        run.vsw_Project->pi_Periods = run.vsw_SampleRate = 8000;
        style.vsle_Crossfade = 2;
        arrangement->Add(0, 0, 240000, media)->ple_StyleFlags = STYLE_MARK_STYLED;
        run.vsw_LastEnd = run.vsw_PlanVideo = 240000;
        // No limit on the total length, so the first check of the fit decision does not apply and
        // the planned video length counts.
        run.vsw_PlanTotal = -1;
        run.vsw_FitToMusic = 1;
    }

    std::unique_ptr<ArrangementBuilder> arrangement;
    StyleRunState run;
    VideoStyleListEntry style{};
};

TEST_F(StyleMusicFileTest, AListShorterThanTheMovieLoopsAfterOneQuestion)
{
    Movie();
    run.vsw_MusicFiles = {Tone("one.wav")};
    g_musicAnswer = 2;
    InsertMusic(run, &style);
    // The single file is laid twice. The second copy starts one cross-fade before the first one's
    // end, 80000 - 16000 = 64000, and ends at 144000. The 12 seconds then still missing are few
    // enough to stop.
    EXPECT_EQ(MusicTrack(), "0-80000 styled 64000-144000 styled ");
    EXPECT_EQ(g_musicQuestions, 1);
    EXPECT_EQ(run.vsw_MusicFitState, MUSIC_FIT_NONE) << "Ignora: looped but not fitted";
}

TEST_F(StyleMusicFileTest, TheListsFilesFollowEachOtherWithTheCrossFadeUntilTheMovieIsCovered)
{
    Movie();
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    run.vsw_MusicFiles = {Tone("one.wav"), Tone("two.wav")};
    // Created before the insertion so that it catches the message written during it.
    tev::test::GlobalLogCapture log;
    InsertMusic(run, &style);
    EXPECT_TRUE(log.WaitFor("Style Wizard Status : inserting audio files"));
    // Twenty seconds missing after the first file, twelve after the second.
    EXPECT_EQ(MusicTrack(), "0-80000 styled 64000-144000 styled ");
    EXPECT_EQ(run.vsw_MusicFitState, MUSIC_FIT_MOVIE);
    // The flag marks the insertion as running and must be gone once InsertMusic has returned.
    EXPECT_FALSE(run.vsw_RunFlags & VSW_RUN_MUSIC_INSERT);
    EXPECT_EQ(g_musicQuestions, 0);
    EXPECT_EQ(run.vsw_StatusText, "Inserimento musica di sottofondo in corso...");
}

TEST_F(StyleMusicFileTest, AListThatCannotReachFurtherEndsThePasses)
{
    Movie();
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    run.vsw_MusicFiles = {Tone("jingle.wav", "1")};
    // The jingle has 8000 samples and the cross-fade 16000, so the next start would be -8000 and
    // is held at 0. The second copy ends no later than the first; without a stop on lack of
    // progress the list would repeat forever.
    InsertMusic(run, &style);
    // The second pass lays the jingle two seconds before the first one's end.
    EXPECT_EQ(MusicTrack(), "0-8000 styled 0-8000 styled ");
}

TEST_F(StyleMusicFileTest, ShortMusicIsExtendedFromTheListAndEndsWithTheMovie)
{
    Movie();
    run.vsw_UseMusic = 1;
    // With fitting off InsertMusic is content after one file, which leaves FitMusicToMovie to fill
    // the rest of the 50 seconds.
    run.vsw_FitToMusic = 0;
    run.vsw_LastEnd = run.vsw_PlanVideo = 400000;
    arrangement->Add(0, 240000, 400000, MF_VIDEO)->ple_StyleFlags = STYLE_MARK_STYLED;
    run.vsw_MusicFiles = {Tone("one.wav"), Tone("two.wav", "45")};
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    InsertMusic(run, &style);
    ASSERT_EQ(MusicTrack(), "0-80000 styled ") << "no fitting: the first file is enough";
    FitMusicToMovie(run, &style);
    // "two" lasts 360000 samples and would run from 64000 to 424000, so it is cut at the movie's
    // end of 400000.
    EXPECT_EQ(MusicTrack(), "0-80000 styled 64000-400000 styled ");
    // The fade-out is as long as the cross-fade, 2 seconds at 8000.
    EXPECT_EQ(GetLastMusicObject(run.vsw_Project)->ple_EndOffset, 16000);
}

TEST_F(StyleMusicFileTest, NoMoreMusicIsAppendedWithinTwentySecondsOfTheEnd)
{
    Movie();
    run.vsw_UseMusic = 1;
    run.vsw_FitToMusic = 0;
    run.vsw_LastEnd = run.vsw_PlanVideo = 320000;
    arrangement->Add(0, 240000, 320000, MF_VIDEO)->ple_StyleFlags = STYLE_MARK_STYLED;
    run.vsw_MusicFiles = {Tone("one.wav"), Tone("two.wav")};
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    InsertMusic(run, &style);
    FitMusicToMovie(run, &style);
    // 18 s after "two", the list starts again with "one" up to 26 s.
    EXPECT_EQ(MusicTrack(), "0-80000 styled 64000-144000 styled 128000-208000 styled ");
    // The music ends at 208000 in a movie of 320000. That leaves 14 seconds, less than the 20
    // needed for another file, so the call adds nothing and returns null.
    EXPECT_EQ(AppendNextMusicFile(run, &style), nullptr);
}

// The bar and quarter markers of an Ogg file's comments belong to the
// music's source; the movie's own beat markers stay as they were.
TEST_F(StyleMusicFileTest, AnOggFilesBeatMarkersGoToItsSourceAndNotToTheMovie)
{
    const std::string path = work + "/beats.ogg";
    // The markers are written as file comments, each with a sample position and a kind.
    ASSERT_EQ(tev::test::RunCommand({"sox", "-n", "-r", "8000", "-c", "2", "--add-comment", "Marker1=8000 BAR",
                                     "--add-comment", "Marker2=12000 QUARTER", path, "synth", "40", "sine", "440"})
                  .exitCode,
              0);
    Movie();
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    MarkerPlacement at;
    // The movie has a bar marker of its own, so the check covers both directions: nothing from the
    // file is added to it and nothing already there is removed.
    at.mp_Position = 5000;
    ASSERT_TRUE(NewCursorEntry(run.vsw_Project, MARKER_TYPE_BAR, &at, nullptr));
    run.vsw_MusicFiles = {path};
    InsertMusic(run, &style);
    PlayListEntry* music = GetLastMusicObject(run.vsw_Project);
    // The source project hangs on the music object; without it there would be no markers to
    // compare.
    ASSERT_TRUE(music && music->ple_PI);
    // Writes bar and quarter markers as "type@position " and leaves out other kinds, which would
    // disturb the comparison.
    auto beats = [](ProjektInfo* project) {
        std::string all;
        for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
            if (m->mle_Type == MARKER_TYPE_BAR || m->mle_Type == MARKER_TYPE_QUARTER)
                all += std::to_string(m->mle_Type) + '@' + std::to_string(m->mle_StartSample) + ' ';
        return all;
    };
    EXPECT_EQ(beats(run.vsw_Project), "7@5000 ");
    EXPECT_EQ(beats(music->ple_PI), "7@8000 8@12000 ");
}

TEST_F(StyleMusicFileTest, WithoutBarMarkersObjectsEndOnTheMusicsSoundStarts)
{
    // Pictures may grow to the next sound start, unlike videos.
    Movie(MF_PICTURE);
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    run.vsw_MusicFiles = {Bursts()};
    InsertMusic(run, &style);
    ASSERT_EQ(MusicTrack(), "0-160000 styled ");
    // Four more pictures of 1.5 seconds follow the first one of 30, so the fitting has to lengthen
    // some objects and shorten another.
    for (int32_t start = 240000; start < 288000; start += 12000)
        arrangement->Add(0, start, start + 12000, MF_PICTURE)->ple_StyleFlags = STYLE_MARK_STYLED;
    // With no bar markers in the music, one bar counts as two seconds, 16000 samples.
    BeatFitting(1);
    FitObjectsToMusic(run, &style);
    // Each made two seconds long, then ended on the nearer sound start.
    int32_t start = 0;
    for (PlayListEntry* o : ObjectsOf(arrangement->Track(0))) {
        // Each picture must start where the one before ended, so a changed length moves everything
        // after it and leaves neither gap nor overlap.
        EXPECT_EQ(o->ple_StartZeit, start);
        const int32_t end = o->ple_EndZeit;
        // Rounds to the nearest of 4000, 20000, 36000 and so on; adding half a step before the
        // whole-number division does the rounding. For an end at 19950 it is (15950 + 8000) /
        // 16000 = 1, which gives 20000. The tolerance below allows for the detected start being
        // slightly off.
        const int32_t nearestOnset = 4000 + (end - 4000 + 8000) / 16000 * 16000;
        EXPECT_NEAR(end, nearestOnset, 100) << "an end on a sound start";
        start = end;
    }
    EXPECT_EQ((*ObjectsOf(arrangement->Track(0)).begin())->ple_EndZeit, 20000)
        << "two seconds, then on to the sound start half a second later, nearer than the one before";
}

// Without markers a video shorter than its bars gives up what lies after
// the last sound start before its end; a longer one its bars' remainder.
TEST_F(StyleMusicFileTest, WithoutBarMarkersAShortVideoGivesUpTheTailAfterItsLastSoundStart)
{
    Movie();
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    run.vsw_MusicFiles = {Bursts()};
    InsertMusic(run, &style);
    PlayListEntry* music = GetLastMusicObject(run.vsw_Project);
    ASSERT_NE(music, nullptr);
    PlayListEntry* video = *ObjectsOf(arrangement->Track(0)).begin();
    // Two bars of two seconds; the video ends 3.75 s in, before the burst at 4.5 s.
    BeatFitting(2);
    // The end, its temporary copy and the source end are changed together so that the object stays
    // consistent. At 30000 the video is shorter than its two bars of 32000.
    video->ple_EndZeit = video->ple_TempEndZeit = video->ple_EndSample = 30000;
    EXPECT_NEAR(MusicObjectExtraLength(run.vsw_Project, &style, music), 30000 - 20000, 150)
        << "from the sound start at 2.5 s to the end";
    video->ple_EndZeit = video->ple_TempEndZeit = video->ple_EndSample = 40000;
    // Longer than two bars, the video gives up 40000 - 32000 = 8000. This is plain arithmetic
    // without any detected sound start, so the value must match exactly.
    EXPECT_EQ(MusicObjectExtraLength(run.vsw_Project, &style, music), 40000 - 32000);
}

} // namespace

namespace {

// A later run lays the music from the sample project the run before loaded,
// and loads a file again once it has been edited.
TEST_F(StyleMusicFileTest, ALaterRunKeepsTheMusicLoadedUntilItsFileChanges)
{
    Movie();
    auto chosen = std::make_unique<VideoStyleListEntry>();
    std::strcpy(chosen->vsle_Name, "Music");
    chosen->vsle_Crossfade = 2;
    chosen->vsle_Effects.push_back(std::make_unique<VideoStyleEffectEntry>());
    // The reference stays valid when the record is moved into the list below, because only its
    // owning pointer moves and not the entry itself.
    VideoStyleEffectEntry& entry = *chosen->vsle_Effects.back();
    entry.vsee_Type = STYLE_SHUFFLING;
    entry.vsee_Frequency = 1;
    entry.vsee_Flags = VSEE_ACTIVE;
    // All limits are marked as not given, so the entry restricts neither length nor position.
    entry.vsee_MinLength = entry.vsee_MaxLength = entry.vsee_MinPos = entry.vsee_MaxPos = -1;
    GetStyleList().push_back(std::move(chosen));
    run.vsw_Mode = VSW_MODE_AUTOMATIC;
    run.vsw_UseMusic = 1;
    run.vsw_FitToMusic = 0;
    // A fixed seed makes repeated runs take the same random choices, so the music layout can be
    // compared between them.
    run.vsw_Seed = 3;
    run.vsw_MusicFiles = {Tone("one.wav")};
    // Fetched anew after every run, since a run may replace the objects on the track and a pointer
    // kept from before could be stale.
    auto firstMusic = [&] { return FirstEntry<PlayListEntry>(&arrangement->Track(4)->si_PlayListEntryList); };

    ApplyStyle(run);
    ASSERT_TRUE(firstMusic());
    const std::string laid = MusicTrack();
    firstMusic()->ple_PI->pi_UserNamed = 7; // a mark a newly loaded project lacks
    ApplyStyle(run);
    // The same layout shows that the second run replaced the music and did not add to it.
    EXPECT_EQ(MusicTrack(), laid);
    ASSERT_TRUE(firstMusic());
    EXPECT_EQ(firstMusic()->ple_PI->pi_UserNamed, 7) << "the same sample project";

    // Same path but other contents and length: keeping loaded music by its name alone would return
    // the old ten seconds.
    Tone("one.wav", "6");
    ApplyStyle(run);
    ASSERT_TRUE(firstMusic());
    EXPECT_NE(firstMusic()->ple_PI->pi_UserNamed, 7) << "loaded again";
    EXPECT_NEAR(firstMusic()->ple_EndZeit - firstMusic()->ple_StartZeit, 48000, 40) << "six seconds now";
    // This fixture's TearDown does not empty the global style list, so the test removes the style
    // it added.
    FreeAllStyles();
}

} // namespace
