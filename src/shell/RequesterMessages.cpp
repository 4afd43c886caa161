/*
 * Translates message-box calls into RunReqZQGUI calls and the returned flags back into small
 * answers. DescribeMessageBox and MessageBoxAnswer switch on the same low four type bits, so the
 * caption order in one must match the button numbers in the other. The hideable boxes look for a
 * stored answer before showing anything and store a new one only when the box was ticked.
 */
#include "shell/RequesterMessages.h"

#include "core/StringTable.h"
#include "core/UiSink.h"
#include "shell/ButtonTexts.h"
#include "shell/ReqZQGUI.h"

#include <string>

namespace {

constexpr UINT kFilmLoadedText = 8448;
constexpr UINT kAbort = 1506, kRetry = 1581, kIgnore = 1089;
constexpr const char* kHideablePrefix = "ORVEX";

// The lowest numbered button whose flag is set; 0 when the box ended some other way, such as
// Escape.
int ButtonOf(DWORD result)
{
    for (int n = 1; n <= 4; ++n)
        if (result & ReqResult::Button(n))
            return n;
    return 0;
}

} // namespace

MessageBoxRequester DescribeMessageBox(UINT type, DWORD helpId)
{
    MessageBoxRequester box;
    // Assigns the style instead of adding to it, so it has to run before the default and help bits
    // are ORed in.
    const auto set = [&box](std::initializer_list<UINT> captions, DWORD style) {
        for (UINT id : captions)
            box.captions[box.captionCount++] = id;
        box.style = style;
    };
    switch (type & 0xF) {
    case 1: set({IDS_OK, IDS_CANCEL}, 0xA6); break;
    // 0x22A6 shows icon, message and buttons 1 to 3 and adds ButtonsOnly: like Yes/No, this type
    // has no Cancel that Escape could stand for.
    case 2: set({kAbort, kRetry, kIgnore}, 0x22A6); break;
    case 3: set({IDS_YES, IDS_NO, IDS_CANCEL}, 0x2A6); break;
    case 4: set({IDS_YES, IDS_NO}, 0x20A6); break;
    case 5: set({kRetry, IDS_CANCEL}, 0xA6); break;
    default: set({IDS_OK}, 0x26); break;
    }
    switch (type & 0xF00) {
    case 0x100: box.style |= ReqStyle::Default2; break;
    case 0x200: box.style |= ReqStyle::Default3; break;
    default: box.style |= ReqStyle::Default1; break;
    }
    switch (type & 0xF0) {
    case 0x40: box.icon = ReqIcon::Asterisk; break;
    case 0x20: box.icon = ReqIcon::Question; break;
    case 0x10: box.icon = ReqIcon::Hand; break;
    default: box.icon = ReqIcon::Exclamation; break;
    }
    // Both 0 and all bits set mean that no help button is shown.
    if (helpId != 0 && helpId != 0xFFFFFFFFu)
        box.style |= ReqStyle::Help;
    return box;
}

// Ends without a numbered button get a fixed answer for each type: for type 3, flag 0x8 is button
// 2 and gives IDNO, while Escape gives IDCANCEL.
int MessageBoxAnswer(UINT type, DWORD result)
{
    const int button = ButtonOf(result);
    switch (type & 0xF) {
    case 1: return button == 1 ? IDOK : IDCANCEL;
    case 2: return button == 2 ? IDRETRY : button == 3 ? IDIGNORE : IDABORT;
    case 3: return button == 1 ? IDYES : button == 2 ? IDNO : IDCANCEL;
    case 4: return button == 1 ? IDYES : IDNO;
    case 5: return button == 1 ? IDRETRY : IDCANCEL;
    default: return IDOK;
    }
}

int ShowRequesterBox(const char* text, UINT type, DWORD helpId)
{
    const MessageBoxRequester box = DescribeMessageBox(type, helpId);
    // Owns the caption strings until the box has closed, since texts only points into them.
    std::string captions[3];
    const char* texts[4] = {text ? text : ""};
    for (int i = 0; i < box.captionCount; ++i) {
        captions[i] = StringTableText(box.captions[i]);
        texts[i + 1] = captions[i].c_str();
    }
    const DWORD result = RunReqZQGUI(texts, box.captionCount + 1, box.style, box.icon, helpId, type);
    // A box that ended without any way of ending was never answered.
    return (result & ReqResult::HowEnded) ? MessageBoxAnswer(type, result) : 0;
}

int ShowMessageBoxId(UINT stringId, UINT type, DWORD helpId)
{
    return ShowMessageBox(StringTableText(stringId).c_str(), type, helpId);
}

int ShowHideableMessage(const char* text, const char* button1, const char* button2, DWORD options,
                        const HiddenDialogKey& key)
{
    const bool hideable = options & kHideableOffersCheck;
    int answer = 0;
    if (hideable && GetHiddenDialogAnswer(key, kHideablePrefix, text, &answer)) {
        if (options & kHideableStoredAnswer)
            return answer;
        // Unlike a click on the second button, which gives 2, a remembered second choice comes
        // back as 0.
        return answer == 2 ? 0 : 1;
    }
    const std::string check = StringTableText(IDS_DO_NOT_SHOW_AGAIN);
    const char* withCheck[4] = {text ? text : "", check.c_str(), button1 ? button1 : "", button2 ? button2 : ""};
    const char* without[3] = {withCheck[0], withCheck[2], withCheck[3]};
    // Without a second button the box is a plain notice with one.
    const DWORD buttons = button2 ? 0 : ReqStyle::Button2;
    // 0xAE is icon, message, check box and two buttons; 0xA6 lacks the check box. Clearing Button2
    // (0x80) leaves 0x2E or 0x26.
    const DWORD result = hideable ? RunReqZQGUI(withCheck, 4, 0xAE & ~buttons, ReqIcon::Exclamation, 0)
                                  : RunReqZQGUI(without, 3, 0xA6 & ~buttons, ReqIcon::Exclamation, 0);
    // Escape and the close button count as 2 as well, and with the tick set that 2 is stored.
    answer = (result & ReqResult::Button1) ? 1 : 2;
    if (hideable && (result & ReqResult::Ticked))
        SetHiddenDialogAnswer(key, kHideablePrefix, text, answer);
    return answer;
}

void ShowFilmLoadingHint()
{
    ShowHideableMessage(StringTableText(kFilmLoadedText).c_str(), StringTableText(IDS_OK).c_str(), nullptr,
                        kHideableOffersCheck, "FilmLoadingHint");
}

int ShowHideableQuestion(const char* title, const char* text, const char* button1, const char* button2,
                         const HiddenDialogKey& key)
{
    int answer = 0;
    if (GetHiddenDialogAnswer(key, title, text, &answer))
        return answer;
    const std::string check = StringTableText(IDS_DO_NOT_SHOW_AGAIN);
    const char* texts[5] = {text ? text : "", check.c_str(), button1 ? button1 : "", button2 ? button2 : "",
                            title ? title : ""};
    // 0x40AE is 0xAE plus OwnTitle, hence the title as the last text.
    const DWORD result = RunReqZQGUI(texts, 5, 0x40AE, ReqIcon::Exclamation, 0);
    answer = (result & ReqResult::Button1) ? 1 : 2;
    if (result & ReqResult::Ticked)
        SetHiddenDialogAnswer(key, title, text, answer);
    return answer;
}
