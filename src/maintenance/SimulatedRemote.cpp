#include "maintenance/SimulatedRemote.h"

#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/RawInput.h"
#include "platform/user/Timer.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr USHORT kConsumerPage = 0x0C, kConsumerControl = 1;
constexpr DWORD kSimulatedVendor = 0x7E54;
// The idle moment after a listener came: its window is made and shown.
constexpr UINT kPlayDelayMs = 50;

X10EventCallback g_bridgeCallback = nullptr;
void* g_bridgeContext = nullptr;

HRESULT SimulatedSetEventCallback(X10EventCallback callback, void* context)
{
    g_bridgeCallback = callback;
    g_bridgeContext = context;
    return S_OK;
}

HRESULT SimulatedReceiverPresent(VARIANT_BOOL* present)
{
    if (!present)
        return E_POINTER;
    *present = VARIANT_TRUE;
    return S_OK;
}

// A text value; the caller frees it with VariantClear.
VARIANT TextValue(const char* text)
{
    VARIANT value;
    VariantInit(&value);
    if (text) {
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(Utf8ToUtf16(text).c_str());
    }
    return value;
}

std::unique_ptr<CSimulatedRemote>& Instance()
{
    static std::unique_ptr<CSimulatedRemote> remote;
    return remote;
}

CSimulatedRemote* g_playing = nullptr;

} // namespace

CSimulatedRemote::CSimulatedRemote() : m_device(AddRawInputDevice(kConsumerPage, kConsumerControl, kSimulatedVendor, 1))
{
}

CSimulatedRemote::~CSimulatedRemote()
{
    if (m_timer)
        KillTimer(nullptr, m_timer);
    if (g_playing == this)
        g_playing = nullptr;
    RemoveRawInputDevice(m_device);
}

void CSimulatedRemote::PressKey(UINT virtualKey)
{
    HWND target = GetFocus();
    if (!target)
        target = GetActiveWindow();
    if (target)
        PostMessage(target, WM_KEYDOWN, WPARAM(virtualKey), 1);
}

void CSimulatedRemote::SendAppCommand(int command)
{
    if (HWND target = GetActiveWindow())
        PostMessage(target, WM_APPCOMMAND, WPARAM(target), LPARAM((command & 0xFFF) << 16));
}

bool CSimulatedRemote::SendHidReport(const std::vector<uint8_t>& report)
{
    return DeliverRawInputReport(m_device, report.data(), report.size());
}

void CSimulatedRemote::SendX10Event(const char* kind, const char* code, const char* state, const char* timeStamp)
{
    if (!g_bridgeCallback)
        return;
    VARIANT values[kX10EventArguments] = {TextValue(kind),      TextValue(""),      TextValue(code),   TextValue(state),
                                          TextValue(timeStamp), TextValue(nullptr), TextValue(nullptr)};
    g_bridgeCallback(g_bridgeContext, values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    for (VARIANT& v : values)
        VariantClear(&v);
}

X10SetEventCallbackCall CSimulatedRemote::BridgeSetEventCallback() { return &SimulatedSetEventCallback; }
X10GetReceiverPresentCall CSimulatedRemote::BridgeReceiverPresent() { return &SimulatedReceiverPresent; }

bool CSimulatedRemote::LoadScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return false;
    m_blocks.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "dialog")
            m_blocks.emplace_back();
        else if (!m_blocks.empty())
            m_blocks.back().push_back(line);
    }
    return true;
}

bool CSimulatedRemote::PlayLine(const std::string& line)
{
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "key") {
        std::string key;
        words >> key;
        PressKey(UINT(std::strtoul(key.c_str(), nullptr, 16)));
    } else if (kind == "appcommand") {
        int command = 0;
        words >> command;
        SendAppCommand(command);
    } else if (kind == "hid") {
        std::vector<uint8_t> report;
        std::string byte;
        while (words >> byte)
            report.push_back(uint8_t(std::strtoul(byte.c_str(), nullptr, 16)));
        return SendHidReport(report);
    } else if (kind == "x10") {
        std::string code, state, day, time;
        words >> code >> state >> day >> time;
        SendX10Event("recvrf", code.c_str(), state.c_str(), (day + " " + time).c_str());
    } else {
        return false;
    }
    return true;
}

void CSimulatedRemote::OnListenerAdded()
{
    if (m_due >= m_blocks.size())
        return;
    ++m_due;
    if (!m_timer) {
        g_playing = this;
        m_timer = SetTimer(nullptr, 0, kPlayDelayMs, &PlayTimerProc);
    }
}

void CALLBACK CSimulatedRemote::PlayTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    if (g_playing && g_playing->m_timer == id)
        g_playing->PlayNextBlock();
    else
        KillTimer(nullptr, id);
}

void CSimulatedRemote::PlayNextBlock()
{
    if (m_due == 0 || m_blocks.empty()) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
        return;
    }
    if (listenerInFront) {
        const HWND front = listenerInFront();
        if (!front || !m_served.insert(front).second)
            return; // the next tick looks again
    }
    const std::vector<std::string> block = std::move(m_blocks.front());
    m_blocks.pop_front();
    --m_due;
    if (m_due == 0) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
    for (const std::string& line : block)
        PlayLine(line);
}

CSimulatedRemote* GetSimulatedRemote()
{
    std::unique_ptr<CSimulatedRemote>& remote = Instance();
    if (!remote) {
        const char* script = std::getenv("TEV4_SIMULATED_REMOTE");
        if (!script || !*script)
            return nullptr;
        remote = std::make_unique<CSimulatedRemote>();
        remote->LoadScript(script);
    }
    return remote.get();
}

void DestroySimulatedRemote() { Instance().reset(); }
