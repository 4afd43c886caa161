// The recorder's two small windows: the notice shown while a capture
// connects to the device, and the developer's status window of the
// recorder ("VCR Status"), which the recorder fills with its values.
#pragma once

#include "diagnostics/DebugDialog.h"
#include "gui/dialogs/PakoBeautyDialog.h"

class CRecorder;

constexpr UINT IDD_RECORDER_WORKER = 5402, IDD_RECORDER_INFO = 134;
// The status window's buttons and its picture correction ("Korrektur").
constexpr UINT IDC_RECINFO_GO = 4983, IDC_RECINFO_PLUS = 4984, IDC_RECINFO_MINUS = 4985, IDC_RECINFO_CORRECTION = 4986;

// "Connessione all'hardware in corso!": shown from construction, over the
// owner, to destruction.
class CVideoRecorderWorkerWindow : public CZQPako_BeautyDialog {
public:
    explicit CVideoRecorderWorkerWindow(CWnd* owner);
    ~CVideoRecorderWorkerWindow() override;
    BOOL OnInitDialog() override;
};

// Lives until it is closed; it deletes itself and the recorder forgets it.
class CVideoRecorderINFO : public CZQ_DebugDialog {
public:
    CVideoRecorderINFO();
    ~CVideoRecorderINFO() override;

    void LinkRecorder(CRecorder* recorder) { m_pRecorder = recorder; }
    CRecorder* Recorder() const { return m_pRecorder; }
    // Space plays in the editor's active view; every key but F4 and Escape
    // is the parent window's.
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    // The buttons are the recorder's (with Shift as it is held).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

private:
    CRecorder* m_pRecorder = nullptr;
};

// With the program's monitor: the status window, linked with the recorder
// both ways; null without a monitor or when it cannot be made.
CVideoRecorderINFO* ShowRecorderInfoWindow();
