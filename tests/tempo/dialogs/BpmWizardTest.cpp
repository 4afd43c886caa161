// The tempo and bar wizard run through its entry on the manual clock over an
// arrangement built in code, its object playing stereo clicks that sox
// makes: the length limits, the page flow with its Next and Apply rules,
// starting on the manipulations from beat markers, Escape and the close
// box, the stretch reset while open, and Apply splitting the object.
#include "tempo/dialogs/BpmWizardEntry.h"

#include "tempo/BeatMarkers.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/DlgBPMWizzard.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "ShippedBitmaps.h"
#include "SoxClicks.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/DialogScripts.h"

#include "audio/Playback.h"
#include "audiofx/TempoSettings.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "gui/core/DIB.h"
#include "gui/core/ProgramFont.h"
#include "tempo/PhaseTracks.h"
#include "transport/controls/SkinPictures.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"
#include "platform/user/ColorDialog.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "views/ViewsInstall.h"

#include "audio/RequesterServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TransportServices.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

class BpmWizard : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        UseManualUserClock(1000);
        ResetAll(GetTempoStretchContext());
        built = std::make_unique<ArrangementBuilder>(2);
    }
    void TearDown() override
    {
        SetPlayingFlag(false);
        if (placed.first)
            placed.first->ple_SI = placed.second;
        if (wave)
            FreeDspMarkerList(&wave->project.pi_DspMarkerList, &wave->project.pi_DspMarkerCount);
        built.reset();
        wave.reset();
        UseRealUserClock();
        ModelFixture::TearDown();
    }
    PlayListEntry* Place(int seconds)
    {
        wave = std::make_unique<WaveProject>(SoxClicks(dir, seconds, 2), 2);
        ProjektInfo& w = wave->project;
        w.pi_Periods = kRate;
        w.pi_MediaFlags = MF_WAVEFILE;
        NewList(&w.pi_CursorList, &w.pi_CursorCount);
        NewList(&w.pi_DspMarkerList, &w.pi_DspMarkerCount);
        PlayListEntry* o = built->Add(1, 0, w.pi_Size, MF_WAVEFILE);
        o->ple_PI = &w;
        placed = {o, o->ple_SI};
        o->ple_SI = wave->sample;
        wave->sample->si_MediaFlags |= MF_WAVEFILE;
        o->ple_Flags |= PLE_SELECTED;
        std::snprintf(o->ple_Name, sizeof o->ple_Name, "Clicks");
        built->vip->pi_BPM = 120;
        built->vip->pi_Periods = kRate;
        built->vip->pi_Size = w.pi_Size;
        return o;
    }
    float Run(std::function<void(CDlgBPMWizzard&)> script, bool startWithBeats = false, int options = 0)
    {
        RunWhenModal([script] {
            auto* wizard = static_cast<CDlgBPMWizzard*>(GetBpmDialogStateRecord().wizard);
            ASSERT_NE(wizard, nullptr);
            Pump();
            script(*wizard);
        });
        return OpenBPMWizzard(GetTempoStretchContext(), &wave->project, built->vip, startWithBeats, options);
    }
    static bool Enabled(CDlgBPMWizzard& w, int id) { return w.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CDlgBPMWizzard& w, int id) { return w.GetDlgItem(id)->IsWindowVisible(); }
    static std::string LongText(CDlgBPMWizzard& w, int id)
    {
        char text[1024] = {};
        w.GetDlgItem(id)->GetWindowText(text, sizeof text);
        return text;
    }
    static std::string Text(CDlgBPMWizzard& w, int id)
    {
        char text[64] = {};
        w.GetDlgItem(id)->GetWindowText(text, sizeof text);
        return text;
    }
    static void Click(CDlgBPMWizzard& w, int id)
    {
        w.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(w.GetDlgItem(id)->GetSafeHwnd()));
        Pump();
    }

    TempDir dir;
    std::unique_ptr<ArrangementBuilder> built;
    std::unique_ptr<WaveProject> wave;
    std::pair<PlayListEntry*, SampleInfo*> placed{};
};

