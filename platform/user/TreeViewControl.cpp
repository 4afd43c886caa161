// The tree view's window object: the item hierarchy, the rows of the
// expanded part of it, one selected item, and a vertical scroll offset.
#include "platform/user/ControlSupport.h"
#include "platform/user/TreeView.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_set>
#include <vector>

struct TreeItemNode {
    std::string text;
    LPARAM data = 0;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    TreeItemNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeItemNode>> children;
};

namespace tev::user {

namespace {

constexpr int kButtonSize = 9;

bool IsSpecial(HTREEITEM item) { return reinterpret_cast<intptr_t>(item) < 0; }

class TreeViewControl : public ControlBase {
public:
    explicit TreeViewControl(HWND hwnd) : ControlBase(hwnd) { m_root.state = TVIS_EXPANDED; }
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    using Children = std::vector<std::unique_ptr<TreeItemNode>>;

    bool Valid(HTREEITEM item) const { return item && !IsSpecial(item) && m_items.count(item); }
    HTREEITEM Resolve(HTREEITEM item) { return item == TVI_ROOT || !item ? &m_root : item; }
    int Depth(HTREEITEM item) const;
    bool Expanded(HTREEITEM item) const { return (item->state & TVIS_EXPANDED) != 0; }
    // The rows: every item whose ancestors are all expanded, in order.
    std::vector<HTREEITEM> Rows() const;
    void CollectRows(const TreeItemNode& node, std::vector<HTREEITEM>& rows) const;
    int RowOf(HTREEITEM item) const;
    int RowHeight() const;
    int PerPage() const { return std::max(1, int(Client().bottom) / RowHeight()); }
    int Indent(HTREEITEM item) const;
    RECT TextRect(HTREEITEM item, int row) const;
    HTREEITEM Insert(const TVINSERTSTRUCT& insert);
    void Delete(HTREEITEM item);
    void Forget(TreeItemNode& node);
    bool Expand(HTREEITEM item, UINT action);
    bool Select(HTREEITEM item, UINT cause);
    void EnsureVisible(HTREEITEM item);
    void SetTop(int top);
    void Changed();
    HTREEITEM Next(HTREEITEM item, UINT code);
    bool GetItem(TVITEM* item) const;
    bool SetItem(const TVITEM& item);
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    void Click(UINT msg, POINT p);
    void Key(UINT vk);
    LRESULT NotifyTree(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem);
    void Paint(HDC dc) override;

    TreeItemNode m_root;
    std::unordered_set<HTREEITEM> m_items;
    HTREEITEM m_selected = nullptr;
    int m_top = 0;
    int m_indent = 19;
    bool m_focus = false;
};

int TreeViewControl::Depth(HTREEITEM item) const
{
    int depth = 0;
    for (HTREEITEM p = item->parent; p && p != &m_root; p = p->parent)
        ++depth;
    return depth;
}

void TreeViewControl::CollectRows(const TreeItemNode& node, std::vector<HTREEITEM>& rows) const
{
    for (const auto& child : node.children) {
        rows.push_back(child.get());
        if (Expanded(child.get()))
            CollectRows(*child, rows);
    }
}

std::vector<HTREEITEM> TreeViewControl::Rows() const
{
    std::vector<HTREEITEM> rows;
    CollectRows(m_root, rows);
    return rows;
}

int TreeViewControl::RowOf(HTREEITEM item) const
{
    const std::vector<HTREEITEM> rows = Rows();
    auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

int TreeViewControl::RowHeight() const
{
    TextMeasure measure(Font());
    return std::max(measure.LineHeight() + 2, kButtonSize + 6);
}

// Where an item's button column starts: one indent per level, one more
// when the top level has lines or buttons of its own.
int TreeViewControl::Indent(HTREEITEM item) const
{
    const bool rootColumn = (Style() & TVS_LINESATROOT) != 0;
    return (Depth(item) + (rootColumn ? 1 : 0)) * m_indent;
}

RECT TreeViewControl::TextRect(HTREEITEM item, int row) const
{
    TextMeasure measure(Font());
    const int left = Indent(item) + 3;
    const int top = (row - m_top) * RowHeight();
    return RECT{left, top, left + measure.Width(item->text) + 4, top + RowHeight()};
}

HTREEITEM TreeViewControl::Insert(const TVINSERTSTRUCT& insert)
{
    HTREEITEM parent = Resolve(insert.hParent);
    if (parent != &m_root && !Valid(parent))
        return nullptr;
    auto node = std::make_unique<TreeItemNode>();
    node->parent = parent;
    const TVITEM& item = insert.item;
    if ((item.mask & TVIF_TEXT) && item.pszText)
        node->text = item.pszText;
    if (item.mask & TVIF_PARAM)
        node->data = item.lParam;
    if (item.mask & TVIF_IMAGE)
        node->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_STATE)
        node->state = item.state & item.stateMask & TVIS_EXPANDED;
    Children& list = parent->children;
    auto at = list.end();
    if (insert.hInsertAfter == TVI_FIRST) {
        at = list.begin();
    } else if (insert.hInsertAfter == TVI_SORT) {
        at = std::find_if(list.begin(), list.end(),
                          [&](const auto& c) { return strcasecmp(c->text.c_str(), node->text.c_str()) > 0; });
    } else if (Valid(insert.hInsertAfter) && insert.hInsertAfter->parent == parent) {
        at = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == insert.hInsertAfter; }) + 1;
    }
    HTREEITEM made = list.insert(at, std::move(node))->get();
    m_items.insert(made);
    Changed();
    return made;
}

