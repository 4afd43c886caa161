/*
 * Shows the registered performance timers as a tree, with their figures in a list beside it. The
 * item data of the tree points to the timer nodes, and FillList walks the tree's items to write
 * one list row for each. A window timer repeats this, while the buttons change the timers and
 * start a new measurement period. New timers arrive as posted messages, which are checked against
 * the registered nodes before use. A single global pointer marks the open monitor, whose object
 * deletes itself once its window is gone.
 */
#include "diagnostics/PerformanceDialog.h"

#include "audio/Playback.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "diagnostics/VideoEngineOptionsDialog.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"
#include "listeners/PictureServices.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSplitterWidth = 4;
constexpr int kMinimumTrackWidth = 600;
constexpr int kMinimumTrackHeight = 300;
constexpr long kLongestPeriod = 1000000;

CPerformanceDialog* g_monitor = nullptr;

// The timers whose figures are only a share of the frame while the frame
// cache paints during playback.
bool IsPaintedThroughCache(int row)
{
    return row == kPtPaintVideoDirect || (row >= kPtVfwDrawDibDraw && row <= kPtZqVideoModeResize);
}

bool HasNoFigures(int row) { return row == kPtTimeFuncVideo || row == kPtVcrUpdate || row == kPtFrameExportTotal; }

// Finds the timer by comparing addresses with the table's slots, -1 when none holds it. The caller
// passes a non-null timer, as null would match the first empty slot.
int RowOfTimer(const CPerfTimer* timer)
{
    for (int row = 0; row < kPerformanceTimerRows; ++row)
        if (*PerformanceTimerSlot(row) == timer)
            return row;
    return -1;
}

std::string Figure(double value, bool inParentheses)
{
    char text[32];
    // The number is padded to four characters: 3.14 becomes " 3.1", or "( 3.1)" in parentheses.
    std::snprintf(text, sizeof text, inParentheses ? "(%4.1f)" : "%4.1f", value);
    return text;
}

} // namespace

void PostCreatedTimerToMonitor(PerformanceTimerNode* node)
{
    // Posting returns at once, so the node may be gone by the time the message is handled.
    // OnTimerCreated therefore tests it before reading from it.
    if (g_monitor && g_monitor->GetSafeHwnd())
        g_monitor->PostMessage(WM_PERFTIMER_CREATED, 0, reinterpret_cast<LPARAM>(node));
}

void CloseOpenPerformanceMonitor()
{
    // Destroying the window runs OnDestroy, which stores the period, and then PostNcDestroy, which
    // deletes the object.
    if (g_monitor && g_monitor->GetSafeHwnd())
        g_monitor->DestroyWindow();
}

namespace {

CView* MainFrameActiveView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CFrameWnd* active = frame ? frame->GetActiveFrame() : nullptr;
    return active ? active->GetActiveView() : nullptr;
}

// Moves a control so that its right and bottom edges land at (right, bottom),
// keeping its size; answers its new rectangle.
CRect PlaceControl(CWnd* dialog, int id, int left, int right, int bottom)
{
    CWnd* control = dialog->GetDlgItem(id);
    // A missing control yields an empty rectangle at the origin, and controls placed relative to
    // it are then measured from there.
    if (!control)
        return CRect();
    CRect r;
    control->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    const int width = r.Width(), height = r.Height();
    // INT32_MIN as left means that the right edge decides: a control 75 wide with right at 585
    // starts at 510. With any other left value, right is ignored.
    const int x = left != INT32_MIN ? left : right - width;
    control->MoveWindow(x, bottom - height, width, height, FALSE);
    return CRect(x, bottom - height, x + width, bottom);
}

} // namespace

// ---- the tree-list frame ----

BEGIN_MESSAGE_MAP(CTreeListFrame, CWnd)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

