/*
 * Shows the files found by the cleaner as rows that can be ticked, sorted by size or group and
 * drawn according to their state. Each row points to a file entry, which may be null, and the list
 * reads path, size, group and use from it whenever it needs them. For drawing, a row's state picks
 * a stored text format, which is put into the device context and the view for that one row and
 * then taken back. Mouse moves and tick changes are passed on to the listeners.
 */
#include "maintenance/HDCleaningZQTLCListBox.h"

#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"
#include "maintenance/DelFile.h"
#include "maintenance/HardDiskCleaner.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"

#include <cstdio>
#include <cstring>

// Puts a dot before each group of three digits counted from the right: 1234567 has 7 digits, so
// dots fall before positions 1 and 4, giving "1.234.567". The sign is set aside first, so -123456
// becomes "-123.456" with no dot after the minus.
std::string FormatByteCount(int64_t count)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(count));
    const char* number = digits[0] == '-' ? digits + 1 : digits;
    const size_t length = std::strlen(number);
    std::string text = digits[0] == '-' ? "-" : "";
    for (size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            text += '.';
        text += number[i];
    }
    return text;
}

// ---- the row ----

CHDCleaningZQTLCItem::CHDCleaningZQTLCItem(IDelFile* entry) : m_entry(entry)
{
    if (entry)
        SetText(entry->GetPath());
}

bool CHDCleaningZQTLCItem::DrawIcon(CDC* dc, int left, int top, int, int bottom, UINT, RECT* drawn)
{
    if (!m_images || m_iconIndex < 0 || !dc)
        return false;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(m_images->GetSafeHandle(), &cx, &cy);
    // Centres the icon in the row: with top 10, bottom 30 and an icon 16 high, it starts at 10 +
    // (30 - 16 - 10) / 2 = 12.
    const POINT at{left, top + (bottom - cy - top) / 2};
    m_images->Draw(dc, m_iconIndex, at, ILD_TRANSPARENT);
    if (drawn)
        *drawn = RECT{at.x, at.y, at.x + cx, at.y + cy};
    return true;
}

bool CHDCleaningZQTLCItem::GetColumnText(int key, char* buffer, int size)
{
    if (key != HDC_SORT_SIZE || !m_entry || !buffer || size < 1)
        return false;
    const std::string text = FormatByteCount(m_entry->GetSize());
    // Cuts the text to leave room for the ending zero: a buffer of 6 gets "1.234" from
    // "1.234.567". Sizes below 1 were turned away above, as size - 1 would wrap to a huge length.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return true;
}

UINT CHDCleaningZQTLCItem::GetColumnFormat(int key) { return key == HDC_SORT_SIZE ? DT_RIGHT : 0; }

// ---- the list ----

int CHDCleaningZQTLCListBox::CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending)
{
    auto* ea = dynamic_cast<CHDCleaningZQTLCItem*>(a);
    auto* eb = dynamic_cast<CHDCleaningZQTLCItem*>(b);
    IDelFile* fa = ea ? ea->GetEntry() : nullptr;
    IDelFile* fb = eb ? eb->GetEntry() : nullptr;
    int order = 0;
    if (key == HDC_SORT_SIZE) {
        // Rows without an entry count as size 0. The sizes are compared, not subtracted, because a
        // 64-bit difference may not fit the int result.
        const int64_t sa = fa ? fa->GetSize() : 0, sb = fb ? fb->GetSize() : 0;
        order = (sa > sb) - (sa < sb);
    } else if (key == HDC_SORT_GROUP) {
        const int32_t ga = fa ? fa->GetGroup() : -1, gb = fb ? fb->GetGroup() : -1;
        order = (ga > gb) - (ga < gb);
        // Rows of the same group are ordered by the base. It is given the direction too, so its
        // answer is returned without being reversed again.
        if (order == 0)
            return CZQ_ZQTLCBaseListbox::CompareItems(a, b, key, descending);
    } else {
        return CZQ_ZQTLCBaseListbox::CompareItems(a, b, key, descending);
    }
    return descending ? -order : order;
}

// Refuses the tick for a file in use; rows of another type can be ticked.
bool CHDCleaningZQTLCListBox::CanCheck(CZQ_ZQTLCViewItem* item)
{
    auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(item);
    return !(row && CHardDiskCleaner::IsFileInUse(row->GetEntry()));
}

