/*
 * Progress calls change the shared m_state under m_stateLock and then hand a numeric code to
 * Notify. In the base class Notify calls the registered sinks directly; in the main-frame class it
 * sends the code and the connector's address to the main window. There OnUiConnectorWindowMessage
 * leads through the registry lookup to Dispatch, which calls the target with the values m_state
 * holds by then, not those of the moment of sending. SetUiConnectorMainWindow has to run before
 * the first report, since Notify fails while the window is null.
 */
#include "export/UiConnectors.h"

#include "core/LogChannels.h"
#include "export/ExportInterfaces.h"
#include "platform/user/MessageQueue.h"

#include <cstring>
#include <set>

namespace {

using namespace std::chrono_literals;

CLoggerRegistryItem& ConnectorChannel()
{
    static CLoggerRegistryItem channel("UserInterfaceCallback", 1);
    return channel;
}

// The main-frame connectors alive, so that a message of one destroyed in the
// meantime is dropped.
class CInstanceRegistration {
public:
    static CInstanceRegistration& Get()
    {
        static CInstanceRegistration registration;
        return registration;
    }
    HRESULT RegisterInstance(CZqUiGlobalMainFrameConnector* connector)
    {
        if (!connector)
            return E_FAIL;
        std::lock_guard guard(m_lock);
        m_connectors.insert(connector);
        return S_OK;
    }
    void UnregisterInstance(CZqUiGlobalMainFrameConnector* connector)
    {
        std::lock_guard guard(m_lock);
        m_connectors.erase(connector);
    }
    // 0 with the lock kept when the connector is registered, else 1.
    int LockIfRegistered(CZqUiGlobalMainFrameConnector* connector)
    {
        // Locked by hand because the lock has to outlast this function: while it is held, a
        // destructor on another thread waits in UnregisterInstance, so the connector stays whole
        // during its dispatch. A result of 0 must be paired with UnlockRegistry.
        m_lock.lock();
        if (m_connectors.count(connector))
            return 0;
        m_lock.unlock();
        return 1;
    }
    void UnlockRegistry() { m_lock.unlock(); }

private:
    // Recursive, because the target runs with this lock held and may create or destroy a connector
    // on the same thread.
    std::recursive_mutex m_lock;
    std::set<CZqUiGlobalMainFrameConnector*> m_connectors;
};

HWND s_mainWindow = nullptr;

} // namespace

CZqUiSinkConnector::CZqUiSinkConnector()
{
    m_state.us_Size = sizeof m_state;
    // A scale of exactly 1.0 selects the whole-number path in SetProgress. The zero left by the
    // initializer would make relative steps add nothing.
    m_state.us_ProgressScale = 1.0;
}

CZqUiSinkConnector::~CZqUiSinkConnector()
{
    ReleaseAllSinks();
    CoTaskMemFree(m_state.us_Text);
}

HRESULT CZqUiSinkConnector::QueryInterface(REFIID iid, void** object)
{
    // The object has several interface bases, so the cast picks the one asked for; their AddRef
    // and Release all lead to one count.
    if (object && IsEqualIID(iid, IID_IZQUserInterfaceCallback3)) {
        *object = static_cast<IZQUserInterfaceCallback3*>(this);
        AddRef();
        return S_OK;
    }
    return CUserInterfaceCallbackBase::QueryInterface(iid, object);
}

// A refused call leaves last alone, so refusals don't lengthen the wait. With 100 ms and calls at
// 0, 60 and 120 ms after a free start, the first and third pass, and the next can pass at 220.
bool CZqUiSinkConnector::Throttle(std::chrono::steady_clock::time_point& last, std::chrono::milliseconds interval)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < last + interval)
        return false;
    last = now;
    return true;
}

HRESULT CZqUiSinkConnector::CopyText(const char* text, char** buffer, uint32_t* capacity)
{
    if (!buffer || !capacity)
        return E_FAIL;
    // Null text empties an existing buffer but keeps it for reuse. Without a buffer the pointer
    // stays null, so readers of us_Text must allow for that.
    if (!text) {
        if (*buffer && *capacity)
            **buffer = 0;
        return S_OK;
    }
    const auto needed = static_cast<uint32_t>(std::strlen(text) + 1);
    // The capacity counts the ending zero: "abc" needs 4, so a buffer of 10 is kept and one of 3
    // is replaced. The old buffer goes first, hence text must not point into it; a failed
    // allocation leaves null with capacity 0.
    if (*capacity < needed || !*buffer) {
        CoTaskMemFree(*buffer);
        *buffer = static_cast<char*>(CoTaskMemAlloc(needed));
        *capacity = *buffer ? needed : 0;
    }
    if (!*buffer)
        return E_FAIL;
    std::memcpy(*buffer, text, needed);
    return S_OK;
}

