/*
 * Edits the shadow, outline and 3D look of a title: switches and colours go straight into the
 * title's record, while sizes wait in the spin controls until OnOK. The table kGroups ties a
 * look's controls to its flag, and its index is the `kind` that also picks the record fields and
 * the colour button. OnInitDialog saves the record before it fills the controls, because OnCancel
 * writes that copy back. Typed numbers pass through ClampNumericEdit, which may rewrite the edit,
 * before they reach a spin.
 */
#include "titles/TitleAdvancedDialog.h"

#include "model/ObjectExtras.h"
#include "platform/user/Edit.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleMotion.h"
#include "titles/TitleSettings.h"
#include "titles/TitleValues.h"

#include <array>
#include <cctype>
#include <string>

namespace {

// Bit 31 of ple_PictureFlags, not of td_Flags, so it is saved and restored together with the
// background bits.
constexpr uint32_t kSoftEdges = 0x80000000;
constexpr int kSizeLimit = 99;
constexpr int kOutlineSpinMaximum = 9;

// One look of the title: its switch, colour button, edits and labels.
struct EffectGroup {
    int box;
    uint32_t bit;
    int colour;
    const char* colourName;
    // An id of 0 means the look has no such control, and the loops skip it. The outline has one
    // size and puts its fill checkbox into the second label slot, so that the box is enabled and
    // disabled with the look.
    std::array<int, 2> edits, spins, labels;
};
// Rows must stand in the order of the TITLE_EFFECT values and of the control ids, because the
// handlers subtract the first id to get the index. A row moved alone would pair one look's flag
// with the colour and sizes of another.
constexpr std::array<EffectGroup, 3> kGroups = {{
    {IDC_TTL_SHADOW,
     TD_SHADOW_ON,
     IDC_TTA_SHADOW_COLOR,
     "IDC_TTL_SHADOW_COLOR",
     {IDC_TTA_SHADOW_X, IDC_TTA_SHADOW_Y},
     {IDC_TTA_SHADOW_X_SPIN, IDC_TTA_SHADOW_Y_SPIN},
     {IDC_TTA_SHADOW_X_LABEL, IDC_TTA_SHADOW_Y_LABEL}},
    {IDC_TTL_OUTLINE,
     TD_OUTLINE_ON,
     IDC_TTA_OUTLINE_COLOR,
     "IDC_TTL_OUTLINE_COLOR",
     {IDC_TTA_OUTLINE_WIDTH, 0},
     {IDC_TTA_OUTLINE_WIDTH_SPIN, 0},
     {IDC_TTA_OUTLINE_WIDTH_LABEL, IDC_TTA_OUTLINE_FILLED}},
    {IDC_TTL_3D,
     TD_3D_ON,
     IDC_TTA_3D_COLOR,
     "IDC_TTL_3DLOOK_COLOR",
     {IDC_TTA_3D_WIDTH, IDC_TTA_3D_HEIGHT},
     {IDC_TTA_3D_WIDTH_SPIN, IDC_TTA_3D_HEIGHT_SPIN},
     {IDC_TTA_3D_WIDTH_LABEL, IDC_TTA_3D_HEIGHT_LABEL}},
}};

// The record's colour and sizes of a look.
COLORREF& ColourOf(TitleData& t, int kind)
{
    // A reference, so that OnColour can assign through it. A kind that is neither shadow nor
    // outline falls to the 3D look.
    return kind == TITLE_EFFECT_SHADOW    ? t.td_ShadowColor
           : kind == TITLE_EFFECT_OUTLINE ? t.td_OutlineColor
                                          : t.td_3DColor;
}

// Pointers into the record itself: ShowGroup reads through them and OnOK writes through them. The
// second one is null for the outline, so callers must test before use.
std::array<int32_t*, 2> SizesOf(TitleData& t, int kind)
{
    if (kind == TITLE_EFFECT_SHADOW)
        return {&t.td_ShadowOffsetX, &t.td_ShadowOffsetY};
    if (kind == TITLE_EFFECT_OUTLINE)
        return {&t.td_OutlineWidth, nullptr};
    return {&t.td_3DWidth, &t.td_3DHeight};
}

// Keeps the low 16 bits as a signed number, so -5 comes back as -5. Positions must fit 16 bits,
// which the ranges of at most 99 either way ensure.
int SpinPosition(HWND spin) { return static_cast<int16_t>(::SendMessage(spin, UDM_GETPOS32, 0, 0)); }

} // namespace

