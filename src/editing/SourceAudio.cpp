#include "editing/SourceAudio.h"

#include "core/ProgramOptions.h"
#include "editing/SampleCopy.h"

#include "audiofx/AudioFXSlots.h"
#include "audiofx/ObjectEffectRendering.h"
#include "audiofx/TempoRendering.h"
#include "audiofx/TempoSettings.h"

#include "audio/GaterSteps.h"
#include "audio/SampleBase.h"
#include "audio/WaveFile.h"
#include "audio/SamplePages.h"
#include "audio/SampleProcessing.h"
#include "audio/VPointer.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/UiSink.h"
#include "listeners/MusicServices.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Ranges.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/TextFields.h"
#include "model/Undo.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <strings.h>
#include <vector>

namespace {

// The index of a sample in its wave project, -1 when not found there.
SampleInfo* SampleAt(ProjektInfo* project, int32_t index)
{
    for (SampleInfo* s : TracksOf(project))
        if (index-- == 0)
            return s;
    return nullptr;
}

bool SwitchSample(PlayListEntry* object, ProjektInfo* replacement)
{
    SampleInfo* next = SampleAt(replacement, GetProjektTrackIndex(object->ple_PI, object->ple_SI));
    if (!next)
        return false;
    UnLockSample(object->ple_SI);
    object->ple_PI = replacement;
    object->ple_SI = next;
    replacement->pi_Flags |= PI_FLAG_KEEP_FILES; // the movie refers to it now
    LockSample(next);
    object->ple_Flags |= PLE_REDRAW;
    return true;
}

} // namespace

void ReplaceSourceProjekt(ProjektInfo* old, ProjektInfo* replacement, int32_t offset)
{
    if (!old || !replacement || !SampleBase || !HasSampleUsers(old))
        return;
    for (auto* vip = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); vip; vip = NextEntry(vip)) {
        bool changed = false;
        for (SampleInfo* t : TracksOf(vip))
            for (PlayListEntry* o : ObjectsOf(t)) {
                if (o->ple_PI != old)
                    continue;
                const int32_t index = GetProjektTrackIndex(old, o->ple_SI);
                if (index < 0 || index >= std::min(old->pi_SampleInfoCount, replacement->pi_SampleInfoCount) ||
                    !SwitchSample(o, replacement)) {
                    ShowMessage("Trouble while Changing Objects");
                    continue;
                }
                o->ple_StartSample += offset;
                o->ple_EndSample += offset;
                o->ple_LoopStart += offset;
                o->ple_LoopEnd += offset;
                changed = true;
            }
        if (changed)
            MarkProjektChanged(vip, __FILE__, __LINE__);
    }
}

int SwitchObjectSourceProjekt(PlayListEntry* object, ProjektInfo* replacement)
{
    return object && object->ple_PI && replacement && SwitchSample(object, replacement) ? 1 : 0;
}

namespace {

constexpr uint32_t kEditInPlace = 0x100000; // program option: wave files without undo copies
constexpr double kBarSamples = 10584000.0;  // four beats at 44100 per second, times 60

bool IsStretching(int32_t command)
{
    return command == PROCESS_RESAMPLE || command == PROCESS_TIMESTRETCH || command == PROCESS_PITCHSHIFT ||
           command == PROCESS_RENDER_EFFECTS;
}

// The frames of [from, to) in reverse order, channels kept.
void ReverseSample(SampleInfo* s, int64_t from, int64_t to)
{
    const int64_t c = std::max(1, s->si_Channels);
    std::vector<float> frames = ReadSampleValues(s, from * c, std::max<int64_t>(0, to - from) * c);
    if (frames.size() < size_t(2 * c))
        return;
    for (size_t a = 0, b = frames.size() - size_t(c); a < b; a += size_t(c), b -= size_t(c))
        for (int64_t k = 0; k < c; ++k)
            std::swap(frames[a + size_t(k)], frames[b + size_t(k)]);
    WriteSampleValues(s, from * c, frames);
}

// The peak of the sample raised to full scale.
void NormalizeSample(SampleInfo* s)
{
    std::vector<float> values = ReadSampleValues(s, 0, s->si_Size);
    float peak = 0;
    for (float v : values)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0)
        return;
    const float full = s->si_BytesPerSample == 1 ? 127.0f : 32767.0f;
    for (float& v : values)
        v = v * full / peak;
    WriteSampleValues(s, 0, values);
}

