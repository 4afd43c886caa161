/*
 * Runs the content catalogue dialog: an embedded web browser with address history, zoom, download
 * folder and capture buttons. OnInitDialog reads the settings and creates the browser; the
 * component then calls back into OnBrowserCreated, which lays out the page window, sets the
 * download filter and opens the address from BuildServiceUrl. From there on, browser events drive
 * the progress bar, lock icon and status line, while OnCommand and WindowProc pass user actions to
 * the browser. BuildServiceUrl records the names of the login parameters it adds, so that they can
 * be taken out of addresses before these enter the history.
 */
#include "online/ContentBrowser.h"

#include "ResourceIds.h"
#include "core/DateTime.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "model/records/ModelRecords.h"
#include "audio/CaptureServices.h"
#include "online/BrowserSelection.h"
#include "online/ContentPackages.h"
#include "online/HtmlParser.h"
#include "online/KebLoginDialog.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "online/PageDocument.h"
#include "online/WebLinks.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/ComboBox.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "shell/FileRequesters.h"
#include "shell/ProgramIni.h"
#include "shell/ProgressDlg1.h"
#include "shell/UsageCounters.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace zqkeb;

namespace {

// Indexed by content kind, so the order must match the kind numbers. Kind 0 has an empty name,
// which leaves the suggestion out of the service address.
constexpr const char* kContentKindNames[kContentKindCount] = {"",
                                                              "audio",
                                                              "video",
                                                              "image",
                                                              "template",
                                                              "tarnisk",
                                                              "transition",
                                                              "dvd_layout_std",
                                                              "dvd_layout_ext",
                                                              "dvd_layout",
                                                              "dvd_bg_video",
                                                              "dvd_bg_image",
                                                              "dvd_bg_sound",
                                                              "styles",
                                                              "styles_audio",
                                                              "ringtone",
                                                              "fun",
                                                              "styles_soundtrack",
                                                              "istory",
                                                              "time_content"};

constexpr const char* kBrinloDefaultMimeTypes = "application/octet-stream,orvex/content";
constexpr const char* kBrinloDefaultNamespaces = "http;https";
constexpr int kBrinloServiceId = 3;
constexpr uint32_t kBrinloMenuFlags = 160;
constexpr int kBrinloWheelZoomKey = 0x46; // F: the wheel zooms the text

std::string ServiceBrinloDefault() { return GetServiceBaseUrl() + "/brinlo/"; }

// The value the link table gives the key, the program ini's when it has one.
std::string BrinloSetting(const std::string& section, const char* key, const std::string& fallback, int mode)
{
    // The link table is asked first and its answer becomes the default of the ini lookup, giving
    // the order ini, link table, fallback.
    const std::string linked = QueryRedirectValue(section.c_str(), key, fallback.c_str(), mode);
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniText(section.c_str(), key, linked.c_str()) : linked;
}

// A non-null result carries a reference the caller must release. The pointer arrives as void*, so
// the type given must be the one that belongs to iid.
template <class Interface>
Interface* QueryBrinlo(IUnknown* object, REFIID iid)
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<Interface*>(found);
}

} // namespace

const char* ContentKindName(int kind) { return kind > 0 && kind < kContentKindCount ? kContentKindNames[kind] : ""; }

// Builds the start address in layers: the configured address, then the login service's address and
// parameters, then the suggestion, then the project's date and name. For each login parameter
// added, its name goes to parameterNames when the caller wants them.
std::string BuildContentServiceUrl(const ContentUrlInputs& inputs, IUnknown* browserInterface, IZqUserDataCB* userData,
                                   std::vector<std::string>* parameterNames)
{
    std::string result = inputs.serviceAddress;
    if (auto* accounts = QueryBrinlo<IZqKEBAccounts>(browserInterface, IID_IZqKEBAccounts)) {
        auto parameters = std::make_unique<KebLoginParameters>();
        std::memset(parameters.get(), 0, sizeof *parameters);
        parameters->size = sizeof *parameters;
        // Each entry states its own size, as the record itself does, before the component fills
        // them.
        for (KebLoginParameter& entry : parameters->parameters)
            entry.size = sizeof entry;
        uint8_t key[128] = {};
        bool connected = false;
        // The extended catalogue skips the login. Otherwise both calls must succeed, or the
        // address falls back to product id and version.
        if (!inputs.extended && SUCCEEDED(accounts->GetServiceKey(kBrinloServiceId, key, sizeof key)) &&
            SUCCEEDED(accounts->GetLoginParameters(userData, parameters.get(), 0, key, 0, 0))) {
            connected = true;
            // The fixed-size fields are read with strnlen, so one filled to its last byte is not
            // read past its end.
            const std::string address(parameters->address, strnlen(parameters->address, sizeof parameters->address));
            if (!address.empty())
                result = address;
            // An address in the program ini wins over the one from the login record, which in turn
            // wins over serviceAddress.
            if (CProgramIni* ini = GetAppIni())
                result = ini->GetIniText(inputs.section.c_str(), "url", result.c_str());
            // The record holds ten entries; a larger count names no more.
            const uint32_t count = std::min<uint32_t>(parameters->count, 10);
            for (uint32_t i = 0; i < count; ++i) {
                const KebLoginParameter& entry = parameters->parameters[i];
                const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
                AppendUrlParameter(result, name.c_str(),
                                   std::string(entry.value, strnlen(entry.value, sizeof entry.value)));
                // Kept percent-encoded because WithoutUrlParameters compares against the raw text
                // of an address.
                if (parameterNames)
                    parameterNames->push_back(PercentEncode(name.c_str()));
            }
        }
        if (!connected) {
            AppendUrlParameter(result, "prodid", GetOnlineVideoPath());
            AppendUrlParameter(result, "version", GetProductVersion());
        }
        accounts->Release();
    }
    if (!inputs.suggestion.empty())
        AppendUrlParameter(result, "suggestion", inputs.suggestion);
    const ProjektInfo* project = inputs.project;
    // The date and file name are of use to time-based content and to the extended catalogue; a
    // project without a date sends none of the three parameters.
    if ((strcasecmp(inputs.suggestion.c_str(), "time_content") == 0 || inputs.extended) && project &&
        !project->pi_ProjectDate.HasNoDate()) {
        char text[256] = {};
        if (CDateTime(project->pi_ProjectDate.ticks).Format(text, sizeof text, LoadStringChecked(7770).c_str()))
            AppendUrlParameter(result, "absoluteTime", std::string(text));
        // A text the user gave the date is sent in addition to the formatted date, not in its
        // place.
        const std::string custom(project->pi_ProjectDate.text,
                                 strnlen(project->pi_ProjectDate.text, sizeof project->pi_ProjectDate.text));
        if (!custom.empty())
            AppendUrlParameter(result, "customTime", custom);
        if (project->pi_FileName[0])
            AppendUrlParameter(result, "episode", fs::path(project->pi_FileName).stem().string());
    }
    return result;
}

