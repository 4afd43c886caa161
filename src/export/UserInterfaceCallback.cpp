/*
 * Two callbacks work as a chain: CExportUserInterface forwards each progress call to its target,
 * and CSinkUserInterface, one possible target, keeps position and continue result and draws
 * through the UI sink. A cancel travels the other way: the target's CheckContinue reports it, and
 * the front then asks the user and either clears the target's result or lets the cancel through.
 * The question and the Escape test are free functions, which other callbacks can use as well.
 */
#include "export/UserInterfaceCallback.h"

#include "core/LogChannels.h"
#include "core/ResourceString.h"
#include "core/SystemQueries.h"
#include "core/UiSink.h"
#include "export/ExportInterfaces.h"
#include "export/ExportUtilities.h"
#include "platform/user/Input.h"
#include "platform/win32/MessageBoxCodes.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr UINT IDS_REALLY_CANCEL_EXPORT = 3951;
constexpr UINT IDS_YES = 1638;
constexpr UINT IDS_NO = 1940;

bool Sized(const void* data, uint32_t size, uint32_t wanted) { return data && size == wanted; }

} // namespace

HRESULT CUserInterfaceCallbackBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IZQUserInterfaceCallback))
        return E_NOINTERFACE;
    *object = static_cast<IZQUserInterfaceCallback*>(this);
    AddRef();
    return S_OK;
}

HRESULT CUserInterfaceCallbackBase::ReportMessage(const char* text, int32_t)
{
    if (text)
        LogPrintfEx(GetExportLogLevel(), 0, "%s", text);
    return S_OK;
}

// --- the UI sink's callback ---

HRESULT CSinkUserInterface::SetProgressText(const char* text, int32_t reserved)
{
    if (reserved <= 0)
        GetUiSink().ProgressSetText(text ? text : "");
    return S_OK;
}

HRESULT CSinkUserInterface::OpenProgress(const char* title, int32_t start, int32_t end)
{
    // Ends a display still open, so that each ProgressBegin gets its ProgressEnd.
    if (m_open)
        GetUiSink().ProgressEnd();
    m_start = m_position = start;
    m_end = end;
    m_scale = 1.0;
    m_fraction = 0.0;
    // No clamped percentage equals -1, so the first ShowPercent sends its value even when that is
    // 0.
    m_percent = -1;
    m_continue = 0;
    m_open = true;
    UiProgress progress;
    progress.title = title ? title : "";
    GetUiSink().ProgressBegin(progress);
    return S_OK;
}

void CSinkUserInterface::ShowPercent()
{
    // An empty or reversed range has no percentage, and the division below needs a nonzero span.
    if (!m_open || m_end <= m_start)
        return;
    // From 100 to 300, position 150 gives 50 * 100 / 200 = 25; position 350 gives 125, cut to 100.
    // The sink hears only of changes.
    int64_t percent = (m_position - m_start) * 100 / (m_end - m_start);
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (percent != m_percent) {
        m_percent = static_cast<int>(percent);
        GetUiSink().ProgressSetPercent(m_percent);
    }
}

HRESULT CSinkUserInterface::SetProgress(int32_t value)
{
    if (value >= 0) {
        m_position = value;
        m_fraction = 0.0;
    } else if (m_scale == 1.0) {
        m_position -= value;
    } else {
        // The fraction is kept between steps: at scale 0.5, -3 gives 1.5, moves by 1 and keeps
        // 0.5; a following -1 gives 1.0 and moves by 1 again.
        const double x = m_fraction - value * m_scale;
        const auto whole = static_cast<int64_t>(x);
        m_position += whole;
        m_fraction = x - static_cast<double>(whole);
    }
    ShowPercent();
    return S_OK;
}

HRESULT CSinkUserInterface::CloseProgress()
{
    if (m_open)
        GetUiSink().ProgressEnd();
    m_open = false;
    return S_OK;
}

HRESULT CSinkUserInterface::CloseUI()
{
    m_continue = E_ABORT;
    return S_OK;
}

HRESULT CSinkUserInterface::CheckContinue()
{
    // A stored cancel or CloseUI comes before any fresh look and lasts until OpenProgress or
    // SetMode replaces it.
    if (m_continue < 0)
        return m_continue;
    // The progress display's cancel button stands for the Escape key.
    if (m_open && GetUiSink().ProgressCancelled())
        return VID_E_EXP_USER_CANCEL;
    // Passes 0 so that no question appears here; CExportUserInterface asks it when this callback
    // is its target.
    return CheckEscapeCancel(0);
}