// The object's effects rendered into the copy: its source as the object
// plays it (resampled when its rate is adapted, else time-stretched), then
// every slot chain over the whole copy (a tail bar, when the copy has one,
// receives the effects' tail).
void RenderObjectEffects(ProjektInfo* source, ProjektInfo* copy, PlayListEntry* object, double factor)
{
    const bool resample = !IsUnitFactor(GetPlayListEntryTimeFactor(object, TIME_FACTOR_RATE_ADAPTION));
    SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    for (SampleInfo* s = FirstEntry<SampleInfo>(&source->pi_SampleInfoList); s && t;
         s = NextEntry(s), t = NextEntry(t)) {
        const bool bytes = t->si_BytesPerSample == 1;
        MarkPagesDirty(t, 0, int32_t(t->si_Size));
        if (factor <= 0 || IsUnitFactor(factor))
            CopySampleMem(s, t, 0, 0, s->si_Size, 1555);
        else if (resample)
            bytes ? ResampleByte(s, t, 1.0 / factor) : ResampleShort(s, t, 1.0 / factor);
        else
            bytes ? SpliceStretchByte(s, t, 1.0 / factor) : SpliceStretchShort(s, t, 1.0 / factor);
    }
    ApplyObjectEffectsToSamples(copy, object, true);
}

// The markers of a copy whose sound was stretched by 1 / factor: each one
// whose stretched position lies within the copy becomes a beat marker
// there; the block's start and end markers stay with the block.
void ScaleBeatMarkers(ProjektInfo* project, double factor, int32_t offset)
{
    std::vector<MarkerListEntry*> moved;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m)) {
        const double position = m->mle_StartSample * factor + offset;
        if (m->mle_Type != MARKER_START && m->mle_Type != MARKER_END && position >= 0 && position <= project->pi_Size)
            moved.push_back(m);
    }
    for (MarkerListEntry* m : moved) {
        const auto position = int32_t(std::lround(m->mle_StartSample * factor)) + offset;
        DeleteCursorEntry(project, m);
        MarkerPlacement beat;
        beat.mp_Position = beat.mp_Position2 = position;
        beat.mp_Name = "Beat";
        MarkerListEntry* made = NewCursorEntry(project, MARKER_BEAT, &beat, nullptr);
        if (made)
            CopyModelText(made->mle_Name, "Beat");
    }
}

// An object switched to the rendering of its effects: a tail bar added to
// its end, its original positions those of the rendered sound, the copy's
// tempo scaled with the stretch it now holds, and the object itself no
// longer stretched or resampled (the copy holds both).
void AdaptObjectToRenderedCopy(PlayListEntry* o, ProjektInfo* copy, ProjektInfo* arrangement, uint32_t bits)
{
    const double t = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    PakoInfo block;
    PakoInfoFromProject(block, copy);
    double tempo = GetSampleTempo(&block, 0);
    if (tempo <= 0)
        tempo = copy->pi_BPM;
    if ((bits & PROCESS_TAIL_BAR) && tempo > 0 && t > 0) {
        const int32_t bar = int32_t(kBarSamples / (tempo * t));
        o->ple_EndSample += bar;
        o->ple_LoopEnd += bar;
        o->ple_EndZeit += bar;
        o->ple_TempEndZeit = o->ple_EndZeit;
    }
    o->ple_OrigStartSample = o->ple_StartSample;
    o->ple_OrigEndSample = o->ple_EndSample;
    o->ple_OrigLoopStart = o->ple_LoopStart;
    o->ple_OrigLoopEnd = o->ple_LoopEnd;
    // The copy sounds as the object played it: in the key it was shifted
    // to, with its beats where the stretch put them.
    const double pitch = GetPlayListEntryPitchFactor(o, TIME_FACTOR_TOTAL);
    if (pitch >= -12 && pitch <= 12 && t != 0)
        TransposeKeyName(block.pako_Harmony, pitch);
    if (t > 0 && !IsUnitFactor(t)) {
        ScaleBeatMarkers(copy, 1.0 / t, 0);
        if (tempo > 0)
            SetSampleTempo(&block, tempo * t, false);
    }
    PakoInfoToProject(block, copy);
    o->ple_Tsps.ts_TempoFactor = 1.0f;
    o->ple_Tsps.ts_RateFactor = 1.0f;
    copy->pi_BPMAdaptRealtime = 0;
    copy->pi_BPMInitial = 0;
    copy->pi_BPMMultipleToVIP = 1.0;
    if (arrangement)
        copy->pi_BPM = arrangement->pi_BPM;
}