// Removes the named parameters and keeps the others in order: "page?a=1&user=x&b=2" without "user"
// becomes "page?a=1&b=2". When nothing is left, the question mark goes too. Names are compared
// exactly, case included.
std::string WithoutUrlParameters(const std::string& address, const std::vector<std::string>& names)
{
    const size_t question = address.find('?');
    if (question == std::string::npos || names.empty())
        return address;
    std::string kept;
    size_t at = question + 1;
    // at may equal the size after a trailing "&"; that gives one empty pair, which is skipped, and
    // the next at ends the loop.
    while (at <= address.size()) {
        size_t end = address.find('&', at);
        if (end == std::string::npos)
            end = address.size();
        const std::string pair = address.substr(at, end - at);
        // A parameter without "=" counts as a name as a whole, because find then answers npos.
        const std::string name = pair.substr(0, pair.find('='));
        if (!pair.empty() && std::find(names.begin(), names.end(), name) == names.end())
            kept += (kept.empty() ? "" : "&") + pair;
        at = end + 1;
    }
    return address.substr(0, question) + (kept.empty() ? "" : "?" + kept);
}

// Shortens from the middle so that the start and end stay readable. With "..." and 10 characters,
// a 20-letter text keeps 4 letters on the left and 3 on the right: "abcd...rst". An ellipsis that
// does not fit the limit gives an empty text.
std::string AbbreviateText(const std::string& text, const std::string& ellipsis, int maxChars)
{
    if (text.empty() || ellipsis.empty() || maxChars < 1 || maxChars < static_cast<int>(ellipsis.size()))
        return {};
    // A text of exactly maxChars is shortened as well; only shorter ones pass unchanged.
    if (static_cast<int>(text.size()) < maxChars)
        return text;
    const int halfEllipsis = static_cast<int>(ellipsis.size()) / 2;
    const int left = maxChars / 2 - halfEllipsis;
    const int right = maxChars - left - static_cast<int>(ellipsis.size());
    if (left < 0 || right < 0)
        return text;
    return text.substr(0, static_cast<size_t>(left)) + ellipsis + text.substr(text.size() - static_cast<size_t>(right));
}

// Both catalogues use the same dialog template; the id passed in only selects the extended mode.
CZqBrinlo::CZqBrinlo(CWnd* parent, UINT dialogId)
    : CDialog(IDD_BRINLO, parent), m_extended(dialogId == kBrinloExDialogId)
{
}

CZqBrinlo::~CZqBrinlo()
{
    // The recording project and the selection go first, while the browser whose window the
    // selection covers still exists. The embedded browser is destroyed before its reference is
    // released.
    DeleteAudioRecordingProject();
    DeleteSelectionTracker();
    if (m_captureVideoMode)
        GetCaptureServices().CloseCaptureVideoMode();
    if (m_embedded) {
        m_embedded->DestroyBrowser();
        m_embedded->Release();
    }
    SafeRelease(m_browser);
    if (m_actionProgress)
        m_actionProgress->DestroyWindow();
    DropStream();
}

// The switch lives in the program ini, not in a member, so it outlasts the dialog and is shared by
// both catalogues. Without an ini it is off.
bool CZqBrinlo::TakeFilesSwitch()
{
    CProgramIni* ini = GetAppIni();
    return ini && ini->GetIniInt("brinlo", "TakeDownloadedFiles", 0) != 0;
}

