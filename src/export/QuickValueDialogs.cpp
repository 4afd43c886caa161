/*
 * Moves a value from the caller into a dialog and back: Edit copies it into a member and runs
 * DoModal, OnInitDialog writes it as text, OnOK reads the text again, and Edit passes the member
 * out only on IDOK. The frame rate and aspect ratio dialogs are one class driven by a
 * QuickDecimalRule, and share AcceptValue with the sample rate dialog. The frame size dialog has
 * an OnOK of its own, because its two sides must also suit each other. The second-attempt flags
 * live outside the dialogs and so outlast each of them.
 */
#include "export/QuickValueDialogs.h"

#include "core/TextFormat.h"
#include "export/ExportOptions.h"
#include "platform/user/Edit.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One for each dialog with the scheme, for the whole process: a first
// refused OK marks the text, the next one clamps.
bool g_rateSecondAttempt = false, g_aspectSecondAttempt = false, g_sampleRateSecondAttempt = false;

std::string ItemText(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text.GetString();
}

// Gives the edit the focus with its whole text selected and in view.
void MarkForCorrection(CDialog* dialog, int id)
{
    CWnd* edit = dialog->GetDlgItem(id);
    dialog->GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
}

// The OK of the three one-value dialogs: a value that keeps its rule ends
// the dialog; else the first attempt marks the text and the second clamps.
template <typename Value, typename Parse, typename Invalid, typename Clamp, typename Format>
bool AcceptValue(CDialog* dialog, bool& secondAttempt, Value& held, Parse parse, Invalid invalid, Clamp clamp,
                 Format format)
{
    // Without the edit control the OK is refused here, so MarkForCorrection does not get a null
    // window.
    if (!dialog->GetDlgItem(IDC_QUICK_VALUE))
        return false;
    // The string behind c_str() lives only to the end of this statement, so a parse function must
    // not keep the pointer.
    Value value = parse(ItemText(dialog, IDC_QUICK_VALUE).c_str());
    if (!invalid(value)) {
        held = value;
        return true;
    }
    if (!secondAttempt) {
        MarkForCorrection(dialog, IDC_QUICK_VALUE);
        secondAttempt = true;
        return false;
    }
    // The clamped value goes into the edit only, not into held. The dialog stays open so that the
    // user sees it, and the next OK parses that text anew; what format writes must therefore pass
    // parse and invalid.
    clamp(value);
    dialog->SetDlgItemText(IDC_QUICK_VALUE, format(value).c_str());
    secondAttempt = false;
    return false;
}

// The three skinned dialogs' layout and caption font; false when the
// layout could not be loaded (the base has reported it).
bool LoadQuickLayout(CZQPako_BeautyDialog* dialog, const char* file)
{
    // The layouts name the two standard buttons, which no resource names.
    dialog->RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    // Both names must be registered before LoadDialogLayout reads the layout that refers to them.
    dialog->RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    return dialog->LoadDialogLayout(file, false) &&
           dialog->SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

void SetNumberText(CWnd* dialog, int id, int32_t value)
{
    // The longest int32_t text, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    dialog->SetDlgItemText(id, text);
}

std::string SampleRateText(int32_t rate)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(rate));
    return text;
}

} // namespace

// The rules of the two dialogs of one decimal value.
const QuickDecimalRule kFrameRateRule{"CExportQuickConfFrameRateDlg.ini",
                                      FormatFrameRateText,
                                      ParseDecimalNumber,
                                      IsInvalidFrameRate,
                                      ClampFrameRate,
                                      &g_rateSecondAttempt};
// The dialog keeps a reference to its rule and reaches the flag through a pointer, so a rule must
// outlive the dialogs that use it; these live as long as the process.
const QuickDecimalRule kAspectRatioRule{"CExportQuickConfAspectRatioDlg.ini",
                                        FormatAspectRatioText,
                                        ParseAspectRatio,
                                        IsInvalidAspectRatio,
                                        ClampAspectRatio,
                                        &g_aspectSecondAttempt};

CExportQuickConfDecimalDlg::CExportQuickConfDecimalDlg(UINT templateId, const QuickDecimalRule& rule, CWnd* parent)
    : CZQPako_BeautyDialog(templateId, parent), m_rule(rule)
{
}

// On any result but IDOK the caller's value stays untouched.
INT_PTR CExportQuickConfDecimalDlg::Edit(double& value)
{
    m_value = value;
    const INT_PTR result = DoModal();
    if (result == IDOK)
        value = m_value;
    return result;
}

BOOL CExportQuickConfDecimalDlg::OnInitDialog()
{
    // The base runs first; when the layout then fails to load, centring and filling the edit are
    // skipped.
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadQuickLayout(this, m_rule.layout))
        return TRUE;
    CenterWindow();
    SetDlgItemText(IDC_QUICK_VALUE, m_rule.format(m_value).c_str());
    return TRUE;
}

