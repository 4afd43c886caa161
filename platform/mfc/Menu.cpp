/*
 * Ties menu handles to the CMenu objects that stand for them and passes menu operations to the
 * window layer. Attach enters an owner in a process-wide map guarded by one mutex; FromHandle
 * looks there first and otherwise hands out an object kept for the calling thread. That map also
 * decides ownership: DestroyMenu destroys a menu only when the map names this very object.
 */
#include "platform/mfc/Menu.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/CompiledResources.h"

#include <memory>
#include <mutex>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

std::mutex& MenuMapLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<HMENU, CMenu*>& PermanentMenus()
{
    static std::unordered_map<HMENU, CMenu*> map;
    return map;
}

std::unordered_map<HMENU, std::unique_ptr<CMenu>>& TempMenus()
{
    thread_local std::unordered_map<HMENU, std::unique_ptr<CMenu>> temps;
    return temps;
}

} // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    std::lock_guard lock(MenuMapLock());
    auto it = PermanentMenus().find(menu);
    return it == PermanentMenus().end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    if (CMenu* owner = FromHandlePermanent(menu))
        return owner;
    auto& slot = TempMenus()[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        // Set directly rather than through Attach, so the permanent map never lists this object
        // and its destructor finds nothing to destroy.
        slot->m_hMenu = menu;
    }
    // A temporary object never destroys the menu it stands for.
    return slot.get();
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    std::lock_guard lock(MenuMapLock());
    PermanentMenus()[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu) {
        std::lock_guard lock(MenuMapLock());
        auto it = PermanentMenus().find(menu);
        // Attach overwrites an existing entry, so the handle may by now belong to another object,
        // whose entry must stay.
        if (it != PermanentMenus().end() && it->second == this)
            PermanentMenus().erase(it);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(id))); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu || FromHandlePermanent(m_hMenu) != this) {
        m_hMenu = nullptr; // a temporary object or nothing: not ours to destroy
        return FALSE;
    }
    // Detach runs before the call, so the map entry is gone by the time the handle is destroyed.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

LRESULT CMenu::MenuChar(char, UINT) { return 0; }
