// Clipboard formats and contents. Registered formats share their numbers
// with registered window messages (one name table, 0xC000 to 0xFFFF), as on
// Windows; drag data objects name their formats with them.
#pragma once

#include "platform/user/UserTypes.h"

#include <functional>
#include <string>
#include <vector>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;
constexpr UINT CF_DIBV5 = 17;

// The same number for the same name (any case); 0 for an empty name.
UINT RegisterClipboardFormat(LPCSTR name);
// The registered name of a format (bytes copied, 0 for unknown and
// predefined formats).
int GetClipboardFormatName(UINT format, char* buffer, int size);

// ---- contents ----------------------------------------------------------------------
// One clipboard for the program. Data are global memory blocks
// (platform/win32/GlobalMemory.h) that the clipboard owns once set; CF_TEXT
// holds NUL-terminated UTF-8. Only one window (or the thread, for null) has
// it open at a time.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard(); // frees the blocks; the opener becomes the owner
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format); // the clipboard keeps the block
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format); // 0 starts; 0 after the last
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber(); // raised by every change

// When a display exists the presenter links the clipboard's text to the
// desktop's: `put` gets the text set here on closing, and `take` answers
// text another program put there (false when there is none), which replaces
// the contents when the clipboard is next opened.
struct ClipboardTextBridge {
    std::function<void(const std::string&)> put;
    std::function<bool(std::string*)> take;
};
void SetClipboardTextBridge(const ClipboardTextBridge& bridge); // empty functions: in-process only

// Files shared with the desktop the same way: `put` gets the paths of a
// drop list (CF_HDROP) set here and whether they are to be moved; `take`
// answers the files another program offers and whether it means them to be
// moved (false when it offers none), which become a drop list with the move
// or copy mark.
struct ClipboardFilesBridge {
    std::function<void(const std::vector<std::string>&, bool move)> put;
    std::function<bool(std::vector<std::string>*, bool* move)> take;
};
void SetClipboardFilesBridge(const ClipboardFilesBridge& bridge);

// Helpers for the common case (open, replace or read, close).
BOOL SetClipboardText(HWND owner, const std::string& text);
bool GetClipboardText(HWND owner, std::string* text);
