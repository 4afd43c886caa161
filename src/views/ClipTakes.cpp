/*
 * Swaps the media under an object, and builds the switching of takes on top of that. A take path
 * is split into stem, number and extension, rebuilt with another number and handed to
 * ReplaceObjectMedia. That function stores the new path in ple_SourceFileName, which is where the
 * next switch reads the current take from, so no separate take number is kept. Switching a
 * selection goes object by object and finishes with a single undo step. The view services reach
 * all this through three function pointers.
 */
#include "views/ClipTakes.h"

#include "views/ClipMedia.h"
#include "views/DrawingDriver.h"

#include "audiofx/ObjectEffectRendering.h"
#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/StretchPositions.h"
#include "model/Undo.h"
#include "projectfiles/ProjectLoader.h"
#include "video/ObjectVideoCommands.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kLoadAsMedia = 1;
constexpr float kReplaceTempo = 120.0f;
constexpr size_t kObjectNameLength = 30;

bool IsSelected(const PlayListEntry* o) { return o->ple_Flags & PLE_SELECTED; }

// The current object, else the first selected one, else the first.
PlayListEntry* CurrentOrFirstObject(ProjektInfo* project)
{
    // The scan can't stop at the first selected object, because the current one may still follow
    // on a later track. The result is null when no track has an object.
    PlayListEntry* selected = nullptr;
    PlayListEntry* first = nullptr;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track)) {
            if (o->ple_Flags3 & PLE3_CURRENT)
                return o;
            selected = selected ? selected : (IsSelected(o) ? o : nullptr);
            first = first ? first : o;
        }
    return selected ? selected : first;
}

void TakeSource(PlayListEntry* object, ProjektInfo* media)
{
    SampleInfo* sample = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    if (!sample)
        return;
    // The lock moves with the pointer: the old sample is released while ple_SI still names it, the
    // new one locked once stored. Media without a sample leaves the object on its old source.
    UnLockSample(object->ple_SI);
    object->ple_PI = media;
    object->ple_SI = sample;
    LockSample(sample);
}

void CopyName(PlayListEntry* object, const ProjektInfo* from)
{
    // Longer names are cut to 30 characters, so ple_Name needs room for 31 bytes with the
    // terminator.
    const size_t n = std::min(kObjectNameLength, std::strlen(from->pi_FileName));
    std::memcpy(object->ple_Name, from->pi_FileName, n);
    object->ple_Name[n] = '\0';
}

// The loop points of an object whose tempo was matched anew, counted from
// its unstretched ones.
void RematchLoopPoints(PlayListEntry* object, ProjektInfo* project)
{
    // Dividing the unstretched points keeps rounding from piling up over repeated matches: at
    // factor 2 an original loop start of 1000 becomes 500. The consistency repair runs even when
    // the factor is 1.
    const double factor = GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL);
    if (std::fabs(factor - 1.0) > 1e-6 && factor > 0) {
        object->ple_LoopStart = static_cast<int32_t>(std::lround(object->ple_OrigLoopStart / factor));
        object->ple_LoopEnd = static_cast<int32_t>(std::lround(object->ple_OrigLoopEnd / factor));
    }
    RepairStretchConsistency(project, object, factor);
}

} // namespace

TakeName ParseTakeFileName(const std::string& path)
{
    TakeName name;
    const std::filesystem::path p(path);
    name.extension = p.extension().string();
    const std::string stem = path.substr(0, path.size() - name.extension.size());
    // "voice3.wav" gives stem "voice" and number 3; "voice12.wav" and "voice8.wav" give number 0
    // and keep their digits in the stem. The stem includes the directory, so "a/3.wav" is take 3
    // while a bare "3.wav" is none. The casts matter because isdigit is undefined for negative
    // char values.
    if (stem.size() >= 2 && std::isdigit(static_cast<unsigned char>(stem.back())) &&
        !std::isdigit(static_cast<unsigned char>(stem[stem.size() - 2]))) {
        const int32_t number = stem.back() - '0';
        if (number >= 1 && number <= kHighestTakeNumber) {
            name.number = number;
            name.stem = stem.substr(0, stem.size() - 1);
            return name;
        }
    }
    name.stem = stem;
    return name;
}

std::string MakeTakePath(const TakeName& name, int32_t number)
{
    return name.stem + std::to_string(number) + name.extension;
}

int32_t FindTakes(const char* path, int32_t* highest)
{
    if (highest)
        *highest = 0;
    if (!path)
        return 0;
    const TakeName name = ParseTakeFileName(path);
    if (name.number == 0)
        return 0;
    // Gaps are allowed: with only takes 1 and 4 on disk the highest is 4. The returned number
    // comes from the name alone, whether or not that file exists.
    if (highest)
        for (int32_t n = 1; n <= kHighestTakeNumber; ++n)
            if (std::filesystem::exists(MakeTakePath(name, n)))
                *highest = n;
    return name.number;
}

