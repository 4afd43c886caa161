/*
 * Shows catalogue pages in a child window and passes downloads on to the program's notify object.
 * CPageBrowser::Open checks an address and starts a PageTransfer, whose own thread fetches it,
 * sorts the answer into page, download or redirect and queues PageEvents. ShowEvents takes these
 * on the window's thread, where the history and the notify calls are handled. The two threads
 * share the queue, its byte count and the stop flag under m_lock, and a finished document changes
 * hands inside its event. Create must come before Navigate, and Quit ends the transfer before it
 * destroys the window.
 */
#include "online/PageView.h"

#include "online/PageDocument.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Private message by which a transfer tells the window that its event queue is no longer empty.
constexpr UINT WM_PAGE_EVENTS = WM_APP + 0x321;
constexpr const char* kPageViewClass = "TevPageView";
constexpr size_t kPageMaxBytes = 8u << 20, kPagePictureMaxBytes = 4u << 20;
constexpr size_t kPageQueueBytes = 16u << 20; // what a stream may run ahead of the window
constexpr int kPageMaxRedirects = 5;
constexpr int kPageScrollStep = 40;

// Splits at commas and semicolons, trims blanks and tabs and drops empty parts: "a; b,,c" gives a,
// b and c. For a part of blanks alone both searches return npos; the first erase then empties it,
// and npos + 1 wraps to 0 for the second.
std::vector<std::string> SplitPageList(const std::string& list)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(",;", start);
        if (end == std::string::npos)
            end = list.size();
        std::string part = list.substr(start, end - start);
        part.erase(0, part.find_first_not_of(" \t"));
        part.erase(part.find_last_not_of(" \t") + 1);
        if (!part.empty())
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string LowerPageText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What the transfer thread hands to the window.
struct PageEvent {
    // A streamed download arrives as Begin, then Data events, then End or Broken. The other kinds
    // each finish a transfer on their own.
    enum Kind { Loaded, Whole, Begin, Data, End, Broken, Failed, Redirect } kind = Failed;
    std::string text; // address, file name or error
    std::string bytes;
    uint64_t size = 0;
    // Carries the reference that Parse returned. ShowEvents either takes it over for the browser
    // or releases it.
    CPageDocument* document = nullptr;
};

PageEvent MakePageEvent(PageEvent::Kind kind, std::string text = {}, std::string bytes = {}, uint64_t size = 0)
{
    PageEvent event;
    event.kind = kind;
    event.text = std::move(text);
    event.bytes = std::move(bytes);
    event.size = size;
    return event;
}

// One answer's headers, reset by each status line (redirect answers).
struct PageHeaders {
    long status = 0;
    std::string type, disposition, location;
    // -1 means that no Content-Length came, which differs from a stated length of 0.
    int64_t length = -1;
};

// The file name an attachment names, when it is one plain name.
std::string AttachmentName(const std::string& disposition)
{
    // The search runs on a lower-case copy of the same length, so the position also fits the
    // original, whose letter case is kept. "filename=" has 9 characters: attachment;
    // filename="Data.bin"; size=3 gives Data.bin. Without that parameter the result is empty, and
    // Decide takes the name from the address.
    const size_t at = LowerPageText(disposition).find("filename=");
    if (at == std::string::npos)
        return {};
    std::string name = disposition.substr(at + 9);
    name = name.substr(0, name.find(';'));
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    return zqkeb::SafeFileNameOfUrl("x/" + name);
}

class CPageBrowser;

// One transfer on its own thread: a page (with its pictures) or a download.
class PageTransfer {
public:
    PageTransfer(CPageBrowser& owner, std::string address, std::vector<std::string> mimeTypes)
        : m_owner(owner), m_address(std::move(address)), m_mimeTypes(std::move(mimeTypes))
    {
        // Started in the constructor's body, when all other members are initialised, because Run
        // uses them at once.
        m_thread = std::thread([this] { Run(); });
    }
    // Waits for the thread, so the owner may rely on it being gone afterwards. The flag ends a
    // running fetch through OnProgress, and the notification frees a thread that waits for room in
    // Receive; without either the join could last as long as the transfer.
    ~PageTransfer()
    {
        {
            std::lock_guard hold(m_lock);
            m_stop = true;
        }
        m_room.notify_all();
        m_thread.join();
    }
    // Asks the thread to end without waiting for it, which lets ShowEvents refuse a stream while
    // it is still working through taken events.
    void Stop()
    {
        std::lock_guard hold(m_lock);
        m_stop = true;
        m_room.notify_all();
    }
    // The events that came, taken by the window.
    std::deque<PageEvent> Take()
    {
        // Takes the whole queue at once, so the lock is not held while the window handles the
        // events. The byte count drops to 0 with it, and a stream waiting for room goes on.
        std::lock_guard hold(m_lock);
        std::deque<PageEvent> taken;
        taken.swap(m_events);
        m_queuedBytes = 0;
        m_room.notify_all();
        return taken;
    }

private:
    // How the body of the current answer is used: collected for a page, collected for a small
    // download, passed on in pieces, or dropped for a redirect. Undecided lasts until the first
    // body bytes or the end of the fetch.
    enum class Mode { Undecided, Page, Whole, Stream, Ignore };

