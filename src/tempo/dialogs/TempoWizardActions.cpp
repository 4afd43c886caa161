/*
 * Carries out the tempo wizard's choice on one object of an arrangement. RunBpmWizardActions reads
 * the wizard flags and either splits the object at its material's bars, gives the arrangement the
 * file's tempo, or passes on to AdaptObjectSpeed, which stretches, resamples or mixes down. The
 * steps talk through the shared dialog state: the result tempo comes in there, the split leaves
 * the mixdown span there, and the mixdown command finds its target and leaves its new object
 * there. Grid offsets also read beats per bar and sample rate from it, so these must be set first.
 */
#include "tempo/dialogs/TempoWizardActions.h"
#include "audio/RequesterServices.h"

#include "tempo/BeatMarkers.h"
#include "tempo/StretchDiagnostics.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoDialogFlags.h"
#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/TempoPlayback.h"
#include "tempo/dialogs/TempoWait.h"

#include "audio/Mixdown.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "audiofx/TempoSettings.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "core/PathNames.h"
#include "editing/SceneCuts.h"
#include "import/WaveProjects.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/MasterTempo.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"
#include "platform/win32/MessageBoxCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Bits of the wizard's flag word, tested with TestBpmWizardFlag, down to kKeepFirstPiece.
constexpr uint32_t kSplitObject = 0x10, kAdaptSpeed = 0x20;
constexpr uint32_t kSplitWithoutQuestion = 0x800, kAdaptByFileTempo = 0x1000;
constexpr uint32_t kByStretch = 0x10000, kByResample = 0x20000, kByMixdown = 0x40000;
constexpr uint32_t kManipulating = 0x200000;
constexpr uint32_t kKeepFirstPiece = 0x1000000;
// The remaining bits belong to other words: kBeatPiece to ple_Flags2, kBarBit to a marker's
// dm_Status, kTempoAdapted to ple_Flags. That is why kTempoAdapted can share the value 0x800 with
// kSplitWithoutQuestion.
constexpr uint32_t kBeatPiece = 0x2000000;
constexpr uint32_t kBarBit = 0x1;
constexpr uint32_t kTempoAdapted = 0x800;
constexpr int kNameLength = 29;

// Zero means there is no result; the functions that divide by it or store it check for that first.
double ResultTempo() { return GetBpmDialogStateRecord().resultTempo; }

void StopAnalysisPlayback(TempoStretchContext& context, ProjektInfo* wave)
{
    if (IsPlaying(nullptr, 0))
        ToggleTempoPlayback(context, wave, kKeepClickGain);
}

