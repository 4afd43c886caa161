#include "platform/user/DropFiles.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/HexDigits.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

struct DropList : HDROP__ {
    std::vector<std::string> paths;
    POINT point{};
    POINT screen{};
    bool inClient = false;
};

DropList* ListOf(HDROP drop) { return static_cast<DropList*>(drop); }

// The length of text that fits in `room` bytes without cutting a character.
size_t FittingLength(const std::string& text, size_t room)
{
    size_t n = std::min(text.size(), room);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The header of a drop list block; the names follow it, each ended by a NUL,
// the list by another.
struct DropListHeader {
    uint32_t namesOffset;
    int32_t x, y;
    int32_t nonClient;
    int32_t wide;
};
static_assert(sizeof(DropListHeader) == 20);

std::function<bool(const std::vector<std::string>&)>& DesktopDragStarter()
{
    static std::function<bool(const std::vector<std::string>&)> starter;
    return starter;
}

} // namespace

void DragAcceptFiles(HWND window, BOOL accept)
{
    const LONG_PTR exStyle = ::GetWindowLongPtr(window, GWL_EXSTYLE);
    ::SetWindowLongPtr(window, GWL_EXSTYLE, accept ? (exStyle | WS_EX_ACCEPTFILES) : (exStyle & ~WS_EX_ACCEPTFILES));
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    const DropList* list = ListOf(drop);
    if (!list)
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(list->paths.size());
    if (index >= list->paths.size())
        return 0;
    const std::string& path = list->paths[index];
    if (!buffer || size == 0)
        return static_cast<UINT>(path.size());
    const size_t n = FittingLength(path, size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    const DropList* list = ListOf(drop);
    if (!list || !point)
        return FALSE;
    *point = list->point;
    return list->inClient;
}

BOOL DragQueryScreenPoint(HDROP drop, POINT* point)
{
    const DropList* list = ListOf(drop);
    if (!list || !point)
        return FALSE;
    *point = list->screen;
    return TRUE;
}

void DragFinish(HDROP drop) { delete ListOf(drop); }

std::vector<std::string> DroppedFilePaths(HDROP drop)
{
    const DropList* list = ListOf(drop);
    return list ? list->paths : std::vector<std::string>();
}

bool InjectDroppedFiles(const std::vector<std::string>& paths, int screenX, int screenY)
{
    const POINT screen{screenX, screenY};
    HWND target = ::WindowFromPoint(screen);
    while (target && !(::GetWindowLongPtr(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
        target = ::GetParent(target);
    POINT client = screen;
    return target && ::ScreenToClient(target, &client) && PostDroppedFiles(target, paths, client);
}

bool PostDroppedFiles(HWND target, const std::vector<std::string>& paths, POINT client)
{
    if (!target || paths.empty())
        return false;
    auto* list = new DropList;
    list->paths = paths;
    list->point = client;
    list->screen = client;
    ::ClientToScreen(target, &list->screen);
    RECT area{};
    ::GetClientRect(target, &area);
    list->inClient = ::PtInRect(&area, list->point) != FALSE;
    if (!::PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(static_cast<HDROP>(list)), 0)) {
        delete list;
        return false;
    }
    return true;
}

void SetDesktopDragStarter(std::function<bool(const std::vector<std::string>&)> starter)
{
    DesktopDragStarter() = std::move(starter);
}

bool DragFilesToDesktop(const std::vector<std::string>& paths)
{
    return DesktopDragStarter() && DesktopDragStarter()(paths);
}

HGLOBAL MakeDropListBlock(const std::vector<std::string>& paths, long mark)
{
    size_t names = 1;
    for (const std::string& path : paths)
        names += path.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DropListHeader) + names);
    auto* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    const DropListHeader header{sizeof(DropListHeader), int32_t(mark), 0, 0, 0};
    memcpy(bytes, &header, sizeof header);
    char* name = bytes + sizeof header;
    for (const std::string& path : paths) {
        memcpy(name, path.c_str(), path.size() + 1);
        name += path.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

bool ReadDropListBlock(HGLOBAL block, std::vector<std::string>* paths, long* mark)
{
    const size_t size = block ? GlobalSize(block) : 0;
    const auto* bytes = size >= sizeof(DropListHeader) ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!bytes)
        return false;
    DropListHeader header{};
    memcpy(&header, bytes, sizeof header);
    *mark = header.x;
    paths->clear();
    for (size_t at = std::min<size_t>(header.namesOffset, size); at < size && bytes[at];) {
        const size_t length = strnlen(bytes + at, size - at);
        paths->emplace_back(bytes + at, length);
        at += length + 1;
    }
    GlobalUnlock(block);
    return true;
}

std::string FileUriOf(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool PathOfFileUri(const std::string& uri, std::string* path)
{
    if (uri.compare(0, 5, "file:") != 0)
        return false;
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (slash == std::string::npos || !(host.empty() || host == "localhost"))
            return false;
        rest = rest.substr(slash);
    }
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? tev::platform::HexDigitValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? tev::platform::HexDigitValue(rest[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        decoded += char(high * 16 + low);
        i += 2;
    }
    if (decoded.empty() || decoded[0] != '/')
        return false;
    *path = decoded;
    return true;
}

std::vector<std::string> PathsOfUriList(const std::string& text)
{
    std::vector<std::string> paths;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        std::string path;
        if (!line.empty() && line[0] != '#' && PathOfFileUri(line, &path))
            paths.push_back(path);
        at = end + 1;
    }
    return paths;
}
