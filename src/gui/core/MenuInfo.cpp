#include "gui/core/MenuInfo.h"

#include <cstring>

void InitMenuInfo(MENUINFO* info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof(*info));
    info->cbSize = sizeof(MENUINFO);
}

void CopyMenuInfo(MENUINFO* target, const MENUINFO* source)
{
    if (target && source)
        std::memcpy(target, source, sizeof(MENUINFO));
}

int MenuInfoEqual(const MENUINFO* a, const MENUINFO* b)
{
    if (!a || !b)
        return 0;
    return a->cbSize == b->cbSize && a->fMask == b->fMask && a->dwStyle == b->dwStyle && a->cyMax == b->cyMax &&
                   a->hbrBack == b->hbrBack && a->dwContextHelpID == b->dwContextHelpID &&
                   a->dwMenuData == b->dwMenuData
               ? 1
               : 0;
}