void CZqBrinlo::SetTakeFilesSwitch(bool on)
{
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniInt("brinlo", "TakeDownloadedFiles", on ? 1 : 0, nullptr);
}

// The folder of the last downloaded file comes before the remembered folder, and gets a trailing
// slash because parent_path drops it.
std::string CZqBrinlo::GetLastDownloadFolder() const
{
    if (!m_lastFile.empty())
        return fs::path(m_lastFile).parent_path().string() + "/";
    return GetLastDownloadDirectory();
}

void CZqBrinlo::ShowItem(int id, bool shown)
{
    if (HWND item = Item(id))
        ::ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
}

BOOL CZqBrinlo::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A folder set beforehand is kept. Otherwise the last one used is taken, and failing that the
    // default directory, which is read again after EnsureDownloadRoot and then remembered.
    if (m_downloadFolder.empty()) {
        m_downloadFolder = GetLastDownloadDirectory();
        if (m_downloadFolder.empty()) {
            if (!*GetDownloadDirectory())
                EnsureDownloadRoot();
            m_downloadFolder = GetDownloadDirectory();
            SetLastDownloadDirectory(m_downloadFolder.c_str());
        }
    }
    const std::string section = m_extended ? "brinlo_ex" : "brinlo";
    // The extended catalogue has its own ini section, so its address, types and namespaces can
    // differ from the standard one's.
    m_serviceAddress = BrinloSetting(section, "url", ServiceBrinloDefault(), REDIRECT_REFRESHED);
    m_mimeTypes = BrinloSetting(section, "mimetype", kBrinloDefaultMimeTypes, REDIRECT_LOCAL);
    m_namespaces = BrinloSetting(section, "namespace", kBrinloDefaultNamespaces, REDIRECT_LOCAL);
    if (m_extended)
        SetWindowText(GetProductName().c_str());
    RECT workArea{};
    // Only the size is set here, to fill the work area; CenterWindow then finds the position.
    if (::SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0)) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, workArea.right - workArea.left, workArea.bottom - workArea.top,
                       SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        CenterWindow(GetParent());
    }
    m_progress.SubclassDlgItem(IDC_BRINLO_PROGRESS, this);
    ShowItem(IDC_BRINLO_EX_GROUP, false);
    LayOutControls();
    UpdateDownloadPathLabel();

    // The loader is gone when this method ends; the reference in m_embedded keeps the browser
    // component until the destructor.
    COrvexKeb loader(0);
    m_embedded = loader.QueryComponent<IZqKEBEmbeddedBrowser>(IID_IZqKEBEmbeddedBrowser);
    if (!m_embedded) {
        EndDialog(-1);
        return TRUE;
    }
    // Has to be set before CreateBrowser, as do the address and filter settings above, because
    // OnBrowserCreated uses them for the first page.
    m_suggestion = ContentKindName(request.kind);
    RECT area{};
    ::GetWindowRect(Item(IDC_BRINLO_BROWSER_AREA), &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    CString title;
    GetWindowText(title);
    if (FAILED(m_embedded->CreateBrowser(this, m_hWnd, &area, title.GetString(), 16))) {
        EndDialog(-1);
        return TRUE;
    }
    LoadBrowserHistory();
    // Remembers whether the mode was really opened, so that the destructor closes it only then.
    m_captureVideoMode = GetCaptureServices().OpenCaptureVideoMode(m_hWnd) == S_OK;
    if (m_extended) {
        SetTakeFilesSwitch(true);
    }
    // Read after the extended catalogue has turned the switch on, so the box shows the value now
    // in force.
    CheckDlgButton(IDC_BRINLO_TAKE_FILES, TakeFilesSwitch() ? BST_CHECKED : BST_UNCHECKED);

    // The order matters to OnZoomSelected, which goes by position: entry 0 zooms in, entry 1 zooms
    // out, and the fixed steps follow, from 75% at entry 2 to 225% at entry 8.
    m_zoom = {{-1, LoadStringChecked(9246)}, {0, LoadStringChecked(9247)}};
    for (int value = 75; value <= 225; value += 25)
        m_zoom.push_back({value, std::to_string(value) + "%"});
    HWND zoom = Item(IDC_BRINLO_ZOOM);
    ::SendMessage(zoom, CB_RESETCONTENT, 0, 0);
    for (const ZoomEntry& entry : m_zoom)
        ::SendMessage(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text.c_str()));
    // OnProgressChange scales the browser's figures to this range.
    m_progress.SetRange32(0, 100);
    m_progress.SetPos(0);
    ShowItem(IDC_BRINLO_PROGRESS, false);
    m_progressShown = false;
    ShowSecureIcon(false);
    return TRUE;
}

