/*
 * Finds the status and tip text for a control, first in a table of string ids and then in the
 * command's shortcut text, and writes a tip into a tooltip notification.
 */
#include "monitor/MonitorToolTips.h"

#include "core/Messages.h"
#include "shell/KeyboardShortcuts.h"

#include "platform/user/ToolTips.h"

#include <algorithm>
#include <cstring>

namespace {
struct ControlTip {
    UINT controlId;
    UINT stringId;
};
// |<<, <<, Stop, >, >>, Rec, Tempo, Extra, Tracce, Expl.
constexpr ControlTip kControlTips[] = {{507, 1999}, {508, 2007},  {509, 2002},  {510, 1998},  {511, 2008},
                                       {512, 2009}, {1008, 2003}, {1009, 2004}, {1011, 2006}, {2906, 2005}};
} // namespace

UINT MonitorControlTipString(UINT controlId)
{
    for (const ControlTip& t : kControlTips)
        if (t.controlId == controlId)
            return t.stringId;
    return 0;
}

// Only the first line feed splits the text; later ones stay in the tip.
MonitorTip SplitCommandTip(const std::string& text)
{
    const size_t lineBreak = text.find('\n');
    if (lineBreak == std::string::npos)
        return MonitorTip{text, {}};
    return MonitorTip{text.substr(0, lineBreak), text.substr(lineBreak + 1)};
}

MonitorTip MonitorControlTip(UINT controlId)
{
    if (const UINT stringId = MonitorControlTipString(controlId))
        return MonitorTip{{}, LoadResStringDefault(stringId, "")};
    return SplitCommandTip(GetCommandShortcutText(controlId));
}

void AnswerToolTipText(NMTTDISPINFO* info, const std::string& tip)
{
    // One byte is kept for the terminator, which memcpy does not add.
    const size_t length = std::min(tip.size(), sizeof info->szText - 1);
    std::memcpy(info->szText, tip.data(), length);
    info->szText[length] = 0;
    // Pointing at the notification's own buffer means the tip string need not outlive the call.
    info->lpszText = info->szText;
}
