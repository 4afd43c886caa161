/*
 * Asks for a number in a modal dialog and repeats the question until the answer fits the bounds.
 * AskNumberInRange builds a fresh CNumber for each round, DoDataExchange moves the value between
 * the float and the edit field, and the range message is shown between rounds.
 */
#include "shell/NumberDialog.h"

#include "ResourceIds.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "core/StringTable.h"
#include "platform/mfc/WinApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT kRangeMessage = 399;
constexpr size_t kMaxText = 255;

std::string Text(UINT id) { return StringTableText(id).substr(0, kMaxText); }

std::string Bound(float bound)
{
    char text[64];
    // Bounds within the tolerance of a whole number lose their decimals: 50 gives "50", 0.5 gives
    // "0.50".
    if (IsNearlyEqual(bound, std::round(double(bound)), 1e-6))
        std::snprintf(text, sizeof text, "%.0f", double(bound));
    else
        std::snprintf(text, sizeof text, "%.2f", double(bound));
    return text;
}

} // namespace

CNumber::CNumber(CWnd* parent) : CDialog(IDD_NUMBER, parent) {}

BOOL CNumber::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(AfxGetMainWnd());
    SetWindowText(title.c_str());
    SetDlgItemText(IDC_NUMBER_TEXT, message.c_str());
    if (GetDlgItem(IDC_NUMBER_COMMENT))
        SetDlgItemText(IDC_NUMBER_COMMENT, comment.c_str());
    if (CWnd* edit = GetDlgItem(IDC_NUMBER_EDIT))
        GotoDlgCtrl(edit);
    // FALSE tells the framework that the focus was already placed, so it does not move it off the
    // edit field.
    return FALSE;
}

void CNumber::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    CString text;
    if (!dx->m_bSaveAndValidate) {
        char written[64];
        std::snprintf(written, sizeof written, "%g", double(value));
        text = written;
    }
    DDX_Text(dx, IDC_NUMBER_EDIT, text);
    // Text that does not begin with a number reads as 0, which then goes through the caller's
    // range check.
    if (dx->m_bSaveAndValidate)
        value = std::strtof(text.GetString(), nullptr);
}

std::string FormatNumberRangeMessage(float minimum, float maximum)
{
    // The table's text is the format; the bounds fill its two "%s".
    std::string message = Text(kRangeMessage);
    // The minimum replaces the first "%s", so the next search finds the one for the maximum. A
    // text with fewer placeholders simply omits the bound.
    for (const std::string& bound : {Bound(minimum), Bound(maximum)})
        if (const size_t at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, bound);
    return message;
}

void ShowNumberRangeMessage(float minimum, float maximum)
{
    ShowMessage(FormatNumberRangeMessage(minimum, maximum).c_str());
}

bool AskNumberInRange(float* value, UINT titleId, UINT textId, UINT commentId, float minimum, float maximum)
{
    if (!value)
        return false;
    const std::string title = Text(titleId), message = Text(textId), comment = Text(commentId);
    char start[64];
    // The start value is saved as text before the caller's variable is overwritten; each new round
    // begins from it again, not from the rejected number.
    std::snprintf(start, sizeof start, "%f", double(*value));
    *value = 0;
    for (;;) {
        CNumber dialog;
        dialog.title = title;
        dialog.message = message;
        dialog.comment = comment;
        dialog.value = std::strtof(start, nullptr);
        if (dialog.DoModal() != IDOK)
            return false;
        *value = dialog.value;
        // Both bounds are allowed values: with 50 to 200, 200 passes and 201 asks again.
        if (maximum >= minimum && (*value < minimum || *value > maximum)) {
            ShowNumberRangeMessage(minimum, maximum);
            continue;
        }
        return true;
    }
}
