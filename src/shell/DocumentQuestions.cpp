/*
 * Asks the user a question with buttons and turns the outcome into a button number counted from 1.
 * The two-button form leaves remembering to ShowHideableMessage, while the three-button form looks
 * up the stored answer, runs the requester and stores the new answer itself.
 */
#include "shell/DocumentQuestions.h"

#include "core/Messages.h"
#include "shell/ButtonTexts.h"
#include "shell/ReqZQGUI.h"
#include "shell/RequesterMessages.h"

#include <vector>

namespace {

// The prefix the requester's remembered answers are formed with.
constexpr const char* kHiddenPrefix = "ORVEX";

} // namespace

int AskFlexTwoButtonsHide(const std::string& text, unsigned firstButtonId, unsigned secondButtonId, const char* key)
{
    const std::string first = LoadResString(firstButtonId);
    const std::string second = LoadResString(secondButtonId);
    // A hidden question answers 0 (hidden after the second button) or 1.
    const int answer = ShowHideableMessage(text.c_str(), first.c_str(), second.c_str(), kHideableOffersCheck,
                                           HiddenDialogKey(key));
    // Only 2 means the second button; 0 and 1 both become 1.
    return answer == 2 ? 2 : 1;
}

int AskThreeButtonsKeyed(const std::string& text, unsigned firstButtonId, unsigned secondButtonId,
                         unsigned thirdButtonId, const char* key)
{
    int answer = 0;
    // A stored number outside 1 to 3 is ignored and the question is asked. Without a key nothing
    // is looked up, offered or stored.
    if (key && GetHiddenDialogAnswer(key, kHiddenPrefix, text.c_str(), &answer) && answer >= 1 && answer <= 3)
        return answer;
    const std::string check = LoadResString(IDS_DO_NOT_SHOW_AGAIN);
    const std::string buttons[3] = {LoadResString(firstButtonId), LoadResString(secondButtonId),
                                    LoadResString(thirdButtonId)};
    // The list holds bare pointers into the strings above, which must live until the requester
    // returns. Its order is message, check text if there is a key, then buttons: five entries with
    // a key, four without.
    std::vector<const char*> texts{text.c_str()};
    DWORD style = ReqStyle::Icon | ReqStyle::Message | ReqStyle::DefaultButton(1);
    if (key) {
        texts.push_back(check.c_str());
        style |= ReqStyle::Check;
    }
    for (int n = 1; n <= 3; ++n) {
        texts.push_back(buttons[n - 1].c_str());
        style |= ReqStyle::ShowButton(n);
    }
    const DWORD result = RunReqZQGUI(texts.data(), static_cast<int>(texts.size()), style, ReqIcon::Exclamation, 0);
    answer = (result & ReqResult::Button1) ? 1 : (result & ReqResult::Button3) ? 3 : 2;
    // Key, prefix and text must match those of the lookup above, or the stored answer is not
    // found.
    if (key && answer != 2 && (result & ReqResult::Ticked))
        SetHiddenDialogAnswer(key, kHiddenPrefix, text.c_str(), answer);
    return answer;
}
