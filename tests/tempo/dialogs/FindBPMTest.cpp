// The loop finder run modally on the manual clock over an arrangement built
// in code, its object playing a click track at 120 BPM that sox makes: taps
// every 500 ms give 120 BPM and put the markers on the clicks (also deep into
// a ten-minute sound), the markers move from click to click, typed values are
// clamped, OK puts the object on the loop grid and gives the sample the
// tempo, and Cancel leaves the sound's tempo as it was.
#include "tempo/dialogs/FindBPM.h"
#include "tempo/dialogs/FinderOnsets.h"

#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "ArrangementBuilder.h"
#include "InstalledSkin.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "FinderFixture.h"
#include "audio/CaptureServices.h"
#include "audio/RequesterServices.h"
#include "model/Queries.h"
#include "views/ViewsInstall.h"
#include "SoxClicks.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/DialogScripts.h"

#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/TempoServices.h"
#include "audiofx/TempoSettings.h"
#include "core/SettingsServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/StretchPositions.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"
#include "ResourceIds.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tev::test;

namespace {

// At 120 BPM two beats fall in a second, so a beat is half the sample rate: 22050 frames at 44100
// Hz.
constexpr int32_t kBeat = kRate / 2; // 120 BPM

// Each test places a sound, then hands Run a script that works the open finder and copies what it
// sees into the test's locals. The checks follow after Run, when the modal dialog has ended, so a
// script has to close the finder itself, through Cancel, OK or another button that ends it.
class LoopFinder : public FinderFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the skin is written below its temporary directory.
        FinderFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path() / "skin");
        built = std::make_unique<ArrangementBuilder>(1);
    }
    void TearDown() override
    {
        // The skin is dropped after the base has cleaned up, so it is still installed while the
        // base does so.
        FinderFixture::TearDown();
        skin.reset();
    }
    PlayListEntry* Place(WaveProject& wave, int32_t start, int32_t rate = kRate)
    {
        PlayListEntry* o = PlaceWave(wave, 0, start, rate);
        // An odd value no tempo here would give: a test can tell whether the finder wrote the
        // field. Cancel has to leave 1234.5, OK at 60 BPM and 1000 Hz has to make it 1000.
        wave.project.pi_SamplesPerUnit = 1234.5;
        return o;
    }
    void Run(std::function<void(CFindBPM&)> script)
    {
        // The script is queued before the finder opens, because OpenBpmFinder returns only once
        // the dialog has ended. Locals the script captures by reference therefore outlive it.
        RunWhenModal([script] {
            CFindBPM* finder = GetBpmFinderWindow();
            ASSERT_NE(finder, nullptr);
            // Messages left from the opening are handled first, so the script starts with a finder
            // that has settled.
            Pump();
            script(*finder);
        });
        OpenBpmFinder(built->vip);
    }
    // Puts a text in an edit field and reports that the field lost the focus, which is when the
    // finder takes the value over. The notification carries the field's window handle, as Windows
    // sends it.
    static void Type(CFindBPM& finder, int id, const char* text)
    {
        finder.SetDlgItemText(id, text);
        finder.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(finder.GetDlgItem(id)->GetSafeHwnd()));
    }
    // Sends only the button's command: neither mouse, focus nor a check box's own tick changes.
    // Tests that need those use ClickDlgItem or CheckDlgButton.
    static void Click(CFindBPM& finder, int id) { finder.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Taps every 500 ms while "playback" runs from `position`: the first
    // starts the sequence, the sixth ends it for four beats.
    static void TapAlong(CFindBPM& finder, int32_t position, DWORD firstGap = 500)
    {
        SetPlayingFlag(true);
        // The position is set once and stays put while the taps go on, so where a later tap lands
        // comes from the user clock: with 500 ms gaps the second tap is at position plus half a
        // second.
        PlayUnits[0].pu_PlayPosition = position;
        // Tap 0 starts the sequence, tap 1 marks the loop's start and tap 5 its end, four gaps
        // later: 4 x 500 ms is 2 seconds, four beats at 120 BPM.
        for (int tap = 0; tap < 6; ++tap) {
            // Only the gap before the second tap can differ. It lies ahead of the loop, so it
            // shifts the loop without changing the tempo.
            if (tap > 0)
                AdvanceUserClock(tap == 1 ? firstGap : 500);
            // The key goes straight to PreTranslateMessage, where a dialog sees keys before its
            // controls do; a true result means the finder took the tap.
            MSG key{finder.m_hWnd, WM_CHAR, 'T', 0, 0, {}};
            EXPECT_TRUE(finder.PreTranslateMessage(&key));
        }
    }

    // Held by the fixture so that the skin stays installed for the whole test.
    std::unique_ptr<InstalledSkin> skin;
};

