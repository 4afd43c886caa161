// The names under which the main screen's skinned windows and their layout
// ini files refer to controls and commands.
#pragma once

#include <span>

class CZQ_BeautyDialogDesigner;

struct MainScreenName {
    int id;
    const char* name;
};

// CMainScreenNameTable, in its order ("ID_EXPORT_ARRANGEMENT" stands twice).
std::span<const MainScreenName> MainScreenNameTable();
// Hands every name of the table to a dialog's designer before the dialog
// loads its layout ini; a name met twice keeps its first entry.
void RegisterMainScreenNames(CZQ_BeautyDialogDesigner& designer);
