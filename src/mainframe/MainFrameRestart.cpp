// The frame's commands that renew the program through the restart program:
// the online update, and the standard settings, for which the program ini
// is moved aside at exit once the user agrees.
#include "mainframe/MainFrame.h"
#include "mainframe/ProgramRestart.h"

#include "core/StringTable.h"
#include "shell/ButtonTexts.h"
#include "shell/RequesterQuestions.h"
#include "shell/Tev4App.h"

#include <cstdio>

namespace {

constexpr UINT kRestoreQuestion = 7357;

} // namespace

void CMainFrame::OnRestoreDefaultSettings()
{
    CTev4App* app = GetTev4App();
    if (!app)
        return;
    const std::string backup = SettingsBackupPath(app->GetProgramIniPath());
    const std::string format = StringTableText(kRestoreQuestion);
    std::vector<char> text(format.size() + backup.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), backup.c_str());
    if (AskFlexTwoButtonsKeyed(text.data(), IDS_NEXT, IDS_CANCEL, "MainFrameRestart", kRestoreQuestion, this,
                               MB_ICONEXCLAMATION) != 1)
        return;
    app->RequestSettingsReset();
    RestartProgram({}, 0);
}

void CMainFrame::OnOnlineUpdate() { RunSoftupdate(); }