void TreeViewControl::Forget(TreeItemNode& node)
{
    for (auto& child : node.children)
        Forget(*child);
    NotifyTree(TVN_DELETEITEM, 0, &node, nullptr);
    m_items.erase(&node);
    if (m_selected == &node)
        m_selected = nullptr;
}

void TreeViewControl::Delete(HTREEITEM item)
{
    if (item == TVI_ROOT || !item) {
        for (auto& child : m_root.children)
            Forget(*child);
        m_root.children.clear();
        m_top = 0;
    } else {
        HTREEITEM parent = item->parent;
        const bool hadSelection = m_selected != nullptr;
        Forget(*item);
        Children& list = parent->children;
        list.erase(std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == item; }));
        if (hadSelection && !m_selected && parent != &m_root)
            Select(parent, TVC_UNKNOWN);
    }
    SetTop(m_top);
    Changed();
}

LRESULT TreeViewControl::NotifyTree(UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem)
{
    NMTREEVIEW nm{};
    nm.action = action;
    const auto fill = [](TVITEM& out, HTREEITEM item) {
        out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        out.hItem = item;
        out.lParam = item ? item->data : 0;
        out.state = item ? item->state : 0;
    };
    fill(nm.itemOld, oldItem);
    fill(nm.itemNew, newItem);
    return NotifyParent(hwnd(), &nm.hdr, code);
}

bool TreeViewControl::Expand(HTREEITEM item, UINT action)
{
    if (!Valid(item))
        return false;
    const bool open = action == TVE_TOGGLE ? !Expanded(item) : action == TVE_EXPAND;
    if (open == Expanded(item))
        return true;
    if (NotifyTree(TVN_ITEMEXPANDING, open ? TVE_EXPAND : TVE_COLLAPSE, nullptr, item))
        return false;
    item->state = open ? item->state | TVIS_EXPANDED : item->state & ~TVIS_EXPANDED;
    // A collapsed branch does not keep the selection out of sight.
    if (!open && m_selected)
        for (HTREEITEM p = m_selected->parent; p; p = p->parent)
            if (p == item) {
                Select(item, TVC_UNKNOWN);
                break;
            }
    SetTop(m_top);
    Changed();
    NotifyTree(TVN_ITEMEXPANDED, open ? TVE_EXPAND : TVE_COLLAPSE, nullptr, item);
    return true;
}

bool TreeViewControl::Select(HTREEITEM item, UINT cause)
{
    if (item && !Valid(item))
        return false;
    if (item == m_selected)
        return true;
    if (NotifyTree(TVN_SELCHANGING, cause, m_selected, item))
        return false;
    HTREEITEM old = m_selected;
    if (old)
        old->state &= ~TVIS_SELECTED;
    m_selected = item;
    if (item) {
        item->state |= TVIS_SELECTED;
        EnsureVisible(item);
    }
    Invalidate();
    NotifyTree(TVN_SELCHANGED, cause, old, item);
    return true;
}

