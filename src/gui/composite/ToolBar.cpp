/*
 * Builds a scrolling toolbar from a layout file and turns raw input into named events. Create
 * nests three windows (toolbar, button window, sheet), and LayoutSheet then hangs the fixed
 * controls on the toolbar and the other buttons on the sheet. Scrolling only moves the sheet,
 * whose place m_sheetOffset is zero or negative on both axes. Input arrives through listener
 * overrides and WindowProc and leaves through RaiseToolBarEvent. A change to the outline has to
 * pass through RebuildTreeRules before a layout can show it, and LayoutSheet must follow whenever
 * buttons moved, so that the sheet still encloses them.
 */
#include "gui/composite/ToolBar.h"
#include "gui/controls/RectSize.h"

#include "core/IniFileReader.h"
#include "gui/composite/TreeAlignmentBuilder.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kInnerWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x100;
constexpr DWORD kAddedButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr int kStandardTemplateRoom = 256;

// In screen coordinates; a window not yet created gives an empty rectangle at 0,0, so callers can
// compare sizes without testing first.
RECT WindowRectOf(const CWnd& window)
{
    RECT r{};
    if (window.GetSafeHwnd())
        window.GetWindowRect(&r);
    return r;
}

void SizeWindow(CWnd& window, int width, int height)
{
    window.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The origin is in client coordinates of the parent, as for any child window. The size arguments
// are ignored because of SWP_NOSIZE.
void MoveWindowTo(CWnd& window, POINT origin)
{
    window.SetWindowPos(nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// ---- the sheet ----

void CZQ_ButtonSheetListenerAccu::DispatchToolTipNeeded(const CZQ_Sender& sender, int controlId)
{
    Dispatch<CZQ_ButtonSheetListener>(m_busy, EVENT_TOOLTIP_NEEDED, EVENT_TOOLTIP_NEEDED, EListenerRule::None,
                                      [&](CZQ_ButtonSheetListener* l) {
                                          l->zqbsToolTipNeeded(sender, controlId);
                                          return false;
                                      });
}

// Forgetting the hovered control in both directions makes the next mouse move count as an arrival.
// After enabling, the delay therefore starts even if the pointer already rests on a control.
void CZQ_ButtonSheet::EnableToolTips(bool enable)
{
    m_toolTips = enable;
    if (!enable && GetSafeHwnd())
        KillTimer(kHoverTimer);
    m_hoverTool = nullptr;
}

void CZQ_ButtonSheet::TrackPointer(HWND window)
{
    if (!m_toolTips || !GetSafeHwnd())
        return;
    // The control of the sheet the pointer is over (the window or one of its ancestors).
    HWND tool = window;
    // Climbs until the parent is the sheet, so a window nested inside a button counts as that
    // button. For the sheet itself or a window outside it the climb runs out of parents and ends
    // at null, which stops the timer below.
    while (tool && ::GetParent(tool) != m_hWnd)
        tool = ::GetParent(tool);
    // Moves within one control must not restart the delay, or a slowly drifting pointer would
    // never get its tip.
    if (tool == m_hoverTool)
        return;
    m_hoverTool = tool;
    // One request per visit: the flag is cleared only when the pointer comes onto a different
    // control.
    m_asked = false;
    if (tool)
        SetTimer(kHoverTimer, kHoverDelayMs, nullptr);
    else
        KillTimer(kHoverTimer);
}

LRESULT CZQ_ButtonSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kHoverTimer) {
        // SetTimer repeats until killed, while the hover delay has to run out just once.
        KillTimer(kHoverTimer);
        // The control may have been destroyed during the delay, hence the IsWindow test before its
        // id is read.
        if (m_toolTips && m_hoverTool && !m_asked && ::IsWindow(m_hoverTool)) {
            m_asked = true;
            DispatchToolTipNeeded(CZQ_Sender(this, 0), ::GetDlgCtrlID(m_hoverTool));
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- construction ----

ToolBarLayoutState::ToolBarLayoutState() { scrollInfo.cbSize = sizeof(SCROLLINFO); }

// Both registrations come before Create, because loading the layout already asks the designer's
// listeners which control types they accept.
CZQ_ToolBar::CZQ_ToolBar()
{
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    m_sheet.CZQ_ButtonSheetListenerAccu::AddListener(static_cast<CZQ_ButtonSheetListener*>(this), 0);
}

CZQ_ToolBar::~CZQ_ToolBar()
{
    // The windows go before the brush, since their class paints the background with it.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_backgroundBrush)
        ::DeleteObject(m_backgroundBrush);
}

bool CZQ_ToolBar::IsControlClassAccepted(const std::string& type)
{
    return type == "CZQ_UniButton" || type == "CZQ_ScrollBar";
}

bool CZQ_ToolBar::Create(const char* folder, const char* file, CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd())
        return false;
    // The id is picked before the window exists and assigned with SetDlgCtrlID once creation has
    // succeeded.
    const int id = GetFreeControlId(parent->m_hWnd);
    DialogTemplate t;
    t.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.title = "ZQ ToolBarControl";
    if (!CreateIndirect(t, parent))
        return false;
    SetDlgCtrlID(id);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 100, 10, SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!LoadLayout(folder, file, this))
        return false;

    // A background colour of -1 stands for none given; the system's button face colour takes its
    // place.
    const COLORREF background = GetBackgroundColor() == COLORREF(-1) ? GetButtonFaceColor() : GetBackgroundColor();
    m_backgroundBrush = ::CreateSolidBrush(background);
    const char* windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                                  m_backgroundBrush);
    const HMENU noId = reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1));
    // Created only after the layout is loaded. WM_SIZE messages sent before this point find no
    // button window, and OnSizeChanged ignores them.
    m_buttonWindow.CreateEx(0, windowClass, "ZQ ToolBar Button Window", kInnerWindowStyle, 0, 0, 100, 10, m_hWnd, noId);
    m_sheet.CreateEx(0, windowClass, "ZQ ToolBar Button Sheet Window", kInnerWindowStyle, 0, 0, 100, 10,
                     m_buttonWindow.m_hWnd, noId);

    // Subscribes to the loaded controls. The arrows are parts of the scroll bar and have no visit
    // of their own here, so they are fetched from it. Putting bar and arrows in m_fixed keeps the
    // bar on the toolbar and keeps an arrow press from changing the selected button.
    ForEachLayout<CWnd>([&](int, CWnd* control) {
        if (auto* button = dynamic_cast<CZQ_UniButton*>(control)) {
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
        } else if (auto* bar = dynamic_cast<CZQ_ScrollBar*>(control)) {
            for (int arrow : {CZQ_ScrollBar::kLessButton, CZQ_ScrollBar::kMoreButton})
                if (auto* b = static_cast<CZQ_UniButton*>(bar->GetSubControl(arrow, false))) {
                    b->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
                    m_fixed.insert(b);
                }
            bar->CZQ_ScrollBarListenerAccu::AddListener(static_cast<CZQ_ScrollBarListener*>(this), 0);
            m_fixed.insert(bar);
        }
    });

    // This template name is what AddButton builds new buttons from. If the layout names none, the
    // string stays empty.
    char value[kStandardTemplateRoom] = {};
    if (CZQIniFileReader* reader = GetCachedIniFile((GetLayoutFolder() + GetLayoutFile()).c_str(), false))
        reader->GetString("dialog", "buttonStandardTemplate", "", value, kStandardTemplateRoom);
    m_standardTemplate = value;
    return true;
}

