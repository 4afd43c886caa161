/*
 * Puts questions to the user through the shell's requesters and returns the number of the button
 * chosen. The first function looks up a kept answer itself; the second hands its key on and leaves
 * that to the requester.
 */
#include "editing/Questions.h"

#include "audio/RequesterServices.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "export/ModuleHost.h"
#include "model/ModelServices.h"
#include "core/SettingsServices.h"

#include <iterator>

int AskYesNoRemembered(const char* key, const std::string& text, UINT first, UINT second, bool answerYes)
{
    const int32_t remembered = GetSettingsServices().GetProgramSetting("Hidden Dialogs", key, -1);
    if (remembered == 1 || remembered == 2)
        return remembered;
    if (answerYes)
        return 1;
    return AskTwoButtons(text.c_str(), first, second, MB_ICONQUESTION) == 1 ? 1 : 2;
}

int AskKeyedRequester(const std::string& text, std::initializer_list<UINT> buttonIds, UINT icon, const char* key)
{
    // Through the main window, lines kept as they are; Enter gives the
    // first button, Escape the last of two or more.
    constexpr uint32_t kStyle = 0x402100;
    // One bit for each button position, counted from 0x200: two buttons give 0x400, four give
    // 0x1000.
    constexpr auto escapeButton = [](size_t n) { return 0x200u << (n - 1); };
    std::string captions[4];
    FlexRequest request{};
    request.icon = icon;
    request.text = text.c_str();
    size_t count = 0;
    // Ids beyond the fourth are dropped. The request holds pointers into captions, which must live
    // until the requester returns.
    for (UINT id : buttonIds)
        if (count < std::size(captions)) {
            captions[count] = StringTableText(id);
            request.buttons[count] = captions[count].c_str();
            ++count;
        }
    request.style = kStyle | (count > 1 ? escapeButton(count) : 0);
    request.rememberMode = key && *key ? 2 : 0;
    request.key = key;
    return GetRequesterServices().ShowFlexRequester(&request);
}