void TreeViewControl::EnsureVisible(HTREEITEM item)
{
    for (HTREEITEM p = item->parent; p && p != &m_root; p = p->parent)
        if (!Expanded(p))
            Expand(p, TVE_EXPAND);
    const int row = RowOf(item);
    if (row < m_top)
        SetTop(row);
    else if (row >= m_top + PerPage())
        SetTop(row - PerPage() + 1);
}

void TreeViewControl::SetTop(int top)
{
    const int count = int(Rows().size());
    top = std::clamp(top, 0, std::max(0, count - PerPage()));
    if (top == m_top)
        return;
    m_top = top;
    Changed();
}

void TreeViewControl::Changed()
{
    if (Style() & WS_VSCROLL) {
        const int count = int(Rows().size());
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), UINT(PerPage()), m_top, 0};
        SetScrollInfo(hwnd(), SB_VERT, &si, TRUE);
    }
    Invalidate();
}

HTREEITEM TreeViewControl::Next(HTREEITEM item, UINT code)
{
    const auto sibling = [](HTREEITEM of, int step) -> HTREEITEM {
        Children& list = of->parent->children;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == of; });
        const long at = long(it - list.begin()) + step;
        return at >= 0 && at < long(list.size()) ? list[size_t(at)].get() : nullptr;
    };
    const auto row = [this](HTREEITEM of, int step) -> HTREEITEM {
        const std::vector<HTREEITEM> rows = Rows();
        const int at = RowOf(of);
        return at < 0 || at + step < 0 || at + step >= int(rows.size()) ? nullptr : rows[size_t(at + step)];
    };
    switch (code) {
    case TVGN_ROOT: return m_root.children.empty() ? nullptr : m_root.children.front().get();
    case TVGN_CARET: return m_selected;
    case TVGN_FIRSTVISIBLE: {
        const std::vector<HTREEITEM> rows = Rows();
        return m_top < int(rows.size()) ? rows[size_t(m_top)] : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        const std::vector<HTREEITEM> rows = Rows();
        return rows.empty() ? nullptr : rows.back();
    }
    case TVGN_CHILD: {
        HTREEITEM parent = Resolve(item);
        if (parent != &m_root && !Valid(parent))
            return nullptr;
        return parent->children.empty() ? nullptr : parent->children.front().get();
    }
    default: break;
    }
    if (!Valid(item))
        return nullptr;
    switch (code) {
    case TVGN_NEXT: return sibling(item, 1);
    case TVGN_PREVIOUS: return sibling(item, -1);
    case TVGN_PARENT: return item->parent == &m_root ? nullptr : item->parent;
    case TVGN_NEXTVISIBLE: return row(item, 1);
    case TVGN_PREVIOUSVISIBLE: return row(item, -1);
    default: return nullptr;
    }
}

bool TreeViewControl::GetItem(TVITEM* item) const
{
    if (!item || !Valid(item->hItem))
        return false;
    HTREEITEM node = item->hItem;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const size_t n = std::min(node->text.size(), size_t(item->cchTextMax - 1));
        std::memcpy(item->pszText, node->text.data(), n);
        item->pszText[n] = 0;
    }
    if (item->mask & TVIF_PARAM)
        item->lParam = node->data;
    if (item->mask & TVIF_STATE)
        item->state = node->state & item->stateMask;
    if (item->mask & TVIF_IMAGE)
        item->iImage = node->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = node->selectedImage;
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = node->children.empty() ? 0 : 1;
    return true;
}

