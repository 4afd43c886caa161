/*
 * Builds popup menus from resources, existing menus or single entries, and measures and draws the
 * entries from a block of colours, fonts and margins. Entries made through NewItem have an item
 * object owned by the menu; an owner-drawn entry carries that object's address as its data, and
 * MeasureItem and DrawItem check it against the owned objects before reading it. Submenus are
 * converted copies held as child objects, which most description changes reach through
 * ForAllMenus. Entry size is kept once per menu and not per entry, so the widest text decides the
 * width and height of the ordinary entries.
 */
#include "gui/controls/Menu.h"

#include "gui/core/DIB.h"
#include "gui/core/GuiLibrary.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Pixels of this colour are left out when the picture of an unselected entry is drawn.
constexpr COLORREF kPictureKey = RGB(255, 0, 255);
constexpr int kSeparatorHeight = 10;

tagsZQMenuDescription& DefaultDescription()
{
    // A static inside the function is constructed on first use, so a menu that is itself a global
    // object finds it ready.
    static tagsZQMenuDescription block;
    return block;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour)
{
    // The pen is taken out of the context before it is deleted. LineTo leaves out the end point,
    // so a line from x 5 to 95 covers 5 to 94.
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// Single "&" characters go, "&&" stays as it is.
std::string StripSingleAmpersands(const std::string& text)
{
    // "&File && Edit" becomes "File && Edit". The pair stays because DrawText shows it as one "&";
    // a single one at the very end is dropped.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += "&&";
            ++i;
        }
    }
    return out;
}

std::string ReadMenuText(HMENU menu, UINT item, UINT flags)
{
    // The first call only asks for the length. Twice that plus 2 is reserved, 22 bytes for a
    // length of 10, and a failure or empty text still leaves a small zeroed buffer.
    const int length = ::GetMenuString(menu, item, nullptr, 0, flags);
    std::string text(static_cast<size_t>(std::max(length, 0)) * 2 + 2, '\0');
    ::GetMenuString(menu, item, text.data(), static_cast<int>(text.size()), flags);
    // Cuts the string at its terminator, so that size() and later appends see the text without the
    // padding.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

} // namespace

// Each menu copies the block when it is constructed, so a change reaches only menus made
// afterwards.
void SetDefaultMenuDescription(const tagsZQMenuDescription& block) { DefaultDescription() = block; }

CZQ_MenuItem::~CZQ_MenuItem() = default;

void CZQ_MenuListenerAccu::NotifyItemDrawn(const CZQ_Sender& sender, HDC dc, const DRAWITEMSTRUCT* item,
                                           CZQ_MenuItem* object)
{
    Dispatch<CZQ_MenuListener>(m_busy, EVENT_ITEM_DRAWN, EVENT_ITEM_DRAWN, EListenerRule::None,
                               [&](CZQ_MenuListener* l) {
                                   l->OnItemDrawn(sender, dc, item, object);
                                   return false;
                               });
}

CZQ_Menu::CZQ_Menu(HMENU menu, unsigned style) : m_style(style), m_block(DefaultDescription())
{
    // The handle must exist before anything below measures or appends entries.
    CreatePopupMenu();
    LOGFONT font{};
    GetDefaultLogFont(&font);
    // SetFont replaces this height by the block's own for the normal and selected fonts; only the
    // headline and default fonts keep -11.
    font.lfHeight = -11;
    SetFont(font);
    // The entries are copied into this menu's own popup; the given menu is neither changed nor
    // taken over.
    if (menu)
        AttachItems(menu);
}

CZQ_Menu::~CZQ_Menu()
{
    m_subMenus.clear();
    m_items.clear();
    if (m_background)
        ::DeleteObject(m_background);
    // A menu this object made is destroyed with its entries; one inserted
    // into a parent goes with the parent's entry.
    HMENU handle = Detach();
    // Detaching above keeps the base class from destroying the handle too, so this flag alone
    // decides.
    if (m_ownsHandle && handle)
        ::DestroyMenu(handle);
}