bool CTreeListFrame::CreateFrame(CWnd* parent, const RECT& rect, UINT id)
{
    // The children cover all but the strip between them, so the class's sizing cursor appears just
    // over the splitter.
    const LPCSTR frameClass = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_SIZEWE), GetSysColorBrush(COLOR_BTNFACE));
    if (!CreateEx(0, frameClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id))
        return false;
    // A provisional rectangle; Place sets the real ones below.
    const RECT none{0, 0, 10, 10};
    const bool made = m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                                        TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                    none, this, 1) &&
                      m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_REPORT, none, this, 2);
    m_tree.SetFont(parent->GetFont(), FALSE);
    m_list.SetFont(parent->GetFont(), FALSE);
    CRect client;
    GetClientRect(&client);
    Place(client.Width(), client.Height());
    return made;
}

void CTreeListFrame::Place(int cx, int cy)
{
    // Without a dragged split, a width of 604 gives the tree 201 pixels, and the list starts at
    // 205 with 399. The inner max keeps the upper bound from going below 0 in a very narrow frame,
    // since std::clamp needs ordered bounds.
    const int split = std::clamp(m_split < 0 ? cx / 3 : m_split, 0, std::max(0, cx - kSplitterWidth));
    // The handles are tested because a size message can arrive before the children are made.
    if (m_tree.GetSafeHwnd())
        m_tree.MoveWindow(0, 0, split, cy);
    if (m_list.GetSafeHwnd())
        m_list.MoveWindow(split + kSplitterWidth, 0, std::max(0, cx - split - kSplitterWidth), cy);
}

void CTreeListFrame::OnSize(UINT, int cx, int cy) { Place(cx, cy); }

void CTreeListFrame::OnLButtonDown(UINT, CPoint)
{
    // Clicks on the tree or the list go to those windows, so a press that arrives here is on the
    // splitter. The capture keeps the moves coming once the pointer leaves the narrow strip.
    m_dragging = true;
    SetCapture();
}

void CTreeListFrame::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    CRect client;
    GetClientRect(&client);
    // Under capture the pointer may lie outside the frame, even at negative positions, hence the
    // clamp. From the first drag on, the split is a fixed width that no longer follows the frame's
    // size.
    m_split = std::clamp(int(point.x), 0, std::max(0, client.Width() - kSplitterWidth));
    Place(client.Width(), client.Height());
}

void CTreeListFrame::OnLButtonUp(UINT, CPoint)
{
    if (m_dragging)
        ReleaseCapture();
    m_dragging = false;
}

// ---- the monitor ----

BEGIN_MESSAGE_MAP(CPerformanceDialog, CZQ_DebugDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_PERFTIMER_CREATED, OnTimerCreated)
    ON_BN_CLICKED(IDC_PERF_RESET, OnReset)
    ON_BN_CLICKED(IDC_PERF_DISABLE, OnDisable)
    ON_BN_CLICKED(IDC_PERF_SET_PERIOD, OnSetPeriod)
    ON_BN_CLICKED(IDC_PERF_ALL, OnAll)
    ON_BN_CLICKED(IDC_PERF_DYNAMIC_ADD, OnDynamicAdd)
    ON_BN_CLICKED(IDC_PERF_VE_OPTIONS, OnVideoEngineOptions)
END_MESSAGE_MAP()

CPerformanceDialog::CPerformanceDialog(CWnd* parent)
    : CZQ_DebugDialog(IDD_PERFORMANCE_MONITOR, parent, DEBUGDLG_KEEP_PLACEMENT, "CPerformanceDialog.ini")
{
    char text[32] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText("Video Settings", "Performance Update Period", "500", text, int(sizeof text));
    // Without ini access the text stays empty and the member's default holds. Text that isn't a
    // number gives 0, which StartUpdates raises to 1.
    if (*text)
        m_updatePeriod = std::atoi(text);
}

CPerformanceDialog::~CPerformanceDialog()
{
    // The pointer is cleared only if it is this object, so deleting another instance leaves the
    // open monitor registered.
    if (g_monitor == this)
        g_monitor = nullptr;
}

