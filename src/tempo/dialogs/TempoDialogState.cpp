/*
 * Holds the one state record the tempo dialogs share, with the functions that read and change it.
 * Queries about the open dialog go to the finder first and otherwise to the wizard, while
 * notifications reach both. Choosing a tempo alternative or a beat phase writes the dialog's
 * result and the matching fields of the stretch context together, so that both describe the same
 * beat grid. Progress calls from a running analysis also carry Escape back through continueRun.
 * The remaining functions publish the dialogs as services and translate between combo entries and
 * alternatives.
 */
#include "tempo/dialogs/TempoDialogState.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/BpmWizardEntry.h"
#include "tempo/dialogs/FindBPM.h"
#include "tempo/dialogs/FindBPMNew.h"
#include "tempo/dialogs/TempoDialogFlags.h"
#include "tempo/dialogs/TempoPlayback.h"
#include "tempo/dialogs/YJ_Status.h"

#include "audio/EffectServices.h"
#include "audio/TempoServices.h"
#include "listeners/AudioEngineServices.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Input.h"
#include "core/StringTable.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/StandardControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT kNoPhaseText = 3624;

TempoAnalysisResult& Result() { return GetBpmDialogStateRecord().result; }

// Choosing a tempo and choosing a phase both pass through here, so a tap measurement does not
// outlast either choice.
void ClearTapFields(TempoStretchContext& context)
{
    TempoAnalysisResult& r = Result();
    r.tapStart = r.tapSpan = r.tapCount = 0;
    context.tap.matchedTempo = 0;
}

// Copies the anchors of the entry in use to the result and to the context's known values.
// phaseEntryInUse has to be set before the call; an index outside the entry table leaves both as
// they were.
void TakeAnchors(TempoStretchContext& context, const TempoAlternative& alternative)
{
    TempoAnalysisResult& r = Result();
    if (r.phaseEntryInUse < 0 || r.phaseEntryInUse >= TempoAlternative::kEntries)
        return;
    const PhaseEntry& e = alternative.entries[static_cast<size_t>(r.phaseEntryInUse)];
    r.beatAnchor = e.anchor;
    r.anchorSecond = e.barHint;
    r.anchorThird = e.adjustedAnchor;
    context.known.bestAnchor = e.anchor;
    context.known.hint = e.barHint;
}

// Points into the context's own slots, so it follows whatever is written there later; null when
// there is no usable current alternative.
const TempoAlternative* Current(const TempoStretchContext& context)
{
    int index = 0, count = 0;
    if (!GetCurrentTempoAlternative(context, index, count))
        return nullptr;
    return &context.alternatives.slots[static_cast<size_t>(index)];
}

// The filled phase-entry slots of an alternative, in slot order.
std::vector<int32_t> PhaseList(const TempoAlternative& a)
{
    std::vector<int32_t> list;
    // Empty slots are closed up: entries 5, none, 2, none give the list 5, 2. A phase position is
    // thus an index into this list, neither a slot nor an entry number.
    for (int32_t e : {a.chosenEntry, a.secondEntry, a.further[0], a.further[1]})
        if (e != TempoAlternative::kNone)
            list.push_back(e);
    return list;
}

// The number of phases beyond the first, which is also the highest valid position: three entries
// give 2. One entry and none both give 0.
int PhaseCount(const TempoAlternative& a) { return std::max(0, static_cast<int>(PhaseList(a).size()) - 1); }

void SelectPhasePosition(TempoStretchContext& context, int position)
{
    const TempoAlternative* a = Current(context);
    if (!a)
        return;
    const std::vector<int32_t> list = PhaseList(*a);
    TempoAnalysisResult& r = Result();
    // Stored before the range check, so a position outside the list is remembered while the entry
    // and its anchors stay. CurrentPhasePosition falls back on this value.
    r.currentPhase = position;
    ClearTapFields(context);
    if (position < 0 || position >= static_cast<int>(list.size()))
        return;
    r.phaseEntryInUse = list[static_cast<size_t>(position)];
    TakeAnchors(context, *a);
}

