/*
 * Carries out copying, moving, deleting and renaming on disk and keeps the explorer's lists and
 * the media database in step with the result. RunFileOperation is the centre: it hands the files
 * to the copy/move or delete helpers, refreshes the lists that show the folders concerned, and
 * reports to the database just those items that succeeded. Callers prepare a deletion beforehand
 * by dropping files in use, adding companion files and moving lists out of folders about to
 * vanish. The rest serves the same commands: new folders, free names, the desktop trash, item
 * properties and file lists on the clipboard.
 */
#include "explorer/pane/ExplorerFileOperations.h"

#include "explorer/pane/ExplorerEntryImages.h"
#include "explorer/pane/ExplorerPaneInstall.h"
#include "explorer/pane/ExplorerLayoutWindow.h"

#include "explorer/library/FileList.h"
#include "audio/RequesterServices.h"
#include "diagnostics/WaveInfoDialog.h"
#include "editing/ExplorerFiles.h"
#include "import/CompressedAudio.h"
#include "import/FileKinds.h"
#include "editing/VirtClip.h"
#include "mediadb/Filesys.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/ProjectFinder.h"
#include "projectfiles/LoadedProjects.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "platform/media/Tone.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Input.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/GlobalMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The import's type of the wave files the wave information describes.
constexpr int kWaveFileType = 40;

constexpr UINT IDS_NEW_FOLDER = 3514;
constexpr UINT IDS_NO_MORE_FOLDERS = 7420;
constexpr UINT IDS_MOVIE_IN_USE = 333;
constexpr UINT IDS_FILE_IN_USE = 3577;
constexpr UINT IDS_DELETE_COMPANIONS = 2531;
constexpr UINT IDS_RENAME_COMPANIONS = 2530;
constexpr UINT IDS_YES = 1647;
constexpr UINT IDS_SELECTED_ONLY = 2527;
constexpr UINT IDS_CANCEL = 1583;

// Looks the text up in the string table and falls back to the given one, so a missing entry still
// gives a readable message.
std::string FileOpsTextOf(UINT id, const char* fallback)
{
    const char* text = FindStringTableText(id);
    return text ? text : fallback;
}

// A folder location or plain folder as a plain folder with its separator;
// empty for the locations of the database, the album and the discs.
std::string FileOpsPlainFolder(const std::string& folder)
{
    // Brings the different spellings of a folder to one form, so that they can be compared with
    // ==: "fs::/a" and "/a/" both become "/a/".
    std::string plain = folder;
    if (plain.rfind("fs::", 0) == 0)
        plain.erase(0, 4);
    else if (plain.find("::") == 2)
        return {};
    return plain.empty() ? plain : WithTrailingSlash(plain);
}

// Reaches the lists of each initialised configuration of the pane; without a pane there is nothing
// to refresh.
void RefreshFolderInExplorer(const std::string& folder)
{
    if (CExplorerLayoutWindowKRVT* pane = GetExplorerPane())
        for (CExplorerConfigEasyKRVT* config : pane->GetInitialisedConfigs())
            config->RefreshListsShowing(folder);
}

} // namespace

// Reads again the lists that show exactly this folder; a list showing one of its subfolders is not
// touched. Trees are handled by node instead of by location, because a tree shows many folders at
// once.
void CExplorerConfigEasy::RefreshListsShowing(const std::string& folder)
{
    const std::string wanted = FileOpsPlainFolder(folder);
    if (wanted.empty())
        return;
    for (int i = 0; CZQExplorerZqtlcFileList* list = GetFileListAt(i); ++i) {
        if (list->GetViewMode() != TreeMode) {
            if (FileOpsPlainFolder(list->GetCurrentPath().GetString()) == wanted)
                list->Refresh();
            continue;
        }
        // The folder tree's node of the folder, when it shows one, lists its
        // subfolders again.
        const std::string node = "fs::" + wanted;
        // The node found is compared with the wanted folder before the refresh, so a tree that
        // does not show that folder is left as it is.
        CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(list->FindFolderNode(node));
        if (entry && FileOpsPlainFolder(entry->GetDisplayPath().GetString()) == wanted)
            (void)RefreshList(list, &node);
    }
}

