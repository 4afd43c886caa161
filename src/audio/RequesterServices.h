// Services of the requesters of the application shell for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "platform/shell/Shell.h"
#include "platform/win32/MessageBoxCodes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct FlexRequest;

struct RequesterServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"RequesterServices", 15, "requesters of the application shell"};

    // The file requester fills `path` (folder and name) and tells whether the
    // user changed the proposal; false: cancelled.
    // Empty: No requester: taken as cancelled, nothing is opened or written.
    SERVICE(AskFileName, bool(UINT titleId, UINT filterId, const char* proposal, char* path, int size, bool* changed),
            false);

    // The text requester fills `text`; false: cancelled.
    // Empty: No requester: the proposal is taken as the answer.
    SERVICE(AskText, bool(UINT titleId, const char* proposal, char* text, int size), true);

    // Empty: No requester: the first button, which is the go-ahead these questions offer.
    SERVICE(AskTwoButtons, int(const char* text, UINT firstButtonId, UINT secondButtonId), 1);
    // The same question with a "don't show again" box: a ticked answer is
    // kept under `key` and given without asking from then on.
    // Empty: No requester: the first button, as above.
    SERVICE(AskKeyedTwoButtons,
            int(const char* text, UINT firstButtonId, UINT secondButtonId, const char* key, UINT icon), 1);
    // A question of the string table with two buttons that the user may
    // choose not to be asked again (flags as the shell's hideable messages):
    // 1 for the first button, else 2.
    // Empty: No requester: the first button, as above.
    SERVICE(AskHideableQuestionId, int(UINT textId, UINT button1Id, UINT button2Id, DWORD flags), 1);

    // Empty: No message box is shown.
    SERVICE(ShowMessageId, void(UINT id));

    // Empty: No requester to ask: the save goes ahead as the user asked for it.
    SERVICE(ConfirmOverwrite, bool(const char* path), true);

    // The colour dialog; false: cancelled (or no dialog).
    // Empty: No colour dialog: taken as cancelled, the colour stays.
    SERVICE(ChooseColor, bool(COLORREF initial, COLORREF* out), false);

    // The folder requester (title and label strings) starting in `start`;
    // fills `folder`, false: cancelled.
    // Empty: No requester: taken as cancelled, folder untouched.
    SERVICE(AskDirectory, bool(UINT titleId, UINT labelId, const char* start, char* folder, int size), false);

    // A notice with one button that the user may hide for good (its answer
    // kept under the key); without it the notice is shown every time.
    // Empty: The notice is not offered as hideable.
    SERVICE(ShowHideableNotice, void(const char* text, UINT buttonId, const char* key));

    // The file requester with a subject field (title and group files): the
    // subject comes in as the proposal and goes out as the user left it;
    // false when cancelled.
    // Empty: No requester, so the save is cancelled.
    SERVICE(AskFileNameWithSubject,
            bool(UINT titleId, UINT filterId, const char* proposal, char* path, int size, std::string* subject), false);

    // The requester of a missing file with three buttons: the number of the
    // button pressed (1 to 3), 0 when it was closed.
    // Empty: No requester: the first button.
    SERVICE(AskThreeButtons, int(const char* text, UINT first, UINT second, UINT third), 1);

    // The same requester where it reports a success and offers what to do
    // next: it shows the information icon in place of the warning.
    // Empty: No requester: the second button.
    SERVICE(AskThreeButtonsAfterSuccess, int(const char* text, UINT first, UINT second, UINT third), 2);

    // Empty: The message is not shown.
    SERVICE(ShowMessageText, void(const char* text));

    // Progress bar of the main frame.
    // Empty: No progress window: the work runs without one.
    SERVICE(ProgressOpen, void(const char* text, int kind));

    // Empty: No progress window: nobody can ask to cancel.
    SERVICE(ProgressSetPos, int(int64_t position, int64_t from, int64_t to), 0);

    // Empty: No progress window: the work runs without one.
    SERVICE(ProgressClose, void());

    // A "please wait" window over a blocking step, open until closed; while
    // one is open a further one stays windowless.
    // Empty: No window: the step runs without one.
    SERVICE(OpenPleaseWait, void(const char* text));

    // Empty: No window to close.
    SERVICE(ClosePleaseWait, void());

    // The global progress of preloading.
    // Empty: No progress window: the work runs without one.
    SERVICE(PlaybackProgressOpen, void(const char* text, int32_t steps));

    // Empty: No progress window: nobody can ask to cancel.
    SERVICE(ProgressStep, void());

    // Empty: No progress window: the work runs without one.
    SERVICE(PlaybackProgressClose, void());

    // 1 "Avvio" (start), anything else cancels.
    // Empty: No requester: any answer but 1 cancels, so the playout does not start.
    SERVICE(AskStartPlayout, int(), 2);

    // The requester's answer (1..4), -1 when it could not be shown.
    // Empty: No requester could be shown: callers take their no-answer path.
    SERVICE(ShowFlexRequester, int(FlexRequest* request), -1);

    // Default: the hint through the requester sink
    // Empty: The hint is shown by the loader's own message.
    SERVICE(ShowFilmLoadingHint, void());

    // The copy's name for a DVD title file; 1 with the chosen path, 0 when
    // cancelled.
    // 1, the proposal kept
    // Empty: Nobody to ask, so the proposed name is kept.
    SERVICE(AskDvdVobCopyName, int(std::string* path, const char* source), 1);

    // The count-down dialog, modal: IDOK when it ran out or the user
    // confirmed (the program's own count-down unless a caller puts another).
    // IDCANCEL: nothing is switched off
    // Empty: No count-down shown counts as stopped, so nothing is switched off.
    SERVICE(RunCountDown, INT_PTR(int seconds, HWND parent), INT_PTR(IDCANCEL));

    // The number requester: the value in and out, title, caption and text
    // ids, bounds; false: cancelled (or no requester).
    // Empty: No requester counts as cancelled, so nothing changes.
    SERVICE(AskNumberValue,
            bool(double* value, unsigned titleId, unsigned captionId, unsigned textId, double minimum, double maximum),
            false);

    // A save requester (title and filter string ids) starting with `path`;
    // false: cancelled.
    // Empty: No requester: counts as cancelled, nothing is saved.
    SERVICE(AskSavePath, bool(UINT titleId, UINT filterId, char* path, int size), false);

    // Empty: No file dialog: counts as cancelled.
    SERVICE(AskFileNameEx,
            int(char* path, const char* title, const char* folder, const char* name, const char* filter,
                int filterIndex, DWORD flags, void* extra),
            0);

    // Empty: No file dialog: counts as cancelled, no files.
    SERVICE(AskFileNames,
            int(std::vector<std::string>* files, const char* title, const char* folder, const char* name,
                const char* filter, DWORD flags, void* extra),
            0);

    // Requester with buttons; the chosen button (0-based), -1 when not shown.
    // Empty: No requester: counts as not shown.
    SERVICE(AskMessage, int(int32_t stringId, const int32_t* buttons, int count, const char* dontShowKey), -1);
};

inline RequesterServices& GetRequesterServices() { return ServiceTable<RequesterServices>(); }
