// The gater dialog driven inside its modal loop over an arrangement with one
// selected audio object: its buttons and faders change the program's
// settings, the slice numbers show on their colours, the space bar plays
// the live preview through the virtual device, and OK gates the object's
// sound as a block command (8-bit sounds in place, without slices).
#include "EditingFixture.h"

#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "VirtualAudio.h"

#include "editing/GaterDialog.h"
#include "editing/SourceAudio.h"
#include "editing/WaveProjektObjects.h"

#include "audio/EffectServices.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "listeners/ViewServices.h"
#include "gui/core/Animation.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

using namespace tev::test;

namespace editing {
namespace {

using ScriptedGater = Scripted<CGATER>;

// Sixteen steps of this sound are 1000 frames each, the step length the checks on single frames
// below count with.
constexpr int32_t kFrames = 16000;
// Longer than the buffers the preview fills before it starts.
constexpr int32_t kPreviewFrames = 160000;

// Shared ground for the dialog tests: one track, an installed skin and a user clock that moves
// only when a test advances it. The gater's settings belong to the program, not to a dialog, so
// SetUp puts them back to their defaults; otherwise one test's faders would show in the next.
class GaterDialogTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path() / "skin");
        built = std::make_unique<ArrangementBuilder>(1);
        // The arrangement and the fixture's waveRate get one and the same rate.
        built->vip->pi_Periods = waveRate = 44100;
        GetProgramGater() = ProgramGater{};
        UseManualUserClock(500000);
    }
    void TearDown() override
    {
        // The animation helper goes first and its pending messages are pumped while the manual
        // clock still runs; only then do the clock, the arrangement and the skin go, in the
        // reverse of the order SetUp made them.
        zqlibs::animation::ReleaseSharedAnimationHelper();
        Pump();
        UseRealUserClock();
        built.reset();
        skin.reset();
        EditingTest::TearDown();
    }
    PlayListEntry* SelectedObject(ProjektInfo* source)
    {
        // CreateObjectsFromWaveProjekt is not handed the sound, so it has to be made the current
        // one before the call. The result can be null, which is why callers assert on it.
        SampleBase->sb_CurrentWaveProjekt = source;
        WaveObjectStyle style;
        PlayListEntry* o = CreateObjectsFromWaveProjekt(built->vip, 0, 0, style);
        if (o)
            o->ple_Flags |= PLE_SELECTED;
        return o;
    }
    // DoModal blocks until the script calls EndDialog, so a script has to end with it. For the
    // same reason scripts may capture the test's locals by reference. The value returned is the
    // one given to EndDialog.
    INT_PTR Run(const std::function<void(ScriptedGater&)>& script)
    {
        ScriptedGater dialog(built->vip);
        dialog.script = script;
        return dialog.DoModal();
    }
    // SendMessage returns after the handler has run, so a test can read the settings or a label
    // right after a click.
    static void Click(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The faders glide to their values on the 30 ms animation timer.
    static void LetFadersSettle()
    {
        // Twenty ticks of 30 ms make 600 ms. Each advance of the clock needs its own Pump, which
        // delivers the timer message that moves the faders one stage on.
        for (int t = 0; t < 600; t += 30) {
            AdvanceUserClock(30);
            Pump();
        }
    }
    static void MoveFader(CGATER& dialog, int column, long value)
    {
        // Setting the position is followed by the scroll message a dragged fader would send its
        // parent; the message is what reaches the dialog's settings. The window handle in its last
        // parameter tells the dialog which column moved.
        dialog.m_faders[column].SetPos(value, FALSE, FALSE);
        dialog.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, value),
                           reinterpret_cast<LPARAM>(dialog.m_faders[column].GetSafeHwnd()));
    }
    // Reads a pixel of the composed screen, dx and dy counted from the control's top left corner.
    // Painting has to be done by then, so callers pump first.
    static COLORREF ScreenAt(CWnd& dialog, int id, int dx, int dy)
    {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, id), &r);
        return ComposeScreen().ColorAt(r.left + dx, r.top + dy);
    }
    static GaterSettings& Settings() { return GetProgramGater().settings; }
    static SampleInfo* First(ProjektInfo* p) { return FirstEntry<SampleInfo>(&p->pi_SampleInfoList); }

    std::unique_ptr<InstalledSkin> skin;
    std::unique_ptr<ArrangementBuilder> built;
};

