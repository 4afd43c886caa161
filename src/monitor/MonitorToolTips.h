// The tips of the video monitor's controls: the skin's transport buttons
// and statics have texts of their own; every other control shows its
// command's text, whose first line goes to the status bar.
#pragma once

#include "platform/win32/Types.h"

#include <string>

struct NMTTDISPINFO;

// The string of a skin control's tip; 0 for a control without one.
UINT MonitorControlTipString(UINT controlId);

struct MonitorTip {
    std::string status; // for the main frame's status bar
    std::string tip;    // empty: no tip
};
// A command text "status\ntip": without a line feed all of it is status text.
MonitorTip SplitCommandTip(const std::string& text);
// The tip for a control of the monitor.
MonitorTip MonitorControlTip(UINT controlId);
// Copies the tip into the notification's own buffer, cut to fit.
void AnswerToolTipText(NMTTDISPINFO* info, const std::string& tip);