// A copy whose sound was stretched by `factor`: its tempo follows, and it
// counts as named (a save keeps its name).
void TakeStretchedTempo(ProjektInfo* copy, double factor)
{
    PakoInfo block;
    PakoInfoFromProject(block, copy);
    // The commands' factors are positive; a copy without a tempo keeps none.
    (void)SetSampleTempo(&block, GetSampleTempo(&block, 0) / factor, false);
    PakoInfoToProject(block, copy);
    SetProjectNamed(copy, 1);
}

// The sound stretched as the audio engine stretches samples to a tempo (its
// markers moved with it). That stretch keeps the length of a source
// without a tempo, which the command must stretch all the same: such a
// source is spliced track by track.
void StretchIntoCopy(ProjektInfo* source, ProjektInfo* copy, double factor)
{
    SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    for (SampleInfo* s = FirstEntry<SampleInfo>(&source->pi_SampleInfoList); s && t;
         s = NextEntry(s), t = NextEntry(t)) {
        MarkPagesDirty(t, 0, int32_t(t->si_Size));
        if (SampleTempoOf(source) < 2.0)
            t->si_BytesPerSample == 1 ? SpliceStretchByte(s, t, factor) : SpliceStretchShort(s, t, factor);
    }
    if (SampleTempoOf(source) < 2.0)
        return;
    StretchRequest request;
    request.command = COMMAND_TIME_STRETCH;
    request.factor = factor;
    (void)StretchSampleToTempo(source, copy, &request, false);
}

// A rate conversion moves the markers with the sound, as the stretch does.
void MoveMarkersWithTheRate(ProjektInfo* copy, double factor)
{
    for (auto* m = FirstEntry<MarkerListEntry>(&copy->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type != MARKER_START && m->mle_Type != MARKER_END)
            m->mle_StartSample = int32_t(std::lround(m->mle_StartSample * factor));
}

void Process(ProjektInfo* source, ProjektInfo* copy, const ProcessRequest& r, PlayListEntry* object)
{
    if (r.command == PROCESS_RENDER_EFFECTS)
        RenderObjectEffects(source, copy, object, r.factor);
    if (r.command == PROCESS_TIMESTRETCH || r.command == PROCESS_PITCHSHIFT)
        StretchIntoCopy(source, copy, r.factor);
    SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    for (SampleInfo* s = FirstEntry<SampleInfo>(&source->pi_SampleInfoList); s && t;
         s = NextEntry(s), t = NextEntry(t)) {
        const bool bytes = t->si_BytesPerSample == 1;
        switch (r.command) {
        case PROCESS_RESAMPLE:
            MarkPagesDirty(t, 0, int32_t(t->si_Size));
            bytes ? ResampleByte(s, t, r.factor) : ResampleShort(s, t, r.factor);
            break;
        case PROCESS_REVERSE: ReverseSample(t, copy->RangeInfo.ri_Left, copy->RangeInfo.ri_Right); break;
        case PROCESS_NORMALIZE: NormalizeSample(t); break;
        case PROCESS_GATE: (void)ApplyGater(t, {s, copy->RangeInfo.ri_Left, copy->RangeInfo.ri_Right, r.rate}); break;
        default: break;
        }
    }
    if (r.command == PROCESS_RESAMPLE)
        MoveMarkersWithTheRate(copy, r.factor);
    if (r.command == PROCESS_RESAMPLE || r.command == PROCESS_TIMESTRETCH || r.command == PROCESS_PITCHSHIFT)
        TakeStretchedTempo(copy, r.factor);
    WriteAllPagesForProject(copy);
    MarkProjektChanged(copy, __FILE__, __LINE__);
}

// A pitch shift is a time-stretch by the factor followed by a resampling
// by its inverse, which brings the length back and moves the pitch.
ProjektInfo* ResampleStretchedCopy(ProjektInfo* stretched, const ProcessRequest& r, PlayListEntry* object)
{
    ProcessRequest back = r;
    back.command = PROCESS_RESAMPLE;
    back.rate = stretched->pi_Periods;
    back.factor = 1.0f / r.factor;
    ProjektInfo* copy = CreateProcessedCopy(stretched, back, 0, object);
    if (copy)
        Process(stretched, copy, back, object);
    return copy;
}

// Rendering follows the object's own stretch and rate adaption, and keeps
// a bar for the tail of its effects when the object plays to its source's
// end.
uint32_t PrepareEffectRendering(ProcessRequest& r, PlayListEntry* o)
{
    r.factor = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    const float adaption = GetPlayListEntryTimeFactor(o, TIME_FACTOR_RATE_ADAPTION);
    if (adaption > 0)
        r.rate = int32_t(std::floor(r.rate / adaption + 0.5));
    const bool toEnd = std::llabs(o->ple_PI->pi_Size - std::llround(double(o->ple_EndSample) * r.factor)) < 5;
    return toEnd && ObjectHasActiveTailEffect(o) ? PROCESS_TAIL_BAR : 0;
}

} // namespace

