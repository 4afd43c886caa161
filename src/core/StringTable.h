// The program's string table: the texts of the user interface by id,
// compiled in from resources/strings/*.txt (one file per area).
#pragma once

#include "platform/win32/Types.h"

#include <string>

// The text of an id, or null when the table has none. The text lives as
// long as the program.
const char* FindStringTableText(UINT id);
// The text of an id; empty when the table has none.
std::string StringTableText(UINT id);

// LoadString style: copies the text of the id into the buffer, at most
// bufferMax - 1 bytes cut on a character boundary, and terminates it.
// Returns the bytes copied; 0 when the id is missing (the buffer then holds
// an empty text) or the buffer is null or has no room.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
