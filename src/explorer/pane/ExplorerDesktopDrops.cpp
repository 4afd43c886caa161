// Entries dragged out of the lists onto a window that is no arrangement
// view: the window is told what kind of entry comes, then gets the files;
// the desktop gets a shortcut of the focused entry instead.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"

#include "core/UiSink.h"
#include "platform/shell/Shell.h"
#include "platform/user/DropFiles.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kNoDesktopText = "Unable to find desktop folder information";
constexpr const char* kShortcutDescription = "Shortcut";

// A value of a desktop entry, its line breaks and backslashes escaped.
std::string DesktopEntryValue(const std::string& text)
{
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\r')
            value += "\\r";
        else
            value += c;
    }
    return value;
}

// Writes the link file, which must not exist yet.
bool WriteDesktopLink(const std::string& linkFile, const std::string& name, const std::string& target)
{
    const int fd = ::open(linkFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string text = "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + DesktopEntryValue(name) +
                             "\nComment=" + kShortcutDescription + "\nURL=" + FileUriOf(target) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written)
        std::filesystem::remove(linkFile);
    return written;
}

// Whether anything, a dangling link too, bears the path.
bool PathTaken(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// The first "name (n).ext" from 2 on that nothing bears, the name itself when free.
std::string FreeDesktopName(const std::string& folder, const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const std::string title = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = title.size() == name.size() ? std::string() : name.substr(dot);
    std::string free = name;
    for (int n = 2; PathTaken(folder + "/" + free); ++n)
        free = title + " (" + std::to_string(n) + ")" + extension;
    return free;
}

} // namespace

int ExplorerEntryClass(const CZQExplorerFileEntry* entry)
{
    if (!entry || entry->IsComputer())
        return 0;
    if (entry->IsDrive())
        return 1;
    if (entry->IsDirectory())
        return 2;
    return entry->IsFile() ? 3 : 0;
}

std::string GetDesktopFolderPath()
{
    char path[MAX_PATH] = "";
    // A desktop the user has not switched off is made when missing.
    if (FAILED(SHGetFolderPath(nullptr, CSIDL_DESKTOP | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::string();
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool GetFileNamePart(const std::string& path, std::string* name)
{
    if (path.size() <= 3 || !name)
        return false;
    *name = path.substr(path.find_last_of('/') + 1);
    return true;
}

void CExplorerConfigEasy::DropEntriesOnWindow(HWND target, int x, int y, const std::vector<std::string>& files)
{
    if (!target)
        return;
    if (target == ::GetDesktopWindow()) {
        (void)CreateDesktopShortcut(m_dropMode == 2);
        return;
    }
    // Only a window that takes files frees what it is handed.
    POINT point{x, y};
    ::ClientToScreen(target, &point);
    while (target && !(::GetWindowLongPtr(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        target = ::GetParent(target);
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!target || files.empty() || !active)
        return;
    ::ScreenToClient(target, &point);
    const int entryClass = ExplorerEntryClass(CZQExplorerZqtlcFileList::GetItemFileEntry(active->GetFocusItem()));
    // The window knows what comes before the files arrive.
    if (::PostMessage(target, kExplorerDropMessage, WPARAM(entryClass), LPARAM(m_dropMode)))
        (void)PostDroppedFiles(target, files, point);
}

bool CExplorerConfigEasy::CreateDesktopShortcut(bool noLinkExtension)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const CZQExplorerFileEntry* entry = active ? CZQExplorerZqtlcFileList::GetItemFileEntry(active->GetFocusItem())
                                               : nullptr;
    if (!entry || !(entry->IsFile() || entry->IsDirectory()))
        return false;
    std::string target = entry->GetFullPath().GetString();
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const std::string desktop = GetDesktopFolderPath();
    if (desktop.empty()) {
        ShowMessageText(kNoDesktopText, MB_ICONERROR);
        return false;
    }
    std::string name;
    if (!GetFileNamePart(target, &name))
        return false;
    std::error_code error;
    if (noLinkExtension && entry->IsFile()) {
        std::filesystem::create_symlink(target, desktop + "/" + FreeDesktopName(desktop, name), error);
        return !error;
    }
    return WriteDesktopLink(desktop + "/" + FreeDesktopName(desktop, name + ".desktop"), name, target);
}
