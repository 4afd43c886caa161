/*
 * Loads the disc-maker library, drives it through entries looked up by name, and converts between
 * the program's data and the module's records. InitDiscMakerFrom prepares the disc project, loads
 * the library, hands over the initialisation record and then has a video disc created, whose
 * handle is kept in the disc project. Later calls fetch that handle from there and pass it to the
 * module. ExitDiscMaker ends the module but leaves the library mapped, so UnloadDiscMakerModule
 * has to follow it. A missing library shows up as a null entry, which the callers test before
 * calling.
 */
#include "disc/DiscMakerModule.h"

#include "disc/DiscMenuMediaInfo.h"

#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMovies.h"
#include "disc/DiscPreview.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"

#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "editing/ProjectNaming.h"
#include "gui/dialogs/SkinFiles.h"
#include "export/ExportUtilities.h"
#include "listeners/DiscServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/com/Com.h"
#include "shell/SystemHelpers.h"
#include "shell/WorkFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>

namespace {

// Null means no module. FindDiscMakerEntry tests it on each lookup, so clearing it turns the
// module's operations off.
void* g_discMakerLibrary = nullptr;

// The source record of the last chunk load or save, released after the call.
std::unique_ptr<TVideoDiscSource> g_chunkSource;

// A path longer than the record's field is cut, still with its terminating zero, and a null path
// becomes an empty one.
TVideoDiscSource MakeVideoDiscSource(const char* path, bool append)
{
    TVideoDiscSource source{};
    std::snprintf(source.path, sizeof source.path, "%s", path ? path : "");
    source.marker = 0x3F;
    source.append = append ? 1 : 0;
    return source;
}

// Accepts null, so a record field the module left untouched can be passed straight in.
void Release(IUnknown* object)
{
    if (object)
        object->Release();
}

// The record's disc name: the file name without its extension, cut to the
// field on a character boundary.
void SetVideoDiscName(TVideoDiscProp& prop, const char* name)
{
    std::string title = std::filesystem::path(name ? name : "").stem().string();
    // One byte stays reserved for the terminating zero. The loop then looks at the first byte
    // dropped: if it is a UTF-8 continuation byte, the cut lies inside a character and moves back.
    // With a limit of 7 and a two-byte character at bytes 6 and 7, the length becomes 6 and the
    // whole character goes.
    size_t length = std::min(title.size(), sizeof prop.name - 1);
    while (length > 0 && length < title.size() && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(prop.name, title.data(), length);
    prop.name[length] = 0;
}

std::string DefaultDiscProjectName()
{
    std::string folder = GetVipDirectory();
    return MakeDefaultDiscProjectName("", folder);
}

std::string VideoFolder()
{
    const char* videos = GetMyVideoDirectory();
    if (videos && *videos)
        return videos;
    return {};
}

} // namespace

// The disc project's data pointer holds the 32-bit handle itself, not an address, so it must not
// be dereferenced or freed.
uint32_t GetDiscProjectVideoDisc(ProjektInfo* disc)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetDiscProjectData(disc)));
}

void SetDiscProjectVideoDisc(ProjektInfo* disc, uint32_t handle)
{
    SetDiscProjectData(disc, reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
}

bool IsDiscMakerLoaded() { return g_discMakerLibrary != nullptr; }

// Looks the name up afresh each time, so no caller holds an entry address across an unload.
void* FindDiscMakerEntry(const char* name) { return g_discMakerLibrary ? ::dlsym(g_discMakerLibrary, name) : nullptr; }

void UnloadDiscMakerModule()
{
    if (g_discMakerLibrary)
        ::dlclose(g_discMakerLibrary);
    g_discMakerLibrary = nullptr;
    // The markers' chapter data lived in the module: a marker made later
    // where one of them lay must not inherit its number.
    ForgetChapterData();
}

TVideoDiscProp MakeVideoDiscProp()
{
    TVideoDiscProp prop{};
    prop.cbSize = sizeof prop;
    prop.toolTips = ProgramToolTipsOn() ? 1 : 0;
    // The host fields come from the movies shown in views; the last one wins.
    if (SampleBase)
        for (auto* movie = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); movie; movie = NextEntry(movie)) {
            // Movies without a view are skipped; if none has one, the border fields stay zero.
            if (!HasProjektView(movie))
                continue;
            prop.safeBorder = movie->pi_SafeAreaOn ? 1 : 0;
            // Margins are limited to what a byte holds: 300 becomes 255 and -5 becomes 0, where a
            // bare cast would wrap.
            for (int i = 0; i < 4; ++i)
                prop.borders[i] = static_cast<uint8_t>(std::clamp(movie->pi_SafeAreaMargins[i], 0, 255));
            prop.borderColour = 0x808080;
        }
    return prop;
}

