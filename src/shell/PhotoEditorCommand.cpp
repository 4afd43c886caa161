#include "shell/PhotoEditorCommand.h"

#include "core/ProgramLaunch.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/MovieProject.h"
#include "shell/CompanionToolPrompt.h"
#include "shell/DocumentHostServices.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/PathHelpers.h"
#include "shell/RequesterQuestions.h"
#include "core/MainFrameServices.h"
#include "listeners/PictureServices.h"
#include "editing/MaintenanceServices.h"
#include "video/SettingsDialogServices.h"

#include <strings.h>

namespace {

constexpr UINT kPictureKindName = 7578;          // "Foto"
constexpr UINT kProtectedPicture = 3625;         // names the file
constexpr uint32_t kMaterialEditedOutside = 0x1; // pi_Flags of the material project: the picture changed
constexpr int kProgramSettingsPage = 1;

bool IsPictureObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & MF_PICTURE) != 0; }

// Every picture object of the project made from the file: its material is
// marked, so the pictures module loads the edited file again.
void MarkPictureEditedOutside(ProjektInfo* project, const std::string& picture)
{
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (IsPictureObject(object) && object->ple_PI &&
                strcasecmp(GetProjektFullPath(object->ple_PI).c_str(), picture.c_str()) == 0)
                object->ple_PI->pi_Flags |= kMaterialEditedOutside;
}

} // namespace

std::vector<std::string> PhotoEditorArguments(const std::string& program, const std::string& picture, int assistant)
{
    if (assistant == kNoAssistant)
        return {program, picture};
    return {program, "-assi", std::to_string(assistant), picture};
}

void EditPictureInPhotoEditor(ProjektInfo* project, const std::string& programPath, int assistant)
{
    PlayListEntry* object = FindFirstSelectedObject(project);
    if (!object || !IsPictureObject(object)) {
        ShowNoObjectSelectedMessage(kPictureKindName);
        return;
    }
    const std::string picture = GetProjektFullPath(object->ple_PI);
    if (!programPath.empty() && GetPictureServices().IsProtectedPicture(picture.c_str())) {
        ShowMessageText(FormatProjectFileText(kProtectedPicture, picture.c_str()).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    if (programPath.empty())
        return;
    while (!SpawnProgram(PhotoEditorArguments(programPath, picture, assistant))) {
        GetMainFrameServices().ReportProgramStartError(programPath.c_str());
        if (!GetSettingsDialogServices().AskThenOpenSystemSettingsPage(kProgramSettingsPage))
            return;
    }
    MarkPictureEditedOutside(project, picture);
}

void RunExternalPhotoEditor(ProjektInfo* project)
{
    if (ShowLumedicUpdatePrompt() != 1)
        return;
    std::string program;
    int assistant = kNoAssistant;
    if (GetMaintenanceServices().FindPhotoEditorProgram(&program)) {
        const int chosen = GetMaintenanceServices().RunLumedicStartDialog();
        if (chosen == -1)
            return;
        assistant = chosen == 0 ? kNoAssistant : chosen;
    } else {
        program.clear();
        GetMainFrameServices().OpenPhotoEditorDownloadPage();
    }
    CountDocumentUse("MODULES", "RunLumedic");
    EditPictureInPhotoEditor(project, program, assistant);
}
