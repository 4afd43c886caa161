/*
 * Changes the sample data of wave projects in place, or splits a stereo one into two new mono
 * projects. Each public operation checks the project first and calls FinishChange only after the
 * data really changed, so files, header and views follow the data. Given an arrangement,
 * SplitChannels turns to SplitArrangementObject, which calls it back with the selected object's
 * source project and then puts the two halves where the object was.
 */
#include "audiofx/WaveProcessing.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/SampleProcessing.h"
#include "audio/VPointer.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/Messages.h"
#include "core/RecordFields.h"
#include "model/ModelServices.h"
#include "model/ObjectCopy.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <string>
#include <vector>

namespace {

// The vector lets callers index the tracks and pass them on together. It holds plain pointers,
// valid only while the project keeps its samples.
std::vector<SampleInfo*> SamplesOf(ProjektInfo* project)
{
    std::vector<SampleInfo*> samples;
    for (SampleInfo* s : TracksOf(project))
        samples.push_back(s);
    return samples;
}

// Changed sample data go to their files and the projects that play them
// are redrawn.
void FinishChange(ProjektInfo* project, bool redraw)
{
    // The order matters: pages and header are written before other projects are told to refresh,
    // so they do not refresh ahead of the data.
    MarkProjektChanged(project, __FILE__, __LINE__);
    WriteAllPagesForProject(project);
    SaveWaveProjektHeader(project);
    GetImportServices().RefreshProjectsUsingSample(project);
    if (redraw)
        GetViewServices().RedrawArrangement(project, 0);
}

// One folder serves both files; left and right are bare file names with their extension.
struct SplitNames {
    std::string folder;
    std::string left;
    std::string right;
};

// "<base>_Left.<ext>" and "<base>_Right.<ext>", numbered from 1 while a
// file of either name exists; asked for when wanted (false: cancelled).
bool ChooseSplitNames(ProjektInfo* project, bool ask, bool ram, SplitNames& names)
{
    const std::string base = NameWithoutExtension(project->pi_FileName);
    const char* extension = ram ? "RAP" : "HDP";
    names.folder = SampleBase ? SampleBase->ssb_HDDirectory : "";
    // For a base "Take" outside RAM, n = 0 gives "Take_Left.HDP" and n = 2 gives "Take_Left2.HDP".
    auto name = [&](const char* side, int n) {
        char text[MAX_PATH];
        if (n == 0)
            std::snprintf(text, sizeof text, "%s_%s.%s", base.c_str(), side, extension);
        else
            std::snprintf(text, sizeof text, "%s_%s%d.%s", base.c_str(), side, n, extension);
        return std::string(text);
    };
    // The dialogs always propose the unnumbered name, and the numbering search below is not run
    // for names chosen here. The folder picked for the left file becomes the proposal for the
    // right one.
    if (ask) {
        for (auto [titleId, side, out] : {std::tuple{1944u, "Left", &names.left}, {1945u, "Right", &names.right}}) {
            char path[MAX_PATH] = {};
            bool changed = false;
            const std::string proposal = JoinPathString(names.folder.c_str(), name(side, 0).c_str());
            if (!GetRequesterServices().AskFileName(titleId, ram ? 1516u : 1518u, proposal.c_str(), path,
                                                    int(sizeof path), &changed))
                return false;
            char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
            SplitPath(SetFileExtensionString(path, ram ? ".RAP" : ".HDP").c_str(), folder, file);
            names.folder = folder;
            *out = file;
        }
        return true;
    }
    for (int n = 0;; ++n) {
        names.left = name("Left", n);
        names.right = name("Right", n);
        // Both names must be free at the same number, so the pair stays matched: if only
        // "Take_Right.HDP" exists, the result is "Take_Left1.HDP" and "Take_Right1.HDP".
        if (!FileExists(JoinPathString(names.folder.c_str(), names.left.c_str()).c_str()) &&
            !FileExists(JoinPathString(names.folder.c_str(), names.right.c_str()).c_str()))
            return true;
    }
}

// Arrangement flag word bit that gives objects placed into it flag 4.
constexpr uint32_t PI_FLAG_MARK_PLACED_OBJECTS = 0x80;
constexpr uint32_t PLE_PLACED_MARK = 0x04;

// "<file>_<side>" after the object's file (or its project's when it names
// none), within the 30 characters of an object name.
std::string SplitObjectName(const PlayListEntry* object, const char* side)
{
    const char* file = object->ple_SourceFileName[0] ? object->ple_SourceFileName : object->ple_PI->pi_FileName;
    // The cut comes after the side is appended, so a base of 28 characters ends in "_L".
    return (NameWithoutExtension(GetFileNameString(file)) + "_" + side).substr(0, 30);
}

// The first selected object that plays no video is split over its whole
// source; the two mono objects take its place with all its settings.
int SplitArrangementObject(ProjektInfo* arrangement)
{
    PlayListEntry* object = nullptr;
    SampleInfo* track = nullptr;
    int32_t trackIndex = 0;
    for (SampleInfo* t : TracksOf(arrangement)) {
        for (PlayListEntry* o : ObjectsOf(t))
            if ((o->ple_Flags & PLE_SELECTED) && o->ple_PI && o->ple_SI && !(o->ple_SI->si_MediaFlags & MF_VIDEO)) {
                object = o;
                track = t;
                break;
            }
        if (object)
            break;
        // Counted only for tracks without a match, so it ends as the zero-based index of the
        // object's track, which the placing call below needs.
        ++trackIndex;
    }
    if (!object)
        return 0;
    ProjektInfo* source = object->ple_PI;
    ProjektInfo* halves[2] = {};
    // Names are chosen without asking, and the halves are RAM projects by name only if the source
    // is flagged as in memory. Nothing in the arrangement has been touched yet, so a failure can
    // simply return.
    if (!SplitChannels(source, 0, source->pi_Size, false, (source->pi_MediaFlags & MF_MEMORY) != 0, &halves[0],
                       &halves[1]))
        return 0;
    const uint32_t flags = (arrangement->pi_Flags & PI_FLAG_MARK_PLACED_OBJECTS) ? PLE_PLACED_MARK : 0;
    const char* sides[2] = {"Left", "Right"};
    for (int side = 0; side < 2; ++side) {
        PlayListEntry* placed = GetEditingServices().PlaceWaveProjektObject(arrangement, halves[side],
                                                                            object->ple_StartZeit, trackIndex, flags);
        // A copy with every setting of the split object takes the placed
        // object's place, position, number and sample.
        PlayListEntry* made = placed ? CopyObjectIntoTrack(track, object, placed, OBJECT_COPY_WHOLE) : nullptr;
        if (!made)
            continue;
        // The lock moves with the sample pointer. Unlocking must come before the assignment, or it
        // would release the half instead of the sample the copy came with; the new lock is taken
        // before the placed object is removed.
        UnLockSample(made->ple_SI);
        made->ple_SI = placed->ple_SI;
        made->ple_PI = placed->ple_PI;
        LockSample(made->ple_SI);
        made->ple_StartZeit = placed->ple_StartZeit;
        made->ple_EndZeit = placed->ple_EndZeit;
        made->ple_TempEndZeit = placed->ple_TempEndZeit;
        made->ple_ObjectNumber = placed->ple_ObjectNumber;
        CopyTextField(made->ple_SourceFileName, sizeof made->ple_SourceFileName, placed->ple_SourceFileName);
        CopyTextField(made->ple_Name, sizeof made->ple_Name, SplitObjectName(object, sides[side]).c_str());
        made->ple_Flags |= PLE_REDRAW;
        RemovePlayListEntry(track, placed);
    }
    // The split object goes last because it is the template for both copies and supplies their
    // names.
    RemovePlayListEntry(track, object);
    CreateUndoProjekt(arrangement);
    GetViewServices().RedrawArrangement(arrangement, 0);
    return 1;
}

} // namespace

