/*
 * Loads the external 3D render manager with dlopen, logs on to it as a listener and turns its
 * reports into window messages, listener notifications and user questions. LoadModule fills a
 * table of function pointers that the other calls test for null, so a missing module or export
 * yields a fallback answer instead of a crash. Errors travel from OnError through a posted message
 * to MessageWindowProc and on to HandleThreeDError, which moves video processing to the processor.
 * The free functions work on one global communicator and do nothing, or return a neutral value,
 * until it is set. Open has to run before errors or mode switches can be delivered, because it
 * creates the window that receives them.
 */
#include "video/ThreeDManager.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "pictures/ProcessingFlags.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "video/VfxPluginHost.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "video/SettingsDialogServices.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace {

constexpr char kModule[] = "ZQ3dVfx_Manager.so";
constexpr char kWindowClass[] = "Vfx3dErrorMsgWindow";
constexpr int32_t kThreeDVideoMode = 6;

using LogOnFn = int32_t (*)(Vfx3dManagerListener*);
using CloseFn = int32_t (*)(Vfx3dManagerListener*, int32_t);
using CheckFn = int32_t (*)(int32_t width, int32_t height, void* mainWindow, Vfx3dManagerListener*, int32_t);
using RecordFn = int32_t (*)(void* record);
using CriticalSectionFn = CRITICAL_SECTION* (*)();

ZQ3dManagerCommunicator* g_communicator = nullptr;
std::mutex g_pathLock;
std::string g_modulePath;

// The ids 7588 and 7589, from types 6 and 18, matter beyond their text: HandleThreeDError compares
// against them when it recreates the video mode. A change here has to be made there as well.
int32_t StringIdForError(int32_t type)
{
    switch (type) {
    case 6: return 7588;
    case 13: return 7586;
    case 18: return 7589;
    case 19: return 7394;
    default: return 7587;
    }
}

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // OnError packs these messages: wParam is the string id and lParam is 1 when the user is to
    // see it.
    case MSG_3D_HARDWARE_ERROR:
    case MSG_3D_READER_ERROR:
        HandleThreeDError(lParam == 1, static_cast<int32_t>(wParam), message == MSG_3D_READER_ERROR);
        return 0;
    case MSG_3D_SWITCH_TO_3D:
        // The default mode is changed only after the active mode really switched. If the switch
        // fails, the mode is created instead, but not during an export.
        if (GetMonitorServices().SwitchActiveVideoMode(kThreeDVideoMode))
            GetMonitorServices().SetDefaultVideoModeId(kThreeDVideoMode);
        else if (!GetExportServices().IsExportRunning())
            GetMonitorServices().CreateVideoMode(kThreeDVideoMode);
        // The senders read 0 as "handled", so it does not tell which of the branches above ran.
        return 0;
    case MSG_3D_SWITCH_BACK:
        // Bit 0 of wParam selects the return to mode 0; SwitchBackFromThreeDVideoMode sends 1 and
        // so takes this branch.
        if (wParam & 1)
            GetMonitorServices().SwitchActiveVideoMode(0);
        else if (!GetExportServices().IsExportRunning())
            GetMonitorServices().CreateVideoMode(kThreeDVideoMode);
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

// One lock of our own when the module has none to share.
CRITICAL_SECTION* OwnCriticalSection()
{
    // The static initialiser runs once even when several threads arrive together. Nothing deletes
    // the section, so a pointer handed out stays valid until the process ends.
    static CRITICAL_SECTION* section = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return section;
}

} // namespace

// Entry points looked up in the module. A null member means that the module is not loaded or lacks
// that export, so test a member before calling it.
struct ZQ3dManagerCommunicator::Exports {
    CheckFn checkForInitialisationSuccess = nullptr;
    CloseFn close = nullptr;
    LogOnFn logOnUsingExistingInterface = nullptr;
    LogOnFn closeForcingDeInit = nullptr;
    RecordFn getVideoHardwareInformation = nullptr;
    RecordFn getUsedResources = nullptr;
    CriticalSectionFn getCriticalSection = nullptr;
};

void SetThreeDManagerModulePath(const char* path)
{
    // A null or empty path brings back the lookup in the program folder.
    std::lock_guard lock(g_pathLock);
    g_modulePath = path ? path : "";
}

std::string GetThreeDManagerModulePath()
{
    {
        // The lock covers only the copy of the stored path and is released before the folder
        // lookup below.
        std::lock_guard lock(g_pathLock);
        if (!g_modulePath.empty())
            return g_modulePath;
    }
    char path[MAX_PATH] = {};
    return GetProgramFolderPath(path, "RegModule", kModule, false) ? std::string(path) : std::string();
}

