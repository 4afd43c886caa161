// The program's default font: the maker's font library when it can provide
// its font, else "Arial", and the quality every control creates its fonts
// with. The library is reached through the GUI library's service table,
// which InstallGuiServices fills at start-up.
#pragma once

#include "platform/win32/Types.h"

// Non-zero when the maker's font library can provide its font.
int InitProgramFont();
// The default face: the library's font (bit 0 of flags: its heavy oblique
// face) or "Arial" without it. The text lives until the next call.
const char* GetDefaultFontName(int flags);
// CLEARTYPE_QUALITY on Windows 2000 or later, else ANTIALIASED_QUALITY.
BYTE GetFontQuality();

// The font library's three answers in the GUI library's table.
void InstallGuiServices();
void RemoveGuiServices();