TEST_F(BpmWizard, MaterialOutsideFifteenSecondsToTenMinutesIsRefused)
{
    static int counted = 0;
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t, int32_t) {
        counted += std::string(key) == "BPMWizard" && std::string(section) == "MODULES";
    };
    Place(14);
    EXPECT_EQ(OpenBPMWizzard(GetTempoStretchContext(), &wave->project, built->vip, false, 0), 0);
    EXPECT_TRUE(ShowedBoxContaining("15 secondi a 10 minuti"));
    EXPECT_EQ(GetBpmDialogStateRecord().wizard, nullptr);
    EXPECT_EQ(counted, 1) << "a refused opening counts as a use";
    GetUsageCounterServices().CountUse = nullptr;
    // Without limits the wizard opens even for it.
    bool opened = false;
    Run(
        [&](CDlgBPMWizzard& w) {
            opened = true;
            EXPECT_EQ(w.m_nIDHelp, kWizardNoLimitsHelpId);
            Click(w, 3185);
        },
        false, kWizardNoLimits);
    EXPECT_TRUE(opened);
    int lengthMessages = 0;
    for (const std::string& text : BoxTexts())
        lengthMessages += text.find("15 secondi") != std::string::npos;
    EXPECT_EQ(lengthMessages, 1);
}

// Ten minutes of silence at 8 kHz keep the material small: 600 seconds
// open the wizard, 601 are refused.
TEST_F(BpmWizard, TenMinutesAreTheLongestMaterial)
{
    constexpr int32_t kLowRate = 8000;
    for (const auto& [seconds, opens] : {std::pair{600, true}, std::pair{601, false}}) {
        WaveProject silence(std::vector<int16_t>(static_cast<size_t>(seconds) * kLowRate, 0));
        silence.project.pi_Periods = kLowRate;
        silence.project.pi_MediaFlags = MF_WAVEFILE;
        silence.sample->si_Rate = kLowRate;
        NewList(&silence.project.pi_CursorList, &silence.project.pi_CursorCount);
        bool opened = false;
        // A script only where the wizard should open: an unused one would wait for the next modal loop.
        if (opens)
            RunWhenModal([&] {
                opened = GetBpmDialogStateRecord().wizard != nullptr;
                static_cast<CDlgBPMWizzard*>(GetBpmDialogStateRecord().wizard)->SendMessage(WM_CLOSE);
            });
        OpenBPMWizzard(GetTempoStretchContext(), &silence.project, nullptr, false, 0);
        EXPECT_EQ(opened, opens) << seconds;
        FreeCursorList(&silence.project.pi_CursorList, &silence.project.pi_CursorCount);
    }
}