int MakeUniqueWaveName(uint32_t mediaFlags, const char* path, const char* folder, std::string& name)
{
    const std::string title = NameWithoutExtension(GetFileNameString(path ? path : ""));
    const std::string dir = WithoutTrailingSeparators(folder ? folder : "");
    for (int n = 0; n < 1000; ++n) {
        char candidate[MODEL_NAME_LEN];
        std::snprintf(candidate, sizeof candidate, "%s%03ld", title.c_str(), long(n));
        if (FileExists((dir + "/" + candidate + ".hdp").c_str()))
            continue;
        const std::string file = std::string(candidate) + ((mediaFlags & MF_FILE) ? ".hdp" : ".wav");
        bool taken = false;
        for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList) : nullptr; p && !taken;
             p = NextEntry(p))
            taken = strcasecmp(WithoutTrailingSeparators(p->pi_DirName).c_str(), dir.c_str()) == 0 &&
                    strcasecmp(p->pi_FileName, file.c_str()) == 0;
        if (!taken) {
            name = file;
            return 1;
        }
    }
    return 0;
}

ProjektInfo* CreateProcessedCopy(ProjektInfo* source, const ProcessRequest& r, uint32_t bits, PlayListEntry*)
{
    if (!source)
        return nullptr;
    const int32_t size = source->pi_Size;
    int32_t length = size;
    bool copyData = true;
    if (r.command == PROCESS_RENDER_EFFECTS) {
        const double f = r.factor;
        length = f > 0 && (f < 0.99999 || f > 1.00001) ? int32_t(size / f) + 1 : size;
        if (bits & PROCESS_TAIL_BAR)
            length += int32_t(kBarSamples / std::max(2.0, source->pi_BPM));
        copyData = false;
    } else if (IsStretching(r.command)) {
        length = int32_t(double(r.factor) * size) + 1;
        copyData = false;
    }
    const std::string folder = SampleBase ? WithTrailingSlash(SampleBase->ssb_HDDirectory) : std::string();
    std::string name;
    if (!MakeUniqueWaveName(source->pi_MediaFlags,
                            source->pi_InitialFileName[0] ? source->pi_InitialFileName : source->pi_FileName,
                            folder.c_str(), name))
        return nullptr;
    SampleInfo* first = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = source->pi_SampleInfoCount;
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_SampleRate = r.rate ? r.rate : source->pi_Periods;
    params.nsp_Bits = first ? first->si_Bits : 16;
    params.nsp_MediaFlags = source->pi_MediaFlags & ~MF_NO_OWN_FILE;
    params.nsp_Length = length;
    params.npp_Name = name.c_str();
    params.npp_Folder = folder.c_str();
    ProjektInfo* copy = CreateProjekt(&params, 0);
    if (!copy) {
        ShowMessageId(1499, 0);
        return nullptr;
    }
    CopyTextField(copy->pi_SourceFileName, MODEL_NAME_LEN, source->pi_SourceFileName);
    CopyInfoTexts(copy, source);
    CopyTextField(copy->pi_InitialFileName, MODEL_NAME_LEN, source->pi_InitialFileName);
    if (copyData) {
        SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
        for (SampleInfo* s = first; s && t; s = NextEntry(s), t = NextEntry(t)) {
            MarkPagesDirty(t, 0, int32_t(s->si_Size));
            CopySampleMem(s, t, 0, 0, s->si_Size, 1555);
        }
    }
    GetViewServices().ResetTrackObjectStates(copy);
    CopyProjektSettings(copy, source);
    CopyRangesInRange(source, copy, 0, size);
    CopyMarkersInRange(source, copy, 0, size);
    copy->pi_Pako = source->pi_Pako;
    copy->RangeInfo.ri_Left = source->RangeInfo.ri_Left;
    copy->RangeInfo.ri_Right = source->RangeInfo.ri_Right;
    copy->pi_Flags |= source->pi_Flags & (0x800000 | 0x1000000);
    CopyDspMarkerList(copy, source);
    return copy;
}

