/*
 * Shows questions through two requester classes and reduces their results to small integers. Run
 * drives CReq, whose code counts buttons from 1 and carries the tick as an extra bit; FlexQuestion
 * wraps CFlexReq, whose DoModal counts from 0. AskRemembered adds a storage key to the second
 * kind, and the flex questions that take a key build on it. AskYesNoRemembered instead reads and
 * writes the program ini itself.
 */
#include "shell/RequesterQuestions.h"

#include "core/Logger.h"
#include "core/Md5.h"
#include "core/Messages.h"
#include "core/StringTable.h"
#include "projectfiles/MovieProject.h"
#include "shell/ButtonTexts.h"
#include "shell/FlexReq.h"
#include "shell/ProgramIni.h"
#include "shell/Req.h"
#include "shell/RequesterMessages.h"

#include <cstdio>

namespace {

constexpr int kHideableMessageSetting = 188;
constexpr int kTwoButtonsSetting = 559;
constexpr UINT kNoObjectSelected = 5643;
constexpr DWORD kTwoButtonStyle = 0x2400;   // Enter: button 1, Escape: button 2
constexpr DWORD kThreeButtonStyle = 0x2800; // Enter: button 1, Escape: button 3
constexpr DWORD kFlexStyle = 0x402500;      // also through the main window, Escape: button 2
constexpr DWORD kFlexMessageStyle = 0x402100;
constexpr UINT kExclamation = 0x30;

int Run(DWORD style, const char* text, const char* checkText, const char* const buttons[4], const DWORD helpIds[4],
        UINT icon, CWnd* owner)
{
    CReq requester(style, text, checkText, buttons, helpIds, icon, owner);
    return requester.Run();
}

// A request with the texts of string ids as its buttons.
struct FlexQuestion {
    // The button count is fixed before any text is set. A button's index is its place in the list,
    // which the answer mappings rely on.
    FlexQuestion(const char* text, std::initializer_list<UINT> buttons, DWORD style, CWnd* owner, UINT icon)
        : request(owner, int(buttons.size()))
    {
        // The text goes in as an argument of "%s", so a percent sign in it, as in "50% done", is
        // shown as it stands.
        request.SetText("%s", text ? text : "");
        int index = 0;
        for (UINT id : buttons)
            request.SetButtonText(index++, "%s", StringTableText(id).c_str());
        request.SetStyle(style);
        request.SetIcon(icon);
    }
    CFlexReq request;
};

// 1 for A (button 1), 5 for C, 2 otherwise.
int ThreeButtonAnswer(int button, int buttonOfC) { return button == 1 ? 1 : button == buttonOfC ? 5 : 2; }

// A question remembered under key: the button number (1..4, 0 when nothing
// could be shown) and whether the answer came from the program ini.
struct RememberedAnswer {
    int button = 0;
    bool remembered = false;
};
// DoModal's index plus one is the button number: 0 becomes 1, and -1 becomes 0, which the callers'
// mappings turn into 2.
RememberedAnswer AskRemembered(const char* text, std::initializer_list<UINT> buttons, const char* key, CWnd* owner,
                               UINT icon)
{
    FlexQuestion question(text, buttons, kFlexStyle, owner, icon);
    // The key has to be set before DoModal, and whether the answer was remembered is asked after
    // it.
    question.request.SetHideMode(2, key);
    const int answer = question.request.DoModal();
    return {answer + 1, question.request.IsAnswerRemembered()};
}

} // namespace

int ShowReqDialog(DWORD style, const char* text, const char* const buttons[4], const DWORD helpIds[4], UINT icon,
                  CWnd* owner)
{
    if (!text || !buttons || !buttons[0])
        return ReqCode::Failed;
    return Run(style, text, nullptr, buttons, helpIds, icon, owner);
}

int ShowReqDialogSimple(DWORD style, const char* text, const char* button1, const char* button2, const char* button3,
                        const char* button4, UINT icon, CWnd* owner)
{
    const char* buttons[4] = {button1, button2, button3, button4};
    return ShowReqDialog(style, text, buttons, nullptr, icon, owner);
}

int ShowReqDialogEx(DWORD style, const char* text, const char* checkText, const char* const buttons[4],
                    const DWORD helpIds[4], UINT icon, CWnd* owner)
{
    if (!text || !checkText || !buttons || !buttons[0])
        return ReqCode::Failed;
    return Run(style, text, checkText, buttons, helpIds, icon, owner);
}

