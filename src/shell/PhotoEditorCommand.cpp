#include "shell/PhotoEditorCommand.h"

#include "core/File.h"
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

constexpr UINT kPictureKindName = 7578;  // "Foto"
constexpr UINT kProtectedPicture = 3625; // names the file

bool IsPictureObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & MF_PICTURE) != 0; }

// Every picture object of the project made from the file keeps the file's
// present write time and its material is watched, so that the idle work
// loads the picture again once the editor has written it.
void MarkPictureEditedOutside(ProjektInfo* project, const std::string& picture)
{
    const uint64_t written = GetLastWriteTime(picture.c_str());
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (IsPictureObject(object) && object->ple_PI &&
                strcasecmp(GetProjektFullPath(object->ple_PI).c_str(), picture.c_str()) == 0) {
                object->ple_ExternalEditTime = written;
                object->ple_PI->pi_Flags |= PI_FLAG_EDITED_OUTSIDE;
            }
}

} // namespace

std::vector<std::string> PhotoEditorArguments(const std::string& program, const std::string& picture, int assistant)
{
    if (assistant == kNoAssistant)
        return {program, picture};
    return {program, "-assi", std::to_string(assistant), picture};
}

void EditObjectInExternalEditor(ProjektInfo* project, const std::string& programPath, int assistant)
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
    int error = 0;
    while (!SpawnProgram(PhotoEditorArguments(programPath, picture, assistant), &error)) {
        GetMainFrameServices().ReportProgramStartError(programPath.c_str(), error);
        if (!GetSettingsDialogServices().AskThenOpenSystemSettingsPage())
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
    EditObjectInExternalEditor(project, program, assistant);
}
