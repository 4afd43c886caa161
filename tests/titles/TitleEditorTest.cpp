// The title editor's work on the arrangement: the name and length it
// derives, confirming (also with a length of 0), deleting and cancelling,
// and the opener that finishes each use.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "model/TrackOperations.h"
#include "projectfiles/VideoDescription.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "platform/user/Edit.h"
#include "platform/user/RichEdit.h"
#include "titles/TitleEditing.h"
#include "titles/TitleEditor.h"
#include "titles/TitleInsertion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives title editing on a small arrangement built anew for each test, with a callback standing
// in for the editor window. A test installs the callback through SetTitleEditorWindow, the opener
// hands it a session, and what it does to that session shows afterwards in the tracks, the title
// flags and the list of counted uses. Other tests work on a session directly or call the name,
// length, track and file information functions by themselves. Window callback, module state and
// service hooks are global: TearDown resets those the fixture relies on, and tests that set
// further hooks clear them themselves.
class TitleEditorTest : public ModelFixture {
protected:
    // The base fixture is set up first and torn down last, so the arrangement lives entirely
    // inside its lifetime.
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(3);
        p = arrangement->vip;
        // With 1000 periods a length given to the session and the resulting change of ple_EndZeit
        // are the same number, so the tests can compare them directly.
        p->pi_Periods = 1000;
        counted.clear();
        GetUsageCounterServices().CountUse = [](const char* name, const char*, uint32_t, int32_t, int32_t) {
            counted.push_back(name);
        };
    }
    void TearDown() override
    {
        // All of this is global and would reach the next test: a callback left here would open
        // where none is expected, and a newTitleInserted still set would change what a cancel
        // removes.
        SetTitleEditorWindow(nullptr);
        GetTitleEditorModule() = {};
        GetUsageCounterServices().CountUse = nullptr;
        arrangement.reset();
        ModelFixture::TearDown();
    }
    // Adds a title with its title data attached. The flags replace whatever CreateTitleData set,
    // so a test starts from exactly the marks it passes, by default none.
    PlayListEntry* Title(int32_t track, int32_t start, int32_t end, uint32_t flags = 0)
    {
        PlayListEntry* t = arrangement->Add(track, start, end, MF_TITLE);
        EXPECT_TRUE(CreateTitleData(t));
        GetTitleData(t)->td_Flags = flags;
        return t;
    }
    static uint32_t Flags(PlayListEntry* t) { return GetTitleData(t)->td_Flags; }
    int32_t Objects(int32_t track) { return arrangement->Track(track)->si_PlayListEntryCount; }

    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
    // Static because the counting hook captures nothing and so cannot reach a fixture object. It
    // outlives each test, which is why SetUp empties it.
    static inline std::vector<std::string> counted;
};

