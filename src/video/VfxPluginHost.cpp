/*
 * Hosts video plug-ins of two kinds: libraries with an "xEffect" entry point, and modules named by
 * a description file and created through a class factory. CreatePluginSourceProject turns either
 * file into a source project with a VfxPluginSource, and AttachObjectVfxPlugin gives an object of
 * such a project its own CObjectVfxPlugin. For a described module that state loads an instance,
 * connects it to a CVFXPluginConnector and the shared host, and drives it in Render. The connector
 * supplies frames and host values and owns the private data with the settings.
 * InstallVfxPluginServices puts these functions behind the VideoServices table.
 */
#include "video/VfxPluginHost.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "import/ImportController.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/ObjectExtras.h"
#include "model/OldDataConversion.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "video/FxHostRecord.h"
#include "video/ObjectGeometry.h"
#include "video/SingleObjectFrames.h"
#include "video/ThreeDManager.h"
#include "video/TransitionPreview.h"
#include "video/VideoAllocator.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "video/TraceSources.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <strings.h>

namespace {

constexpr uint32_t PLE_USED_BY_3D_SERIES = 0x20000;

using DllGetClassObjectFn = HRESULT (*)(REFCLSID classId, REFIID iid, void** factory);

// Guards g_pluginFolder; readers copy the string while they hold it.
std::mutex g_folderLock;
std::string g_pluginFolder; // empty: the installed folder

bool EndsWith(const char* path, const char* extension)
{
    const size_t n = std::strlen(path), e = std::strlen(extension);
    return n >= e && strcasecmp(path + n - e, extension) == 0;
}

// The last component of a path written with either separator.
std::string FileNameOf(const char* path)
{
    // Yields the whole text when there is no separator and an empty string when the path ends in
    // one: "fx\blur.dll" gives "blur.dll", "fx/" gives "".
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ProgramModuleFolder()
{
    char path[MAX_PATH] = {};
    if (!GetProgramFolderPath(path, "RegModule", "", false))
        return {};
    return WithSeparator(path);
}

// Loads a library by absolute path only, so the loader never searches.
void* OpenLibrary(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of a
    // rendering. RTLD_LOCAL keeps its symbols to itself, which matters because plug-ins export the
    // same names, such as "DllGetClassObject".
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Asks every module for the same class, CLSID_VfxModulePlugin, not for the `classId` of its
// description. A call that reports success but delivers no factory counts as E_FAIL. The factory
// is needed for one instance only and is released at once.
HRESULT CreateFromLibrary(void* library, void** out)
{
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        return E_FAIL;
    IClassFactory* factory = nullptr;
    HRESULT result = getClassObject(CLSID_VfxModulePlugin, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result) || !factory)
        return FAILED(result) ? result : E_FAIL;
    result = factory->CreateInstance(nullptr, IID_IZQVFXPlugin, out);
    factory->Release();
    return result;
}

ProjektInfo* CurrentProject() { return GetMainFrameServices().GetCurrentProject(); }

ProjektInfo* FindArrangement(PlayListEntry* object, ProjektInfo** cached)
{
    // Only an arrangement found through the object is remembered. The current project is a
    // stand-by answer that is not stored, so the search is repeated until the object is on a
    // track.
    if (!*cached && object)
        *cached = FindVIPAndTrackOfObject(object, nullptr);
    return *cached ? *cached : CurrentProject();
}

double FramesPerSecond(ProjektInfo* arrangement) { return arrangement ? arrangement->pi_FrameRate : 0.0; }

int32_t SamplesToFrames(ProjektInfo* arrangement, double samples)
{
    const double rate = arrangement ? arrangement->pi_Periods : 0;
    // Without a sample rate there is no time to convert, and the division below must not be
    // reached. At 48000 samples per second and 25 frames per second, 96000 samples are 2 seconds
    // and give 50 frames.
    if (rate <= 0)
        return 0;
    return static_cast<int32_t>(std::lround(samples / rate * FramesPerSecond(arrangement)));
}

void SetValue(IZQVFXDevice* device, const GUID& target, uint32_t kind, int64_t value)
{
    device->SetValue(target, GUID_NULL, GUID_NULL, kind, 0, value);
}

bool IsVideoKindSource(const PlayListEntry* object)
{
    return (GetObjectSourceMediaFlags(object) & VIDEO_KIND_MASK) != 0;
}

// Input n (1..6) of a 3D series: the n-th video object on the tracks below
// whose span lies inside the plug-in object's; other media shift the count.
PlayListEntry* FindSeriesInput(PlayListEntry* object, uint32_t which)
{
    SampleInfo* own = nullptr;
    ProjektInfo* arrangement = FindVIPAndTrackOfObject(object, &own);
    if (!arrangement || !own || which < 1 || which > 6)
        return nullptr;
    uint32_t count = 0;
    for (SampleInfo* track = NextEntry(own); track && NextEntry(track); track = NextEntry(track))
        for (PlayListEntry* o : ObjectsOf(track)) {
            if (o->ple_StartZeit < object->ple_StartZeit || o->ple_EndZeit > object->ple_EndZeit)
                continue;
            // The count goes up before the kind is tested. If the first object in the span is
            // audio and the second is video, input 1 finds nothing and input 2 is the video.
            ++count;
            if (!IsVideoKindSource(o))
                continue;
            if (count == which) {
                // Handing out an input also marks it, so this lookup changes the object it
                // returns.
                o->ple_Flags |= PLE_USED_BY_3D_SERIES;
                return o;
            }
        }
    return nullptr;
}

template <class T>
HRESULT Answer(VfxQueryRecord* query, uint32_t type, const T& value)
{
    // The plug-in must ask for exactly the type the host delivers; nothing is converted. A null
    // `answer` with the right type still succeeds, and otherwise the buffer must have room for a
    // whole T.
    if (query->answerType != type)
        return E_FAIL;
    if (query->answer)
        std::memcpy(query->answer, &value, sizeof value);
    return S_OK;
}

} // namespace

VfxPluginSource* GetVfxPluginSource(const ProjektInfo* project)
{
    return project ? static_cast<VfxPluginSource*>(project->pi_VfxPlugin) : nullptr;
}

void SetVfxPluginFolder(const char* folder)
{
    std::lock_guard lock(g_folderLock);
    g_pluginFolder = WithSeparator(folder ? folder : "");
}

std::string GetVfxPluginFolder()
{
    {
        // The inner block ends the lock before the system folder is looked up, so the mutex is
        // held only while the string is copied.
        std::lock_guard lock(g_folderLock);
        if (!g_pluginFolder.empty())
            return g_pluginFolder;
    }
    const std::string common = GetSpecialFolderPath(FOLDER_COMMON_APPDATA);
    return common.empty() ? std::string() : WithSeparator(common) + "ORVEX/Common/VfxPlugins/";
}

std::string VfxPluginLibraryPath(const std::string& folder, const char* moduleName)
{
    // Only the last component of the module name counts, so directories written in a description
    // have no effect. `folder` must end in a separator, because the name is simply appended:
    // "/opt/fx/" with "sub\tiles.dll" gives "/opt/fx/tiles.so".
    if (folder.empty() || !moduleName)
        return {};
    std::string name = FileNameOf(moduleName);
    if (name.empty() || name == "." || name == "..")
        return {};
    if (EndsWith(name.c_str(), ".dll"))
        name.replace(name.size() - 4, 4, ".so");
    return folder + name;
}

// ---- import ---------------------------------------------------------------------

bool IsVfxPluginFile(const char* path)
{
    if (!path || !*path)
        return false;
    // A library is recognised by its contents whatever its extension. Only then do the three
    // description extensions count, and the description must be readable as well.
    if (IsEntryPointPluginLibrary(path))
        return true;
    VfxPluginDescription description;
    return (EndsWith(path, ".VXX") || EndsWith(path, ".T3D") || EndsWith(path, ".M3D")) &&
           ReadVfxPluginDescription(path, &description);
}

// Returns a new source project that owns the plug-in record, or null. The unique_ptr frees the
// record on the early returns but does not close the library in it, so each failure after
// OpenLibrary has succeeded calls dlclose itself.
ProjektInfo* CreatePluginSourceProject(const char* path, ProjektInfo* project)
{
    if (!path)
        return nullptr;
    if (!project)
        project = CurrentProject();
    if (!project)
        return nullptr;
    auto source = std::make_unique<VfxPluginSource>();
    if (IsEntryPointPluginLibrary(path)) {
        // The imported file is only read; the library that runs is the one
        // of that name installed in the plug-in folder.
        const std::string installed = VfxPluginLibraryPath(GetVfxPluginFolder(), FileNameOf(path).c_str());
        source->library = OpenLibrary(installed);
        if (!source->library) {
            TracePrintf("%s(%ld) CreatePluginSourceProject: plug-in <%s> is not installed in <%s>\n", kVideo4Source,
                        0L + __LINE__, path, GetVfxPluginFolder().c_str());
            return nullptr;
        }
        // The export was checked in the imported file, but the installed library is another file
        // that merely has the same name, so the entry is looked up again here.
        source->entry = dlsym(source->library, "xEffect");
        if (!source->entry) {
            dlclose(source->library);
            return nullptr;
        }
        SetupThreeDModule(installed.c_str(), reinterpret_cast<FxEntryFn>(source->entry));
    } else {
        if (!EndsWith(path, ".VXX") && !EndsWith(path, ".T3D") && !EndsWith(path, ".M3D"))
            return nullptr;
        // The module itself is not loaded yet; each object loads its own instance in
        // CObjectVfxPlugin::LoadPlugin. A readable description of a single effect is refused here,
        // because only transitions are acceptable.
        if (!ReadVfxPluginDescription(path, &source->description) || !IsAcceptableVfxPlugin(source->description))
            return nullptr;
    }
    NewProjektParams params;
    params.Init();
    const std::string name = FileNameOf(path);
    // What stands before the name, separator included: "/a/b/x.VXX" splits into "/a/b/" and
    // "x.VXX". Both strings must live until CreateProjekt has returned, because `params` only
    // points into them.
    std::string folder(path, path + (std::strlen(path) - name.size()));
    params.npp_Name = name.c_str();
    params.npp_Folder = folder.c_str();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_SampleRate = project->pi_Periods;
    params.nsp_MediaFlags = MF_EFFECT | MF_NO_OWN_FILE;
    // A plug-in has no length of its own, so the source gets as many samples as its rate has in a
    // second, or 44100 when the project has no rate.
    params.nsp_Length = project->pi_Periods > 0 ? project->pi_Periods : 44100;
    ProjektInfo* created = CreateProjekt(&params, CP_NO_OVERVIEWS);
    if (!created) {
        if (source->library)
            dlclose(source->library);
        return nullptr;
    }
    created->pi_MediaFlags |= MF_EFFECT;
    // From here on the project owns the record and its library; ReleaseProjectVfxPlugin gives both
    // back.
    created->pi_VfxPlugin = source.release();
    return created;
}

namespace {

void ReleaseProjectVfxPlugin(ProjektInfo* project)
{
    if (!project)
        return;
    // The transition preview was made with the project's plug-in.
    if (auto* preview = static_cast<IZQVideoFrame*>(project->pi_PreviewFrame)) {
        // This has to happen while the library is still open, since releasing the frame may run
        // code of the plug-in it was made with.
        preview->Release();
        project->pi_PreviewFrame = nullptr;
    }
    VfxPluginSource* source = GetVfxPluginSource(project);
    if (!source)
        return;
    // The library handle is a plain pointer, so it must be closed before the record that holds it
    // is deleted.
    if (source->library)
        dlclose(source->library);
    delete source;
    project->pi_VfxPlugin = nullptr;
}

} // namespace

// ---- private data -------------------------------------------------------------------

CVFXPluginPrivateData::~CVFXPluginPrivateData() { FreeBlock(); }

// FreeMem is told the size of the block, so m_block and m_size must always change together.
void CVFXPluginPrivateData::FreeBlock()
{
    if (m_block)
        FreeMem(m_block, m_size, VFX_MEMORY_CATEGORY);
    m_block = nullptr;
    m_size = 0;
}

HRESULT CVFXPluginPrivateData::QueryInterface(REFIID iid, void** object)
{
    return QueryOwnInterface(static_cast<IZQVFXPrivateData*>(this), IID_IZQVFXPrivateData, iid, object);
}

// The old block is freed before the new one is requested: its contents are gone, and pointers from
// GetData are dead. If memory runs out, the data is left empty, with a null block and size 0. A
// new block starts as zeros.
HRESULT CVFXPluginPrivateData::Allocate(int32_t size, void** data)
{
    if (size < 1 || !data)
        return E_FAIL;
    FreeBlock();
    m_block = AllocMem(size, VFX_MEMORY_CATEGORY);
    if (!m_block)
        return E_OUTOFMEMORY;
    std::memset(m_block, 0, size);
    m_size = size;
    *data = m_block;
    return S_OK;
}

// Nothing is carried over from the old block; a caller that still needs the contents has to copy
// them first.
HRESULT CVFXPluginPrivateData::Reallocate(int32_t size, void** data) { return Allocate(size, data); }

HRESULT CVFXPluginPrivateData::Free()
{
    if (!m_block)
        return E_FAIL;
    FreeBlock();
    return S_OK;
}

// Empty data is no error: the call succeeds and delivers null. The block stays the property of
// this object and is valid only until the next Allocate, Reallocate or Free.
HRESULT CVFXPluginPrivateData::GetData(void** data)
{
    if (!data)
        return E_FAIL;
    *data = m_block;
    return S_OK;
}

HRESULT CVFXPluginPrivateData::GetSize(int32_t* size)
{
    if (!size)
        return E_FAIL;
    *size = m_size;
    return S_OK;
}

// ---- connector ----------------------------------------------------------------------

CVFXPluginConnector::CVFXPluginConnector(PlayListEntry* object, const VfxPluginDescription& description)
    : m_object(object), m_description(description)
{
}

CVFXPluginConnector::~CVFXPluginConnector() { SafeRelease(m_private); }

HRESULT CVFXPluginConnector::QueryInterface(REFIID iid, void** object)
{
    return QueryOwnInterface(static_cast<IZQVFXPluginConnector*>(this), IID_IZQVFXPluginConnector, iid, object);
}

ProjektInfo* CVFXPluginConnector::Arrangement() { return FindArrangement(m_object, &m_arrangement); }

// The private data is made when it is first asked for. The connector keeps one reference for its
// own lifetime and the caller gets a second one, which it must release.
HRESULT CVFXPluginConnector::GetPrivateData(IUnknown** data)
{
    if (!data)
        return E_POINTER;
    if (!m_private)
        m_private = new CVFXPluginPrivateData;
    m_private->AddRef();
    *data = m_private;
    return S_OK;
}

PlayListEntry* CVFXPluginConnector::InputObject(uint32_t which, HRESULT* result)
{
    *result = S_OK;
    // A transition is an object of its own on the track, so its inputs are its neighbours: 1 the
    // one before, 2 the one behind. A single effect has only itself as input 1. Null with S_OK
    // means that the input is absent and is drawn black, while E_FAIL means that the plug-in asked
    // for an input its kind does not have.
    switch (m_description.type) {
    case VFX_TYPE_TRANSITION:
        if (which == 1)
            return GetPrevTrackObject(m_object);
        return which == 2 ? GetNextTrackObject(m_object) : nullptr;
    case VFX_TYPE_SINGLE:
        if (which == 2)
            *result = E_FAIL;
        return which == 1 ? m_object : nullptr;
    case VFX_TYPE_3D_SERIES: return FindSeriesInput(m_object, which);
    default: return nullptr;
    }
}

HRESULT CVFXPluginConnector::GetInputFrame(uint32_t which, uint32_t flags, double relativeTime, IZQVideoFrame** frame)
{
    ProjektInfo* arrangement = Arrangement();
    // Infinity and NaN are refused because the time is converted to an integer below, which is
    // undefined for them.
    if (!frame || !arrangement || !std::isfinite(relativeTime))
        return E_POINTER;
    if (flags != 0)
        return E_NOTIMPL;
    *frame = nullptr;
    HRESULT result = S_OK;
    PlayListEntry* source = InputObject(which, &result);
    if (FAILED(result))
        return result;
    // The allocator comes with a reference, so each return below this check has to release it.
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    if (!allocator)
        return E_FAIL;
    VideoFrameInfo request{};
    request.SetForProject(arrangement);
    if (!source) {
        // A missing neighbour is black and transparent.
        result = allocator->AllocVideoFrame(frame, &request, VFA_BLACK | VFA_ALPHA, __FILE__, __LINE__);
        allocator->Release();
        return result;
    }
    // Declared before the lock, so that on return the drawing mutex is let go first and the output
    // device is destroyed after it. The device itself is created under the lock.
    ScopedVideoOutputDevice context;
    std::lock_guard lock(VideoDrawMutex());
    context.reset(CreateVideoOutputDevicePtr(arrangement));
    if (!context) {
        allocator->Release();
        return E_FAIL;
    }
    const int32_t length = source->ple_EndZeit - source->ple_StartZeit;
    // `relativeTime` counts in lengths of the source, from 0 at its start to 1 at its end. With a
    // start of 48000, a length of 96000 and 0.25, the frame is taken at 72000. Values outside that
    // range are not limited here.
    const int32_t time = source->ple_StartZeit + static_cast<int32_t>(relativeTime * length);
    SampleInfo* track = FindTrackOfObject(source);
    if (m_description.type == VFX_TYPE_3D_SERIES)
        *frame = ComputeSingleObjectFrame(source, track, arrangement, time, request, 0x1000, allocator);
    else
        *frame = GetObjectEntryFrame(source, track, arrangement, time, request,
                                     m_description.type == VFX_TYPE_SINGLE ? 1 : 0, allocator);
    allocator->Release();
    return *frame ? S_OK : E_FAIL;
}

// One entry for everything a plug-in asks of the host or tells it. Most answers only go out
// through Answer, but some requests use the same buffer for input, and those check its type and
// pointer before reading it.
HRESULT CVFXPluginConnector::GetHostValue(uint32_t, VfxQueryRecord* query)
{
    ProjektInfo* arrangement = Arrangement();
    if (!query || !m_object || !arrangement)
        return E_POINTER;
    switch (query->queryId) {
    case VFX_HOST_LENGTH:
        return Answer(query, VFX_ANSWER_INT,
                      SamplesToFrames(arrangement, m_object->ple_EndZeit - m_object->ple_StartZeit));
    case VFX_HOST_FRAME_RATE: {
        const double rate = FramesPerSecond(arrangement);
        // A missing frame rate is reported as a failure, so a plug-in does not receive 0 as a rate
        // to divide by.
        return rate > 0 ? Answer(query, VFX_ANSWER_DOUBLE, rate) : E_FAIL;
    }
    case VFX_HOST_VIDEO_SIZE: {
        const int32_t size[2] = {arrangement->pi_Res[0], arrangement->pi_Res[1]};
        return Answer(query, VFX_ANSWER_PAIR, size);
    }
    case VFX_HOST_ASPECT: return Answer(query, VFX_ANSWER_DOUBLE, GetProjektAspectRatio(arrangement));
    case VFX_HOST_MAPPED_RECT: {
        // The rectangle travels both ways: the plug-in's four numbers are read from the buffer,
        // and the mapped ones are written over them.
        if (query->answerType != VFX_ANSWER_RECT || !query->answer)
            return E_FAIL;
        int32_t r[4];
        std::memcpy(r, query->answer, sizeof r);
        // A missing neighbour counts as agreeing. As soon as one existing neighbour lacks the
        // active effect, the answer is the empty rectangle 0, 0, 0, 0, still with S_OK.
        bool every = true;
        for (PlayListEntry* n : {GetPrevTrackObject(m_object), GetNextTrackObject(m_object)})
            every = every && (!n || SFXIsActive(n, RFX_ANTI_CROPPING));
        RECT mapped{0, 0, 0, 0};
        if (every) {
            mapped = RECT{r[0], r[1], r[2], r[3]};
            if (arrangement->pi_SafeAreaOn)
                mapped = ApplySafeArea(mapped, arrangement->pi_SafeAreaMargins);
        }
        const int32_t out[4] = {mapped.left, mapped.top, mapped.right, mapped.bottom};
        return Answer(query, VFX_ANSWER_RECT, out);
    }
    case VFX_HOST_3D_STATE: {
        // Only the lowest bit counts, and the answer is 0 or 1; a missing state word reads as 0.
        uint32_t* state = GetVideoServices().ThreeDStateWord();
        return Answer(query, VFX_ANSWER_INT, static_cast<int32_t>(state && (*state & 1)));
    }
    case VFX_HOST_3D_FLAG:
    case VFX_HOST_POST_ERROR: {
        if (query->answerType != VFX_ANSWER_INT || !query->answer)
            return E_FAIL;
        int32_t value;
        // Here the plug-in speaks to the host, so the buffer is input and nothing is written back.
        // For the 3D flag, 1 sets it and any other number clears it.
        std::memcpy(&value, query->answer, sizeof value);
        if (query->queryId == VFX_HOST_3D_FLAG)
            GetAudioEngineServices().SetThreeDFlag(value == 1);
        else
            GetMainFrameServices().PostToMainFrame(0x419u, uintptr_t{1}, intptr_t{value});
        return S_OK;
    }
    case VFX_HOST_PREVIEW: GetVideoServices().EnterTransitionPreviewMode(m_object, arrangement); return S_OK;
    default: return E_NOTIMPL;
    }
}

// ---- host object --------------------------------------------------------------------

HRESULT CVFXPluginHost::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // The callback is a member of the host, so the reference is taken on the host: whoever holds
    // the callback keeps the whole host alive.
    if (IsEqualIID(iid, IID_IZQUserInterfaceCallback2)) {
        *object = static_cast<IZQUserInterfaceCallback2*>(&m_callback);
        AddRef();
        return S_OK;
    }
    return QueryOwnInterface(static_cast<IZQVFXPluginHost*>(this), IID_IZQVFXPluginHost, iid, object);
}

