/*
 * Asks in two modal dialogs which kind of recording or disc copy is wanted and passes the answer
 * on as a menu command. Each button stores a number in choice and calls OnOK, which closes the
 * dialog and saves the number in the program settings. The ChooseRecordingSource and
 * ChooseCopySource functions then translate choice into a command id and send it to the main
 * frame. A cancelled dialog neither saves nor sends anything.
 */
#include "recording/SourceChoice.h"

#include "core/Messages.h"
#include "model/ModelServices.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"
#include "core/SettingsServices.h"

#include <string>

namespace {

// The number is stored as decimal text, since the settings service is given strings here.
void WriteChoice(const char* section, const char* key, int value)
{
    const std::string text = std::to_string(value);
    GetSettingsServices().SetProgramSettingString(section, key, text.c_str());
}

// Command 0 stands for no command and is dropped. Without a frame the application's main window
// gets the message.
void SendToMainFrame(CWnd* mainFrame, UINT command)
{
    CWnd* target = mainFrame ? mainFrame : AfxGetMainWnd();
    if (command && target)
        target->SendMessage(WM_COMMAND, command);
}

} // namespace

BEGIN_MESSAGE_MAP(CRecordDecisionDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_RECDEC_ANALOG, OnAnalog)
    ON_BN_CLICKED(IDC_RECDEC_AUDIO, OnAudio)
    ON_BN_CLICKED(IDC_RECDEC_DIGITAL, OnDigital)
    ON_BN_CLICKED(IDC_RECDEC_DIGITAL2, OnDigitalSecond)
    ON_BN_CLICKED(IDC_RECDEC_DV_MPEG, OnDvAsMpeg)
    ON_BN_CLICKED(IDC_RECDEC_DV_PLAYBACK, OnDvPlayback)
    ON_BN_CLICKED(IDC_RECDEC_COMMAND_6351, OnCommand6351)
    ON_BN_CLICKED(IDC_RECDEC_SCREENCAP, OnScreen)
    ON_BN_CLICKED(IDC_RECDEC_MPEG_BOX, OnMpegBox)
END_MESSAGE_MAP()

CRecordDecisionDlg::CRecordDecisionDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_RECORD_DECISION, parent) {}

BOOL CRecordDecisionDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    for (int id : {IDC_RECDEC_DIGITAL, IDC_RECDEC_AUDIO, IDC_RECDEC_ANALOG})
        CheckDlgButton(id, 0);
    // The box mirrors choice, so a value of RECORD_CHOICE_DV_AS_MPEG set before DoModal shows as
    // ticked.
    CheckDlgButton(IDC_RECDEC_MPEG_BOX, choice == RECORD_CHOICE_DV_AS_MPEG ? 1 : 0);
    // The button is hidden, not removed: its handler stays in the message map, and OnDigital still
    // respects its choice.
    for (int id : {IDC_RECDEC_COMMAND_6351})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    const std::pair<int, UINT> texts[] = {{IDC_RECDEC_AUDIO_TEXT, 1788},
                                          {IDC_RECDEC_ANALOG_TEXT, 1787},
                                          {IDC_RECDEC_SCREEN_TEXT, 8151},
                                          {IDC_RECDEC_DIGITAL_TEXT, 1786}};
    for (const auto& [id, text] : texts)
        SetDlgItemText(id, LoadResString(text));
    SetDlgItemText(IDC_RECDEC_DESCRIPTION, LoadResString(8182));
    return TRUE;
}

// Makes four separate buttons act like one radio group. An id outside the list would clear all
// four.
void CRecordDecisionDlg::CheckOnly(int id)
{
    for (int button : {IDC_RECDEC_ANALOG, IDC_RECDEC_AUDIO, IDC_RECDEC_DIGITAL, IDC_RECDEC_SCREENCAP})
        CheckDlgButton(button, button == id ? 1 : 0);
}

void CRecordDecisionDlg::OnAnalog()
{
    CheckOnly(IDC_RECDEC_ANALOG);
    // The box is read only at the moment of the click, so it has to be ticked first. It decides
    // between commands 35189 and 33405.
    choice = IsDlgButtonChecked(IDC_RECDEC_ANALOG_BOX) ? RECORD_CHOICE_ANALOG_BOX : RECORD_CHOICE_ANALOG;
    OnOK();
}

void CRecordDecisionDlg::OnAudio()
{
    CheckOnly(IDC_RECDEC_AUDIO);
    choice = RECORD_CHOICE_AUDIO;
    OnOK();
}

void CRecordDecisionDlg::OnDigital()
{
    CheckOnly(IDC_RECDEC_DIGITAL);
    // A ticked MPEG box has already set RECORD_CHOICE_DV_AS_MPEG, and that must survive this
    // click. Any other earlier value, such as RECORD_CHOICE_AUDIO, gives way to plain
    // RECORD_CHOICE_DV.
    if (choice != RECORD_CHOICE_DV_AS_MPEG && choice != RECORD_CHOICE_6351)
        choice = RECORD_CHOICE_DV;
    OnOK();
}

