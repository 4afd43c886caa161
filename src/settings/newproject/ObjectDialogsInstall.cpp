/*
 * Connects the object and project dialogs to the shared settings services, so that callers reach
 * them through the table and need not know the dialogs. Installing fills eight entries, with
 * lambdas where a result is dropped or the arguments differ; removing sets the same eight back to
 * null, so an entry added to one function belongs in the other too.
 */
#include "settings/newproject/ObjectDialogsInstall.h"

#include "settings/newproject/EpisodeProperties.h"
#include "settings/newproject/ObjectEd.h"
#include "settings/newproject/ObjectLengthDlg.h"
#include "settings/newproject/ProjectPropertiesDlg.h"
#include "video/SettingsDialogServices.h"

namespace {

// The object menu's switch of a video's source between 16:9 and 4:3; the
// other aspect command is the letterbox.
constexpr unsigned kSource16By9Command = 34978;

} // namespace

void InstallObjectDialogs()
{
    SettingsDialogServices& services = GetSettingsDialogServices();
    services.ShowObjectLengthDialog = [](ProjektInfo* p, PlayListEntry* o) { (void)ShowObjectLengthDialog(p, o); };
    services.ShowObjectLengthDialogMulti = [](ProjektInfo* p, PlayListEntry* o) {
        (void)ShowTransitionLengthDialog(p, o);
    };
    services.ShowObjectProperties = [](ProjektInfo* p) { (void)ShowObjectProperties(p); };
    services.ApplyProjectVideoSettings = &ApplyProjectVideoSettings;
    services.ShowMovieSettingsDialog = [](ProjektInfo* p, int) { (void)EditMovieProperties(p, 1); };
    // Despite the entry's name, this switches both ways between 16:9 and 4:3.
    services.SetObjectSourceAspect4To3 = &ToggleObjectSource16By9;
    services.SetObjectSourceAspectFromPicture = &ToggleObjectLetterbox;
    // A command other than the 16:9 one is answered with the letterbox state.
    services.IsSourceAspectChecked = [](ProjektInfo* p, unsigned command) {
        return command == kSource16By9Command ? IsObjectSource16By9(p) : IsObjectLetterboxed(p);
    };
}

void RemoveObjectDialogs()
{
    SettingsDialogServices& services = GetSettingsDialogServices();
    services.ShowObjectLengthDialog = nullptr;
    services.ShowObjectLengthDialogMulti = nullptr;
    services.ShowObjectProperties = nullptr;
    services.ApplyProjectVideoSettings = nullptr;
    services.ShowMovieSettingsDialog = nullptr;
    services.SetObjectSourceAspect4To3 = nullptr;
    services.SetObjectSourceAspectFromPicture = nullptr;
    services.IsSourceAspectChecked = nullptr;
}