// The controls around the page: a row of navigation on top, the page, and
// two rows of status, folder, switch and buttons below.
void CZqBrinlo::LayOutControls()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right, h = client.bottom, gap = 6, row = 24;
    // Controls that do not exist are passed over, and sizes are kept at 1 or more, so a very small
    // window gives no negative extents.
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (HWND item = Item(id))
            ::SetWindowPos(item, nullptr, x, y, std::max(cx, 1), std::max(cy, 1), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int x = gap;
    for (auto [id, width] : {std::pair{IDC_BRINLO_BACK, 40},
                             {IDC_BRINLO_FORWARD, 40},
                             {IDC_BRINLO_HOME, 56},
                             {IDC_BRINLO_REFRESH, 72},
                             {IDC_BRINLO_STOP, 52}}) {
        place(id, x, gap, width, row);
        x += width + 4;
    }
    const int zoomWidth = 150;
    // The address box takes what the buttons and the zoom box leave: the buttons end at x 286, so
    // a client 1000 wide leaves it 552. The 200 is the height including the dropped-down list.
    place(IDC_BRINLO_ADDRESS, x, gap, w - x - zoomWidth - 2 * gap, 200);
    place(IDC_BRINLO_ZOOM, w - zoomWidth - gap, gap, zoomWidth, 200);
    // The page lies between the top row and the two rows below it: with a client height of 600 it
    // runs from 36 to 534.
    const int top = gap * 2 + row, bottom = h - 2 * row - 3 * gap;
    place(IDC_BRINLO_BROWSER_AREA, gap, top, w - 2 * gap, bottom - top);
    place(IDC_BRINLO_EX_GROUP, gap, top, w - 2 * gap, bottom - top);
    place(IDC_BRINLO_STATUS, gap, bottom + gap, w - 260, 18);
    place(IDC_BRINLO_PROGRESS, w - 240, bottom + gap, 180, 16);
    place(IDC_BRINLO_SSLLOCK, w - 50, bottom + gap, 44, 18);
    const int y = h - row - gap;
    place(IDC_BRINLO_CHOOSE_FOLDER, gap, y, 90, row);
    // The buttons are placed from the right edge inwards, 4 apart, so right always marks the space
    // still free; the switch and the folder label share what is left.
    int right = w - gap;
    for (auto [id, width] : {std::pair{IDC_BRINLO_CLOSE, 70},
                             {IDC_BRINLO_AUDIO_RECORDING, 60},
                             {IDC_BRINLO_SCREEN_RECORDING, 60},
                             {IDC_BRINLO_SNAPSHOT, 80},
                             {IDC_BRINLO_SAVE_PICTURE, 60},
                             {IDC_BRINLO_SAVE_TEXT, 60}}) {
        right -= width;
        place(id, right, y, width, row);
        right -= 4;
    }
    const int switchWidth = 250;
    right -= switchWidth;
    place(IDC_BRINLO_TAKE_FILES, right, y + 4, switchWidth, 18);
    place(IDC_BRINLO_DOWNLOAD_PATH, gap + 96, y + 4, std::max(right - gap - 100, 10), 18);
    // The browser window exists only after OnBrowserCreated, which calls this method again. Its
    // rectangle is taken from the area control, so that control has to be placed first.
    if (m_browserWindow) {
        RECT area{};
        ::GetWindowRect(Item(IDC_BRINLO_BROWSER_AREA), &area);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        InflateRect(&area, -2, -2);
        ::MoveWindow(m_browserWindow, area.left, area.top + 8, area.right - area.left, area.bottom - area.top - 8,
                     TRUE);
    }
}

void CZqBrinlo::UpdateDownloadPathLabel()
{
    HWND label = Item(IDC_BRINLO_DOWNLOAD_PATH);
    if (!label || m_downloadFolder.empty())
        return;
    RECT rect{};
    ::GetClientRect(label, &rect);
    // Reckons about six pixels to a character, so a label 300 wide gets up to 50.
    std::string text = ShortenPathForDisplay(m_downloadFolder.c_str(), std::max(1, static_cast<int>(rect.right) / 6),
                                             true);
    ::SetWindowText(label, DoubleFirstAmpersand(text).c_str());
    ::InvalidateRect(label, nullptr, TRUE);
}

void CZqBrinlo::ShowStatusText(const std::string& text)
{
    HWND status = Item(IDC_BRINLO_STATUS);
    if (!status)
        return;
    RECT rect{};
    ::GetClientRect(status, &rect);
    ::SetWindowText(status, AbbreviateText(text, "...", static_cast<int>(rect.right) / 6).c_str());
    ::InvalidateRect(status, nullptr, TRUE);
}

void CZqBrinlo::ShowSecureIcon(bool visible)
{
    HWND icon = Item(IDC_BRINLO_SSLLOCK);
    // The icon's own style bit is read because IsWindowVisible would also answer false while the
    // dialog is hidden. The icon is touched only when its state changes.
    const bool shown = icon && (::GetWindowLong(icon, GWL_STYLE) & WS_VISIBLE) != 0;
    if (icon && shown != visible)
        ::ShowWindow(icon, visible ? SW_SHOW : SW_HIDE);
}

void CZqBrinlo::Navigate(const std::string& address)
{
    if (m_browser)
        m_browser->Navigate(address.c_str());
}

