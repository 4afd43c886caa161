/*
 * Lets a native combo box keep the items and the selection while other windows show them. In menu
 * style the combo is hidden and a button takes its place; releasing the button or pressing a key
 * opens a popup menu rebuilt from the items, and the chosen id is turned back into a position. In
 * custom style the combo stays visible, with a button over its arrow and a picture round its edge.
 * Setup needs the combo's window first, then InitDropButton makes the button and menu that later
 * colour and font calls reach. WindowProc keeps the button in step with moves, sizes, enabling and
 * selection messages sent to the combo.
 */
#include "gui/controls/ComboBox.h"

#include "core/StringTable.h"
#include "gui/core/GuiLibrary.h"

#include <algorithm>
#include <cstring>

namespace {

// Item texts are read into buffers of these sizes with the terminator.
constexpr size_t kStepText = 256;
// With the terminator counted in, a caption keeps at most 511 characters.
constexpr size_t kCaptionText = 512;
// Identifies the button inside the combo. CreateCustomParts uses it for both Create and Setup, so
// the two must agree; its parent is the combo, so it does not compete with the ids of the dialog's
// controls.
constexpr int kCustomButtonId = 101;

LOGFONT DefaultComboFont()
{
    LOGFONT f{};
    // A positive height asks for a cell height of 14 units, where a negative one would mean
    // character height.
    f.lfHeight = 14;
    f.lfWeight = FW_BOLD;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

// A null or unreadable bitmap counts as 0 by 0, so it cannot raise the maxima kept by
// UpdateItemHeight.
SIZE BitmapSize(CBitmap* bitmap)
{
    BITMAP b{};
    if (!bitmap || !bitmap->GetBitmap(&b))
        return {0, 0};
    return {b.bmWidth, std::abs(b.bmHeight)};
}

// Packs a point the way mouse messages carry it. The casts keep the low 16 bits, so a small
// negative coordinate reads back correctly as a signed word.
LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

} // namespace

CZQ_ComboBox::CZQ_ComboBox()
{
    const LOGFONT font = DefaultComboFont();
    m_font.CreateFontIndirect(&font);
    // Runs before the assignments below so that they have the last word. SetCustomBackground later
    // replaces the whole record.
    InitGenericOptions(&m_customOptions);
    m_customOptions.quality = 1;
    m_customOptions.ROP = SRCCOPY;
    m_customOptions.transparency = RGB(255, 0, 255);
    m_customOptions.centerColor = static_cast<COLORREF>(-1);
    m_customOptions.alpha = 255;
}

CZQ_ComboBox::~CZQ_ComboBox()
{
    // The helpers go before the combo's window, which is the parent of the custom button. Their
    // pointers are null by the time WM_DESTROY comes through WindowProc, so its edit branch does
    // nothing then.
    m_button.reset();
    m_menu.reset();
    m_customButton.reset();
    m_customEdit.reset();
    if (GetSafeHwnd())
        CComboBox::DestroyWindow();
}

DWORD CZQ_ComboBox::DialogId() const { return GetSafeHwnd() ? static_cast<DWORD>(::GetDlgCtrlID(GetSafeHwnd())) : 0; }

// ---- set-up ----

bool CZQ_ComboBox::Setup(CWnd* parent, UINT id, const tagsZQCBDescription* d)
{
    if (!parent || !d)
        return false;
    // The option bits decide which fields of the description are read; a field whose bit is clear
    // is mostly ignored, whatever it holds.
    const DWORD o = d->options;
    // The control must already exist under the parent. Failure here leaves the rest of the
    // description unapplied.
    if ((o & ZQCB_OPT_SUBCLASS) &&
        (!::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id)) || !SubclassDlgItem(id, parent)))
        return false;
    if ((o & ZQCB_OPT_CREATE) && !Create(d->style, d->windowRect, parent, id))
        return false;
    if (o & ZQCB_OPT_MOVEWINDOW) {
        const RECT& r = d->windowRect;
        int height = r.bottom - r.top;
        // The height given to a drop-down combo covers its open list too. A custom combo therefore
        // keeps the height of its dropped rectangle, since the closed height from the description
        // would cut the list short.
        if (d->flags & ZQCB_CUSTOMCOMBO) {
            RECT dropped{};
            SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            height = dropped.bottom - dropped.top;
        }
        SetWindowPos(nullptr, r.left, r.top, r.right - r.left, height, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // Without the option the description's initValue serves as the button's id.
    const int buttonId = (o & ZQCB_OPT_GETBUTTONID) ? GetFreeControlId(parent->GetSafeHwnd()) : d->initValue;
    // Must come before InitDropButton, which cuts the left cap of the button pictures by this
    // width.
    if (o & ZQCB_OPT_LEFTPIXELS)
        SetLeftPixels(d->leftPixels);
    // Creates the button and the menu, so the colour, font and menu steps below must follow it to
    // have something to act on.
    if (o & ZQCB_OPT_INIT)
        InitDropButton(parent, d->standardDib, d->pressedDib, d->comboPlacement, d->buttonPlacement, buttonId, d->flags,
                       d->buttonFlags, d->buttonXFlags);
    // Comes before the text colours because SetTextColors falls back to the background for a
    // missing disabled colour.
    if (o & ZQCB_OPT_MENUCOLOR)
        SetBackgroundColors(d->backgroundColor, d->backgroundSelectedColor);
    if (o & ZQCB_OPT_TEXTCOLOR)
        SetTextColors(d->textColor, d->selectedTextColor, static_cast<COLORREF>(-1));
    // Runs after the plain text colour option, so when both bits are set this call with the real
    // disabled colour wins.
    if (o & ZQCB_OPT_DISTEXTCOLOR)
        SetTextColors(d->textColor, d->selectedTextColor, d->disabledTextColor);
    if (o & ZQCB_OPT_CHANGEFONT)
        SetFont(&d->font);
    if (o & ZQCB_OPT_MENUALIGN)
        SetMenuAlign(static_cast<int>(d->menuAlign));
    if (o & ZQCB_OPT_MENUPOPUPFLAGS)
        ModifyMenuPopupFlags(d->menuPopupFlagsToAdd, d->menuPopupFlagsToRemove);
    // These options apply only to the button that stands in for the combo, which exists once
    // InitDropButton has got past its checks.
    if (m_button) {
        if (o & ZQCB_OPT_SETDISABLED)
            m_button->SetStatePicture(ZQB_DIB_DISABLED, d->disabledDib, &d->disabledPlacement);
        if (o & ZQCB_OPT_MOUSEOVERSTATE)
            m_button->SetMouseOverPicture(d->hiliteDib, d->mouseOverPlacement);
        if (o & ZQCB_OPT_BORDERSTYLE) {
            const tagsZQBorderParameters& b = d->buttonBorderParameters;
            m_button->SetBorderStyle(static_cast<int>(b.style), b.rect, static_cast<short>(b.count),
                                     static_cast<int>(b.values[0]), static_cast<int>(b.values[1]),
                                     static_cast<int>(b.values[2]), b.values[3]);
        }
        if (o & ZQCB_OPT_BUTTONTEXTCOLOR) {
            m_button->SetAllTextColors(d->buttonTextColor, d->buttonPressedColor, d->buttonMouseOverColor,
                                       d->buttonHighlightColor, d->buttonDisabledColor);
            m_button->SetColor(d->buttonBackgroundColor, ZQB_COLOR_BACKGROUND, false);
        }
        if (o & ZQCB_OPT_BUTTONTEXTOFFSET) {
            m_button->SetTextOffsetAndFormat(&d->buttonTextOffset, -1);
            m_button->SetButtonTextFormat(d->buttonTextFormat);
        }
    }
    if ((o & ZQCB_OPT_MENUPROPS) && m_menu)
        m_menu->Setup(&d->menu);
    // Each cast gives null when the pointer is null or the record is of another type.
    // CreateCustomParts accepts a null button template and then leaves the set-up to the
    // listeners.
    if (o & ZQCB_OPT_CUSTOMCOMBO) {
        SetupCustomCombo(dynamic_cast<const tagsZQBDescription*>(d->customTemplate),
                         dynamic_cast<const tagsZQEDescription*>(d->customEdit));
        if (d->customBackgroundDib)
            SetCustomBackground(d->customBackgroundDib, &d->customBackground);
    }
    if (o & ZQCB_OPT_MENUBREAK)
        m_menuBreak = d->menuBreakString.c_str();
    // The two reserved values are the margins OnDraw adds round the selected picture, read
    // whatever the options say.
    m_pictureOffsetX = d->reserved[0];
    m_pictureOffsetY = d->reserved[1];
    return true;
}

void CZQ_ComboBox::PreSubclassWindow()
{
    m_comboFlags |= ZQCB_STYLE_ENABLE_DISABLE;
    // Saved before the owner-draw bits go in, so SetupCustomCombo can tell which bits were added
    // later and take them out again.
    m_subclassStyle = GetStyle();
    ModifyStyle(0, CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
}

// Replaces the visible combo by a button of the same place and style. A second call keeps an
// existing button window and its id, and renews the pictures, caption and settings.
void CZQ_ComboBox::InitDropButton(CWnd* parent, CZQ_DIB* standard, CZQ_DIB* pressed, RECT comboPlacement,
                                  RECT buttonPlacement, int buttonId, unsigned comboFlags, unsigned buttonFlags,
                                  unsigned buttonXFlags)
{
    if (!standard || !pressed)
        return;
    // Replaces the whole set, including the bit PreSubclassWindow put in, so the caller must pass
    // every flag it wants to keep.
    m_comboFlags = comboFlags;
    m_parent = parent;
    // Outside menu style, or without a window, only the flags and the parent are stored.
    if (!IsMenuStyle() || !GetSafeHwnd())
        return;
    // Style, focus and caption are all read before the combo is hidden: afterwards WS_VISIBLE
    // would be gone and the button would be created invisible, and the focus would have moved on.
    const DWORD style = GetStyle();
    // The button takes over visibility, enabling and tab stop from the combo. SS_NOTIFY is needed
    // for a static control to receive mouse clicks.
    const DWORD buttonStyle = (style & (WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP)) | SS_NOTIFY;
    const bool transparent = (GetExStyle() & WS_EX_TRANSPARENT) != 0;
    const bool focused = parent && ::GetFocus() == GetSafeHwnd();
    const int selected = CComboBox::GetCurSel();
    CString caption = selected >= 0 ? ItemText(selected, kCaptionText) : CString();
    // With nothing selected the window text is used, so text set without a matching item still
    // reaches the button.
    if (selected < 0) {
        char text[kCaptionText] = {};
        GetWindowText(text, sizeof(text));
        caption = text;
    }
    // The base class is named because this class's own ShowWindow would forward the call to the
    // button in menu style.
    CComboBox::ShowWindow(SW_HIDE);
    RECT window;
    GetWindowRect(&window);
    // A child window is placed in its parent's client coordinates, while GetWindowRect gives
    // screen ones.
    if (CWnd* owner = GetParent())
        owner->ScreenToClient(&window);

    // The height comes from the skin, the width from the window: the pictures stretch sideways
    // only.
    const int height = comboPlacement.bottom - comboPlacement.top;
    const int width = window.right - window.left;
    // Must be known before the pictures are composed, as it fixes where the middle ends and the
    // arrow begins.
    m_buttonWidth = buttonPlacement.right - buttonPlacement.left;
    ComposeButtonPictures(standard, pressed, comboPlacement, buttonPlacement, width, height);

    if (!m_button)
        m_button = std::make_unique<CZQ_UniButton>();
    if (!m_button->GetSafeHwnd()) {
        m_buttonId = buttonId;
        if (m_button->Create("", buttonStyle, window, parent, static_cast<UINT>(buttonId))) {
            if (transparent)
                m_button->ModifyStyleEx(0, WS_EX_TRANSPARENT);
            // Puts the button directly behind the combo in the z-order, which is also the tab
            // order, so it takes the combo's turn among the controls.
            m_button->SetWindowPos(this, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        }
    }
    // Hands over the focus the combo had before it was hidden.
    if (focused && m_button->GetSafeHwnd())
        m_button->SetFocus();
    m_button->SetGenericOffset(m_leftPixels, 0, m_buttonWidth, 0, ZQB_GENERIC_HORIZONTAL);
    // The composed pictures already have the button's layout, so the whole picture is the
    // placement.
    const RECT placement{0, 0, m_normalPicture->GetWidth(), m_normalPicture->GetHeight()};
    m_button->InitButton(m_buttonId, m_normalPicture.get(), m_normalPicture.get(), caption, buttonFlags,
                         m_pressedPicture.get(), m_normalPicture.get(), m_normalPicture.get(), placement, buttonXFlags,
                         true);
    m_button->SetTextOffset(m_leftPixels, 0, m_leftPixels + m_buttonWidth, 0);
    if (m_comboFlags & ZQCB_CHANGE_BUTTONNOTIFYID)
        m_button->SetSecondId(static_cast<int>(DialogId()));
    if (!m_menu)
        m_menu = std::make_unique<CZQ_Menu>(nullptr, ZQM_FLG_OWNERDRAW);
    m_menu->LoadMenuResource(0, ZQM_DEFAULT_FLAGS, nullptr);
    // From here on the button's presses, releases, keys, moves and paints arrive at the On...
    // methods below.
    m_button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    char name[260] = {};
    GetBasePath(name);
    m_button->SetBasePath(name);
}

// Builds both button pictures from a skin in three parts: a fixed left cap, a tiled middle and the
// arrow at the right. With a width of 120, 4 left pixels and an 18 pixel arrow, the cap fills 0 to
// 3, the middle 98 pixels from 4 to 101, and the arrow starts at 102.
void CZQ_ComboBox::ComposeButtonPictures(CZQ_DIB* standard, CZQ_DIB* pressed, const RECT& combo, const RECT& button,
                                         int width, int height)
{
    const auto compose = [&](const CZQ_DIB& skin) {
        auto picture = std::make_unique<CZQ_DIB>();
        picture->Create(width, height, skin.GetBitCount(), 0);
        CZQ_DIB cap, middle, arrow;
        const RECT capRect{combo.left, combo.top, combo.left + m_leftPixels, combo.bottom};
        if (cap.CopyFrom(skin, &capRect))
            cap.CopyInto(*picture, 0, 0);
        // A single pixel column just right of the cap is the source that is repeated across the
        // middle.
        const RECT column{combo.left + m_leftPixels, combo.top, combo.left + m_leftPixels + 1, combo.bottom};
        // Zero or negative when the window is no wider than cap and arrow together; the middle is
        // then left out.
        const int middleWidth = width - m_buttonWidth - m_leftPixels;
        if (middleWidth > 0 && middle.CopyFromScaled(skin, &column, middleWidth, height, ZQDIB_IMG_TILEX, 0))
            middle.CopyInto(*picture, m_leftPixels, 0);
        // On a window narrower than the arrow the position is held at 0 instead of going negative.
        if (arrow.CopyFrom(skin, &button))
            arrow.CopyInto(*picture, std::max(width - m_buttonWidth, 0), 0);
        return picture;
    };
    m_normalPicture = compose(*standard);
    m_pressedPicture = compose(*pressed);
}

// ---- selection ----

CString CZQ_ComboBox::ItemText(int position, size_t limit) const
{
    CString text;
    // The list answers with a negative length for a position it does not have; the result is then
    // an empty text.
    if (position < 0 || GetLBTextLen(position) < 0)
        return text;
    GetLBText(position, text);
    // The limit includes the terminator, so a limit of 512 cuts the text to 511 characters.
    if (static_cast<size_t>(text.GetLength()) >= limit)
        text = text.Left(static_cast<int>(limit - 1));
    return text;
}

// Both flags are needed before positions are renumbered. With only the first, separators are shown
// as such but still count as items.
bool CZQ_ComboBox::SkipsSeparators() const
{
    constexpr unsigned both = ZQCB_INTERPRET_SEPARATOR | ZQCB_IGNORE_SEPARATORS_ON_SEL;
    return (m_comboFlags & both) == both;
}

bool CZQ_ComboBox::IsSeparator(int position) const
{
    CString text;
    GetLBText(position, text);
    return text == m_separator;
}

// Takes an index that leaves separators out and turns it into a list position: each separator met
// up to the target moves the target one further. For the items A, separator, B, C, index 1 becomes
// position 2, which is B. A negative index passes through and clears the selection.
int CZQ_ComboBox::SetCurSel(int index)
{
    int target = index;
    if (SkipsSeparators() && index >= 0) {
        const int count = CComboBox::GetCount();
        for (int p = 0; p <= target && p < count; ++p)
            if (IsSeparator(p))
                ++target;
    }
    // Goes out as CB_SETCURSEL, so WindowProc also updates the button's caption.
    return CComboBox::SetCurSel(target);
}

// The inverse of SetCurSel: it takes off the separators before the position, so position 2 in A,
// separator, B, C gives 1. Code that needs raw positions calls the base class version.
int CZQ_ComboBox::GetCurSel() const
{
    const int position = CComboBox::GetCurSel();
    if (!SkipsSeparators() || position < 0)
        return position;
    int index = position;
    for (int p = 0; p < position; ++p)
        if (IsSeparator(p))
            --index;
    return index;
}

void CZQ_ComboBox::ResetContent()
{
    CComboBox::ResetContent();
    // WindowProc has no branch for clearing the list, so the old caption would stay on the button.
    if (IsMenuStyle() && HasButtonWindow())
        m_button->SetCaption("");
}

BOOL CZQ_ComboBox::ShowWindow(int showCommand)
{
    // In menu style the combo itself stays hidden, and the call shows or hides the button in its
    // place.
    if (!IsMenuStyle())
        return CComboBox::ShowWindow(showCommand);
    return HasButtonWindow() ? m_button->ShowControl(showCommand) : 0;
}

void CZQ_ComboBox::SetTextFromResource(UINT stringId)
{
    char text[kCaptionText] = {};
    LoadString(nullptr, stringId, text, sizeof(text));
    // Sent as WM_SETTEXT, which in menu style becomes the button's caption.
    SetWindowText(text);
}

bool CZQ_ComboBox::IsItemEnabled(UINT index) const
{
    // An index beyond the list counts as enabled, and so does a negative one cast to unsigned.
    if (index >= static_cast<UINT>(CComboBox::GetCount()))
        return true;
    return (GetItemData(static_cast<int>(index)) & ZQCB_DATA_ENABLE) != 0;
}

// ---- appearance ----

void CZQ_ComboBox::SetTextColors(COLORREF text, COLORREF selected, COLORREF disabled)
{
    m_textColor = text;
    m_selectedTextColor = selected;
    // The value -1 means no disabled colour was given. The background is used then, so
    // SetBackgroundColors should come first.
    m_disabledTextColor = disabled == static_cast<COLORREF>(-1) ? m_background : disabled;
    if (!IsMenuStyle())
        return;
    if (m_menu) {
        m_menu->SetItemTextColors(text, selected);
        // Without a disabled colour the menu keeps the one it has, while the button below gets the
        // fallback.
        if (disabled != static_cast<COLORREF>(-1))
            m_menu->SetDisabledTextColor(disabled);
    }
    if (m_button)
        m_button->SetAllTextColors(text, selected, selected, selected, m_disabledTextColor);
}

void CZQ_ComboBox::SetBackgroundColors(COLORREF background, COLORREF selected)
{
    m_background = background;
    m_selectedBackground = selected;
    if (IsMenuStyle() && m_menu)
        m_menu->SetBackgroundColors(background, selected);
}

void CZQ_ComboBox::SetFont(const LOGFONT* font)
{
    if (!font)
        return;
    // The old handle must be released first, as a font object can hold only one.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(font);
    if (IsMenuStyle()) {
        if (m_menu)
            m_menu->SetFont(*font);
        if (m_button)
            m_button->SetFont(font, 15, false);
        // The native combo is hidden in this style, so it is not told about the font.
        return;
    }
    // The window only borrows the handle, so m_font must live as long as the window uses it.
    if (GetSafeHwnd())
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

int CZQ_ComboBox::GetLogFont(LOGFONT* out) const { return out ? m_font.GetLogFont(out) : 0; }

// Stores the width and returns the former one. The pictures follow at the next InitDropButton,
// where they are composed.
int CZQ_ComboBox::SetLeftPixels(int pixels) { return std::exchange(m_leftPixels, pixels); }

CMenu* CZQ_ComboBox::SetExtraMenu(CMenu* menu, bool useFirstSubMenu)
{
    // Only the pointer is kept, and the menu is read again at each opening, so it must outlive its
    // use here. The id base is not changed by this call.
    m_extraMenu = menu;
    m_useFirstSubMenu = useFirstSubMenu;
    return menu;
}

// Raises the base for item ids above the extra menu's own ids, so ShowDropDownMenu can tell the
// two groups apart. Extra ids 100 and 205 give the base 205, and the first combo item gets 206.
// Without an extra menu the base stays as it is.
void CZQ_ComboBox::UpdateMenuIdBase()
{
    if (!m_extraMenu)
        return;
    HMENU menu = m_useFirstSubMenu ? ::GetSubMenu(*m_extraMenu, 0) : m_extraMenu->GetSafeHmenu();
    int largest = 0;
    // An entry that opens a submenu reports the id -1, which the maximum discards.
    for (int i = 0, n = menu ? ::GetMenuItemCount(menu) : 0; i < n; ++i)
        largest = std::max(largest, static_cast<int>(::GetMenuItemID(menu, i)));
    m_menuIdBase = largest;
}

int CZQ_ComboBox::SetMenuAlign(int align) { return std::exchange(m_menuAlign, align); }

void CZQ_ComboBox::ModifyMenuPopupFlags(unsigned add, unsigned remove)
{
    // Removal wins when a bit is in both sets: adding 3 and removing 1 leaves 2 set and 1 clear.
    // TPM_RETURNCMD must stay among the flags, because ShowDropDownMenu reads the result of the
    // popup call as a command id.
    m_popupFlags = (m_popupFlags | add) & ~remove;
}

// ---- bitmap items ----

int CZQ_ComboBox::AddBitmapItem(CBitmap* bitmap, const char* text) { return InsertBitmapItem(-1, bitmap, text); }

int CZQ_ComboBox::InsertBitmapItem(int index, CBitmap* bitmap, const char* text)
{
    // An index of -1 appends at the end, and an inserted string is not sorted even in a sorted
    // list.
    const int result = InsertString(index, text ? text : "");
    if (result != CB_ERR && result != CB_ERRSPACE) {
        // The item data is the bitmap's address, which DrawBitmapItem uses at each paint. The
        // caller must keep the bitmap alive as long as the item.
        SetItemData(result, reinterpret_cast<DWORD_PTR>(bitmap));
        const SIZE size = BitmapSize(bitmap);
        UpdateItemHeight(size.cx, size.cy);
    }
    return result;
}

// The maxima only grow, and all rows share the tallest bitmap's height: with a 16 pixel bitmap
// they become 22 high.
void CZQ_ComboBox::UpdateItemHeight(int width, int height)
{
    m_widestBitmap = std::max(m_widestBitmap, width);
    m_highestBitmap = std::max(m_highestBitmap, height);
    // Index -1 addresses the selection field, the others the rows of the list.
    for (int i = -1; i < CComboBox::GetCount(); ++i)
        SetItemHeight(i, static_cast<UINT>(m_highestBitmap + 6));
}

void CZQ_ComboBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    if (!(m_comboFlags & ZQCB_STYLE_BITMAP) || !item)
        return;
    item->itemWidth = static_cast<UINT>(m_widestBitmap + 2);
    item->itemHeight = static_cast<UINT>(m_highestBitmap + 2);
}

void CZQ_ComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item)
        return;
    HDC dc = item->hDC;
    // False when only the focus changed; the content is then left alone and just the focus
    // rectangle at the end is toggled.
    const bool entireOrSelect = (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // Plain text drawing takes precedence over the bitmap style when both flags are set.
    if ((m_comboFlags & ZQCB_STYLE_ENABLE_DISABLE) && (static_cast<int>(item->itemID) < 0 || entireOrSelect)) {
        CString text;
        bool highlight = selected;
        COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        // An id of -1 stands for the selection field with no item in it, so the window text is
        // drawn instead.
        if (static_cast<int>(item->itemID) < 0) {
            char buffer[kCaptionText] = {};
            GetWindowText(buffer, sizeof(buffer));
            text = buffer;
        } else {
            const bool enabled = IsWindowEnabled() && IsItemEnabled(item->itemID);
            GetLBText(static_cast<int>(item->itemID), text);
            if (!enabled)
                ink = RGB(128, 128, 128);
            // A disabled item stays grey on the normal background even while it is selected.
            highlight = selected && enabled;
        }
        const COLORREF oldText = ::SetTextColor(dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        // ETO_OPAQUE below fills the whole row with this colour, which wipes the former state
        // without a separate brush.
        const COLORREF oldBack = ::SetBkColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::ExtTextOut(dc, item->rcItem.left + 2, item->rcItem.top + 2, ETO_OPAQUE, &item->rcItem, text,
                     static_cast<UINT>(text.GetLength()), nullptr);
        ::SetTextColor(dc, oldText);
        ::SetBkColor(dc, oldBack);
    } else if ((m_comboFlags & ZQCB_STYLE_BITMAP) && entireOrSelect) {
        // A disabled combo draws the bitmap and text on whatever is there, without background or
        // highlight.
        if (!IsWindowEnabled()) {
            DrawBitmapItem(item);
            return;
        }
        const int back = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
        // Brush and pen share one colour, so the rectangle has no visible outline. The old objects
        // are selected back before these are deleted, since GDI objects must not be deleted while
        // selected.
        HBRUSH brush = ::CreateSolidBrush(GetSysColor(back));
        HPEN pen = ::CreatePen(PS_SOLID, 1, GetSysColor(back));
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        ::Rectangle(dc, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
        const COLORREF oldBack = ::SetBkColor(dc, GetSysColor(back));
        const COLORREF oldText = ::SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawBitmapItem(item);
        ::SetBkColor(dc, oldBack);
        ::SetTextColor(dc, oldText);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(brush);
        ::DeleteObject(pen);
    }
    // The focus rectangle is drawn by inversion, so the same call draws it when the focus arrives
    // and removes it when the focus leaves.
    if ((m_comboFlags & (ZQCB_STYLE_ENABLE_DISABLE | ZQCB_STYLE_BITMAP)) && (item->itemAction & ODA_FOCUS))
        ::DrawFocusRect(dc, &item->rcItem);
}

void CZQ_ComboBox::DrawBitmapItem(const DRAWITEMSTRUCT* item)
{
    // Zero means no bitmap and -1 is the list's error value. Such a row is left without its text
    // as well.
    if (item->itemData == 0 || item->itemData == static_cast<ULONG_PTR>(-1))
        return;
    auto* bitmap = reinterpret_cast<CBitmap*>(item->itemData);
    CString text;
    if (static_cast<int>(item->itemID) != -1)
        GetLBText(static_cast<int>(item->itemID), text);
    const RECT& r = item->rcItem;
    const SIZE size = BitmapSize(bitmap);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // A bitmap without text is centred both ways. With text it sits 2 pixels in, and its top
    // follows the tallest bitmap so that pictures line up: in a row 22 high with a tallest of 16,
    // it starts 3 pixels down.
    POINT at = text.IsEmpty() ? POINT{r.left + width / 2 - size.cx / 2, r.top + height / 2 - size.cy / 2}
                              : POINT{r.left + 2, r.top + height / 2 - m_highestBitmap / 2};
    HDC memory = ::CreateCompatibleDC(item->hDC);
    HGDIOBJ old = ::SelectObject(memory, bitmap->GetSafeHandle());
    ::BitBlt(item->hDC, at.x, at.y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    if (!text.IsEmpty()) {
        RECT textRect = r;
        // Measured from the widest bitmap, not this one, so the texts form one column: 20 pixels
        // in when the widest is 16.
        textRect.left += m_widestBitmap + 4;
        ::DrawText(item->hDC, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER);
    }
}

// ---- notifications ----

void CZQ_ComboBox::NotifySelectionChanged()
{
    // The parent passed to InitDropButton is preferred to the window's actual parent.
    CWnd* target = m_parent ? m_parent : GetParent();
    if (!(m_comboFlags & ZQCB_DISABLE_MESSAGES) && target && GetSafeHwnd()) {
        const WORD id = static_cast<WORD>(DialogId());
        // A selection set by program sends no notifications of its own, so the pair a user's
        // choice would cause is sent here, in the native order. The listeners are told after the
        // parent window.
        target->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetSafeHwnd()));
        target->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
    Raise(kSelectionChanged, EListenerRule::None, [&](CZQ_ComboBoxListener* l) {
        l->OnSelectionChanged(Sender(DialogId()));
        return false;
    });
}

// Reports a command from the extra menu; the combo's selection is not touched.
void CZQ_ComboBox::NotifyMenuCommand(UINT command)
{
    Raise(kMenuCommand, EListenerRule::None, [&](CZQ_ComboBoxListener* l) {
        l->OnMenuCommand(Sender(DialogId()), command);
        return false;
    });
}

BOOL CZQ_ComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Handles the combo's own notification reflected back by the parent. The text is looked up
    // again so that only an existing, enabled item is confirmed.
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == CBN_SELENDOK) {
        char text[kCaptionText] = {};
        GetWindowText(text, sizeof(text));
        // Starting at -1 searches the whole list from the top.
        const int found = FindStringExact(-1, text);
        if (found >= 0 && IsItemEnabled(static_cast<UINT>(found))) {
            if (!(m_comboFlags & ZQCB_DISABLE_MESSAGES))
                if (CWnd* parent = GetParent())
                    parent->SendMessage(ZQCB_MSG_ITEMCONFIRMED, DialogId(), 0);
            Raise(kSelectionChanged, EListenerRule::None, [&](CZQ_ComboBoxListener* l) {
                l->OnSelectionChanged(Sender(DialogId()));
                return false;
            });
        }
        // FALSE lets the parent go on to handle the notification itself.
        return FALSE;
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

// ---- menu style ----

void CZQ_ComboBox::SetButtonCaption(CString text)
{
    // A listener may replace the text before it is shown. The position passed is 0 whichever item
    // the text came from. The callers in WindowProc test for a button window first, as m_button is
    // used unchecked below.
    Raise(kQueryItemText, EListenerRule::First,
          [&](CZQ_ComboBoxListener* l) { return l->OnQueryItemText(Sender(0), 0, text); });
    m_button->SetCaption(text);
}

void CZQ_ComboBox::UpdateCaptionFromPosition(int position)
{
    // With a fixed text the caption stays the same whatever is selected.
    if (!(m_comboFlags & ZQCB_FIXED_TEXT))
        SetButtonCaption(ItemText(position, kCaptionText));
}

// Gives the screen point where the menu opens. The default is the top left of the arrow part: for
// a button from 100 to 220 with an 18 pixel arrow, x is 202.
POINT CZQ_ComboBox::MenuPoint(const RECT& button) const
{
    switch (m_menuAlign) {
    case ZQCB_MENUALIGN_BUTTONBOTTOMRIGHT: return {button.right, button.bottom};
    case ZQCB_MENUALIGN_BOTTOMLEFT: return {button.left, button.bottom};
    default: return {button.right - m_buttonWidth, button.top};
    }
}

// Fills the menu from the items, waits for the choice, acts on it and empties the menu again, so
// changes to the items show at the next opening.
void CZQ_ComboBox::ShowDropDownMenu()
{
    if (!IsMenuStyle() || !m_menu)
        return;
    // Comes before the items are counted, so a listener can fill or change the list at this
    // moment.
    Raise(kDropDown, EListenerRule::None, [&](CZQ_ComboBoxListener* l) {
        l->OnDropDown(Sender(DialogId()));
        return false;
    });
    const int count = CComboBox::GetCount();
    for (int p = 0; p < count; ++p) {
        CString text = ItemText(p, kCaptionText);
        Raise(kQueryItemText, EListenerRule::First,
              [&](CZQ_ComboBoxListener* l) { return l->OnQueryItemText(Sender(0), p, text); });
        // An empty text, whether from the item or from a listener, becomes a separator. It still
        // uses up its position, so the ids of later items keep matching the list.
        if (text.IsEmpty()) {
            m_menu->AppendItem(MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if ((m_comboFlags & ZQCB_INTERPRET_MENUBREAK) && !m_menuBreak.IsEmpty()) {
            const int at = text.Find(m_menuBreak);
            // The mark counts only when its first occurrence is at the very end. With the mark
            // "|", "Blue|" has it at 4, which equals 5 minus 1, so a new column starts and "Blue"
            // is shown.
            if (at >= 0 && at == text.GetLength() - m_menuBreak.GetLength()) {
                flags |= MF_MENUBREAK;
                text = text.Left(at);
            }
        }
        if ((m_comboFlags & ZQCB_INTERPRET_SEPARATOR) && text == m_separator)
            m_menu->AppendItem(MF_SEPARATOR, 0, nullptr);
        else
            m_menu->AppendItem(flags, static_cast<UINT>(m_menuIdBase + p + 1), text);
    }
    // The extra entries go below the combo's items and keep their own ids.
    CopyExtraMenuItems();

    RECT button{};
    if (m_button && m_button->GetSafeHwnd())
        m_button->GetWindowRect(&button);
    // Shows the other picture while the menu is open; the popup call below returns only when the
    // menu has closed.
    if (m_button)
        m_button->SetCurrentPicture(1);
    // Kept as a raw position from before the menu opens, both to mark the item and to select it
    // again later.
    const int selected = CComboBox::GetCurSel();
    const bool hilite = selected >= 0 && (m_comboFlags & ZQCB_LEAVE_SELECTION) && m_parent;
    const UINT selectedId = static_cast<UINT>(m_menuIdBase + selected + 1);
    if (hilite)
        ::HiliteMenuItem(m_parent->GetSafeHwnd(), *m_menu, selectedId, MF_BYCOMMAND | MF_HILITE);
    const POINT at = MenuPoint(button);
    // With TPM_RETURNCMD set, gives the chosen id, or 0 when the menu is dismissed, in which case
    // the selection stays and nobody is notified.
    const auto command = static_cast<UINT>(
        ::TrackPopupMenu(*m_menu, m_popupFlags, at.x, at.y, 0, m_parent ? m_parent->GetSafeHwnd() : nullptr, nullptr));
    if (hilite)
        ::HiliteMenuItem(m_parent->GetSafeHwnd(), *m_menu, selectedId, MF_BYCOMMAND | MF_UNHILITE);
    if (m_button)
        m_button->SetCurrentPicture(0);
    const auto base = static_cast<UINT>(m_menuIdBase);
    if (command == 0) {
    } else if (command > base && command <= base + static_cast<UINT>(count)) {
        // Undoes the base and the one added when the entry was appended.
        SelectPosition(static_cast<int>(command - base - 1));
        NotifySelectionChanged();
    } else if (command > base + static_cast<UINT>(count)) {
        // An id above the items' range selects the earlier position again and notifies nobody.
        SelectPosition(selected);
    } else {
        // Ids from 1 up to the base can only come from the extra menu.
        NotifyMenuCommand(command);
    }
    m_menu->DeleteAllItems();
}

void CZQ_ComboBox::CopyExtraMenuItems()
{
    if (!m_extraMenu)
        return;
    // Must choose the same menu as UpdateMenuIdBase, otherwise the copied ids could overlap those
    // of the items.
    HMENU menu = m_useFirstSubMenu ? ::GetSubMenu(*m_extraMenu, 0) : m_extraMenu->GetSafeHmenu();
    for (int i = 0, n = menu ? ::GetMenuItemCount(menu) : 0; i < n; ++i) {
        char text[kCaptionText] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
        // A submenu is attached by its own handle, not rebuilt. It is sorted out first because
        // GetMenuState returns an entry count mixed with the flags for submenus.
        if (HMENU sub = ::GetSubMenu(menu, i))
            m_menu->AddSubMenu(sub, text);
        else
            m_menu->AppendItem(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION), ::GetMenuItemID(menu, i),
                               text);
    }
}

// Moves the selection down by a step, stopping at the last item and passing over empty texts,
// which the menu shows as separators. At position 5 of 12, a step of 10 gives 11, not 15.
void CZQ_ComboBox::SelectNext(int step)
{
    const int count = CComboBox::GetCount();
    if (count <= 0)
        return;
    int p = CComboBox::GetCurSel();
    // With nothing selected the first item is taken whatever the step, and no notification goes
    // out.
    if (p < 0) {
        SelectPosition(0);
        return;
    }
    const int last = count - 1;
    // Already at the end: nothing changes and nobody is notified.
    if (p == last)
        return;
    CString text;
    do {
        p = std::min(p + step, last);
        text = ItemText(p, kStepText);
    } while (p != last && text.IsEmpty());
    // Back to the nearest item with a text; a list without any stops at 0.
    while (text.IsEmpty() && p > 0)
        text = ItemText(--p, kStepText);
    SelectPosition(p);
    NotifySelectionChanged();
}

// The mirror of SelectNext: a step of 10 from position 4 stops at 0.
void CZQ_ComboBox::SelectPrevious(int step)
{
    const int count = CComboBox::GetCount();
    if (count <= 0)
        return;
    int p = CComboBox::GetCurSel();
    if (p < 0) {
        SelectPosition(0);
        return;
    }
    if (p == 0)
        return;
    CString text;
    do {
        p = std::max(p - step, 0);
        text = ItemText(p, kStepText);
    } while (p != 0 && text.IsEmpty());
    // The first item had no text, so the search turns back downwards. A list without any text ends
    // at its last item.
    while (text.IsEmpty() && p < count - 1)
        text = ItemText(++p, kStepText);
    SelectPosition(p);
    NotifySelectionChanged();
}

// The button has the focus in menu style, so the combo's keys are handled here. True tells the
// caller that the key has been used.
bool CZQ_ComboBox::OnPreTranslateKey(const CZQ_Sender&, MSG* msg)
{
    if (!msg || (m_comboFlags & ZQCB_NO_UNIBUTTON_KEYNAVI))
        return false;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_PRIOR: SelectPrevious(10); return true;
        case VK_NEXT: SelectNext(10); return true;
        case VK_UP: SelectPrevious(1); return true;
        case VK_DOWN: SelectNext(1); return true;
        default: return false;
        }
    }
    // Alt with an arrow key arrives as a system key and opens the menu, as it opens the list of a
    // native combo.
    if (msg->message == WM_SYSKEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
        ShowDropDownMenu();
        return true;
    }
    return false;
}

void CZQ_ComboBox::SendButtonPress(UINT message, UINT keys, POINT point)
{
    RECT drop;
    // The point is relative to the custom button, which sits at this rectangle's corner; adding it
    // gives the combo's own coordinates. With the rectangle at 101, a click at 5 becomes 106, on
    // the native arrow.
    GetDropButtonRect(&drop);
    point.x += drop.left;
    point.y += drop.top;
    SendMessage(message, keys, PointParam(point));
}

void CZQ_ComboBox::OnButtonDown(const CZQ_Sender&, UINT keys, POINT* point)
{
    if ((m_comboFlags & ZQCB_CUSTOMCOMBO) && point)
        SendButtonPress(WM_LBUTTONDOWN, keys, *point);
}

void CZQ_ComboBox::OnButtonUp(const CZQ_Sender&, UINT keys, POINT* point)
{
    // The menu opens on release, not on press. Outside menu style the call returns at once, and a
    // custom combo goes on to pass the release to the native control.
    ShowDropDownMenu();
    if ((m_comboFlags & ZQCB_CUSTOMCOMBO) && point)
        SendButtonPress(WM_LBUTTONUP, keys, *point);
}

// Ties the button to the hidden combo's place. A move to any other point is answered with true
// after the button has been put back; a move to the combo's own place gets false, so putting it
// back does not repeat itself.
bool CZQ_ComboBox::OnQueryMove(const CZQ_Sender&, int x, int y)
{
    if (!IsMenuStyle() || !GetSafeHwnd())
        return false;
    WINDOWPLACEMENT placement{};
    // Windows requires the length to be filled in before the call.
    placement.length = sizeof(placement);
    GetWindowPlacement(&placement);
    const POINT home{placement.rcNormalPosition.left, placement.rcNormalPosition.top};
    if (home.x == x && home.y == y)
        return false;
    if (HasButtonWindow())
        m_button->SetWindowPos(nullptr, home.x, home.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void CZQ_ComboBox::OnDraw(const CZQ_Sender&, CDC* dc, RECT* rect)
{
    if (!(m_comboFlags & ZQCB_BUTTON_PICTURE) || !dc || !rect || !m_menu ||
        !(m_menu->GetStyle() & ZQM_FLG_CUSTOM_PICTURES) || m_menu->GetPictureCount() == 0)
        return;
    const auto selected = static_cast<uint32_t>(CComboBox::GetCurSel());
    // The remainder lets a short set of pictures repeat: with 4 pictures, item 5 uses picture 1.
    const CZQ_DIB* picture = m_menu->GetPicture(selected % m_menu->GetPictureCount());
    if (!picture)
        return;
    // The resulting WM_SIZE passes the new size on to the button, so both fit the picture with its
    // margins.
    SetWindowPos(nullptr, 0, 0, picture->GetWidth() + m_pictureOffsetX, picture->GetHeight() + m_pictureOffsetY,
                 SWP_NOMOVE | SWP_NOACTIVATE);
    picture->Draw(dc->GetSafeHdc(), rect->left + m_pictureOffsetX, rect->top + m_pictureOffsetY, SRCCOPY);
}

// ---- custom combo ----

bool CZQ_ComboBox::SetupCustomCombo(const tagsZQBDescription* buttonTemplate, const tagsZQEDescription* editTemplate)
{
    m_comboFlags |= ZQCB_CUSTOMCOMBO;
    if (GetSafeHwnd()) {
        // Removes the style bits that were not there when the window was taken over, such as the
        // owner-draw ones, so the native control draws its items again.
        if (m_subclassStyle)
            ModifyStyle(GetStyle() & ~m_subclassStyle, 0);
        // Keeps the combo's own painting off the button placed inside it.
        ModifyStyle(0, WS_CLIPCHILDREN);
    }
    CreateCustomParts(buttonTemplate, editTemplate);
    return true;
}

// Shrinks a client rectangle by the edges and the arrow's width. With edges of 2 and a scroll bar
// of 17, a client area of 120 by 22 leaves 2 to 101 across and 2 to 20 down.
void CZQ_ComboBox::GetInnerRect(RECT* rect) const
{
    ::InflateRect(rect, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    rect->right -= GetSystemMetrics(SM_CXVSCROLL);
}

void CZQ_ComboBox::GetDropButtonRect(RECT* rect) const
{
    RECT client{};
    if (GetSafeHwnd())
        GetClientRect(&client);
    RECT inner = client;
    GetInnerRect(&inner);
    *rect = client;
    // The button runs from the inner right edge to the client's right edge over the full height,
    // so it covers the border there too: 101 to 120 in a client area 120 wide.
    rect->left = inner.right;
}

bool CZQ_ComboBox::CreateCustomParts(const tagsZQBDescription* buttonTemplate, const tagsZQEDescription*)
{
    if (!m_customButton) {
        m_customButton = std::make_unique<CZQ_UniButton>();
        m_customButton->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    }
    // A call made before the combo has a window creates only the button object; a later call adds
    // its window.
    if (!m_customButton->GetSafeHwnd() && GetSafeHwnd()) {
        RECT drop;
        GetDropButtonRect(&drop);
        m_customButton->Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, drop, this, kCustomButtonId);
    }
    // The first listener that returns true has done the set-up, and the template is then not
    // applied.
    const bool taken = Raise(kSetupCustomButton, EListenerRule::First, [&](CZQ_ComboBoxListener* l) {
        return l->OnSetupCustomButton(Sender(DialogId()), m_customButton.get(), buttonTemplate);
    });
    if (!taken && buttonTemplate)
        m_customButton->Setup(this, kCustomButtonId, buttonTemplate);
    return true;
}

void CZQ_ComboBox::PlaceCustomButton()
{
    if (!m_customButton || !m_customButton->GetSafeHwnd())
        return;
    RECT drop;
    GetDropButtonRect(&drop);
    m_customButton->SetWindowPos(nullptr, drop.left, drop.top, drop.right - drop.left, drop.bottom - drop.top,
                                 SWP_NOACTIVATE | SWP_NOZORDER);
}

bool CZQ_ComboBox::SetCustomBackground(CZQ_DIB* picture, const tagsZQGUIGenericOptions* options)
{
    if (!picture || !options)
        return false;
    m_customOptions = *options;
    const RECT& s = options->source;
    // A source of four zeros means the whole picture.
    const bool whole = s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
    m_customBackground.CopyFrom(*picture, whole ? nullptr : &s);
    return true;
}

void CZQ_ComboBox::PaintCustomBorder()
{
    // Without a picture the native border stays, as nothing is drawn or validated.
    if (m_customBackground.IsEmpty())
        return;
    RECT client, inner;
    GetClientRect(&client);
    inner = client;
    GetInnerRect(&inner);
    HDC dc = ::GetDC(GetSafeHwnd());
    HRGN clip = ::CreateRectRgnIndirect(&client);
    // Taking the inner rectangle out of the client leaves a ring, so the picture cannot cover the
    // text field.
    HRGN hole = ::CreateRectRgnIndirect(&inner);
    ::CombineRgn(clip, clip, hole, RGN_DIFF);
    ::SelectClipRgn(dc, clip);
    const tagsZQGUIGenericOptions& o = m_customOptions;
    // When no edge has a mode of its own, all four use the centre's.
    const bool edges = o.left || o.top || o.right || o.bottom;
    const RECT edgeModes = edges ? RECT{o.left, o.top, o.right, o.bottom}
                                 : RECT{o.center, o.center, o.center, o.center};
    // The picture was already cut to its source in SetCustomBackground, so all of it is used here.
    const RECT source{0, 0, m_customBackground.GetWidth(), m_customBackground.GetHeight()};
    m_customBackground.DrawBordered(dc, &client, &source, &o.borders, o.center, &edgeModes, nullptr,
                                    static_cast<COLORREF>(-1));
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);
    ::DeleteObject(hole);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // The four strips cover the ring, overlapping at the corners. Validating them takes them out
    // of the native paint that follows, which would otherwise draw over the picture.
    const RECT strips[4] = {{client.left, client.top, inner.left, client.bottom},
                            {client.left, client.top, client.right, inner.top},
                            {inner.right, client.top, client.right, client.bottom},
                            {client.left, inner.bottom, client.right, client.bottom}};
    for (const RECT& strip : strips)
        ValidateRect(&strip);
}

// ---- window ----

BOOL CZQ_ComboBox::Redraw()
{
    // In menu style the button is what the user sees, so it is redrawn instead of the combo.
    if (m_button && m_button->GetSafeHwnd())
        return m_button->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return CZQ_ControlBase::Redraw();
}

BOOL CZQ_ComboBox::DestroyWindow()
{
    // The button is a child of the parent window, not of the combo, so it would outlive the combo
    // if not destroyed here.
    if (m_button && m_button->GetSafeHwnd())
        m_button->DestroyWindow();
    return CComboBox::DestroyWindow();
}

LRESULT CZQ_ComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool custom = (m_comboFlags & ZQCB_CUSTOMCOMBO) != 0;
    switch (message) {
    case WM_CHARTOITEM: {
        const LRESULT chosen = CComboBox::WindowProc(message, wParam, lParam);
        // The answer -2 tells the list that the key is dealt with and nothing more is to be
        // selected, so typing a letter cannot reach a disabled item.
        return chosen >= 0 && !IsItemEnabled(static_cast<UINT>(chosen)) ? -2 : chosen;
    }
    case WM_MOVE: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        // The hidden combo still receives moves and sizes from the dialog, and passes them on to
        // the button.
        if (IsMenuStyle() && HasButtonWindow())
            m_button->SetWindowPos(nullptr, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, 0,
                                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        if (IsMenuStyle() && HasButtonWindow())
            m_button->SetWindowPos(nullptr, 0, 0, LOWORD(static_cast<DWORD>(lParam)),
                                   HIWORD(static_cast<DWORD>(lParam)), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
        if (custom)
            PlaceCustomButton();
        return result;
    }
    case WM_ENABLE:
        if (IsMenuStyle() && HasButtonWindow())
            m_button->EnableWindow(static_cast<BOOL>(wParam));
        return CComboBox::WindowProc(message, wParam, lParam);
    case WM_SETTEXT:
        if (custom)
            return CComboBox::WindowProc(message, wParam, lParam);
        // A missing text counts as empty. Outside custom style the message ends here and does not
        // reach the native control.
        if (IsMenuStyle() && HasButtonWindow())
            SetButtonCaption(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case CB_SETCURSEL:
    case CB_SELECTSTRING: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        // For CB_SETCURSEL wParam is the new position, and -1 gives an empty caption. For
        // CB_SELECTSTRING it is only where the search began, so the selection is asked for after
        // the base class has set it.
        if (!custom && IsMenuStyle() && HasButtonWindow())
            UpdateCaptionFromPosition(message == CB_SETCURSEL ? static_cast<int>(wParam) : CComboBox::GetCurSel());
        return result;
    }
    case WM_PAINT:
        // Must come before the base class paints, as it validates the ring to keep it out of that
        // paint.
        if (custom)
            PaintCustomBorder();
        return CComboBox::WindowProc(message, wParam, lParam);
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children, so the edit window still exists here and
        // can be detached.
        if (m_customEdit && m_customEdit->GetSafeHwnd())
            m_customEdit->UnsubclassWindow();
        return CComboBox::WindowProc(message, wParam, lParam);
    default: return CComboBox::WindowProc(message, wParam, lParam);
    }
}