// Moves lists out of items that are about to be moved or deleted, to the folder that holds the
// item. It has to run before the operation, while those lists still show an existing folder.
void ReturnViewsToFolders(const std::vector<std::string>& paths)
{
    CExplorerLayoutWindowKRVT* pane = GetExplorerPane();
    if (!pane)
        return;
    for (const std::string& path : paths) {
        std::string item = path;
        StripTrailingBackslash(item);
        // The final separator keeps neighbours apart: for "/a/b" the prefix "/a/b/" matches
        // "/a/b/" and "/a/b/c/" but not "/a/bc/". The holder below is "/a/".
        const std::string inside = WithTrailingSlash(item);
        const std::string holder = item.substr(0, item.find_last_of('/') + 1);
        // A bare name without a slash has no folder to return to.
        if (holder.empty())
            continue;
        for (CExplorerConfigEasyKRVT* config : pane->GetInitialisedConfigs())
            for (int i = 0; CZQExplorerZqtlcFileList* list = config->GetFileListAt(i); ++i) {
                const std::string shown = FileOpsPlainFolder(list->GetCurrentPath().GetString());
                // The folder itself goes too; names differing in case are
                // other folders here.
                if (list->GetViewMode() != TreeMode && shown.size() >= inside.size() &&
                    shown.compare(0, inside.size(), inside) == 0)
                    list->Navigate(("fs::" + holder).c_str());
            }
    }
}

