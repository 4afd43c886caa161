// Services of the settings and property dialogs for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

// What the caller of the new-project dialog hands it: the project chosen to
// load comes back in path, the date of a new project in date; with keepName
// 0 a new project's name goes to the current disc project.
struct NewProjectRequest {
    char path[260];
    int32_t keepName;
    ProjectDateInfo date;
};

struct SettingsDialogServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"SettingsDialogServices", 34, "settings and property dialogs"};

    // The new-project defaults dialog: 0 cancelled, -1 opens the file
    // chosen in it (the request's path), 1 applies the defaults.
    // Empty: No dialog: the new project takes the defaults, as with a file on the command line.
    SERVICE(ShowNewProjectDefaultsDialog, int(NewProjectRequest* request), 1);

    // The project opened or created from a chosen file, or null.
    // Empty: No file was chosen, so nothing is opened.
    SERVICE(OpenProjectByFileType, ProjektInfo*(const char* path), nullptr);

    // The program settings for a project (null: the current one) on the
    // page a selector names (0x01000000 the folders, 0x02000000 the
    // options, 0xFF000000 with a control id its page, else the first);
    // true when closed with OK.
    // Empty: No settings dialog is shown.
    SERVICE(ShowSystemPropertyDialog, bool(ProjektInfo* project, uint32_t selector), false);

    // The settings record the open settings dialog edits (a SaveSampleBaseInfo),
    // which is in force while the dialog is open; null with none open.
    // Empty: No dialog is open, so the program's own record is in force.
    SERVICE(GetSystemSettingsWorkingCopy, void*(), nullptr);

    // Offers the settings where the photo editor is set up; true when the
    // user went there and confirmed (the start is then tried again).
    // Empty: No settings dialog: the user cannot set the program up, so the start is not retried.
    SERVICE(AskThenOpenSystemSettingsPage, bool(), false);

    // The same for the external audio editor.
    // Empty: No settings dialog: the user cannot set the editor up, so the start is not retried.
    SERVICE(AskThenOpenExternalAudioEditorSetting, bool(), false);

    // Empty: No movie settings dialog opens.
    SERVICE(ShowMovieSettingsDialog, void(ProjektInfo* project, int page));

    // The project's properties opened on a tab (0 the first); mode 2 for
    // the current disc project's. OK carries them into the project.
    // Empty: The project keeps its video format.
    SERVICE(ApplyProjectVideoSettings, void(ProjektInfo* project, int initialTab, int mode));

    // Empty: The source aspect stays.
    SERVICE(SetObjectSourceAspect4To3, void(ProjektInfo* project));

    // Empty: The source aspect stays.
    SERVICE(SetObjectSourceAspectFromPicture, void(ProjektInfo* project));

    // Empty: No object properties dialog opens; the user is told.
    SERVICE(ShowObjectProperties, void(ProjektInfo* project), [](ProjektInfo*) { ShowNotAvailableYet(); });

    // Empty: No length dialog opens.
    SERVICE(ShowObjectLengthDialog, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: No length dialog opens.
    SERVICE(ShowObjectLengthDialogMulti, void(ProjektInfo* project, PlayListEntry* object));

    // The object editor's tick for an aspect command (34978, 34979); false.
    // Empty: No object editor to answer, so neither aspect command is ticked.
    SERVICE(IsSourceAspectChecked, bool(ProjektInfo* project, unsigned command), false);

    // Empty: Hardware messages are not shown without the setting.
    SERVICE(ShowHardwareMessages, bool(), false);
};

inline SettingsDialogServices& GetSettingsDialogServices() { return ServiceTable<SettingsDialogServices>(); }
