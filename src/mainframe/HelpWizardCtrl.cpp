#include "mainframe/HelpWizardCtrl.h"

#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "gui/core/ProgramFont.h"
#include "gui/dialogs/SkinFiles.h"
#include "gui/composite/TreeListCtrl.h"
#include "platform/mfc/DC.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr DWORD kFloatingListStyle = 0x19046;
constexpr DWORD kDockedListStyle = 0x1914E;
constexpr COLORREF kPanelBackground = RGB(227, 232, 238);
constexpr const char* kUsageGroup = "HELP_WIZARD";
constexpr UINT kKeyAlt = 18;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

CHelpWizardCtrl::CHelpWizardCtrl(const char* description, DWORD mode) : m_mode(mode)
{
    // A program-relative name may use backslashes and any case.
    const std::string name = description ? description : "";
    char program[1024] = {};
    if (std::filesystem::path(name).is_absolute())
        m_file = name;
    else if (GetProgramFilePath(program, name.c_str(), static_cast<int>(sizeof(program))) < int(sizeof(program)))
        m_file = program;
    m_look = ReadHelpWizardLook(m_file, GetActiveSkinNumber());
    m_entries = ParseHelpWizardEntries(ReadAll(m_file));
    BuildHelpWizardOutline(m_entries);
    ApplyDefaultHeights(m_entries, m_look.category.height, m_look.topic.height);
}

CHelpWizardCtrl::~CHelpWizardCtrl()
{
    if (m_list)
        DestroyZQTreeListCtrl(m_list);
    DeleteFonts();
}

void CHelpWizardCtrl::CreateFonts()
{
    DeleteFonts();
    for (int category = 0; category < 2; ++category)
        for (int state = 0; state < 3; ++state) {
            const HelpWizardRowStyle& s = (category ? m_look.category : m_look.topic).styles[state];
            m_fonts[category][state] = ::CreateFont(-static_cast<int>(s.size), 0, 0, 0, s.weight, s.italic, s.underline,
                                                    0, DEFAULT_CHARSET, 0, 0, GetFontQuality(), 0, s.font.c_str());
        }
}

void CHelpWizardCtrl::DeleteFonts()
{
    for (auto& row : m_fonts)
        for (HFONT& font : row) {
            if (font)
                ::DeleteObject(font);
            font = nullptr;
        }
}

void CHelpWizardCtrl::LoadIconStrip()
{
    m_iconWidth = 0;
    if (m_look.iconStrip.empty())
        return;
    const std::string path = std::filesystem::path(m_look.iconStrip).is_absolute() ? m_look.iconStrip
                                                                                   : ProgramFilePath(m_look.iconStrip);
    // Unreadable or empty, the strip turns the icons off.
    if (!m_iconStrip.LoadFile(GetSkinFilePath(path).c_str()) || m_iconStrip.IsEmpty() ||
        (m_iconStrip.GetBitCount() != 24 && !m_iconStrip.ConvertTo(24)) || m_iconStrip.GetWidth() < m_look.iconCount) {
        m_iconStrip.Free();
        return;
    }
    m_iconWidth = m_iconStrip.GetWidth() / m_look.iconCount;
}

BOOL CHelpWizardCtrl::Create(UINT templateId, CWnd* parent)
{
    if (!FindDialogTemplate(templateId)) {
        DialogTemplate t;
        t.style = WS_POPUP;
        t.cx = 140;
        t.cy = 200;
        if (!CreateIndirect(t, parent))
            return FALSE;
    } else if (!CDialog::Create(templateId, parent)) {
        return FALSE;
    }
    m_owner = parent ? parent->GetSafeHwnd() : nullptr;
    CreateFonts();
    LoadIconStrip();
    const RECT start{0, 0, 100, 100};
    m_list = CreateZQTreeListCtrl(this, start, nullptr, nullptr, 0xFFFFFFFF, 0, 0, 0);
    if (!m_list)
        return TRUE;
    m_list->SetStyle((m_mode & HELPWIZARD_FLOATING) ? kFloatingListStyle : kDockedListStyle);
    m_list->SetNotifyTarget(static_cast<int>(WM_HELPWIZARD_LIST), this);
    m_list->SetIndent(m_look.topic.indent);
    m_list->SetItemHeight(static_cast<short>(m_look.topic.height));
    m_list->SetTextColor(m_look.topic.styles[HELP_ROW_DEFAULT].text);
    m_list->SetSelectionColor(m_look.topic.styles[HELP_ROW_SELECTED].background);
    if (m_iconWidth > 0)
        m_list->SetIconSize(0, m_iconWidth, m_iconStrip.GetHeight());
    BuildList();
    LayoutList();
    return TRUE;
}

