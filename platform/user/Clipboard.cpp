/*
 * Keeps one in-process table of format numbers and global memory blocks, guarded by a mutex, and
 * keeps it in step with the desktop's clipboard through two bridges. Opening pulls in text or
 * files that differ from what was last shared; closing pushes out what was set since then, a drop
 * list in preference to text. Emptying, setting, reading and enumerating work only on the thread
 * that has the clipboard open. The mutex isn't recursive, so the helpers that take a Board expect
 * it to be held already, while the public functions lock it themselves.
 */
#include "platform/user/Clipboard.h"

#include "platform/user/DropFiles.h"

#include "platform/user/Window.h"
#include "platform/win32/Errors.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Board {
    std::mutex mutex;
    std::map<UINT, HGLOBAL> data; // in the order formats were first set
    std::vector<UINT> order;
    bool open = false;
    DWORD openThread = 0;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    bool changed = false;
    DWORD sequence = 1;
    std::string lastShared; // the text last put to or taken from the desktop
    ClipboardTextBridge bridge;
    // The files last put to or taken from the desktop, and their move mark.
    std::pair<std::vector<std::string>, bool> lastSharedFiles;
    ClipboardFilesBridge filesBridge;
};

Board& B()
{
    static Board board;
    return board;
}

void FreeAll(Board& b)
{
    for (auto& [format, block] : b.data)
        if (block)
            GlobalFree(block);
    b.data.clear();
    b.order.clear();
}

HGLOBAL TextBlock(const std::string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

std::string BlockText(HGLOBAL block)
{
    auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p)
        return {};
    // The length is bounded by the block's size in case the block holds no NUL.
    std::string text(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
    return text;
}

// Hands the block over to the board. A replaced block is freed unless the same handle is set
// again, and a replaced format keeps its place in the order.
void Store(Board& b, UINT format, HGLOBAL block)
{
    auto it = b.data.find(format);
    if (it == b.data.end())
        b.order.push_back(format);
    else if (it->second && it->second != block)
        GlobalFree(it->second);
    b.data[format] = block;
    b.changed = true;
    ++b.sequence;
}

// Text another program left on the desktop's clipboard replaces ours.
void TakeDesktopText(Board& b)
{
    std::string text;
    // Text equal to lastShared is our own or was taken before; storing it again would drop the
    // other formats set beside it.
    if (!b.bridge.take || !b.bridge.take(&text) || text == b.lastShared)
        return;
    b.lastShared = text;
    FreeAll(b);
    b.owner = nullptr;
    Store(b, CF_TEXT, TextBlock(text));
    // Store raised the flag, but these contents came from the desktop; left set, it would make
    // closing send them back.
    b.changed = false;
}

// Files another program offers replace ours (after its text, which such a
// program offers beside them).
void TakeDesktopFiles(Board& b)
{
    std::pair<std::vector<std::string>, bool> files;
    if (!b.filesBridge.take || !b.filesBridge.take(&files.first, &files.second) || files.first.empty() ||
        files == b.lastSharedFiles)
        return;
    HGLOBAL block = MakeDropListBlock(files.first, files.second ? kDropListMoveMark : kDropListCopyMark);
    if (!block)
        return;
    b.lastSharedFiles = files;
    FreeAll(b);
    b.owner = nullptr;
    Store(b, CF_HDROP, block);
    b.changed = false;
}

// Files go second because each step frees everything before it stores, so a new drop list wins
// over new text.
void TakeDesktopContents(Board& b)
{
    TakeDesktopText(b);
    TakeDesktopFiles(b);
}

bool IsOpenHere(const Board& b) { return b.open && b.openThread == GetCurrentThreadId(); }

} // namespace

BOOL OpenClipboard(HWND owner)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    // The same thread may open it again for the same window; another window or thread is refused.
    if (b.open && !(b.openThread == GetCurrentThreadId() && b.openWindow == owner)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    b.open = true;
    b.openThread = GetCurrentThreadId();
    b.openWindow = owner;
    b.changed = false;
    TakeDesktopContents(b);
    return TRUE;
}

