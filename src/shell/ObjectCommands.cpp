/*
 * Carries out the menu commands that act on a movie's objects: effects, fades, zoom, motion,
 * titles, transitions, sound processing and presets. Most commands turn the command id into an
 * index or value, apply it to the selected objects or to one chosen object, and leave the actual
 * work to the service tables. ForSelectedObjects is the shared walk over the selection, and
 * UpdateObjectAndNotify is the shared finish that redraws, makes the undo copy and tells
 * listeners. Update functions set the menu state for some of these commands.
 */
#include "shell/ObjectCommands.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentChecks.h"
#include "shell/FileRequesters.h"
#include "shell/DocumentHostServices.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"

#include "core/Messages.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "editing/ObjectVolume.h"
#include "projectfiles/MovieProject.h"
#include "editing/SourceAudio.h"
#include "listeners/ProgramNotify.h"
#include "model/ProjectAccessors.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/ObjectNumbers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "video/FxHostRecord.h"
#include "video/ObjectVideoCommands.h"
#include "video/VideoOutput.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/VideoServices.h"
#include "audio/ImportServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/EffectPageServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr unsigned kCaptionNone = 5634; // the number requesters show no caption of their own

// The selected objects of the project whose material has one of the flags.
template <class Visit>
int ForSelectedObjects(ProjektInfo* project, uint32_t mediaMask, Visit visit)
{
    // The result counts the visited objects, whatever visit did with them. The track index also
    // advances over tracks without a selected object. Even a mask of ~0u leaves out objects with
    // no media flag at all.
    int count = 0;
    int32_t trackIndex = 0;
    for (SampleInfo* track : TracksOf(project)) {
        for (PlayListEntry* object : ObjectsOf(track))
            if ((object->ple_Flags & PLE_SELECTED) && (ObjectMediaFlags(object) & mediaMask)) {
                visit(object, trackIndex);
                ++count;
            }
        ++trackIndex;
    }
    return count;
}

// One number requester: the command that opens it, its text ids and the range allowed for the
// answer.
struct NumberQuestion {
    unsigned command;
    unsigned titleId;
    unsigned textId;
    double minimum;
    double maximum;
};
constexpr std::array<NumberQuestion, 3> kNumberQuestions = {
    {{33150, 187, 365, 50.0, 200.0}, {33152, 188, 366, -12.0, 12.0}, {33153, 369, 368, -36.0, 36.0}}};
// These ids repeat the ones in the table above and must stay equal to them, because StartValue and
// ProcessValue choose by them.
constexpr unsigned kResample = 33150, kPitchShift = 33152, kTranspose = 33153;
// The factor of one semitone.
constexpr double kSemitone = 1.0594;

double StartValue(ProjektInfo* project, unsigned command)
{
    // 100 is the neutral answer for resampling: ProcessValue turns it into the factor 1.
    if (command == kResample)
        return 100.0;
    if (command == kTranspose) {
        // The transposition starts where the movie's first MIDI object stands, selected or not.
        const PlayListEntry* midi = FindFirstMidiObject(project);
        return midi ? midi->ple_Transpose : 0.0;
    }
    return 0.0;
}

// What the block command receives for the answer.
float ProcessValue(unsigned command, double answer)
{
    switch (command) {
    // The percentage is inverted: 200 gives the factor 0.5 and 50 gives 2.
    case kResample: return static_cast<float>(100.0 / answer);
    // Semitones multiply: 12 gives 1.0594 to the twelfth power, about 1.9986, and 0 gives 1. The
    // transposition below stays a plain number of semitones.
    case kPitchShift: return static_cast<float>(std::pow(kSemitone, answer));
    default: return static_cast<float>(answer);
    }
}

} // namespace

