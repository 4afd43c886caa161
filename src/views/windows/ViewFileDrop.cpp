/*
 * Turns files dropped on the project view into arrangement objects and returns the ones it made.
 * The dropped list is first expanded and reduced, then the drop point gives a track and a
 * position. The explorer, a template arrangement or an effect file may each take the whole drop,
 * in that order, and the returned list is then empty although the drop was handled. Otherwise the
 * files are placed one by one, each success moving the position on for the next.
 */
#include "views/windows/ViewFileDrop.h"

#include "core/Logger.h"

#include "views/ClipGroups.h"
#include "views/DropPositions.h"
#include "views/ViewHitTests.h"

#include "audio/VPointer.h"
#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/EffectsOntoObjects.h"
#include "editing/ExplorerFiles.h"
#include "editing/InsertModes.h"
#include "editing/TemplateSlots.h"
#include "editing/WaveProjektObjects.h"
#include "import/FileKinds.h"
#include "model/ExplorerServices.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/user/Window.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kDropInsertFlags = 0x20001020;
constexpr uint32_t kTemplateDropFlags = 0x1400;
constexpr uint32_t kTemplateStoryboardFlag = 0x80;
constexpr HRESULT kTemplateLeavesTheDrop = static_cast<HRESULT>(0x80041000u);
constexpr uint32_t kNoRedraw = 1;
constexpr UINT kImportProgressText = 1556; // "Importazione in corso..."
// Program flag 0x10000000: a video comes without its sound.
constexpr uint32_t kVideoWithoutSoundFlag = 0x10000000;

// The template adder takes the whole list; false when it leaves the drop to
// the normal placement.
bool AddToTemplate(ProjektInfo* project, const std::vector<std::string>& paths, int32_t position, int32_t track,
                   uint32_t keys, bool storyboard)
{
    IAddFileToArrangement* adder = nullptr;
    if (FAILED(CreateAddFileToArrangement(CLSID_AddFileTemplate, &adder)) || !adder)
        return false;
    const uint32_t flags = keys | kTemplateDropFlags | (storyboard ? kTemplateStoryboardFlag : 0u);
    const HRESULT result = adder->Add(paths, project, position, track, flags);
    adder->Release();
    // Any result except this one value counts as taken, other failure codes included, and then the
    // normal placement is skipped.
    return result != kTemplateLeavesTheDrop;
}

// The effect file goes onto the selected objects, or onto the first
// selected one when it is the only one.
void ApplyDroppedEffectFile(ProjektInfo* project, const char* path)
{
    // Only a zero result goes on to the search below, which uses the first selected object in
    // track order and does nothing when none is selected.
    if (ApplyEffectFileToSelection(path, true) != 0)
        return;
    int32_t trackIndex = 0;
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_Flags & PLE_SELECTED) {
                // The effect is added on the selected object's own track, at that object's start.
                AddFileToArrangement(path, path, trackIndex, object->ple_StartZeit, project, 2, 1, 0, 0x4021, -1);
                return;
            }
        ++trackIndex;
    }
}

void LogNotPlaced(const char* file, const ProjektInfo* project)
{
    LogPrintfAlways("%s could not be placed in \"%s\"", file, project->pi_FileName);
}

} // namespace

bool IsDroppedEffectFile(const char* path)
{
    // Only the text after the last dot counts, in either case: "clip.old.ifx" matches, while
    // "clip.ifx.bak" does not. A null path or a name without a dot gives false.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return false;
    for (const char* extension : {".IFX", ".CFX", ".AFX", ".3FX"})
        if (strcasecmp(dot, extension) == 0)
            return true;
    return false;
}