TEST_F(BpmWizard, PagesFollowTheAnalysisAndApplyWaitsForAnActionAndTheLock)
{
    InstallViewServices();
    Place(20);
    Run([this](CDlgBPMWizzard& w) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        // The first page started the analysis with the playback.
        EXPECT_TRUE(s.analysisDone);
        EXPECT_EQ(s.lockText.rfind("Unlocked, Tapped", 0), 0u) << "the analysis' status line: " << s.lockText;
        EXPECT_NEAR(s.result.tempo, 120, 0.5);
        EXPECT_EQ(w.Phase(), 0);
        EXPECT_EQ(Text(w, 2225), "Fase 1 - Analisi automatica");
        // Each phase's help: two entries.
        const std::string help = LongText(w, 2226);
        EXPECT_EQ(help.rfind("Il programma analizza il materiale", 0), 0u) << help;
        EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 2);
        EXPECT_EQ(w.m_nIDHelp, 0u);
        EXPECT_TRUE(Enabled(w, 3186));
        EXPECT_FALSE(Enabled(w, 3187));
        EXPECT_NE(Text(w, 1042).find("BPM"), std::string::npos);
        // The tempo display stands on red until the tempo is locked, then on green.
        auto tempoBackground = [&w] {
            w.GetDlgItem(1042)->Invalidate();
            Pump();
            RECT r{};
            w.GetDlgItem(1042)->GetWindowRect(&r);
            return PixelAt(r.right - 3, (r.top + r.bottom) / 2);
        };
        EXPECT_EQ(tempoBackground(), RGB(255, 0, 0));
        SetLockText("Tempo locked");
        EXPECT_EQ(tempoBackground(), RGB(0, 255, 0));
        SetLockText("Unlocked");
        // Escape is not a way out.
        w.SendMessage(WM_COMMAND, IDCANCEL);
        EXPECT_TRUE(w.IsWindowVisible());
        Click(w, 3186);
        EXPECT_EQ(w.Phase(), 1);
        EXPECT_EQ(LongText(w, 2226).rfind("Ascolta il click", 0), 0u) << LongText(w, 2226);
        // "T" taps in phase 1: the first tap starts at "S" and starts the playback;
        // Escape stops the playback without closing.
        GetBpmDialogStateRecord().taps.clear();
        w.PostMessage(WM_CHAR, 'T', 0);
        Pump();
        ASSERT_EQ(GetBpmDialogStateRecord().taps.size(), 1u);
        EXPECT_EQ(GetBpmDialogStateRecord().taps[0], wave->project.RangeInfo.ri_Left);
        EXPECT_NE(GetBpmDialogStateRecord().playbackTimer, 0u);
        w.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
        EXPECT_EQ(GetBpmDialogStateRecord().playbackTimer, 0u);
        EXPECT_TRUE(w.IsWindowVisible());
        Click(w, 3186);
        EXPECT_EQ(w.Phase(), 3);
        Click(w, 3186);
        EXPECT_EQ(w.Phase(), 4);
        EXPECT_EQ(Text(w, 3186), "Applica");
        EXPECT_FALSE(IsPlaying(nullptr, 0));
        // "Only apply file information." is chosen, but the tempo is not locked.
        EXPECT_TRUE(Visible(w, 1024));
        EXPECT_FALSE(Enabled(w, 3186));
        SetLockText("Tempo locked");
        Click(w, 1024);
        EXPECT_TRUE(TestBpmWizardFlag(0x10));
        EXPECT_FALSE(TestBpmWizardFlag(0x40));
        EXPECT_TRUE(Enabled(w, 3186));
        Screenshot(w.GetSafeHwnd(), "tempo-wizard-actions");
        Click(w, 3187);
        EXPECT_EQ(w.Phase(), 3);
        // The close box leaves.
        w.SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(GetBpmDialogStateRecord().wizard, nullptr);
    RemoveViewServices();
}

// The help above the page: as the template has it in phases 1 and 3, 30
// pixels taller in phases 0 and 4, in phase 0 also 200 narrower; in no
// phase does it lie over a control that shows (the skip buttons of phase
// 0, the action radios of phase 4, the page).
TEST_F(BpmWizard, TheHelpTakesEachPhasesPlaceClearOfTheControlsShown)
{
    Place(20);
    Run([](CDlgBPMWizzard& w) {
        SetLockText("Tempo locked"); // the skip buttons show in phase 0
        w.RefreshWizard();
        auto helpRect = [&w] {
            RECT r{};
            w.GetDlgItem(2226)->GetWindowRect(&r);
            return r;
        };
        std::vector<std::pair<int, RECT>> seen;
        for (int step = 0; step < 4; ++step) {
            seen.emplace_back(w.Phase(), helpRect());
            struct Overlap {
                HWND help;
                RECT r;
                std::vector<int> ids;
            } overlap{w.GetDlgItem(2226)->GetSafeHwnd(), helpRect(), {}};
            EnumChildWindows(
                w.GetSafeHwnd(),
                [](HWND child, LPARAM data) -> BOOL {
                    auto& o = *reinterpret_cast<Overlap*>(data);
                    RECT c{}, common{};
                    GetWindowRect(child, &c);
                    if (child != o.help && IsWindowVisible(child) && IntersectRect(&common, &c, &o.r))
                        o.ids.push_back(GetDlgCtrlID(child));
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&overlap));
            for (int id : overlap.ids)
                ADD_FAILURE() << "phase " << w.Phase() << ": the help covers " << id;
            if (w.Phase() == 0) {
                EXPECT_TRUE(Visible(w, 1022) && Visible(w, 3188));
                Screenshot(w.GetSafeHwnd(), "tempo-wizard-analysis");
            }
            if (w.Phase() == 4) {
                EXPECT_TRUE(Visible(w, 1023) && Visible(w, 1024) && Visible(w, 1025));
            }
            Click(w, 3186);
        }
        ASSERT_EQ(seen.size(), 4u);
        const RECT base = seen[1].second; // phase 1: the template's rectangle
        const struct {
            int phase;
            int wider, taller;
        } expected[] = {{0, -200, 30}, {1, 0, 0}, {3, 0, 0}, {4, 0, 30}};
        for (size_t i = 0; i < 4; ++i) {
            const auto& [phase, r] = seen[i];
            EXPECT_EQ(phase, expected[i].phase);
            EXPECT_EQ(r.left, base.left) << phase;
            EXPECT_EQ(r.top, base.top) << phase;
            EXPECT_EQ(r.right - base.right, expected[i].wider) << phase;
            EXPECT_EQ(r.bottom - base.bottom, expected[i].taller) << phase;
        }
        w.SendMessage(WM_CLOSE);
    });
}

