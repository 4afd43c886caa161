// Services of the system integration and maintenance for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "platform/win32/Types.h"
#include "platform/mfc/Wnd.h"

#include <string>

// The installed companion tool: a status (0 none found) and the program
// file's version, most and least significant 32 bits.
struct CompanionToolInfo {
    int status = 0;
    DWORD versionHigh = 0;
    DWORD versionLow = 0;
};

// What the remote-control manager calls on a registered window: a command
// (16 back, 17 to 20 left, right, up, down, 29 OK, 6 to 15 digits) with its
// phase, 0 a press, -1 its end, positive phases the repeats.
class CRemoteControlConsumer {
public:
    virtual void OnRemoteControlCommand(int command, int phase) = 0;

protected:
    ~CRemoteControlConsumer() = default;
};

struct MaintenanceServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"MaintenanceServices", 35, "system integration and maintenance"};

    // The project file extension of the sibling audio editor (empty: none),
    // and whether a window belongs to a view (its child windows).
    // Empty: No companion editor known, so nothing is counted.
    SERVICE(GetSiblingEditorExtension, const char*(), "");

    // Empty: No remote-control manager to delete.
    SERVICE(DestroyRemoteControlManager, void());

    // The X10 inputs the manager has handed on since the count was cleared.
    // Empty: No remote-control manager: no X10 input.
    SERVICE(X10RemoteInputCount, int(), 0);
    // Empty: No remote-control manager: nothing counted.
    SERVICE(ClearX10RemoteInputCount, void());

    // Empty: The companion program paths stay as read.
    SERVICE(LaunchCompanionProgramsSetup, void());

    // A window that also derives from CRemoteControlConsumer gets the
    // remote control's commands.
    // Empty: The remote control cannot move among the buttons.
    SERVICE(AddRemoteControlConsumer, void(CWnd* consumer));

    // Empty: Nothing registered, nothing to remove.
    SERVICE(RemoveRemoteControlConsumer, void(CWnd* consumer));

    // An input (WM_KEYDOWN, WM_APPCOMMAND or 255 for raw input) and its value
    // mapped through the key maps to a command for the consumers; digit
    // commands only with digits. True when the input was mapped.
    // Empty: No remote-control manager: the input is left to the window.
    SERVICE(DispatchRemoteControlInput, bool(int code, LPARAM value, bool digits), false);

    // The command an input maps to through the loaded key map, 0 for none,
    // without dispatching it (sub-dialogs hand such keys to their parent).
    // Empty: No remote-control manager: no input is a command.
    SERVICE(TranslateRemoteControlInput, int(int code, LPARAM value), 0);

    // The display name of a key-map file of the remote control; false for
    // a file that is no key map.
    // Empty: No remote control: no file is offered as a key map.
    SERVICE(ProbeRemoteControlKeyMap, bool(const char* path, std::string* name), false);

    // The key map of that file name in the key-map folder (empty: the
    // default one) becomes the remote control's; false when none was loaded.
    // Empty: No remote control: nothing to load.
    SERVICE(LoadRemoteControlKeyMap, bool(const char* fileName), false);

    // On entering recorder mode: the receivers' raw input goes to the
    // recorder window, and the key map the settings name is loaded.
    // Empty: No remote control: the recorder takes its keys from the keyboard alone.
    SERVICE(StartRecorderRemoteControl, void(HWND recorder));

    // The installed photo editor's program file; false when not installed.
    // Empty: No launcher: the editor counts as not installed and its download page is offered.
    SERVICE(FindPhotoEditorProgram, bool(std::string* path), false);

    // The editor's start dialog: -1 cancelled, else the assistant to open.
    // Empty: No start dialog: the editor starts without an assistant (-1 would cancel).
    SERVICE(RunLumedicStartDialog, int(), 0);

    // Status 0: not installed
    // Empty: No launcher: status 0, the photo designer counts as not installed.
    SERVICE(GetPhotoDesignerVersion, CompanionToolInfo(), CompanionToolInfo{});

    // Tutorial video n (1 to 5) on the installation medium; false when the
    // medium is not there.
    // Empty: No installation medium is searched: the video is not found.
    SERVICE(FindTutorialVideo, bool(int number, std::string* path), false);

    // Commercial video n (1 to 3); false when it is not installed.
    // Empty: No commercial videos are installed.
    SERVICE(GetCommercialVideoPath, bool(int number, std::string* path), false);

    // Empty: No video player: the video is not played.
    SERVICE(PlayVideoFile, void(const char* path));

    // The music (true) or picture companion started; 1 when one was.
    // Empty: No launcher: nothing is started.
    SERVICE(LaunchCompanionMediaProgram, int(bool music), 0);

    // The hard-disk cleaning wizard, run modally (File menu, command 33499).
    // Empty: No cleaning wizard: nothing is shown.
    SERVICE(ShowHardDiskCleaningWizard, void());

    // Whether the installation names a creation logo.
    // Empty: No installation settings read: no creation logo.
    SERVICE(HasCreationLogo, bool(), false);
};

inline MaintenanceServices& GetMaintenanceServices() { return ServiceTable<MaintenanceServices>(); }
