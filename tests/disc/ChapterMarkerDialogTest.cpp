// "Crea capitolo" driven inside its modal loop: the limits of its edits,
// a corrected value that keeps the dialog open, "tutto" for all tracks,
// the enabling by mode and the recording's set without a movie.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/ModelFixture.h"

#include "disc/ChapterMarkerDialog.h"

#include "ResourceIds.h"
#include "listeners/DiscServices.h"
#include "platform/user/Edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace tev::test;

namespace {

using ScriptedChapterDialog = Scripted<CChapterMarkerGeneratorDlg>;

// Checks the limits by themselves, without a window. The dialog tests below meet the same bounds
// through its edit fields.
TEST(ChapterMarkerLimits, KeepTheEditsWithinTheRange)
{
    // Interval takes and returns seconds, while the range is in milliseconds.
    struct Case {
        double rangeMs;
        int32_t leastInterval, mostMarkers;
    };
    // With 99 chapters as the ceiling, 20 minutes would allow an interval of about 12 s, so the
    // floor of 60 s decides. Ten hours need 36,000 / 99 = 363 s, which becomes 360. Three seconds
    // hold three markers a second apart, and an empty range still allows one.
    const Case cases[] = {
        {20 * 60 * 1000.0, 60, 99},
        {10 * 3600 * 1000.0, 360, 99}, // 363 s rounded to whole minutes
        {3000.0, 60, 3},
        {0.0, 60, 1},
        {-1.0, 60, 99}, // no movie
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rangeMs);
        const ChapterMarkerLimits limits{4, c.rangeMs};
        EXPECT_EQ(limits.Interval(0), c.leastInterval);
        // An interval above an hour is cut to 3600 s; the largest floor in the table, 360 s, stays
        // below that.
        EXPECT_EQ(limits.Interval(7200), std::max(3600, c.leastInterval));
        EXPECT_EQ(limits.Count(500), c.mostMarkers);
        EXPECT_EQ(limits.Count(0), 1);
    }
    // Tracks count from 0, and -1 stands for all of them. Of four tracks 9 becomes 3, the last,
    // and a number below the range becomes -1.
    const ChapterMarkerLimits tracks{4, 1000.0};
    EXPECT_EQ(tracks.Track(-5), -1);
    EXPECT_EQ(tracks.Track(9), 3);
    EXPECT_EQ(tracks.Track(2), 2);
}

class ChapterMarkerDialogTest : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the skin is installed under its temp folder.
        ModelFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(temp.Path() / "skin");
        movie = std::make_unique<ArrangementBuilder>(3);
        // One object of 20 minutes, its end given in samples. The expected count limit of 99 and
        // the 12 s per chapter follow from this length.
        movie->Add(0, 0, 20 * 60 * movie->vip->pi_Periods);
        std::strcpy(movie->Track(0)->si_Name, "Video");
    }
    void TearDown() override
    {
        // Handles messages still queued while the movie and the skin exist; both go before the
        // base is torn down.
        Pump();
        movie.reset();
        skin.reset();
        ModelFixture::TearDown();
    }
    static TChapterMarkerParams UserSet()
    {
        // Zeroing the rest leaves ScanTrack at 0, the first track, and UseRange off.
        TChapterMarkerParams set{};
        set.Mode = CMG_AT_TRACK_OBJECTS;
        set.Interval = 300;
        set.NumMarkers = 6;
        set.NameOption = CMG_NO_NAME;
        std::strcpy(set.DefName, "Capitolo");
        return set;
    }
    // Runs the dialog modally with the script and returns its result. DoModal blocks until the
    // dialog ends, so each script has to send a closing command. A failed ASSERT in a script would
    // return before that command; EXPECT lets it go on.
    INT_PTR Run(ProjektInfo* project, int kind, const std::function<void(ScriptedChapterDialog&)>& script)
    {
        ScriptedChapterDialog dialog(project, set, kind, nullptr);
        dialog.script = script;
        const INT_PTR result = dialog.DoModal();
        // Read back however the dialog was closed, so the checks after Run see what the dialog
        // left, and a second Run in the same test starts from it.
        set = dialog.Set();
        return result;
    }
    static void Command(CWnd& dialog, int id, int code)
    {
        // SendMessage returns only after the dialog has handled the command, so a script can check
        // the outcome on its next line.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog.GetSafeHwnd(), id)));
    }
    // Only enters the text. Corrections show up after EN_KILLFOCUS or OK, which the script sends
    // itself.
    static void Type(CWnd& dialog, int id, const char* text)
    {
        SetDlgItemText(dialog.GetSafeHwnd(), id, text);
        Command(dialog, id, EN_CHANGE);
    }
    static bool Enabled(CWnd& dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog.GetSafeHwnd(), id)); }
    static void CheckRadio(CWnd& dialog, int id)
    {
        // BM_CLICK makes the button notify its parent as a real click does, so the dialog updates
        // its enabling. CheckDlgButton would only set the mark.
        SendMessage(GetDlgItem(dialog.GetSafeHwnd(), id), BM_CLICK, 0, 0);
        Pump();
    }

    std::unique_ptr<InstalledSkin> skin;
    std::unique_ptr<ArrangementBuilder> movie;
    // A fresh fixture is built for each test, so changes to the set do not reach the next one.
    TChapterMarkerParams set = UserSet();
};

