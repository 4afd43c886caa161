// The main window's keyboard shortcuts: which menus make up each screen
// mode (and which menu-bar button opens each), the shortcut texts of menu
// items and tooltips ("Ctrl+S"), and the active accelerator table, rebuilt
// when the screen mode changes so that a key whose command belongs only to
// another mode's menus does nothing.
#pragma once

#include "platform/user/Menu.h"

#include <map>
#include <string>

// Screen modes of the main window.
constexpr int kScreenModeRecord = 0; // record and import
constexpr int kScreenModeEdit = 1;
constexpr int kScreenModeBurn = 2;

// One menu of a mode.
struct _tMenuEntry {
    DWORD buttonId; // the menu-bar button that opens it, 0 for none
    DWORD reserved; // always 0
    DWORD position; // order of the menu within its mode
    DWORD menuId;   // the menu resource
};
using MenuTable = std::map<int, std::map<UINT, _tMenuEntry>>;
const MenuTable& GetMenuTable();

// Where a command's menus are, for the accelerator filter.
enum class CommandClass {
    NoMenu = 0,      // an accelerator command in no menu: always allowed
    OtherMode = 1,   // in a menu of some mode but not the current one: refused
    CurrentMode = 3, // in a menu of the current mode: allowed when it is offered now
};

// Fills the shortcut map from the main frame's accelerator entries (the
// later of two entries for one key wins), keeps the entries, and rebuilds
// the accelerators for the current screen mode.
void BuildShortcutMap(int count, const ACCEL* entries);
// Classifies the commands by the menus of the mode and gives the main frame
// a new accelerator table of the entries that pass AcceleratorAllowed.
// Nothing without the main frame (the table before stays).
void RebuildAccelerators(int screenMode);
// The filter of accelerator commands: false refuses (swallows) the command.
// Anything but WM_COMMAND from an accelerator (high word of wParam 1,
// lParam 0) passes.
bool AcceleratorAllowed(UINT message, WPARAM wParam, LPARAM lParam);
// The menu a menu-bar button opens in a mode, 0 when none.
UINT FindMenuForButton(UINT buttonId, int screenMode);

void AppendKeyName(std::string& text, UINT virtualKey);
// "Ctrl+Alt+Shift+" as the flags say, then the key.
std::string FormatAccelerator(const ACCEL& accel);
// Appends a tab and the command's shortcuts separated by ", " (nothing when
// it has none).
void GetShortcutList(std::string& text, UINT command);
// The menu text up to its first tab, then the command's shortcuts.
std::string AppendShortcutToMenuText(const char* menuText, UINT command);
// The command's tooltip (its string, without a trailing part in
// parentheses) followed by " (Ctrl+S)" when it has shortcuts; also the
// shortcuts of the transport control that stands for it.
std::string GetCommandShortcutText(UINT command);

CommandClass GetCommandClass(UINT command); // NoMenu for a command not classified
// Empties the shortcut map, the command classes and the kept entries (exit).
void ClearShortcutTables();

// A transport control and the commands it stands for.
struct TransportControlRecord {
    UINT controlId;
    UINT command;
    UINT alternativeCommand;
};

// What the shortcuts ask of the main frame, the transport window and the
// program's menus; an empty entry gives the answer written beside it.
class CFrameWnd;