TEST_F(GaterDialogTest, WithoutASelectedAudioObjectNothingOpens)
{
    // Only the flag is set, no sound runs. It is read back before it is cleared, so that the
    // clean-up cannot hide a command that stopped playback, and the flag does not leak into later
    // tests.
    SetPlayingFlag(true);
    RunGaterCommand(built->vip);
    const bool stillPlaying = IsPlaying(nullptr, 0);
    SetPlayingFlag(false);
    EXPECT_FALSE(GetProgramGater().opened);
    EXPECT_EQ(GetCurrentGaterDialog(), nullptr);
    EXPECT_TRUE(stillPlaying) << "what plays is left alone";
}

TEST_F(GaterDialogTest, TheButtonsAndFadersSetTheProgramsSettings)
{
    ASSERT_NE(SelectedObject(FilledWaveProjekt("gate.wav", kFrames)), nullptr);
    // The controls exist only while the dialog runs, so the script notes what it sees here and the
    // expectations follow after DoModal.
    struct Seen {
        std::string steps, afterFour, fewer, firstSlice, lastSlice;
        bool volumeChecked = false, current = false;
        int32_t level3 = 0, frequency3 = 0, filterLevel3 = 0;
        COLORREF slice0 = 0, slice15 = 0, thumb = 0;
    } seen;
    const INT_PTR result = Run([&](ScriptedGater& d) {
        seen.current = GetCurrentGaterDialog() == &d;
        seen.steps = DlgItemText(d.m_hWnd, IDC_GATER_STEP_COUNT);
        seen.volumeChecked = d.IsDlgButtonChecked(IDC_GATER_VOLUME_MODE) != 0;
        // The step counts form a ring of four: four clicks up from 16 end at 16 again, and one
        // click down from 16 gives 128.
        for (int i = 0; i < 4; ++i)
            Click(d, IDC_GATER_MORE_STEPS);
        seen.afterFour = DlgItemText(d.m_hWnd, IDC_GATER_STEP_COUNT);
        Click(d, IDC_GATER_FEWER_STEPS);
        seen.fewer = DlgItemText(d.m_hWnd, IDC_GATER_STEP_COUNT);
        // Slice 16 goes up to 1, slice 1 down to 16.
        Click(d, IDC_GATER_SLICE_UP + 15);
        // Slices are stored from 0 and shown from 1, and both ends wrap: the first column now
        // holds slice 15 and shows 16, the last holds 0 and shows 1.
        Click(d, IDC_GATER_SLICE_DOWN + 0);
        seen.firstSlice = DlgItemText(d.m_hWnd, IDC_GATER_SLICE + 0);
        seen.lastSlice = DlgItemText(d.m_hWnd, IDC_GATER_SLICE + 15);
        // The new numbers and colours are painted by pending messages, so these must be handled
        // before the pixels are read.
        Pump();
        seen.slice0 = ScreenAt(d, IDC_GATER_SLICE + 0, 1, 1);
        seen.slice15 = ScreenAt(d, IDC_GATER_SLICE + 15, 1, 1);
        // A fader at 100 shows its thumb half way up.
        LetFadersSettle();
        RECT fader{};
        ::GetWindowRect(d.m_faders[0].GetSafeHwnd(), &fader);
        // Faders run from 0 to 200, so at 100 the thumb covers the control's centre pixel, which
        // has to be strong in red and weak in blue.
        seen.thumb = ScreenAt(d, IDC_GATER_FADER, (fader.right - fader.left) / 2, (fader.bottom - fader.top) / 2);
        MoveFader(d, 3, 50);
        seen.level3 = Settings().level[3];
        // The fader itself stays at 50; switching the mode changes what that position means, so
        // the same column is read again.
        Click(d, IDC_GATER_FILTER_MODE);
        seen.frequency3 = Settings().frequency[3];
        seen.filterLevel3 = Settings().level[3];
        Screenshot(d.m_hWnd, "gater");
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(seen.current);
    EXPECT_EQ(GetCurrentGaterDialog(), nullptr);
    EXPECT_EQ(seen.steps, "16");
    EXPECT_TRUE(seen.volumeChecked);
    EXPECT_EQ(seen.afterFour, "16");
    EXPECT_EQ(seen.fewer, "128");
    EXPECT_EQ(seen.firstSlice, "16");
    EXPECT_EQ(seen.lastSlice, "1");
    // Each number on its slice's colour.
    EXPECT_EQ(seen.slice0, kGaterSliceColours[15]);
    EXPECT_EQ(seen.slice15, kGaterSliceColours[0]);
    EXPECT_TRUE(GetRValue(seen.thumb) > 200 && GetBValue(seen.thumb) < 100) << std::hex << seen.thumb;
    EXPECT_EQ(seen.level3, 50);
    // For fader 50 the exponent is 2.6 + 0.4545 = 3.0545, which gives about 1133.8 and is cut to
    // 1133. The level belonging to this position in filter mode is 30, not 50.
    EXPECT_EQ(seen.frequency3, int32_t(std::pow(10.0, 2.6 + 50 / 110.0)));
    EXPECT_EQ(seen.filterLevel3, 30);
    // The settings stay for the next opening, which keeps them.
    EXPECT_TRUE(GetProgramGater().opened);
    // The dialog was cancelled, yet its changes are there: the controls write straight into the
    // program's settings, not only on OK.
    EXPECT_TRUE(Settings().filterMode);
    EXPECT_EQ(Settings().steps, 128);
    std::string reopened;
    Run([&](ScriptedGater& d) {
        reopened = DlgItemText(d.m_hWnd, IDC_GATER_STEP_COUNT);
        // A reopened dialog's faders also glide to their stored values, so GetPos is compared only
        // after they have settled.
        LetFadersSettle();
        EXPECT_EQ(d.m_faders[3].GetPos(), 50);
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_GATER_FILTER_MODE));
        // Reset keeps the mode.
        Click(d, IDC_GATER_RESET);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(reopened, "128");
    EXPECT_TRUE(Settings().filterMode);
    EXPECT_EQ(Settings().steps, 16);
    for (int k = 0; k < kGaterColumns; ++k) {
        EXPECT_EQ(Settings().fader[k], 100);
        EXPECT_EQ(Settings().slice[k], k);
    }
}

TEST_F(GaterDialogTest, RandomLevelsAndSlicesStayInTheirRangesAndComeBack)
{
    ASSERT_NE(SelectedObject(FilledWaveProjekt("gate.wav", kFrames)), nullptr);
    Run([&](ScriptedGater& d) {
        // The values are drawn at random, so one round proves little; twenty rounds give a value
        // out of range many chances to show.
        for (int round = 0; round < 20; ++round) {
            Click(d, IDC_GATER_RANDOM_LEVELS);
            Click(d, IDC_GATER_RANDOM_SLICES);
            // The settings change at once but the faders follow on the timer; without this wait
            // GetPos would still give a position on the way.
            LetFadersSettle();
            for (int k = 0; k < kGaterColumns; ++k) {
                ASSERT_GE(Settings().level[k], 0);
                ASSERT_LE(Settings().level[k], 200);
                ASSERT_EQ(d.m_faders[k].GetPos(), Settings().fader[k]);
                ASSERT_EQ(DlgItemText(d.m_hWnd, IDC_GATER_SLICE + k), std::to_string(Settings().slice[k] + 1));
            }
        }
        Click(d, IDC_GATER_LEVELS_100);
        Click(d, IDC_GATER_SLICES_IN_ORDER);
        d.EndDialog(IDCANCEL);
    });
    for (int k = 0; k < kGaterColumns; ++k) {
        EXPECT_EQ(Settings().level[k], 100);
        EXPECT_EQ(Settings().slice[k], k);
    }
}

TEST_F(GaterDialogTest, TheWaveAreaIsDrawnOnGreyWithTheStepGroupsAndTheTempoKept)
{
    ProjektInfo* source = FilledWaveProjekt("gate.wav", kFrames);
    ASSERT_NE(SelectedObject(source), nullptr);
    // The sound and the arrangement get different tempos, so the drawing call shows which of the
    // two it was given.
    source->pi_BPM = 90.0;
    const double beat = source->pi_SamplesPerUnit;
    built->vip->pi_BPM = 120.0;
    struct Call {
        int32_t start = -1, end = -1, groups = 0;
        double tempo = 0, beat = 0;
    };
    // The replacement below captures nothing, so it can reach only a static. Being static, the
    // record is cleared before use.
    static Call call;
    call = {};
    const auto saved = GetViewServices().DrawWaveInDialogRect;
    GetViewServices().DrawWaveInDialogRect = [](ProjektInfo* p, int32_t start, int32_t end, void*, const int32_t*,
                                                int32_t groups) {
        // The tempo and beat are copied during the call because the sound has its own values back
        // once drawing is over.
        call = {start, end, groups, p->pi_BPM, p->pi_SamplesPerUnit};
    };
    COLORREF area = 0;
    Run([&](ScriptedGater& d) {
        Click(d, IDC_GATER_MORE_STEPS);
        Click(d, IDC_GATER_MORE_STEPS);
        Pump();
        // The replacement paints nothing, so this pixel shows the ground the dialog itself laid
        // under the waveform.
        area = ScreenAt(d, IDC_GATER_WAVE, 10, 10);
        d.EndDialog(IDCANCEL);
    });
    // The services are shared by the whole program, so the real drawing function has to be put
    // back.
    GetViewServices().DrawWaveInDialogRect = saved;
    EXPECT_EQ(area, RGB(192, 192, 192));
    EXPECT_EQ(call.start, 0);
    EXPECT_EQ(call.end, kFrames);
    // One group stands for 16 steps: two clicks up from 16 give 64 steps, and 64 / 16 = 4.
    EXPECT_EQ(call.groups, 4); // 64 steps
    EXPECT_DOUBLE_EQ(call.tempo, 120.0);
    // Samples per beat at the arrangement's tempo: at 44100 Hz and 120 beats a minute, 22050.
    EXPECT_DOUBLE_EQ(call.beat, source->pi_Periods * 60.0 / 120.0);
    // Drawing leaves the sound's own tempo alone.
    EXPECT_DOUBLE_EQ(source->pi_BPM, 90.0);
    EXPECT_DOUBLE_EQ(source->pi_SamplesPerUnit, beat);
}

// The time ruler of the waveform, drawn in its band above it, falls inside
// the dialog below the caption: its numbers are not cut at the top.
TEST_F(GaterDialogTest, TheWaveformLeavesRoomForItsRulerAboveIt)
{
    ProjektInfo* source = FilledWaveProjekt("gate.wav", kFrames);
    ASSERT_NE(SelectedObject(source), nullptr);
    ASSERT_NE(SampleBase, nullptr);
    CRect area;
    Run([&](ScriptedGater& d) {
        d.GetDlgItem(IDC_GATER_WAVE)->GetWindowRect(&area);
        // In client coordinates 0 lies just below the caption, so the top of the area is the
        // height left for the ruler.
        d.ScreenToClient(&area);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_GE(area.top, SampleBase->sb_RulerHeight + 4);
}

TEST_F(GaterDialogTest, OkGatesTheSelectedObjectAsABlockCommand)
{
    ProjektInfo* source = FilledWaveProjekt("gate.wav", kFrames);
    PlayListEntry* object = SelectedObject(source);
    ASSERT_NE(object, nullptr);
    // A copy of the values taken before the command, to compare the gated sound with.
    const std::vector<int32_t> before = Values(First(source));
    const auto saved = GetEffectServices().OpenGaterDialog;
    ASSERT_TRUE(saved) << "the document's command 33147 opens the dialog";
    // The dialog of the command, scripted from outside on a timer of the
    // real clock: column 1 silent, then OK.
    UseRealUserClock();
    // The command opens its own dialog and blocks, so no script can be passed in. The timer fires
    // within the modal loop and tries again every 10 ms until the dialog has a window, then ends
    // itself before pressing OK so that it cannot fire a second time.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (auto* d = GetCurrentGaterDialog(); d && d->GetSafeHwnd()) {
            KillTimer(nullptr, id);
            d->m_faders[1].SetPos(0, FALSE, FALSE);
            d->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                           reinterpret_cast<LPARAM>(d->m_faders[1].GetSafeHwnd()));
            d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    });
    saved(built->vip);
    // Ends the timer also when no dialog ever opened and the callback never did so.
    KillTimer(nullptr, timer);
    ProjektInfo* copy = object->ple_PI;
    ASSERT_NE(copy, source) << "the gated sound is a processed copy";
    const std::vector<int32_t> after = Values(First(copy));
    ASSERT_EQ(after.size(), before.size());
    // 16000 / 16 = 1000 frames. A frame holds two values, so f * 2 is its first channel and f * 2
    // + 1 its second.
    const int64_t step = kFrames / 16;
    // Step 1 is silent, steps 2.. play as before (up to the seam fades).
    for (int64_t f = step + 1; f < 2 * step - 20; ++f)
        ASSERT_EQ(after[size_t(f * 2)], 0) << f;
    for (int64_t f = 3 * step; f < 4 * step; ++f)
        ASSERT_EQ(after[size_t(f * 2 + 1)], before[size_t(f * 2 + 1)]) << f;
    // Step 0 glides down to the silent column over its last 20 frames.
    EXPECT_EQ(after[size_t((step - 30) * 2)], before[size_t((step - 30) * 2)]);
    // Frame 990 is 10 frames into the 20-frame glide from 100 % to 0, hence half the value; the
    // tolerance of 1 is for rounding. Frame 970 above lies before the glide and is unchanged.
    EXPECT_NEAR(after[size_t((step - 10) * 2)], before[size_t((step - 10) * 2)] * 0.5, 1.0);
}

TEST_F(GaterDialogTest, EachStepOfTheGatedFileHasItsColumnsLevel)
{
    ProjektInfo* source = FilledWaveProjekt("levels.wav", kFrames * 2);
    PlayListEntry* object = SelectedObject(source);
    ASSERT_NE(object, nullptr);
    // The ungated sound is written to a file before the command runs, as the input side of the
    // comparison.
    const std::string input = WrittenWave(source);
    ProgramGater& gater = GetProgramGater();
    // No dialog runs in this test, so what it would leave behind is set by hand: the opened mark
    // and a full set of settings.
    gater.opened = true;
    ResetGaterSettings(gater.settings);
    for (int k = 0; k < kGaterColumns; ++k)
        SetGaterFader(gater.settings, k, 5 + 6 * k); // below 100 %: full-scale values do not clip
    ProcessRequest request;
    request.project = built->vip;
    request.command = PROCESS_GATE;
    (void)ProcessSelectedObjectsAudio(request, false);
    // The script compares the two files in 16 steps and prints a step number and a level ratio for
    // each.
    const tev::test::CommandResult levels = tev::test::RunPythonScript("editing/gater_step_levels.py",
                                                                       {input, WrittenWave(object->ple_PI), "16"});
    ASSERT_EQ(levels.exitCode, 0) << levels.output;
    std::istringstream lines(levels.output);
    int step = 0, count = 0;
    double ratio = 0;
    while (lines >> step >> ratio) {
        ++count;
        // Column 0 stands at 5 %, column 3 at 23 % and column 15 at 95 %, so a step gated with its
        // neighbour's level is 0.06 off and fails.
        EXPECT_NEAR(ratio, (5 + 6 * step) / 100.0, 0.01) << "step " << step;
    }
    // Without this count, empty output would pass, since the loop would check nothing.
    EXPECT_EQ(count, 16);
}

TEST_F(GaterDialogTest, An8BitSoundIsGatedInPlaceWithoutSlices)
{
    // One channel of 8 bits: a value is a frame here, so indices are not doubled as they are for
    // the stereo sounds.
    ProjektInfo* source = FilledWaveProjekt("gate8.wav", kFrames, 1, 8);
    PlayListEntry* object = SelectedObject(source);
    ASSERT_NE(object, nullptr);
    const std::vector<int32_t> before = Values(First(source));
    ProgramGater& gater = GetProgramGater();
    gater.opened = true;
    ResetGaterSettings(gater.settings);
    // Column 2 at 50 % is the only level changed, so the parts away from it must come back exactly
    // as they were.
    SetGaterFader(gater.settings, 2, 50);
    // Slices are not used on 8-bit sounds.
    std::swap(gater.settings.slice[5], gater.settings.slice[6]);
    ProcessRequest request;
    request.project = built->vip;
    request.command = PROCESS_GATE;
    (void)ProcessSelectedObjectsAudio(request, false);
    const std::vector<int32_t> after = Values(First(object->ple_PI));
    ASSERT_EQ(after.size(), before.size());
    // 16000 / 16 = 1000 values, so column 2 covers 2000 to 2999 and the glide into it starts at
    // 1980.
    const int64_t part = kFrames / 16;
    // The values read back in 16-bit units: one 8-bit step is 256.
    auto near = [](double want, int32_t got) { return std::abs(want - got) <= 256.0; };
    // Column 1 glides into column 2's 50 % over its last 20 values.
    EXPECT_EQ(after[size_t(2 * part - 21)], before[size_t(2 * part - 21)]);
    // One glide step is 0.5 / 20 = 0.025 of the value. At 16000 that is 400, more than the
    // tolerance of 256; on quieter values a wrong step could pass unseen.
    int loud = 0;
    for (int64_t j = 0; j < 20; ++j) {
        const size_t i = size_t(2 * part - 20 + j);
        // Loud values, where a level off by one glide step shows.
        if (std::abs(before[i]) < 16000)
            continue;
        ++loud;
        // Ten values into the glide, for example, the factor is 1 - 0.5 * 10 / 20 = 0.75.
        EXPECT_TRUE(near(before[i] * (1.0 - 0.5 * double(j) / 20.0), after[i])) << j;
    }
    // Keeps the loop above from passing because it skipped nearly everything.
    EXPECT_GE(loud, 5);
    // Stops 20 values short, where the level glides back up to column 3's 100 %.
    for (int64_t i = 2 * part; i < 3 * part - 20; ++i)
        ASSERT_TRUE(near(before[size_t(i)] * 0.5, after[size_t(i)])) << i;
    // Parts 5 and 6 are the ones whose slices were swapped; unchanged values show that the swap
    // had no effect.
    for (int64_t i = 5 * part; i < 7 * part - 20; ++i)
        ASSERT_EQ(after[size_t(i)], before[size_t(i)]) << i;
    // No fades at the ends.
    EXPECT_EQ(after[0], before[0]);
}

// Adds the virtual sound device only for the test that plays. As members, the device is there
// before SetUp and stays until after TearDown; the reference points into audio and so must be
// declared after it.
class GaterPreviewDialogTest : public GaterDialogTest {
protected:
    VirtualAudio audio;
    CVirtualAudioDevice& device = audio.device;
};

TEST_F(GaterPreviewDialogTest, TheSpaceBarPlaysTheLivePreviewAndStopsIt)
{
    ProjektInfo* source = FilledWaveProjekt("gate.wav", kPreviewFrames);
    ASSERT_NE(SelectedObject(source), nullptr);
    const std::vector<int32_t> sound = Values(First(source));
    // The object's loop range is not set: a preview must not mark it set
    // (that bit would let the object be trimmed without end).
    SelectedObject(source)->ple_Flags &= ~PLE_LOOP_INIT;
    bool playing = false, stopped = false, kind = false;
    std::vector<int16_t> heard;
    Run([&](ScriptedGater& d) {
        // The key is given to PreTranslateMessage directly, as the message loop would do before
        // dispatching it. The same message starts the preview and later stops it.
        MSG space{d.m_hWnd, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
        d.PreTranslateMessage(&space);
        playing = IsPlaying(nullptr, 0);
        kind = PlayUnits[0].pu_SourceKind == PU_SOURCE_GATER_PREVIEW;
        // A column silenced while it plays is heard from the next buffer on.
        MoveFader(d, 15, 0);
        // The cap of 400 rounds ends the loop when the preview stalls; the size check after the
        // dialog then fails instead of the test hanging.
        for (int i = 0; i < 400 && heard.size() < sound.size(); ++i) {
            device.Step(1024);
            // Handing the engine its finished buffers lets it fill them again; without this the
            // device would run dry.
            DispatchWaveOutDoneMessages(0);
            // Played holds bytes, two to a 16-bit value.
            heard.resize(device.Played().size() / 2);
            std::memcpy(heard.data(), device.Played().data(), heard.size() * 2);
        }
        d.PreTranslateMessage(&space);
        stopped = !IsPlaying(nullptr, 0);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(playing);
    EXPECT_TRUE(kind);
    EXPECT_TRUE(stopped);
    // Has to hold before the loops below, which index heard by the length of the sound.
    ASSERT_GE(heard.size(), sound.size());
    // Counted in values, not frames, as both lists hold the channels interleaved.
    const size_t step = sound.size() / 16;
    // Ends before part 14, whose tail already glides down to the silenced column 15.
    for (size_t i = 200; i < 14 * step; ++i)
        ASSERT_EQ(heard[i], sound[i]) << i;
    // Up to its last 20 positions, where the level glides towards column 0's.
    for (size_t i = 15 * step + 200; i < sound.size() - 24; ++i)
        ASSERT_EQ(heard[i], 0) << i;
    // The dialog was a local of Run and is gone by now, so a pointer kept here would dangle.
    EXPECT_EQ(PlayUnits[0].pu_PreviewUserPtr, nullptr) << "the engine keeps no pointer into the dialog";
    EXPECT_EQ(SelectedObject(source)->ple_Flags & PLE_LOOP_INIT, 0u);
}

} // namespace
} // namespace editing
