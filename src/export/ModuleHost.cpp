/*
 * Loads module libraries, creates COM objects from them and serves as the host those libraries
 * call back. A create function resolves the module name to a path, loads the library through the
 * pool or directly, hands it the host object and asks its class factory for the instance. Through
 * the host object a library reads default settings and program paths, writes log lines, shows
 * messages and opens help. The pool is shared state behind a lock: it loads each path once, and
 * FreeDllPool unloads its libraries and closes it until ReopenDllPool is called.
 */
#include "export/ModuleHost.h"

#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/InfoException.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "export/ExportUtilities.h"
#include "export/FrameConversion.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <vector>

namespace {

const char* const kPoolPrefix = "DllPool:";

// The log channels are statics inside functions, so each is built at its first use and does not
// depend on the order in which globals are initialised.
CLoggerRegistryItem& PoolChannel()
{
    static CLoggerRegistryItem channel("Dll pool", 1);
    return channel;
}

CLoggerRegistryItem& ModulesChannel()
{
    static CLoggerRegistryItem channel("Export: Modules", 1);
    return channel;
}

CLoggerRegistryItem& PlarexChannel()
{
    static CLoggerRegistryItem channel("Plarex", 1);
    return channel;
}

CLoggerRegistryItem& VfxPluginChannel()
{
    static CLoggerRegistryItem channel("new VFX Plugins", 1);
    return channel;
}

// The pool owns the handle: it stays valid until FreeDllPool closes it, and callers of LoadPoolDll
// must not close it themselves.
struct PooledLibrary {
    std::string path;
    void* handle;
    uint32_t flags; // 1: the library was handed the host object
};

// The pool keeps load order, so that FreeDllPool unloads in it.
struct DllPool {
    std::mutex lock;
    std::unique_ptr<std::vector<PooledLibrary>> libraries;
    // Set by FreeDllPool and cleared by ReopenDllPool; while it is set, LoadPoolDll refuses every
    // path.
    bool closed = false;
};

DllPool& Pool()
{
    static DllPool pool;
    return pool;
}

// Empty means that no folder was set and GetModuleLibraryFolder falls back to the program's own
// one.
std::string g_moduleFolder;

void* OpenLibrary(const std::string& path)
{
    // Only absolute paths reach dlopen, so the loader never searches the
    // current folder or the library path for a module.
    if (path.empty() || path[0] != '/')
        return nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at some later call,
    // and RTLD_LOCAL keeps its symbols from being used to resolve those of other libraries.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Looks up the entry point by name and passes the host on. A null host takes it away again, as
// FreeDllPool does before unloading.
HRESULT CallSetHost(void* library, IZQHostComm* host)
{
    auto setHost = reinterpret_cast<ZQSetHostFn>(dlsym(library, "ZQSetHost"));
    if (!setHost)
        return E_FAIL;
    return setHost(host, 0);
}

// Goes through the library's class factory. `pooled` makes the answer stricter: a success code
// other than S_OK from the library becomes E_FAIL, while an unpooled caller gets the library's
// code as it is.
HRESULT CreateFromLibrary(void* library, const GUID* classId, const GUID* interfaceId, void** out, bool pooled)
{
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        return E_FAIL;
    IClassFactory* factory = nullptr;
    HRESULT result = getClassObject(*classId, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (result != S_OK)
        return FAILED(result) || !pooled ? result : E_FAIL;
    if (!factory)
        return pooled ? E_FAIL : S_OK;
    result = factory->CreateInstance(nullptr, *interfaceId, out);
    // The factory is needed for this one instance only; the instance carries its own reference.
    factory->Release();
    return result;
}

// The library path of a module name: below a program folder, the module
// folder, or the name itself when it is an absolute path. Names that would
// step out of their folder are refused (empty path).
std::string ModulePath(const char* moduleName, uint32_t flags, const char* folderName)
{
    if (flags & MODULE_FULL_PATH)
        return moduleName[0] == '/' ? std::string(moduleName) : std::string();
    // Only a bare name passes here. "zqexp.dll" ends up as "zqexp.so" in the module folder,
    // whereas "../zqexp.dll" gives an empty path, which the loading functions refuse.
    if (std::strchr(moduleName, '/') || std::strchr(moduleName, '\\') || std::strcmp(moduleName, "..") == 0)
        return {};
    const std::string file = ModuleLibraryFileName(moduleName);
    if (folderName) {
        char path[MAX_PATH] = {};
        (void)GetProgramFolderPath(path, folderName, file.c_str(), false);
        return path;
    }
    return GetModuleLibraryFolder() + file;
}

void LogToChannel(CLoggerRegistryItem& channel, DWORD flags, const char* text)
{
    // The text is passed as an argument, not as the format, so percent signs in a library's
    // message are printed as they are.
    LogPrintfEx(channel.GetLevel(), flags, "%s\n", text);
}

// The text parameters' two-call rule: a null value asks type and size.
HRESULT AnswerText(const std::string& text, uint32_t* type, void* value, uint32_t* size, bool checked)
{
    if (text.empty())
        return E_FAIL;
    // The size includes the terminating zero, so a text of 3 characters asks for 4 bytes.
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (!value) {
        *type = PARAM_TYPE_TEXT;
        *size = needed;
        return S_OK;
    }
    if (checked && (*type != PARAM_TYPE_TEXT || *size < needed))
        return E_INVALIDARG;
    std::memcpy(value, text.c_str(), needed);
    return S_OK;
}

// Does not copy anything. S_FALSE means a size query has been answered, S_OK that the caller may
// now write its value into the buffer; GetParameter turns the S_FALSE into S_OK for the library.
HRESULT AnswerFixed(uint32_t wantedType, uint32_t wantedSize, uint32_t* type, uint32_t* size, const void* value)
{
    if (!value) {
        *type = wantedType;
        *size = wantedSize;
        return S_FALSE;
    }
    return *size >= wantedSize ? S_OK : E_INVALIDARG;
}

std::string ContentFolderWithSeparator()
{
    CConfigurationManager* manager = GetConfigurationManager();
    std::string folder = manager ? manager->GetContentPath() : std::string();
    // The empty result has to leave before back() is called, which needs at least one character;
    // AnswerText then reports it as E_FAIL.
    if (folder.empty())
        return folder;
    const uint32_t prefix = HasFileSystemPrefix(folder.c_str());
    const char end = (prefix == 2 || prefix == 3 || prefix == 5) ? '\n' : '/';
    if (folder.back() != end)
        folder += end;
    return folder;
}

std::string ConfigIniPath(bool shared)
{
    CConfigurationManager* manager = GetConfigurationManager();
    // Without a configuration manager the path is empty, and the library gets E_FAIL from
    // AnswerText.
    if (!manager)
        return {};
    return shared ? manager->GetSharedIniPath() : manager->GetUserIniPath();
}

bool IsNtscCountry() { return GetTvCaptureServices().IsNTSCCountry(); }

// The record is both question and answer: the button result and the state of the check mark are
// written back into it, also when the requester failed with -1.
HRESULT ShowHostMessage(HostMessageRecord* record)
{
    const uint32_t flags = record->hm_Flags;
    const bool keyed = flags & HOST_MESSAGE_KEYED, checkText = flags & HOST_MESSAGE_CHECK_TEXT;
    // A message is remembered either by key or by a check text, never both, and the chosen one
    // must not be empty. Keyed gives remember mode 2, check text 1, neither 0.
    if (keyed && checkText)
        return E_INVALIDARG;
    if ((keyed && (!record->hm_Key || !*record->hm_Key)) ||
        (checkText && (!record->hm_CheckText || !*record->hm_CheckText)))
        return E_INVALIDARG;
    FlexRequest request{};
    request.style = flags;
    request.text = record->hm_Text;
    for (int i = 0; i < 4; ++i)
        request.buttons[i] = record->hm_Buttons[i];
    request.rememberMode = keyed ? 2 : checkText ? 1 : 0;
    request.checkText = record->hm_CheckText;
    request.key = record->hm_Key;
    request.checked = flags & HOST_MESSAGE_CHECKED;
    const int answer = GetRequesterServices().ShowFlexRequester(&request);
    record->hm_Result = answer;
    record->hm_Flags = (flags & ~HOST_MESSAGE_CHECKED) | (request.checked ? HOST_MESSAGE_CHECKED : 0);
    return answer == -1 ? E_FAIL : S_OK;
}

// Feature numbers the libraries ask about: 0 for those the program offers.
HRESULT AnswerFeature(uint8_t feature)
{
    static const uint8_t offered[] = {1, 2, 4, 5, 6, 9, 11, 13, 20, 22, 24, 25, 26};
    // Numbers outside 1 to 27 are an error, while known numbers that are not offered give S_FALSE:
    // 1 answers S_OK, 3 S_FALSE and 28 E_FAIL.
    if (feature < 1 || feature > 27)
        return E_FAIL;
    for (uint8_t f : offered)
        if (f == feature)
            return S_OK;
    return S_FALSE;
}

// The single object behind the host, parameter and log interfaces that libraries receive.
class CZQHostCommExport final : public IZQHostComm, public IZQParameter, public IZQLogDelegator {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // The casts matter because each interface is a separate base with its own address.
        // IUnknown is always answered through IZQHostComm, since COM compares objects by that one
        // pointer.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQHostComm))
            *object = static_cast<IZQHostComm*>(this);
        else if (IsEqualIID(iid, IID_IZQParameter))
            *object = static_cast<IZQParameter*>(this);
        else if (IsEqualIID(iid, IID_IZQLogDelegator))
            *object = static_cast<IZQLogDelegator*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // Counted, but the object lives for the whole run.
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }

    // Kind 1 is the current project. Kind 2 succeeds with a null pointer, so success alone does
    // not promise an object.
    HRESULT GetHostObject(uint32_t kind, void** out) override
    {
        if (!out)
            return E_FAIL;
        if (kind == 1)
            *out = GetMainFrameServices().GetCurrentProject();
        else if (kind == 2)
            *out = nullptr;
        return S_OK;
    }

    HRESULT GetDefaultSettings(const void* project, SettingValue* value, uint32_t) override;

    HRESULT GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t flags) override;
    HRESULT SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t flags) override;

