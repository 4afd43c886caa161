/*
 * Shows a web page in a popup window of its own and returns once that window is gone. ShowPage
 * creates the window, puts a browser inside it, navigates, and runs a message loop until its local
 * flag "ended" turns true. The window's user data holds the address of that flag, and the window
 * procedure sets it as the window is destroyed. A close asked for by the page comes through
 * PageEvents as a posted WM_CLOSE, so it leaves by the same path as Escape.
 */
#include "online/PageWindow.h"

#include "online/PageView.h"
#include "platform/com/RefCounted.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

namespace {

using namespace zqkeb;

constexpr const char* kPageWindowClass = "KebPageWindow";

// The browser's reports: only the page's own close matters here.
class PageEvents final : public IZqKEBCB_WebBrowserNotifyEventsEx2 {
public:
    explicit PageEvents(HWND window) : m_window(window) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Each interface in the chain is answered with the same pointer, and no reference is
        // taken, since the stack frame owns this object.
        const bool known = iid == IID_IUnknown || iid == IID_IZqKEBCB_WebBrowserNotifyEvents ||
                           iid == IID_IZqKEBCB_WebBrowserNotifyEventsEx ||
                           iid == IID_IZqKEBCB_WebBrowserNotifyEventsEx2;
        *object = known ? static_cast<IZqKEBCB_WebBrowserNotifyEventsEx2*>(this) : nullptr;
        return known ? S_OK : E_NOINTERFACE;
    }
    // Lives on the stack of ShowPage, longer than the browser.
    ULONG AddRef() override { return 1; }
    // Must never delete: the object was not made with new, so the count is a constant.
    ULONG Release() override { return 1; }

    HRESULT OnBrowserCreated(HWND, IUnknown*) override { return S_OK; }
    HRESULT OnBrowserQuit(void*) override { return S_OK; }
    HRESULT OnSecureChanged(uint8_t) override { return S_OK; }
    // Posted, not sent, so the window is destroyed later from the message loop and not while the
    // browser is still inside this call.
    HRESULT OnWindowClosing() override { return PostMessage(m_window, WM_CLOSE, 0, 0) ? S_OK : E_FAIL; }
    HRESULT Reserved7(void*, void*) override { return S_OK; }
    HRESULT OnDataDownloaded(const char*, const void*, uint64_t) override { return S_OK; }
    HRESULT OnContextCommand(int32_t, IUnknown*) override { return S_OK; }
    HRESULT QueryContextCommand(int32_t, IUnknown*) override { return S_OK; }
    HRESULT OnNavigateBegin(void*, void*, void*, void*, void*, void*) override { return S_OK; }
    HRESULT OnNavigateComplete(const char*) override { return S_OK; }
    HRESULT OnStatusTextChange(const char*) override { return S_OK; }
    HRESULT OnProgressChange(int32_t, int32_t) override { return S_OK; }
    HRESULT OnNewWindow(const char*, const char*, int16_t*) override { return S_OK; }
    HRESULT Reserved16(void*) override { return S_OK; }
    HRESULT OnDownloadBegin(const char*, uint64_t) override { return S_OK; }
    HRESULT OnDownloadEnd() override { return S_OK; }
    HRESULT OnDownloadData(const void*, uint32_t, void*) override { return S_OK; }

private:
    HWND m_window;
};

// Closing (also by Escape or a cancel) ends the wait.
LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every way of closing ends in DestroyWindow, which leads to the WM_NCDESTROY below; the flag
    // is set in that one place.
    if (message == WM_CLOSE || (message == WM_KEYDOWN && wParam == VK_ESCAPE) ||
        (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
        DestroyWindow(window);
        return 0;
    }
    // The last message a window gets. The pointer is still null if creation fails before ShowPage
    // stores it, hence the test.
    if (message == WM_NCDESTROY)
        if (auto* ended = reinterpret_cast<bool*>(GetWindowLongPtr(window, GWLP_USERDATA)))
            *ended = true;
    return DefWindowProc(window, message, wParam, lParam);
}

class CPageWindow final : public RefCounted<IKebPageWindow> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        const bool known = iid == IID_IUnknown || iid == IID_IKebPageWindow;
        *object = known ? static_cast<IKebPageWindow*>(this) : nullptr;
        if (known)
            AddRef();
        return known ? S_OK : E_NOINTERFACE;
    }
    // Blocks until the window closes. The result tells whether the page could be opened, not how
    // the user closed it; on a failure the window is destroyed without having been shown.
    HRESULT ShowPage(HWND parent, int32_t width, int32_t height, const char* title, const char* address) override
    {
        if (!address || width <= 0 || height <= 0)
            return E_INVALIDARG;
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = &PageWindowProc;
        windowClass.lpszClassName = kPageWindowClass;
        // The result is ignored because the class stays registered after the first call and
        // registering it again fails; a real problem shows up as a null window below.
        RegisterClass(&windowClass);
        RECT over{};
        // Without a usable parent the window is centred on the screen.
        if (!parent || !GetWindowRect(parent, &over))
            over = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Centres over the rectangle: with a parent from 100 to 900 and a width of 400, left is
        // (100 + 900 - 400) / 2 = 300, leaving 200 on either side. WS_VISIBLE is left out, so
        // nothing appears until the page has been opened.
        HWND window = CreateWindowEx(0, kPageWindowClass, title ? title : "", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     (over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2, width,
                                     height, parent, nullptr, nullptr, nullptr);
        if (!window)
            return E_FAIL;
        bool ended = false;
        // "ended" has to outlive the window, so every path below destroys the window before
        // returning.
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ended));
        PageEvents events(window);
        void* made = nullptr;
        HRESULT result = MakePageBrowser(IID_IWebBrowser2, &made);
        auto* browser = static_cast<IWebBrowser2*>(made);
        RECT area{};
        GetClientRect(window, &area);
        if (SUCCEEDED(result))
            result = browser->Create(&events, window, &area, 0);
        if (SUCCEEDED(result))
            result = browser->Navigate(address);
        if (SUCCEEDED(result)) {
            // The owner waits disabled, and darkened where it darkens,
            // before the page shows over it.
            const bool ownerEnabled = parent && IsWindowEnabled(parent);
            // Only an owner that was enabled is disabled and later enabled again; one already
            // disabled by another dialog stays that way.
            if (ownerEnabled)
                EnableWindow(parent, FALSE);
            ShowWindow(window, SW_SHOW);
            // Active, with the keys (Escape, Alt+F4), in place of the one that waits.
            SetFocus(window);
            RunModalLoop(nullptr, &ended);
            // The owner may have been destroyed while the loop ran.
            if (ownerEnabled && IsWindow(parent))
                EnableWindow(parent, TRUE);
        }
        // Quit comes before the last Release and also runs when Create or Navigate failed;
        // "events" is still alive here, as the browser may report to it.
        if (browser) {
            browser->Quit();
            browser->Release();
        }
        // After a normal close the window is already gone; this is for the failure paths and for a
        // loop that ended otherwise.
        if (IsWindow(window))
            DestroyWindow(window);
        return result;
    }
};

} // namespace

HRESULT MakePageWindow(REFIID iid, void** object)
{
    // The maker's own reference is dropped after the query, so the caller's is the one left on
    // success, and an unknown interface id leaves no object behind.
    auto* window = new CPageWindow;
    const HRESULT result = window->QueryInterface(iid, object);
    window->Release();
    return result;
}
