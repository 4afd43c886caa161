/*
 * Switches a dialog between its full height and a height that ends at the tips, keeps the choice
 * as one bit of a settings word, and picks the brushes for the tips' controls.
 */
#include "tempo/dialogs/TempoTipsPart.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"

TempoTipsPart::TempoTipsPart(SettingWord word, uint32_t hiddenBit)
    : m_word(word), m_bit(hiddenBit), m_hidden((GetSettingsServices().GetWord(word) & hiddenBit) != 0)
{
}

bool TempoTipsPart::Show(CWnd& dialog, const TempoTipsControls& controls, bool show, bool forced)
{
    RECT window{};
    dialog.GetWindowRect(&window);
    // Both heights are measured once, on the first call, so the window must still have its full
    // height then. Without an area control they stay equal, and hiding leaves the size as it is.
    if (m_fullHeight < 0) {
        m_fullHeight = m_collapsedHeight = window.bottom - window.top;
        if (CWnd* area = dialog.GetDlgItem(controls.area)) {
            RECT r{};
            area->GetWindowRect(&r);
            m_collapsedHeight = r.top - window.top;
        }
    }
    if (show == !m_hidden && !forced)
        return false;
    m_hidden = !show;
    const uint32_t word = GetSettingsServices().GetWord(m_word);
    // Only m_bit changes; the word was read afresh just before, so its other bits keep their
    // current values.
    GetSettingsServices().SetWord(m_word, show ? word & ~m_bit : word | m_bit);
    dialog.SetWindowPos(nullptr, 0, 0, window.right - window.left, show ? m_fullHeight : m_collapsedHeight,
                        SWP_NOMOVE | SWP_NOZORDER);
    dialog.CheckDlgButton(controls.hide, m_hidden ? BST_CHECKED : BST_UNCHECKED);
    if (controls.toggle)
        dialog.SetDlgItemText(controls.toggle, m_hidden ? ">>" : "<<");
    dialog.CenterWindow();
    return true;
}

HBRUSH TipsPartBrush(CDC* dc, int controlId, int textId, const TempoTipsControls& controls)
{
    int stock = -1;
    if (controlId == textId || controlId == controls.area)
        stock = WHITE_BRUSH;
    else if (controlId == controls.hide)
        stock = NULL_BRUSH;
    if (stock < 0)
        return nullptr;
    if (dc)
        dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(stock));
}
