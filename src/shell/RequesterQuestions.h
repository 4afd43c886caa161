// The program's common questions on the self-sizing requester: the dialog
// functions that show it with given texts, and the questions that take
// string ids and answer small integers. Texts are always shown as they are,
// never used as a printf format.
#pragma once

#include "platform/win32/Types.h"

#include <string>

class CWnd;

// The requester with a message and buttons 1 to 4 (the first null or empty
// one ends the row), each with a help id (null: none); the result code
// (button number or 6 for a close, plus 8 when ticked), -1 when text or
// button 1 is missing or no box could be shown.
int ShowReqDialog(DWORD style, const char* text, const char* const buttons[4], const DWORD helpIds[4], UINT icon,
                  CWnd* owner);
int ShowReqDialogSimple(DWORD style, const char* text, const char* button1, const char* button2, const char* button3,
                        const char* button4, UINT icon, CWnd* owner);
// The same with a check box; -1 also when the check box text is missing.
int ShowReqDialogEx(DWORD style, const char* text, const char* checkText, const char* const buttons[4],
                    const DWORD helpIds[4], UINT icon, CWnd* owner);
int ShowReqDialogExSimple(DWORD style, const char* text, const char* checkText, const char* button1,
                          const char* button2, const char* button3, const char* button4, UINT icon, CWnd* owner);

// The message box of a string id with the MessageBox type and help flag.
int ShowMessageIdDirect(UINT id, UINT type, DWORD flag);
// A two-button message the user may hide (setting number 188): 1 for
// button 1, else 2, or the remembered answer.
int AskHideableQuestionId(UINT textId, UINT button1Id, UINT button2Id, DWORD flags);
// Buttons A, C, B from left to right: 1 for A, 5 for C, 2 for B and for
// every other end (Escape answers as B).
int AskThreeButtons(const char* text, UINT idA, UINT idB, UINT idC, UINT icon);
int AskThreeButtonsId(UINT textId, UINT idA, UINT idB, UINT idC, CWnd* owner);
// Two buttons on the main window's thread, nothing remembered: 1 or 2.
int AskFlexTwoButtonsId(UINT textId, UINT button1Id, UINT button2Id);
// The fixed name under which the questions of one unit remember their
// answers, each with a number of its own (its text's string id where it has
// one). A source path would change with the folder a build runs in, so a
// name holding a path separator does not compile.
class QuestionSource {
public:
    consteval QuestionSource(const char* name) : m_name(name)
    {
        for (const char* c = name; *c; ++c)
            if (*c == '/' || *c == '\\')
                throw "a question's source name is a fixed name, not a path";
    }
    const char* Name() const { return m_name; }

private:
    const char* m_name;
};

// One button; remembered under key when keyed.
void ShowFlexMessage(const char* text, UINT buttonId, bool keyed, const char* key, CWnd* owner, UINT icon);
void ShowFlexMessageKeyed(const char* text, UINT buttonId, bool keyed, QuestionSource source, long number, CWnd* owner,
                          UINT icon);
// Buttons A, B, C: 1 for A, 5 for C, 2 otherwise; remembered under key
// (without a key: AskThreeButtons).
int AskThreeButtonsKeyed(const char* text, UINT idA, UINT idB, UINT idC, const char* key, CWnd* owner, UINT icon);
// As the keyed form; a remembered answer returns `remembered` instead.
int AskFlexThreeButtonsHide(const char* text, UINT idA, UINT idB, UINT idC, int remembered, const char* key,
                            CWnd* owner, UINT icon);
// Two buttons remembered under key: 1 for button 1, else 2.
int AskFlexTwoButtons(const char* text, UINT button1Id, UINT button2Id, const char* key, CWnd* owner, UINT icon);
int AskFlexTwoButtonsKeyed(const char* text, UINT button1Id, UINT button2Id, QuestionSource source, long number,
                           CWnd* owner, UINT icon);
// As AskFlexTwoButtons; a remembered answer returns `remembered` instead.
int AskFlexTwoButtonsHide(const char* text, UINT button1Id, UINT button2Id, int remembered, const char* key,
                          CWnd* owner, UINT icon);
int AskFlexTwoButtonsHideKeyed(const char* text, UINT button1Id, UINT button2Id, int remembered, QuestionSource source,
                               long number, CWnd* owner, UINT icon);
// A yes/no question remembered under key (1 yes, 2 no); with answerYes a
// question not remembered is answered yes without asking. False for button
// 2, a close, or when nothing could be shown.
bool AskYesNoRemembered(const char* button1, const char* button2, const char* text, const char* key, bool answerYes);
// A hideable two-button question with its caption (setting number 559);
// true unless button 2 was chosen. False without an application object.
bool AskTwoButtonsDontShowAgain(const char* caption, const char* text, const char* button1, const char* button2);
// "No object of this kind was found" with the kind's name from a string id.
void ShowNoObjectSelectedMessage(UINT kindNameId);
// The key of a source name and number: the MD5 of "<name><number>" as 32
// lower-case hex digits; empty without a name.
std::string BuildHideKeyFromSource(const char* sourceName, long number);
// The string of an id; a missing one is traced and gives false.
bool LoadStringTraced(std::string* text, UINT id);