// The position of the entry in use in the phase list; the stored phase when it is not there.
int CurrentPhasePosition(const TempoAlternative& a)
{
    const std::vector<int32_t> list = PhaseList(a);
    const auto found = std::find(list.begin(), list.end(), Result().phaseEntryInUse);
    return found == list.end() ? Result().currentPhase : static_cast<int>(found - list.begin());
}

} // namespace

BpmDialogState& GetBpmDialogStateRecord()
{
    static BpmDialogState state;
    return state;
}

TempoDialogHost* GetOpenTempoHost()
{
    const BpmDialogState& s = GetBpmDialogStateRecord();
    return s.finder ? s.finder : s.wizard;
}

CWnd* GetOpenTempoDialog()
{
    TempoDialogHost* host = GetOpenTempoHost();
    return host ? &host->DialogWindow() : nullptr;
}

ProjektInfo* GetTempoWaveProject()
{
    TempoDialogHost* host = GetOpenTempoHost();
    return host ? host->WaveProject() : nullptr;
}

SampleInfo* GetTempoViewRecord()
{
    TempoDialogHost* host = GetOpenTempoHost();
    return host ? host->ViewRecord() : nullptr;
}

// Without a dialog the answer is INT_MAX, so taking the minimum with a position yields that
// position. SetFirstBarStart drops its value in that case.
int32_t GetFirstBarStart()
{
    TempoDialogHost* host = GetOpenTempoHost();
    return host ? host->firstBarStart : INT_MAX;
}

void SetFirstBarStart(int32_t position)
{
    if (TempoDialogHost* host = GetOpenTempoHost())
        host->firstBarStart = position;
}

int32_t GetTempoViewSpan()
{
    TempoDialogHost* host = GetOpenTempoHost();
    return host ? host->viewSpan : 0;
}

void SetTempoViewSpan(int32_t span)
{
    if (TempoDialogHost* host = GetOpenTempoHost())
        host->viewSpan = span;
}

namespace {

// The status displays of the open dialogs, the finder's first.
template <typename F>
void ForEachStatus(F f)
{
    const BpmDialogState& s = GetBpmDialogStateRecord();
    for (TempoDialogHost* host : {s.finder, s.wizard})
        if (host && host->StatusDisplay())
            f(*host->StatusDisplay());
}

template <typename F>
void ForEachHost(F f)
{
    const BpmDialogState& s = GetBpmDialogStateRecord();
    for (TempoDialogHost* host : {s.finder, s.wizard})
        if (host)
            f(*host);
}

} // namespace

void NotifyStatusRange(int first, int last, int position)
{
    ForEachStatus([&](YJ_Status& status) {
        status.SetRange(first, last);
        status.SetPos(position);
    });
}

void NotifyStatusPosition(TempoStretchContext& context, int position)
{
    // The high bit of the key state means Escape is down at this moment. Clearing continueRun is
    // the stop signal that the step callback of an analysis hands on; it works without a visible
    // status display too.
    if (context.continueRun.load() && GetAsyncKeyState(VK_ESCAPE) & 0x8000)
        context.continueRun = 0;
    ForEachStatus([&](YJ_Status& status) { status.SetPos(position); });
}

void NotifyStatusText(const char* text)
{
    ForEachStatus([&](YJ_Status& status) { status.SetText(text); });
}

void NotifyStatusReset()
{
    ForEachStatus([](YJ_Status& status) { status.Reset(); });
}

bool RedrawTempoWave()
{
    bool result = false;
    // With both dialogs open both redraw and the wizard, being last, gives the answer; with none
    // open it is false.
    ForEachHost([&](TempoDialogHost& host) { result = host.RedrawWave(); });
    return result;
}

void RefreshTempoDisplays()
{
    ForEachHost([](TempoDialogHost& host) { host.RefreshTempoDisplay(); });
}

void ShowTempoClickState()
{
    ForEachHost([](TempoDialogHost& host) { host.ShowClickState(); });
}

void AppendBarPosition(int32_t position)
{
    std::vector<int32_t>& list = GetBpmDialogStateRecord().positions;
    // Keeps the list strictly ascending; a position seen again or an earlier one is dropped.
    if (list.empty() || position > list.back())
        list.push_back(position);
}

