/*
 * Keeps the main frame's accelerator table in step with the screen mode and turns shortcuts into
 * text for menus and command names. BuildShortcutMap stores the full entry list and calls
 * RebuildAccelerators, which classifies commands by the menus of the modes and gives the frame a
 * table of the allowed entries. The text functions read the stored map instead, so they also show
 * shortcuts that the current mode has switched off. Their shared state is one ShortcutTables
 * object, which is empty until BuildShortcutMap has run.
 */
#include "shell/KeyboardShortcuts.h"

#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "listeners/TransportServices.h"

#include <vector>

namespace {

constexpr UINT kShiftWord = 4349, kCtrlWord = 4350, kAltWord = 6476;

MenuTable BuildMenuTable()
{
    // Per mode: menu resource id, bar button id, position.
    struct Row {
        int mode;
        UINT menu, button, position;
    };
    // A button of 0 means the menu has no bar button. Menus may recur, as 980 does in all three
    // modes, and positions may have gaps, as between 9 and 11 in mode 1.
    static const Row rows[] = {
        {0, 979, 5819, 0},  {0, 5743, 5820, 1}, {0, 5742, 5821, 2}, {0, 980, 5823, 3}, {0, 3857, 5826, 4},
        {0, 556, 0, 5},     {0, 1014, 0, 6},    {0, 7823, 0, 7},    {1, 979, 5819, 0}, {1, 1118, 5820, 1},
        {1, 1122, 5821, 2}, {1, 980, 5823, 3},  {1, 3857, 5826, 4}, {1, 949, 0, 5},    {1, 882, 0, 6},
        {1, 6370, 0, 7},    {1, 919, 0, 8},     {1, 883, 0, 9},     {1, 957, 0, 11},   {1, 6371, 0, 12},
        {1, 556, 0, 13},    {1, 1013, 0, 14},   {1, 1011, 0, 15},   {1, 5125, 0, 16},  {1, 958, 0, 17},
        {1, 920, 0, 18},    {1, 861, 0, 19},    {1, 781, 0, 20},    {1, 8242, 0, 21},  {2, 2474, 5819, 0},
        {2, 980, 5823, 1},
    };
    MenuTable table;
    for (const Row& row : rows)
        table[row.mode][row.menu] = _tMenuEntry{row.button, 0, row.position, row.menu};
    return table;
}

struct ShortcutTables {
    // Ctrl+S as a virtual key has flags 9 and key 0x53, so its map key is 0x00090053. The map's
    // order, flags first and then key, is also the order in which joined texts list the shortcuts.
    std::map<DWORD, WORD> shortcuts; // (flags << 16 | key) -> command
    std::map<UINT, CommandClass> classes;
    // The full list is kept because each rebuild filters it afresh; the frame's own table has
    // already lost the entries of other modes.
    std::vector<ACCEL> entries; // the main frame's accelerator entries
};
ShortcutTables& Tables()
{
    static ShortcutTables tables;
    return tables;
}

CFrameWnd* AcceleratorFrame()
{
    if (CFrameWnd* frame = GetMainFrameServices().GetMainFrame())
        return frame;
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

HMENU LoadMenuResource(UINT id)
{
    // The service's loader is used when one is set, otherwise the program's resources are read
    // directly.
    if (GetShellServices().LoadMenuResource)
        return GetShellServices().LoadMenuResource(id);
    return LoadMenu(nullptr, MAKEINTRESOURCE(id));
}

void ClassifyMenu(HMENU menu, CommandClass cls)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // An item that opens a submenu has no command of its own; the commands below it get the
        // same class.
        if (HMENU sub = GetSubMenu(menu, i)) {
            ClassifyMenu(sub, cls);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators report 0, and -1 means there is no command id. A command classified before is
        // overwritten, which RebuildAccelerators relies on.
        if (id != 0 && id != UINT(-1))
            Tables().classes[id] = cls;
    }
}

void ClassifyMenus(const std::map<UINT, _tMenuEntry>& menus, CommandClass cls)
{
    for (const auto& [id, entry] : menus) {
        HMENU menu = LoadMenuResource(id);
        if (!menu) // a menu that cannot be loaded is skipped
            continue;
        ClassifyMenu(menu, cls);
        // The menu was loaded just to read its ids; destroying it frees its submenus too.
        DestroyMenu(menu);
    }
}

// The fixed names of keys whose string cannot be loaded.
std::string FixedKeyName(UINT code)
{
    if (code >= 0x60 && code <= 0x69)
        return "NumPad " + std::to_string(code - 0x60);
    // 0x70 gives "F1" and 0x7B gives "F12".
    if (code >= 0x70 && code <= 0x7B)
        return "F" + std::to_string(code - 0x6F);
    switch (code) {
    case 0x08: return "Back";
    case 0x09: return "Tab";
    case 0x0C: return "Clear";
    case 0x0D: return "Return";
    case 0x12: return "Menu";
    case 0x13: return "Pause";
    case 0x14: return "Capital";
    case 0x1B: return "Escape";
    case 0x20: return "Space";
    case 0x21: return "Page Up";
    case 0x22: return "Page Down";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "Cursor Left";
    case 0x26: return "Cursor Up";
    case 0x27: return "Cursor Right";
    case 0x28: return "Cursor Down";
    case 0x29: return "Select";
    case 0x2A: return "Print";
    case 0x2B: return "Execute";
    case 0x2C: return "Snapshot";
    case 0x2D: return "Insert";
    case 0x2E: return "Delete";
    case 0x6A: return "'*'";
    case 0x6B: return "'+'";
    case 0x6C: return "Separator";
    case 0x6D: return "'-'";
    case 0x6E: return "Decimal";
    case 0x6F: return "'/'";
    case 0x91: return "Scroll";
    default: return {};
    }
}

// The string id that names a key, 0 for none.
UINT KeyNameId(UINT code)
{
    // The two ranges adjoin: 0x6F ends at 6459 and F1 starts at 6460.
    if (code >= 0x60 && code <= 0x6F)
        return 6444 + (code - 0x60);
    if (code >= 0x70 && code <= 0x7B)
        return 6460 + (code - 0x70);
    switch (code) {
    case 0x08: return 6472;
    case 0x09: return 6473;
    case 0x0C: return 6474;
    case 0x0D: return 6475;
    case 0x12: return 6476;
    case 0x13: return 6478;
    case 0x14: return 6477;
    case 0x1B: return 6480;
    case 0x20: return 6479;
    case 0x21: return 6481;
    case 0x22: return 6496;
    case 0x23: return 6482;
    case 0x24: return 6483;
    case 0x25: return 6484;
    case 0x26: return 6485;
    case 0x27: return 6486;
    case 0x28: return 6487;
    case 0x29: return 6488;
    case 0x2A: return 6489;
    case 0x2B: return 6490;
    case 0x2C: return 6491;
    case 0x2D: return 6493;
    case 0x2E: return 6492;
    case 0x91: return 6494;
    case 0x90: return 6495;
    case 0x10: return kShiftWord;
    case 0x11: return kCtrlWord;
    default: return 0;
    }
}

std::string ModifierWord(UINT id, const char* fallback)
{
    const char* text = FindStringTableText(id);
    return std::string(text ? text : fallback) + "+";
}

// The shortcut texts of every key combination of the commands, joined by ", ".
std::string JoinShortcuts(const std::vector<UINT>& commands)
{
    std::string joined;
    for (const auto& [key, command] : Tables().shortcuts) {
        bool wanted = false;
        // Each map entry is tested once against the whole list, so a command listed twice does not
        // repeat its shortcut.
        for (UINT c : commands)
            wanted = wanted || c == command;
        if (!wanted)
            continue;
        const ACCEL accel{BYTE(key >> 16), WORD(key & 0xFFFF), command};
        joined += (joined.empty() ? "" : ", ") + FormatAccelerator(accel);
    }
    return joined;
}

} // namespace