void CHelpWizardCtrl::BuildList()
{
    m_items.assign(m_entries.size(), nullptr);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const HelpWizardEntry& e = m_entries[i];
        HTLITEM parent = e.parent >= 0 ? m_items[static_cast<size_t>(e.parent)] : TLI_ROOT;
        m_items[i] = m_list->InsertItem(e.title.c_str(), static_cast<DWORD_PTR>(i), parent, TLI_LAST);
    }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].open & HELP_ENTRY_OPEN)
            m_list->Expand(m_items[i], TLE_EXPAND);
}

RECT CHelpWizardCtrl::ListFrame() const
{
    RECT client{};
    GetClientRect(&client);
    if (!(m_mode & HELPWIZARD_FLOATING)) {
        client.right = std::max<LONG>(client.right, 50);
        client.bottom = std::max<LONG>(client.bottom, 150);
    }
    return client;
}

RECT CHelpWizardCtrl::ItemArea() const
{
    const RECT frame = ListFrame();
    return RECT{frame.left + m_look.margins.left, frame.top + m_look.margins.top, frame.right - m_look.margins.right,
                frame.bottom - m_look.margins.bottom};
}

void CHelpWizardCtrl::LayoutList()
{
    if (!m_list)
        return;
    RECT frame = ListFrame(), items = ItemArea();
    m_list->MoveWindow(&frame, TRUE);
    m_list->SetArea(TLA_FRAME, &frame);
    m_list->SetArea(TLA_ITEMS, &items);
    if (m_look.titleHeight > 0) {
        RECT title{items.left, items.top, items.right, items.top + m_look.titleHeight};
        m_list->SetArea(TLA_HEADER, &title);
    }
}

void CHelpWizardCtrl::FitHeightToContent(int x, int y, bool keepPosition)
{
    RECT window{};
    GetWindowRect(&window);
    if (keepPosition) {
        x = window.left;
        y = window.top;
    }
    const int height = HelpWizardContentHeight(m_entries) + m_look.margins.top + m_look.margins.bottom;
    MoveWindow(x, y, window.right - window.left, height, TRUE);
}

size_t CHelpWizardCtrl::EntryOfItem(HTLITEM item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return i;
    return m_entries.size();
}

void CHelpWizardCtrl::ExpandListToEntries()
{
    if (!m_list)
        return;
    m_drivingList = true;
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_list->Expand(m_items[i], (m_entries[i].open & HELP_ENTRY_OPEN) ? TLE_EXPAND : TLE_COLLAPSE);
    m_drivingList = false;
}

void CHelpWizardCtrl::ToggleCategory(size_t index)
{
    HelpWizardEntry& e = m_entries[index];
    if (e.open & HELP_ENTRY_OPEN)
        e.open &= ~HELP_ENTRY_OPEN;
    else
        OpenHelpWizardCategory(m_entries, index, (m_mode & HELPWIZARD_FLOATING) != 0);
    ExpandListToEntries();
    if (m_mode & HELPWIZARD_FLOATING)
        FitHeightToContent(0, 0, true);
}

void CHelpWizardCtrl::OnCategoryToggled(size_t index, bool opened)
{
    if (m_drivingList || index >= m_entries.size())
        return;
    if (!opened) {
        m_entries[index].open ^= HELP_ENTRY_OPEN;
    } else if (m_mode & HELPWIZARD_FLOATING) {
        OpenHelpWizardCategory(m_entries, index, true);
        ExpandListToEntries();
    } else {
        m_entries[index].open |= HELP_ENTRY_OPEN;
    }
    if (m_mode & HELPWIZARD_FLOATING)
        FitHeightToContent(0, 0, true);
}

void CHelpWizardCtrl::ChooseEntry(size_t index)
{
    if (index >= m_entries.size())
        return;
    HelpWizardEntry& e = m_entries[index];
    if (e.id == 0) {
        ToggleCategory(index);
        return;
    }
    GetUsageCounterServices().CountUse(e.title.c_str(), kUsageGroup, 0, 1, 1);
    PostToOwner(WM_HELPWIZARD_CHOOSE, reinterpret_cast<WPARAM>(&e));
}

void CHelpWizardCtrl::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_owner)
        ::PostMessage(m_owner, message, wParam, lParam);
}

void CHelpWizardCtrl::HideAndTell(WPARAM byUser)
{
    ShowWindow(SW_HIDE);
    PostToOwner(WM_HELPWIZARD_HIDDEN, byUser);
}