// Finishes a command, so it has to run after the objects have been changed. With a null object no
// redraw flag is set here, so the caller or the functions it used must have marked what changed;
// the event then names the current or first object.
void UpdateObjectAndNotify(PlayListEntry* object, ProjektInfo* project)
{
    if (!project)
        return;
    if (object)
        object->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawDirtyTracks(project);
    (void)DrawVideoAtPlayCursor(project);
    // The undo copy comes after the redraw and before the change mark and the event, so listeners
    // are told once the project's own bookkeeping is done.
    CreateUndoProjekt(project);
    MarkProjektChanged(project, __FILE__, __LINE__);
    NotifyObjectEvent(project, object ? object : GetCurrentOrFirstObject(project), ObjectEvent::ChangedByCommand);
}

void RemoveStyleWizardEffects(ProjektInfo* project)
{
    if (!project)
        return;
    // Old redraw marks are dropped first, so that the redraw at the end covers what this command
    // touches.
    ClearTrackRedrawFlags(project);
    if (PlayListEntry* object = GetCurrentOrFirstObject(project)) {
        RemoveStyleWizardCompanions(project, object);
        // The volume and panorama curves are emptied along with the companions.
        for (const int32_t curve : {RFX_VOLUME, RFX_PANORAMA})
            FreeRubberPoints(GetRubberCurve(object, curve, false));
    }
    CreateUndoProjekt(project);
    GetViewServices().RedrawDirtyTracks(project);
    (void)DrawVideoAtPlayCursor(project);
}

void UpdateStyleWizardCommand(ProjektInfo* project, CCmdUI* state)
{
    PlayListEntry* object = project ? FindCurrentObject(project, nullptr) : nullptr;
    // Enabled for a video, picture or title object that has companions to remove.
    state->Enable(object && (ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK) &&
                  HasStyleWizardCompanions(project, object));
}

void SetSelectedObjectsLevel(ProjektInfo* project, unsigned command) { SetSelectedVolumeDb(project, command); }

void AskValueAndProcess(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
    // At most one entry matches; a command without an entry leaves the project untouched.
    for (const NumberQuestion& question : kNumberQuestions) {
        if (question.command != command)
            continue;
        // The transposition dialog is counted twice, once when it opens and once when it is
        // confirmed, so cancelled uses can be told apart.
        if (command == kTranspose)
            CountDocumentUse("MODULES", "MidiTransposeDlg");
        double value = StartValue(project, command);
        if (!GetRequesterServices().AskNumberValue(&value, question.titleId, kCaptionNone, question.textId,
                                                   question.minimum, question.maximum))
            return;
        if (command == kTranspose)
            CountDocumentUse("MODULES", "MidiTransposeDlgOK");
        ProcessRequest request;
        request.project = project;
        request.command = static_cast<int32_t>(command);
        request.factor = ProcessValue(command, value);
        (void)ProcessSelectedObjectsAudio(request, true);
        return;
    }
}

void ToggleObjectFades(ProjektInfo* project)
{
    PlayListEntry* object = GetSelectedCurrentObject(project);
    if (!object)
        return;
    // A fade at either end counts as on. Offsets of 0 and 500 both become 0; the next call finds
    // two zeros and sets both to the grid length.
    const int32_t length = object->ple_StartOffset == 0 && object->ple_EndOffset == 0
                               ? static_cast<int32_t>(project->pi_GridLength)
                               : 0;
    object->ple_StartOffset = length;
    object->ple_EndOffset = length;
    object->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawDirtyTracks(project);
}

void SwitchObjectEffectGroup(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
    // The two command ranges call different toggles; an id outside both ends the command before
    // any object is visited.
    const bool geometry = command >= CMD_SYMMETRY_FIRST && command <= CMD_SYMMETRY_LAST;
    const bool colour = command >= CMD_FALSE_COLOR_FIRST && command <= CMD_FALSE_COLOR_LAST;
    if (!geometry && !colour)
        return;
    const int switched = ForSelectedObjects(project, MF_VISUAL_MASK, [&](PlayListEntry* object, int32_t) {
        if (geometry)
            ToggleSymmetryMirrorCommand(object, project, static_cast<int32_t>(command));
        else
            ToggleFalseColorCommand(object, project, static_cast<int32_t>(command));
    });
    // One redraw, undo copy and event serve the whole selection, and none happen when nothing was
    // switched.
    if (switched)
        UpdateObjectAndNotify(nullptr, project);
}