template <class F>
void CZQ_Menu::ForAllMenus(F&& apply)
{
    // This menu comes first, then each submenu with its own submenus. The same callable is passed
    // down by reference.
    apply(*this);
    for (auto& sub : m_subMenus)
        sub->ForAllMenus(apply);
}

// ---- loading and converting ----

void CZQ_Menu::LoadMenuResource(UINT resourceId, unsigned style, const std::vector<const CZQ_DIB*>* pictures)
{
    m_style = style;
    // The pictures are copied, so the caller may free its own, and null entries are skipped. This
    // has to happen before the conversion, because NewItem picks an entry's picture as it is made.
    m_pictures.clear();
    if (pictures)
        for (const CZQ_DIB* p : *pictures)
            if (p)
                m_pictures.push_back(std::make_unique<CZQ_DIB>(*p));
    // With id 0 only style and pictures are set, which AddSubMenu uses for a new submenu.
    if (!resourceId)
        return;
    HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
    if (!loaded)
        return;
    // A menu resource loads as a bar whose first popup holds the entries. They are converted into
    // copies, so the loaded menu can be destroyed right after.
    if (HMENU popup = ::GetSubMenu(loaded, 0))
        ConvertMenu(popup, style);
    ::DestroyMenu(loaded);
}

void CZQ_Menu::ConvertMenu(HMENU source, unsigned style)
{
    m_style = style;
    const int count = ::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        // Submenus are sorted out first, because GetMenuItemID gives no usable command id for
        // them. Entries are added to those already present.
        if (HMENU sub = ::GetSubMenu(source, i)) {
            AddSubMenu(sub, ReadMenuText(source, position, MF_BYPOSITION).c_str());
            continue;
        }
        // The state goes on as the flags of the new entry, so checked, greyed and separator
        // entries keep their nature.
        const UINT state = ::GetMenuState(source, position, MF_BYPOSITION);
        const UINT id = ::GetMenuItemID(source, i);
        // Read by position: two entries may share a command id.
        AppendItem(state, id, ReadMenuText(source, position, MF_BYPOSITION).c_str(), 0);
    }
}

void CZQ_Menu::AttachItems(HMENU source)
{
    const int count = ::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<UINT>(i);
        const UINT s = ::GetMenuState(source, position, MF_BYPOSITION) & 0xB;
        if (HMENU sub = ::GetSubMenu(source, i)) {
            // Texts over 256 characters are cut here, and the zeroed buffer stays an empty string
            // if nothing is read.
            char text[257] = {};
            ::GetMenuString(source, position, text, sizeof(text), MF_BYPOSITION);
            // Always a converted copy: inserting the foreign submenu itself
            // would make this menu its owner and destroy it with this one.
            AddSubMenu(sub, text);
        } else if (::GetMenuState(source, position, MF_BYPOSITION) & MF_SEPARATOR) {
            // Id 0 together with an empty text is what MeasureItem and DrawItem later recognise as
            // a separator.
            AppendItem(s | MF_SEPARATOR, 0, "", 0);
        } else {
            AppendItem(s, ::GetMenuItemID(source, i), ReadMenuText(source, position, MF_BYPOSITION).c_str(), 0);
        }
    }
}

// ---- items ----

CZQ_MenuItem* CZQ_Menu::NewItem(UINT id, const char* text, UINT itemStyle)
{
    auto item = std::make_unique<CZQ_MenuItem>();
    item->id = id;
    item->text = text ? text : "";
    item->style = itemStyle;
    if ((m_style & ZQM_FLG_CUSTOM_PICTURES) && !m_pictures.empty()) {
        // The n-th entry (separators included) takes picture n - 1, round robin.
        const auto n = static_cast<size_t>(std::max(::GetMenuItemCount(m_hMenu), 0));
        // The count is taken before this entry joins the menu: with three pictures the fifth entry
        // finds 4 others and gets index 4 % 3 = 1, the second picture. Each item has its own copy.
        item->picture = std::make_unique<CZQ_DIB>(*m_pictures[n % m_pictures.size()]);
    }
    RecalcItemSize(*item);
    m_items.push_back(std::move(item));
    // The address stays valid when the vector grows, since only the unique pointers move and not
    // the items. The menu entries depend on that.
    return m_items.back().get();
}