void CHelpWizardCtrl::OnDeactivated()
{
    PostToOwner(WM_HELPWIZARD_SHOW_TEXT, 0);
    if (IsWindowVisible())
        PostToOwner(WM_HELPWIZARD_HIDDEN, 1);
    ShowWindow(SW_HIDE);
}

void CHelpWizardCtrl::OnPointerMoved(POINT screen)
{
    POINT client = screen;
    ScreenToClient(&client);
    if (client.x == m_lastPoint.x && client.y == m_lastPoint.y)
        return;
    const HTLITEM item = m_list ? m_list->HitTest(client.x, client.y, 0) : nullptr;
    m_lastPoint = client;
    const size_t index = EntryOfItem(item);
    if (index >= m_entries.size())
        return;
    if (item != m_hotItem) {
        const HTLITEM before = m_hotItem;
        m_hotItem = item;
        for (HTLITEM changed : {before, item})
            if (changed)
                m_list->RedrawItem(changed);
    }
    // A floating panel has the text beside it, where it hides nothing of the list.
    if (m_mode & HELPWIZARD_FLOATING) {
        RECT window{};
        GetWindowRect(&window);
        screen.x = window.right;
    }
    PostToOwner(WM_HELPWIZARD_SHOW_TEXT, reinterpret_cast<WPARAM>(&m_entries[index]), MAKELPARAM(screen.x, screen.y));
}

void CHelpWizardCtrl::ShowSelectedText()
{
    const HTLITEM item = m_list ? m_list->GetSelectedItem() : nullptr;
    const size_t index = EntryOfItem(item);
    RECT row{};
    if (index >= m_entries.size() || !m_list->GetItemRect(item, &row, 0))
        return;
    m_list->ClientToScreen(&row);
    const POINT at = (m_mode & HELPWIZARD_FLOATING) ? POINT{row.right, row.top - (row.bottom - row.top)}
                                                    : POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    PostToOwner(WM_HELPWIZARD_SHOW_TEXT, reinterpret_cast<WPARAM>(&m_entries[index]), MAKELPARAM(at.x, at.y));
}

void CHelpWizardCtrl::OnKey(const TLCKeyInfo& key)
{
    if (key.key == kKeyAlt && (key.flags & (TLKI_UP | TLKI_SYSTEM)) && IsWindowVisible()) {
        HideAndTell(1);
        return;
    }
    if (key.flags != TLKI_DOWN || (key.key != VK_RETURN && key.key != VK_SPACE))
        return;
    const size_t index = m_list ? EntryOfItem(m_list->GetSelectedItem()) : m_entries.size();
    if (index >= m_entries.size() || m_entries[index].id == 0)
        return;
    // A category is chosen by the blank only: Enter is its opening key.
    if (m_entries[index].IsCategory() && key.key != VK_SPACE)
        return;
    PostToOwner(WM_HELPWIZARD_CHOOSE, reinterpret_cast<WPARAM>(&m_entries[index]));
}

BOOL CHelpWizardCtrl::PreTranslateMessage(MSG* msg)
{
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (key && (msg->wParam == VK_DELETE || msg->wParam == VK_ADD || msg->wParam == VK_SUBTRACT))
        return TRUE;
    if (msg->message == WM_MOUSEWHEEL && (m_mode & HELPWIZARD_FLOATING))
        return TRUE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && IsWindowVisible())
        HideAndTell(1);
    return CDialog::PreTranslateMessage(msg);
}

void CHelpWizardCtrl::DrawStrokes(CDC& dc, const HelpWizardEntry& entry, const RECT& row, int captionLeft,
                                  int captionRight) const
{
    const auto stroke = [&](COLORREF colour, int left, int right, int y) {
        CPen pen(PS_SOLID, m_look.line, colour);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(left, y);
        dc.LineTo(right, y);
        dc.SelectObject(old);
    };
    if (!(m_mode & HELPWIZARD_FLOATING)) {
        stroke(m_look.foreground, captionLeft, captionRight, row.bottom - 6);
        return;
    }
    if (&entry != &m_entries.front())
        stroke(m_look.foreground, row.left, row.right, row.top + m_look.line / 2);
    if (!(entry.open & HELP_ENTRY_OPEN))
        stroke(m_look.shades, row.left, row.right, row.bottom - m_look.line / 2);
}