void RotateSelectedPictures(ProjektInfo* project, unsigned command)
{
    // 33584 a quarter turn right, 33585 left, 33586 a half turn.
    constexpr std::array<int32_t, 3> kQuarterTurns = {1, 3, 2};
    constexpr unsigned kFirst = 33584;
    // The range test protects the table lookup below. Command 33585 has index 1 and takes three
    // quarter turns to the right, which equals one to the left.
    if (!project || command < kFirst || command >= kFirst + kQuarterTurns.size())
        return;
    (void)ForSelectedObjects(project, ~0u, [&](PlayListEntry* object, int32_t) {
        RotateObjectPicture(object, project, kQuarterTurns[command - kFirst]);
    });
}

void ResetSelectedVideoSettings(ProjektInfo* project)
{
    if (!project)
        return;
    // The marks are cleared before the walk, which then marks each track that holds a reset
    // object.
    ClearTrackRedrawFlags(project);
    // This undo copy is made before the settings are reset; UpdateObjectAndNotify makes another
    // one afterwards.
    CreateUndoProjekt(project);
    (void)ForSelectedObjects(project, MF_VIDEO_PICTURE_TITLE_MASK, [&](PlayListEntry* object, int32_t) {
        if (SampleInfo* track = FindTrackOfObject(object))
            track->si_RedrawTrack = 1;
        ResetObjectVideoSettings(object, object);
    });
    UpdateObjectAndNotify(nullptr, project);
}

void SetTrackParityValue(ProjektInfo* project, unsigned command)
{
    // Per command: the value of objects on tracks of odd index, of even index.
    constexpr std::array<std::array<float, 2>, 5> kValues = {
        {{1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.0f, 1.0f}, {0.0f, 0.0f}}};
    constexpr unsigned kFirst = 33296;
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP || command < kFirst || command >= kFirst + kValues.size())
        return;
    // Command 33297 picks the row {0.5, 0}: a selected object on track index 3 gets 0.5 and one on
    // index 2 gets 0.
    const std::array<float, 2>& values = kValues[command - kFirst];
    for (SampleInfo* track : TracksOf(project)) {
        const int32_t index = GetProjektTrackIndex(project, track);
        for (PlayListEntry* object : ObjectsOf(track)) {
            const ProjektInfo* material = object->ple_PI;
            // Objects without material, or whose material is neither in memory nor in a file, keep
            // their balance.
            if ((object->ple_Flags & PLE_SELECTED) && material && (material->pi_MediaFlags & (MF_MEMORY | MF_FILE)))
                object->ple_Balance = values[index % 2 ? 0 : 1];
        }
    }
}

void UpdateFadesCommand(ProjektInfo* project, CCmdUI* state)
{
    PlayListEntry* object = GetSelectedCurrentObject(project);
    state->Enable(object != nullptr);
    // The same test as in ToggleObjectFades, so a checked command is one that will clear the
    // fades.
    state->SetCheck(object && (object->ple_StartOffset != 0 || object->ple_EndOffset != 0));
}

void UpdateEffectGroupCommand(ProjektInfo* project, CCmdUI* state, unsigned command)
{
    // Each command group has its own base number, and the difference is the effect index that
    // SFXIsActive expects.
    const int32_t effect = static_cast<int32_t>(command) - (command <= CMD_SYMMETRY_LAST ? 33402 : 33416);
    // The check mark follows one object, the current or first, while the command itself switches
    // the whole selection.
    PlayListEntry* object = GetCurrentOrFirstObject(project);
    state->SetCheck(object && SFXIsActive(object, effect));
}