    HRESULT LogMessage(uint32_t channel, uint32_t echo, const char* text) override
    {
        if (!text || (channel != 1 && channel != 2))
            return E_FAIL;
        LogToChannel(channel == 1 ? PlarexChannel() : VfxPluginChannel(), echo ? 2 : 0, text);
        return S_OK;
    }

private:
    std::atomic<ULONG> m_references{1};
};

// Fills only the fields whose bits are set in sv_Code. Values come from the project, or without
// one from the country: 720 x 576 at 25 frames, or 720 x 480 at 29.97 for NTSC.
HRESULT CZQHostCommExport::GetDefaultSettings(const void* projectPointer, SettingValue* value, uint32_t)
{
    // The caller has to set sv_Size first; a record of another size is refused before any field is
    // touched.
    if (!value || value->sv_Size != sizeof(SettingValue))
        return E_FAIL;
    auto* given = static_cast<ProjektInfo*>(const_cast<void*>(projectPointer));
    // The pointer comes from a library, so it is looked up in the project list before it is used.
    // An unknown one is treated like no project, and the S_FALSE at the end tells the caller so.
    ProjektInfo* project = given && IsVIPInList(given) ? given : nullptr;
    const bool ntsc = IsNtscCountry();
    const uint32_t code = value->sv_Code;
    if (code & SETTING_FRAME_SIZE) {
        value->sv_Width = project ? project->pi_Res[0] : 720;
        value->sv_Height = project ? project->pi_Res[1] : (ntsc ? 480 : 576);
    }
    if (code & SETTING_FRAME_RATE)
        value->sv_FrameRate = project ? project->pi_FrameRate : (ntsc ? 29.97 : 25.0);
    if (code & SETTING_ASPECT)
        value->sv_AspectRatio = project && project->pi_AspectRatio > 0 ? project->pi_AspectRatio : 4.0 / 3.0;
    if (code & SETTING_VIDEO_STANDARD) {
        const int32_t standard = project ? VideoStandardOfFrameSize(project->pi_Res[0], project->pi_Res[1]) : 0;
        // A frame size missing from the table gives 0 and falls back to the country: a project of
        // 800 x 600 reports 2 in an NTSC country, otherwise 1.
        value->sv_VideoStandard = standard ? standard : (ntsc ? 2 : 1);
    }
    if (code & SETTING_STREAM_KIND)
        value->sv_StreamKind = 0;
    if (code & SETTING_OPTIONS)
        value->sv_Locked = 0;
    if (code & SETTING_INTERLACE)
        value->sv_Interlace = project && ProjectHasInterlacedVideo(project) ? 1 : 0;
    if (code & SETTING_SAMPLE_RATE)
        value->sv_SampleRate = project ? project->pi_Periods : GetDocumentServices().GetProjectSampleRate();
    if (code & SETTING_CHANNELS)
        value->sv_Channels = 2;
    return given && !project ? S_FALSE : S_OK;
}