bool NormalizeProject(ProjektInfo* project)
{
    // The kind test comes first because it also rejects null, which SamplesOf must not be given.
    if (!IsWaveProject(project) || !NormalizeSamples(SamplesOf(project), 100))
        return false;
    FinishChange(project, false);
    return true;
}

bool ReverseRange(ProjektInfo* project)
{
    if (!IsWaveProject(project) || project->RangeInfo.ri_Left == project->RangeInfo.ri_Right)
        return false;
    // The range may be stored backwards: left 5000 and right 1000 give 1000 to 5000, with a
    // progress total of 2000.
    const int64_t from = std::min(project->RangeInfo.ri_Left, project->RangeInfo.ri_Right);
    const int64_t to = std::max(project->RangeInfo.ri_Left, project->RangeInfo.ri_Right);
    StartGlobalProgressRes(0, (to - from) / 2, 1566, 0, 1, 0);
    bool reversed = false;
    for (SampleInfo* s : SamplesOf(project))
        reversed = ReverseSampleRange(s, from, to) || reversed;
    EndProgress();
    if (reversed)
        FinishChange(project, true);
    return reversed;
}

bool MakeAntiPhaseMono(ProjektInfo* project)
{
    if (!IsWaveProject(project) || project->pi_Size <= 0)
        return false;
    const std::vector<SampleInfo*> samples = SamplesOf(project);
    // Tracks beyond the second are not passed on. A single track goes in with a null partner, and
    // an empty project counts as not made.
    const bool made = samples.size() >= 2 ? MakeAntiPhase(samples[0], samples[1])
                                          : !samples.empty() && MakeAntiPhase(samples[0], nullptr);
    if (made)
        FinishChange(project, true);
    return made;
}

