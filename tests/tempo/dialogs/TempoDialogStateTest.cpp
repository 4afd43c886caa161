// The tempo dialogs' shared state: the option word and its reset, the lock
// text, the bar start, and the navigation through tempo alternatives and
// beat phases, also through the two combo boxes.
#include "tempo/dialogs/TempoDialogState.h"

#include "tempo/TempoAnalysis.h"

#include "audio/TempoServices.h"

#include "tests/gui/fixture/ControlFixture.h"
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "RecordingTempoHost.h"

#include "model/Queries.h"

#include "listeners/AudioEngineServices.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Input.h"
#include "tests/support/PlainWindowClass.h"

#include <climits>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

class TempoDialogState : public ::testing::Test {
protected:
    // The dialog state is one record shared by all tests and has to be reset, while each test gets
    // a context of its own.
    void SetUp() override
    {
        ResetBpmDialogState();
        ClearTapResults();
        context = std::make_unique<TempoStretchContext>();
    }
    // Alternatives with the given tempi; each has phase entries 0..phases
    // filled (slot order: chosen, second, further), entry e anchored at 1000 × (e + 1).
    void Alternatives(const std::vector<float>& tempi, int phases = 0)
    {
        context->alternatives.count = static_cast<int32_t>(tempi.size());
        for (size_t i = 0; i < tempi.size(); ++i) {
            TempoAlternative& a = context->alternatives.slots[i];
            a.tempo = tempi[i];
            for (int e = 0; e < 4; ++e) {
                a.entries[static_cast<size_t>(e)].anchor = 1000 * (e + 1);
                a.entries[static_cast<size_t>(e)].barHint = e + 10;
            }
            // Entry numbers go into the slots in order, so phases = 2 fills three of them: chosen
            // 0, second 1 and the first of further 2. Slots beyond that keep what they held.
            int32_t* slots[4] = {&a.chosenEntry, &a.secondEntry, &a.further[0], &a.further[1]};
            for (int s = 0; s <= phases && s < 4; ++s)
                *slots[s] = s;
        }
    }
    static std::vector<std::string> Entries(CComboBox& combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            out.emplace_back(text.GetString());
        }
        return out;
    }
    std::unique_ptr<TempoStretchContext> context;
    BpmDialogState& state = GetBpmDialogStateRecord();
};

TEST_F(TempoDialogState, ResetAndFlagWord)
{
    EXPECT_EQ(GetOpenTempoDialog(), nullptr);
    SetBpmWizardFlag(0x40 | 0x400000);
    // Bit 1 is set by the reset itself, so it can be part of the mask here.
    EXPECT_TRUE(TestBpmWizardFlag(0x40 | 0x400000 | 1));
    ClearBpmWizardFlag(0x40);
    // The test asks for all bits of the mask: 0x400000 is still set, but without 0x40 the answer
    // is no.
    EXPECT_FALSE(TestBpmWizardFlag(0x40 | 0x400000));
    state.playPosition = 500;
    state.resultTempo = 120;
    // Equal chosen colours count as no choice, and the reset replaces them with black and light
    // grey.
    state.firstChosenColour = state.secondChosenColour = RGB(9, 9, 9);
    state.waveColour = RGB(1, 2, 3);
    ResetBpmDialogState();
    EXPECT_EQ(state.flags, 1u);
    EXPECT_EQ(state.playPosition, -1);
    EXPECT_EQ(state.resultTempo, 0);
    EXPECT_EQ(state.waveColour, 0u);
    EXPECT_EQ(state.firstChosenColour, 0u);
    EXPECT_EQ(state.secondChosenColour, RGB(192, 192, 192));
    // Two different chosen colours stay.
    state.firstChosenColour = RGB(1, 1, 1);
    ResetBpmDialogState();
    EXPECT_EQ(state.firstChosenColour, RGB(1, 1, 1));
}

TEST_F(TempoDialogState, ServicesTellTheOpenDialogFinderFirst)
{
    InstallTempoDialogServices();
    RecordingTempoHost finder, wizard;
    EXPECT_FALSE(GetTempoServices().IsTempoFinderOpen());
    EXPECT_EQ(GetTempoServices().GetBpmDialogState(), nullptr);
    state.wizard = &wizard;
    EXPECT_EQ(GetTempoServices().GetBpmDialogState(), &wizard.window);
    EXPECT_FALSE(GetTempoServices().IsTempoFinderOpen());
    state.finder = &finder;
    EXPECT_EQ(GetTempoServices().GetBpmDialogState(), &finder.window);
    EXPECT_TRUE(GetTempoServices().IsTempoFinderOpen());
    // The hosts are locals, so the shared state must let go of them before the test ends.
    state.finder = state.wizard = nullptr;
    RemoveTempoDialogServices();
}