// Blocks carry their size in front, so that FreeMemory can account them.
HRESULT CVFXPluginHost::AllocMemory(void** block, int32_t size)
{
    if (!block)
        return E_POINTER;
    *block = nullptr;
    if (size < 0)
        return E_INVALIDARG;
    // A request for 100 bytes takes 116: the size sits in the first 4, and the plug-in's block
    // begins at 16. The offset of 16 keeps the block as well aligned as the raw memory. A request
    // for 0 bytes still delivers a block that has to be freed.
    auto* raw = static_cast<uint8_t*>(AllocMem(size + 16, VFX_MEMORY_CATEGORY));
    if (!raw)
        return E_OUTOFMEMORY;
    std::memcpy(raw, &size, sizeof size);
    *block = raw + 16;
    return S_OK;
}

HRESULT CVFXPluginHost::FreeMemory(void** block)
{
    if (!block)
        return E_POINTER;
    if (*block) {
        // Steps back to the start of the raw memory, so the pointer must be one that AllocMemory
        // handed out. It is set to null afterwards, which makes a second call with the same
        // variable do nothing.
        uint8_t* raw = static_cast<uint8_t*>(*block) - 16;
        int32_t size;
        std::memcpy(&size, raw, sizeof size);
        FreeMem(raw, size + 16, VFX_MEMORY_CATEGORY);
        *block = nullptr;
    }
    // Plug-ins were written against this answer.
    return E_NOTIMPL;
}