// With the first tap at 88200 + 441 frames, the second falls at 110691 and has to snap back 441
// frames to the click at 110250. The end then belongs at 110250 + 88200 = 198450.
TEST_F(LoopFinder, TapsEvery500MsGive120BpmAndMarkersOnTheClicks)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    std::string tempo, hint;
    int32_t start = 0, end = 0, index = 0;
    COLORREF inside = 0, outside = 0;
    // Static, so that the hook below can count without capturing anything; it is zeroed again
    // because a static keeps its value when the test is repeated in one process.
    static int cdStops = 0;
    cdStops = 0;
    GetCaptureServices().StopAudioCd = [] { ++cdStops; };
    int cdStopsAtOpening = -1;
    Run([&](CFindBPM& finder) {
        cdStopsAtOpening = cdStops; // before the taps start the playback
        // The taps come 10 ms after the clicks they follow.
        TapAlong(finder, 4 * kBeat + 441);
        tempo = DlgItemText(finder.m_hWnd, IDC_LOOPF_TEMPO);
        hint = DlgItemText(finder.m_hWnd, IDC_LOOPF_TAP_HINT);
        // The markers and the tap index are read here because the finder is gone once Run returns.
        start = finder.StartPosition();
        end = finder.EndPosition();
        index = finder.TapIndex();
        Pump();
        // The loop, a third to two thirds of the six seconds shown, is inverted.
        RECT area{};
        ::GetWindowRect(finder.GetDlgItem(IDC_LOOPF_WAVE)->GetSafeHwnd(), &area);
        const int y = (area.top + area.bottom) / 2, width = area.right - area.left;
        // Half the width is the middle of the inverted third, a sixth of it the middle of the
        // plain third to its left; both points keep clear of the loop's edges.
        inside = ComposeScreen().ColorAt(area.left + width / 2, y);
        outside = ComposeScreen().ColorAt(area.left + width / 6, y);
        Screenshot(finder.m_hWnd, "loop-finder");
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(tempo, "120.00");
    EXPECT_EQ(hint, "Tap 5");
    // Taps count from 0, so the sixth one reads 5, in the index as in the hint.
    EXPECT_EQ(index, 5);
    // The hook sits in a global table, so it is taken out again before other tests run.
    GetCaptureServices().StopAudioCd = nullptr;
    EXPECT_EQ(cdStopsAtOpening, 1) << "an audio CD stops when the finder opens";
    // The second tap's position, one beat after the first, snapped back onto its click.
    EXPECT_NEAR(start, 5 * kBeat, 60);
    // The end has moved back with the start: unsnapped it would be at 198891, 441 frames off and
    // far outside the tolerance of 60.
    EXPECT_NEAR(end, 9 * kBeat, 60);
    // The length is exact where the positions are only near, as it comes from the tap times and
    // not from a search for onsets.
    EXPECT_EQ(end - start, 4 * kBeat);
    // The inverse of the background's 192 is 255 - 192 = 63.
    EXPECT_EQ(inside, RGB(63, 63, 63));
    EXPECT_EQ(outside, RGB(192, 192, 192));
}

// A marker snaps back to the onset before it only when that lies less than
// 1/40 s (1102 frames) before it. The onset search steps back in blocks of
// 50 frames, so an onset lies 50k + 1 frames before the marker: 1101 frames
// is the farthest that snaps, 1151 the nearest that stays.
TEST_F(LoopFinder, AMarkerSnapsToAnOnsetLessThanAFortiethOfASecondBeforeIt)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    PlayListEntry* o = Place(wave, 0);
    for (const int32_t distance : {kRate / 40 - 1, kRate / 40 + 49}) {
        // Tries markers from 882 up to 1763 frames after the sixth click until the onset found
        // before one lies exactly the wanted distance back. A negative result means no onset was
        // found, and that marker is passed over.
        int32_t marker = 5 * kBeat + kRate / 50, onset = -1;
        for (; marker < 5 * kBeat + kRate / 25; ++marker)
            if (onset = FindPrevOnset(&wave.project, o->ple_SI, marker); onset >= 0 && marker - onset == distance)
                break;
        // Also stops the test when the search ran out without a match, as the run below would then
        // check nothing.
        ASSERT_EQ(marker - onset, distance);
        int32_t start = 0;
        Run([&](CFindBPM& finder) {
            TapAlong(finder, marker - kBeat); // the second tap marks the start
            start = finder.StartPosition();
            Click(finder, IDC_LOOPF_CANCEL);
        });
        // The limit is 44100 / 40 = 1102 frames: with 1101 the start lands on the onset, with 1151
        // it stays where the tap put it.
        EXPECT_EQ(start, distance < kRate / 40 ? onset : marker) << distance;
    }
}