TEST_F(ChapterMarkerDialogTest, ACountPastTheRangeIsCutAndItsResultFollows)
{
    set.Mode = CMG_SPREAD;
    set.NameOption = CMG_OBJECT_NAME; // not offered for a spread
    EXPECT_EQ(Run(movie->vip, kChapterKindUser,
                  [&](ScriptedChapterDialog& d) {
                      EXPECT_EQ(IsDlgButtonChecked(d.GetSafeHwnd(), IDC_CMG_NO_NAME), 1u);
                      Type(d, IDC_CMG_COUNT_EDIT, "500");
                      Command(d, IDC_CMG_COUNT_EDIT, EN_KILLFOCUS);
                      // The count is cut when the field loses the focus. The result below must
                      // follow the cut: 1200 s / 99 is 12 s, whereas the typed 500 would give 2 s.
                      EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_COUNT_EDIT), "99");
                      // 20 minutes over 99 chapters.
                      EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_COUNT_RESULT),
                                "corrispondente ad ogni capitolo: 0m 12s");
                      Command(d, IDCANCEL, BN_CLICKED);
                  }),
              IDCANCEL);
}

TEST_F(ChapterMarkerDialogTest, ACorrectedIntervalKeepsTheDialogOpen)
{
    bool stayedOpen = false;
    const INT_PTR result = Run(movie->vip, kChapterKindUser, [&](ScriptedChapterDialog& d) {
        char title[128] = {};
        GetWindowText(d.GetSafeHwnd(), title, sizeof title);
        EXPECT_STREQ(title, "Crea capitolo per built.mvm");
        // The set starts in CMG_AT_TRACK_OBJECTS, so the track can be edited and the interval
        // cannot until the mode changes.
        EXPECT_TRUE(Enabled(d, IDC_CMG_TRACK_EDIT));
        EXPECT_FALSE(Enabled(d, IDC_CMG_INTERVAL_EDIT));

        CheckRadio(d, IDC_CMG_AT_INTERVAL);
        EXPECT_FALSE(Enabled(d, IDC_CMG_TRACK_EDIT));
        EXPECT_TRUE(Enabled(d, IDC_CMG_INTERVAL_EDIT));
        EXPECT_FALSE(Enabled(d, IDC_CMG_OBJECT_NAME));
        // The field shows minutes, the set holds seconds: 300 s appear as 5.
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_INTERVAL_EDIT), "5");
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_INTERVAL_RESULT), "Risultato 5 Capitolo");
        Screenshot(d.GetSafeHwnd(), "chapter-marker-dialog");

        Type(d, IDC_CMG_INTERVAL_EDIT, "0");
        Command(d, IDOK, BN_CLICKED);
        // The interval went up to a minute, shown, and the dialog waits.
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_INTERVAL_EDIT), "1");
        // Taken inside the script, since the window is gone once Run returns.
        stayedOpen = IsWindowVisible(d.GetSafeHwnd()) &&
                     GetFocus() == GetDlgItem(d.GetSafeHwnd(), IDC_CMG_INTERVAL_EDIT);
        // The field now holds a valid 1, so the second OK closes the dialog and stores 60 s.
        Command(d, IDOK, BN_CLICKED);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(set.Mode, CMG_AT_INTERVAL);
    EXPECT_EQ(set.Interval, 60);
}

TEST_F(ChapterMarkerDialogTest, TuttoMeansAllTracksAndCancelKeepsTheSet)
{
    EXPECT_EQ(Run(movie->vip, kChapterKindUser,
                  [&](ScriptedChapterDialog& d) {
                      // Shown counting from 1: ScanTrack 0 reads as "1", and the 1 set further
                      // down as "2".
                      EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_TRACK_EDIT), "1");
                      EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_TRACK_NAME), "'Video'");
                      Type(d, IDC_CMG_TRACK_EDIT, "tutto");
                      Command(d, IDC_CMG_TRACK_EDIT, EN_KILLFOCUS);
                      Command(d, IDOK, BN_CLICKED);
                  }),
              IDOK);
    EXPECT_EQ(set.ScanTrack, -1);

    set.ScanTrack = 1;
    EXPECT_EQ(Run(movie->vip, kChapterKindUser,
                  [&](ScriptedChapterDialog& d) {
                      EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_TRACK_EDIT), "2");
                      Type(d, IDC_CMG_TRACK_EDIT, "9"); // past the last of three tracks
                      Command(d, IDC_CMG_TRACK_EDIT, EN_KILLFOCUS);
                      EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), IDC_CMG_TRACK_EDIT), "3");
                      Command(d, IDCANCEL, BN_CLICKED);
                  }),
              IDCANCEL);
}

