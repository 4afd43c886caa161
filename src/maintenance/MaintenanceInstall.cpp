/*
 * Fills and empties a shared table of entries through which other code reaches the maintenance
 * tools. InstallMaintenanceServices sets the entries and RemoveMaintenanceServices sets the same
 * ones back to null, while both hand the remote-control part to its own pair of functions. An
 * entry added to one function needs its counterpart in the other.
 */
#include "maintenance/MaintenanceInstall.h"

#include "editing/MaintenanceServices.h"
#include "maintenance/CompanionPrograms.h"
#include "maintenance/HardDiskCleaningDlg.h"
#include "maintenance/LumedicStartDialog.h"
#include "maintenance/RemoteControlServices.h"
#include "maintenance/TutorialVideos.h"

namespace {

bool FindPhotoEditorProgram(std::string* path)
{
    const std::string program = GetPhotoEditorPath();
    if (path)
        *path = program;
    // The path is handed out even when the result is false; true needs both a path and a nonzero
    // status from FindPhotoEditor.
    return !program.empty() && FindPhotoEditor(nullptr, nullptr) != 0;
}

CompanionToolInfo PhotoDesignerVersion()
{
    CompanionToolInfo info;
    info.status = FindPhotoEditor(&info.versionHigh, &info.versionLow);
    return info;
}

} // namespace

void InstallMaintenanceServices()
{
    MaintenanceServices& m = GetMaintenanceServices();
    m.LaunchCompanionProgramsSetup = &SelectCompanionPrograms;
    m.FindPhotoEditorProgram = &FindPhotoEditorProgram;
    m.RunLumedicStartDialog = &ShowLumedicStartDialog;
    m.GetPhotoDesignerVersion = &PhotoDesignerVersion;
    // This lambda and the next only swap the arguments: the table passes the number first, the
    // functions take the path first.
    m.FindTutorialVideo = [](int number, std::string* path) { return FindTutorialVideo(path, number); };
    m.GetCommercialVideoPath = [](int number, std::string* path) { return GetCommercialVideoPath(path, number); };
    // A null path becomes an empty string, and the result is dropped.
    m.PlayVideoFile = [](const char* path) { (void)PlayVideoFile(path ? path : "", false); };
    m.LaunchCompanionMediaProgram = [](bool music) {
        return music ? LaunchCompanionMediaProgram() : LaunchCompanionPhotoProgram();
    };
    m.HasCreationLogo = &HasCreationLogo;
    InstallRemoteControlServices();
    m.ShowHardDiskCleaningWizard = &ShowHardDiskCleaningWizard;
}

void RemoveMaintenanceServices()
{
    MaintenanceServices& m = GetMaintenanceServices();
    m.LaunchCompanionProgramsSetup = nullptr;
    m.FindPhotoEditorProgram = nullptr;
    m.RunLumedicStartDialog = nullptr;
    m.GetPhotoDesignerVersion = nullptr;
    m.FindTutorialVideo = nullptr;
    m.GetCommercialVideoPath = nullptr;
    m.PlayVideoFile = nullptr;
    m.LaunchCompanionMediaProgram = nullptr;
    m.HasCreationLogo = nullptr;
    RemoveRemoteControlServices();
    m.ShowHardDiskCleaningWizard = nullptr;
}