// The sizing cursor shows on the loop's edges over the wave display's
// scroll band (not over the wave itself), and anywhere while a drag runs.
TEST_F(LoopFinder, TheSizingCursorShowsOnTheLoopsEdgesOverTheScrollBandOrDuringADrag)
{
    InstallViewServices();
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    std::vector<bool> sizing;
    Run([&](CFindBPM& finder) {
        // The markers are set directly in the sound's list, to seconds 2 and 4, so that both edges
        // lie within the six seconds shown.
        FindCursorEntry(finder.Source(), MARKER_START, nullptr)->mle_StartSample = 2 * kRate;
        FindCursorEntry(finder.Source(), MARKER_END, nullptr)->mle_StartSample = 4 * kRate;
        finder.Invalidate();
        // The new positions are painted before the band and the marker region are read.
        Pump();
        const TrackViewRect& band = wave.project.pi_Gadgets[3].vg_Rect;
        ASSERT_GT(band.tv_Height, 0);
        const RECT region = finder.MarkerRegion();
        // The loop has to be wide enough for a point six pixels inside its left edge to be still
        // within it.
        ASSERT_GT(region.right - region.left, 7);
        const int inBand = band.tv_Top + band.tv_Height / 2;
        const int overWave = (region.top + region.bottom) / 2;
        // The two heights must differ in kind, or the point over the wave would test the band a
        // second time.
        ASSERT_TRUE(overWave < band.tv_Top || overWave >= band.tv_Top + band.tv_Height);
        // Moves the real pointer to a client position and asks the finder for its cursor there.
        // The cursor is cleared first, so one left from the previous point cannot count.
        // Predefined system cursors are shared, so comparing handles is enough.
        auto sizingAt = [&](POINT p) {
            finder.ClientToScreen(&p);
            SetCursorPos(p.x, p.y);
            ::SetCursor(nullptr);
            finder.SendMessage(WM_SETCURSOR, WPARAM(finder.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            return ::GetCursor() == LoadCursor(nullptr, IDC_SIZEWE);
        };
        // In order: the left edge, the right edge and a point inside the loop, all in the band,
        // then the left edge over the wave. Only the first two may show the sizing cursor.
        for (POINT p : {POINT{region.left + 1, inBand}, POINT{region.right - 1, inBand}, POINT{region.left + 6, inBand},
                        POINT{region.left + 1, overWave}})
            sizing.push_back(sizingAt(p));
        // Holding the mouse capture is what makes the finder see a drag; no button press is
        // needed. The point is one that gave no sizing cursor before, off the edges and over the
        // wave.
        finder.SetCapture(); // a marker drag
        sizing.push_back(sizingAt({region.left + 6, overWave}));
        ReleaseCapture();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(sizing, (std::vector<bool>{true, true, false, false, true}));
    // The view services are global, so they must not stay installed for the next test.
    RemoveViewServices();
}

TEST_F(LoopFinder, TapsDeepIntoATenMinuteSoundAt48KHzStayRight)
{
    // Ten minutes at 48 kHz; the sound's first seconds are enough data.
    WaveProject wave(std::vector<int16_t>(48000 * 4, 0));
    Place(wave, 0, 48000);
    // The length is raised only after the sound has been placed; the sample data stay four seconds
    // of silence, which has no onset for the start to snap to.
    wave.project.pi_Size = 48000 * 600;
    int32_t start = 0, end = 0;
    std::string tempo;
    Run([&](CFindBPM& finder) {
        // Fifty seconds between the first two taps: 50000 ms x 48000 passes 32 bits.
        TapAlong(finder, 0, 50000);
        start = finder.StartPosition();
        end = finder.EndPosition();
        tempo = DlgItemText(finder.m_hWnd, IDC_LOOPF_TEMPO);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    // 50000 x 48000 is 2.4 thousand million, past the 2147483647 a signed 32-bit product can hold,
    // so the position must be worked out in a wider type. The loop then runs from second 50 to
    // second 52.
    EXPECT_EQ(start, 50 * 48000);
    EXPECT_EQ(end, 52 * 48000);
    EXPECT_EQ(tempo, "120.00");
}

// The taps put the loop on clicks 5 to 9. The start then goes one click later, to 6, the end one
// earlier, to 8, and moving the whole loop on gives 7 to 9.
TEST_F(LoopFinder, TheMarkersMoveFromClickToClick)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    std::vector<int32_t> starts, ends;
    std::pair<int32_t, int32_t> range;
    Run([&](CFindBPM& finder) {
        TapAlong(finder, 4 * kBeat + 441);
        // From here on playback counts as stopped while the buttons move the markers.
        SetPlayingFlag(false);
        Click(finder, IDC_LOOPF_START_LATER);
        starts.push_back(finder.StartPosition());
        Click(finder, IDC_LOOPF_END_EARLIER);
        ends.push_back(finder.EndPosition());
        // The range played follows the markers.
        range = {finder.Source()->RangeInfo.ri_Left, finder.Source()->RangeInfo.ri_Right};
        // The loop keeps its length.
        Click(finder, IDC_LOOPF_LOOP_LATER);
        starts.push_back(finder.StartPosition());
        ends.push_back(finder.EndPosition());
        Click(finder, IDC_LOOPF_CANCEL);
    });
    // Asserted, because the checks below index the second entry.
    ASSERT_EQ(starts.size(), 2u);
    // 120 frames are under 3 ms against a beat of 22050, enough slack for the onset search but far
    // too little for a wrong click to pass.
    EXPECT_NEAR(starts[0], 6 * kBeat, 120);
    EXPECT_NEAR(ends[0], 8 * kBeat, 120);
    EXPECT_EQ(range, std::make_pair(starts[0], ends[0]));
    EXPECT_NEAR(starts[1], 7 * kBeat, 120);
    // Moving the loop must carry both markers by the same distance, so the two lengths are
    // compared exactly, without a tolerance.
    EXPECT_EQ(ends[1] - starts[1], ends[0] - starts[0]);
}

TEST_F(LoopFinder, TypedValuesAreClampedAndTheFaderSetsTheLoop)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    std::vector<std::string> shown;
    double fromBeats = 0, fromFader = 0;
    int32_t faderEnd = 0;
    Run([&](CFindBPM& finder) {
        // 10 is raised to 20.0, 400 lowered to 300.0 and an empty field counts as below the range,
        // so it becomes 20.0 too. 133.3 lies within the range and stays as typed.
        for (const char* text : {"10", "400", "", "133.3"}) {
            Type(finder, IDC_LOOPF_TEMPO, text);
            shown.push_back(DlgItemText(finder.m_hWnd, IDC_LOOPF_TEMPO));
        }
        // Zero beats would make a loop of no length, so the field goes to 1.0.
        Type(finder, IDC_LOOPF_BEATS, "0");
        shown.push_back(DlgItemText(finder.m_hWnd, IDC_LOOPF_BEATS));
        // The markers still span the whole sound, so one beat over its 20 seconds is 3 BPM. A
        // tempo worked out from the beats may thus lie below the 20 that a typed one is held to.
        fromBeats = finder.Tempo();
        // Back to four beats, so that the fader's tempo gives a loop of known length.
        Type(finder, IDC_LOOPF_BEATS, "4");
        // The fader counts in hundredths of a BPM: 12000 is 120.00. Its position is set without
        // telling the finder, hence the scroll message that follows.
        finder.m_fader.SetPos(12000, FALSE, FALSE);
        finder.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                           reinterpret_cast<LPARAM>(finder.m_fader.GetSafeHwnd()));
        fromFader = finder.Tempo();
        // A new tempo keeps the number of beats and moves the end marker: four beats at 120 BPM
        // are 88200 frames.
        faderEnd = finder.EndPosition() - finder.StartPosition();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"20.0", "300.0", "20.0", "133.3", "1.0"}));
    // One beat over the whole sound between the markers.
    EXPECT_NEAR(fromBeats, 60.0 * kRate / wave.project.pi_Size, 1e-6);
    EXPECT_DOUBLE_EQ(fromFader, 120.0);
    EXPECT_EQ(faderEnd, 4 * kBeat);
}

TEST_F(LoopFinder, OkPutsTheObjectOnTheLoopGridAndGivesTheSampleTheTempo)
{
    // 4 beats at 60 BPM and 1000 Hz: a loop of 4000 samples.
    WaveProject wave(std::vector<int16_t>(20000, 0));
    // At 1000 Hz one sample takes one unit of arrangement time here, so the object covers 10000 to
    // 30000 and the sums can be done by eye.
    PlayListEntry* object = Place(wave, 10000, 1000);
    // Grid type and bar measure start out different from what OK should leave, so the checks below
    // see a real change.
    built->vip->pi_RasterType = 1;
    built->vip->pi_BarMeasures[0] = 3;
    built->vip->pi_BarMeasures[1] = 8;
    Run([&](CFindBPM& finder) {
        Type(finder, IDC_LOOPF_TEMPO, "60");
        Click(finder, IDC_LOOPF_OK);
    });
    // 10000 is no multiple of the loop's 4000 samples, so the object moves up to 12000, and its
    // end by the same 2000.
    EXPECT_EQ(object->ple_StartZeit, 12000);
    EXPECT_EQ(object->ple_EndZeit, 32000);
    EXPECT_FLOAT_EQ(object->ple_BPM, 60);
    EXPECT_DOUBLE_EQ(wave.project.pi_BPM, 60);
    // At 60 BPM a beat lasts a second, 1000 samples here; the 1234.5 set by Place is replaced.
    EXPECT_DOUBLE_EQ(wave.project.pi_SamplesPerUnit, 1000) << "the sound's beats follow its tempo";
    EXPECT_NEAR(StoredSampleTempo(&wave.project), 60, 1e-6);
    EXPECT_DOUBLE_EQ(built->vip->pi_BPM, 60);
    EXPECT_EQ(built->vip->pi_RasterType, 2);
    EXPECT_EQ(built->vip->pi_RasterOn, 1);
    // Only the measure's lower number changes, from 3/8 to 3/4; the upper one is the user's choice
    // and is kept.
    EXPECT_EQ(built->vip->pi_BarMeasures[0], 3);
    EXPECT_EQ(built->vip->pi_BarMeasures[1], 4) << "quarter-note bars";
    // Once the dialog has ended, the global pointer to it must be cleared as well.
    EXPECT_EQ(GetBpmFinderWindow(), nullptr);
}

// An object already on the loop grid stays; a loop without a sample in it
// neither ends the dialog nor touches the object.
TEST_F(LoopFinder, AnObjectOnTheGridStaysAndAnEmptyLoopIsRefused)
{
    WaveProject wave(std::vector<int16_t>(20000, 0));
    // 8000 is twice the loop's 4000 samples, so the object is on the grid before OK is pressed.
    PlayListEntry* object = Place(wave, 8000, 1000);
    std::vector<bool> running;
    Run([&](CFindBPM& finder) {
        // SetTempo does not go through the limits for typed values. Four beats at 1000000 BPM last
        // 0.24 ms, about a quarter of a sample at 1000 Hz.
        finder.SetTempo(1e6); // four beats shorter than a sample
        Click(finder, IDC_LOOPF_OK);
        // ContinueModal turns false as soon as the dialog is told to end, while its window still
        // exists, so it can be asked right after a click.
        running.push_back(finder.ContinueModal());
        finder.SetTempo(60);
        // With the start at the object's end, a cut would leave nothing of the object.
        FindCursorEntry(finder.Source(), MARKER_START, nullptr)->mle_StartSample = object->ple_EndSample;
        Click(finder, IDC_LOOPF_CUT);
        running.push_back(finder.ContinueModal());
        // The start goes back to the beginning, so the last OK has a proper loop and closes the
        // finder.
        FindCursorEntry(finder.Source(), MARKER_START, nullptr)->mle_StartSample = 0;
        Click(finder, IDC_LOOPF_OK);
        running.push_back(finder.ContinueModal());
    });
    EXPECT_EQ(running, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(object->ple_StartSample, 0);
    EXPECT_EQ(object->ple_EndSample, 20000);
    EXPECT_EQ(object->ple_StartZeit, 8000);
    EXPECT_EQ(object->ple_EndZeit, 28000);
    // The object had no way to go, yet the arrangement still takes the loop's tempo.
    EXPECT_DOUBLE_EQ(built->vip->pi_BPM, 60);
}

TEST_F(LoopFinder, TheCutTakesTheLoopAndMovesTheObjectOntoItsGrid)
{
    WaveProject wave(std::vector<int16_t>(20000, 0));
    PlayListEntry* object = Place(wave, 10000, 1000);
    Run([&](CFindBPM& finder) {
        Type(finder, IDC_LOOPF_TEMPO, "60");
        // Only the start marker is moved. The cut ends at 1000 + 4000 = 5000, because the loop's
        // length comes from four beats at 60 BPM.
        MarkerListEntry* start = FindCursorEntry(finder.Source(), MARKER_START, nullptr);
        ASSERT_NE(start, nullptr);
        start->mle_StartSample = 1000;
        // The box decides whether the cut object also becomes a loop; it is ticked directly, as
        // Click would not change the tick.
        finder.CheckDlgButton(IDC_LOOPF_MAKE_LOOP, BST_CHECKED);
        Click(finder, IDC_LOOPF_CUT);
    });
    // Placed 1000 later with the cut start, then onto the next multiple of 4000.
    EXPECT_EQ(object->ple_StartSample, 1000);
    EXPECT_EQ(object->ple_EndSample, 5000);
    EXPECT_EQ(object->ple_StartZeit, 12000);
    EXPECT_EQ(object->ple_EndZeit, 16000);
    EXPECT_EQ(object->ple_StartOffset, 100);
    EXPECT_TRUE(object->ple_Flags & PLE_LOOP_INIT);
    // The loop covers exactly the part that was cut out.
    EXPECT_EQ(object->ple_LoopStart, 1000);
    EXPECT_EQ(object->ple_LoopEnd, 5000);
    EXPECT_DOUBLE_EQ(wave.project.pi_BPM, 60) << "the cut ends as OK does";
}

TEST_F(LoopFinder, ATapSequenceEndsWhenItsTimeRunsOut)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    int32_t before = 0, after = 0;
    std::string hint;
    Run([&](CFindBPM& finder) {
        SetPlayingFlag(true);
        MSG key{finder.m_hWnd, WM_CHAR, 'T', 0, 0, {}};
        finder.PreTranslateMessage(&key);
        AdvanceUserClock(500);
        finder.PreTranslateMessage(&key);
        before = finder.TapIndex();
        // The time that ends a sequence has run since the second tap. The timer's message is
        // delivered only when Pump runs.
        AdvanceUserClock(2100);
        Pump();
        after = finder.TapIndex();
        hint = DlgItemText(finder.m_hWnd, IDC_LOOPF_TAP_HINT);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(before, 1);
    // -1 means that no tap sequence is running; the next tap would be tap 0.
    EXPECT_EQ(after, -1);
    // Searching backwards from position 0 finds only a match at the very beginning, so this checks
    // how the text starts: the idle hint is back.
    EXPECT_EQ(hint.rfind("Con \"T\"", 0), 0u) << hint;
}

// Stopping with the play button ends the tap sequence, plays the loop again
// and brings its start back into view.
TEST_F(LoopFinder, StoppingEndsTheTapsAndShowsTheLoopsStart)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    // Neither -1, no sequence, nor a tap number, so a script that never got to the assignment
    // shows up in the check.
    int32_t index = -2;
    std::string hint;
    std::pair<int32_t, int32_t> range, view;
    bool playingOn = false;
    Run([&](CFindBPM& finder) {
        FindCursorEntry(finder.Source(), MARKER_START, nullptr)->mle_StartSample = 10 * kRate;
        SetPlayingFlag(true);
        MSG key{finder.m_hWnd, WM_CHAR, 'T', 0, 0, {}};
        finder.PreTranslateMessage(&key); // the end marker joins the start, the whole sound plays
        // The end is set after the first tap, since that tap has just put it on the start.
        FindCursorEntry(finder.Source(), MARKER_END, nullptr)->mle_StartSample = 12 * kRate;
        AdvanceUserClock(500);
        finder.PreTranslateMessage(&key); // the second tap: the sequence's time runs
        // The space bar does what the play button does; with playback running, it stops it.
        MSG space{finder.m_hWnd, WM_CHAR, ' ', 0, 0, {}};
        EXPECT_TRUE(finder.PreTranslateMessage(&space));
        index = finder.TapIndex();
        hint = DlgItemText(finder.m_hWnd, IDC_LOOPF_TAP_HINT);
        range = {finder.Source()->RangeInfo.ri_Left, finder.Source()->RangeInfo.ri_Right};
        const TrackViewRect& v = wave.sample->si_Views[0];
        view = {v.tv_FirstPos, v.tv_LastPos};
        // The ended sequence's time running out stops no later playback.
        SetPlayingFlag(true);
        // Well past the time a sequence is given: if the stop had left the timer running, it would
        // now end the playback started above.
        AdvanceUserClock(2100);
        Pump();
        playingOn = IsPlaying(nullptr, 0);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_TRUE(playingOn);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(hint.rfind("Con \"T\"", 0), 0u) << hint;
    // The played range is the loop again, seconds 10 to 12, and no longer the whole sound the
    // first tap had set.
    EXPECT_EQ(range, std::make_pair(10 * kRate, 12 * kRate));
    // The view starts at the loop's start and keeps its length of six seconds.
    EXPECT_EQ(view, std::make_pair(10 * kRate, 16 * kRate));
}

// Showing a marker centres the six seconds shown on it, within the sound;
// with both markers in view nothing moves.
TEST_F(LoopFinder, ShowingAMarkerCentresTheViewOnItWithinTheSound)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    // One button press: the markers and the view's first sample before it, and the first sample
    // expected after it.
    struct Case {
        int button;
        int32_t start, end, viewFirst, shownFirst;
    };
    // Centred means three seconds before the marker: 10 - 3 = 7. Half a second minus three would
    // be negative, so the view stops at 0; 19 - 3 = 16 would run past the 20 seconds, so it stops
    // at 14. In the last case 2 and 5 both lie within 1 to 7, and the view stays.
    const Case cases[] = {
        {IDC_LOOPF_SHOW_START, kRate / 2, 2 * kRate, 10 * kRate, 0},  // near the start
        {IDC_LOOPF_SHOW_START, 10 * kRate, 11 * kRate, 0, 7 * kRate}, // centred
        {IDC_LOOPF_SHOW_END, 2 * kRate, 19 * kRate, 0, 14 * kRate},   // near the end
        {IDC_LOOPF_SHOW_END, 2 * kRate, 5 * kRate, kRate, kRate},     // both in view
    };
    std::vector<std::pair<int32_t, int32_t>> shown;
    Run([&](CFindBPM& finder) {
        // A reference to the view the finder itself scrolls, so each press can be read straight
        // from it.
        TrackViewRect& v = wave.sample->si_Views[0];
        for (const Case& c : cases) {
            FindCursorEntry(finder.Source(), MARKER_START, nullptr)->mle_StartSample = c.start;
            FindCursorEntry(finder.Source(), MARKER_END, nullptr)->mle_StartSample = c.end;
            v.tv_FirstPos = c.viewFirst;
            v.tv_LastPos = c.viewFirst + 6 * kRate;
            Click(finder, c.button);
            shown.emplace_back(v.tv_FirstPos, v.tv_LastPos);
        }
        Click(finder, IDC_LOOPF_CANCEL);
    });
    // Asserted first, because the loop below indexes the cases by the results.
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], std::make_pair(cases[i].shownFirst, cases[i].shownFirst + 6 * kRate)) << i;
}

// Taps that would reach past the sound's end start the sequence over.
TEST_F(LoopFinder, TapsRunningPastTheEndStartOver)
{
    // Three seconds of silence: there is no onset to move a tap, so the positions are whole
    // seconds.
    WaveProject wave(std::vector<int16_t>(3 * kRate, 0));
    Place(wave, 0);
    std::vector<int32_t> indices;
    std::string hint;
    Run([&](CFindBPM& finder) {
        SetPlayingFlag(true);
        PlayUnits[0].pu_PlayPosition = 0;
        MSG key{finder.m_hWnd, WM_CHAR, 'T', 0, 0, {}};
        // The taps fall at 0, 1, 2 and 3 seconds, the last just at the sound's end.
        for (int tap = 0; tap < 4; ++tap) {
            if (tap > 0)
                AdvanceUserClock(1000);
            finder.PreTranslateMessage(&key);
            indices.push_back(finder.TapIndex());
        }
        hint = DlgItemText(finder.m_hWnd, IDC_LOOPF_TAP_HINT);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    // The fourth tap, two seconds after the second at one second in, would be at the end.
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, -1}));
    EXPECT_EQ(hint.rfind("Con \"T\"", 0), 0u) << hint;
}

TEST_F(LoopFinder, ToolTipsAnswerWindowToolsOnly)
{
    WaveProject wave(std::vector<int16_t>(20000, 0));
    Place(wave, 0);
    std::vector<std::string> texts;
    // Starts as a real text, so the null pointer expected below can come only from the finder's
    // answer.
    const char* byId = "unchanged";
    Run([&](CFindBPM& finder) {
        // Asks for a tip as a tool tip control would. The structure is zeroed, so a request left
        // unanswered returns a null pointer.
        auto ask = [&](int id, UINT flags) -> const char* {
            NMTTDISPINFO info{};
            info.hdr.code = TTN_NEEDTEXT;
            info.hdr.idFrom = reinterpret_cast<UINT_PTR>(finder.GetDlgItem(id)->GetSafeHwnd());
            info.uFlags = flags;
            finder.SendMessage(WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&info));
            return info.lpszText;
        };
        // Two buttons with a text and a field without one: the field is answered with an empty
        // string, not left unanswered.
        for (int id : {IDC_LOOPF_OK, IDC_LOOPF_LOOP_LATER, IDC_LOOPF_TEMPO}) {
            const char* text = ask(id, TTF_IDISHWND);
            texts.emplace_back(text ? text : "(none)");
        }
        // The same handle as before but without TTF_IDISHWND, so the value does not count as a
        // window and no text may be given.
        byId = ask(IDC_LOOPF_OK, 0);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"Chiudi finestra di dialogo e imposta le BPM per l' slideshow",
                                               "Sposta la selezione alla battuta successiva", ""}));
    EXPECT_EQ(byId, nullptr);
}