TEST_F(BpmWizard, BeatMarkersStartOnTheManipulationsAndBackGoesToTheFirstPage)
{
    PlayListEntry* object = Place(20);
    for (int32_t b = 0; b < 40; ++b)
        AddProjectBeatMarker(&wave->project, b * kRate / 2, b % 4 == 0 ? 3 : 2);
    wave->project.pi_BPM = 120;
    const float tempo = Run(
        [](CDlgBPMWizzard& w) {
            EXPECT_EQ(w.Phase(), 4);
            EXPECT_TRUE(TestBpmWizardFlag(0x10)); // "Split object"
            EXPECT_TRUE(Enabled(w, 3186));
            Click(w, 3187);
            EXPECT_EQ(w.Phase(), 0);
            Click(w, 3186);
            Click(w, 3186);
            Click(w, 3186);
            ASSERT_EQ(w.Phase(), 4);
            Click(w, 1024);
            // The first colour, pure blue from the standard colour dialog, colours the last piece.
            RunWhenModal([] {
                HWND chooser = FindWindow("TevColorChooser", nullptr);
                ASSERT_TRUE(chooser);
                POINT at{kColorGridLeft + 5 * kColorSwatchSize + kColorSwatchSize / 2,
                         kColorGridTop + 3 * kColorSwatchSize + kColorSwatchSize / 2};
                ClientToScreen(chooser, &at);
                InjectMouseButton(MouseButton::Left, true, at.x, at.y);
                InjectMouseButton(MouseButton::Left, false, at.x, at.y);
                Pump();
                SendMessage(chooser, WM_COMMAND, IDOK, 0);
            });
            CWnd* page = w.FindVisiblePage()->page.get();
            page->SendMessage(WM_COMMAND, MAKEWPARAM(2271, BN_CLICKED),
                              reinterpret_cast<LPARAM>(page->GetDlgItem(2271)->GetSafeHwnd()));
            EXPECT_EQ(GetBpmDialogStateRecord().firstChosenColour, RGB(0, 0, 255));
            EXPECT_EQ(GetBpmDialogStateRecord().waveColour, RGB(0, 0, 255));
            SetLockText("Tempo locked");
            Click(w, 3186); // Apply
        },
        true);
    EXPECT_NEAR(tempo, 120, 0.5);
    // Split at the bars: pieces named after the object.
    int pieces = 0;
    for (auto* t = FirstEntry<SampleInfo>(&built->vip->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            pieces += std::string(o->ple_Name).rfind("Clicks", 0) == 0;
    EXPECT_GE(pieces, 8);
    PlayListEntry* last = nullptr;
    for (auto* t = FirstEntry<SampleInfo>(&built->vip->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            last = o;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ple_FGColor, RGB(0, 0, 255));
    EXPECT_STREQ(object->ple_Name, "Clicks");
}

// The tips part below the buttons: hiding shrinks the window to the top of
// the tips area and is remembered in the wizard's option word, ">>" brings
// it back; the next wizard opens as it was left.
TEST_F(BpmWizard, TipsHideAndShowAndAreRemembered)
{
    uint32_t word = 0;
    static uint32_t* saved = nullptr;
    saved = &word;
    GetSettingsServices().GetWord = [](SettingWord w) { return w == SettingWord::BpmWizardOptionWord ? *saved : 0u; };
    GetSettingsServices().SetWord = [](SettingWord w, uint32_t v) {
        if (w == SettingWord::BpmWizardOptionWord)
            *saved = v;
    };
    Place(20);
    int full = 0;
    Run([&](CDlgBPMWizzard& w) {
        RECT r{};
        w.GetWindowRect(&r);
        full = r.bottom - r.top;
        EXPECT_FALSE(Text(w, 1067).empty());
        Click(w, 1069);
        w.GetWindowRect(&r);
        EXPECT_LT(r.bottom - r.top, full);
        EXPECT_EQ(Text(w, 1093), ">>");
        EXPECT_EQ(*saved & 0x1, 0x1u);
        Click(w, 1093);
        w.GetWindowRect(&r);
        EXPECT_EQ(r.bottom - r.top, full);
        EXPECT_EQ(*saved & 0x1, 0u);
        Click(w, 1093);
        w.SendMessage(WM_CLOSE);
    });
    Run([&](CDlgBPMWizzard& w) {
        EXPECT_TRUE(w.TipsHidden());
        RECT r{};
        w.GetWindowRect(&r);
        EXPECT_LT(r.bottom - r.top, full);
        w.SendMessage(WM_CLOSE);
    });
    GetSettingsServices().GetWord = nullptr;
    GetSettingsServices().SetWord = nullptr;
}

// The wizard's keys work with the focus inside a page: "T" taps from the
// tempo page's buttons; the bar-start edit takes digits typed into it (and
// nothing else).
TEST_F(BpmWizard, KeysReachTheWizardFromThePagesAndTheBarStartIsTyped)
{
    Place(20);
    Run([&](CDlgBPMWizzard& w) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        Click(w, 3186);
        ASSERT_EQ(w.Phase(), 1);
        // Playing on the tempo page draws beats, on the bar page bars.
        Click(w, 3963);
        Click(w, 3962);
        EXPECT_FALSE(s.barsShown);
        CWnd* page = w.FindVisiblePage()->page.get();
        page->GetDlgItem(1051)->SetFocus();
        s.taps.clear();
        InjectChar('T');
        Pump();
        EXPECT_EQ(s.taps.size(), 1u) << "tapped";
        Click(w, 3186);
        ASSERT_EQ(w.Phase(), 3);
        Click(w, 3963);
        Click(w, 3962);
        EXPECT_TRUE(s.barsShown);
        page = w.FindVisiblePage()->page.get();
        auto* edit = static_cast<CEdit*>(page->GetDlgItem(2227));
        edit->SetFocus();
        edit->SetSel(0, -1);
        InjectChar('2');
        InjectChar('x');
        Pump();
        char text[16] = {};
        edit->GetWindowText(text, sizeof text);
        EXPECT_STREQ(text, "2");
        EXPECT_EQ(GetBarStartBeat(), 2);
        // Only letters, digits and blanks are the wizard's.
        for (const auto& [c, taken] :
             {std::pair{'a', true}, {' ', true}, {'7', true}, {'.', false}, {'-', false}, {char(0xE8), false}})
            EXPECT_EQ(w.HandleKey(MSG{nullptr, WM_CHAR, static_cast<unsigned char>(c), 0, 0, {}}), taken) << c;
        Click(w, 3185);
    });
}

// Control and Space while playing: the analysis starts at the play
// position (the wave's range with it) and the playback stops for good.
TEST_F(BpmWizard, ControlSpaceStartsTheAnalysisAtThePlayPositionAndStops)
{
    Place(20);
    Run([&](CDlgBPMWizzard& w) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        ASSERT_TRUE(s.playbackTimer != 0 && IsPlaying(nullptr, 0)) << "the first page plays";
        const int32_t at = wave->project.RangeInfo.ri_Left + 2 * kRate;
        s.playPosition = at;
        InjectKey(VK_CONTROL, true);
        Pump();
        w.SendMessage(kWizardRequest, 0, kRequestSpace);
        InjectKey(VK_CONTROL, false);
        Pump();
        EXPECT_FALSE(IsPlaying(nullptr, 0));
        EXPECT_EQ(s.playbackTimer, 0u);
        EXPECT_EQ(s.result.analysisStart, at);
        EXPECT_EQ(wave->project.RangeInfo.ri_Left, at);
        // Space alone starts it again from there.
        w.SendMessage(kWizardRequest, 0, kRequestSpace);
        EXPECT_TRUE(IsPlaying(nullptr, 0));
        EXPECT_EQ(s.result.analysisStart, at);
        Click(w, 3185);
    });
}

// Without an arrangement the wizard works on the wave alone: its whole
// length is the range analysed, and Apply changes no arrangement.
TEST_F(BpmWizard, WithoutAnArrangementTheWholeWaveIsAnalysed)
{
    Place(20);
    RunWhenModal([this] {
        auto* w = static_cast<CDlgBPMWizzard*>(GetBpmDialogStateRecord().wizard);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(TestBpmWizardFlag(0x8));
        EXPECT_EQ(GetBpmDialogStateRecord().result.analysisStart, 0);
        EXPECT_EQ(GetBpmDialogStateRecord().result.analysisEnd, wave->project.pi_Size);
        Click(*w, 3185);
    });
    EXPECT_EQ(OpenBPMWizzard(GetTempoStretchContext(), &wave->project, nullptr, false, 0), 0);
}

// The playback leaves the range analysed where it is: the position
// displays hear of the play position, the wave's start marker stays, and
// playing again starts at the analysis start.
TEST_F(BpmWizard, PlayingMovesNeitherTheRangeNorItsStartMarker)
{
    InstallViewServices();
    SetPlaybackTimeSource([] { return static_cast<DWORD>(GetUserClockTime()); });
    static int32_t shown = -1;
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo*, int32_t position, bool) { shown = position; };
    Place(20);
    Run([&](CDlgBPMWizzard& w) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        Click(w, 3963);
        Click(w, 3962);
        StampPlayClock(kRate);
        const int32_t start = s.result.analysisStart;
        AdvanceClock(2000, 15);
        EXPECT_GT(s.playPosition, start + kRate);
        EXPECT_EQ(shown, s.playPosition);
        EXPECT_EQ(wave->project.RangeInfo.ri_Left, start);
        EXPECT_EQ(FindCursorEntryByName(&wave->project, "S")->mle_StartSample, start);
        Click(w, 3963);
        Click(w, 3962);
        EXPECT_EQ(s.result.analysisStart, start);
        Click(w, 3185);
    });
    GetTransportServices().BroadcastPlayPosition = nullptr;
    SetPlaybackTimeSource(nullptr);
    RemoveViewServices();
}