HRESULT CSinkUserInterface::SetMode(uint32_t flags, void* data, uint32_t size)
{
    if ((flags & SET_CONTINUE_RESULT) && Sized(data, size, 4))
        std::memcpy(&m_continue, data, 4);
    if ((flags & GET_CONTINUE_RESULT) && Sized(data, size, 4))
        std::memcpy(data, &m_continue, 4);
    if ((flags & SET_PROGRESS_SCALE) && Sized(data, size, 8))
        std::memcpy(&m_scale, data, 8);
    return S_OK;
}

// --- the export's front ---

CExportUserInterface* CExportUserInterface::Create(IZQUserInterfaceCallback* target)
{
    return new CExportUserInterface(target);
}

void CExportUserInterface::SetTarget(IZQUserInterfaceCallback* target)
{
    // Counting the new target first keeps it alive when it is the same as the old one.
    if (target)
        target->AddRef();
    if (m_target)
        m_target->Release();
    m_target = target;
}

HRESULT CExportUserInterface::SetProgressText(const char* text, int32_t reserved)
{
    return m_target ? m_target->SetProgressText(text, reserved) : E_POINTER;
}

HRESULT CExportUserInterface::OpenProgress(const char* title, int32_t start, int32_t end)
{
    // A yes holds for one progress run only; the next one asks again.
    m_cancelConfirmed = false;
    return m_target ? m_target->OpenProgress(title, start, end) : E_POINTER;
}

HRESULT CExportUserInterface::SetProgress(int32_t value) { return m_target ? m_target->SetProgress(value) : E_POINTER; }

HRESULT CExportUserInterface::CloseProgress() { return m_target ? m_target->CloseProgress() : E_POINTER; }

HRESULT CExportUserInterface::CloseUI() { return m_target ? m_target->CloseUI() : E_POINTER; }

HRESULT CExportUserInterface::SetMode(uint32_t flags, void* data, uint32_t size)
{
    return m_target ? m_target->SetMode(flags, data, size) : E_POINTER;
}

HRESULT CExportUserInterface::CheckContinue()
{
    if (!m_target)
        return E_POINTER;
    // Read before the target's check to tell an earlier stop from a new cancel: a result already
    // negative for another reason, such as E_ABORT, is returned without a question.
    int32_t before = 0;
    if (FAILED(m_target->SetMode(GET_CONTINUE_RESULT, &before, 4)))
        return m_target->CloseUI();
    const HRESULT r = m_target->CheckContinue();
    // The progress display's own look may have taken the Escape before this
    // one: the user is asked once for each Escape, whichever look saw it.
    if (r != VID_E_EXP_USER_CANCEL || m_cancelConfirmed || (before < 0 && before != VID_E_EXP_USER_CANCEL))
        return r;
    if (AskReallyCancelExportDefault() == 1) {
        // The user goes on, so the cancel the target may have stored is set to 0; otherwise its
        // next CheckContinue would report it again.
        int32_t zero = 0;
        return m_target->SetMode(SET_CONTINUE_RESULT, &zero, 4);
    }
    // Later checks return the cancel without asking a second time.
    m_cancelConfirmed = true;
    return r;
}

int AskReallyCancelExport(UINT textId)
{
    const std::string text = LoadStringChecked(textId);
    if (AskTwoButtons(text.c_str(), IDS_YES, IDS_NO, MB_ICONQUESTION) == 1)
        return 0;
    // Waits until Escape is let go, since the next check would otherwise see the same key press
    // and ask again. The calling thread sleeps in steps of 30 ms meanwhile.
    while (GetAsyncKeyState(VK_ESCAPE) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return 1;
}

int AskReallyCancelExportDefault() { return AskReallyCancelExport(IDS_REALLY_CANCEL_EXPORT); }

HRESULT CheckEscapeCancel(int32_t ask)
{
    // The key state is system-wide, so without the foreground test an Escape meant for another
    // program would cancel the export.
    if (GetAsyncKeyState(VK_ESCAPE) == 0 || !IsAppInForeground())
        return S_OK;
    if (ask == 1 && AskReallyCancelExportDefault() == 1)
        return S_OK;
    return VID_E_EXP_USER_CANCEL;
}
