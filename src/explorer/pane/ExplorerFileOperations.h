// What the explorer does to files on disk: copying, moving, deleting into
// the desktop's trash (or for good), new folders, renames that take the
// companion files along, the clipboard's file list, and the files that must
// not be deleted while an open arrangement uses them. Every change is
// mirrored in the media database and shown by the lists of the folders
// touched.
#pragma once

#include "platform/user/DropFiles.h"

#include <string>
#include <vector>

struct ProjektInfo;

enum class ExplorerFileOperationKind { None = 0, Copy = 1, Move = 2, Delete = 3 };

struct ExplorerFileOperation {
    std::vector<std::string> files;
    // Locations or plain folders; the target is not used by a deletion.
    std::string sourceFolder;
    std::string targetFolder;
    ExplorerFileOperationKind kind = ExplorerFileOperationKind::None;
    // Ask before a file is replaced or the files are deleted.
    bool confirm = false;
    // A deletion removes the files for good instead of into the trash.
    bool permanent = false;
};

// One item done: where it went (empty for a deletion).
struct ExplorerFileOutcome {
    std::string from;
    std::string to;
};

// Copies (into their own folder under the first free "name (n).ext"),
// moves or deletes the files, refreshes the lists of the folders touched and
// tells the media database of each item done, under the name it got. Items
// skipped or failed are left out of the answer; a cancelled question stops
// before the next item.
std::vector<ExplorerFileOutcome> RunFileOperation(const ExplorerFileOperation& operation);

// A list showing one of the paths or a folder inside it goes to the folder
// that holds the path: run before the paths are moved or deleted, so that no list
// is left in a folder that is gone.
void ReturnViewsToFolders(const std::vector<std::string>& paths);

// Moves the file or folder into the freedesktop trash that holds its
// volume's files: the user's ($XDG_DATA_HOME/Trash) on the home's volume,
// else the volume's ".Trash/<uid>" or ".Trash-<uid>"; writes its
// ".trashinfo". False (nothing moved) when no trash can take it.
bool MoveToTrash(const std::string& path);

// The first "title (n).ext" free in the folder, n from 2; the name itself
// when that is free.
std::string FreeCopyName(const std::string& folder, const std::string& name);

// Makes "Nuova cartella" in the folder, or the first of that name with 01
// to 99 after it that is free, and answers the name; after 99 it tells the
// user and answers an empty name. The lists showing the folder are read
// again when a folder was made.
std::string CreateNewFolder(const std::string& parent);
// Without any of / : < = > ? \ | (the empty name too).
bool IsValidFileName(const std::string& name);
// A final separator goes from a path longer than a root ("C:\", "/").
void StripTrailingBackslash(std::string& path);

// The files kept beside a media file that exist: a wave's sample project
// and peaks, another file's description, sample project and peaks.
std::vector<std::string> CollectCompanionFiles(const std::string& path);
// Asks whether the companion files of the listed files go too ("Sì" adds
// them, "Solo i file selezionati." keeps the list); false when the user
// cancels. No question without companions.
bool AddCompanionFiles(std::vector<std::string>& files);
// Renames a file on disk; false when the target exists or the rename fails.
bool RenameExplorerFile(const std::string& from, const std::string& to);
// After asking, the companion files of `oldPath` take the new title of
// `newPath`, each keeping its extension; each one renamed is mirrored in the
// media database.
void RenameWithCompanions(const std::string& oldPath, const std::string& newPath);

// Removes the files an open arrangement uses (a movie project that is
// loaded, a media file of an object in a view), telling the user of each.
void RemoveFilesInUse(std::vector<std::string>& files);
// Whether an object of any track of the project uses the media file.
bool IsFileUsedByProject(ProjektInfo* project, const std::string& path);

// A wave file shows the wave information; any other file or folder its
// kind, size and times.
void ShowItemProperties(const std::string& path);
// The text of the small properties box: name, kind, size and times.
std::string ItemPropertiesText(const std::string& path);

// The program's clipboard holds the files as a file drop list, marked as
// files to copy or (`move`) to move; the desktop's clipboard gets them too
// when the program is linked to it.
void PutFilesOnClipboard(const std::vector<std::string>& files, bool move);
// The files of the clipboard's drop list and whether they are to be moved;
// false when it holds none.
bool ReadClipboardFiles(std::vector<std::string>* files, bool* move);
