/*
 * Checks each listed file once more against the disk and against what is in use, unlinks those
 * that pass, and sorts the paths into deleted and kept for the caller to report.
 */
#include "maintenance/CleanerDeletion.h"

#include "platform/mmio/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

CleanerDeletion DeleteListedFiles(const std::vector<const CDelFile*>& files, const std::set<std::string>& openInProgram)
{
    CleanerDeletion result;
    // Gathered once for the whole list, because it walks the open descriptors of the user's other
    // processes.
    const std::set<FileIdentity> openElsewhere = FilesOpenInOtherProcesses();
    for (const CDelFile* file : files) {
        if (!file)
            continue;
        const std::string path = ToNativePath(file->GetPath());
        struct stat st {};
        // A failed lstat makes this false, so a file that is already gone is reported as kept.
        const bool still = lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
                           uint64_t(st.st_dev) == file->Device() && uint64_t(st.st_ino) == file->Inode() &&
                           FileChangeTime(st) == file->ChangeTime();
        const bool inUse = openInProgram.count(CanonicalPath(path)) != 0 ||
                           openElsewhere.count({uint64_t(st.st_dev), uint64_t(st.st_ino)}) != 0 ||
                           (S_ISREG(st.st_mode) && IsFileLockedElsewhere(path.c_str()));
        // unlink stands last so that it runs only when no earlier test objects; its own failure
        // also means kept.
        if (!still || inUse || CHDCFileName(path.c_str()).IsProtected(true) || unlink(path.c_str()) != 0) {
            result.kept.push_back(file->GetPath());
            continue;
        }
        result.deleted.push_back(file->GetPath());
    }
    return result;
}

bool RemoveFolderWhenEmpty(const std::string& folder)
{
    // rmdir removes only an empty folder.
    return !folder.empty() && rmdir(ToNativePath(folder.c_str()).c_str()) == 0;
}
