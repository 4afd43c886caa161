// A list of text lines with an OK button that can close itself after a
// count-down: the batch conversion shows its results in it, and closes it by
// itself when the computer is to be shut down afterwards.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>
#include <vector>

class CListRequesterWithTimeoutDlg : public CZQPako_BeautyDialog {
public:
    explicit CListRequesterWithTimeoutDlg(CWnd* parent = nullptr);

    void AddLine(const char* text);
    // 0: no count-down. Returns the previous time-out.
    int32_t SetTimeout(int32_t seconds);

    BOOL OnInitDialog() override;
    // Closes with OK, also where the skinned base would keep the dialog
    // open on Enter.
    void OnOK() override;

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string> m_lines;
    int32_t m_timeout = 0;
    int32_t m_elapsed = 0;
};

// Shows the lines modally over the main window.
void ShowListRequesterWithTimeout(const std::vector<std::string>& lines, int32_t timeoutSeconds);
