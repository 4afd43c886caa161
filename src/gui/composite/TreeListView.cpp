/*
 * Wraps a tree-list control and keeps what the control is fed with: area rectangles, colours,
 * fonts, view mode and columns. An item object and its entry in the control point at each other,
 * through m_handle and the entry's data, and ItemOf leads from a handle back to the object. Create
 * must succeed before items can be added. The rectangles are in the parent window's coordinates;
 * OnSize stretches them and UpdateLayout hands them to the control. Columns live as three parallel
 * lists, read from the header before a mode change or destruction and used to rebuild it. m_focus,
 * the moving end of keyboard selection, is a bare handle that deletions must clear.
 */
#include "gui/composite/TreeListView.h"
#include "gui/core/DIB.h"

#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/ScrollBar.h"
#include "gui/core/CompositeControlTemplates.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/composite/TreeListHeader.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/profile/Profile.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The top byte of a colour serves as alpha here; this value makes it 255.
constexpr COLORREF kOpaque = 0xFF000000;
constexpr int kHeaderHeight = 18;
constexpr int kBarSize = 16;
// Characters of a column title without the terminator; SaveColumns reads into a buffer one larger.
constexpr int kMaxColumnText = 255;

// Turns a selector with a single bit into its place in m_colours: 0x8 gives 3. A combination of
// bits matches nothing and gives -1.
int Index(DWORD selector)
{
    for (int i = 0; i < kViewColourCount; ++i)
        if (selector == (DWORD{1} << i))
            return i;
    return -1;
}

// "r,g,b[,a]": the colour, alpha in the top byte (0 or missing counts as
// 255 where the caller wants alpha); false for a missing or empty key.
bool ReadIniColour(const char* file, const char* section, const char* key, COLORREF* colour, bool alpha)
{
    char text[256] = {};
    GetPrivateProfileString(section, key, "", text, sizeof(text), file);
    // The caller's colour stays untouched here, so callers put the default in place before the
    // call.
    if (!text[0])
        return false;
    int parts[4] = {};
    char* cursor = text;
    // Parts that are not given stay 0: "255,128" yields red 255, green 128 and blue 0. The loop
    // ends at the fourth part or at the end of the text.
    for (int i = 0; i < 4 && cursor && *cursor; ++i) {
        parts[i] = std::atoi(cursor);
        cursor = std::strchr(cursor, ',');
        if (cursor)
            ++cursor;
    }
    COLORREF value = RGB(parts[0], parts[1], parts[2]);
    // With alpha, "10,20,30,128" becomes 0x801E140A, as red is the lowest byte.
    if (alpha)
        value |= static_cast<COLORREF>(parts[3] == 0 ? 255 : parts[3] & 0xFF) << 24;
    *colour = value;
    return true;
}

// The comma-separated entries of a list; quoted entries lose their quotes
// (the last one runs to the character before the closing quote).
std::vector<std::string> SplitList(const char* list, bool quoted)
{
    std::vector<std::string> out;
    std::string text = list ? list : "";
    // An empty list has no entries, where the loop below would make one empty entry of it.
    if (text.empty())
        return out;
    if (!quoted) {
        size_t start = 0;
        for (;;) {
            const size_t comma = text.find(',', start);
            // Empty entries are kept, so the positions still match those of the other column
            // lists: "1,,3" gives three.
            out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return out;
    }
    size_t start = 0;
    while (start < text.size()) {
        if (text[start] == '"')
            ++start;
        // The separator is searched with its quotes, so a comma inside a title does not split it.
        const size_t end = text.find("\",\"", start);
        if (end == std::string::npos) {
            // The last entry drops the closing quote. In the text "A","B" of 7 characters it
            // starts at 5 and takes 7 - 5 - 1 = 1 character.
            out.push_back(text.substr(start, text.size() - start - 1));
            break;
        }
        out.push_back(text.substr(start, end - start));
        // Skips the closing quote and the comma and lands on the next opening quote, which the
        // loop's first test steps over.
        start = end + 2;
    }
    return out;
}

} // namespace

// The colours stand in the order of their selector bits, as Index and SetColors count them.
CZQ_ZQTLCView::CZQ_ZQTLCView()
    : m_colours{0xFFFFFF, 0x9B3700, 0x525252,  kOpaque | 0x000000, 0x000000, 0xEFEFEF, 0x787878,
                0xC8C8C8, 0x787878, kNoColour, 0xFFFFFF,           0xFFFFFF, 0,        kNoColour}
{
    m_headerLook.size = kTLCLookSize;
    ComputeIconCell();
}

CZQ_ZQTLCView::~CZQ_ZQTLCView()
{
    // Runs first because it still reads the columns from the live header. After an earlier call it
    // finds no control and just clears the frame again.
    Destroy();
    ResetCheckIcons();
    DestroyExpandIcons();
}

int CZQ_ZQTLCView::Destroy()
{
    if (m_control) {
        // The header goes down with the control, so its columns are read before that. The lists
        // survive in the view.
        SaveColumns();
        DestroyZQTreeListCtrl(m_control);
        m_control = nullptr;
        m_header = nullptr;
    }
    m_parent = nullptr;
    m_frame = RECT{};
    return 1;
}

// Returns 0 on success and 1 if no usable control could be made. The section and file name an ini
// section with colours; if either is null, the system colours are used.
int CZQ_ZQTLCView::Create(CWnd* parent, int left, int top, int right, int bottom, const char* section, const char* file)
{
    m_parent = parent;
    m_frame = RECT{left, top, right, bottom};
    m_style = kViewStyle;
    RECT inner = m_frame;
    // The layout starts 2 pixels inside the frame. A frame of 0,0,300,200 gives the header
    // 2,2,281,20, the tree 3,20,280,180, the vertical bar 282,2,298,182 and the horizontal bar
    // 2,182,282,198.
    InflateRect(&inner, -2, -2);
    m_tree = RECT{inner.left + 1, inner.top, inner.right, inner.bottom};
    m_headerArea = RECT{inner.left, inner.top, inner.right, inner.top + kHeaderHeight};
    m_style |= TLS_VSCROLL | TLS_HSCROLL | TLS_HEADER;
    m_tree.right -= 18;
    m_headerArea.right -= 17;
    m_tree.bottom -= 18;
    m_hscroll = RECT{inner.left, inner.bottom - kBarSize, inner.right - kBarSize, inner.bottom};
    m_itemHeight = 17;
    // The tree starts below the header. UpdateLayout gives this strip back to the items when the
    // control has no header.
    m_tree.top = m_headerArea.bottom;
    m_vscroll = RECT{inner.right - kBarSize, inner.top, inner.right, inner.bottom - kBarSize};
    m_picture = RECT{0, 0, 92, 92};
    ComputeIconCell();

    if (section && file) {
        ReadIniColour(file, section, "TextCol", &m_colours[0], false);
        ReadIniColour(file, section, "BkgCol", &m_colours[1], false);
        ReadIniColour(file, section, "CmtCol", &m_colours[2], false);
        // The selection fill defaults to the text colour just read, so it has to follow the
        // TextCol entry; SelBkgCol may then replace it.
        m_colours[3] = m_colours[0] | kOpaque;
        ReadIniColour(file, section, "SelBkgCol", &m_colours[3], true);
        ReadIniColour(file, section, "SelPassiveBkgCol", &m_colours[5], true);
        ReadIniColour(file, section, "LineCol", &m_colours[6], false);
        // Likewise selected text defaults to the background colour, which gives an inverted row
        // when the section names neither colour.
        m_colours[4] = m_colours[1];
        ReadIniColour(file, section, "SelTxtCol", &m_colours[4], false);
    } else {
        m_colours[0] = GetSysColor(COLOR_WINDOWTEXT);
        m_colours[1] = GetSysColor(COLOR_WINDOW);
        m_colours[2] = GetSysColor(COLOR_GRAYTEXT);
        // System colours carry no alpha, so the two selection fills get it added.
        m_colours[3] = GetSysColor(COLOR_HIGHLIGHT) | kOpaque;
        m_colours[4] = GetSysColor(COLOR_HIGHLIGHTTEXT);
        m_colours[5] = GetSysColor(COLOR_GRAYTEXT) | kOpaque;
    }
    m_headerLook.size = kTLCLookSize;
    m_headerLook.mask = TLLK_HEADER_LINE | TLLK_HEADER_TEXT;
    m_headerLook.headerLine = m_colours[0];
    m_headerLook.headerText = m_colours[0];

    CZQTreeListBase* made = CreateZQTreeListCtrl(parent, m_frame, nullptr, nullptr, 0xFFFFFFFF, 0, 0, 0);
    // The cast checks that the control offers the interface this view is written for. If it does
    // not, the control is destroyed again and m_control stays null, which makes the view's item
    // calls return without effect.
    m_control = dynamic_cast<CZQTreeListBaseV1_16*>(made);
    if (!m_control) {
        if (made)
            DestroyZQTreeListCtrl(made);
        ::MessageBox(parent ? parent->GetSafeHwnd() : nullptr, "Incompatible DLL Version! ZQTLC not instantiated.", "",
                     MB_OK);
        return 1;
    }
    // Mode 3 is set before the font and the header's look, so that the header those steps work on
    // is in place.
    SetViewMode(3);
    m_control->SetIndent(m_indent);
    m_control->SetItemHeight(static_cast<short>(m_itemHeight));
    // The background is the one colour the control itself is told; the others stay in m_colours.
    SetColors(ZQTLCV_BACKGROUND, m_colours[1]);
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading. SetFont stores its
    // absolute value, 16.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
    SetFont(&lf);
    if (auto* header = dynamic_cast<CHeadCtrlEx*>(m_control->GetHeaderCtrl())) {
        header->SetSkin(nullptr, nullptr, 3, 3, 1);
        header->SetShadow(false);
        header->SetFillRest(true);
        header->SetTextFormat(DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE);
    }
    // m_viewMode is 3 by now. The second pass saves and rebuilds the columns and the layout after
    // font and header have been set.
    SetViewMode(m_viewMode);
    return 0;
}