float ComputeMusicGain(ProjektInfo* project, PlayListEntry* object)
{
    constexpr uint32_t kNoArrangement = 0x8;
    // With no project or no arrangement to measure, a fixed half gain stands in.
    if (!project || TestBpmWizardFlag(kNoArrangement))
        return 0.5f;
    // Starts from the louder channel. A level of 0.8 on a track set to 0 becomes 0.8 x 32768 /
    // 65535, about 0.4; an object volume of 65535 then changes nothing.
    float gain = std::max(project->pi_Levels[0], project->pi_Levels[1]);
    if (!object)
        return gain;
    // Full scale (32767 on the track, 65535 on the object) leaves the level as it is.
    if (SampleInfo* track = FindTrackOfObjectInProjekt(project, object); track && track->si_TrackLevel != 32767)
        gain *= (track->si_TrackLevel + 32768) / 65535.0f;
    if (object->ple_Volume != 65535)
        gain *= object->ple_Volume / 65535.0f;
    return gain;
}

// The lambdas capture nothing and fetch the state and the stretch context at each call, so
// installing needs no open dialog.
void InstallTempoDialogServices()
{
    TempoServices& s = GetTempoServices();
    // Either finder: crossing loop markers then swap places.
    s.IsTempoFinderOpen = [] { return GetBpmDialogStateRecord().finder != nullptr || GetBpmFinderWindow() != nullptr; };
    // The pointer handed out is a CWnd, so a caller must cast it back to exactly that type. Null
    // means no dialog is open.
    s.GetBpmDialogState = []() -> void* { return GetOpenTempoDialog(); };
    s.RunBpmFinderDialog = [](ProjektInfo* arrangement) { RunBpmFinderDialog(GetTempoStretchContext(), arrangement); };
    GetEffectServices().OpenLoopFinderDialog = &OpenBpmFinder;
    // The third argument: start on the manipulations page when beat markers exist.
    s.OpenBpmWizard = [](PlayListEntry* object, ProjektInfo* arrangement, int startWithBeats, int options) {
        return object && object->ple_PI
                   ? OpenBPMWizzard(GetTempoStretchContext(), object->ple_PI, arrangement, startWithBeats != 0, options)
                   : 0.0f;
    };
    // The untyped dc must point to a CDC; the cast cannot check it.
    s.DrawBeatGrid = [](void* dc, ProjektInfo* project, const TrackViewRect& strip) {
        DrawTempoBeatGrid(*static_cast<CDC*>(dc), GetTempoStretchContext(), project, strip);
    };
}

// Mirrors InstallTempoDialogServices: a service added there needs its line here, or its function
// stays reachable after removal.
void RemoveTempoDialogServices()
{
    TempoServices& s = GetTempoServices();
    s.IsTempoFinderOpen = nullptr;
    s.GetBpmDialogState = nullptr;
    s.RunBpmFinderDialog = nullptr;
    GetEffectServices().OpenLoopFinderDialog = nullptr;
    s.DrawBeatGrid = nullptr;
    s.OpenBpmWizard = nullptr;
}

// True only when all the given bits are set: with 0x4 set alone, asking for 0x4 | 0x8 gives false.
bool TestBpmWizardFlag(uint32_t bits) { return (GetBpmDialogStateRecord().flags & bits) == bits; }
void SetBpmWizardFlag(uint32_t bits) { GetBpmDialogStateRecord().flags |= bits; }
void ClearBpmWizardFlag(uint32_t bits) { GetBpmDialogStateRecord().flags &= ~bits; }

// Prepares the record for a new dialog. The dialog pointers, the beat lists and the current result
// are left alone; ClearTapResults empties the result.
void ResetBpmDialogState()
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    s.waveColour = 0;
    s.backgroundColour = RGB(192, 192, 192);
    // Two different colours are a usable choice and survive the reset. Equal ones could not be
    // told apart and fall back to black and light grey.
    if (s.firstChosenColour == s.secondChosenColour) {
        s.firstChosenColour = 0;
        s.secondChosenColour = RGB(192, 192, 192);
    }
    s.lockText.clear();
    s.analysisDone = false;
    s.savedResult = {};
    s.playbackTimer = 0;
    s.firstTick = false;
    s.arrangement = nullptr;
    s.object = s.newObject = nullptr;
    s.playPosition = -1;
    s.resultTempo = 0;
    // Replaces the whole word, so the lock bit goes together with the lock text cleared above.
    s.flags = 1;
}