TEST(TitleEditorText, NameIsTheFirstVisibleLineCutTo30Characters)
{
    struct Case {
        std::vector<std::string> lines;
        const char* name;
    };
    // In the first row two lines without visible characters are skipped, the control character
    // inside the text becomes a space and the blanks around it go. In the third row the cut comes
    // before the trimming: 30 characters are "abc" and 27 spaces, which leaves "abc". The fourth
    // literal is split because the "a" would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {{"\r", "  \t \r", "  Hello\x01world  \r", "second"}, "Hello world"},
        {{std::string(40, 'x')}, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {{"abc" + std::string(27, ' ') + "def"}, "abc"},
        {{"\x7f\xff"
          "a\n"},
         "a"},
        {{" ", "\r"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleNameFromLines(c.lines), c.name);
}

TEST(TitleEditorText, LengthShowsWholeSecondsRoundedUp)
{
    // Each row is length, rate, seconds. A started second counts in full, so 1001 at a rate of
    // 1000 gives 2 while 1000 gives 1; zero and negative lengths give 0.
    const int32_t cases[][3] = {{0, 1000, 0},    {-5, 1000, 0},   {1, 1000, 1},
                                {1000, 1000, 1}, {1001, 1000, 2}, {48000 * 5, 48000, 5}};
    for (const auto& [length, rate, seconds] : cases)
        EXPECT_EQ(TitleLengthSeconds(length, rate), seconds) << length;
}

TEST_F(TitleEditorTest, ConfirmSetsTheLengthNameAndMarks)
{
    PlayListEntry* t = Title(1, 1000, 2000, TD_TO_DELETE | TD_NOT_CONFIRMED);
    HWND text = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, 400, 200, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    // The blank first line and the spaces around the second check that the name comes from the
    // first line with visible text, trimmed.
    SetWindowText(text, "\r\n  Happy birthday  \r\nto you");
    p->pi_Res[0] = 720;
    p->pi_Res[1] = 576;
    TitleEditSession session(p, t, true);
    session.Open();
    EXPECT_TRUE(Flags(t) & TD_BEING_EDITED);
    // Static because the hooks below capture nothing. They are set again before use, since statics
    // keep their values if the test runs more than once in a process.
    static PlayListEntry* dropped;
    static bool waiting, waitedWhileDropping;
    dropped = nullptr;
    waiting = waitedWhileDropping = false;
    GetShellServices().SetWaitCursor = [](bool on) { waiting = on; };
    // The drop counts for the title at level 1, while the state of the wait cursor is noted at
    // every call, so the last call decides waitedWhileDropping.
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry* o, int level) {
        if (level == 1)
            dropped = o;
        waitedWhileDropping = waiting;
    };
    // The title starts at 1000, so a length of 3500 must move its end to 4500; the old end of 2000
    // plays no part.
    session.Confirm(3500, text);
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    GetShellServices().SetWaitCursor = nullptr;
    EXPECT_EQ(dropped, t) << "the confirmed title renders again";
    EXPECT_TRUE(waitedWhileDropping);
    EXPECT_FALSE(waiting) << "the cursor comes back";
    EXPECT_EQ(session.Result(), IDOK);
    EXPECT_EQ(session.Current(), t);
    EXPECT_EQ(t->ple_EndZeit, 4500);
    EXPECT_EQ(t->ple_EndSample, t->ple_StartSample + 3500);
    EXPECT_EQ(session.ObjectName(), "Happy birthday");
    // The mask holds three marks and the expected value one, so this also proves that the delete
    // and confirming marks are off.
    EXPECT_EQ(Flags(t) & (TD_TO_DELETE | TD_TEXT_FROM_USER | TD_CONFIRMING), TD_TEXT_FROM_USER);
    EXPECT_EQ(GetTitleData(t)->td_MonitorWidth, 720) << "laid out on the arrangement's picture";
    EXPECT_EQ(GetTitleData(t)->td_MonitorHeight, 576);
    DestroyWindow(text);
}

TEST_F(TitleEditorTest, ConfirmWithNoLengthRemovesTheTitleAndTheOpenerSkipsIt)
{
    // Zero and a negative length take the same path: confirming removes the title.
    for (int32_t length : {0, -1}) {
        PlayListEntry* t = Title(1, 0, 1000);
        SetTitleEditorWindow([length](TitleEditSession& s) { s.Confirm(length, nullptr); });
        // The opener takes the address of the pointer so that it can set it to null once the title
        // is gone. It still returns true, because the edit was confirmed and not cancelled.
        EXPECT_TRUE(OpenTitleEditor(&t, p));
        EXPECT_EQ(t, nullptr) << length;
        EXPECT_EQ(Objects(1), 0);
        EXPECT_EQ(counted, (std::vector<std::string>{"UseTitleEditor", "UseTitleEditorOK"}));
        // The list grows across both passes, so without this the second comparison would see four
        // entries.
        counted.clear();
    }
}

TEST_F(TitleEditorTest, OpenerNamesTheConfirmedTitleAndMakesAnUndoStep)
{
    PlayListEntry* t = Title(1, 0, 1000);
    std::strcpy(t->ple_Name, "an old name that is long");
    // A null text window supplies no lines, so the derived name is empty and must replace the old
    // one completely.
    SetTitleEditorWindow([](TitleEditSession& s) { s.Confirm(2000, nullptr); });
    EXPECT_TRUE(OpenTitleEditor(&t, p));
    EXPECT_EQ(t->ple_EndZeit, 2000);
    EXPECT_STREQ(t->ple_Name, "");
    EXPECT_TRUE(t->ple_Flags & PLE_REDRAW);
    EXPECT_TRUE(t->ple_Flags & PLE_SELECTED);
    // The call takes the address of a pointer and may change it, so it gets a copy and t stays
    // available for the check. The editing marks are required to be gone only after this update.
    PlayListEntry* again = t;
    UpdateTitleObjectBitmap(&again, p, false);
    EXPECT_EQ(Flags(t) & (TD_BEING_EDITED | TD_NOT_CONFIRMED), 0u);
}

TEST_F(TitleEditorTest, DeletedTitleIsRemovedWhenTheEditEnds)
{
    PlayListEntry* t = Title(1, 0, 1000);
    PlayListEntry* other = Title(1, 2000, 3000);
    SetTitleEditorWindow([](TitleEditSession& s) { s.DeleteTitle(); });
    // The title is passed by value here, so t is not reset for the caller; the test looks at the
    // track and leaves t alone.
    EditObjectTitle(t, p);
    EXPECT_EQ(Objects(1), 1);
    EXPECT_EQ(GetFirstTrackObject(arrangement->Track(1)), other);
}

TEST_F(TitleEditorTest, CancelOfANewTitleRemovesItWithTheUnconfirmedTitlesOfItsTrack)
{
    PlayListEntry* made = Title(1, 0, 1000, TD_NOT_CONFIRMED);
    PlayListEntry* kept = Title(1, 1000, 2000);
    PlayListEntry* t = Title(1, 3000, 4000);
    Title(2, 0, 1000, TD_NOT_CONFIRMED);
    (void)made;
    // This makes the cancel treat t as newly inserted, so t goes although it carries no
    // unconfirmed mark itself. Track 1 drops from three titles to one.
    GetTitleEditorModule().newTitleInserted = true;
    SetTitleEditorWindow([](TitleEditSession& s) { s.Cancel(); });
    EditObjectTitle(t, p);
    EXPECT_EQ(Objects(1), 1);
    EXPECT_EQ(GetFirstTrackObject(arrangement->Track(1)), kept);
    EXPECT_EQ(Objects(2), 1) << "other tracks keep theirs";
}

TEST_F(TitleEditorTest, CancelRestoresTheArrangementAndTheEditedObject)
{
    PlayListEntry* t = Title(1, 0, 1000);
    // The id identifies the object after the restore, since cancelling may hand back a different
    // object through &t.
    t->ple_ID = 4711;
    ASSERT_NE(CreateUndoProjekt(p), nullptr) << "the undo step of the last edit";
    SetTitleEditorWindow([](TitleEditSession& s) {
        // The end is changed directly on the object, as an edit in progress would, so that the
        // 1000 read afterwards can only come from the restore.
        s.Current()->ple_EndZeit = 9000;
        s.Cancel();
    });
    EXPECT_FALSE(OpenTitleEditor(&t, p));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ple_ID, 4711);
    EXPECT_EQ(t->ple_EndZeit, 1000);
    EXPECT_TRUE(Flags(t) & TD_BEING_EDITED);
    EXPECT_EQ(Objects(1), 1);
    // A cancelled edit counts the opening but not the OK entry that a confirmed one adds.
    EXPECT_EQ(counted, (std::vector<std::string>{"UseTitleEditor"}));
}

