// The movie effect settings on the offscreen screen: the effects land on the
// master object, the TV size tab shows the test picture and hands its
// margins to the movie and the program when it is left or with OK, Cancel
// gives back the arrangement and the program's flags, the range spans the
// movie only while the dialog is open.
#include "DialogScripts.h"
#include "EffectPagesFixture.h"
#include "InstalledSkin.h"
#include "PilPicture.h"
#include "ShuttleScope.h"
#include "TabItemSize.h"

#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "editing/CommandStateUI.h"
#include "editing/EditingInstall.h"
#include "effectpages/MasterEffects.h"
#include "effectpages/cleaning/CleaningIds.h"
#include "effectpages/cleaning/MasterCleaningDialog.h"
#include "effectpages/cleaning/MasterPages.h"
#include "model/EffectValues.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "transport/controls/PlayPositionWindows.h"
#include "video/VideoEffects.h"
#include "video/SourcePreparation.h"
#include "video/VideoEngine.h"
#include "transport/controls/SkinnedFader.h"
#include "gui/controls/UniButton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tev::test;
using namespace cleaning;

namespace {

using ScriptedMaster = Scripted<CMasterCleaningDlg>;

// The movie gets a master object from its start to 96000 on the master track, and an undo step
// made before the dialog opens. Tests drive the real modal dialog through Run, whose script works
// on the open window. Inside the script they look at the live state, and after it at what OK or
// Cancel left in the movie.
class MasterCleaningDialogTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        movie = builder->vip;
        movie->pi_Size = 200000;
        SampleInfo* masterTrack = FirstEntry<SampleInfo>(&movie->pi_MasterTrackList);
        ASSERT_NE(masterTrack, nullptr);
        master = CreatePlayListEntry(__FILE__, __LINE__);
        master->ple_SI = builder->SampleOf(MF_VIDEO);
        LockSample(master->ple_SI);
        master->ple_EndZeit = master->ple_TempEndZeit = 96000;
        InsertObjectSorted(master, masterTrack, true);
        // Later checks find the master object through this same lookup, so the setup stops here if
        // the insertion didn't make it the first one.
        ASSERT_EQ(GetFirstMasterObject(movie), master);
        ASSERT_NE(CreateUndoProjekt(movie), nullptr) << "the undo step of the last edit";
        // These settings belong to the program and not to the movie, so values stored by an
        // earlier test would otherwise show up in this one.
        GetTvCropSettings() = TvCropSettings{};
    }
    void TearDown() override
    {
        // The caption test installs this entry. Clearing it here also covers a test that ended
        // early on a failed assertion.
        GetMainFrameServices().GetCurrentProject = nullptr;
        EffectPagesFixture::TearDown();
    }
    // The dialog as the document opens it, on the given tab; the script ends
    // it with the button it answers, or leaves it open with 0.
    void Run(int tab, std::function<int(ScriptedMaster&)> script)
    {
        // The session gets the dialog's result as the return value of this callback. The lambdas
        // may capture by reference because DoModal comes back before Run does.
        RunMasterEffectsSession(movie, master, [&] {
            ScriptedMaster dialog;
            EXPECT_TRUE(dialog.InitObjects(movie, master));
            dialog.SetOpenTab(tab);
            dialog.script = [&](ScriptedMaster& d) {
                const int button = script(d);
                // A fatal failure inside the script must still close the dialog, or the modal loop
                // would go on waiting. IDABORT ends it directly, without the work of OnOK or
                // OnCancel.
                if (::testing::Test::HasFatalFailure() || button == IDABORT)
                    d.EndDialog(IDABORT);
                else if (button == IDOK)
                    d.OnOK();
                else if (button == IDCANCEL)
                    d.OnCancel();
            };
            return static_cast<int>(dialog.DoModal());
        });
    }
    static void SelectTab(ScriptedMaster& d, int tab)
    {
        d.GetDlgItem(kTabs)->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
        // TCM_SETCURSEL changes the selected tab without sending the parent a selection
        // notification, so the page switch has to be asked for explicitly.
        d.ShowSelectedPage();
    }
    // Takes texts and not numbers, so that tests can also type what isn't a number, such as an
    // empty field or trailing letters.
    static void SetMargins(CVCTVCrop* page, const char* left, const char* top, const char* right, const char* bottom)
    {
        page->SetDlgItemText(kCropLeftEdit, left);
        page->SetDlgItemText(kCropTopEdit, top);
        page->SetDlgItemText(kCropRightEdit, right);
        page->SetDlgItemText(kCropBottomEdit, bottom);
    }
    static bool TransportEnabled(ScriptedMaster& d)
    {
        // Both flags are kept so that a mixed state fails: with five controls enabled and one
        // disabled, all and none are both false. A missing control counts as disabled.
        bool all = true, none = true;
        for (int id : {kHome, kRewind, kStop, kPlay, kForward, kPositionSlider}) {
            const bool on = d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowEnabled();
            all = all && on;
            none = none && !on;
        }
        EXPECT_TRUE(all || none) << "the transport controls go together";
        return all;
    }
    std::vector<int32_t> Margins() const
    {
        // The order is left, top, right, bottom, the same as in SetMargins and in the program's
        // last margins, so the vectors can be compared directly.
        return {movie->pi_SafeAreaMargins[0], movie->pi_SafeAreaMargins[1], movie->pi_SafeAreaMargins[2],
                movie->pi_SafeAreaMargins[3]};
    }
    static std::vector<int32_t> DefaultMargins()
    {
        const auto& m = GetTvCropSettings().lastMargins;
        return {m[0], m[1], m[2], m[3]};
    }
    PlayListEntry* FirstObject() const
    {
        return FirstEntry<PlayListEntry>(&FirstEntry<SampleInfo>(&movie->pi_SampleInfoList)->si_PlayListEntryList);
    }
    // Looks the master object up in the movie on every call, so checks after a session see what
    // the movie holds then and don't depend on a pointer taken earlier.
    PlayListEntry* Master() const { return GetFirstMasterObject(movie); }

    TempDir folder;
    // Must stay below folder: members are initialised in the order of declaration, and the skin is
    // built from the folder's path. On destruction the skin goes first.
    InstalledSkin skin{folder.Path()};
    ProjektInfo* movie = nullptr;
    PlayListEntry* master = nullptr;
};

