/*
 * Keeps a check list and the active bits of a style's entries in step with an intensity fader.
 * FillList carries the flags into the list, and ReadChecks carries the checks back into the flags.
 * The flags therefore change while the dialog is open, which is why they are saved on opening and
 * put back by Cancel.
 */
#include "stylewizard/EffectTuningDialog.h"

#include "core/Messages.h"
#include "ResourceIds.h"

#include <cstring>

namespace {

constexpr UINT IDS_SCENE_DETECTION = 8240;
constexpr UINT kRefillMessage = 1230;
constexpr uint32_t kListed = VSEE_SHOWN | VSEE_SHOWN_TOO;
constexpr COLORREF kListBackground = RGB(239, 238, 244);
constexpr COLORREF kListText = RGB(112, 124, 138);
constexpr long kFaderMiddle = 50;

// Both ends belong to the window: with limits 20 and 50, the value 50 is inside and 51 is not.
// Scene cut entries never count, whatever their limits.
bool IsInWindow(const VideoStyleEffectEntry* entry, int32_t value)
{
    return value >= entry->vsee_MinVal && value <= entry->vsee_MaxVal && entry->vsee_Type != STYLE_SCENE_CUT;
}

} // namespace

BEGIN_MESSAGE_MAP(CEffectTuningDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_VSW_SELECT_ALL, OnSelectAll)
    ON_BN_CLICKED(IDC_VSW_SELECT_NONE, OnSelectNone)
    ON_MESSAGE(kRefillMessage, OnRefill)
END_MESSAGE_MAP()

CEffectTuningDlg::CEffectTuningDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_EFFECT_TUNING, parent) {}

BOOL CEffectTuningDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // Saved before anything else, so that Cancel gives back these flags even
    // when the dialog could not be skinned.
    if (style)
        for (const auto& e : style->vsle_Effects)
            e->vsee_SavedFlags = e->vsee_Flags;
    list.SubclassDlgItem(IDC_VSW_EFFECT_LIST, this);
    RegisterControlName("IDC_VSW_SLIDER_EFFECT_INTENSITY", IDC_VSW_SLIDER_EFFECT_INTENSITY, &fader, nullptr);
    if (!LoadDialogLayout("CEffectTuningDlg.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    if (CWnd* bar = GetControlWindow("IDC_VSCROLLBAR"))
        (void)list.InitSkin(ZQLC_SKIN_OWN_VSCROLLBAR, bar, nullptr);
    list.SetBkColor(kListBackground);
    list.SetBackgroundColor(kListBackground);
    list.SetTextColor(kListText);
    list.SetForegroundColor(kListText);
    fader.SetRange(0, 100, kFaderMiddle);
    fader.SetPos(kFaderMiddle, FALSE, FALSE);
    fader.CZQ_FaderListenerAccu::AddListener(this);

    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    CRect client;
    list.GetClientRect(&client);
    list.InsertColumn(0, "", LVCFMT_LEFT, client.Width());
    // The stored intensity must be on the fader before FillList runs, because FillList reads the
    // fader and overwrites the field with its position.
    fader.SetPos(intensity, FALSE, FALSE);
    listMode = sceneOption ? 0 : 2;
    FillList(true);
    return TRUE;
}

// Matches the whole text, and gives -1 when no item has it. The cast is needed because the
// control's own search is not const.
int CEffectTuningDlg::FindItem(const char* text) const
{
    LVFINDINFO find{};
    find.flags = LVFI_STRING;
    find.psz = text;
    return const_cast<CZQ_ListCtrl&>(list).FindItem(&find);
}

// An entry that comes into the window is added with its check set; one that leaves loses its item
// and its active bit. With a window of 20 to 50, moving from 50 to 60 removes the entry, and
// moving back to 40 brings it in checked. On the first fill, entries already marked as listed get
// a new item but keep their active bit, so a reopened dialog shows the former choice.
void CEffectTuningDlg::FillList(bool first)
{
    if (first && listMode == 0) {
        list.InsertItem(0, LoadResString(IDS_SCENE_DETECTION));
        list.SetCheck(0, sceneChecked);
    }
    intensity = fader.GetPos();
    if (!style)
        return;
    for (const auto& e : style->vsle_Effects) {
        const bool listed = (e->vsee_Flags & VSEE_SHOWN_TOO) != 0;
        if (!IsInWindow(e.get(), intensity)) {
            if (listed)
                if (const int item = FindItem(e->vsee_Name); item >= 0)
                    list.DeleteItem(item);
            e->vsee_Flags &= ~(kListed | VSEE_ACTIVE);
            continue;
        }
        int item = FindItem(e->vsee_Name);
        if (!listed || first) {
            item = list.InsertItem(list.GetItemCount(), e->vsee_Name);
            if (!listed)
                e->vsee_Flags |= VSEE_ACTIVE;
        }
        if (item >= 0)
            list.SetCheck(item, (e->vsee_Flags & VSEE_ACTIVE) != 0);
        e->vsee_Flags |= kListed;
    }
}

// An entry without an item keeps the bits it has, and without a scene item sceneChecked stays as
// it was. An entry marked for both the first and the last object sets only the first switch.
void CEffectTuningDlg::ReadChecks()
{
    (void)UpdateData(TRUE);
    if (const int scene = FindItem(LoadResString(IDS_SCENE_DETECTION)); scene >= 0)
        sceneChecked = list.GetCheck(scene) != 0;
    if (!style)
        return;
    for (const auto& e : style->vsle_Effects) {
        if (const int item = FindItem(e->vsee_Name); item >= 0) {
            if (list.GetCheck(item))
                e->vsee_Flags |= VSEE_ACTIVE;
            else
                e->vsee_Flags &= ~VSEE_ACTIVE;
        }
        const bool active = (e->vsee_Flags & VSEE_ACTIVE) != 0;
        if (e->vsee_Flags & VSEE_FIRST_OBJECT)
            firstEnabled = active;
        else if (e->vsee_Flags & VSEE_LAST_OBJECT)
            lastEnabled = active;
    }
}

// Reaches just the items in the list, the scene item among them, and reads them back at once so
// that flags and checks agree.
void CEffectTuningDlg::CheckAll(bool checked)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetCheck(i, checked);
    ReadChecks();
}

void CEffectTuningDlg::OnSelectAll() { CheckAll(true); }

void CEffectTuningDlg::OnSelectNone() { CheckAll(false); }

LRESULT CEffectTuningDlg::OnRefill(WPARAM, LPARAM)
{
    FillList(false);
    return 0;
}

void CEffectTuningDlg::OnFaderPositionChanged(const CZQ_Sender&, long, int) { FillList(false); }

void CEffectTuningDlg::OnOK()
{
    if (style)
        for (const auto& e : style->vsle_Effects)
            e->vsee_SavedFlags = e->vsee_Flags;
    ReadChecks();
    CZQPako_BeautyDialog::OnOK();
}

void CEffectTuningDlg::OnCancel()
{
    if (style)
        for (const auto& e : style->vsle_Effects)
            e->vsee_Flags = e->vsee_SavedFlags;
    CZQPako_BeautyDialog::OnCancel();
}
