/*
 * Runs two modal dialogs that edit one set of curve values. The outer dialog starts from a copy of
 * the last accepted values, or from the defaults, and keeps it in m_values until it closes. Its
 * own controls cover mode, normalizing, shape and note value, while the nested options dialog
 * edits the parts, levels and shift on copies of its own. Values move inward when the options open
 * and back only on OK, and the outer OK then stores the whole set for the next dialog.
 */
#include "editing/VolumeCurveDialogs.h"

#include "editing/DialogControls.h"

#include "platform/mfc/DataExchange.h"
#include "platform/user/Edit.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The values of the last dialog that ended with OK.
std::optional<RubberCurveSettings>& Remembered()
{
    static std::optional<RubberCurveSettings> settings;
    return settings;
}

// The pattern's own controls: the note values, the shapes and the options.
constexpr int kPatternControls[] = {IDC_RUBBER_NOTE,       IDC_RUBBER_NOTE_QUARTER, IDC_RUBBER_NOTE_HALF,
                                    IDC_RUBBER_NOTE_WHOLE, IDC_RUBBER_SHAPE,        IDC_RUBBER_SHAPE_TRIANGLE,
                                    IDC_RUBBER_SHAPE_SAW,  IDC_RUBBER_SHAPE_SINE,   IDC_RUBBER_OPTIONS};

// Empty or non-numeric text counts as 0, and "12a" as 12, so a half-typed field never stops the
// calculation.
int EditNumber(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
}

void SetSpinRange(CWnd* dialog, int id, int lower, int upper)
{
    ::SendMessage(::GetDlgItem(dialog->GetSafeHwnd(), id), UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

} // namespace

// A dialog already constructed keeps its own copy, and its OK fills the store again.
void ForgetRubberCurveSettings() { Remembered().reset(); }

// ---- the pattern options ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRubberOptionsDialog, CDialog)
    ON_CONTROL(EN_CHANGE, IDC_RUBBER_FIRST_PART, OnFirstPartChanged)
    ON_CONTROL(EN_CHANGE, IDC_RUBBER_SECOND_PART, OnSecondPartChanged)
END_MESSAGE_MAP()

CRubberOptionsDialog::CRubberOptionsDialog(CWnd* parent) : CDialog(IDD_RUBBER_OPTIONS, parent) {}

BOOL CRubberOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The ranges bind only the spin buttons; typed numbers are checked by the exchange on OK.
    SetSpinRange(this, IDC_RUBBER_FIRST_PART_SPIN, 0, 100);
    SetSpinRange(this, IDC_RUBBER_SECOND_PART_SPIN, 0, 100);
    SetSpinRange(this, IDC_RUBBER_SHIFT_SPIN, -50, 50);
    return TRUE;
}

void CRubberOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    // Each range check directly follows the exchange of its field, because a failed check returns
    // the focus to the field exchanged last.
    DDX_Text(dx, IDC_RUBBER_FIRST_PART, m_firstPart);
    DDV_MinMaxInt(dx, m_firstPart, 0, 100);
    DDX_Text(dx, IDC_RUBBER_SECOND_PART, m_secondPart);
    DDV_MinMaxInt(dx, m_secondPart, 0, 100);
    DDX_Text(dx, IDC_RUBBER_UPPER_LEVEL, m_upperLevel);
    DDV_MinMaxInt(dx, m_upperLevel, 0, 100);
    DDX_Text(dx, IDC_RUBBER_LOWER_LEVEL, m_lowerLevel);
    DDV_MinMaxInt(dx, m_lowerLevel, 0, 100);
    DDX_Text(dx, IDC_RUBBER_SHIFT, m_shift);
    DDV_MinMaxInt(dx, m_shift, -50, 50);
}

void CRubberOptionsDialog::OnFirstPartChanged()
{
    KeepPartsWithinPeriod(IDC_RUBBER_FIRST_PART, IDC_RUBBER_SECOND_PART);
}

