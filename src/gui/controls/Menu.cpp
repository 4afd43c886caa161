#include "gui/controls/Menu.h"

#include "gui/core/GuiLibrary.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>

CZQ_Menu::CZQ_Menu(HMENU menu, unsigned flags) : m_flags(flags)
{
    GetDefaultLogFont(&m_font);
    Attach(menu ? menu : ::CreatePopupMenu());
}

CZQ_Menu::~CZQ_Menu()
{
    RemoveAllItems();
    DestroyMenu();
}

void CZQ_Menu::LoadMenuResource(UINT resourceId, unsigned flags, const std::vector<const CZQ_DIB*>* pictures)
{
    m_flags = flags;
    m_pictures.clear();
    if (pictures)
        for (const CZQ_DIB* p : *pictures)
            if (p)
                m_pictures.push_back(std::make_unique<CZQ_DIB>(*p));
    if (!resourceId)
        return;
    CMenu loaded;
    if (!loaded.LoadMenu(resourceId))
        return;
    HMENU popup = ::GetSubMenu(loaded, 0);
    if (!popup)
        return;
    RemoveAllItems();
    ::RemoveMenu(loaded, 0, MF_BYPOSITION);
    HMENU old = Detach();
    ::DestroyMenu(old);
    Attach(popup);
}

void CZQ_Menu::AppendItem(UINT flags, UINT id, const char* text, ULONG_PTR data)
{
    if ((flags & MF_SEPARATOR) || !(m_flags & ZQM_FLG_OWNERDRAW)) {
        ::AppendMenu(m_hMenu, flags, id, (flags & MF_SEPARATOR) ? nullptr : text);
        return;
    }
    auto item = std::make_unique<Item>();
    item->text = text ? text : "";
    item->data = data;
    if ((m_flags & ZQM_FLG_CUSTOM_PICTURES) && !m_pictures.empty())
        item->picture = static_cast<int>(static_cast<size_t>(GetMenuItemCount()) % m_pictures.size());
    ::AppendMenu(m_hMenu, flags | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item.get()));
    m_items.push_back(std::move(item));
}

void CZQ_Menu::AppendSubMenu(CMenu* submenu, const char* text, ULONG_PTR)
{
    if (submenu && submenu->GetSafeHmenu())
        ::AppendMenu(m_hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu->GetSafeHmenu()), text);
}

void CZQ_Menu::RemoveAllItems()
{
    // RemoveMenu, not DeleteMenu: submenus belong to whoever lent them.
    while (m_hMenu && ::GetMenuItemCount(m_hMenu) > 0)
        ::RemoveMenu(m_hMenu, 0, MF_BYPOSITION);
    m_items.clear();
}

void CZQ_Menu::SetTextColors(COLORREF normal, COLORREF selected)
{
    m_text = normal;
    m_selectedText = selected;
}

void CZQ_Menu::SetItemColors(COLORREF background, COLORREF selected)
{
    m_background = background;
    m_selectedBackground = selected;
}

void CZQ_Menu::SetDisabledTextColor(COLORREF colour) { m_disabledText = colour; }

void CZQ_Menu::SetFont(const LOGFONT* font)
{
    if (font)
        m_font = *font;
}

void CZQ_Menu::Setup(const tagsZQMenuTemplate* record)
{
    if (!record)
        return;
    m_flags = record->flags;
    SetTextColors(record->textColor, record->selTextColor);
    SetItemColors(record->bkgColor, record->selBkgColor);
    SetDisabledTextColor(record->grayColor);
    if (record->font.lfFaceName[0])
        SetFont(&record->font);
    m_itemSpacing = record->itemSpacing;
    m_itemIndent = record->itemIndent;
}

void CZQ_Menu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    const auto* item = reinterpret_cast<const Item*>(mis->itemData);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT font = ::CreateFontIndirect(&m_font);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{0, 0};
    const std::string text = item ? item->text : std::string();
    ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    const CZQ_DIB* picture = item ? GetPicture(static_cast<size_t>(item->picture)) : nullptr;
    const int pictureWidth = picture ? picture->GetWidth() + m_itemSpacing : 0;
    mis->itemWidth = static_cast<UINT>(m_itemIndent + pictureWidth + extent.cx + m_itemIndent);
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(extent.cy, picture ? picture->GetHeight() : 0) + m_itemSpacing);
}

void CZQ_Menu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const auto* item = reinterpret_cast<const Item*>(dis->itemData);
    if (!item)
        return;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    RECT r = dis->rcItem;
    HBRUSH back = ::CreateSolidBrush(selected && !disabled ? m_selectedBackground : m_background);
    ::FillRect(dis->hDC, &r, back);
    ::DeleteObject(back);
    r.left += m_itemIndent;
    if (const CZQ_DIB* picture = GetPicture(static_cast<size_t>(item->picture))) {
        picture->Draw(dis->hDC, r.left, (r.top + r.bottom - picture->GetHeight()) / 2, SRCCOPY);
        r.left += picture->GetWidth() + m_itemSpacing;
    }
    HFONT font = ::CreateFontIndirect(&m_font);
    HGDIOBJ old = ::SelectObject(dis->hDC, font);
    const int mode = ::SetBkMode(dis->hDC, TRANSPARENT);
    const COLORREF colour = ::SetTextColor(dis->hDC, disabled ? m_disabledText : selected ? m_selectedText : m_text);
    ::DrawText(dis->hDC, item->text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(dis->hDC, colour);
    ::SetBkMode(dis->hDC, mode);
    ::SelectObject(dis->hDC, old);
    ::DeleteObject(font);
}