// The handle goes into the disc project only when a movie is given; a caller passing null has to
// store the returned handle itself.
uint32_t CreateVideoDiscForProject(ProjektInfo* movie, const char* name)
{
    const auto create = DiscMakerEntry<CreateVideoDiscFn>("CreateVideoDisc");
    if (!create)
        return 0;
    TVideoDiscProp prop = MakeVideoDiscProp();
    SetVideoDiscName(prop, name);
    const uint32_t handle = create(&prop);
    if (handle && movie) {
        ProjektInfo* disc = GetCurrentDiscProject();
        SetDiscProjectVideoDisc(disc, handle);
        (void)DiscMakerAddMovie(movie);
    }
    (void)SwitchDiscType(LoadLastDiscType(), true, true);
    (void)PushVideoDiscProperties();
    return handle;
}

// A missing entry leaves the stored handle alone. After a deletion the handle is zeroed, so a
// second call finds nothing and returns false instead of passing a dead handle to the module.
bool DeleteVideoDiscOf(ProjektInfo* disc)
{
    const uint32_t handle = GetDiscProjectVideoDisc(disc);
    const auto remove = DiscMakerEntry<DeleteVideoDiscFn>("DeleteVideoDisc");
    if (!remove || !handle)
        return false;
    TVideoDiscProp prop = MakeVideoDiscProp();
    remove(handle, &prop);
    // The module may hand back an object in the record, and the reference is given up here.
    Release(prop.returned);
    SetDiscProjectVideoDisc(disc, 0);
    return true;
}

bool InitDiscMaker(ProjektInfo* project)
{
    return InitDiscMakerFrom(CurrentProgramFolder() + kDiscMakerModuleName, project);
}

