/*
 * Turns input messages into remote-control commands and sends them to the registered consumers.
 * DispatchInput translates a message through m_keyMap and broadcasts the command with value 0 for
 * a press and -1 for a release. Volume up and down, rewind and forward are instead held and merged
 * with their repeats while a timer runs. A key map must be loaded before a command can be found,
 * and raw input also needs an earlier RegisterRawInput. The free functions share one manager,
 * g_manager, which only GetRemoteControlManager creates.
 */
#include "maintenance/RemoteControlManager.h"

#include "core/PathNames.h"
#include "core/File.h"
#include "maintenance/SimulatedRemote.h"
#include "maintenance/X10RemoteControl.h"
#include "platform/user/RawInput.h"
#include "platform/user/Timer.h"

#include <algorithm>
#include <cstring>

namespace {

CRemoteControlManager* g_manager = nullptr;

constexpr size_t kMaxKeyMapName = 255;
constexpr size_t kReportBytes = 16;
constexpr DWORD kNoByte = 0xFFFF;

bool IsDigit(int command) { return command >= REMOTE_DIGIT_0 && command <= REMOTE_DIGIT_9; }

bool IsMerged(int command)
{
    return command == REMOTE_VOLUME_UP || command == REMOTE_VOLUME_DOWN || command == REMOTE_REWIND ||
           command == REMOTE_FORWARD;
}

} // namespace

CRemoteControlManager::CRemoteControlManager()
{
    if (GetSimulatedRemote())
        m_x10 = std::make_unique<CX10RemoteControl>(this, CSimulatedRemote::BridgeSetEventCallback(),
                                                    CSimulatedRemote::BridgeReceiverPresent());
    else
        m_x10 = std::make_unique<CX10RemoteControl>(this);
    if (!m_x10->IsAvailable())
        m_x10.reset();
}

CRemoteControlManager::~CRemoteControlManager()
{
    KillRepeatTimer();
    // Dropped while the other members still exist, as it was given a pointer to this manager.
    m_x10.reset();
}

bool CRemoteControlManager::AddConsumer(CRemoteControlConsumer* consumer)
{
    if (!consumer || std::find(m_consumers.begin(), m_consumers.end(), consumer) != m_consumers.end())
        return false;
    m_consumers.push_back(consumer);
    return true;
}

bool CRemoteControlManager::RemoveConsumer(CRemoteControlConsumer* consumer)
{
    auto it = std::find(m_consumers.begin(), m_consumers.end(), consumer);
    if (!consumer || it == m_consumers.end())
        return false;
    if (m_broadcasting > 0)
        *it = nullptr; // the broadcast's positions stay; emptied when it ends
    else
        m_consumers.erase(it);
    return true;
}

size_t CRemoteControlManager::ConsumerCount() const
{
    return size_t(std::count_if(m_consumers.begin(), m_consumers.end(), [](auto* c) { return c != nullptr; }));
}

void CRemoteControlManager::BroadcastCommand(int command, int value)
{
    // A depth, not a flag: a consumer may cause another broadcast from its handler, and only the
    // outermost one may remove emptied slots, since the outer loops still count by position.
    ++m_broadcasting;
    // By position: consumers added meanwhile hear the command too.
    for (size_t i = 0; i < m_consumers.size(); ++i)
        if (CRemoteControlConsumer* consumer = m_consumers[i])
            consumer->OnRemoteControlCommand(command, value);
    if (--m_broadcasting == 0)
        std::erase(m_consumers, nullptr);
}