namespace {

// The first id of each command group; subtracting it gives the index handed to the services.
constexpr unsigned kFirstZoomMode = 33502;
constexpr unsigned kFirstMotion = 33517;
constexpr unsigned kFirstTransition = 50000;
constexpr int kTransitionMenuKind = 48;
constexpr UINT kNoVisualForZoom = 6413;
constexpr UINT kNoVisualForMotion = 6414;
constexpr UINT kNoVisualForCleaning = 2023;
constexpr UINT kVideoKindName = 1899;
constexpr uint32_t kGeneratedMedium = 0x4000;  // si_MediaFlags: made by a source module
constexpr uint32_t kOwnTransition = 0x2000;    // ple_Flags2
constexpr uint32_t kSourceObject = 0x10000;    // ple_Flags2
constexpr uint32_t kMovieOverviewShown = 0x80; // pi_ViewFlags
constexpr double kTitle3DDepth = -32.0;

int32_t PlayCursor(ProjektInfo* project) { return GetViewServices().GetPlayCursorPos(project); }

void MovePlayCursorToStart(ProjektInfo* project, PlayListEntry* object)
{
    GetViewServices().SetPlayCursorPos(project, GetObjectStartPos(object), -1, 0u);
}

bool InRecordScreen() { return GetMainFrameServices().GetMainScreenMode() == 0; }

// The object the video tools work on: the current or first one, or in the
// record screen the first object the finder gives, which is then selected.
PlayListEntry* ToolObject(ProjektInfo* project, PlayListEntry* (*recordScreenFinder)(ProjektInfo*))
{
    if (!InRecordScreen())
        return GetCurrentOrFirstObject(project);
    PlayListEntry* object = recordScreenFinder(project);
    // Selecting the object matters to OpenVideoCleaning, which refuses one that is not selected.
    if (object)
        object->ple_Flags |= PLE_SELECTED;
    return object;
}

} // namespace

void SetSelectedPictureZoom(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
    // The mode is the distance from the first command: 33504 gives 2.
    const int mode = static_cast<int>(command - kFirstZoomMode);
    // A title counts as selected but has no picture to zoom: it keeps the play cursor where it is.
    const int count = ForSelectedObjects(project, MF_VIDEO_PICTURE_TITLE_MASK, [&](PlayListEntry* object, int32_t) {
        if (!(ObjectMediaFlags(object) & MF_VISUAL_MASK))
            return;
        GetMonitorServices().SetObjectTool(object, project, mode);
        const int32_t cursor = PlayCursor(project);
        // The end position lies outside the object: for one from 1000 to 2000 a cursor at 1999
        // stays, while one at 2000 moves to the start.
        if (cursor < object->ple_StartZeit || cursor >= object->ple_EndZeit)
            MovePlayCursorToStart(project, object);
    });
    // The count includes titles, so a selection of titles alone brings no message.
    if (count)
        UpdateObjectAndNotify(nullptr, project);
    else
        ShowMessageId(kNoVisualForZoom, MB_OK);
}

void ApplySelectedMotion(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
    const bool storyboard = IsStoryboardDrawMode(project);
    const int count = ForSelectedObjects(project, MF_VIDEO_PICTURE_TITLE_MASK, [&](PlayListEntry* object, int32_t) {
        // In storyboard mode the cursor moves to each object in turn and ends at the start of the
        // last one visited.
        if (storyboard)
            MovePlayCursorToStart(project, object);
        GetEffectPageServices().ApplyMotionEffect(object, static_cast<int>(command - kFirstMotion));
    });
    if (count)
        UpdateObjectAndNotify(nullptr, project);
    else
        ShowMessageId(kNoVisualForMotion, MB_OK);
}

void OpenVideoCleaning(ProjektInfo* project)
{
    PlayListEntry* object = project ? ToolObject(project, FindFirstPictureObject) : nullptr;
    // Outside the record screen ToolObject may return a current or first object that is not
    // selected, hence the test. A null project also ends in the message below.
    if (object && (object->ple_Flags & PLE_SELECTED) && (ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK)) {
        GetEffectPageServices().OpenVideoCleaningDialog(project, object);
        return;
    }
    (void)ShowMessage(StringTableText(kNoVisualForCleaning).c_str());
}

void RecogniseScenes(ProjektInfo* project)
{
    PlayListEntry* object = project ? ToolObject(project, FindFirstVideoObject) : nullptr;
    if (object)
        GetVideoServices().RunSceneRecognition(object);
    else
        ShowNoObjectSelectedMessage(kVideoKindName);
}

