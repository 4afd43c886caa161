#include "maintenance/RemoteControlServices.h"

#include "core/SpecialFolders.h"
#include "editing/MaintenanceServices.h"
#include "maintenance/RemoteControlManager.h"
#include "maintenance/SimulatedRemote.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/RawInput.h"

#include <map>

namespace {

// The consumer part of each registered window; removal needs no cast of a
// window half destroyed.
std::map<CWnd*, CRemoteControlConsumer*>& Listeners()
{
    static std::map<CWnd*, CRemoteControlConsumer*> listeners;
    return listeners;
}

bool g_rawInputRegistered = false;

std::string ProgramIniText(const char* key)
{
    char text[MAX_PATH] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText("VCR", key, "", text, int(sizeof text));
    return text;
}

void RegisterRawInputOnce(CRemoteControlManager* manager)
{
    if (g_rawInputRegistered)
        return;
    CWnd* main = AfxGetMainWnd();
    if (HWND window = main ? main->GetSafeHwnd() : nullptr) {
        manager->RegisterRawInput(window);
        g_rawInputRegistered = true;
    }
}

void AddListener(CWnd* window)
{
    CRemoteControlManager* manager = ProgramRemoteControl();
    if (!manager || !window)
        return;
    if (auto* consumer = dynamic_cast<CRemoteControlConsumer*>(window); consumer && manager->AddConsumer(consumer))
        Listeners()[window] = consumer;
    RegisterRawInputOnce(manager);
    if (CSimulatedRemote* remote = GetSimulatedRemote()) {
        remote->listenerInFront = [] {
            const HWND active = GetActiveWindow();
            for (const auto& [listener, consumer] : Listeners())
                if (active && listener->GetSafeHwnd() == active)
                    return active;
            return HWND(nullptr);
        };
        remote->OnListenerAdded();
    }
}

void RemoveListener(CWnd* window)
{
    auto it = Listeners().find(window);
    if (it == Listeners().end())
        return;
    if (CRemoteControlManager* manager = FindRemoteControlManager())
        manager->RemoveConsumer(it->second);
    Listeners().erase(it);
}

bool Dispatch(int code, LPARAM value, bool digits)
{
    CRemoteControlManager* manager = ProgramRemoteControl();
    return manager && manager->DispatchInput(DWORD(code), value, digits);
}

void EndRemoteControl()
{
    DestroyRemoteControlManager();
    StopEvdevRawInput();
    DestroySimulatedRemote();
    ClearRawInputRegistrations();
    Listeners().clear();
    g_rawInputRegistered = false;
}

void StartRecorder(HWND recorder)
{
    CRemoteControlManager* manager = ProgramRemoteControl();
    if (!manager || !recorder)
        return;
    manager->RegisterRawInput(recorder);
    manager->LoadKeyMapByName(ProgramIniText("RemoteControlPreset").c_str());
}

} // namespace

CRemoteControlManager* ProgramRemoteControl()
{
    if (CRemoteControlManager* manager = FindRemoteControlManager())
        return manager;
    CRemoteControlManager* manager = GetRemoteControlManager();
    if (!manager)
        return nullptr;
    manager->LoadKeyMapByName(ProgramIniText("RemoteControlPreset").c_str());
    const std::string device = ProgramIniText("RemoteControlDevice");
    if (!device.empty())
        StartEvdevRawInput(device.c_str());
    return manager;
}

void InstallRemoteControlServices()
{
    MaintenanceServices& m = GetMaintenanceServices();
    m.AddRemoteControlConsumer = &AddListener;
    m.RemoveRemoteControlConsumer = &RemoveListener;
    m.DispatchRemoteControlInput = &Dispatch;
    m.TranslateRemoteControlInput = [](int code, LPARAM value) {
        return ProgramRemoteControl() ? RemoteControlTranslateInput(DWORD(code), value) : 0;
    };
    m.DestroyRemoteControlManager = &EndRemoteControl;
    m.X10RemoteInputCount = [] {
        CRemoteControlManager* manager = FindRemoteControlManager();
        return manager ? manager->X10InputCount() : 0;
    };
    m.ClearX10RemoteInputCount = [] {
        if (CRemoteControlManager* manager = FindRemoteControlManager())
            manager->ClearX10InputCount();
    };
    m.ProbeRemoteControlKeyMap = [](const char* path, std::string* name) {
        CRemoteControlManager* manager = ProgramRemoteControl();
        return manager && manager->ProbeKeyMapFile(path, name);
    };
    m.LoadRemoteControlKeyMap = [](const char* fileName) {
        CRemoteControlManager* manager = ProgramRemoteControl();
        return manager && manager->LoadKeyMapByName(fileName);
    };
    m.StartRecorderRemoteControl = &StartRecorder;
}

void RemoveRemoteControlServices()
{
    MaintenanceServices& m = GetMaintenanceServices();
    m.AddRemoteControlConsumer = nullptr;
    m.RemoveRemoteControlConsumer = nullptr;
    m.DispatchRemoteControlInput = nullptr;
    m.TranslateRemoteControlInput = nullptr;
    m.DestroyRemoteControlManager = nullptr;
    m.X10RemoteInputCount = nullptr;
    m.ClearX10RemoteInputCount = nullptr;
    m.ProbeRemoteControlKeyMap = nullptr;
    m.LoadRemoteControlKeyMap = nullptr;
    m.StartRecorderRemoteControl = nullptr;
}