    void Push(PageEvent event);
    bool Stopped()
    {
        std::lock_guard hold(m_lock);
        return m_stop;
    }
    // curl calls this once per header line. The full size must be returned for lines of no
    // interest too, as any other value makes curl abort.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<PageTransfer*>(self);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        PageHeaders& headers = transfer->m_headers;
        if (line.rfind("HTTP/", 0) == 0) {
            headers = PageHeaders{};
            const size_t blank = line.find(' ');
            // For "HTTP/1.1 302 Found" the blank is at 8, and atol reads 302 from position 9 up to
            // the next blank.
            headers.status = blank == std::string::npos ? 0 : std::atol(line.c_str() + blank + 1);
            return size * count;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return size * count;
        const std::string name = LowerPageText(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // Parameters are cut off, so "text/html; charset=utf-8" is kept as "text/html" and can be
        // compared with the filter's types.
        if (name == "content-type")
            headers.type = LowerPageText(value.substr(0, value.find(';')));
        else if (name == "content-disposition")
            headers.disposition = value;
        else if (name == "location")
            headers.location = value;
        else if (name == "content-length")
            headers.length = std::atoll(value.c_str());
        return size * count;
    }
    // Returning 0 for a non-empty piece makes curl end with a write error, which Run reports as
    // Failed or Broken unless the transfer was stopped.
    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        return static_cast<PageTransfer*>(self)->Receive(data, size * count) ? size * count : 0;
    }
    // A non-zero result makes curl abort, which is how a stop reaches a fetch that receives no
    // data.
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<PageTransfer*>(self)->Stopped() ? 1 : 0;
    }
    // An answer is a download if its disposition begins with "attachment" or its type is in the
    // browser's filter, whatever the case of the letters.
    bool IsDownload() const
    {
        if (LowerPageText(m_headers.disposition).rfind("attachment", 0) == 0)
            return true;
        return std::any_of(m_mimeTypes.begin(), m_mimeTypes.end(),
                           [this](const std::string& type) { return LowerPageText(type) == m_headers.type; });
    }
    // Chooses the mode from the headers of the answer. A redirect is tested first, so its body is
    // not taken for a page. A download with a known length up to kPageWholeDownloadLimit is
    // collected whole; a longer one, or one of unknown length, is streamed. Begin is queued here,
    // ahead of the first Data event, and gives size 0 when the length is unknown.
    bool Decide()
    {
        if (m_headers.status >= 300 && m_headers.status < 400) {
            m_mode = Mode::Ignore;
        } else if (!IsDownload()) {
            m_mode = Mode::Page;
        } else if (m_headers.length >= 0 && static_cast<uint64_t>(m_headers.length) <= kPageWholeDownloadLimit) {
            m_mode = Mode::Whole;
        } else {
            m_mode = Mode::Stream;
            std::string name = AttachmentName(m_headers.disposition);
            if (name.empty())
                name = zqkeb::SafeFileNameOfUrl(m_address);
            Push(MakePageEvent(PageEvent::Begin, name, {},
                               m_headers.length < 0 ? 0 : static_cast<uint64_t>(m_headers.length)));
        }
        return true;
    }
    bool Receive(const char* data, size_t bytes)
    {
        // Decided at the first body bytes because curl has delivered the answer's headers by then.
        if (m_mode == Mode::Undecided)
            Decide();
        switch (m_mode) {
        case Mode::Page:
            // Checked before appending, so the body does not grow past the limit. The refusal ends
            // the fetch through OnBody.
            if (m_body.size() + bytes > kPageMaxBytes)
                return false;
            m_body.append(data, bytes);
            return true;
        case Mode::Whole:
            if (m_body.size() + bytes > kPageWholeDownloadLimit)
                return false;
            m_body.append(data, bytes);
            return true;
        case Mode::Stream: {
            std::unique_lock hold(m_lock);
            // Holds the download back while the window is behind, which bounds the memory the
            // queue takes. The test comes before the piece is added, so the queue can pass the 16
            // MB by one piece.
            m_room.wait(hold, [this] { return m_stop || m_queuedBytes < kPageQueueBytes; });
            if (m_stop)
                return false;
            // Push locks the same mutex, which is not recursive, so it has to be free by then.
            hold.unlock();
            Push(MakePageEvent(PageEvent::Data, {}, std::string(data, bytes)));
            return true;
        }
        // The body of a redirect is accepted and dropped, so that the fetch ends normally and Run
        // can report the new address.
        default: return true;
        }
    }
    // A GET of the address into the sinks above; the curl result.
    CURLcode Fetch(const std::string& address)
    {
        CURL* curl = curl_easy_init();
        if (!curl)
            return CURLE_FAILED_INIT;
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for its timeouts, as it runs on a thread of its own.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        // Gives up when less than 1 byte per second arrives for 120 seconds. No limit is set for
        // the whole transfer, so a long download may take its time.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        // Progress calls are off by default in curl; without this line OnProgress would not run.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        // Following redirects is not switched on, so a 3xx answer ends the fetch here. The new
        // address goes back to Open, which tests it like any other.
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return result;
    }
    // Fetches the pictures one after another on the transfer's thread, before the document is
    // handed over, so the window's thread does not see them change. A picture that fails keeps its
    // null bitmap and its empty place in the layout, and the next one is tried.
    void LoadPictures(CPageDocument& document)
    {
        for (CPageDocument::Picture& picture : document.Pictures()) {
            if (Stopped())
                return;
            // Set by hand so that Receive collects the body and Decide does not run: a picture
            // sent as an attachment must not start a download. The page's HTML in m_body has been
            // parsed by now and may be overwritten.
            m_mode = Mode::Page;
            m_body.clear();
            // A redirected picture is skipped, as its status is not 200. Receive lets up to
            // kPageMaxBytes in, so the smaller limit for pictures is applied to the finished body.
            if (Fetch(picture.address) != CURLE_OK || m_headers.status != 200 || m_body.size() > kPagePictureMaxBytes)
                continue;
            // The first bytes decide the format; the Content-Type header and the ending of the
            // address are not consulted.
            const bool png = m_body.rfind("\x89PNG", 0) == 0, jpeg = m_body.rfind("\xFF\xD8\xFF", 0) == 0;
            if (!png && !jpeg)
                continue;
            // LoadPictureFile reads from a path, so the body goes through a temporary file.
            // mkstemp replaces the X characters in place, which is why name is a writable array.
            char name[] = "/tmp/tev-page-picture-XXXXXX";
            const int fd = mkstemp(name);
            if (fd < 0)
                continue;
            const bool written = write(fd, m_body.data(), m_body.size()) == static_cast<ssize_t>(m_body.size());
            close(fd);
            DecodedPicture decoded;
            if (written && LoadPictureFile(name, &decoded) == PictureRead::Decoded) {
                // The document takes over the bitmap and frees it in its destructor. The alpha
                // bitmap is not used, so it is freed here.
                picture.dib = decoded.picture;
                FreeDib(decoded.alpha);
            }
            // Reached after a failed write or decode as well, so that no temporary file stays
            // behind.
            unlink(name);
        }
    }
    // The thread's whole work: one fetch, then the events that finish it. A page is parsed and its
    // pictures are loaded before Loaded is queued, so it appears complete.
    void Run()
    {
        static std::once_flag once;
        // curl wants its global set-up done once before other use; call_once also makes a second
        // transfer wait until the first has finished it.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        const CURLcode result = Fetch(m_address);
        // A stopped transfer reports nothing more, not even the error that the abort itself
        // caused.
        if (Stopped())
            return;
        if (result != CURLE_OK) {
            // After Begin the receiver has an open download, so a failure is sent as Broken, which
            // makes ShowEvents tell it to give the file up.
            Push(MakePageEvent(m_mode == Mode::Stream ? PageEvent::Broken : PageEvent::Failed,
                               curl_easy_strerror(result)));
            return;
        }
        // Receive did not run if no body bytes came, as with a redirect that has headers only, so
        // the mode is still to be chosen.
        if (m_mode == Mode::Undecided)
            Decide(); // an empty body
        switch (m_mode) {
        case Mode::Ignore:
            // A missing Location, or one that is not http or https, becomes an empty text, and
            // ShowEvents then ends the navigation.
            Push(MakePageEvent(PageEvent::Redirect, ResolvePageAddress(m_address, m_headers.location)));
            break;
        case Mode::Whole: Push(MakePageEvent(PageEvent::Whole, m_address, std::move(m_body))); break;
        case Mode::Stream:
            // A stream counts as complete only if it has the stated length: 4999 bytes of a stated
            // 5000 give Broken. Without a stated length, the end of the transfer is taken as the
            // end of the file.
            Push(MakePageEvent(m_headers.length >= 0 && m_streamed != static_cast<uint64_t>(m_headers.length)
                                   ? PageEvent::Broken
                                   : PageEvent::End));
            break;
        default: {
            CPageDocument* document = CPageDocument::Parse(m_body, m_address);
            LoadPictures(*document);
            PageEvent event = MakePageEvent(PageEvent::Loaded, m_address);
            event.document = document;
            Push(std::move(event));
        }
        }
    }

    CPageBrowser& m_owner;
    std::string m_address;
    std::vector<std::string> m_mimeTypes;
    // The answer's headers, the mode, the body and the streamed count are used by the transfer's
    // thread alone.
    PageHeaders m_headers;
    Mode m_mode = Mode::Undecided;
    std::string m_body;
    uint64_t m_streamed = 0;
    // Guards m_events, m_queuedBytes and m_stop, which both threads use.
    std::mutex m_lock;
    std::condition_variable m_room;
    std::deque<PageEvent> m_events;
    size_t m_queuedBytes = 0;
    bool m_stop = false;
    std::thread m_thread;
};

