// "Cerca notizie e workshop...": the term to search the knowledge
// community for. The edit shows a prompt until it first gets the focus;
// a term is only taken from an edit the user went into.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

class CZqKnowledgeDialog : public CZQPako_BeautyDialog {
public:
    explicit CZqKnowledgeDialog(CWnd* parent);

    // After OK: the term typed, or empty.
    const std::string& SearchTerm() const { return m_searchTerm; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool m_edited = false;
    std::string m_searchTerm;
};
