// The remote-control manager: one object of the program that turns
// remote-control input (keys, application commands, raw HID reports, X10
// events) into commands for the listening dialogs, through the loaded key
// map. Volume and winding keys repeat while held: their repeats merge into
// one press and one release, decided on a 520 ms timer.
#pragma once

#include "editing/MaintenanceServices.h"
#include "maintenance/RemoteControlKeyMap.h"
#include "platform/user/UserTypes.h"

#include <memory>
#include <string>
#include <vector>

class CRemoteControlManager;

// A source of remote-control events besides the window messages.
class CRemoteControl {
public:
    explicit CRemoteControl(CRemoteControlManager* manager) : m_manager(manager) {}
    virtual ~CRemoteControl() = default;
    virtual bool IsAvailable() const = 0;

protected:
    CRemoteControlManager* m_manager;
};

class CRemoteControlManager {
public:
    static constexpr DWORD kRepeatMs = 520;

    CRemoteControlManager();
    ~CRemoteControlManager();
    CRemoteControlManager(const CRemoteControlManager&) = delete;
    CRemoteControlManager& operator=(const CRemoteControlManager&) = delete;

    // False when already listed.
    bool AddConsumer(CRemoteControlConsumer* consumer);
    // False when not listed. A consumer may remove itself (or another)
    // while it is called.
    bool RemoveConsumer(CRemoteControlConsumer* consumer);
    // value 0 a press, -1 its release; X10 events pass their state.
    void BroadcastCommand(int command, int value);

    // The command of an input: for raw input (0xFF) the parameter is the
    // HRAWINPUT of WM_INPUT.
    int TranslateInput(DWORD message, LPARAM parameter);
    // True when the input was a command and was consumed; digit commands
    // only when digitsAllowed.
    bool DispatchInput(DWORD message, LPARAM parameter, bool digitsAllowed);
    // Registers every HID device for raw input to the window.
    void RegisterRawInput(HWND window);

    int FindByX10Code(const char* code) const { return m_keyMap.FindByX10Code(code); }
    bool ProbeKeyMapFile(const char* path, std::string* outName);
    // A file of the key-map folder; empty names the default key map.
    bool LoadKeyMapByName(const char* name);

    CRemoteControlKeyMap& KeyMap() { return m_keyMap; }
    CRemoteControl* X10Source() const { return m_x10.get(); }
    // The X10 inputs handed to the consumers since the count was cleared.
    void CountX10Input() { ++m_x10Inputs; }
    int X10InputCount() const { return m_x10Inputs; }
    void ClearX10InputCount() { m_x10Inputs = 0; }
    size_t ConsumerCount() const;

private:
    static void CALLBACK RepeatTimerProc(HWND, UINT, UINT_PTR, DWORD);
    void OnRepeatTimer();
    void StartRepeatTimer();
    void KillRepeatTimer();
    // Ends the held command with its release.
    void ReleaseHeld();

    std::vector<CRemoteControlConsumer*> m_consumers; // null: removed during a broadcast
    int m_broadcasting = 0;
    std::unique_ptr<CRemoteControl> m_x10;
    UINT_PTR m_repeatTimer = 0;
    int m_heldCommand = REMOTE_NONE;
    DWORD m_heldTime = 0;
    bool m_pressSent = false;
    CRemoteControlKeyMap m_keyMap;
    bool m_rawInputReady = false; // set by RegisterRawInput
    int m_x10Inputs = 0;
};

// Creates the manager on first call.
CRemoteControlManager* GetRemoteControlManager();
// The manager when it exists, else null.
CRemoteControlManager* FindRemoteControlManager();
void DestroyRemoteControlManager();
// 0 without manager.
int RemoteControlTranslateInput(DWORD message, LPARAM parameter);
int RemoteControlFindX10Command(const char* code);
