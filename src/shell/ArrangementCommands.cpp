#include "shell/ArrangementCommands.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentChecks.h"
#include "shell/DocumentHostServices.h"
#include "shell/DocumentQuestions.h"
#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"

#include "audio/DirectSoundOutput.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "audiofx/TempoSettings.h"
#include "editing/AddFile.h"
#include "editing/BlockEdit.h"
#include "editing/ObjectClipboard.h"
#include "editing/SceneCuts.h"
#include "import/FileKinds.h"
#include "import/ImportFileFilters.h"
#include "model/Curves.h"
#include "model/GapDetector.h"
#include "model/Groups.h"
#include "listeners/ProgramNotify.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ProjectAccessors.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "core/SettingsServices.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Raster kinds (pi_SnapMode) and the time units the raster commands set.
constexpr int32_t kRasterKindObjects = 1;
constexpr int32_t kRasterKindBars = 2;
constexpr int32_t kUnitFrames = 3;
constexpr int32_t kUnitBars = 6;
constexpr int32_t kUnitFrames25 = 13;
// Note values of the raster step indexes 0..6.
constexpr std::array<int32_t, 7> kStepNoteValues = {1, 2, 4, 6, 8, 12, 16};
constexpr int32_t kStepFrame = 7, kStepOff = 8;
// Tempo bounds of the tempo step commands.
constexpr double kTempoStep = 10.0, kTempoHighest = 200.0, kTempoLowest = 60.0;
// Draw-mode table flags of the view-mode commands.
constexpr uint64_t kDrawModeArranger = 0x2000;
constexpr uint64_t kDrawModeArrangerAlternative = 0x10000;
constexpr uint64_t kDrawModeOverview = 0x200000000ULL;
constexpr uint64_t kDrawModeSimpleStoryboard = 0x400000000ULL;
// Settings bits.
constexpr uint32_t kSimpleInterface = 0x1000000; // [Factors] Flags2
constexpr uint32_t kDirectSoundOutput = 0x20;    // [Factors] Flags2
constexpr uint32_t kArrangerAlternative = 0x1;   // [DrawModeOptions] DrawModeArranger

bool HasMarkedRange(const ProjektInfo* project) { return project->RangeInfo.ri_Left != project->RangeInfo.ri_Right; }

void MarkersToRange(ProjektInfo* project)
{
    GetViewServices().SetStartAndEndMarkers(project, project->RangeInfo.ri_Left, project->RangeInfo.ri_Right);
}

void RedrawArrangement(ProjektInfo* project) { GetViewServices().RedrawArrangement(project, 0); }

void AfterObjectClipboard(ProjektInfo* project)
{
    UpdateCrossfadeFlags(project, true);
    GetViewServices().RedrawDirtyTracks(project);
    GetExplorerServices().RefreshExplorerUsedFiles();
}

// Deletes the selected objects (or the selected curve points of the
// selected objects, when there are any: the curves' own commands delete
// them through the views).
void DeleteObjectsOrCurvePoints(ProjektInfo* project)
{
    if (!IsVideoModeActive(project))
        return;
    if (DeleteSelectedCurvePointsOf(project))
        return;
    // The removal takes its own undo copy: one Ctrl+Z brings the objects back.
    (void)RemoveObjectsBySelection(project, 1);
    UpdateProjektEndAndRange(project, 0, 1, 1);
}

// The movie to show when the current one goes: the nearest shown movie
// before it, else after it.
ProjektInfo* NeighbourShownMovie(ProjektInfo* project)
{
    for (auto* p = PrevEntry(project); p; p = PrevEntry(p))
        if (HasProjektView(p))
            return p;
    for (auto* p = NextEntry(project); p; p = NextEntry(p))
        if (HasProjektView(p))
            return p;
    return nullptr;
}

// The audio object ends with the picture track's last object: looped over
// its material when it is shorter (its loop range is the material it
// plays), cut when it is longer.
void FitAudioToPictureEnd(ProjektInfo* project, PlayListEntry* audio, int32_t end)
{
    if (audio->ple_EndZeit < end) {
        audio->ple_Flags |= PLE_LOOP_INIT;
        audio->ple_LoopStart = audio->ple_StartSample;
        audio->ple_LoopEnd = audio->ple_EndSample;
        audio->ple_EndZeit = end;
        audio->ple_TempEndZeit = end;
    } else if (audio->ple_EndZeit > end) {
        const int32_t cut = audio->ple_EndZeit - end;
        audio->ple_EndZeit = end;
        audio->ple_EndSample -= cut;
    }
    audio->ple_Flags |= PLE_REDRAW;
    RedrawArrangement(project);
}

