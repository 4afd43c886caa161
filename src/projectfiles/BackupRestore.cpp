/*
 * Packs a project folder into a zip beside it and brings such a backup back from a disc. A restore
 * takes the project name and tracks that the descriptor reader delivers, unpacks the archive into
 * a folder that did not exist before, settles which entry is the project file and reports a result
 * code that is also an index into the message table. The helpers that look for free names or
 * folders only probe the disk and reserve nothing, so their answer holds for the moment of the
 * call.
 */
#include "projectfiles/BackupRestore.h"

#include "audio/SampleBase.h"
#include "core/UiSink.h"
#include "import/InfoZip.h"
#include "platform/profile/Profile.h"
#include "projectfiles/DerivedFileNames.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr UINT IDS_ZIP_FAILED = 6556;
constexpr UINT IDS_ON_DISC_LOADED = 3667;
constexpr int kBackupFolderCount = 100;

bool HasExtensionNoCase(const std::string& name, const char* extension)
{
    // extension() includes the dot, so callers pass ".zip" and not "zip". A name that is nothing
    // but ".zip" has no extension and does not match.
    const std::string ext = fs::path(name).extension().string();
    return strcasecmp(ext.c_str(), extension) == 0;
}

std::string ReadProfileText(const char* section, const char* key, const std::string& file)
{
    // A missing key reads as an empty string, which the descriptor reader takes as absent.
    char value[260] = "";
    GetPrivateProfileString(section, key, "", value, sizeof value, file.c_str());
    return value;
}

std::string FirstZipIn(const std::string& folder)
{
    // With the error code a missing or unreadable folder gives an empty loop instead of an
    // exception. The iteration order is unspecified, so with several archives "first" does not
    // mean first by name.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && HasExtensionNoCase(e.path().filename().string(), ".zip"))
            return e.path().string();
    return {};
}

} // namespace

void ShowRestoreResult(RestoreResult result, bool onDisc)
{
    // Indexed by the numeric value of RestoreResult, so the order must follow the enum:
    // ProjectNotLoaded is 3 and shows 3567. A code without an entry here shows nothing.
    static constexpr UINT kTexts[] = {3563, 3562, 3564, 3567, 3561, 3565};
    const auto index = static_cast<size_t>(result);
    if (index >= std::size(kTexts))
        return;
    ShowMessageId(result == RestoreResult::Restored && onDisc ? IDS_ON_DISC_LOADED : kTexts[index], MB_OK);
}

