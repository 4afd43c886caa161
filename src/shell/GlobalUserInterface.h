// The program's own progress callback, handed to long operations of the
// engines and modules: it drives the main frame's progress display and
// status line, turns Escape and explicit aborts into a "stop" result, shows
// or logs the modules' messages and answers a few host questions. It may be
// called from any thread; the display draws on the UI thread. Beside it, the
// background-work display only animates the main window's busy indicators.
#pragma once

#include "import/ProgressCallback.h"

#include <atomic>
#include <string>

// The continue result after Escape.
constexpr HRESULT ZQ_E_USER_ESCAPE = HRESULT(0x80040006);
// Host questions of modules (QueryHostAnswer).
constexpr HRESULT ZQ_HOST_422_SOURCE = 0x40006;    // a 4:2:2 source was met; the module will stop
constexpr HRESULT ZQ_HOST_MEDIA_PROJECT = 0x4000D; // data: the path of a media file
// Mode word bit: CheckContinue does not look at the Escape key.
constexpr uint32_t ZQ_UI_MODE_IGNORE_ESCAPE = 0x8;

class CGlobalUserInterface : public IZQUserInterfaceCallback {
public:
    CGlobalUserInterface();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    // The status line (level 0 only).
    HRESULT SetProgressText(const char* text, int32_t level) override;
    HRESULT OpenProgress(const char* title, int32_t start, int32_t end) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT CloseProgress() override;
    HRESULT CloseUI() override;
    HRESULT CheckContinue() override;
    // Kind 2: logged; 0 and 1: shown with an OK button; others ignored.
    HRESULT ReportMessage(const char* text, int32_t kind) override;
    HRESULT SetMode(uint32_t flags, void* data, uint32_t size) override;

    HRESULT QueryHostAnswer(HRESULT code, void* data);
    // With a null buffer and a size: *size = length + 4. Otherwise copies,
    // cut to the buffer less 2 bytes. E_FAIL for an id without a text.
    HRESULT GetHostText(UINT id, char* buffer, DWORD* size);

    // The display operations do nothing while disabled; old: the state before.
    void SetDisabled(bool disabled, bool* old);
    void SetRecorderWord(uint32_t word) { m_recorderWord = word; }
    HRESULT GetContinueResult() const { return m_continueResult; }
    // A new piece of work starts: the continue result is S_OK again once
    // the Escape that may have started it is let go.
    void BeginWork();
    // The title of the last OpenProgress (at most 127 characters).
    const std::string& GetTitle() const { return m_title; }

private:
    // The second interface, a sub-object right behind the first.
    class HostQuestions : public IZQUserInterfaceCallback2 {
    public:
        explicit HostQuestions(CGlobalUserInterface& owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** out) override { return m_owner.QueryInterface(iid, out); }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT QueryHostAnswer(HRESULT code, void* data, void*) override
        {
            return m_owner.QueryHostAnswer(code, data);
        }
        HRESULT GetHostText(UINT id, char* buffer, DWORD* size) override
        {
            return m_owner.GetHostText(id, buffer, size);
        }

    private:
        CGlobalUserInterface& m_owner;
    };

    HostQuestions m_hostQuestions{*this};
    uint32_t m_mode = 0;
    uint32_t m_recorderWord = 0;
    std::atomic<HRESULT> m_continueResult{E_ABORT};
    double m_progressFactor = 1.0;
    double m_progressCarry = 0.0;
    std::atomic<bool> m_disabled{false};
    std::string m_title;
};

// The one program-wide object (stops every operation until the first
// OpenProgress: its continue result starts as E_ABORT).
CGlobalUserInterface& GetGlobalUserInterface();
void SetUserInterfaceDisabled(CGlobalUserInterface* ui, bool disabled, bool* old);
void SetUserInterfaceMode(uint32_t word);
HRESULT GetHostTextGlobal(UINT id, char* buffer, DWORD* size);

// The callback for background work: opening and closing animate the main
// window's busy indicators (without a main frame: E_UNEXPECTED); it never
// asks to stop.
IZQUserInterfaceCallback* GetAnimatedBkgWorkDisplay();