bool CZQ_ToolBar::SetStyleFlags(DWORD flags)
{
    m_styleFlags = flags;
    if (CZQLayoutManager* manager = GetLayoutManager())
        manager->ModifyOptions(CZQLayoutManager::OPTION_ALIGN_TO_OWN_PARENT, 0);
    return true;
}

// ---- layout controls ----

template <class Control, class Visit>
void CZQ_ToolBar::ForEachLayout(Visit&& visit) const
{
    // Walks the descriptions until GetControlDesc runs out. Entries without an object, of another
    // class or without a window are skipped, so the index given to the visitor is the
    // description's own and not a running count of visits.
    tagsZQBDDControlDesc d;
    for (int i = 0; GetControlDesc(i, &d); ++i)
        if (auto* control = dynamic_cast<Control*>(d.object); control && control->GetSafeHwnd())
            visit(i, control);
}

// Gives -1 for a window that is no layout control. That can never equal m_selected, which does not
// go below 0.
int CZQ_ToolBar::DescriptionIndexOf(const CWnd* window) const
{
    int found = -1;
    ForEachLayout<CWnd>([&](int i, CWnd* control) {
        if (found < 0 && control == window)
            found = i;
    });
    return found;
}

// A name that is described but has no live window counts as not found, so callers may use the
// result as a window at once.
CWnd* CZQ_ToolBar::FindControlByName(const char* name) const
{
    tagsZQBDDControlDesc d;
    if (!name || FindControlDesc(name, &d) < 0 || !d.object || !d.object->GetSafeHwnd())
        return nullptr;
    return d.object;
}

// The toolbar's own children come first, then the sheet's: once LayoutSheet has moved the buttons,
// a search of the toolbar alone would miss them.
CWnd* CZQ_ToolBar::GetDlgItem(int id) const
{
    if (!GetSafeHwnd())
        return nullptr;
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item && IsSheetMode() && m_sheet.GetSafeHwnd())
        item = ::GetDlgItem(m_sheet.m_hWnd, id);
    return item ? CWnd::FromHandle(item) : nullptr;
}