TEST_F(ChapterMarkerDialogTest, TheRecordingsSetLeavesOutTracksStillsAndTheRange)
{
    set.Mode = CMG_SPREAD;
    // Switched on beforehand so that the last checks can tell a kept value from one overwritten by
    // the unchecked, disabled box.
    set.UseRange = 1;
    EXPECT_EQ(Run(nullptr, kChapterKindRecording,
                  [&](ScriptedChapterDialog& d) {
                      char title[128] = {};
                      GetWindowText(d.GetSafeHwnd(), title, sizeof title);
                      EXPECT_STREQ(title, "Crea capitolo dopo la registrazione");
                      EXPECT_FALSE(Enabled(d, IDC_CMG_AT_STILLS));
                      EXPECT_FALSE(Enabled(d, IDC_CMG_USE_RANGE));
                      EXPECT_EQ(IsDlgButtonChecked(d.GetSafeHwnd(), IDC_CMG_USE_RANGE), 0u);
                      EXPECT_TRUE(Enabled(d, IDC_CMG_COUNT_EDIT));
                      CheckRadio(d, IDC_CMG_AT_OBJECTS);
                      // In a user's dialog this mode enables the track field; here it stays
                      // disabled.
                      EXPECT_FALSE(Enabled(d, IDC_CMG_TRACK_EDIT));
                      CheckRadio(d, IDC_CMG_NUMBERED_NAME);
                      EXPECT_TRUE(Enabled(d, IDC_CMG_BASE_NAME));
                      Command(d, IDOK, BN_CLICKED);
                  }),
              IDOK);
    EXPECT_EQ(set.Mode, CMG_AT_TRACK_OBJECTS);
    EXPECT_EQ(set.NameOption, CMG_NUMBERED_NAME);
    EXPECT_EQ(set.UseRange, 1) << "a choice the dialog does not offer keeps its value";
    EXPECT_EQ(set.NumMarkers, 6) << "without a movie no range bounds the count";
}

TEST_F(ChapterMarkerDialogTest, AModeTheDialogLacksShiftsNoOtherModeAndNoneCheckedKeepsTheMode)
{
    EXPECT_EQ(Run(movie->vip, kChapterKindUser,
                  [&](ScriptedChapterDialog& d) {
                      // Stands in for a dialog without this choice. A mode worked out from a
                      // button's place among those present could then come out wrong for the
                      // interval.
                      DestroyWindow(GetDlgItem(d.GetSafeHwnd(), IDC_CMG_AT_STILLS));
                      CheckRadio(d, IDC_CMG_AT_INTERVAL);
                      Command(d, IDOK, BN_CLICKED);
                  }),
              IDOK);
    EXPECT_EQ(set.Mode, CMG_AT_INTERVAL);

    set.Mode = 7; // from a hand-edited ini: no choice is checked
    EXPECT_EQ(Run(movie->vip, kChapterKindUser, [&](ScriptedChapterDialog& d) { Command(d, IDOK, BN_CLICKED); }), IDOK);
    EXPECT_EQ(set.Mode, 7);
}

TEST_F(ChapterMarkerDialogTest, TheRecordingsDefaultsChangeOnlyAfterOk)
{
    // Has to precede EditChapterMarkerDefaults, which is reached through the disc services.
    InstallChapterMarkerGenerator();
    TChapterMarkerParams recording = UserSet();
    recording.Mode = CMG_AT_MOVIE_START;
    SetChapterMarkerDefaults(kChapterKindRecording, recording);
    // Builds a step that picks the interval mode and then closes with the given button. Both runs
    // make the same change, so only the button decides whether it is stored. The value is captured
    // by copy because the step runs after this call has returned.
    const auto chooseInterval = [](int close) {
        return [close](HWND d) {
            SendMessage(GetDlgItem(d, IDC_CMG_AT_INTERVAL), BM_CLICK, 0, 0);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
        };
    };
    {
        DialogSteps steps("Crea capitolo", {chooseInterval(IDCANCEL)});
        GetDiscServices().EditChapterMarkerDefaults(kChapterKindRecording);
        EXPECT_EQ(steps.opened, 1);
    }
    TChapterMarkerParams stored{};
    GetChapterMarkerDefaults(&stored, kChapterKindRecording);
    EXPECT_EQ(stored.Mode, CMG_AT_MOVIE_START) << "cancelled";
    {
        DialogSteps steps("Crea capitolo", {chooseInterval(IDOK)});
        GetDiscServices().EditChapterMarkerDefaults(kChapterKindRecording);
    }
    GetChapterMarkerDefaults(&stored, kChapterKindRecording);
    EXPECT_EQ(stored.Mode, CMG_AT_INTERVAL);
    RemoveChapterMarkerGenerator();
}

} // namespace