TEST_F(MasterCleaningDialogTest, TheEffectsLandOnTheMasterObjectAndCancelBringsTheMovieBack)
{
    Run(0, [&](ScriptedMaster& d) {
        EXPECT_EQ(d.CurrentObject(), master);
        for (int id : {4224, 4546, 4256, 4806, kApplyToAll})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_TRUE(TransportEnabled(d));
        CRect face;
        ::GetClientRect(::GetDlgItem(d.GetSafeHwnd(), 4845), &face);
        const SIZE item = TabItemSize(d.GetDlgItem(kTabs)->GetSafeHwnd());
        EXPECT_EQ(item.cx, 30) << "the movie's tab items are narrow";
        EXPECT_EQ(item.cy, face.Height());
        CZQ_Fader* brightness = d.BrightnessPage()->Fader(kBrightnessFader);
        EXPECT_NE(d.ColorsPage()->GetSafeHwnd(), nullptr);
        EXPECT_FALSE(d.ColorsPage()->GetDlgItem(kAutoColors)->IsWindowVisible()) << "no automatic balance";
        brightness->SetPos(80, FALSE, TRUE);
        // Moving the fader is enough for the effect to reach the master object; nothing is
        // confirmed yet. The ordinary object must stay untouched.
        EXPECT_TRUE(SFXIsActive(master, RFX_BRIGHTNESS));
        EXPECT_FALSE(SFXIsActive(object, RFX_BRIGHTNESS)) << "the objects keep theirs";
        Screenshot(d.GetSafeHwnd(), "movie_effects_brightness");
        return IDOK;
    });
    EXPECT_TRUE(SFXIsActive(Master(), RFX_BRIGHTNESS)) << "OK keeps it";
    // Cancel in the second session must return to this value, the one OK kept, and not to the
    // state before the first session.
    const int32_t kept = Master()->ple_FXValues[RFX_BRIGHTNESS];

    // A movie that never rendered its margins: the TV size tab switches the
    // objects' anti-cropping off, and Cancel must bring it back too.
    SFXSetActive(FirstObject(), RFX_ANTI_CROPPING);
    movie->pi_SafeAreaOn = 0;
    Run(0, [&](ScriptedMaster& d) {
        d.BrightnessPage()->Fader(kBrightnessFader)->SetPos(20, FALSE, TRUE);
        // Showing the tab is all it takes to switch anti-cropping off on the first object; no
        // control on the page is touched.
        SelectTab(d, 3);
        EXPECT_FALSE(SFXIsActive(FirstObject(), RFX_ANTI_CROPPING));
        return IDCANCEL;
    });
    EXPECT_EQ(Master()->ple_FXValues[RFX_BRIGHTNESS], kept);
    EXPECT_TRUE(SFXIsActive(FirstObject(), RFX_ANTI_CROPPING)) << "the clean-up of the TV size tab is undone";
    EXPECT_EQ(movie->pi_SafeAreaOn, 0);
}

