/*
 * Decides whether dialogs get the configured font, and corrects their size, in two separate steps.
 * Before creation, SubstituteDialogFont swaps the named template for a copy that carries the font
 * from Settings(); after creation, RescaleDialog brings the dialog to the reference size. The
 * setters, the getters and the decision share one process-wide settings object, so a change counts
 * from the next substitution on.
 */
#include "gui/core/DialogFont.h"

#include "platform/gdi/FontLibrary.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dialog.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

struct DialogFontSettings {
    CString face = "Tahoma";
    WORD pointSize = 8;
    // Bits matched against GetLanguageClass(): 2 picks Chinese, Japanese and Korean systems, 1 the
    // others. With mode 0 the default therefore substitutes only on the former.
    DWORD languageMask = 2;
    int mode = 0;
};

DialogFontSettings& Settings()
{
    static DialogFontSettings settings;
    return settings;
}

// The system's language from the locale environment, as a Windows primary
// language id (Chinese 4, Japanese 17, Korean 18; others 9).
int SystemPrimaryLanguage()
{
    // Searched in the POSIX order of precedence. The first non-empty variable decides, even for
    // another language: LC_ALL=en_US with LANG=ja_JP gives 9.
    const char* vars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* var : vars) {
        const char* value = std::getenv(var);
        if (!value || !*value)
            continue;
        if (std::strncmp(value, "zh", 2) == 0)
            return 4;
        if (std::strncmp(value, "ja", 2) == 0)
            return 17;
        if (std::strncmp(value, "ko", 2) == 0)
            return 18;
        return 9;
    }
    return 9;
}

} // namespace

int GetLanguageClass()
{
    // The low ten bits of a Windows language id hold the primary language.
    int language = SystemPrimaryLanguage() & 0x3FF;
    return language == 4 || language == 17 || language == 18 ? 2 : 1;
}

int SetDialogFontMode(int mode)
{
    int previous = Settings().mode;
    Settings().mode = mode;
    return previous;
}

int GetDialogFontMode() { return Settings().mode; }

void SetDialogFont(const char* face, WORD pointSize)
{
    Settings().face = face ? face : "";
    Settings().pointSize = pointSize;
}

CString GetDialogFontFace() { return Settings().face; }

WORD GetDialogFontSize() { return Settings().pointSize; }

bool ShouldSubstituteDialogFont()
{
    const DialogFontSettings& s = Settings();
    if (s.mode == -1)
        return false;
    if (s.mode == 0)
        return (static_cast<DWORD>(GetLanguageClass()) & s.languageMask) != 0;
    return true;
}

bool IsFontFaceUsable(const char* face)
{
    // Any other face may be used: fontconfig substitutes a missing one.
    return !CBHNFont::IsOrvexFont(face) || CBHNFont::IsOrvexFontAvailable();
}

bool SubstituteDialogFont(const char** templateName, std::unique_ptr<DialogTemplate>* memoryTemplate,
                          const void** initData, void** initResource)
{
    if (!templateName || !*templateName || !memoryTemplate || !ShouldSubstituteDialogFont())
        return false;
    const DialogTemplate* source = FindDialogTemplate(*templateName);
    if (!source)
        return false;
    // The outputs are written only after the copy has succeeded, so a false return leaves the
    // caller's name and pointers untouched. The template that was found is not changed.
    std::unique_ptr<DialogTemplate> copy;
    try {
        copy = std::make_unique<DialogTemplate>(*source);
    } catch (const std::exception&) {
        return false; // the dialog keeps its own font
    }
    copy->fontFace = Settings().face.str();
    copy->pointSize = Settings().pointSize;
    // DS_SETFONT marks a dialog template as carrying a font.
    copy->style |= DS_SETFONT;
    *memoryTemplate = std::move(copy);
    // Templates here carry no separate dialog-init data.
    if (initData)
        *initData = nullptr;
    if (initResource)
        *initResource = nullptr;
    *templateName = nullptr;
    return true;
}

bool RescaleDialog(CWnd* dialog)
{
    if (!dialog || !::IsWindow(dialog->m_hWnd))
        return false;
    HWND hwnd = dialog->m_hWnd;
    // A horizontal dialog unit is a quarter of the font's base width, a vertical one an eighth of
    // its height. The reference thus maps 10000 to 10000 * 6 / 4 = 15000 and 10000 * 13 / 8 =
    // 16250. The large side keeps rounding out of the factors.
    RECT units{1000, 1000, 10000, 10000};
    ::MapDialogRect(hwnd, &units);
    if (units.right == 15000 && units.bottom == 16250)
        return true;
    if (units.right <= 0 || units.bottom <= 0)
        return true; // nothing sensible to scale by
    const double fx = 15000.0 / units.right;
    const double fy = 16250.0 / units.bottom;

    RECT client{};
    ::GetClientRect(hwnd, &client);
    // Only the change of the client area is added to the window, so caption and frame keep their
    // size. A base width of 7 gives 17500 and fx = 0.857; a client 400 wide becomes 342 and the
    // window loses 58.
    auto change = [](LONG side, double f) { return static_cast<LONG>(side * f) - side; };
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    window.right += change(client.right, fx) - change(client.left, fx);
    window.bottom += change(client.bottom, fy) - change(client.top, fy);
    ::SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Visits direct children only. SWP_NOZORDER also keeps the sibling order that this loop walks
    // along.
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        // Edges are scaled rather than widths, so children that shared an edge still share it.
        r.left = static_cast<LONG>(r.left * fx);
        r.right = static_cast<LONG>(r.right * fx);
        r.top = static_cast<LONG>(r.top * fy);
        r.bottom = static_cast<LONG>(r.bottom * fy);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING;
        char className[16] = {};
        ::GetClassName(child, className, sizeof className);
        if (std::strcmp(className, "Static") == 0 && (::GetWindowLongPtr(child, GWL_STYLE) & 0x800))
            flags |= SWP_NOSIZE; // real-size images keep their size
        ::SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    }
    return true;
}