void CZQ_Menu::AppendString(UINT id, const char* text, UINT flags)
{
    // A null or empty text gives a system separator without an item object, even in an owner-drawn
    // menu.
    if (!text || !*text)
        ::AppendMenu(m_hMenu, MF_SEPARATOR, 0, nullptr);
    else
        AppendItem(flags, id, text, 0);
}

void CZQ_Menu::AppendItem(UINT flags, UINT id, const char* text, UINT itemStyle)
{
    CZQ_MenuItem* item = NewItem(id, text, itemStyle);
    // For an owner-drawn entry the last argument is no string but item data, which Windows hands
    // back when it asks to measure or draw the entry.
    if (m_style & ZQM_FLG_OWNERDRAW)
        ::AppendMenu(m_hMenu, flags | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item));
    else
        ::AppendMenu(m_hMenu, flags, id, item->text.c_str());
}

void CZQ_Menu::InsertItem(UINT position, UINT flags, UINT_PTR id, const char* text)
{
    CZQ_MenuItem* item = NewItem((flags & MF_BYPOSITION) ? 0 : position, text, flags);
    if (m_style & ZQM_FLG_OWNERDRAW)
        ::InsertMenu(m_hMenu, position, flags | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item));
    else
        ::InsertMenu(m_hMenu, position, flags, id, item->text.c_str());
}

void CZQ_Menu::AddSubMenu(HMENU source, const char* text)
{
    auto sub = std::make_unique<CZQ_Menu>(nullptr, ZQM_FLG_OWNERDRAW);
    // Replaces the style given to the constructor by this menu's own, before the first entry is
    // converted.
    sub->LoadMenuResource(0, m_style, nullptr);
    sub->ConvertMenu(source, m_style);
    // Once inserted, the popup is destroyed together with the entry that holds it; destroying it
    // from the child object as well would free the handle twice.
    sub->m_ownsHandle = false;
    // The entry's item style is its flags, which would read as a headline
    // (MF_POPUP has bit 4); a submenu entry is a plain item.
    InsertItem(static_cast<UINT>(std::max(::GetMenuItemCount(m_hMenu), 0)), MF_BYPOSITION | MF_POPUP,
               reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()), text);
    m_items.back()->style = 0;
    tagsZQMenuTemplate record = m_block;
    // The style was passed on above, so the record carries over the rest of this menu's look.
    record.options = ZQM_OPT_ALL_BUT_STYLE;
    sub->Setup(&record);
    // The child must stay alive, because the entries of its popup point to items it owns.
    m_subMenus.push_back(std::move(sub));
}

CZQ_MenuItem* CZQ_Menu::FindItemObject(UINT item, UINT flags) const
{
    MENUITEMINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    if (!::GetMenuItemInfo(m_hMenu, item, (flags & MF_BYPOSITION) ? TRUE : FALSE, &info))
        return nullptr;
    auto* object = reinterpret_cast<CZQ_MenuItem*>(info.dwItemData);
    // The data counts only if it is the address of an owned item. Entries added without owner
    // drawing carry a string instead, so they give null here.
    return Owns(object) ? object : nullptr;
}