TEST_F(MasterCleaningDialogTest, LeavingTheTvSizeTabStoresItsMarginsForTheMovieAndTheProgram)
{
    // With the safe area on, the clean-up that showing the tab does for a movie without rendered
    // margins stays out of this test.
    movie->pi_SafeAreaOn = 1;
    movie->pi_Flags |= PI_FLAG_ANTI_CROP_TITLES;
    Run(3, [&](ScriptedMaster& d) {
        EXPECT_NE(d.Project(), movie) << "the test picture is shown";
        EXPECT_EQ(d.Project(), d.TvSizePage()->ShownProject());
        EXPECT_FALSE(TransportEnabled(d));
        Screenshot(d.GetSafeHwnd(), "movie_effects_tv_size");
        // Leading digits count and the rest is dropped: "12ab" gives 12, the empty field and "x5"
        // give 0, and "7" gives 7, so the movie gets 12, 0, 0, 7.
        SetMargins(d.TvSizePage(), "12ab", "", "x5", "7");
        // CheckDlgButton sets the tick without a click notification. The flag found in the program
        // settings below must therefore have been read from the page when the tab was left.
        d.TvSizePage()->CheckDlgButton(2185, BST_CHECKED);
        SelectTab(d, 0);
        EXPECT_EQ(d.Project(), movie);
        EXPECT_EQ(d.CurrentObject(), master);
        EXPECT_TRUE(TransportEnabled(d));
        EXPECT_EQ(Margins(), (std::vector<int32_t>{12, 0, 0, 7}));
        EXPECT_EQ(DefaultMargins(), Margins());
        EXPECT_TRUE(GetTvCropSettings().showArea);
        // The title choice comes from the movie's flag set above. The picture choice stays off
        // because nothing switched it on.
        EXPECT_TRUE(GetTvCropSettings().applyTo[CVCTVCrop::Titles]);
        EXPECT_FALSE(GetTvCropSettings().applyTo[CVCTVCrop::Pictures]);
        // Back to the tab and out with OK: stored the same way.
        SelectTab(d, 3);
        EXPECT_FALSE(TransportEnabled(d));
        SetMargins(d.TvSizePage(), "3", "4", "5", "6");
        return IDOK;
    });
    EXPECT_EQ(Margins(), (std::vector<int32_t>{3, 4, 5, 6}));
    EXPECT_EQ(DefaultMargins(), Margins());
}