ZQ3dManagerCommunicator::ZQ3dManagerCommunicator() : m_exports(new Exports) {}

ZQ3dManagerCommunicator::~ZQ3dManagerCommunicator()
{
    // Close goes first because UnloadModule still calls through m_exports.
    Close();
    delete m_exports;
}

bool ZQ3dManagerCommunicator::CreateMessageWindow()
{
    WNDCLASS wc{};
    // The class may still be registered, and registering a name twice fails, so it is looked up
    // first.
    if (!GetClassInfo(nullptr, kWindowClass, &wc)) {
        wc = WNDCLASS{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = MessageWindowProc;
        wc.lpszClassName = kWindowClass;
        RegisterClass(&wc);
    }
    m_window = CreateWindowEx(WS_EX_TOOLWINDOW, kWindowClass, kWindowClass, WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
    // If no message-only window can be made, an invisible top-level popup of size zero receives
    // the messages instead.
    if (!m_window)
        m_window = CreateWindowEx(WS_EX_TOOLWINDOW, kWindowClass, kWindowClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    return m_window != nullptr;
}

void ZQ3dManagerCommunicator::LoadModule()
{
    const std::string path = GetThreeDManagerModulePath();
    // Loaded by absolute path only; never through the loader's search.
    m_module = !path.empty() && path[0] == '/' ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!m_module) {
        TracePrintf("Error - Library <%s> not found\n", path.c_str());
        return;
    }
    m_exports->checkForInitialisationSuccess = reinterpret_cast<CheckFn>(
        dlsym(m_module, "checkForInitialisationSuccess"));
    m_exports->close = reinterpret_cast<CloseFn>(dlsym(m_module, "close"));
    m_exports->logOnUsingExistingInterface = reinterpret_cast<LogOnFn>(dlsym(m_module, "logOnUsingExistingInterface"));
    m_exports->closeForcingDeInit = reinterpret_cast<LogOnFn>(dlsym(m_module, "closeForcingDeInit"));
    m_exports->getVideoHardwareInformation = reinterpret_cast<RecordFn>(dlsym(m_module, "getVideoHardwareInformation"));
    m_exports->getUsedResources = reinterpret_cast<RecordFn>(dlsym(m_module, "getUsedResources"));
    m_exports->getCriticalSection = reinterpret_cast<CriticalSectionFn>(dlsym(m_module, "getCriticalSection"));
    GetExportServices().SetLibraryHost(m_module);
    // Logging on needs the matching ways out too, so a module that lacks one of these four exports
    // stays loaded but is not logged on to. From this call on the module holds this object as its
    // listener.
    if (m_exports->logOnUsingExistingInterface && m_exports->closeForcingDeInit &&
        m_exports->checkForInitialisationSuccess && m_exports->close)
        m_exports->logOnUsingExistingInterface(this);
}

void ZQ3dManagerCommunicator::UnloadModule()
{
    // The order matters: log off while the module's code is still mapped, then clear the pointers
    // that would dangle, then unmap. Without a module the table is already null and nothing
    // happens.
    if (m_exports->close)
        m_exports->close(this, 0);
    *m_exports = Exports{};
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
}

// Success depends on the window, not on the module: with the module missing this still returns
// true, and IsLoaded tells the difference.
bool ZQ3dManagerCommunicator::Open()
{
    LoadModule();
    if (!m_window && !CreateMessageWindow())
        return false;
    m_errorReported = false;
    return true;
}

void ZQ3dManagerCommunicator::Close()
{
    // The module goes before the window, so that an error it reports while logging off still has a
    // window to be posted to. The listener list is left as it is.
    UnloadModule();
    if (m_window) {
        DestroyWindow(m_window);
        UnregisterClass(kWindowClass, nullptr);
    }
    m_window = nullptr;
    m_errorReported = false;
}

int32_t ZQ3dManagerCommunicator::CheckInitialisation(PlayListEntry*, int32_t width, int32_t height)
{
    // A log-on for this call only: the message window and the error flag stay.
    const bool openedHere = !m_module;
    if (openedHere)
        LoadModule();
    int32_t result = THREED_MODULE_MISSING;
    if (m_module && m_exports->checkForInitialisationSuccess && m_exports->close) {
        // The current log-on is closed before the module is asked to initialise for this size with
        // the same listener. CheckThreeDExport takes 0 as success; THREED_MODULE_MISSING (-8)
        // remains when the module or one of the two exports is absent.
        m_exports->close(this, 0);
        result = m_exports->checkForInitialisationSuccess(width, height, GetMainFrameServices().GetMainFrameHwnd(),
                                                          this, 1);
    }
    if (openedHere)
        UnloadModule();
    return result;
}

// Forces the module to de-initialise and logs on again, as HandleThreeDError needs after a
// hardware error. A module loaded just for this call is unloaded again.
void ZQ3dManagerCommunicator::ForceReLogon()
{
    const bool openedHere = !m_module;
    if (openedHere)
        LoadModule();
    if (m_exports->logOnUsingExistingInterface && m_exports->closeForcingDeInit) {
        m_exports->closeForcingDeInit(this);
        m_exports->logOnUsingExistingInterface(this);
    }
    if (openedHere)
        UnloadModule();
}

// Never returns null. The answer can change when the module is loaded or unloaded, so enter and
// leave through the same pointer instead of asking twice.
CRITICAL_SECTION* ZQ3dManagerCommunicator::GetCriticalSection()
{
    if (m_exports->getCriticalSection)
        if (CRITICAL_SECTION* cs = m_exports->getCriticalSection())
            return cs;
    return OwnCriticalSection();
}

// True means only that the query was called; the module's own result is dropped. Callers therefore
// zero the record beforehand.
bool ZQ3dManagerCommunicator::CallHardwareInformation(void* record)
{
    if (!m_exports->getVideoHardwareInformation)
        return false;
    m_exports->getVideoHardwareInformation(record);
    return true;
}

bool ZQ3dManagerCommunicator::CallUsedResources(void* record)
{
    if (!m_exports->getUsedResources)
        return false;
    m_exports->getUsedResources(record);
    return true;
}

// The pointers are not owned, so a state has to be removed before it is destroyed. Duplicates are
// kept: a state added twice is notified twice and needs two removals.
void ZQ3dManagerCommunicator::AddListener(CObjectVfxPlugin* state)
{
    if (state)
        m_listeners.push_back(state);
}

bool ZQ3dManagerCommunicator::RemoveListener(CObjectVfxPlugin* state)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), state);
    if (it == m_listeners.end())
        return false;
    m_listeners.erase(it);
    return true;
}