BOOL CloseClipboard()
{
    Board& b = B();
    std::unique_lock lock(b.mutex);
    if (!IsOpenHere(b))
        return FALSE;
    b.open = false;
    b.openWindow = nullptr;
    auto text = b.data.find(CF_TEXT);
    auto files = b.data.find(CF_HDROP);
    std::function<void()> share;
    long mark = 0;
    // ReadDropListBlock writes straight into lastSharedFiles, so the next opening sees these files
    // as already shared. If it fails, or no files bridge is set, the text is tried instead.
    if (b.changed && b.filesBridge.put && files != b.data.end() &&
        ReadDropListBlock(files->second, &b.lastSharedFiles.first, &mark)) {
        b.lastSharedFiles.second = mark == kDropListMoveMark;
        share = [put = b.filesBridge.put, shared = b.lastSharedFiles] { put(shared.first, shared.second); };
    } else if (b.changed && b.bridge.put && text != b.data.end() && text->second) {
        b.lastShared = BlockText(text->second);
        share = [put = b.bridge.put, shared = b.lastShared] { put(shared); };
    }
    // Released before the call, so a put that uses the clipboard itself doesn't deadlock. The
    // lambda holds copies of the callback and its data and needs nothing more from the board.
    lock.unlock();
    if (share)
        share();
    return TRUE;
}

BOOL EmptyClipboard()
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!IsOpenHere(b)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    FreeAll(b);
    b.owner = b.openWindow;
    b.changed = true;
    ++b.sequence;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!IsOpenHere(b) || format == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Store(b, format, static_cast<HGLOBAL>(data));
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!IsOpenHere(b))
        return nullptr;
    auto it = b.data.find(format);
    return it == b.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    // Only a closed clipboard is refreshed here; doing it to an open one would free blocks the
    // opener may be reading.
    if (!b.open)
        TakeDesktopContents(b);
    return b.data.count(format) != 0;
}

int CountClipboardFormats()
{
    std::lock_guard lock(B().mutex);
    return static_cast<int>(B().data.size());
}

UINT EnumClipboardFormats(UINT format)
{
    Board& b = B();
    std::lock_guard lock(b.mutex);
    if (!IsOpenHere(b))
        return 0;
    // With formats 1 and 15 set in that order, 0 gives 1, 1 gives 15 and 15 gives 0. A format that
    // isn't stored also gives 0.
    auto it = format == 0 ? b.order.begin() : std::find(b.order.begin(), b.order.end(), format);
    if (format != 0 && it != b.order.end())
        ++it;
    return it == b.order.end() ? 0 : *it;
}

HWND GetClipboardOwner()
{
    std::lock_guard lock(B().mutex);
    // The owner's window may have been destroyed since it emptied the clipboard.
    return IsWindow(B().owner) ? B().owner : nullptr;
}

HWND GetOpenClipboardWindow()
{
    std::lock_guard lock(B().mutex);
    return B().open ? B().openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber()
{
    std::lock_guard lock(B().mutex);
    return B().sequence;
}

void SetClipboardFilesBridge(const ClipboardFilesBridge& bridge)
{
    std::lock_guard lock(B().mutex);
    B().filesBridge = bridge;
    // With nothing remembered, whatever files the new bridge offers first count as new.
    B().lastSharedFiles = {};
}

void SetClipboardTextBridge(const ClipboardTextBridge& bridge)
{
    std::lock_guard lock(B().mutex);
    B().bridge = bridge;
    B().lastShared.clear();
}

BOOL SetClipboardText(HWND owner, const std::string& text)
{
    if (!OpenClipboard(owner))
        return FALSE;
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock(text));
    return CloseClipboard();
}

bool GetClipboardText(HWND owner, std::string* text)
{
    if (!OpenClipboard(owner))
        return false;
    // The text is copied while the clipboard is still open, because after closing the next opener
    // may free the block. Without CF_TEXT the caller's string stays untouched.
    HANDLE block = GetClipboardData(CF_TEXT);
    if (block)
        *text = BlockText(static_cast<HGLOBAL>(block));
    CloseClipboard();
    return block != nullptr;
}
