/*
 * Answers small requests to the desktop and keeps one library handle for the program: InitRasProxy
 * fills it, GetRasProxy hands it out without loading, and FreeRasProxy closes it. The two HRESULT
 * calls test for a null handle before a dead one, so the two cases give different results.
 */
#include "shell/SystemHelpers.h"

#include "core/SpecialFolders.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Errors.h"
#include "shell/ProcessMonitor.h"
#include "shell/SaveSampleBase.h"

#include <dlfcn.h>

namespace {

void* g_rasProxy = nullptr;

} // namespace

std::string GetProgramTitle() { return SaveSampleBase.ProgramTextShort; }

LRESULT SetDlgItemTextByMessage(HWND dialog, int controlId, const char* text)
{
    if (!dialog)
        return 0;
    return ::SendMessage(::GetDlgItem(dialog, controlId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

HRESULT AllowDwmNonClientPaint(HWND window)
{
    if (!window)
        return E_INVALIDARG;
    return ::IsWindow(window) ? S_OK : E_FAIL;
}

HRESULT ActivateTaskbarTab(HWND window)
{
    if (!window)
        return E_INVALIDARG;
    if (!::IsWindow(window))
        return E_FAIL;
    ::SetForegroundWindow(window);
    // The request to come to the front may be refused, so success is read back from the window
    // that is there now.
    return ::GetForegroundWindow() == window ? S_OK : E_FAIL;
}

void DisableWindowGhosting() {}

void* InitRasProxy()
{
    ProcessMonitorStep("Initializing RAS proxy", __FILE__, __LINE__, kStepTraceOnly | 1);
    if (g_rasProxy)
        return g_rasProxy;
    char path[MAX_PATH] = {};
    // A bare name would make dlopen search the library folders, so only an absolute path is tried.
    if (GetProgramFilePath(path, "jyrashlp.so", sizeof path) <= int(sizeof path) && path[0] == '/')
        g_rasProxy = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return g_rasProxy;
}

void FreeRasProxy()
{
    if (g_rasProxy)
        ::dlclose(g_rasProxy);
    g_rasProxy = nullptr;
}

void* GetRasProxy() { return g_rasProxy; }