// Each channel is held within 0 to 255: 200 shifted by 64 gives 255 and 30 shifted by -64 gives 0,
// where an unchecked sum would wrap in the colour's byte.
COLORREF Shifted(COLORREF c, int by)
{
    auto channel = [by](int v) {
        const int w = v + by;
        return by < 0 ? (w > 0 ? w : 0) : std::min(w, 255);
    };
    return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

// Linear per channel, a at f = 0 and b at f = 1: from 40 to 168 at 0.5 gives 104. Fractions are
// dropped.
COLORREF Between(COLORREF a, COLORREF b, double f)
{
    auto channel = [f](int x, int y) { return static_cast<int>(x + (y - x) * f); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// O's name followed by " R%03d" of n, the base cut to keep 29 characters.
void NamePiece(PlayListEntry* piece, const std::string& base, int n)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " R%03d", n);
    // " R001" takes 5 characters and leaves 24 for the base; from n = 1000 on the suffix takes 6
    // and leaves 23. The number is thus kept whole and the base gives way.
    const size_t keep = kNameLength - std::min<size_t>(std::strlen(suffix), kNameLength);
    const std::string name = base.substr(0, keep) + suffix;
    std::snprintf(piece->ple_Name, sizeof piece->ple_Name, "%s", name.c_str());
}

int32_t SnappedCut(ProjektInfo* arrangement, int32_t p)
{
    return GetViewServices().SnapPositionInCurrentView(arrangement, p, 0.5, 38);
}

void ResetFileTempoFields(ProjektInfo* wave)
{
    wave->pi_BPMAdaptRealtime = 0;
    wave->pi_BPMInitial = 0;
    wave->pi_BPMMultipleToVIP = 1.0;
}

// The twins of stretching and resampling: `flags` picks the way.
bool ChangeObjectToTempo(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement, uint32_t flags,
                         bool stretch, long line)
{
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    // The result tempo is a divisor below, so zero must end here, before playback or the object is
    // touched.
    if (!wave || !arrangement || ResultTempo() == 0)
        return false;
    StopAnalysisPlayback(context, wave);
    const TempoWaitCursor waiting;
    // The bar that will be laid on the arrangement's grid, as a position in the material. Without
    // a bar marker the beat anchor of the analysis takes its place.
    int32_t c = FirstBarPosition(wave);
    if (c < 0)
        c = GetBpmDialogStateRecord().result.beatAnchor;
    // The speed ratio is arrangement tempo over material tempo: material at 100 in an arrangement
    // at 120 gives 1.2. The lower limit of 1 keeps an arrangement without a tempo from giving a
    // ratio of zero.
    const double t = std::max(1.0, arrangement->pi_BPM);
    if (!SetPlayListEntryTSPSResParams(object, t / ResultTempo(), 0, flags, arrangement))
        return false;
    // The total factor is read back from the object after the parameters are set, and this value,
    // not the ratio passed in, scales the object and the bar position below.
    const double g = GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL, arrangement);
    ApplyTimeFactorToObject(arrangement, object, g, false);
    object->ple_BPM = static_cast<float>(arrangement->pi_BPM);
    object->ple_Flags |= kTempoAdapted;
    constexpr int32_t kLongMaterialSeconds = 15;
    // The division gives whole seconds, so the material must last at least 16 of them. An
    // algorithm already set on the object is left alone.
    if (stretch && GetObjectTempoState(object, TIME_FACTOR_USER) == 0 &&
        wave->pi_Size / std::max(1, wave->pi_Periods) > kLongMaterialSeconds) {
        SetObjectTempoAlgorithm(object, 4096, TIME_FACTOR_USER);
        // Reading the state back shows whether the first algorithm was taken; if not, the second
        // is set.
        if (GetObjectTempoState(object, TIME_FACTOR_USER) != 4096)
            SetObjectTempoAlgorithm(object, 8, TIME_FACTOR_USER);
    }
    // The bar's place in the arrangement after the speed change: with g = 1.2 a bar at 48000 in
    // the material moves to 40000, then the object's offset is added. This has to follow
    // ApplyTimeFactorToObject, since it uses the object's fields as that call leaves them.
    const auto first = static_cast<int32_t>(std::trunc(c / g)) + object->ple_StartZeit - object->ple_StartSample;
    if (const int32_t offset = NearestGridOffset(wave, arrangement, first, arrangement->pi_BPM); offset != 0)
        ShiftObjectInTime(object, offset, true);
    CreateUndoProjekt(arrangement);
    GetViewServices().RedrawDirtyTracks(FindVIPOfObject(object));
    MarkProjektChanged(arrangement, __FILE__, line);
    // Reached only on success; the early returns leave the flag as it was.
    ClearBpmWizardFlag(kStretchToRestore);
    return true;
}

} // namespace

bool TempoRatioAccepted(double tempo, ProjektInfo* arrangement)
{
    // An arrangement without a tempo has no ratio to judge and would be a zero divisor. The
    // arrangement itself must not be null.
    if (arrangement->pi_BPM == 0)
        return true;
    const double ratio = tempo / arrangement->pi_BPM;
    if (ratio >= 0.5 && ratio <= 2.0)
        return true;
    // For an arrangement at 120, a tempo of 100 gives 0.83 and passes unasked, while 50 gives 0.42
    // and asks. Cancel is the default button, so Enter alone declines.
    return ShowMessageEx(LoadResStringDefault(1737, "The tempo ratio lies outside 0.5 ... 2.0."),
                         MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, 0) == IDOK;
}

int32_t NearestGridOffset(ProjektInfo* wave, ProjektInfo* arrangement, int32_t p, double tempo, int32_t* gridPosition,
                          int32_t* barLength)
{
    if (!wave || !arrangement || p < 0 || tempo == 0)
        return 0;
    const BpmDialogState& s = GetBpmDialogStateRecord();
    // Length of a bar in samples: 4 beats at 44100 and tempo 120 give 4 * 44100 * 60 / 120 =
    // 88200. It stays a double so that rounding does not add up from line to line.
    const double e = s.beatsPerBar * s.gridSampleRate * 60.0 / tempo;
    if (barLength)
        *barLength = static_cast<int32_t>(e);
    int32_t result = 0;
    bool haveFirst = false;
    double g = 0;
    for (; g < arrangement->pi_Size && g != p; g += e) {
        const auto offset = static_cast<int32_t>(std::trunc(g - p));
        if (!haveFirst) {
            if (std::abs(offset) < e) {
                result = offset;
                haveFirst = true;
            }
            continue;
        }
        // The line after the first candidate replaces it only when strictly nearer.
        if (std::abs(offset) < std::abs(result))
            result = offset;
        if (gridPosition)
            *gridPosition = static_cast<int32_t>(g);
        return result;
    }
    if (gridPosition)
        *gridPosition = static_cast<int32_t>(g);
    return 0;
}