namespace {

std::string FileOpsFormat(UINT id, const char* fallback, const std::string& path)
{
    const std::string format = FileOpsTextOf(id, fallback);
    // The format takes a single "%s", so its length plus the path's and a terminator is room
    // enough.
    std::vector<char> text(format.size() + path.size() + 1);
    snprintf(text.data(), text.size(), format.c_str(), path.c_str());
    return text.data();
}

bool SameVolume(const fs::path& a, const fs::path& b)
{
    struct stat first {
    }, second{};
    // `lstat` judges a link by where the link itself lies, not by its target, since it is the link
    // that gets moved. If either path cannot be read the answer is false.
    return lstat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

// Copies a file or a folder with all it holds; false (the copy removed)
// when a part of it fails.
bool CopyEntry(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is copied as a link and not as
    // the folder's content.
    if (fs::is_directory(fs::symlink_status(from, error)))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    else
        fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, error);
    if (!error)
        return true;
    // Reusing `error` is harmless here because the result is false whatever the removal reports.
    fs::remove_all(to, error);
    return false;
}

bool MoveEntry(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    // Within one volume this only changes the name, and on this platform it replaces an existing
    // file at the target. TargetOf has to settle the question of replacing beforehand.
    fs::rename(from, to, error);
    if (!error)
        return true;
    // Another volume: a copy, then the original goes.
    if (error != std::errc::cross_device_link || !CopyEntry(from, to) || !fs::exists(to))
        return false;
    // The original is removed only after the copy is complete and found at its place. The move
    // counts as done only if the removal succeeds too.
    fs::remove_all(from, error);
    return !error;
}

// Where an item goes in the target folder: its own name, a free copy name
// in its own folder, or after the user's leave a replaced file. Nothing for
// a file the user keeps; `stop` when the user cancels.
std::optional<fs::path> TargetOf(const fs::path& from, const fs::path& folder, const ExplorerFileOperation& operation,
                                 bool* stop)
{
    const std::string name = from.filename().string();
    std::error_code error;
    // `equivalent` compares the folders themselves rather than their spelling. Copying "clip.wav"
    // into its own folder thus gives "clip (2).wav" without a question.
    if (fs::equivalent(from.parent_path(), folder, error) && operation.kind == ExplorerFileOperationKind::Copy)
        return folder / FreeCopyName(folder.string(), name);
    const fs::path to = folder / name;
    // A link that points nowhere still occupies the name, so the status of the link itself is
    // asked for.
    if (!fs::exists(fs::symlink_status(to, error)))
        return to;
    // Moving an item to where it already is leaves nothing to do; without this the user would be
    // asked to replace a file with itself.
    if (fs::equivalent(from, to, error))
        return std::nullopt;
    // An existing folder is neither merged nor replaced: the item is skipped with or without
    // confirmation. A file is replaced unasked only when the operation runs without confirmation.
    if (!operation.confirm || fs::is_directory(to))
        return fs::is_directory(to) ? std::nullopt : std::optional<fs::path>(to);
    const std::string question = "Il file " + to.string() + " esiste già. Sostituirlo?";
    switch (ShowMessageText(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return to;
    // Cancel ends the batch through `stop`, while No leaves out this one file. Items handled
    // before it keep their result.
    case IDCANCEL: *stop = true; return std::nullopt;
    default: return std::nullopt;
    }
}

bool ConfirmDeletion(const ExplorerFileOperation& operation)
{
    if (!operation.confirm)
        return true;
    // One file by its name, more by their number.
    const std::string what = operation.files.size() == 1
                                 ? "\"" + fs::path(operation.files.front()).filename().string() + "\""
                                 : "i " + std::to_string(operation.files.size()) + " elementi selezionati";
    // The wording tells the user which of the two deletions is meant, for good or to the trash.
    const std::string question = operation.permanent ? "Eliminare definitivamente " + what + "?"
                                                     : "Spostare " + what + " nel cestino?";
    return ShowMessageText(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::vector<ExplorerFileOutcome> DeleteEntries(const ExplorerFileOperation& operation)
{
    std::vector<ExplorerFileOutcome> done;
    // A refusal gives the same empty list as a deletion in which nothing succeeded.
    if (!ConfirmDeletion(operation))
        return done;
    for (const std::string& file : operation.files) {
        std::error_code error;
        // Both tests are needed: remove_all returns 0 when there was nothing to delete, and on
        // failure a huge count that is also greater than 0.
        const bool deleted = operation.permanent ? fs::remove_all(file, error) > 0 && !error : MoveToTrash(file);
        // An empty second path marks a deletion; RunFileOperation turns it into a null target for
        // the database. A file that fails is left out and the others go on.
        if (deleted)
            done.push_back({file, {}});
    }
    return done;
}

// Handles the items one by one and returns the pairs that succeeded. Missing sources are skipped,
// as is a folder whose target lies within itself: "/a/b" into "/a/b/c" would become "/a/b/c/b",
// which starts with "/a/b/".
std::vector<ExplorerFileOutcome> CopyOrMoveEntries(const ExplorerFileOperation& operation)
{
    std::vector<ExplorerFileOutcome> done;
    const std::string target = FileOpsPlainFolder(operation.targetFolder);
    std::error_code error;
    // The target folder is not created here; if it does not exist, nothing is done.
    if (target.empty() || !fs::is_directory(target, error))
        return done;
    bool stop = false;
    for (const std::string& file : operation.files) {
        const fs::path from = fs::path(file).lexically_normal();
        if (!fs::exists(fs::symlink_status(from, error)))
            continue;
        const std::optional<fs::path> to = TargetOf(from, fs::path(target).lexically_normal(), operation, &stop);
        if (stop)
            break;
        // A folder never goes into itself.
        if (!to || to->string().rfind(from.string() + "/", 0) == 0)
            continue;
        const bool ok = operation.kind == ExplorerFileOperationKind::Move ? MoveEntry(from, *to) : CopyEntry(from, *to);
        // The source is recorded as the caller spelled it, not in its normalised form.
        if (ok)
            done.push_back({file, to->string()});
    }
    return done;
}

// The percent-encoded path of a ".trashinfo" file.
std::string TrashInfoPath(const std::string& path)
{
    std::string encoded;
    // The bytes are taken as unsigned because isalnum is undefined for negative values. A space
    // becomes "%20", and a letter of two UTF-8 bytes becomes two escapes; slashes stay.
    for (const unsigned char c : path) {
        if (isalnum(c) || strchr("/-_.~", c))
            encoded += char(c);
        else {
            // Room for the percent sign, two hex digits and the terminator.
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", c);
            encoded += escaped;
        }
    }
    return encoded;
}

fs::path HomeTrash()
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as not set, and the folder under HOME is used.
    if (dataHome && *dataHome)
        return fs::path(dataHome) / "Trash";
    const char* home = getenv("HOME");
    return fs::path(home ? home : "/") / ".local/share/Trash";
}

// The top folder of the volume that holds the path.
fs::path MountTopOf(const fs::path& path)
{
    // Climbs from the item's folder as long as the parent has the same device number. With a
    // volume mounted at "/media/usb", "/media/usb/x/y.wav" gives "/media/usb". At the root the
    // parent is the folder itself, which ends the loop. An unreadable item gives an empty path.
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0)
        return {};
    fs::path top = path.parent_path();
    for (fs::path up = top.parent_path(); up != top; up = top.parent_path()) {
        struct stat above {};
        if (stat(up.c_str(), &above) != 0 || above.st_dev != own.st_dev)
            break;
        top = up;
    }
    return top;
}

// The trash of another volume: its shared ".Trash" (a sticky folder, no
// link) with the user's folder in it, else the user's ".Trash-<uid>".
fs::path VolumeTrash(const fs::path& top)
{
    const std::string uid = std::to_string(getuid());
    struct stat shared {};
    // `lstat` reports a link as a link, so a linked ".Trash" fails the folder test and the user's
    // own trash is taken.
    if (lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
        return top / ".Trash" / uid;
    return top / (".Trash-" + uid);
}

// Errors of the single steps are not looked at; the check for both subfolders at the end decides.
bool PrepareTrash(const fs::path& trash)
{
    std::error_code error;
    fs::create_directories(trash / "files", error);
    fs::create_directories(trash / "info", error);
    // Makes the trash accessible to its user alone.
    chmod(trash.c_str(), 0700);
    return fs::is_directory(trash / "files") && fs::is_directory(trash / "info");
}

} // namespace

// Returns the name itself if it is free, else the first free numbered one, counting from 2:
// "clip.wav" gives "clip (2).wav", then "clip (3).wav". The name is not reserved, merely free at
// the moment of the check.
std::string FreeCopyName(const std::string& folder, const std::string& name)
{
    const fs::path dir(folder);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(dir / name, error)))
        return name;
    const fs::path plain(name);
    // A folder or a name that begins with its dot keeps the whole name as title.
    const bool whole = fs::is_directory(dir / name) || plain.stem().empty() || name.front() == '.';
    // A folder "a.b" gives "a.b (2)" and ".profile" gives ".profile (2)"; splitting at the dot
    // would put the number in the middle of such names.
    const std::string title = whole ? name : plain.stem().string();
    const std::string extension = whole ? std::string() : plain.extension().string();
    for (int n = 2;; ++n) {
        const std::string candidate = title + " (" + std::to_string(n) + ")" + extension;
        if (!fs::exists(fs::symlink_status(dir / candidate, error)))
            return candidate;
    }
}