// Null outside sheet mode, which also switches off the wheel, the arrow test and the handling of
// system scroll messages, as they all start from this bar. With several bars in the layout, the
// first described one is used.
CZQ_ScrollBar* CZQ_ToolBar::GetScrollBar() const
{
    CZQ_ScrollBar* first = nullptr;
    if (IsSheetMode())
        ForEachLayout<CZQ_ScrollBar>([&](int, CZQ_ScrollBar* bar) {
            if (!first)
                first = bar;
        });
    return first;
}

// The result tells whether the window is an arrow at all, and first tells which one. Without a bar
// or a window, first is left untouched, so callers initialise it.
bool CZQ_ToolBar::IsScrollBarArrow(const CWnd* window, bool* first) const
{
    CZQ_ScrollBar* bar = GetScrollBar();
    if (!bar || !window)
        return false;
    *first = window == bar->GetSubControl(CZQ_ScrollBar::kLessButton, false);
    return *first || window == bar->GetSubControl(CZQ_ScrollBar::kMoreButton, false);
}

int CZQ_ToolBar::AllocateControlId(CWnd*, const char*)
{
    // Sheet buttons are the toolbar's children until the sheet takes them,
    // so an id is free only when none of the three windows uses it.
    int id = GetSafeHwnd() ? std::max(101, GetFreeControlId(m_hWnd)) : 101;
    // The highest candidate wins: 105 from the toolbar, 101 from the button window and 130 from
    // the sheet give 130. From 0xE000 upwards the answer is -1.
    for (const CWnd* window : {static_cast<const CWnd*>(&m_buttonWindow), static_cast<const CWnd*>(&m_sheet)})
        if (window->GetSafeHwnd())
            id = std::max(id, GetFreeControlId(window->m_hWnd));
    return id >= 0xE000 ? -1 : id;
}

// ---- the sheet ----

void CZQ_ToolBar::SetFixedControls(const std::vector<std::string>& names)
{
    if (IsSheetMode())
        for (const std::string& name : names)
            if (CWnd* control = FindControlByName(name.c_str()))
                m_fixed.insert(control);
    UpdateScrollBarWidth();
    LayoutSheet();
}

// Adds up the widths of the fixed scroll bars, two bars of 16 pixels giving 32. SetFixedControls
// is the only caller, so the width stays 0 until then and a bar resized later is not measured
// again by itself.
void CZQ_ToolBar::UpdateScrollBarWidth()
{
    m_scrollBarWidth = 0;
    for (CWnd* control : m_fixed)
        if (dynamic_cast<CZQ_ScrollBar*>(control) && control->GetSafeHwnd()) {
            RECT r;
            control->GetClientRect(&r);
            m_scrollBarWidth += r.right;
        }
}