void ShiftObjectInTime(PlayListEntry* object, int32_t d, bool grow)
{
    if (!object || d == 0)
        return;
    object->ple_StartZeit += d;
    // An object cannot start before 0, so the part pushed past it is trimmed from the front of the
    // material. Start 100 moved by -300 gives start 0 and a sample start 200 later; the end still
    // moves by the full -300, so the remaining material keeps its timing.
    if (object->ple_StartZeit < 0) {
        const int32_t overshoot = -object->ple_StartZeit;
        object->ple_StartZeit = 0;
        object->ple_StartSample += overshoot;
        object->ple_OrigStartSample += overshoot;
    }
    object->ple_EndZeit += d;
    ProjektInfo* holder = FindVIPOfObject(object);
    if (!holder || object->ple_EndZeit <= holder->pi_Size)
        return;
    if (grow) {
        holder->pi_Size = object->ple_EndZeit;
        return;
    }
    // The sample end is cut by the same amount as the time end, so both spans shrink together.
    const int32_t excess = object->ple_EndZeit - holder->pi_Size;
    object->ple_EndSample -= excess;
    object->ple_OrigEndSample -= excess;
    object->ple_EndZeit = holder->pi_Size;
}

bool CopyBarPositionsFromPhysicalProject(ProjektInfo* wave, int32_t maximum)
{
    // The shared list is emptied first, so earlier positions are gone even when the wave has no
    // bars. The wave must not be null.
    std::vector<int32_t>& list = GetBpmDialogStateRecord().positions;
    list.clear();
    EmitStretchDiagnostic("\nCopyBarPositionsFromPhysicalProject\n");
    int32_t walked = 0;
    // The walk stops at the stored marker count as well as at the list's end; a maximum of 0
    // copies nothing.
    for (auto* d = FirstEntry<DspMarkerEntry>(&wave->pi_DspMarkerList);
         d && walked < wave->pi_DspMarkerCount && (maximum < 0 || static_cast<int32_t>(list.size()) < maximum);
         d = NextEntry(d), ++walked) {
        char trace[48];
        std::snprintf(trace, sizeof trace, "* %d (%08x)", static_cast<int>(d->dm_Position), d->dm_Status);
        EmitStretchDiagnostic(trace);
        const auto position = static_cast<int32_t>(d->dm_Position);
        // Positions must rise strictly, so repeats and steps back are dropped: bars at 0, 500,
        // 500, 400, 900 give 0, 500, 900. SplitObjectAtBars searches this list for the first bar
        // at or after its start marker.
        if ((d->dm_Status & kBarBit) && (list.empty() || position > list.back())) {
            list.push_back(position);
            EmitStretchDiagnostic(" +");
        }
        EmitStretchDiagnostic("\n");
    }
    return !list.empty();
}

int32_t FirstBarPosition(ProjektInfo* wave)
{
    if (!wave)
        return -1;
    for (auto* d = FirstEntry<DspMarkerEntry>(&wave->pi_DspMarkerList); d; d = NextEntry(d))
        if (d->dm_Status & kBarBit)
            return static_cast<int32_t>(d->dm_Position);
    return -1;
}