// Empties the entire result, tempo and anchors included, not just the tap fields. savedResult
// stays, so RestoreAutomaticResult can still bring the automatic one back.
void ClearTapResults() { Result() = {}; }

void ReleaseDialogResources(TempoStretchContext& context)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    // The state owns the brushes made by LockDisplayBrush. Setting the pointers to null lets the
    // next dialog create them again and keeps a second call harmless.
    for (CBrush** brush : {&s.greenBrush, &s.redBrush}) {
        delete *brush;
        *brush = nullptr;
    }
    context.busy = 0;
    // Escape leaves continueRun at 0, which the step callback reports as a stop, so it is armed
    // again here.
    context.continueRun = 1;
}

double GetBpmResultTempo()
{
    constexpr uint32_t kFromBeatMarkers = 0x4;
    const BpmDialogState& s = GetBpmDialogStateRecord();
    // A tempo found by the dialog comes first. Only when it is practically 0 and the
    // start-with-beats bit is set is the tempo asked from the wave project.
    if (std::fabs(s.resultTempo) > 1e-6 || !TestBpmWizardFlag(kFromBeatMarkers))
        return s.resultTempo;
    ProjektInfo* wave = GetTempoWaveProject();
    return wave ? GetAudioEngineServices().GetSampleTempo(wave) : s.resultTempo;
}

void SetAnalysisStartSample(int32_t position) { Result().analysisStart = position; }
void SetAnalysisEndSample(int32_t position) { Result().analysisEnd = position; }

void SetLockText(const std::string& text)
{
    GetBpmDialogStateRecord().lockText = text;
    // The missing first letter lets the search match both "Unlocked" and "unlocked". "Tempo
    // locked" sets the flag; an unlocked or empty text clears it.
    if (!text.empty() && text.find("nlocked") == std::string::npos)
        SetBpmWizardFlag(kTempoLocked);
    else
        ClearBpmWizardFlag(kTempoLocked);
}

void TakeAnalysisStatusLine(const TempoStretchContext& context)
{
    std::string line;
    {
        // The live analysis writes it from the playback's buffers.
        std::lock_guard lock(TempoDialogLock());
        // Only the copy is made under the lock; the text and flag are updated after it is
        // released.
        line = context.statusLine;
    }
    // An empty line says nothing new, and passing it on would clear the lock flag.
    if (!line.empty())
        SetLockText(line);
}

// Creates the brush at first use and returns the same one afterwards. The handle stays owned by
// the state and is valid until ReleaseDialogResources, so the caller must not delete it. The dc
// may be null when only the brush is wanted.
HBRUSH LockDisplayBrush(CDC* dc, bool green)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    CBrush*& brush = green ? s.greenBrush : s.redBrush;
    if (!brush) {
        brush = new CBrush;
        brush->CreateSolidBrush(green ? RGB(0, 255, 0) : RGB(255, 0, 0));
    }
    if (dc)
        dc->SetBkMode(TRANSPARENT);
    return *brush;
}

bool SetBarStartBeat(TempoStretchContext& context, int beat, int beatsPerBar)
{
    // In a bar of 4, beat 5 is stored as 3 and the call returns false. The inner maximum keeps the
    // upper bound at 0 or more when beatsPerBar is 0, since clamp needs ordered bounds.
    const int clamped = std::clamp(beat, 0, std::max(0, beatsPerBar - 1));
    Result().barStartBeat = Result().barStartCopy = clamped;
    const int32_t track = ChosenPhaseTrack(context);
    // The check guards the index, as there may be no chosen track. The chosen track gives up its
    // own bar shift once a bar start is set here.
    if (PhaseTracks::IsPhaseTrack(track))
        context.phases[track].barShift = PhaseTrack::kNone;
    return clamped == beat;
}