DWORD CZQ_ZQTLCView::GetStyle() { return m_control ? m_control->GetStyle() : 0; }
DWORD CZQ_ZQTLCView::GetExStyle() { return m_control ? m_control->GetExStyle() : 0; }

// Works out the cell of an icon item around the origin: margin, picture, margin, and two text
// lines below. With margin 4, line height 17 and a 92 x 92 picture, the cell is 100 x 134 from
// -50,-67, the picture starts at -46,-63 and the label runs from y 31 to 65.
void CZQ_ZQTLCView::ComputeIconCell()
{
    const int m = m_cellMargin, h = m_itemHeight;
    // Only the size of m_picture is read, not its place, and the size comes out unchanged. The
    // method can therefore run again on its own result.
    const int w = (m_picture.right - m_picture.left) + 2 * m;
    const int ph = m_picture.bottom - m_picture.top;
    const int height = ph + 2 * (m + h);
    // The right and bottom edges are the left and top plus the full size, so an odd size loses no
    // pixel to the halving.
    m_cell = RECT{-(w / 2), -(height / 2), -(w / 2) + w, -(height / 2) + height};
    m_picture = RECT{m_cell.left + m, m_cell.top + m, m_cell.right - m, m_cell.top + m + ph};
    m_label = RECT{m_cell.left + m, m_cell.bottom - 2 * h - m + 2, m_cell.right - m, m_cell.bottom - m + 2};
}

// The size is that of the picture; margins and label lines are added to it for the cell the
// control gets.
void CZQ_ZQTLCView::SetItemExtent(int width, int height)
{
    m_picture = RECT{0, 0, width, height};
    ComputeIconCell();
    if (!m_control)
        return;
    // Taken before the sizes change, while it still names the item at the top of the old view.
    HTLITEM top = m_control->GetFirstVisibleItem();
    const SIZE cell{m_cell.right - m_cell.left, m_cell.bottom - m_cell.top};
    m_control->SetItemSizeBySize(cell);
    m_control->SetIconSize(1, cell.cx, cell.cy);
    // The order matters: each call may scroll again, so the focus item comes last and has the
    // final say. Missing items are skipped.
    for (HTLITEM h : {m_control->GetRootItem(), LastInTreeOrder(), top, m_focus})
        if (h)
            m_control->EnsureVisible(h);
}

// ---- layout ------------------------------------------------------------------------------------

void CZQ_ZQTLCView::UpdateLayout()
{
    if (!m_control || !m_control->GetSafeHwnd())
        return;
    const DWORD style = m_control->GetStyle();
    RECT window{};
    m_control->GetWindowRect(&window);
    if (CWnd* parent = m_control->GetParent())
        parent->ScreenToClient(&window);
    // The control may have been moved within its parent since the last layout. All stored
    // rectangles then follow by the same distance, the first of them m_frame, so that the next
    // call finds no difference.
    const int dx = window.left - m_frame.left, dy = window.top - m_frame.top;
    if (dx || dy)
        for (RECT* r :
             {&m_frame, &m_tree, &m_headerArea, &m_vscroll, &m_hscroll, &m_up, &m_down, &m_left, &m_right, &m_clip})
            OffsetRect(r, dx, dy);
    m_control->SetArea(TLA_FRAME, &m_frame);
    // Works on a copy, so that m_tree keeps its place below the header for the time when a header
    // is shown again.
    RECT items = m_tree;
    if (style & TLS_HEADER)
        m_control->SetArea(TLA_HEADER, &m_headerArea);
    else
        items.top -= m_headerArea.bottom - m_headerArea.top;
    if (m_control->GetExStyle() & TLXS_ROUND_CLIP)
        m_control->SetArea(TLA_CLIP, &m_clip);
    if (style & TLS_VSCROLL) {
        m_control->SetArea(TLA_VSCROLL, &m_vscroll);
        m_control->SetArea(TLA_UP_ARROW, &m_up);
        m_control->SetArea(TLA_DOWN_ARROW, &m_down);
    }
    if (style & TLS_HSCROLL) {
        m_control->SetArea(TLA_HSCROLL, &m_hscroll);
        m_control->SetArea(TLA_LEFT_ARROW, &m_left);
        m_control->SetArea(TLA_RIGHT_ARROW, &m_right);
    }
    m_items = items;
    // m_items is relative to the frame's corner. Added to a rectangle in item coordinates, it
    // gives control coordinates, as GetItemRect and EditLabel do.
    OffsetRect(&m_items, -m_frame.left, -m_frame.top);
    // The items area goes last and alone carries the apply flag, after the other areas have been
    // handed over.
    m_control->SetArea(TLA_ITEMS | TLA_APPLY, &items);
}

// Stretches the stored rectangles by the difference between the control's client size and m_frame,
// then lays the control out again.
void CZQ_ZQTLCView::OnSize()
{
    if (!m_control || !m_control->GetSafeHwnd())
        return;
    RECT client{};
    m_control->GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    // Below the minimum the old layout stays. m_frame stays too, so the next accepted size is
    // measured from the last layout that was used. A minimum of 0 sets no limit in that direction.
    if ((m_minimum.cx && w < m_minimum.cx) || (m_minimum.cy && h < m_minimum.cy))
        return;
    const int dx = w - (m_frame.right - m_frame.left), dy = h - (m_frame.bottom - m_frame.top);
    const DWORD style = m_control->GetStyle();
    auto height = [](const RECT& r) { return r.bottom - r.top; };
    auto width = [](const RECT& r) { return r.right - r.left; };
    // A size that would leave a bar, the header or the tree with 5 pixels or less is refused
    // before anything is changed, so no rectangle can turn inside out.
    if (((style & TLS_VSCROLL) && height(m_vscroll) + dy <= 5) ||
        ((style & TLS_HSCROLL) && width(m_hscroll) + dx <= 5) || width(m_headerArea) + dx <= 5 ||
        height(m_tree) + dy <= 5 || width(m_tree) + dx <= 5)
        return;
    if (!dx && !dy)
        return;
    // Growing from 300 to 340 pixels gives dx = 40: frame, tree, header and horizontal bar become
    // 40 wider, while the vertical bar and the arrows at the right edge move 40 to the right.
    // Height works the same way with dy.
    m_frame.right += dx;
    m_frame.bottom += dy;
    m_tree.right += dx;
    m_tree.bottom += dy;
    m_headerArea.right += dx;
    m_hscroll.right += dx;
    OffsetRect(&m_hscroll, 0, dy);
    m_vscroll.bottom += dy;
    OffsetRect(&m_vscroll, dx, 0);
    OffsetRect(&m_up, dx, 0);
    OffsetRect(&m_left, 0, dy);
    OffsetRect(&m_down, dx, dy);
    OffsetRect(&m_right, dx, dy);
    m_clip.right += dx;
    m_clip.bottom += dy;
    UpdateLayout();
    m_control->Invalidate(TRUE);
}

