// Clipboard formats. Registered formats share their numbers with registered
// window messages (one name table, 0xC000 to 0xFFFF), as on Windows; drag
// data objects name their formats with them.
#pragma once

#include "platform/user/UserTypes.h"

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