std::vector<PlayListEntry*> DropFilesOnView(ProjektInfo* project, HWND view, const std::vector<std::string>& dropped,
                                            POINT point, uint32_t keys)
{
    std::vector<PlayListEntry*> made;
    std::vector<std::string> paths;
    std::vector<int32_t> types;
    DropCounters counters;
    if (!project)
        project = FindVIPOfWindow(view);
    if (!project)
        return made;
    // The order matters: the list is reduced only after a successful expansion, and emptiness is
    // tested last because the reduction may remove entries. Past this check paths[0] can be read.
    if (FAILED(ExpandDroppedFiles(paths, types, &counters, dropped)) ||
        ReduceDroppedFileList(counters, paths, types) == E_ABORT || paths.empty()) {
        for (const std::string& file : dropped)
            LogNotPlaced(file.c_str(), project);
        return made;
    }

    // A point that hits no track gives a negative index, which becomes track 0.
    int32_t track = std::max(0, HitTestTrackIndex(project, point.x, point.y));
    SampleInfo* under = nullptr;
    const TrackViewRect* record = HitTestObject(project, point.x, point.y, &under);
    int32_t position = DropPositionForFile(project, record, paths[0].c_str(), point.x, true);
    const bool storyboard = IsStoryboardLikeMode(project);
    // In storyboard mode the drop position is worked out anew and may change the track; on track 0
    // the loop below uses it as a slot number, not a time.
    if (storyboard)
        StoryboardDropPosition(paths[0].c_str(), types[0], point, project, &position, &track);
    if (SUCCEEDED(HandleExplorerDragDrop(paths, types)))
        return made;
    if (IsTemplateArrangement(project) && AddToTemplate(project, paths, position, track, keys, storyboard))
        return made;
    if (IsDroppedEffectFile(paths[0].c_str())) {
        ApplyDroppedEffectFile(project, paths[0].c_str());
        return made;
    }

    const int32_t accepted = static_cast<int32_t>(paths.size());
    // Progress shows only for two or more files that all count as the default kind: 3 of 3 shows
    // it, 2 of 3 or a single file does not.
    const bool progress = counters.defaultKind >= 2 && counters.defaultKind == accepted;
    if (progress)
        StartGlobalProgressRes(0, accepted, kImportProgressText, 0, 0, 0);
    ClearGlobalMultiSelection();
    {
        // Lives to the end of this block, so it is destroyed before the final clearing of the
        // multi-selection.
        CZqMultiSelectionInfo guard(false);
        const bool dvdSelection = accepted > 1 && GetExplorerServices().IsExplorerInDvdMode();
        for (int32_t i = 0; i < accepted; ++i) {
            if (dvdSelection)
                MarkDvdSelectionFile(i);
            if (progress)
                UpdateProgress(i, true);
            // Escape stops before the next file; objects already placed stay, are returned and
            // still reach the undo step.
            if (IsEscapePressed())
                break;
            const char* file = paths[i].c_str();
            const int32_t target = storyboard && track == 0 ? StoryboardTrackForFile(project, file) : track;
            // A file counted here is skipped without moving the position, so the next one takes
            // its place. The same holds for a file that could not be placed.
            if (CountSiblingEditorImport(file))
                continue;
            const uint32_t flags = kDropInsertFlags |
                                   ((ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kVideoWithoutSoundFlag) ? 0x8000u : 0u);
            PlayListEntry* object = AddFileToArrangement(
                file, file, target, position, project, 2,
                IsInsertableFileType(GetImportFileType(file, __FILE__, __LINE__)), 0, flags, -1);
            if (!object) {
                LogNotPlaced(file, project);
                continue;
            }
            SetObjectMediaTexts(object, file, "sconosciuto", "sconosciuto");
            made.push_back(object);
            if (storyboard && track == 0) {
                // The placement appends; the clip and what came with it go to the slot.
                InsertClipAtSlot(object, nullptr, project, FindTrackOfObjectInProjekt(project, object), position,
                                 kNoRedraw);
                // Slots advance by one per clip: three clips dropped at slot 4 go to slots 4, 5
                // and 6.
                ++position;
            } else
                position = object->ple_EndZeit;
            // Elsewhere the next file starts where this object ends: one running from 1000 to 1500
            // puts the next at 1500. The end is read before LoopAquariumObject runs, so a change
            // made there does not move the next file.
            LoopAquariumObject(object);
        }
        if (progress)
            EndProgress();
        GetExplorerServices().RefreshExplorerUsedFiles();
        // One undo call covers the whole drop, and none is made when no object was placed.
        if (!made.empty())
            CreateUndoProjekt(project);
    }
    ClearGlobalMultiSelection();
    return made;
}
