#include "shell/PathHelpers.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/List.h"
#include "core/PathNames.h"
#include "import/FileKinds.h"
#include "model/records/ModelRecords.h"
#include "platform/profile/Profile.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxExtension = 256;
constexpr int32_t kWaveProjectKind = 1;

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (IsPathSeparator(*c))
            name = c + 1;
    return name;
}

// Where the extension of the last component starts ('.'), or the end.
size_t ExtensionStart(const std::string& path)
{
    const size_t name = path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1;
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && dot >= name ? dot : path.size();
}

} // namespace

void EnsureTrailingBackslash(std::string& path)
{
    if (!path.empty() && !IsPathSeparator(path.back()))
        path += PATH_SEPARATOR;
}

std::string GetProjektFullPath(const ProjektInfo* project)
{
    if (!project)
        return {};
    return JoinPathString(project->pi_DirName, project->pi_FileName);
}

HRESULT AppendFileExtension(char* path, int size, const char* extension)
{
    if (!path || !*path || !extension || !*extension || std::strlen(extension) > kMaxExtension)
        return E_FAIL;
    const std::string added = extension[0] == '.' ? extension : std::string(".") + extension;
    std::string text = path;
    const size_t old = ExtensionStart(text);
    if (strcasecmp(text.c_str() + old, added.c_str()) == 0)
        return S_OK;
    std::string result = text + added;
    if (int(result.size()) >= size - 4)
        result = text.substr(0, old) + added;
    if (int(result.size()) + 1 > size)
        return E_FAIL;
    std::memcpy(path, result.c_str(), result.size() + 1);
    return S_OK;
}

bool IsSameMediaPath(const char* pathA, const char* pathB)
{
    if (!pathA || !pathB)
        return false;
    if (strcasecmp(pathA, pathB) == 0)
        return true;
    return *pathA && *pathB && strcasecmp(pathA + 1, pathB + 1) == 0 && IsCdromPath(pathA) && IsCdromPath(pathB);
}

bool DeleteMediaFileWithCompanions(const char* path)
{
    if (!path || !*path)
        return false;
    std::error_code error;
    const bool deleted = fs::is_regular_file(path, error) && RemoveFile(path, false);
    const std::string stem = PathWithoutExtension(path);
    for (const char* companion : {".WAV", ".AVD", ".HDP", ".H0"}) {
        const std::string file = stem + companion;
        if (file != path && fs::exists(file, error))
            RemoveFile(file.c_str(), false);
    }
    return deleted;
}

bool IsSampleSharedWithEarlierProject(ProjektInfo* arrangement, ProjektInfo* project, int count)
{
    if (!SampleBase || !project || project->pi_Kind != kWaveProjectKind || count >= SampleBase->sb_ProjektCount)
        return false;
    int index = 0;
    for (ListNode* node = GetFirstNode(&SampleBase->sb_ProjektList); node && index < count;
         node = GetNextNode(node), ++index) {
        auto* earlier = static_cast<ProjektInfo*>(node);
        if (strcasecmp(earlier->pi_FileName, project->pi_FileName) == 0 &&
            strcasecmp(earlier->pi_DirName, project->pi_DirName) == 0 && ProjectUsesSample(arrangement, earlier))
            return true;
    }
    return false;
}

std::string GetTranslatedName(const char* path)
{
    std::error_code error;
    if (!path || !*path || !fs::exists(path, error))
        return {};
    const std::string trimmed = WithoutTrailingSeparators(ForwardSlashes(path));
    const std::string name = NameWithoutExtension(FileNameOf(trimmed.c_str()));
    const std::string ini = JoinPathString(GetDirectoryString(trimmed.c_str()).c_str(), "translation.ini");
    std::string value(1024, '\0');
    const DWORD length = GetPrivateProfileString(name.c_str(), "name", name.c_str(), value.data(), DWORD(value.size()),
                                                 ini.c_str());
    value.resize(length);
    return value;
}

int ParseDvdTitleFileName(const char* path, long* title, long* part)
{
    if (!path)
        return 0;
    std::string name = NameWithoutExtension(FileNameOf(path));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    long t = 0, p = 0;
    unsigned long id = 0;
    if (std::sscanf(name.c_str(), "vts_%02ld_%ld_%08lX", &t, &p, &id) != 2)
        return 0;
    if (title)
        *title = t;
    if (part)
        *part = p;
    return 1;
}

std::string MakeFileIdSuffix(const char* path)
{
    struct statx info {};
    if (!path || ::statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME | STATX_SIZE, &info) != 0)
        return {};
    // File systems without a birth time give the last change instead.
    const statx_timestamp& born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    const ULONGLONG ticks = UnixTimeToFileTimeTicks(born.tv_sec, born.tv_nsec);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%04lX%04lX", static_cast<unsigned long>(ticks & 0xFFFF),
                  static_cast<unsigned long>((info.stx_size >> 8) & 0xFFFF));
    return suffix;
}
