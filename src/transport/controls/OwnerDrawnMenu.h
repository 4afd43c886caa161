// The program's owner-drawn popup menu. Built from a menu resource, every
// entry becomes an owner-drawn item painted in the skin's menu colours:
// a check column, an optional icon column, the text and a right-aligned
// column with the command's current shortcuts. Commands the program does
// not offer are left out while building and separators are tidied. The
// menu keeps every item's text by command id (sub-menu entries by their
// sub-menu's handle) so that other code can change texts or delete
// commands afterwards.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/Menu.h"
#include "platform/user/Controls.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Style flags of a JX_Menu.
constexpr DWORD JXM_NO_BUILD = 0x01;    // the owner appends the items
constexpr DWORD JXM_DEFAULT_BIT = 0x02; // set in the default and the main menus; no effect inside
constexpr DWORD JXM_STATUS_TEXT = 0x04; // the highlighted command's help text goes to the status bar
constexpr DWORD JXM_ICONS = 0x10;       // icon column (main menus); never passed on to sub-menus
constexpr DWORD JXM_DEFAULT_STYLE = JXM_DEFAULT_BIT | JXM_STATUS_TEXT;

// The program's About entry: its text is a format string for the program title.
constexpr UINT ID_APP_ABOUT_ENTRY = 57664;

class JX_Menu : public CMenu {
    DECLARE_DYNAMIC(JX_Menu)
public:
    JX_Menu();
    ~JX_Menu() override;

    // Builds from the resource's first sub-menu; style 0 means the default.
    // The second argument is not used. FALSE when the resource is missing.
    BOOL LoadFromResource(UINT resourceId, const char* unused, DWORD style);
    void InitAsSubMenu(JX_Menu* parent);

    // An empty text appends an owner-drawn separator. The item data is the
    // caller's pointer: drawing reads it only when no text is registered.
    BOOL AppendItem(UINT_PTR id, const char* text, UINT flags);
    // The item data is a copy of the text owned by the menu.
    BOOL AppendItemCopy(UINT_PTR id, const char* text, UINT flags);
    // Every text is copied: a caller's temporary text may go at once.
    BOOL InsertItem(UINT position, UINT flags, UINT_PTR id, const char* text);
    // 0 without a sub-menu or MF_POPUP; the menu takes the sub-menu over.
    BOOL AppendPopup(UINT position, UINT flags, JX_Menu* subMenu, const char* title);
    void AddSubMenu(JX_Menu* subMenu, DWORD style);

    void LoadSkinColors();
    void SetBackgroundColors(COLORREF background, COLORREF selectedBackground);
    void SetTextColors(COLORREF text, COLORREF selectedText);
    void SetLogFont(const LOGFONT& font);
    void SetFontSize(int normalHeight, int highlightedHeight);
    void SetDefaultFont();

    // The registered text cut to size - 1; 0 for no buffer, MF_BYPOSITION or no text.
    int GetItemText(UINT_PTR id, char* buffer, int size, UINT flags) const;
    // The text with the command's current shortcuts; marks the menu for measuring.
    void RegisterItemText(UINT_PTR id, const char* text, UINT flags);
    // MAKELRESULT(position, MNC_EXECUTE) of the item whose mnemonic is the
    // character, sub-menus first; 0 when none or without MF_POPUP.
    LRESULT FindMnemonicItem(char character, UINT flags);
    LRESULT MenuChar(char character, UINT flags) override { return FindMnemonicItem(character, flags); }

    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL TrackPopup(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    DWORD GetStyle() const { return m_style; }
    UINT GetResourceId() const { return m_resourceId; }
    JX_Menu* GetParentMenu() const { return m_parent; }
    bool HasIcons();
    // The rectangle the item was drawn in last; false when it was not drawn.
    bool GetItemRect(UINT_PTR id, RECT* rect) const;
    COLORREF GetBackgroundColor() const { return m_background; }
    COLORREF GetSelectedBackgroundColor() const { return m_selectedBackground; }

private:
    struct BuildLevel;
    void BuildEntries(HMENU source, BuildLevel& level, int depth);
    JX_Menu* NewSubMenu(const char* title);
    const char* CopyText(const char* text);
    void MeasureAll();
    void MeasureItemText(const std::string& text, UINT_PTR id);
    std::string FindDrawText(const DRAWITEMSTRUCT& item);
    void DrawItemText(HDC dc, const std::string& text, RECT rect, UINT_PTR id, UINT state, bool highlighted);
    void DrawCheckMark(HDC dc, const RECT& rect, UINT state);
    void DrawItemIcon(HDC dc, int x, int y, UINT_PTR id, const std::string& text, UINT state);
    void ShowStatusText(UINT_PTR id);
    bool IsOwnSubMenu(UINT_PTR id) const;

    std::string m_title;
    UINT m_resourceId = 0;
    bool m_hasSubMenus = false;
    DWORD m_style = JXM_DEFAULT_STYLE;
    std::vector<std::unique_ptr<JX_Menu>> m_subMenus;
    std::vector<std::unique_ptr<std::string>> m_textCopies;
    std::map<UINT_PTR, std::string> m_texts;
    std::map<UINT_PTR, RECT> m_rects;
    int m_iconState = -1;
    COLORREF m_text = 0;
    COLORREF m_selectedText = 0;
    COLORREF m_selectedBackground = RGB(0, 48, 0);
    COLORREF m_background = RGB(0, 48, 0);
    int m_normalHeight = 11;
    int m_highlightedHeight = 11;
    int m_itemWidth = 5;
    int m_itemHeight = 10;
    int m_textColumn = 5;
    int m_shortcutColumn = 0;
    LOGFONT m_normalFont{};
    LOGFONT m_highlightedFont{};
    bool m_measured = false;
    JX_Menu* m_parent = nullptr;
};

// ---- edits of a menu tree, descending into sub-menus that are JX_Menus ----
int SetMenuItemTextById(UINT id, CMenu* menu, const char* text);
int SetSubMenuTitleById(UINT id, CMenu* menu, const char* text);
int DeleteMenuItemById(UINT id, CMenu* menu);
int DeleteSubMenuContaining(UINT id, CMenu* menu);
LRESULT FindMenuMnemonicItem(char character, UINT flags, CMenu* menu);

// The character after the first "&" not followed by another "&" or the
// end, terminated: the buffer holds two characters for any count above 0.
bool GetMenuMnemonic(const char* text, char* buffer, int count);

// Colour of an item's text: 16 selected, 17 greyed, else 15 of the skin.
COLORREF GetMenuItemTextColor(UINT state);

// The icon cell (x, y) of the command or sub-menu text; (-1, -1) for none.
POINT GetMenuIconCell(UINT_PTR id, const char* text, UINT state);

BOOL CZQMenu_TrackPopup(CMenu* menu, UINT flags, int x, int y, CWnd* window, const RECT* rect);