void AfterRasterChange(ProjektInfo* project, bool oneFrame)
{
    project->pi_GridLength = oneFrame && project->pi_FrameRate > 0
                                 ? project->pi_Periods / project->pi_FrameRate
                                 : (GetViewServices().GetGridLengthInSamples
                                        ? GetViewServices().GetGridLengthInSamples(project)
                                        : project->pi_GridLength);
    RedrawArrangement(project);
    GetViewServices().FocusViewWindow(project);
}

// Applies a raster step index (0..9) to the project.
void ApplyRasterStep(ProjektInfo* project, int32_t index)
{
    if (index < static_cast<int32_t>(kStepNoteValues.size())) {
        project->pi_RasterDivision = kStepNoteValues[static_cast<size_t>(index)];
        SetProjektTimeUnit(project, kUnitBars);
        project->pi_RasterOn = 1;
    } else if (index == kStepFrame) {
        SetProjektTimeUnit(project, kUnitFrames);
        project->pi_RasterOn = 1;
    } else if (index == kStepOff) {
        SetProjektTimeUnit(project, kUnitFrames);
        project->pi_RasterOn = 0;
    } else {
        project->pi_RasterOn = !project->pi_RasterOn;
    }
    if (index <= kStepOff)
        project->pi_ShowGrid = 1;
    AfterRasterChange(project, index == kStepFrame);
}

} // namespace

void CopyMarkedRange(ProjektInfo* project)
{
    if (!project || IsStoryboardDrawMode(project) || !HasMarkedRange(project))
        return;
    (void)CopyBlockToClipboard(project);
}

void CutMarkedRange(ProjektInfo* project)
{
    if (IsStoryboardDrawMode(project) || !CheckProjektEditable(project))
        return;
    (void)CutBlockToClipboard(project);
    MarkersToRange(project);
    GetMainFrameServices().UpdateDiscFillLevel();
}

void DeleteMarkedRange(ProjektInfo* project)
{
    if (IsStoryboardDrawMode(project) || !CheckProjektEditable(project))
        return;
    (void)DeleteBlock(project, BLOCK_TEXT_DELETE);
    MarkersToRange(project);
    GetMainFrameServices().UpdateDiscFillLevel();
}

void CropToMarkedRange(ProjektInfo* project)
{
    if (IsStoryboardDrawMode(project) || !CheckProjektEditable(project))
        return;
    (void)ExtractBlock(project);
    GetMainFrameServices().UpdateDiscFillLevel();
}

void PasteAtStartMarker(ProjektInfo* project, unsigned command)
{
    // Only the paste command itself inserts; its companion id is accepted
    // and changes nothing.
    if (!project || IsStoryboardDrawMode(project) || IsProjektLocked(project) || command != PASTE_BLOCK_COMMAND)
        return;
    // The info bar counts the movie's new length and scenes at once.
    if (PasteBlock(project, command, 1))
        GetMainFrameServices().UpdateDiscFillLevel();
}

void CutObjects(ProjektInfo* project)
{
    if (!EnableByCondition(nullptr, COND_SELECTED_OBJECT, project, 0, nullptr))
        return;
    if (IsStoryboardDrawMode(project))
        GetViewServices().StoryboardCut(project);
    else
        (void)CutSelectedObjectsToClipboard(project);
    GetExplorerServices().RefreshExplorerUsedFiles();
}

void CopyObjects(ProjektInfo* project)
{
    if (!EnableByCondition(nullptr, COND_SELECTED_OBJECT, project, 0, nullptr))
        return;
    if (IsStoryboardDrawMode(project))
        GetViewServices().StoryboardCopy(project);
    else
        CopySelectedObjectsToClipboard(project);
}

void PasteObjects(ProjektInfo* project)
{
    if (IsStoryboardDrawMode(project)) {
        if (ConsumeHelpCommandFlag())
            return;
        GetViewServices().StoryboardPaste(project);
    } else if (EnableByCondition(nullptr, COND_CLIPBOARD_OF_KIND, project, 0, nullptr)) {
        (void)PasteObjectsAtCursor(project, 3);
    }
    AfterObjectClipboard(project);
}

