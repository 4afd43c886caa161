#include "shell/DocumentQuestions.h"

#include "core/Messages.h"
#include "core/UiSink.h"

#include <cstdio>
#include <vector>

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

std::string FormatString(unsigned id, const std::string& argument)
{
    const std::string format = LoadResString(id);
    std::vector<char> text(format.size() + argument.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), argument.c_str());
    return text.data();
}