HRESULT CVFXPluginHost::GetMainWindow(void** window)
{
    if (!window)
        return E_POINTER;
    *window = GetMainFrameServices().GetMainFrameHwnd();
    return *window ? S_OK : E_POINTER;
}

HRESULT CVFXPluginHost::UiCallback::GetHostText(UINT id, char* buffer, DWORD* size)
{
    return GetShellServices().GetHostText(id, buffer, size);
}

CVFXPluginHost* GetVfxPluginHost()
{
    // Lives until exit: plug-ins may keep their reference.
    static CVFXPluginHost* host = new CVFXPluginHost;
    return host;
}

// ---- per-object state -------------------------------------------------------------------

CObjectVfxPlugin::CObjectVfxPlugin(PlayListEntry* object) : m_object(object)
{
    if (ZQ3dManagerCommunicator* manager = GetThreeDManager())
        manager->AddListener(this);
}

// Copies description and settings but loads no module; CopyObjectVfxPlugin does that afterwards.
// The new connector belongs to this object and must exist before SetPluginData, which stores the
// bytes in its private data.
CObjectVfxPlugin::CObjectVfxPlugin(PlayListEntry* object, CObjectVfxPlugin* other) : CObjectVfxPlugin(object)
{
    if (!other)
        return;
    m_description = other->m_description;
    m_connector = new CVFXPluginConnector(m_object, m_description);
    const int32_t size = other->GetSettingsSize();
    if (void* data = other->GetSettingsData(); data && size > 0)
        SetPluginData(data, size);
}