// The finder's tool tips start with the program's option and follow its switch.
TEST_F(LoopFinder, ToolTipsFollowTheProgramsSwitch)
{
    // The finder reads the option when it opens: bit 0x8 of word 1 turns the tips on, and the
    // other words read as 0.
    GetSettingsServices().GetProgramFlagWord = [](int word) { return word == 1 ? 0x8u : 0u; };
    WaveProject wave(std::vector<int16_t>(20000, 0));
    Place(wave, 0);
    std::vector<bool> on;
    Run([&](CFindBPM& finder) {
        on.push_back(finder.GetToolTips() != nullptr);
        // The switch has to reach a finder that is already open: its tool tip object goes away and
        // is made again.
        EnableBpmFinderToolTips(false);
        on.push_back(finder.GetToolTips() != nullptr);
        EnableBpmFinderToolTips(true);
        on.push_back(finder.GetToolTips() != nullptr);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    GetSettingsServices().GetProgramFlagWord = nullptr;
    EnableBpmFinderToolTips(true); // no finder: nothing
    EXPECT_EQ(on, (std::vector<bool>{true, false, true}));
}

TEST_F(LoopFinder, HidingTheHintsCutsTheWindowAboveThemAndIsRemembered)
{
    // Static, so that the two hooks below can share the word without capturing; it stands for the
    // stored setting.
    static uint32_t word;
    word = 0;
    SettingsServices& settings = GetSettingsServices();
    // The hooks are global and other tests use them, so they are put back after the run.
    const auto savedGet = settings.GetWord;
    const auto savedSet = settings.SetWord;
    settings.GetWord = [](SettingWord) { return word; };
    settings.SetWord = [](SettingWord, uint32_t value) { word = value; };
    WaveProject wave(std::vector<int16_t>(20000, 0));
    Place(wave, 0);
    int full = 0, collapsed = 0, top = 0;
    std::string hints;
    Run([&](CFindBPM& finder) {
        CRect r, mark;
        finder.GetWindowRect(&r);
        full = r.Height();
        hints = DlgItemText(finder.m_hWnd, IDC_LOOPF_HINTS);
        finder.GetDlgItem(IDC_LOOPF_HINTS_TOP)->GetWindowRect(&mark);
        // The control at the top of the hints marks where the window is cut: its distance from the
        // window's upper edge is the height that remains.
        top = mark.top - r.top;
        Click(finder, IDC_LOOPF_HIDE_HINTS);
        finder.GetWindowRect(&r);
        collapsed = r.Height();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    settings.GetWord = savedGet;
    settings.SetWord = savedSet;
    EXPECT_EQ(hints, "Suggerimenti per l'uso di Trova Loop\n\n");
    EXPECT_EQ(collapsed, top);
    EXPECT_LT(collapsed, full);
    // The word began at 0, so hiding the hints set this one bit and no other.
    EXPECT_EQ(word, 0x8000000u);
}

TEST_F(LoopFinder, ZoomingShowsOneToTenSeconds)
{
    // The views halve or double what they show.
    ViewServices& views = GetViewServices();
    const auto saved = views.MoveView;
    // Replaces the view's own zooming with a plain one that keeps the first sample and knows no
    // limits, so the limits seen below are the finder's.
    views.MoveView = [](ProjektInfo* project, ViewMotion motion, int32_t, int32_t) {
        TrackViewRect& v = FirstEntry<SampleInfo>(&project->pi_SampleInfoList)->si_Views[0];
        const int32_t length = v.tv_LastPos - v.tv_FirstPos;
        v.tv_LastPos = v.tv_FirstPos + (motion == ViewMotion::ZoomInAtCursor ? length / 2 : length * 2);
    };
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    std::vector<int32_t> shown;
    Run([&](CFindBPM& finder) {
        const TrackViewRect& v = wave.sample->si_Views[0];
        shown.push_back(v.tv_LastPos - v.tv_FirstPos);
        for (int id : {IDC_LOOPF_ZOOM_IN, IDC_LOOPF_ZOOM_IN, IDC_LOOPF_ZOOM_IN, IDC_LOOPF_ZOOM_OUT, IDC_LOOPF_ZOOM_OUT,
                       IDC_LOOPF_ZOOM_OUT, IDC_LOOPF_ZOOM_OUT}) {
            Click(finder, id);
            shown.push_back(v.tv_LastPos - v.tv_FirstPos);
        }
        Click(finder, IDC_LOOPF_CANCEL);
    });
    views.MoveView = saved;
    // In seconds: 6, 3 and 1.5, then 0.75 is held at 1; going back 2, 4 and 8, then 16 is held at
    // 10.
    EXPECT_EQ(shown, (std::vector<int32_t>{6 * kRate, 3 * kRate, kRate * 3 / 2, kRate, 2 * kRate, 4 * kRate, 8 * kRate,
                                           10 * kRate}));
}

TEST_F(LoopFinder, TheObjectsTempoIsStretchedToTheArrangementsAndNothingMoreIsApplied)
{
    WaveProject wave(std::vector<int16_t>(44100 * 4, 0));
    PlayListEntry* object = Place(wave, 0);
    // Taken before the stretch, to compare the new length with.
    const int32_t length = object->ple_EndZeit - object->ple_StartZeit;
    Run([&](CFindBPM& finder) {
        Type(finder, IDC_LOOPF_TEMPO, "120");
        Click(finder, IDC_LOOPF_STRETCH);
    });
    // The factor is the tempo ratio, 90 / 120 = 0.75; the playing time grows by its inverse, 4/3.
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip), 90.0 / 120.0, 1e-6);
    EXPECT_NEAR(object->ple_EndZeit - object->ple_StartZeit, length * 120.0 / 90.0, 2)
        << "played slower, it lasts longer";
    // Once stretched, the object runs at the arrangement's 90 BPM, while the sound it uses keeps
    // its own tempo.
    EXPECT_FLOAT_EQ(object->ple_BPM, 90);
    EXPECT_DOUBLE_EQ(wave.project.pi_BPM, 100) << "the sound's tempo is not set";
    EXPECT_DOUBLE_EQ(built->vip->pi_BPM, 90);
}

// An 8-bit sound is refused with a message, an arrangement without a selected
// object opens nothing; neither gets loop markers.
TEST_F(LoopFinder, AnEightBitSoundOrNoSelectedObjectOpensNothing)
{
    WaveProject wave(std::vector<int16_t>(20000, 0));
    PlayListEntry* object = Place(wave, 0);
    bool shown = false;
    // Runs only if a finder appears against expectation, and then closes it, so that the test
    // fails instead of waiting in the dialog.
    RunWhenModal([&] {
        shown = true;
        GetBpmFinderWindow()->EndDialog(IDCANCEL);
    });
    object->ple_SI->si_BytesPerSample = 1;
    OpenBpmFinder(built->vip);
    EXPECT_TRUE(ShowedBoxContaining("16 Bit"));
    // Two bytes per sample again, so the second refusal is due to the missing selection alone.
    object->ple_SI->si_BytesPerSample = 2;
    object->ple_Flags &= ~PLE_SELECTED;
    OpenBpmFinder(built->vip);
    EXPECT_FALSE(shown);
    // A refusal has to come before the finder sets up its markers, or the sound would keep them
    // without ever having been looked at.
    EXPECT_EQ(FindCursorEntry(&wave.project, MARKER_START, nullptr), nullptr);
    EXPECT_EQ(FindCursorEntry(&wave.project, MARKER_END, nullptr), nullptr);
    EXPECT_EQ(GetBpmFinderWindow(), nullptr);
    // Selected again, it opens.
    object->ple_Flags |= PLE_SELECTED;
    Run([&](CFindBPM& finder) { Click(finder, IDC_LOOPF_CANCEL); });
    // The same sound gets its markers once the finder does open, so the checks above did not pass
    // for want of a sound to mark.
    EXPECT_NE(FindCursorEntry(&wave.project, MARKER_START, nullptr), nullptr);
}

// The loop marks come from the object: the arrangement's markers inside it
// narrow them, a looping object ends at its loop's end; six seconds from
// the start are shown.
TEST_F(LoopFinder, TheLoopMarksComeFromTheObjectAndTheArrangementsMarkersInIt)
{
    // Twenty seconds at 1000 Hz from arrangement time 10000.
    WaveProject wave(std::vector<int16_t>(20000, 0));
    PlayListEntry* object = Place(wave, 10000, 1000);
    // Opens the finder afresh on each call, as the marks are set while it opens, and returns
    // start, end, played range and view in that order.
    const auto marks = [&] {
        std::vector<int32_t> v;
        Run([&](CFindBPM& finder) {
            const TrackViewRect& view = wave.sample->si_Views[0];
            v = {finder.StartPosition(),
                 finder.EndPosition(),
                 finder.Source()->RangeInfo.ri_Left,
                 finder.Source()->RangeInfo.ri_Right,
                 view.tv_FirstPos,
                 view.tv_LastPos};
            Click(finder, IDC_LOOPF_CANCEL);
        });
        return v;
    };
    MarkerPlacement at;
    // The object starts at 10000, so an arrangement marker at 12000 lies 2000 samples into the
    // sound.
    at.mp_Position = at.mp_Position2 = 12000;
    ASSERT_NE(NewCursorEntry(built->vip, MARKER_START, &at, nullptr), nullptr);
    at.mp_Position = at.mp_Position2 = 25000;
    ASSERT_NE(NewCursorEntry(built->vip, MARKER_END, &at, nullptr), nullptr);
    EXPECT_EQ(marks(), (std::vector<int32_t>{2000, 17000, 2000, 17000, 2000, 8000}));
    // Markers outside the object leave it whole; a looping one ends at its loop's end.
    FindStartMarker(built->vip)->mle_StartSample = 5000;
    FindEndMarker(built->vip)->mle_StartSample = 40000;
    object->ple_Flags |= PLE_LOOP_INIT;
    object->ple_LoopEnd = 9000;
    EXPECT_EQ(marks(), (std::vector<int32_t>{0, 9000, 0, 9000, 0, 6000}));
}

TEST_F(LoopFinder, AStretchedObjectIsLookedAtUnstretchedAndGetsItsFactorBack)
{
    WaveProject wave(std::vector<int16_t>(44100 * 4, 0));
    PlayListEntry* object = Place(wave, 0);
    // The object gets a user factor of 1.5 before the finder sees it, so there is something to
    // undo and to bring back.
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(object, 1.5, 0, 0x215, built->vip));
    ApplyObjectTimeFactor(built->vip, object, false);
    // The question of string 1745 with "Sì" and "No", which the user may hide.
    static std::vector<int> answers;
    static std::vector<std::vector<UINT>> asked;
    // The answers are used up in order: 2 refuses at the first opening, 1 agrees at the second.
    answers = {2, 1};
    asked.clear();
    GetRequesterServices().AskHideableQuestionId = [](UINT text, UINT yes, UINT no, DWORD flags) {
        // Of the flags only the lowest bit is recorded, so the check does not depend on the
        // others.
        asked.push_back({text, yes, no, UINT(flags & 0x1)});
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    // Refused: the finder ends and nothing changes.
    bool shown = false;
    RunWhenModal([&] {
        shown = true;
        GetBpmFinderWindow()->EndDialog(IDCANCEL);
    });
    OpenBpmFinder(built->vip);
    EXPECT_FALSE(shown);
    // After the refusal the stretch must be as it was, and not already taken off.
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip), 1.5, 1e-6);
    // Accepted: unstretched while the finder runs, stretched again after Cancel.
    double during = 0;
    Run([&](CFindBPM& finder) {
        during = GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip);
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_NEAR(during, 1.0, 1e-6);
    EXPECT_NEAR(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, built->vip), 1.5, 1e-6);
    GetRequesterServices().AskHideableQuestionId = nullptr;
    const std::vector<UINT> question{1745, 1638, 1940, 1};
    // The question is asked once at each opening, with the same texts, whatever was answered
    // before.
    EXPECT_EQ(asked, (std::vector<std::vector<UINT>>{question, question}));
}