const MenuTable& GetMenuTable()
{
    static const MenuTable table = BuildMenuTable();
    return table;
}

void BuildShortcutMap(int count, const ACCEL* entries)
{
    ShortcutTables& t = Tables();
    t.shortcuts.clear();
    // With a null pointer or a count of 0 or less the range is empty, so the list is cleared.
    t.entries.assign(entries, entries + (entries && count > 0 ? count : 0));
    // When two entries share a key combination, the later one replaces the earlier in the map,
    // while the entry list keeps both.
    for (const ACCEL& entry : t.entries)
        t.shortcuts[DWORD(entry.fVirt) << 16 | entry.key] = entry.cmd;
    // Without the screen mode service, the edit screen is assumed.
    RebuildAccelerators(
        (GetMainFrameServices().GetMainScreenMode ? GetMainFrameServices().GetMainScreenMode() : kScreenModeEdit));
}

void RebuildAccelerators(int screenMode)
{
    CFrameWnd* frame = AcceleratorFrame();
    ShortcutTables& t = Tables();
    // Before the map is built the frame keeps the table it loaded: an empty
    // map would leave it without a single key.
    if (!frame || !frame->GetSafeHwnd() || t.entries.empty())
        return;
    // Commands start as NoMenu, which is allowed in every mode. This runs only while the classes
    // are empty; a command added by a later build and found in no menu has no class and is allowed
    // just the same.
    if (t.classes.empty())
        for (const ACCEL& entry : t.entries)
            t.classes[entry.cmd] = CommandClass::NoMenu;
    const MenuTable& table = GetMenuTable();
    for (const auto& [mode, menus] : table)
        ClassifyMenus(menus, CommandClass::OtherMode);
    // The current mode must come last. Menu 556 belongs to modes 0 and 1, so in mode 1 its
    // commands are first marked OtherMode and then CurrentMode; the reverse order would switch
    // them off. For a mode without a table, every classified menu command stays OtherMode and
    // loses its shortcut.
    if (auto current = table.find(screenMode); current != table.end())
        ClassifyMenus(current->second, CommandClass::CurrentMode);

    std::vector<ACCEL> active;
    // Adding 0x10000 puts 1 in the high word, the form of an accelerator's message: command 33102
    // becomes 98638, which splits back into 1 and 33102.
    for (const ACCEL& entry : t.entries)
        if (AcceleratorAllowed(WM_COMMAND, entry.cmd + 0x10000, 0))
            active.push_back(entry);
    // The frame holds a single table handle, so the old table is freed before the handle is
    // replaced; otherwise each mode change would leak one.
    if (frame->m_hAccelTable)
        DestroyAcceleratorTable(frame->m_hAccelTable);
    frame->m_hAccelTable = CreateAcceleratorTable(active.data(), int(active.size()));
}