void DuplicateObjects(ProjektInfo* project)
{
    if (IsStoryboardDrawMode(project)) {
        if (ConsumeHelpCommandFlag())
            return;
        GetViewServices().StoryboardCopy(project);
        GetViewServices().StoryboardPaste(project);
        return;
    }
    if (EnableByCondition(nullptr, COND_SELECTED_OBJECT, project, 0, nullptr))
        (void)DuplicateSelectedObjects(project);
}

bool DeleteSelectedCurvePointsOf(ProjektInfo* project)
{
    if (!DeleteSelectedCurvePoints(project))
        return false;
    GetViewServices().RedrawDirtyTracks(project);
    CreateUndoProjekt(project);
    return true;
}

void DeleteObjects(ProjektInfo* project)
{
    if (!EnableByCondition(nullptr, COND_SELECTED_OBJECT, project, 0, nullptr))
        return;
    if (GetMainFrameServices().GetMainScreenMode() != 0) {
        if (IsStoryboardDrawMode(project))
            GetViewServices().StoryboardDeleteSelection(project);
        else
            DeleteObjectsOrCurvePoints(project);
        GetMainFrameServices().UpdateDiscFillLevel();
        GetExplorerServices().RefreshExplorerUsedFiles();
        return;
    }
    // In the record screen the whole movie goes, when another one is left.
    if (CountVIPsWithView() < 2)
        return;
    ProjektInfo* next = NeighbourShownMovie(project);
    CTev4Doc* document = FindProjektDocument(project);
    if (document)
        document->RemoveMovieFromProject();
    if (next && IsVIPInList(next))
        ActivateProjektWindow(next);
}

namespace {

// A step through the undo copies changes the movie: after a save it no
// longer matches its file, and closing it must ask to save what the step
// brought back; a step back to what the file holds leaves it unchanged.
void StepThroughUndoCopies(ProjektInfo* project, int (*step)(ProjektInfo*))
{
    const int32_t index = project->pi_UndoIndex;
    (void)step(project);
    if (project->pi_UndoIndex != index)
        CountUndoStep(project);
    GetViewServices().RefreshProjectViews(project, 0);
    RedrawArrangement(project);
    GetMainFrameServices().UpdateDiscFillLevel();
}

} // namespace

void UndoStep(ProjektInfo* project)
{
    if (EnableByCondition(nullptr, COND_CAN_UNDO, project, 0, nullptr))
        StepThroughUndoCopies(project, &UndoProjekt);
}

void RedoStep(ProjektInfo* project)
{
    if (EnableByCondition(nullptr, COND_CAN_REDO, project, 0, nullptr))
        StepThroughUndoCopies(project, &RedoProjekt);
}

void SelectAllInRange(ProjektInfo* project)
{
    if (!IsVideoModeActive(project) || !GetViewServices().SelectAllInViewMode(project))
        return;
    // The objects in the marked range, or every object without a range.
    const int32_t left = project->RangeInfo.ri_Left, right = project->RangeInfo.ri_Right;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (left == right ||
                (object->ple_StartZeit < std::max(left, right) && object->ple_EndZeit > std::min(left, right)))
                object->ple_Flags |= PLE_SELECTED | PLE_REDRAW;
    GetViewServices().RedrawDirtyTracks(project);
}

void SplitScenesAtPlayCursor(ProjektInfo* project)
{
    if (ConsumeHelpCommandFlag() || !IsVideoModeActive(project))
        return;
    (void)SplitObjectsAtCursor(project, 0);
    RedrawArrangement(project);
    CreateUndoProjekt(project);
    GetMainFrameServices().UpdateDiscFillLevel();
}

void GoToNeighbourGap(ProjektInfo* project, bool forward)
{
    if (!project)
        return;
    CGapDetector(project, MF_VIDEO_PICTURE_TITLE_MASK, -1, -1)
        .GoToGap(GetViewServices().GetPlayCursorPos(project), forward);
}