HRESULT CZqUiSinkConnector::SetProgressText(const char* text, int32_t reserved)
{
    if (reserved > 0)
        return S_OK;
    {
        // The inner block ends this hold on the state before Notify, so a slow sink doesn't keep
        // other threads from reading or changing it.
        std::lock_guard guard(m_stateLock);
        CopyText(text, &m_state.us_Text, &m_state.us_TextCapacity);
    }
    return Notify(UI_MSG_TEXT);
}

HRESULT CZqUiSinkConnector::OpenProgress(const char* title, int32_t start, int32_t end)
{
    {
        std::lock_guard guard(m_stateLock);
        m_state.us_ProgressStart = m_state.us_ProgressPosition = start;
        m_state.us_ProgressEnd = end;
        // Opening resets the scale, so SET_PROGRESS_SCALE has to come after OpenProgress to have
        // an effect.
        m_state.us_ProgressScale = 1.0;
        m_fraction = 0.0;
        // Clears a cancel left from an earlier operation; otherwise CheckContinue would stop the
        // new one at once.
        m_state.us_ContinueResult = 0;
        m_state.us_ProgressOpen = 1;
        CopyText(title, &m_state.us_Text, &m_state.us_TextCapacity);
    }
    return Notify(UI_MSG_OPEN_PROGRESS);
}

HRESULT CZqUiSinkConnector::SetProgress(int32_t value)
{
    {
        std::lock_guard guard(m_stateLock);
        // Zero or more is an absolute position, a negative value a step forward by its magnitude:
        // from 10, -3 leads to 13 at scale 1.0.
        if (value >= 0) {
            m_state.us_ProgressPosition = value;
            m_fraction = 0.0;
        } else if (m_state.us_ProgressScale == 1.0) {
            m_state.us_ProgressPosition -= value;
        } else {
            // The part below one is carried over so that small steps add up. At scale 0.25, a
            // first -3 gives 0.75 and moves nothing; a second gives 1.5, moves the position by 1
            // and keeps 0.5.
            const double x = m_fraction - value * m_state.us_ProgressScale;
            const auto whole = static_cast<int64_t>(x);
            m_state.us_ProgressPosition += whole;
            m_fraction = x - static_cast<double>(whole);
        }
    }
    // Only the message is held back; the position is already stored, and the next message to pass
    // shows the newest one.
    return Throttle(m_lastProgress, 100ms) ? Notify(UI_MSG_SET_PROGRESS) : S_OK;
}

HRESULT CZqUiSinkConnector::CloseProgress()
{
    {
        std::lock_guard guard(m_stateLock);
        m_state.us_ProgressOpen = 0;
    }
    return Notify(UI_MSG_CLOSE_PROGRESS);
}

HRESULT CZqUiSinkConnector::CloseUI()
{
    {
        std::lock_guard guard(m_stateLock);
        // E_ABORT is negative, so CheckContinue returns it from now on until the continue result
        // is set anew, for instance by OpenProgress.
        m_state.us_ContinueResult = E_ABORT;
    }
    LogPrintf(ConnectorChannel().GetLevel(), "CZqUiSinkConnector::CloseUI: -> Notify(UI_MSG_CLOSE_UI)");
    return Notify(UI_MSG_CLOSE_UI);
}

HRESULT CZqUiSinkConnector::CheckContinue()
{
    int32_t result;
    {
        std::lock_guard guard(m_stateLock);
        result = m_state.us_ContinueResult;
    }
    if (result < 0)
        return result;
    // This asks the receiver to look for a cancel without using its answer here. With the
    // main-frame connector, Dispatch stores a cancel in us_ContinueResult, and a later call
    // returns it above.
    if (Throttle(m_lastCheck, 300ms))
        Notify(UI_MSG_CHECK_CONTINUE);
    return S_OK;
}

HRESULT CZqUiSinkConnector::SetMode(uint32_t flags, void* data, uint32_t size)
{
    // Flags may be combined, and setting comes before getting, so a call with both reads back its
    // own value. Data of the wrong size is ignored, still with S_OK.
    if ((flags & SET_CONTINUE_RESULT) && data && size == 4) {
        int32_t result;
        std::memcpy(&result, data, 4);
        {
            std::lock_guard guard(m_stateLock);
            m_state.us_ContinueResult = result;
        }
        if (result < 0)
            LogPrintf(ConnectorChannel().GetLevel(), "CZqUiSinkConnector::SetMode: SET_CONTINUE_RESULT -> %.8u",
                      static_cast<unsigned>(result));
        Notify(UI_MSG_CONTINUE_RESULT);
    }
    if ((flags & GET_CONTINUE_RESULT) && data && size == 4) {
        std::lock_guard guard(m_stateLock);
        std::memcpy(data, &m_state.us_ContinueResult, 4);
    }
    if ((flags & SET_PROGRESS_SCALE) && data && size == 8) {
        std::lock_guard guard(m_stateLock);
        std::memcpy(&m_state.us_ProgressScale, data, 8);
    }
    return S_OK;
}

