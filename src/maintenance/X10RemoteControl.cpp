/*
 * Takes the bridge's events, filters them and turns remote keys into commands. Once a constructor
 * has the two entry points, Connect registers EventCallback with this object as the context and
 * then asks for a receiver. An event runs through EventCallback, which makes texts of the
 * VARIANTs, to OnEvent, which looks the code up and broadcasts through m_manager. The last
 * accepted time, state and code stay in the object for IsDuplicate. The context is a plain
 * pointer, so the destructor has to unregister it.
 */
#include "maintenance/X10RemoteControl.h"

#include "core/ConfigurationManager.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include <dlfcn.h>

namespace {

constexpr const char* kRemoteKeyEvent = "recvrf";

// A value as text: a string as it is, a number in decimal; empty when absent.
std::string TextOf(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return value.bstrVal ? Utf16ToUtf8(value.bstrVal) : std::string();
    if (value.vt == VT_I4)
        return std::to_string(value.lVal);
    return {};
}

} // namespace

CX10RemoteControl::CX10RemoteControl(CRemoteControlManager* manager) : CRemoteControl(manager)
{
    const std::string folder = CurrentProgramFolder();
    // With no folder only the bare file name would be left, and dlopen looks up a name without a
    // slash on the library search path.
    if (folder.empty())
        return;
    const std::string path = folder + kX10BridgeFile;
    m_module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        return;
    // A missing symbol arrives as null and Connect then does nothing; the module stays open until
    // the destructor.
    Connect(reinterpret_cast<X10SetEventCallbackCall>(::dlsym(m_module, kX10SetEventCallback)),
            reinterpret_cast<X10GetReceiverPresentCall>(::dlsym(m_module, kX10GetReceiverPresent)));
}

CX10RemoteControl::CX10RemoteControl(CRemoteControlManager* manager, X10SetEventCallbackCall setCallback,
                                     X10GetReceiverPresentCall receiverPresent)
    : CRemoteControl(manager)
{
    Connect(setCallback, receiverPresent);
}

void CX10RemoteControl::Connect(X10SetEventCallbackCall setCallback, X10GetReceiverPresentCall receiverPresent)
{
    if (setCallback && receiverPresent && SUCCEEDED(setCallback(&EventCallback, this))) {
        // Kept only after a successful registration, so it also tells the destructor whether there
        // is one to undo.
        m_setCallback = setCallback;
        VARIANT_BOOL present = VARIANT_FALSE;
        m_available = SUCCEEDED(receiverPresent(&present)) && present == VARIANT_TRUE;
    }
}

CX10RemoteControl::~CX10RemoteControl()
{
    // The function lies inside the module, so this call has to come before dlclose.
    if (m_setCallback)
        m_setCallback(nullptr, nullptr);
    if (m_module)
        ::dlclose(m_module);
}

void CX10RemoteControl::EventCallback(void* context, VARIANT kind, VARIANT address, VARIANT code, VARIANT state,
                                      VARIANT time, VARIANT extra1, VARIANT extra2)
{
    const VARIANT values[kX10EventArguments] = {kind, address, code, state, time, extra1, extra2};
    std::string texts[kX10EventArguments];
    const char* pointers[kX10EventArguments] = {};
    for (int i = 0; i < kX10EventArguments; ++i) {
        if (values[i].vt == VT_EMPTY)
            continue;
        // The array owns the characters, so the pointers are good only until this call returns.
        texts[i] = TextOf(values[i]);
        pointers[i] = texts[i].c_str();
    }
    if (context)
        static_cast<CX10RemoteControl*>(context)->OnEvent(pointers);
}

bool CX10RemoteControl::ParseTimeStamp(const char* text, time_t* seconds)
{
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!text || std::sscanf(text, "%d.%d.%d %d:%d:%d", &day, &month, &year, &hour, &minute, &second) != 6)
        return false;
    std::tm parts{};
    parts.tm_mday = day;
    parts.tm_mon = month - 1;
    parts.tm_year = year - 1900;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // The receiver's clock has no zone: count it as universal time, so no
    // change of daylight saving moves it.
    *seconds = timegm(&parts);
    return true;
}

bool CX10RemoteControl::IsDuplicate(const std::string& code, int state, const char* timeStamp)
{
    time_t when = 0;
    // An event with an unreadable time counts as new and leaves the remembered one as it is.
    if (!ParseTimeStamp(timeStamp, &when))
        return false;
    // A dropped repeat does not move m_lastTime: of the same key stamped :05, :06 and :07, the
    // second is dropped and the third passes.
    if (when - m_lastTime <= 1 && state == m_lastState && code == m_lastCode)
        return true;
    m_lastTime = when;
    m_lastState = state;
    m_lastCode = code;
    return false;
}

void CX10RemoteControl::OnEvent(const char* const values[kX10EventArguments])
{
    const char* kind = values[0];
    const char* code = values[2];
    const char* stateText = values[3];
    if (!kind || strcasecmp(kind, kRemoteKeyEvent) != 0 || !code || !*code || !stateText || !*stateText)
        return;
    const int state = std::atoi(stateText);
    if (IsDuplicate(code, state, values[4]))
        return;
    int command = m_manager->FindByX10Code(code);
    // The key map goes first; these two names count only when it has no entry.
    if (command == REMOTE_NONE && state == -1) {
        if (strcasecmp(code, "rbuttonup") == 0)
            command = REMOTE_RBUTTON;
        else if (strcasecmp(code, "lbuttonup") == 0)
            command = REMOTE_LBUTTON;
    }
    if (command != REMOTE_NONE) {
        m_manager->CountX10Input();
        m_manager->BroadcastCommand(command, state);
    }
}