BOOL CPerformanceDialog::OnInitDialog()
{
    CZQ_DebugDialog::OnInitDialog();
    // The period must have a start before the first FillList, which divides by the time elapsed
    // since.
    NewPeriod();
    CRect client;
    GetClientRect(&client);
    // The height is provisional; LayoutControls sets the final one below. The frame must exist
    // before the columns and the tree are filled.
    m_frame.CreateFrame(this, CRect(0, 0, client.Width(), std::max(0, int(client.Height()) - 150)), 0);
    CListCtrl& list = m_frame.GetList();
    static const struct {
        const char* name;
        int width;
    } columns[] = {{"name", 130},    {"graphic", 20},      {"avg (ms)", 60}, {"max (ms)", 60},
                   {"min (ms)", 60}, {"current (ms)", 60}, {"total%", 60}};
    for (int c = 0; c < int(std::size(columns)); ++c)
        list.InsertColumn(c, columns[c].name, LVCFMT_LEFT, columns[c].width);
    BuildTree();

    // The first root timer stands for all of them here. Without any timer the monitor opens as
    // disabled, with no updates running.
    CPerfTimer* first = GetPerformanceTimerRoots().empty() ? nullptr : *GetPerformanceTimerRoots().front()->slot;
    const bool running = first && first->IsEnabled();
    // The box is checked while the timers are off, and its caption names what the next click does.
    CheckDlgButton(IDC_PERF_DISABLE, running ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemText(IDC_PERF_DISABLE, running ? "Disable" : "Enable");
    if (running)
        StartUpdates();
    const int mode = GetPerformanceTimerDisplayMode();
    CheckRadioButton(IDC_PERF_ALL, IDC_PERF_DYNAMIC,
                     mode == PERFTIMERS_ALL       ? IDC_PERF_ALL
                     : mode == PERFTIMERS_DYNAMIC ? IDC_PERF_DYNAMIC
                                                  : IDC_PERF_DYNAMIC_ADD);
    // This button only displays the mode; it is greyed and has no handler in the message map.
    if (CWnd* dynamic = GetDlgItem(IDC_PERF_DYNAMIC))
        dynamic->EnableWindow(FALSE);
    SetDlgItemText(IDC_PERF_PERIOD, std::to_string(m_updatePeriod).c_str());
    LayoutControls(client.Width(), client.Height());

    // From here on PostCreatedTimerToMonitor reaches this window; earlier timers came in through
    // BuildTree.
    g_monitor = this;
    FillList();
    return TRUE;
}

// Sets the moment from which the total% column measures.
void CPerformanceDialog::NewPeriod() { m_periodStart = timeGetTime(); }

void CPerformanceDialog::StartUpdates()
{
    KillTimer(kPerformanceUpdateTimer);
    // A period of 0 or less, as the ini text may give, becomes 1 ms.
    SetTimer(kPerformanceUpdateTimer, UINT(std::max(1, m_updatePeriod)), nullptr);
}

// Adds the node and, by recursion, its whole subtree. The item data holds the node's address, by
// which FindItem and FillList get back to it, and the depth is stored in the node for the indent
// of the list.
void CPerformanceDialog::InsertNode(PerformanceTimerNode* node, HTREEITEM parent, int depth)
{
    CTreeCtrl& tree = m_frame.GetTree();
    HTREEITEM item = tree.InsertItem(*node->slot ? (*node->slot)->GetName() : "", parent);
    tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(node));
    node->depth = depth;
    for (auto& child : node->children)
        InsertNode(child.get(), item, depth + 1);
    // Expanding comes after the children, because an item without any has nothing to expand.
    tree.Expand(item, TVE_EXPAND);
}

void CPerformanceDialog::BuildTree()
{
    m_frame.GetTree().DeleteAllItems();
    for (auto& node : GetPerformanceTimerRoots())
        InsertNode(node.get(), TVI_ROOT, 0);
}