bool CZQ_Menu::Owns(const CZQ_MenuItem* item) const
{
    // Compares addresses without reading through the pointer, so it can be asked about item data
    // of unknown origin. The search is linear.
    return item && std::any_of(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
}

int CZQ_Menu::SetItemText(UINT item, UINT flags, int change, const char* text)
{
    if (!text || !*text || !change)
        return 0;
    if (CZQ_MenuItem* object = FindItemObject(item, flags)) {
        object->text = text;
        RecalcItemSize(*object);
    }
    return 0;
}

void CZQ_Menu::RemoveItem(UINT item, UINT flags)
{
    // The object is looked up through the entry, so this must come before the entry is removed. It
    // is freed only afterwards, when the entry no longer points to it.
    CZQ_MenuItem* object = FindItemObject(item, flags);
    ::RemoveMenu(m_hMenu, item, flags);
    if (object)
        std::erase_if(m_items, [&](const auto& p) { return p.get() == object; });
}

void CZQ_Menu::DeleteAllItems()
{
    // The remaining entries move up after each deletion, so position 0 is always the next one.
    // DeleteMenu also destroys a popup that hangs on an entry, and the child objects released
    // below do not destroy it again.
    while (m_hMenu && ::GetMenuItemCount(m_hMenu) > 0)
        ::DeleteMenu(m_hMenu, 0, MF_BYPOSITION);
    DeleteSubMenus();
    // No entry refers to the item objects any more; a combo box refills its
    // menu on every opening, so keeping them would only pile them up.
    m_items.clear();
}

void CZQ_Menu::DeleteSubMenus() { m_subMenus.clear(); }

int CZQ_Menu::GetMenuString(UINT item, std::string& text, UINT flags)
{
    // The text comes from the item object and not from Windows; an entry without one gives an
    // empty string and 0.
    const CZQ_MenuItem* object = FindItemObject(item, flags);
    text = object ? object->text : std::string();
    return static_cast<int>(text.size());
}

int CZQ_Menu::GetMenuString(UINT item, char* buffer, int length, UINT flags)
{
    const CZQ_MenuItem* object = FindItemObject(item, flags);
    if (!object || !buffer || length <= 0)
        return 0;
    // One byte is kept for the terminator: "Options" with a length of 5 is copied as "Opti", and 4
    // is returned.
    const auto copied = std::min(object->text.size(), static_cast<size_t>(length - 1));
    object->text.copy(buffer, copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

const CZQ_DIB* CZQ_Menu::GetPicture(size_t index) const
{
    return index < m_pictures.size() ? m_pictures[index].get() : nullptr;
}

// ---- description ----

bool CZQ_Menu::Setup(const tagsZQMenuTemplate* record)
{
    if (!record)
        return false;
    // Each option bit admits one group of fields; a group without its bit is ignored and keeps its
    // present values.
    const DWORD options = record->options;
    if (options & ZQM_OPT_TEXTCOLOR) {
        SetItemTextColors(record->textColor, record->selTextColor);
        SetBackgroundColors(record->bkgColor, record->selBkgColor);
    }
    if (options & ZQM_OPT_GRAYCOLOR)
        SetDisabledTextColor(record->grayColor);
    if (options & ZQM_OPT_TEXTFONT)
        SetFont(record->font);
    if (options & ZQM_OPT_TEXTHEIGHT)
        SetFontHeights(record->textHeight, record->selTextHeight);
    if (options & ZQM_OPT_HEADLINEITEM)
        SetHeadlineColors(record->headColor, record->headTextColor, record->headULColor);
    // Must follow the text colours and the font, since SetItemTextColors and SetFont both
    // overwrite the values for the default entry.
    if (options & ZQM_OPT_DEFAULTITEM)
        SetDefaultItemStyle(record->fontDefault, record->defaultItemColor, record->selDefaultItemColor);
    if (options & ZQM_OPT_ITEMMARGINS)
        SetTextMargins(record->itemMargins.left, record->itemMargins.top, record->itemMargins.right,
                       record->itemMargins.bottom);
    if (options & ZQM_OPT_MENUFLAGS)
        SetStyle(record->flags);
    return true;
}

void CZQ_Menu::SetFont(const LOGFONT& font)
{
    ForAllMenus([&](CZQ_Menu& m) {
        tagsZQMenuDescription& b = m.m_block;
        // All four fonts start as the same one, so a separately chosen default font is lost. The
        // normal and selected heights then come from each menu's own block.
        b.font = b.fontSelected = b.fontHeadline = b.fontDefault = font;
        // A negative height means the height of the characters without their internal leading: a
        // text height of 14 is stored as -14.
        b.font.lfHeight = -b.textHeight;
        b.fontSelected.lfHeight = -b.selTextHeight;
        b.fontHeadline.lfWeight = FW_BOLD;
        b.fontDefault.lfWeight = FW_BOLD;
        m.RecalcAllItems();
    });
}

void CZQ_Menu::SetFontHeights(int normal, int selected)
{
    ForAllMenus([&](CZQ_Menu& m) {
        // The headline and default fonts keep their height; only these two fonts follow.
        m.m_block.textHeight = normal;
        m.m_block.selTextHeight = selected;
        m.m_block.font.lfHeight = -normal;
        m.m_block.fontSelected.lfHeight = -selected;
        m.RecalcAllItems();
    });
}

void CZQ_Menu::SetItemTextColors(COLORREF normal, COLORREF selected)
{
    ForAllMenus([&](CZQ_Menu& m) {
        // The default entry takes the same colours, so one that differs has to be set afterwards.
        m.m_block.textColor = m.m_block.defaultItemColor = normal;
        m.m_block.selTextColor = m.m_block.selDefaultItemColor = selected;
    });
}

void CZQ_Menu::SetDisabledTextColor(COLORREF colour)
{
    ForAllMenus([&](CZQ_Menu& m) { m.m_block.grayColor = colour; });
}

void CZQ_Menu::SetBackgroundColors(COLORREF menu, COLORREF selection)
{
    ForAllMenus([&](CZQ_Menu& m) {
        m.m_block.bkgColor = menu;
        m.m_block.selBkgColor = selection;
    });
    // The colours above serve the entries drawn here. The brush covers the area of the menu window
    // itself, and only menus with this style bit get one.
    if (m_style & ZQM_FLG_CUSTOMBKGND)
        ApplyMenuBackground(menu);
}

void CZQ_Menu::SetHeadlineColors(COLORREF background, COLORREF text, COLORREF underline)
{
    ForAllMenus([&](CZQ_Menu& m) {
        m.m_block.headColor = background;
        m.m_block.headTextColor = text;
        m.m_block.headULColor = underline;
    });
}

void CZQ_Menu::SetDefaultItemStyle(const LOGFONT& font, COLORREF text, COLORREF selected)
{
    ForAllMenus([&](CZQ_Menu& m) {
        m.m_block.fontDefault = font;
        m.m_block.defaultItemColor = text;
        m.m_block.selDefaultItemColor = selected;
    });
}

void CZQ_Menu::SetTextMargins(int left, int top, int right, int bottom)
{
    // Unlike most setters above, this one changes only this menu's block and measures nothing; the
    // new margins count from the next RecalcItemSize on.
    m_block.itemMargins = RECT{left, top, right, bottom};
}

HBRUSH CZQ_Menu::ApplyMenuBackground(COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    MENUINFO info{};
    info.cbSize = sizeof(MENUINFO);
    // Windows passes the brush on to the submenus itself, so no walk over the child objects is
    // needed.
    info.fMask = MIM_APPLYTOSUBMENUS | MIM_BACKGROUND;
    info.hbrBack = brush;
    // On failure the new brush is deleted and the menu keeps the old one.
    if (!::SetMenuInfo(m_hMenu, &info)) {
        ::DeleteObject(brush);
        return nullptr;
    }
    // The old brush goes only after the menu has switched to the new one. The returned brush still
    // belongs to this object.
    if (m_background)
        ::DeleteObject(m_background);
    m_background = brush;
    return brush;
}

// ---- measuring ----

bool CZQ_Menu::IsDefaultItem(const DRAWITEMSTRUCT& dis) const
{
    // The search also enters submenus, and a result of -1 means no default entry. Id 0 is excluded
    // because separators have it.
    const UINT id = ::GetMenuDefaultItem(m_hMenu, FALSE, GMDI_GOINTOPOPUPS | GMDI_USEDISABLED);
    return id != static_cast<UINT>(-1) && id == dis.itemID && dis.itemID != 0;
}

const LOGFONT& CZQ_Menu::FontFor(const CZQ_MenuItem& item, bool isDefault, bool selected, UINT state) const
{
    // The order is the precedence: a headline outranks the default entry, which outranks the
    // selection. A disabled entry keeps the normal font even when selected.
    if (item.style & (ZQM_ITEM_HEADLINE | ZQM_ITEM_HEADLINE_UNDERLINED))
        return m_block.fontHeadline;
    if (isDefault)
        return m_block.fontDefault;
    if (selected && !(state & ODS_DISABLED))
        return m_block.fontSelected;
    return m_block.font;
}

void CZQ_Menu::RecalcItemSize(const CZQ_MenuItem& item)
{
    const UINT defaultId = ::GetMenuDefaultItem(m_hMenu, FALSE, GMDI_GOINTOPOPUPS | GMDI_USEDISABLED);
    const bool isDefault = defaultId != static_cast<UINT>(-1) && item.id != 0 && defaultId == item.id;
    // Windows may not have asked for the menu yet, so the text is measured in a temporary memory
    // context.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT font = ::CreateFontIndirect(&FontFor(item, isDefault, false, 0));
    HGDIOBJ old = ::SelectObject(dc, font);
    char text[1100];
    // The five leading spaces match those DrawItemText puts before the text, and the ending leaves
    // room for the arrow at the right. Longer texts are cut to fit the buffer.
    std::snprintf(text, sizeof(text), "     %s  >", item.text.c_str());
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &extent);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    const RECT& margin = m_block.itemMargins;
    int needed = extent.cx + margin.left + margin.right;
    if (item.icon)
        needed += item.iconSize + 5;
    // itemSpacing holds the width for all entries and itemIndent the height. A text 80 wide and 13
    // high with margins of 4 at the sides and 2 above and below needs 88, so the width becomes 91
    // and the height 19, or the icon size if that is larger. The height changes only along with
    // the width, and neither shrinks when a text gets shorter.
    if (m_block.itemSpacing < needed + 3) {
        m_block.itemSpacing = needed + 3;
        m_block.itemIndent = std::max<int>(item.iconSize, extent.cy + margin.top + margin.bottom + 2);
        m_widest = m_block.itemSpacing;
    }
}

void CZQ_Menu::RecalcAllItems()
{
    for (const auto& item : m_items)
        RecalcItemSize(*item);
}

void CZQ_Menu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis)
        return;
    const auto* item = reinterpret_cast<const CZQ_MenuItem*>(mis->itemData);
    // In a picture menu the entry is as large as its picture; without one the sizes passed in stay
    // untouched.
    if (m_style & ZQM_FLG_CUSTOM_PICTURES) {
        if (Owns(item) && item->picture) {
            mis->itemWidth = static_cast<UINT>(item->picture->GetWidth());
            mis->itemHeight = static_cast<UINT>(item->picture->GetHeight());
        }
        return;
    }
    // Ownership is tested before the text is read, because the item data of an unknown entry may
    // not point to an item.
    const bool separator = mis->itemID == 0 && (!Owns(item) || item->text.empty());
    mis->itemWidth = static_cast<UINT>(m_block.itemSpacing);
    mis->itemHeight = static_cast<UINT>(separator ? kSeparatorHeight : m_block.itemIndent);
}

