// What a popup menu offers while it is open: `open` tracks a menu, a timer
// reads the commands of its first level (0 for a separator, -1 for a
// submenu), runs `whileOpen` when given and ends the menu, or walks to the
// first item and picks it with Enter, the way a user would.
#pragma once

#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Timer.h"

#include <functional>
#include <vector>

namespace tev::test {

struct OpenPopupMenu {
    std::vector<int> commands;
    bool pickFirst = false;
    std::function<void()> whileOpen;

    void Open(const std::function<void()>& open)
    {
        commands.clear();
        Current() = this;
        SetTimer(nullptr, 0, 10, Read);
        open();
        Current() = nullptr;
    }

private:
    static OpenPopupMenu*& Current()
    {
        static OpenPopupMenu* current = nullptr;
        return current;
    }
    static void CALLBACK Read(HWND, UINT, UINT_PTR id, DWORD)
    {
        KillTimer(nullptr, id);
        OpenPopupMenu* self = Current();
        HMENU menu = GetTrackedPopupMenu();
        if (!self || !menu) {
            EndMenu();
            return;
        }
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            self->commands.push_back(GetSubMenu(menu, i) ? -1 : static_cast<int>(GetMenuItemID(menu, i)));
        if (self->whileOpen)
            self->whileOpen();
        if (!self->pickFirst) {
            EndMenu();
            return;
        }
        for (UINT vk : {VK_DOWN, VK_RETURN}) {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
    }
};

} // namespace tev::test
