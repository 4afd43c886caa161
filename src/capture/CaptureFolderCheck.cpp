/*
 * Checks a recording's destination in two independent stages. CheckRecordTarget classifies the
 * path, and its result can be passed to ReportRecordTargetProblem for display. CheckCaptureFolder
 * collects the reasons against a usable folder through CaptureFolderReasons and asks the user only
 * when there are some.
 */
#include "capture/CaptureFolderCheck.h"

#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/MessageBoxCodes.h"

#include <cstdio>
#include <vector>

namespace {
constexpr unsigned kFolderCheckRemovable = 3331, kFolderCheckEncrypted = 3332, kFolderCheckNotSuitable = 3327;
// MB_YESNO (0x04) combined with MB_ICONSTOP (0x10).
constexpr unsigned kFolderCheckYesNoStop = 0x14;

// fscrypt marks the folder itself; an ecryptfs mount encrypts all it holds.
bool CaptureFolderIsEncrypted(const std::string& folder)
{
    return IsFileEncrypted(folder.c_str()) || GetVolumeFileSystemName(folder.c_str()) == "ECRYPTFS";
}
} // namespace

RecordTargetProblem CheckRecordTarget(const std::string& recordPath)
{
    // The empty path is sorted out before the folder is extracted, and the folder must exist
    // before its write protection is examined.
    const std::string folder = recordPath.empty() ? std::string() : GetDirectoryString(recordPath.c_str());
    if (folder.empty() || !IsDirectory(folder.c_str()))
        return RecordTargetProblem::InvalidPath;
    if (IsFileReadOnly(folder.c_str()))
        return RecordTargetProblem::ReadOnly;
    return RecordTargetProblem::None;
}

void ReportRecordTargetProblem(RecordTargetProblem problem)
{
    // The enumerator's value is itself the string id, so a new problem needs the number of its
    // message.
    if (problem != RecordTargetProblem::None)
        ShowMessage(LoadResString(unsigned(problem)));
}

std::string CaptureFolderReasons(const std::string& folder)
{
    // Linux file systems that compress do so unseen and fast enough: a
    // folder never counts as compressed here.
    std::string reasons;
    if (CaptureFolderIsEncrypted(folder))
        reasons = LoadResString(kFolderCheckEncrypted);
    if (IsRemovableDrive(folder.c_str()))
        reasons += (reasons.empty() ? "" : " ") + std::string(LoadResString(kFolderCheckRemovable));
    return reasons;
}

int CheckCaptureFolder(const std::string& folder)
{
    const std::string reasons = CaptureFolderReasons(folder);
    if (reasons.empty())
        return IDYES;
    const std::string format = LoadResString(kFolderCheckNotSuitable);
    // The reasons replace the placeholder, so both lengths plus a terminator are enough.
    std::vector<char> text(format.size() + reasons.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), reasons.c_str());
    return ShowMessageEx(text.data(), kFolderCheckYesNoStop, 0);
}