// Splits the frames from start up to, but not including, end, and returns 1 on success or 0
// otherwise. Both out pointers are optional and are cleared first, so they are null after any
// failure. For an arrangement the range, ask and ram are ignored and the out pointers stay null.
int SplitChannels(ProjektInfo* project, int64_t start, int64_t end, bool ask, bool ram, ProjektInfo** left,
                  ProjektInfo** right)
{
    if (left)
        *left = nullptr;
    if (right)
        *right = nullptr;
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        return SplitArrangementObject(project);
    SampleInfo* source = IsWaveProject(project) ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (!source || end <= start)
        return 0;
    if (source->si_Channels != 2) {
        ShowMessage("Cannot split Channels in a mono project!");
        return 0;
    }
    SplitNames names;
    if (!ChooseSplitNames(project, ask, ram, names))
        return 0;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = project->pi_Kind;
    params.nsp_Length = static_cast<int32_t>(end - start);
    params.nsp_Bits = source->si_Bits;
    params.nsp_MediaFlags = (source->si_MediaFlags & ~MF_STEREO) | MF_MONO;
    params.npp_SampleRate = project->pi_Periods;
    params.npp_Tempo = project->pi_BPM;
    params.npp_Folder = names.folder.c_str();
    // One check covers both files, hence the doubled length. It runs before either project is
    // created, so a refusal leaves nothing to remove.
    NewProjektParams both = params;
    both.nsp_Length = params.nsp_Length * 2;
    if (!GetEditingServices().CheckDiskSpaceForNewSample(project, &both))
        return 0;
    // The parameters only borrow the name and folder text, so names must outlive both
    // CreateProjekt calls.
    params.npp_Name = names.left.c_str();
    ProjektInfo* l = CreateProjekt(&params, 0);
    params.npp_Name = names.right.c_str();
    // If the left project fails, the right one is not tried; the null pointers make done false and
    // lead to the shared clean-up below.
    ProjektInfo* r = l ? CreateProjekt(&params, 0) : nullptr;
    SampleInfo* ls = l ? FirstEntry<SampleInfo>(&l->pi_SampleInfoList) : nullptr;
    SampleInfo* rs = r ? FirstEntry<SampleInfo>(&r->pi_SampleInfoList) : nullptr;
    bool done = ls && rs;
    // Block by block, so that a cancel in the progress display stops it.
    constexpr int64_t kFrames = 65536;
    StartGlobalProgressRes(start, end, 1548, 0, 1, 0);
    for (int64_t at = start; done && at < end; at += kFrames) {
        const int64_t n = std::min(kFrames, end - at);
        // Positions are doubled because the source interleaves two channels. Splitting 100 to
        // 70100 takes blocks of 65536 and 4464 frames; the second reads 8928 values from 131272
        // and writes at frame 65536 of each half.
        const std::vector<float> frames = ReadSampleValues(source, 2 * at, 2 * n);
        std::vector<float> values[2];
        for (size_t i = 0; i < frames.size(); ++i)
            values[i % 2].push_back(frames[i]);
        // A short read, a failed write or a cancel ends the loop. Progress is reported only after
        // both writes, and a cancel at the last block still discards everything.
        done = frames.size() == static_cast<size_t>(2 * n) && WriteSampleValues(ls, at - start, values[0]) &&
               WriteSampleValues(rs, at - start, values[1]) && UpdateProgress(at + n, true) == 0;
    }
    EndProgress();
    if (!done) {
        // Either pointer may be null here, since creation can fail halfway.
        for (ProjektInfo* p : {l, r})
            if (p)
                DeleteProjekt(p);
        return 0;
    }
    for (ProjektInfo* p : {l, r}) {
        // "Take_Left.HDP" records "Take_Left.WAV" in the same folder as its original and source
        // name; no WAV file is written here.
        const std::string wave = JoinPathString(names.folder.c_str(),
                                                (NameWithoutExtension(p->pi_FileName) + ".WAV").c_str());
        std::snprintf(p->pi_OriginalFileNameForHDP, sizeof p->pi_OriginalFileNameForHDP, "%s", wave.c_str());
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", wave.c_str());
        SetProjectNamed(p, 1);
        FinishChange(p, false);
        GetViewServices().RefreshProjectInfoTexts(p);
    }
    // Handed out only once both halves are finished. Without out pointers the new projects exist
    // all the same.
    if (left)
        *left = l;
    if (right)
        *right = r;
    return 1;
}

// Null gives false, so callers can test the pointer and the kind in one step.
bool IsWaveProject(const ProjektInfo* project) { return project && project->pi_Kind == PROJEKT_KIND_WAVE; }