TEST_F(MasterCleaningDialogTest, CancelOnTheTvSizeTabLeavesMarginsAndProgramDefaults)
{
    movie->pi_SafeAreaOn = 1;
    for (int i = 0; i < 4; ++i)
        movie->pi_SafeAreaMargins[i] = 8;
    // The movie's margins, the program's margins and the typed ones all differ, so a value ending
    // up in the wrong place would show.
    GetTvCropSettings().lastMargins = {1, 2, 3, 4};
    Run(3, [&](ScriptedMaster& d) {
        SetMargins(d.TvSizePage(), "20", "21", "22", "23");
        // Unlike the margins, the show-area flag reaches the program at the click, before any OK.
        // Cancel therefore has to put the old value back and can't just skip storing.
        d.TvSizePage()->GetDlgItem(2185)->SendMessage(BM_CLICK);
        EXPECT_TRUE(GetTvCropSettings().showArea) << "the preview shows the area at once";
        return IDCANCEL;
    });
    EXPECT_EQ(Margins(), (std::vector<int32_t>{8, 8, 8, 8}));
    EXPECT_EQ(DefaultMargins(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(GetTvCropSettings().showArea);
}

TEST_F(MasterCleaningDialogTest, CancelAfterLeavingTheTvSizeTabGivesTheMovieItsTvSizeBack)
{
    movie->pi_SafeAreaOn = 1;
    for (int i = 0; i < 4; ++i)
        movie->pi_SafeAreaMargins[i] = 8;
    Run(3, [&](ScriptedMaster& d) {
        SetMargins(d.TvSizePage(), "20", "21", "22", "23");
        d.TvSizePage()->GetDlgItem(8201)->SendMessage(BM_CLICK); // every title gets anti-cropping
        d.TvSizePage()->GetDlgItem(2182)->SendMessage(BM_CLICK); // rendering off
        // Leaving the tab is the moment of storing: margins, title flag and rendering switch are
        // in the movie from here on, so the later Cancel has real changes to undo.
        SelectTab(d, 1);
        EXPECT_EQ(Margins(), (std::vector<int32_t>{20, 21, 22, 23}));
        EXPECT_TRUE(movie->pi_Flags & PI_FLAG_ANTI_CROP_TITLES);
        EXPECT_EQ(movie->pi_SafeAreaOn, 0);
        return IDCANCEL;
    });
    // Cancel undoes the movie's side alone. The program's last margins were written when the tab
    // was left and keep 20 to 23, whereas a Cancel given on the tab itself stores none.
    EXPECT_EQ(Margins(), (std::vector<int32_t>{8, 8, 8, 8}));
    EXPECT_FALSE(movie->pi_Flags & PI_FLAG_ANTI_CROP_TITLES);
    EXPECT_EQ(movie->pi_SafeAreaOn, 1);
    EXPECT_EQ(DefaultMargins(), (std::vector<int32_t>{20, 21, 22, 23})) << "what leaving the tab stored stays";
}

TEST_F(MasterCleaningDialogTest, TheProgramSettingsKeepTheFlagAndTheLastMargins)
{
    // Static, so that the two stubs can use it without a capture. It stands in for the program's
    // settings store and is emptied first because it survives the test.
    static std::map<std::string, std::string> stored;
    stored.clear();
    SettingsServices& program = GetSettingsServices();
    program.SetProgramSettingString = [](const char* section, const char* key, const char* value) {
        stored[std::string(section) + "/" + key] = value;
    };
    program.GetProgramSetting = [](const char* section, const char* key, int32_t defaultValue) {
        // A key that was never written yields the caller's default, as on a first start of the
        // program.
        const auto found = stored.find(std::string(section) + "/" + key);
        return found == stored.end() ? defaultValue : std::stoi(found->second);
    };
    movie->pi_SafeAreaOn = 1;
    Run(3, [&](ScriptedMaster& d) {
        SetMargins(d.TvSizePage(), "5", "6", "7", "8");
        d.TvSizePage()->GetDlgItem(2185)->SendMessage(BM_CLICK);
        EXPECT_EQ(stored["TvCropping/ShowArea"], "1") << "written on every change";
        return IDOK;
    });
    TvCropSettings loaded = LoadTvCropSettings();
    EXPECT_TRUE(loaded.showArea);
    EXPECT_EQ(loaded.lastMargins, (std::array<int32_t, 4>{5, 6, 7, 8}));
    // Loading clamps to 0 to 99: a top margin of -4 becomes 0 and a left margin of 250 becomes 99,
    // while right and bottom keep 7 and 8.
    stored["TvCropping/MarginTop"] = "-4";
    stored["TvCropping/MarginLeft"] = "250";
    loaded = LoadTvCropSettings();
    EXPECT_EQ(loaded.lastMargins, (std::array<int32_t, 4>{99, 0, 7, 8})) << "two digits at most";
    program.SetProgramSettingString = nullptr;
    program.GetProgramSetting = nullptr;
}

TEST_F(MasterCleaningDialogTest, TheRangeSpansTheMovieWhileOpenAndComesBackAfterOkOrCancel)
{
    ASSERT_NE(SetCursorEntry(movie, "start", MARKER_START, 52000, 0), nullptr);
    ASSERT_NE(SetCursorEntry(movie, "end", MARKER_END, 68000, 0), nullptr);
    MoveCursorEntry(movie, FindCursorEntry(movie, MARKER_START, nullptr), 52000, -1, 0, nullptr);
    MoveCursorEntry(movie, FindCursorEntry(movie, MARKER_END, nullptr), 68000, -1, 0, nullptr);
    // Covers the range in the movie and the two markers together, and finds the markers again on
    // every call, so entries replaced meanwhile don't matter.
    const auto range = [&] {
        return std::vector<int32_t>{movie->RangeInfo.ri_Left, movie->RangeInfo.ri_Right,
                                    FindCursorEntry(movie, MARKER_START, nullptr)->mle_StartSample,
                                    FindCursorEntry(movie, MARKER_END, nullptr)->mle_StartSample};
    };
    const std::vector<int32_t> before = range();
    // Both rounds use the same movie, so the second one also starts from the range that the first
    // one gave back.
    for (int button : {IDOK, IDCANCEL}) {
        Run(0, [&](ScriptedMaster& d) {
            const int32_t end = GetProjektEnd(movie, true);
            const int32_t first = GetFirstObjectStart(movie);
            EXPECT_EQ(range(), (std::vector<int32_t>{first, end, first, end})) << "the whole movie";
            EXPECT_EQ(d.PositionSlider().GetRangeMin(), first);
            EXPECT_EQ(d.PositionSlider().GetRangeMax(), end) << "the slider spans the movie";
            return button;
        });
        EXPECT_EQ(range(), before) << button;
    }
}

TEST_F(MasterCleaningDialogTest, TheCaptionShowsAtMost25CharactersOfTheMoviesFileName)
{
    // Static so that the stub below can return it without capturing anything.
    static ProjektInfo* current = nullptr;
    current = movie;
    std::strcpy(movie->pi_FileName, "/home/user/Movies/AVeryLongHolidayMovie.prv");
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    Run(0, [&](ScriptedMaster& d) {
        char caption[128] = {};
        d.GetWindowText(caption, sizeof caption);
        // The limit includes the dots: 22 characters of the path, up to "AVer", and three dots
        // make 25.
        EXPECT_STREQ(caption, "Impostazioni effetti film: /home/user/Movies/AVer...");
        return IDCANCEL;
    });
}

TEST_F(MasterCleaningDialogTest, ColourCompressionFollowsTheMasterObjectAndResetTurnsItOff)
{
    // Set before the dialog opens, so the ticked box shows that the page reads the master object's
    // state and doesn't start from a default.
    SFXSetActive(master, FX_COLOR_COMPRESSION);
    Run(0, [&](ScriptedMaster& d) {
        CCleaningPage* page = d.BrightnessPage();
        EXPECT_TRUE(page->IsChecked(kColorCompressionCheck));
        // The reset has to do two things, untick the box and switch the effect off. The click
        // after it shows that the box still works, and OK then keeps the effect.
        page->GetDlgItem(kResetBrightness)->SendMessage(BM_CLICK);
        EXPECT_FALSE(page->IsChecked(kColorCompressionCheck));
        EXPECT_FALSE(SFXIsActive(master, FX_COLOR_COMPRESSION));
        page->GetDlgItem(kColorCompressionCheck)->SendMessage(BM_CLICK);
        EXPECT_TRUE(SFXIsActive(master, FX_COLOR_COMPRESSION));
        return IDOK;
    });
    EXPECT_TRUE(SFXIsActive(Master(), FX_COLOR_COMPRESSION));
}

TEST_F(MasterCleaningDialogTest, CancelGivesTheMasterObjectTheRedEyeRegionsTheColoursResetCleared)
{
    const double eye[4] = {0.1, 0.2, 0.3, 0.4}, other[4] = {0.5, 0.5, 0.6, 0.7};
    ASSERT_TRUE(AddRedEyeRegion(master, eye));
    // Joins the regions into one flat list, four numbers for each region, so count and coordinates
    // are compared at once.
    const auto regions = [&] {
        std::vector<double> all;
        for (int32_t i = 0; i < Master()->ple_RedEyeCount; ++i)
            all.insert(all.end(), Master()->ple_RedEyeRegions[i], Master()->ple_RedEyeRegions[i] + 4);
        return all;
    };
    // The order matters: Cancel comes first and must leave the first region in place. OK then
    // starts from that region, clears it and keeps the other one. The other way round, the Cancel
    // round would no longer find the first region.
    for (const int button : {IDCANCEL, IDOK}) {
        Run(0, [&](ScriptedMaster& d) {
            d.ColorsPage()->GetDlgItem(kResetColors)->SendMessage(BM_CLICK);
            EXPECT_EQ(master->ple_RedEyeCount, 0);
            EXPECT_TRUE(AddRedEyeRegion(master, other));
            return button;
        });
        if (button == IDCANCEL) {
            EXPECT_EQ(regions(), std::vector<double>(eye, eye + 4)) << "Cancel brings the region back alone";
            EXPECT_TRUE(SFXIsActive(Master(), FX_RED_EYE_FILTER));
        } else {
            EXPECT_EQ(regions(), std::vector<double>(other, other + 4)) << "OK keeps what the dialog left";
        }
    }
}

TEST_F(MasterCleaningDialogTest, TheTransportButtonsAndTheSliderDriveTheProgramsShuttle)
{
    const ShuttleScope scope(movie);
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    Run(0, [&](ScriptedMaster& d) {
        const auto command = [&](int id, WORD code) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0); };
        command(kForward, ZQB_CMD_DOWN);
        EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_FORWARD);
        EXPECT_EQ(shuttle.GetSpeed(), 2.0);
        // The forward button hasn't been released yet, so this press has to take over from a
        // running shuttle: the speed goes from 2.0 to -2.0.
        command(kRewind, ZQB_CMD_DOWN); // ends the forward run first
        EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_REWIND);
        EXPECT_EQ(shuttle.GetSpeed(), -2.0);
        command(kRewind, ZQB_CMD_UP);
        EXPECT_FALSE(shuttle.IsActive());

        ZJ_Fader& slider = d.PositionSlider();
        d.SendMessage(ZJF_MSG_DRAG_START, kPositionSlider, 0);
        EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_SLIDER);
        // The slider's maximum is the movie's end, which is one past the last valid position, so
        // the transport must hold the value at end minus one.
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, kPositionSlider, slider.GetRangeMax());
        const int32_t last = GetProjektEnd(movie, true) - 1;
        EXPECT_EQ(d.Transport().SliderPosition(), last) << "never beyond the movie's end";
        // The broadcast of the transport's position asks the lent windows.
        const std::vector<CWnd*> lent = GetPlayPositionWindows();
        EXPECT_EQ(lent.size(), 2u);
        // EXPECT_EQ doesn't stop the script, and lent[1] below needs two entries. The ASSERT
        // macros can't be used here, since they return without a value and this lambda returns an
        // int.
        if (lent.size() != 2u)
            return IDABORT;
        EXPECT_EQ(lent[0], &slider);
        EXPECT_EQ(lent[1]->GetDlgCtrlID(), kTimeDisplay);
        // The lent windows take the position over in this update, so slider value and time display
        // are checked after it.
        for (CWnd* window : lent)
            EXPECT_TRUE(UpdateWindowCommandStates(window, true, true, true));
        EXPECT_EQ(slider.GetValue(), last);
        EXPECT_EQ(DlgItemText(d.GetSafeHwnd(), kTimeDisplay), "00:00:01:24");
        d.SendMessage(ZJF_MSG_DRAG_END, kPositionSlider, 0);
        EXPECT_FALSE(shuttle.IsActive());
        return IDCANCEL;
    });
    EXPECT_TRUE(GetPlayPositionWindows().empty()) << "the dialog takes its windows back";
}