std::string CZqBrinlo::BuildServiceUrl() const
{
    ContentUrlInputs inputs;
    inputs.serviceAddress = m_serviceAddress;
    inputs.section = m_extended ? "brinlo_ex" : "brinlo";
    inputs.extended = m_extended;
    inputs.suggestion = m_suggestion;
    inputs.project = GetMainFrameServices().GetCurrentProject();
    // The names must fit the latest address, so the earlier ones are dropped. The list changes
    // although the method is const.
    m_connectionNames.clear();
    return BuildContentServiceUrl(inputs, m_embedded, const_cast<CZqBrinlo*>(this), &m_connectionNames);
}

void CZqBrinlo::LoadBrowserHistory()
{
    CProgramIni* ini = GetAppIni();
    HWND box = Item(IDC_BRINLO_ADDRESS);
    if (!ini || !box)
        return;
    // Reading stops at the first missing number, so the entries must be numbered without gaps.
    for (int i = 0;; ++i) {
        const std::string value = ini->GetIniText("BrowserHistory", ("url_" + std::to_string(i)).c_str(), "");
        if (value.empty())
            break;
        ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
    }
}

void CZqBrinlo::SaveBrowserHistory()
{
    CProgramIni* ini = GetAppIni();
    HWND box = Item(IDC_BRINLO_ADDRESS);
    if (!ini || !box)
        return;
    const int count = static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
    // Counts written entries apart from the list position: if the second of three is skipped, the
    // others still become url_0 and url_1, as LoadBrowserHistory needs.
    int written = 0;
    for (int i = 0; i < count; ++i) {
        char text[2048] = {};
        // CB_GETLBTEXT takes no buffer size, so entries that would not fit with their terminating
        // zero are passed over.
        if (::SendMessage(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof text))
            continue;
        ::SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        // Keeps the login parameters out of the ini file.
        const std::string kept = WithoutUrlParameters(text, m_connectionNames);
        if (!kept.empty())
            ini->WriteIniText("BrowserHistory", ("url_" + std::to_string(written++)).c_str(), kept.c_str(), nullptr);
    }
}

void CZqBrinlo::DeleteHistoryEntry()
{
    HWND box = Item(IDC_BRINLO_ADDRESS);
    char text[2048] = {};
    ::GetWindowText(box, text, sizeof text);
    if (!text[0])
        return;
    // CB_FINDSTRING matches beginnings and ignores case, so every entry that starts with the text
    // in the box is deleted, not just an equal one.
    for (LRESULT at;
         (at = ::SendMessage(box, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text))) != CB_ERR;)
        ::SendMessage(box, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
    // The whole section goes, because a shorter list saved over it would leave the old higher
    // numbers behind. SaveBrowserHistory writes the remaining entries when the dialog is closed.
    if (CProgramIni* ini = GetAppIni())
        ini->DeleteIniSection("BrowserHistory");
}

void CZqBrinlo::ClearBrowserHistory()
{
    ::SendMessage(Item(IDC_BRINLO_ADDRESS), CB_RESETCONTENT, 0, 0);
    if (CProgramIni* ini = GetAppIni())
        ini->DeleteIniSection("BrowserHistory");
}

void CZqBrinlo::ShowHistoryMenu(int x, int y)
{
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDM_BRINLO_HISTORY));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    // TPM_RETURNCMD gives the chosen command back directly instead of sending WM_COMMAND; 0 means
    // the menu was dismissed. Destroying the menu also destroys its popup.
    const int command = popup ? TrackPopupMenu(popup, TPM_RETURNCMD, x, y, 0, m_hWnd, nullptr) : 0;
    DestroyMenu(menu);
    if (command == ID_BRINLO_HISTORY_DELETE)
        DeleteHistoryEntry();
    else if (command == ID_BRINLO_HISTORY_CLEAR)
        ClearBrowserHistory();
}

void CZqBrinlo::OnClose()
{
    // The history is saved before the busy check, so it is written even when the dialog stays
    // open.
    SaveBrowserHistory();
    if (IsBrowserBusy(m_browser))
        return; // the page is still loading
    ShowWindow(SW_HIDE);
    EndDialog(0);
}

void CZqBrinlo::OnCancel()
{
    // Like OnClose, refuses while the page is loading, but leaves the saved history as it is.
    if (IsBrowserBusy(m_browser))
        return;
    ShowWindow(SW_HIDE);
    CDialog::OnCancel();
}

// Enter arrives here as IDOK. It opens the address when the focus is in the box or its edit field
// and is otherwise ignored; the base method is not called, so Enter does not close the dialog.
void CZqBrinlo::OnOK()
{
    HWND focus = ::GetFocus();
    HWND box = Item(IDC_BRINLO_ADDRESS);
    if (!focus || !box || (focus != box && !::IsChild(box, focus)))
        return;
    OnAddressEntered();
    FocusDocument(m_browser);
}

void CZqBrinlo::OnChooseDownloadFolder()
{
    std::string folder = GetLastDownloadDirectory();
    if (AskDirectory(4380, &folder, this) != 1)
        return;
    // The answer may be a path that does not exist or is no directory; the old folder then stays.
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    m_downloadFolder = folder;
    SetLastDownloadDirectory(folder.c_str());
    UpdateDownloadPathLabel();
}

