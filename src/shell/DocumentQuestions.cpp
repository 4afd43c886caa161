#include "shell/DocumentQuestions.h"

#include "core/Messages.h"
#include "core/UiSink.h"

int AskTwoButtons(const std::string& text, unsigned firstButtonId, unsigned secondButtonId)
{
    UiTwoButtonQuestion question;
    question.text = text;
    question.firstButton = LoadResString(firstButtonId);
    question.secondButton = LoadResString(secondButtonId);
    return GetUiSink().AskTwoButtons(question) == 1 ? 1 : 2;
}

int AskThreeButtons(const std::string& text)
{
    UiMessageBox box;
    box.text = text;
    box.type = MB_YESNOCANCEL | MB_ICONEXCLAMATION;
    switch (GetUiSink().ShowBox(box)) {
    case IDYES: return 1;
    case IDNO: return 3;
    default: return 2;
    }
}
