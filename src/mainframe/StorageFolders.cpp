/*
 * Measures the free room behind each configured storage folder against a limit and asks the user
 * for another place when it falls short. CheckStorageFolders walks a table of folder kinds, reads
 * the configured path and lets ChooseFolder decide; an unchanged folder is only created again, a
 * new one goes to the table's take function. The take functions store the path settings and also
 * tell the explorer buttons and the disc maker, so a new folder has to pass through them and not
 * through SetPathSetting alone.
 */
#include "mainframe/StorageFolders.h"

#include "core/StringTable.h"
#include "listeners/DiscServices.h"
#include "model/ExplorerServices.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/DirDialog.h"
#include "shell/FolderCreation.h"
#include "shell/RequesterQuestions.h"
#include "shell/WorkFolders.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_RECORD_FOLDER_TITLE = 2126, IDS_IMAGE_FOLDER_TITLE = 3631, IDS_NO_ROOM = 2127;
constexpr UINT IDS_CHOOSE_FOLDER = 2128, IDS_APPLY_FOLDER = 2129, IDS_KEEP_FOLDER = 2130;
constexpr UINT IDS_RECORD_FOLDER = 3271;
constexpr int kKeep = 1, kChoose = 2;

std::string WithSlashBehind(std::string root)
{
    if (root.empty() || root.back() != '/')
        root += '/';
    return root;
}

// kind names the setting that is read and checked; take may write others. The second entry checks
// kWorkFolderTemp, but its take stores the chosen folder as kWorkFolderProjects and the "Disc
// Images/" folder below it as kWorkFolderTemp.
struct StorageFolder {
    int kind;
    UINT title;
    const char* proposal;
    void (*take)(const std::string& folder); // a new folder with the ones it brings
};
constexpr StorageFolder kStorageFolders[] = {
    {kWorkFolderCapture, IDS_RECORD_FOLDER_TITLE, "My Record/", &SetRecordingFolderAndTv},
    {kWorkFolderTemp, IDS_IMAGE_FOLDER_TITLE, "Vu Dezor Eduzu/", &SetProjectFolderAndDiscImages}};

// The folder, created, becomes the setting; the one below it, also created, is returned.
std::string SetStandardFolder(int kind, const std::string& folder, const char* below)
{
    CreateDirectoryTree(folder);
    SetPathSetting(kind, nullptr, folder.c_str(), 0);
    // The slash is added only when missing: "D:/Rec" and "D:/Rec/" both give "D:/Rec/MyTV/" for TV
    // recordings.
    const std::string inner = WithSlashBehind(folder) + below;
    CreateDirectoryTree(inner);
    return inner;
}

// A failed query gives 0, so a path that cannot be measured counts as full. The figure is the room
// open to the calling user, which a quota can make smaller than the drive's.
uint64_t FreeBytes(const std::string& path)
{
    ULARGE_INTEGER free{};
    return ::GetDiskFreeSpaceEx(path.c_str(), &free, nullptr, nullptr) ? free.QuadPart : 0;
}

std::vector<std::string> FixedDriveRoots()
{
    std::vector<std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = GetDriveRoot(letter);
        if (!root.empty() && ::GetDriveType(root.c_str()) == DRIVE_FIXED)
            roots.push_back(root);
    }
    return roots;
}

// The folder to use: the configured one or the one the user takes.
std::string ChooseFolder(const StorageFolder& folder, const std::string& configured, uint64_t limit)
{
    // Room alone is not enough: a configured folder that does not exist goes on to the checks
    // below, even on an empty drive.
    if (IsExistingDirectory(configured) && FreeBytes(configured) >= limit)
        return configured;
    // With at most one fixed drive there is nowhere to move, so the configured path goes back
    // without a question.
    const std::vector<std::string> fixed = FixedDriveRoots();
    if (fixed.size() <= 1)
        return configured;
    std::string roomy;
    for (const std::string& root : fixed)
        if (FreeBytes(root) > limit) {
            roomy = root;
            break;
        }
    if (roomy.empty())
        return configured;
    const std::string proposal = WithSlashBehind(roomy) + folder.proposal;
    char text[4096];
    std::snprintf(text, sizeof text, "%s:\n%s\n\n%s\n%s", StringTableText(folder.title).c_str(), configured.c_str(),
                  StringTableText(IDS_NO_ROOM).c_str(), proposal.c_str());
    const int answer = AskThreeButtonsKeyed(text, IDS_KEEP_FOLDER, IDS_CHOOSE_FOLDER, IDS_APPLY_FOLDER,
                                            "CheckDirectorySpaces", nullptr, MB_ICONQUESTION);
    if (answer == kKeep)
        return configured;
    if (answer == kChoose) {
        CDirDialog dialog(configured.c_str(), nullptr, 0, nullptr);
        dialog.title = StringTableText(IDS_RECORD_FOLDER);
        // A cancelled dialog counts as keeping the configured folder.
        return dialog.DoModal() == IDOK ? dialog.GetSelectedPath() : configured;
    }
    return proposal;
}

} // namespace

void CheckStorageFolders(uint64_t limit)
{
    for (const StorageFolder& folder : kStorageFolders) {
        std::string configured;
        GetPathSettingStr(folder.kind, nullptr, &configured, 0);
        const std::string chosen = ChooseFolder(folder, configured, limit);
        // Without a configured or chosen path there is nothing to create or store.
        if (chosen.empty())
            continue;
        if (chosen == configured)
            CreateDirectoryTree(chosen);
        else
            folder.take(chosen);
    }
}

void SetRecordingFolderAndTv(const std::string& folder)
{
    ExplorerServices& explorer = GetExplorerServices();
    explorer.SetExplorerButtonFolder(folder.c_str(), kExplorerRecordingsButton);
    const std::string tv = SetStandardFolder(kWorkFolderCapture, folder, "MyTV/");
    explorer.SetExplorerButtonFolder(tv.c_str(), kExplorerTvRecordingsButton);
    SetPathSetting(kWorkFolderTvRecords, nullptr, tv.c_str(), 0);
}

void SetProjectFolderAndDiscImages(const std::string& folder)
{
    GetExplorerServices().SetExplorerButtonFolder(folder.c_str(), kExplorerProjectsButton);
    const std::string images = SetStandardFolder(kWorkFolderProjects, folder, "Disc Images/");
    SetPathSetting(kWorkFolderTemp, nullptr, images.c_str(), 0);
    GetDiscServices().SetDiscMakerTempDir(images.c_str());
}
