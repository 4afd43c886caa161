// The tempo finder run modally on the manual clock over an arrangement built
// in code, its object playing a stereo click track that sox makes: the
// analysis runs as it opens, typed and fader tempi are clamped, OK gives
// the arrangement the tempo with the object on the bar grid, and material
// that cannot be analysed is refused with its message.
#include "tempo/dialogs/FindBPMNew.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/TempoPitchCall.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoBeatCollection.h"
#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/TempoRangeView.h"

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "FinderFixture.h"
#include "SoxClicks.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/DialogScripts.h"
#include "ShippedBitmaps.h"

#include "audio/CaptureServices.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "views/ViewsInstall.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"
#include "TempoTestTimes.h"
#include "VirtualAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

class TempoFinder : public FinderFixture {
protected:
    void SetUp() override
    {
        FinderFixture::SetUp();
        ResetAll(GetTempoStretchContext());
        built = std::make_unique<ArrangementBuilder>(2);
    }
    // The object on track 1 from `start`, playing all of the wave's frames.
    PlayListEntry* Place(WaveProject& wave, int32_t start)
    {
        PlayListEntry* o = PlaceWave(wave, 1, start, kRate);
        arrangement().vip->pi_RasterType = 1;
        return o;
    }
    void Run(std::function<void(CFindBPMNew&)> script)
    {
        RunWhenModal([script] {
            auto* finder = static_cast<CFindBPMNew*>(GetBpmDialogStateRecord().finder);
            ASSERT_NE(finder, nullptr);
            Pump();
            script(*finder);
        });
        RunBpmFinderDialog(GetTempoStretchContext(), arrangement().vip);
    }
    static std::string EditText(CFindBPMNew& finder)
    {
        char text[32] = {};
        finder.GetDlgItem(187)->GetWindowText(text, sizeof text);
        return text;
    }
    static void Type(CFindBPMNew& finder, const char* text)
    {
        finder.GetDlgItem(187)->SetWindowText(text);
        finder.SendMessage(WM_COMMAND, MAKEWPARAM(187, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(finder.GetDlgItem(187)->GetSafeHwnd()));
    }
    static JX_Fader& Fader(CFindBPMNew& finder, int id) { return *static_cast<JX_Fader*>(finder.GetDlgItem(id)); }
    static void MoveFader(CFindBPMNew& finder, int position) { Fader(finder, 706).SetValue(position, TRUE); }

    ArrangementBuilder& arrangement() { return *built; }
};

TEST_F(TempoFinder, TypedAndFaderTempiAreClampedAndOkAlignsTheObjectToTheBar)
{
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    PlayListEntry* object = Place(wave, 100);
    Run([&](CFindBPMNew& finder) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        // The analysis ran as the dialog showed and found the clicks' tempo.
        EXPECT_TRUE(s.analysisDone);
        EXPECT_NEAR(s.result.tempo, 120, 0.5);
        EXPECT_NE(s.playbackTimer, 0u);
        const std::pair<const char*, const char*> typed[] = {
            {"19.9", "20.0"}, {"300.1", "300.0"}, {"", "20.0"}, {"131.5", "131.5"}};
        for (const auto& [text, shown] : typed) {
            Type(finder, text);
            EXPECT_EQ(EditText(finder), shown) << text;
            EXPECT_DOUBLE_EQ(finder.Tempo(), std::atof(shown)) << text;
        }
        // The click button switches the metronome click on and off.
        finder.CheckDlgButton(1043, BST_CHECKED);
        finder.SendMessage(WM_COMMAND, MAKEWPARAM(1043, BN_CLICKED), 0);
        EXPECT_EQ(GetTempoStretchContext().phases.click.clickOff, 0);
        finder.CheckDlgButton(1043, BST_UNCHECKED);
        finder.SendMessage(WM_COMMAND, MAKEWPARAM(1043, BN_CLICKED), 0);
        EXPECT_EQ(GetTempoStretchContext().phases.click.clickOff, 1);
        MoveFader(finder, 0);
        EXPECT_DOUBLE_EQ(finder.Tempo(), 20.0);
        MoveFader(finder, kTempoFaderRange);
        EXPECT_DOUBLE_EQ(finder.Tempo(), 300.0);
        EXPECT_EQ(Fader(finder, 706).GetValue(), kTempoFaderRange);
        // Zoom in halves the seven seconds shown, zoom out doubles them back.
        const TrackViewRect& v = wave.sample->si_Views[0];
        EXPECT_EQ(v.tv_LastPos - v.tv_FirstPos, 7 * kRate);
        finder.SendMessage(WM_COMMAND, 701);
        EXPECT_EQ(v.tv_LastPos - v.tv_FirstPos, 7 * kRate / 2);
        finder.SendMessage(WM_COMMAND, 702);
        EXPECT_EQ(v.tv_LastPos - v.tv_FirstPos, 7 * kRate / 2 * 2);
        EXPECT_GE(v.tv_FirstPos, 0);
        Type(finder, "120");
        finder.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(GetBpmDialogStateRecord().finder, nullptr);
    // One 4/4 bar at 120 BPM is 88200 samples: the object moves onto the first bar line.
    EXPECT_EQ(object->ple_StartZeit, 88200);
    EXPECT_EQ(object->ple_EndZeit, 88200 + wave.project.pi_Size);
    EXPECT_FLOAT_EQ(object->ple_BPM, 120);
    EXPECT_DOUBLE_EQ(arrangement().vip->pi_BPM, 120);
    EXPECT_DOUBLE_EQ(wave.project.pi_BPM, 120);
    EXPECT_NEAR(StoredSampleTempo(&wave.project), 120, 1e-6);
    EXPECT_EQ(arrangement().vip->pi_RasterType, 2);
    EXPECT_EQ(arrangement().vip->pi_RasterOn, 1);
    EXPECT_EQ(arrangement().vip->pi_BarMeasures[0], 4);
    // The analysis range: the object's material.
    EXPECT_EQ(wave.project.RangeInfo.ri_Left, 0);
    EXPECT_EQ(wave.project.RangeInfo.ri_Right, wave.project.pi_Size);
}

// The wave view is drawn through the tempo path: the beats the analysis
// placed show as numbered lines over the strip, one per click in view.
TEST_F(TempoFinder, TheWaveViewShowsTheBeatsOfTheAnalysis)
{
    InstallViewServices();
    InstallTempoDialogServices();
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    NewList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
    Place(wave, 0);
    Run([&](CFindBPMNew& finder) {
        finder.SendMessage(WM_COMMAND, 700); // stop: the wave is drawn while nothing plays
        ASSERT_GT(WriteBeatMarkersFromAnalysis(GetTempoStretchContext(), &wave.project), 30);
        finder.Invalidate();
        Pump();
        Screenshot(finder.GetSafeHwnd(), "tempo-finder");
        RECT view{};
        finder.GetDlgItem(728)->GetWindowRect(&view);
        // One line per click in view, green beats and red bar starts, near
        // the bottom of the strip below the labels.
        int lines = 0;
        bool inLine = false;
        for (int x = view.left; x < view.right; ++x) {
            const COLORREF c = PixelAt(x, view.bottom - 4);
            const bool line = c == RGB(0, 255, 0) || c == RGB(255, 0, 0);
            lines += line && !inLine;
            inLine = line;
        }
        // Seven seconds in view at two clicks a second.
        EXPECT_GE(lines, 14);
        EXPECT_LE(lines, 16);
        finder.SendMessage(WM_COMMAND, 704);
    });
    FreeDspMarkerList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
    RemoveTempoDialogServices();
    RemoveViewServices();
}

// With the arrangement's start marker inside the object the analysis starts
// there, and the cuts still land on the clicks (the collected beats are
// source positions already) from the marker on; the tempo is not applied.
TEST_F(TempoFinder, CutsLandOnTheBeatsFromTheStartMarkerOn)
{
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    PlayListEntry* object = Place(wave, 0);
    MarkerPlacement at;
    at.mp_Position = at.mp_Position2 = 55125; // two and a half beats in
    at.mp_Name = "S";
    NewCursorEntry(arrangement().vip, MARKER_START, &at, nullptr);
    Run([](CFindBPMNew& finder) {
        EXPECT_EQ(GetBpmDialogStateRecord().result.analysisStart, 55125);
        finder.SendMessage(WM_COMMAND, 618);
    });
    std::vector<PlayListEntry*> pieces;
    for (auto* t = FirstEntry<SampleInfo>(&arrangement().vip->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            pieces.push_back(o);
    ASSERT_GE(pieces.size(), 30u);
    EXPECT_EQ(pieces[0], object);
    EXPECT_GT(pieces[1]->ple_StartZeit, 55125);
    for (size_t i = 1; i < pieces.size(); ++i) {
        const int32_t at = pieces[i]->ple_StartZeit;
        EXPECT_NEAR(at, (at + 11025) / 22050 * 22050, 1102) << i;
    }
    EXPECT_EQ(pieces[0]->ple_Group, pieces[1]->ple_Group);
    EXPECT_DOUBLE_EQ(arrangement().vip->pi_BPM, 90); // cut, not applied
}

// The finder's tips: the hide box shrinks the window to the tips area, a
// click on the hint text shows them again; the choice is the general option
// word's bit 0x4000000.
TEST_F(TempoFinder, TipsHideAndShowThroughTheHintText)
{
    static uint32_t word;
    word = 0;
    GetSettingsServices().GetWord = [](SettingWord w) { return w == SettingWord::GeneralOptionWord ? word : 0u; };
    GetSettingsServices().SetWord = [](SettingWord w, uint32_t v) {
        if (w == SettingWord::GeneralOptionWord)
            word = v;
    };
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    Place(wave, 0);
    Run([](CFindBPMNew& finder) {
        auto height = [&finder] {
            RECT r{};
            finder.GetWindowRect(&r);
            return r.bottom - r.top;
        };
        auto command = [&finder](int id, int code) {
            finder.SendMessage(WM_COMMAND, MAKEWPARAM(id, code),
                               reinterpret_cast<LPARAM>(finder.GetDlgItem(id)->GetSafeHwnd()));
        };
        const int full = height();
        char tips[256] = {};
        finder.GetDlgItem(1067)->GetWindowText(tips, sizeof tips);
        EXPECT_NE(std::string(tips).find('\n'), std::string::npos);
        for (int id : {1068, 1067}) { // drawn on white
            RECT r{};
            finder.GetDlgItem(id)->GetWindowRect(&r);
            EXPECT_EQ(PixelAt(r.left + 1, r.top + 1), RGB(255, 255, 255)) << id;
        }
        command(1069, BN_CLICKED);
        EXPECT_LT(height(), full);
        EXPECT_TRUE(finder.TipsHidden());
        EXPECT_EQ(word, 0x4000000u);
        command(1056, STN_CLICKED);
        EXPECT_EQ(height(), full);
        EXPECT_EQ(word, 0u);
        finder.SendMessage(WM_COMMAND, 704);
    });
    GetSettingsServices().GetWord = nullptr;
    GetSettingsServices().SetWord = nullptr;
}

// Opening stops an audio CD that plays. The buttons are the skin's
// pictures: the tap button 150 x 30 in the middle
// of its frame, drawn pressed while held. Each press taps, the second of a
// double click too; the click button is a toggle.
TEST_F(TempoFinder, ThePictureButtonsTapOnEachPressAndToggleTheClick)
{
    GetMainFrameServices().LoadFrameBitmap = &LoadShippedBitmap;
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    Place(wave, 0);
    static int cdStops = 0;
    cdStops = 0;
    GetCaptureServices().StopAudioCd = [] { ++cdStops; };
    Run([](CFindBPMNew& finder) {
        EXPECT_EQ(cdStops, 1) << "opening stops an audio CD";
        EXPECT_EQ(GetBpmDialogStateRecord().result.analysisEnd, finder.WaveProject()->pi_Size) << "the object's end";
        finder.SendMessage(WM_COMMAND, 700); // the playback the finder started stops
        BpmDialogState& s = GetBpmDialogStateRecord();
        auto* tap = dynamic_cast<JX_UniButton*>(finder.GetDlgItem(699));
        ASSERT_NE(tap, nullptr);
        RECT frame{}, r{};
        finder.GetDlgItem(732)->GetWindowRect(&frame);
        tap->GetWindowRect(&r);
        EXPECT_EQ(r.right - r.left, 150);
        EXPECT_EQ(r.bottom - r.top, 30);
        EXPECT_NEAR(r.left + r.right, frame.left + frame.right, 1);
        EXPECT_NEAR(r.top + r.bottom, frame.top + frame.bottom, 1);
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, face{r.left + 6, r.top + 6};
        const COLORREF up = PixelAt(face.x, face.y);
        // The first tap starts the playback from "S" (which starts the run anew).
        InjectMouseButton(MouseButton::Left, true, at.x, at.y);
        Pump();
        EXPECT_NE(s.playbackTimer, 0u) << "the press taps";
        EXPECT_EQ(s.taps, std::vector<int32_t>{0});
        EXPECT_NE(PixelAt(face.x, face.y), up) << "drawn pressed";
        InjectMouseButton(MouseButton::Left, false, at.x, at.y);
        Pump();
        EXPECT_EQ(s.tapPhase, -1) << "the release does not tap";
        EXPECT_EQ(PixelAt(face.x, face.y), up);
        InjectMouseButton(MouseButton::Left, true, at.x, at.y); // a double click
        InjectMouseButton(MouseButton::Left, false, at.x, at.y);
        Pump();
        EXPECT_EQ(s.tapPhase, 0) << "its second press taps while playing";
        Screenshot(finder.GetSafeHwnd(), "tempo-finder-buttons");

        RECT click{};
        finder.GetDlgItem(1043)->GetWindowRect(&click);
        EXPECT_EQ(click.right - click.left, 75);
        const ClickSettings& settings = GetTempoStretchContext().phases.click;
        for (const int on : {1, 0}) {
            InjectMouseButton(MouseButton::Left, true, click.left + 5, click.top + 5);
            InjectMouseButton(MouseButton::Left, false, click.left + 5, click.top + 5);
            Pump();
            EXPECT_EQ(finder.IsDlgButtonChecked(1043), on ? BST_CHECKED : BST_UNCHECKED);
            EXPECT_EQ(settings.clickOff, 1 - on);
            AdvanceClock(1000); // no double click
        }
        finder.SendMessage(WM_COMMAND, 704);
    });
    GetMainFrameServices().LoadFrameBitmap = nullptr;
    GetCaptureServices().StopAudioCd = nullptr;
}

// With tool tips on, each control answers its string; the help button asks
// for the finder's topic; the analysed range's edges in the wave view take
// the sizing cursor.
TEST_F(TempoFinder, ToolTipsHelpAndTheRangeEdges)
{
    static uint32_t topic;
    topic = 0;
    GetSettingsServices().GetProgramFlagWord = [](int word) { return word == 1 ? 0x8u : 0u; };
    GetShellServices().ShowHelpTopic = [](uint32_t t) { topic = t; };
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    Place(wave, 0);
    Run([&wave](CFindBPMNew& finder) {
        EXPECT_NE(finder.ToolTips(), nullptr);
        auto tip = [&finder](int id) {
            NMTTDISPINFO info{};
            info.hdr.code = TTN_NEEDTEXT;
            info.hdr.idFrom = reinterpret_cast<UINT_PTR>(finder.GetDlgItem(id)->GetSafeHwnd());
            info.uFlags = TTF_IDISHWND;
            EXPECT_TRUE(finder.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
            return std::string(info.lpszText ? info.lpszText : "(none)");
        };
        EXPECT_EQ(tip(700), LoadResStringDefault(1689, "?"));
        EXPECT_EQ(tip(706), LoadResStringDefault(1741, "?"));
        EXPECT_EQ(tip(57670), LoadResStringDefault(1701, "?"));
        EXPECT_EQ(tip(1063), ""); // the alternative's number has none
        finder.SendMessage(WM_COMMAND, 57670);
        EXPECT_EQ(topic, 0x20000u + 1687);

        // The range over the middle half of the view.
        TrackViewRect& v = finder.ViewRecord()->si_Views[0];
        v.tv_FirstPos = 0;
        v.tv_LastPos = 4 * kRate;
        wave.project.RangeInfo.ri_Left = kRate;
        wave.project.RangeInfo.ri_Right = 3 * kRate;
        CRect area;
        finder.GetDlgItem(728)->GetWindowRect(&area);
        finder.ScreenToClient(&area);
        const RECT range = finder.RangeRect();
        EXPECT_EQ(range.left, area.left + area.Width() / 4);
        EXPECT_EQ(range.right, area.left + area.Width() * 3 / 4);
        EXPECT_EQ(range.top, area.top);
        EXPECT_EQ(range.bottom, area.bottom);
        // Out of the view the range has no edges on it.
        wave.project.RangeInfo.ri_Left = 5 * kRate;
        wave.project.RangeInfo.ri_Right = 6 * kRate;
        const RECT none = finder.RangeRect();
        EXPECT_EQ(none.right - none.left, 0);
        finder.SendMessage(WM_COMMAND, 704);
    });
    GetSettingsServices().GetProgramFlagWord = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
}

// The sizing cursor shows on the range's edges over the wave view's scroll
// band (not over the wave itself), and anywhere while a drag of the views
// runs.
TEST_F(TempoFinder, TheSizingCursorShowsOnTheRangeEdgesOfTheScrollBandOrDuringAViewDrag)
{
    InstallViewServices();
    InstallTempoDialogServices();
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    Place(wave, 0);
    std::vector<bool> sizing;
    Run([&](CFindBPMNew& finder) {
        finder.SendMessage(WM_COMMAND, 700); // stop: the wave and its band are laid out
        TrackViewRect& v = finder.ViewRecord()->si_Views[0];
        v.tv_FirstPos = 0;
        v.tv_LastPos = 4 * kRate;
        wave.project.RangeInfo.ri_Left = kRate;
        wave.project.RangeInfo.ri_Right = 3 * kRate;
        ASSERT_TRUE(finder.RedrawWave());
        const TrackViewRect& band = wave.project.pi_Gadgets[3].vg_Rect;
        ASSERT_GT(band.tv_Height, 0);
        const RECT range = finder.RangeRect();
        const int inBand = band.tv_Top + band.tv_Height / 2, overWave = (range.top + range.bottom) / 2;
        for (POINT p : {POINT{range.left, inBand}, POINT{range.right, inBand}, POINT{range.left + 6, inBand},
                        POINT{range.left, overWave}})
            sizing.push_back(finder.ShowsSizingCursor(p));
        // Through the cursor message, from the pointer's place on the screen.
        POINT onEdge{range.left + 1, inBand};
        finder.ClientToScreen(&onEdge);
        SetCursorPos(onEdge.x, onEdge.y);
        ::SetCursor(nullptr);
        finder.SendMessage(WM_SETCURSOR, WPARAM(finder.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        sizing.push_back(::GetCursor() == LoadCursor(nullptr, IDC_SIZEWE));
        GetViewServices().IsMarkerDragActive = [] { return true; };
        sizing.push_back(finder.ShowsSizingCursor({range.left + 6, overWave}));
        finder.SendMessage(WM_COMMAND, 704);
    });
    EXPECT_EQ(sizing, (std::vector<bool>{true, true, false, false, true, true}));
    RemoveTempoDialogServices();
    RemoveViewServices();
}

TEST(TempoRangeEdges, TheEdgesAreAFewPixelsWide)
{
    const RECT range{100, 10, 200, 50};
    struct Case {
        POINT p;
        bool edge;
    };
    for (const Case& c : {Case{{98, 20}, false}, Case{{99, 20}, true}, Case{{102, 20}, true}, Case{{103, 20}, false},
                          Case{{197, 20}, false}, Case{{198, 20}, true}, Case{{201, 20}, true}, Case{{202, 20}, false},
                          Case{{100, 9}, false}, Case{{100, 50}, false}, Case{{100, 49}, true}})
        EXPECT_EQ(OverRangeEdge(range, c.p), c.edge) << c.p.x << "," << c.p.y;
    // Seven pixels are too narrow to grab; eight are not.
    EXPECT_FALSE(OverRangeEdge({100, 10, 107, 50}, {100, 20}));
    EXPECT_TRUE(OverRangeEdge({100, 10, 108, 50}, {100, 20}));
}

TEST_F(TempoFinder, AnObjectOnABarLineStaysAndCancelChangesNothing)
{
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    PlayListEntry* object = Place(wave, 2 * 88200);
    Run([](CFindBPMNew& finder) {
        Type(finder, "120");
        finder.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(object->ple_StartZeit, 2 * 88200);
    object->ple_StartZeit = 100;
    Run([](CFindBPMNew& finder) { finder.SendMessage(WM_COMMAND, 704); });
    EXPECT_EQ(object->ple_StartZeit, 100);
    EXPECT_DOUBLE_EQ(arrangement().vip->pi_BPM, 120);
}

// The finder's start and stop is the live command: the object's wave plays
// over its range as a preview of kind 39 in its own channels, and the
// first stop takes the tempo the live run followed into the result.
TEST_F(TempoFinder, StartAndStopPlayTheObjectsRangeLiveAndTakeItsTempo)
{
    VirtualAudio audio;
    InstallTempoServices(); // the played buffers reach the live analysis
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    Place(wave, 0);
    Run([&](CFindBPMNew& finder) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        // Shown, the finder has analysed the range and plays it.
        ASSERT_TRUE(IsPlaying(nullptr, 0));
        EXPECT_EQ(PlayUnits[0].pu_SourceKind, 39);
        EXPECT_EQ(PlayUnits[0].pu_Channels, 2);
        EXPECT_EQ(GetTempoStretchContext().referencePosition, wave.project.RangeInfo.ri_Left);
        const double analysed = s.result.tempo;
        for (int i = 0; i < 200; ++i) {
            audio.device.Step(1024);
            DispatchWaveOutDoneMessages(0);
        }
        EXPECT_FALSE(audio.device.Played().empty());
        s.result.tempo = 0;
        finder.SendMessage(WM_COMMAND, 700);
        EXPECT_FALSE(IsPlaying(nullptr, 0));
        EXPECT_TRUE(s.resultTaken);
        EXPECT_NEAR(s.result.tempo, analysed, 0.5) << "the live run's tempo";
        EXPECT_EQ(GetTempoStretchContext().live.source.frames, nullptr) << "the live source is freed";
        // Started again, the play position counts from the range's start.
        wave.project.RangeInfo.ri_Left = kRate;
        s.result.analysisStart = 0;
        finder.SendMessage(WM_COMMAND, 700);
        EXPECT_TRUE(IsPlaying(nullptr, 0));
        EXPECT_EQ(s.result.analysisStart, kRate);
        EXPECT_EQ(GetTempoStretchContext().live.reference, kRate);
        finder.SendMessage(WM_COMMAND, 700);
        EXPECT_EQ(s.result.analysisStart, kRate) << "a stop leaves it";
        finder.SendMessage(WM_COMMAND, 704);
    });
    RemoveTempoServices();
}

// The stepping buttons, each pressed once or twice: the alternatives and
// the beat phases step forward and back, wrapping at either end, the bar
// start moves by a beat (shown within the bar), Take keeps the tempo shown
// and Tap starts a run of taps.
TEST_F(TempoFinder, EachSteppingButtonMovesItsValueByOneAndWraps)
{
    WaveProject wave(SoxClicks(dir, 20, 2), 2);
    Place(wave, 100);
    Run([&](CFindBPMNew& finder) {
        BpmDialogState& s = GetBpmDialogStateRecord();
        TempoStretchContext& context = GetTempoStretchContext();
        const auto press = [&](int id) { finder.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
        const auto shown = [&](int id) { return std::atoi(DlgItemText(finder.m_hWnd, id).c_str()); };
        int index = 0, count = 0;
        ASSERT_TRUE(GetCurrentTempoAlternative(context, index, count));
        ASSERT_EQ(index, 0);
        ASSERT_GE(count, 3);
        struct Step {
            int button;
            int alternative;
        } const alternatives[] = {{1050, 1}, {1049, 0}, {1049, count - 1}, {1050, 0}};
        for (const Step& step : alternatives) {
            press(step.button);
            EXPECT_EQ(s.result.currentAlternative, step.alternative) << step.button;
            EXPECT_EQ(shown(1063), step.alternative) << step.button;
        }

        ASSERT_EQ(s.result.barStartBeat, 0);
        press(1051);
        EXPECT_EQ(s.result.barStartBeat, 3) << "a beat earlier than the bar's first is its last";
        EXPECT_EQ(shown(1062), 3);
        press(1052);
        EXPECT_EQ(shown(1062), 0);

        int phase = 0, phases = 0;
        ASSERT_TRUE(GetBeatPhaseInfo(context, phase, phases));
        ASSERT_EQ(phase, 0);
        ASSERT_EQ(phases, 1); // so the positions are 0 and 1
        const Step phaseSteps[] = {{1055, 1}, {1055, 0}, {1054, 1}};
        for (const Step& step : phaseSteps) {
            press(step.button);
            ASSERT_TRUE(GetBeatPhaseInfo(context, phase, phases));
            EXPECT_EQ(phase, step.alternative) << step.button;
            EXPECT_EQ(shown(1064), step.alternative) << step.button;
        }

        s.resultTaken = false;
        press(1041);
        EXPECT_TRUE(s.resultTaken);
        EXPECT_DOUBLE_EQ(s.resultTempo, finder.Tempo());

        ASSERT_EQ(s.tapPhase, -1);
        press(699);
        EXPECT_EQ(s.tapPhase, 0);
        EXPECT_EQ(s.taps.size(), 1u);
        finder.SendMessage(WM_COMMAND, 704);
    });
}

TEST_F(TempoFinder, MaterialThatCannotBeAnalysedIsRefused)
{
    WaveProject wave(SoxClicks(dir, 10, 2), 2);
    PlayListEntry* object = Place(wave, 0);
    RunBpmFinderDialog(GetTempoStretchContext(), arrangement().vip); // 10 s
    EXPECT_TRUE(ShowedBoxContaining("15"));
    object->ple_SI->si_Channels = 1;
    RunBpmFinderDialog(GetTempoStretchContext(), arrangement().vip);
    EXPECT_TRUE(ShowedBoxContaining("mono"));
    object->ple_SI->si_BytesPerSample = 1;
    RunBpmFinderDialog(GetTempoStretchContext(), arrangement().vip);
    EXPECT_TRUE(ShowedBoxContaining("16 Bit"));
    EXPECT_EQ(GetBpmDialogStateRecord().finder, nullptr);
}

} // namespace
