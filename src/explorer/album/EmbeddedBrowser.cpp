// The component's embedded browser: it makes the web browser control the
// program registered, puts it into the catalogue's window, passes the
// navigation and download filter on, and saves pictures of the page for
// the program. It answers the account interface of the album component.
#include "explorer/album/BrowserInterfaces.h"

#include "platform/com/ClassRegistry.h"

#include <algorithm>
#include <cstring>

namespace zqkeb {

namespace {

// Text longer than the field is cut: a 260 byte field takes at most 259 characters and the closing
// zero. The capacity must be at least 1, because capacity - 1 would wrap around at 0.
void CopyBrowserText(char* target, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

class EmbeddedBrowser final : public IZqKEBEmbeddedBrowser, public IZqKEBBrowserMenu, public IZqKEBFileDownload {
public:
    // The accounts object may be null. When given, it is held with a reference of this object's
    // own until the destructor, so the caller keeps and releases its own.
    explicit EmbeddedBrowser(IUnknown* accounts) : m_accounts(accounts)
    {
        if (m_accounts)
            m_accounts->AddRef();
    }
    ~EmbeddedBrowser()
    {
        DestroyBrowser();
        if (m_accounts)
            m_accounts->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IID_IUnknown and the browser interface give the same base pointer. The class has three
        // IUnknown bases, so each answer names the base it means.
        if (iid == IID_IUnknown || iid == IID_IZqKEBEmbeddedBrowser)
            *object = static_cast<IZqKEBEmbeddedBrowser*>(this);
        else if (iid == IID_IZqKEBBrowserMenu)
            *object = static_cast<IZqKEBBrowserMenu*>(this);
        else if (iid == IID_IZqKEBFileDownload)
            *object = static_cast<IZqKEBFileDownload*>(this);
        else if (iid == IID_IZqKEBAccounts && m_accounts)
            return m_accounts->QueryInterface(iid, object);
        else
            return E_NOINTERFACE;
        // The accounts branch has returned before this point, because its reference is counted by
        // the accounts object and not by this one.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // One object drives one control at a time: a second call before DestroyBrowser fails with
    // E_INVALIDARG. The control is stored before the program hears OnBrowserCreated, so a Navigate
    // or SetDownloadFilter call made from inside that callback already reaches it. The title is
    // not used.
    HRESULT CreateBrowser(IZqKEBCB_WebBrowserNotifyEventsEx2* events, HWND parent, const RECT* area, const char*,
                          uint32_t flags) override
    {
        if (!events || !area || m_browser)
            return E_INVALIDARG;
        void* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2, &made)))
            return E_FAIL;
        m_browser = static_cast<IWebBrowser2*>(made);
        HWND window = nullptr;
        if (FAILED(m_browser->Create(events, parent, area, flags)) || FAILED(m_browser->get_HWND(&window))) {
            SafeRelease(m_browser);
            return E_FAIL;
        }
        return events->OnBrowserCreated(window, m_browser);
    }
    HRESULT Navigate(const char* address) override
    {
        return m_browser && address ? m_browser->Navigate(address) : E_FAIL;
    }
    // This single body overrides Reserved5 of both the browser and the menu interface, which is
    // why the menu methods below go from Reserved4 to Reserved6.
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT DestroyBrowser() override
    {
        if (!m_browser)
            return S_FALSE;
        m_browser->Quit();
        SafeRelease(m_browser);
        return S_OK;
    }
    HRESULT SetDownloadFilter(const char* mimeTypes, const char* schemes) override
    {
        return m_browser ? m_browser->SetDownloadFilter(mimeTypes, schemes) : E_FAIL;
    }

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    // The flags are only kept here and reach the control with the next AddContextMenu, so they
    // have to be set first; without this call the menu is added with flags 0.
    HRESULT SetMenuFlags(HWND, uint32_t flags) override
    {
        m_menuFlags = flags;
        return S_OK;
    }
    HRESULT AddContextMenu(HWND, const BrowserMenuRecord* record) override
    {
        if (!record || record->size != sizeof(BrowserMenuRecord) || !m_browser)
            return E_INVALIDARG;
        return m_browser->SetContextMenu(record, m_menuFlags);
    }

    // The picture is fetched from the service and written under its own
    // file name into the folder.
    HRESULT DownloadFile(FileDownloadRequest* request) override
    {
        if (!request || request->size != sizeof(FileDownloadRequest))
            return E_INVALIDARG;
        // The text fields may fill their arrays without a closing zero, so reading stops at the
        // array's end.
        const std::string address(request->address, strnlen(request->address, sizeof request->address));
        std::string folder(request->targetFolder, strnlen(request->targetFolder, sizeof request->targetFolder));
        const std::string name = SafeFileNameOfUrl(address);
        if (name.empty() || folder.empty())
            return E_FAIL;
        if (folder.back() != '/')
            folder += '/';
        const std::string path = folder + name;
        if (FAILED(DownloadAlbumFile(address, path)))
            return E_FAIL;
        CopyBrowserText(request->resultPath, sizeof request->resultPath, path);
        return S_OK;
    }

private:
    ULONG m_references = 1;
    IUnknown* m_accounts;
    IWebBrowser2* m_browser = nullptr;
    uint32_t m_menuFlags = 0;
};

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 names, count as large values
// and pass.
bool IsFileNameCharacter(unsigned char c) { return c >= 0x20 && c != 0x7F && c != '/' && c != '\\' && c != ':'; }

} // namespace

IUnknown* CreateEmbeddedBrowser(IUnknown* accounts)
{
    return static_cast<IZqKEBEmbeddedBrowser*>(new EmbeddedBrowser(accounts));
}

std::string SafeFileNameOfUrl(const std::string& address)
{
    // The query and fragment go first, so a slash inside them cannot be mistaken for the last one
    // of the path.
    std::string path = address.substr(0, address.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        const size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Percent escapes are taken as they stand: an escaped separator stays
    // three plain characters.
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return {};
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return IsFileNameCharacter(static_cast<unsigned char>(c)); }))
        return {};
    return name;
}

} // namespace zqkeb
