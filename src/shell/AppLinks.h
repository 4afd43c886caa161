// What the application object asks of the subsystems above the shell that
// start and end with it: one small table per provider, each entry with its
// neutral answer beside it. An empty entry is a provider that is not there;
// start-up and exit go on without it.
#pragma once

#include "core/ServiceCall.h"
#include "platform/user/UserTypes.h"

struct ProjektInfo;
class CFrameWnd;

// The main frame and its window-layout manager.
struct MainFrameLinks {
    // The program's main frame, loaded; none: the framework's frame stands in.
    CFrameWnd* (*CreateMainFrame)() = nullptr;
    void (*InitLayoutManager)() = nullptr;
    void (*DeleteLayoutManager)() = nullptr;
    // While busy the layout manager does not rearrange windows.
    void (*SetLayoutBusy)(bool busy) = nullptr;
    void (*ApplyActiveLayout)(bool recorder) = nullptr;
    void (*FocusCurrentLayout)() = nullptr;
    void (*NotifyFocus)(HWND window) = nullptr;
    void (*CheckDisplayScale)() = nullptr;
    void (*SetMainScreenMode)() = nullptr; // to the stored "initialTab"
    void (*SetStatusText)(const char* text) = nullptr;
    void (*CheckRecordFolderSpace)() = nullptr;
    void (*UpdateDiscFillLevel)() = nullptr;
    void (*RunUpdateCheck)() = nullptr;
    // Reloads changed media files of the open projects, closes idle wave-out devices.
    void (*DoIdleWork)() = nullptr;
    // The skin's "minScreenSize" rectangle of the main frame; false: none.
    bool (*GetMinimumScreenRect)(RECT* rect) = nullptr;
};

// The TV recorder, its programme guide, tray server and capture filters.
struct RecorderLinks {
    bool (*IsRecorderMode)() = nullptr;    // false
    HWND (*GetRecorderWindow)() = nullptr; // none
    void (*CountKeyPress)() = nullptr;
    void (*CountLeftClick)() = nullptr;
    void (*CreateProgrammeGuide)() = nullptr;
    void (*DeleteProgrammeGuide)() = nullptr;
    void (*SwitchToRecorderMode)() = nullptr;
    void (*CloseTrayServer)() = nullptr;
    // The tray server's and the capture filters' system registration.
    void (*RegisterComponents)() = nullptr;
    void (*UnregisterComponents)() = nullptr;
    void (*DeleteCaptureRegistrySettings)() = nullptr;
};

// Disc authoring and the burning program.
struct DiscAuthoringLinks {
    void (*InitBurnerMessages)(HWND mainWindow) = nullptr;
    void (*BroadcastBurnerClose)() = nullptr;
    void (*InitDiscMaker)(ProjektInfo* firstProject) = nullptr;
    void (*CloseDiscMaker)() = nullptr;
    bool (*IsDiscMakerBusy)() = nullptr; // false
    // The new project's video settings given to the disc project too.
    void (*ApplyNewProjectDefaults)() = nullptr;
};

// Keys that go to the transport window and the audio recording dialog
// before the accelerators.
struct KeyLinks {
    bool (*HandleTransportKeys)(MSG* message) = nullptr;    // false: not used up
    bool (*HandleRecordDialogKeys)(MSG* message) = nullptr; // false
    bool (*IsAudioRecording)() = nullptr;                   // false
};

// The other subsystems that start and end with the program.
struct SubsystemLinks {
    void (*MixerInit)() = nullptr;
    void (*MixerExit)() = nullptr;
    void (*InitMidi)() = nullptr;
    void (*CreateSmartPreviewRange)() = nullptr;
    void (*DeleteSmartPreview)() = nullptr;
    void (*StartHardwareAcceleration)() = nullptr;
    void (*StopHardwareAcceleration)() = nullptr;
    void (*DestroyRemoteControlManager)() = nullptr;
    // The new-project defaults dialog: negative opens the file chosen in
    // it, positive applies the defaults; 1 without the dialog.
    int (*ShowNewProjectDefaultsDialog)() = nullptr;
    void (*OpenProjectByFileType)() = nullptr;
    // The program settings dialog on a page (-1: the one it remembers),
    // with the flags that say which parts it shows.
    void (*ShowSystemPropertyDialog)(int page, uint32_t flags) = nullptr;
};

// The crash guard and the usage counters.
struct CrashGuardLinks {
    // An exception that reached the message loop; true when handled (the
    // loop goes on). Without a guard it is logged and the loop goes on.
    bool (*HandleException)(const char* what) = nullptr;
    // Looks for a project saved after a crash; bit value 2: it is the
    // current project now.
    int (*RescueCrashProject)() = nullptr; // 0
    void (*CountUse)(const char* group, const char* name) = nullptr;
    void (*StartUsageSession)() = nullptr;
    // The usage counters merged and packed when the main frame goes.
    void (*EndUsageSession)() = nullptr;
    // The idle step that keeps the crash guard's rescue copy current.
    void (*RefreshCrashGuard)() = nullptr;
};

inline MainFrameLinks& GetMainFrameLinks() { return ServiceTable<MainFrameLinks>(); }
inline RecorderLinks& GetRecorderLinks() { return ServiceTable<RecorderLinks>(); }
inline DiscAuthoringLinks& GetDiscAuthoringLinks() { return ServiceTable<DiscAuthoringLinks>(); }
inline KeyLinks& GetKeyLinks() { return ServiceTable<KeyLinks>(); }
inline SubsystemLinks& GetSubsystemLinks() { return ServiceTable<SubsystemLinks>(); }
inline CrashGuardLinks& GetCrashGuardLinks() { return ServiceTable<CrashGuardLinks>(); }