int ShowReqDialogExSimple(DWORD style, const char* text, const char* checkText, const char* button1,
                          const char* button2, const char* button3, const char* button4, UINT icon, CWnd* owner)
{
    const char* buttons[4] = {button1, button2, button3, button4};
    return ShowReqDialogEx(style, text, checkText, buttons, nullptr, icon, owner);
}

int ShowMessageIdDirect(UINT id, UINT type, DWORD flag) { return ShowMessageBoxId(id, type, flag); }

// flags are ShowHideableMessage's options: without kHideableOffersCheck nothing is looked up or
// stored, and without kHideableStoredAnswer a remembered 2 comes back as 0.
int AskHideableQuestionId(UINT textId, UINT button1Id, UINT button2Id, DWORD flags)
{
    return ShowHideableMessage(StringTableText(textId).c_str(), StringTableText(button1Id).c_str(),
                               StringTableText(button2Id).c_str(), flags, HiddenDialogKey(kHideableMessageSetting));
}

int AskThreeButtons(const char* text, UINT idA, UINT idB, UINT idC, UINT icon)
{
    const std::string a = StringTableText(idA), b = StringTableText(idB), c = StringTableText(idC);
    // C is passed as button 2 and B as button 3, so Escape, which this style ties to button 3,
    // answers as B.
    const int code = ShowReqDialogSimple(kThreeButtonStyle, text, a.c_str(), c.c_str(), b.c_str(), nullptr, icon,
                                         nullptr);
    // The mask drops the tick bit (8). Code 2 gives 5 for C; 3 gives 2, and so do a close (6) and
    // a failure (-1, masked to 7).
    return ThreeButtonAnswer(code & 7, 2);
}

int AskThreeButtonsId(UINT textId, UINT idA, UINT idB, UINT idC, CWnd* owner)
{
    const std::string text = StringTableText(textId), a = StringTableText(idA), b = StringTableText(idB),
                      c = StringTableText(idC);
    const int code = ShowReqDialogSimple(kThreeButtonStyle, text.c_str(), a.c_str(), c.c_str(), b.c_str(), nullptr, 0,
                                         owner);
    return ThreeButtonAnswer(code & 7, 2);
}

int AskFlexTwoButtonsId(UINT textId, UINT button1Id, UINT button2Id)
{
    FlexQuestion question(StringTableText(textId).c_str(), {button1Id, button2Id}, kFlexStyle, nullptr, kExclamation);
    // No key is set, so nothing is remembered. Index 0 is button 1; every other result, -1
    // included, gives 2.
    return question.request.DoModal() == 0 ? 1 : 2;
}

void ShowFlexMessage(const char* text, UINT buttonId, bool keyed, const char* key, CWnd* owner, UINT icon)
{
    FlexQuestion question(text, {buttonId}, kFlexMessageStyle, owner, icon);
    question.request.SetHideMode(keyed ? 2 : 0, key);
    question.request.DoModal();
}

void ShowFlexMessageKeyed(const char* text, UINT buttonId, bool keyed, QuestionSource source, long number, CWnd* owner,
                          UINT icon)
{
    ShowFlexMessage(text, buttonId, keyed, BuildHideKeyFromSource(source.Name(), number).c_str(), owner, icon);
}

int AskThreeButtonsKeyed(const char* text, UINT idA, UINT idB, UINT idC, const char* key, CWnd* owner, UINT icon)
{
    // Without a key the question goes to AskThreeButtons, which orders the row A, C, B and is
    // called here with the exclamation icon and without the owner.
    if (!key || !*key)
        return AskThreeButtons(text, idA, idB, idC, kExclamation);
    // The row here is A, B, C, so C is button 3: 1 gives 1, 3 gives 5, and 2 or 0 gives 2.
    return ThreeButtonAnswer(AskRemembered(text, {idA, idB, idC}, key, owner, icon).button, 3);
}

int AskFlexThreeButtonsHide(const char* text, UINT idA, UINT idB, UINT idC, int remembered, const char* key,
                            CWnd* owner, UINT icon)
{
    const RememberedAnswer answer = AskRemembered(text, {idA, idB, idC}, key, owner, icon);
    // A remembered answer gives the caller's value whichever button was stored.
    return answer.remembered ? remembered : ThreeButtonAnswer(answer.button, 3);
}