int ParseSignedNumber(const std::string& text)
{
    int value = 0;
    // Each digit is added to ten times the value so far: "-4.7" stops at the point with 4 and
    // returns -4, "1a2" gives 12. The sign counts only as the first character, so "1-2" is 12 as
    // well.
    for (char c : text) {
        if (c == '.' || c == ',')
            break;
        if (std::isdigit(static_cast<unsigned char>(c)))
            value = value * 10 + (c - '0');
    }
    return !text.empty() && text[0] == '-' ? -value : value;
}

int ClampNumericEdit(CWnd* dialog, int editId, int minimum, int maximum, int fallback)
{
    HWND edit = dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), editId) : nullptr;
    if (!edit)
        return fallback;
    char typed[64] = {};
    ::GetWindowText(edit, typed, sizeof typed);
    const std::string text = typed;
    if (text.empty())
        return fallback;
    // The point is dropped here too, which joins the digits around it: "1.5" is cleaned to "15"
    // and read as 15. ParseSignedNumber therefore never meets a separator on this path.
    std::string cleaned;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && (text[i] == '-' || text[i] == '+')))
            cleaned += text[i];
    int value = ParseSignedNumber(cleaned);
    std::string shown = cleaned;
    // An out-of-range number is replaced in the edit as well: 150 with a maximum of 99 returns 99
    // and shows "99".
    if (value < minimum || value > maximum) {
        value = value < minimum ? minimum : maximum;
        shown = std::to_string(value);
    } else if (cleaned.size() == text.size()) {
        // Text already clean and in range must not be set again, since that would raise EN_CHANGE
        // inside its own handler. It also lets a lone "-" stand, counted as 0, while the user goes
        // on typing.
        return value;
    }
    DWORD caret = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    ::SetWindowText(edit, shown.c_str());
    // Moves the caret by as much as the text grew or shrank: "12a" with the caret at 3 becomes
    // "12" with the caret at 2. The lower bound of 0 covers a caret near the start of a text that
    // lost more characters than stand before it.
    const auto moved = static_cast<LPARAM>(std::max<long>(0, long(caret) + long(shown.size()) - long(text.size())));
    ::SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(moved), moved);
    ::SendMessage(edit, EM_SCROLLCARET, 0, 0);
    return value;
}

// The ranged entries need consecutive ids in the order of kGroups, as OnEffect and OnColour index
// by the distance from the first id.
BEGIN_MESSAGE_MAP(CVideoTitleAdvancedDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_TTA_WHITE, OnWhite)
    ON_BN_CLICKED(IDC_TTA_BLACK, OnBlack)
    ON_BN_CLICKED(IDC_TTA_SOFT_EDGES, OnSoftEdges)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TTL_SHADOW, IDC_TTL_3D, OnEffect)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TTA_SHADOW_COLOR, IDC_TTA_3D_COLOR, OnColour)
    ON_BN_CLICKED(IDC_TTA_OUTLINE_FILLED, OnFilled)
    ON_BN_CLICKED(IDC_TTA_HIGH_RESOLUTION, OnHighResolution)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_TTA_OUTLINE_WIDTH, IDC_TTA_3D_HEIGHT, OnNumberTyped)
END_MESSAGE_MAP()

CVideoTitleAdvancedDlg::CVideoTitleAdvancedDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_TITLE_ADVANCED, parent) {}

BOOL CVideoTitleAdvancedDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    for (size_t i = 0; i < kGroups.size(); ++i)
        RegisterControlName(kGroups[i].colourName, kGroups[i].colour, &m_colours[i], nullptr);
    // The list below fills Saved by position, so its order must follow the field order of that
    // struct.
    TitleData* t = GetTitleData(object);
    // Saved before anything else: Cancel of a dialog that could not be
    // filled gives back what the title has, not zeros.
    if (t)
        m_saved = {object->ple_PictureFlags,
                   t->td_Flags,
                   t->td_ShadowColor,
                   t->td_OutlineColor,
                   t->td_3DColor,
                   t->td_OutlineFilled,
                   t->td_ShadowOffsetX,
                   t->td_ShadowOffsetY,
                   t->td_OutlineWidth,
                   t->td_3DWidth,
                   t->td_3DHeight};
    if (!LoadDialogLayout("CVideoTitleAdvancedDlg.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true) || !t)
        return TRUE;
    m_filled = true;
    for (int kind = 0; kind < static_cast<int>(kGroups.size()); ++kind) {
        const EffectGroup& g = kGroups[static_cast<size_t>(kind)];
        CheckDlgButton(g.box, (t->td_Flags & g.bit) ? BST_CHECKED : BST_UNCHECKED);
        // The outline spin gets the wide range here too, so its own range of 0 to 9 has to be set
        // after this loop.
        for (int spin : g.spins)
            if (spin)
                ::SendMessage(Item(spin), UDM_SETRANGE32, static_cast<WPARAM>(-kSizeLimit), kSizeLimit);
        ShowGroup(kind);
    }
    ::SendMessage(Item(IDC_TTA_OUTLINE_WIDTH_SPIN), UDM_SETRANGE32, 0, kOutlineSpinMaximum);
    CheckDlgButton(IDC_TTA_OUTLINE_FILLED, t->td_OutlineFilled ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TTA_HIGH_RESOLUTION, (t->td_Flags & kHighResolution) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TTA_SOFT_EDGES, (object->ple_PictureFlags & kSoftEdges) ? BST_CHECKED : BST_UNCHECKED);
    // With neither bit set, the caller's `background` stays as it was; with both set, white wins.
    if (object->ple_PictureFlags & (PLE_TITLE_WHITE_BACKGROUND | PLE_TITLE_BLACK_BACKGROUND))
        background = (object->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND) ? 0 : 1;
    CheckDlgButton(IDC_TTA_WHITE, background == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TTA_BLACK, background == 1 ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(Item(IDC_TTA_HIGH_RESOLUTION), FALSE);
    return TRUE;
}

void CVideoTitleAdvancedDlg::ShowGroup(int kind)
{
    TitleData* t = GetTitleData(object);
    if (!t)
        return;
    const EffectGroup& g = kGroups[static_cast<size_t>(kind)];
    const BOOL on = (t->td_Flags & g.bit) ? TRUE : FALSE;
    ::EnableWindow(Item(g.colour), on);
    const auto sizes = SizesOf(*t, kind);
    // The spin is set before the text because changing the text raises EN_CHANGE. OnNumberTyped
    // then finds the spin already at that number and has nothing to do.
    for (size_t i = 0; i < 2; ++i) {
        for (int id : {g.edits[i], g.labels[i]})
            if (id)
                ::EnableWindow(Item(id), on);
        if (g.spins[i] && sizes[i]) {
            ::SendMessage(Item(g.spins[i]), UDM_SETPOS32, 0, *sizes[i]);
            ::SetWindowText(Item(g.edits[i]), std::to_string(*sizes[i]).c_str());
        }
    }
    CZQ_UniButton& button = m_colours[static_cast<size_t>(kind)];
    if (button.GetSafeHwnd())
        button.SetColor(ColourOf(*t, kind), ZQB_COLOR_MARKER, true);
}

void CVideoTitleAdvancedDlg::OnWhite()
{
    // Sets one background bit and clears the other in the same step, so a click never leaves both
    // set.
    object->ple_PictureFlags = (object->ple_PictureFlags | PLE_TITLE_WHITE_BACKGROUND) & ~PLE_TITLE_BLACK_BACKGROUND;
    background = 0;
}

void CVideoTitleAdvancedDlg::OnBlack()
{
    object->ple_PictureFlags = (object->ple_PictureFlags | PLE_TITLE_BLACK_BACKGROUND) & ~PLE_TITLE_WHITE_BACKGROUND;
    background = 1;
}

void CVideoTitleAdvancedDlg::OnSoftEdges()
{
    // The flag leads and the checkbox follows it, so the two agree whether or not the button
    // checks itself.
    object->ple_PictureFlags ^= kSoftEdges;
    CheckDlgButton(IDC_TTA_SOFT_EDGES, (object->ple_PictureFlags & kSoftEdges) ? BST_CHECKED : BST_UNCHECKED);
}

void CVideoTitleAdvancedDlg::OnEffect(UINT id)
{
    TitleData* t = GetTitleData(object);
    if (!t)
        return;
    const auto kind = static_cast<int>(id - IDC_TTL_SHADOW);
    const uint32_t bit = kGroups[static_cast<size_t>(kind)].bit;
    if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) {
        t->td_Flags |= bit;
        EnsureVisibleTitleEffect(object, kind);
    } else {
        t->td_Flags &= ~bit;
    }
    // Comes last so that the controls show the record as EnsureVisibleTitleEffect left it.
    ShowGroup(kind);
}

void CVideoTitleAdvancedDlg::OnColour(UINT id)
{
    TitleData* t = GetTitleData(object);
    const auto kind = static_cast<int>(id - IDC_TTA_SHADOW_COLOR);
    CZQ_UniButton& button = m_colours[static_cast<size_t>(kind)];
    if (t && button.GetSafeHwnd())
        ColourOf(*t, kind) = button.GetColor(ZQB_COLOR_MARKER);
}

void CVideoTitleAdvancedDlg::OnFilled()
{
    if (TitleData* t = GetTitleData(object))
        t->td_OutlineFilled = IsDlgButtonChecked(IDC_TTA_OUTLINE_FILLED) == BST_CHECKED;
}

void CVideoTitleAdvancedDlg::OnHighResolution()
{
    TitleData* t = GetTitleData(object);
    if (!t)
        return;
    const bool on = IsDlgButtonChecked(IDC_TTA_HIGH_RESOLUTION) == BST_CHECKED;
    // The earlier answer is dropped only when the setting really changes; a click that ends in the
    // same state keeps it. The comparison needs the old flag, so it precedes the assignment.
    if (on != ((t->td_Flags & kHighResolution) != 0))
        t->td_Flags &= ~TITLE_FLAG_LARGE_RENDER_ANSWERED;
    t->td_Flags = on ? (t->td_Flags | kHighResolution) : (t->td_Flags & ~kHighResolution);
}

void CVideoTitleAdvancedDlg::OnNumberTyped(UINT id)
{
    for (const EffectGroup& g : kGroups)
        for (size_t i = 0; i < 2; ++i) {
            if (g.edits[i] != static_cast<int>(id) || !g.spins[i])
                continue;
            const int spin = SpinPosition(Item(g.spins[i]));
            // The spin's position is the fallback, so an emptied edit yields the same number and
            // leaves the spin alone.
            const int value = ClampNumericEdit(this, g.edits[i], -kSizeLimit, kSizeLimit, spin);
            if (value != spin)
                ::SendMessage(Item(g.spins[i]), UDM_SETPOS32, 0, value);
        }
}

void CVideoTitleAdvancedDlg::OnOK()
{
    CZQPako_BeautyDialog::OnOK();
    TitleData* t = GetTitleData(object);
    // The spins of a dialog that was never filled hold nothing of the title.
    if (!t || !m_filled)
        return;
    // This is where typed sizes enter the record; switches and colours are there already. The null
    // second size of the outline also guards its spin id of 0.
    for (int kind = 0; kind < static_cast<int>(kGroups.size()); ++kind) {
        const auto sizes = SizesOf(*t, kind);
        for (size_t i = 0; i < 2; ++i)
            if (sizes[i])
                *sizes[i] = SpinPosition(Item(kGroups[static_cast<size_t>(kind)].spins[i]));
    }
}

void CVideoTitleAdvancedDlg::OnCancel()
{
    CZQPako_BeautyDialog::OnCancel();
    TitleData* t = GetTitleData(object);
    if (!t)
        return;
    // Restores the saved fields whether or not they changed, including changes
    // EnsureVisibleTitleEffect made to them. A setting newly edited by this dialog must be added
    // to Saved, to OnInitDialog and here.
    object->ple_PictureFlags = m_saved.pictureFlags;
    t->td_Flags = m_saved.flags;
    t->td_ShadowColor = m_saved.shadow;
    t->td_OutlineColor = m_saved.outline;
    t->td_3DColor = m_saved.depth;
    t->td_OutlineFilled = m_saved.filled;
    t->td_ShadowOffsetX = m_saved.shadowX;
    t->td_ShadowOffsetY = m_saved.shadowY;
    t->td_OutlineWidth = m_saved.outlineWidth;
    t->td_3DWidth = m_saved.depthWidth;
    t->td_3DHeight = m_saved.depthHeight;
}