bool AcceleratorAllowed(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Menu choices carry 0 in the high word and control notifications a window handle in lParam,
    // so both pass untested.
    if (message != WM_COMMAND || lParam != 0 || HIWORD(wParam) != 1)
        return true;
    const auto found = Tables().classes.find(LOWORD(wParam));
    if (found == Tables().classes.end())
        return true;
    switch (found->second) {
    // Availability is asked at the moment of the call. During a rebuild the answer decides whether
    // the entry enters the table, and it stays that way until the next rebuild.
    case CommandClass::CurrentMode: return GetTransportServices().IsMenuCommandAvailable(LOWORD(wParam));
    case CommandClass::OtherMode: return false;
    default: return true;
    }
}

UINT FindMenuForButton(UINT buttonId, int screenMode)
{
    const MenuTable& table = GetMenuTable();
    const auto mode = table.find(screenMode);
    if (mode == table.end())
        return 0;
    // The same button can lead to different menus: 5821 gives 5742 in mode 0 and 1122 in mode 1.
    // The result 0 stands for an unknown mode or button.
    for (const auto& [id, entry] : mode->second)
        if (entry.buttonId == buttonId)
            return id;
    return 0;
}

void AppendKeyName(std::string& text, UINT code)
{
    // The virtual-key codes of digits and capital letters equal their ASCII codes, so they need no
    // string.
    if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A)) {
        text += char(code);
        return;
    }
    // The string table comes first so that translated names win; the fixed English names step in
    // when the string is missing.
    if (const UINT id = KeyNameId(code)) {
        if (const char* name = FindStringTableText(id)) {
            text += name;
            return;
        }
    }
    if (const std::string name = FixedKeyName(code); !name.empty()) {
        text += name;
        return;
    }
    for (int c = 1; c < 255; ++c) {
        // VkKeyScan puts the shift state in the high byte, so this matches just those characters
        // that the key types without a modifier.
        if (VkKeyScan(char(c)) == SHORT(code)) {
            text += char(c);
            return;
        }
    }
    text += "Unknown";
}