bool SplitObjectAtBars(TempoStretchContext& context, ProjektInfo* wave, ProjektInfo* arrangement, PlayListEntry* object,
                       bool colourFlag)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    // Set before the arguments are checked, so the grid rate is replaced even when the split is
    // then refused. The floor of 1 keeps the bar length from becoming zero.
    s.gridSampleRate = std::max(1, wave ? wave->pi_Periods : 1);
    if (!arrangement || !object || !wave || ResultTempo() == 0)
        return false;
    StopAnalysisPlayback(context, wave);
    const TempoWaitCursor waiting;
    // Copied before any cut because the pieces are renamed as the loop goes; each new name is
    // built from the original one and not from " R001".
    const std::string name(object->ple_Name, strnlen(object->ple_Name, kNameLength + 1));
    if (!TestBpmWizardFlag(kSplitWithoutQuestion) && !TempoRatioAccepted(ResultTempo(), arrangement))
        return false;
    s.beatsPerBar = 4;
    // The cuts act on selected objects, so this object must be the only one selected.
    DeselectObjectsInRange(arrangement, 0, arrangement->pi_Size);
    object->ple_Flags |= PLE_SELECTED;
    if (wave->pi_DspMarkerCount == 0)
        return false;
    CopyBarPositionsFromPhysicalProject(wave, -1);
    // A copy of its own, so the loop does not depend on the shared position list while the
    // arrangement is being changed.
    const std::vector<int32_t> bars = s.positions;

    // Turns a position in the material into one in the arrangement: start 1000 with sample start
    // 200 gives 800, so a bar at 500 lies at 1300.
    const int32_t offset = object->ple_StartZeit - object->ple_StartSample;
    // From the first bar at or after the start marker; with none there, from the first bar.
    const int32_t startMarker = s.result.analysisStart;
    const auto fromMarker = std::find_if(bars.begin(), bars.end(), [&](int32_t b) { return b >= startMarker; });
    const size_t firstIndex = fromMarker == bars.end() ? 0 : static_cast<size_t>(fromMarker - bars.begin());
    const int32_t end = offset + std::min(object->ple_EndSample, wave->pi_Size);
    // The span that MixdownToStretchedCopy mixes down later. The end is set again below once the
    // last piece is known.
    s.mixdownStart = object->ple_StartZeit;
    s.mixdownEnd = object->ple_EndZeit;
    const COLORREF first = s.firstChosenColour, second = s.secondChosenColour;
    const COLORREF dark = Shifted(first, -64), light = Shifted(first, 64);

    PlayListEntry *right = nullptr, *left = nullptr, *firstPiece = nullptr, *lastPiece = nullptr;
    int32_t lastCut = INT32_MIN;
    int n = 0;
    size_t reached = firstIndex;
    for (size_t i = firstIndex; i < bars.size(); ++i) {
        const int32_t p = bars[i] + offset;
        // A bar at position 0 of the material makes no cut, nor does one at or past the end of the
        // object, of its material or of the arrangement. The comparison with lastCut uses the
        // unsnapped positions.
        if (!(p > offset && p < end && p > lastCut && p < arrangement->pi_Size))
            continue;
        SplitSelectedObjectsAt(arrangement, SnappedCut(arrangement, p));
        ++n;
        reached = i;
        // The first selected object is taken as the piece after the cut and the one before it as
        // the piece in front. Without a piece in front the loop goes on only at the first bar of
        // the run.
        right = FindFirstSelectedAudioObject(arrangement);
        if (!right)
            break;
        left = FindAudioObjectBeforeFirstSelected(arrangement);
        if (!left && i != firstIndex)
            break;
        if (left) {
            if (TestBpmWizardFlag(kKeepFirstPiece) && !firstPiece)
                firstPiece = left;
            left->ple_Flags2 |= kBeatPiece;
        }
        // The piece after cut n gets number n, so the piece in front of the first cut is not
        // renamed here.
        NamePiece(right, name, n);
        if (TestBpmWizardFlag(kKeepFirstPiece))
            lastPiece = right;
        right->ple_Flags2 |= kBeatPiece;
        // The group is given once, at the first cut, to the pieces on both sides of it, with their
        // earlier group kept in ple_PrevGroup.
        if (n == 1) {
            const int32_t group = FindFreeGroupNumber();
            for (PlayListEntry* piece : {right, left})
                if (piece) {
                    piece->ple_PrevGroup = piece->ple_Group;
                    piece->ple_Group = group;
                }
        }
        if (left)
            left->ple_Flags &= ~PLE_LOOP_INIT;
        lastCut = p;
    }
    if (right && right->ple_EndSample > wave->pi_Size) {
        // Material shorter than the object: one more cut at its end.
        const int32_t q = wave->pi_Size + offset;
        if (q > lastCut && q < arrangement->pi_Size) {
            SplitSelectedObjectsAt(arrangement, SnappedCut(arrangement, q));
            // The piece up to the end of the material becomes the one finished below; what lies
            // behind it is past the audio.
            right = FindAudioObjectBeforeFirstSelected(arrangement);
        }
    }
    if (right) {
        if (colourFlag) {
            right->ple_FGColor = first;
            const size_t count = bars.size() - std::min(firstIndex, bars.size());
            right->ple_BGColor = left && count > 0 ? Between(dark, light, static_cast<double>(reached) / count)
                                                   : second;
            right->ple_Flags |= PLE_COLOR_CHANGED;
        }
        right->ple_Flags &= ~(PLE_SELECTED | PLE_LOOP_INIT);
        right->ple_Flags |= kTempoAdapted;
        // The mixdown span now ends with the last piece of real material instead of the object's
        // old end.
        s.mixdownEnd = right->ple_EndZeit;
    }
    GetViewServices().RedrawDirtyTracks(arrangement);
    SetArrangementBarGrid(arrangement);
    // With kKeepFirstPiece the selection ends on the piece in front of the first cut alone. Both
    // pointers stay null when nothing was cut, and the function still returns true.
    if (firstPiece && lastPiece) {
        DeselectObjectsInRange(arrangement, 0, INT32_MAX);
        firstPiece->ple_Flags |= PLE_SELECTED;
    }
    return true;
}

