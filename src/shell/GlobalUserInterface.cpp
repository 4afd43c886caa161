/*
 * Carries progress, messages and stop requests between long operations and the main frame.
 * OpenProgress resets the scale and the stop result, SetProgress moves the display, the work polls
 * CheckContinue, and CloseProgress ends the display. Escape and CloseUI store a failure that stays
 * until BeginWork or SetMode replaces it. While the object is disabled, the display calls and
 * CloseUI return S_OK without effect, but CheckContinue, ReportMessage and SetMode still work. A
 * second callback object shows no values and just switches the busy indicators on and off.
 */
#include "shell/GlobalUserInterface.h"

#include "audio/VPointer.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/SystemQueries.h"
#include "gui/controls/Static.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "projectfiles/MediaProjects.h"
#include "core/MainFrameServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kMaxTitle = 127;
constexpr int kEscapeWaitTries = 20;
constexpr UINT kBusyIndicatorId = 6538;
// pi_Flags: a module asked for the project of the file it reads.
constexpr uint32_t kProjektAskedByModule = 0x20;

// The string of each host text id (1 and 2: the frame-table texts).
UINT HostTextStringId(UINT id)
{
    if (id == 1)
        return 3955;
    if (id == 2)
        return 5108;
    // Ids 3 to 8 map to consecutive strings, so id 5 gives 9232. The 0 below marks an id without a
    // text.
    if (id >= 3 && id <= 8)
        return 9230 + (id - 3);
    return 0;
}

// Cuts to at most limit bytes without splitting a UTF-8 character. Bytes of the form 10xxxxxx
// continue a character, so the cut moves back to the byte that starts it: "abcé" has 5 bytes, and
// with limit 4 the cut moves from 4 to 3 and leaves "abc". A null text gives an empty string.
std::string CutToCharacters(const char* text, size_t limit)
{
    std::string cut(text ? text : "");
    if (cut.size() > limit) {
        size_t at = limit;
        while (at > 0 && (static_cast<unsigned char>(cut[at]) & 0xC0) == 0x80)
            --at;
        cut.resize(at);
    }
    return cut;
}

HWND MainFrameWindow()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->GetMainWnd() : nullptr;
    const HWND hwnd = main ? main->GetSafeHwnd() : nullptr;
    // A handle can outlive its window, so one whose window is gone counts as no main frame.
    return hwnd && ::IsWindow(hwnd) ? hwnd : nullptr;
}

} // namespace

CGlobalUserInterface::CGlobalUserInterface() = default;