CObjectVfxPlugin::~CObjectVfxPlugin()
{
    // The listener is taken off first, so that the manager no longer knows this state while its
    // interfaces are being released.
    if (ZQ3dManagerCommunicator* manager = GetThreeDManager())
        manager->RemoveListener(this);
    Release();
}

// The interfaces must go before the library is closed, because their Release code lies in it. The
// members end up null, so a further call has nothing left to do.
void CObjectVfxPlugin::Release()
{
    SafeRelease(m_parameterInterface);
    SafeRelease(m_device);
    SafeRelease(m_plugin);
    SafeRelease(m_connector);
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
}

ProjektInfo* CObjectVfxPlugin::Arrangement() { return FindArrangement(m_object, &m_arrangement); }

void CObjectVfxPlugin::UnloadKeepingConnector()
{
    // Release passes over a null member, so the connector is taken out for the call and put back
    // afterwards. The settings in its private data survive an unloading this way.
    CVFXPluginConnector* keep = m_connector;
    m_connector = nullptr;
    Release();
    m_connector = keep;
}

// Replaces whatever instance was loaded before. True means that the module was found, has a device
// and accepted Initialize; after false no plug-in is loaded, but the state still has a connector.
bool CObjectVfxPlugin::LoadPlugin(const VfxPluginDescription& description)
{
    UnloadKeepingConnector();
    // Made before anything can fail, so that an object whose plug-in is not installed can still
    // store its settings. An existing connector stays and brings its settings to the new instance.
    if (!m_connector)
        m_connector = new CVFXPluginConnector(m_object, description);
    m_description = description;
    if (description.creation != VFX_CREATION_MODULE) {
        // Classes registered with the system's object broker do not exist here.
        TracePrintf("%s(%ld) CObjectVfxPlugin::LoadPlugin ERROR: registered plug-in classes are not supported\n",
                    kVideo4Source, 0L + __LINE__);
        return false;
    }
    void* instance = nullptr;
    // The plug-in folder goes first and the program's module folder second. A library that opens
    // but makes no instance is closed again and the search goes on, so m_library is only set to
    // the one that is in use.
    for (const std::string& folder : {GetVfxPluginFolder(), ProgramModuleFolder()}) {
        void* library = OpenLibrary(VfxPluginLibraryPath(folder, description.modulePath));
        if (!library)
            continue;
        if (SUCCEEDED(CreateFromLibrary(library, &instance)) && instance) {
            m_library = library;
            break;
        }
        instance = nullptr;
        dlclose(library);
    }
    if (!instance) {
        TracePrintf("%s(%ld) CObjectVfxPlugin::LoadPlugin ERROR: plug-in module <%s> not found\n", kVideo4Source,
                    0L + __LINE__, description.modulePath);
        return false;
    }
    // CreateFromLibrary asked for IID_IZQVFXPlugin, which is what makes this cast from a void
    // pointer valid. The reference that came with it now belongs to m_plugin.
    m_plugin = static_cast<IZQVFXPlugin*>(instance);
    if (FAILED(m_plugin->QueryInterface(IID_IZQVFXDevice, reinterpret_cast<void**>(&m_device))) || !m_device) {
        m_device = nullptr;
        Release();
        m_connector = new CVFXPluginConnector(m_object, description);
        return false;
    }
    // Unlike the device, this interface is optional: without it the plug-in still renders, but no
    // parameters are listed.
    if (FAILED(m_plugin->QueryInterface(IID_IZQVFXParameters, reinterpret_cast<void**>(&m_parameterInterface))))
        m_parameterInterface = nullptr;
    IZQVFXConnection* connection = nullptr;
    if (SUCCEEDED(m_plugin->QueryInterface(IID_IZQVFXConnection, reinterpret_cast<void**>(&connection))) &&
        connection) {
        // The connector and the host are handed over before Initialize, so that a plug-in can
        // already reach its settings and the host's services while it starts.
        connection->Connect(m_connector, 0);
        connection->Connect(GetVfxPluginHost(), 0);
        connection->Release();
    }
    if (FAILED(m_plugin->Initialize(description.type == VFX_TYPE_SINGLE ? 1 : 2))) {
        // A plug-in that refused to start is never driven: the object
        // renders as one whose plug-in is missing.
        UnloadKeepingConnector();
        return false;
    }
    if (m_parameterInterface)
        RefreshParameters();
    return true;
}