TEST_F(TempoDialogState, NotificationsReachTheOpenDialogs)
{
    // None open: everything is ignored and the defaults are read.
    NotifyStatusText("lost");
    EXPECT_FALSE(RedrawTempoWave());
    EXPECT_EQ(GetFirstBarStart(), INT_MAX);
    EXPECT_EQ(GetTempoViewSpan(), 0);
    // Without a dialog there is nowhere to keep the span, so the value is dropped and the next
    // read still gives 0.
    SetTempoViewSpan(77);
    EXPECT_EQ(GetTempoViewSpan(), 0);

    RecordingTempoHost finder, wizard;
    for (RecordingTempoHost* host : {&finder, &wizard}) {
        // The hosts need real windows, because RecordingTempoHost reports no status display until
        // its control has been created.
        ASSERT_TRUE(host->window.CreateEx(0, PlainWindowClass(), "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr));
        ASSERT_TRUE(host->status.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, &host->window, 403));
    }
    state.wizard = &wizard;
    state.finder = &finder;
    // The finder keeps answering true, so the result below tells whose answer is passed on when
    // both are open.
    wizard.redrawAnswer = false;
    NotifyStatusRange(10, 110, 60);
    NotifyStatusText("Riproduzione");
    for (RecordingTempoHost* host : {&finder, &wizard}) {
        EXPECT_EQ(host->status.rangeMin, 10);
        EXPECT_EQ(host->status.rangeMax, 110);
        EXPECT_EQ(host->status.position, 60);
        CString text;
        host->status.GetWindowText(text);
        EXPECT_STREQ(text.GetString(), "Riproduzione");
    }
    EXPECT_FALSE(RedrawTempoWave()); // the wizard's answer
    RefreshTempoDisplays();
    ShowTempoClickState();
    for (RecordingTempoHost* host : {&finder, &wizard}) {
        EXPECT_EQ(host->redraws, 1);
        EXPECT_EQ(host->tempoRefreshes, 1);
        EXPECT_EQ(host->clickShows, 1);
    }
    // The finder's values are read and set first.
    SetFirstBarStart(4410);
    SetTempoViewSpan(44100);
    EXPECT_EQ(finder.firstBarStart, 4410);
    // The write went to the finder alone; the wizard still has the default that means no bar start
    // is known.
    EXPECT_EQ(wizard.firstBarStart, INT_MAX);
    EXPECT_EQ(GetTempoViewSpan(), 44100);

    // The position, and Escape held stops the analysis run.
    NotifyStatusPosition(*context, 70);
    EXPECT_EQ(context->continueRun.load(), 1);
    EXPECT_EQ(wizard.status.position, 70);
    // The key counts as held until it is released below; left down, it would stop the runs of
    // later tests too.
    InjectKey(VK_ESCAPE, true);
    NotifyStatusPosition(*context, 80);
    InjectKey(VK_ESCAPE, false);
    EXPECT_EQ(context->continueRun.load(), 0);
    // The position is still displayed by the call that stops the run.
    EXPECT_EQ(finder.status.position, 80);
    NotifyStatusReset();
    // Reset goes back to the lower end of the range, 10 here, not to 0.
    EXPECT_EQ(finder.status.position, finder.status.rangeMin);

    // Cleared first, so that no notification can reach a host whose window is going away.
    state.finder = state.wizard = nullptr;
    for (RecordingTempoHost* host : {&finder, &wizard})
        host->window.DestroyWindow();
}

TEST_F(TempoDialogState, BarPositionsOnlyGrow)
{
    state.positions.clear();
    for (int32_t p : {100, 50, 100, 300, 200})
        AppendBarPosition(p);
    // A position is kept only if it lies beyond the last one: 50 and the second 100 fail against
    // 100, and 200 fails against 300.
    EXPECT_EQ(state.positions, (std::vector<int32_t>{100, 300}));
}

TEST_F(TempoDialogState, ResultTempoFallsBackToTheStoredTempoForAWizardFromBeatMarkers)
{
    // Stands in for the stored tempo of a wave. The service is global, so it is taken out again at
    // the end.
    GetAudioEngineServices().GetSampleTempo = [](ProjektInfo*) { return 98.5; };
    RecordingTempoHost wizard;
    ProjektInfo wave{};
    wizard.wave = &wave;
    state.wizard = &wizard;
    EXPECT_EQ(GetBpmResultTempo(), 0); // not started from beat markers
    SetBpmWizardFlag(0x4);
    // The fallback needs three things together: no result tempo, flag 0x4, and an open dialog with
    // a wave to ask about.
    EXPECT_EQ(GetBpmResultTempo(), 98.5);
    state.resultTempo = 120;
    EXPECT_EQ(GetBpmResultTempo(), 120);
    state.resultTempo = 0;
    state.wizard = nullptr;
    // The flag is still set, but with no dialog there is no wave whose tempo could be read.
    EXPECT_EQ(GetBpmResultTempo(), 0); // no dialog open any more
    GetAudioEngineServices().GetSampleTempo = nullptr;
}

TEST_F(TempoDialogState, ReleasingLeavesTheRunFlagsReady)
{
    // Both brushes pass to the state, so the test doesn't delete them.
    state.greenBrush = new CBrush;
    state.redBrush = new CBrush;
    // The flags as a cancelled run leaves them: still busy and told to stop. After the release a
    // new run must find itself free to start and to continue.
    context->busy = 1;
    context->continueRun = 0;
    ReleaseDialogResources(*context);
    EXPECT_EQ(state.greenBrush, nullptr);
    EXPECT_EQ(state.redBrush, nullptr);
    EXPECT_EQ(context->busy.load(), 0);
    EXPECT_EQ(context->continueRun.load(), 1);
}

TEST_F(TempoDialogState, LockTextSetsTheLockedBit)
{
    // The order matters, since each text follows another's result: "Unlocked" has to clear the bit
    // that the first text set, and "tap" sets it again without containing the word locked.
    const std::pair<const char*, bool> cases[] = {
        {"Tempo locked at 120", true}, {"Unlocked", false}, {"", false}, {"tap", true}};
    for (const auto& [text, locked] : cases) {
        SetLockText(text);
        EXPECT_EQ(TestBpmWizardFlag(0x2), locked) << text;
        EXPECT_EQ(state.lockText, text);
    }
}

TEST_F(TempoDialogState, BarStartBeatIsClampedIntoTheBar)
{
    // Each row holds the beat asked for, the beat stored, and whether it was accepted. In a bar of
    // 4 the valid beats are 0 to 3, so 5 is stored as 3 and -1 as 0, and both calls return false.
    const int cases[][3] = {{-1, 0, 0}, {5, 3, 0}, {2, 2, 1}, {3, 3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetBarStartBeat(*context, c[0], 4), c[2] != 0) << c[0];
        EXPECT_EQ(GetBarStartBeat(), c[1]);
        EXPECT_EQ(state.result.barStartCopy, c[1]);
    }
}

TEST_F(TempoDialogState, SelectingAnAlternativeTakesItsTempoAndAnchors)
{
    int index = 0, count = 0;
    // With no alternatives there is no current one, and even index 0 is refused.
    EXPECT_FALSE(GetCurrentTempoAlternative(*context, index, count));
    EXPECT_FALSE(SelectTempoAlternative(*context, 0));
    Alternatives({120.0f, 60.0f, 240.0f});
    // Leftovers of a tapped tempo, which choosing an alternative has to wipe out.
    state.result.tapCount = 5;
    context->tap.matchedTempo = 119;
    // Points alternative 1 at entry 2, whose anchor is 3000 and bar hint 12, so the checks below
    // can tell it from entry 0.
    context->alternatives.slots[1].chosenEntry = 2;
    // Three alternatives have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(SelectTempoAlternative(*context, 3));
    EXPECT_TRUE(SelectTempoAlternative(*context, 1));
    EXPECT_TRUE(GetCurrentTempoAlternative(*context, index, count));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(state.result.tempo, 60.0f);
    // The tempo is written in three places, the result, the tap record and the known values, and
    // they have to agree after a selection.
    EXPECT_EQ(context->tap.keptTempo, 60.0f);
    EXPECT_EQ(context->known.tempo, 60.0f);
    EXPECT_EQ(state.result.tapCount, 0);
    EXPECT_EQ(context->tap.matchedTempo, 0);
    EXPECT_EQ(state.result.beatAnchor, 3000);
    EXPECT_EQ(state.result.anchorSecond, 12);
    EXPECT_EQ(context->known.bestAnchor, 3000);
    StepTempoAlternative(*context);
    EXPECT_EQ(state.result.currentAlternative, 2);
    StepTempoAlternative(*context); // the next slot has no tempo
    EXPECT_EQ(state.result.currentAlternative, 0);
    EXPECT_EQ(state.result.tempo, 120.0f);
}

TEST_F(TempoDialogState, DoublingAndHalvingLookWithinThreeAndAHalfBpm)
{
    Alternatives({60.0f, 123.4f});
    SelectTempoAlternative(*context, 0);
    // The last argument decides whether a match is also selected. With false the call only answers
    // whether there is one, and the current alternative stays 0. Twice 60 is 120, and 123.4 is 3.4
    // away.
    EXPECT_TRUE(DoubleTempoAlternative(*context, false));
    EXPECT_EQ(state.result.currentAlternative, 0);
    EXPECT_TRUE(DoubleTempoAlternative(*context, true));
    EXPECT_EQ(state.result.currentAlternative, 1);
    EXPECT_TRUE(HalveTempoAlternative(*context, true)); // 61.7: 60 lies within
    EXPECT_EQ(state.result.currentAlternative, 0);
    // Half of 60 is 30, and nothing lies near it.
    EXPECT_FALSE(HalveTempoAlternative(*context, true));
    // Refilling the list leaves the current alternative at 0, so the cases below all start from 60
    // and look for 120. 124 is 4 away and fails, 116.6 is 3.4 below and passes, 116.4 is 3.6 below
    // and fails.
    Alternatives({60.0f, 124.0f});
    EXPECT_FALSE(DoubleTempoAlternative(*context, true));
    Alternatives({60.0f, 116.6f});
    EXPECT_TRUE(DoubleTempoAlternative(*context, false));
    Alternatives({60.0f, 116.4f});
    EXPECT_FALSE(DoubleTempoAlternative(*context, false));
    Alternatives({60.0f, 124.0f});
    // With the same tempo given twice, an exact match still counts.
    EXPECT_TRUE(FindTempoAlternative(*context, 124.0f, 124.0f, true));
    EXPECT_EQ(state.result.currentAlternative, 1);
    // An index beyond the two alternatives must be refused before it is used to read a tempo.
    state.result.currentAlternative = 20;
    EXPECT_FALSE(DoubleTempoAlternative(*context, true));
}

TEST_F(TempoDialogState, BeatPhasesCycleThroughTheFilledSlots)
{
    Alternatives({120.0f}, 2);
    SelectTempoAlternative(*context, 0);
    int phase = -1, count = -1;
    ASSERT_TRUE(GetBeatPhaseInfo(*context, phase, count));
    EXPECT_EQ(phase, 0);
    // The count leaves out the chosen entry: three slots are filled, and two of them are
    // alternatives to it.
    EXPECT_EQ(count, 2);
    // Passing -1 steps to the next filled slot. Starting from phase 0 the steps give 1 and 2, wrap
    // to 0 and go on to 1, with the anchor following as 2000, 3000, 1000 and 2000.
    const int expected[] = {1, 2, 0, 1};
    for (int want : expected) {
        SelectBeatPhase(*context, -1);
        GetBeatPhaseInfo(*context, phase, count);
        EXPECT_EQ(phase, want);
        EXPECT_EQ(state.result.beatAnchor, 1000 * (want + 1));
    }
    SelectPreviousBeatPhase(*context);
    SelectPreviousBeatPhase(*context);
    GetBeatPhaseInfo(*context, phase, count);
    EXPECT_EQ(phase, 2); // wrapped past the first
    SelectBeatPhase(*context, 1);
    EXPECT_EQ(state.result.phaseEntryInUse, 1);
    EXPECT_EQ(context->known.hint, 11);
    // Saves a result with phase 1 in use, so that restoring it has to undo the choice of phase 0
    // that follows.
    state.savedResult = state.result;
    SelectBeatPhase(*context, 0);
    RestoreAutomaticResult();
    EXPECT_EQ(state.result.phaseEntryInUse, 1);
}

TEST_F(TempoDialogState, CombosListAndSelectTheChoices)
{
    RecordingParent parent{10, 10, 300, 200};
    CComboBox tempi, phases;
    ASSERT_TRUE(tempi.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, {0, 0, 100, 200}, &parent, 1));
    ASSERT_TRUE(phases.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, {0, 30, 100, 200}, &parent, 2));
    // An empty list disables the combo box; filling it with alternatives later enables it again.
    FillTempoAlternativeCombo(*context, tempi);
    EXPECT_FALSE(tempi.IsWindowEnabled());
    FillBeatPhaseCombo(*context, phases);
    EXPECT_FALSE(phases.IsWindowEnabled());

    Alternatives({120.0f, 60.0f, 95.5f}, 2);
    SelectTempoAlternative(*context, 2);
    FillTempoAlternativeCombo(*context, tempi);
    EXPECT_TRUE(tempi.IsWindowEnabled());
    // Tempi have three decimals and are padded to seven characters, which lines up 60 and 95.5
    // below 120.
    EXPECT_EQ(Entries(tempi), (std::vector<std::string>{"120.000", " 60.000", " 95.500"}));
    SelectCurrentTempoInCombo(*context, tempi);
    EXPECT_EQ(tempi.GetCurSel(), 2);
    // Setting the selection from code sends no change notification, so the handler is called by
    // hand.
    tempi.SetCurSel(1);
    OnTempoComboChanged(*context, tempi);
    EXPECT_EQ(state.result.currentAlternative, 1);

    FillBeatPhaseCombo(*context, phases);
    EXPECT_TRUE(phases.IsWindowEnabled());
    // The list index equals the phase: "None" is phase 0, the chosen entry itself, so index 2
    // leads to the anchor at 3000.
    EXPECT_EQ(Entries(phases), (std::vector<std::string>{"None", "Alternative 1", "Alternative 2"}));
    phases.SetCurSel(2);
    OnBeatPhaseComboChanged(*context, phases);
    EXPECT_EQ(state.result.beatAnchor, 3000);
    // Emptied on purpose, so that the selection checked next can only come from the state.
    phases.SetCurSel(-1);
    SelectCurrentBeatPhaseInCombo(*context, phases);
    EXPECT_EQ(phases.GetCurSel(), 2);
    tempi.DestroyWindow();
    phases.DestroyWindow();
}

