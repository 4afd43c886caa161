// The skinned popup menu: a popup menu whose entries it draws itself in the
// colours and fonts of its description block, optionally each with a
// picture from its picture list, headline items, etched separators and a
// tick of its own. Submenus are converted copies that share the colours.
// Combo boxes in menu style fill it afresh each time they open it.
#pragma once

#include "gui/core/DialogMenuTemplates.h"
#include "gui/core/ListenerAccu.h"
#include "platform/mfc/Menu.h"

#include <memory>
#include <string>
#include <vector>

class CZQ_DIB;

// Style flags of a menu (the owner-draw and background bits are the
// template's ZQM_FLG_OWNERDRAW and ZQM_FLG_CUSTOMBKGND).
constexpr DWORD ZQM_FLG_ETCHED_SEPARATORS = 0x08;
constexpr DWORD ZQM_FLG_CUSTOM_PICTURES = 0x20;
constexpr DWORD ZQM_FLG_NOPREFIX = 0x40;
constexpr DWORD ZQM_FLG_STRIP_AMPERSANDS = 0x80;
constexpr DWORD ZQM_DEFAULT_FLAGS = ZQM_FLG_OWNERDRAW | ZQM_FLG_CUSTOMBKGND;

// Item styles: 2 or 4 make a headline, 4 also underlines it.
constexpr UINT ZQM_ITEM_HEADLINE = 0x2;
constexpr UINT ZQM_ITEM_HEADLINE_UNDERLINED = 0x4;

// What Setup applies of a description record (the record's `options`).
constexpr DWORD ZQM_OPT_TEXTCOLOR = 0x01;
constexpr DWORD ZQM_OPT_GRAYCOLOR = 0x02;
constexpr DWORD ZQM_OPT_TEXTFONT = 0x04;
constexpr DWORD ZQM_OPT_TEXTHEIGHT = 0x08;
constexpr DWORD ZQM_OPT_HEADLINEITEM = 0x10;
constexpr DWORD ZQM_OPT_DEFAULTITEM = 0x20;
constexpr DWORD ZQM_OPT_ITEMMARGINS = 0x40;
constexpr DWORD ZQM_OPT_MENUFLAGS = 0x80;
constexpr DWORD ZQM_OPT_ALL_BUT_STYLE = 0x7F;

// The description block is the first part of the template record: item
// width and height (itemSpacing, itemIndent), font heights, colours, the
// four fonts and the text margins.
using tagsZQMenuDescription = tagsZQMenuTemplate;

// Replaces the block new menus start from.
void SetDefaultMenuDescription(const tagsZQMenuDescription& block);

class CZQ_MenuItem {
public:
    virtual ~CZQ_MenuItem();

    UINT id = 0;
    std::string text;
    HICON icon = nullptr;
    int iconSize = 0;
    UINT style = 0;
    std::unique_ptr<CZQ_DIB> picture;
};

class CZQ_MenuListener : public virtual CZQ_Listener {
public:
    virtual void OnItemDrawn(const CZQ_Sender&, HDC, const DRAWITEMSTRUCT*, CZQ_MenuItem*) {}
};

class CZQ_MenuListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_ITEM_DRAWN = 0x1;
    void NotifyItemDrawn(const CZQ_Sender& sender, HDC dc, const DRAWITEMSTRUCT* item, CZQ_MenuItem* object);

private:
    DWORD m_busy = 0;
};

class CZQ_Menu : public CMenu, public CZQ_MenuListenerAccu {
public:
    // A fresh popup menu; a given menu's entries are copied into it (the
    // given menu is left as it is).
    CZQ_Menu(HMENU menu, unsigned style);
    ~CZQ_Menu() override;

    // Sets the style and copies the pictures; with a resource id the first
    // popup of that menu resource is converted into this menu's entries.
    void LoadMenuResource(UINT resourceId, unsigned style, const std::vector<const CZQ_DIB*>* pictures);
    bool Setup(const tagsZQMenuTemplate* record);

    void SetFont(const LOGFONT& font);
    void SetFontHeights(int normal, int selected);
    void SetItemTextColors(COLORREF normal, COLORREF selected);
    void SetDisabledTextColor(COLORREF colour);
    void SetBackgroundColors(COLORREF menu, COLORREF selection);
    void SetHeadlineColors(COLORREF background, COLORREF text, COLORREF underline);
    void SetDefaultItemStyle(const LOGFONT& font, COLORREF text, COLORREF selected);
    void SetTextMargins(int left, int top, int right, int bottom);
    unsigned GetStyle() const { return m_style; }
    void SetStyle(unsigned style) { m_style = style; }
    const tagsZQMenuDescription& GetDescription() const { return m_block; }

    // An empty text appends a separator.
    void AppendString(UINT id, const char* text, UINT flags);
    void AppendItem(UINT flags, UINT id, const char* text, UINT itemStyle = 0);
    void InsertItem(UINT position, UINT flags, UINT_PTR id, const char* text);
    // Appends a converted, owner-drawn copy of the source menu as a submenu.
    void AddSubMenu(HMENU source, const char* text);
    int SetItemText(UINT item, UINT flags, int change, const char* text);
    void RemoveItem(UINT item, UINT flags);
    void DeleteAllItems();

    virtual int GetMenuString(UINT item, std::string& text, UINT flags);
    virtual int GetMenuString(UINT item, char* buffer, int length, UINT flags);

    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    // Sets the background of the menu and its submenus; the brush stays the
    // menu's until the next call.
    HBRUSH ApplyMenuBackground(COLORREF colour);

    size_t GetPictureCount() const { return m_pictures.size(); }
    const CZQ_DIB* GetPicture(size_t index) const;
    size_t GetSubMenuCount() const { return m_subMenus.size(); }
    CZQ_Menu* GetSubMenuObject(size_t index) const
    {
        return index < m_subMenus.size() ? m_subMenus[index].get() : nullptr;
    }
    int GetWidestItem() const { return m_widest; }

    // Draws "\t>>" after a submenu entry's text when off (the default), a
    // filled triangle at its right edge when on.
    bool m_arrowMark = false;

private:
    void ConvertMenu(HMENU source, unsigned style);
    void AttachItems(HMENU source);
    CZQ_MenuItem* NewItem(UINT id, const char* text, UINT itemStyle);
    CZQ_MenuItem* FindItemObject(UINT item, UINT flags) const;
    bool Owns(const CZQ_MenuItem* item) const;
    void RecalcItemSize(const CZQ_MenuItem& item);
    void RecalcAllItems();
    void DeleteSubMenus();
    bool IsDefaultItem(const DRAWITEMSTRUCT& dis) const;
    void DrawItemText(const DRAWITEMSTRUCT& dis, const CZQ_MenuItem& item, bool selected);
    void DrawTick(HDC dc, const RECT& item, COLORREF colour) const;
    const LOGFONT& FontFor(const CZQ_MenuItem& item, bool isDefault, bool selected, UINT state) const;
    template <class F>
    void ForAllMenus(F&& apply);

    unsigned m_style = 0;
    std::vector<std::unique_ptr<CZQ_MenuItem>> m_items;
    std::vector<std::unique_ptr<CZQ_Menu>> m_subMenus;
    int m_widest = 0;
    tagsZQMenuDescription m_block;
    HBRUSH m_background = nullptr;
    std::vector<std::unique_ptr<CZQ_DIB>> m_pictures;
    // A submenu's handle belongs to its parent's entry once inserted.
    bool m_ownsHandle = true;
};