// The result may have negative coordinates: a button scrolled out above or to the left of the
// frame lies before its origin.
RECT CZQ_ToolBar::ClientRectIn(const CWnd* window, const CWnd* frame) const
{
    RECT r = WindowRectOf(*window);
    ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Puts each button under its proper parent and resizes the sheet to enclose those it carries. It
// can be called at any time: before the windows exist it does nothing, and a button already in
// place is not reparented. The test is on the windows, not on the sheet flag.
bool CZQ_ToolBar::LayoutSheet()
{
    if (!m_buttonWindow.GetSafeHwnd() || !m_sheet.GetSafeHwnd())
        return true;
    // Starts inside out so that the first button replaces all four edges. Without any button the
    // box is never read.
    RECT box{66666, 66666, -66666, -66666};
    bool any = false;
    ForEachLayout<CZQ_UniButton>([&](int, CZQ_UniButton* button) {
        if (IsFixedControl(button)) {
            if (button->GetParent() != this)
                button->SetParent(this);
            return;
        }
        if (button->GetParent() != &m_sheet)
            button->SetParent(&m_sheet);
        // Members of a collapsed group, parked above the sheet, count too.
        const RECT r = ClientRectIn(button, &m_sheet);
        any = true;
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    });
    RECT client;
    GetClientRect(&client);
    int width = client.right, height = client.bottom;
    // The sheet never gets smaller than the toolbar's client area. With a client of 200 by 100 and
    // buttons from x 5 to 305 and y 0 to 390, it becomes 301 wide and 400 high, which leaves 10
    // pixels below the last button.
    if (any) {
        width = std::max<int>(width, box.right - box.left + 1);
        height = std::max<int>(height, box.bottom + 10 - box.top);
    }
    // Position and size are set together, so a resized sheet keeps its scroll offset.
    m_sheet.SetWindowPos(nullptr, m_sheetOffset.x, m_sheetOffset.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceButtonWindow();
    return true;
}

// Listeners start from the toolbar's full client area. Their changes to the rectangle count only
// if the event returns true; otherwise the button window is just resized beside the scroll bar and
// keeps its position.
void CZQ_ToolBar::PlaceButtonWindow()
{
    RECT area;
    GetClientRect(&area);
    CZQ_Sender sender = Sender();
    const bool exact = RaiseToolBarEvent(kCalcButtonArea, EListenerRule::Any,
                                         [&](CZQ_ToolBarListener* l) { return l->zqtbCalcButtonArea(sender, &area); });
    if (exact)
        m_buttonWindow.MoveWindow(&area, TRUE);
    else
        SizeButtonWindowToClient();
}

void CZQ_ToolBar::SizeButtonWindowToClient()
{
    if (!m_buttonWindow.GetSafeHwnd())
        return;
    RECT client;
    GetClientRect(&client);
    SizeWindow(m_buttonWindow, client.right - m_scrollBarWidth, client.bottom);
}

// Moves the sheet by a distance relative to where it is; negative values bring later buttons into
// view.
void CZQ_ToolBar::ScrollSheet(int dx, int dy)
{
    if (!IsSheetMode() || !m_sheet.GetSafeHwnd())
        return;
    const RECT sheet = WindowRectOf(m_sheet), window = WindowRectOf(m_buttonWindow);
    // Keeps the sheet covering the button window. With a sheet 400 high in a window 300 high the
    // room is 100: an offset of -80 moved by -50 stops at -100, and moved by 90 it stops at 0. A
    // sheet smaller than the window has no room and stays at 0.
    const auto clamp = [](int offset, int room) {
        room = std::max(room, 0);
        if (offset < 0 && -offset > room)
            return -room;
        return offset >= 0 ? 0 : offset;
    };
    m_sheetOffset.x = clamp(m_sheetOffset.x + dx, Width(sheet) - Width(window));
    m_sheetOffset.y = clamp(m_sheetOffset.y + dy, Height(sheet) - Height(window));
    MoveWindowTo(m_sheet, m_sheetOffset);
}

RECT CZQ_ToolBar::GetSheetRect() const { return IsSheetMode() ? WindowRectOf(m_sheet) : RECT{}; }

RECT CZQ_ToolBar::GetButtonWindowRect() const { return IsSheetMode() ? WindowRectOf(m_buttonWindow) : RECT{}; }

// Horizontally it finds the button lying across the toolbar's left edge, vertically the topmost
// button with some part below the upper edge. A button from -30 to -2 is passed over and one from
// -5 to 20 is taken. Among equals, the one described later wins. Fixed controls do not scroll and
// are left out.
CZQ_UniButton* CZQ_ToolBar::GetFirstVisibleButton(bool horizontal)
{
    if (!IsSheetMode())
        return nullptr;
    CZQ_UniButton* found = nullptr;
    int top = 0;
    ForEachLayout<CZQ_UniButton>([&](int, CZQ_UniButton* button) {
        if (IsFixedControl(button))
            return;
        const RECT r = ClientRectIn(button, this);
        if (horizontal) {
            if (r.left <= 0 && r.right > 0)
                found = button;
        } else if (r.bottom > 0 && (!found || r.top <= top)) {
            found = button;
            top = r.top;
        }
    });
    m_firstVisible = found;
    return found;
}

// Each of the windows is created with WS_CLIPCHILDREN, so invalidating the toolbar alone would not
// repaint what lies inside it.
void CZQ_ToolBar::InvalidateAll()
{
    for (CWnd* window : {static_cast<CWnd*>(&m_buttonWindow), static_cast<CWnd*>(&m_sheet), static_cast<CWnd*>(this)})
        if (window->GetSafeHwnd())
            window->Invalidate(TRUE);
}

// ---- the outline ----

void CZQ_ToolBar::ReadAlignmentRules(CZQIniFileReader* reader)
{
    // The base reads the plain rules; the outline is built from the same reader. The file's path
    // is kept because RebuildTreeRules has to read those plain rules again later.
    CZQ_BeautyDialogDesigner::ReadAlignmentRules(reader);
    if (!reader)
        return;
    m_layout.tree = SmartPointer<TreeAlignmentBuilder>(new TreeAlignmentBuilder(reader, this));
    if (!m_layout.tree->Root()->children.empty())
        m_layout.hasTree = true;
    if (const char* path = reader->GetFileName())
        m_layout.layoutPath = path;
}

bool CZQ_ToolBar::RebuildTreeRules()
{
    CZQLayoutManager* manager = GetLayoutManager();
    if (!manager || !m_layout.tree)
        return false;
    // The order matters: the old rules go first, or each rebuild would add a second set. The
    // qualified call runs the base version only; the override would build a fresh outline from the
    // file and lose every move, insertion and expanded state made since loading.
    manager->ClearRules();
    CZQ_BeautyDialogDesigner::ReadAlignmentRules(GetCachedIniFile(m_layout.layoutPath.c_str(), false));
    m_layout.tree->BuildAlignmentRules(m_layout.tree->Root(), 0, manager);
    return true;
}

void CZQ_ToolBar::ApplyLayoutManager()
{
    RECT client;
    GetClientRect(&client);
    ApplyLayout(client.right, client.bottom);
}

// An empty string means no outline, no name given or no neighbour on that side.
std::string CZQ_ToolBar::GetNeighbourButtonName(const char* name, bool next) const
{
    if (!HasAlignmentTree() || !name)
        return {};
    TreeAlignmentBuilder& tree = *m_layout.tree;
    auto* element = tree.FindElement(tree.Root(), TreeAlignmentBuilder::TreeElementNameComparer({name, false}));
    auto* sibling = tree.GetSiblingElement(element, next);
    return sibling ? sibling->payload.name : std::string();
}

void CZQ_ToolBar::MoveButton(const char* name, bool towardsNext)
{
    if (!HasAlignmentTree() || !name)
        return;
    TreeAlignmentBuilder& tree = *m_layout.tree;
    auto* element = tree.FindElement(tree.Root(), TreeAlignmentBuilder::TreeElementNameComparer({name, false}));
    auto* sibling = tree.GetSiblingElement(element, towardsNext);
    // At the end of its group a button has no sibling on that side, and the call changes nothing.
    if (!element || !sibling)
        return;
    tree.SwapElements(element, sibling);
    // The swap alone moves no window. New rules, then the layout that applies them, then the
    // sheet, which has to be measured after the buttons have moved.
    if (RebuildTreeRules()) {
        ApplyLayoutManager();
        LayoutSheet();
    }
}

// ---- buttons ----

bool CZQ_ToolBar::SelectButton(CZQ_UniButton* button)
{
    if (!IsSheetMode())
        return false;
    ForEachLayout<CZQ_UniButton>([&](int, CZQ_UniButton* b) { b->SetCheck(b == button ? 1 : 0, true); });
    return true;
}

// Needs sheet mode, a name and a standard template whose file can be found; otherwise it gives
// null before anything has been added.
CZQ_UniButton* CZQ_ToolBar::AddButton(const char* caption, const char* name, const RECT* position)
{
    if (!IsSheetMode() || !name || !*name || !FindTemplateFile(m_standardTemplate.c_str()))
        return nullptr;
    // A second control of one name could never be told apart from the first.
    if (FindControlDesc(name, nullptr) >= 0)
        return nullptr;
    tagsZQBDDControlDesc d;
    d.type = "CZQ_UniButton";
    d.name = name;
    d.templateName = m_standardTemplate;
    // Without a position the button starts as one pixel. With an outline it then takes the size of
    // its previous sibling below.
    d.position = position ? *position : RECT{0, 0, 1, 1};
    d.create = true;
    d.valid = true;
    d.style = kAddedButtonStyle;
    d.text = caption ? caption : "";
    const int index = AddControlDesc(&d);
    if (!CreateControlObject(index) || !SetupControl(index))
        return nullptr;
    auto* button = dynamic_cast<CZQ_UniButton*>(FindControlByName(name));
    if (!button)
        return nullptr;
    button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    // The button is created as a child of the toolbar and moves to the sheet here, before the
    // layout is applied and its size is set.
    button->SetParent(&m_sheet);
    if (GetLayoutManager())
        ApplyLayoutManager();

    if (HasAlignmentTree()) {
        TreeAlignmentBuilder& tree = *m_layout.tree;
        auto* element = tree.InsertElement(tree.Root(), {name, false});
        // The neighbour before the new element serves as the model for its size; a first element
        // has none and keeps the size it has.
        if (auto* previous = tree.GetSiblingElement(element, false))
            if (CWnd* model = FindControlByName(previous->payload.name.c_str())) {
                RECT size;
                model->GetClientRect(&size);
                SizeWindow(*button, size.right, size.bottom);
            }
        // The new rules take effect at the next application of the layout.
        if (RebuildTreeRules()) {
            LayoutSheet();
            SizeButtonWindowToClient();
        }
    }
    LayoutSheet();
    return button;
}

// Takes one control out of all the places that know it. The raw pointers in m_fixed and
// m_firstVisible go while the object still exists, the name is unregistered while its id can still
// be looked up, and the description goes last because ReleaseControl needs its index.
void CZQ_ToolBar::DropControl(int index)
{
    tagsZQBDDControlDesc d;
    if (!GetControlDesc(index, &d))
        return;
    m_fixed.erase(d.object);
    if (m_firstVisible == d.object)
        m_firstVisible = nullptr;
    UnregisterControlName(d.name.c_str(), GetControlId(d.name.c_str()));
    ReleaseControl(index, false);
    RemoveControlDesc(index);
    // The selection stays on the same button when the ones before it move down.
    if (m_selected > index)
        --m_selected;
}

// Both ways take the element out of the outline at once. With deferred, the control itself lives
// on until the timer fires, and only that path raises kButtonRemoved; a direct removal has
// finished when the call returns.
bool CZQ_ToolBar::RemoveButton(const char* name, bool deferred)
{
    const int index = name ? FindControlDesc(name, nullptr) : -1;
    if (index < 0)
        return false;
    if (deferred) {
        m_pendingRemoval = index;
        SetTimer(ZQTB_TIMER_REMOVE, ZQTB_REMOVE_DELAY_MS, nullptr);
    } else {
        DropControl(index);
        LayoutSheet();
    }
    if (HasAlignmentTree()) {
        TreeAlignmentBuilder& tree = *m_layout.tree;
        if (auto* element = tree.FindElement(tree.Root(), TreeAlignmentBuilder::TreeElementNameComparer({name, false})))
            tree.RemoveElement(tree.Root(), element);
        // The rules are replaced but not applied here, so the remaining buttons keep their places
        // until the next layout.
        if (RebuildTreeRules()) {
            LayoutSheet();
            SizeButtonWindowToClient();
        }
    }
    return true;
}

void CZQ_ToolBar::OnTimerTick(UINT_PTR id)
{
    if (id != ZQTB_TIMER_REMOVE)
        return;
    if (m_pendingRemoval >= 0)
        DropControl(m_pendingRemoval);
    // Index and timer are cleared before the listeners hear of the removal. A listener can then
    // ask for another deferred removal without having its timer killed here.
    m_pendingRemoval = -1;
    KillTimer(ZQTB_TIMER_REMOVE);
    LayoutSheet();
    CZQ_Sender sender = Sender();
    RaiseToolBarEvent(kButtonRemoved, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbButtonRemoved(sender);
        return false;
    });
}

// Opens an edit dialog over the button's client area, filled with its caption. Null means that no
// such button exists or the dialog could not be created. After success the dialog manages its own
// lifetime, and its end is reported through zqldLabelDlgClosed.
CZQ_LabelDlg* CZQ_ToolBar::EditButtonLabel(const char* name)
{
    auto* button = dynamic_cast<CZQ_UniButton*>(FindControlByName(name));
    if (!button)
        return nullptr;
    auto* label = new CZQ_LabelDlg;
    label->CZQ_LabelDlgListenerAccu::AddListener(static_cast<CZQ_LabelDlgListener*>(this), 0);
    RECT client;
    button->GetClientRect(&client);
    CString caption;
    button->GetWindowText(caption);
    if (!label->Create(static_cast<CWnd*>(button), caption, client, button, WS_CHILD | WS_VISIBLE,
                       WS_EX_CONTROLPARENT)) {
        delete label; // a label dialog without window never deletes itself
        return nullptr;
    }
    return label;
}

// ---- events of the buttons ----

void CZQ_ToolBar::OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    auto* pressed = static_cast<CZQ_UniButton*>(sender.m_pSender);
    std::string name;
    bool named = false;
    if (IsSheetMode()) {
        if (!IsFixedControl(pressed)) {
            tagsZQBDDControlDesc d;
            ForEachLayout<CZQ_UniButton>([&](int i, CZQ_UniButton* button) {
                if (button != pressed) {
                    button->SetCheck(0, true);
                    return;
                }
                GetControlDesc(i, &d);
                name = d.name;
                named = true;
                // A press on the button already selected has to check it again, or the group could
                // be left with nothing checked. For a newly chosen button only the index is stored
                // here.
                if (i == m_selected)
                    button->SetCheck(1, true);
                else
                    m_selected = i;
            });
        } else {
            // Fixed controls and scroll bar arrows leave the selection alone. If they have a name,
            // it can still match an element of the outline.
            name = GetControlNameOfObject(pressed);
            named = !name.empty();
        }
        if (named && HasAlignmentTree()) {
            TreeAlignmentBuilder& tree = *m_layout.tree;
            if (auto* group = tree.FindElement(tree.Root(),
                                               TreeAlignmentBuilder::TreeElementNameComparer({name, false}))) {
                // Flips the state: an expanded group collapses and a collapsed one expands. Rules,
                // layout and sheet size then follow in that order.
                tree.SetElementFlag(tree.Root(), name, !group->payload.expanded);
                if (RebuildTreeRules()) {
                    ApplyLayoutManager();
                    LayoutSheet();
                    SizeButtonWindowToClient();
                }
            }
        }
    }
    // Outside sheet mode no name is looked up, so every press there reports the placeholder.
    const std::string reported = named ? name : std::string(ZQTB_NO_BUTTON_NAME);
    const POINT at = point ? *point : POINT{};
    RaiseToolBarEvent(kButtonPressed, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbButtonPressed(sender, reported, keys, at);
        return false;
    });
}