// Searches depth first through the item, its later siblings and all their children. It only
// compares addresses and never reads from the node; a null start ends the recursion.
HTREEITEM CPerformanceDialog::FindItem(HTREEITEM from, const PerformanceTimerNode* node)
{
    CTreeCtrl& tree = m_frame.GetTree();
    for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemData(item) == reinterpret_cast<DWORD_PTR>(node))
            return item;
        if (HTREEITEM found = FindItem(tree.GetChildItem(item), node))
            return found;
    }
    return nullptr;
}

void CPerformanceDialog::FillList()
{
    CTreeCtrl& tree = m_frame.GetTree();
    CListCtrl& list = m_frame.GetList();
    list.DeleteAllItems();
    // The parentheses depend on both conditions: the frame cache is in use and playback is
    // running.
    const bool cachePainting = GetPictureServices().FrameCacheInUse() && IsPlaying(nullptr, 0);
    // Both values are unsigned 32-bit milliseconds, so the difference stays right even when the
    // clock wraps between them.
    const double period = double(timeGetTime() - m_periodStart);
    int row = 0;
    // Collapsed branches are passed over, which keeps the rows in step with the items the tree
    // shows. The row counter advances in the loop header, so the continue below still moves to the
    // next row.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item), ++row) {
        // An item may outlive its node when the timers were freed behind the monitor's back.
        auto* node = reinterpret_cast<PerformanceTimerNode*>(tree.GetItemData(item));
        if (!IsPerformanceTimerNode(node))
            node = nullptr;
        CPerfTimer* timer = node ? *node->slot : nullptr;
        const std::string indent(size_t(std::max(0, node ? node->depth : 0)) * 2, ' ');
        list.InsertItem(row, (indent + (timer ? timer->GetName() : "")).c_str());
        // The empty row stays in place, so the rows below still match their tree items.
        if (!timer)
            continue;
        const int tableRow = RowOfTimer(timer);
        const bool parentheses = cachePainting && IsPaintedThroughCache(tableRow);
        // These timers show dashes for the four time columns, but their share is still worked out
        // below.
        if (HasNoFigures(tableRow)) {
            for (int c = 2; c <= 5; ++c)
                list.SetItemText(row, c, "-");
        } else {
            list.SetItemText(row, 2, Figure(timer->GetAverage(), parentheses).c_str());
            list.SetItemText(row, 3, Figure(timer->GetMaximum(), parentheses).c_str());
            list.SetItemText(row, 4, Figure(timer->GetMinimum(), parentheses).c_str());
            // A negative last value is shown as 0.0.
            list.SetItemText(row, 5, Figure(std::max(0.0, timer->GetLast()), parentheses).c_str());
        }
        // A total of 50 ms in a period of 2000 ms gives 2.5 percent. The test of the period avoids
        // a division by zero right after it has started.
        const double share = timer->GetTotal() > 0 && period > 0 ? 100.0 * timer->GetTotal() / period : 0.0;
        list.SetItemText(row, 6, Figure(share, false).c_str());
    }
}

LRESULT CPerformanceDialog::OnTimerCreated(WPARAM, LPARAM lParam)
{
    auto* node = reinterpret_cast<PerformanceTimerNode*>(lParam);
    CTreeCtrl& tree = m_frame.GetTree();
    // The node may have been freed since the message was posted, or be in the tree already because
    // BuildTree ran in between. Validity is tested first, before anything reads from the node.
    if (!IsPerformanceTimerNode(node) || FindItem(tree.GetRootItem(), node))
        return 0;
    HTREEITEM parent = TVI_ROOT;
    int depth = 0;
    if (node->parent) {
        parent = FindItem(tree.GetRootItem(), node->parent);
        // A node whose parent isn't in the tree is left out; InsertNode adds it along with the
        // parent if that comes later.
        if (!parent)
            return 0;
        depth = node->parent->depth + 1;
    }
    // This has to be asked before the insertion, after which the parent has a child in any case. A
    // parent that had none was never expanded, so its first child is brought into view to open it.
    const bool firstChild = parent != TVI_ROOT && !tree.ItemHasChildren(parent);
    InsertNode(node, parent, depth);
    HTREEITEM item = FindItem(tree.GetRootItem(), node);
    if (firstChild)
        tree.EnsureVisible(item);
    // Follows the first child at each level, which opens the new branch down to its end.
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetChildItem(child))
        tree.EnsureVisible(child);
    FillList();
    return 0;
}