void CZqBrinlo::OnAddressEntered()
{
    HWND box = Item(IDC_BRINLO_ADDRESS);
    char text[2048] = {};
    ::GetWindowText(box, text, sizeof text);
    // The history gets the address without login parameters, while the browser goes to the text as
    // it was typed.
    const std::string kept = WithoutUrlParameters(text, m_connectionNames);
    if (!kept.empty() &&
        ::SendMessage(box, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kept.c_str())) == CB_ERR)
        ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kept.c_str()));
    // An empty box leads back to the service's start page.
    if (m_browser)
        Navigate(text[0] ? std::string(text) : BuildServiceUrl());
}

void CZqBrinlo::OnAddressSelected()
{
    HWND box = Item(IDC_BRINLO_ADDRESS);
    // When CBN_SELCHANGE arrives the edit field still shows the old text, so the choice is read
    // from the list. An entry too long for the buffer leaves the text empty and opens the start
    // page.
    const LRESULT selected = ::SendMessage(box, CB_GETCURSEL, 0, 0);
    char text[2048] = {};
    if (selected != CB_ERR &&
        ::SendMessage(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) < static_cast<LRESULT>(sizeof text))
        ::SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    if (!m_browser)
        return;
    Navigate(text[0] ? std::string(text) : BuildServiceUrl());
    FocusDocument(m_browser);
}

void CZqBrinlo::ShowOpticalZoom()
{
    HWND zoom = Item(IDC_BRINLO_ZOOM);
    int value = 0;
    // A browser that cannot tell its zoom has the zoom box hidden instead of showing a wrong
    // value.
    if (!GetZoom(m_browser, false, &value)) {
        ::ShowWindow(zoom, SW_HIDE);
        return;
    }
    ::SetWindowText(zoom, (std::to_string(value) + "%").c_str());
    ::ShowWindow(zoom, SW_SHOW);
}

// Answers true only when the zoom really changed. At the limit, or without Ctrl, the message goes
// on to the normal handling.
bool CZqBrinlo::OnMouseWheel(WPARAM wParam)
{
    if (!m_browser || !(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL))
        return false;
    const bool text = (::GetKeyState(kBrinloWheelZoomKey) & 0x8000) != 0;
    int before = 0, after = 0;
    GetZoom(m_browser, text, &before);
    if (GET_WHEEL_DELTA_WPARAM(wParam) > 0)
        ZoomIn(m_browser, text);
    else
        ZoomOut(m_browser, text);
    GetZoom(m_browser, text, &after);
    if (before == after)
        return false;
    ShowOpticalZoom();
    return true;
}

