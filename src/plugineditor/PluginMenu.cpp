/*
 * Builds the pop-up menu of plug-ins for one mixer slot, returns the command picked from it, and
 * opens the property window of a plug-in in a chain. ShowPluginMenu first stores the slot's chain,
 * number and kind in the plug-in host; BuildPluginMenu reads them back from there, so the context
 * must be set before the menu is built. A property window belongs to its chain node, which keeps
 * it so that it can be shown again.
 */
#include "plugineditor/PluginMenu.h"

#include "plugineditor/PluginEditor.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "audio/PluginHost.h"
#include "core/Messages.h"
#include "editing/PluginSlots.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "ResourceIds.h"
#include "listeners/AudioEngineServices.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxSubmenus = 99;

// Items per column: the work area's height over the menu's item height.
int ColumnHeight()
{
    const int itemHeight = GetSystemMetrics(SM_CYMENU);
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    const int height = area.bottom - area.top;
    // An item height below 20 or equal to INT_MAX is not used: the column is then reckoned at 17
    // pixels an item, or at 40 items without a work area. Otherwise 3 pixels come off: a height of
    // 1040 with items of 23 gives 1040 / 20 = 52. The result is at least 1, which the modulo in
    // Append needs.
    if (itemHeight < 20 || itemHeight == INT_MAX || height <= 0)
        return height > 0 ? std::max(1, height / 17) : 40;
    return std::max(1, height / (itemHeight - 3));
}

// One menu being filled, with its column breaks.
struct MenuFill {
    HMENU menu = nullptr;
    int items = 0;
    bool holdsMark = false;
    void Append(UINT flags, UINT_PTR id, const char* text, int columnHeight)
    {
        // The break goes on the first item of a new column: with 52 to a column, on items 52, 104
        // and so on, counted from 0. Separators and popups count as items too.
        if (items > 0 && items % columnHeight == 0)
            flags |= MF_MENUBARBREAK;
        AppendMenu(menu, flags, id, text);
        ++items;
    }
};

// Checks the item of `id` and every popup on the way to it.
bool CheckItemAndItsPopups(HMENU menu, UINT id)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (CheckItemAndItsPopups(sub, id)) {
                // A popup has no command of its own, so it is checked by position, and only after
                // the item was found below it.
                CheckMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_CHECKED);
                return true;
            }
        } else if (GetMenuItemID(menu, i) == id) {
            CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
            return true;
        }
    }
    return false;
}

// The command of the item whose text is `name`, or 0.
UINT FindItemByText(HMENU menu, const char* name)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (UINT id = FindItemByText(sub, name))
                return id;
            continue;
        }
        // Text is cut at 255 characters, so a longer name never matches.
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT id = GetMenuItemID(menu, i);
        if (id >= ID_PLUGIN_NONE && std::strcmp(text, name) == 0)
            return id;
    }
    return 0;
}

bool OffersReverb(int32_t kind) { return kind == GRAF_KIND_EFFECT_SLOT || kind == GRAF_KIND_EFFECT_SLOT_B; }

} // namespace