HRESULT CGlobalUserInterface::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQUserInterfaceCallback)) {
        *out = static_cast<IZQUserInterfaceCallback*>(this);
        return S_OK;
    }
    // The second interface is a sub-object with its own address, so that address is handed out
    // instead of this. No reference is counted for either interface, because AddRef and Release
    // return fixed numbers.
    if (IsEqualIID(iid, IID_IZQUserInterfaceCallback2)) {
        *out = &m_hostQuestions;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CGlobalUserInterface::SetProgressText(const char* text, int32_t level)
{
    if (m_disabled)
        return S_OK;
    if (!text)
        return E_POINTER;
    // Texts of a positive level are dropped, yet the caller still gets S_OK.
    if (level > 0)
        return S_OK;
    GetMainFrameServices().SetStatusText(text);
    // The recorder shows its own status line while its window is up.
    if (GetTvRecorderServices().GetRecorderWindow())
        GetTvRecorderServices().SetRecorderStatusText(text);
    return S_OK;
}

HRESULT CGlobalUserInterface::OpenProgress(const char* title, int32_t start, int32_t end)
{
    if (m_disabled)
        return S_OK;
    // The scale starts over here, so a caller that wants SET_PROGRESS_SCALE must send it after
    // OpenProgress.
    m_progressFactor = 1.0;
    m_progressCarry = 0.0;
    m_title = CutToCharacters(title, kMaxTitle);
    StartGlobalProgress(start, end, m_title.c_str(), 0, 0, 1);
    // A null title leaves the status line as it was, though the progress still starts, with an
    // empty title.
    if (title)
        SetProgressText(m_title.c_str(), 0);
    BeginWork();
    return S_OK;
}

void CGlobalUserInterface::BeginWork()
{
    // The result is reset before the wait, so a stop that another thread requests during the wait
    // is kept.
    m_continueResult = S_OK;
    // The key press that started the work must not cancel it.
    int tries = 0;
    // The wait ends after 20 rounds of 10 ms, about 200 ms, so a key that stays down cannot block
    // the work. If it is still down at the next CheckContinue, it counts as a cancel.
    while (GetAsyncKeyState(VK_ESCAPE) < 0 && tries < kEscapeWaitTries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++tries;
    }
    if (tries)
        TracePrintf("CGlobalUserInterface::OpenProgress: [#3654] some VK_ESCAPE-events are in the queue (%d)", tries);
}

HRESULT CGlobalUserInterface::SetProgress(int32_t value)
{
    if (m_disabled)
        return S_OK;
    int64_t position = value;
    // Only negative values are scaled, and the fraction cut off goes into the next call. With
    // factor 0.5, a value of -3 gives -1.5, so position -1 and carry -0.5; a second -3 gives -2.0,
    // so position -2 and carry 0. Together that is -3, with nothing lost to rounding.
    if (m_progressFactor != 1.0 && value < 0) {
        const double x = double(value) * m_progressFactor + m_progressCarry;
        position = int64_t(x); // toward zero
        m_progressCarry = x - double(position);
    }
    // A carry whose sign is opposite to the new position is dropped, as when a positive value
    // follows scaled negative ones. A position of 0 keeps the carry.
    if (double(position) * m_progressCarry < 0)
        m_progressCarry = 0.0;
    UpdateProgress(position, true);
    return S_OK;
}

HRESULT CGlobalUserInterface::CloseProgress()
{
    if (m_disabled)
        return S_OK;
    EndProgress();
    // The work's title leaves the status line with its progress.
    SetProgressText("", 0);
    return S_OK;
}

HRESULT CGlobalUserInterface::CloseUI()
{
    if (!m_disabled) {
        TracePrintf("CGlobalUserInterface::CloseUI: -> E_ABORT");
        // This stores the request and interrupts nothing; the work learns of it when it next calls
        // CheckContinue.
        m_continueResult = E_ABORT;
    }
    return S_OK;
}

HRESULT CGlobalUserInterface::CheckContinue()
{
    const HRESULT result = m_continueResult;
    // A stored failure is returned before the key is read, so Escape cannot replace the E_ABORT of
    // CloseUI. With the ignore bit set, an explicit stop still gets through, because the stored
    // result is what is returned.
    if (result < 0 || (m_mode & ZQ_UI_MODE_IGNORE_ESCAPE))
        return result;
    // Down now, or pressed and let go since the last look: a short press
    // between two looks of a busy export counts too.
    const SHORT escape = GetAsyncKeyState(VK_ESCAPE);
    // The key state is system-wide, so without the foreground test an Escape typed into another
    // program would cancel the work.
    if (escape != 0 && IsAppInForeground()) {
        TracePrintf("CGlobalUserInterface::CheckContinue: GetAsyncKeyState(VK_ESCAPE) == %d", int(escape));
        m_continueResult = ZQ_E_USER_ESCAPE;
    }
    return m_continueResult;
}

HRESULT CGlobalUserInterface::ReportMessage(const char* text, int32_t kind)
{
    if (kind == 2 && text)
        LogPrintf(5, "%s", text);
    else if ((kind == 0 || kind == 1) && text)
        ShowMessage(text);
    return S_OK;
}

HRESULT CGlobalUserInterface::SetMode(uint32_t flags, void* data, uint32_t size)
{
    // The branches are tried in order, so SET_CONTINUE_RESULT wins when both result bits are set.
    // A known flag with the wrong size falls through to E_FAIL. The mode word is replaced only
    // when data is null and size is 0: flags 8 sent that way turns off the Escape test.
    if ((flags & SET_CONTINUE_RESULT) && data && size == 4) {
        HRESULT result;
        // Copying the bytes puts no demand on the alignment of the caller's data.
        std::memcpy(&result, data, 4);
        m_continueResult = result;
        if (result < 0)
            TracePrintf("CGlobalUserInterface::SetMode: SET_CONTINUE_RESULT -> %.8u", unsigned(result));
    } else if ((flags & GET_CONTINUE_RESULT) && data && size == 4) {
        const HRESULT result = m_continueResult;
        std::memcpy(data, &result, 4);
    } else if ((flags & SET_PROGRESS_SCALE) && data && size == 8) {
        std::memcpy(&m_progressFactor, data, 8);
    } else if (data || size) {
        return E_FAIL;
    } else {
        m_mode = flags;
    }
    return S_OK;
}

HRESULT CGlobalUserInterface::QueryHostAnswer(HRESULT code, void* data)
{
    switch (code) {
    case 0x40009: return 0x40008;
    case 0x4000B:
    case 0x4000C: return 0x40007;
    case 0x4000E: return S_OK;
    case ZQ_HOST_MEDIA_PROJECT: {
        const char* path = static_cast<const char*>(data);
        if (!path)
            return E_POINTER;
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        SplitPath(path, folder, name);
        const int ask = IsCdromPath(path) ? ASK_WHEN_ON_CDROM : 0;
        // The answer is E_FAIL whether or not a project is found; a successful call shows only in
        // the flag set on the project.
        if (ProjektInfo* project = FindOrLoadProjektForFile(path, name, folder, ask, nullptr, 1, 0))
            project->pi_Flags |= kProjektAskedByModule;
        return E_FAIL; // not in the answer table
    }
    case ZQ_HOST_422_SOURCE:
        TracePrintf("4:2:2 Material detected, aborting\n");
        GetUsageCounterServices().CountUse("VidSMPEG422Import", "MODULES", 0, 1, 1);
        return 0x40008;
    default: return E_FAIL;
    }
}

HRESULT CGlobalUserInterface::GetHostText(UINT id, char* buffer, DWORD* size)
{
    const UINT stringId = HostTextStringId(id);
    const char* text = stringId ? FindStringTableText(stringId) : nullptr;
    if (!text || !*text)
        return E_FAIL;
    // The length leaves out the terminator. A text of 10 bytes reports 14, and a buffer of 14 then
    // has room for 12 bytes of text, so a caller that allocates the reported size gets the text
    // uncut.
    const size_t length = std::strlen(text);
    if (!buffer && size) {
        *size = DWORD(length + 4);
        return S_OK;
    }
    if (!buffer || !size || *size == 0)
        return E_FAIL;
    // A size of 1 or 2 leaves no room for text, and just the terminator is written. The copy does
    // not change *size.
    const size_t room = *size > 2 ? *size - 2 : 0;
    const std::string cut = CutToCharacters(text, std::min(length, room));
    std::memcpy(buffer, cut.c_str(), cut.size() + 1);
    return S_OK;
}

void CGlobalUserInterface::SetDisabled(bool disabled, bool* old)
{
    // The old state is taken in the same atomic step, so a caller can put it back afterwards and
    // nested users do not enable the display too early.
    const bool before = m_disabled.exchange(disabled);
    if (old)
        *old = before;
}

CGlobalUserInterface& GetGlobalUserInterface()
{
    static CGlobalUserInterface ui;
    return ui;
}

void SetUserInterfaceDisabled(CGlobalUserInterface* ui, bool disabled, bool* old)
{
    if (ui)
        ui->SetDisabled(disabled, old);
}

void SetUserInterfaceMode(uint32_t word) { GetGlobalUserInterface().SetRecorderWord(word); }

HRESULT GetHostTextGlobal(UINT id, char* buffer, DWORD* size)
{
    return GetGlobalUserInterface().GetHostText(id, buffer, size);
}

namespace {

// Starts or stops every busy indicator (a skinned static with its id) of
// the main window's thread.
void AnimateBusyIndicators(HWND main, bool start)
{
    // The walk lives on the stack and travels as a pointer in lParam. That holds because both
    // enumerations finish before they return.
    struct Walk {
        bool start;
        // A top-level window of the thread and all its descendants.
        static BOOL Visit(HWND hwnd, LPARAM lParam)
        {
            Animate(hwnd, lParam);
            ::EnumChildWindows(hwnd, &Walk::Animate, lParam);
            // TRUE keeps the enumeration going, since more than one window may hold an indicator.
            return TRUE;
        }
        static BOOL Animate(HWND hwnd, LPARAM lParam)
        {
            if (::GetDlgCtrlID(hwnd) != int(kBusyIndicatorId))
                return TRUE;
            // The permanent lookup finds just those windows that already have a C++ object, and
            // the cast rejects another control that happens to use the same id.
            if (auto* indicator = dynamic_cast<CZQ_Static*>(CWnd::FromHandlePermanent(hwnd))) {
                if (reinterpret_cast<Walk*>(lParam)->start)
                    indicator->StartIconAnimation();
                else
                    indicator->StopIconAnimation(true);
            }
            return TRUE;
        }
    } walk{start};
    ::EnumThreadWindows(GetWindowThreadProcessId(main, nullptr), &Walk::Visit, reinterpret_cast<LPARAM>(&walk));
}

class CAnimatedBkgWorkDisplay : public IZQUserInterfaceCallback {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // The caller must pass a pointer already set to null; CGlobalUserInterface overwrites
        // whatever is there.
        if (*out)
            return E_INVALIDARG;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IZQUserInterfaceCallback))
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IZQUserInterfaceCallback*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    // The count reaching 0 deletes nothing, as the object is static.
    ULONG Release() override { return --m_references; }
    HRESULT SetProgressText(const char*, int32_t) override { return S_OK; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return Animate(true); }
    // The value is ignored, but a missing main frame is still reported.
    HRESULT SetProgress(int32_t) override { return MainFrameWindow() ? S_OK : E_UNEXPECTED; }
    HRESULT CloseProgress() override { return Animate(false); }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT ReportMessage(const char*, int32_t) override { return S_OK; }
    HRESULT SetMode(uint32_t, void*, uint32_t) override { return S_OK; }

private:
    static HRESULT Animate(bool start)
    {
        const HWND main = MainFrameWindow();
        if (!main)
            return E_UNEXPECTED;
        AnimateBusyIndicators(main, start);
        return S_OK;
    }
    std::atomic<ULONG> m_references{0};
};

} // namespace

IZQUserInterfaceCallback* GetAnimatedBkgWorkDisplay()
{
    static CAnimatedBkgWorkDisplay display;
    return &display;
}
