// Shell special folders mapped onto the XDG folders of the desktop:
//   CSIDL_DESKTOP, _PERSONAL, _MYPICTURES, _MYMUSIC, _MYVIDEO
//       XDG_DESKTOP_DIR, _DOCUMENTS_, _PICTURES_, _MUSIC_, _VIDEOS_DIR of
//       $XDG_CONFIG_HOME/user-dirs.dirs ($HOME/Desktop, $HOME/Documents...
//       when not listed there). An entry that is the home folder itself marks
//       a folder the user switched off: the shell then has no such folder.
//   CSIDL_APPDATA             $XDG_CONFIG_HOME (~/.config)
//   CSIDL_LOCAL_APPDATA       $XDG_DATA_HOME (~/.local/share)
//   CSIDL_PROFILE             $HOME
//   CSIDL_COMMON_PROGRAMS     $XDG_DATA_HOME/applications (the menu's launchers)
//   CSIDL_COMMON_APPDATA      $TEV4_MACHINE_ROOT/shared (all users' data)
//   CSIDL_PROGRAM_FILES_COMMON $TEV4_MACHINE_ROOT/common-files
//   CSIDL_SENDTO, CSIDL_DRIVES, CSIDL_COMMON_DOCUMENTS and others: no
//   file-system folder.
// $TEV4_MACHINE_ROOT defaults to /var/lib/tev4.
#pragma once

#include "platform/win32/Types.h"

struct HWND__;
using HWND = HWND__*;

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_SENDTO = 0x0009;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DRIVES = 0x0011;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;

constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Fills pszPath (MAX_PATH characters) with the folder, without a trailing
// '/'. S_OK when the folder exists (CSIDL_FLAG_CREATE in nFolder creates it
// first); S_FALSE when it does not exist (pszPath then empty); E_INVALIDARG
// for codes without a file-system folder; an HRESULT of the errno when it
// cannot be created; E_POINTER for a null buffer. The owner window and the
// token are accepted and ignored.
HRESULT SHGetFolderPath(HWND hwndOwner, int nFolder, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
// TRUE when the folder exists (or was created with fCreate).
BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPSTR pszPath, int csidl, BOOL fCreate);
inline HRESULT SHGetFolderPathA(HWND o, int f, HANDLE t, DWORD fl, LPSTR p) { return SHGetFolderPath(o, f, t, fl, p); }
inline BOOL SHGetSpecialFolderPathA(HWND o, LPSTR p, int c, BOOL cr) { return SHGetSpecialFolderPath(o, p, c, cr); }