// Moves an item to the desktop trash of its own volume, as a stored file plus an info file that
// says where it came from and when. It works by renaming alone, so it needs a trash on the same
// volume. On failure it returns false and does not delete the item instead.
bool MoveToTrash(const std::string& path)
{
    // The info file records where the item came from, so a relative path has to be made complete
    // first.
    const fs::path file = fs::absolute(fs::path(path)).lexically_normal();
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error)))
        return false;
    fs::path trash = HomeTrash();
    fs::path top;
    // The home trash must exist before the volumes are compared, because SameVolume reads its
    // device number.
    fs::create_directories(trash, error);
    if (!SameVolume(file, trash)) {
        top = MountTopOf(file);
        trash = VolumeTrash(top);
    }
    if (!PrepareTrash(trash))
        return false;
    // The info file is made first and alone, which reserves the name.
    const std::string name = file.filename().string();
    fs::path info;
    std::string stored = name;
    int fd = -1;
    // Tries "clip.wav", "clip.wav.2", "clip.wav.3" and so on until an info file can be created.
    for (int n = 1; fd < 0; ++n) {
        stored = n == 1 ? name : name + "." + std::to_string(n);
        info = trash / "info" / (stored + ".trashinfo");
        // O_EXCL makes the creation fail if the name exists, so check and reservation are one step
        // even when another program uses the same trash.
        fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        // Any error other than a taken name, such as a missing right or a full disk, would repeat
        // with each number and so ends the attempt.
        if (fd < 0 && errno != EEXIST)
            return false;
        // A stored file may exist without its info file. The rename below would replace it, so
        // this name is passed over as well.
        if (fd >= 0 && fs::exists(fs::symlink_status(trash / "files" / stored, error))) {
            close(fd);
            fd = -1;
        }
    }
    // A volume's trash names its files relative to the volume's top.
    const std::string shown = top.empty() ? file.string() : file.lexically_relative(top).string();
    char date[32];
    const time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", localtime(&now));
    const std::string text = "[Trash Info]\nPath=" + TrashInfoPath(shown) + "\nDeletionDate=" + date + "\n";
    // A partly written info file counts as a failure, and the item is then not moved.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (written) {
        // The item moves only after its info is complete, so it does not arrive in the trash
        // without a record of its origin.
        fs::rename(file, trash / "files" / stored, error);
        if (!error)
            return true;
    }
    // Takes back the reservation, or the trash would list an item it does not hold.
    fs::remove(info, error);
    return false;
}