TEST_F(LoopFinder, DraggingAMarkerShowsTheTempoOfTheNewLoop)
{
    // The views move the END marker to x samples (times 100).
    static std::vector<std::string> calls;
    calls.clear();
    ViewServices& views = GetViewServices();
    // The whole table is copied, so that one assignment after the run brings back every hook
    // replaced here.
    const ViewServices saved = views;
    views.BeginMarkerDrag = [](ProjektInfo*, int x, int, UINT flags) {
        calls.push_back("begin " + std::to_string(x) + " " + std::to_string(flags));
    };
    // Stands in for the view's drag: 441 x 100 puts the end marker at 44100, one second into the
    // sound.
    views.TrackMarkerDrag = [](ProjektInfo* p, int x, int, UINT flags) {
        FindCursorEntry(p, MARKER_END, nullptr)->mle_StartSample = x * 100;
        calls.push_back("track " + std::to_string(x) + " " + std::to_string(flags));
    };
    views.EndMarkerDrag = [](ProjektInfo*, int x, int, UINT, DWORD held) {
        calls.push_back("end " + std::to_string(x) + " " + std::to_string(held));
    };
    static SampleInfo* objectTrack = nullptr;
    views.MarkTrackForRedraw = [](SampleInfo* track, int) {
        calls.push_back(track && track == objectTrack ? "redraw the object's track" : "redraw another track");
    };
    WaveProject wave(SoxClicks(dir, 20, 1));
    // Kept for comparing pointers: the redraw has to be asked for on the arrangement's track that
    // holds the object, not on the sound's own track.
    objectTrack = FindTrackOfObject(Place(wave, 0));
    std::string tempo;
    bool released = false;
    Run([&](CFindBPM& finder) {
        finder.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
        // The clock moves while the button is down, so the release should report a press of 700
        // ms.
        AdvanceUserClock(700);
        finder.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(441, 40));
        // Read before the button is released: the tempo has to follow the marker during the drag.
        tempo = DlgItemText(finder.m_hWnd, IDC_LOOPF_TEMPO);
        finder.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(441, 40));
        released = GetCapture() != finder.m_hWnd;
        // Without a press held, moves are not drags.
        finder.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 40));
        Click(finder, IDC_LOOPF_CANCEL);
    });
    views = saved;
    // Four beats in one second.
    EXPECT_EQ(tempo, "240.00");
    EXPECT_TRUE(released);
    // MK_LBUTTON is 1 and MK_SHIFT is 4, so the press passes 1 and the move 5. The later move
    // without a press leaves no entry.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"begin 30 1", "track 441 5", "end 441 700", "redraw the object's track"}));
}

