/*
 * Finds the string for a control id and hands it to a tool tip that asks for it by notification.
 */
#include "tempo/dialogs/TempoToolTips.h"

#include "core/Messages.h"
#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"

const char* ToolTipTextOf(std::span<const ToolTipEntry> tips, int controlId)
{
    for (auto [id, text] : tips)
        if (id == controlId)
            return LoadResStringDefault(text, nullptr);
    return nullptr;
}

bool AnswerToolTipRequest(LPARAM lParam, const char* (*textOf)(int controlId))
{
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    // Only with TTF_IDISHWND is idFrom a window handle, which GetDlgCtrlID below needs.
    if (!info || info->hdr.code != TTN_NEEDTEXT || !(info->uFlags & TTF_IDISHWND))
        return false;
    const char* text = textOf(::GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom)));
    info->lpszText = const_cast<char*>(text ? text : "");
    return true;
}