// Stores the place within the object, in frames from its start, for the next Render. With the
// object at 48000 and a position of 96000, at 48000 samples and 25 frames per second, that is
// frame 25.
bool CObjectVfxPlugin::SetPosition(int32_t position)
{
    ProjektInfo* arrangement = Arrangement();
    if (!m_object || !arrangement)
        return false;
    m_position = SamplesToFrames(arrangement, static_cast<double>(position) - m_object->ple_StartZeit);
    return true;
}

// Feeds one or two input frames through the device at the place SetPosition stored. `*output` is
// read before it is written, so the caller must have set it to a frame or null. Once the
// interfaces are there the answer is true whatever the device calls return, and true without an
// arrangement leaves the output untouched; the caller has to look at `*output`.
bool CObjectVfxPlugin::Render(IZQVideoFrame* a, IZQVideoFrame* b, IZQVideoFrame** output)
{
    if (!m_device || !m_plugin || !m_object || !a || !output)
        return false;
    ProjektInfo* arrangement = Arrangement();
    if (!arrangement)
        return true;
    // Frames with pixels on the processor side are touched under the render manager's lock.
    ZQ3dManagerCommunicator* manager = GetThreeDManager();
    // `lock` stays null when neither the first input nor the output has pixels in main memory, and
    // the leaving below tests the same pointer. A return added in between would keep the section
    // locked.
    CRITICAL_SECTION* lock = manager && (a->GetBits() || (*output && (*output)->GetBits()))
                                 ? manager->GetCriticalSection()
                                 : nullptr;
    if (lock)
        EnterCriticalSection(lock);
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    const bool transition = m_description.type != VFX_TYPE_SINGLE;
    const GUID& target = transition ? VFX_TARGET_TRANSITION : VFX_TARGET_SINGLE;
    m_device->SetAllocator(target, allocator, 0);
    // The frames and values belong between Begin and End, and FetchResult comes after all of them,
    // since the picture depends on the position, the length and the parameters set here.
    m_device->Begin(target, 0, GUID_NULL, 0, 0);
    m_device->SubmitFrame(target, 0, GUID_NULL, a);
    if (transition)
        m_device->SubmitFrame(target, 0, GUID_NULL, b);
    SetValue(m_device, target, VFX_VALUE_POSITION, m_position);
    SetValue(m_device, target, VFX_VALUE_LENGTH,
             SamplesToFrames(arrangement, m_object->ple_EndZeit - m_object->ple_StartZeit));
    if (!transition) {
        // Parameters with a curve take its value at the position.
        const double rate = arrangement->pi_Periods, fps = FramesPerSecond(arrangement);
        // Curves are read at sample positions, so the stored frame is converted back: frame 25 at
        // 25 frames and 48000 samples per second lies 48000 behind the object's start. Without a
        // frame rate the start itself is used.
        const int32_t at = m_object->ple_StartZeit +
                           (fps > 0 ? static_cast<int32_t>(std::lround(m_position / fps * rate)) : 0);
        for (const GUID& parameter : m_parameters) {
            // A parameter the program numbers keeps its curve under that
            // number; one without a curve keeps the plug-in's own value.
            const int32_t number = GetPluginEffectNumber(parameter);
            if (number < 0 || !GetRubberCurve(m_object, number, false) || !RubberIsActive(m_object, number, 0))
                continue;
            const int32_t value = GetObjectCurveValueAt(m_object, at, number);
            // The curve value is in the program's own units; EffectValueToDisplay brings it into
            // those the plug-in expects.
            VfxValueRecord record{sizeof(VfxValueRecord), VFX_ANSWER_DOUBLE,
                                  EffectValueToDisplay(number, value, nullptr, &parameter)};
            m_device->Parameter(GUID_NULL, GUID_NULL, parameter, 1, 0, &record);
        }
    }
    m_device->FetchResult(target, 0, output);
    m_device->End(target, 0);
    if (allocator)
        allocator->Release();
    if (lock)
        LeaveCriticalSection(lock);
    return true;
}