// ---- drawing ----

void CZQ_Menu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->hDC)
        return;
    auto* item = reinterpret_cast<CZQ_MenuItem*>(dis->itemData);
    // For an entry without an owned item nothing is drawn and no listener is told.
    if (!Owns(item))
        return;
    HDC dc = dis->hDC;
    const RECT& r = dis->rcItem;
    const bool entire = (dis->itemAction & ODA_DRAWENTIRE) != 0;
    const bool selectionChange = (dis->itemAction & ODA_SELECT) != 0;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    // Sets the colour for one text pass and puts the old one back, which also undoes the grey that
    // DrawItemText may set for a disabled entry.
    const auto drawText = [&](bool asSelected, COLORREF colour) {
        const COLORREF old = ::SetTextColor(dc, colour);
        DrawItemText(*dis, *item, asSelected);
        ::SetTextColor(dc, old);
    };

    if (item->style & (ZQM_ITEM_HEADLINE | ZQM_ITEM_HEADLINE_UNDERLINED)) {
        FillSolid(dc, r, m_block.headColor);
        drawText(false, m_block.headTextColor);
        if (item->style & ZQM_ITEM_HEADLINE_UNDERLINED)
            Line(dc, 5, r.bottom - 2, r.right - 5, r.bottom - 2, m_block.headULColor);
    } else if (dis->itemID == 0 && item->text.empty()) {
        FillSolid(dc, r, m_block.bkgColor);
        // An entry from 40 to 50 gets its line at 45. The etched style puts a white line directly
        // below a grey one, which looks sunken.
        const int y = r.top + (r.bottom - r.top) / 2;
        if (m_style & ZQM_FLG_ETCHED_SEPARATORS) {
            Line(dc, 4, y, r.right - 4, y, RGB(128, 128, 128));
            Line(dc, 4, y + 1, r.right - 4, y + 1, RGB(255, 255, 255));
        } else {
            Line(dc, r.left + 5, y, r.right - 5, y, m_block.textColor);
        }
    } else {
        const bool isDefault = IsDefaultItem(*dis);
        const COLORREF normal = isDefault ? m_block.defaultItemColor : m_block.textColor;
        // An entry that loses the selection is drawn in its normal look again. One that is drawn
        // entirely while selected passes through both blocks, and the second covers the first.
        if (entire || (selectionChange && !selected)) {
            FillSolid(dc, r, m_block.bkgColor);
            drawText(false, normal);
        }
        if (selected && (entire || selectionChange)) {
            ::SetBkColor(dc, m_block.selBkgColor);
            FillSolid(dc, r, m_block.selBkgColor);
            drawText(true, isDefault ? m_block.selDefaultItemColor : m_block.selTextColor);
        }
    }
    // The event comes after the drawing, so a listener can paint over the finished entry. The
    // sender's number is the menu handle cut to 32 bits.
    NotifyItemDrawn(CZQ_Sender(this, static_cast<DWORD>(reinterpret_cast<uintptr_t>(m_hMenu))), dc, dis, item);
}

