/*
 * Holds the process-wide objects and switches of the GUI library, with a few window and bitmap
 * helpers. A static object at file scope builds the objects during static construction and
 * releases them at exit; InitGuiLibrary later applies the host's flags, character set and optional
 * ini file. Control templates are loaded on demand into a cache that owns them, so callers receive
 * borrowed pointers. No lock guards the shared state here.
 */
#include "gui/core/GuiLibrary.h"

#include "core/IniFileReader.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/DIBList.h"
#include "gui/core/DialogFont.h"
#include "gui/core/SafeWindow.h"
#include "gui/core/SkinIni.h"
#include "gui/core/StringAndIntTable.h"
#include "gui/core/Timers.h"
#include "gui/core/WindowPlacement.h"
#include "platform/mfc/Wnd.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

int g_libraryFlags = 0;
bool g_vistaDialogs = false;
bool g_guiAnimations = false;
CZQStringAndIntTable* g_flagTable = nullptr;
CZQ_DIBList* g_dibList = nullptr;
CZQTimerObject* g_timerObject = nullptr;

struct TemplateCacheEntry {
    std::string fileName;
    std::string folder;
    // Held by pointer so that the address handed to callers stays the same when the vector grows
    // or another entry is erased.
    std::unique_ptr<CZQControlTemplateCacheEntry> entry;
};
std::vector<TemplateCacheEntry>* g_templates = nullptr;

// The font is built on first use, so it is ready even when another static constructor asks for it
// early. The reference lets SetDefaultLogFont overwrite it in place.
LOGFONT& DefaultLogFont()
{
    static LOGFONT font = [] {
        LOGFONT lf{};
        lf.lfHeight = 10;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = ANTIALIASED_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH;
        std::strcpy(lf.lfFaceName, "Arial");
        return lf;
    }();
    return font;
}

// The platform reports a fixed pre-glass system class, so the glass frame
// never comes on by itself.
bool IsGlassCapableSystem() { return false; }

// The library's process-wide objects live from static construction to exit.
struct GuiLibraryStatics {
    GuiLibraryStatics() { CreateGuiLibraryObjects(); }
    ~GuiLibraryStatics() { ReleaseGuiLibraryObjects(); }
};
GuiLibraryStatics g_statics;

} // namespace

void CreateGuiLibraryObjects()
{
    if (!g_templates)
        g_templates = new std::vector<TemplateCacheEntry>;
    CreateIniCache();
    if (!g_flagTable)
        g_flagTable = new CZQStringAndIntTable;
    if (!g_dibList)
        g_dibList = new CZQ_DIBList;
    if (!g_timerObject) {
        try {
            g_timerObject = new CZQTimerObject;
        } catch (const CZQTextException&) {
            // Another timer object exists already: the library uses that one.
        }
    }
}

void ReleaseGuiLibraryObjects()
{
    delete g_dibList;
    g_dibList = nullptr;
    delete g_flagTable;
    g_flagTable = nullptr;
    delete g_templates;
    g_templates = nullptr;
    ReleaseIniCache();
    delete g_timerObject;
    g_timerObject = nullptr;
}

namespace {

// False for a missing key and for an empty value alike, because both leave the first character
// zero. Each call overwrites the buffer, so a caller must convert or copy the text before the next
// read.
bool ReadLibraryValue(CZQIniFileReader& reader, const char* key, char (&value)[512])
{
    value[0] = '\0';
    reader.GetString("library", key, "", value, sizeof value, nullptr);
    return value[0] != '\0';
}

} // namespace

// Flags, character set and default font are applied before the ini file is looked at, so they stay
// in force even when the file cannot be opened and the result is false. Without a path the call
// succeeds with init.flags as given.
bool InitGuiLibrary(const GuiLibraryInit& init)
{
    g_libraryFlags = init.flags;
    SetLibraryCharSet(init.charSet);
    LOGFONT lf;
    GetDefaultLogFont(&lf);
    lf.lfCharSet = init.charSet;
    SetDefaultLogFont(&lf);
    if ((init.flags & 0x2) && IsGlassCapableSystem())
        EnableVistaDialogs(true);

    CString path = init.folder + init.file;
    if (path.IsEmpty())
        return true;
    auto reader = std::make_unique<CZQIniFileReader>();
    if (!reader->Open(path))
        return false;
    char value[512];
    if (ReadLibraryValue(*reader, "forcefont", value)) {
        SetDialogFontMode(static_cast<int>(std::atol(value)));
        // The face is considered only when forcefont has a value. It is copied to a CString first,
        // since reading the size reuses the buffer; without a size, 8 is used.
        if (ReadLibraryValue(*reader, "asianfont", value)) {
            CString face = value;
            int size = 8;
            if (ReadLibraryValue(*reader, "asianfontsize", value))
                size = static_cast<int>(std::atol(value));
            SetDialogFont(face, static_cast<WORD>(size));
        }
    }
    // Once a file is open it alone decides bit 0: with init.flags 0x3 and no useJoystick key,
    // joystick stays 0 and the flags end as 0x2.
    int joystick = 0;
    if (ReadLibraryValue(*reader, "useJoystick", value))
        joystick = static_cast<int>(std::atol(value));
    if (joystick == 1)
        g_libraryFlags |= 0x1;
    else
        g_libraryFlags &= ~0x1;
    return true;
}