TEST_F(LoopFinder, AClickInTheTapAreaIsATap)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    int32_t inside = -2, outside = -2;
    Run([&](CFindBPM& finder) {
        SetPlayingFlag(true);
        // A real mouse click on the loop box, which lies outside the tap area, so it must not
        // start a sequence.
        ClickDlgItem(finder.m_hWnd, IDC_LOOPF_MAKE_LOOP);
        outside = finder.TapIndex();
        ClickDlgItem(finder.m_hWnd, IDC_LOOPF_TAP_AREA);
        inside = finder.TapIndex();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(outside, -1);
    EXPECT_EQ(inside, 0);
}

TEST_F(LoopFinder, CrossingMarkersSwapPlacesWhileTheFinderRuns)
{
    // NormalizeStartEndMarkers belongs to the model, and these services connect the finder with
    // the rest of the program, so they are installed before the markers cross.
    InstallTempoDialogServices();
    WaveProject wave(std::vector<int16_t>(20000, 0));
    Place(wave, 0);
    int32_t start = 0, end = 0;
    Run([&](CFindBPM& finder) {
        FindCursorEntry(finder.Source(), MARKER_START, nullptr)->mle_StartSample = 9000;
        FindCursorEntry(finder.Source(), MARKER_END, nullptr)->mle_StartSample = 3000;
        // The start at 9000 lies behind the end at 3000; putting them in order has to reach the
        // finder's own positions too.
        NormalizeStartEndMarkers(finder.Source(), nullptr);
        start = finder.StartPosition();
        end = finder.EndPosition();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    // Asked while the services are still installed: with the dialog closed, the finder must no
    // longer count as open.
    EXPECT_FALSE(GetTempoServices().IsTempoFinderOpen());
    RemoveTempoDialogServices();
    EXPECT_EQ(start, 3000);
    EXPECT_EQ(end, 9000);
}

TEST_F(LoopFinder, PaintingAndCancelLeaveTheSoundsTempoAndTheTaps)
{
    WaveProject wave(SoxClicks(dir, 20, 1));
    PlayListEntry* object = Place(wave, 0);
    int32_t indexAfterPaint = -2;
    Run([&](CFindBPM& finder) {
        // A typed tempo that Cancel has to throw away; without it the checks below would hold even
        // if Cancel wrote values back.
        Type(finder, IDC_LOOPF_TEMPO, "150");
        SetPlayingFlag(true);
        // A small t counts as a tap just as the capital does.
        MSG key{finder.m_hWnd, WM_CHAR, 't', 0, 0, {}};
        finder.PreTranslateMessage(&key);
        // Paints at once instead of waiting for the message loop, so the repaint has surely
        // happened before the index is read.
        finder.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        indexAfterPaint = finder.TapIndex();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_EQ(indexAfterPaint, 0) << "a repaint does not end the tap sequence";
    EXPECT_DOUBLE_EQ(wave.project.pi_BPM, 100);
    // The value set by Place, so the sound's beat length was not written either.
    EXPECT_DOUBLE_EQ(wave.project.pi_SamplesPerUnit, 1234.5);
    EXPECT_DOUBLE_EQ(built->vip->pi_BPM, 90);
    EXPECT_EQ(object->ple_StartZeit, 0);
}

TEST_F(LoopFinder, AScrollingDragDrawsTheSoundAgainAndAPressShowsTheLoopsTempo)
{
    // The views scroll the display by 1000 samples on a press and on a move, the markers stay.
    static int drawn;
    drawn = 0;
    ViewServices& views = GetViewServices();
    const ViewServices saved = views;
    // Serves press and move alike: the view shifts but the markers stay, so the finder can notice
    // the change only by the view.
    const auto scroll = [](ProjektInfo* p, int, int, UINT) {
        TrackViewRect& view = FirstEntry<SampleInfo>(&p->pi_SampleInfoList)->si_Views[0];
        view.tv_FirstPos += 1000;
        view.tv_LastPos += 1000;
    };
    views.BeginMarkerDrag = scroll;
    views.TrackMarkerDrag = scroll;
    // Counts how often the sound is drawn, which is all this test needs of the drawing.
    views.DrawWaveInDialogControl = [](ProjektInfo*, void*) { ++drawn; };
    WaveProject wave(SoxClicks(dir, 20, 1));
    Place(wave, 0);
    int pressDraws = 0, moveDraws = 0;
    std::string pressTempo, loopTempo, moveTempo;
    Run([&](CFindBPM& finder) {
        char text[32];
        // Works out the expected tempo from the markers: four beats over the 20 seconds of the
        // whole sound are 12.00 BPM, in the two decimals the finder shows.
        std::snprintf(text, sizeof text, "%.2f", 4 * 60.0 * kRate / (finder.EndPosition() - finder.StartPosition()));
        loopTempo = text;
        // The tempo right after the message, and how often the sound is drawn for it.
        const auto send = [&](UINT message, WPARAM flags, int x, std::string& tempo, int& draws) {
            // Repaints still waiting are done before the count is zeroed, so only those caused by
            // this message are counted. The tempo is read before the second Pump, which brings
            // those repaints.
            Pump();
            drawn = 0;
            finder.SendMessage(message, flags, MAKELPARAM(x, 40));
            tempo = DlgItemText(finder.m_hWnd, IDC_LOOPF_TEMPO);
            Pump();
            draws = drawn;
        };
        send(WM_LBUTTONDOWN, MK_LBUTTON, 30, pressTempo, pressDraws);
        // A tempo that does not fit the markers: if the move worked the tempo out anew, the field
        // would no longer read 150.
        Type(finder, IDC_LOOPF_TEMPO, "150");
        send(WM_MOUSEMOVE, MK_LBUTTON, 300, moveTempo, moveDraws);
        finder.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 40));
        Click(finder, IDC_LOOPF_CANCEL);
    });
    views = saved;
    EXPECT_EQ(pressTempo, loopTempo);
    EXPECT_GT(pressDraws, 0);
    EXPECT_EQ(moveTempo, "150") << "a move that moved no marker keeps the tempo";
    EXPECT_GT(moveDraws, 0);
}

TEST_F(LoopFinder, TheLoopBoxGivesUpTheFocusAndTheHintsAreOnWhite)
{
    WaveProject wave(std::vector<int16_t>(20000, 0));
    Place(wave, 0);
    bool focusMoved = false;
    HGDIOBJ hints = nullptr, hideBox = nullptr, tapHint = nullptr;
    int hideBoxMode = 0;
    Run([&](CFindBPM& finder) {
        // A real click, because only that gives the box the focus the finder then has to pass on.
        ClickDlgItem(finder.m_hWnd, IDC_LOOPF_MAKE_LOOP);
        focusMoved = GetFocus() == finder.GetDlgItem(IDC_LOOPF_FOCUS)->GetSafeHwnd();
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // Sends a control's colour request as the control would. The answer is the brush for its
        // background, and stock brushes are shared, so handles can be compared.
        const auto brush = [&](UINT message, int id) {
            return reinterpret_cast<HGDIOBJ>(
                finder.SendMessage(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                   reinterpret_cast<LPARAM>(finder.GetDlgItem(id)->GetSafeHwnd())));
        };
        hints = brush(WM_CTLCOLORSTATIC, IDC_LOOPF_HINTS);
        tapHint = brush(WM_CTLCOLORSTATIC, IDC_LOOPF_TAP_HINT);
        hideBox = brush(WM_CTLCOLORBTN, IDC_LOOPF_HIDE_HINTS);
        // Read right after the hide box's request, since all three requests use this one device
        // context and a later one could change the mode.
        hideBoxMode = dc.GetBkMode();
        Click(finder, IDC_LOOPF_CANCEL);
    });
    EXPECT_TRUE(focusMoved);
    EXPECT_EQ(hints, GetStockObject(WHITE_BRUSH));
    // The tap hint lies outside the white hints, so it gets neither the white nor the empty brush.
    EXPECT_NE(tapHint, GetStockObject(WHITE_BRUSH));
    EXPECT_NE(tapHint, GetStockObject(NULL_BRUSH));
    // An empty brush together with transparent text lets what lies behind the box show through.
    EXPECT_EQ(hideBox, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(hideBoxMode, TRANSPARENT);
}

} // namespace
