#include "editing/Questions.h"

#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "core/SettingsServices.h"

int AskYesNoRemembered(const char* key, const std::string& text, UINT first, UINT second, bool answerYes)
{
    const int32_t remembered = GetSettingsServices().GetProgramSetting("Hidden Dialogs", key, -1);
    if (remembered == 1 || remembered == 2)
        return remembered;
    if (answerYes)
        return 1;
    return AskTwoButtons(text.c_str(), first, second, MB_ICONQUESTION) == 1 ? 1 : 2;
}
