/*
 * Helpers for skinned panels: they load a layout by its mapped name, find the controls it made,
 * and cut pictures out of its template bitmaps.
 */
#include "views/windows/MainScreenPanel.h"

#include "views/windows/DrawModeWindowBase.h"

#include "mainframe/MainScreenNameTable.h"

#include "core/SpecialFolders.h"
#include "gui/core/DIB.h"
#include "gui/core/GuiLibrary.h"

#include <filesystem>

bool LoadMainScreenPanelLayout(CZQPako_BeautyDialog& dialog, const char* file)
{
    if (!file)
        return false;
    RegisterMainScreenNames(dialog);
    const std::filesystem::path name(file);
    // Folder and extension are dropped before mapping: "CImportWindow.ini" goes in as
    // "CImportWindow", together with the screen width.
    const std::string mapped = MainScreenLayoutName(name.stem().string().c_str(), GetSystemMetrics(SM_CXSCREEN));
    return dialog.LoadDialogLayout(mapped.c_str(), false, kMainScreenLayoutFolder, true);
}

CWnd* GetLayoutControl(CZQ_BeautyDialog& dialog, UINT id)
{
    tagsZQBDDControlDesc desc;
    // The fallback may return a window that is not of the control's skinned class, so callers test
    // the type with dynamic_cast.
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

CZQControlTemplateCacheEntry* GetDialogTemplateFile(CZQ_BeautyDialogDesigner& dialog)
{
    tagsZQBDDDialogDesc desc;
    if (!dialog.GetDialogDesc(&desc) || desc.dialogControlTemplateFile.empty())
        return nullptr;
    // Normalising folds relative steps: folder "a/b" with file "../c.ini" becomes "a/c.ini", which
    // is then split into folder and name.
    const std::filesystem::path full =
        (std::filesystem::path(dialog.GetLayoutFolder()) / desc.dialogControlTemplateFile).lexically_normal();
    return GetControlTemplate((full.parent_path().string() + "/").c_str(), full.filename().string().c_str());
}

std::unique_ptr<CZQ_DIB> CutBitmap(CZQ_DIB* source, const RECT& at)
{
    if (!source || IsRectEmpty(&at))
        return nullptr;
    auto part = std::make_unique<CZQ_DIB>();
    part->CopyFrom(*source, &at);
    // A copy that came out without width counts as no picture.
    if (part->GetWidth() <= 0)
        return nullptr;
    return part;
}