// The tips are drawn on white, text and frame; the status display writes in
// the program's face at 12 pixels, antialiased.
TEST_F(BpmWizard, TheTipsShowOnWhiteAndTheStatusHasItsOwnFont)
{
    Place(20);
    Run([&](CDlgBPMWizzard& w) {
        for (int id : {1068, 1067}) {
            RECT r{};
            w.GetDlgItem(id)->GetWindowRect(&r);
            EXPECT_EQ(PixelAt(r.left + 1, r.top + 1), RGB(255, 255, 255)) << id;
        }
        auto* status = dynamic_cast<YJ_Status*>(w.GetDlgItem(403));
        ASSERT_TRUE(status && status->font);
        LOGFONT font{};
        ASSERT_NE(status->font->GetLogFont(&font), 0);
        EXPECT_EQ(font.lfHeight, -12);
        EXPECT_EQ(font.lfQuality, ANTIALIASED_QUALITY);
        EXPECT_STREQ(font.lfFaceName, GetDefaultFontName(0));
        Click(w, 3185);
    });
}

TEST_F(BpmWizard, AStretchedObjectPlaysUnstretchedWhileOpen)
{
    PlayListEntry* object = Place(20);
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(object, 1.25, 0, 0x20D, built->vip)); // by resampling
    const double before = GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip);
    ASSERT_NE(before, 1.0);
    double inside = 0;
    Run([&](CDlgBPMWizzard& w) {
        inside = GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip);
        Click(w, 3185);
    });
    EXPECT_DOUBLE_EQ(inside, 1.0);
    EXPECT_DOUBLE_EQ(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip), before);
}

