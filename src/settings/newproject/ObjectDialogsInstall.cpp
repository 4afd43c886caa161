#include "settings/newproject/ObjectDialogsInstall.h"

#include "settings/newproject/ObjectLengthDlg.h"
#include "video/SettingsDialogServices.h"

void InstallObjectDialogs()
{
    SettingsDialogServices& services = GetSettingsDialogServices();
    services.ShowObjectLengthDialog = [](ProjektInfo* p, PlayListEntry* o) { (void)ShowObjectLengthDialog(p, o); };
    services.ShowObjectLengthDialogMulti = [](ProjektInfo* p, PlayListEntry* o) {
        (void)ShowTransitionLengthDialog(p, o);
    };
}

void RemoveObjectDialogs()
{
    SettingsDialogServices& services = GetSettingsDialogServices();
    services.ShowObjectLengthDialog = nullptr;
    services.ShowObjectLengthDialogMulti = nullptr;
}
