// The string identifiers of requester button texts the editing commands share.
#pragma once

#include "platform/win32/Types.h"

constexpr UINT IDS_NO = 1940;
