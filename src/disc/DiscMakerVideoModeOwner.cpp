/*
 * Gives the module's preview a window of its own and describes the video mode to be created in it.
 * CreatePreviewWindow has to succeed first, since CreateVideoModeInWindow fails without a window.
 * The movie shown is asked from the module at that moment, not remembered here.
 */
#include "disc/DiscMakerVideoModeOwner.h"

#include "disc/DiscMakerModule.h"
#include "disc/module/DiscMakerRecords.h"

#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "monitor/VideoModeSettings.h"
#include "platform/user/Window.h"

namespace {
constexpr const char* kDiscPreviewWindowClass = "DiscMakerVideoWindow";
constexpr uint32_t kDiscPreviewWindowStyle = 0x54000000;
// The module's request for the movie its monitor shows.
constexpr int kAskMonitorMovie = 5;

LRESULT CALLBACK DiscPreviewWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The movie the module's monitor shows; null when it names none.
ProjektInfo* DiscMonitorMovie()
{
    const auto call = DiscMakerEntry<CallFunctionFn>("CallFunction");
    void* movie = nullptr;
    if (!call || call(kAskMonitorMovie, &movie) != 0)
        return nullptr;
    return static_cast<ProjektInfo*>(movie);
}
} // namespace

// Deactivates first, while window and mode both still exist. IsWindow covers a window already
// destroyed by other means, such as along with its parent.
CDiscMakerVideoModeOwner::~CDiscMakerVideoModeOwner()
{
    Deactivate(0);
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    if (m_mode)
        m_mode->Release();
}

bool CDiscMakerVideoModeOwner::CreatePreviewWindow(HWND parent, const RECT& rect)
{
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &DiscPreviewWindowProc;
    wc.lpszClassName = kDiscPreviewWindowClass;
    // The result is not needed: on a second call the class already exists, and CreateWindowEx uses
    // it.
    RegisterClass(&wc);
    m_window = CreateWindowEx(0, kDiscPreviewWindowClass, "DiscMaker Video Window", kDiscPreviewWindowStyle, rect.left,
                              rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr,
                              nullptr);
    return m_window != nullptr;
}

HRESULT CDiscMakerVideoModeOwner::CreateVideoModeInWindow(VideoModeDescription* description, void** graphInfo,
                                                          int32_t modeId)
{
    if (!description)
        return E_POINTER;
    if (!m_window)
        return E_FAIL;
    // May be null, without a module or when it names no movie; the description is filled all the
    // same.
    ProjektInfo* movie = DiscMonitorMovie();
    const int32_t id = modeId == VIDEO_MODE_DEFAULT ? GetDefaultVideoModeId() : modeId;
    RECT client{0, 0, 0, 0};
    GetClientRect(m_window, &client);
    const HRESULT hr = FillVideoModeDescription(description, m_window, &client, id, movie, 0, VIDEO_USAGE_PLAYBACK);
    if (SUCCEEDED(hr) && graphInfo)
        *graphInfo = nullptr;
    return hr;
}

// Returns the address of the owner's pointer, not a copy, so writing through it changes the mode
// the destructor releases. Null means busy, so callers must test before dereferencing.
IZqVideoMode** CDiscMakerVideoModeOwner::GetVideoModeSlot()
{
    CVideoModeLockScope scope(OwnerLock());
    return IsBusy() ? nullptr : &m_mode;
}