// Type and size are required for every id. Most ids follow the two-call pattern, a null value
// asking for type and size; 14, 28 and 31 instead read their input from the value.
HRESULT CZQHostCommExport::GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t)
{
    if (!type || !size)
        return E_INVALIDARG;
    char path[MAX_PATH] = {};
    switch (id) {
    case 2: return AnswerText(GetVersionString("InternalName"), type, value, size, true);
    case 4: return E_NOTIMPL;
    case 5: {
        const HRESULT r = AnswerFixed(PARAM_TYPE_RECORD, 16, type, size, value);
        if (r == S_OK) {
            const uint32_t record[4] = {1, 2, 0, 0};
            std::memcpy(value, record, sizeof record);
        }
        return r == S_FALSE ? S_OK : r;
    }
    case 6:
    case 7: {
        const HRESULT r = AnswerFixed(PARAM_TYPE_LEVEL, 4, type, size, value);
        if (r == S_OK)
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(id == 6 ? ModulesChannel().GetLevel()
                                                                         : GetGlobalLogLevel());
        return r == S_FALSE ? S_OK : r;
    }
    // The record's size is checked twice, as the parameter's size and in its own hm_Size field,
    // before the message is shown.
    case 14:
        if (!value || *type != PARAM_TYPE_MESSAGE || *size != HOST_MESSAGE_RECORD_SIZE ||
            static_cast<HostMessageRecord*>(value)->hm_Size != HOST_MESSAGE_RECORD_SIZE)
            return E_INVALIDARG;
        return ShowHostMessage(static_cast<HostMessageRecord*>(value));
    case 28:
        if (!value)
            return E_INVALIDARG;
        // The value holds the feature number, and the answer lies in the return code alone.
        return AnswerFeature(*static_cast<const uint8_t*>(value));
    // Id 31 is handled in SetParameter and id 14 in GetParameter, and each function forwards the
    // other's id. Both must keep handling their own, or the two would call each other without end.
    case 31: return SetParameter(id, *type, value, *size, 0);
    case 38:
        (void)GetProgramFolderPath(path, "Default", nullptr, false);
        return AnswerText(path, type, value, size, true);
    case 39: return AnswerText(ContentFolderWithSeparator(), type, value, size, false);
    case 40:
    case 41: return AnswerText(ConfigIniPath(id == 41), type, value, size, false);
    case 42: return AnswerText(GetModuleLibraryFolder(), type, value, size, true);
    case 44:
        (void)GetProgramFolderPath(path, nullptr, "install.cfg", false);
        return AnswerText(path, type, value, size, false);
    default: return E_INVALIDARG;
    }
}

