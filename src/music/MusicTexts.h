// Texts and buttons of the string table that several of the music code's
// questions and dialogs use.
#pragma once

#include "platform/win32/Types.h"

constexpr UINT kNoStyleText = 6029; // "Selezionare prima uno stile ..."
constexpr UINT kSecondsText = 6352, kMinuteText = 6353, kMinutesText = 6354;
constexpr UINT kOkButton = 2719, kCancelButton = 1583, kYesButton = 1638, kNoButton = 1940;