// The arrangement's start marker inside the object: "Sì" starts the analysis
// there, "No" at the object's start, "Annulla" opens nothing; a wizard that
// was cancelled or did not open leaves the arrangement unchanged.
TEST_F(BpmWizard, TheStartMarkerQuestionDecidesWhereTheAnalysisStarts)
{
    Place(30); // 25 seconds are left after the marker
    MarkerPlacement at;
    at.mp_Position = at.mp_Position2 = 5 * kRate;
    at.mp_Name = "S";
    ASSERT_NE(NewCursorEntry(built->vip, MARKER_START, &at, nullptr), nullptr);
    static int answer = 0;
    GetRequesterServices().AskThreeButtons = [](const char*, UINT, UINT, UINT) { return answer; };
    const struct {
        int answer;
        bool opens;
        int32_t start;
    } cases[] = {{1, true, 5 * kRate}, {2, true, 0}, {3, false, 0}}; // the buttons in the order asked
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        const int32_t changes = built->vip->pi_ChangeCount;
        bool opened = false;
        int32_t start = -1;
        if (c.opens) {
            Run([&](CDlgBPMWizzard& w) {
                opened = true;
                start = GetBpmDialogStateRecord().result.analysisStart;
                Click(w, 3185);
            });
        } else {
            EXPECT_EQ(OpenBPMWizzard(GetTempoStretchContext(), &wave->project, built->vip, false, 0), 0);
        }
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(start, c.start);
        }
        EXPECT_EQ(built->vip->pi_ChangeCount, changes) << "cancelled or not opened: nothing to undo";
    }
    GetRequesterServices().AskThreeButtons = nullptr;
}

