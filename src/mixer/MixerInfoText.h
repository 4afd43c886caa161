// The information line of a mixer control: what it is, its track and its
// value, for the tooltip or a text window of the caller.
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>
#include <string>

struct NSMControl;
struct ProjektInfo;

// The line for the control of the project's mixer; empty for a control the
// tables do not describe.
std::string DescribeMixerControl(const NSMControl* control, ProjektInfo* project);
// Describes the hovered control of the shown project's mixer under the key
// and, unless infoOnly, makes it the window's text; 0 when there is none to
// describe (with infoOnly: unless it is a fader or a knob).
int BuildControlInfoText(HWND textWindow, int32_t key, int infoOnly);
// The text with its first placeholder (such as "%s") replaced; a translated
// text with any other "%" is taken as it stands.
std::string ReplaceFirst(const std::string& text, const char* placeholder, const std::string& value);
