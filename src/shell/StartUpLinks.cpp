/*
 * Connects service tables used elsewhere in the program to the dialogs and recording functions
 * that fulfil them. The small functions here adapt one side to the other: they reorder buttons,
 * translate answers, copy between strings and caller buffers, and convert number types.
 * InstallStartUpLinks fills the tables and RemoveStartUpLinks empties them again, so the two must
 * be kept in step.
 */
#include "shell/StartUpLinks.h"

#include "core/File.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "gui/controls/ColorChooser.h"
#include "import/ImportFileFilters.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/FileDialogs.h"
#include "platform/win32/MessageBoxCodes.h"
#include "audio/RecordUnit.h"
#include "recording/RecordDialog.h"
#include "recording/RecordWindow.h"
#include "recording/SourceChoice.h"
#include "shell/ContentFolderLinks.h"
#include "shell/CountDownTimerDlg.h"
#include "shell/FileRequesters.h"
#include "shell/FlexReq.h"
#include "shell/MediaCopyNames.h"
#include "shell/ModelRequesters.h"
#include "shell/NumberDialog.h"
#include "shell/ProgramSettings.h"
#include "shell/RenameDlg.h"
#include "shell/Req.h"
#include "shell/RequesterQuestions.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"

#include <string>

namespace {

// The import's requester fills a buffer of MAX_PATH characters.
int AskImportFile(char* path, const char* title, const char* folder, const char* name, const char* filter,
                  int filterIndex, DWORD flags, void*)
{
    // Local copies, because the requester takes both by pointer; anything it writes into them is
    // dropped here. A null folder or name becomes an empty text.
    std::string start = folder ? folder : "";
    std::string proposal = name ? name : "";
    std::string chosen;
    // The answer is 1 only when a name was chosen and also copied into the caller's buffer. The
    // copy is not tried after a cancel.
    return AskFileNameTitled(&chosen, title ? title : "", &start, &proposal, filter, filterIndex, true, flags,
                             nullptr) &&
           CopyWholePath(chosen, path, MAX_PATH);
}

int AskImportFiles(std::vector<std::string>* files, const char* title, const char* folder, const char* name,
                   const char* filter, DWORD flags, void*)
{
    return AskOpenFileNames(files, title, folder, name, filter, flags);
}

// The record window's buttons are first, second, third (1, 2, 3); the
// requester lays them out first, third, second and answers 1, 5 or 2, the
// second also for Escape.
int AskThreeButtonsWithIcon(const char* text, UINT first, UINT second, UINT third, UINT icon)
{
    switch (AskThreeButtons(text, first, second, third, icon)) {
    case 1: return 1;
    case 5: return 3;
    // Answer 2 and anything unexpected count as the second button, so an odd result never starts
    // what the first or third offers.
    default: return 2;
    }
}

int AskRecordThreeButtons(const char* text, UINT first, UINT second, UINT third)
{
    return AskThreeButtonsWithIcon(text, first, second, third, MB_ICONEXCLAMATION);
}

// After a finished job Return only closes the box: it answers as the
// second button, as Escape does, rather than starting what the first offers.
int AskThreeButtonsAfterSuccess(const char* text, UINT first, UINT second, UINT third)
{
    // Button 3 of this box is the caller's second one, because the texts are passed as first,
    // third, second. Changing that order means changing these numbers and the switch below.
    const DWORD style = FlexStyle::EnterButton(3) | FlexStyle::EscapeButton(3);
    const std::string a = StringTableText(first), b = StringTableText(second), c = StringTableText(third);
    // Only the low three bits of the result are compared. A 2 is the box's middle button, which is
    // the caller's third, so it returns 3; a 3 falls to the default and returns 2.
    switch (ShowReqDialogSimple(style, text, a.c_str(), c.c_str(), b.c_str(), nullptr, MB_ICONINFORMATION, nullptr) &
            7) {
    case 1: return 1;
    case 2: return 3;
    default: return 2;
    }
}

// The path buffer serves both ways: its text is the starting proposal, and the chosen path
// replaces it.
bool AskRecordSavePath(UINT titleId, UINT filterId, char* path, int size)
{
    const std::string proposal = path ? path : "";
    std::string folder = proposal;
    std::string chosen;
    // The size is tested first, so no requester opens when there is no room for an answer, and the
    // cast to size_t cannot turn a negative size into a huge one.
    return size > 0 && AskFileName(&chosen, titleId, &folder, nullptr, filterId, ASKFILE_SAVE_FORM) &&
           CopyWholePath(chosen, path, size_t(size));
}

// The one-field name dialog; titleId 0 keeps its caption.
bool AskTextInDialog(UINT titleId, const char* proposal, char* text, int size)
{
    // Checked before the dialog is made, so the user is not asked for a text that could not be
    // returned.
    if (!text || size <= 0)
        return false;
    CRenameDlg dialog(AfxGetMainWnd(), titleId, proposal ? proposal : "");
    // Leaving the dialog in any way but OK keeps the caller's buffer unchanged.
    if (dialog.DoModal() != IDOK)
        return false;
    StrCopySafe(text, dialog.GetName().c_str(), size_t(size));
    return true;
}

bool ChooseColorInDialog(COLORREF initial, COLORREF* out)
{
    // The dialog works on a copy; the caller's colour is written only after it was accepted.
    COLORREF colour = initial;
    if (!out || !ChooseColorDialog(AfxGetMainWnd(), &colour, nullptr))
        return false;
    *out = colour;
    return true;
}

// Text 3985 with "Avvio" (1) and "Annulla" (2); Enter starts, Escape cancels.
int AskStartPlayoutRequester()
{
    CFlexReq requester(nullptr, 2);
    requester.SetText("%s", StringTableText(3985).c_str());
    requester.SetButtonText(0, "%s", StringTableText(1974).c_str());
    requester.SetButtonText(1, "%s", StringTableText(1583).c_str());
    // The style counts buttons from 1, while SetButtonText and the result of DoModal count from 0.
    requester.SetStyle(FlexStyle::EnterButton(1) | FlexStyle::EscapeButton(2));
    // Index 0, the start button, becomes 1. Every other result becomes 2, so closing the box in
    // another way never starts the playout.
    return requester.DoModal() == 0 ? 1 : 2;
}

// The number dialog works in float; captionId becomes its comment.
bool AskNumberValueInDialog(double* value, unsigned titleId, unsigned captionId, unsigned textId, double minimum,
                            double maximum)
{
    if (!value)
        return false;
    // A float keeps about seven digits, so 0.1 goes in as roughly 0.1000000015 and comes back no
    // more exact. The caller's value is replaced only when the dialog was accepted.
    float number = float(*value);
    // The text comes before the caption here, the reverse of this function's own parameters. All
    // are plain numbers, so the compiler would not notice a mix-up.
    if (!AskNumberInRange(&number, titleId, textId, captionId, float(minimum), float(maximum)))
        return false;
    *value = number;
    return true;
}

// With a key the answer is remembered under it and Enter answers the first
// button.
int AskMessageRequester(int32_t stringId, const int32_t* buttons, int count, const char* dontShowKey)
{
    // One to four buttons are accepted. For anything else the answer is -1, which is no button
    // index, and no box appears.
    if (!buttons || count < 1 || count > 4)
        return -1;
    CFlexReq requester(nullptr, count);
    // The text goes in as an argument of "%s", so a percent sign in the string table is not read
    // as a format.
    requester.SetText("%s", StringTableText(UINT(stringId)).c_str());
    for (int i = 0; i < count; ++i)
        requester.SetButtonText(i, "%s", StringTableText(UINT(buttons[i])).c_str());
    if (dontShowKey && *dontShowKey) {
        requester.SetStyle(FlexStyle::EnterButton(1));
        // If the key is refused, the box is not shown and the caller gets -1.
        if (!requester.SetHideMode(2, dontShowKey))
            return -1;
    }
    return requester.DoModal();
}

} // namespace

