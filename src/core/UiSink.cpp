#include "core/UiSink.h"

#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/StringTable.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<IUiSink*> g_installedSink{nullptr};

IUiSink& DefaultSink()
{
    // Without a display the user still sees what the program says.
    static HeadlessUiSink sink(true);
    return sink;
}

std::string StringOrEmpty(UINT id)
{
    const char* text = FindStringTableText(id);
    return text ? text : "";
}

} // namespace

int GetMessageBoxButtons(UINT type, int buttons[3])
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons[0] = IDOK, buttons[1] = IDCANCEL; return 2;
    case MB_ABORTRETRYIGNORE: buttons[0] = IDABORT, buttons[1] = IDRETRY, buttons[2] = IDIGNORE; return 3;
    case MB_YESNOCANCEL: buttons[0] = IDYES, buttons[1] = IDNO, buttons[2] = IDCANCEL; return 3;
    case MB_YESNO: buttons[0] = IDYES, buttons[1] = IDNO; return 2;
    case MB_RETRYCANCEL: buttons[0] = IDRETRY, buttons[1] = IDCANCEL; return 2;
    default: buttons[0] = IDOK; return 1;
    }
}

int GetMessageBoxDefaultAnswer(UINT type)
{
    int buttons[3];
    int count = GetMessageBoxButtons(type, buttons);
    int index = 0;
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2: index = 1; break;
    case MB_DEFBUTTON3: index = 2; break;
    default: break;
    }
    return buttons[index < count ? index : 0];
}

UiIcon GetMessageBoxIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case 0: return UiIcon::None;
    case MB_ICONSTOP: return UiIcon::Stop;
    case MB_ICONQUESTION: return UiIcon::Question;
    case MB_ICONINFORMATION: return UiIcon::Information;
    default: return UiIcon::Exclamation;
    }
}

IUiSink& GetUiSink()
{
    IUiSink* sink = g_installedSink.load(std::memory_order_acquire);
    return sink ? *sink : DefaultSink();
}

IUiSink* SetUiSink(IUiSink* sink) { return g_installedSink.exchange(sink, std::memory_order_acq_rel); }

int ShowMessageBox(const char* text, UINT type, DWORD helpContext)
{
    UiMessageBox box;
    box.kind = UiBoxKind::Skinned;
    box.text = text ? text : "";
    box.type = type;
    box.helpContext = helpContext;
    return GetUiSink().ShowBox(box);
}

int ShowMessageText(const char* text, UINT type)
{
    GetMainFrameServices().GiveFocusToMainFrame();
    return ShowMessageBox(text, type, 0);
}

int ShowMessageId(UINT id, UINT type)
{
    GetMainFrameServices().GiveFocusToMainFrame();
    if (const char* text = FindStringTableText(id))
        return ShowMessageBox(text, type, 0);
    // A missing text has nothing to ask: a plain notice with the number.
    char missing[32];
    std::snprintf(missing, sizeof missing, "Error #%ld", static_cast<long>(id));
    return ShowMessageBox(missing, MB_OK, 0);
}

void ShowNotAvailableYet()
{
    constexpr UINT kNotAvailableYet = 62300;
    ShowMessageId(kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
}

int AskTwoButtons(const char* text, UINT firstButtonId, UINT secondButtonId, UINT icon)
{
    UiTwoButtonQuestion question;
    question.text = text ? text : "";
    question.firstButton = StringOrEmpty(firstButtonId);
    question.secondButton = StringOrEmpty(secondButtonId);
    question.icon = icon;
    return GetUiSink().AskTwoButtons(question) == 1 ? 1 : 0;
}

int AskTwoButtonsId(UINT textId, UINT firstButtonId, UINT secondButtonId)
{
    return AskTwoButtons(StringOrEmpty(textId).c_str(), firstButtonId, secondButtonId, 0);
}
