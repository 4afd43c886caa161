#include "views/windows/MainScreenPanel.h"

#include "views/windows/DrawModeWindowBase.h"

#include "mainframe/MainScreenNameTable.h"

#include "core/SpecialFolders.h"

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

CWnd* GetLayoutControl(CZQ_BeautyDialog& dialog, UINT id)
{
    tagsZQBDDControlDesc desc;
    if (const char* name = dialog.GetControlName(static_cast<int>(id)))
        if (dialog.FindControlDesc(name, &desc) >= 0 && desc.object)
            return desc.object;
    return dialog.GetDlgItem(static_cast<int>(id));
}

std::string MainScreenLayoutPath(const char* file)
{
    char path[1024] = {};
    GetProgramFilePath(path, (std::string(kMainScreenLayoutFolder) + (file ? file : "")).c_str(),
                       static_cast<int>(sizeof(path)));
    return path;
}