int CRemoteControlManager::TranslateInput(DWORD message, LPARAM parameter)
{
    if (message != REMOTE_MESSAGE_RAW_INPUT)
        return m_keyMap.FindByMessage(message, DWORD(parameter));
    if (!m_rawInputReady)
        return REMOTE_NONE;
    const DWORD selector = m_keyMap.RawInputSelector();
    const DWORD lo = selector & 0xFFFF, hi = selector >> 16;
    // 0xFFFF marks a byte the key map does not name; with both absent there is no code to build.
    if (lo == kNoByte && hi == kNoByte)
        return REMOTE_NONE;
    const auto input = reinterpret_cast<HRAWINPUT>(parameter);
    UINT size = 0;
    // Without a buffer the call only reports the size; the second call must then fill exactly that
    // many bytes.
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0)
        return REMOTE_NONE;
    std::vector<uint8_t> block(size);
    if (GetRawInputData(input, RID_INPUT, block.data(), &size, sizeof(RAWINPUTHEADER)) != size)
        return REMOTE_NONE;
    // Checked before a field is read, so that the header and the HID fields used below lie inside
    // the block.
    if (size < offsetof(RAWINPUT, data.hid.bRawData))
        return REMOTE_NONE;
    const auto* raw = reinterpret_cast<const RAWINPUT*>(block.data());
    if (raw->header.dwType != RIM_TYPEHID)
        return REMOTE_NONE;
    const size_t available = size - offsetof(RAWINPUT, data.hid.bRawData);
    // Only the first report counts, and never more of it than the block really holds, whatever
    // dwSizeHid says.
    const DWORD reportSize = std::min<DWORD>(raw->data.hid.dwSizeHid, DWORD(available));
    uint8_t report[kReportBytes] = {};
    std::memcpy(report, raw->data.hid.bRawData, std::min<size_t>(kReportBytes, reportSize));
    DWORD code = 0;
    // With selector 0x00020001 and a report starting 03 E9 01, byte 2 gives 0x0100 and byte 1
    // gives 0xE9, so the code is 0x01E9. A position outside the report, or past its first 16
    // bytes, adds nothing.
    if (hi != kNoByte && hi < reportSize && hi < kReportBytes)
        code |= DWORD(report[hi]) << 8;
    if (lo != kNoByte && lo < reportSize && lo < kReportBytes)
        code |= report[lo];
    return m_keyMap.FindByMessage(REMOTE_MESSAGE_RAW_INPUT, code);
}

bool CRemoteControlManager::DispatchInput(DWORD message, LPARAM parameter, bool digitsAllowed)
{
    const int command = TranslateInput(message, parameter);
    if (command == REMOTE_NONE)
        return false;
    // False tells the caller that the digit was not used; a held command stays held.
    if (IsDigit(command) && !digitsAllowed)
        return false;
    const DWORD now = GetUserClockTime();
    if (IsMerged(command)) {
        if (m_heldCommand != REMOTE_NONE) {
            if (m_heldCommand == command && now - m_heldTime < kRepeatMs) {
                m_heldTime = now;
                return true;
            }
            KillRepeatTimer();
            BroadcastCommand(m_heldCommand, -1);
        }
        m_heldCommand = command;
        m_heldTime = now;
        m_pressSent = false;
        // The press is not sent yet: OnRepeatTimer does that. For a period T, input at 0 and 0.6T
        // gives the press at tick T, 0.4T after the last input, and the release at tick 2T. A
        // single input gives both at the first tick.
        StartRepeatTimer();
        return true;
    }
    if (m_heldCommand != REMOTE_NONE)
        ReleaseHeld();
    BroadcastCommand(command, 0);
    BroadcastCommand(command, -1);
    return true;
}

void CRemoteControlManager::ReleaseHeld()
{
    KillRepeatTimer();
    // Copied and cleared before the broadcast, so that a consumer which dispatches input from its
    // handler finds no command held.
    const int held = m_heldCommand;
    m_heldCommand = REMOTE_NONE;
    m_heldTime = 0;
    m_pressSent = false;
    BroadcastCommand(held, -1);
}

void CRemoteControlManager::StartRepeatTimer()
{
    KillRepeatTimer();
    // With no window SetTimer picks the id, which must be kept for KillTimer and for the test in
    // RepeatTimerProc.
    m_repeatTimer = SetTimer(nullptr, 0, kRepeatMs, &RepeatTimerProc);
}

void CRemoteControlManager::KillRepeatTimer()
{
    if (m_repeatTimer)
        KillTimer(nullptr, m_repeatTimer);
    m_repeatTimer = 0;
}