bool InitDiscMakerFrom(const std::string& modulePath, ProjektInfo* project)
{
    // The disc project gets its name and folder before the module is looked for, so it has them
    // even when the program runs without one.
    SetCurrentDiscProject(DiscProjectRecord());
    ProjektInfo* disc = GetCurrentDiscProject();
    if (disc) {
        SetDiscProjectName(disc, DefaultDiscProjectName().c_str());
        SetDiscProjectFolder(disc, WithTrailingSlash(GetVipDirectory()).c_str());
    }

    // Only the program's own file is loaded: an absolute path, no search.
    if (modulePath.empty() || modulePath[0] != '/')
        return true;
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at some later call,
    // and RTLD_LOCAL keeps its symbols from serving other libraries.
    g_discMakerLibrary = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_discMakerLibrary) {
        LogPrintfEx(DiscMakerLogLevel(), 0, "DiskMaker: no module at %s", modulePath.c_str());
        return true;
    }
    const auto init = DiscMakerEntry<InitDMDLLFn>("InitDMDLL");
    if (!init) {
        UnloadDiscMakerModule();
        return false;
    }

    // The record below takes plain pointers to this string and these buffers, so they must stay
    // alive until init has returned.
    const std::string title = GetProgramTitle().substr(0, 30);
    char configFolder[256] = {}, tempFolder[256] = {}, videoFolder[260] = {};
    if (CConfigurationManager* manager = GetConfigurationManager())
        std::snprintf(configFolder, sizeof configFolder, "%s", manager->GetUserConfigPath().c_str());
    std::string temp;
    (void)GetPathSettingStr(kWorkFolderTemp, nullptr, &temp, 0);
    std::snprintf(tempFolder, sizeof tempFolder, "%s", temp.c_str());
    const std::string videos = VideoFolder();
    std::snprintf(videoFolder, sizeof videoFolder, "%s", videos.c_str());

    TDiscMakerInit record{};
    record.cbSize = sizeof record;
    record.callbacks = &BuildDiscMakerCallbacks(ReadUseBufferBurn());
    record.applicationTitle = title.empty() ? nullptr : title.c_str();
    record.caption = "Orvex disc maker";
    record.featureFlags = discmaker::kFeatureFlags;
    record.hostId = discmaker::kHostId;
    record.configFolder = configFolder;
    record.tempFolder = tempFolder;
    record.videoFolder = videos.empty() ? nullptr : videoFolder;
    record.encoderFlags = discmaker::kEncoderBase;
    // At most one encoder flag joins the base: FLV is tested first, and H.264 counts only when FLV
    // is not selected.
    if (IsFlvEncoderSelected())
        record.encoderFlags |= discmaker::kEncoderFlv;
    else if (GetEncoderToUse() == 1)
        record.encoderFlags |= discmaker::kEncoderH264;
    // A module that refused its initialisation is unloaded without ExitDMDLL, unlike the one with
    // the wrong version below, which had already started.
    if (init(&record) != 0) {
        UnloadDiscMakerModule();
        return false;
    }

    // A module too old for the program is ended at once: it gets no call but
    // ExitDMDLL, and the disc project keeps no video disc of it.
    if (const auto version = DiscMakerEntry<GetDllVersionNrFn>("GetDllVersionNr");
        version && version() < discmaker::kRequiredVersion) {
        ShowMessageText("Wrong version of RARAzuvi.dll", MB_OK);
        if (const auto exit = DiscMakerEntry<ExitDMDLLFn>("ExitDMDLL"))
            exit();
        UnloadDiscMakerModule();
        return false;
    }

    (void)SetDiscMakerTempDir(tempFolder);
    // Covers a null project as well, for which CreateVideoDiscForProject returns the handle
    // without storing it.
    const uint32_t handle = CreateVideoDiscForProject(project, disc ? disc->pi_FileName : "");
    if (handle)
        SetDiscProjectVideoDisc(disc, handle);
    // Comes last so that changes counted during the setup above do not remain.
    SetProjektChangeCount(disc, 0);
    return true;
}

// The order matters: preview, tab, window and video disc are dealt with while the module can still
// answer, and ExitDMDLL comes after them. IsDiscMakerLoaded stays true until the library is
// unloaded.
void ExitDiscMaker()
{
    if (!IsDiscMakerLoaded())
        return;
    // A preview still running tells the module of its stop: that notice
    // lives in the module and must not outlast it.
    (void)CBStopPreview();
    GetDiscServices().HideDiscMakerEditTab();
    GetDiscServices().DestroyDiscMakerWindow();
    (void)DeleteVideoDiscOf(GetCurrentDiscProject());
    ReleaseBackgroundMedia();
    ForgetPendingMovieChanges();
    if (const auto exit = DiscMakerEntry<ExitDMDLLFn>("ExitDMDLL"))
        exit();
}

int LoadDiscFromProjectChunk(const char* path, HMMIO file)
{
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!path || !file || !disc)
        return 0;
    const auto load = DiscMakerEntry<LoadVideoDiscFromChunkFn>("LoadVideoDiscFromChunk");
    if (!load)
        return 0;
    // Held at file level so that CurrentChunkSource can give it to code running during the
    // module's call.
    g_chunkSource = std::make_unique<TVideoDiscSource>(MakeVideoDiscSource(path, false));
    const int result = load(GetDiscProjectVideoDisc(disc), file, path, 0, g_chunkSource.get());
    g_chunkSource.reset();
    // The module answers 0 for success, while this function's callers expect 1;
    // SaveDiscToProjectChunk passes the module's number on unchanged.
    return result == 0 ? 1 : 0;
}

