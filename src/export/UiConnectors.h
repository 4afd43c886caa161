// Connectors between a long operation's progress callback and the program's
// user interface: the sink connector keeps the callback's state itself and
// announces every change as a numbered message to registered sinks, so that
// any thread can report; the main-frame connector sends those messages to
// the main window, which replays them on the user-interface thread against
// its target callback.
#pragma once

#include "export/UserInterfaceCallback.h"
#include "platform/user/UserTypes.h"

#include <chrono>
#include <map>
#include <mutex>

class IZQUserInterfaceMessageSink : public IUnknown {
public:
    virtual HRESULT OnUiMessage(uint32_t code) = 0;

protected:
    ~IZQUserInterfaceMessageSink() = default;
};

// The callback state exchanged through SetState and GetState.
struct UiState {
    uint32_t us_Size; // sizeof(UiState)
    int32_t us_ContinueResult;
    int64_t us_ProgressStart;
    int64_t us_ProgressEnd;
    int64_t us_ProgressPosition;
    double us_ProgressScale;
    uint32_t us_ProgressOpen;
    char* us_Text; // task memory (CoTaskMemAlloc)
    uint32_t us_TextCapacity;
    uint32_t us_Reserved1;
    uint32_t us_Parts;
    uint32_t us_Reserved2;
};

// Parts of UiState.
constexpr uint32_t UI_PART_CONTINUE = 0x1000000;
constexpr uint32_t UI_PART_PROGRESS = 0x2000000;
constexpr uint32_t UI_PART_TEXT = 0x4000000;
constexpr uint32_t UI_SET_STATE_QUIET = 0x40;

// Messages to the sinks and to the main window.
constexpr uint32_t UI_MSG_OPEN_PROGRESS = 0x1;
constexpr uint32_t UI_MSG_SET_PROGRESS = 0x2;
constexpr uint32_t UI_MSG_CLOSE_PROGRESS = 0x4;
constexpr uint32_t UI_MSG_CONTINUE_RESULT = 0x8;
constexpr uint32_t UI_MSG_TEXT = 0x10;
constexpr uint32_t UI_MSG_CLOSE_UI = 0x40;
constexpr uint32_t UI_MSG_CHECK_CONTINUE = 0x100;
// The main window's message carrying a connector and a code.
constexpr UINT WM_UI_CONNECTOR = 0x418;

class IZQUserInterfaceCallback3 : public IUnknown {
public:
    virtual HRESULT AddMessageSink(IZQUserInterfaceMessageSink* sink, uint32_t cookie) = 0;
    virtual HRESULT RemoveMessageSink(IZQUserInterfaceMessageSink* sink, uint32_t reserved) = 0;
    virtual HRESULT SetState(UiState* state, uint32_t flags) = 0;
    virtual HRESULT GetState(UiState* state, uint32_t reserved) = 0;

protected:
    ~IZQUserInterfaceCallback3() = default;
};

// clang-format off
inline constexpr IID IID_IZQUserInterfaceCallback3 = {0xF4F6AC72, 0x34B4, 0x484F, {0x89, 0x6A, 0x56, 0xF5, 0xDD, 0x34, 0x4B, 0x6F}};
inline constexpr IID IID_IZQUserInterfaceMessageSink = {0xF18C8E72, 0xA5C8, 0x40A4, {0xA3, 0x29, 0x73, 0x8D, 0xA3, 0x50, 0xFC, 0x16}};
// clang-format on

class CZqUiSinkConnector : public CUserInterfaceCallbackBase, public IZQUserInterfaceCallback3 {
public:
    CZqUiSinkConnector();
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CUserInterfaceCallbackBase::AddRef(); }
    ULONG Release() override { return CUserInterfaceCallbackBase::Release(); }

    HRESULT SetProgressText(const char* text, int32_t reserved) override;
    HRESULT OpenProgress(const char* title, int32_t start, int32_t end) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT CloseProgress() override;
    HRESULT CloseUI() override;
    HRESULT CheckContinue() override;
    HRESULT SetMode(uint32_t flags, void* data, uint32_t size) override;

    HRESULT AddMessageSink(IZQUserInterfaceMessageSink* sink, uint32_t cookie) override;
    HRESULT RemoveMessageSink(IZQUserInterfaceMessageSink* sink, uint32_t reserved) override;
    HRESULT SetState(UiState* state, uint32_t flags) override;
    HRESULT GetState(UiState* state, uint32_t reserved) override;

    // Copies text into a task-memory buffer that is replaced by one of the
    // exact size when it is too small (null text: empty).
    static HRESULT CopyText(const char* text, char** buffer, uint32_t* capacity);
    virtual HRESULT Notify(uint32_t code);
    void ReleaseAllSinks();

protected:
    ~CZqUiSinkConnector() override;
    // True when a message may go out now (at most one per interval).
    static bool Throttle(std::chrono::steady_clock::time_point& last, std::chrono::milliseconds interval);

    std::recursive_mutex m_stateLock;
    UiState m_state{};
    double m_fraction = 0.0;

private:
    std::mutex m_sinkLock;
    std::map<IZQUserInterfaceMessageSink*, uint32_t> m_sinks;
    std::chrono::steady_clock::time_point m_lastProgress{}, m_lastCheck{};
};

class CZqUiGlobalMainFrameConnector final : public CZqUiSinkConnector, public IZQUserInterfaceMessageSink {
public:
    explicit CZqUiGlobalMainFrameConnector(IZQUserInterfaceCallback* target);
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CZqUiSinkConnector::AddRef(); }
    ULONG Release() override { return CZqUiSinkConnector::Release(); }

    HRESULT AddMessageSink(IZQUserInterfaceMessageSink*, uint32_t) override { return S_OK; }
    HRESULT RemoveMessageSink(IZQUserInterfaceMessageSink*, uint32_t) override { return S_OK; }
    HRESULT OnUiMessage(uint32_t code) override { return Notify(code); }
    // Sends the code to the main window (it never waits for it).
    HRESULT Notify(uint32_t code) override;

    void SetTarget(IZQUserInterfaceCallback* target);
    IZQUserInterfaceCallback* GetTarget() const { return m_target; }
    // Replays a message against the target; on the user-interface thread.
    HRESULT Dispatch(uint32_t code);

private:
    ~CZqUiGlobalMainFrameConnector() override;
    IZQUserInterfaceCallback* m_target = nullptr;
};

// The window that receives WM_UI_CONNECTOR (the main frame sets it).
void SetUiConnectorMainWindow(HWND window);
// The main window's handler of WM_UI_CONNECTOR: the connector's Dispatch
// while it is still alive, else E_FAIL.
HRESULT DispatchConnectorMessage(CZqUiGlobalMainFrameConnector* connector, uint32_t code);
// The main window's WM_UI_CONNECTOR entry: the connector in wParam, the
// code in lParam, as Notify sends them; the dispatch result.
LRESULT OnUiConnectorWindowMessage(WPARAM wParam, LPARAM lParam);