// The click fader is the skin's thumb over a groove: it starts at a click
// volume of 1.0 with the click off, shows the default look at its default
// value, and each move sets the click volume.
TEST_F(BpmWizard, TheClickFaderShowsTheSkinsThumbAndSetsTheClickVolume)
{
    Place(20);
    GetMainFrameServices().LoadFrameBitmap = &LoadShippedBitmap;
    Run([&](CDlgBPMWizzard& w) {
        auto* fader = dynamic_cast<ZJ_Fader*>(w.GetDlgItem(707));
        ASSERT_NE(fader, nullptr);
        const ClickSettings& click = GetTempoStretchContext().phases.click;
        EXPECT_EQ(fader->GetValue(), 100);
        EXPECT_FLOAT_EQ(click.gain, 1.0f);
        EXPECT_EQ(click.clickOff, 1);
        auto thumbCentre = [&] {
            const RECT& t = fader->GetThumbRect();
            POINT at{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
            fader->ClientToScreen(&at);
            return at;
        };
        auto shown = [&](POINT at) {
            fader->Invalidate();
            Pump();
            return PixelAt(at.x, at.y);
        };
        const POINT atStart = thumbCentre();
        const COLORREF resting = shown(atStart);
        fader->SetThumbPos(0, TRUE, FALSE);
        EXPECT_NE(shown(atStart), resting) << "the thumb left its place";
        EXPECT_EQ(shown(thumbCentre()), resting) << "and shows the same look at the start";
        EXPECT_LT(thumbCentre().x, atStart.x);
        EXPECT_FLOAT_EQ(click.gain, ClickGainOf(0));
        fader->SetThumbPos(50, TRUE, FALSE);
        EXPECT_NE(shown(thumbCentre()), resting) << "the default value has a look of its own";
        for (int dx : {-6, 6})
            EXPECT_NE(shown(POINT{thumbCentre().x + dx, thumbCentre().y}), RGB(255, 0, 255))
                << "the key colour around the thumb is left out";
        // The play and stop buttons draw their icons.
        for (int id : {3962, 3963})
            EXPECT_NE(static_cast<COwnerDrawnButton*>(w.GetDlgItem(id))->m_icon, nullptr) << id;
        w.SendMessage(WM_COMMAND, MAKEWPARAM(3185, BN_CLICKED), 0);
    });
    GetMainFrameServices().LoadFrameBitmap = nullptr;
}

} // namespace