void CreateSelectedFrameTables(ProjektInfo* project)
{
    if (project)
        (void)ForSelectedObjects(project, MF_VIDEO,
                                 [](PlayListEntry* object, int32_t) { GetImportServices().CreateFrameTable(object); });
}

void SaveSelectedPictures(ProjektInfo* project)
{
    if (!project)
        return;
    // The pictures are gathered first so that one call saves them all; the array belongs to this
    // function and is gone once it returns.
    std::vector<PlayListEntry*> pictures;
    (void)ForSelectedObjects(project, MF_PICTURE, [&](PlayListEntry* object, int32_t) { pictures.push_back(object); });
    if (!pictures.empty())
        GetMainFrameServices().SaveObjectsAsPictures(pictures.data(), static_cast<int>(pictures.size()), 0);
}

bool CanSplitStereoObject(ProjektInfo* project)
{
    if (!project)
        return false;
    const SampleInfo* sample = nullptr;
    // A movie is judged by the sample of its first object on any track, whether selected or not.
    // Other projects are judged by their own first sample, and must have a length and, when
    // file-based, not be locked.
    if (project->pi_Kind == PROJEKT_KIND_VIP) {
        const PlayListEntry* first = GetFirstObjectAnyTrack(project, nullptr);
        sample = first ? first->ple_SI : nullptr;
    } else {
        if (project->pi_Size <= 0 || ((project->pi_MediaFlags & MF_FILE) && IsProjektLocked(project)))
            return false;
        sample = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    }
    return sample && sample->si_Channels == 2;
}

void SplitStereoObject(ProjektInfo* project)
{
    if (!CanSplitStereoObject(project))
        return;
    // The range may have been drawn in either direction: left 800 and right 200 give 200 to 800.
    // An empty range stands for the whole project.
    int32_t start = std::min(project->RangeInfo.ri_Left, project->RangeInfo.ri_Right);
    int32_t end = std::max(project->RangeInfo.ri_Left, project->RangeInfo.ri_Right);
    if (start == end) {
        start = 0;
        end = project->pi_Size;
    }
    GetAudioEngineServices().SplitStereoToMono(project, start, end, (project->pi_MediaFlags & MF_MEMORY) != 0);
}

void OpenFirstTitleEditor(ProjektInfo* project)
{
    if (!project)
        return;
    TitleServices& tools = GetTitleServices();
    if (PlayListEntry* title = FindFirstTitleObject(project)) {
        tools.OpenTitleEditor(project, title);
        // The bitmap is refreshed after the editor call, so it is drawn from the title as the
        // editor left it.
        tools.UpdateTitleObjectBitmap(title, project, 0);
    } else {
        tools.InsertDefaultTitle(project, 0);
    }
}

void EditTitleAtCursorOrSelection(ProjektInfo* project)
{
    if (!project)
        return;
    if (InRecordScreen()) {
        OpenFirstTitleEditor(project);
        return;
    }
    PlayListEntry* atCursor = FindObjectAtTimeWithFlags(project, PlayCursor(project), MF_TITLE);
    PlayListEntry* selected = nullptr;
    (void)ForSelectedObjects(project, MF_TITLE, [&](PlayListEntry* object, int32_t) {
        if (!selected)
            selected = object;
    });
    // The title under the cursor wins when no title is selected or when it is selected itself;
    // otherwise the first selected title is edited. With a selected title A and the cursor on an
    // unselected B, A is chosen.
    PlayListEntry* title = atCursor && (!selected || (atCursor->ple_Flags & PLE_SELECTED)) ? atCursor : selected;
    // With neither, the first object on any track is handed over, whatever its kind.
    if (!title)
        title = GetFirstObjectAnyTrack(project, nullptr);
    GetTitleServices().EditObjectTitle(title, project);
}

void ConvertTitleTo3D(ProjektInfo* project, PlayListEntry* title)
{
    // The bitmap is redrawn only when the depth was accepted.
    if (title && GetTitleServices().SetTitle3DValue(title, kTitle3DDepth))
        GetTitleServices().UpdateTitleObjectBitmap(title, project, 0);
}