void CExportQuickConfDecimalDlg::OnOK()
{
    // AcceptValue stores into m_value before the base OnOK ends the modal loop, so Edit finds the
    // accepted value after DoModal. The lambda drops the int that clamp returns.
    if (AcceptValue(
            this, *m_rule.secondAttempt, m_value, m_rule.parse, m_rule.invalid, [this](double& v) { m_rule.clamp(v); },
            m_rule.format))
        CZQPako_BeautyDialog::OnOK();
}

CExportQuickConfFrameRateDlg::CExportQuickConfFrameRateDlg(CWnd* parent)
    : CExportQuickConfDecimalDlg(IDD_QUICK_FRAME_RATE, kFrameRateRule, parent)
{
}

CExportQuickConfAspectRatioDlg::CExportQuickConfAspectRatioDlg(CWnd* parent)
    : CExportQuickConfDecimalDlg(IDD_QUICK_ASPECT_RATIO, kAspectRatioRule, parent)
{
}

CExportQuickConfResDlg::CExportQuickConfResDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_QUICK_RESOLUTION, parent) {}

INT_PTR CExportQuickConfResDlg::Edit(int& width, int& height)
{
    // The opening size is kept apart, because OnOK overwrites m_width and m_height with typed
    // numbers even when it then refuses them.
    m_width = m_openWidth = width;
    m_height = m_openHeight = height;
    const INT_PTR result = DoModal();
    if (result == IDOK) {
        width = m_width;
        height = m_height;
    }
    return result;
}

BOOL CExportQuickConfResDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadQuickLayout(this, "CExportQuickConfResDlg.ini"))
        return TRUE;
    CenterWindow();
    SetNumberText(this, IDC_QUICK_WIDTH, m_width);
    SetNumberText(this, IDC_QUICK_HEIGHT, m_height);
    return TRUE;
}

void CExportQuickConfResDlg::OnOK()
{
    // Each side in turn: a side that breaks the rule is clamped and marked.
    const auto side = [this](int id, int32_t& value, bool (*invalid)(int32_t, int32_t),
                             int (*clamp)(int32_t&, int32_t)) {
        // The member takes the typed number before the test. That is harmless on Cancel, since
        // Edit copies the members out only on IDOK.
        value = LeadingNumber(ItemText(this, id));
        if (!invalid(value, 4) || !GetDlgItem(id))
            return true;
        // The test and the clamp must get the same second argument, or a clamped side could be
        // refused again.
        clamp(value, 4);
        SetNumberText(this, id, value);
        MarkForCorrection(this, id);
        return false;
    };
    // The height is not looked at until the width passes, so one OK corrects and marks at most one
    // side.
    if (!side(IDC_QUICK_WIDTH, m_width, IsInvalidExportFrameWidth, ClampExportFrameWidth) ||
        !side(IDC_QUICK_HEIGHT, m_height, IsInvalidExportFrameHeight, ClampExportFrameHeight))
        return;
    // Both sides can be acceptable while their ratio is not; then the size the dialog opened with
    // returns and the dialog stays open. The casts keep the fraction: 720 by 576 gives 1.25, where
    // integer division would give 1.
    if (IsInvalidAspectRatio(double(m_width) / double(m_height))) {
        m_width = m_openWidth;
        m_height = m_openHeight;
        SetNumberText(this, IDC_QUICK_WIDTH, m_width);
        SetNumberText(this, IDC_QUICK_HEIGHT, m_height);
        return;
    }
    CZQPako_BeautyDialog::OnOK();
}

CExportQuickConfSampleRateDlg::CExportQuickConfSampleRateDlg(CWnd* parent) : CDialog(IDD_QUICK_SAMPLE_RATE, parent) {}

INT_PTR CExportQuickConfSampleRateDlg::Edit(unsigned& rate)
{
    // The member is signed, so a larger rate is cut to INT32_MAX first: 3000000000 becomes
    // 2147483647. The caller sees the cut value only after IDOK.
    m_rate = int32_t(std::min<unsigned>(rate, INT32_MAX));
    const INT_PTR result = DoModal();
    if (result == IDOK)
        rate = unsigned(m_rate);
    return result;
}

BOOL CExportQuickConfSampleRateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    SetDlgItemText(IDC_QUICK_VALUE, SampleRateText(m_rate).c_str());
    return TRUE;
}

void CExportQuickConfSampleRateDlg::OnOK()
{
    // Same two-step acceptance as the decimal dialogs, with int32_t as the value type and a flag
    // of its own.
    if (AcceptValue(
            this, g_sampleRateSecondAttempt, m_rate, ParseSampleRateText, IsInvalidSampleRate,
            [](int32_t& v) { ClampSampleRate(v); }, SampleRateText))
        CDialog::OnOK();
}
