// The logging console: the log file, the global threshold and the level of
// every log channel of the running program, edited in a skinned dialog.
#pragma once

#include "core/LogChannels.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/StandardControls.h"

class CLoggerControlDialog : public CZQPako_BeautyDialog {
public:
    explicit CLoggerControlDialog(CWnd* parent = nullptr);

    // Runs the dialog on a copy of the record; on OK the sizes, threshold,
    // path and levels go back into it. True for OK.
    bool DoModalWithData(LoggerConsoleRecord& record);
    const LoggerConsoleRecord& GetRecord() const { return m_record; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnChannelSelected();
    void OnChannelLevelChanged();
    DECLARE_MESSAGE_MAP()

private:
    // The entry index of the selected channel, -1 for none.
    int SelectedEntry() const;
    void ShowSelectedLevel();

    LoggerConsoleRecord m_record;
    CListBox m_channels;
    bool m_showing = false;
};

// Runs the console over the main window on the record; true for OK.
bool RunLoggingConsoleDialog(LoggerConsoleRecord& record);