void CZQ_ToolBar::OnButtonUp(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    if (!IsSheetMode())
        return;
    auto* released = static_cast<CZQ_UniButton*>(sender.m_pSender);
    const std::string name = GetControlNameOfObject(released);
    // The button itself may have toggled its check off; the selected one stays checked.
    if (!IsFixedControl(released) && DescriptionIndexOf(released) == m_selected)
        released->SetCheck(1, true);
    // Releasing an arrow of the scroll bar raises the arrow event first and the ordinary release
    // event after it.
    bool first = false;
    if (IsScrollBarArrow(released, &first))
        RaiseScrollBarArrow(first);
    const POINT at = point ? *point : POINT{};
    RaiseToolBarEvent(kButtonReleased, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbButtonReleased(sender, name, keys, at);
        return false;
    });
}

void CZQ_ToolBar::OnRightButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    const std::string name = GetControlNameOfObject(static_cast<CZQ_UniButton*>(sender.m_pSender));
    const POINT at = point ? *point : POINT{};
    RaiseToolBarEvent(kRightButtonDown, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbRightButtonDown(sender, name, keys, at);
        return false;
    });
}

// ---- events of the scroll bar, the sheet and the label dialog ----

bool CZQ_ToolBar::StoreScrollInfo(const SCROLLINFO* info)
{
    if (!info)
        return false;
    const SCROLLINFO& s = m_layout.scrollInfo;
    if (s.cbSize == info->cbSize && s.fMask == info->fMask && s.nMin == info->nMin && s.nMax == info->nMax &&
        s.nPage == info->nPage && s.nPos == info->nPos && s.nTrackPos == info->nTrackPos)
        return false;
    m_layout.scrollInfo = *info;
    return true;
}