// An option counts as present only when the query succeeds and the answer is exactly 1; the preset
// 0 covers a plug-in that succeeds without writing anything.
bool CObjectVfxPlugin::QueryOption(uint32_t id)
{
    if (!m_plugin)
        return false;
    int32_t answer = 0;
    VfxQueryRecord record{sizeof(VfxQueryRecord), sizeof answer, VFX_ANSWER_INT, id, 0, &answer};
    return SUCCEEDED(m_plugin->Query(0, &record)) && answer == 1;
}

bool CObjectVfxPlugin::QueryOption32()
{
    // The answer is remembered after the first question. As long as no plug-in is loaded nothing
    // is recorded, so the question is still put once there is one.
    if (!m_option32Asked && m_plugin) {
        m_option32 = QueryOption(VFX_QUERY_OPTION_32);
        m_option32Asked = true;
    }
    return m_option32;
}

bool CObjectVfxPlugin::QueryOption22() { return QueryOption(VFX_QUERY_OPTION_22); }

void CObjectVfxPlugin::RefreshParameters()
{
    if (!m_plugin || !m_parameterInterface)
        return;
    // The identity is read before the walk, because ReadParameterInfo registers each parameter
    // under it. A plug-in that does not answer is filed under GUID_NULL.
    VfxQueryRecord record{sizeof(VfxQueryRecord), sizeof(GUID), VFX_ANSWER_GUID, VFX_QUERY_ID, 0, &m_pluginId};
    if (FAILED(m_plugin->Query(0, &record)))
        m_pluginId = GUID_NULL;
    m_parameters.clear();
    EnumerateParameters(GUID_NULL);
}

// Walks the plug-in's parameter tree depth first, starting from GUID_NULL as the root. Groups are
// entered but not listed; the other nodes go into m_parameters, where Render looks for curves.
void CObjectVfxPlugin::EnumerateParameters(const GUID& node)
{
    VfxParameterRecord record{};
    record.size = sizeof record;
    // A plug-in that lists a node twice must not keep the walk going for ever.
    constexpr size_t kMostParameters = 1024;
    HRESULT result = m_parameterInterface->GetFirstChild(node, &record);
    while (SUCCEEDED(result) && m_parameters.size() < kMostParameters) {
        // A copy is kept because `record` is cleared for the next answer, while the current id is
        // still needed to ask for the sibling.
        const VfxParameterRecord current = record;
        if (!(current.flags & VFX_PARAMETER_GROUP)) {
            m_parameters.push_back(current.id);
            ReadParameterInfo(current.id);
        } else if (!IsEqualGUID(current.id, node)) {
            EnumerateParameters(current.id);
        }
        record = VfxParameterRecord{};
        record.size = sizeof record;
        result = m_parameterInterface->GetNextSibling(current.id, &record);
    }
}

// Registers a curve range for a parameter whose default, minimum and maximum are all finite
// numbers. Any other parameter stays in m_parameters but gets no row from here.
void CObjectVfxPlugin::ReadParameterInfo(const GUID& parameter)
{
    VfxValueRecord values[3]{};
    // The three constants also serve as indices into `values`, so they must stay within 0 to 2.
    for (uint32_t kind : {VFX_PARAMETER_DEFAULT, VFX_PARAMETER_MINIMUM, VFX_PARAMETER_MAXIMUM}) {
        VfxValueRecord& v = values[kind];
        v.size = sizeof v;
        if (FAILED(m_parameterInterface->GetValue(parameter, kind, &v)) || v.type != VFX_ANSWER_DOUBLE ||
            !std::isfinite(v.value))
            return;
    }
    const double low = values[VFX_PARAMETER_MINIMUM].value, high = values[VFX_PARAMETER_MAXIMUM].value;
    // An empty or reversed range would give a zero or negative divisor below; written this way,
    // the test lets only a real range through.
    if (!(high > low))
        return;
    // The curve values 0..65535 span the plug-in's range.
    EffectParameter row{};
    row.nameStringId = -1;
    row.curveColour = 0xFFFFFFFF;
    row.minimumValue = 0;
    row.maximumValue = 65535;
    row.displayMinimum = low;
    row.displayMaximum = high;
    // Maps the default onto the curve scale after limiting it to the range. With a range of 0 to
    // 10 and a default of 2.5, the share is 0.25 and 0.25 * 65535 = 16383.75 is rounded to 16384.
    row.defaultValue = static_cast<int32_t>(
        std::lround((std::clamp(values[VFX_PARAMETER_DEFAULT].value, low, high) - low) / (high - low) * 65535));
    row.curveCapable = 1;
    row.mediaMask = VIDEO_KIND_MASK | MF_EFFECT;
    RegisterPluginEffectParameter(m_pluginId, parameter, row);
}