bool ApplyFileTempo(PlayListEntry* object, ProjektInfo* arrangement)
{
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    const double tempo = ResultTempo();
    if (!wave || !arrangement || tempo == 0)
        return false;
    wave->pi_BPM = tempo;
    // The stored tempo is written only when it differs by more than a rounding error.
    if (std::fabs(StoredSampleTempo(wave) - tempo) > 1e-6)
        StoreSampleTempo(wave, tempo, false);
    // A ratio of 1.0 takes the object back to its own speed, since here the arrangement follows
    // the file and not the other way round.
    SetPlayListEntryTSPSResParams(object, 1.0, 0, 5, arrangement);
    ResetFileTempoFields(wave);
    const int result = SetProjektMasterTempo(arrangement, tempo, 0, object);
    // The wave's tempo and the object's parameters have already been changed at this point;
    // failure only means that the arrangement did not take the tempo.
    if (result == E_FAIL)
        return false;
    // Undo, redraw and the change mark belong to result 0 alone; other results except E_FAIL skip
    // them and still count as success.
    if (result == 0) {
        SetMasterTempoPitch(arrangement, 1.0, 4.0, 5);
        // An initial tempo below 2 counts as not set, here and in the other places that fill it.
        if (arrangement->pi_BPMInitial < 2)
            arrangement->pi_BPMInitial = tempo;
        CreateUndoProjekt(arrangement);
        GetViewServices().RedrawArrangement(arrangement, 0);
        MarkProjektChanged(arrangement, __FILE__, __LINE__);
    }
    ClearBpmWizardFlag(kStretchToRestore);
    return true;
}

bool StretchObjectToTempo(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement)
{
    // __LINE__ is expanded here and handed down, so the change mark carries the line of the caller
    // and tells stretching from resampling.
    return ChangeObjectToTempo(context, object, arrangement, 277, true, __LINE__);
}

bool ResampleObjectToTempo(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement)
{
    return ChangeObjectToTempo(context, object, arrangement, 269, false, __LINE__);
}

namespace {

// The mixdown's file: the base name of the wave's file alone (no folder can
// be named through it), numbered into the sample-project folder.
std::string MixdownTarget(ProjektInfo* wave)
{
    std::string base = wave->pi_FileName;
    if (const size_t slash = base.find_last_of("/\\"); slash != std::string::npos)
        base.erase(0, slash + 1);
    // Only the last extension goes: "beat.take.wav" becomes "beat.take". A dot in first place is
    // kept, as cutting there would leave nothing.
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.erase(dot);
    if (base.empty() || base == "." || base == "..")
        base = "MIXTS";
    const std::string folder = SampleBase ? SampleBase->ssb_HDDirectory : "";
    char name[MODEL_NAME_LEN];
    std::snprintf(name, sizeof name, "%s", base.c_str());
    if (MakeUniqueMixName(name, sizeof name, folder.c_str()))
        return JoinPathString(folder.c_str(), name);
    // Every numbered name is taken: the user names the file.
    char path[MAX_PATH] = {};
    bool changed = false;
    // An empty result means that the user gave no name; the caller then skips the mixdown.
    if (!GetRequesterServices().AskFileName(1524, 1515, folder.c_str(), path, sizeof path, &changed) || !path[0])
        return {};
    SetExtensionHdp(path, true);
    return path;
}

// `kept` is written only when the marker exists. The caller starts it at -1, which tells
// RestoreMarker that there is nothing to put back.
void MoveMarker(ProjektInfo* arrangement, const char* name, int32_t position, int32_t& kept)
{
    if (MarkerListEntry* m = FindCursorEntryByName(arrangement, name)) {
        kept = m->mle_StartSample;
        m->mle_StartSample = position;
    }
}

void RestoreMarker(ProjektInfo* arrangement, const char* name, int32_t kept)
{
    if (MarkerListEntry* m = FindCursorEntryByName(arrangement, name); m && kept >= 0)
        m->mle_StartSample = kept;
}

} // namespace

