// Process-wide state of the GUI library: its start-up from the host
// application, the flag-name table, the default font and the switches the
// dialogs read.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/String.h"

class CZQStringAndIntTable;

struct GuiLibraryInit {
    int flags = 0;
    BYTE charSet = DEFAULT_CHARSET;
    CString folder;
    CString file;
};

bool InitGuiLibrary(const GuiLibraryInit& init);
int GetGuiLibraryFlags();
bool SetUseJoystick(bool on); // the previous bit 0

// The flag-name table (null before start-up and after shutdown).
CZQStringAndIntTable* GetStringAndIntTable();

// The library's default LOGFONT and its glass-frame switch (read by the
// composite controls and the dialog designer).
void GetDefaultLogFont(LOGFONT* out);
void SetDefaultLogFont(const LOGFONT* font);
bool EnableGlassFrame(bool on); // the previous value

// Called by the frame windows when they draw their borders (not built yet).
bool IsGlassFrameEnabled();