HRESULT CZQHostCommExport::SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t flags)
{
    switch (id) {
    case 8:
        if (!value || size == 0)
            return E_INVALIDARG;
        // The text need not be terminated: strnlen stops at the given size or at the first zero,
        // whichever comes first.
        LogToChannel(
            ModulesChannel(), flags,
            std::string(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size)).c_str());
        return S_OK;
    case 13: {
        if (type != PARAM_TYPE_TEXT || size < 1 || !value)
            return E_INVALIDARG;
        const std::string name(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
        const size_t slash = name.find_last_of("/\\");
        // Only the last part of the path is counted, after either kind of slash:
        // "modules/zqexp.dll" counts as "zqexp.dll", and a name without a slash is taken whole.
        GetUsageCounterServices().CountUse((slash == std::string::npos ? name : name.substr(slash + 1)).c_str(),
                                           "EXPORT_TYPES", 0u, 1, 1);
        return S_OK;
    }
    case 14: {
        uint32_t t = type, s = size;
        // The answer is written back into the caller's record, so for this id the value must point
        // to writable memory despite the const.
        return GetParameter(id, &t, const_cast<void*>(value), &s, flags);
    }
    case 31: {
        if (!value)
            return E_INVALIDARG;
        const uint32_t code = *static_cast<const uint32_t*>(value);
        // Maps the library's code to a help topic: 32 opens 100423, 0x10000 and 0x2000000 open
        // 100428. For other codes no help is shown and the answer is S_FALSE.
        const uint32_t topic = code == 32 ? 100423 : (code == 0x10000 || code == 0x2000000) ? 100428 : 0;
        if (!topic)
            return S_FALSE;
        GetShellServices().ShowHelpTopic(topic);
        return S_OK;
    }
    default: return E_INVALIDARG;
    }
}

