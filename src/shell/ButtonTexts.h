// The string identifiers of the requester button texts and the check box
// label the program's questions share.
#pragma once

#include "editing/ButtonTexts.h"

#include "platform/win32/Types.h"

constexpr UINT IDS_OK = 2719, IDS_CANCEL = 1583, IDS_YES = 1638, IDS_NEXT = 1633;
constexpr UINT IDS_DO_NOT_SHOW_AGAIN = 183;