int GetBarStartBeat() { return Result().barStartBeat; }

bool GetCurrentTempoAlternative(const TempoStretchContext& context, int& index, int& count)
{
    // Both outputs are filled even when the answer is false, so index may then be -1 or point past
    // the slots.
    index = Result().currentAlternative;
    count = context.alternatives.count;
    return count != 0 && index >= 0 && index < TempoAlternatives::kSlots;
}

bool SelectTempoAlternative(TempoStretchContext& context, int index)
{
    const int count = context.alternatives.count;
    if (count == 0 || index < 0 || index >= count)
        return false;
    const TempoAlternative& a = context.alternatives.slots[static_cast<size_t>(index)];
    TempoAnalysisResult& r = Result();
    // Everything from here on happens only for a valid index; a refused one leaves the result and
    // the context unchanged.
    r.currentAlternative = index;
    ClearTapFields(context);
    r.tempo = a.tempo;
    context.tap.keptTempo = a.tempo;
    context.known.tempo = a.tempo;
    // Must come before TakeAnchors, which looks up the anchors by this entry. currentPhase needs
    // no update, because CurrentPhasePosition finds the position from the entry.
    r.phaseEntryInUse = a.chosenEntry;
    TakeAnchors(context, a);
    return true;
}

void StepTempoAlternative(TempoStretchContext& context)
{
    const int next = Result().currentAlternative + 1;
    // A tempo of 0 marks an unused slot. With three filled slots the steps go 0, 1, 2 and back to
    // 0; from -1 the first step gives 0.
    const bool usable = next < TempoAlternatives::kSlots &&
                        context.alternatives.slots[static_cast<size_t>(next)].tempo != 0;
    SelectTempoAlternative(context, usable ? next : 0);
}

// Takes the first match in slot order, not the closest, with both limits included. With select
// false it only tells whether there is one and changes nothing.
bool FindTempoAlternative(TempoStretchContext& context, float low, float high, bool select)
{
    const int count = std::min(context.alternatives.count, TempoAlternatives::kSlots);
    for (int i = 0; i < count; ++i) {
        const float t = context.alternatives.slots[static_cast<size_t>(i)].tempo;
        if (low <= t && t <= high) {
            if (select)
                SelectTempoAlternative(context, i);
            return true;
        }
    }
    return false;
}

namespace {

bool FindRelatedAlternative(TempoStretchContext& context, float factor, bool select)
{
    const TempoAlternative* a = Current(context);
    if (!a)
        return false;
    // From 120 BPM, doubling searches 236.5 to 243.5 and halving 56.5 to 63.5, so an alternative
    // slightly off the exact ratio still counts.
    const float target = a->tempo * factor;
    return FindTempoAlternative(context, target - 3.5f, target + 3.5f, select);
}

} // namespace

bool DoubleTempoAlternative(TempoStretchContext& context, bool select)
{
    return FindRelatedAlternative(context, 2.0f, select);
}

bool HalveTempoAlternative(TempoStretchContext& context, bool select)
{
    return FindRelatedAlternative(context, 0.5f, select);
}

// On false the outputs are not written, so callers set them beforehand.
bool GetBeatPhaseInfo(const TempoStretchContext& context, int& phase, int& count)
{
    const TempoAlternative* a = Current(context);
    if (!a)
        return false;
    phase = CurrentPhasePosition(*a);
    count = PhaseCount(*a);
    return true;
}

void SelectBeatPhase(TempoStretchContext& context, int k)
{
    const TempoAlternative* a = Current(context);
    if (!a)
        return;
    const int count = PhaseCount(*a);
    int position = CurrentPhasePosition(*a);
    // A negative k steps forward and wraps: with three phases count is 2, and position 2 goes to
    // 0. A k above count is ignored.
    if (k < 0)
        position = position + 1 > count ? 0 : position + 1;
    else if (k <= count)
        position = k;
    else
        return;
    SelectPhasePosition(context, position);
}