HMENU BuildPluginMenu(ProjektInfo* project)
{
    DxPluginHost& host = GetDxPluginHost();
    const PluginMenuContext& context = host.MenuContext();
    const int columnHeight = ColumnHeight();
    MenuFill main{CreatePopupMenu()};
    main.Append(MF_STRING, ID_PLUGIN_NONE, LoadResStringDefault(IDS_PLUGIN_NONE, "nessun effetto"), columnHeight);
    if (OffersReverb(context.kind)) {
        main.Append(MF_STRING, ID_PLUGIN_REVERB, LoadResStringDefault(IDS_PLUGIN_REVERB, "Riverbero"), columnHeight);
        if (host.GetEntryCount() > 1)
            main.Append(MF_SEPARATOR, 0, nullptr, columnHeight);
    }
    FilterGraph* chain = context.slot ? *context.slot : nullptr;
    const PInNode* held = chain ? chain->Plugin(chain->FindBySlot(context.slotNumber)) : nullptr;
    // 0 means that no plug-in is held, which brings in the fallback check at the end.
    const UINT mark = held ? static_cast<UINT>(held->registryNumber) + ID_PLUGIN_REVERB : 0;

    const std::vector<PluginFolder>& folders = host.Folders();
    MenuFill sub;
    const PluginFolder* folder = nullptr;
    int submenus = 0;
    // A sub-menu joins the main menu only when it is complete, because its own check depends on
    // whether the marked item went into it.
    auto closeSubmenu = [&] {
        if (!folder)
            return;
        const std::string& title = folder->title.empty() ? folder->prefix : folder->title;
        main.Append(MF_POPUP | (sub.holdsMark ? MF_CHECKED : 0), reinterpret_cast<UINT_PTR>(sub.menu), title.c_str(),
                    columnHeight);
        folder = nullptr;
    };
    for (int32_t n = 1; n < host.GetEntryCount(); ++n) {
        std::string name;
        host.GetName(n, &name);
        const UINT id = ID_PLUGIN_NONE + static_cast<UINT>(n);
        // Neighbouring names with one prefix share a sub-menu. A prefix whose names are not
        // adjacent in the host's list gets a sub-menu for each run.
        if (!folder || name.rfind(folder->prefix, 0) != 0) {
            closeSubmenu();
            for (const PluginFolder& f : folders)
                if (submenus < kMaxSubmenus && !f.prefix.empty() && name.rfind(f.prefix, 0) == 0) {
                    folder = &f;
                    sub = MenuFill{CreatePopupMenu()};
                    ++submenus;
                    break;
                }
        }
        MenuFill& into = folder ? sub : main;
        into.Append(MF_STRING | (id == mark ? MF_CHECKED : 0), id, name.c_str(), columnHeight);
        if (id == mark)
            into.holdsMark = true;
    }
    // No further name follows to close the last sub-menu; without this call it would be missing
    // from the menu.
    closeSubmenu();
    if (!mark) {
        MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
        const uint32_t flags = settings ? settings->flags : 0;
        // Each kind of effect slot looks at its own bus flag. Other kinds get the check on the
        // empty entry, as they have no reverb item.
        const bool reverb = (context.kind == GRAF_KIND_EFFECT_SLOT && (flags & MIX_BUS0_REVERB)) ||
                            (context.kind == GRAF_KIND_EFFECT_SLOT_B && (flags & MIX_BUS1_REVERB));
        CheckMenuItem(main.menu, reverb ? ID_PLUGIN_REVERB : ID_PLUGIN_NONE, MF_BYCOMMAND | MF_CHECKED);
    }
    return main.menu;
}

uint32_t ShowPluginMenu(HWND owner, ProjektInfo* project, int x, int y, FilterGraph** chainSlot, uint32_t slotSpec,
                        int32_t kind, const char* currentName, uint32_t flags)
{
    EnsureDxPluginHost();
    // Only the low byte counts as the slot number: 0x0103 gives 3. The context is stored even when
    // the flags ask for no menu.
    GetDxPluginHost().SetMenuContext({chainSlot, static_cast<int32_t>(slotSpec & 0xFF), kind, flags});
    if (flags & PLUGIN_MENU_NOT_BUILT)
        return 0;
    HMENU menu = BuildPluginMenu(project);
    if (currentName && *currentName)
        if (const UINT id = FindItemByText(menu, currentName)) {
            // This must come before the new check: if currentName is the text of the empty entry
            // itself, the next call checks it again.
            CheckMenuItem(menu, ID_PLUGIN_NONE, MF_BYCOMMAND | MF_UNCHECKED);
            CheckItemAndItsPopups(menu, id);
        }
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    const UINT button = (GetKeyState(VK_LBUTTON) & 0x8000) ? 0 : TPM_RIGHTBUTTON;
    // With TPM_RETURNCMD the result is the command itself rather than a success flag, and 0 when
    // nothing was picked.
    const BOOL picked = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_CENTERALIGN | TPM_VCENTERALIGN | button, x, y, 0,
                                       owner, nullptr);
    DestroyMenu(menu);
    return static_cast<uint32_t>(picked);
}

void OpenPluginProperties(FilterGraph* chain, int32_t position)
{
    PInNode* node = chain ? chain->Plugin(position) : nullptr;
    if (!node)
        return;
    // The node can still hold an object whose window is already destroyed; IsWindow tells the two
    // apart, and a new window then replaces the old object.
    if (auto* shown = dynamic_cast<CAMProperties*>(node->window.get()); shown && ::IsWindow(shown->m_hWnd)) {
        shown->ShowAgain();
        return;
    }
    auto window = std::make_unique<CAMProperties>(node->plugin.get(), nullptr, node);
    if (!window->Create(IDD_PLUGIN_PROPERTIES, nullptr)) {
        ShowMessage("Property Page creation failed!");
        return;
    }
    window->SetWindowText((node->name + GraphTitleSuffix(chain)).c_str());
    // Where the window was closed last, else under the top of the screen.
    PlaceAtKeptPlacement(window.get(), node->placement, 40);
    window->ShowWindow(SW_SHOW);
    // The node takes the window over only after it was created; on the failure path above it keeps
    // what it had.
    node->window = std::move(window);
}

void InstallPluginEditor() { GetAudioEngineServices().OpenProperties = &OpenPluginProperties; }

void RemovePluginEditor() { GetAudioEngineServices().OpenProperties = nullptr; }
