/*
 * Builds popup menus as trees of owner-drawn entries, measures them and paints them with skin
 * colours and icons. Loading walks a menu resource level by level, leaves out unavailable commands
 * and registers each text in m_texts, under the command id or, for a sub-menu, under its menu
 * handle. Measuring gives all commands of a menu one size, and drawing looks the text up again and
 * records where the entry stands. A parent owns its sub-menus and passes its colours down to them.
 * The free functions at the end search such a tree by command id or by mnemonic.
 */
#include "transport/controls/OwnerDrawnMenu.h"

#include "transport/controls/SkinPictures.h"

#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "gui/core/ProgramFont.h"
#include "listeners/TransportServices.h"
#include "pictures/DIB.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Paint.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// The run-time class data that IsKindOf needs before a CMenu is cast to JX_Menu.
IMPLEMENT_DYNAMIC(JX_Menu, CMenu)

namespace {

// Skin colours of the menus in the main frame's table.
constexpr int kMenuTextNormal = 15;
constexpr int kMenuTextSelected = 16;
constexpr int kMenuTextDisabled = 17;
constexpr int kMenuBackgroundNormal = 18;
constexpr int kMenuBackgroundSelected = 19;

// Menu resources whose last top-level separator stays.
constexpr UINT kMenusKeepingLastSeparator[] = {422, 5744};
// Entries whose registered text is drawn as it is.
constexpr UINT kFixedTextEntries[] = {52008, ID_APP_ABOUT_ENTRY};
// ShowStatusText puts the product name into the status texts of these entries.
constexpr UINT kProductNameEntries[] = {52341, 52342};

constexpr int kSeparatorHeight = 10;
constexpr int kIconItemMinHeight = 17;
constexpr int kIconCell = 16;
// Icons stand 17 pixels apart in the sheet: a picture of 16 and one pixel between.
constexpr int kIconGrid = 17;
// Command ids fit into 16 bits, so a value from 0x10000 up is taken as a sub-menu's handle.
constexpr UINT_PTR kFirstMenuHandle = 0x10000;

struct IconRow {
    UINT id;
    int row;
};
constexpr IconRow kCommandIcons[] = {
    {1075, 7},   {33070, 10}, {33071, 11}, {33120, 15}, {33212, 31}, {33213, 22}, {33284, 32}, {33289, 27}, {33472, 29},
    {33477, 39}, {33482, 17}, {33485, 12}, {57665, 9},  {33486, 13}, {33487, 14}, {34307, 30}, {35224, 26}, {35317, 23},
    {36791, 1},  {36792, 3},  {36793, 4},  {36849, 16}, {36858, 5},  {36866, 28}, {52622, 24}, {57670, 38},
};
// Sub-menu entries are found by their text: the string of the id.
constexpr IconRow kTextIcons[] = {
    {9106, 0},  {9108, 6},  {9109, 8},  {9110, 37}, {9111, 18}, {9112, 19}, {9113, 20},
    {9114, 21}, {9115, 25}, {9140, 34}, {9141, 33}, {9142, 35}, {9143, 36},
};

// The id is tried first and the text only after that. The text must equal the loaded string
// exactly, so an added shortcut part prevents a match. The result is -1 when there is no icon.
int IconRowOf(UINT_PTR id, const char* text)
{
    for (const IconRow& icon : kCommandIcons)
        if (icon.id == id)
            return icon.row;
    if (!text || !*text)
        return -1;
    for (const IconRow& icon : kTextIcons)
        if (LoadStringChecked(icon.id) == text)
            return icon.row;
    return -1;
}

// The sheet is loaded once; a missing sheet turns icons off until the program ends.
CDIB* IconSheet()
{
    static bool tried = false;
    static CDIB* sheet = nullptr;
    if (!tried) {
        tried = true;
        char folder[MAX_PATH] = {};
        GetProgramFolderPath(folder, "Bitmaps", nullptr, false);
        if (!LoadDibFromBmpFile("PopupIcons.bmp", folder, &sheet))
            sheet = nullptr;
    }
    return sheet;
}

std::string TrimRight(std::string text)
{
    // The cast matters: isspace is undefined for the negative values a plain char can have.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// The text up to the first tab, and the part between the first and the second tab.
void SplitAtTabs(const std::string& text, std::string* left, std::string* shortcuts)
{
    // "Open\tCtrl+O\tF3" gives "Open" and "Ctrl+O". Without a second tab the computed length is
    // huge and substr stops at the end of the text.
    const size_t tab = text.find('\t');
    *left = text.substr(0, tab);
    *shortcuts = tab == std::string::npos ? std::string() : text.substr(tab + 1, text.find('\t', tab + 1) - tab - 1);
}

SIZE TextSize(HDC dc, const std::string& text)
{
    SIZE size{};
    ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void FillColor(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void Line(HDC dc, int x1, int y, int x2, COLORREF color)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x1, y, nullptr);
    ::LineTo(dc, x2, y);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// Only menus that have a lasting C++ object are found; a plain system menu gives null.
JX_Menu* AsOwnerDrawnMenu(HMENU handle)
{
    CMenu* menu = handle ? CMenu::FromHandlePermanent(handle) : nullptr;
    return menu && menu->IsKindOf(RUNTIME_CLASS(JX_Menu)) ? static_cast<JX_Menu*>(menu) : nullptr;
}

bool IsSeparatorAt(HMENU menu, int position)
{
    return (::GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

} // namespace

// What the building of one level has taken so far.
struct JX_Menu::BuildLevel {
    // Starts as false, so a separator at the very top is still appended and has to be removed
    // after the build.
    bool lastWasSeparator = false;
    // Counts sub-menus as well as commands but not separators; at 0 the parent leaves the whole
    // sub-menu out.
    int commands = 0;
};

// The popup exists from the start, so entries can be appended and the handle used as an id
// straight away.
JX_Menu::JX_Menu() { CreatePopupMenu(); }

// Sub-menus go first, because DestroyMenu also destroys those still attached, and their objects
// would be left with dead handles.
JX_Menu::~JX_Menu()
{
    while (!m_subMenus.empty())
        m_subMenus.pop_back();
    DestroyMenu();
}

BOOL JX_Menu::LoadFromResource(UINT resourceId, const char*, DWORD style)
{
    m_style = style ? style : JXM_DEFAULT_STYLE;
    SetDefaultFont();
    m_resourceId = resourceId;
    // The menu is then ready but empty, for the caller to fill.
    if (m_style & JXM_NO_BUILD)
        return TRUE;
    HMENU resource = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId & 0xFFFF));
    if (!resource)
        return FALSE;
    BuildLevel level;
    // The resource is a menu bar whose first popup holds the entries.
    BuildEntries(::GetSubMenu(resource, 0), level, 1);
    ::DestroyMenu(resource);
    const bool keepsLast = std::find(std::begin(kMenusKeepingLastSeparator), std::end(kMenusKeepingLastSeparator),
                                     resourceId) != std::end(kMenusKeepingLastSeparator);
    // One deletion is enough, since BuildEntries does not append two separators in a row.
    if (!keepsLast && level.lastWasSeparator)
        DeleteMenu(GetMenuItemCount() - 1, MF_BYPOSITION);
    // GetMenuItemID returns 0 for a separator but -1 for a sub-menu, so a sub-menu in first place
    // stays.
    if (GetMenuItemCount() > 0 && GetMenuItemID(0) == 0)
        DeleteMenu(0, MF_BYPOSITION);
    return TRUE;
}

void JX_Menu::BuildEntries(HMENU source, BuildLevel& level, int depth)
{
    const int count = ::GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        ::GetMenuString(source, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        HMENU sourceSub = ::GetSubMenu(source, i);
        // Resources have three levels: a third-level sub-menu is not built.
        if (sourceSub && depth < 3) {
            m_hasSubMenus = true;
            JX_Menu* sub = NewSubMenu(text);
            BuildLevel subLevel;
            sub->BuildEntries(sourceSub, subLevel, depth + 1);
            // The sub-menu gets no entry, but its object remains in m_subMenus until this menu is
            // destroyed.
            if (subLevel.commands == 0)
                continue;
            // The handle serves as the entry's id, and so becomes its key in m_texts, in measuring
            // and in drawing.
            AppendItemCopy(reinterpret_cast<UINT_PTR>(sub->m_hMenu), text, MF_POPUP | MF_OWNERDRAW);
            level.lastWasSeparator = false;
            ++level.commands;
            // The sub-menu holds at least one command here, so trimming both ends cannot empty it.
            // Its handle is already attached, which does no harm, as the entry refers to the same
            // menu.
            if (subLevel.lastWasSeparator)
                sub->DeleteMenu(sub->GetMenuItemCount() - 1, MF_BYPOSITION);
            if (sub->GetMenuItemCount() > 0 && IsSeparatorAt(sub->m_hMenu, 0))
                sub->DeleteMenu(0, MF_BYPOSITION);
            continue;
        }
        if (sourceSub)
            continue;
        const UINT id = ::GetMenuItemID(source, i);
        if (id == 0) {
            // Remembering the last separator also closes gaps: with B unavailable, "A, separator,
            // B, separator, C" becomes "A, separator, C".
            if (level.lastWasSeparator || !GetTransportServices().IsMenuCommandAvailable(0))
                continue;
            AppendItem(0, "", MF_SEPARATOR);
            level.lastWasSeparator = true;
            continue;
        }
        if (!GetTransportServices().IsMenuCommandAvailable(id))
            continue;
        std::string entry = text;
        if (id == ID_APP_ABOUT_ENTRY) {
            // The resource text is the format and the program title its argument; a negative
            // result from snprintf counts as an empty text.
            std::string formatted(entry.size() + 256, '\0');
            const std::string title = GetShellServices().GetProgramTitle();
            formatted.resize(std::max(0, std::snprintf(formatted.data(), formatted.size(), text, title.c_str())));
            entry.clear();
            // DrawText shows "&&" as one ampersand but takes a single one as the mark of a
            // mnemonic, so a title with an ampersand needs it doubled.
            for (char c : formatted)
                entry += c == '&' ? std::string("&&") : std::string(1, c);
        }
        // The text is a temporary that ends with this statement, hence the copying variant.
        AppendItemCopy(id, GetShellServices().ApplyShortcutText(entry.c_str(), id).c_str(), MF_STRING);
        level.lastWasSeparator = false;
        ++level.commands;
    }
}

// The new menu takes the colours its parent has now; later changes arrive through the colour
// setters. The returned pointer stays valid when m_subMenus grows, as the vector holds only
// pointers.
JX_Menu* JX_Menu::NewSubMenu(const char* title)
{
    m_subMenus.push_back(std::make_unique<JX_Menu>());
    JX_Menu* sub = m_subMenus.back().get();
    sub->InitAsSubMenu(this);
    sub->SetFontSize(11, 11);
    sub->SetBackgroundColors(m_background, m_selectedBackground);
    sub->SetTextColors(m_text, m_selectedText);
    sub->SetTitle(title);
    return sub;
}

// Sub-menus made here lose the icon style, whereas those given to AddSubMenu get exactly the style
// passed.
void JX_Menu::InitAsSubMenu(JX_Menu* parent)
{
    m_style = parent->m_style & ~JXM_ICONS;
    SetDefaultFont();
    m_resourceId = parent->m_resourceId;
    m_parent = parent;
}

// Each copy is a heap object of its own, because the system keeps the bare pointer as item data.
// Strings held directly in the vector could move when it grows, and short ones would take their
// characters along.
const char* JX_Menu::CopyText(const char* text)
{
    m_textCopies.push_back(std::make_unique<std::string>(text ? text : ""));
    return m_textCopies.back()->c_str();
}

// An empty text makes a separator, whatever the id. Otherwise the pointer itself becomes the item
// data, so the text must live as long as the entry; use AppendItemCopy when it does not.
BOOL JX_Menu::AppendItem(UINT_PTR id, const char* text, UINT flags)
{
    if (!text || !*text)
        return CMenu::AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, nullptr);
    RegisterItemText(id, text, flags);
    return CMenu::AppendMenu(flags | MF_OWNERDRAW, id, text);
}

BOOL JX_Menu::AppendItemCopy(UINT_PTR id, const char* text, UINT flags)
{
    if (!text || !*text)
        return AppendItem(id, text, flags);
    return AppendItem(id, CopyText(text), flags);
}

BOOL JX_Menu::InsertItem(UINT position, UINT flags, UINT_PTR id, const char* text)
{
    const char* data = text;
    if ((flags & MF_OWNERDRAW) && !(flags & MF_SEPARATOR) && text && *text) {
        data = CopyText(text);
        // RegisterItemText refuses calls with MF_BYPOSITION, which here describes the insert
        // position and not the id, so the flag is taken off.
        RegisterItemText(id, data, flags & ~MF_BYPOSITION);
    }
    return CMenu::InsertMenu(position, flags, id, data);
}

// Takes ownership of subMenu, which must come from new and must not be deleted by the caller. When
// it returns FALSE for a missing MF_POPUP, ownership has not passed.
BOOL JX_Menu::AppendPopup(UINT position, UINT flags, JX_Menu* subMenu, const char* title)
{
    if (!subMenu || !(flags & MF_POPUP))
        return FALSE;
    subMenu->SetTitle(title);
    AddSubMenu(subMenu, m_style);
    return InsertItem(position, flags, reinterpret_cast<UINT_PTR>(subMenu->m_hMenu), title);
}

void JX_Menu::AddSubMenu(JX_Menu* subMenu, DWORD style)
{
    m_subMenus.emplace_back(subMenu);
    m_hasSubMenus = true;
    subMenu->m_resourceId = m_resourceId;
    subMenu->m_style = style;
    subMenu->SetDefaultFont();
    subMenu->m_parent = this;
    subMenu->SetFontSize(11, 11);
    subMenu->SetBackgroundColors(m_background, m_selectedBackground);
    subMenu->SetTextColors(m_text, m_selectedText);
}

void JX_Menu::LoadSkinColors()
{
    ShellServices& shell = GetShellServices();
    SetBackgroundColors(shell.GetCommonSkinColor(kMenuBackgroundNormal),
                        shell.GetCommonSkinColor(kMenuBackgroundSelected));
    SetTextColors(shell.GetCommonSkinColor(kMenuTextNormal), shell.GetCommonSkinColor(kMenuTextSelected));
}

// The colours reach the sub-menus already made (a menu loaded from its
// resource has them before its colours are chosen).
void JX_Menu::SetBackgroundColors(COLORREF background, COLORREF selectedBackground)
{
    m_background = background;
    m_selectedBackground = selectedBackground;
    for (auto& sub : m_subMenus)
        sub->SetBackgroundColors(background, selectedBackground);
}

void JX_Menu::SetTextColors(COLORREF text, COLORREF selectedText)
{
    m_text = text;
    m_selectedText = selectedText;
    for (auto& sub : m_subMenus)
        sub->SetTextColors(text, selectedText);
}

// The height in the font passed is replaced by the two stored ones. A negative lfHeight asks for
// the height of the characters rather than of the whole cell.
void JX_Menu::SetLogFont(const LOGFONT& font)
{
    m_normalFont = font;
    m_highlightedFont = font;
    m_normalFont.lfHeight = -m_normalHeight;
    m_highlightedFont.lfHeight = -m_highlightedHeight;
    m_measured = false;
}

void JX_Menu::SetFontSize(int normalHeight, int highlightedHeight)
{
    m_normalHeight = normalHeight;
    m_highlightedHeight = highlightedHeight;
    m_normalFont.lfHeight = -normalHeight;
    m_highlightedFont.lfHeight = -highlightedHeight;
    m_measured = false;
}

// Takes effect for everything but the height, which SetLogFont replaces, so an earlier SetFontSize
// survives.
void JX_Menu::SetDefaultFont()
{
    LOGFONT font{};
    font.lfHeight = -11;
    font.lfWeight = 400;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = GetFontQuality();
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", GetDefaultFontName(0));
    SetLogFont(font);
}

// Returns the number of characters copied and cuts a long text: "Open" into a buffer of 4 gives
// "Ope" and 3. Lookup by position is not supported and gives 0, as does an unknown id, which
// leaves the buffer untouched.
int JX_Menu::GetItemText(UINT_PTR id, char* buffer, int size, UINT flags) const
{
    if (!buffer || size <= 0 || (flags & MF_BYPOSITION))
        return 0;
    auto it = m_texts.find(id);
    if (it == m_texts.end())
        return 0;
    const size_t length = std::min(it->second.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Replaces any earlier text of the id and makes the next MeasureAll measure again.
void JX_Menu::RegisterItemText(UINT_PTR id, const char* text, UINT flags)
{
    if (!text || (flags & MF_BYPOSITION))
        return;
    // Sub-menu entries keep their text: their ids are handles, not commands.
    m_texts[id] = id >= kFirstMenuHandle ? std::string(text)
                                         : GetShellServices().ApplyShortcutText(text, static_cast<UINT>(id));
    m_measured = false;
}

// Only entries drawn at least once have a rectangle, and it is the one of their last drawing.
bool JX_Menu::GetItemRect(UINT_PTR id, RECT* rect) const
{
    auto it = m_rects.find(id);
    if (it == m_rects.end())
        return false;
    *rect = it->second;
    return true;
}

bool JX_Menu::IsOwnSubMenu(UINT_PTR id) const
{
    return std::any_of(m_subMenus.begin(), m_subMenus.end(),
                       [id](const auto& sub) { return reinterpret_cast<UINT_PTR>(sub->m_hMenu) == id; });
}

bool JX_Menu::HasIcons()
{
    // A negative state means not yet determined. The first call settles it from the texts
    // registered by then, so the entries have to be in place before anything is measured.
    if (m_iconState < 0) {
        m_iconState = 0;
        for (const auto& [id, text] : m_texts)
            if (IconRowOf(id, text.c_str()) >= 0)
                m_iconState = 1;
    }
    return m_iconState == 1;
}

// ---- measuring ------------------------------------------------------------------------------------

void JX_Menu::MeasureAll()
{
    if (m_measured)
        return;
    m_measured = true;
    const int count = GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof(MENUITEMINFO);
        info.fMask = MIIM_ID | MIIM_SUBMENU;
        ::GetMenuItemInfo(m_hMenu, static_cast<UINT>(i), TRUE, &info);
        // The same key that BuildEntries uses: the handle for a sub-menu, the command id
        // otherwise.
        const UINT_PTR id = info.hSubMenu ? reinterpret_cast<UINT_PTR>(info.hSubMenu) : info.wID;
        // An id without a text gets an empty one here and adds only the fixed margins to the
        // width.
        std::string& text = m_texts[id];
        MeasureItemText(text, id);
    }
}

// Widens the shared columns to fit one entry. The maxima only grow, so a shorter text set later
// does not narrow the menu.
void JX_Menu::MeasureItemText(const std::string& text, UINT_PTR id)
{
    HDC dc = ::GetDC(nullptr);
    HFONT font = ::CreateFontIndirect(&m_normalFont);
    HGDIOBJ old = ::SelectObject(dc, font);
    const size_t tab = text.find('\t');
    const std::string left = TrimRight(text.substr(0, tab));
    // The five spaces leave a margin to the right of the shortcuts.
    const std::string right = tab == std::string::npos ? std::string() : TrimRight(text.substr(tab + 1)) + "     ";
    const bool icons = (m_style & JXM_ICONS) && HasIcons();
    const SIZE leftSize = TextSize(dc, left);
    const SIZE rightSize = TextSize(dc, right);
    // DrawItemText begins the text 18 pixels in, or 38 with icons, so both sums leave another 18
    // to its right. A text 100 wide makes the column 136, or 156 with icons.
    m_textColumn = std::max<int>(m_textColumn, leftSize.cx + (icons ? 56 : 36));
    int shortcut = rightSize.cx;
    // Sub-menus need room at the right for their arrow, even when no entry has a shortcut.
    if (m_hasSubMenus)
        shortcut = std::max(shortcut, 20);
    m_shortcutColumn = std::max(m_shortcutColumn, shortcut);
    int height = std::max(leftSize.cy, rightSize.cy) + 2;
    if (icons && IconRowOf(id, text.c_str()) >= 0)
        height = std::max(height, kIconItemMinHeight);
    m_itemHeight = std::max(m_itemHeight, height);
    // Widest text plus widest shortcut, even from different entries: 136 and 50 make 186.
    m_itemWidth = std::max(m_itemWidth, m_shortcutColumn + m_textColumn);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
}

void JX_Menu::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    MeasureAll();
    // Id 0 is a separator, which adds no width and has its own height; the other entries share one
    // size.
    if (item->itemID == 0) {
        item->itemWidth = 0;
        item->itemHeight = kSeparatorHeight;
        return;
    }
    JX_Menu* sizes = this;
    if (item->itemID >= kFirstMenuHandle && m_parent && !IsOwnSubMenu(item->itemID)) {
        // The system asks the sub-menu about its own entry: the parent's sizes.
        m_parent->MeasureAll();
        sizes = m_parent;
    }
    item->itemWidth = static_cast<UINT>(sizes->m_itemWidth);
    item->itemHeight = static_cast<UINT>(sizes->m_itemHeight);
}

// ---- drawing --------------------------------------------------------------------------------------

std::string JX_Menu::FindDrawText(const DRAWITEMSTRUCT& item)
{
    const UINT_PTR id = item.itemID;
    std::string text;
    // The registered text of the about entry already has the program title filled in, while the
    // resource holds just the format.
    if (std::find(std::begin(kFixedTextEntries), std::end(kFixedTextEntries), id) != std::end(kFixedTextEntries)) {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? std::string() : it->second;
    }
    char buffer[256] = {};
    // A sub-menu's id is a handle, which the resource does not know, so its registered text is
    // used.
    HMENU resource = id < kFirstMenuHandle ? ::LoadMenu(nullptr, MAKEINTRESOURCE(m_resourceId & 0xFFFF)) : nullptr;
    if (resource) {
        ::GetMenuString(resource, static_cast<UINT>(id), buffer, sizeof buffer, MF_BYCOMMAND);
        ::DestroyMenu(resource);
    }
    // An entry the owner added (not in the resource) keeps the text it was
    // given or set later; the item data is the last resort.
    if (!buffer[0])
        GetItemText(id, buffer, sizeof buffer, 0);
    text = buffer;
    if (text.empty() && item.itemData)
        text = reinterpret_cast<const char*>(item.itemData);
    // Registering again passes the text through ApplyShortcutText at each drawing, and the result
    // of that is what gets drawn.
    RegisterItemText(id, text.c_str(), 0);
    return m_texts[id];
}

void JX_Menu::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    const RECT rect = item->rcItem;
    if (item->itemID == 0) {
        FillColor(dc, rect, m_background);
        // The separator is two lines at half height, the darker above the lighter, which looks
        // engraved.
        const int middle = rect.top + (rect.bottom - rect.top) / 2;
        Line(dc, rect.left, middle, rect.right, RGB(128, 128, 128));
        Line(dc, rect.left, middle + 1, rect.right, RGB(192, 192, 192));
        return;
    }
    const std::string text = FindDrawText(*item);
    // GetItemRect answers from this record.
    m_rects[item->itemID] = rect;
    ::SetBkMode(dc, TRANSPARENT);
    // A full draw paints the normal look first; a selected entry is then painted over it below.
    if (item->itemAction & ODA_DRAWENTIRE) {
        FillColor(dc, rect, m_background);
        DrawItemText(dc, text, rect, item->itemID, item->itemState, false);
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        if (!text.empty())
            FillColor(dc, rect, m_selectedBackground);
        DrawItemText(dc, text, rect, item->itemID, item->itemState, true);
        if (m_style & JXM_STATUS_TEXT)
            ShowStatusText(item->itemID);
        return;
    }
    // The selection has just left this entry, so its normal look is painted back over the
    // highlight.
    if ((item->itemAction & ODA_SELECT) && !selected) {
        if (!text.empty())
            FillColor(dc, rect, m_background);
        DrawItemText(dc, text, rect, item->itemID, item->itemState, false);
    }
}