// Fills the slots that RemoveStartUpLinks clears. The lambdas capture nothing, so no object has to
// outlive them. A slot added here needs its line there as well.
void InstallStartUpLinks()
{
    InstallModelRequesters();
    InstallFileRequesterTexts();
    RequesterServices& requesters = GetRequesterServices();
    requesters.AskFileNameEx = AskImportFile;
    requesters.AskFileNames = AskImportFiles;
    requesters.AskThreeButtons = AskRecordThreeButtons;
    requesters.AskThreeButtonsAfterSuccess = AskThreeButtonsAfterSuccess;
    requesters.AskSavePath = AskRecordSavePath;
    requesters.AskText = AskTextInDialog;
    // ConfirmOverwriteFile answers true when the file must not be written.
    requesters.ConfirmOverwrite = [](const char* path) { return !ConfirmOverwriteFile(path); };
    requesters.ChooseColor = ChooseColorInDialog;
    requesters.AskStartPlayout = AskStartPlayoutRequester;
    // The slot passes a pointer while the function takes a reference, so a null path is answered
    // with 0 before it is followed.
    requesters.AskDvdVobCopyName = [](std::string* path, const char* source) {
        return path ? AskDvdVobCopyName(*path, source) : 0;
    };
    // The dialog lives on the stack for just this call, which returns when the modal loop ends and
    // passes on its result.
    requesters.RunCountDown = [](int seconds, HWND parent) -> INT_PTR {
        CCountDownTimerDlg countDown(seconds, CWnd::FromHandle(parent));
        return countDown.DoModal();
    };
    requesters.AskNumberValue = AskNumberValueInDialog;
    requesters.AskMessage = AskMessageRequester;
    requesters.AskHideableQuestionId = AskHideableQuestionId;
    GetShellServices().RefreshFolderShortcuts = LinkContentFoldersIntoUserFolder;
    // 'N' and 'S' start and stop a recording from the main window.
    AudioEngineServices& keys = GetAudioEngineServices();
    keys.HandleRecordDialogKeys = [](MSG* message) { return HandleRecordHotkey(message); };
    // Reads the recording state at each call, so the answer is current and not the state at
    // installation.
    keys.IsAudioRecordingRunning = [] { return GetRecordingState().recording; };
    keys.CloseRecordWindowFor = &::CloseRecordWindowFor;
    keys.ForgetRecordingObject = &ForgetTakeObject;
    keys.MarkRangeEndStop = &::MarkRangeEndStop;
    // The copy-decision dialog sends the chosen copy command to the main window.
    keys.AskCopyDecision = [] { ChooseCopySource(); };
}