int SaveDiscToProjectChunk(const char* path, HMMIO file, uint32_t flags)
{
    ProjektInfo* disc = GetCurrentDiscProject();
    const auto save = DiscMakerEntry<SaveVideoDiscToChunkFn>("SaveVideoDiscToChunk");
    if (!path || !file || !disc || !save)
        return 1;
    g_chunkSource = std::make_unique<TVideoDiscSource>(MakeVideoDiscSource(path, false));
    const int result = save(GetDiscProjectVideoDisc(disc), file, path, flags, g_chunkSource.get());
    g_chunkSource.reset();
    return result;
}

const TVideoDiscSource* CurrentChunkSource() { return g_chunkSource.get(); }

bool IsDiscMakerBusy()
{
    const auto state = DiscMakerEntry<GetWorkStateFn>("GetWorkState");
    return state && state() == 1;
}

bool SetDiscMakerTempDir(const char* folder)
{
    const auto set = DiscMakerEntry<SetTempDirFn>("SetTempDir");
    return folder && set && set(folder) == 0;
}

// Skin 3 with the simple interface gives the folder "Default_easy_Skin03/" under Skins and the
// suffix "_Skin03". Without a numbered skin the suffix is empty, and the folder is "Default_easy/"
// for the simple interface or Skins itself for the full one.
bool ApplyDiscMakerSkin(int mode, bool simpleInterface)
{
    const auto set = DiscMakerEntry<SetSkinFn>("SetSkin");
    if (!set)
        return false;
    char skins[MAX_PATH] = "";
    (void)GetProgramFolderPath(skins, "Skins", nullptr, false);
    std::string folder = skins;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string suffix;
    const char* design = simpleInterface ? "Default_easy" : "Default";
    if (const int skin = GetActiveSkinNumber(); skin > 0) {
        char number[16];
        std::snprintf(number, sizeof number, "_Skin%02d", skin);
        suffix = number;
        folder += design + suffix + "/";
    } else if (simpleInterface) {
        folder += std::string(design) + "/";
    }
    return set(mode == 1 ? 1 : 0, folder.c_str(), suffix.c_str()) == 0;
}

// Rescales from the project's rate to 48000 units a second: at 44100, position 22050 becomes
// 24000. The division drops the remainder, so a round trip can lose one: position 1 becomes 1 and
// comes back as 0.
TDiscTime PositionToDiscTime(int64_t position, const ProjektInfo* project)
{
    TDiscTime time{};
    if (project && project->pi_Periods > 0)
        time.value = position * 48000 / project->pi_Periods;
    else
        time.value = position;
    return time;
}

int32_t DiscTimeToPosition(const TDiscTime& time, const ProjektInfo* project)
{
    // Only unit 0 is rescaled; for any other unit the low 32 bits of the value are returned as the
    // position.
    if (time.unit != 0)
        return static_cast<int32_t>(static_cast<uint64_t>(time.value) & 0xFFFFFFFFu);
    const int64_t rate = project && project->pi_Periods > 0 ? project->pi_Periods : 44100;
    return static_cast<int32_t>(time.value * rate / 48000);
}

int MapModuleResult(HRESULT code)
{
    if (code == S_OK)
        return 0;
    if (code == E_ABORT || code == static_cast<HRESULT>(0x80040006))
        return 4;
    if (code == static_cast<HRESULT>(0x80040009))
        return 10;
    return 1;
}

int ReportCallbackFailure(const char* name, const CInfoException& exception)
{
    // An exception carrying a success code is turned into E_FAIL, which maps to 1; otherwise S_OK
    // would reach the module as 0, meaning done.
    const HRESULT code = FAILED(exception.GetCode()) ? exception.GetCode() : E_FAIL;
    const int level = DiscMakerLogLevel();
    LogPrintfEx(level, 0, "%s%s failed", "DiskMaker: ", name);
    exception.Trace(level);
    return MapModuleResult(code);
}