void CRecordDecisionDlg::OnDigitalSecond()
{
    CheckOnly(IDC_RECDEC_DIGITAL);
    choice = RECORD_CHOICE_DV_SECOND;
    OnOK();
}

void CRecordDecisionDlg::OnDvAsMpeg()
{
    CheckDlgButton(IDC_RECDEC_AUDIO, 0);
    CheckDlgButton(IDC_RECDEC_ANALOG, 0);
    choice = RECORD_CHOICE_DV_AS_MPEG;
    OnOK();
}

void CRecordDecisionDlg::OnDvPlayback()
{
    choice = RECORD_CHOICE_DV_PLAYBACK;
    OnOK();
}

void CRecordDecisionDlg::OnCommand6351()
{
    choice = RECORD_CHOICE_6351;
    OnOK();
}

void CRecordDecisionDlg::OnScreen()
{
    CheckOnly(IDC_RECDEC_SCREENCAP);
    choice = RECORD_CHOICE_SCREEN;
    OnOK();
}

void CRecordDecisionDlg::OnMpegBox()
{
    // Only prepares choice and leaves the dialog open; OnDigital later confirms it, while the
    // other source buttons overwrite it.
    choice = IsDlgButtonChecked(IDC_RECDEC_MPEG_BOX) ? RECORD_CHOICE_DV_AS_MPEG : RECORD_CHOICE_DV;
}

void CRecordDecisionDlg::OnOK()
{
    // Ends the modal loop but not the object, which lives on the caller's stack, so choice can
    // still be written afterwards.
    CZQPako_BeautyDialog::OnOK();
    WriteChoice("AudioVideo Record", "RecMode", choice);
}

BEGIN_MESSAGE_MAP(CCopyDecisionDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_COPYDEC_COPY, ChooseCopy)
    ON_BN_CLICKED(IDC_COPYDEC_SHRINK, ChooseShrink)
    ON_BN_CLICKED(IDC_COPYDEC_ANALOG, ChooseAnalogCopy)
END_MESSAGE_MAP()

CCopyDecisionDlg::CCopyDecisionDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_COPY_DECISION, parent) {}

BOOL CCopyDecisionDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    SetDlgItemText(IDC_COPYDEC_COPY, LoadResString(5738));
    SetDlgItemText(IDC_COPYDEC_SHRINK, LoadResString(5739));
    SetDlgItemText(IDC_COPYDEC_ANALOG, LoadResString(5740));
    SetDlgItemText(IDC_COPYDEC_COPY_TEXT, LoadResString(2286));
    SetDlgItemText(IDC_COPYDEC_SHRINK_TEXT, LoadResString(2287));
    SetDlgItemText(IDC_COPYDEC_ANALOG_TEXT, LoadResString(5737));
    return TRUE;
}

void CCopyDecisionDlg::ChooseCopy()
{
    choice = 1;
    OnOK();
}

void CCopyDecisionDlg::ChooseShrink()
{
    choice = 2;
    OnOK();
}

void CCopyDecisionDlg::ChooseAnalogCopy()
{
    choice = 3;
    OnOK();
}

// Saves 1, 2 or 3 after a click on a button, and whatever choice held before if OK comes without
// one.
void CCopyDecisionDlg::OnOK()
{
    CZQPako_BeautyDialog::OnOK();
    WriteChoice("Disc", "CopyMode", choice);
}

// The ids must match the main frame's command handlers. An unknown choice gives 0, which
// SendToMainFrame ignores.
UINT RecordChoiceCommand(int choice)
{
    switch (choice) {
    case RECORD_CHOICE_ANALOG: return 33405;
    case RECORD_CHOICE_DV: return 33311;
    case RECORD_CHOICE_AUDIO: return 33192;
    case RECORD_CHOICE_DV_SECOND: return 34175;
    case RECORD_CHOICE_DV_AS_MPEG: return 33419;
    case RECORD_CHOICE_DV_PLAYBACK: return 34377;
    case RECORD_CHOICE_6351: return 35093;
    case RECORD_CHOICE_ANALOG_BOX: return 35189;
    case RECORD_CHOICE_SCREEN: return 35298;
    default: return 0;
    }
}

// Anything but 2 and 3 counts as a plain copy, so there is always a command to send. Choice 3
// shares 33405 with RECORD_CHOICE_ANALOG.
UINT CopyChoiceCommand(int choice) { return choice == 2 ? 34180 : choice == 3 ? 33405 : 34179; }

void ChooseRecordingSource(CWnd* mainFrame)
{
    CRecordDecisionDlg dialog(mainFrame ? mainFrame : AfxGetMainWnd());
    // The command goes out only after DoModal has returned, so its handler does not run on top of
    // this dialog. SendMessage waits until that handler is done.
    if (dialog.DoModal() == IDOK)
        SendToMainFrame(mainFrame, RecordChoiceCommand(dialog.choice));
}

void ChooseCopySource(CWnd* mainFrame)
{
    CCopyDecisionDlg dialog(mainFrame ? mainFrame : AfxGetMainWnd());
    if (dialog.DoModal() == IDOK)
        SendToMainFrame(mainFrame, CopyChoiceCommand(dialog.choice));
}
