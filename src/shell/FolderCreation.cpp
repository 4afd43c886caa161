/*
 * Tells whether a path names an existing folder and creates missing ones, with or without asking
 * the user. Paths may carry drive letters and backslashes; they are converted to native form
 * before the file system calls, while roots are recognised from the text as given.
 * AskCreateDirectory builds on the other two steps: check, ask, create, and report a failure.
 */
#include "shell/FolderCreation.h"

#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "projectfiles/MovieProject.h"
#include "shell/ButtonTexts.h"

#include "platform/mmio/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr UINT kFolderMissingQuestion = 3191;
constexpr UINT kCannotCreateFolder = 1625;

// "/", or a known drive's letter and colon with or without a separator.
bool IsRoot(const std::string& path)
{
    if (!path.empty() && path.find_first_not_of("/\\") == std::string::npos)
        return true;
    return IsDriveRootText(path) && !GetDriveRoot(path[0]).empty();
}

// Drive letters become their roots, '\\' becomes '/'.
std::string NativeFolder(const std::string& path) { return WithoutTrailingSeparators(ToNativePath(path.c_str())); }

} // namespace

bool HasDriveLetter(const std::string& path)
{
    // The cast matters: isalpha is undefined for negative values, which a plain char above 127 can
    // have.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Judges the text alone: "C:" and "C:\" pass, "C:\x" does not. Whether the drive is known is
// checked in IsRoot.
bool IsDriveRootText(const std::string& path)
{
    return HasDriveLetter(path) && (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

bool IsExistingDirectory(const std::string& path)
{
    if (IsRoot(path))
        return true;
    const std::string folder = NativeFolder(path);
    struct stat info {};
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryTree(const std::string& path, int* errorCode)
{
    const std::string folder = NativeFolder(path);
    if (IsRoot(path) || IsExistingDirectory(folder))
        return true;
    if (folder.empty())
        return false;
    // Tries the full path first and climbs only on failure. For "/a/b/c" with only "/a" present,
    // the first mkdir fails, the recursion makes "/a/b", and the second mkdir succeeds.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        const size_t slash = folder.rfind('/');
        // Stops below "/", which ends the recursion. Its result is ignored because the retry shows
        // whether the parent is there.
        if (slash != std::string::npos && slash > 0)
            CreateDirectoryTree(folder.substr(0, slash), nullptr);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            if (errorCode)
                *errorCode = errno;
            return false;
        }
    }
    // EEXIST may also mean a file of that name, so the folder is checked once more; errorCode is
    // not set in that case.
    return IsExistingDirectory(folder);
}

bool AskCreateDirectory(const std::string& path)
{
    if (IsExistingDirectory(path))
        return true;
    const std::string question = path + "\n" + StringTableText(kFolderMissingQuestion);
    // Any answer other than the first button counts as a refusal and returns without a message.
    if (AskTwoButtons(question.c_str(), IDS_OK, IDS_CANCEL, MB_ICONEXCLAMATION) != 1)
        return false;
    if (CreateDirectoryTree(path))
        return true;
    ShowMessage(FormatProjectFileText(kCannotCreateFolder, path.c_str()).c_str());
    return false;
}
