#include "views/windows/MainScreenPanel.h"

#include "views/windows/DrawModeWindowBase.h"

#include "mainframe/MainScreenNameTable.h"

#include <filesystem>

bool LoadMainScreenPanelLayout(CZQPako_BeautyDialog& dialog, const char* file)
{
    if (!file)
        return false;
    RegisterMainScreenNames(dialog);
    const std::filesystem::path name(file);
    const std::string mapped = MainScreenLayoutName(name.stem().string().c_str(), GetSystemMetrics(SM_CXSCREEN));
    return dialog.LoadDialogLayout(mapped.c_str(), false, kMainScreenLayoutFolder, true);
}
