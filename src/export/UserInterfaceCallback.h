// Implementations of the progress and cancel callback (the interface is in
// import/ProgressCallback.h): a reference-counted base, the UI sink's
// progress callback, and the export's front that asks whether to
// really cancel when the user presses Escape.
#pragma once

#include "import/ProgressCallback.h"
#include "platform/com/RefCounted.h"

#include <cstdint>

// A reference-counted callback base: IUnknown answers for the callback.
class CUserInterfaceCallbackBase : public RefCounted<IZQUserInterfaceCallback> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // Writes the text as a log line at the export engine's level.
    HRESULT ReportMessage(const char* text, int32_t level) override;
};

// The export's own callback when it is handed none: the progress display of
// the UI sink and the continue result the operation reads.
class CSinkUserInterface final : public CUserInterfaceCallbackBase {
public:
    static CSinkUserInterface* Create() { return new CSinkUserInterface(); }

    HRESULT SetProgressText(const char* text, int32_t reserved) override;
    HRESULT OpenProgress(const char* title, int32_t start, int32_t end) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT CloseProgress() override;
    HRESULT CloseUI() override;
    HRESULT CheckContinue() override;
    HRESULT SetMode(uint32_t flags, void* data, uint32_t size) override;

private:
    CSinkUserInterface() = default;
    void ShowPercent();

    int64_t m_start = 0, m_end = 0, m_position = 0;
    double m_scale = 1.0, m_fraction = 0.0;
    int m_percent = -1;
    bool m_open = false;
    HRESULT m_continue = 0;
};

// The export's callback: forwards to a target on the same thread and turns
// an Escape into the question whether to really cancel.
class CExportUserInterface final : public CUserInterfaceCallbackBase {
public:
    // Takes a counted reference of the target (may be null).
    static CExportUserInterface* Create(IZQUserInterfaceCallback* target);

    HRESULT SetProgressText(const char* text, int32_t reserved) override;
    HRESULT OpenProgress(const char* title, int32_t start, int32_t end) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT CloseProgress() override;
    HRESULT CloseUI() override;
    HRESULT CheckContinue() override;
    HRESULT SetMode(uint32_t flags, void* data, uint32_t size) override;

    void SetTarget(IZQUserInterfaceCallback* target);
    // Without a new reference.
    IZQUserInterfaceCallback* GetTarget() const { return m_target; }

private:
    explicit CExportUserInterface(IZQUserInterfaceCallback* target) { SetTarget(target); }
    ~CExportUserInterface() override { SetTarget(nullptr); }

    IZQUserInterfaceCallback* m_target = nullptr;
    // The user said yes to stopping this export.
    bool m_cancelConfirmed = false;
};

// The two-button question with the text of textId: 0 when the user wants
// to cancel, 1 (after Escape was let go) otherwise.
int AskReallyCancelExport(UINT textId);
int AskReallyCancelExportDefault();
// 0 unless Escape was pressed while the program is in front; with ask = 1
// the user may take the cancel back. Else VID_E_EXP_USER_CANCEL.
HRESULT CheckEscapeCancel(int32_t ask);
