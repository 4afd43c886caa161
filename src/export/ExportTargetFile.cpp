/*
 * Checks, builds and mends the path an export writes to, by plain string cuts at the last
 * separator and last dot plus tests on the disk. The folder test is the shared core: the edit
 * check and the path composer both go through it, and it may ask the user to have a missing folder
 * made. A refused path gets a two-step treatment that depends on two variables kept between calls,
 * the edit last refused and whether its next refusal may change the path. The save chooser instead
 * loops until the replace check accepts a file or the user cancels.
 */
#include "export/ExportTargetFile.h"

#include "audio/RequesterServices.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "export/ExportHelpers.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Edit.h"
#include "platform/win32/MessageBoxCodes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

constexpr UINT kFileExistsQuestion = 1642, kReplaceButton = 1643;
constexpr UINT kFileNotWritable = 4838, kFolderReadOnly = 3326;
constexpr UINT kFolderMissingQuestion = 3191, kOkButton = 2719;
constexpr UINT kTargetFileTitle = 402, kPathTooLong = 1646;
constexpr size_t kExtensionMaxChars = 255;

// Both separators count: paths may come from the user or from stored jobs.
size_t NameStart(const std::string& path)
{
    // For "/tmp/clip.mpg" the last separator is at 4, so the name starts at 5; a bare "clip.mpg"
    // starts at 0.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

// Keeps the trailing separator, so "/tmp/clip.mpg" gives "/tmp/". A bare file name gives an empty
// string, which CheckFolder refuses.
std::string FolderPart(const std::string& path) { return path.substr(0, NameStart(path)); }

// The extension's dot within the name part, or npos.
size_t ExtensionDot(const std::string& path)
{
    // A dot in a folder name must not count: in "/a.b/clip" the last dot is at 2 but the name
    // starts at 5, so there is no extension.
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}

std::string FileTitle(const std::string& path)
{
    const size_t start = NameStart(path), dot = ExtensionDot(path);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

// Lets callers pass "mpg" or ".mpg" alike; just one leading dot is dropped.
std::string WithoutDot(const std::string& extension)
{
    return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

// A file can be made in the folder: a probe file created and removed. The
// folder's modes are never touched.
bool FolderTakesFiles(const std::string& folder)
{
    const std::string probe = JoinPathString(folder.c_str(), ".tev4-write-probe");
    // O_EXCL makes the open fail if the probe's name is already taken. Without it an existing file
    // of that name would be opened here and then deleted by the unlink below.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool FolderExistsOrIsMade(const std::string& folder)
{
    // An existing folder returns before the question, so the user is asked just when something
    // would have to be created.
    if (DirectoryExists(folder.c_str()))
        return true;
    const std::string question = folder + "\n" + StringTableText(kFolderMissingQuestion);
    return AskTwoButtons(question.c_str(), kOkButton, kExportCancelButton, MB_ICONEXCLAMATION) == 1 &&
           CreateDirectoryPath(folder.c_str());
}

// The edit of the last refused path, and whether it was refused once.
CWnd* g_lastEdit = nullptr;
// Set after a first refusal in g_lastEdit; it tells CheckPathAndSetFocusIfWrong that the next
// refusal may change the path itself.
bool g_secondAttempt = false;

} // namespace

bool CExportFileDlgHelper::MayReplaceFile(const std::string& path, bool noAsk)
{
    if (!FileExists(path.c_str()))
        return true;
    if (!noAsk) {
        // The path is put in by hand rather than through a format call, so percent signs in a file
        // name stay plain text.
        std::string text = StringTableText(kFileExistsQuestion);
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, path);
        if (AskTwoButtons(text.c_str(), kReplaceButton, kExportCancelButton, MB_ICONEXCLAMATION) != 1)
            return false;
    }
    // Tested even with noAsk, which skips the question alone. Both the file and its folder must
    // accept writing, since a writable file can lie in a folder that takes no new ones.
    if (access(path.c_str(), W_OK) == 0 && FolderTakesFiles(FolderPart(path)))
        return true;
    ShowMessageId(kFileNotWritable, MB_OK);
    return false;
}

bool CExportFileDlgHelper::CheckFolder(const std::string& path)
{
    // The length is tested before any disk access, so a path that could not be stored never leads
    // to a folder being made for it.
    if (path.empty() || path.size() > EXPORT_TARGET_MAX_CHARS)
        return false;
    const std::string folder = FolderPart(path);
    if (folder.empty() || folder == "\\")
        return false;
    // The order matters: the folder has to exist, or be made on the user's consent, before the
    // CD-ROM test and the probe can say anything about it. This call can therefore open a message
    // box.
    return FolderExistsOrIsMade(folder) && !IsCdromPath(folder.c_str()) && FolderTakesFiles(folder);
}

bool CExportFileDlgHelper::PathHasExtension(const std::string& path, const std::string& extension)
{
    const size_t dot = ExtensionDot(path);
    const std::string own = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    const std::string wanted = WithoutDot(extension);
    // The sizes are compared first because std::equal reads as many characters from wanted as own
    // has. The casts keep bytes above 127 from reaching tolower as negative values, which it does
    // not accept. A path without an extension matches an empty wanted one.
    return own.size() == wanted.size() && std::equal(own.begin(), own.end(), wanted.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

void CExportFileDlgHelper::SetExtension(std::string& path, const std::string& extension)
{
    // Removes the old extension first, so "clip.txt" with "mpg" becomes "clip.mpg"; an empty
    // extension just strips the old one.
    if (const size_t dot = ExtensionDot(path); dot != std::string::npos)
        path.erase(dot);
    if (const std::string wanted = WithoutDot(extension); !wanted.empty())
        path += "." + wanted;
}

std::string CExportFileDlgHelper::ComposeTargetPath(const std::string& fallbackPath, const std::string& nameSource,
                                                    const std::string& extension, const std::string& preferredPath,
                                                    bool usePreferred)
{
    // Stays empty when neither folder is usable, and the result is then a bare file name. Each
    // CheckFolder call may ask about a missing folder, so up to two questions can appear.
    std::string folder;
    if (usePreferred && CheckFolder(preferredPath))
        folder = FolderPart(preferredPath);
    else if (CheckFolder(fallbackPath))
        folder = FolderPart(fallbackPath);
    std::string out = folder + FileTitle(nameSource);
    SetExtension(out, extension);
    return out;
}

HRESULT CExportFileDlgHelper::CheckPathAndSetFocusIfWrong(CWnd* edit, const std::string& fallbackPath,
                                                          const std::string& nameSource, const std::string& extension,
                                                          std::string& path)
{
    if (!edit)
        return E_POINTER;
    const bool extensionRight = PathHasExtension(path, extension);
    // The extension is tested first, so a wrong one does not trigger the folder question.
    if (extensionRight && CheckFolder(path))
        return S_OK;
    // A refusal in another edit starts over, so the first refusal there selects the text instead
    // of changing it.
    if (edit != g_lastEdit)
        g_secondAttempt = false;
    g_lastEdit = edit;
    // A folder that is there but takes no files is said so every time, and
    // the path stays for the user to mend rather than moving elsewhere.
    const std::string folder = FolderPart(path);
    const bool unwritable = extensionRight && !folder.empty() && DirectoryExists(folder.c_str()) &&
                            !FolderTakesFiles(folder);
    if (unwritable)
        ShowMessageId(kFolderReadOnly, MB_OK);
    // An unwritable folder takes this branch each time and resets g_secondAttempt, so a later
    // refusal for another reason counts as a first one again.
    if (!g_secondAttempt || unwritable) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
        g_secondAttempt = !unwritable;
        return S_FALSE;
    }
    // One fault is mended per call: with a wrong extension the folder is left as it was. S_FALSE
    // is returned after mending too, so the new path is accepted only when a further call finds it
    // right.
    if (!extensionRight)
        SetExtension(path, extension);
    else
        path = ComposeTargetPath(fallbackPath, nameSource, extension, std::string(), true);
    // The preferred path passed above is empty, which CheckFolder refuses at once, so the fallback
    // folder is what gets used.
    g_secondAttempt = false;
    return S_FALSE;
}

bool CExportFileDlgHelper::BrowseTargetFile(std::string& path, const std::string& extension, UINT filterTextId)
{
    char chosen[4096] = {};
    std::snprintf(chosen, sizeof chosen, "%s", path.c_str());
    bool changed = false;
    // On cancel path keeps its old value, unlike BrowseSaveFile, which empties it.
    if (!GetRequesterServices().AskFileName(kTargetFileTitle, filterTextId, path.c_str(), chosen, sizeof chosen,
                                            &changed))
        return false;
    path = chosen;
    SetExtension(path, extension);
    return true;
}

bool CExportFileDlgHelper::BrowseSaveFile(std::string& path, const std::string& extension, const std::string& filter,
                                          UINT titleId, DWORD dialogFlags, bool noAsk)
{
    // Strips a leading "*." so "*.wav" becomes "wav". With nothing left the search returns npos,
    // and min turns that into the string's size, where substr gives an empty string instead of
    // throwing.
    const size_t start = std::min(extension.find_first_not_of("*."), extension.size());
    const std::string wanted = extension.substr(start, kExtensionMaxChars);
    const std::string offered = !filter.empty()  ? filter
                                : wanted.empty() ? "(*.*)|*.*||"
                                                 : "(*." + wanted + ")|*." + wanted + "||";
    // These strings live outside the loop because the dialog's record holds bare pointers to
    // folder and title while it runs.
    const std::string folder = FolderPart(path), name = path.substr(NameStart(path));
    const std::string title = titleId ? StringTableText(titleId) : std::string();
    // After a refused file a new chooser opens at the original folder and name, not at the refused
    // choice.
    for (;;) {
        CFileDialog chooser(FALSE, wanted.empty() ? nullptr : wanted.c_str(), name.c_str(), dialogFlags,
                            offered.c_str());
        chooser.m_ofn.lpstrInitialDir = folder.c_str();
        if (!title.empty())
            chooser.m_ofn.lpstrTitle = title.c_str();
        if (chooser.DoModal() != IDOK) {
            path.clear();
            return false;
        }
        const std::string chosen = chooser.GetPathName().GetString();
        if (MayReplaceFile(chosen, noAsk)) {
            path = chosen;
            return true;
        }
    }
}

void ReportPathTooLong(const std::string& path)
{
    std::string text = StringTableText(kPathTooLong);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    ShowMessageText(text.c_str(), MB_OK);
}

void ForceFileExtension(std::string& path, const std::string& extension)
{
    const std::string wanted = WithoutDot(extension);
    if (wanted.empty() || CExportFileDlgHelper::PathHasExtension(path, wanted))
        return;
    // Appending may break the 259-character limit: a 256-character path ending in ".txt" would
    // reach 260 with ".mpg", so its extension is replaced and it stays at 256. Without an old
    // extension there is nothing to cut, and the new one is simply appended.
    if (ExtensionDot(path) != std::string::npos && path.size() + 1 + wanted.size() > EXPORT_TARGET_MAX_CHARS) {
        CExportFileDlgHelper::SetExtension(path, wanted);
        return;
    }
    path += "." + wanted;
}
