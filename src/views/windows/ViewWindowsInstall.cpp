#include "views/windows/ViewWindowsInstall.h"

#include "views/windows/ImportWindow.h"
#include "views/windows/MultiLineStoryBoard.h"

void InstallViewWindows()
{
    RegisterMultiLineStoryboard();
    RegisterMainScreenPanelTemplate();
}

void RemoveViewWindows() { UnregisterMultiLineStoryboard(); }