ProjektInfo* LoadProjectForReplace(const char* path, ProjektInfo* project)
{
    return LoadProject(path, kLoadAsMedia, project, 0, 0, -1, kReplaceTempo, nullptr);
}

bool ReplaceObjectMedia(PlayListEntry* object, const char* path, ProjektInfo* project, bool resetEffects, bool redraw,
                        bool copyName)
{
    if (!object || !path)
        return false;
    ProjektInfo* loaded = LoadProjectForReplace(path, project);
    if (!loaded)
        return false;
    // An arrangement is not used as the source itself; the object takes the media behind its first
    // object. `resetEffects` has no effect here, since the attributes are copied from that object
    // instead.
    if (loaded->pi_Kind == PROJEKT_KIND_VIP) {
        SampleInfo* track = nullptr;
        PlayListEntry* first = GetFirstObjectAnyTrack(loaded, &track);
        if (!first || !first->ple_PI)
            return false;
        TakeSource(object, first->ple_PI);
        CopyObjectAttributes(object, first);
    } else {
        TakeSource(object, loaded);
        if (resetEffects) {
            ResetObjectVideoSettingsCore(object, false);
            RemoveObjectAudioEffects(object, project, false, true);
        }
    }
    std::snprintf(object->ple_SourceFileName, sizeof object->ple_SourceFileName, "%s", path);
    if (copyName)
        CopyName(object, loaded);
    // Must follow the change of source, so that the tempo is matched for the new media.
    if (MatchObjectTempoToProjekt(project, object, false))
        RematchLoopPoints(object, project);
    object->ple_Flags |= PLE_REDRAW;
    if (redraw && project)
        RedrawDirtyTracks(project);
    return true;
}

bool SwitchObjectTake(PlayListEntry* object, ProjektInfo* project, int32_t take)
{
    if (!object)
        return false;
    const TakeName name = ParseTakeFileName(object->ple_SourceFileName);
    // Being on the wanted take already counts as no switch, so it causes neither a load nor, by
    // itself, an undo step.
    if (name.number == 0 || name.number == take)
        return false;
    return ReplaceObjectMedia(object, MakeTakePath(name, take).c_str(), project, true, true, true);
}

bool SwitchSelectedObjectsToTake(ProjektInfo* project, int32_t take)
{
    if (!project)
        return false;
    // The switch stands left of the `||` below so that it still runs for the remaining objects
    // once one has succeeded.
    bool any = false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (IsSelected(o))
                any = SwitchObjectTake(o, project, take) || any;
    if (any) {
        MarkProjektChanged(project, __FILE__, __LINE__);
        CreateUndoProjekt(project);
    }
    return any;
}

void StepSelectedTakes(ProjektInfo* project, int32_t step)
{
    PlayListEntry* current = project ? CurrentOrFirstObject(project) : nullptr;
    if (!current)
        return;
    int32_t highest = 0;
    const int32_t own = FindTakes(current->ple_SourceFileName, &highest);
    if (own == 0 || highest == 0)
        return;
    // Passing an end lands on the opposite end, without carrying the remainder. With highest 4,
    // take 4 stepped by 1 gives 1, take 1 stepped by -1 gives 4, and take 3 stepped by 3 gives 1,
    // not 2.
    int32_t next = own + step;
    if (next < 1)
        next = highest;
    else if (next > highest)
        next = 1;
    // The number counted from the current object goes to every selected object, whatever take each
    // is on.
    SwitchSelectedObjectsToTake(project, next);
}

bool HasTakes(ProjektInfo* project)
{
    PlayListEntry* current = project ? CurrentOrFirstObject(project) : nullptr;
    int32_t highest = 0;
    // The second test needs at least one take file on disk, so each call for a take-named object
    // probes the file system.
    return current && FindTakes(current->ple_SourceFileName, &highest) > 0 && highest > 0;
}

void InstallTakeServices(ViewServices& services)
{
    // The lambda drops the bool result of the switch.
    services.ApplyObjectChoice = [](ProjektInfo* project, int take) { SwitchSelectedObjectsToTake(project, take); };
    services.StepObjectChoice = &StepSelectedTakes;
    services.HasObjectChoices = &HasTakes;
}

void RemoveTakeServices(ViewServices& services)
{
    services.ApplyObjectChoice = nullptr;
    services.StepObjectChoice = nullptr;
    services.HasObjectChoices = nullptr;
}
