/*
 * Enters the program in the registry as an AutoPlay handler and passes arriving media and devices
 * on to the main frame. Two tables drive it: the handler records name the events the program
 * takes, and each record's key leads to an event record with its kind and content mask.
 * StartAutoPlay writes the registry and marks the instance registered, ResumeAutoPlay creates the
 * receiving objects, and ExitAutoPlay drops them before it cleans up the registry.
 * AutoPlayEventSource reaches those objects through the state in Running(), so events have an
 * effect only after both start and resume.
 */
#include "shell/AutoPlayServer.h"

#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "core/WindowsVersion.h"
#include "platform/com/RefCounted.h"
#include "platform/registry/Registry.h"
#include "shell/ProgramIni.h"
#include "core/MainFrameServices.h"

#include <cstring>
#include <memory>

namespace {

constexpr const char* kHandlerClassId = "{C2AC89E2-DC8C-4EF9-ADFF-6B455B26787A}";
constexpr const char* kApplicationId = "{44ABA99F-10EB-4D6C-B7ED-F3B7E6286F14}";
// Without braces, unlike the two ids above, because it serves as a value name under
// CancelAutoplay\CLSID and not as a key name.
constexpr const char* kCancelClassIdBare = "3C499278-908F-4579-A325-49AEBEBFE5FD";
constexpr const char* kProgId = "Orvex.Cinavo";
constexpr const char* kHandlersRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";
constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
constexpr const char* kMachineRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kAutoplaySection = "Autoplay";
constexpr HRESULT kClassAlreadyRegistered = static_cast<HRESULT>(0x800401F8u); // the class object is registered already

// Handler records refer to these rows by key, so a key must stay in step with GetAutoPlayHandlers.
// Keys 2 and 3 have no handler record: a medium reported as music only (0x100) matches no handler,
// and AllowAutoPlay returns S_OK. The camera's mask is 0 because devices are not told apart by
// content.
const AutoPlayEventRecord kEvents[] = {
    {0, "HandleCDBurningOnArrival", kVolumeHandler, ARCONTENT_BLANKCD | ARCONTENT_BLANKDVD},
    {1, "ShowPicturesOnArrival", kVolumeHandler, ARCONTENT_PICTURES},
    {2, "PlayMusicFilesOnArrival", kVolumeHandler, ARCONTENT_MUSIC},
    {3, "PlayVideoFilesOnArrival", kVolumeHandler, ARCONTENT_VIDEO},
    {4, "PlayCDAudioOnArrival", kVolumeHandler, ARCONTENT_AUDIOCD},
    {5, "PlayDVDMovieOnArrival", kVolumeHandler, ARCONTENT_DVDMOVIE},
    {6, "VideoCameraArrival", kDeviceHandler, 0},
    {7, "GenericVolumeArrival", kVolumeHandler, ARCONTENT_UNKNOWNCONTENT},
    {8, "MixedContentOnArrival", kVolumeHandler, ARCONTENT_UNKNOWNCONTENT},
};

// Root names the registry answers to; the others exist only by name.
HKEY RootKey(const char* name, bool* known)
{
    static const struct {
        const char* name;
        HKEY key;
    } roots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA", nullptr},
        {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_DYN_DATA", nullptr},
    };
    *known = false;
    for (const auto& root : roots)
        if (name && std::strcmp(root.name, name) == 0) {
            *known = true;
            // A listed name can still give null, as HKEY_DYN_DATA does. Callers test the returned
            // key, so such a root is treated like an unknown one.
            return root.key;
        }
    return nullptr;
}

std::string ClassKey() { return std::string("CLSID\\") + kHandlerClassId; }
std::string HandlerKey(const AutoPlayHandlerRecord& h)
{
    return std::string(kHandlersRoot) + "Handlers\\" + h.handlerName;
}
std::string EventKey(const AutoPlayEventRecord& e)
{
    return std::string(kHandlersRoot) + "EventHandlers\\" + e.eventName;
}
std::string CancelKey() { return std::string(kHandlersRoot) + "CancelAutoplay\\CLSID"; }
std::string ProgramFileNameKey()
{
    // Only the file name goes into the key: "/opt/bin/cinavo" gives "AppID\cinavo". Without a
    // slash find_last_of returns npos, npos + 1 wraps to 0, and the whole string is used.
    const std::string program = GetProgramFilePath();
    return "AppID\\" + program.substr(program.find_last_of('/') + 1);
}

bool IsVolumeEvent(const AutoPlayHandlerRecord& h)
{
    const AutoPlayEventRecord* e = FindAutoPlayEvent(h.eventKey);
    return e && e->kind == kVolumeHandler;
}

int HandleOnMainFrame(const AutoPlayEventRecord* event, const char* path)
{
    return GetMainFrameServices().HandleAutoplayAndAPDlg(event, path);
}

// An object the desktop holds by reference count; it answers only for
// IUnknown here, as the desktop's calls reach it directly.
class CountedObject : public RefCounted<IUnknown> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // On success the caller owns the added reference and must release it. On an unknown
        // interface the out pointer is set to null before E_NOINTERFACE goes back, so no stale
        // pointer remains with the caller.
        if (!object)
            return E_POINTER;
        *object = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
};