CZQHostCommExport& HostObject()
{
    // Built on first use and kept until the program ends, so a library may hold the pointer
    // without the reference count deciding its lifetime.
    static CZQHostCommExport host;
    return host;
}

} // namespace

IZQHostComm* GetHostCommObject() { return &HostObject(); }

// The width picks the row and the height then decides: 720 x 576 gives 1, 720 x 480 gives 2, and
// 720 x 500 gives 0. An unlisted width also gives 0.
int32_t VideoStandardOfFrameSize(int32_t width, int32_t height)
{
    struct Row {
        int32_t width, pal, ntsc;
    };
    static const Row rows[] = {{352, 288, 240}, {480, 576, 480},    {704, 576, 480},
                               {720, 576, 480}, {1440, 1152, 1088}, {1920, 1152, 1088}};
    for (const Row& r : rows)
        if (r.width == width)
            return height == r.pal ? 1 : height == r.ntsc ? 2 : 0;
    return 0;
}

void SetModuleLibraryFolder(const char* folder)
{
    g_moduleFolder = folder ? folder : "";
    // ModulePath appends the file name directly to the folder, so the closing slash has to be part
    // of it. A null or empty folder brings back the default.
    if (!g_moduleFolder.empty() && g_moduleFolder.back() != '/')
        g_moduleFolder += '/';
}

std::string GetModuleLibraryFolder()
{
    if (!g_moduleFolder.empty())
        return g_moduleFolder;
    char path[MAX_PATH] = {};
    (void)GetProgramFolderPath(path, "RegModule", nullptr, false);
    return path;
}

std::string ModuleLibraryFileName(const char* moduleName)
{
    std::string name = moduleName ? moduleName : "";
    // Module names are written with ".dll" in any case, and only this ending is replaced:
    // "ZqMpegHWEncExp.dll" becomes "ZqMpegHWEncExp.so". A name that is nothing but ".dll" stays as
    // it is.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0)
        name.replace(name.size() - 4, 4, ".so");
    return name;
}