TEST_F(TitleEditorTest, SteppingAwayAppliesTheLengthTypedForTheTitleLeft)
{
    PlayListEntry* first = Title(1, 0, 1000);
    PlayListEntry* second = Title(1, 5000, 6000);
    GetTitleEditorModule().newTitleInserted = true;
    GetTitleEditorModule().applyLastTitleSettings = true;
    TitleEditSession session(p, first, false);
    session.Open();
    GetTitleData(first)->td_Flags |= TD_TO_DELETE;
    // The length belongs to the title being left, not the one stepped to: first starts at 0 and
    // ends at 2500. Stepping away also takes back its delete mark.
    session.StepTo(second, 2500, nullptr);
    EXPECT_EQ(first->ple_EndZeit, 2500);
    EXPECT_EQ(Flags(first) & (TD_BEING_EDITED | TD_TO_DELETE), 0u);
    EXPECT_TRUE(Flags(second) & TD_BEING_EDITED);
    EXPECT_EQ(session.Current(), second);
    EXPECT_FALSE(GetTitleEditorModule().newTitleInserted) << "the title left is no longer new";
    EXPECT_FALSE(GetTitleEditorModule().applyLastTitleSettings);
    // The same rule the other way round: 1000 now applies to second, which starts at 5000 and so
    // keeps its end of 6000.
    session.StepTo(first, 1000, nullptr);
    EXPECT_EQ(second->ple_EndZeit, 6000);
    EXPECT_EQ(session.Current(), first);
}

TEST_F(TitleEditorTest, WithoutAWindowNothingOpens)
{
    PlayListEntry* t = Title(1, 0, 1000);
    // No callback is installed at this point, so the opener returns false before it selects the
    // title or counts a use.
    EXPECT_FALSE(OpenTitleEditor(&t, p));
    EXPECT_EQ(t->ple_Flags & PLE_SELECTED, 0u);
    EXPECT_TRUE(counted.empty());
}