// The handler object: device events, and volume actions dropped on a verb.
class CAutoPlay : public CountedObject {
public:
    // A device event goes to the camera's handler record, whatever it says.
    HRESULT HandleEvent(const char* deviceId, const char*, const char*)
    {
        for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers())
            if (h.eventKey == kCameraEventKey) {
                // The main frame's answer is not passed on; the caller gets S_OK whether or not
                // the camera was handled.
                HandleOnMainFrame(FindAutoPlayEvent(h.eventKey), deviceId);
                break;
            }
        return S_OK;
    }
    // The first file of the drop (up to 1024 characters) with no event.
    HRESULT Drop(const std::vector<std::string>* files)
    {
        // A null list and an empty list differ. Null still calls the main frame and returns
        // E_FAIL; an empty list, or an empty first name, returns S_OK without calling it.
        if (!files) { // nothing to read: the main frame still hears of the action
            HandleOnMainFrame(nullptr, nullptr);
            return E_FAIL;
        }
        const std::string first = files->empty() ? std::string() : files->front().substr(0, 1024);
        if (!first.empty())
            HandleOnMainFrame(nullptr, first.c_str());
        return S_OK;
    }
};

// Lets the running program take an event over before the desktop offers
// its choices.
class CQueryCancelAutoplay : public CountedObject {
public:
    HRESULT AllowAutoPlay(const char* path, DWORD contentType, const char*, DWORD)
    {
        // The first handler whose mask shares a bit with the content type decides alone. For
        // pictures plus audio CD (0x84) the record with key 1 matches on 0x80 and key 4 is not
        // reached, even when the main frame declines. The order of the handler table is therefore
        // a priority order.
        for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers()) {
            const AutoPlayEventRecord* e = FindAutoPlayEvent(h.eventKey);
            // A mask of 0 can't match, which keeps the camera's record out of volume events.
            if (!e || !(e->contentMask & contentType))
                continue;
            TracePrintf("%s(%ld) WINXP AUTOPLAY: Call HandleAutoplayAndAPDlg for action: %s\n", __FILE__,
                        long(__LINE__), e->eventName);
            // A nonzero answer means the main frame took the medium, and S_FALSE tells the desktop
            // to show no choices. Zero falls through to S_OK, and the desktop goes on as usual.
            if (HandleOnMainFrame(e, path))
                return S_FALSE;
            TracePrintf(
                "%s(%ld) WINXP AUTOPLAY: There is no handling implemented for action %s, autoplay dialog "
                "will be shown.\n",
                __FILE__, long(__LINE__), e->eventName);
            return S_OK;
        }
        return S_OK;
    }
};

// The running instance's registrations, as the desktop sees them.
struct RunningInstance {
    bool classRegistered = false;
    bool resumed = false;
    // Both objects are created on resume and held here until RevokeRunningExe releases them. Null
    // means not registered.
    CQueryCancelAutoplay* cancel = nullptr;
    CAutoPlay* hardware = nullptr;
};
RunningInstance& Running()
{
    static RunningInstance instance;
    return instance;
}

