// The date of the event a project's movie shows: formatting a project date
// record for display, and the manager that binds a date text field of a
// dialog to such a record (it shows the record, recognises what the user
// types, shows the recognised date beside the field and checks the text when
// the dialog is confirmed).
#pragma once

#include "model/ProjectDateText.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Wnd.h"

#include <string>

class CDateTimeManager {
public:
    CDateTimeManager() = default;

    void Bind(CWnd* dialog, const ProjektInfo* source, int fieldId, int displayId, int explanationId);
    void UpdateDateDisplay();
    void ParseEditText();
    void OnEditKillFocus();
    void OnEditSetFocus();
    // False when the dialog must stay open (the text is too long, or the
    // user wants to correct an unrecognised one).
    bool Validate();

    // The working copy; the dialog takes it after a successful Validate.
    const ProjectDateInfo& GetProjectDate() const { return m_date; }
    bool IsTyped() const { return m_typed; }

private:
    std::string FieldText() const;

    CWnd* m_dialog = nullptr;
    int m_fieldId = -1;
    int m_displayId = -1;
    int m_explanationId = -1;
    ProjectDateInfo m_date = kNoProjectDate;
    bool m_typed = false; // the field holds the user's own text, not the placeholder
};
