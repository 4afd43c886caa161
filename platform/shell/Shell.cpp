/*
 * Answers a folder request in three stages: the code is stripped of its flag bits and mapped to a
 * path, the path is checked against the caller's buffer, and the disk is asked whether the folder
 * exists. Environment variables and user-dirs.dirs are read again for each request, so nothing is
 * cached and no state is shared between calls. An empty string is the helpers' way of saying that
 * a code has no folder, and it reaches the caller as E_INVALIDARG.
 */
#include "platform/shell/Shell.h"

#include "platform/registry/FileStore.h"
#include "platform/win32/Errors.h"
#include "platform/win32/MachineRoot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both come back as an empty string, so callers have a single
// case to test.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Home()
{
    std::string home = Env("HOME");
    return home.empty() ? std::string("/") : home;
}

// An XDG base folder: the variable when it holds an absolute path, else
// the home folder's default.
std::string BaseDir(const char* variable, const char* fallback)
{
    std::string v = Env(variable);
    return (!v.empty() && v[0] == '/') ? v : Home() + "/" + fallback;
}

std::string Unslashed(std::string path)
{
    // Stops at one character so that the root folder stays "/" instead of becoming empty, which
    // would mean no folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// One entry of user-dirs.dirs, e.g. XDG_MUSIC_DIR="$HOME/Music". Only
// "$HOME/..." and absolute paths are valid there.
std::string UserDir(const std::string& name, const char* fallback)
{
    std::string text;
    std::string result;
    if (tev::platform::ReadWholeFile(BaseDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", text)) {
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            size_t start = line.find_first_not_of(" \t");
            // The '=' is part of the comparison, so a longer name that merely begins with this one
            // doesn't match. A later valid entry overrides an earlier one, since result is
            // reassigned.
            if (start == std::string::npos || line[start] == '#' ||
                line.compare(start, name.size() + 1, name + "=") != 0)
                continue;
            std::string value = line.substr(start + name.size() + 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            std::string expanded;
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    expanded += value[++i];
                else
                    expanded += value[i];
            }
            // With HOME=/home/user, "$HOME/Music" gives /home/user/Music. The check of the sixth
            // character keeps "$HOMEWORK/a" from being expanded.
            if (expanded.rfind("$HOME", 0) == 0 && (expanded.size() == 5 || expanded[5] == '/'))
                result = Home() + expanded.substr(5);
            else if (!expanded.empty() && expanded[0] == '/')
                result = expanded;
        }
    }
    if (result.empty())
        return Home() + "/" + fallback;
    // Pointing an entry at the home folder switches it off.
    if (Unslashed(result) == Unslashed(Home()))
        return std::string();
    return Unslashed(result);
}

// The folder of a code, empty when the code has none.
std::string FolderOf(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP: return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_PERSONAL: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_MYPICTURES: return UserDir("XDG_PICTURES_DIR", "Pictures");
    case CSIDL_MYMUSIC: return UserDir("XDG_MUSIC_DIR", "Music");
    case CSIDL_MYVIDEO: return UserDir("XDG_VIDEOS_DIR", "Videos");
    case CSIDL_APPDATA: return BaseDir("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA: return BaseDir("XDG_DATA_HOME", ".local/share");
    case CSIDL_PROFILE: return Unslashed(Home());
    case CSIDL_COMMON_PROGRAMS: return BaseDir("XDG_DATA_HOME", ".local/share") + "/applications";
    case CSIDL_COMMON_APPDATA: return MachineRootFolder() + "/shared";
    case CSIDL_PROGRAM_FILES_COMMON: return MachineRootFolder() + "/common-files";
    case CSIDL_SENDTO:
    case CSIDL_DRIVES: return std::string();
    default: return std::string();
    }
}

} // namespace

HRESULT SHGetFolderPath(HWND, int nFolder, HANDLE, DWORD, LPSTR pszPath)
{
    if (!pszPath)
        return E_POINTER;
    pszPath[0] = '\0';
    // The flags share the integer with the code: 0x8005 becomes 0x0005, CSIDL_PERSONAL.
    const std::string folder = FolderOf(nFolder & ~CSIDL_FLAG_MASK);
    // A path of MAX_PATH - 1 characters is the longest that fits with its terminating NUL.
    if (folder.empty() || folder.size() >= static_cast<size_t>(MAX_PATH))
        return E_INVALIDARG;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (!(nFolder & CSIDL_FLAG_CREATE))
            return S_FALSE;
        fs::create_directories(folder, ec);
        if (ec)
            return HRESULT_FROM_WIN32(Win32ErrorFromErrno(ec.value()));
    }
    // Reached only when the folder exists or was just made; the other outcomes leave the buffer
    // with the empty string set above.
    std::memcpy(pszPath, folder.c_str(), folder.size() + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPSTR pszPath, int csidl, BOOL fCreate)
{
    // S_FALSE is a success code too, so the result is compared with S_OK itself: a missing folder
    // must give FALSE.
    return SHGetFolderPath(hwndOwner, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT,
                           pszPath) == S_OK
               ? TRUE
               : FALSE;
}
