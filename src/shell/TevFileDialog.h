// The program's own file choosers on the system's open and save dialog: the
// description requester and the open requester with its own remembered file
// type. Single and multiple choices elsewhere go through CZqFileDialog.
#pragma once

#include "platform/user/FileDialogs.h"

#include <string>
#include <vector>

class CWnd;

class CTevFileDialog {
public:
    // Flags use the system's values; kShowDescription is the program's own.
    static constexpr DWORD kShowDescription = 0x1000000;

    CTevFileDialog(bool openForm, std::string title, const std::string& folder, const std::string& fileName,
                   const char* filter, int filterIndex, DWORD flags, CWnd* owner);
    CTevFileDialog(const CTevFileDialog&) = delete;
    CTevFileDialog& operator=(const CTevFileDialog&) = delete;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    // The first file chosen; empty before an OK.
    std::string GetPathName() const;
    // The file type chosen, counted from 1 as the dialog's filter index.
    int GetFilterIndex() const { return m_request.filterIndex + 1; }

protected:
    FileDialogRequest m_request;

private:
    CWnd* m_owner;
    std::vector<std::string> m_chosen;
};

// With a description row (label 2691 "Descrizione") below the file types:
// an open dialog, or one given kShowDescription. Opening shows the
// description a file carries whenever the name changes; saving without one
// asks first.
class CTevFileDialogEx : public CTevFileDialog {
public:
    CTevFileDialogEx(bool openForm, std::string title, const std::string& folder, const std::string& fileName,
                     const char* filter, int filterIndex, DWORD flags, CWnd* owner, std::string description);

    bool ShowsDescription() const { return !m_request.descriptionLabel.empty(); }
    // The field's text: the given description, then after an OK the edited one.
    const std::string& GetDescription() const { return m_request.description; }
};
