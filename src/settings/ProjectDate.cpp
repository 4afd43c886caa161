/*
 * Ties a dialog's text field to a working copy of a project date. Bind must come first, as it
 * stores the dialog and control ids the other methods use. While the user edits, the focus
 * handlers swap the placeholder in and out, and ParseEditText refreshes the ticks and the shown
 * date. Validate then settles flags, ticks and text together, so the record is to be read only
 * after it returned true.
 */
#include "settings/ProjectDate.h"

#include "core/DateTime.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "gui/core/SafeWindow.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// The texts 7771, 7773 and 7774 serve as printf formats: the first takes three strings, the other
// two take the length limit.
constexpr UINT IDS_DATE_NOT_RECOGNISED = 7771;
constexpr UINT IDS_DATE_EXPLANATION = 7773;
constexpr UINT IDS_DATE_TOO_LONG = 7774;
constexpr UINT IDS_APPLY = 7776;
constexpr UINT IDS_CANCEL = 1583;

std::string WithoutQuotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

void CopyDateText(ProjectDateInfo& date, const std::string& text)
{
    std::snprintf(date.text, sizeof date.text, "%s", text.c_str());
}

} // namespace

std::string CDateTimeManager::FieldText() const
{
    CWnd* field = m_dialog ? m_dialog->GetDlgItem(m_fieldId) : nullptr;
    CString text;
    SafeGetWindowText(field, &text);
    return text.GetString();
}

void CDateTimeManager::Bind(CWnd* dialog, const ProjektInfo* source, int fieldId, int displayId, int explanationId)
{
    if (!dialog)
        return;
    m_dialog = dialog;
    m_fieldId = fieldId;
    m_displayId = displayId;
    m_explanationId = explanationId;
    if (source)
        m_date = source->pi_ProjectDate;
    if (explanationId != -1) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(IDS_DATE_EXPLANATION), PROJECT_DATE_TEXT_LEN);
        SafeSetDlgItemText(dialog, explanationId, text);
    }
    std::string shown;
    if (m_date.HasNoDate() && (m_date.flags & PROJECT_DATE_NONE)) {
        shown = FormatProjectDate(m_date, 0, -1);
    } else {
        UpdateDateDisplay();
        shown = FormatProjectDate(m_date, 0, -1);
        // Set only after formatting, so the formatter sees the stored flags. With the flag,
        // Validate accepts the untouched placeholder.
        if (m_date.HasNoDate())
            m_date.flags |= PROJECT_DATE_NONE;
    }
    SafeSetDlgItemText(dialog, fieldId, shown.c_str());
    if (strcasecmp(shown.c_str(), NoProjectDateText().c_str()) != 0)
        m_typed = true;
}

void CDateTimeManager::UpdateDateDisplay()
{
    if (m_displayId == -1)
        return;
    std::string display;
    if (!m_date.HasNoDate()) {
        const std::string date = FormatProjectDate(m_date, 1, -1);
        if (!date.empty())
            display = "( " + date + " )";
    }
    SafeSetDlgItemText(m_dialog, m_displayId, display.c_str());
}

void CDateTimeManager::OnEditKillFocus()
{
    if (!FieldText().empty()) {
        m_typed = true;
        return;
    }
    m_typed = false;
    SafeSetDlgItemText(m_dialog, m_fieldId, NoProjectDateText().c_str());
}

void CDateTimeManager::ParseEditText()
{
    // Only the ticks follow the typing; flags and text keep their old values until Validate.
    m_date.ticks = CDateTime::ParseText(WithoutQuotes(FieldText()).c_str(), true);
    UpdateDateDisplay();
}

void CDateTimeManager::OnEditSetFocus()
{
    if (m_fieldId != -1 && !m_typed)
        SafeSetDlgItemText(m_dialog, m_fieldId, "");
}

bool CDateTimeManager::Validate()
{
    if (!m_dialog || m_fieldId == -1 || !SafeWindowExists(m_dialog->GetDlgItem(m_fieldId)))
        return true;
    const std::string typed = FieldText();
    // An untouched placeholder, or the same text the user already accepted as unrecognised, passes
    // without a second question.
    if (((m_date.flags & PROJECT_DATE_NONE) && strcasecmp(typed.c_str(), NoProjectDateText().c_str()) == 0) ||
        ((m_date.flags & PROJECT_DATE_UNRECOGNISED) && strcasecmp(typed.c_str(), m_date.text) == 0))
        return true;
    const std::string text = WithoutQuotes(typed);
    // Quotes are not counted. A text of exactly PROJECT_DATE_TEXT_LEN characters is already
    // refused; the longest accepted has one less.
    if (text.size() >= size_t(PROJECT_DATE_TEXT_LEN)) {
        char message[512];
        std::snprintf(message, sizeof message, LoadResString(IDS_DATE_TOO_LONG), PROJECT_DATE_TEXT_LEN);
        ShowMessageText(message, MB_OK);
        return false;
    }
    m_date.flags &= ~(PROJECT_DATE_NONE | PROJECT_DATE_UNRECOGNISED);
    m_date.ticks = CDateTime::ParseText(text.c_str(), true);
    if (m_date.ticks == -1) {
        const std::string format = LoadResString(IDS_DATE_NOT_RECOGNISED);
        const std::string apply = LoadResStringDefault(IDS_APPLY, "Applica");
        const std::string cancel = LoadResStringDefault(IDS_CANCEL, "Annulla");
        char question[2048];
        std::snprintf(question, sizeof question, format.c_str(), typed.c_str(), apply.c_str(), cancel.c_str());
        // Any answer but 1 keeps the dialog open. The flags are already cleared by then, so the
        // next Validate parses and asks again.
        if (AskTwoButtons(question, IDS_APPLY, IDS_CANCEL, MB_ICONEXCLAMATION) != 1)
            return false;
        m_date.flags |= PROJECT_DATE_UNRECOGNISED;
    }
    CopyDateText(m_date, text);
    return true;
}