bool IsPlainFileName(const std::string& name)
{
    // Both slash kinds and the colon are refused, so "sub/a.DIP" and "C:a.DIP" fail while "a..DIP"
    // passes.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

bool ReadDiscBackupDescriptor(const std::string& path, DiscBackupDescriptor* descriptor)
{
    // Filled apart and moved out at the end, so the caller's descriptor is untouched when the
    // answer is false.
    DiscBackupDescriptor read;
    read.name = ReadProfileText("DISK", "Name", path);
    if (!IsPlainFileName(read.name))
        return false;
    for (int n = 1;; ++n) {
        char section[32];
        std::snprintf(section, sizeof section, "%s%d", "Track_", n);
        DiscBackupTrack track;
        // Keeps the section number, because a dropped track leaves a gap: if Track_2 is refused,
        // the vector holds the numbers 1 and 3.
        track.number = n;
        track.origin = ReadProfileText(section, "Origin", path);
        if (track.origin.empty())
            break;
        track.file = ReadProfileText(section, "File", path);
        track.path = ReadProfileText(section, "Path", path);
        if (IsPlainFileName(track.origin) && (track.file.empty() || IsPlainFileName(track.file)))
            read.tracks.push_back(std::move(track));
    }
    *descriptor = std::move(read);
    return true;
}

bool ZipBackupFolder(const std::string& folder)
{
    const fs::path dir = fs::path(folder).lexically_normal();
    // A trailing slash leaves the last component empty: "/work/Disc/" becomes "/work/Disc" and the
    // archive "/work/Disc.ZIP". Untrimmed, it would become ".ZIP" inside the folder being packed.
    const fs::path trimmed = dir.has_filename() ? dir : dir.parent_path();
    const std::string archive = (trimmed.parent_path() / (trimmed.filename().string() + ".ZIP")).string();
    CInfoZip zip;
    if (!zip.LoadZipDll())
        return false;
    if (zip.ZipFolder(archive.c_str(), trimmed.string().c_str()))
        return true;
    ShowMessageId(IDS_ZIP_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

std::string FindFreeBackupFolder(const std::string& base)
{
    // Gaps are filled: with Backup00 and Backup02 present the answer is Backup01/. The folder is
    // not created here.
    for (int n = 0; n < kBackupFolderCount; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Backup%2.2d", n);
        const fs::path candidate = fs::path(base) / name;
        if (!fs::exists(candidate))
            return candidate.string() + "/";
    }
    return {};
}

RestoreResult UnpackBackupFromDisc(const std::string& discBackupFolder, const std::string& base,
                                   const DiscBackupDescriptor& descriptor, bool picturesOnly, std::string* name,
                                   std::string* outFolder)
{
    const std::string archive = FirstZipIn(discBackupFolder);
    if (archive.empty())
        return RestoreResult::NoBackupOnDisc;
    const std::string folder = FindFreeBackupFolder(base);
    std::error_code ec;
    // create_directories also answers false when the folder is already there, so past this line
    // the folder is new. The remove_all below relies on that.
    if (folder.empty() || !fs::create_directories(folder, ec))
        return RestoreResult::UnpackFailed;
    CInfoZip unzip;
    if (!unzip.LoadUnzipDll() || !unzip.Unzip(archive.c_str(), folder.c_str())) {
        fs::remove_all(folder, ec); // made for this restore: nothing is left of it
        return RestoreResult::UnpackFailed;
    }
    *outFolder = folder;
    std::vector<std::string> entries;
    for (int i = 0; const char* entry = unzip.GetReportedFile(i); ++i)
        entries.emplace_back(entry);
    // Searched from the back, so of "a.DIP" and "b.MFI" the second is taken. Entries with a folder
    // part are passed over.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (IsPlainFileName(*it) && (HasExtensionNoCase(*it, ".DIP") || HasExtensionNoCase(*it, ".MFI"))) {
            *name = *it;
            break;
        }
    if (!picturesOnly)
        return RestoreResult::Restored;
    // Must follow the search above, which may have changed *name to the entry really unpacked.
    fs::remove(fs::path(folder) / *name, ec);
    for (const DiscBackupTrack& track : descriptor.tracks) {
        if (track.file.empty())
            continue;
        // For the movie "Trip" this is Trip.MVM; Trip_backup.MVM is tried only when that is
        // absent. A failed removal does not stop the restore.
        const fs::path movie = fs::path(folder) / (track.file + ".MVM");
        if (fs::exists(movie))
            fs::remove(movie, ec);
        else
            fs::remove(fs::path(folder) / (track.file + "_backup.MVM"), ec);
    }
    return descriptor.tracks.empty() ? RestoreResult::Restored : RestoreResult::PicturesRestored;
}

std::vector<std::string> ListDvdTitleParts(const std::string& folder, int titleSet)
{
    std::vector<std::string> parts;
    // Part 0 of a title set holds its menu and is left out; DVD-Video allows no part above 9. Set
    // 3 starts with VTS_03_1.VOB, and the first gap ends the list.
    for (int g = 1; g <= 9; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "VTS_%2.2d_%1d.VOB", titleSet, g);
        const fs::path part = fs::path(folder) / name;
        if (!fs::exists(part))
            break;
        parts.push_back(part.string());
    }
    return parts;
}

std::string MakeFreeRestoreName(const std::string& folder, const std::string& origin, int part)
{
    char title[300];
    // Origin "Holiday.avi" and part 2 give "Holiday_2".
    std::snprintf(title, sizeof title, "%s_%1d", fs::path(origin).stem().c_str(), part);
    const std::string path = (fs::path(folder) / (std::string(title) + ".mpg")).string();
    std::string free = path;
    // When Holiday_2.mpg is taken, the number is appended to the whole title: Holiday_2001.mpg,
    // then Holiday_2002.mpg.
    if (fs::exists(path) && !MakeNumberedFileName(&free, path.c_str(), ".mpg", false))
        return {};
    // A sample project of that title in the work folder would be taken for
    // the restored file's own, so the title must be free there too.
    if (!SampleBase || !SampleBase->ssb_HDDirectory[0])
        return free;
    const std::string project =
        (fs::path(SampleBase->ssb_HDDirectory) / (fs::path(free).stem().string() + ".HDP")).string();
    std::string freeProject = project;
    if (fs::exists(project) && !MakeNumberedFileName(&freeProject, project.c_str(), ".HDP", false))
        return {};
    // The title found for the project goes back to the movie name. When no such project existed,
    // this is the same title as in `free`.
    return (fs::path(folder) / (fs::path(freeProject).stem().string() + ".mpg")).string();
}