// Sets every slot filled by InstallStartUpLinks back to null and empties the file dialog texts.
// From then on a caller must test a slot before calling it.
void RemoveStartUpLinks()
{
    RemoveModelRequesters();
    SetFileDialogTexts({});
    GetRequesterServices().AskFileNameEx = nullptr;
    GetRequesterServices().AskFileNames = nullptr;
    GetRequesterServices().AskThreeButtons = nullptr;
    GetRequesterServices().AskThreeButtonsAfterSuccess = nullptr;
    GetRequesterServices().AskSavePath = nullptr;
    GetRequesterServices().AskText = nullptr;
    GetRequesterServices().ConfirmOverwrite = nullptr;
    GetRequesterServices().ChooseColor = nullptr;
    GetRequesterServices().AskStartPlayout = nullptr;
    GetRequesterServices().AskDvdVobCopyName = nullptr;
    GetRequesterServices().RunCountDown = nullptr;
    GetRequesterServices().AskNumberValue = nullptr;
    GetRequesterServices().AskMessage = nullptr;
    GetRequesterServices().AskHideableQuestionId = nullptr;
    GetShellServices().RefreshFolderShortcuts = nullptr;
    GetAudioEngineServices().HandleRecordDialogKeys = nullptr;
    GetAudioEngineServices().IsAudioRecordingRunning = nullptr;
    GetAudioEngineServices().CloseRecordWindowFor = nullptr;
    GetAudioEngineServices().ForgetRecordingObject = nullptr;
    GetAudioEngineServices().MarkRangeEndStop = nullptr;
    GetAudioEngineServices().AskCopyDecision = nullptr;
}