PlayListEntry* MixRangeToTargetTrack(ProjektInfo* arrangement)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    SampleInfo* track = arrangement ? GetProjektTrackAt(arrangement, s.mixdownTrack) : nullptr;
    // The last four characters are replaced below, so a shorter name cannot be used. This also
    // makes the command do nothing once the caller has cleared the name.
    if (!track || s.mixdownFile.size() < 4)
        return nullptr;
    const int32_t from = arrangement->RangeInfo.ri_Left, length = arrangement->RangeInfo.ri_Right - from;
    // The sample project's audio: the ".WAV" beside its ".HDP".
    std::string audio = s.mixdownFile;
    audio.replace(audio.size() - 4, 4, ".WAV");
    if (length <= 0 || !MixdownToWaveFile(arrangement, audio.c_str(), length, false, from))
        return nullptr;
    // Loaded as a sample project (no preview) so that its header goes beside the audio.
    ProjektInfo* mixed = LoadFileAsSampleOrProject(audio.c_str(), nullptr, 32, 0, 0, nullptr);
    SampleInfo* sample = mixed ? FirstEntry<SampleInfo>(&mixed->pi_SampleInfoList) : nullptr;
    if (!sample)
        return nullptr;
    SaveWaveProjektHeader(mixed);
    PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__);
    object->ple_SI = sample;
    object->ple_PI = mixed;
    LockSample(sample);
    // The object starts where the range did and takes its length from the loaded audio: from 44100
    // with 88200 samples it ends at 132300.
    object->ple_StartZeit = from;
    object->ple_EndZeit = object->ple_TempEndZeit = from + mixed->pi_Size;
    object->ple_EndSample = object->ple_OrigEndSample = mixed->pi_Size;
    object->ple_Volume = 65535;
    InsertObjectSorted(object, track, true);
    // The command's sender cannot receive the return value, so the object is also left here for
    // MixdownToStretchedCopy.
    s.newObject = object;
    return object;
}

bool MixdownToStretchedCopy(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement)
{
    if (!object || !arrangement)
        return false;
    ProjektInfo* wave = object->ple_PI;
    SetBpmWizardFlag(0x100);
    // The split below asks the tempo-ratio question.
    ClearBpmWizardFlag(0x200 | 0x400 | kSplitWithoutQuestion);
    // Runs first because it also sets mixdownStart and mixdownEnd, which become the range below.
    if (!SplitObjectAtBars(context, wave, arrangement, object, false))
        return false;
    BpmDialogState& s = GetBpmDialogStateRecord();
    SampleInfo* track = FindTrackOfObjectInProjekt(arrangement, object);
    PlayListEntry* made = nullptr;
    if (track) {
        if (IsPlaying(nullptr, 0))
            StopPlaying();
        // Only the object's track sounds.
        SaveTrackMuteSolo(arrangement);
        for (auto* t = FirstEntry<SampleInfo>(&arrangement->pi_SampleInfoList); t; t = NextEntry(t))
            t->si_Flags = (t->si_Flags | 0x1) & ~0x4u;
        track->si_Flags = (track->si_Flags & ~(0x1u | 0x10u)) | 0x4;
        // The range and the "S" and "E" markers are borrowed for the mixdown and put back
        // afterwards whether or not an object was made.
        const RangeInfoRecord keptRange = arrangement->RangeInfo;
        arrangement->RangeInfo.ri_Left = static_cast<int32_t>(s.mixdownStart);
        arrangement->RangeInfo.ri_Right = static_cast<int32_t>(s.mixdownEnd);
        int32_t keptStart = -1, keptEnd = -1;
        MoveMarker(arrangement, "S", arrangement->RangeInfo.ri_Left, keptStart);
        MoveMarker(arrangement, "E", arrangement->RangeInfo.ri_Right, keptEnd);
        const std::string name = MixdownTarget(wave);
        if (!name.empty()) {
            s.mixdownFile = name;
            s.mixdownTrack = GetProjektTrackIndex(arrangement, track);
            arrangement->pi_ViewFlags &= ~0x40u;
            // Cleared so that an object from an earlier run is not taken for the result. It is
            // read straight after the command, which therefore has to be finished when the call
            // returns.
            s.newObject = nullptr;
            GetDocumentServices().SendMainWindowCommand(kMixRangeToTrackCommand);
            made = s.newObject;
            s.mixdownFile.clear();
            s.mixdownTrack = -1;
        }
        if (made && made->ple_PI) {
            ProjektInfo* copy = made->ple_PI;
            // The audio was mixed at the arrangement's tempo, so the copy is marked with that
            // tempo and not with the original material's.
            copy->pi_BPM = arrangement->pi_BPM;
            StoreSampleTempo(copy, arrangement->pi_BPM, true);
            ResetFileTempoFields(copy);
            // The header keeps the tempo the copy was given.
            SaveWaveProjektHeader(copy);
        }
        RestoreMarker(arrangement, "S", keptStart);
        RestoreMarker(arrangement, "E", keptEnd);
        arrangement->RangeInfo = keptRange;
        RestoreTrackMuteSolo(arrangement, true);
    }
    ClearBpmWizardFlag(kStretchToRestore);
    return made != nullptr;
}

