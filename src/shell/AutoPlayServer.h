// The program as a handler of the desktop's AutoPlay: its registration in
// the registry (a server class, the handlers of the events it takes, a
// cancel hook), the objects that receive a device or volume event while the
// program runs, and the settings of section "Autoplay" of the program ini.
// Every event ends in the main frame's AutoPlay handling, which decides what
// the program does with the medium.
//
// Linux: no system service calls in; the desktop's device events reach the
// program through AutoPlayEventSource (a device monitor, or a test), which
// hands them to the registered objects exactly as the AutoPlay service
// would, and only between resume and revoke.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

// Content types of a medium.
constexpr DWORD ARCONTENT_AUDIOCD = 0x4;
constexpr DWORD ARCONTENT_DVDMOVIE = 0x8;
constexpr DWORD ARCONTENT_BLANKCD = 0x10;
constexpr DWORD ARCONTENT_BLANKDVD = 0x20;
constexpr DWORD ARCONTENT_UNKNOWNCONTENT = 0x40;
constexpr DWORD ARCONTENT_PICTURES = 0x80;
constexpr DWORD ARCONTENT_MUSIC = 0x100;
constexpr DWORD ARCONTENT_VIDEO = 0x200;

constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = 0x401E7;

enum AutoPlayHandlerKind { kVolumeHandler = 0, kDeviceHandler = 1 };

struct AutoPlayEventRecord {
    int key;
    const char* eventName;
    int kind; // AutoPlayHandlerKind
    DWORD contentMask;
};

struct AutoPlayHandlerRecord {
    int eventKey;
    const char* handlerName;
    const char* verb; // null for a device handler
    UINT actionTextId;
    int temporary; // 1: registered only while the program runs
};

constexpr int kCameraEventKey = 6;

const AutoPlayEventRecord* FindAutoPlayEvent(int key);
const std::vector<AutoPlayHandlerRecord>& GetAutoPlayHandlers();

// Registry helpers; a root is named ("HKEY_LOCAL_MACHINE"...). An unknown
// root counts as success and writes nothing. valueName null: the key's
// default value.
bool WriteRegValue(const char* rootName, const char* subkey, const char* valueName, const char* text);
bool DeleteRegKey(const char* rootName, const char* subkey);
bool DeleteRegValue(const char* rootName, const char* subkey, const char* valueName);

HRESULT RegisterAutoPlayServer();
HRESULT UnregisterAutoPlayServer();
bool IsAutoPlayServerRegistered();
void RegisterAutoPlayHandlers(bool permanentOnly);
void UnregisterAutoPlayHandlers(bool all);
bool HasPermanentAutoPlayHandler();

// The running instance: registered suspended early in the start-up,
// resumed at its end (only then do events arrive), revoked at exit.
HRESULT RegisterRunningExe();
HRESULT ResumeRunningExe();
void RevokeRunningExe();

// Start-up, exit and the command-line switches, with the "Autoplay"
// settings of the program ini.
void StartAutoPlay();
void ResumeAutoPlay();
void ExitAutoPlay();
void RegisterAutoPlayFromCommandLine();
void UnregisterAutoPlayFromCommandLine();

// The desktop's device events as they reach a running instance.
class AutoPlayEventSource {
public:
    // A medium arrived: the program may take it over before the desktop
    // offers its choices. S_FALSE when it did (the desktop then shows no
    // choice), S_OK otherwise, also while nothing is registered.
    static HRESULT VolumeArrived(const char* path, DWORD contentType, const char* label, DWORD serialNumber);
    // A device (a camera) arrived.
    static HRESULT DeviceArrived(const char* deviceId, const char* alternateDeviceId, const char* eventType);
    // The user chose one of the program's volume actions: the volume's path
    // is dropped on the verb's target. files null: the drop carried no file
    // list.
    static HRESULT VolumeActionChosen(const char* verb, const std::vector<std::string>* files);
    // Whether events reach the program now.
    static bool IsListening();
};