namespace {

bool g_resumeAfterWind = false;
constexpr uint32_t kMarkerAtProjectEnd = 0x200; // mle_Flags
constexpr int32_t kStartMarkerType = 1;
constexpr int32_t kEndMarkerType = 2;
int g_layoutBeforeOverview = 0;

CFrameWnd* ViewFrameOf(const ProjektInfo* project)
{
    CTev4Doc* document = project ? FindProjektDocument(project) : nullptr;
    POSITION position = document ? document->GetFirstViewPosition() : nullptr;
    CView* view = position ? document->GetNextView(position) : nullptr;
    return view ? view->GetParentFrame() : nullptr;
}

} // namespace

void UpdateProjectAfterChange(ProjektInfo* project)
{
    if (!project || !HasProjektView(project))
        return;
    GetViewServices().MoveView(project, ViewMotion::ZoomToProject, 1, 0);
    MarkerListEntry* start = FindStartMarker(project);
    for (MarkerListEntry* marker : {start, FindEndMarker(project)})
        if (marker)
            marker->mle_Flags |= kMarkerAtProjectEnd;
    (void)UpdateProjektEndAndRange(project, true, true, true);
    for (SampleInfo* track : TracksOf(project))
        GetViewServices().MarkTrackForRedraw(track, -1);
    GetViewServices().RefreshProjectViews(project, 0);
    if (start)
        NotifyMarkerEvent(project, start, MarkerEvent::Changed);
}

void OptimiseGridView(ProjektInfo* project)
{
    if (ConsumeHelpCommandFlag())
        return;
    if (GetAudioEngineServices().IsPlaying())
        StopPlaybackAndLocate(nullptr, true);
    CountDocumentUse("MODULES", "UseFitButton");
    UpdateProjectAfterChange(project);
    for (PlayUnit& unit : PlayUnits)
        CloseWaveOutUnit(&unit);
    if (!project)
        return;
    const uint64_t flags = GetViewServices().GetDrawModeFlags(project->pi_DrawMode);
    if (!(flags & (kDrawModeSimpleStoryboard | kDrawModeOverview)))
        GetViewServices().RepaintArrangerWindow(project);
}

double GetFrameZoomSpan(ProjektInfo* project, int frames)
{
    ViewServices& view = GetViewServices();
    int width = 0;
    int32_t first = 0, last = 0;
    if (!project || project->pi_FrameRate <= 0 || !view.GetVisibleTrackArea(project, &width, &first, &last) ||
        width <= 0)
        return 0;
    const double frameSpan = 1000.0 / project->pi_FrameRate * frames;
    const int thumbnail = std::max(1, view.GetWidestThumbnailWidth(project));
    const int32_t start = GetStartMarkerPosition(project);
    const int32_t reference = start >= first && start <= last ? start : first + (last - first) / 2;
    const double halfSpanMs = double(width) / thumbnail * frameSpan / 2;
    char label[64] = {};
    (void)FormatPositionByUnit(project, reference + int32_t(halfSpanMs * project->pi_Periods / 1000.0), label, 0,
                               false);
    const std::string text = std::string(label) + "0";
    const int labelWidth = view.MeasureViewText(project, text.c_str());
    return frameSpan * width / std::max(labelWidth, thumbnail) - 1;
}

void ZoomToFrames(ProjektInfo* project, int frames)
{
    const double span = GetFrameZoomSpan(project, frames);
    if (span > 0)
        GetViewServices().ZoomToTimeSpan(project, span / 1000.0);
}

void SplitMovieAtPlayCursor(ProjektInfo* project)
{
    if (!project)
        return;
    const int32_t start = GetStartMarkerPosition(project);
    const int32_t end = GetEndMarkerPosition(project);
    const int32_t cursor = GetViewServices().GetPlayCursorPos(project);
    if (!GetEditingServices().SplitMovieAtPosition(project, cursor, GetProjektEnd(project, true), 1, 0))
        return;
    if (start >= cursor)
        (void)SetCursorEntry(project, nullptr, kStartMarkerType, GetFirstObjectStart(project), 0);
    if (end >= cursor)
        (void)SetCursorEntry(project, nullptr, kEndMarkerType, GetProjektEnd(project, true), 0);
}

void WindProject(ProjektInfo* project, bool forward)
{
    CFrameWnd* frame = ViewFrameOf(project);
    if (frame)
        frame->KillTimer(kWindTimer);
    if (GetAudioEngineServices().IsPlaying()) {
        StopPlaybackAndLocate(project, false);
        g_resumeAfterWind = true;
    }
    TransportServices& transport = GetTransportServices();
    if (forward)
        transport.TransportFastForward(project);
    else
        transport.TransportRewind(project);
    if (frame)
        frame->SetTimer(kWindTimer, 250, nullptr);
}