void CPerformanceDialog::OnTimer(UINT_PTR id)
{
    if (id == kPerformanceUpdateTimer)
        FillList();
}

void CPerformanceDialog::OnReset()
{
    // Totals and period start over together; old time against new totals would make the shares too
    // small.
    ResetAllPerformanceTimers();
    NewPeriod();
    FillList();
}

void CPerformanceDialog::OnDisable()
{
    // The button's state at this point is the wanted one: checked means off. While the timers are
    // off the update timer is stopped too, so the list keeps its last figures.
    const bool disable = IsDlgButtonChecked(IDC_PERF_DISABLE) == BST_CHECKED;
    EnableAllPerformanceTimers(!disable);
    SetDlgItemText(IDC_PERF_DISABLE, disable ? "Enable" : "Disable");
    if (disable) {
        KillTimer(kPerformanceUpdateTimer);
    } else {
        StartUpdates();
        // The time spent disabled doesn't count towards the shares.
        NewPeriod();
    }
}

void CPerformanceDialog::OnSetPeriod()
{
    CString text;
    GetDlgItemText(IDC_PERF_PERIOD, text);
    char* end = nullptr;
    const long period = std::strtol(text.GetString(), &end, 10);
    // Text without a leading number, values below 1 and values above 1000000 ms put the old period
    // back into the field. Text after the number is ignored, so "250ms" sets 250. A number too
    // large for a long becomes the largest long, which the upper limit rejects.
    if (end == text.GetString() || period < 1 || period > kLongestPeriod) {
        SetDlgItemText(IDC_PERF_PERIOD, std::to_string(m_updatePeriod).c_str());
        return;
    }
    m_updatePeriod = int(period);
    StartUpdates();
}

void CPerformanceDialog::OnAll()
{
    // The tree isn't rebuilt here; timers announced to the monitor enter it one by one through
    // OnTimerCreated.
    RegisterAllPerformanceTimers();
    NewPeriod();
}

void CPerformanceDialog::OnDynamicAdd()
{
    // The tree is emptied before the timers are freed, because its items hold the addresses of
    // their nodes. The new tree is then built from the roots that remain.
    m_frame.GetTree().DeleteAllItems();
    FreeDynamicPerformanceTimers();
    BuildTree();
    NewPeriod();
    FillList();
}

void CPerformanceDialog::OnVideoEngineOptions()
{
    // One options window at a time: the pointer blocks a second one until ForgetOptionsDialog
    // clears it.
    if (m_options)
        return;
    auto* options = new CVideoEngineOptionsDialog(this);
    if (!options->CreateModeless(this)) {
        delete options;
        return;
    }
    m_options = options;
    options->ShowWindow(SW_SHOW);
}