std::string FormatAccelerator(const ACCEL& accel)
{
    std::string text;
    // The order is fixed as Ctrl, Alt, Shift, whatever the flags. Flags 0x0D with key 0x53 give
    // "Ctrl+Shift+S" when the strings for the words are missing.
    if (accel.fVirt & FCONTROL)
        text += ModifierWord(kCtrlWord, "Ctrl");
    if (accel.fVirt & FALT)
        text += ModifierWord(kAltWord, "Alt");
    if (accel.fVirt & FSHIFT)
        text += ModifierWord(kShiftWord, "Shift");
    // Without FVIRTKEY the key field holds a character code, not a key code, and is appended as it
    // is.
    if (accel.fVirt & FVIRTKEY)
        AppendKeyName(text, accel.key);
    else
        text += char(accel.key);
    return text;
}

void GetShortcutList(std::string& text, UINT command)
{
    const std::string list = JoinShortcuts({command});
    if (!list.empty())
        text += "\t" + list;
}

std::string AppendShortcutToMenuText(const char* menuText, UINT command)
{
    std::string text = menuText ? menuText : "";
    // An earlier shortcut text behind the tab is cut off first, so repeated calls do not pile up
    // shortcuts. Without a tab the whole text is kept.
    text = text.substr(0, text.find('\t'));
    GetShortcutList(text, command);
    return text;
}

std::string GetCommandShortcutText(UINT command)
{
    const char* tip = FindStringTableText(command);
    if (!tip)
        return {};
    std::string text = tip;
    // A bracketed ending is replaced by the current shortcuts: "Play (Space)" becomes "Play ", and
    // the space left over is reused below instead of adding a second one.
    if (const size_t open = text.rfind('('); open != std::string::npos)
        text.erase(open);

    std::vector<UINT> commands{command};
    size_t count = 0;
    const TransportControlRecord* controls = GetTransportServices().GetTransportControls(&count);
    // A transport control can be reached through two numbers. A match on its command adds the
    // alternative command, a match on its control id adds the command, and the first matching
    // record ends the search.
    for (size_t i = 0; controls && i < count; ++i) {
        if (controls[i].command == command) {
            commands.push_back(controls[i].alternativeCommand);
            break;
        }
        if (controls[i].controlId == command) {
            commands.push_back(controls[i].command);
            break;
        }
    }
    const std::string list = JoinShortcuts(commands);
    if (list.empty())
        return text;
    if (text.empty() || text.back() != ' ')
        text += ' ';
    return text + "(" + list + ")";
}

CommandClass GetCommandClass(UINT command)
{
    const auto found = Tables().classes.find(command);
    // A command without an entry reports NoMenu, which matches how AcceleratorAllowed lets unknown
    // commands pass.
    return found == Tables().classes.end() ? CommandClass::NoMenu : found->second;
}

// The frame keeps the table it has; with the entries gone, RebuildAccelerators does nothing until
// BuildShortcutMap runs again.
void ClearShortcutTables() { Tables() = ShortcutTables{}; }