bool AdaptObjectSpeed(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement)
{
    bool done = false;
    // The first flag set wins, in this order; with none set nothing happens and the answer is
    // false.
    if (TestBpmWizardFlag(kByStretch))
        done = StretchObjectToTempo(context, object, arrangement);
    else if (TestBpmWizardFlag(kByResample))
        done = ResampleObjectToTempo(context, object, arrangement);
    else if (TestBpmWizardFlag(kByMixdown))
        done = MixdownToStretchedCopy(context, object, arrangement);
    // `done` is true only if the chosen function accepted the arrangement, so it cannot be null
    // here.
    if (done && arrangement->pi_BPMInitial < 2)
        arrangement->pi_BPMInitial = arrangement->pi_BPM;
    return done;
}

void RunBpmWizardActions(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement)
{
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    if (!wave || !arrangement)
        return;
    BpmDialogState& s = GetBpmDialogStateRecord();
    s.newObject = nullptr;
    // Set for the whole run. No path returns between here and the clearing at the end; a new early
    // return would leave it set.
    SetBpmWizardFlag(kManipulating);
    if (IsValidTempo(ResultTempo()))
        StoreSampleTempo(wave, ResultTempo(), false);
    // Splitting goes before adapting: with both flags set only the split is done.
    if (TestBpmWizardFlag(kSplitObject)) {
        const TempoPleaseWait waiting;
        if (HasDspBeatMarkers(wave, 1)) {
            // Without the question the arrangement first takes the file's tempo. Otherwise it
            // keeps its own, and SplitObjectAtBars checks the ratio between the two.
            if (TestBpmWizardFlag(kSplitWithoutQuestion))
                ApplyFileTempo(object, arrangement);
            else if (arrangement->pi_BPMInitial < 2)
                arrangement->pi_BPMInitial = arrangement->pi_BPM;
            if (SplitObjectAtBars(context, wave, arrangement, object, true))
                ClearBpmWizardFlag(kStretchToRestore);
        }
    } else if (TestBpmWizardFlag(kAdaptSpeed)) {
        const TempoPleaseWait waiting;
        if (TestBpmWizardFlag(kAdaptByFileTempo))
            ApplyFileTempo(object, arrangement);
        else if (TestBpmWizardFlag(kAdaptByChange))
            AdaptObjectSpeed(context, object, arrangement);
    }
    // Markers meant only for these actions go last, because the split and the bar alignment read
    // them. Clearing the flag keeps a later run from deleting markers again.
    if (TestBpmWizardFlag(kMarkersForManipulationsOnly)) {
        DeleteBeatMarkers(wave, 0, wave->pi_Size, false, kDspBeatBit);
        ClearBpmWizardFlag(kMarkersForManipulationsOnly);
    }
    ClearBpmWizardFlag(kManipulating);
}