void JX_Menu::ShowStatusText(UINT_PTR id)
{
    // Sub-menu ids are handles and have no string resource to show.
    if (IsOwnSubMenu(id) || id >= kFirstMenuHandle)
        return;
    std::string status = LoadResString(static_cast<UINT>(id));
    if (std::find(std::begin(kProductNameEntries), std::end(kProductNameEntries), id) !=
        std::end(kProductNameEntries)) {
        for (size_t at; (at = status.find("#PRODUCT_SHORTNAME#")) != std::string::npos;)
            status.replace(at, std::strlen("#PRODUCT_SHORTNAME#"), GetProductName());
        for (size_t at; (at = status.find("Orvex")) != std::string::npos;)
            status.erase(at, std::strlen("Orvex"));
    }
    // Only the part before the first line break is shown; without a break, find returns npos and
    // the whole text stays.
    status = status.substr(0, status.find('\n'));
    GetMainFrameServices().SetStatusText(status.c_str());
}

void JX_Menu::DrawItemText(HDC dc, const std::string& text, RECT rect, UINT_PTR id, UINT state, bool highlighted)
{
    HFONT font = ::CreateFontIndirect(highlighted ? &m_highlightedFont : &m_normalFont);
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    std::string left;
    std::string shortcuts;
    SplitAtTabs(text + "\t", &left, &shortcuts);
    // The rectangle is a copy, so moving its left edge from column to column stays local.
    rect.left += 4;
    if (state & ODS_CHECKED)
        DrawCheckMark(dc, rect, state);
    ::SetTextColor(dc, (state & ODS_GRAYED) ? GetMenuItemTextColor(state) : highlighted ? m_selectedText : m_text);
    // The check mark's column is skipped for unchecked entries too, so that the texts line up.
    rect.left += 14;
    if ((m_style & JXM_ICONS) && HasIcons()) {
        DrawItemIcon(dc, rect.left, rect.top, id, left, state);
        rect.left += 20;
    }
    const std::string shown = " " + left;
    ::DrawText(dc, shown.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER);
    RECT column = rect;
    // With a right edge of 200 and a shortcut column of 50 the shortcuts start at 150, or at 140
    // when the menu has sub-menus.
    column.left = rect.right - m_shortcutColumn - (m_hasSubMenus ? 10 : 0);
    const std::string shownShortcuts = " " + shortcuts;
    if (!shortcuts.empty())
        ::DrawText(dc, shownShortcuts.c_str(), -1, &column, DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

void JX_Menu::DrawCheckMark(HDC dc, const RECT& rect, UINT state)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, GetMenuItemTextColor(state));
    HGDIOBJ old = ::SelectObject(dc, pen);
    // Three strokes, each one pixel lower than the last, make the mark three pixels thick.
    for (int i = 0; i < 3; ++i) {
        ::MoveToEx(dc, rect.left + 3, rect.top + i + 7, nullptr);
        ::LineTo(dc, rect.left + 5, rect.top + i + 9);
        ::LineTo(dc, rect.left + 10, rect.top + i + 4);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void JX_Menu::DrawItemIcon(HDC dc, int x, int y, UINT_PTR id, const std::string& text, UINT state)
{
    const POINT cell = GetMenuIconCell(id, text.c_str(), state);
    // Testing the cell first avoids loading the sheet for an entry without an icon. In a sheet 100
    // pixels high, a cell at y 18 becomes source row 100 - 18 - 16 = 66.
    CDIB* sheet = cell.x < 0 ? nullptr : IconSheet();
    if (!sheet)
        return;
    // StretchDraw counts the source rows from the bottom of the sheet.
    sheet->StretchDraw(dc, x, y, kIconCell, kIconCell, cell.x, sheet->GetHeight() - cell.y - kIconCell, kIconCell,
                       kIconCell);
}

BOOL JX_Menu::TrackPopup(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    return CMenu::TrackPopupMenu(flags, x, y, owner, rect);
}

LRESULT JX_Menu::FindMnemonicItem(char character, UINT flags) { return FindMenuMnemonicItem(character, flags, this); }

// ---- helpers --------------------------------------------------------------------------------------

COLORREF GetMenuItemTextColor(UINT state)
{
    // Selection is tested first, so an entry both selected and greyed gets the selected colour.
    const int index = (state & ODS_SELECTED) ? kMenuTextSelected
                      : (state & ODS_GRAYED) ? kMenuTextDisabled
                                             : kMenuTextNormal;
    return GetShellServices().GetCommonSkinColor(index);
}

POINT GetMenuIconCell(UINT_PTR id, const char* text, UINT state)
{
    const int row = IconRowOf(id, text);
    if (row < 0)
        return POINT{-1, -1};
    // The columns hold the greyed, normal and selected pictures, and selected wins over greyed. A
    // normal entry of row 15 gives x = 17 * 1 + 1 = 18 and y = 17 * 15 + 1 = 256.
    const int column = (state & ODS_SELECTED) ? 2 : (state & ODS_GRAYED) ? 0 : 1;
    return POINT{kIconGrid * column + 1, kIconGrid * row + 1};
}

// Finds the first character marked by a single ampersand: "Save && E&xit" gives x. A doubled
// ampersand is skipped as a pair and one at the very end is ignored. The buffer receives the
// character and a terminator, so it needs room for two; a null buffer just asks whether there is a
// mnemonic.
bool GetMenuMnemonic(const char* text, char* buffer, int count)
{
    for (const char* p = text; p && *p; ++p) {
        if (*p != '&')
            continue;
        if (p[1] == '\0' || p[1] == '&') {
            if (p[1] == '&')
                ++p;
            continue;
        }
        if (buffer && count > 0) {
            buffer[0] = p[1];
            buffer[1] = '\0';
        }
        return true;
    }
    return false;
}

namespace {

// The first menu of the tree (depth first, in item order) that directly holds the id.
JX_Menu* FindHolder(UINT id, CMenu* menu, int* position)
{
    if (!menu)
        return nullptr;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        // A sub-menu without a JX_Menu object is not entered; its item id reads as -1, which no
        // command uses.
        if (JX_Menu* sub = AsOwnerDrawnMenu(::GetSubMenu(menu->m_hMenu, i))) {
            if (JX_Menu* found = FindHolder(id, sub, position))
                return found;
        } else if (menu->GetMenuItemID(i) == id && menu->IsKindOf(RUNTIME_CLASS(JX_Menu))) {
            *position = i;
            return static_cast<JX_Menu*>(menu);
        }
    }
    return nullptr;
}

} // namespace

// Changes only the registered text. FindDrawText uses that for the fixed-text entries and for ids
// the menu resource does not hold; for the others the resource text comes first.
int SetMenuItemTextById(UINT id, CMenu* menu, const char* text)
{
    int position = -1;
    JX_Menu* holder = FindHolder(id, menu, &position);
    if (!holder)
        return 0;
    holder->RegisterItemText(id, text, 0);
    return 1;
}

// The id is that of a command, and the menu directly holding it gets the title. The title is kept
// twice, in that menu and as the text of the parent's entry, which is registered under the menu's
// handle and is the one drawn.
int SetSubMenuTitleById(UINT id, CMenu* menu, const char* text)
{
    int position = -1;
    JX_Menu* holder = FindHolder(id, menu, &position);
    if (!holder)
        return 0;
    holder->SetTitle(text);
    if (JX_Menu* parent = holder->GetParentMenu()) {
        parent->RegisterItemText(reinterpret_cast<UINT_PTR>(holder->m_hMenu), text, 0);
        return holder == menu ? 1 : 0;
    }
    return holder == menu ? 1 : 0;
}

// Deletes the first match, depth first, and returns at once, so the shifted positions after it do
// not matter.
int DeleteMenuItemById(UINT id, CMenu* menu)
{
    if (!menu)
        return 0;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        if (JX_Menu* sub = AsOwnerDrawnMenu(::GetSubMenu(menu->m_hMenu, i))) {
            if (DeleteMenuItemById(id, sub))
                return 1;
        } else if (menu->GetMenuItemID(i) == id) {
            return menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
    return 0;
}

// A result of 1 means that this very menu holds the id, and tells the caller one level up to
// delete the entry leading here. That level then returns 0, so the levels above keep their
// entries. From outside, 0 therefore means either deleted or not found, and 1 that the id stands
// at the top level, where nothing is deleted.
int DeleteSubMenuContaining(UINT id, CMenu* menu)
{
    if (!menu)
        return 0;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        if (menu->GetMenuItemID(i) == id)
            return 1;
        if (JX_Menu* sub = AsOwnerDrawnMenu(::GetSubMenu(menu->m_hMenu, i))) {
            if (DeleteSubMenuContaining(id, sub) == 1) {
                menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
                return 0;
            }
        }
    }
    return 0;
}

// Owner-drawn entries have no text the system could search for a typed letter, so the registered
// texts are searched instead. Case is ignored: "E&xit" answers to both x and X. A sub-menu's
// contents are tried before its own entry, and 0 means no match.
LRESULT FindMenuMnemonicItem(char character, UINT flags, CMenu* menu)
{
    if (!menu || !menu->IsKindOf(RUNTIME_CLASS(JX_Menu)) || !(flags & MF_POPUP))
        return 0;
    auto* owner = static_cast<JX_Menu*>(menu);
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        HMENU subHandle = ::GetSubMenu(menu->m_hMenu, i);
        if (JX_Menu* sub = AsOwnerDrawnMenu(subHandle))
            if (LRESULT found = FindMenuMnemonicItem(character, flags, sub))
                return found;
        const UINT_PTR id = subHandle ? reinterpret_cast<UINT_PTR>(subHandle) : menu->GetMenuItemID(i);
        char text[256] = {};
        char mnemonic[2] = {};
        if (owner->GetItemText(id, text, sizeof text, 0) && GetMenuMnemonic(text, mnemonic, 1) &&
            std::tolower(static_cast<unsigned char>(mnemonic[0])) ==
                std::tolower(static_cast<unsigned char>(character)))
            return MAKELRESULT(static_cast<WORD>(i), 2);
    }
    return 0;
}

BOOL CZQMenu_TrackPopup(CMenu* menu, UINT flags, int x, int y, CWnd* window, const RECT* rect)
{
    return menu ? menu->TrackPopupMenu(flags, x, y, window, rect) : FALSE;
}