void SelectPreviousBeatPhase(TempoStretchContext& context)
{
    const TempoAlternative* a = Current(context);
    if (!a)
        return;
    const int position = CurrentPhasePosition(*a);
    // Wraps the other way: from position 0 to the last phase.
    SelectPhasePosition(context, position - 1 < 0 ? PhaseCount(*a) : position - 1);
}

// After ResetBpmDialogState the saved result is empty until an automatic analysis succeeds;
// restoring before that clears the current result.
void RestoreAutomaticResult() { Result() = GetBpmDialogStateRecord().savedResult; }

void FillTempoAlternativeCombo(const TempoStretchContext& context, CComboBox& combo)
{
    combo.ResetContent();
    const int count = std::min(context.alternatives.count, TempoAlternatives::kSlots);
    for (int i = 0; i < count; ++i) {
        char text[32];
        // Three decimals shift the value by at most 0.0005, which is why the way back from the
        // text matches within 0.001: 123.4567 reads 123.457 and is still found.
        std::snprintf(text, sizeof text, "%7.3f", context.alternatives.slots[static_cast<size_t>(i)].tempo);
        combo.AddString(text);
    }
    combo.EnableWindow(count > 0);
}

namespace {

// The entry whose text reads as `tempo` within 0.001; -1 when none.
int FindTempoEntry(CComboBox& combo, float tempo)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        if (std::fabs(std::atof(text.GetString()) - tempo) < 0.001)
            return i;
    }
    return -1;
}

} // namespace

void SelectCurrentTempoInCombo(const TempoStretchContext& context, CComboBox& combo)
{
    // An open list is left alone, so a refresh does not move the selection while the user is
    // choosing.
    if (combo.GetDroppedState())
        return;
    const TempoAlternative* a = Current(context);
    combo.SetCurSel(a ? FindTempoEntry(combo, a->tempo) : -1);
}

void OnTempoComboChanged(TempoStretchContext& context, CComboBox& combo)
{
    const int selected = combo.GetCurSel();
    if (selected < 0)
        return;
    CString text;
    combo.GetLBText(selected, text);
    // The alternative is found by the entry's tempo, not its index, so the order of the combo need
    // not match the slots. If two slots agree within the tolerance, the first is taken.
    const double tempo = std::atof(text.GetString());
    const int count = std::min(context.alternatives.count, TempoAlternatives::kSlots);
    for (int i = 0; i < count; ++i)
        if (std::fabs(context.alternatives.slots[static_cast<size_t>(i)].tempo - tempo) < 0.001) {
            SelectTempoAlternative(context, i);
            return;
        }
}

void FillBeatPhaseCombo(const TempoStretchContext& context, CComboBox& combo)
{
    combo.ResetContent();
    int phase = 0, count = 0;
    // Without a current alternative count stays 0, and the loop still adds the single "none" entry
    // to a disabled combo.
    GetBeatPhaseInfo(context, phase, count);
    const char* none = FindStringTableText(kNoPhaseText);
    for (int i = 0; i <= count; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Alternative %d", i);
        // Entry 0 takes its text from the string table, or "None" if there is none. A count of 2
        // gives it and then Alternative 1 and Alternative 2.
        combo.AddString(i == 0 ? (none ? none : "None") : text);
    }
    combo.EnableWindow(count > 0);
}

void SelectCurrentBeatPhaseInCombo(const TempoStretchContext& context, CComboBox& combo)
{
    if (combo.GetDroppedState())
        return;
    int phase = 0, count = 0;
    // The phase can be a remembered one that is not in the list, so it is checked against the
    // entries; a mismatch shows no selection.
    const bool valid = GetBeatPhaseInfo(context, phase, count) && phase >= 0 && phase < combo.GetCount();
    combo.SetCurSel(valid ? phase : -1);
}

void OnBeatPhaseComboChanged(TempoStretchContext& context, CComboBox& combo)
{
    const int selected = combo.GetCurSel();
    // The entry index is the phase position itself. No selection (-1) must be kept out, because
    // SelectBeatPhase takes a negative number as a step to the next phase.
    if (selected >= 0)
        SelectBeatPhase(context, selected);
}
