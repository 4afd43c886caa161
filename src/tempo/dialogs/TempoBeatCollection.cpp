/*
 * Runs the tempo analysis for the dialogs and turns its outcome into a result, beat lists and
 * markers. Both kinds of run start from the result in the shared dialog state and report through
 * callbacks that a DialogProgress hooks into the context for the length of the run. The automatic
 * run writes its findings back into the result, while a collection keeps only the beats.
 * StoreBeatMarkers writes markers through such a collection and then reads the cancelled flag it
 * left in the state.
 */
#include "tempo/dialogs/TempoBeatCollection.h"
#include "tempo/dialogs/TempoDialogFlags.h"
#include "tempo/dialogs/TempoWait.h"

#include "tempo/BeatMarkers.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "model/Projekt.h"
#include "model/records/ModelRecords.h"

namespace {

constexpr uint32_t kFileInformationOnly = 0x40;
constexpr uint32_t kWriteBeatMarkers = 0x400000;
// A bar start (kind 3) carries both bits, a plain beat (kind 2) only 0x2.
constexpr uint32_t kBeatStatusBits = 0x1 | 0x2;

// The result block as the analysis takes and gives it.
WizardAnalysis FromResult(const TempoAnalysisResult& r)
{
    WizardAnalysis a;
    a.tempo = r.tempo;
    a.status = r.status;
    a.bestAnchor = r.beatAnchor;
    a.finalAnchor = r.anchorThird;
    a.key = r.anchorSecond;
    a.alternative = r.currentAlternative;
    a.chosenEntry = r.phaseEntryInUse;
    a.firstBeat = r.firstBeat;
    return a;
}

// Not the full reverse of FromResult: the alternative and the first beat are not copied back, and
// both bar start fields keep their values when the analysis reports kNoBarStart.
void IntoResult(const WizardAnalysis& a, TempoAnalysisResult& r)
{
    r.tempo = a.tempo;
    r.status = a.status;
    r.beatAnchor = a.bestAnchor;
    r.anchorThird = a.finalAnchor;
    r.anchorSecond = a.key;
    if (a.barStart != WizardAnalysis::kNoBarStart)
        r.barStartBeat = r.barStartCopy = a.barStart;
    r.phaseEntryInUse = a.chosenEntry;
}

// While an offline run of the open dialog lasts, it shows its progress
// in the dialog's status display, and a music start it finds becomes the
// start of the wave's marked range and the reference position.
class DialogProgress {
public:
    // The callbacks refer to the context and the wave, so both must outlive the run. The
    // destructor puts an empty AnalysisProgress in their place.
    DialogProgress(TempoStretchContext& context, ProjektInfo* wave) : m_context(context)
    {
        AnalysisProgress& p = context.progress;
        p.start = [](int32_t steps, const std::string& text) {
            NotifyStatusRange(0, steps, 0);
            NotifyStatusText(text.c_str());
        };
        // NotifyStatusPosition polls Escape and may clear continueRun, so the flag is read after
        // it and the same step already reports the stop.
        p.step = [&context](int32_t step) {
            NotifyStatusPosition(context, step);
            return context.continueRun.load() != 0;
        };
        p.text = [](const std::string& text) { NotifyStatusText(text.c_str()); };
        p.musicStart = [&context, wave](int32_t position) {
            wave->RangeInfo.ri_Left = position;
            SetAnalysisStartSample(position);
            context.referencePosition = position;
        };
    }
    ~DialogProgress() { m_context.progress = AnalysisProgress{}; }
    DialogProgress(const DialogProgress&) = delete;
    DialogProgress& operator=(const DialogProgress&) = delete;

private:
    TempoStretchContext& m_context;
};

} // namespace

