#include "tvrecorder/RemoteControlResources.h"

#include "core/ConfigurationManager.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Resources.h"

namespace {

// Loaded from the first switch to the module until the program leaves
// recorder mode; the recorder's windows switch on the interface thread.
HMODULE g_module = nullptr;

} // namespace

bool LoadRemoteControlResources(const char* path)
{
    FreeRemoteControlResources();
    if (!g_module)
        g_module = LoadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return g_module != nullptr;
}

void FreeRemoteControlResources()
{
    if (!g_module)
        return;
    // A freed module lends no resources: the program's own are current again.
    if (AfxGetResourceHandle() == g_module)
        AfxSetResourceHandle(AfxGetInstanceHandle());
    if (FreeLibrary(g_module))
        g_module = nullptr;
}

bool SwitchToRemoteControlResources(bool use)
{
    const HINSTANCE wanted = use ? g_module : AfxGetInstanceHandle();
    if (use && !wanted) {
        // The program's own folder only, never a search path.
        const std::string folder = CurrentProgramFolder();
        if (folder.empty() || !LoadRemoteControlResources((folder + kRemoteControlResourceModule).c_str()))
            return false;
        AfxSetResourceHandle(g_module);
        return true;
    }
    if (AfxGetResourceHandle() == wanted)
        return false;
    AfxSetResourceHandle(wanted);
    return true;
}