TEST_F(MasterCleaningDialogTest, EnterAndEscapeInAPageEndTheWholeDialog)
{
    for (const int button : {IDOK, IDCANCEL}) {
        // Clears what the previous round left. After the OK round the effect is active, and Cancel
        // would rightly bring that back, which would make its check fail.
        SFXSetPassive(Master(), RFX_BRIGHTNESS);
        Run(0, [&](ScriptedMaster& d) {
            d.BrightnessPage()->Fader(kBrightnessFader)->SetPos(button == IDOK ? 70 : 30, FALSE, TRUE);
            EXPECT_TRUE(SFXIsActive(master, RFX_BRIGHTNESS));
            // The command goes to the page and not to the dialog, so the page has to hand it on.
            // The script returns 0 to keep Run from ending the dialog itself.
            d.BrightnessPage()->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            EXPECT_NE(d.BrightnessPage()->GetSafeHwnd(), nullptr) << "the page stays until the dialog ends";
            return 0;
        });
        EXPECT_EQ(SFXIsActive(Master(), RFX_BRIGHTNESS), button == IDOK) << button;
    }
}

TEST_F(MasterCleaningDialogTest, NothingOpensWithoutMovieOrMasterObject)
{
    CMasterCleaningDlg dialog;
    EXPECT_FALSE(dialog.InitObjects(nullptr, master));
    EXPECT_FALSE(dialog.InitObjects(movie, nullptr));
}

} // namespace