// Creates the cancel hook once, and only if some handler takes volume events. S_FALSE and the
// "already registered" code are both success codes, so ResumeRunningExe goes on to the device
// handler after either of them.
HRESULT RegisterCancelAutoplay()
{
    bool anyVolume = false;
    for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers())
        anyVolume = anyVolume || IsVolumeEvent(h);
    if (!anyVolume)
        return S_FALSE;
    if (Running().cancel)
        return MK_S_MONIKERALREADYREGISTERED;
    Running().cancel = new CQueryCancelAutoplay;
    return S_OK;
}

HRESULT RegisterHardwareEventHandler()
{
    if (!IsWindows2000OrLater())
        return E_FAIL;
    // One object serves all device events, so the first device record settles the result. With no
    // device record there is nothing to create, and that counts as success too.
    for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers()) {
        const AutoPlayEventRecord* e = FindAutoPlayEvent(h.eventKey);
        if (!e || e->kind != kDeviceHandler)
            continue;
        if (Running().hardware)
            return MK_S_MONIKERALREADYREGISTERED;
        Running().hardware = new CAutoPlay;
        return S_OK;
    }
    return S_OK;
}

// Whether the end's "UnregisterHandler" setting takes the temporary
// handlers out (1: those, 2: all).
bool TakesTemporaryHandlersOut(int32_t unregisterHandler) { return unregisterHandler == 1 || unregisterHandler == 2; }

// Stores the value that was in effect, so a setting that came from its default appears in the ini
// where it can be edited. Without an ini nothing is written.
void WriteSettingBack(CProgramIni* ini, const char* key, int32_t value)
{
    if (ini)
        ini->WriteIniInt(kAutoplaySection, key, value, nullptr);
}

} // namespace

// Returns a pointer into the static table, valid for the whole run, or null for an unknown key.
const AutoPlayEventRecord* FindAutoPlayEvent(int key)
{
    for (const AutoPlayEventRecord& e : kEvents)
        if (e.key == key)
            return &e;
    return nullptr;
}

const std::vector<AutoPlayHandlerRecord>& GetAutoPlayHandlers()
{
    // Keys 1, 4, 7 and 8 share one handler name, and so one handler key in the registry, but each
    // is entered under its own event. Records with the same name must keep the same verb and text
    // id, or the last one written wins. Only the camera (key 6) is permanent, and it has no verb.
    static const std::vector<AutoPlayHandlerRecord> handlers = {
        {0, "ZqCinavoBurningCDArrival", "Show", 3844, 1},      {1, "ZqCinavoShowPicturesOnArrival", "Show", 3845, 1},
        {4, "ZqCinavoShowPicturesOnArrival", "Show", 3845, 1}, {5, "ZqCinavoPlayDVDMovieOnArrival", "Import", 3845, 1},
        {6, "ZqCinavoVideoCameraArrival", nullptr, 3844, 0},   {7, "ZqCinavoShowPicturesOnArrival", "Show", 3845, 1},
        {8, "ZqCinavoShowPicturesOnArrival", "Show", 3845, 1},
    };
    return handlers;
}