HRESULT CHDCleaningZQTLCListBox::HandleDrawItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item)
{
    CZQ_ZQTLCView* view = GetView();
    if (!view || !dc)
        return CZQ_ZQTLCBaseListbox::HandleDrawItem(dc, rect, flags, item);
    _tTextFormat format;
    GetItemTextFormat(&format, item);
    CFont font;
    font.CreateFontIndirect(&format.font);
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColour = view->GetColor(ZQTLCV_TEXT);
    // The text colour belongs to the whole view, so it is set for this row and put back
    // afterwards; otherwise later rows would inherit it.
    view->SetColors(ZQTLCV_TEXT, format.colour);
    const HRESULT result = CZQ_ZQTLCBaseListbox::HandleDrawItem(dc, rect, flags, item);
    view->SetColors(ZQTLCV_TEXT, oldColour);
    // The old font must be back in the device context before the local font is destroyed on
    // return.
    dc->SelectObject(oldFont);
    return result;
}

void CHDCleaningZQTLCListBox::OnMouseMove(POINT* screen)
{
    CZQ_ZQTLCBaseListbox::OnMouseMove(screen);
    const CZQ_Sender sender(this, GetControlId());
    // Packs x into the low and y into the high 16 bits, so listeners must read them as signed to
    // get negative screen positions right. A null point is sent as 0.
    const LPARAM at = screen ? MAKELPARAM(screen->x, screen->y) : 0;
    Fire(EVENT_AFTER_MOUSEMOVE, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnAfterMouseMove(sender, at); });
}

void CHDCleaningZQTLCListBox::OnCheckStateChanged(CZQ_ZQTLCViewItem* item)
{
    CZQ_ZQTLCView* view = GetView();
    const bool ticked = view && view->IsItemChecked(item);
    const CZQ_Sender sender(this, GetControlId());
    Fire(EVENT_CHECK, [&](CZQ_ZQTLCBaseListboxListener* l) { return l->OnCheckChanged(sender, item, ticked, false); });
}

void CHDCleaningZQTLCListBox::SetHoverTracking(bool on, int delayMs)
{
    // The delay goes on in whole hundreds plus one, so 0 gives 1 and 250 gives 3.
    if (CZQTreeListBaseV1_16* control = GetView() ? GetView()->GetControl() : nullptr)
        control->SetHoverNotify(on ? 1 : 0, delayMs / 100 + 1);
}

// Returns false and leaves the output alone when no format is stored for the case. A null output
// just asks whether there is one.
bool CHDCleaningZQTLCListBox::GetTextFormat(_tTextFormat* out, int textCase) const
{
    const auto it = m_formats.find(textCase);
    if (it == m_formats.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

void CHDCleaningZQTLCListBox::GetItemTextFormat(_tTextFormat* out, CZQ_ZQTLCViewItem* item) const
{
    if (!out)
        return;
    auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(item);
    IDelFile* entry = row ? row->GetEntry() : nullptr;
    // Being in use comes before having a kept user. A state without a stored format falls through
    // to the next test, and finally to the view's own font and colour.
    if (CHardDiskCleaner::IsFileInUse(entry) && GetTextFormat(out, HDC_FORMAT_IN_USE))
        return;
    if (CHardDiskCleaner::HasKeptUser(entry) && GetTextFormat(out, HDC_FORMAT_KEPT_USER))
        return;
    *out = _tTextFormat{};
    if (CZQ_ZQTLCView* view = GetView()) {
        view->GetFont(&out->font);
        out->colour = view->GetColor(ZQTLCV_TEXT);
    }
    // Weight 0 leaves the choice to the font mapper, so the normal weight is set explicitly.
    if (out->font.lfWeight == 0)
        out->font.lfWeight = 400;
}

// Walks the rows from the first and returns the first match, so the cost grows with the list. A
// null entry finds a row that was built without one.
CHDCleaningZQTLCItem* CHDCleaningZQTLCListBox::ItemOfEntry(IDelFile* entry)
{
    CZQ_ZQTLCView* view = GetView();
    for (CZQ_ZQTLCViewItem* i = view ? view->GetItemAt(0) : nullptr; i; i = view->GetNextItem(i))
        if (auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i); row && row->GetEntry() == entry)
            return row;
    return nullptr;
}

bool CHDCleaningZQTLCListBox::IsChecked(CZQ_ZQTLCViewItem* item)
{
    CZQ_ZQTLCView* view = GetView();
    return view && item && view->IsItemChecked(item);
}
