// The requester's button controls, by button number less one.
#pragma once

#include "ResourceIds.h"

inline constexpr int kRequesterButtonIds[4] = {IDC_REQ_BUTTON1, IDC_REQ_BUTTON2, IDC_REQ_BUTTON3, IDC_REQ_BUTTON4};