// Modes 0 and 1 are plain rows, 2 and 3 rows with columns, 4 to 6 icon layouts, 7 and 8 the mixed
// layout. Modes 1, 3 and 8 let the owner measure the items. Any other number counts as 0. Without
// a control only the number is kept.
void CZQ_ZQTLCView::SetViewMode(int mode)
{
    const int previous = m_viewMode;
    if (mode < 0 || mode > 8)
        mode = 0;
    m_viewMode = mode;
    if (!m_control)
        return;
    // Must come before m_header is cleared and the style changes, as the columns are read from the
    // header.
    SaveColumns();
    m_header = nullptr;
    const DWORD s = m_style;
    const DWORD x = m_control->GetExStyle();
    // m_style is the wish, these are the versions of it a mode can use. Smooth scrolling is taken
    // out unless extended style bit 0x200 is set; m_style itself is not changed.
    const DWORD plain = (x & 0x200) ? (s & ~TLS_HEADER) : (s & ~TLS_HEADER & ~TLS_SMOOTH_SCROLL);
    const DWORD report = (x & 0x200) ? s : (s & ~TLS_SMOOTH_SCROLL);
    if (mode != 6)
        m_control->SetExStyle(x & ~TLXS_KEEP_HSCROLLBAR);
    switch (mode) {
    case 0:
    case 1:
        m_control->SetFlow(TLFLOW_ROWS);
        m_control->SetStyle(plain | (mode == 1 ? TLS_OWNER_MEASURE : 0));
        m_control->SetViewMode(TLVM_ROWS);
        break;
    case 2:
    case 3:
        m_control->SetFlow(TLFLOW_ROWS);
        m_control->SetStyle(report | (mode == 3 ? TLS_OWNER_MEASURE : 0));
        m_control->SetViewMode(TLVM_ROWS);
        // The header is asked for after SetStyle, and only modes 2 and 3 keep a pointer to it. In
        // other modes m_header stays null, and so the column methods do nothing.
        m_header = dynamic_cast<CHeadCtrlEx*>(m_control->GetHeaderCtrl());
        RestoreColumns();
        break;
    case 4:
    case 5: {
        m_control->SetFlow(mode == 4 ? TLFLOW_ROWS : TLFLOW_COLUMNS);
        m_control->SetStyle(plain);
        m_control->SetViewModeEx(TLVM_ICONS, previous == (mode == 4 ? 5 : 4));
        const SIZE cell{m_cell.right - m_cell.left, m_cell.bottom - m_cell.top};
        // Mode 4 has one fixed cell size for all items, mode 5 fits the tiles to their items.
        if (mode == 4) {
            m_control->SetItemSizeBySize(cell);
            m_control->SetIconSize(1, cell.cx, cell.cy);
        } else {
            FitAllTiles();
        }
        break;
    }
    case 6:
        m_control->SetFlow(TLFLOW_COLUMNS);
        m_control->SetStyle((x & 0x200) ? (s & ~TLS_HEADER) : ((s & ~TLS_HEADER) | TLS_SMOOTH_SCROLL));
        m_control->SetViewModeEx(TLVM_ICONS, previous != 4 && previous != 6);
        m_control->SetExStyle(m_control->GetExStyle() | TLXS_KEEP_HSCROLLBAR);
        break;
    case 7:
    case 8:
        m_control->SetFlow(TLFLOW_ROWS);
        // The vertical bar is forced on here, even if m_style is without it.
        m_control->SetStyle(plain | TLS_VSCROLL | (mode == 8 ? TLS_OWNER_MEASURE : 0));
        m_control->SetViewModeEx(TLVM_MIXED, previous != mode);
        break;
    default: break;
    }
    // Comes after the style calls because it reads the control's styles to decide which areas to
    // pass on.
    UpdateLayout();
    m_control->Invalidate(TRUE);
}

// Applies the parts of a template that its mask names and leaves the rest. Returns 1 without a
// template or control, otherwise 0.
int CZQ_ZQTLCView::ApplyViewTemplate(const tagsZQTLCViewTemplate* t)
{
    if (!t || !m_control)
        return 1;
    const DWORD mask = t->mask;
    m_headerLook.size = kTLCLookSize;
    // The header look starts over: header colours and font that an earlier template set are no
    // longer marked, unless this one names them too.
    m_headerLook.mask = 0;
    if (mask & ZQTLC_MASK_FLAGS) {
        // A flag in both lists ends up removed, because removal comes second. The result becomes
        // m_style, from which later mode changes start.
        m_style = (m_control->GetStyle() | t->treeFlagsToAdd) & ~t->treeFlagsToRemove;
        m_control->SetStyle(m_style);
    }
    if (mask & ZQTLC_MASK_EXTENDEDFLAGS)
        m_control->SetExStyle((m_control->GetExStyle() | t->extendedFlagsToAdd) & ~t->extendedFlagsToRemove);
    if (mask & ZQTLC_MASK_FADERFLAGS) {
        // The first argument is the bar, 1 horizontal and 0 vertical; the second picks the
        // extended or the plain fader flags.
        m_control->SetScrollerOptions(1, 1, t->hFaderExFlagsToAdd, t->hFaderExFlagsToRemove);
        m_control->SetScrollerOptions(1, 0, t->hFaderFlagsToAdd, t->hFaderFlagsToRemove);
        m_control->SetScrollerOptions(0, 1, t->vFaderExFlagsToAdd, t->vFaderExFlagsToRemove);
        m_control->SetScrollerOptions(0, 0, t->vFaderFlagsToAdd, t->vFaderFlagsToRemove);
    }
    if (mask & ZQTLC_MASK_COLORS) {
        const std::pair<DWORD, COLORREF> colours[] = {
            {ZQTLCV_TEXT, t->textColor},
            {ZQTLCV_BACKGROUND, t->backgroundColor},
            {ZQTLCV_COMMENT, t->cmtColor},
            {ZQTLCV_SELECTED_BKG, t->selectedBkgColor},
            {ZQTLCV_SELECTED_TEXT, t->selectedTextColor},
            {ZQTLCV_SELECTED_PASSIVE, t->selectedPassiveColor},
            {ZQTLCV_ALTERNATIVE_TEXT, t->alternativeTextColor},
            {ZQTLCV_ALTERNATIVE_BKG, t->alternativeBkgColor},
            {ZQTLCV_LINE, t->lineColor},
            {ZQTLCV_FRAME, t->frameColor},
            {ZQTLCV_FRAME_SHADOW, t->frameShadowColor},
            {ZQTLCV_SELECTED_TEXT_BKG, t->selectedTextBkgColor},
            {ZQTLCV_DOT_FRAME, t->dotFrameColor},
            {ZQTLCV_INACTIVE_TEXT, t->inactiveTextColor},
        };
        // The fills behind chosen and alternate rows blend by their alpha: a
        // template's colour is meant to be seen, so it is made opaque.
        constexpr DWORD kFills = ZQTLCV_SELECTED_BKG | ZQTLCV_SELECTED_PASSIVE | ZQTLCV_SELECTED_TEXT_BKG |
                                 ZQTLCV_ALTERNATIVE_BKG;
        // kNoColour in the template means that the view keeps its present colour.
        for (const auto& [selector, colour] : colours)
            if (colour != kNoColour)
                SetColors(selector, (selector & kFills) ? colour | kOpaque : colour);
    }
    if (mask & ZQTLC_MASK_FONT)
        SetFont(&t->font);
    if (mask & ZQTLC_MASK_PLACEMENT) {
        const CZQ_DIB* bitmaps[] = {t->standardDib, t->pressedDib, t->hiliteDib};
        for (int i = 0; i < kBackgroundBitmapCount; ++i)
            if (bitmaps[i])
                SetBackgroundBitmaps(DWORD{1} << i, bitmaps[i], &t->placement, t->background);
    }
    if (mask & ZQTLC_MASK_MINIMUMSIZE)
        SetMinimumSize(t->minimumMainSize.cx, t->minimumMainSize.cy);
    if (mask & ZQTLC_MASK_AREAS)
        ApplyTemplateAreas(*t);
    if (mask & ZQTLC_MASK_PARENTBUTTONS)
        SetExpandIconsFromBitmap(true, t->parentButtonsDib, t->placementParentClosed, t->placementParentOpened);
    if (auto* header = dynamic_cast<CHeadCtrlEx*>(m_control->GetHeaderCtrl())) {
        if ((mask & ZQTLC_MASK_HEADER) && t->headerDib) {
            CZQ_DIB skin;
            // The skin is the part of the template's picture that headerPlacement marks; a failed
            // copy leaves the old skin, while the text format and states are still set.
            if (skin.CopyFrom(*t->headerDib, &t->headerPlacement))
                header->SetSkin(&skin.GetHeader()->bmiHeader, skin.GetBits(), t->headerBorders.left,
                                t->headerBorders.right, t->headerStates);
            header->SetTextFormat(t->headerTextFlags);
            header->SetFillRest(true);
            // A negative state number leaves the header's present setting.
            if (t->headerMouseOverState >= 0)
                header->SetHotState(t->headerMouseOverState);
            if (t->headerPressedState >= 0)
                header->SetPressedState(t->headerPressedState);
        }
        if (mask & ZQTLC_MASK_HEADERCOLORS) {
            if (t->headerTextColor != kNoColour) {
                m_headerLook.mask |= TLLK_HEADER_TEXT;
                m_headerLook.headerText = t->headerTextColor;
            }
            if (t->headerDividerColor != kNoColour) {
                m_headerLook.mask |= TLLK_HEADER_LINE;
                m_headerLook.headerLine = t->headerDividerColor;
            }
        }
        if (mask & ZQTLC_MASK_HEADERFONT)
            SetHeaderFont(&t->headerFont);
    }
    if (mask & ZQTLC_MASK_DYNAMICSCROLL) {
        const tagsZQTemplateRecord* bars[] = {t->dynamicHScroll, t->dynamicVScroll};
        for (int vertical = 0; vertical < 2; ++vertical) {
            auto* bar = dynamic_cast<CZQ_ScrollBar*>(m_control->GetScrollBar(vertical));
            // Both the bar and its description must be of the expected type; otherwise this bar is
            // passed over.
            auto* description = dynamic_cast<const tagsZQSBDescription*>(bars[vertical]);
            if (bar && description)
                bar->Setup(m_parent, bar->GetDlgCtrlID(), description);
        }
    }
    if (mask & ZQTLC_MASK_FOREGROUNDCORNERS)
        m_control->SetCornerRadius(t->foregroundCorners);
    if (mask & ZQTLC_MASK_BIGICONSIZE)
        SetItemExtent(t->bigIconSize.cx, t->bigIconSize.cy);
    if (mask & ZQTLC_MASK_ITEMHEIGHT)
        m_control->SetItemHeight(static_cast<short>(t->itemHeight));
    if (mask & ZQTLC_MASK_CHILDINDENT)
        SetIndent(t->childIndent);
    return 0;
}

