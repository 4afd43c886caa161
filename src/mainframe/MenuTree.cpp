#include "mainframe/MenuTree.h"

namespace {

// The menu and position of the entry with the id, searched depth first.
bool FindEntry(HMENU menu, UINT id, HMENU* owner, int* position)
{
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            if (FindEntry(sub, id, owner, position))
                return true;
        } else if (::GetMenuItemID(menu, i) == id) {
            *owner = menu;
            *position = i;
            return true;
        }
    }
    return false;
}

// The menu and position of the sub-menu entry whose sub-menu holds the id
// directly or further down.
bool FindSubMenuHolding(HMENU menu, UINT id, HMENU* owner, int* position)
{
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(menu, i);
        if (!sub)
            continue;
        if (FindSubMenuHolding(sub, id, owner, position))
            return true;
        // Not further down, so the entry is one of this sub-menu's own.
        HMENU entryOwner = nullptr;
        int entry = 0;
        if (FindEntry(sub, id, &entryOwner, &entry)) {
            *owner = menu;
            *position = i;
            return true;
        }
    }
    return false;
}

bool SetTextAt(HMENU menu, int position, const char* text)
{
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text);
    return ::SetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &info) != FALSE;
}

} // namespace

bool MenuHoldsEntry(HMENU menu, UINT id)
{
    HMENU owner = nullptr;
    int position = 0;
    return FindEntry(menu, id, &owner, &position);
}

bool DeleteMenuEntry(HMENU menu, UINT id)
{
    HMENU owner = nullptr;
    int position = 0;
    return FindEntry(menu, id, &owner, &position) && ::DeleteMenu(owner, position, MF_BYPOSITION);
}

bool DeleteSubMenuHolding(HMENU menu, UINT id)
{
    HMENU owner = nullptr;
    int position = 0;
    return FindSubMenuHolding(menu, id, &owner, &position) && ::DeleteMenu(owner, position, MF_BYPOSITION);
}

bool SetMenuEntryText(HMENU menu, UINT id, const char* text)
{
    HMENU owner = nullptr;
    int position = 0;
    return FindEntry(menu, id, &owner, &position) && SetTextAt(owner, position, text);
}

bool SetSubMenuTextHolding(HMENU menu, UINT id, const char* text)
{
    HMENU owner = nullptr;
    int position = 0;
    return FindSubMenuHolding(menu, id, &owner, &position) && SetTextAt(owner, position, text);
}

void RemoveTrailingSeparators(HMENU menu)
{
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = ::GetSubMenu(menu, i))
            RemoveTrailingSeparators(sub);
    const int last = count - 1;
    if (last >= 0 && !::GetSubMenu(menu, last) && ::GetMenuItemID(menu, last) == 0)
        ::DeleteMenu(menu, last, MF_BYPOSITION);
}