void WindTimerElapsed()
{
    if (!g_resumeAfterWind)
        return;
    g_resumeAfterWind = false;
    ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    if (current && !GetAudioEngineServices().IsPlaying())
        TogglePlayback(current, 1);
}

void MaximiseSceneOverview(bool maximise)
{
    MainFrameServices& frame = GetMainFrameServices();
    if (!(frame.GetCurrentLayoutOptions() & 1))
        return;
    if (!maximise) {
        frame.SetCurrentLayout(g_layoutBeforeOverview);
        return;
    }
    g_layoutBeforeOverview = frame.GetCurrentLayoutNumber();
    frame.SetCurrentLayout(kSceneOverviewLayout);
    CountDocumentUse("MODULES", "UseFotoOverviewMAXInSessions");
}

void TrimSceneAtPlayCursor(ProjektInfo* project, bool start)
{
    if (!project)
        return;
    const int32_t cursor = GetSnappedPlayCursor(project);
    (void)(start ? TrimSceneStart(project, cursor) : TrimSceneEnd(project, cursor));
    RedrawArrangement(project);
    CreateUndoProjekt(project);
}

void SplitSelectedAtMarker(ProjektInfo* project, bool startMarker)
{
    if (!project)
        return;
    const int32_t marker = startMarker ? GetStartMarkerPosition(project) : GetEndMarkerPosition(project);
    (void)SplitSelectedObjectsAt(project, SnapInCurrentView(project, marker));
    (void)RenumberCollidingGroups(project);
    RedrawArrangement(project);
}

void InsertAudioFiles(ProjektInfo* project)
{
    constexpr UINT kTitle = 2714;
    constexpr DWORD kDialogFlags = 0x801000;
    constexpr int32_t kPictureTrack = 0, kAudioTrack = 4;
    constexpr int kNotInsertable = 45;
    constexpr uint32_t kWithoutVideoSound = 0x10000000; // [Factors] Flags
    if (!project)
        return;
    char folder[MAX_PATH] = "";
    GetSettingsServices().GetAudioFolder(folder, static_cast<int>(sizeof folder));
    std::vector<std::string> files;
    if (!AskImportFileNames(&files, kTitle, folder, nullptr, FILTER_AUDIO, kDialogFlags, nullptr) || files.empty())
        return;
    PlayListEntry* picture = GetLastObjectOnTrack(project, kPictureTrack);
    PlayListEntry* audio = GetLastObjectOnTrack(project, kAudioTrack);
    const uint32_t insertFlags = IsSettingBitSet(SettingWord::FactorsFlags, kWithoutVideoSound)
                                     ? ADD_NO_VIDEO_SOUND | 0x1000 | ADD_NO_CURSOR
                                     : 0x1000 | ADD_NO_CURSOR;
    bool added = false;
    for (const std::string& file : files) {
        const int type = GetImportFileType(file.c_str(), __FILE__, __LINE__);
        if (type == kNotInsertable)
            continue;
        PlayListEntry* made = AddFileToArrangement(file.c_str(), nullptr, kAudioTrack, ENDLESS, project, 2,
                                                   IsInsertableFileType(type), 0, insertFlags, -1);
        if (!made)
            continue;
        audio = made;
        added = true;
        if (picture && made->ple_EndZeit >= picture->ple_EndZeit)
            break;
    }
    if (picture && audio)
        FitAudioToPictureEnd(project, audio, picture->ple_EndZeit);
    if (added)
        CreateUndoProjekt(project);
}

