// The item size a tab control was given: TCM_SETITEMSIZE answers the size
// before, which is put back.
#pragma once

#include "platform/user/TabControl.h"
#include "platform/user/Window.h"

inline SIZE TabItemSize(HWND tabs)
{
    const auto size = static_cast<DWORD>(::SendMessage(tabs, TCM_SETITEMSIZE, 0, 0));
    ::SendMessage(tabs, TCM_SETITEMSIZE, 0, static_cast<LPARAM>(size));
    return {LOWORD(size), HIWORD(size)};
}
