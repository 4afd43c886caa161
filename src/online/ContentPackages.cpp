/*
 * Installs content packages by running the task script they carry, after the user has seen its
 * tasks and agreed. A built-in script first unpacks task.ini into a private temporary folder, then
 * the same parser loads and runs it, and the folder is deleted at the end. Plain ZIP archives have
 * no such script and are unpacked beside themselves. A package's preview picture is read straight
 * from the archive into a cache folder, without running any task.
 */
#include "online/ContentPackages.h"

#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "import/InfoZip.h"
#include "online/ContentBrowser.h"
#include "online/OnlineHelpers.h"
#include "shell/FileRequesters.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

constexpr unsigned kBackupUnreadable = 62333;

namespace {

// The first run unpacks the package's script into the private folder.
const std::vector<std::string> kPackageBootstrapScript = {
    "start|count|1",      "|item1|product",   "product|count|1",        "|task1|task1",
    "task1|task|deflate", "|source|task.ini", "|target|#packagedir#\\", "",
};

bool PackageExtensionIs(const char* fileName, std::initializer_list<const char*> extensions)
{
    if (!fileName)
        return false;
    const std::string extension = fs::path(fileName).extension().string();
    for (const char* e : extensions)
        if (strcasecmp(extension.c_str(), e) == 0)
            return true;
    return false;
}

// The script's tasks as the user reads them: one line each, with its kind.
std::string DescribePackageTasks(const CTaskIniParser& script)
{
    std::string lines;
    // Items are numbered from 1, and the first missing one ends the list. At most 50 products with
    // 50 tasks each are read, whatever count the script gives.
    for (long i = 1; i <= 50; ++i) {
        const std::string product = script.GetValue("start", "item" + std::to_string(i), "");
        if (product.empty())
            break;
        const long count = std::strtol(script.GetValue(product, "count", "0").c_str(), nullptr, 10);
        for (long t = 1; t <= count && t <= 50; ++t) {
            const std::string task = script.GetValue(product, "task" + std::to_string(t), "");
            // The kind is looked up in the section named after the task: with task1=task1 under
            // the product and task=deflate under [task1], the line reads "- task1: deflate".
            lines += "- " + task + ": " + script.GetValue(task, "task", "") + "\n";
        }
    }
    return lines;
}

// Owns a new temporary folder for as long as it lives and deletes it with all its contents. An
// empty path means that it could not be made; errors while deleting are ignored, so the destructor
// does not throw.
struct PrivateFolder {
    std::string path;
    PrivateFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tev-package-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

} // namespace

bool CZIWTaskIniParser::RunTask()
{
    // Only CloseZIW is handled here, compared without regard to case; any other task goes to the
    // base class.
    if (strcasecmp(GetExpandedValue(CurrentTask(), "task", "").c_str(), "CloseZIW") != 0)
        return CTaskIniParser::RunTask();
    const bool result = Task_CloseZIW(CurrentTask());
    // The base class is not called for this task, so the step to the next one has to be made here;
    // otherwise the same task would stay current.
    ++m_currentIndex;
    return result;
}

// The task only notes the wish to close. RunContentPackage hands it to its caller through
// closeOrOpened.
bool CZIWTaskIniParser::Task_CloseZIW(const std::string&)
{
    m_closeCompanion = true;
    return true;
}

int IsContentPackageFile(const char* fileName) { return PackageExtensionIs(fileName, {".MTP", ".MIS"}) ? 1 : 0; }

int IsContentPackageOrZip(const char* fileName)
{
    return PackageExtensionIs(fileName, {".MTP", ".MIS", ".ZIP"}) ? 1 : 0;
}

// Unreadable covers a wrong extension, a missing private folder and a failed unpacking; Declined
// is the user's no. The optional closeOrOpened is written only when the package was installed.
PackageInstall RunContentPackage(const char* path, uint8_t* closeOrOpened)
{
    if (!path || !*path || !IsContentPackageFile(path))
        return PackageInstall::Unreadable;
    PrivateFolder folder;
    if (folder.path.empty())
        return PackageInstall::Unreadable;
    CZIWTaskIniParser parser;
    parser.LoadFromString(kPackageBootstrapScript);
    // The variables are set before the first run, as the bootstrap script already unpacks to
    // #packagedir#. For the same reason the private folder joins the allowed roots.
    parser.DefineVariable("mtpname", path);
    parser.DefineVariable("packagedir", folder.path);
    parser.DefineVariable("dodropfile", CZqBrinlo::TakeFilesSwitch() ? "1" : "");
    std::vector<std::string> roots = DefaultContentRoots();
    roots.push_back(folder.path);
    parser.SetAllowedRoots(roots);
    if (!parser.Parse())
        return PackageInstall::Unreadable;
    const std::string script = folder.path + "/task.ini";
    // The package's own tasks run only when the user agrees to them.
    CTaskIniParser preview;
    // A second parser reads the script for the question; it is only loaded and not run.
    preview.LoadTaskIni(script);
    char question[4096] = {};
    std::snprintf(question, sizeof question, LoadStringChecked(9250).c_str(), fs::path(path).filename().c_str(),
                  DescribePackageTasks(preview).c_str());
    if (!AskTwoButtons(question, 2719, 1583, MB_ICONQUESTION))
        return PackageInstall::Declined;
    parser.LoadTaskIni(script);
    parser.Parse();
    if (closeOrOpened)
        *closeOrOpened = parser.CloseCompanion() || parser.ProjectOpened();
    return PackageInstall::Installed;
}

// Declined and Unreadable both become 0; callers that must tell them apart use RunContentPackage.
int InstallContentPackage(const char* path, uint8_t* closeOrOpened)
{
    return RunContentPackage(path, closeOrOpened) == PackageInstall::Installed ? 1 : 0;
}

// The contents land in the folder that holds the archive. Unzip reports success as 1, and the
// module is unloaded either way.
bool ExtractArchiveInPlace(const std::string& path)
{
    CInfoZip unzip;
    if (!unzip.LoadUnzipDll()) {
        ShowMessageText("Failed to initialize unzipmodule ....", 0);
        return false;
    }
    const bool ok = unzip.Unzip(path.c_str(), fs::path(path).parent_path().c_str()) == 1;
    unzip.UnloadUnzipDll();
    return ok;
}

namespace {

// 8 << 20 is 8,388,608 bytes, the limit for an unpacked preview held in memory.
constexpr uint64_t kMaxPreviewBytes = 8 << 20;

// The previews' folder, made when missing; empty when it cannot be made or
// is anything but a folder of ours that only we can open.
std::string PackagePreviewFolder()
{
    const std::string cache = ProgramCacheFolder();
    std::error_code ec;
    fs::create_directories(cache, ec);
    const std::string folder = cache + "/package-previews";
    // A folder left from an earlier run is fine, so EEXIST passes; the checks below decide whether
    // it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder fails the test.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return {};
    return folder;
}

} // namespace

// The result is empty after any failure. On success the caller owns the new file, as nothing here
// deletes it later.
bool ExtractPackagePreview(std::string* out, const std::string& path)
{
    if (!out)
        return false;
    out->clear();
    if (!IsContentPackageFile(path.c_str()) || !fs::is_regular_file(path))
        return false;
    // The preview carries the package's own name: Summer.MTP must hold Summer.JPG.
    const std::string entry = fs::path(path).stem().string() + ".JPG";
    std::string bytes;
    CInfoZip unzip;
    if (!unzip.ReadEntry(path.c_str(), entry.c_str(), kMaxPreviewBytes, &bytes) || bytes.empty())
        return false;
    const std::string folder = PackagePreviewFolder();
    if (folder.empty())
        return false;
    std::string name = folder + "/previewXXXXXX.jpg";
    // The 4 is the length of ".jpg", which mkstemps needs to find the X characters before it.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        return false;
    size_t written = 0;
    // One write may take fewer bytes than asked, so the loop goes on from where it stopped. An
    // error or a write of zero bytes ends it, and the incomplete file is deleted below.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::close(fd);
    if (written != bytes.size()) {
        ::unlink(name.c_str());
        return false;
    }
    *out = name;
    return true;
}

// A refusal by the user stays silent, as does a cancelled file dialog; only an unreadable file
// brings a message.
void ImportMediaBackup()
{
    std::string chosen, folder = GetBackupDownloadFolder(), name;
    if (AskFileName(&chosen, 6360, &folder, &name, 6359, 0x40000000) != 1 || chosen.empty())
        return;
    // The install alone says nothing when the file is no backup it can read.
    if (RunContentPackage(chosen.c_str(), nullptr) == PackageInstall::Unreadable) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadStringChecked(kBackupUnreadable).c_str(), chosen.c_str());
        ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
    }
}
