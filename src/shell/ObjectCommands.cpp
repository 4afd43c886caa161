#include "shell/ObjectCommands.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentHostServices.h"

#include "editing/ObjectVolume.h"
#include "editing/SourceAudio.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "video/ObjectVideoCommands.h"
#include "video/VideoOutput.h"

#include <array>
#include <cmath>

namespace {

constexpr uint32_t kAudioOrMidi = 0x2b;
constexpr unsigned kCaptionNone = 5634; // the number requesters show no caption of their own

// The selected objects of the project whose material has one of the flags.
template <class Visit>
int ForSelectedObjects(ProjektInfo* project, uint32_t mediaMask, Visit visit)
{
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

struct NumberQuestion {
    unsigned command;
    unsigned titleId;
    unsigned textId;
    double minimum;
    double maximum;
};
constexpr std::array<NumberQuestion, 3> kNumberQuestions = {
    {{33150, 187, 365, 50.0, 200.0}, {33152, 188, 366, -12.0, 12.0}, {33153, 369, 368, -36.0, 36.0}}};
constexpr unsigned kResample = 33150, kPitchShift = 33152, kTranspose = 33153;
// The factor of one semitone.
constexpr double kSemitone = 1.0594;

double StartValue(ProjektInfo* project, unsigned command)
{
    if (command == kResample)
        return 100.0;
    if (command == kTranspose) {
        const PlayListEntry* midi = FindFirstSelectedMidiObject(project);
        return midi ? midi->ple_Transpose : 0.0;
    }
    return 0.0;
}

// What the block command receives for the answer.
float ProcessValue(unsigned command, double answer)
{
    switch (command) {
    case kResample: return static_cast<float>(100.0 / answer);
    case kPitchShift: return static_cast<float>(std::pow(kSemitone, answer));
    default: return static_cast<float>(answer);
    }
}

} // namespace

void UpdateObjectAndNotify(PlayListEntry* object, ProjektInfo* project)
{
    if (!project)
        return;
    if (object)
        object->ple_Flags |= PLE_REDRAW;
    Call(GetDocumentViewHost().RedrawDirtyTracks, project);
    (void)DrawVideoAtPlayCursor(project);
    CreateUndoProjekt(project);
    MarkProjektChanged(project, __FILE__, __LINE__);
    NotifyObjectEvent(project, object ? object : GetCurrentOrFirstObject(project), ObjectEvent::ChangedByCommand);
}

void RemoveStyleWizardEffects(ProjektInfo* project)
{
    if (!project)
        return;
    ClearTrackRedrawFlags(project);
    if (PlayListEntry* object = GetCurrentOrFirstObject(project)) {
        RemoveStyleWizardCompanions(project, object);
        for (const int32_t curve : {RFX_VOLUME, RFX_PANORAMA})
            FreeRubberPoints(GetRubberCurve(object, curve, false));
    }
    CreateUndoProjekt(project);
    Call(GetDocumentViewHost().RedrawDirtyTracks, project);
    (void)DrawVideoAtPlayCursor(project);
}

void UpdateStyleWizardCommand(ProjektInfo* project, CCmdUI* state)
{
    PlayListEntry* object = project ? FindCurrentObject(project, nullptr) : nullptr;
    state->Enable(object && (ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK) &&
                  HasStyleWizardCompanions(project, object));
}

void SetSelectedObjectsLevel(ProjektInfo* project, unsigned command) { SetSelectedVolumeDb(project, command); }

void AskValueAndProcess(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
    for (const NumberQuestion& question : kNumberQuestions) {
        if (question.command != command)
            continue;
        if (command == kTranspose)
            CountDocumentUse("MODULES", "MidiTransposeDlg");
        double value = StartValue(project, command);
        if (!Call(GetDocumentShellHost().AskNumberValue, false, &value, question.titleId, kCaptionNone, question.textId,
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
    const int32_t length = object->ple_StartOffset == 0 && object->ple_EndOffset == 0
                               ? static_cast<int32_t>(project->pi_GridLength)
                               : 0;
    object->ple_StartOffset = length;
    object->ple_EndOffset = length;
    object->ple_Flags |= PLE_REDRAW;
    Call(GetDocumentViewHost().RedrawDirtyTracks, project);
}

void SwitchObjectEffectGroup(ProjektInfo* project, unsigned command)
{
    if (!project)
        return;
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
    if (switched)
        UpdateObjectAndNotify(nullptr, project);
}

void RotateSelectedPictures(ProjektInfo* project, unsigned command)
{
    // 33584 a quarter turn right, 33585 left, 33586 a half turn.
    constexpr std::array<int32_t, 3> kQuarterTurns = {1, 3, 2};
    constexpr unsigned kFirst = 33584;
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
    ClearTrackRedrawFlags(project);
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
    const std::array<float, 2>& values = kValues[command - kFirst];
    for (SampleInfo* track : TracksOf(project)) {
        const int32_t index = GetProjektTrackIndex(project, track);
        for (PlayListEntry* object : ObjectsOf(track)) {
            const ProjektInfo* material = object->ple_PI;
            if ((object->ple_Flags & PLE_SELECTED) && material && (material->pi_MediaFlags & (MF_MEMORY | MF_FILE)))
                object->ple_Balance = values[index % 2 ? 0 : 1];
        }
    }
}

void UpdateFadesCommand(ProjektInfo* project, CCmdUI* state)
{
    PlayListEntry* object = GetSelectedCurrentObject(project);
    state->Enable(object != nullptr);
    state->SetCheck(object && (object->ple_StartOffset != 0 || object->ple_EndOffset != 0));
}

void UpdateEffectGroupCommand(ProjektInfo* project, CCmdUI* state, unsigned command)
{
    const int32_t effect = static_cast<int32_t>(command) - (command <= CMD_SYMMETRY_LAST ? 33402 : 33416);
    PlayListEntry* object = GetCurrentOrFirstObject(project);
    state->SetCheck(object && SFXIsActive(object, effect));
}