void ZQ3dManagerCommunicator::NotifyListeners(uint32_t code)
{
    // A state must not add or remove listeners from within Notify, since changing the vector would
    // invalidate this loop.
    for (CObjectVfxPlugin* state : m_listeners)
        state->Notify(code);
}

bool ZQ3dManagerCommunicator::Notify1()
{
    NotifyListeners(1);
    return true;
}

void ZQ3dManagerCommunicator::Notify2() { NotifyListeners(2); }

int32_t ZQ3dManagerCommunicator::GetClientName(char* buffer, int32_t size)
{
    constexpr char kName[] = "pako";
    // The size includes the terminating zero: five bytes are needed and 5 is returned, while a
    // buffer of four gets nothing and 0.
    if (!buffer || size < static_cast<int32_t>(sizeof kName))
        return 0;
    std::memcpy(buffer, kName, sizeof kName);
    return sizeof kName;
}

// Called by the module, so the error is posted rather than handled here: the handling logs off and
// on again, which should not happen inside the module's own call. Only the first error is passed
// on until the flag is reset.
void ZQ3dManagerCommunicator::OnError(int32_t errorType)
{
    if (GetMonitorServices().IsForeignVideoModeOwner() || m_errorReported)
        return;
    const int32_t id = StringIdForError(errorType);
    // The user's setting can silence types 6 and 18 only. The message is posted even then, because
    // the fallback is still needed: a silenced type 18 arrives as id 7589 with lParam 0.
    const bool show = (errorType == 6 || errorType == 18) ? GetSettingsDialogServices().ShowHardwareMessages() : true;
    PostMessage(m_window, errorType == 19 ? MSG_3D_READER_ERROR : MSG_3D_HARDWARE_ERROR, static_cast<WPARAM>(id),
                show ? 1 : 0);
    m_errorReported = true;
}

void SetThreeDManager(ZQ3dManagerCommunicator* communicator) { g_communicator = communicator; }
ZQ3dManagerCommunicator* GetThreeDManager() { return g_communicator; }

int32_t CheckThreeDInitialisation(PlayListEntry* object, int32_t width, int32_t height)
{
    // Without a communicator the answer is 0, the same as success, so CheckThreeDExport then skips
    // its first question.
    return g_communicator ? g_communicator->CheckInitialisation(object, width, height) : 0;
}

