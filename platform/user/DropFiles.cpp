#include "platform/user/DropFiles.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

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
    if (!target || paths.empty())
        return false;
    auto* list = new DropList;
    list->paths = paths;
    list->point = screen;
    list->screen = screen;
    ::ScreenToClient(target, &list->point);
    RECT client{};
    ::GetClientRect(target, &client);
    list->inClient = ::PtInRect(&client, list->point) != FALSE;
    if (!::PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(static_cast<HDROP>(list)), 0)) {
        delete list;
        return false;
    }
    return true;
}