void CZQ_ToolBar::OnScrollBarPositionChanged(const CZQ_Sender&, SCROLLINFO* info)
{
    if (!StoreScrollInfo(info))
        return;
    CZQ_Sender sender = Sender();
    RaiseToolBarEvent(kScrollInfoChanged, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbScrollInfoChanged(sender, info);
        return false;
    });
}

// An arrow press that leaves the scroll state unchanged is not passed on from here.
void CZQ_ToolBar::OnScrollBarButtonPressed(const CZQ_Sender&, SCROLLINFO* info, bool first)
{
    if (StoreScrollInfo(info))
        RaiseScrollBarArrow(first);
}

void CZQ_ToolBar::RaiseScrollBarArrow(bool first)
{
    CZQ_Sender sender = Sender();
    RaiseToolBarEvent(kScrollBarButtonPressed, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbScrollBarButtonPressed(sender, first);
        return false;
    });
}

void CZQ_ToolBar::OnSystemScrollBar(WORD code, HWND from)
{
    CZQ_ScrollBar* bar = GetScrollBar();
    // A skinned bar reports through its own events and tells its owner only afterwards.
    if (!bar || bar->IsSkinned() || bar->GetSafeHwnd() != from)
        return;
    // Arrows do not move the thumb here; listeners get the step and decide on the scrolling. The
    // horizontal codes have the same values as the vertical ones, so one set of cases serves both
    // bars.
    if (code == SB_LINEUP || code == SB_LINEDOWN) {
        RaiseScrollBarArrow(code == SB_LINEUP);
        return;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    (void)bar->GetScrollInfo(&info, SIF_ALL);
    const int page = std::max(1, int(info.nPage));
    // The highest position a full page still fits at: a range of 0 to 99 with a page of 10 gives
    // 90. If the page exceeds the range, the minimum is used, which also keeps the bounds for
    // std::clamp in order.
    const int last = std::max(info.nMin, info.nMax - page + 1);
    int position = info.nPos;
    switch (code) {
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    // nTrackPos carries the full 32-bit position, whereas the scroll message itself has room for
    // only 16 bits.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = last; break;
    default: return;
    }
    (void)bar->SetScrollPos(std::clamp(position, info.nMin, last), TRUE);
    (void)bar->GetScrollInfo(&info, SIF_ALL);
    // The state was read again after the move, so listeners get the clamped position. Going
    // through this method also drops repeats, such as the thumb being released where it was last
    // tracked.
    OnScrollBarPositionChanged(CZQ_Sender(bar, DWORD(bar->GetDlgCtrlID())), &info);
}

bool CZQ_ToolBar::OnMouseWheel(short delta, POINT screenPoint)
{
    RECT window{};
    GetWindowRect(&window);
    if (!GetScrollBar() || !::PtInRect(&window, screenPoint))
        return false;
    // Fine wheels send less than a full notch of 120. Three turns of 50 add up to 150, which gives
    // one step and leaves 30 for the next turn. Turns the other way work the same with negative
    // sums.
    m_wheelRest += delta;
    for (; m_wheelRest >= WHEEL_DELTA; m_wheelRest -= WHEEL_DELTA)
        RaiseScrollBarArrow(true);
    for (; m_wheelRest <= -WHEEL_DELTA; m_wheelRest += WHEEL_DELTA)
        RaiseScrollBarArrow(false);
    // The message counts as used even while the turn is too small for a step, so the parent does
    // not scroll on the remainder.
    return true;
}

void CZQ_ToolBar::zqbsToolTipNeeded(const CZQ_Sender&, int controlId)
{
    const char* name = GetControlName(controlId);
    if (!name)
        return;
    // Copied so that the text stays valid whatever listeners do to the controls. It is the
    // control's layout name; the listener provides the tip itself.
    const std::string text = name;
    CZQ_Sender sender = Sender();
    RaiseToolBarEvent(kToolTipNeeded, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbToolTipNeeded(sender, controlId, text);
        return false;
    });
}