namespace {
HRESULT AskToContinue(int32_t stringId, const char* dontShowKey)
{
    const int32_t buttons[2] = {1089, 1583};
    const int answer = GetRequesterServices().AskMessage(stringId, buttons, 2, dontShowKey);
    // The answer is the index of the pressed button: the first continues, the second aborts, and
    // anything else counts as failure.
    return answer == 0 ? S_OK : answer == 1 ? E_ABORT : E_FAIL;
}
} // namespace

HRESULT CheckThreeDExport(ProjektInfo* project, const RECT& frame, int32_t formatKind)
{
    // A failed initialisation matters only if the project uses 3D transitions. Agreeing to go on
    // does not end the checks: with format kind 2 the second question follows.
    if (CheckThreeDInitialisation(nullptr, frame.right - frame.left, frame.bottom - frame.top) != 0 &&
        ProjectHas3DTransitions(project))
        if (HRESULT r = AskToContinue(5271, nullptr); r != S_OK)
            return r;
    if (formatKind == 2 && ProjectHas3DTransitions(project))
        return AskToContinue(5273, "TEXT_DONT_SHOW_MSGBOX_QUICKTIME_AND_3DVFX_PROBLEM");
    return S_OK;
}

void HandleThreeDError(bool show, int32_t stringId, bool readerFailure)
{
    // Processing moves to the processor before anything is torn down. A reader failure then only
    // sets a flag, while a hardware error also rebuilds the video mode and renews the log-on.
    GetPictureServices().SwitchVideoProcessingToCpu();
    if (readerFailure) {
        GetPictureServices().SetVideoProcessingFlags(VIDEO_PROCESSING_READER_FAILED);
    } else {
        GetMonitorServices().RecreateDefaultVideoMode(show && (stringId == 7588 || stringId == 7589));
        if (g_communicator)
            g_communicator->ForceReLogon();
    }
    // The user is told last, once the fallback is in place.
    if (show)
        GetRequesterServices().ShowMessageId(stringId);
}

bool OpenThreeDManager() { return g_communicator && g_communicator->Open(); }

void CloseThreeDManager()
{
    if (g_communicator)
        g_communicator->Close();
}

void ResetThreeDErrorFlag()
{
    if (g_communicator)
        g_communicator->ResetErrorFlag();
}

// Stops at the first 3D object found. A null project, or one of another kind than VIP, counts as
// having none.
bool ProjectHas3DTransitions(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (GetVideoServices().Is3DTransitionObject(o))
                return true;
    return false;
}

// True means that nothing stands in the way. The search ends at the first project with 3D
// transitions, so the user sees at most one message per call.
bool CheckThreaded3DTransitions()
{
    if (GetAudioEngineServices().GetThreeDFlag() || !SampleBase)
        return true;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (ProjectHas3DTransitions(p)) {
            const int32_t ok = 2719;
            GetRequesterServices().AskMessage(6555, &ok, 1, "IDS_3DVFX_OGL_THREADED_ERROR_3");
            return false;
        }
    return true;
}

bool SwitchToThreeDVideoMode()
{
    // SendMessage returns only after the window procedure has finished, so the switch has been
    // attempted by then. Without an open window the result is false.
    return g_communicator && g_communicator->MessageWindow() &&
           SendMessage(g_communicator->MessageWindow(), MSG_3D_SWITCH_TO_3D, 0, 0) == 0;
}

bool SwitchBackFromThreeDVideoMode()
{
    return g_communicator && g_communicator->MessageWindow() &&
           SendMessage(g_communicator->MessageWindow(), MSG_3D_SWITCH_BACK, 1, 0) == 0;
}

bool CallPluginCallback(void* record) { return g_communicator && g_communicator->CallHardwareInformation(record); }

bool CallPluginCallback2(void* record) { return g_communicator && g_communicator->CallUsedResources(record); }

// Either output may be null, and both stay untouched when the query is not available.
bool DescribeRenderer(std::string* description, uint64_t* totalBytes)
{
    VideoHardwareInformation info{};
    if (!CallPluginCallback(&info))
        return false;
    info.description[sizeof info.description - 1] = 0; // the module's text may fill the field
    if (description)
        *description = info.description;
    if (totalBytes)
        *totalBytes = info.totalMemory;
    return true;
}

bool GetUsedVideoMemory(uint64_t* bytes)
{
    VideoUsedResources used{};
    if (!CallPluginCallback2(&used))
        return false;
    if (bytes)
        *bytes = used.usedMemory;
    return true;
}