// Runs the operation, refreshes the lists concerned and then tells the database about each item
// that succeeded. The lists are refreshed even if the user cancelled or nothing worked. The
// returned pairs let a caller see what was really done.
std::vector<ExplorerFileOutcome> RunFileOperation(const ExplorerFileOperation& operation)
{
    std::vector<ExplorerFileOutcome> done;
    switch (operation.kind) {
    case ExplorerFileOperationKind::Copy:
    case ExplorerFileOperationKind::Move: done = CopyOrMoveEntries(operation); break;
    case ExplorerFileOperationKind::Delete: done = DeleteEntries(operation); break;
    default: return done;
    }
    // A copy leaves its source folder unchanged, so that one is not read again. When source and
    // target are the same folder, the refresh of the target below is enough.
    if (operation.kind != ExplorerFileOperationKind::Copy &&
        FileOpsPlainFolder(operation.sourceFolder) != FileOpsPlainFolder(operation.targetFolder))
        RefreshFolderInExplorer(operation.sourceFolder);
    if (operation.kind != ExplorerFileOperationKind::Delete)
        RefreshFolderInExplorer(operation.targetFolder);
    // Mode 0 is passed for a copy, whose original keeps its entry; moves and deletions pass the
    // moved mark, and a deletion has a null target besides.
    const int32_t mode = operation.kind == ExplorerFileOperationKind::Copy ? 0 : zqdba::kFileEntryMoved;
    for (const ExplorerFileOutcome& item : done) {
        std::error_code error;
        // The database knows folders by their final separator.
        const bool folder = !item.to.empty() && fs::is_directory(item.to, error);
        const std::string from = folder ? WithTrailingSlash(item.from) : item.from;
        const std::string to = folder ? WithTrailingSlash(item.to) : item.to;
        (void)zqdba::RenameOrMoveFileEntry(from.c_str(), to.empty() ? nullptr : to.c_str(), mode);
    }
    return done;
}

// Makes a folder in the parent and returns its bare name, empty on failure. The names tried are
// "New Folder", "New Folder01" and so on up to "New Folder99", a hundred in all.
std::string CreateNewFolder(const std::string& parent)
{
    const std::string name = FileOpsTextOf(IDS_NEW_FOLDER, "New Folder");
    const std::string folder = WithTrailingSlash(parent);
    std::string made;
    for (int number = 0; number < 100 && made.empty(); ++number) {
        char suffix[8] = "";
        if (number > 0)
            snprintf(suffix, sizeof suffix, "%02d", number);
        // The attempt itself is the test for a free name, so nothing can take the name between a
        // check and the creation.
        if (mkdir((folder + name + suffix).c_str(), 0777) == 0)
            made = name + suffix;
        // Only a name already taken moves on to the next number.
        else if (errno != EEXIST)
            break;
    }
    // The same message serves for a hundred taken names and for an error that ended the loop
    // early.
    if (made.empty())
        ShowMessageId(IDS_NO_MORE_FOLDERS, MB_ICONERROR);
    RefreshFolderInExplorer(folder);
    // A low click tells the folder was made, or that none could be.
    (void)Beep(100, 50);
    return made;
}