HRESULT CZqUiSinkConnector::AddMessageSink(IZQUserInterfaceMessageSink* sink, uint32_t cookie)
{
    if (!sink)
        return E_FAIL;
    std::lock_guard guard(m_sinkLock);
    // A sink added twice gets its cookie replaced and no second reference, so a single
    // RemoveMessageSink undoes both calls.
    auto [at, added] = m_sinks.emplace(sink, cookie);
    if (added)
        sink->AddRef();
    else
        at->second = cookie;
    return S_OK;
}

HRESULT CZqUiSinkConnector::RemoveMessageSink(IZQUserInterfaceMessageSink* sink, uint32_t)
{
    std::lock_guard guard(m_sinkLock);
    auto found = m_sinks.find(sink);
    if (found == m_sinks.end())
        return S_FALSE;
    found->first->Release();
    m_sinks.erase(found);
    return S_OK;
}

HRESULT CZqUiSinkConnector::SetState(UiState* state, uint32_t flags)
{
    if (!state || state->us_Size != sizeof(UiState))
        return E_FAIL;
    uint32_t taken = 0;
    {
        std::lock_guard guard(m_stateLock);
        for (uint32_t part : {UI_PART_CONTINUE, UI_PART_PROGRESS, UI_PART_TEXT}) {
            if (!(flags & part))
                continue;
            // A part is taken only when flags asks for it and us_Parts marks it as filled in.
            if (!(state->us_Parts & part))
                return E_FAIL;
            if (part == UI_PART_CONTINUE) {
                m_state.us_ContinueResult = state->us_ContinueResult;
            } else if (part == UI_PART_PROGRESS) {
                m_state.us_ProgressStart = state->us_ProgressStart;
                m_state.us_ProgressEnd = state->us_ProgressEnd;
                m_state.us_ProgressPosition = state->us_ProgressPosition;
                m_state.us_ProgressScale = state->us_ProgressScale;
            } else {
                CopyText(state->us_Text, &m_state.us_Text, &m_state.us_TextCapacity);
            }
            taken |= part;
        }
    }
    // The UI_PART bits share none with the UI_MSG codes, so a sink can tell both kinds apart.
    if (!(flags & UI_SET_STATE_QUIET) && taken)
        Notify(taken);
    return S_OK;
}

HRESULT CZqUiSinkConnector::GetState(UiState* state, uint32_t)
{
    if (!state || state->us_Size != sizeof(UiState))
        return E_FAIL;
    std::lock_guard guard(m_stateLock);
    // Here us_Parts is input: it names the fields the caller wants filled.
    const uint32_t asked = state->us_Parts;
    if (asked & UI_PART_CONTINUE)
        state->us_ContinueResult = m_state.us_ContinueResult;
    if (asked & UI_PART_PROGRESS) {
        state->us_ProgressStart = m_state.us_ProgressStart;
        state->us_ProgressEnd = m_state.us_ProgressEnd;
        state->us_ProgressPosition = m_state.us_ProgressPosition;
        state->us_ProgressScale = m_state.us_ProgressScale;
    }
    // The caller's us_Text must be null or task memory, because CopyText may free and replace it;
    // the result belongs to the caller. Passing "" instead of null gives even a null buffer a real
    // empty string.
    if (asked & UI_PART_TEXT)
        CopyText(m_state.us_Text ? m_state.us_Text : "", &state->us_Text, &state->us_TextCapacity);
    return S_OK;
}

HRESULT CZqUiSinkConnector::Notify(uint32_t code)
{
    // This mutex is not recursive and stays held during the calls, so OnUiMessage must not add or
    // remove sinks, or report back into this connector, on the same thread.
    std::lock_guard guard(m_sinkLock);
    for (auto& [sink, cookie] : m_sinks)
        sink->OnUiMessage(code);
    return S_OK;
}

void CZqUiSinkConnector::ReleaseAllSinks()
{
    std::lock_guard guard(m_sinkLock);
    for (auto& [sink, cookie] : m_sinks)
        sink->Release();
    m_sinks.clear();
}

// --- the main-frame connector ---