// The browser object and its window in one. Its methods belong to the window's thread; Wake is the
// one that a transfer's thread calls.
class CPageBrowser final : public zqkeb::IWebBrowser2 {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != zqkeb::IID_IWebBrowser2)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    // Quit runs before the delete so that the transfer's thread, which holds a plain reference to
    // this object, has ended by then.
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            Quit();
            delete this;
        }
        return left;
    }

    // Makes the child window, once: a second call fails while a window exists. The notify object
    // is stored without a reference of its own, so the caller has to keep it alive as long as the
    // browser uses it.
    HRESULT Create(zqkeb::IZqKEBCB_WebBrowserNotifyEventsEx2* events, HWND parent, const RECT* area, uint32_t) override
    {
        if (!events || !area || m_window)
            return E_INVALIDARG;
        RegisterViewClass();
        m_events = events;
        // "this" travels as the creation parameter, from which ViewProc stores it. Messages sent
        // during creation arrive while m_window is still null, which is why LayOut tests for that.
        m_window = CreateWindowEx(0, kPageViewClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, area->left,
                                  area->top, area->right - area->left, area->bottom - area->top, parent, nullptr,
                                  nullptr, this);
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT Navigate(const char* address) override { return Open(address ? address : "", true, 0); }
    // Moves within the history without making an entry: false is passed for newEntry, so the
    // entries after this one stay and GoForward can reach them.
    HRESULT GoBack() override
    {
        if (m_historyIndex <= 0)
            return E_FAIL;
        --m_historyIndex;
        return Open(m_history[static_cast<size_t>(m_historyIndex)], false, 0);
    }
    HRESULT GoForward() override
    {
        if (m_historyIndex + 1 >= static_cast<int>(m_history.size()))
            return E_FAIL;
        ++m_historyIndex;
        return Open(m_history[static_cast<size_t>(m_historyIndex)], false, 0);
    }
    HRESULT Refresh() override { return m_document ? Open(m_document->Address(), false, 0) : E_FAIL; }
    // Destroying the transfer waits for its thread, and its queued events go with it. A wake
    // message still on its way then finds no transfer in ShowEvents.
    HRESULT Stop() override
    {
        m_transfer.reset();
        m_busy = false;
        return S_OK;
    }
    HRESULT get_Busy(int16_t* busy) override
    {
        if (!busy)
            return E_POINTER;
        *busy = m_busy ? -1 : 0;
        return S_OK;
    }
    // The caller gets a reference of its own and must release it. Before the first page has loaded
    // the result is null with E_FAIL.
    HRESULT get_Document(IUnknown** document) override
    {
        if (!document)
            return E_POINTER;
        *document = m_document;
        if (!m_document)
            return E_FAIL;
        m_document->AddRef();
        return S_OK;
    }
    // Handles two zooms: the text step and the page zoom in percent. The range commands pack the
    // lowest value into the low word and the highest into the high word, so the text range 0 to 4
    // is 4 * 65536 = 262144. The zoom commands set a value if in is given and return the current
    // one if out is given; a value out of range changes nothing.
    HRESULT ExecWB(int32_t command, const int32_t* in, int32_t* out) override
    {
        const bool text = command == zqkeb::OLECMDID_ZOOM || command == zqkeb::OLECMDID_GETZOOMRANGE;
        if (command == zqkeb::OLECMDID_GETZOOMRANGE || command == zqkeb::OLECMDID_OPTICAL_GETZOOMRANGE) {
            if (!out)
                return E_POINTER;
            *out = text ? MAKELONG(kPageTextZoomMin, kPageTextZoomMax) : MAKELONG(kPageZoomMin, kPageZoomMax);
            return S_OK;
        }
        if (command != zqkeb::OLECMDID_ZOOM && command != zqkeb::OLECMDID_OPTICAL_ZOOM)
            return E_NOTIMPL;
        int& value = text ? m_textZoom : m_pageZoom;
        if (in) {
            const int low = text ? kPageTextZoomMin : kPageZoomMin, high = text ? kPageTextZoomMax : kPageZoomMax;
            if (*in < low || *in > high)
                return E_INVALIDARG;
            value = *in;
            LayOut();
        }
        if (out)
            *out = value;
        return S_OK;
    }
    HRESULT get_Width(int32_t* width) override { return ClientSize(width, true); }
    HRESULT get_Height(int32_t* height) override { return ClientSize(height, false); }
    HRESULT get_HWND(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    // Each transfer copies the types when it starts, so a new filter counts from the next Open on.
    // The schemes are read at each Open.
    HRESULT SetDownloadFilter(const char* mimeTypes, const char* schemes) override
    {
        m_mimeTypes = SplitPageList(mimeTypes ? mimeTypes : "");
        m_schemes = schemes ? schemes : "";
        return S_OK;
    }
    HRESULT SetContextMenu(const zqkeb::BrowserMenuRecord* record, uint32_t) override
    {
        if (!record)
            return E_INVALIDARG;
        m_menuId = record->menuId;
        return S_OK;
    }
    // Can run twice, once by the client and again from Release. The transfer goes first, because
    // its thread reads m_window in Wake. m_window is cleared before DestroyWindow, so messages
    // sent during the destruction do not lay out the page.
    HRESULT Quit() override
    {
        m_transfer.reset();
        if (m_window) {
            HWND window = m_window;
            m_window = nullptr;
            DestroyWindow(window);
        }
        SafeRelease(m_document);
        return S_OK;
    }

    // Called on the transfer's thread.
    void Wake() { PostMessage(m_window, WM_PAGE_EVENTS, 0, 0); }

private:
    ~CPageBrowser() = default;

    static void RegisterViewClass()
    {
        // The initialiser of a local static runs once, so the class is registered once however
        // many browsers are created.
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = &CPageBrowser::ViewProc;
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = kPageViewClass;
            return RegisterClass(&wc) != 0;
        }();
        (void)registered;
    }
    static LRESULT ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The browser's pointer is stored with WM_NCCREATE. Messages that arrive before it find no
        // pointer and get the default handling, as do those after WM_NCDESTROY.
        if (message == WM_NCCREATE)
            SetWindowLongPtr(window, GWLP_USERDATA,
                             reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<CPageBrowser*>(GetWindowLongPtr(window, GWLP_USERDATA));
        return self ? self->Handle(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
    }
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HRESULT ClientSize(int32_t* value, bool width) const
    {
        RECT client{};
        if (!value || !m_window || !GetClientRect(m_window, &client))
            return E_FAIL;
        *value = width ? client.right : client.bottom;
        return S_OK;
    }
    // The one way to start a transfer, for new addresses, history steps, refreshes and redirects.
    // newEntry tells ShowEvents whether the loaded page enters the history, and hops counts the
    // redirects followed so far.
    HRESULT Open(const std::string& address, bool newEntry, int hops)
    {
        if (!m_window)
            return E_FAIL;
        // Tested before the running transfer is dropped, so a refused address leaves the one in
        // progress alone.
        if (!IsPageAddressAllowed(address, m_schemes)) {
            m_events->OnStatusTextChange(("Indirizzo non permesso: " + address).c_str());
            return E_ACCESSDENIED;
        }
        // Ends the old transfer and its thread first, so that no late event of it can be taken for
        // one of the new address.
        m_transfer.reset();
        m_pending = address;
        m_pendingNew = newEntry;
        m_hops = hops;
        m_busy = true;
        m_events->OnNavigateBegin(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        m_events->OnStatusTextChange(("Apertura di " + address + "...").c_str());
        // The new thread may call Wake before this assignment is done. That does no harm, since
        // the posted message is handled after Open has returned to the message loop.
        m_transfer = std::make_unique<PageTransfer>(*this, address, m_mimeTypes);
        return S_OK;
    }
    void LayOut()
    {
        if (!m_document || !m_window)
            return;
        RECT client{};
        GetClientRect(m_window, &client);
        HDC dc = GetDC(m_window);
        m_document->LayOut(dc, client.right, m_textZoom, m_pageZoom);
        ReleaseDC(m_window, dc);
        // The new height may be smaller, so the old scroll position goes through the limits again;
        // this also updates the scroll bar and repaints.
        ScrollTo(m_document->ScrollY());
    }
    // Needs a document; the callers check for it. The position is kept between 0 and the content
    // height less the window's: 1000 less 300 allows up to 700, and a page shorter than the window
    // stays at 0. The background need not be erased, as Draw fills the whole area.
    void ScrollTo(int y)
    {
        RECT client{};
        GetClientRect(m_window, &client);
        const int most = std::max(0, m_document->ContentHeight() - static_cast<int>(client.bottom));
        m_document->SetScrollY(std::clamp(y, 0, most));
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = m_document->ContentHeight();
        info.nPage = static_cast<UINT>(client.bottom);
        info.nPos = m_document->ScrollY();
        SetScrollInfo(m_window, SB_VERT, &info, TRUE);
        InvalidateRect(m_window, nullptr, FALSE);
    }
    void ShowEvents();
    void ContextMenu(POINT point);

    ULONG m_references = 1;
    zqkeb::IZqKEBCB_WebBrowserNotifyEventsEx2* m_events = nullptr;
    HWND m_window = nullptr;
    std::vector<std::string> m_mimeTypes;
    std::string m_schemes = "http;https";
    std::unique_ptr<PageTransfer> m_transfer;
    std::string m_pending;
    bool m_pendingNew = false;
    int m_hops = 0;
    bool m_busy = false;
    // Set once the receiver has refused the current stream, so that events already taken from the
    // queue are not passed to it.
    bool m_streamRefused = false;
    CPageDocument* m_document = nullptr;
    std::vector<std::string> m_history;
    // The shown entry of m_history, or -1 before the first one.
    int m_historyIndex = -1;
    int m_textZoom = kPageTextZoomDefault, m_pageZoom = 100;
    uint32_t m_menuId = 0;
    // The item on which the left button went down, or -1 when no press is being followed.
    int m_dragStart = -1;
    bool m_dragged = false;
};

// Called on the transfer's thread. The window is woken only when the queue was empty: otherwise a
// message for the earlier events is still on its way, and its ShowEvents takes this event too. A
// stream of many pieces therefore does not flood the message queue.
void PageTransfer::Push(PageEvent event)
{
    bool wake = false;
    {
        std::lock_guard hold(m_lock);
        if (event.kind == PageEvent::Data)
            m_streamed += event.bytes.size();
        m_queuedBytes += event.bytes.size();
        wake = m_events.empty();
        m_events.push_back(std::move(event));
    }
    // Done after the lock is released, so the window's thread does not run into it when it calls
    // Take.
    if (wake)
        m_owner.Wake();
}

// Handles the queued events in order on the window's thread. An extra wake message does no harm,
// as Take then returns an empty queue.
void CPageBrowser::ShowEvents()
{
    if (!m_transfer)
        return;
    std::deque<PageEvent> events = m_transfer->Take();
    for (PageEvent& event : events) {
        switch (event.kind) {
        case PageEvent::Loaded: {
            m_busy = false;
            SafeRelease(m_document);
            m_document = event.document;
            // The browser has taken over the event's reference; clearing the pointer keeps the
            // release at the end of the loop from dropping it.
            event.document = nullptr;
            if (m_pendingNew) {
                // A new page cuts off the entries after the current one: with A, B, C at index 0,
                // loading D leaves A, D at index 1. The text is the address of the last transfer,
                // so after redirects the final address is recorded.
                m_history.resize(static_cast<size_t>(m_historyIndex + 1));
                m_history.push_back(event.text);
                m_historyIndex = static_cast<int>(m_history.size() - 1);
            }
            // Comes before LayOut, which starts from the document's scroll position and limits it.
            m_document->SetScrollY(0);
            LayOut();
            m_events->OnSecureChanged(strncasecmp(event.text.c_str(), "https://", 8) == 0 ? 1 : 0);
            m_events->OnProgressChange(100, 100);
            m_events->OnNavigateComplete(event.text.c_str());
            m_events->OnStatusTextChange("Fatto");
            break;
        }
        case PageEvent::Whole:
            m_busy = false;
            m_events->OnStatusTextChange("");
            m_events->OnDataDownloaded(event.text.c_str(), event.bytes.data(), event.bytes.size());
            break;
        case PageEvent::Begin:
            m_busy = false;
            // The receiver may turn the download down. The thread is then asked to stop, and Data
            // events already taken are skipped by the flag.
            m_streamRefused = FAILED(m_events->OnDownloadBegin(event.text.c_str(), event.size));
            if (m_streamRefused)
                m_transfer->Stop();
            break;
        case PageEvent::Data:
            if (!m_streamRefused && FAILED(m_events->OnDownloadData(
                                        event.bytes.data(), static_cast<uint32_t>(event.bytes.size()), nullptr))) {
                m_streamRefused = true;
                m_transfer->Stop();
                m_events->OnDownloadData(nullptr, 0, nullptr); // the file is given up
            }
            break;
        case PageEvent::End:
            if (!m_streamRefused)
                m_events->OnDownloadEnd();
            break;
        case PageEvent::Broken:
            m_busy = false;
            // A call without data tells the receiver to give up the file. If it refused the stream
            // itself, it has no need of that.
            if (!m_streamRefused)
                m_events->OnDownloadData(nullptr, 0, nullptr);
            m_events->OnStatusTextChange(event.text.c_str());
            break;
        case PageEvent::Failed:
            m_busy = false;
            m_events->OnStatusTextChange(event.text.c_str());
            break;
        case PageEvent::Redirect:
            // The first address has hops 0 and each redirect adds 1, so five redirects are
            // followed and a sixth ends the navigation. m_pendingNew is passed on, so a redirected
            // history step still makes no new entry.
            if (!event.text.empty() && m_hops < kPageMaxRedirects) {
                Open(event.text, m_pendingNew, m_hops + 1);
                return; // the old transfer's events are gone with it
            }
            m_busy = false;
            break;
        }
        if (event.document)
            event.document->Release();
    }
}

// Asks the notify object about each command for the clicked place, shows the menu and reports the
// chosen one. The element carries the place in both calls; its item is -1 where ItemAt finds
// nothing.
void CPageBrowser::ContextMenu(POINT point)
{
    if (!m_menuId || !m_document)
        return;
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(m_menuId));
    // A loaded menu resource is a menu bar, while TrackPopupMenu needs a popup, so the first
    // submenu is shown. It belongs to the bar and is destroyed with it.
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup) {
        DestroyMenu(menu);
        return;
    }
    auto* element = new CPageElement(m_document, m_document->ItemAt(point));
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        const UINT id = GetMenuItemID(popup, i);
        // Separators have the id 0 and entries that open a submenu have -1; neither is a command
        // to ask about.
        if (id != 0 && id != static_cast<UINT>(-1))
            EnableMenuItem(popup, id,
                           MF_BYCOMMAND | (SUCCEEDED(m_events->QueryContextCommand(static_cast<int32_t>(id), element))
                                               ? MF_ENABLED
                                               : MF_GRAYED));
    }
    POINT screen = point;
    ClientToScreen(m_window, &screen);
    // The menu runs its own message loop, in which a new page may replace m_document; the
    // element's reference keeps the clicked one alive. RETURNCMD gives the chosen id as the
    // result, or 0 if the menu was dismissed.
    const int command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_window,
                                       nullptr);
    DestroyMenu(menu);
    if (command > 0)
        m_events->OnContextCommand(command, element);
    // Drops the creation reference; a receiver that wants to keep the element has to add its own.
    element->Release();
}