void CZqBrinlo::OnZoomSelected()
{
    HWND zoom = Item(IDC_BRINLO_ZOOM);
    const LRESULT selected = ::SendMessage(zoom, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative and is caught here together with positions beyond the list.
    if (!m_browser || selected < 0 || selected >= static_cast<LRESULT>(m_zoom.size()))
        return;
    if (selected == 0)
        ZoomIn(m_browser, false);
    else if (selected == 1)
        ZoomOut(m_browser, false);
    else
        SetZoom(m_browser, false, m_zoom[static_cast<size_t>(selected)].value);
    ShowOpticalZoom();
}

BOOL CZqBrinlo::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDC_BRINLO_CHOOSE_FOLDER: OnChooseDownloadFolder(); return TRUE;
    case IDC_BRINLO_CLOSE: OnClose(); return TRUE;
    case IDC_BRINLO_TAKE_FILES:
        SetTakeFilesSwitch(IsDlgButtonChecked(IDC_BRINLO_TAKE_FILES) == BST_CHECKED);
        return TRUE;
    case IDC_BRINLO_BACK:
        if (m_browser)
            m_browser->GoBack();
        return TRUE;
    case IDC_BRINLO_FORWARD:
        if (m_browser)
            m_browser->GoForward();
        return TRUE;
    case IDC_BRINLO_REFRESH:
        if (m_browser)
            m_browser->Refresh();
        return TRUE;
    case IDC_BRINLO_STOP:
        if (m_browser)
            m_browser->Stop();
        return TRUE;
    case IDC_BRINLO_HOME: Navigate(BuildServiceUrl()); return TRUE;
    case IDC_BRINLO_ADDRESS:
        // Other notifications of the box are treated as handled and do nothing.
        if (code == CBN_DBLCLK)
            OnAddressEntered();
        else if (code == CBN_SELCHANGE)
            OnAddressSelected();
        return TRUE;
    case IDC_BRINLO_ZOOM:
        if (code == CBN_SELCHANGE)
            OnZoomSelected();
        return TRUE;
    case IDC_BRINLO_SAVE_TEXT: OnSaveTextButton(); return TRUE;
    case IDC_BRINLO_SAVE_PICTURE: OnSavePictureButton(); return TRUE;
    case IDC_BRINLO_SNAPSHOT: OnWebsiteSnapshot(); return TRUE;
    case IDC_BRINLO_SCREEN_RECORDING: OnScreenRecording(); return TRUE;
    case IDC_BRINLO_AUDIO_RECORDING: OnAudioRecording(); return TRUE;
    // IDOK and IDCANCEL pass through here to the base class and so reach OnOK and OnCancel.
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CZqBrinlo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        // The base class handles the new size first, then the controls and the browser window are
        // placed, and only then is the selection fitted to that window.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        LayOutControls();
        FitSelectionToBrowser();
        UpdateDownloadPathLabel();
        ShowSecureIcon(m_secure);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return result;
    }
    case WM_BRINLO_CAPTURE_STATE:
    case WM_BRINLO_SNAPSHOT_TOOL: return OnCaptureToolMessage(wParam, lParam);
    case WM_BRINLO_SCREEN_CAPTURED: return OnScreenCaptured();
    case WM_BRINLO_AUDIO_CAPTURED: return OnAudioCaptured(reinterpret_cast<ProjektInfo*>(wParam));
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {800, 600};
        RECT workArea{};
        // A maximised dialog is held to the work area and so leaves the taskbar free.
        if (::SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0)) {
            info->ptMaxPosition = {workArea.left, workArea.top};
            info->ptMaxSize = {workArea.right - workArea.left, workArea.bottom - workArea.top};
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // The base class is not asked, because OnClose may refuse while a page is loading.
    case WM_CLOSE: OnClose(); return 0;
    case WM_MOUSEWHEEL:
        if (OnMouseWheel(wParam))
            return 0;
        break;
    case WM_PARENTNOTIFY: break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// The right button released on the address box offers its history menu.
BOOL CZqBrinlo::PreTranslateMessage(MSG* msg)
{
    // A selection being dragged gets the message before the dialog and its controls can use it.
    if (TrackSelection(msg))
        return TRUE;
    HWND box = Item(IDC_BRINLO_ADDRESS);
    // The click usually hits the edit field inside the box, so children count too. Returning TRUE
    // keeps the field's own context menu from appearing.
    if (msg->message == WM_RBUTTONUP && box && (msg->hwnd == box || ::IsChild(box, msg->hwnd))) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ShowHistoryMenu(cursor.x, cursor.y);
        return TRUE;
    }
    // Ctrl+Print Screen in the extended catalogue: a picture of the screen.
    if (m_extended && msg->message == WM_KEYDOWN && msg->wParam == VK_SNAPSHOT &&
        (::GetKeyState(VK_CONTROL) & 0x8000)) {
        OnDesktopSnapshot();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CZqBrinlo::OnDesktopSnapshot()
{
    // Fetched only to see that a page is loaded, and released at once; the picture itself is of
    // the screen.
    IUnknown* document = nullptr;
    if (!GetDocument(m_browser, &document))
        return;
    document->Release();
    const std::string name = MakeCaptureFileName(m_browser, "Image", ".JPG");
    const std::string path = GetTargetFolderForFile(name) + name;
    if (CZqHtmlParser::SaveDesktopSnapshot(path))
        ProcessDownloadedFile(path);
}

HRESULT CZqBrinlo::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_NOINTERFACE;
    if (iid == IID_IZqKEBCB_WebBrowserNotifyEvents || iid == IID_IZqKEBCB_WebBrowserNotifyEventsEx ||
        iid == IID_IZqKEBCB_WebBrowserNotifyEventsEx2)
        *object = static_cast<IZqKEBCB_WebBrowserNotifyEventsEx2*>(this);
    else if (iid == IID_IZqKEBCB_ActionStatusInfo)
        *object = static_cast<IZqKEBCB_ActionStatusInfo*>(this);
    else if (iid == IID_IZqUserDataCB)
        *object = static_cast<IZqUserDataCB*>(this);
    else if (iid == IID_IZqKEBCB_GetProductInfo)
        *object = static_cast<IZqKEBCB_GetProductInfo*>(this);
    else
        return E_NOINTERFACE;
    return S_OK;
}

HRESULT CZqBrinlo::OnBrowserCreated(HWND window, IUnknown* browser)
{
    if (!window || !browser)
        return E_FAIL;
    // The new control is queried before the old one is released, so a failure leaves the present
    // browser in place.
    auto* control = QueryBrinlo<IWebBrowser2>(browser, IID_IWebBrowser2);
    if (!control)
        return E_FAIL;
    SafeRelease(m_browser);
    m_browser = control;
    m_browserWindow = window;
    // Sizes the page window, which LayOutControls could not do before m_browserWindow was set.
    LayOutControls();
    if (m_embedded) {
        // Set before the first Navigate, so it already holds for the first page.
        m_embedded->SetDownloadFilter(m_mimeTypes.c_str(), m_namespaces.c_str());
        m_embedded->Navigate(BuildServiceUrl().c_str());
        if (auto* menu = QueryBrinlo<IZqKEBBrowserMenu>(m_embedded, IID_IZqKEBBrowserMenu)) {
            if (m_extended) {
                BrowserMenuRecord record{};
                record.size = sizeof record;
                record.menuId = IDM_BRINLO_CONTEXT;
                menu->SetMenuFlags(window, kBrinloMenuFlags);
                menu->AddContextMenu(window, &record);
            }
            menu->Release();
        }
    }
    return S_OK;
}

HRESULT CZqBrinlo::OnBrowserQuit(void*)
{
    // Ends with -1, the same result as a browser that could not be created.
    EndDialog(-1);
    return S_OK;
}

HRESULT CZqBrinlo::OnWindowClosing()
{
    EndDialog(-1);
    return S_OK;
}

HRESULT CZqBrinlo::OnSecureChanged(uint8_t secure)
{
    // Kept so that WM_SIZE can set the icon again after the controls have been placed.
    m_secure = secure != 0;
    ShowSecureIcon(m_secure);
    return S_OK;
}

HRESULT CZqBrinlo::OnNavigateBegin(void*, void*, void*, void*, void*, void*)
{
    ShowSecureIcon(false);
    ShowItem(IDC_BRINLO_PROGRESS, true);
    m_progressShown = true;
    m_progress.SetPos(0);
    return S_OK;
}

HRESULT CZqBrinlo::OnNavigateComplete(const char* address)
{
    // The bar is finished and hidden before the address is checked, so it does not stay on screen
    // when the address is null.
    m_progress.SetPos(100);
    ShowItem(IDC_BRINLO_PROGRESS, false);
    m_progressShown = false;
    if (!address)
        return E_INVALIDARG;
    ::SetWindowText(Item(IDC_BRINLO_ADDRESS), address);
    ShowOpticalZoom();
    return S_OK;
}

HRESULT CZqBrinlo::OnStatusTextChange(const char* text)
{
    if (!text)
        return E_INVALIDARG;
    ShowStatusText(text);
    return S_OK;
}

HRESULT CZqBrinlo::OnProgressChange(int32_t progress, int32_t maximum)
{
    // Figures that make no proportion, such as the progress of -1 a browser reports at the end,
    // hide the bar.
    if (maximum < progress || progress < 0 || maximum < 1) {
        if (m_progressShown) {
            ShowItem(IDC_BRINLO_PROGRESS, false);
            m_progressShown = false;
        }
        return E_FAIL;
    }
    if (!m_progressShown) {
        ShowItem(IDC_BRINLO_PROGRESS, true);
        m_progressShown = true;
    }
    int lower = 0, upper = 0;
    m_progress.GetRange(&lower, &upper);
    // Scaled in double, so the product cannot overflow: 2500 of 10000 in a range of 100 gives 25.
    // A maximum within the range is shown unscaled.
    m_progress.SetPos(upper < maximum ? static_cast<int>(static_cast<double>(progress) * upper / maximum) : progress);
    return S_OK;
}

HRESULT CZqBrinlo::OnNewWindow(const char*, const char* address, int16_t* cancel)
{
    // -1 is true for a COM boolean: the browser opens no window of its own, and the address is
    // loaded in this one instead.
    if (cancel)
        *cancel = -1;
    return m_browser && address ? m_browser->Navigate(address) : E_FAIL;
}

HRESULT CZqBrinlo::BeginProgress(int32_t maximum, int32_t)
{
    // A dialog still open from an earlier call is reused. If creation fails the pointer is reset,
    // so that StepProgress and EndProgress do not use a window that was never made.
    if (!m_actionProgress) {
        m_actionProgress = std::make_unique<CProgressDlg1>(1677, 0);
        if (!m_actionProgress->CreateModeless(this)) {
            m_actionProgress.reset();
            return E_FAIL;
        }
        m_actionProgress->CenterWindow(AfxGetMainWnd());
    }
    m_actionProgress->SetRange(0, maximum);
    ::EnableWindow(Item(IDC_BRINLO_CLOSE), FALSE);
    return S_OK;
}

HRESULT CZqBrinlo::StepProgress(int32_t position, int32_t second)
{
    if (!m_actionProgress)
        return E_FAIL;
    // Two zeros leave the bar as it is but still check for a cancel.
    if (position || second)
        m_actionProgress->SetPos(position);
    // A held Escape or the cancel button answers E_FAIL to the caller. The answer is settled
    // before the messages are pumped, so a click handled there can only count at the next step.
    const bool stop = (::GetKeyState(VK_ESCAPE) & 0x8000) || m_actionProgress->CheckCancel();
    PumpPendingMessages();
    return stop ? E_FAIL : S_OK;
}

HRESULT CZqBrinlo::EndProgress()
{
    if (m_actionProgress) {
        m_actionProgress->DestroyWindow();
        m_actionProgress.reset();
    }
    ::EnableWindow(Item(IDC_BRINLO_CLOSE), TRUE);
    return S_OK;
}

HRESULT CZqBrinlo::SetStatusText(const char* text)
{
    // A null text clears the line, unlike in OnStatusTextChange, which refuses it.
    ShowStatusText(text ? text : "");
    return S_OK;
}

HRESULT CZqBrinlo::GetUserData(KebCredentials* credentials, int32_t* result, int32_t, const KebServiceRecord* service)
{
    return AskUserData(credentials, result, this, service);
}

// The bridge answers no product record yet.
HRESULT CZqBrinlo::GetProductInfo(void*) { return E_NOTIMPL; }