class MusicGain : public ModelFixture {};

TEST_F(MusicGain, FollowsTheMasterTrackAndObjectLevels)
{
    ResetBpmDialogState();
    ArrangementBuilder arrangement(2);
    ProjektInfo* p = arrangement.vip;
    PlayListEntry* object = arrangement.Add(1, 0, 1000);
    SampleInfo* track = FindTrackOfObjectInProjekt(p, object);
    ASSERT_NE(track, nullptr);
    p->pi_Levels[0] = 0.5f;
    p->pi_Levels[1] = 0.8f;
    // The highest track level and object volume both work out as a factor of 1, which leaves only
    // the master level in the product.
    track->si_TrackLevel = 32767;
    object->ple_Volume = 65535;
    EXPECT_FLOAT_EQ(ComputeMusicGain(p, object), 0.8f); // the larger master level
    track->si_TrackLevel = 0;
    // The track level is signed and shifted by 32768 before the division by 65535: 32767 gives 1,
    // and 0 gives about 0.5, so the gain falls to about 0.4.
    EXPECT_FLOAT_EQ(ComputeMusicGain(p, object), 0.8f * 32768 / 65535);
    object->ple_Volume = 16384;
    // The object's volume runs from 0 to 65535 without a shift, so 16384 is about a quarter and
    // the product drops to about 0.1.
    EXPECT_FLOAT_EQ(ComputeMusicGain(p, object), 0.8f * 32768 / 65535 * 16384 / 65535);
    // With this flag the result equals the first master level alone; the larger second level, the
    // track and the object no longer count.
    SetBpmWizardFlag(0x8); // no arrangement
    EXPECT_FLOAT_EQ(ComputeMusicGain(p, object), 0.5f);
    // Takes the flag out of the shared record again, as this fixture doesn't reset it for other
    // tests.
    ResetBpmDialogState();
}

} // namespace