BOOL CPerformanceDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Space goes to the main frame's active view and is consumed even without one, so it never
        // presses the focused button or reaches the period field.
        if (msg->wParam == VK_SPACE) {
            if (CView* view = MainFrameActiveView())
                view->PostMessage(msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
        CWnd* edit = GetDlgItem(IDC_PERF_PERIOD);
        const bool inEdit = edit && msg->hwnd == edit->GetSafeHwnd();
        // F4, Escape and keys typed in the period field stay with the dialog; other keys are
        // posted to the parent window. Returning TRUE also keeps the key from being translated
        // into a character.
        if (msg->wParam != VK_F4 && msg->wParam != VK_ESCAPE && !inEdit) {
            if (CWnd* parent = GetParent())
                parent->PostMessage(msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
    }
    return CZQ_DebugDialog::PreTranslateMessage(msg);
}

// Works upwards from the bottom edge and chains each control to the rectangle of the one placed
// before, so the order of the calls matters. In a client area 300 high the frame gets 190 and the
// lowest row ends at 285.
void CPerformanceDialog::LayoutControls(int cx, int cy)
{
    // Size messages during creation come before the frame exists, when there is nothing to lay
    // out.
    if (!m_frame.GetSafeHwnd())
        return;
    m_frame.MoveWindow(0, 0, cx, std::max(0, cy - 110));
    const int bottom = cy - 15;
    const CRect reset = PlaceControl(this, IDC_PERF_RESET, INT32_MIN, cx - 15, bottom);
    PlaceControl(this, IDC_PERF_DISABLE, INT32_MIN, reset.left - 10, bottom);
    const CRect options = PlaceControl(this, IDC_PERF_VE_OPTIONS, 15, 0, bottom);
    const CRect button = PlaceControl(this, IDC_PERF_SET_PERIOD, 15, 0, options.top - 15);
    const CRect edit = PlaceControl(this, IDC_PERF_PERIOD, button.right, 0, options.top - 15);
    PlaceControl(this, IDC_PERF_MS, edit.right, 0, options.top - 22);
    const CRect dynamic = PlaceControl(this, IDC_PERF_DYNAMIC, INT32_MIN, cx - 25, options.top - 20);
    const CRect dynamicAdd = PlaceControl(this, IDC_PERF_DYNAMIC_ADD, INT32_MIN, dynamic.left - 10, options.top - 20);
    const CRect all = PlaceControl(this, IDC_PERF_ALL, INT32_MIN, dynamicAdd.left - 10, options.top - 20);
    // The group box is fitted around the three mode buttons, so it needs the position of the
    // leftmost one and comes last.
    if (CWnd* group = GetDlgItem(IDC_PERF_DISPLAY))
        group->MoveWindow(all.left - 10, all.top - 20, cx - 15 - (all.left - 10), all.Height() + 30, FALSE);
    // The controls were moved without repainting, so the whole window is redrawn once here.
    Invalidate();
}

void CPerformanceDialog::OnSize(UINT type, int cx, int cy)
{
    CZQ_DebugDialog::OnSize(type, cx, cy);
    LayoutControls(cx, cy);
}

void CPerformanceDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CZQ_DebugDialog::OnGetMinMaxInfo(info);
    // The larger limit wins, so a bigger minimum set by the base class is kept.
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kMinimumTrackWidth);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, kMinimumTrackHeight);
}

void CPerformanceDialog::OnDestroy()
{
    KillTimer(kPerformanceUpdateTimer);
    // The options window was created with this dialog as its parent, so it is closed while the
    // dialog still exists.
    if (m_options && m_options->GetSafeHwnd())
        m_options->DestroyWindow();
    // Saved on destruction rather than on a button, so the period is kept however the window goes.
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText("Video Settings", "Performance Update Period", std::to_string(m_updatePeriod).c_str());
    if (g_monitor == this)
        g_monitor = nullptr;
    CZQ_DebugDialog::OnDestroy();
}

// The object belongs to its window: it must be created with new, and pointers to it are invalid
// after this.
void CPerformanceDialog::PostNcDestroy() { delete this; }

void TogglePerformanceDialog(CWnd* parent)
{
    if (g_monitor) {
        // Sent rather than posted, so the close is handled before the call returns.
        g_monitor->SendMessage(WM_CLOSE);
        return;
    }
    auto* monitor = new CPerformanceDialog(parent ? parent : AfxGetMainWnd());
    if (!monitor->CreateModeless(parent ? parent : AfxGetMainWnd())) {
        delete monitor;
        return;
    }
    monitor->ShowWindow(SW_SHOW);
}

bool IsPerformanceDialogOpen() { return g_monitor != nullptr; }

CPerformanceDialog* GetPerformanceDialog() { return g_monitor; }