void CZQ_ToolBar::zqldLabelDlgClosed(const CZQ_Sender& closed)
{
    auto* label = static_cast<CZQ_LabelDlg*>(closed.m_pSender);
    if (!label)
        return;
    // The toolbar gives its label dialogs a window as target.
    auto* button = dynamic_cast<CZQ_UniButton*>(static_cast<CWnd*>(label->GetTarget()));
    CZQ_Sender sender = Sender();
    RaiseToolBarEvent(kLabelEditClosed, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
        l->zqtbLabelEditClosed(sender, label, button);
        return false;
    });
}

// ---- window messages ----

BOOL CZQ_ToolBar::PreTranslateMessage(MSG* msg)
{
    // The toolbar sees messages for its descendants here, including moves over a button that never
    // reach the sheet's own window procedure. Tracking comes before the listeners, so one that
    // swallows the message does not stop the tooltips.
    if (msg && msg->message == WM_MOUSEMOVE)
        m_sheet.TrackPointer(msg->hwnd);
    if (RaiseToolBarEvent(kPreTranslateMessage, EListenerRule::First,
                          [&](CZQ_ToolBarListener* l) { return l->zqtbPreTranslateMessage(msg); }))
        return TRUE;
    return CZQ_BeautyDialog::PreTranslateMessage(msg);
}