bool RunAutomaticAnalysis(TempoStretchContext& context, ProjektInfo* wave)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    TempoAnalysisResult& r = s.result;
    r.tapStart = r.tapEnd = r.tapSpan = r.tapCount = 0;
    r.currentPhase = 0;
    s.resultTaken = false;
    WizardAnalysis found = FromResult(r);
    found.alternative = -1;
    const TempoWaitCursor waiting;
    const DialogProgress progress(context, wave);
    const bool analysed = AnalyseForWizard(context, wave, context.tap.keptTempo, found);
    // Comes before the cancel check, so the lock text follows the status line after a cancelled
    // run too. Such a run returns before IntoResult.
    TakeAnalysisStatusLine(context);
    if (!analysed)
        return false;
    IntoResult(found, r);
    s.resultTempo = found.tempo;
    s.analysisDone = true;
    // Copied after IntoResult, so that RestoreAutomaticResult brings back the complete findings.
    s.savedResult = r;
    return true;
}

int32_t CollectBeatPositions(TempoStretchContext& context, ProjektInfo* wave, bool withKinds)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    if (s.collecting)
        return 0;
    s.collecting = true;
    WizardBeats beats;
    WizardAnalysis known = FromResult(s.result);
    {
        // The inner scope takes the progress callbacks and the wait cursor away before the
        // collecting flag is released and the lists are replaced.
        const TempoWaitCursor waiting;
        const DialogProgress progress(context, wave);
        s.collectionCancelled = !AnalyseWithKnownTempo(context, wave, known, &beats);
    }
    s.collecting = false;
    s.positions = std::move(beats.positions);
    s.beatKinds.clear();
    if (withKinds)
        s.beatKinds = std::move(beats.kinds);
    // Read after the run, since the music start callback may have moved it. With a start of 22050
    // a beat at 500 ends up at 22550.
    if (const int32_t start = s.result.analysisStart; start > 0)
        for (int32_t& p : s.positions)
            p += start;
    return static_cast<int32_t>(s.positions.size());
}

int32_t WriteBeatMarkersFromAnalysis(TempoStretchContext& context, ProjektInfo* wave)
{
    // The old markers go before the run begins, so they are gone even if it is then cancelled.
    DeleteBeatMarkers(wave, 0, wave->pi_Size, false, kBeatStatusBits);
    CollectBeatPositions(context, wave, true);
    const BpmDialogState& s = GetBpmDialogStateRecord();
    // Kinds belong to positions by index; lists of different length write nothing.
    if (s.positions.size() != s.beatKinds.size())
        return 0;
    int32_t written = 0, last = INT32_MIN;
    for (size_t i = 0; i < s.positions.size(); ++i) {
        // Keeps the markers strictly ascending: 100, 200, 200, 150, 300 writes 100, 200 and 300
        // and returns 3.
        if (s.positions[i] <= last)
            continue;
        // The kind (3 a bar start, 2 a beat) becomes the marker's status bits.
        AddProjectBeatMarker(wave, s.positions[i], static_cast<uint32_t>(s.beatKinds[i]));
        last = s.positions[i];
        ++written;
    }
    return written;
}

void StoreBeatMarkers(TempoStretchContext& context, ProjektInfo* wave)
{
    if (!wave || !FirstEntry<SampleInfo>(&wave->pi_SampleInfoList))
        return;
    WriteBeatMarkersFromAnalysis(context, wave);
    if (GetBpmDialogStateRecord().collectionCancelled) {
        DeleteBeatMarkers(wave, 0, wave->pi_Size, false, kDspBeatBit);
        return;
    }
    // Markers meant for manipulations only stay in the project without a save or the keep flag.
    if (TestBpmWizardFlag(kMarkersForManipulationsOnly))
        return;
    if (GetProjektChangeCount(wave) > 0)
        SaveWaveProjektHeader(wave);
    // Tested by hand because either bit is enough, while TestBpmWizardFlag asks for all the bits
    // it is given.
    const uint32_t flags = GetBpmDialogStateRecord().flags;
    if (flags & (kFileInformationOnly | kWriteBeatMarkers))
        wave->pi_Flags |= PI_FLAG_KEEP_FILES;
}