// Returns the handle for a path, loading the library only the first time. S_FALSE means it is
// loaded and usable but did not accept the host, so callers should test with FAILED and not
// compare with S_OK.
HRESULT LoadPoolDll(const char* path, void** handle, uint32_t giveHost)
{
    if (!handle)
        return E_POINTER;
    *handle = nullptr;
    DllPool& pool = Pool();
    // The lock stays held through dlopen and ZQSetHost. It is not recursive, so nothing that runs
    // inside them may call a pool function on the same thread.
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.closed)
        return E_FAIL;
    if (!path || !*path) {
        LogPrintf(PoolChannel().GetLevel(), "%s dll couldn't load (no path)\n", kPoolPrefix);
        return E_INVALIDARG;
    }
    if (!pool.libraries)
        pool.libraries = std::make_unique<std::vector<PooledLibrary>>();
    // Paths are compared as text, so callers should spell them alike. On a hit ZQSetHost is not
    // called again; giveHost counts only for the load that adds the entry.
    for (const PooledLibrary& library : *pool.libraries)
        if (library.path == path) {
            *handle = library.handle;
            return S_OK;
        }
    void* library = OpenLibrary(path);
    if (!library) {
        const char* error = dlerror();
        LogPrintf(PoolChannel().GetLevel(), "%s dll couldn't load (GetLastError=%d; Path=%s) %s\n", kPoolPrefix, 126,
                  path, error ? error : "");
        return E_FAIL;
    }
    // Entered before the host is handed over, so a library that refuses the host still belongs to
    // the pool and is closed by FreeDllPool.
    pool.libraries->push_back({path, library, giveHost ? 1u : 0u});
    *handle = library;
    if (giveHost && FAILED(CallSetHost(library, GetHostCommObject()))) {
        // Separates a library without the entry point, which is logged, from one whose ZQSetHost
        // returned a failure.
        if (!dlsym(library, "ZQSetHost"))
            LogPrintf(PoolChannel().GetLevel(), "%s function ZQSetHost not found in \"%s\" !\n", kPoolPrefix, path);
        return S_FALSE;
    }
    return S_OK;
}

// Every failure is raised, so that one handler logs it with the path and turns it into a negative
// code. A library that did not take the host still goes on to create its object.
HRESULT CreatePooledModuleInstance(const char* path, const GUID* classId, const GUID* interfaceId, void** out,
                                   uint32_t giveHost)
{
    try {
        if (Pool().closed)
            ThrowInfoException(E_FAIL, "Formate/vidx", __LINE__);
        void* library = nullptr;
        const HRESULT loaded = LoadPoolDll(path, &library, giveHost);
        if (FAILED(loaded))
            ThrowInfoException(loaded, path, "Formate/vidx", __LINE__);
        const HRESULT created = CreateFromLibrary(library, classId, interfaceId, out, true);
        if (FAILED(created))
            ThrowInfoException(created, path, "Formate/vidx", __LINE__);
        return S_OK;
    } catch (const CInfoException& e) {
        const HRESULT code = e.GetCode() < 0 ? e.GetCode() : E_FAIL;
        LogPrintf(PoolChannel().GetLevel(), "%s module creation failed (0x%.8X; %s)\n", kPoolPrefix,
                  static_cast<unsigned>(code), path ? path : "");
        return code;
    }
}

// Pooled libraries go through the shared list, and their host depends on MODULE_GIVE_HOST. An
// unpooled one is always offered the host, with the result ignored; it is not in the list, so
// FreeDllPool does not unload it.
HRESULT CreateModuleInstance(const char* moduleName, const GUID* classId, const GUID* interfaceId, void** out,
                             uint32_t flags, const char* folderName)
{
    if (!moduleName || !classId || !interfaceId || !out)
        return E_POINTER;
    const std::string path = ModulePath(moduleName, flags, folderName);
    if (flags & MODULE_POOLED)
        return CreatePooledModuleInstance(path.c_str(), classId, interfaceId, out, flags & MODULE_GIVE_HOST);
    void* library = OpenLibrary(path);
    if (!library)
        return E_FAIL;
    (void)CallSetHost(library, GetHostCommObject());
    return CreateFromLibrary(library, classId, interfaceId, out, false);
}

HRESULT SetLibraryHost(void* library)
{
    if (!library)
        return E_FAIL;
    return CallSetHost(library, GetHostCommObject());
}

