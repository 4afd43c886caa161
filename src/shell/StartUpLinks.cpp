#include "shell/StartUpLinks.h"

#include "core/UiSink.h"
#include "import/ImportFileFilters.h"
#include "platform/win32/MessageBoxCodes.h"
#include "audio/RecordUnit.h"
#include "recording/RecordDialog.h"
#include "recording/RecordWindow.h"
#include "shell/ContentFolderLinks.h"
#include "shell/FileRequesters.h"
#include "shell/ModelRequesters.h"
#include "shell/ProgramSettings.h"
#include "shell/RequesterQuestions.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"

#include <string>

namespace {

// The import's requester fills a buffer of MAX_PATH characters.
int AskImportFile(char* path, const char* title, const char* folder, const char* name, const char* filter,
                  int filterIndex, DWORD flags, void*)
{
    std::string start = folder ? folder : "";
    std::string proposal = name ? name : "";
    std::string chosen;
    return AskFileNameTitled(&chosen, title ? title : "", &start, &proposal, filter, filterIndex, true, flags,
                             nullptr) &&
           CopyWholePath(chosen, path, MAX_PATH);
}

int AskImportFiles(std::vector<std::string>* files, const char* title, const char* folder, const char* name,
                   const char* filter, DWORD flags, void*)
{
    return AskOpenFileNames(files, title, folder, name, filter, flags);
}

// The record window's buttons are first, second, third (1, 2, 3); the
// requester lays them out first, third, second and answers 1, 5 or 2, the
// second also for Escape.
int AskRecordThreeButtons(const char* text, UINT first, UINT second, UINT third)
{
    switch (AskThreeButtons(text, first, second, third, MB_ICONEXCLAMATION)) {
    case 1: return 1;
    case 5: return 3;
    default: return 2;
    }
}

bool AskRecordSavePath(UINT titleId, UINT filterId, char* path, int size)
{
    const std::string proposal = path ? path : "";
    std::string folder = proposal;
    std::string chosen;
    return size > 0 && AskFileName(&chosen, titleId, &folder, nullptr, filterId, ASKFILE_SAVE_FORM) &&
           CopyWholePath(chosen, path, size_t(size));
}

} // namespace

void InstallStartUpLinks()
{
    InstallModelRequesters();
    RequesterServices& import = GetRequesterServices();
    import.AskFileNameEx = AskImportFile;
    import.AskFileNames = AskImportFiles;
    RequesterServices& record = GetRequesterServices();
    record.AskThreeButtons = AskRecordThreeButtons;
    record.AskSavePath = AskRecordSavePath;
    GetShellServices().RefreshFolderShortcuts = LinkContentFoldersIntoUserFolder;
    // 'N' and 'S' start and stop a recording from the main window.
    AudioEngineServices& keys = GetAudioEngineServices();
    keys.HandleRecordDialogKeys = [](MSG* message) { return HandleRecordHotkey(message); };
    keys.IsAudioRecordingRunning = [] { return GetRecordingState().recording; };
}

void RemoveStartUpLinks()
{
    RemoveModelRequesters();
    GetRequesterServices().AskFileNameEx = nullptr;
    GetRequesterServices().AskFileNames = nullptr;
    GetRequesterServices().AskThreeButtons = nullptr;
    GetRequesterServices().AskSavePath = nullptr;
    GetShellServices().RefreshFolderShortcuts = nullptr;
    GetAudioEngineServices().HandleRecordDialogKeys = nullptr;
    GetAudioEngineServices().IsAudioRecordingRunning = nullptr;
}