namespace {

// The master object's effects act on the whole movie: after the dialog
// raised its brightness, every frame of the movie is brighter, and so is
// the dialog's own preview of it (not the program's monitor alone).
TEST_F(MasterCleaningDialogTest, TheMastersEffectsChangeTheFramesOfTheMovieAndThePreview)
{
    // Rendering real frames with effects needs these services. This test alone installs them, and
    // removes them at its end in reverse order.
    InstallEditingServices();
    InstallVideoEffectServices();
    movie->pi_Res[0] = 384;
    movie->pi_Res[1] = 288;
    PilPicture grey(64, 48, "im.paste((100, 100, 100), (0, 0, 64, 48))\n");
    // The grey picture lies on the second track from 0 to 96000, so it covers both positions that
    // are measured later, 1000 and 40000.
    grey.Place(builder->Add(1, 0, 96000, MF_PICTURE));
    // The red of the movie's frame in its middle at a position.
    const auto middle = [&](int32_t position) {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{96, 72}, -1.0, 0);
        // The movie changes between calls, so a mix result kept from an earlier request mustn't
        // answer this one.
        ClearMixResultCache();
        IZQVideoFrame* frame = GetVideoFrameFromVIP(movie, position, &request, 0, nullptr);
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return -1;
        const BITMAPINFOHEADER* h = frame->GetFormat();
        // Rows of a 24-bit bitmap are padded to a multiple of four bytes. At a width of 96 that is
        // 288 bytes, with no padding needed.
        const int stride = (h->biWidth * 3 + 3) & ~3;
        // Pixels are stored blue, green, red, hence the offset of 2. The height may be negative
        // for a top-down picture, so its absolute value is used. At 96 x 72 this reads byte 36 *
        // 288 + 48 * 3 + 2 = 10514.
        const int red = frame->GetBits()[std::abs(h->biHeight) / 2 * stride + h->biWidth / 2 * 3 + 2];
        frame->Release();
        return red;
    };
    // The middle pixel of the dialog's preview on the composed screen.
    const auto previewMiddle = [](ScriptedMaster& d) {
        // The preview is drawn anew first; the colour is then read from the composed screen, so it
        // is what the user would see and not the engine's frame.
        d.ShowPreviewFrame();
        CRect r;
        d.Monitor().GetWindowRect(&r);
        return ComposeScreen().ColorAt(r.CenterPoint().x, r.CenterPoint().y);
    };
    // Measured before the dialog changes anything; the later frames must be brighter than this by
    // more than 20.
    const int plain = middle(1000);
    EXPECT_NEAR(plain, 100, 3);
    Run(0, [&](ScriptedMaster& d) {
        const COLORREF shown = previewMiddle(d);
        EXPECT_NEAR(GetRValue(shown), 100, 3) << std::hex << shown;
        EXPECT_NEAR(GetBValue(shown), 100, 3);
        d.BrightnessPage()->Fader(kBrightnessFader)->SetPos(80, FALSE, TRUE);
        const COLORREF brighter = previewMiddle(d);
        EXPECT_GT(GetRValue(brighter), GetRValue(shown) + 20) << std::hex << brighter;
        Screenshot(d.GetSafeHwnd(), "master_effects_preview");
        return IDOK;
    });
    ASSERT_TRUE(SFXIsActive(Master(), RFX_BRIGHTNESS));
    EXPECT_GT(middle(1000), plain + 20);
    EXPECT_GT(middle(40000), plain + 20) << "at every position";
    RemoveVideoEffectServices();
    RemoveEditingServices();
}

} // namespace