TEST_F(TitleEditorTest, EditingAVideoOpensTheTitleAboveIt)
{
    PlayListEntry* video = arrangement->Add(0, 0, 5000, MF_VIDEO);
    PlayListEntry* title = Title(2, 1000, 2000);
    // Captured by reference and read after EditObjectTitle returns, which works because the
    // callback runs inside that call.
    PlayListEntry* seen = nullptr;
    SetTitleEditorWindow([&seen](TitleEditSession& s) {
        seen = s.Current();
        s.Confirm(1000, nullptr);
    });
    EditObjectTitle(video, p);
    EXPECT_EQ(seen, title);
}

// The track of a new title for an object: without a track layout the first
// track below the object free from its start, up to six below, else the
// title file's default track (-1), which a track layout always takes.
TEST_F(TitleEditorTest, ANewTitleForAnObjectGoesOnTheFirstFreeTrackBelowIt)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> others; // track, start of a one-second object
        int32_t layout;
        int32_t track;
    };
    // The clip lies on track 1 from 1000 to 3000. An object on track 2 from 1000 to 2000 blocks
    // that track, and so does one starting at 4000, after the clip's end; one from 0 to 1000 ends
    // exactly at the clip's start and leaves it free. The search reaches track 1 + 6 = 7, and with
    // that taken too the result is -1.
    const Case cases[] = {
        {"the next track", {}, 0, 2},
        {"past the sound below", {{2, 1000}}, 0, 3},
        {"past a later object, which the track check refuses", {{2, 4000}}, 0, 3},
        {"beside an object that ended", {{2, 0}}, 0, 2},
        {"the sixth below", {{2, 1000}, {3, 1000}, {4, 1000}, {5, 1000}, {6, 1000}}, 0, 7},
        {"no free track within six", {{2, 1000}, {3, 1000}, {4, 1000}, {5, 1000}, {6, 1000}, {7, 1000}}, 0, -1},
        {"the layout's own track", {}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrangementBuilder movie(10);
        PlayListEntry* clip = movie.Add(1, 1000, 3000, MF_VIDEO);
        for (const auto& [track, start] : c.others)
            movie.Add(track, start, start + 1000, MF_WAVEFILE);
        SampleBase->sb_TrackLayoutType = c.layout;
        EXPECT_EQ(TitleTrackFor(movie.vip, clip), c.track);
        // SampleBase is shared by all tests, so the layout goes back to 0 before the next case.
        SampleBase->sb_TrackLayoutType = 0;
    }
    EXPECT_EQ(TitleTrackFor(p, nullptr), -1);
}

// A title made at the play cursor without an object goes below the picture
// seen there, so that it shows over it.
TEST_F(TitleEditorTest, ATitleAtThePlayCursorGoesBelowThePictureShownThere)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, uint32_t>> others; // track, media of an object over 1000-3000
        int32_t at, layout, track;
    };
    // Every object spans 1000 to 3000. The search starts below the picture with the highest track
    // number, so pictures on 1 and 3 give 4, and it passes a sound on the way. The end is
    // exclusive: at 3000 the clip is no longer shown and the result is -1.
    const Case cases[] = {
        {"below the clip", {{1, MF_VIDEO}}, 2000, 0, 2},
        {"below the lowest picture", {{1, MF_VIDEO}, {3, MF_PICTURE}}, 2000, 0, 4},
        {"past the sound below it", {{1, MF_VIDEO}, {2, MF_WAVEFILE}}, 2000, 0, 3},
        {"a sound alone shows nothing", {{2, MF_WAVEFILE}}, 2000, 0, -1},
        {"nothing at the cursor", {{1, MF_VIDEO}}, 3000, 0, -1},
        {"the layout's own track", {{1, MF_VIDEO}}, 2000, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrangementBuilder movie(10);
        for (const auto& [track, media] : c.others)
            movie.Add(track, 1000, 3000, media);
        SampleBase->sb_TrackLayoutType = c.layout;
        EXPECT_EQ(TitleTrackAt(movie.vip, c.at), c.track);
        SampleBase->sb_TrackLayoutType = 0;
    }
}

