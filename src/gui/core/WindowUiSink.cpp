#include "gui/core/WindowUiSink.h"

#include "core/ProgramVersion.h"
#include "platform/user/Input.h"
#include "platform/user/MessageBox.h"

#include <memory>

namespace {

std::string Caption(const std::string& caption) { return caption.empty() ? GetProductName() : caption; }

std::unique_ptr<CWindowUiSink> g_installed;
IUiSink* g_before = nullptr;

} // namespace

int CWindowUiSink::ShowBox(const UiMessageBox& box)
{
    // A topmost box stands on its own: an owner could take it away when it
    // closes (the splash window closes as soon as a box disables it).
    HWND owner = (box.type & MB_TOPMOST) ? nullptr : GetActiveWindow();
    return MessageBox(owner, box.text.c_str(), Caption(box.caption).c_str(), box.type);
}

int CWindowUiSink::AskTwoButtons(const UiTwoButtonQuestion& question)
{
    MessageBoxRequest request;
    request.text = question.text;
    request.caption = Caption({});
    request.icon = question.icon;
    request.buttons = {{IDYES, question.firstButton}, {IDNO, question.secondButton}};
    request.cancelId = IDNO;
    return MessageBoxWithButtons(GetActiveWindow(), request) == IDYES ? 1 : 0;
}

void InstallWindowUiSink()
{
    if (g_installed)
        return;
    IUiSink& before = GetUiSink();
    g_installed = std::make_unique<CWindowUiSink>(before);
    g_before = SetUiSink(g_installed.get());
}

void RemoveWindowUiSink()
{
    if (!g_installed)
        return;
    SetUiSink(g_before);
    g_installed.reset();
    g_before = nullptr;
}
