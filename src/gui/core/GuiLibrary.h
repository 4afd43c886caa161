// Process-wide state of the GUI library: its start-up from the host
// application, the flag-name table, the default font and the switches the
// dialogs read.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/String.h"
#include "platform/user/UserTypes.h"

class CWnd;
class CZQControlTemplateCacheEntry;
class CZQStringAndIntTable;
class CZQ_DIBBase;
class CZQ_DIBList;

struct GuiLibraryInit {
    int flags = 0;
    BYTE charSet = DEFAULT_CHARSET;
    CString folder;
    CString file;
};

// The process-wide objects (template and ini caches, flag-name table, bitmap
// list, timer object): created at static construction, released at exit in
// the order bitmap list, flag-name table, control templates, ini readers,
// timer object. Each is made only when missing.
void CreateGuiLibraryObjects();
void ReleaseGuiLibraryObjects();

bool InitGuiLibrary(const GuiLibraryInit& init);
int GetGuiLibraryFlags();
bool SetUseJoystick(bool on); // the previous bit 0

// The flag-name table and the bitmap list (null before start-up and after
// shutdown).
CZQStringAndIntTable* GetStringAndIntTable();
CZQ_DIBList* GetDIBList();

// ---- the control-template files of the process ----
// The shared entry of folder + file (names compared without regard to
// case), loaded on first request; null when the file cannot be loaded.
CZQControlTemplateCacheEntry* GetControlTemplate(const char* folder, const char* file);
bool RemoveControlTemplate(CZQControlTemplateCacheEntry* entry);

// ---- window helpers of the library ----
int GetFreeControlId(HWND parent);
void PositionPopupWindow(CWnd* window, CWnd* reference, DWORD referenceEdges, DWORD windowEdges, bool stretch,
                         const POINT* gap);
// RescaleDialog and SubstituteDialogFont (DialogFont.h) serve as they are.
// ShowWindow(show) on each existing child of the zero-terminated id list.
void ShowDlgItems(CWnd* parent, int show, int id, ...);

// ---- bitmap rectangles ----
bool IsRectInsideDib(const CZQ_DIBBase* dib, const RECT* r);
bool FitRectToDib(RECT* dst, const CZQ_DIBBase* dib, const RECT* src);

// The library's default LOGFONT (10 high, Arial, antialiased) and the
// switches the controls and the dialog designer read; each Enable answers
// the previous setting. Both switches are off until switched on.
void GetDefaultLogFont(LOGFONT* out);
void SetDefaultLogFont(const LOGFONT* font);
bool EnableVistaDialogs(bool on);
bool AreVistaDialogsEnabled();
// The picture animations of the skinned buttons.
bool EnableGuiAnimations(bool on);
bool AreGuiAnimationsEnabled();
// The system's button-face colour as it was at program start.
COLORREF GetButtonFaceColor();