bool CObjectVfxPlugin::OpenSettings() { return m_plugin && SUCCEEDED(m_plugin->Settings(0)); }

bool CObjectVfxPlugin::CloseSettings() { return m_plugin && SUCCEEDED(m_plugin->Settings(1)); }

void CObjectVfxPlugin::Notify(uint32_t code)
{
    if (m_plugin)
        m_plugin->Notify(code);
}

namespace {

// The connector's private data with a reference of the caller's, or null.
CVFXPluginPrivateData* SettingsOf(CVFXPluginConnector* connector)
{
    IUnknown* unknown = nullptr;
    if (!connector || FAILED(connector->GetPrivateData(&unknown)))
        return nullptr;
    // The cast holds because CVFXPluginConnector::GetPrivateData hands out nothing but its own
    // CVFXPluginPrivateData.
    return static_cast<CVFXPluginPrivateData*>(unknown);
}

} // namespace

int32_t CObjectVfxPlugin::GetSettingsSize()
{
    int32_t size = 0;
    if (CVFXPluginPrivateData* data = SettingsOf(m_connector)) {
        data->GetSize(&size);
        data->Release();
    }
    return size;
}

void* CObjectVfxPlugin::GetSettingsData()
{
    void* block = nullptr;
    if (CVFXPluginPrivateData* data = SettingsOf(m_connector)) {
        data->GetData(&block);
        data->Release();
    }
    // The reference is already given back, but the connector's own one keeps the block alive. The
    // pointer is good until the settings are replaced or the connector goes.
    return block;
}

bool CObjectVfxPlugin::SetPluginData(const void* source, int32_t size)
{
    // Replaces the settings with a copy of the bytes; a size below 1 is refused, so this cannot
    // empty them. `source` must not be this state's own block, since Allocate frees that before
    // the copy is made.
    CVFXPluginPrivateData* data = source && size >= 1 ? SettingsOf(m_connector) : nullptr;
    if (!data)
        return false;
    void* block = nullptr;
    const bool ok = SUCCEEDED(data->Allocate(size, &block)) && block;
    if (ok)
        std::memcpy(block, source, size);
    data->Release();
    return ok;
}

CObjectVfxPlugin* GetObjectVfxPlugin(const PlayListEntry* object)
{
    return object ? static_cast<CObjectVfxPlugin*>(object->ple_VfxPlugin) : nullptr;
}

// Gives an object its plug-in state, or returns the one it already has. Null means only that the
// object's source is no plug-in: a module that fails to load still leaves a state, which keeps the
// settings.
CObjectVfxPlugin* AttachObjectVfxPlugin(PlayListEntry* object)
{
    const VfxPluginSource* source = GetVfxPluginSource(object ? object->ple_PI : nullptr);
    if (!source)
        return nullptr;
    if (CObjectVfxPlugin* state = GetObjectVfxPlugin(object))
        return state;
    auto* state = new CObjectVfxPlugin(object);
    object->ple_VfxPlugin = state;
    // An entry-point plug-in runs from the library its source project holds and only needs a host
    // record here. A described one loads an instance for this object.
    if (source->entry)
        AttachFxPluginHostRecord(object);
    else
        state->LoadPlugin(source->description);
    return state;
}

int32_t GetObjectVfxPluginData(PlayListEntry* object, void* buffer, int32_t size)
{
    // Settings in an entry-point plug-in's host record take precedence over those in the plug-in
    // state.
    if (const FxHostRecord* record = GetObjectFxHostRecord(object); record && record->settings)
        return GetFxSettingsBytes(record, buffer, size);
    CObjectVfxPlugin* state = GetObjectVfxPlugin(object);
    const int32_t n = state ? state->GetSettingsSize() : 0;
    // The size is returned even when nothing was copied, so a caller can ask with a null buffer
    // first and come back with one that is large enough.
    if (buffer && n > 0 && size >= n)
        std::memcpy(buffer, state->GetSettingsData(), n);
    return n;
}

bool AttachObjectVfxPluginData(PlayListEntry* object, const void* data, int32_t size)
{
    const VfxPluginSource* source = GetVfxPluginSource(object ? object->ple_PI : nullptr);
    if (!source || !data || size < 1)
        return false;
    // The host record has to exist before it can take the bytes, hence the attaching first; it
    // changes nothing if the object already has its state.
    if (source->entry) {
        AttachObjectVfxPlugin(object);
        return SetFxSettingsBytes(GetObjectFxHostRecord(object), data, size);
    }
    if (CObjectVfxPlugin* state = GetObjectVfxPlugin(object))
        return state->SetPluginData(data, size);
    // Loading makes the connector whose private data holds the settings; the
    // plug-in asks for them when it needs them.
    auto* state = new CObjectVfxPlugin(object);
    object->ple_VfxPlugin = state;
    state->LoadPlugin(source->description);
    return state->SetPluginData(data, size);
}

namespace {

// Gives a copied object its own plug-in state. The target's pointers are overwritten without being
// released, so it must not own a record or state yet.
void CopyObjectVfxPlugin(PlayListEntry* target, const PlayListEntry* source)
{
    if (!target)
        return;
    target->ple_FxHostRecord = CopyFxPluginHostRecord(GetObjectFxHostRecord(source));
    CObjectVfxPlugin* other = GetObjectVfxPlugin(source);
    if (!other)
        return;
    auto* state = new CObjectVfxPlugin(target, other);
    target->ple_VfxPlugin = state;
    // The constructor above has already copied the settings, so the new instance finds them in its
    // connector while it starts. A source whose plug-in is not loaded is copied without trying the
    // module again.
    if (other->IsLoaded())
        state->LoadPlugin(other->Description());
}

} // namespace