LRESULT CPageBrowser::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to SHORT keep the sign, as a captured mouse can be left of or above the window:
    // 0xFFF6 is -10 and not 65526.
    const POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    switch (message) {
    case WM_PAGE_EVENTS: ShowEvents(); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        if (m_document) {
            m_document->Draw(dc, client);
        } else {
            HBRUSH white = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
            FillRect(dc, &client, white);
            DeleteObject(white);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SIZE: LayOut(); return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        if (m_document) {
            // A press selects its item at once, and a press on no item clears the selection
            // because Select gets -1. The capture lets a drag go on outside the window.
            m_dragStart = m_document->ItemAt(point);
            m_dragged = false;
            m_document->Select(m_dragStart, m_dragStart);
            SetCapture(window);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_document && m_dragStart >= 0 && (wParam & MK_LBUTTON)) {
            const int item = m_document->ItemAt(point);
            // Stays set until the next press, so a drag that comes back to its first item is still
            // not taken for a click.
            if (item != m_dragStart)
                m_dragged = true;
            m_document->Select(m_dragStart, item);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        const int start = m_dragStart;
        m_dragStart = -1;
        // Only a press and release without a drag counts as a click. A clicked picture stays
        // selected, and a link is opened for words and pictures alike.
        if (!m_document || start < 0 || m_dragged)
            return 0;
        const CPageDocument::Item& item = m_document->Items()[static_cast<size_t>(start)];
        if (item.picture < 0)
            m_document->ClearSelection(); // a click on a word selects nothing
        InvalidateRect(window, nullptr, FALSE);
        if (item.link >= 0)
            Open(m_document->Links()[static_cast<size_t>(item.link)], true, 0);
        return 0;
    }
    case WM_RBUTTONUP: ContextMenu(point); return 0;
    case WM_MOUSEWHEEL:
        // Ctrl with the wheel zooms: the catalogue's window decides.
        if ((GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) || !m_document)
            return SendMessage(GetParent(window), message, wParam, lParam);
        // A turn away from the user is positive and scrolls up: one notch of 120 gives 120 / 120 *
        // 3 * 40 = 120 pixels.
        ScrollTo(m_document->ScrollY() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * kPageScrollStep);
        return 0;
    case WM_VSCROLL:
        if (m_document) {
            RECT client{};
            GetClientRect(window, &client);
            int y = m_document->ScrollY();
            switch (LOWORD(wParam)) {
            case SB_LINEUP: y -= kPageScrollStep; break;
            case SB_LINEDOWN: y += kPageScrollStep; break;
            case SB_PAGEUP: y -= client.bottom; break;
            case SB_PAGEDOWN: y += client.bottom; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: y = static_cast<SHORT>(HIWORD(wParam)); break;
            default: break;
            }
            ScrollTo(y);
        }
        return 0;
    case WM_KEYDOWN:
        // The keys are turned into the matching scroll bar codes, so keyboard and scroll bar share
        // the same steps and limits.
        if (m_document && (wParam == VK_NEXT || wParam == VK_PRIOR || wParam == VK_DOWN || wParam == VK_UP))
            Handle(window, WM_VSCROLL,
                   wParam == VK_NEXT    ? SB_PAGEDOWN
                   : wParam == VK_PRIOR ? SB_PAGEUP
                   : wParam == VK_DOWN  ? SB_LINEDOWN
                                        : SB_LINEUP,
                   0);
        return 0;
    // The window's last message. With the pointer cleared, ViewProc no longer reaches the browser,
    // which may be deleted soon after.
    case WM_NCDESTROY: SetWindowLongPtr(window, GWLP_USERDATA, 0); break;
    default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

// The new object starts with one reference and QueryInterface adds the caller's. The Release drops
// the first one, so an unknown iid destroys the browser again and the caller gets the error.
HRESULT MakePageBrowser(REFIID iid, void** object)
{
    auto* browser = new CPageBrowser;
    const HRESULT result = browser->QueryInterface(iid, object);
    browser->Release();
    return result;
}

// The scheme must be http or https and also stand in the given list, so the list can narrow the
// choice but not widen it. https is then accepted for any host, while http has to name the local
// machine as 127.0.0.1.
bool IsPageAddressAllowed(const std::string& address, const std::string& schemes)
{
    const size_t colon = address.find("://");
    if (colon == std::string::npos)
        return false;
    const std::string scheme = LowerPageText(address.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return false;
    const std::vector<std::string> listed = SplitPageList(schemes);
    if (std::none_of(listed.begin(), listed.end(), [&](const std::string& s) { return LowerPageText(s) == scheme; }))
        return false;
    if (scheme == "https")
        return true;
    const std::string rest = address.substr(colon + 3);
    const std::string local = "127.0.0.1";
    return rest.rfind(local, 0) == 0 &&
           (rest.size() == local.size() || rest[local.size()] == ':' || rest[local.size()] == '/');
}