void CALLBACK CRemoteControlManager::RepeatTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    // A tick already queued can arrive after its timer was replaced or the manager destroyed; it
    // must not act on the current hold.
    if (g_manager && g_manager->m_repeatTimer == id)
        g_manager->OnRepeatTimer();
    else
        KillTimer(nullptr, id);
}

void CRemoteControlManager::OnRepeatTimer()
{
    const DWORD now = GetUserClockTime();
    if (m_heldCommand != REMOTE_NONE && now - m_heldTime < kRepeatMs) {
        if (!m_pressSent) {
            m_pressSent = true;
            BroadcastCommand(m_heldCommand, 0);
        }
        return;
    }
    KillRepeatTimer();
    if (m_heldCommand != REMOTE_NONE) {
        const int held = m_heldCommand;
        const bool pressSent = m_pressSent;
        m_heldCommand = REMOTE_NONE;
        m_heldTime = 0;
        m_pressSent = false;
        // A command that saw no tick while it was fresh still owes its press, so both values go
        // out here.
        if (!pressSent)
            BroadcastCommand(held, 0);
        BroadcastCommand(held, -1);
    }
}

void CRemoteControlManager::RegisterRawInput(HWND window)
{
    if (!window)
        return;
    // Set before the devices are listed, so TranslateInput accepts raw input even when no device
    // is found or the listing fails.
    m_rawInputReady = true;
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0)
        return;
    std::vector<RAWINPUTDEVICELIST> devices(count);
    const UINT listed = GetRawInputDeviceList(devices.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (listed == UINT(-1))
        return;
    std::vector<RAWINPUTDEVICE> registrations;
    for (UINT i = 0; i < listed; ++i) {
        if (devices[i].dwType != RIM_TYPEHID)
            continue;
        RID_DEVICE_INFO info{};
        // The call requires the structure to state its own size.
        info.cbSize = sizeof info;
        UINT size = sizeof info;
        if (GetRawInputDeviceInfoA(devices[i].hDevice, RIDI_DEVICEINFO, &info, &size) == UINT(-1))
            continue;
        registrations.push_back({info.hid.usUsagePage, info.hid.usUsage, 0, window});
    }
    if (!registrations.empty())
        RegisterRawInputDevices(registrations.data(), UINT(registrations.size()), sizeof(RAWINPUTDEVICE));
}

bool CRemoteControlManager::ProbeKeyMapFile(const char* path, std::string* outName)
{
    return path && FileExists(path) && CRemoteControlKeyMap::Probe(path, outName);
}

bool CRemoteControlManager::LoadKeyMapByName(const char* name)
{
    std::string file = name && *name ? name : kDefaultKeyMapName;
    file.resize(std::min(file.size(), kMaxKeyMapName));
    // A name, never a path: the key maps are the files of their folder.
    if (file.find('/') != std::string::npos || file == "." || file == "..")
        return false;
    const std::string path = JoinPathString(GetRemoteControlFolder().c_str(), file.c_str());
    if (!FileExists(path.c_str()))
        return false;
    return m_keyMap.Load(path.c_str());
}

CRemoteControlManager* GetRemoteControlManager()
{
    if (!g_manager)
        g_manager = new CRemoteControlManager;
    return g_manager;
}

CRemoteControlManager* FindRemoteControlManager() { return g_manager; }

void DestroyRemoteControlManager()
{
    CRemoteControlManager* manager = g_manager;
    // Cleared first, so whatever runs during destruction finds no manager.
    g_manager = nullptr;
    delete manager;
}

int RemoteControlTranslateInput(DWORD message, LPARAM parameter)
{
    // Does not create a manager: without one the answer is REMOTE_NONE, the same as for unknown
    // input.
    return g_manager ? g_manager->TranslateInput(message, parameter) : REMOTE_NONE;
}

int RemoteControlFindX10Command(const char* code) { return g_manager ? g_manager->FindByX10Code(code) : REMOTE_NONE; }