// Fills the table through which other parts of the program reach the plug-in host. The lambdas fit
// functions to the signatures of their slots, dropping arguments or results the slot does not
// share.
void InstallVfxPluginServices()
{
    VideoServices& video = GetVideoServices();
    video.ReleaseObjectVfxPlugin = DetachObjectVfxPlugin;
    video.CopyObjectVfxPlugin = CopyObjectVfxPlugin;
    // The video effect data of an effect object is the model's block.
    video.ReleaseObjectVideoEffect = &FreeObjectEffectData;
    video.CloneObjectVideoEffect = [](PlayListEntry* target, PlayListEntry* source, uint32_t) {
        CopyObjectEffectData(target, source);
    };
    video.ReleaseProjectVfxPlugin = ReleaseProjectVfxPlugin;
    video.ReleaseTrackVideoPlugin = ClearTrackEffectCallRecord;
    video.IsVfxPluginFile = IsVfxPluginFile;
    // Video effect and 3D transition files load as projects of the plug-in host.
    video.LoadVideoPluginProjekt = [](const char* path, ProjektInfo* parent, double) {
        return CreatePluginSourceProject(path, parent);
    };
    // The settings of plug-in transitions travel in their objects' chunk.
    video.GetVfxPluginData = GetObjectVfxPluginData;
    video.AttachVfxPluginData = AttachObjectVfxPluginData;
    video.IsT3DFile = [](const char* path) {
        VfxPluginDescription description;
        return path && EndsWith(path, ".T3D") && ReadVfxPluginDescription(path, &description);
    };

    video.GetVfxPluginFolder = []() -> const char* {
        // Stays valid until the next call on this thread.
        static thread_local std::string folder;
        folder = ::GetVfxPluginFolder();
        return folder.empty() ? nullptr : folder.c_str();
    };
    video.HasAnyVfxPluginsFolder = [] {
        const std::string folder = ::GetVfxPluginFolder();
        std::error_code error;
        return !folder.empty() && std::filesystem::is_directory(folder, error);
    };
    // Walks up to the nearest folder named "Plugins" and answers whether it holds a video plug-in file.
    video.HasVfxPluginsFolder = [](const char* path) {
        if (!path)
            return false;
        std::string text(path);
        std::replace(text.begin(), text.end(), '\\', '/');
        std::error_code error;
        // For "/m/Plugins/a/x.VXX" the walk starts at "/m/Plugins/a" and stops at "/m/Plugins".
        // Only files directly in that folder are looked at, and the search ends there even when
        // none of them is a plug-in.
        for (std::filesystem::path folder = std::filesystem::path(text).parent_path();
             !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
            if (strcasecmp(folder.filename().c_str(), "Plugins") != 0)
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                if (entry.is_regular_file(error) && IsVfxPluginFile(entry.path().c_str()))
                    return true;
            return false;
        }
        return false;
    };

    // The 3D render-manager communicator also carries the hardware video path.
    video.Create3dManager = []() -> void* {
        auto* communicator = new ZQ3dManagerCommunicator;
        SetThreeDManager(communicator);
        return communicator;
    };
    video.Destroy3dManager = [](void* manager) {
        auto* communicator = static_cast<ZQ3dManagerCommunicator*>(manager);
        // The global pointer is cleared before the deletion, so that GetThreeDManager does not
        // return a deleted object. It stays when another communicator has taken its place.
        if (GetThreeDManager() == communicator)
            SetThreeDManager(nullptr);
        delete communicator; // closes it
    };
    video.StartHardwareAcceleration = [] { (void)OpenThreeDManager(); };
    video.StopHardwareAcceleration = &CloseThreeDManager;
    video.ThreeDStateWord = &ThreeDModuleStateWord;
    video.DescribeRenderer = &DescribeRenderer;
    video.UsedVideoMemory = &GetUsedVideoMemory;
    video.Is3DTransitionObject = [](PlayListEntry* object) {
        // The kind is read from the file name of the object's source project, and only when that
        // project carries a plug-in.
        const ProjektInfo* source = object ? object->ple_PI : nullptr;
        return source && GetVfxPluginSource(source) &&
               (EndsWith(source->pi_FileName, ".T3D") || EndsWith(source->pi_FileName, ".M3D"));
    };
    video.TakeThreeDSettingsFileName = &TakeThreeDSettingsFileName;

    // The one host lives until exit; each caller holds a reference.
    video.CreateVFXPluginHost = []() -> void* {
        CVFXPluginHost* host = GetVfxPluginHost();
        host->AddRef();
        return host;
    };
    video.DestroyVFXPluginHost = [](void* host) {
        if (host)
            static_cast<CVFXPluginHost*>(host)->Release();
    };

    // A border picture's relative source record goes into the entry-point
    // plug-in's settings, else to the plug-in state.
    video.SetRelativeSourceRecord = [](PlayListEntry* object, const void* record, int32_t size) {
        if (FxHostRecord* host = GetObjectFxHostRecord(object))
            (void)SetFxSettingsBytes(host, record, size);
        else if (CObjectVfxPlugin* state = GetObjectVfxPlugin(object))
            (void)state->SetPluginData(record, size);
    };
    video.EnterTransitionPreviewMode = [](PlayListEntry* object, ProjektInfo* project) {
        (void)::EnterTransitionPreviewMode(object, project);
    };
    video.EndVideoEffectPreview = &LeaveTransitionPreviewMode;
}

// Counterpart of InstallVfxPluginServices: a slot that is filled there has to be cleared here as
// well.
void RemoveVfxPluginServices()
{
    VideoServices& video = GetVideoServices();
    video.ReleaseObjectVfxPlugin = nullptr;
    video.CopyObjectVfxPlugin = nullptr;
    video.ReleaseObjectVideoEffect = nullptr;
    video.CloneObjectVideoEffect = nullptr;
    video.ReleaseProjectVfxPlugin = nullptr;
    video.ReleaseTrackVideoPlugin = nullptr;
    video.IsVfxPluginFile = nullptr;
    video.LoadVideoPluginProjekt = nullptr;
    video.GetVfxPluginData = nullptr;
    video.AttachVfxPluginData = nullptr;
    video.IsT3DFile = nullptr;
    video.GetVfxPluginFolder = nullptr;
    video.HasAnyVfxPluginsFolder = nullptr;
    video.HasVfxPluginsFolder = nullptr;
    video.Create3dManager = nullptr;
    video.Destroy3dManager = nullptr;
    video.StartHardwareAcceleration = nullptr;
    video.StopHardwareAcceleration = nullptr;
    video.ThreeDStateWord = nullptr;
    video.DescribeRenderer = nullptr;
    video.UsedVideoMemory = nullptr;
    video.Is3DTransitionObject = nullptr;
    video.TakeThreeDSettingsFileName = nullptr;
    video.CreateVFXPluginHost = nullptr;
    video.DestroyVFXPluginHost = nullptr;
    video.SetRelativeSourceRecord = nullptr;
    video.EnterTransitionPreviewMode = nullptr;
    video.EndVideoEffectPreview = nullptr;
}