bool TreeViewControl::SetItem(const TVITEM& item)
{
    if (!Valid(item.hItem))
        return false;
    HTREEITEM node = item.hItem;
    if ((item.mask & TVIF_TEXT) && item.pszText)
        node->text = item.pszText;
    if (item.mask & TVIF_PARAM)
        node->data = item.lParam;
    if (item.mask & TVIF_IMAGE)
        node->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        node->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_STATE) {
        if (item.stateMask & TVIS_EXPANDED)
            Expand(node, (item.state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
        if (item.stateMask & TVIS_SELECTED)
            Select((item.state & TVIS_SELECTED) ? node : nullptr, TVC_UNKNOWN);
    }
    Invalidate();
    return true;
}

HTREEITEM TreeViewControl::HitTest(TVHITTESTINFO* info) const
{
    info->hItem = nullptr;
    info->flags = TVHT_NOWHERE;
    const std::vector<HTREEITEM> rows = Rows();
    const int row = info->pt.y < 0 ? -1 : m_top + info->pt.y / RowHeight();
    if (row < 0 || row >= int(rows.size()))
        return nullptr;
    HTREEITEM item = rows[size_t(row)];
    const RECT text = TextRect(item, row);
    const int buttonLeft = Indent(item) - m_indent;
    info->hItem = item;
    if (info->pt.x >= text.left && info->pt.x < text.right)
        info->flags = TVHT_ONITEMLABEL;
    else if (info->pt.x >= text.right)
        info->flags = TVHT_ONITEMRIGHT;
    else if (info->pt.x >= buttonLeft && !item->children.empty() && (Style() & TVS_HASBUTTONS))
        info->flags = TVHT_ONITEMBUTTON;
    else
        info->flags = TVHT_ONITEMINDENT;
    return item;
}

void TreeViewControl::Click(UINT msg, POINT p)
{
    if (GetFocus() != hwnd())
        SetFocus(hwnd());
    TVHITTESTINFO info{p, 0, nullptr};
    HTREEITEM item = HitTest(&info);
    if (msg == WM_LBUTTONDOWN && item) {
        if (info.flags == TVHT_ONITEMBUTTON)
            Expand(item, TVE_TOGGLE);
        else if (info.flags == TVHT_ONITEMLABEL)
            Select(item, TVC_BYMOUSE);
    }
    if (msg == WM_LBUTTONDBLCLK && item && info.flags == TVHT_ONITEMLABEL)
        Expand(item, TVE_TOGGLE);
    NMHDR hdr{};
    NotifyParent(hwnd(), &hdr, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : msg == WM_RBUTTONDOWN ? NM_RCLICK : NM_CLICK);
}

void TreeViewControl::Key(UINT vk)
{
    NMTVKEYDOWN nm{{}, WORD(vk), 0};
    NotifyParent(hwnd(), &nm.hdr, TVN_KEYDOWN);
    const std::vector<HTREEITEM> rows = Rows();
    if (rows.empty())
        return;
    const int at = m_selected ? RowOf(m_selected) : -1;
    const auto go = [&](int row) { Select(rows[size_t(std::clamp(row, 0, int(rows.size()) - 1))], TVC_BYKEYBOARD); };
    switch (vk) {
    case VK_UP: go(at - 1); break;
    case VK_DOWN: go(at + 1); break;
    case VK_PRIOR: go(at - PerPage() + 1); break;
    case VK_NEXT: go(at + PerPage() - 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(int(rows.size()) - 1); break;
    case VK_RIGHT:
        if (m_selected && !m_selected->children.empty()) {
            if (!Expanded(m_selected))
                Expand(m_selected, TVE_EXPAND);
            else
                Select(m_selected->children.front().get(), TVC_BYKEYBOARD);
        }
        break;
    case VK_LEFT:
        if (m_selected && Expanded(m_selected) && !m_selected->children.empty())
            Expand(m_selected, TVE_COLLAPSE);
        else if (m_selected && m_selected->parent != &m_root)
            Select(m_selected->parent, TVC_BYKEYBOARD);
        break;
    default: break;
    }
}

void TreeViewControl::Paint(HDC dc)
{
    RECT rc = Client();
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    HPEN linePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(dc, linePen);
    const std::vector<HTREEITEM> rows = Rows();
    const int height = RowHeight();
    const bool showSelection = m_focus || (Style() & TVS_SHOWSELALWAYS);
    for (int row = m_top; row < int(rows.size()); ++row) {
        HTREEITEM item = rows[size_t(row)];
        const int top = (row - m_top) * height;
        if (top >= rc.bottom)
            break;
        const int middle = top + height / 2;
        const int column = Indent(item) - m_indent / 2 - 1; // centre of the button column
        const bool hasColumn = item->parent != &m_root || (Style() & TVS_LINESATROOT);
        if ((Style() & TVS_HASLINES) && hasColumn) {
            MoveToEx(dc, column, middle, nullptr);
            LineTo(dc, column + m_indent / 2, middle);
            const bool last = item->parent->children.back().get() == item;
            MoveToEx(dc, column, top, nullptr);
            LineTo(dc, column, last ? middle : top + height);
            // The lines of the ancestors that have siblings further down.
            int x = column - m_indent;
            for (HTREEITEM p = item->parent; p != &m_root; p = p->parent, x -= m_indent) {
                if (p->parent->children.back().get() != p) {
                    MoveToEx(dc, x, top, nullptr);
                    LineTo(dc, x, top + height);
                }
            }
        }
        if ((Style() & TVS_HASBUTTONS) && hasColumn && !item->children.empty()) {
            RECT box{column - kButtonSize / 2, middle - kButtonSize / 2, column + kButtonSize / 2 + 1,
                     middle + kButtonSize / 2 + 1};
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
            HPEN signPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ previous = SelectObject(dc, signPen);
            MoveToEx(dc, box.left + 2, middle, nullptr);
            LineTo(dc, box.right - 2, middle);
            if (!Expanded(item)) {
                MoveToEx(dc, column, box.top + 2, nullptr);
                LineTo(dc, column, box.bottom - 2);
            }
            SelectObject(dc, previous);
            DeleteObject(signPen);
        }
        RECT text = TextRect(item, row);
        const bool lit = showSelection && item == m_selected;
        if (lit)
            FillRect(dc, &text, GetSysColorBrush(m_focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(lit && m_focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT label{text.left + 2, text.top, text.right, text.bottom};
        DrawText(dc, item->text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (lit && m_focus)
            DrawFocusRect(dc, &text);
    }
    SelectObject(dc, oldPen);
    DeleteObject(linePen);
}

LRESULT TreeViewControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE: Changed(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        m_focus = msg == WM_SETFOCUS;
        Invalidate();
        NMHDR hdr{};
        NotifyParent(hwnd(), &hdr, m_focus ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Click(msg, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_KEYDOWN: Key(UINT(wParam)); return 0;
    case WM_MOUSEWHEEL: SetTop(m_top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA); return 0;
    case WM_VSCROLL:
        switch (LOWORD(DWORD(wParam))) {
        case SB_LINEUP: SetTop(m_top - 1); break;
        case SB_LINEDOWN: SetTop(m_top + 1); break;
        case SB_PAGEUP: SetTop(m_top - PerPage()); break;
        case SB_PAGEDOWN: SetTop(m_top + PerPage()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(HIWORD(DWORD(wParam))); break;
        default: break;
        }
        return 0;
    case TVM_INSERTITEM: return lParam ? LRESULT(Insert(*reinterpret_cast<const TVINSERTSTRUCT*>(lParam))) : 0;
    case TVM_DELETEITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item != TVI_ROOT && item && !Valid(item))
            return FALSE;
        Delete(item);
        return TRUE;
    }
    case TVM_EXPAND: return Expand(reinterpret_cast<HTREEITEM>(lParam), UINT(wParam) & TVE_TOGGLE);
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        HTREEITEM item = *reinterpret_cast<HTREEITEM*>(r);
        const int row = Valid(item) ? RowOf(item) : -1;
        if (row < 0)
            return FALSE;
        *r = wParam ? TextRect(item, row)
                    : RECT{0, (row - m_top) * RowHeight(), Client().right, (row - m_top + 1) * RowHeight()};
        return TRUE;
    }
    case TVM_GETCOUNT: return LRESULT(m_items.size());
    case TVM_GETINDENT: return m_indent;
    case TVM_SETINDENT:
        m_indent = std::max(kButtonSize + 4, int(wParam));
        Invalidate();
        return 0;
    case TVM_GETNEXTITEM: return LRESULT(Next(reinterpret_cast<HTREEITEM>(lParam), UINT(wParam)));
    case TVM_SELECTITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (wParam == TVGN_FIRSTVISIBLE) {
            if (!Valid(item))
                return FALSE;
            EnsureVisible(item);
            SetTop(RowOf(item));
            return TRUE;
        }
        return wParam == TVGN_CARET && Select(item, TVC_UNKNOWN);
    }
    case TVM_GETITEM: return GetItem(reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: return lParam && SetItem(*reinterpret_cast<const TVITEM*>(lParam));
    case TVM_GETVISIBLECOUNT: return PerPage();
    case TVM_HITTEST: return lParam ? LRESULT(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam))) : 0;
    case TVM_ENSUREVISIBLE: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (!Valid(item))
            return FALSE;
        EnsureVisible(item);
        return TRUE;
    }
    case WM_DESTROY: Delete(TVI_ROOT); return 0;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterTreeViewClass(State& s)
{
    RegisterControlClass(s, WC_TREEVIEW, ControlProc<TreeViewControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

} // namespace tev::user