// The template's areas are relative to the control window: each one it
// gives replaces the view's. Sizing the window to the new frame and back
// makes the control report a size, on which the view lays itself out
// again for the window's real size.
void CZQ_ZQTLCView::ApplyTemplateAreas(const tagsZQTLCViewTemplate& t)
{
    RECT window{};
    m_control->GetWindowRect(&window);
    if (CWnd* parent = m_control->GetParent())
        parent->ScreenToClient(&window);
    const std::pair<const RECT*, RECT*> areas[] = {
        {&t.client, &m_frame},    {&t.treeList, &m_tree},      {&t.headerArea, &m_headerArea}, {&t.vScroll, &m_vscroll},
        {&t.fadeUp, &m_up},       {&t.fadeDown, &m_down},      {&t.hScroll, &m_hscroll},       {&t.fadeLeft, &m_left},
        {&t.fadeRight, &m_right}, {&t.foregroundClip, &m_clip}};
    // Lifts each area from window to parent coordinates: 2,2,100,20 in a window at 10,30 becomes
    // 12,32,110,50. Empty areas leave the view's own in place.
    for (const auto& [from, to] : areas) {
        if (IsRectEmpty(from))
            continue;
        *to = *from;
        OffsetRect(to, window.left, window.top);
    }
    // The real size is noted before the first SetWindowPos changes it; the second call restores
    // it. The detour is made without redrawing.
    const int width = window.right - window.left, height = window.bottom - window.top;
    m_control->SetWindowPos(nullptr, 0, 0, m_frame.right - m_frame.left, m_frame.bottom - m_frame.top,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    m_control->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZQ_ZQTLCView::SetMultiSelect(bool on)
{
    if (!on)
        m_style &= ~(TLS_MULTISELECT | TLS_RUBBER_BAND);
    SetViewMode(m_viewMode);
}

// ---- columns -----------------------------------------------------------------------------------

void CZQ_ZQTLCView::SetColumns(const char* order, const char* widths, const char* texts)
{
    // The lists are stored even when there is no header yet; the next switch to a column mode
    // builds the header from them.
    m_columnOrder = order ? order : "";
    m_columnWidths = widths ? widths : "";
    m_columnTexts = texts ? texts : "";
    RestoreColumns();
}

// Reads the header into three lists that match entry by entry, for example 1,5,3 with 120,80,60
// and "Title","Artist","Time". Returns false and leaves the lists alone when there is no header
// window.
bool CZQ_ZQTLCView::SaveColumns()
{
    if (!m_header || !m_header->GetSafeHwnd())
        return false;
    const int count = m_header->GetItemCount();
    // At least one element, so that data() is usable with an empty header and a count of -1 does
    // not become a huge size.
    std::vector<int> order(static_cast<size_t>(std::max(count, 1)));
    m_header->GetOrderArray(order.data(), count);
    std::string keys, widths, texts;
    for (int i = 0; i < count; ++i) {
        char text[kMaxColumnText + 1] = {};
        HDITEM item{};
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_LPARAM;
        item.pszText = text;
        item.cchTextMax = kMaxColumnText;
        // Goes through the order array, so the lists follow the order on screen and keep columns
        // the user has dragged. lParam holds the column's key.
        m_header->GetItem(order[static_cast<size_t>(i)], &item);
        const char* comma = i ? "," : "";
        keys += comma + std::to_string(item.lParam);
        widths += comma + std::to_string(item.cxy);
        texts += std::string(comma) + "\"" + text + "\"";
    }
    m_columnOrder = keys.c_str();
    m_columnWidths = widths.c_str();
    m_columnTexts = texts.c_str();
    return true;
}

// Builds the header anew from the stored lists. Column i is inserted at place i, so positions and
// screen order agree afterwards.
bool CZQ_ZQTLCView::RestoreColumns()
{
    if (!m_control || !m_header || !m_header->GetSafeHwnd())
        return false;
    m_control->SetLook(&m_headerLook);
    while (m_header->GetItemCount() > 0)
        m_header->DeleteItem(0);
    const auto keys = SplitList(m_columnOrder, false);
    const auto widths = SplitList(m_columnWidths, false);
    const auto texts = SplitList(m_columnTexts, true);
    // The shortest list decides how many columns there are: without texts there are none.
    for (size_t i = 0; i < keys.size() && i < widths.size() && i < texts.size(); ++i) {
        HDITEM item{};
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
        item.cxy = std::atoi(widths[i].c_str());
        item.pszText = const_cast<char*>(texts[i].c_str());
        item.fmt = HDF_STRING | HDF_LEFT;
        item.lParam = std::atoi(keys[i].c_str());
        m_header->InsertItem(static_cast<int>(i), &item);
    }
    m_header->InvalidateInParent();
    // A sort mark set while there was no header is applied now that its column exists, and once
    // only: -1 marks the slot as empty.
    if (m_deferredSort[0] >= 0) {
        m_header->SetColumnState(m_deferredSort[0], static_cast<unsigned>(m_deferredSort[1]), m_deferredSort[2]);
        m_deferredSort[0] = -1;
    }
    return true;
}

int CZQ_ZQTLCView::InsertColumn(int position, HDITEM* item)
{
    if (!m_header || !item)
        return -1;
    const int index = m_header->InsertItem(position, item);
    m_control->SetIndent(m_control->GetIndent());
    m_control->Invalidate(FALSE);
    return index;
}

int CZQ_ZQTLCView::DeleteColumn(int position)
{
    if (!m_header)
        return 0;
    const int result = m_header->DeleteItem(position);
    m_control->SetIndent(m_control->GetIndent());
    m_control->Invalidate(FALSE);
    return result;
}

int CZQ_ZQTLCView::GetColumnCount() { return m_header ? m_header->GetItemCount() : 0; }

int CZQ_ZQTLCView::GetColumn(int position, HDITEM* item)
{
    return m_header && item ? m_header->GetItem(position, item) : 0;
}

int CZQ_ZQTLCView::GetColumnRect(int position, RECT* rect)
{
    return m_header && rect ? m_header->GetItemRect(position, rect) : 0;
}

void CZQ_ZQTLCView::SetSortMark(int position, int first, int second)
{
    // Without a header the mark waits for RestoreColumns. There is room for one, so a later call
    // replaces an earlier one.
    if (!m_header) {
        m_deferredSort[0] = position;
        m_deferredSort[1] = first;
        m_deferredSort[2] = second;
        return;
    }
    m_header->SetColumnState(position, static_cast<unsigned>(first), second);
}

// ---- colours and fonts -------------------------------------------------------------------------

void CZQ_ZQTLCView::SetColors(DWORD selectors, COLORREF colour)
{
    for (int i = 0; i < kViewColourCount; ++i)
        if (selectors & (DWORD{1} << i))
            m_colours[i] = colour;
    if ((selectors & ZQTLCV_BACKGROUND) && m_control)
        m_control->SetBkColor(colour);
}

COLORREF CZQ_ZQTLCView::GetColor(DWORD selectors) const
{
    // When several selectors are set, the first one in this list wins, which is not simply the
    // highest bit: 0x1000 and 0x800 come after 0x40. For 0x8 with 0x1 the answer is m_colours[3].
    static const DWORD precedence[] = {0x2000, 0x400, 0x200, 0x100, 0x80, 0x40, 0x1000,
                                       0x800,  0x20,  0x10,  0x8,   0x4,  0x2,  0x1};
    for (DWORD s : precedence)
        if (selectors & s)
            return m_colours[Index(s)];
    return 0;
}

void CZQ_ZQTLCView::SetFont(const LOGFONT* font)
{
    if (!font)
        return;
    auto made = std::make_unique<CFont>();
    // The new font is made before the old one is given up, so a bad description leaves the view
    // with its former font.
    if (!made->CreateFontIndirect(font))
        return;
    m_font = std::move(made);
    m_fontHeight = std::abs(font->lfHeight);
    if (m_control)
        m_control->SetFontIndirect(font);
}

void CZQ_ZQTLCView::SetHeaderFont(const LOGFONT* font)
{
    if (!font)
        return;
    m_headerLook.headerFont = *font;
    m_headerLook.mask |= TLLK_HEADER_FONT;
    // Without a header the font waits in m_headerLook, which RestoreColumns passes on before it
    // builds the columns.
    if (m_control && (m_control->GetStyle() & TLS_HEADER))
        m_control->SetLook(&m_headerLook);
}

// A width or height of 0 means no limit that way. Returns the former minimum, so a caller can put
// it back.
SIZE CZQ_ZQTLCView::SetMinimumSize(int width, int height)
{
    const SIZE previous = m_minimum;
    m_minimum = SIZE{width, height};
    return previous;
}

void CZQ_ZQTLCView::SetIndent(int pixels)
{
    m_indent = pixels;
    if (m_control) {
        m_control->SetIndent(pixels);
        m_control->RedrawItem(nullptr);
    }
}

void CZQ_ZQTLCView::SetItemHeight(int pixels)
{
    if (m_control)
        m_control->SetItemHeight(static_cast<short>(pixels));
}

void CZQ_ZQTLCView::SetActive(bool on)
{
    // Returning on no change spares the repaint. On a change only the selected items are redrawn.
    if (on == m_active)
        return;
    m_active = on;
    if (!m_control)
        return;
    for (HTLITEM h = m_control->GetSelectedItem(); h; h = m_control->GetNextSelectedItem(h))
        m_control->RedrawItem(h);
}

// While off, RedrawItem of this view does nothing. Switching it on repaints the whole items area,
// to catch up on the calls that were dropped.
void CZQ_ZQTLCView::SetRedraw(bool on)
{
    m_redraw = on;
    if (on && m_control && m_control->GetSafeHwnd()) {
        RECT items = m_items;
        OffsetRect(&items, 0, 0);
        m_control->InvalidateRect(&items, FALSE);
    }
}

void CZQ_ZQTLCView::SetNotifyTarget(int message, CWnd* window)
{
    if (m_control)
        m_control->SetNotifyTarget(message, window);
}

void CZQ_ZQTLCView::SetFlow(int flow)
{
    if (m_control)
        m_control->SetFlow(flow);
}

void CZQ_ZQTLCView::SetParent(CWnd* parent)
{
    if (m_control && m_control->GetSafeHwnd() && parent)
        m_control->SetParent(parent);
    // Recorded even if the window itself could not be moved, for instance before there is a
    // control.
    m_parent = parent;
}

int CZQ_ZQTLCView::GetFont(LOGFONT* out) const { return out && m_font && m_font->GetLogFont(out) ? 1 : 0; }

int CZQ_ZQTLCView::GetFontEx(TLCViewFont* out) const
{
    if (!out || !GetFont(&out->font))
        return 0;
    out->textFormat = m_defaultFormat;
    return 1;
}

// ---- items -------------------------------------------------------------------------------------

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::ItemOf(HTLITEM handle) const
{
    // Callers hand in the control's answers unchecked, null included, and rely on this test before
    // the handle is read.
    if (!m_control || !IsRealItem(handle))
        return nullptr;
    return reinterpret_cast<CZQ_ZQTLCViewItem*>(handle->data);
}

bool CZQ_ZQTLCView::AddToControl(const char* text, CZQ_ZQTLCViewItem* item, HTLITEM parent, HTLITEM after)
{
    // Ties both ends together: the entry's data points to the item and m_handle to the entry. The
    // control must exist; the callers have checked that.
    item->m_handle = m_control->InsertItem(text, reinterpret_cast<DWORD_PTR>(item), parent, after);
    if (m_viewMode == 5 && item->m_handle)
        FitTile(item);
    return item->m_handle != nullptr;
}

bool CZQ_ZQTLCView::AddItem(CZQ_ZQTLCViewItem* item)
{
    if (!m_control || !item)
        return false;
    const bool made = AddToControl(item->GetText(), item, TLI_ROOT, TLI_LAST);
    RedrawItem(nullptr);
    return made;
}

bool CZQ_ZQTLCView::InsertItem(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, CZQ_ZQTLCViewItem* before)
{
    if (!m_control || !item)
        return false;
    // No parent, or a parent that is not in the control, puts the item at the top level.
    HTLITEM parentHandle = parent && parent->m_handle ? parent->m_handle : TLI_ROOT;
    HTLITEM after = TLI_LAST;
    if (before) {
        HTLITEM previous = before->m_handle ? m_control->GetPrevSiblingItem(before->m_handle) : nullptr;
        // The control inserts after an entry, so "before X" becomes "after X's previous sibling",
        // or first if X has none.
        after = previous ? previous : TLI_FIRST;
    }
    // An item that still has a handle was taken out with RemoveItem's detach; its old entry is put
    // back instead of a new one being made.
    if (item->m_handle)
        m_control->InsertElement(item->m_handle, parentHandle, after);
    else
        AddToControl(item->GetText(), item, parentHandle, after);
    RedrawItem(nullptr);
    return item->m_handle != nullptr;
}

// The place n is counted from 0 in tree order, as in GetItemAt. In a flat list n = 2 inserts after
// the item at place 1. Zero or less means first, a number past the end means last.
bool CZQ_ZQTLCView::InsertItemAt(CZQ_ZQTLCViewItem* item, CZQ_ZQTLCViewItem* parent, int n)
{
    if (!m_control || !item)
        return false;
    HTLITEM parentHandle = parent && parent->m_handle ? parent->m_handle : TLI_ROOT;
    HTLITEM after = TLI_FIRST;
    if (n > 0) {
        CZQ_ZQTLCViewItem* nth = GetItemAt(n - 1);
        after = nth ? nth->m_handle : TLI_LAST;
    }
    const bool made = AddToControl(item->GetText(), item, parentHandle, after);
    RedrawItem(item);
    return made;
}

// Clears the view's bare handles to an entry. It has to run before the entry goes, or focus and
// drop marks would point at a deleted one.
void CZQ_ZQTLCView::ForgetItem(HTLITEM handle)
{
    if (m_focus == handle)
        m_focus = nullptr;
    if (m_dropAfter == handle)
        m_dropAfter = nullptr;
    if (m_dropBefore == handle)
        m_dropBefore = nullptr;
}

// Takes the entry out but leaves the item object to the caller. Detaching keeps m_handle, so that
// InsertItem can put the same entry back; deleting sets it to null. With quiet, the caller does
// the redrawing.
void CZQ_ZQTLCView::RemoveItem(CZQ_ZQTLCViewItem* item, bool detach, bool quiet)
{
    if (!m_control || !item || !item->m_handle)
        return;
    ForgetItem(item->m_handle);
    if (detach) {
        if (quiet) {
            m_control->DetachItemQuiet(item->m_handle);
        } else {
            m_control->DetachItem(item->m_handle);
            RedrawItem(nullptr);
        }
        return;
    }
    m_control->DeleteItem(item->m_handle);
    item->m_handle = nullptr;
    if (!quiet)
        RedrawItem(nullptr);
}

// Deletes an item object with its whole branch: children first, because they are found through
// this item's entry, then the entry, then the object, whose m_handle RemoveItem still writes to.
void CZQ_ZQTLCView::DeleteItem(CZQ_ZQTLCViewItem* item)
{
    if (!m_control || !item)
        return;
    if (HasChildren(item))
        DeleteChildren(item);
    RemoveItem(item, false, true);
    delete item;
    RedrawItem(nullptr);
}

void CZQ_ZQTLCView::DeleteChildren(CZQ_ZQTLCViewItem* item)
{
    if (!m_control || !item || !item->m_handle)
        return;
    // Asks for the first child each time round, as the previous one is gone. DeleteItem comes back
    // here for grandchildren, so the branch is cleared from the bottom up.
    while (HTLITEM child = m_control->GetChildItem(item->m_handle))
        DeleteItem(ItemOf(child));
    m_control->Invalidate(FALSE);
}

void CZQ_ZQTLCView::DeleteAllItems()
{
    if (!m_control)
        return;
    // Handles and highlighted item pointers go first, since all of them are about to become
    // invalid.
    m_focus = m_dropAfter = m_dropBefore = nullptr;
    m_dropHighlights.clear();
    std::vector<CZQ_ZQTLCViewItem*> items;
    // The objects are collected before one is deleted, because the walk needs the entries intact.
    // Zeroing the data cuts each entry from its object, so that ItemOf gives null for it until the
    // control drops the entry.
    for (HTLITEM h = m_control->GetRootItem(); h; h = NextInTreeOrder(h)) {
        if (CZQ_ZQTLCViewItem* item = ItemOf(h))
            items.push_back(item);
        h->data = 0;
    }
    for (CZQ_ZQTLCViewItem* item : items) {
        item->m_handle = nullptr;
        delete item;
    }
    m_control->DeleteAllItems();
    if (m_viewMode == 5)
        FitAllTiles();
    RedrawItem(nullptr);
}

// Deletes the selected items with their branches and then selects a neighbour, so that the
// keyboard has a place to go on from.
void CZQ_ZQTLCView::DeleteSelectedItems()
{
    if (!m_control)
        return;
    m_focus = nullptr;
    HTLITEM following = nullptr;
    for (;;) {
        // Starts from the first selected item each round, since a deletion may have taken other
        // selected items with it.
        HTLITEM selected = m_control->GetSelectedItem();
        if (!selected)
            break;
        // The item after the whole branch, in tree order.
        following = nullptr;
        // Climbs until a level has a next sibling. With A holding a1 and a2, followed by B,
        // deleting a2 finds B through A. It is worked out anew each round, as an earlier answer
        // may be selected itself and be deleted later.
        for (HTLITEM up = selected; up && !following; up = m_control->GetParentItem(up))
            following = m_control->GetNextSiblingItem(up);
        DeleteItem(ItemOf(selected));
    }
    // When nothing follows the last deleted branch, the first item of the list is taken; an
    // emptied list gets no selection.
    HTLITEM next = following ? following : m_control->GetRootItem();
    if (next) {
        m_control->SelectItem(next);
        m_control->EnsureVisible(next);
        m_focus = next;
    }
    RedrawItem(nullptr);
}

// Empties the control without deleting the item objects, unlike DeleteAllItems.
void CZQ_ZQTLCView::ClearControl()
{
    if (!m_control)
        return;
    while (HTLITEM h = m_control->GetRootItem())
        m_control->DeleteItem(h);
    m_focus = nullptr;
    RedrawItem(nullptr);
}

// Tree order: an item, its children (expanded or not), its next sibling.
HTLITEM CZQ_ZQTLCView::NextInTreeOrder(HTLITEM item) const
{
    if (HTLITEM child = m_control->GetChildItem(item))
        return child;
    // Without children the way leads to the next sibling, or to that of the nearest ancestor that
    // has one. For A with a1 and a2, then B, the order is A, a1, a2, B.
    for (HTLITEM up = item; up; up = m_control->GetParentItem(up))
        if (HTLITEM next = m_control->GetNextSiblingItem(up))
            return next;
    return nullptr;
}

// The reverse of NextInTreeOrder: the deepest last descendant of the previous sibling, or the
// parent if there is none. Before B comes a2, before a1 comes A.
HTLITEM CZQ_ZQTLCView::PrevInTreeOrder(HTLITEM item) const
{
    HTLITEM previous = m_control->GetPrevSiblingItem(item);
    if (!previous)
        return m_control->GetParentItem(item);
    while (HTLITEM child = previous->LastChild())
        previous = child;
    return previous;
}

HTLITEM CZQ_ZQTLCView::LastInTreeOrder() const
{
    HTLITEM item = m_control ? m_control->GetRootItem() : nullptr;
    if (!item)
        return nullptr;
    while (item->NextSibling())
        item = item->NextSibling();
    // Goes down only through expanded items. If the last top-level item is collapsed, it is the
    // answer itself, although NextInTreeOrder would still go into its children.
    while ((item->state & TLIS_EXPANDED) && item->FirstChild()) {
        item = item->FirstChild();
        while (item->NextSibling())
            item = item->NextSibling();
    }
    return item;
}

// Place n from 0 in tree order, with children of collapsed items counted. It walks from the start,
// so the cost grows with n; past the end the result is null.
CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetItemAt(int n)
{
    if (!m_control || n < 0)
        return nullptr;
    HTLITEM h = m_control->GetRootItem();
    for (int i = 0; h && i < n; ++i)
        h = NextInTreeOrder(h);
    return ItemOf(h);
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetNextItem(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(NextInTreeOrder(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetPrevItem(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(PrevInTreeOrder(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetParentItem(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(m_control->GetParentItem(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetChildItem(CZQ_ZQTLCViewItem* item)
{
    if (!m_control)
        return nullptr;
    // A null item stands for the root: the answer is the first top-level item.
    if (!item)
        return ItemOf(m_control->GetRootItem());
    return item->m_handle ? ItemOf(m_control->GetChildItem(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetNextSibling(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(m_control->GetNextSiblingItem(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetPrevSibling(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(m_control->GetPrevSiblingItem(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetTopItem()
{
    return m_control ? ItemOf(m_control->GetFirstVisibleItem()) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetNextVisibleItem(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(m_control->GetNextVisibleItem(item->m_handle)) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetPrevVisibleItem(CZQ_ZQTLCViewItem* item)
{
    // The first item is sorted out here and the control is not asked for what comes before it.
    if (!m_control || !item || !item->m_handle || item->m_handle == m_control->GetRootItem())
        return nullptr;
    return ItemOf(m_control->GetPrevVisibleItem(item->m_handle));
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetLastItem() { return ItemOf(LastInTreeOrder()); }

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetFirstSelectedItem()
{
    return m_control ? ItemOf(m_control->GetSelectedItem()) : nullptr;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetNextSelectedItem(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? ItemOf(m_control->GetNextSelectedItem(item->m_handle)) : nullptr;
}

// Repairs m_focus as it reads it: if the remembered item is no longer selected, the first selected
// item takes its place, or null when there is none.
CZQ_ZQTLCViewItem* CZQ_ZQTLCView::GetFocusItem()
{
    if (!m_control)
        return nullptr;
    if (m_focus && !(m_control->GetItemState(m_focus) & TLIS_SELECTED))
        m_focus = m_control->GetSelectedItem();
    return ItemOf(m_focus);
}

// Returns 0 for an item that is not in the list as well as for the first one. Use FindItemIndex,
// which gives -1, where the two must be told apart.
int CZQ_ZQTLCView::GetItemIndex(CZQ_ZQTLCViewItem* item)
{
    const int index = FindItemIndex(item);
    return index < 0 ? 0 : index;
}

int CZQ_ZQTLCView::FindItemIndex(CZQ_ZQTLCViewItem* item)
{
    if (!m_control || !item || !item->m_handle)
        return -1;
    int index = 0;
    // Counts the way GetItemAt does, so that the index leads back to the same item.
    for (HTLITEM h = m_control->GetRootItem(); h; h = NextInTreeOrder(h), ++index)
        if (h == item->m_handle)
            return index;
    return -1;
}

DWORD CZQ_ZQTLCView::GetItemState(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle ? m_control->GetItemState(item->m_handle) : 0;
}

bool CZQ_ZQTLCView::HasState(CZQ_ZQTLCViewItem* item, DWORD bit) { return (GetItemState(item) & bit) != 0; }

bool CZQ_ZQTLCView::HasChildren(CZQ_ZQTLCViewItem* item)
{
    return m_control && item && item->m_handle && m_control->ItemHasChildren(item->m_handle);
}

// With add in a multiple selection, only this item changes. Otherwise the selection moves to it,
// and with select off it is then emptied. The result is 0 in every case.
int CZQ_ZQTLCView::SelectItem(HTLITEM handle, bool select, bool add)
{
    if (!m_control)
        return 0;
    // A null handle clears the selection: it is first moved to the first item, whose own mark is
    // then taken away.
    if (!handle) {
        if (HTLITEM first = m_control->GetRootItem()) {
            m_control->SelectItem(first);
            m_control->ModifyItemState(first, 0, TLIS_SELECTED);
        }
        m_focus = nullptr;
        return 0;
    }
    if ((m_control->GetStyle() & TLS_MULTISELECT) && add) {
        // The second argument names the bits to set, the third the bits to clear. All state
        // changes in this class use that order.
        m_control->ModifyItemState(handle, select ? TLIS_SELECTED : 0, select ? 0 : TLIS_SELECTED);
        // The focus may not stay on an item that has just lost its selection.
        if (!select && m_focus == handle)
            m_focus = m_control->GetSelectedItem();
    } else {
        m_control->SelectItem(handle);
        if (!select) {
            m_control->ModifyItemState(handle, 0, TLIS_SELECTED);
            m_focus = m_control->GetSelectedItem();
        }
    }
    if (select)
        m_focus = handle;
    m_control->RedrawItem(nullptr);
    return 0;
}

void CZQ_ZQTLCView::SelectAll(bool on)
{
    if (!m_control)
        return;
    HTLITEM first = m_control->GetRootItem();
    // Clearing leaves m_focus as it was; GetFocusItem corrects it on the next query.
    if (on)
        m_focus = first;
    for (HTLITEM h = first; h; h = NextInTreeOrder(h))
        m_control->ModifyItemState(h, on ? TLIS_SELECTED : 0, on ? 0 : TLIS_SELECTED);
    m_control->RedrawItem(nullptr);
}

int CZQ_ZQTLCView::Expand(CZQ_ZQTLCViewItem* item, bool expand, bool recursive)
{
    if (!m_control)
        return 0;
    const int code = expand ? TLE_EXPAND : TLE_COLLAPSE;
    if (item && item->m_handle)
        return m_control->ExpandEx(item->m_handle, code, recursive);
    // With no item in the control to work on, a recursive call covers the whole tree and a plain
    // one does nothing.
    return recursive ? m_control->ExpandEx(TLI_ROOT, code, 1) : 0;
}

void CZQ_ZQTLCView::SetItemChecked(CZQ_ZQTLCViewItem* item, bool on)
{
    // Ticked and unticked are two separate bits, and setting one clears the other. An item that
    // was given neither counts in CountCheckedChildren only towards the total.
    if (m_control && item && item->m_handle)
        m_control->ModifyItemState(item->m_handle, on ? TLIS_CHECKED : TLIS_UNCHECKED,
                                   on ? TLIS_UNCHECKED : TLIS_CHECKED);
}

void CZQ_ZQTLCView::SetItemThirdState(CZQ_ZQTLCViewItem* item, bool on)
{
    // A bit of its own: the ticked and unticked bits stay as they are.
    if (m_control && item && item->m_handle)
        m_control->ModifyItemState(item->m_handle, on ? TLIS_STORED_80 : 0, on ? 0 : TLIS_STORED_80);
}

void CZQ_ZQTLCView::SetItemInactive(CZQ_ZQTLCViewItem* item, bool on)
{
    if (m_control && item && item->m_handle)
        m_control->ModifyItemState(item->m_handle, on ? TLIS_COMMENT : 0, on ? 0 : TLIS_COMMENT);
}

void CZQ_ZQTLCView::HideItem(CZQ_ZQTLCViewItem* item, bool hide)
{
    if (!m_control || !item || !item->m_handle)
        return;
    // TLIS_CHANGE_SHOWN goes along in both cases to say that the shown bit is meant; that bit
    // itself is cleared to hide and set to show.
    if (hide)
        m_control->ModifyItemState(item->m_handle, TLIS_CHANGE_SHOWN, TLIS_SHOWN);
    else
        m_control->ModifyItemState(item->m_handle, TLIS_CHANGE_SHOWN | TLIS_SHOWN, 0);
}

// A null item redraws the whole list. SetRedraw(false) silences these calls, which makes it useful
// around long insertions.
void CZQ_ZQTLCView::RedrawItem(CZQ_ZQTLCViewItem* item)
{
    if (m_redraw && m_control && m_control->GetSafeHwnd())
        m_control->RedrawItem(item ? item->m_handle : nullptr);
}

void CZQ_ZQTLCView::SetDropMarkers(CZQ_ZQTLCViewItem* after, CZQ_ZQTLCViewItem* before)
{
    m_dropAfter = after ? after->m_handle : nullptr;
    m_dropBefore = before ? before->m_handle : nullptr;
    // A null marker redraws the whole list, so a call with two nulls also wipes the old marks.
    RedrawItem(after);
    RedrawItem(before);
}

void CZQ_ZQTLCView::AddDropHighlight(CZQ_ZQTLCViewItem* item)
{
    // Items add up from call to call; a null item clears them all, with a redraw only if there
    // were some.
    if (item) {
        m_dropHighlights.push_back(item);
        RedrawItem(item);
    } else if (!m_dropHighlights.empty()) {
        m_dropHighlights.clear();
        RedrawItem(nullptr);
    }
}

// ---- geometry ----------------------------------------------------------------------------------

void CZQ_ZQTLCView::AutoScroll(bool forward, int flow)
{
    // The caller names the flow it wants to scroll along; a list that flows the other way is left
    // alone.
    if (!m_control || m_control->GetFlow() != flow)
        return;
    HTLITEM first = m_control->GetFirstVisibleItem();
    if (!first)
        return;
    const bool vertical = flow == TLFLOW_ROWS;
    HTLITEM target = nullptr;
    if (forward) {
        const int room = vertical ? m_items.bottom - m_items.top : m_items.right - m_items.left;
        int used = 0;
        for (HTLITEM item = first; item; item = m_control->GetNextVisibleItem(item)) {
            // Adds up item sizes from the first visible one until the area is full; the next item
            // is the one to bring in. With a room of 100 and rows of 17, six rows make 102, so the
            // seventh is the target. Near the end no target is found and the list does not scroll.
            if (used >= room) {
                target = item;
                break;
            }
            RECT r{};
            m_control->GetItemRect(item, &r, 0);
            used += vertical ? r.bottom - r.top : r.right - r.left;
        }
    } else {
        // Backwards it moves by one item.
        target = m_control->GetPrevVisibleItem(first);
    }
    if (target)
        m_control->EnsureVisible(target);
    RedrawItem(nullptr);
}

bool CZQ_ZQTLCView::GetItemRect(CZQ_ZQTLCViewItem* item, RECT* rect)
{
    if (!m_control || !item || !item->m_handle || !rect)
        return false;
    if (!m_control->GetItemRect(item->m_handle, rect, 0))
        return false;
    // The control answers in coordinates of the items area; the result is relative to the control
    // window.
    OffsetRect(rect, m_items.left, m_items.top);
    return true;
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::HitTestItem(int x, int y)
{
    return m_control ? ItemOf(m_control->HitTest(x, y, 0)) : nullptr;
}

// Looks at direct children only and returns how many are ticked, or unticked; -1 means no item or
// control. With two of three ticked the result is 2 and *children is 3, from which a caller can
// tell all, some and none apart.
int CZQ_ZQTLCView::CountCheckedChildren(CZQ_ZQTLCViewItem* item, bool ticked, int* children)
{
    if (!item || !m_control)
        return -1;
    int count = 0, all = 0;
    for (CZQ_ZQTLCViewItem* child = GetChildItem(item); child; child = GetNextSibling(child)) {
        ++all;
        if (GetItemState(child) & (ticked ? TLIS_CHECKED : TLIS_UNCHECKED))
            ++count;
    }
    if (children)
        *children = all;
    return count;
}

namespace {

// Runs `use` on the window when there is one and a value to work on.
template <class Value, class Use>
bool WithWindow(CWnd* window, Value* value, Use use)
{
    // On failure the caller's value is left as it was.
    if (!value || !window || !window->GetSafeHwnd())
        return false;
    use(*window, value);
    return true;
}

} // namespace

bool CZQ_ZQTLCView::GetWindowRect(RECT* rect) const
{
    return WithWindow(m_control, rect, [](CWnd& w, RECT* r) { w.GetWindowRect(r); });
}

bool CZQ_ZQTLCView::GetHeaderWindowRect(RECT* rect) const
{
    return WithWindow(m_control ? m_control->GetHeaderCtrl() : nullptr, rect,
                      [](CWnd& w, RECT* r) { w.GetWindowRect(r); });
}

bool CZQ_ZQTLCView::ClientToScreen(POINT* point) const
{
    return WithWindow(m_control, point, [](CWnd& w, POINT* p) { w.ClientToScreen(p); });
}

bool CZQ_ZQTLCView::ScreenToClient(POINT* point) const
{
    return WithWindow(m_control, point, [](CWnd& w, POINT* p) { w.ScreenToClient(p); });
}

bool CZQ_ZQTLCView::ClientToScreen(RECT* rect) const
{
    return WithWindow(m_control, rect, [](CWnd& w, RECT* r) { w.ClientToScreen(r); });
}

bool CZQ_ZQTLCView::ScreenToClientEx(RECT* rect) const
{
    return WithWindow(m_control, rect, [](CWnd& w, RECT* r) { w.ScreenToClient(r); });
}

int CZQ_ZQTLCView::HitTestArea(POINT screen)
{
    if (!m_control)
        return -1;
    m_control->ScreenToClient(&screen);
    // The stored areas are in the parent's coordinates, so the frame's corner is added to the
    // client point.
    screen.x += m_frame.left;
    screen.y += m_frame.top;
    // The first hit counts, so the small arrows come before the bars and the frame, which
    // surrounds the rest, comes last. A point outside all of them gives 0, a missing control -1.
    const std::pair<const RECT*, int> areas[] = {{&m_right, 16},     {&m_left, 9},    {&m_down, 8},    {&m_up, 7},
                                                 {&m_headerArea, 6}, {&m_hscroll, 5}, {&m_vscroll, 4}, {&m_frame, 2}};
    for (const auto& [area, code] : areas) {
        // The header area exists as a rectangle in each mode but is shown only in modes 2 and 3;
        // elsewhere the point is tested against the areas after it.
        if (code == 6 && m_viewMode != 2 && m_viewMode != 3)
            continue;
        if (PtInRect(area, screen))
            return code;
    }
    return 0;
}

void CZQ_ZQTLCView::MakeVisible(HTLITEM handle)
{
    if (m_control && handle)
        m_control->EnsureVisible(handle);
}

// ---- keyboard moves ----------------------------------------------------------------------------

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::MoveFocus(bool previous, bool extend, bool selectableOnly)
{
    if (!m_control)
        return nullptr;
    HTLITEM start = m_control->GetSelectedItem();
    // In a multiple selection the moving end is the focus. If the first selected item is not the
    // focus, the last selected one is taken as the start.
    if (start && m_control->GetSelectedCount() > 1 && start != m_focus) {
        for (HTLITEM h = start; h; h = m_control->GetNextSelectedItem(h))
            start = h;
    }
    HTLITEM reached = nullptr;
    if (!start) {
        start = m_control->GetNextVisibleItem(TLI_ROOT);
        reached = start ? (previous ? nullptr : m_control->GetNextVisibleItem(start)) : nullptr;
        if (start && !previous && !reached)
            reached = nullptr;
    } else {
        reached = start;
    }
    auto step = [&](HTLITEM h) -> HTLITEM {
        if (!h)
            return nullptr;
        // At the first visible item a step back ends the walk.
        if (previous)
            return h == m_control->GetNextVisibleItem(TLI_ROOT) ? nullptr : m_control->GetPrevVisibleItem(h);
        return m_control->GetNextVisibleItem(h);
    };
    if (reached == start)
        reached = step(start);
    // Steps over items that may not be selected, in the same direction; if none is left, the move
    // fails.
    while (reached && selectableOnly && ItemOf(reached) && !ItemOf(reached)->IsSelectable())
        reached = step(reached);
    if (!reached)
        return nullptr;
    const bool rows = m_viewMode <= 3;
    // In the row modes the item beyond the reached one is scrolled in first, so that the user sees
    // what comes next. The second call makes sure that the reached item itself is in view.
    HTLITEM context = rows ? step(reached) : nullptr;
    MakeVisible(context ? context : reached);
    MakeVisible(reached);
    if (selectableOnly || !extend) {
        m_control->SelectItem(reached);
    } else if (m_control->GetItemState(reached) & TLIS_SELECTED) {
        m_control->ModifyItemState(start, 0, TLIS_SELECTED);
    } else {
        m_control->ModifyItemState(reached, TLIS_SELECTED, 0);
    }
    m_focus = reached;
    m_control->RedrawItem(nullptr);
    return ItemOf(reached);
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::MoveFocusRow(bool previous, bool extend, bool selectableOnly)
{
    if (!m_control)
        return nullptr;
    // Only the icon modes 4 to 6 have a second direction to move in. Rows, or a missing focus,
    // fall back to the single step.
    if (m_viewMode < 4 || m_viewMode > 6 || !m_focus)
        return MoveFocus(previous, extend, selectableOnly);
    if (selectableOnly)
        extend = false;
    const SIZE cell = m_control->GetItemSize();
    // Items in one line across the flow: mode 5 counts by height, modes 4 and 6 by width. An area
    // 400 wide with cells of 100 moves 4 items on. The divisor and the step count are kept at 1 or
    // more.
    const int n = m_viewMode == 5 ? (m_items.bottom - m_items.top) / std::max<int>(1, cell.cy)
                                  : (m_items.right - m_items.left) / std::max<int>(1, cell.cx);
    HTLITEM reached = m_focus;
    // Running off the end leaves null, and the focus then stays where it is instead of stopping
    // halfway.
    for (int i = 0; i < std::max(1, n) && reached; ++i)
        reached = previous ? m_control->GetPrevVisibleItem(reached) : m_control->GetNextVisibleItem(reached);
    if (!reached || (selectableOnly && ItemOf(reached) && !ItemOf(reached)->IsSelectable()))
        return nullptr;
    // Kept because SelectItem moves the selection to the reached item; the items from the former
    // focus up to it are then marked again.
    HTLITEM formerEnd = m_focus;
    m_control->SelectItem(reached);
    if (extend) {
        for (HTLITEM h = formerEnd; h && h != reached;
             h = previous ? m_control->GetPrevVisibleItem(h) : m_control->GetNextVisibleItem(h))
            m_control->ModifyItemState(h, TLIS_SELECTED, 0);
    }
    MakeVisible(reached);
    m_focus = reached;
    m_control->RedrawItem(nullptr);
    return ItemOf(reached);
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::MovePage(bool down)
{
    if (!m_control)
        return nullptr;
    // A focus item that is not selected is the start itself; otherwise the first selected item is,
    // and failing that the first visible one.
    HTLITEM start = (!m_focus || (m_control->GetItemState(m_focus) & TLIS_SELECTED)) ? m_control->GetSelectedItem()
                                                                                     : m_focus;
    if (!start)
        start = m_control->GetNextVisibleItem(TLI_ROOT);
    if (!start)
        return nullptr;
    RECT r{};
    m_control->GetItemBounds(start, &r);
    const int pageHeight = m_tree.bottom - m_tree.top;
    // The page is measured in pixels from the start item's top, so rows of differing heights work
    // too.
    const int target = r.top + (down ? pageHeight : -pageHeight);
    const bool grid = m_viewMode >= 4 && m_viewMode <= 6;
    HTLITEM taken = start;
    for (HTLITEM h = start; h;) {
        HTLITEM next = down ? m_control->GetNextVisibleItem(h) : m_control->GetPrevVisibleItem(h);
        // Guards the end of the walk: an answer equal to the item asked about, or a step back from
        // the first item, counts as no next item.
        if (next == h || (!down && h == m_control->GetNextVisibleItem(TLI_ROOT)))
            next = nullptr;
        if (!next)
            break;
        RECT nr{};
        m_control->GetItemBounds(next, &nr);
        // In the icon modes only items in the start item's column count; the others are stepped
        // over.
        if (grid && nr.left != r.left) {
            h = next;
            continue;
        }
        const bool reaches = down ? nr.top >= target : nr.top <= target;
        if (reaches) {
            // Down in rows stops before the target. With rows of 17 and a page of 100 from top 0,
            // the row at 102 reaches it and the one at 85 is taken. Up takes the row that reaches
            // the target: from 170 that is the one at 68.
            taken = grid ? next : (down ? h : next);
            break;
        }
        // If the list ends before a full page, the last item passed is the result.
        taken = next;
        h = next;
    }
    MakeVisible(taken);
    m_control->SelectItem(taken);
    m_focus = taken;
    return ItemOf(taken);
}

CZQ_ZQTLCViewItem* CZQ_ZQTLCView::MoveToEnd(bool last, bool extend)
{
    if (!m_control)
        return nullptr;
    // The last item is the last one not inside a collapsed branch, so it can be scrolled to.
    HTLITEM target = last ? LastInTreeOrder() : m_control->GetRootItem();
    if (!target)
        return nullptr;
    HTLITEM anchor = nullptr;
    if (extend) {
        // The anchor is the end of the selection away from the focus. With 3 to 5 selected and the
        // focus on 5 it is 3, and the move to the end then selects from 3 on. It must be read
        // before SelectItem changes the selection.
        anchor = m_control->GetSelectedItem();
        if (anchor && anchor == m_focus)
            for (HTLITEM h = anchor; h; h = m_control->GetNextSelectedItem(h))
                anchor = h;
    }
    m_focus = target;
    m_control->SelectItem(target);
    if (anchor) {
        // Walks from the anchor towards the target; the target is selected already.
        for (HTLITEM h = anchor; h && h != target;
             h = last ? m_control->GetNextVisibleItem(h) : m_control->GetPrevVisibleItem(h))
            m_control->ModifyItemState(h, TLIS_SELECTED, 0);
    }
    MakeVisible(target);
    return ItemOf(target);
}

// ---- editing -----------------------------------------------------------------------------------

CZQ_LabelDlg* CZQ_ZQTLCView::EditLabel(CZQ_ZQTLCViewItem* item, int column)
{
    if (!item || !m_control || !item->m_handle)
        return nullptr;
    SelectAll(false);
    // The item is scrolled into view and painted at once, before the rectangles below are read.
    m_control->EnsureVisible(item->m_handle);
    m_control->UpdateWindow();
    RECT r{};
    m_control->GetItemRect(item->m_handle, &r, 0);
    OffsetRect(&r, m_items.left, m_items.top);
    CString text = item->GetText();
    // Mode 4 keeps the item's full width for the editor; in the other modes it is fitted to the
    // text.
    if (m_viewMode != 4) {
        // Keys 0 and 1 stand for the item's own text, which starts where m_textRect says.
        if (column <= 1) {
            r.left = item->m_textRect.left;
        } else if (m_header) {
            char buffer[260] = {};
            // If the item has no text for this column, its own text stays in the editor.
            if (item->GetColumnText(column, buffer, sizeof(buffer)))
                text = buffer;
            for (int i = 0, n = m_header->GetItemCount(); i < n; ++i) {
                HDITEM info{};
                info.mask = HDI_LPARAM;
                m_header->GetItem(i, &info);
                // The user can rearrange the columns, so the header item is found by its key.
                if (info.lParam != column)
                    continue;
                RECT c{};
                m_header->GetItemRect(i, &c);
                // Header positions start at the header's left edge; the offset of the items area
                // makes them control coordinates.
                r.left = c.left + m_items.left;
                r.right = c.right + m_items.left;
            }
        }
        CClientDC dc(m_control);
        // The text is measured in the view's font, and the old font goes back before the DC is
        // released.
        CFont* old = dc.SelectObject(m_font.get());
        const int width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        // The editor is as wide as the text plus 5 pixels: 60 pixels of text from 40 end at 105.
        // An empty text keeps the right edge found above, so there is still room to type.
        if (width > 0)
            r.right = r.left + width + 5;
        r.bottom = r.top + 20;
    }
    if (m_viewMode == 4 || m_viewMode == 6)
        r.top = item->m_textRect.top;
    // Remembered because the edit call itself does not carry the column.
    m_editedColumn = column;
    return m_control->EditLabel(item->m_handle, text, &r);
}
