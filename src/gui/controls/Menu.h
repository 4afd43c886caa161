// The skinned popup menu: a popup menu whose entries it draws itself in its
// own colours and font, each entry optionally with a picture from its
// picture list. Combo boxes in menu style fill it afresh each time they
// open it.
#pragma once

#include "gui/core/DialogMenuTemplates.h"
#include "platform/mfc/Menu.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD ZQM_FLG_CUSTOM_PICTURES = 0x20;
constexpr DWORD ZQM_DEFAULT_FLAGS = ZQM_FLG_OWNERDRAW | ZQM_FLG_CUSTOMBKGND;

class CZQ_Menu : public CMenu {
public:
    // An empty popup menu, or the given menu, which this object then owns.
    CZQ_Menu(HMENU menu, unsigned flags);
    ~CZQ_Menu() override;

    // Sets the flags and copies the pictures; with a resource id the first
    // popup of that menu resource becomes this menu's entries.
    void LoadMenuResource(UINT resourceId, unsigned flags, const std::vector<const CZQ_DIB*>* pictures);
    void AppendItem(UINT flags, UINT id, const char* text, ULONG_PTR data = 0);
    // The submenu stays its owner's: RemoveAllItems takes it out again.
    void AppendSubMenu(CMenu* submenu, const char* text, ULONG_PTR data = 0);
    void RemoveAllItems();

    void SetTextColors(COLORREF normal, COLORREF selected);
    void SetItemColors(COLORREF background, COLORREF selected);
    void SetDisabledTextColor(COLORREF colour);
    void SetFont(const LOGFONT* font);
    void Setup(const tagsZQMenuTemplate* record);

    unsigned GetMenuFlags() const { return m_flags; }
    size_t GetPictureCount() const { return m_pictures.size(); }
    const CZQ_DIB* GetPicture(size_t index) const
    {
        return index < m_pictures.size() ? m_pictures[index].get() : nullptr;
    }

    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

private:
    struct Item {
        std::string text;
        int picture = -1;
        ULONG_PTR data = 0;
    };

    unsigned m_flags = 0;
    std::vector<std::unique_ptr<CZQ_DIB>> m_pictures;
    std::vector<std::unique_ptr<Item>> m_items;
    COLORREF m_text = RGB(0, 0, 0), m_selectedText = RGB(255, 255, 255), m_disabledText = RGB(128, 128, 128);
    COLORREF m_background = RGB(255, 255, 255), m_selectedBackground = RGB(0, 48, 96);
    LOGFONT m_font{};
    int m_itemSpacing = 5;
    int m_itemIndent = 10;
};
