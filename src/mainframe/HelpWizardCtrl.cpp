#include "mainframe/HelpWizardCtrl.h"

#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "gui/composite/TreeListCtrl.h"
#include "platform/mfc/DC.h"
#include "platform/profile/Profile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kLayout = "Layout";
constexpr DWORD kFloatingListStyle = 0x19046;
constexpr DWORD kDockedListStyle = 0x1914E;
constexpr COLORREF kPanelBackground = RGB(227, 232, 238);
constexpr const char* kUsageGroup = "HELP_WIZARD";

COLORREF ReadColour(const std::string& file, const char* key, COLORREF fallback)
{
    char text[64] = {};
    GetPrivateProfileString(kLayout, key, "", text, sizeof(text), file.c_str());
    int r = 0, g = 0, b = 0;
    return std::sscanf(text, "%d %d %d", &r, &g, &b) == 3 ? RGB(r, g, b) : fallback;
}

int ReadInt(const std::string& file, const char* key, int fallback)
{
    return static_cast<int>(GetPrivateProfileInt(kLayout, key, fallback, file.c_str()));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

HelpWizardLook ReadHelpWizardLook(const std::string& file)
{
    HelpWizardLook look;
    char margins[64] = {};
    GetPrivateProfileString(kLayout, "Margins", "0 10 0 10", margins, sizeof(margins), file.c_str());
    int l = 0, t = 10, r = 0, b = 10;
    if (std::sscanf(margins, "%d %d %d %d", &l, &t, &r, &b) == 4)
        look.margins = RECT{l, t, r, b};
    look.categoryHeight = ReadInt(file, "CHeight", kDefaultCategoryHeight);
    look.topicHeight = ReadInt(file, "THeight", kDefaultTopicHeight);
    look.categoryIndexing = ReadInt(file, "CIndexing", 1) != 0;
    look.topicIndexing = ReadInt(file, "TIndexing", 0) != 0;
    look.background = ReadColour(file, "Background", look.background);
    look.categoryText = ReadColour(file, "CDTextcolor", look.categoryText);
    look.topicText = ReadColour(file, "TDTextcolor", look.topicText);
    return look;
}

CHelpWizardCtrl::CHelpWizardCtrl(const char* description, DWORD mode) : m_mode(mode)
{
    // A program-relative name may use backslashes and any case.
    const std::string name = description ? description : "";
    char program[1024] = {};
    if (std::filesystem::path(name).is_absolute())
        m_file = name;
    else if (GetProgramFilePath(program, name.c_str(), static_cast<int>(sizeof(program))) < int(sizeof(program)))
        m_file = program;
    m_look = ReadHelpWizardLook(m_file);
    m_entries = ParseHelpWizardEntries(ReadAll(m_file));
    BuildHelpWizardOutline(m_entries);
    ApplyDefaultHeights(m_entries, m_look.categoryHeight, m_look.topicHeight);
}

CHelpWizardCtrl::~CHelpWizardCtrl()
{
    if (m_list)
        DestroyZQTreeListCtrl(m_list);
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
    const RECT start{0, 0, 100, 100};
    m_list = CreateZQTreeListCtrl(this, start, nullptr, nullptr, 0xFFFFFFFF, 0, 0, 0);
    if (!m_list)
        return TRUE;
    m_list->SetStyle((m_mode & HELPWIZARD_FLOATING) ? kFloatingListStyle : kDockedListStyle);
    m_list->SetNotifyTarget(static_cast<int>(WM_HELPWIZARD_LIST), this);
    m_list->SetItemHeight(static_cast<short>(m_look.topicHeight));
    m_list->SetTextColor(m_look.topicText);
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

void CHelpWizardCtrl::LayoutList()
{
    if (!m_list)
        return;
    RECT client{};
    GetClientRect(&client);
    if (!(m_mode & HELPWIZARD_FLOATING)) {
        client.right = std::max<LONG>(client.right, 50);
        client.bottom = std::max<LONG>(client.bottom, 150);
    }
    m_list->MoveWindow(&client, TRUE);
    RECT items{client.left + m_look.margins.left, client.top + m_look.margins.top, client.right - m_look.margins.right,
               client.bottom - m_look.margins.bottom};
    m_list->SetArea(TLA_FRAME, &client);
    m_list->SetArea(TLA_ITEMS, &items);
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

void CHelpWizardCtrl::ToggleCategory(size_t index)
{
    HelpWizardEntry& e = m_entries[index];
    if (e.open & HELP_ENTRY_OPEN) {
        e.open &= ~HELP_ENTRY_OPEN;
        if (m_list)
            m_list->Expand(m_items[index], TLE_COLLAPSE);
    } else {
        OpenHelpWizardCategory(m_entries, index, (m_mode & HELPWIZARD_FLOATING) != 0);
        if (m_list)
            for (size_t i = 0; i < m_entries.size(); ++i)
                m_list->Expand(m_items[i], (m_entries[i].open & HELP_ENTRY_OPEN) ? TLE_EXPAND : TLE_COLLAPSE);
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
    m_lastPoint = client;
    const size_t index = m_list ? EntryOfItem(m_list->HitTest(client.x, client.y, 0)) : m_entries.size();
    if (index >= m_entries.size())
        return;
    // A floating panel has the text beside it, where it hides nothing of the list.
    if (m_mode & HELPWIZARD_FLOATING) {
        RECT window{};
        GetWindowRect(&window);
        screen.x = window.right;
    }
    PostToOwner(WM_HELPWIZARD_SHOW_TEXT, reinterpret_cast<WPARAM>(&m_entries[index]), MAKELPARAM(screen.x, screen.y));
}

BOOL CHelpWizardCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        PostToOwner(WM_HELPWIZARD_HIDDEN, 1);
    }
    return CDialog::PreTranslateMessage(msg);
}

void CHelpWizardCtrl::DrawRow(const TLCDrawInfo& info)
{
    CDC* dc = CDC::FromHandle(info.dc);
    const size_t index = EntryOfItem(info.item);
    if (!dc || index >= m_entries.size())
        return;
    const HelpWizardEntry& e = m_entries[index];
    const bool category = e.IsCategory();
    RECT row = info.rect;
    dc->FillSolidRect(&row, m_look.background);
    dc->SetBkColor(m_look.background);
    dc->SetTextColor(category ? m_look.categoryText : m_look.topicText);
    const std::string caption = HelpWizardCaption(e, category ? m_look.categoryIndexing : m_look.topicIndexing);
    RECT text{row.left + (category ? 10 : 30), row.top, row.right - 5, row.bottom};
    dc->DrawText(caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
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
    case TLN_QUERY_CURSOR:
        if (record)
            OnPointerMoved(*reinterpret_cast<const POINT*>(record));
        return 0; // the list keeps its cursor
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
    case WM_DESTROY:
        if (m_list) {
            DestroyZQTreeListCtrl(m_list);
            m_list = nullptr;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