void CHelpWizardCtrl::DrawRow(const TLCDrawInfo& info)
{
    CDC* target = CDC::FromHandle(info.dc);
    const size_t index = EntryOfItem(info.item);
    if (!target || index >= m_entries.size())
        return;
    const HelpWizardEntry& e = m_entries[index];
    const bool category = e.IsCategory();
    const HelpWizardRowKind& kind = m_look.KindOf(e);
    const HelpWizardRowState state = info.item == m_hotItem        ? HELP_ROW_HOVER
                                     : (info.kind & TLDI_SELECTED) ? HELP_ROW_SELECTED
                                                                   : HELP_ROW_DEFAULT;
    const HelpWizardRowStyle& style = kind.styles[state];
    const RECT row = info.rect;

    const RECT items = ItemArea();
    const int saved = target->SaveDC();
    target->IntersectClipRect(&items);
    {
        CMemDC dc(*target, row);
        dc.FillSolidRect(&row, style.background);
        int captionLeft = row.left;
        if (m_iconWidth > 0 && kind.icons) {
            const int icon = HelpWizardIconIndex(e, state, m_look);
            const int height = m_iconStrip.GetHeight();
            if (icon >= 0 && icon < m_look.iconCount)
                m_iconStrip.DrawRect(dc, row.left + kind.indent, row.top + (row.bottom - row.top - height) / 2,
                                     m_iconWidth, height, icon * m_iconWidth, 0);
            captionLeft = row.left + kind.indent + m_iconWidth + kind.spacer;
        }
        const HGDIOBJ oldFont = dc.SelectObject(m_fonts[category][state]);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(style.background);
        dc.SetTextColor(style.text);
        const std::string caption = HelpWizardCaption(e, kind.indexing);
        RECT text{captionLeft, row.top, row.right - kind.cutter, row.bottom};
        dc.DrawText(caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        dc.SelectObject(oldFont);
        if (category)
            DrawStrokes(dc, e, row, captionLeft, text.right);
    }
    target->RestoreDC(saved);
}

LRESULT CHelpWizardCtrl::OnListEvent(int type, LPARAM record)
{
    const auto* notify = reinterpret_cast<const TLCNotifyInfo*>(record);
    const auto chosen = [&]() -> size_t {
        return notify && notify->count > 0 && notify->items ? EntryOfItem(notify->items[0]) : m_entries.size();
    };
    switch (type) {
    case TLN_LBUTTONDOWN:
        if (!(m_mode & HELPWIZARD_FLOATING))
            ChooseEntry(chosen());
        return 1;
    case TLN_LBUTTONUP:
        if (m_mode & HELPWIZARD_FLOATING)
            ChooseEntry(chosen());
        return 1;
    case TLN_ITEM_COLLAPSED:
    case TLN_ITEM_EXPANDED: OnCategoryToggled(chosen(), type == TLN_ITEM_EXPANDED); return 1;
    case TLN_SELECTION_CHANGED: ShowSelectedText(); return 1;
    case TLN_QUERY_CURSOR:
        if (record)
            OnPointerMoved(*reinterpret_cast<const POINT*>(record));
        return 0; // the list keeps its cursor
    case TLN_KEY:
        if (record)
            OnKey(*reinterpret_cast<const TLCKeyInfo*>(record));
        return 1;
    case TLN_ERASE_BACKGROUND:
        if (const auto* draw = reinterpret_cast<const TLCDrawInfo*>(record))
            if (CDC* dc = CDC::FromHandle(draw->dc))
                dc->FillSolidRect(&draw->paint, m_look.background);
        return 1;
    case TLN_DRAW_ITEM:
        if (record)
            DrawRow(*reinterpret_cast<const TLCDrawInfo*>(record));
        return 1;
    case TLN_MEASURE_ITEM:
        if (auto* measure = reinterpret_cast<TLCMeasureInfo*>(record)) {
            const size_t index = EntryOfItem(measure->item);
            if (index < m_entries.size()) {
                measure->height = m_entries[index].height;
                return 0; // measured: the list takes the height
            }
        }
        return 1;
    default: return 1;
    }
}

LRESULT CHelpWizardCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HELPWIZARD_LIST: return OnListEvent(static_cast<int>(wParam), lParam);
    case WM_SIZE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        LayoutList();
        return result;
    }
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(&client);
        CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, kPanelBackground);
        return TRUE;
    }
    case WM_ACTIVATE:
        if ((m_mode & HELPWIZARD_FLOATING) && LOWORD(wParam) == WA_INACTIVE)
            OnDeactivated();
        break;
    case WM_SETFOCUS:
        // Keys are the list's: it tells the panel of them.
        if (m_list) {
            m_list->SetFocus();
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        if ((m_mode & HELPWIZARD_FLOATING) && !wParam)
            HideAndTell(0);
        break;
    case WM_SYSKEYUP:
        if (m_mode & HELPWIZARD_FLOATING)
            HideAndTell(0);
        break;
    case WM_DESTROY:
        if (m_list) {
            DestroyZQTreeListCtrl(m_list);
            m_list = nullptr;
        }
        DeleteFonts();
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