void CRubberOptionsDialog::OnSecondPartChanged()
{
    KeepPartsWithinPeriod(IDC_RUBBER_SECOND_PART, IDC_RUBBER_FIRST_PART);
}

// The field just typed in wins: with 70 typed beside 50 the sum is 120, so the other becomes 30.
void CRubberOptionsDialog::KeepPartsWithinPeriod(int changed, int other)
{
    const int part = EditNumber(this, changed);
    if (part + EditNumber(this, other) <= 100)
        return;
    // A part typed beyond the whole period leaves the other none (never a
    // negative number written as unsigned).
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(std::max(0, 100 - part)));
    // Setting the text raises the other field's change notification, which calls this again with
    // the roles swapped. At 70 and 30 the sum is 100 and it ends there. A typed 130 first sets the
    // other to 0, then the nested call cuts the 130 to 100.
    SetDlgItemText(other, text);
}

// ---- the curve kind --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCreateRubberDialog, CDialog)
    ON_BN_CLICKED(IDC_RUBBER_PATTERN, OnPattern)
    ON_BN_CLICKED(IDC_RUBBER_FOLLOW, OnFollow)
    ON_BN_CLICKED(IDC_RUBBER_OPTIONS, OnOptions)
END_MESSAGE_MAP()

CCreateRubberDialog::CCreateRubberDialog(CWnd* parent, bool hasAudio)
    : CDialog(IDD_CREATE_RUBBER, parent), m_values(Remembered().value_or(RubberCurveSettings{})), m_hasAudio(hasAudio)
{
}

INT_PTR CCreateRubberDialog::DoModal()
{
    const INT_PTR result = CDialog::DoModal();
    if (result == IDOK)
        Remembered() = m_values;
    return result;
}

BOOL CCreateRubberDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // EnableForMode leaves this button alone, so it stays disabled when the mode changes.
    if (!m_hasAudio)
        EnableControl(this, IDC_RUBBER_FOLLOW, false);
    EnableForMode(m_values.mode);
    return TRUE;
}

void CCreateRubberDialog::DoDataExchange(CDataExchange* dx)
{
    // A radio value is the button's index within its group, so button order must match the
    // numbering of the settings.
    DDX_Radio(dx, IDC_RUBBER_PATTERN, m_values.mode);
    DDX_Check(dx, IDC_RUBBER_NORMALIZE, m_values.normalize);
    DDX_Radio(dx, IDC_RUBBER_SHAPE, m_values.shape);
    DDX_Radio(dx, IDC_RUBBER_NOTE, m_values.noteValue);
}

void CCreateRubberDialog::OnPattern() { EnableForMode(RUBBER_MODE_PATTERN); }

void CCreateRubberDialog::OnFollow() { EnableForMode(RUBBER_MODE_FOLLOW); }

void CCreateRubberDialog::EnableForMode(int mode)
{
    // Every value but follow counts as pattern, including -1 for no button checked.
    const bool pattern = mode != RUBBER_MODE_FOLLOW;
    EnableControl(this, IDC_RUBBER_NORMALIZE, !pattern);
    for (const int id : kPatternControls)
        EnableControl(this, id, pattern);
}

void CCreateRubberDialog::OnOptions()
{
    CRubberOptionsDialog options(this);
    options.m_firstPart = m_values.firstPart;
    options.m_secondPart = m_values.secondPart;
    options.m_upperLevel = m_values.upperLevel;
    options.m_lowerLevel = m_values.lowerLevel;
    options.m_shift = m_values.shift;
    if (options.DoModal() != IDOK)
        return;
    // After Cancel m_values is untouched; after OK the values still depend on the outer dialog's
    // OK to be remembered.
    m_values.firstPart = options.m_firstPart;
    m_values.secondPart = options.m_secondPart;
    m_values.upperLevel = options.m_upperLevel;
    m_values.lowerLevel = options.m_lowerLevel;
    m_values.shift = options.m_shift;
}
