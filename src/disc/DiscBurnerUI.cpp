/*
 * Serves the disc maker module's callbacks and carries encoding progress between the export engine
 * and the module. A single static DVDBurnerUI receives positions from the engine, turns them into
 * percentages for the module's function and keeps the module's answer until the engine asks
 * through CheckContinue. The extern "C" functions answer the module with small number codes, 0
 * meaning success, or with a pointer that is null on failure. They find movies among the open
 * projects in SampleBase's list or load them from disk, and pass burning, splitting and backup on
 * to other parts of the program. SetModuleProgress has to come before an encoding, since it
 * supplies the functions to call.
 */
#include "disc/DiscBurnerUI.h"

#include "disc/BurnerHandOff.h"

#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "disc/OnDiscEditing.h"
#include "disc/PhotoDiscs.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/UsageCounterServices.h"
#include "editing/DiscBackup.h"
#include "editing/DiscSplitting.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/mmio/FileSystem.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "shell/FileRequesters.h"
#include "shell/WorkFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

constexpr HRESULT kUserCancel = static_cast<HRESULT>(0x80040006u);
constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80040007u);
constexpr uint32_t kModeCancelStatus = 0x10, kModeStepScale = 0x20;
constexpr UINT kFindMovieTitle = 1525, kFindMovieFilter = 1517, kTempFolderTitle = 1542;

// The file name must match exactly, upper and lower case included; the folders are compared with a
// trailing slash added to both, so "/a/b" and "/a/b/" count as the same.
ProjektInfo* FindOpenArrangement(const std::string& folder, const std::string& name)
{
    if (!SampleBase)
        return nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (name == p->pi_FileName && WithTrailingSlash(folder) == WithTrailingSlash(p->pi_DirName))
            return p;
    return nullptr;
}

bool FileOpens(const std::string& path) { return !path.empty() && FileExists(path.c_str()); }

} // namespace

std::string FindMovedMovieFile(const char* path, const TMovieRef* reference)
{
    if (FileOpens(ToNativePath(path)))
        return ToNativePath(path);
    if (!reference)
        return {};
    const std::string name = GetFileNameString(path);
    // The wanted file's own name is looked for in the folder of the reference's path, which covers
    // a project moved together with its movies.
    const std::string beside = JoinPathString(GetDirectoryString(reference->path).c_str(), name.c_str());
    if (FileOpens(ToNativePath(beside.c_str())))
        return ToNativePath(beside.c_str());
    if (std::strlen(path) < 2 || path[1] != ':')
        return {};
    // Only the letter changes, the rest of the path stays: "D:\films\a.mvp" is tried as
    // "C:\films\a.mvp", then D, E and so on. Letters without a drive root are skipped, and the
    // first hit wins.
    for (char letter = 'C'; letter <= 'Y'; ++letter) {
        std::string moved = path;
        moved[0] = letter;
        if (!GetDriveRoot(letter).empty() && FileOpens(ToNativePath(moved.c_str())))
            return ToNativePath(moved.c_str());
    }
    return {};
}

namespace {

// The disc project files of a split: base name + 1, + 2 ... that follow
// each other in the folder.
uint32_t CountSplitDiscProjects(const std::string& folder, const std::string& baseName)
{
    uint32_t count = 0;
    // Counting stops at the first gap: with files 1, 2 and 4 present the result is 2.
    while (FileExists(JoinPathString(folder.c_str(), (baseName + std::to_string(count + 1) + ".MFI").c_str()).c_str()))
        ++count;
    return count;
}

} // namespace

DVDBurnerUI& GetBurnerUI()
{
    static DVDBurnerUI ui;
    return ui;
}

