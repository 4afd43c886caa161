// Services of the application shell for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/ListenerEvents.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct ShellServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ShellServices", 15, "application shell"};

    // Empty: No recent-file list.
    SERVICE(AddToRecentFileList, void(ProjektInfo* project));

    // Mixer, effects, caches, readers, music
    // Empty: Nothing else holds resources for the project.
    SERVICE(ReleaseProjektResources, void(ProjektInfo* project));

    // Empty: No main-frame skin loaded, so title objects get a plain black background.
    SERVICE(GetCommonSkinColor, COLORREF(int index), COLORREF(0));

    // The key state of Shift (1), Ctrl (2) and Alt (4).
    // Empty: No key state known, so no modifier is held.
    SERVICE(GetKeyState, uint32_t(), 0u);

    // Free bytes of the volume that holds a folder; -1 when unknown
    // (the stand-in answers from the file system).
    // Empty: Unknown, so the caller asks the file system itself.
    SERVICE(GetFreeDiskBytes, int64_t(const char* folder), int64_t(-1));

    // Empty: Nobody hears that the loop end was reached.
    SERVICE(NotifyPlayStateEvent, void(PlayStateEvent));

    // Empty: The start step is not reported.
    SERVICE(ProcessMonitorStep, void(const char* text));

    // With a trailing separator
    // Empty: The folder stays empty.
    SERVICE(GetProgramFolder, void(char* out, int size));

    // Empty: No pending paint is processed.
    SERVICE(PumpPaintMessages, void());

    // Empty: No key state, so Escape never stops playback.
    SERVICE(IsEscapeHeld, bool(), false);

    // Empty: Not in front, so Escape does not stop playback.
    SERVICE(IsProgramInForeground, bool(), false);

    // Empty: Pending commands wait for the message loop.
    SERVICE(DispatchPendingCommands, void());

    // Empty: No help is shown.
    SERVICE(ShowHelpTopic, void(uint32_t topic));

    // The export type switch's links to the shell and the audio engine.
    // The movie's sound mixed down into one audio file (the range between
    // the markers unless whole); it asks for the file itself unless a
    // preset mixdown name is set.
    // Empty: No mixdown: the audio is not exported and the export type switch reports the failure.
    SERVICE(MixdownProject, bool(ProjektInfo* project, bool whole), false);

    // Empty: No preset name: the mixdown asks for its file as usual.
    SERVICE(HasMixdownPresetName, bool(), false);

    // Empty: No main window: nothing to focus.
    SERVICE(FocusMainFrame, void());

    // The count-down and switch-off after an export or batch (simulated
    // unless the program ini asks for the real one).
    // Empty: No shell: the computer is not switched off.
    SERVICE(RunAutoShutdown, void());

    // The object's audio effect slots as a list AUFX (nothing for an object
    // without audio), and read back from a list AUFX or an old plain chunk
    // AUFX; false: failed. Empty entries: the effects are neither written nor read.
    // Empty: No effects framework, nothing written and nothing to report.
    SERVICE(SaveObjectAudioEffects, bool(HMMIO file, PlayListEntry* object), true);

    // Empty: No effects framework, the list is skipped without an error.
    SERVICE(LoadObjectAudioEffects, bool(HMMIO file, const MMCKINFO& list, PlayListEntry* object, ProjektInfo* project),
            true);

    // Empty: Not read, so the caller does not count the old effects as loaded.
    SERVICE(LoadOldObjectAudioEffects,
            bool(HMMIO file, const MMCKINFO& chunk, PlayListEntry* object, ProjektInfo* project), false);

    // Empty: No wait cursor shown.
    SERVICE(SetWaitCursor, void(bool on));

    // The master's audio effects: a list AUFX, or an old plain chunk MAFX;
    // false: not read (the load goes on). Empty: skipped.
    // Empty: No effects framework, the chunk is skipped without an error.
    SERVICE(ReadMasterAudioEffects, bool(HMMIO file, const MMCKINFO& chunk, ProjektInfo* movie), true);

    // Audio effects: the master audio-effect chunk of a movie (0 or a code; a failure is only traced).
    // Empty: No effects framework, nothing written and no error.
    SERVICE(WriteMasterAudioEffects, int(HMMIO file, ProjektInfo* movie), 0);

    // An exception that reached the message loop; true when handled (the
    // loop goes on). Without a guard it is logged and the loop goes on.
    // Empty: Without a guard the exception is logged and the message loop goes on.
    SERVICE(HandleException, bool(const char* what), true);

    // Looks for a project saved after a crash; bit value 2: it is the
    // current project now.
    // Empty: No rescue found: the start-up goes on with a new project.
    SERVICE(RescueCrashProject, int(), 0);

    // The idle step that keeps the crash guard's rescue copy current.
    // Empty: The rescue copy is not refreshed.
    SERVICE(RefreshCrashGuard, void());

    // The performance counter (tests set a clock of their own).
    // Empty: No timer: the monitor shows no times.
    SERVICE(QueryFrequency, BOOL(LARGE_INTEGER* frequency), FALSE);

    // Empty: No timer: the monitor shows no times.
    SERVICE(QueryCounter, BOOL(LARGE_INTEGER* counter), FALSE);

    // Empty: No content-folder shortcuts are made.
    SERVICE(RefreshFolderShortcuts, void());

    // The program's menu resource
    // Empty: No menu resource: the shortcuts have no menu texts.
    SERVICE(LoadMenuResource, HMENU(UINT menuId), nullptr);

    // A menu text up to its first tab, then a tab and the command's current
    // shortcuts joined by ", " (no tab when it has none).
    // Empty: No shortcut table: the text stays as it is.
    SERVICE(ApplyShortcutText, std::string(const char* text, UINT command),
            [](const char* text, UINT) { return std::string(text ? text : ""); });

    // The installation's short program title.
    // Empty: No installation texts: the program's own name.
    SERVICE(GetProgramTitle, std::string(), [] { return std::string("tev4"); });

    // Empty: No application object: the program's own name is reported.
    SERVICE(GetApplicationName, const char*(), "tev4");

    // The program's user-interface callback (texts by id); E_NOTIMPL.
    // Empty: No user-interface callback: no text.
    SERVICE(GetHostText, HRESULT(UINT id, char* buffer, DWORD* size), E_NOTIMPL);
};

inline ShellServices& GetShellServices() { return ServiceTable<ShellServices>(); }

// The wait cursor, shown until the block it lives in is left by any road.
class ScopedWaitCursor {
public:
    ScopedWaitCursor() { GetShellServices().SetWaitCursor(true); }
    ~ScopedWaitCursor() { GetShellServices().SetWaitCursor(false); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};