void SetRasterByCommand(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
    struct RasterRow {
        int32_t noteValue; // 0: unchanged
        int32_t kind;      // 0: unchanged
        int32_t unit;      // 0: unchanged
    };
    // 35157..35172; 35166 only switches the raster on or off.
    static constexpr std::array<RasterRow, 16> kRows = {{{1, kRasterKindBars, kUnitBars},
                                                         {2, kRasterKindBars, kUnitBars},
                                                         {4, kRasterKindBars, kUnitBars},
                                                         {6, kRasterKindBars, kUnitBars},
                                                         {8, kRasterKindBars, kUnitBars},
                                                         {12, kRasterKindBars, kUnitBars},
                                                         {16, kRasterKindBars, kUnitBars},
                                                         {0, kRasterKindBars, kUnitFrames25},
                                                         {0, kRasterKindObjects, kUnitFrames25},
                                                         {0, 0, 0},
                                                         {32, kRasterKindBars, kUnitBars},
                                                         {64, kRasterKindBars, kUnitBars},
                                                         {0, kRasterKindObjects, kUnitFrames25},
                                                         {0, kRasterKindObjects, kUnitFrames25},
                                                         {0, kRasterKindObjects, kUnitFrames25},
                                                         {0, kRasterKindObjects, kUnitFrames25}}};
    constexpr unsigned kFirst = 35157, kToggle = 35166, kFrame = 35164;
    if (command < kFirst || command >= kFirst + kRows.size())
        return;
    if (command == kToggle) {
        project->pi_RasterOn = !project->pi_RasterOn;
    } else {
        const RasterRow& row = kRows[command - kFirst];
        if (row.noteValue)
            project->pi_RasterDivision = row.noteValue;
        project->pi_SnapMode = row.kind;
        SetProjektTimeUnit(project, row.unit);
        project->pi_ShowGrid = 1;
        project->pi_RasterOn = 1;
    }
    AfterRasterChange(project, command == kFrame);
    GetTransportServices().BroadcastPlayPosition(
        project,
        (GetViewServices().GetPlayCursorPos ? GetViewServices().GetPlayCursorPos(project) : project->RangeInfo.ri_Left),
        true);
}

void StepRaster(ProjektInfo* project, bool finer)
{
    if (!project)
        return;
    const int32_t index = GetProjektGridStepIndex(project);
    if (finer ? index > kStepFrame : index <= 0)
        return;
    // The raster belongs to the project that playback works on.
    ProjektInfo* playing = (GetAudioEngineServices().GetPlayingProject ? GetAudioEngineServices().GetPlayingProject()
                                                                       : project);
    ApplyRasterStep(playing ? playing : project, finer ? index + 1 : index - 1);
}

void StepTempo(ProjektInfo* project, bool up)
{
    if (!project || (up ? project->pi_BPM >= kTempoHighest : project->pi_BPM <= kTempoLowest))
        return;
    project->pi_BPM += up ? kTempoStep : -kTempoStep;
    project->pi_ShowGrid = 1;
    project->pi_RasterOn = 1;
    AfterRasterChange(project, false);
    RefreshProjektViews(project);
    SetMasterTempoPitch(project, 1.0, 0, 5);
}

void SetRasterOn(ProjektInfo* project, int32_t on)
{
    if (project)
        project->pi_RasterOn = on;
}

void ToggleRasterOn(ProjektInfo* project)
{
    if (!project)
        return;
    project->pi_RasterOn = !project->pi_RasterOn;
    if (project->pi_ShowGrid)
        RedrawArrangement(project);
}

void SwitchDrawModeByCommand(ProjektInfo* project, unsigned command)
{
    constexpr unsigned kOverview = 34734, kStoryboard = 34735, kArranger = 34736;
    int32_t target = -1;
    if (command == kOverview)
        target = FindDrawModeWithFlag(kDrawModeOverview);
    else if (command == kStoryboard)
        target = FindDrawModeWithFlag(kDrawModeSimpleStoryboard);
    if (target == 0 || command == kArranger)
        target = FindDrawModeWithFlag(IsSettingBitSet(SettingWord::DrawModeArranger, kArrangerAlternative)
                                          ? kDrawModeArrangerAlternative
                                          : kDrawModeArranger);
    GetViewServices().SwitchViewMode(project, target, 1);
    if (command == kArranger)
        GetViewServices().DrawMarkersInViews(GetMainFrameServices().GetCurrentProject());
}

void ToggleSimpleInterface()
{
    const bool toSimple = !IsSettingBitSet(SettingWord::FactorsFlags2, kSimpleInterface);
    ToggleSettingBit(SettingWord::FactorsFlags2, kSimpleInterface);
    if (!SampleBase)
        return;
    const int32_t storyboard = FindDrawModeWithFlag(kDrawModeSimpleStoryboard);
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
        if (!HasProjektView(p))
            continue;
        const uint64_t flags = GetViewServices().GetDrawModeFlags(p->pi_DrawMode);
        if (toSimple && !(flags & kDrawModeSimpleStoryboard))
            GetViewServices().SwitchViewMode(p, storyboard, 1);
        else if (!toSimple && IsStoryboardDrawMode(p))
            GetViewServices().SwitchViewMode(p, 0, 1);
        GetViewServices().RedrawDirtyTracks(p);
    }
}

