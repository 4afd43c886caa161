// The program's message boxes on the requester: the platform's MessageBox
// types and answers, boxes from string ids, and the two-button questions
// the user may hide ("do not show this message again").
#pragma once

#include "shell/HiddenDialogs.h"

#include "platform/win32/Types.h"

// How a MessageBox type becomes a requester: the button captions (string
// ids), the style and the icon.
struct MessageBoxRequester {
    UINT captions[3]{};
    int captionCount = 0;
    DWORD style = 0;
    UINT icon = 0;
};
MessageBoxRequester DescribeMessageBox(UINT type, DWORD helpId);
// The MessageBox answer (IDOK...) of the requester's result flags.
int MessageBoxAnswer(UINT type, DWORD result);

// The requester in place of MessageBox: same type bits, same answers; 0
// when no box could be shown.
int ShowRequesterBox(const char* text, UINT type, DWORD helpId);
// The same with the text of a string id (empty when the table lacks it).
int ShowMessageBoxId(UINT stringId, UINT type, DWORD helpId);

// Options of ShowHideableMessage.
constexpr DWORD kHideableOffersCheck = 0x1;  // the box offers not to show the message again
constexpr DWORD kHideableStoredAnswer = 0x8; // a remembered answer is returned as stored

// A two-button message. With kHideableOffersCheck a remembered answer is
// returned without showing anything: as stored with kHideableStoredAnswer,
// else 0 for a remembered 2 and 1 for any other. Otherwise 1 for button 1,
// 2 for anything else; remembered when the box was ticked. A null button 2
// shows button 1 alone.
int ShowHideableMessage(const char* text, const char* button1, const char* button2, DWORD options,
                        const HiddenDialogKey& key);
// The one-time notice after a movie file of the old format was loaded, with
// its "don't show again" key.
void ShowFilmLoadingHint();

// A two-button question with its own title, always hideable: 1 for
// button 1, 2 otherwise.
int ShowHideableQuestion(const char* title, const char* text, const char* button1, const char* button2,
                         const HiddenDialogKey& key);