int GetGuiLibraryFlags() { return g_libraryFlags; }

bool SetUseJoystick(bool on)
{
    bool previous = (g_libraryFlags & 0x1) != 0;
    if (on)
        g_libraryFlags |= 0x1;
    else
        g_libraryFlags &= ~0x1;
    return previous;
}

CZQStringAndIntTable* GetStringAndIntTable() { return g_flagTable; }

CZQ_DIBList* GetDIBList() { return g_dibList; }

CZQControlTemplateCacheEntry* GetControlTemplate(const char* folder, const char* file)
{
    if (!g_templates || !folder || !file)
        return nullptr;
    for (TemplateCacheEntry& e : *g_templates)
        if (strcasecmp(e.fileName.c_str(), file) == 0 && strcasecmp(e.folder.c_str(), folder) == 0)
            return e.entry.get();
    auto entry = std::make_unique<CZQControlTemplateCacheEntry>();
    // A failed load is not remembered, so the next request tries the file again.
    if (!entry->Load(folder, file))
        return nullptr;
    g_templates->push_back({file, folder, std::move(entry)});
    return g_templates->back().entry.get();
}

bool RemoveControlTemplate(CZQControlTemplateCacheEntry* entry)
{
    if (!entry || !g_templates)
        return false;
    for (auto it = g_templates->begin(); it != g_templates->end(); ++it) {
        if (it->entry.get() == entry) {
            g_templates->erase(it);
            return true;
        }
    }
    return false;
}

int GetFreeControlId(HWND parent) { return FindFreeDlgItemId(parent); }

void PositionPopupWindow(CWnd* window, CWnd* reference, DWORD referenceEdges, DWORD windowEdges, bool stretch,
                         const POINT* gap)
{
    AlignWindowToWindow(window, reference, referenceEdges, windowEdges, stretch, gap, 0);
}

void ShowDlgItems(CWnd* parent, int show, int id, ...)
{
    if (!parent)
        return;
    va_list ids;
    va_start(ids, id);
    // The list must end with an int 0, which is what stops the va_arg reads; ids without a child
    // window are skipped.
    for (int current = id; current != 0; current = va_arg(ids, int))
        if (HWND item = ::GetDlgItem(parent->m_hWnd, current))
            ::ShowWindow(item, show);
    va_end(ids);
}

bool IsRectInsideDib(const CZQ_DIBBase* dib, const RECT* r)
{
    if (!dib || !r || r->right <= r->left || r->bottom <= r->top)
        return false;
    // Right and bottom are exclusive, so a rectangle ending exactly at the width or height still
    // fits.
    return r->left >= 0 && r->top >= 0 && r->right <= dib->GetWidth() && r->bottom <= dib->GetHeight();
}

// Nothing is clipped: a rectangle from 90 to 110 in a bitmap 100 wide gives false and leaves dst
// untouched. With a null src, dst itself is tested.
bool FitRectToDib(RECT* dst, const CZQ_DIBBase* dib, const RECT* src)
{
    const RECT* r = src ? src : dst;
    if (!dst || !IsRectInsideDib(dib, r))
        return false;
    *dst = *r;
    return true;
}

void GetDefaultLogFont(LOGFONT* out)
{
    if (out)
        *out = DefaultLogFont();
}

void SetDefaultLogFont(const LOGFONT* font)
{
    if (font)
        DefaultLogFont() = *font;
}

bool EnableVistaDialogs(bool on) { return std::exchange(g_vistaDialogs, on); }

bool AreVistaDialogsEnabled() { return g_vistaDialogs; }

bool EnableGuiAnimations(bool on) { return std::exchange(g_guiAnimations, on); }

bool AreGuiAnimationsEnabled() { return g_guiAnimations; }

COLORREF GetButtonFaceColor()
{
    // Taken once: later changes of the system colours are not followed.
    static const COLORREF colour = ::GetSysColor(COLOR_BTNFACE);
    return colour;
}