HRESULT DVDBurnerUI::QueryInterface(REFIID iid, void** out)
{
    // No reference is counted for the returned pointers: the object is static, and AddRef and
    // Release only return fixed numbers.
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IZQUserInterfaceCallback) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IZQUserInterfaceCallback*>(this);
        return S_OK;
    }
    if (IsEqualIID(iid, IID_IZQProprietaryDataSource)) {
        *out = static_cast<IZQProprietaryDataSource*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT DVDBurnerUI::SetProgressText(const char* text, int32_t)
{
    if (!m_text)
        return E_POINTER;
    // The record lives on the stack, so it is valid for the module only during this call. A
    // negative answer becomes E_FAIL.
    const TModuleText record{0, text};
    return m_text(&record, m_user) < 0 ? E_FAIL : S_OK;
}

HRESULT DVDBurnerUI::OpenProgress(const char*, int32_t start, int32_t end)
{
    // Each opening clears the cancel state of the encoding before it and sets the step scale back
    // to 1, so a scale given through SetMode has to come after this call.
    m_start = m_current = start;
    m_end = end;
    m_cancel = S_OK;
    m_scale = 1.0;
    m_remainder = 0.0;
    return S_OK;
}

HRESULT DVDBurnerUI::SetProgress(int32_t position)
{
    if (!m_progress)
        return S_OK;
    // A position of zero or more is absolute; a negative one is a step forward by its amount, so
    // -5 advances by 5.
    if (position >= 0) {
        m_current = position;
        m_remainder = 0;
    } else if (m_scale == 1.0) {
        m_current -= position;
    } else {
        // Scaled steps carry their fraction over, so rounding does not add up. With a scale of
        // 0.5, a step of -3 gives 1.5: the position advances by 1 and 0.5 is kept. The next -3
        // gives 2.0 and advances by 2.
        const double value = m_remainder - static_cast<double>(position) * m_scale;
        const double whole = std::trunc(value);
        m_current += static_cast<int32_t>(whole);
        m_remainder = value - whole;
    }
    m_current = std::min(m_current, m_end);
    // An empty or reversed range has no percentage and would divide by zero below, so the module
    // is not called.
    if (m_end - m_start <= 0)
        return S_OK;
    // The product is formed in 64 bits, since a distance above about 21 million times 100 no
    // longer fits in 32 bits.
    int percent = static_cast<int>(static_cast<int64_t>(m_current - m_start) * 100 / (m_end - m_start));
    // The percentage is mapped into the sub-range: with 50 to 80, 40 percent becomes 50 + 30 * 40
    // / 100 = 62. Equal limits leave it unmapped.
    if ((m_low != 0 || m_high != 100) && m_low != m_high)
        percent = m_low + (m_high - m_low) * percent / 100;
    // The answer is stored, not returned: SetProgress still gives S_OK and the engine learns of
    // the stop from CheckContinue. An answer of 0 does not clear an earlier cancel; only
    // OpenProgress or SetMode replaces it.
    switch (m_progress(percent, m_user)) {
    case 0: break;
    case 1: m_cancel = kUserCancel; break;
    case 3: m_cancel = kDiskFull; break;
    default: m_cancel = E_FAIL; break;
    }
    return S_OK;
}

HRESULT DVDBurnerUI::SetMode(uint32_t flags, void* data, uint32_t size)
{
    // Both modes take a raw value whose size must match exactly: 4 bytes for the cancel status, 8
    // for the step scale as a double.
    if (flags == kModeCancelStatus && data && size == 4) {
        std::memcpy(&m_cancel, data, 4);
        return S_OK;
    }
    if (flags == kModeStepScale && data && size == 8) {
        std::memcpy(&m_scale, data, 8);
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT DVDBurnerUI::GetProprietaryData(uint32_t kind, uint32_t subKind, int64_t key, uint32_t* first,
                                        const void** second, uint32_t)
{
    if (kind != 1 || subKind != 5)
        return E_FAIL;
    if (!first || !second)
        return E_POINTER;
    // Two non-zero words and the same key are needed for an answer. S_FALSE is a success code, so
    // a caller must compare with S_OK before it reads the outputs, which stay untouched here.
    if (!m_frameWords[0] || !m_frameWords[1] || key != m_frameKey)
        return S_FALSE;
    *first = m_frameWords[1];
    *second = reinterpret_cast<const void*>(static_cast<uintptr_t>(m_frameWords[0]));
    return S_OK;
}

void DVDBurnerUI::SetModuleProgress(ModuleProgressFn progress, ModuleTextFn text, void* user)
{
    m_progress = progress;
    m_text = text;
    m_user = user;
    // Going back to 0..100 means that a caller wanting a part of the range must call SetSubRange
    // after this function.
    SetSubRange(0, 100);
}

void DVDBurnerUI::SetSubRange(int32_t low, int32_t high)
{
    m_low = low;
    m_high = high;
}

void DVDBurnerUI::SetFrameCountAnswer(int64_t key, uint32_t first, uint32_t second)
{
    m_frameKey = key;
    m_frameWords[0] = first;
    m_frameWords[1] = second;
}

extern "C" int CBGetMovieInfo(void* movie, TMovieInfo* info)
{
    auto* project = static_cast<ProjektInfo*>(movie);
    // The pointer comes from the module, so it is checked against the open arrangements before any
    // field is read.
    if (!IsOpenArrangement(project))
        return 5;
    if (!info || info->cbSize < sizeof(TMovieInfo))
        return 3;
    // The record is filled locally and copied at the end. A caller with a larger record gets its
    // first part written, and its cbSize becomes the size used here.
    TMovieInfo filled{};
    filled.cbSize = sizeof filled;
    const std::string name = std::filesystem::path(project->pi_FileName).stem().string();
    std::snprintf(filled.name, sizeof filled.name, "%s", name.c_str());
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        filled.chapters += m->mle_Type == MARKER_CHAPTER;
    filled.onDisc = IsOnDiscEditingProject(project) ? 1 : 0;
    filled.length = PositionToDiscTime(GetProjektEnd(project, false), project);
    filled.aspect = static_cast<float>(project->pi_AspectRatio);
    std::memcpy(info, &filled, sizeof filled);
    return 0;
}

extern "C" void* CBLoadMovie(const char* path, int flag, TMovieRef* reference)
{
    // Either a path or a reference is enough; a non-zero flag gives null at once.
    if (flag || (!path && !reference))
        return nullptr;
    const char* named = reference ? reference->path : path;
    const std::string title = std::filesystem::path(GetFileNameString(named)).stem().string();
    // Disc project files and names ending in an underscore are not loaded from disk here: they
    // must already be open, in their own folder or else in that of the current disc project.
    if (EndsWithExtension(named, ".MFI") || EndsWithExtension(named, ".DIP") ||
        (!title.empty() && title.back() == '_')) {
        const std::string name = GetFileNameString(named);
        if (ProjektInfo* open = FindOpenArrangement(GetDirectoryString(named), name))
            return open;
        ProjektInfo* disc = GetCurrentDiscProject();
        return disc ? FindOpenArrangement(GetDiscProjectFolder(disc), name) : nullptr;
    }
    const char* given = path ? path : reference->path;
    std::string found = FindMovedMovieFile(given, reference);
    if (found.empty()) {
        std::string folder = GetDirectoryString(given), name = GetFileNameString(given);
        // When no search finds the file the user is asked, starting from the old folder and name;
        // a cancelled dialog ends in null.
        if (!AskFileName(&found, kFindMovieTitle, &folder, &name, kFindMovieFilter, ASKFILE_OPEN_FORM))
            return nullptr;
    }
    (void)SetPathSetting(kWorkFolderProjects, nullptr, GetDirectoryString(found.c_str()).c_str(), 0);
    // The state goes into the loader and comes back changed; it is written to the reference even
    // when loading returns null.
    char state = static_cast<char>(reference ? reference->loaderState : 63);
    const DWORD flags = reference && reference->onDisc ? 16 : 0;
    ProjektInfo* loaded = LoadProjectFileByType(found.c_str(), 1, 0, &state, flags);
    if (reference)
        reference->loaderState = static_cast<uint8_t>(state);
    return loaded;
}

extern "C" const char* CBGetErrorText(int number)
{
    // The returned text sits in one static buffer, so the next call overwrites it.
    static char text[64];
    std::snprintf(text, sizeof text, "Error %ld", static_cast<long>(number));
    return text;
}

extern "C" int CBAskTempDir()
{
    std::string folder;
    (void)GetPathSettingStr(kWorkFolderTemp, nullptr, &folder, 0);
    // The folder is saved as a setting only after the disc maker has accepted it; a cancelled
    // dialog or a refused folder gives 4 and leaves the setting alone.
    if (!AskDirectory(kTempFolderTitle, &folder, nullptr) || !SetDiscMakerTempDir(folder.c_str()))
        return 4;
    (void)SetPathSetting(kWorkFolderTemp, nullptr, folder.c_str(), 0);
    return 0;
}

// The hand-offs to the burning program: photo shows, picture discs and
// the projects the module names.
namespace {

// The open slide-show movies of the module's paths.
std::vector<ProjektInfo*> OpenSlideShows(const char* const* files, int count)
{
    std::vector<ProjektInfo*> shows;
    for (int i = 0; i < count && SampleBase; ++i) {
        if (!files[i])
            continue;
        // Paths are compared without regard to case. The result keeps the module's order, a path
        // that is not open is left out, and a path named twice appears twice.
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (strcasecmp(JoinPathString(p->pi_DirName, p->pi_FileName).c_str(), files[i]) == 0) {
                shows.push_back(p);
                break;
            }
    }
    return shows;
}

} // namespace

extern "C" int CBBurnPictureDisc(int kind, const char* const* files, int count)
{
    if (!files || count <= 0)
        return 3;
    // Kinds 2 and 3 burn the named shows. Kind 4 takes no files from the list, although the check
    // above still requires one.
    if (kind == 2 || kind == 3) {
        GetUsageCounterServices().CountUse("BurnBurnVandrelDisc", "ZQCDR_BURN", 0, 1, 1);
        return BurnPhotoShows(OpenSlideShows(files, count)) == 1 ? 0 : 1;
    }
    if (kind == 4) {
        GetUsageCounterServices().CountUse("BurnJPEGDisc", "ZQCDR_BURN", 0, 1, 1);
        return BurnPictureDisc() == 1 ? 0 : 1;
    }
    return 1;
}

extern "C" int CBBurnProjects(int kind, void* const* projects, int count)
{
    if (!projects || count <= 0)
        return 3;
    if (kind > 2)
        return 1;
    GetUsageCounterServices().CountUse("BurnProjects", "ZQCDR_BURN", 0, 1, 1);
    auto** movies = reinterpret_cast<ProjektInfo**>(const_cast<void**>(projects));
    return BurnHandedProjects(kind, movies, count) ? 0 : 1;
}

extern "C" int CBSplitMovieForDiscs(TMultiDiscNames* names, int mediumType, int64_t discBytes)
{
    // Medium types 0, 1 and 2 become codes 27, 28 and 29, anything else 0. The size is passed in
    // whole MiB, rounded down: 4,700,372,992 bytes become 4482.
    const int code = mediumType == 0 ? 27 : mediumType == 1 ? 28 : mediumType == 2 ? 29 : 0;
    (void)SplitProjectForDiscs(true, code, static_cast<int32_t>(discBytes / 1'048'576));
    if (!names || names->cbSize < sizeof(TMultiDiscNames))
        return 1;
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc)
        return 1;
    const std::string folder = WithTrailingSlash(GetDiscProjectFolder(disc));
    // A disc project "Holiday.MFI" gives the base "Holiday_disc", and the files counted are
    // "Holiday_disc1.MFI", "Holiday_disc2.MFI" and so on.
    const std::string base = std::filesystem::path(GetDiscProjectName(disc)).stem().string() + "_disc";
    std::snprintf(names->baseName, sizeof names->baseName, "%s", base.c_str());
    names->count = CountSplitDiscProjects(folder, base);
    names->value256 = 256;
    std::snprintf(names->folder, sizeof names->folder, "%s", folder.c_str());
    std::snprintf(names->extension, sizeof names->extension, "%s", ".MFI");
    return names->count > 0 ? 0 : 1;
}

extern "C" int CBBackupDiscProject(const char* path, int pack)
{
    // A path the 260-byte buffer cannot hold is refused, never cut short.
    if (!path || std::strlen(path) >= 260)
        return 1;
    char copy[260];
    std::snprintf(copy, sizeof copy, "%s", path);
    return BackupDiscProject(copy, pack == 1) ? 0 : 1;
}

extern "C" int CBDiscTypeChanged()
{
    if (!GetMainFrameServices().GetMainFrame())
        return 1;
    int type = 0;
    // If the module cannot name its type, the current one stays; the fill level is refreshed and 0
    // returned in both cases.
    if (QueryModuleDiscType(&type)) {
        CurrentDisc().moduleType = type;
        (void)SwitchDiscType(type, false, true);
    }
    GetMainFrameServices().UpdateDiscFillLevel();
    return 0;
}