bool WriteRegValue(const char* rootName, const char* subkey, const char* valueName, const char* text)
{
    bool known = false;
    HKEY root = RootKey(rootName, &known);
    if (!root)
        return true;
    HKEY key = nullptr;
    // Creates the key if it is missing and opens it otherwise, so callers need not build the path
    // first.
    if (RegCreateKeyEx(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const char* data = text ? text : "";
    // The size counts the terminating zero, as REG_SZ data requires: "Show" is stored as 5 bytes.
    const bool ok = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                  DWORD(std::strlen(data) + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool DeleteRegKey(const char* rootName, const char* subkey)
{
    bool known = false;
    HKEY root = RootKey(rootName, &known);
    // SHDeleteKey removes the key with all its subkeys and values. An unknown root gives false
    // here, whereas WriteRegValue reports success for it.
    return root && SHDeleteKey(root, subkey) == ERROR_SUCCESS;
}

bool DeleteRegValue(const char* rootName, const char* subkey, const char* valueName)
{
    bool known = false;
    HKEY root = RootKey(rootName, &known);
    HKEY key = nullptr;
    // The root is tested first, so a null root is never opened. A missing subkey also ends here
    // with false, before there is a handle to close.
    if (!root || RegOpenKeyEx(root, subkey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool ok = RegDeleteValue(key, valueName) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

HRESULT RegisterAutoPlayServer()
{
    if (!IsWindows2000OrLater())
        return E_FAIL;
    const std::string classKey = ClassKey();
    if (WriteRegValue(kClassesRoot, classKey.c_str(), nullptr, "Cinavo Autoplay Class") &&
        WriteRegValue(kClassesRoot, (classKey + "\\LocalServer32").c_str(), nullptr, GetProgramFilePath().c_str()))
        return S_OK;
    // If the second write fails, the class key from the first already exists. Removing it keeps a
    // class without a server path from staying behind.
    UnregisterAutoPlayServer();
    return SELFREG_E_CLASS;
}

HRESULT UnregisterAutoPlayServer()
{
    const std::string classKey = ClassKey();
    const bool deleted = DeleteRegKey(kClassesRoot, classKey.c_str());
    DeleteRegKey(kClassesRoot, (classKey + "\\LocalServer32").c_str());
    // Success depends on the class key alone. Its delete is recursive and takes LocalServer32
    // along, so the second call's result is not needed.
    return deleted ? S_OK : SELFREG_E_CLASS;
}

bool IsAutoPlayServerRegistered()
{
    const std::string classKey = ClassKey();
    // Tests only that both keys can be opened for reading; the stored program path is not compared
    // with the running one.
    for (const std::string& path : {classKey, classKey + "\\LocalServer32"}) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
    }
    return true;
}

bool HasPermanentAutoPlayHandler()
{
    for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers())
        if (h.temporary == 0)
            return true;
    return false;
}

void RegisterAutoPlayHandlers(bool permanentOnly)
{
    // With permanentOnly and no permanent handler even the shared entries below are left out,
    // since nothing would use them.
    if (!IsWindows2000OrLater() || (permanentOnly && !HasPermanentAutoPlayHandler()))
        return;
    const std::string program = GetProgramFilePath(), classKey = ClassKey();
    // These four entries belong to the program as a whole and not to one handler, so they are
    // written once, before the loop. The AppID key carries the "RunAs" setting, and both the class
    // and the program's file name point to it.
    WriteRegValue(kMachineRoot, CancelKey().c_str(), kCancelClassIdBare, "");
    WriteRegValue(kClassesRoot, classKey.c_str(), "AppID", kApplicationId);
    WriteRegValue(kClassesRoot, (std::string("AppID\\") + kApplicationId).c_str(), "RunAs", "Interactive User");
    WriteRegValue(kClassesRoot, ProgramFileNameKey().c_str(), "AppID", kApplicationId);
    const std::string icon = program + ",0", provider = GetProductName();
    const bool endTakesOut = TakesTemporaryHandlersOut(GetAppIniInt(kAutoplaySection, "UnregisterHandler", 1));
    for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers()) {
        const AutoPlayEventRecord* e = FindAutoPlayEvent(h.eventKey);
        if (!e || (permanentOnly && h.temporary))
            continue;
        {
            // A handler the end takes out again is not left in the hive's
            // file by a program killed before its end.
            const RegistryChangesForThisRun forThisRun(h.temporary && endTakesOut);
            const std::string handlerKey = HandlerKey(h);
            // A text id that is missing from the string table gives an empty action instead of a
            // null pointer.
            const char* action = FindStringTableText(h.actionTextId);
            WriteRegValue(kMachineRoot, handlerKey.c_str(), "Action", action ? action : "");
            WriteRegValue(kMachineRoot, handlerKey.c_str(), "DefaultIcon", icon.c_str());
            WriteRegValue(kMachineRoot, handlerKey.c_str(), "Provider", provider.c_str());
            // Links the event to the handler: the handler's name is the value name, and the data
            // stays empty. Several handlers can therefore stand under one event key.
            WriteRegValue(kMachineRoot, EventKey(*e).c_str(), h.handlerName, "");
            if (e->kind == kDeviceHandler) {
                WriteRegValue(kMachineRoot, handlerKey.c_str(), "ProgID", kProgId);
            } else {
                WriteRegValue(kMachineRoot, handlerKey.c_str(), "InvokeProgID", kProgId);
                WriteRegValue(kMachineRoot, handlerKey.c_str(), "InvokeVerb", h.verb);
            }
        }
        // Written after forThisRun has gone out of scope, because the permanent camera handler
        // needs the same class and ProgID entries. Every pass writes the same values, so repeating
        // them changes nothing.
        WriteRegValue(kClassesRoot, (classKey + "\\ProgID").c_str(), nullptr, kProgId);
        WriteRegValue(kClassesRoot, kProgId, nullptr, kProgId);
        WriteRegValue(kClassesRoot, (std::string(kProgId) + "\\CLSID").c_str(), nullptr, kHandlerClassId);
        // The camera's verb is null and must not be joined into the path below. Device events also
        // reach the class through ProgID, without a drop target.
        if (e->kind != kDeviceHandler) {
            const std::string dropTarget = std::string(kProgId) + "\\Shell\\" + h.verb + "\\DropTarget";
            WriteRegValue(kClassesRoot, dropTarget.c_str(), "CLSID", kHandlerClassId);
        }
    }
}

void UnregisterAutoPlayHandlers(bool all)
{
    if (!IsWindows2000OrLater())
        return;
    // The shared entries may go only when no handler remains that needs them. Since the camera
    // handler is permanent, they stay unless all is true.
    if (all || !HasPermanentAutoPlayHandler()) {
        // Deletes just the program's own value, because other programs can have theirs under the
        // same key.
        DeleteRegValue(kMachineRoot, CancelKey().c_str(), kCancelClassIdBare);
        DeleteRegKey(kClassesRoot, kProgId);
        DeleteRegValue(kClassesRoot, ClassKey().c_str(), "AppID");
        DeleteRegKey(kClassesRoot, (std::string("AppID\\") + kApplicationId).c_str());
        DeleteRegKey(kClassesRoot, ProgramFileNameKey().c_str());
    }
    for (const AutoPlayHandlerRecord& h : GetAutoPlayHandlers()) {
        const AutoPlayEventRecord* e = FindAutoPlayEvent(h.eventKey);
        if (!e || (!all && !h.temporary))
            continue;
        // With all false this takes out keys 0, 1, 4, 5, 7 and 8 and leaves the camera. Later
        // records with a shared name find their handler key gone already; that result is ignored,
        // and their event value is still removed.
        DeleteRegKey(kMachineRoot, HandlerKey(h).c_str());
        DeleteRegValue(kMachineRoot, EventKey(*e).c_str(), h.handlerName);
    }
}

HRESULT RegisterRunningExe()
{
    if (Running().classRegistered)
        return kClassAlreadyRegistered;
    Running().classRegistered = true;
    return S_OK;
}

HRESULT ResumeRunningExe()
{
    // Copies the registered flag, so a resume without an earlier RegisterRunningExe leaves the
    // event source deaf.
    Running().resumed = Running().classRegistered;
    HRESULT result = RegisterCancelAutoplay();
    if (SUCCEEDED(result))
        result = RegisterHardwareEventHandler();
    return result;
}

void RevokeRunningExe()
{
    // The flags are cleared before the objects are released, so IsListening is already false when
    // the pointers go.
    RunningInstance& running = Running();
    running.classRegistered = running.resumed = false;
    SafeRelease(running.hardware);
    SafeRelease(running.cancel);
}

void StartAutoPlay()
{
    if (!IsWindows2000OrLater())
        return;
    CProgramIni* ini = GetAppIni();
    const int32_t registerServer = GetAppIniInt(kAutoplaySection, "RegisterServer", 1);
    const int32_t registerHandler = GetAppIniInt(kAutoplaySection, "RegisterHandler", 1);
    if (registerServer)
        RegisterAutoPlayServer();
    if (registerHandler)
        RegisterAutoPlayHandlers(false);
    // A bad registration is only traced; start-up carries on, and the running instance is still
    // marked registered.
    if (!IsAutoPlayServerRegistered())
        TracePrintf(
            "WinXP autoplay: The autoplay server is not correctly registered in registry - autoplay may not "
            "work correctly!\n");
    if (const HRESULT result = RegisterRunningExe(); FAILED(result))
        TracePrintf("WinXP autoplay: RegisterRunningExe() failed - autoplay may not work correctly! Errorcode: %lx\n",
                    static_cast<unsigned long>(static_cast<uint32_t>(result)));
    WriteSettingBack(ini, "RegisterServer", registerServer);
    WriteSettingBack(ini, "RegisterHandler", registerHandler);
}

void ResumeAutoPlay()
{
    if (!IsWindows2000OrLater())
        return;
    const HRESULT result = ResumeRunningExe();
    // The "already registered" code passes FAILED as a success, so a second resume has to be
    // caught by name.
    if (FAILED(result) || result == MK_S_MONIKERALREADYREGISTERED)
        TracePrintf("WinXP autoplay: ResumeRunningExe() failed - autoplay may not work correctly! Errorcode: %lx\n",
                    static_cast<unsigned long>(static_cast<uint32_t>(result)));
}

void ExitAutoPlay()
{
    if (!IsWindows2000OrLater())
        return;
    // Comes first, so that no event is served while the registry entries are being removed.
    RevokeRunningExe();
    CProgramIni* ini = GetAppIni();
    const int32_t unregisterServer = GetAppIniInt(kAutoplaySection, "UnregisterServer", 0);
    const int32_t unregisterHandler = GetAppIniInt(kAutoplaySection, "UnregisterHandler", 1);
    if (unregisterServer)
        UnregisterAutoPlayServer();
    // By default (1) the temporary handlers go and the camera stays; 2 removes everything, and
    // other values leave the handlers in place.
    if (TakesTemporaryHandlersOut(unregisterHandler))
        UnregisterAutoPlayHandlers(unregisterHandler == 2);
    WriteSettingBack(ini, "UnregisterServer", unregisterServer);
    WriteSettingBack(ini, "UnregisterHandler", unregisterHandler);
    if (!IsAutoPlayServerRegistered())
        TracePrintf(
            "WinXP autoplay: The autoplay server is not correctly registered in registry - autoplay may not "
            "work!\n");
}

void RegisterAutoPlayFromCommandLine()
{
    RegisterAutoPlayServer();
    RegisterAutoPlayHandlers(true);
}

void UnregisterAutoPlayFromCommandLine()
{
    // The handlers go first. They leave the class key's ProgID subkey behind, and the server's
    // recursive delete then takes the class key with whatever is still in it.
    UnregisterAutoPlayHandlers(true);
    UnregisterAutoPlayServer();
}

HRESULT AutoPlayEventSource::VolumeArrived(const char* path, DWORD contentType, const char* label, DWORD serialNumber)
{
    // While nothing is listening the answer is S_OK, which lets the desktop show its own choices.
    CQueryCancelAutoplay* cancel = IsListening() ? Running().cancel : nullptr;
    return cancel ? cancel->AllowAutoPlay(path, contentType, label, serialNumber) : S_OK;
}

HRESULT AutoPlayEventSource::DeviceArrived(const char* deviceId, const char* alternateDeviceId, const char* eventType)
{
    CAutoPlay* handler = IsListening() ? Running().hardware : nullptr;
    return handler ? handler->HandleEvent(deviceId, alternateDeviceId, eventType) : S_OK;
}

HRESULT AutoPlayEventSource::VolumeActionChosen(const char* verb, const std::vector<std::string>* files)
{
    // The verb is only tested for null; Show and Import lead to the same Drop.
    if (!IsListening() || !verb)
        return S_OK;
    // The verb's drop target is a fresh handler object, as the desktop makes one.
    auto* handler = new CAutoPlay;
    const HRESULT result = handler->Drop(files);
    // The object lives for this one call and is separate from Running().hardware, so its reference
    // is given back here.
    handler->Release();
    return result;
}

bool AutoPlayEventSource::IsListening() { return Running().classRegistered && Running().resumed; }
