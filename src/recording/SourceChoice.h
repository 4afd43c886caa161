// Two small dialogs that choose what to record and how to copy a disc; after
// OK the main window gets the command that opens the matching capture
// dialog, the audio record window or the disc-copy function.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

// Record choices.
constexpr int RECORD_CHOICE_ANALOG = 1;
constexpr int RECORD_CHOICE_DV = 2;
constexpr int RECORD_CHOICE_AUDIO = 8;
constexpr int RECORD_CHOICE_DV_SECOND = 16;
constexpr int RECORD_CHOICE_DV_AS_MPEG = 32;
constexpr int RECORD_CHOICE_DV_PLAYBACK = 64;
constexpr int RECORD_CHOICE_6351 = 128;
constexpr int RECORD_CHOICE_ANALOG_BOX = 256;
constexpr int RECORD_CHOICE_SCREEN = 512;

class CRecordDecisionDlg : public CZQPako_BeautyDialog {
public:
    explicit CRecordDecisionDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    int choice = 0;

protected:
    void OnAnalog();
    void OnAudio();
    void OnDigital();
    void OnDigitalSecond();
    void OnDvAsMpeg();
    void OnDvPlayback();
    void OnCommand6351();
    void OnScreen();
    void OnMpegBox();
    void CheckOnly(int id);
    DECLARE_MESSAGE_MAP()
};

class CCopyDecisionDlg : public CZQPako_BeautyDialog {
public:
    explicit CCopyDecisionDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void ChooseCopy();
    virtual void ChooseShrink();
    virtual void ChooseAnalogCopy();

    int choice = 1;

protected:
    DECLARE_MESSAGE_MAP()
};

// The main window command of a choice; 0 sends nothing.
UINT RecordChoiceCommand(int choice);
UINT CopyChoiceCommand(int choice);
// Run the dialog modally and send the command to `mainFrame` (the main
// window when null) after OK.
void ChooseRecordingSource(CWnd* mainFrame = nullptr);
void ChooseCopySource(CWnd* mainFrame = nullptr);