void ApplyMenuTransition(ProjektInfo* project, unsigned command)
{
    VideoServices& tools = GetVideoServices();
    // The command ids have this meaning only while the transition menu is the current popup.
    if (!project || tools.GetPopupMenuKind() != kTransitionMenuKind)
        return;
    PlayListEntry* object = FindFirstSelectedObject(project);
    if (!object)
        return;
    // Selecting one member of a group extends the selection to the whole group before the
    // transition is applied.
    if (object->ple_Group)
        SelectObjectsOfGroup(project, object->ple_Group);
    // In this case the service is given the preceding object on the track instead, as the one the
    // transition starts from.
    if (!IsStoryboardDrawMode(project) && !(object->ple_Flags2 & kOwnTransition))
        object = GetPrevTrackObject(object);
    tools.ApplyTransitionBetweenObjects(project, object, static_cast<int>(command - kFirstTransition), 1);
}

void OpenSourceSettings(ProjektInfo* project)
{
    if (!project)
        return;
    // The object in transition focus comes first; the current or first object is the fallback.
    PlayListEntry* object = GetVideoServices().FindTransitionFocusObject(project);
    if (!object)
        object = GetCurrentOrFirstObject(project);
    if (object && (object->ple_TransitionFlags & PLE_TRANSITION_INTO)) {
        // The flag is cleared before the step back, while the variable still points to the object
        // that carries it.
        object->ple_TransitionFlags &= ~PLE_TRANSITION_INTO;
        object = GetPrevTrackObject(object);
    }
    // An object that is neither generated nor marked as a source gives way to its successor. If B
    // had the transition flag and its predecessor A is ordinary, the search goes from B to A and
    // back to B.
    if (object && !(ObjectMediaFlags(object) & kGeneratedMedium) && !(object->ple_Flags2 & kSourceObject))
        object = GetNextTrackObject(object);
    (void)OpenObjectSourceEditor(object);
}

void CreateChapterMarkers(ProjektInfo* project)
{
    DiscServices& tools = GetDiscServices();
    if (!project || !tools.EditChapterMarkerSettings(project))
        return;
    // Redraw and use count follow only when markers were generated; leaving the settings dialog by
    // cancel ends the command earlier.
    if (tools.GenerateChapterMarkers(project, 1)) {
        GetViewServices().RedrawArrangement(project, 0);
        CountDocumentUse("MODULES", "GenerateChapterMarkers");
    }
}

void ShowMovieOverview(ProjektInfo* project)
{
    if (!project)
        return;
    // The flag is set first, so the drawing call already finds the overview switched on.
    project->pi_ViewFlags |= kMovieOverviewShown;
    GetViewServices().DrawMovieOverview(project);
}

void SaveTransitionAsPreset(ProjektInfo* project)
{
    constexpr UINT kTitle = 3334, kFilter = 3335, kOverwrite = 1642, kReplace = 1643, kCancel = 1583;
    if (!project)
        return;
    // Folder and name live outside the loop and are passed by address, so a repeated question can
    // start from the previous choice. The saved slide directory itself is not changed here.
    std::string folder = SaveSampleBase.SlideDirectory;
    std::string name = SetFileExtensionString("MyTransition", ".TRP");
    for (;;) {
        std::string path;
        if (!AskFileName(&path, kTitle, &folder, &name, kFilter, 0))
            return;
        // The extension is set before the existence test, so the test looks at the very name that
        // will be written.
        path = SetFileExtensionString(path.c_str(), ".TRP");
        if (FileExists(path.c_str())) {
            // The path is shortened for the message alone; saving uses the full one.
            const std::string text = FormatProjectFileText(kOverwrite,
                                                           ShortenPathForDisplay(path.c_str(), 40, false).c_str());
            // Any answer but the first button returns to the file requester rather than ending the
            // command; cancelling there ends it.
            if (AskFlexTwoButtons(text.c_str(), kReplace, kCancel, nullptr, nullptr, MB_ICONEXCLAMATION) != 1)
                continue;
        }
        (void)GetProjectFileServices().SaveTransitionPreset(project, GetCurrentOrFirstObject(project), path.c_str());
        return;
    }
}