void ToggleDirectSoundOutput()
{
    if (IsSettingBitSet(SettingWord::FactorsFlags2, kDirectSoundOutput)) {
        ReleaseDirectSoundUnit(&PlayUnits[0]);
        SwitchToWaveOutOutput();
    } else {
        SwitchToDirectSoundOutput();
    }
    ToggleSettingBit(SettingWord::FactorsFlags2, kDirectSoundOutput);
}

void UpdateRangeCommand(ProjektInfo* project, CCmdUI* state, bool needsUnlocked)
{
    if (!project)
        return;
    if (IsStoryboardDrawMode(project))
        state->Enable(FALSE);
    else if (IsEditingGateOpen())
        state->Enable(HasMarkedRange(project) && !(needsUnlocked && IsProjektLocked(project)));
}

void UpdatePasteAtStartMarker(ProjektInfo* project, CCmdUI* state)
{
    if (!project || IsStoryboardDrawMode(project) || !IsEditingGateOpen()) {
        state->Enable(FALSE);
        return;
    }
    ProjektInfo* clipboard = GetClipboardProject(project->pi_Kind);
    state->Enable(clipboard && clipboard->pi_Size > 0 && clipboard != project && !IsProjektLocked(project));
}

void UpdatePasteObjects(ProjektInfo* project, CCmdUI* state)
{
    if (IsStoryboardDrawMode(project))
        state->Enable(GetViewServices().StoryboardClipboardHasObjects());
    else
        (void)EnableByCondition(state, COND_CLIPBOARD_OF_KIND, project, 0, nullptr);
}

void UpdateGatedArrangementCommand(ProjektInfo* project, CCmdUI* state, bool storyboardDisables)
{
    if (storyboardDisables && IsStoryboardDrawMode(project))
        state->Enable(FALSE);
    else if (IsEditingGateOpen())
        state->Enable(project && project->pi_Kind == PROJEKT_KIND_VIP);
}

void UpdateRasterCommand(ProjektInfo* project, CCmdUI* state, unsigned command)
{
    constexpr unsigned kFirst = 35157;
    if (project)
        state->SetCheck(command == kFirst + static_cast<unsigned>(GetProjektTimeUnitIndex(project)));
}

void UpdateTimeUnitCommand(ProjektInfo* project, CCmdUI* state, unsigned command)
{
    if (!project)
        return;
    struct UnitRow {
        unsigned command;
        int32_t unit;
        double frameRate; // 0: any
    };
    static constexpr std::array<UnitRow, 6> kRows = {
        {{33041, 1, 0.0}, {33042, 2, 0.0}, {33046, 6, 0.0}, {33043, 3, 24.0}, {33044, 3, 25.0}, {33045, 3, 30.0}}};
    for (const UnitRow& row : kRows)
        if (row.command == command)
            state->SetCheck(project->pi_TimeUnit == row.unit &&
                            (row.frameRate == 0.0 || project->pi_FrameRate == row.frameRate));
}

void UpdateSplitAtMarker(ProjektInfo* project, CCmdUI* state, bool startMarker)
{
    if (!project)
        return;
    const int32_t marker = startMarker ? GetStartMarkerPosition(project) : GetEndMarkerPosition(project);
    bool inside = false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            inside |= (object->ple_Flags & PLE_SELECTED) && object->ple_StartZeit < marker &&
                      object->ple_EndZeit > marker;
    state->Enable(inside);
}

void UpdateDrawModeCommand(ProjektInfo* project, CCmdUI* state, unsigned command)
{
    state->Enable(TRUE);
    if (!project)
        return;
    const int32_t overview = FindDrawModeWithFlag(kDrawModeOverview);
    const int32_t storyboard = FindDrawModeWithFlag(kDrawModeSimpleStoryboard);
    const int32_t mode = project->pi_DrawMode;
    switch (command) {
    case 34734: state->SetCheck(mode == overview); break;
    case 34735: state->SetCheck(mode == storyboard); break;
    default: state->SetCheck(mode != overview && mode != storyboard); break;
    }
}