// Objects created from pooled libraries must be released before this call, because their code is
// gone after dlclose. Libraries that fail to close are only logged, and a second call finds the
// pool closed and returns S_OK.
HRESULT FreeDllPool()
{
    DllPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.closed)
        return S_OK;
    if (pool.libraries) {
        for (const PooledLibrary& library : *pool.libraries) {
            if (!library.handle) {
                LogPrintf(PoolChannel().GetLevel(), "%s dll couldn't freed (HINSTANCE hDll = NULL !)\n", kPoolPrefix);
                continue;
            }
            // The host is withdrawn while the library is still loaded; after dlclose its function
            // could no longer be called.
            if (library.flags & 1)
                (void)CallSetHost(library.handle, nullptr);
            if (dlclose(library.handle) != 0)
                LogPrintf(PoolChannel().GetLevel(), "%s dll couldn't freed (GetLastError=%d; Path=%s)\n", kPoolPrefix,
                          0, library.path.c_str());
        }
    }
    pool.libraries.reset();
    pool.closed = true;
    return S_OK;
}

void ReopenDllPool()
{
    (void)FreeDllPool();
    DllPool& pool = Pool();
    // Taken only after FreeDllPool has returned, since that function locks the same mutex itself.
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.closed = false;
}

namespace {

// Creates an exporter from a pooled library in the module folder, with the host handed over. The
// caller owns the returned reference; any failure gives null, with the reason in the pool's log.
IZQVideoExport* CreateLibraryExporter(const char* library, REFCLSID classId)
{
    void* module = nullptr;
    if (FAILED(CreateModuleInstance(library, &classId, &IID_IZQVideoExport, &module, MODULE_POOLED_WITH_HOST, nullptr)))
        return nullptr;
    return static_cast<IZQVideoExport*>(module);
}

} // namespace

IZQVideoExport* CreateMp3sExportModule() { return CreateLibraryExporter("zqmp3s.dll", CLSID_Mp3sExport); }
// The exporters that name "zqexp.dll" share one loaded library and differ only in their class id.
IZQVideoExport* CreateDefaultExportModule() { return CreateLibraryExporter("zqexp.dll", CLSID_WindowsMediaExport); }
IZQVideoExport* CreateAviExportModule() { return CreateLibraryExporter("zqexp.dll", CLSID_AviExport); }
IZQVideoExport* CreateAviExportModule2() { return CreateLibraryExporter("zqexp.dll", CLSID_AviExport2); }
IZQVideoExport* CreateRealMediaExportModule() { return CreateLibraryExporter("zqexp.dll", CLSID_RealMediaExport); }
IZQVideoExport* CreateBitmapExportModule() { return CreateLibraryExporter("zqexp.dll", CLSID_BitmapExport); }
IZQVideoExport* CreateQuickTimeExportModule() { return CreateLibraryExporter("zqqtm.dll", CLSID_QuickTimeExport); }
IZQVideoExport* CreateExportModule3() { return CreateLibraryExporter("zqmcmpeg.dll", CLSID_MpegExport); }
IZQVideoExport* CreateMpeg4ExportModule() { return CreateLibraryExporter("zqmpeg4.dll", CLSID_Mpeg4Export); }
IZQVideoExport* CreateHWEncoderLibraryExporter()
{
    return CreateLibraryExporter("ZqMpegHWEncExp.dll", CLSID_HWEncoderExport);
}
IZQVideoExport* CreateSecondaryExportModule() { return CreateLibraryExporter("zqexp.dll", CLSID_SecondaryWaveExport); }

// The result is not the created interface pointer but the address one pointer further, 8 bytes on
// a 64-bit build. Code that needs the interface itself has to step back by the same amount.
void* CreateQuickTimeImportModule()
{
    void* component = nullptr;
    // Null is ruled out before the step below, which would otherwise turn it into an address that
    // no longer looks like a failure.
    if (FAILED(CreateModuleInstance("zqqtm.dll", &CLSID_QuickTimeImport, &IID_QuickTimeImport, &component,
                                    MODULE_POOLED_WITH_HOST, nullptr)) ||
        !component)
        return nullptr;
    return static_cast<void**>(component) + 1;
}
