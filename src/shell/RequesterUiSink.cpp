#include "shell/RequesterUiSink.h"

#include "shell/RequesterMessages.h"
#include "shell/RequesterQuestions.h"
#include "core/MainFrameServices.h"

#include <memory>

namespace {

struct Installed {
    std::unique_ptr<CRequesterUiSink> sink;
    std::unique_ptr<CSinkRequesterAnswers> answers;
    IUiSink* before = nullptr;
    IRequesterAnswers* answersBefore = nullptr;
};
Installed g_requesterSink;

} // namespace

int CRequesterUiSink::ShowBox(const UiMessageBox& box)
{
    if (box.kind == UiBoxKind::System)
        return m_before.ShowBox(box);
    const int answer = ShowRequesterBox(box.text.c_str(), box.type, box.helpContext);
    if (answer == 0) // the user saw nothing: the status line at least says why
        GetMainFrameServices().SetStatusText("Katastrophe: Kein Speicher");
    return answer;
}

int CRequesterUiSink::AskTwoButtons(const UiTwoButtonQuestion& question)
{
    // Enter answers as the first button, Escape as the second.
    const int code = ShowReqDialogSimple(0x2400, question.text.c_str(), question.firstButton.c_str(),
                                         question.secondButton.c_str(), nullptr, nullptr, question.icon, nullptr);
    return (code & 7) == 1 ? 1 : 0;
}

std::optional<RequesterAction> CSinkRequesterAnswers::NextAction(const CReqZQGUI& box, int round)
{
    if (round > 0)
        return std::nullopt; // asked already: the box's own default
    RequesterAction action;
    if (box.boxType) {
        UiMessageBox asked;
        asked.text = box.GetText(ReqSlot::Message);
        asked.type = *box.boxType;
        asked.helpContext = box.GetHelpId();
        const int answer = m_sink.ShowBox(asked);
        int buttons[3];
        const int count = GetMessageBoxButtons(*box.boxType, buttons);
        action.button = box.GetDefaultButton();
        for (int i = 0; i < count; ++i)
            if (buttons[i] == answer)
                action.button = i + 1;
        return action;
    }
    UiTwoButtonQuestion asked;
    asked.text = box.GetText(ReqSlot::Message);
    asked.firstButton = box.GetText(ReqSlot::Button1);
    asked.secondButton = box.GetText(ReqSlot::Button1 + 1);
    action.button = m_sink.AskTwoButtons(asked) == 1 ? 1 : 2;
    return action;
}

void InstallRequesterUiSink(bool unattended)
{
    if (g_requesterSink.sink)
        return;
    IUiSink& before = GetUiSink();
    g_requesterSink.sink = std::make_unique<CRequesterUiSink>(before);
    if (unattended) {
        g_requesterSink.answers = std::make_unique<CSinkRequesterAnswers>(before);
        g_requesterSink.answersBefore = SetRequesterAnswers(g_requesterSink.answers.get());
    }
    g_requesterSink.before = SetUiSink(g_requesterSink.sink.get());
}

void RemoveRequesterUiSink()
{
    if (!g_requesterSink.sink)
        return;
    SetUiSink(g_requesterSink.before);
    if (g_requesterSink.answers)
        SetRequesterAnswers(g_requesterSink.answersBefore);
    g_requesterSink = Installed{};
}