void CZQ_Menu::DrawTick(HDC dc, const RECT& item, COLORREF colour) const
{
    const int c = item.top + (item.bottom - item.top) / 2;
    // The tick consists of seven bars, each 1 pixel wide and 3 high. In an entry from 0 to 20 the
    // middle is 10 and the bars start at 9, 10, 11, 10, 9, 8 and 7: down for three columns, then
    // up.
    const int tops[7] = {c - 1, c, c + 1, c, c - 1, c - 2, c - 3};
    for (int i = 0; i < 7; ++i) {
        const RECT bar{item.left + 4 + i, tops[i], item.left + 5 + i, tops[i] + 3};
        FillSolid(dc, bar, colour);
    }
}

void CZQ_Menu::DrawItemText(const DRAWITEMSTRUCT& dis, const CZQ_MenuItem& item, bool selected)
{
    HDC dc = dis.hDC;
    const RECT& margin = m_block.itemMargins;
    RECT text{dis.rcItem.left + margin.left, dis.rcItem.top + margin.top, dis.rcItem.right - margin.right,
              dis.rcItem.bottom - margin.bottom};
    const bool headline = (item.style & (ZQM_ITEM_HEADLINE | ZQM_ITEM_HEADLINE_UNDERLINED)) != 0;
    const bool disabled = (dis.itemState & ODS_DISABLED) != 0 || (dis.itemState & ODS_GRAYED) != 0;
    // Headlines are left out, since they use their own font and colour even if their id is the
    // default one.
    const bool isDefault = !headline && IsDefaultItem(dis);
    HFONT font = ::CreateFontIndirect(&FontFor(item, isDefault, selected, dis.itemState));
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);

    const bool submenuMark = !m_arrowMark && (dis.itemState & ODS_FOCUS);
    // The spaces leave room for the tick at the left. The submenu mark follows a tab, so the split
    // below sets it at the right edge like a shortcut.
    std::string s = "     " + item.text + (submenuMark ? "\t>>" : "");
    if (m_style & ZQM_FLG_STRIP_AMPERSANDS)
        s = StripSingleAmpersands(s);

    if (dis.itemState & ODS_CHECKED) {
        // Later tests win: grey replaces the normal or selected colour, and a headline's own
        // colour replaces all of them.
        COLORREF tick = selected ? m_block.selTextColor : m_block.textColor;
        if (disabled)
            tick = m_block.grayColor;
        if (item.style & ZQM_ITEM_HEADLINE)
            tick = m_block.headTextColor;
        DrawTick(dc, dis.rcItem, tick);
    }
    if (!headline && disabled)
        ::SetTextColor(dc, m_block.grayColor);

    const UINT format = DT_VCENTER | ((m_style & ZQM_FLG_NOPREFIX) ? DT_NOPREFIX : 0u);
    std::string before = s;
    // "Open", a tab and "Ctrl+O" are drawn as two pieces: the shortcut right-aligned, with two
    // spaces to hold it off the edge, and the rest from the left. This comes before icon and
    // picture move the left edge. Only the first tab splits.
    if (const auto tab = s.find('\t'); tab != std::string::npos) {
        before = s.substr(0, tab);
        const std::string after = s.substr(tab + 1) + "  ";
        RECT right = text;
        ::DrawText(dc, after.c_str(), -1, &right, format | DT_RIGHT);
    }
    if (item.icon) {
        // Centres the icon: in a text area 20 high, one of 16 starts 2 pixels down. The text then
        // moves right by the icon size plus 5.
        const int y = text.top + (text.bottom - text.top - item.iconSize) / 2;
        ::DrawIconEx(dc, text.left + 5, y, item.icon, item.iconSize, item.iconSize, 0, nullptr, DI_NORMAL);
        text.left += item.iconSize + 5;
    }
    if ((m_style & ZQM_FLG_CUSTOM_PICTURES) && item.picture) {
        const CZQ_DIB& picture = *item.picture;
        const int x = text.left + (text.right - text.left - picture.GetWidth()) / 2;
        if (selected) {
            // If the entry is narrower than its picture, a selected entry shows none.
            if (text.right - text.left >= picture.GetWidth()) {
                // Inverted over the selection colour so the picture shows lit.
                const int w = text.right - text.left, h = text.bottom - text.top;
                HDC memory = ::CreateCompatibleDC(dc);
                HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
                HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
                ::BitBlt(memory, 0, 0, w, h, dc, text.left, text.top, SRCCOPY);
                // The bitmap starts at the text area's left edge, so that edge is taken off the x
                // position. The copy then goes back with SRCINVERT, which combines each pixel with
                // the one on screen by exclusive or.
                picture.Draw(memory, x - text.left, 0, SRCCOPY);
                ::BitBlt(dc, text.left, text.top, w, h, memory, 0, 0, SRCINVERT);
                ::SelectObject(memory, oldBitmap);
                ::DeleteObject(bitmap);
                ::DeleteDC(memory);
            }
        } else {
            picture.DrawColorKeyed(dc, x, text.top, kPictureKey, 0, false);
        }
        text.left += picture.GetWidth() + 3;
    } else {
        text.left += 3;
    }
    ::DrawText(dc, before.c_str(), -1, &text, format);

    // The arrow is drawn on a full draw or when the entry loses the selection, which are the
    // occasions on which its background was filled anew.
    if (m_arrowMark && (dis.itemState & ODS_FOCUS) &&
        ((dis.itemAction & ODA_DRAWENTIRE) || ((dis.itemAction & ODA_SELECT) && !selected))) {
        const RECT& r = dis.rcItem;
        const int d = std::abs(r.bottom - r.top), e = d / 4;
        // For an entry 20 high whose right edge is at 200, d is 20 and e is 5. With its top at 0
        // the corners are (186, 14), (186, 2) and (194, 8), a triangle pointing right.
        const POINT triangle[3] = {{r.right - d + e + 1, r.bottom - e - 1},
                                   {r.right - d + e + 1, r.top + e - 3},
                                   {r.right - e - 1, r.bottom - d / 2 - 2}};
        HBRUSH brush = ::CreateSolidBrush(m_block.textColor);
        HPEN pen = ::CreatePen(PS_SOLID, 1, m_block.textColor);
        HGDIOBJ oldBrush = ::SelectObject(dc, brush), oldPen = ::SelectObject(dc, pen);
        ::Polygon(dc, triangle, 3);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(brush);
        ::DeleteObject(pen);
    }
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
}