// Decides what a new size does to the scrolled sheet, then lets LayoutSheet fit everything to it.
void CZQ_ToolBar::OnSizeChanged()
{
    if (!m_buttonWindow.GetSafeHwnd())
        return;
    const RECT window = WindowRectOf(*this), sheet = WindowRectOf(m_sheet);
    // Nothing has to be pulled along when the whole sheet fits or the bottom edge did not move
    // down.
    if (Height(window) >= Height(sheet) || window.bottom <= m_lastWindowRect.bottom) {
        PlaceButtonWindow();
    } else if (sheet.bottom < window.bottom) {
        // The toolbar grew below a sheet scrolled to its end: the sheet
        // follows the bottom edge, so no empty band opens under it.
        POINT top{sheet.left, window.bottom - Height(sheet)};
        ScreenToClient(&top);
        m_sheetOffset.y = top.y;
        MoveWindowTo(m_sheet, m_sheetOffset);
        SizeWindow(m_buttonWindow, Width(window), Height(window));
    }
    // Kept for the next size message, which compares its bottom edge with this one.
    m_lastWindowRect = window;
    LayoutSheet();
}

LRESULT CZQ_ToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        // The base handles the new size first, and the sheet is measured after it.
        const LRESULT result = CZQ_BeautyDialog::WindowProc(message, wParam, lParam);
        OnSizeChanged();
        return result;
    }
    case WM_TIMER:
        // Timer ids belong to a window, so this one does not clash with the sheet's hover timer of
        // the same number. Other timers go on to the base.
        if (wParam == ZQTB_TIMER_REMOVE) {
            OnTimerTick(wParam);
            return 0;
        }
        break;
    case WM_RBUTTONDOWN: {
        const LRESULT result = CZQ_BeautyDialog::WindowProc(message, wParam, lParam);
        CZQ_Sender sender = Sender();
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RaiseToolBarEvent(kRightButtonDown, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
            // A right click on the toolbar's own surface hits no button and is reported with an
            // empty name.
            l->zqtbRightButtonDown(sender, std::string(), UINT(wParam), at);
            return false;
        });
        return result;
    }
    case WM_VSCROLL:
    // The base still gets the scroll message afterwards.
    case WM_HSCROLL: OnSystemScrollBar(LOWORD(wParam), reinterpret_cast<HWND>(lParam)); break;
    case WM_MOUSEWHEEL:
        // The wheel message gives the pointer in screen coordinates, which is what OnMouseWheel
        // compares. The signed macros matter on monitors left of or above the main one, where
        // coordinates are negative.
        if (OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return 0;
        break;
    case WM_MOUSEMOVE: {
        const LRESULT result = CZQ_BeautyDialog::WindowProc(message, wParam, lParam);
        m_layout.mouseMoveValue = 0;
        POINT origin{0, 0};
        CZQ_Sender sender = Sender();
        RaiseToolBarEvent(kMouseMove, EListenerRule::None, [&](CZQ_ToolBarListener* l) {
            l->zqtbMouseMove(sender, m_layout.mouseMoveValue, &origin);
            return false;
        });
        return result;
    }
    default: break;
    }
    return CZQ_BeautyDialog::WindowProc(message, wParam, lParam);
}