int SwitchObjectToProcessedCopy(PlayListEntry* o, ProjektInfo* copy, const ProcessRequest* r, uint32_t bits)
{
    if (!o || !o->ple_PI || !copy)
        return 0;
    ProjektInfo* arrangement = FindVIPOfObject(o);
    const int32_t oldSize = o->ple_PI->pi_Size;
    if (r && (r->command == PROCESS_RESAMPLE || r->command == PROCESS_TIMESTRETCH)) {
        const double f = r->factor;
        o->ple_StartSample = int32_t(o->ple_StartSample * f);
        o->ple_EndSample = int32_t(o->ple_EndSample * f);
        o->ple_LoopStart = int32_t(o->ple_LoopStart * f);
        o->ple_LoopEnd = int32_t(o->ple_LoopEnd * f);
        o->ple_OrigStartSample = o->ple_StartSample;
        o->ple_OrigEndSample = o->ple_EndSample;
        o->ple_EndZeit = o->ple_StartZeit + int32_t((o->ple_EndZeit - o->ple_StartZeit) * f);
        o->ple_TempEndZeit = o->ple_EndZeit;
    } else if (r && r->command == PROCESS_RENDER_EFFECTS) {
        AdaptObjectToRenderedCopy(o, copy, arrangement, bits);
    } else if (r && r->command == PROCESS_REVERSE) {
        const int32_t s = o->ple_OrigStartSample, e = o->ple_OrigEndSample;
        const int32_t h = oldSize - e;
        if (h >= 0) {
            o->ple_OrigStartSample = o->ple_StartSample = h;
            o->ple_OrigEndSample = o->ple_EndSample = h + e - s;
        }
        ApplyObjectTimeFactor(arrangement, o, false);
    } else if (!r && copy->pi_Size < oldSize && !(o->ple_Flags & PLE_LOOP_INIT)) {
        o->ple_OrigEndSample = std::min(o->ple_OrigEndSample, copy->pi_Size);
        ApplyObjectTimeFactor(arrangement, o, false);
    }
    return SwitchSample(o, copy) ? 1 : 0;
}

int ProcessSelectedObjectsAudio(ProcessRequest& r, bool redraw)
{
    ProjektInfo* vip = r.project;
    if (!vip || vip->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    ClearTrackRedrawFlags(vip);
    bool processed = false;
    for (SampleInfo* t : TracksOf(vip))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(o->ple_Flags & PLE_SELECTED) || !o->ple_PI)
                continue;
            t->si_RedrawTrack = 1;
            ProjektInfo* source = o->ple_PI;
            r.rate = source->pi_Periods ? source->pi_Periods : 44100;
            const uint32_t bits = r.command == PROCESS_RENDER_EFFECTS ? PrepareEffectRendering(r, o) : 0;
            const uint32_t media = source->pi_MediaFlags;
            if (media & MF_MIDI) {
                // MIDI material is changed where it is: no copy, no switch.
                GetMusicServices().ProcessMidiObject(vip, o, r.command, r.factor);
                processed = true;
                continue;
            }
            if (!(media & (MF_MEMORY | MF_FILE)))
                continue;
            ProjektInfo* copy = nullptr;
            const bool inPlace = (media & MF_FILE) && !IsStretching(r.command) && !IsCdromPath(source->pi_DirName) &&
                                 r.command != PROCESS_GATE && (ProgramOptionFlags() & kEditInPlace);
            if (inPlace) {
                copy = source;
                source->pi_OriginalFileNameForHDP[0] = 0;
            } else {
                copy = CreateProcessedCopy(source, r, bits, o);
            }
            if (!copy)
                continue;
            copy->RangeInfo.ri_Left = 0;
            copy->RangeInfo.ri_Right = copy->pi_Size;
            Process(source, copy, r, o);
            if (r.command == PROCESS_PITCHSHIFT)
                copy = ResampleStretchedCopy(copy, r, o);
            if (!copy)
                continue;
            processed = true;
            // Every selected object of the same source moves to the copy
            // (the source itself when it was processed in place), and none
            // of them is processed again.
            for (SampleInfo* u : TracksOf(vip))
                for (PlayListEntry* other : ObjectsOf(u))
                    if ((other->ple_Flags & PLE_SELECTED) && other->ple_PI == source) {
                        u->si_RedrawTrack = 1;
                        SwitchObjectToProcessedCopy(other, copy, &r, bits);
                        other->ple_Flags = (other->ple_Flags & ~PLE_SELECTED) | PLE_WAS_SELECTED | PLE_REDRAW;
                    }
        }
    for (SampleInfo* t : TracksOf(vip))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_Flags & PLE_WAS_SELECTED)
                o->ple_Flags = (o->ple_Flags & ~PLE_WAS_SELECTED) | PLE_SELECTED;
    if (processed && redraw)
        GetViewServices().RedrawArrangement(vip, 0);
    MarkProjektChanged(vip, __FILE__, __LINE__);
    CreateUndoProjekt(vip);
    CloseUnusedWaveProjekte();
    return 0;
}