int AskFlexTwoButtons(const char* text, UINT button1Id, UINT button2Id, const char* key, CWnd* owner, UINT icon)
{
    return AskRemembered(text, {button1Id, button2Id}, key, owner, icon).button == 1 ? 1 : 2;
}

int AskFlexTwoButtonsKeyed(const char* text, UINT button1Id, UINT button2Id, QuestionSource source, long number,
                           CWnd* owner, UINT icon)
{
    return AskFlexTwoButtons(text, button1Id, button2Id, BuildHideKeyFromSource(source.Name(), number).c_str(), owner,
                             icon);
}

int AskFlexTwoButtonsHide(const char* text, UINT button1Id, UINT button2Id, int remembered, const char* key,
                          CWnd* owner, UINT icon)
{
    const RememberedAnswer answer = AskRemembered(text, {button1Id, button2Id}, key, owner, icon);
    return answer.remembered ? remembered : answer.button == 1 ? 1 : 2;
}

int AskFlexTwoButtonsHideKeyed(const char* text, UINT button1Id, UINT button2Id, int remembered, QuestionSource source,
                               long number, CWnd* owner, UINT icon)
{
    return AskFlexTwoButtonsHide(text, button1Id, button2Id, remembered,
                                 BuildHideKeyFromSource(source.Name(), number).c_str(), owner, icon);
}

bool AskYesNoRemembered(const char* button1, const char* button2, const char* text, const char* key, bool answerYes)
{
    CProgramIni* ini = GetAppIni();
    // 0 stands for no stored answer, which also covers a missing ini or key.
    const int stored = ini && key ? ini->GetIniInt(kHiddenDialogsSection, key, 0) : 0;
    if (stored == 1 || stored == 2)
        return stored == 1;
    // Comes after the lookup, so a stored no wins over answerYes. Nothing is written here, so the
    // question stays unremembered.
    if (answerYes)
        return true;
    const std::string check = StringTableText(IDS_DO_NOT_SHOW_AGAIN);
    const int code = ShowReqDialogExSimple(kTwoButtonStyle, text, check.c_str(), button1, button2, nullptr, nullptr, 0,
                                           nullptr);
    // The sign is tested first because -1 & 7 is 7, which would pass as yes. 9 is button 1 with
    // the tick and gives yes; 10 (button 2) and 14 (closed) give no.
    const bool yes = code >= 0 && (code & 7) != 2 && (code & 7) != ReqCode::Closed;
    // A ticked close is stored as 2, just like button 2, so the question is not asked again.
    if (code >= 0 && (code & ReqCode::Ticked) && ini && key)
        ini->WriteIniInt(kHiddenDialogsSection, key, yes ? 1 : 2, nullptr);
    return yes;
}

bool AskTwoButtonsDontShowAgain(const char* caption, const char* text, const char* button1, const char* button2)
{
    if (!GetAppIni())
        return false;
    // Escape and a close also come back as 2, so they give false too.
    return ShowHideableQuestion(caption, text, button1, button2, HiddenDialogKey(kTwoButtonsSetting)) != 2;
}

void ShowNoObjectSelectedMessage(UINT kindNameId)
{
    ShowMessage(FormatProjectFileText(kNoObjectSelected, StringTableText(kindNameId).c_str()).c_str());
}

// The key depends on name and number alone, so it is the same in every run; after a change to
// either, answers stored under the old key are no longer found.
std::string BuildHideKeyFromSource(const char* sourceName, long number)
{
    if (!sourceName)
        return {};
    char position[32];
    // 32 characters hold a 64-bit long: at most 20 with the sign, plus the terminator.
    std::snprintf(position, sizeof position, "%ld", number);
    const std::string text = std::string(sourceName) + position;
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, text.data(), text.size());
    BYTE digest[16];
    MD5Final(digest, &context);
    std::string key;
    for (BYTE b : digest) {
        char hex[3];
        // The two-digit format keeps a leading zero, so 0x0a becomes "0a" and 16 bytes give 32
        // digits.
        std::snprintf(hex, sizeof hex, "%02x", b);
        key += hex;
    }
    return key;
}

// text may be null when only the presence of the id matters. For a missing id the string is
// cleared, so no old content stays in it.
bool LoadStringTraced(std::string* text, UINT id)
{
    const char* found = FindStringTableText(id);
    if (!found) {
        LogPrintf(5, "CString::LoadString failed with ID=%d!", int(id));
        if (text)
            text->clear();
        return false;
    }
    if (text)
        *text = found;
    return true;
}
