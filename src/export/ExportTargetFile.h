// The file an export will write, as the quick export configuration checks
// it before OK: its extension, a usable folder, a default path built from a
// folder and a name, the two-step correction of a wrong path in its edit,
// the question about an existing file, and the choosers of a target or a
// saved file. Paths are kept whole; a path that does not fit the job's
// record is refused, never cut.
#pragma once

#include "platform/win32/Errors.h"

#include <string>

class CWnd;

// The longest path the job's record holds (without its terminating zero).
constexpr size_t EXPORT_TARGET_MAX_CHARS = 259;

class CExportFileDlgHelper {
public:
    // True when the target may be written: no such file, or the user (or
    // noAsk) agreed to replace it. The file is left in place: the export
    // replaces it when it writes, so a cancelled or failed export keeps it.
    // A file that cannot be written is reported and refused.
    static bool MayReplaceFile(const std::string& path, bool noAsk);
    // True when the path's folder can take the file: the path fits the
    // record, names a folder, the folder exists (or the user had it made),
    // is no CD-ROM and lets us create a file. Modes are never changed.
    static bool CheckFolder(const std::string& path);
    // Letters compared without case; a leading dot of either is ignored.
    static bool PathHasExtension(const std::string& path, const std::string& extension);
    static void SetExtension(std::string& path, const std::string& extension);
    // Folder of preferredPath (when usePreferred and usable), else of
    // fallbackPath (when usable), else none; then nameSource's title and
    // the extension.
    static std::string ComposeTargetPath(const std::string& fallbackPath, const std::string& nameSource,
                                         const std::string& extension, const std::string& preferredPath,
                                         bool usePreferred);
    // 0 when the path is right; 1 when it was wrong: the first time the
    // edit's text is selected, the next time the path is mended (extension,
    // or moved to the fallback folder under nameSource's title). E_POINTER
    // without an edit.
    static HRESULT CheckPathAndSetFocusIfWrong(CWnd* edit, const std::string& fallbackPath,
                                               const std::string& nameSource, const std::string& extension,
                                               std::string& path);
    // The program's file requester for the export target (title 402, the
    // filter of string filterTextId); a chosen file gets the extension.
    static bool BrowseTargetFile(std::string& path, const std::string& extension, UINT filterTextId);
    // A save chooser starting at path's folder and name; it comes back until
    // the user cancels (path emptied, false) or chooses a file that
    // MayReplaceFile (path, noAsk) allows. Without a filter of its own it
    // offers the extension's files, or all files without one.
    static bool BrowseSaveFile(std::string& path, const std::string& extension, const std::string& filter, UINT titleId,
                               DWORD dialogFlags, bool noAsk);
};

// Tells the user the path does not fit the job's record (string 1646).
void ReportPathTooLong(const std::string& path);

// A path with another extension keeps it as part of the name and gets the
// new one appended ("clip.txt" becomes "clip.txt.mpg").
void ForceFileExtension(std::string& path, const std::string& extension);