CZqUiGlobalMainFrameConnector::CZqUiGlobalMainFrameConnector(IZQUserInterfaceCallback* target)
{
    SetTarget(target);
    // Comes last, since a message can be dispatched once the connector is registered, and the
    // target must be in place by then.
    CInstanceRegistration::Get().RegisterInstance(this);
}

CZqUiGlobalMainFrameConnector::~CZqUiGlobalMainFrameConnector()
{
    // Comes first: it waits for a dispatch running on another thread and makes messages still
    // queued fail their lookup. Only then may the target go.
    CInstanceRegistration::Get().UnregisterInstance(this);
    SetTarget(nullptr);
}

HRESULT CZqUiGlobalMainFrameConnector::QueryInterface(REFIID iid, void** object)
{
    if (object && IsEqualIID(iid, IID_IZQUserInterfaceMessageSink)) {
        *object = static_cast<IZQUserInterfaceMessageSink*>(this);
        AddRef();
        return S_OK;
    }
    return CZqUiSinkConnector::QueryInterface(iid, object);
}

void CZqUiGlobalMainFrameConnector::SetTarget(IZQUserInterfaceCallback* target)
{
    std::lock_guard guard(m_stateLock);
    // The new target is counted before the old one is released, so setting the same target again
    // can't drop its last reference.
    if (target)
        target->AddRef();
    if (m_target)
        m_target->Release();
    m_target = target;
}

HRESULT CZqUiGlobalMainFrameConnector::Notify(uint32_t code)
{
    if (!s_mainWindow)
        return E_FAIL;
    // The message holds a bare address without a reference, so it may arrive after the connector
    // is gone; the registry lookup covers that case.
    return SendNotifyMessage(s_mainWindow, WM_UI_CONNECTOR, reinterpret_cast<WPARAM>(this), code) ? S_OK : E_FAIL;
}

HRESULT CZqUiGlobalMainFrameConnector::Dispatch(uint32_t code)
{
    // Held during the target's calls, so the target can't be exchanged by another thread
    // meanwhile. The target may call back on this thread, as the lock is recursive, while
    // reporting threads wait.
    std::lock_guard guard(m_stateLock);
    if (!m_target)
        return E_FAIL;
    HRESULT result = S_OK;
    const char* text = m_state.us_Text ? m_state.us_Text : "";
    // The codes are tested as bits: several in one message run in the order below, and the last
    // call's result is returned.
    if (code & UI_MSG_OPEN_PROGRESS)
        result = m_target->OpenProgress(text, static_cast<int32_t>(m_state.us_ProgressStart),
                                        static_cast<int32_t>(m_state.us_ProgressEnd));
    if (code & UI_MSG_CLOSE_PROGRESS)
        result = m_target->CloseProgress();
    // The target gets an absolute position with the scale already applied, so messages that were
    // held back or merged lose no steps.
    if (code & UI_MSG_SET_PROGRESS)
        result = m_target->SetProgress(static_cast<int32_t>(m_state.us_ProgressPosition));
    if (code & UI_MSG_TEXT)
        result = m_target->SetProgressText(text, 0);
    if (code & UI_MSG_CLOSE_UI)
        result = m_target->CloseUI();
    if (code & UI_MSG_CHECK_CONTINUE) {
        if (m_state.us_ContinueResult < 0) {
            result = m_state.us_ContinueResult;
        } else {
            result = CheckEscapeCancel(1);
            // Stored for the working thread, whose next CheckContinue returns it; a cancel the
            // user took back leaves the state unchanged.
            if (result < 0)
                m_state.us_ContinueResult = result;
        }
    }
    return result;
}

void SetUiConnectorMainWindow(HWND window) { s_mainWindow = window; }

HRESULT DispatchConnectorMessage(CZqUiGlobalMainFrameConnector* connector, uint32_t code)
{
    CInstanceRegistration& registration = CInstanceRegistration::Get();
    // Until this succeeds the pointer is only compared, never followed, since the connector may be
    // destroyed.
    if (registration.LockIfRegistered(connector) != 0)
        return E_FAIL;
    const HRESULT result = connector->Dispatch(code);
    // Any return added after a successful lookup must also pass through here, or other threads'
    // connectors block in their constructors and destructors.
    registration.UnlockRegistry();
    return result;
}

LRESULT OnUiConnectorWindowMessage(WPARAM wParam, LPARAM lParam)
{
    auto* connector = reinterpret_cast<CZqUiGlobalMainFrameConnector*>(wParam);
    return connector ? DispatchConnectorMessage(connector, static_cast<uint32_t>(lParam)) : E_FAIL;
}
