// The "Edit" control: single-line and multi-line text fields with a caret,
// selection by keys and mouse, the clipboard, one level of undo, a length
// limit, password and read-only fields. Text is UTF-8 and positions are
// byte offsets (always on code point boundaries). Lines of a multi-line
// field end with "\r\n" (or "\n"); without ES_AUTOHSCROLL they also wrap at
// the window's width.
#pragma once

#include "platform/user/UserTypes.h"

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;    // wParam, lParam: DWORD* start and end (may be null)
constexpr UINT EM_SETSEL = 0x00B1;    // anchor, caret; -1 anchor removes the selection, -1 caret = the end
constexpr UINT EM_GETRECT = 0x00B2;   // the formatting rectangle
constexpr UINT EM_SETRECT = 0x00B3;   // lParam: the formatting rectangle, null for the default one
constexpr UINT EM_SETRECTNP = 0x00B4; // the same without a redraw
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6; // wParam: columns (pixels here), lParam: lines
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB; // -1: the caret's line
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2; // wParam: can undo
constexpr UINT EM_GETLINE = 0x00C4;    // the buffer's first WORD holds its size; no NUL is added
constexpr UINT EM_LIMITTEXT = 0x00C5;  // 0: as much as the field holds
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7; // a second undo redoes
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6; // MAKELONG(x, y) of the character's top left
constexpr UINT EM_CHARFROMPOS = 0x00D7; // lParam: MAKELONG(x, y); MAKELONG(char, line)
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;

// WM_COMMAND notifications. EN_UPDATE and then EN_CHANGE follow each change
// of the text once, however it came (typing, deleting, pasting, undo,
// EM_REPLACESEL, WM_SETTEXT).
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501; // input was cut short by the limit
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;
