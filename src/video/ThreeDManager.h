// The link to the external 3D render manager that 3D transitions and the
// hardware video path share: loading the module, logging on and off, the
// listener through which it reports state changes and errors, the plug-in
// states that hear about them, the user's hardware messages (one until
// reset) and the checks before using 3D transitions. Without the module
// every call answers "missing" and rendering stays on the processor.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <cstdint>
#include <string>
#include <vector>

class CObjectVfxPlugin;

// The interface the module calls back through, in slot order.
class Vfx3dManagerListener {
public:
    virtual bool Notify1() = 0;                                    // 0
    virtual bool Slot1() = 0;                                      // 1
    virtual bool Notify1Again() = 0;                               // 2
    virtual bool Slot3() = 0;                                      // 3
    virtual int32_t GetClientName(char* buffer, int32_t size) = 0; // 4
    virtual void Slot5() = 0;                                      // 5
    virtual void OnError(int32_t errorType) = 0;                   // 6
    virtual void Notify2() {}                                      // 7

protected:
    ~Vfx3dManagerListener() = default;
};

// Messages of the communicator's window.
constexpr UINT MSG_3D_HARDWARE_ERROR = 0x401, MSG_3D_READER_ERROR = 0x402, MSG_3D_SWITCH_TO_3D = 0x403,
               MSG_3D_SWITCH_BACK = 0x404;
constexpr int32_t THREED_MODULE_MISSING = -8;

class ZQ3dManagerCommunicator final : public Vfx3dManagerListener {
public:
    ZQ3dManagerCommunicator();
    ~ZQ3dManagerCommunicator();
    ZQ3dManagerCommunicator(const ZQ3dManagerCommunicator&) = delete;
    ZQ3dManagerCommunicator& operator=(const ZQ3dManagerCommunicator&) = delete;

    bool Open();
    void Close();
    bool IsLoaded() const { return m_module != nullptr; }
    int32_t CheckInitialisation(PlayListEntry* object, int32_t width, int32_t height);
    void ForceReLogon();
    CRITICAL_SECTION* GetCriticalSection();
    bool CallHardwareInformation(void* record);
    bool CallUsedResources(void* record);
    void AddListener(CObjectVfxPlugin* state);
    bool RemoveListener(CObjectVfxPlugin* state);
    size_t ListenerCount() const { return m_listeners.size(); }
    HWND MessageWindow() const { return m_window; }
    void ResetErrorFlag() { m_errorReported = false; }

    // The listener as the module calls it.
    bool Notify1() override;
    bool Slot1() override { return true; }
    bool Notify1Again() override { return Notify1(); }
    bool Slot3() override { return true; }
    int32_t GetClientName(char* buffer, int32_t size) override;
    void Slot5() override {}
    void OnError(int32_t errorType) override;
    void Notify2() override;

private:
    struct Exports;
    void LoadModule();
    void UnloadModule();
    bool CreateMessageWindow();
    void NotifyListeners(uint32_t code);

    void* m_module = nullptr;
    Exports* m_exports;
    std::vector<CObjectVfxPlugin*> m_listeners;
    HWND m_window = nullptr;
    bool m_errorReported = false;
};

// The program's communicator (none until the audio engine makes it).
void SetThreeDManager(ZQ3dManagerCommunicator* communicator);
ZQ3dManagerCommunicator* GetThreeDManager();
// The module's file in the program's module folder, or one a test names.
void SetThreeDManagerModulePath(const char* path);
std::string GetThreeDManagerModulePath();

int32_t CheckThreeDInitialisation(PlayListEntry* object, int32_t width, int32_t height);
// Before an export: 0 to go on, E_ABORT (0x80004004) or E_FAIL.
HRESULT CheckThreeDExport(ProjektInfo* project, const RECT& frame, int32_t formatKind);
void HandleThreeDError(bool show, int32_t stringId, bool readerFailure);
bool OpenThreeDManager();
void CloseThreeDManager();
void ResetThreeDErrorFlag();
bool ProjectHas3DTransitions(ProjektInfo* project);
bool CheckThreaded3DTransitions();
bool SwitchToThreeDVideoMode();
bool SwitchBackFromThreeDVideoMode();
bool CallPluginCallback(void* record);
bool CallPluginCallback2(void* record);

// The records the module's two hardware queries fill: the renderer's
// description with the card's memory, and the memory in use.
struct VideoHardwareInformation {
    char description[256];
    uint64_t totalMemory; // bytes
};
struct VideoUsedResources {
    uint64_t usedMemory; // bytes
};
// The renderer of the loaded module; false without module or query.
bool DescribeRenderer(std::string* description, uint64_t* totalBytes);
bool GetUsedVideoMemory(uint64_t* bytes);