// Which object under a title offers its file information: audio with
// song information under it, or a recorded programme with a guide block.
TEST_F(TitleEditorTest, FileInformationComesFromTheFirstObjectUnderTheTitleThatHasSome)
{
    PlayListEntry* title = Title(2, 1000, 2000);
    const ObjectAudioInfo song{"Song", "", "Artist"};
    struct Case {
        const char* what;
        int32_t track, start, end;
        uint32_t media;
        ObjectAudioInfo info;
        int32_t link;
        // The title covers 1000 to 2000 on track 2. An object ending at 1001 overlaps it by one
        // unit and is found, one ending at 1000 is not. Any single filled text is enough, as the
        // row with only an album shows.
        bool found;
    } cases[] = {
        {"audio with a song title under the title", 1, 1500, 3000, MF_WAVEFILE, song, 0, true},
        {"audio with only an album", 0, 0, 1001, MF_FILE, {"", "Album", ""}, 0, true},
        {"audio without information", 1, 1000, 2000, MF_WAVEFILE, {}, 0, false},
        {"audio ending where the title starts", 1, 0, 1000, MF_WAVEFILE, song, 0, false},
        {"audio linked to the title", 1, 1000, 2000, MF_WAVEFILE, song, 7, false},
        {"audio on the title's own track", 2, 2000, 3000, MF_WAVEFILE, song, 0, false},
        {"a video without a programme guide", 1, 1000, 2000, MF_VIDEO, song, 0, false},
    };
    GetTitleData(title)->td_Flags = 0;
    // Matches the link of one row below, whose audio would otherwise qualify by its time, track
    // and song text.
    title->ple_LinkId = 7;
    for (const Case& c : cases) {
        PlayListEntry* o = arrangement->Add(c.track, c.start, c.end, c.media);
        o->ple_LinkId = c.link;
        SetObjectAudioInfo(o, c.info);
        EXPECT_EQ(FindObjectForFileInfo(p, title), c.found ? o : nullptr) << c.what;
        // Each object leaves before the next is added, so every row is judged with one candidate.
        RemovePlayListEntry(arrangement->Track(c.track), o);
        EXPECT_EQ(GetObjectAudioInfo(o), nullptr) << "freed with " << c.what;
    }
}

TEST_F(TitleEditorTest, FileInformationSkipsTheSoundOfAVideoAndTakesAProgrammeGuide)
{
    PlayListEntry* title = Title(3, 0, 2000);
    // Video and sound share group 4, which makes the sound part of the video, so its song text is
    // not offered. Moving the video to group 5 separates them and the sound is found.
    PlayListEntry* video = arrangement->Add(0, 0, 2000, MF_VIDEO, 4);
    PlayListEntry* sound = arrangement->Add(1, 0, 2000, MF_WAVEFILE, 4);
    SetObjectAudioInfo(sound, {"Song", "", ""});
    EXPECT_EQ(FindObjectForFileInfo(p, title), nullptr);
    video->ple_Group = 5;
    EXPECT_EQ(FindObjectForFileInfo(p, title), sound);

    // A duplicate must carry the song information with it, and it is freed here because it was not
    // put on a track.
    PlayListEntry* copy = DuplicatePlayListEntry(sound);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(GetObjectAudioInfo(copy), nullptr);
    EXPECT_EQ(GetObjectAudioInfo(copy)->ai_Title, "Song");
    FreePlayListEntry(copy);
    // Empty information takes the sound out of the running, leaving the recording as the one
    // possible source.
    SetObjectAudioInfo(sound, {});

    PlayListEntry* recording = arrangement->Add(2, 500, 800, MF_VIDEO);
    // Its pi_Periods is 0 while the arrangement's is 1000, which is how the hook below tells the
    // recording's project from the other.
    ProjektInfo source{};
    recording->ple_PI = &source;
    static ProgramGuideRecord guide;
    // One filled guide text is enough for the recording to be found; once it is cleared the same
    // guide counts as no information.
    guide.texts[10] = "Guests";
    GetTvRecorderServices().GetProjektEpgInfo = [](ProjektInfo* project) {
        return project->pi_Periods == 0 ? &guide : nullptr;
    };
    EXPECT_EQ(FindObjectForFileInfo(p, title), recording);
    guide.texts[10].clear();
    EXPECT_EQ(FindObjectForFileInfo(p, title), nullptr);
    GetTvRecorderServices().GetProjektEpgInfo = nullptr;
    // The source project is a local of this test, while the recording stays in the arrangement
    // until TearDown, so the pointer must not outlive it.
    recording->ple_PI = nullptr;
}

} // namespace