// Refuses the eight characters listed in the message that OnListLabelEdit shows. Both slashes are
// among them, so a new name cannot lead into another folder.
bool IsValidFileName(const std::string& name) { return name.find_first_of("/:<=>?\\|") == std::string::npos; }

// Removes one final separator of either kind, in place: "/a/b/" becomes "/a/b". Callers need this
// before cutting at the last slash to find the parent folder.
void StripTrailingBackslash(std::string& path)
{
    // "C:\" and "/" are roots and keep theirs.
    const bool root = path == "/" || (path.size() == 3 && path[1] == ':');
    if (!root && path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
}

namespace {

// A video's description, and the sample files it names for the video's
// sound; a description that names none leaves a video with sound its own
// sample project and peaks.
std::vector<std::string> VideoCompanionCandidates(const std::string& path)
{
    // The names gathered here are only candidates; CollectCompanionFiles keeps those that exist.
    const std::string description = MakeAvdFileName(path.c_str(), 1);
    std::vector<std::string> candidates{description};
    // Zeroed so that a name the search does not fill in reads as empty and is skipped below.
    char first[MAX_PATH] = {}, second[MAX_PATH] = {};
    if (SUCCEEDED(CProjectFinder(description.c_str()).FindRecordedAudioFile(first, second))) {
        for (const char* named : {first, second})
            if (*named)
                candidates.emplace_back(named);
        // The peaks are derived from the first sample file; the second is added without any.
        if (*first)
            candidates.push_back(MakeH0FileName(first, 1));
    } else if (HasAudioTrack(path.c_str())) {
        candidates.push_back(MakeSampleFileName(path.c_str(), 1));
        candidates.push_back(MakeH0FileName(path.c_str(), 1));
    }
    return candidates;
}

} // namespace

// Returns the files that belong to a wave or video and really exist, without the file itself and
// without repeats. For "voce.wav" the candidates are "voce.HDP" and "voce.H0" beside it. Deleting
// and renaming both rely on this list.
std::vector<std::string> CollectCompanionFiles(const std::string& path)
{
    // A wave keeps its sample project and peaks under its own title; a video
    // its description and the sample files of its sound. Other files have
    // none: a picture's or a song's derived names are not theirs.
    const int kind = GetMediaKind(path);
    // The wave extension is the first in the program's string of known extensions, so its position
    // is 0.
    const bool wave = kind == 0;
    if (!wave && !IsVideoKind(kind))
        return {};
    const std::vector<std::string> candidates =
        wave ? std::vector<std::string>{SetFileExtensionString(path.c_str(), ".HDP"),
                                        SetFileExtensionString(path.c_str(), ".H0")}
             : VideoCompanionCandidates(path);
    std::vector<std::string> found;
    std::error_code error;
    // A description may name the video itself or the same sample file twice; both cases are
    // filtered out here.
    for (const std::string& candidate : candidates)
        if (candidate != path && fs::is_regular_file(candidate, error) &&
            std::find(found.begin(), found.end(), candidate) == found.end())
            found.push_back(candidate);
    return found;
}

namespace {

// The three-button requester; without one (a run without windows) the
// question is a yes-no-cancel box like the program's others, which the
// installed sink answers: from a script in tests, else its default button.
int AskCompanionQuestion(const std::string& question)
{
    // Both ways of asking give the same answers: 1 for yes, 2 for the selected files only, 3 for
    // cancel.
    if (GetRequesterServices().AskThreeButtons)
        return GetRequesterServices().AskThreeButtons(question.c_str(), IDS_YES, IDS_SELECTED_ONLY, IDS_CANCEL);
    switch (ShowMessageText(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return 1;
    case IDNO: return 2;
    // Closing the box falls in here too and counts as cancel.
    default: return 3;
    }
}

} // namespace

// Extends the list by the companions of its files, if the user agrees. True means go on, with or
// without them; false means the user cancelled, and the list is unchanged.
bool AddCompanionFiles(std::vector<std::string>& files)
{
    // Collected apart, because adding to `files` inside the loop over it would invalidate the
    // loop. It also keeps the files untouched until the user has answered.
    std::vector<std::string> companions;
    for (const std::string& file : files)
        for (std::string& companion : CollectCompanionFiles(file))
            if (std::find(files.begin(), files.end(), companion) == files.end() &&
                std::find(companions.begin(), companions.end(), companion) == companions.end())
                companions.push_back(std::move(companion));
    // Without companions there is nothing to ask.
    if (companions.empty())
        return true;
    // "Sì": the companions too; "Solo i file selezionati.": the files chosen
    // alone; "Annulla" or a closed requester: nothing.
    const std::string question = FileOpsTextOf(IDS_DELETE_COMPANIONS, "Delete the project files too?");
    switch (AskCompanionQuestion(question)) {
    case 1: files.insert(files.end(), companions.begin(), companions.end()); return true;
    case 2: return true;
    default: return false;
    }
}

// Renames a file or folder and reports whether it now stands under the new name.
bool RenameExplorerFile(const std::string& from, const std::string& to)
{
    // The check is needed because a rename on this platform silently replaces an existing file. It
    // looks at the link itself, so a link that points nowhere also blocks the name.
    std::error_code error;
    // A name that differs only in case is another file here; an existing one is never replaced.
    if (fs::exists(fs::symlink_status(to, error)))
        return false;
    fs::rename(from, to, error);
    return !error && fs::exists(fs::symlink_status(to, error));
}

// Offers to rename the companions after the file itself was renamed. They still carry the old
// title, which is why they are looked up by the old path.
void RenameWithCompanions(const std::string& oldPath, const std::string& newPath)
{
    const std::vector<std::string> companions = CollectCompanionFiles(oldPath);
    if (companions.empty())
        return;
    const std::string question = FileOpsTextOf(IDS_RENAME_COMPANIONS, "Rename the project files too?");
    // Any answer but the first leaves the companions under their old names; the file's own rename
    // stands.
    if (AskTwoButtons(question.c_str(), IDS_YES, IDS_SELECTED_ONLY, MB_ICONQUESTION) != 1)
        return;
    const std::string oldTitle = fs::path(oldPath).stem().string();
    const std::string newTitle = fs::path(newPath).stem().string();
    for (const std::string& companion : companions) {
        const fs::path from(companion);
        // A companion named after the whole file ("clip_avi.AVD") keeps what follows the title.
        std::string name = from.filename().string();
        // A sample file that the description names may have a title of its own; such a file keeps
        // its name.
        if (name.rfind(oldTitle, 0) != 0)
            continue;
        // Going from "clip.avi" to "film.avi", "clip_avi.AVD" splits into "clip" and "_avi.AVD"
        // and becomes "film_avi.AVD".
        const fs::path to = from.parent_path() / (newTitle + name.substr(oldTitle.size()));
        // If the new name is already taken the companion stays as it is, and the database is not
        // told of a change.
        if (RenameExplorerFile(from.string(), to.string()))
            (void)zqdba::RenameOrMoveFileEntry(from.c_str(), to.c_str(), zqdba::kFileEntryMoved);
    }
}

// Looks through the objects of the project's tracks for one whose source is this file, ignoring
// case, and stops at the first. A null project uses no file.
bool IsFileUsedByProject(ProjektInfo* project, const std::string& path)
{
    if (!project)
        return false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (strcasecmp(GetObjectSourcePath(object).c_str(), path.c_str()) == 0)
                return true;
    return false;
}

// Takes files in use out of the list and shows a message for each one removed. The list can end up
// empty, which the caller has to check.
void RemoveFilesInUse(std::vector<std::string>& files)
{
    std::vector<ProjektInfo*> shown;
    CollectVIPsWithViews(nullptr, &shown);
    std::erase_if(files, [&](const std::string& file) {
        // A movie file is in use when its project is loaded; other files are in use when an object
        // of a project with a view refers to them.
        if (strcasecmp(fs::path(file).extension().c_str(), ".mvm") == 0) {
            if (!FindProjektByPath(file.c_str()))
                return false;
            ShowMessageText(FileOpsTextOf(IDS_MOVIE_IN_USE, "The movie is in use.").c_str(), MB_ICONERROR);
            return true;
        }
        for (ProjektInfo* project : shown)
            if (IsFileUsedByProject(project, file)) {
                // Returning at the first project that uses the file keeps it to one message, even
                // if several projects use it.
                ShowMessageText(FileOpsFormat(IDS_FILE_IN_USE, "%s is in use.", file).c_str(), MB_ICONERROR);
                return true;
            }
        return false;
    });
}

// Builds the text of the properties box; empty when the item cannot be read. `stat` follows links,
// so a link shows the facts of its target.
std::string ItemPropertiesText(const std::string& path)
{
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0)
        return {};
    const fs::path item(path);
    std::string kind = "Cartella";
    if (!S_ISDIR(facts.st_mode)) {
        std::string extension = item.extension().string();
        for (char& c : extension)
            c = char(toupper(static_cast<unsigned char>(c)));
        // The extension includes its dot, so a length above 1 means that something follows it:
        // "clip.wav" gives "File WAV", "clip." and "clip" give "File".
        kind = extension.size() > 1 ? "File " + extension.substr(1) : "File";
    }
    const auto when = [](time_t time) {
        char text[32];
        strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", localtime(&time));
        return std::string(text);
    };
    std::string text = item.filename().string() + "\nTipo: " + kind + "\nPercorso: " + item.parent_path().string();
    // The size is given for files alone; a folder's own size says nothing about what it holds.
    if (!S_ISDIR(facts.st_mode))
        text += "\nDimensioni: " + std::to_string(facts.st_size) + " byte";
    text += "\nUltima modifica: " + when(facts.st_mtime) + "\nUltimo accesso: " + when(facts.st_atime);
    return text;
}

// Wave files get the wave information dialog, other items a message box with their facts. An item
// that no longer exists shows nothing.
void ShowItemProperties(const std::string& path)
{
    if (GetImportFileType(path.c_str(), __FILE__, __LINE__) == kWaveFileType) {
        ShowWaveInfoDialog(nullptr, path.c_str());
        return;
    }
    const std::string text = ItemPropertiesText(path);
    if (!text.empty())
        ShowMessageText(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

// Puts the files on the clipboard as a drop list, marked when they are to be moved.
// ReadClipboardFiles looks for the same mark.
void PutFilesOnClipboard(const std::vector<std::string>& files, bool move)
{
    HGLOBAL block = MakeDropListBlock(files, move ? kDropListMoveMark : 0);
    CWnd* main = AfxGetMainWnd();
    if (!block || !OpenClipboard(main ? main->GetSafeHwnd() : nullptr)) {
        // Until SetClipboardData takes the block it belongs to this function, which has to free it
        // when the clipboard cannot be opened.
        if (block)
            GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // From here the clipboard owns the block, so it is not freed below. The old content has to be
    // emptied first.
    SetClipboardData(CF_HDROP, block);
    CloseClipboard();
}

// Reads the drop list and tells whether it was put there to be moved. If the clipboard cannot be
// opened it returns false and leaves both outputs as they were.
bool ReadClipboardFiles(std::vector<std::string>* files, bool* move)
{
    CWnd* main = AfxGetMainWnd();
    if (!OpenClipboard(main ? main->GetSafeHwnd() : nullptr))
        return false;
    long mark = 0;
    // The handle belongs to the clipboard: it is read before the clipboard is closed and is not
    // freed here.
    const bool read = ReadDropListBlock(static_cast<HGLOBAL>(GetClipboardData(CF_HDROP)), files, &mark);
    *move = read && mark == kDropListMoveMark;
    CloseClipboard();
    return read;
}
