/*
 * Carries out the commands that lead to online services: opening pages, sending a file, showing
 * the knowledge base and starting the online album. Most commands build a short-lived COrvexKeb
 * bridge, ask it for one component interface and do nothing further when that interface is
 * missing. Account data is fetched in two stages, first a service key and then the login or
 * connection parameters stored under it. Service links combine such an address with the account's
 * parameters before it goes to the browser. Many commands also add to a usage counter, some of
 * them even when nothing could be opened.
 */
#include "online/ServicePages.h"

#include "core/InstallationFiles.h"
#include "core/ProgramLaunch.h"
#include "core/UiSink.h"
#include "online/AlbumSyncDialog.h"
#include "online/KnowledgeDialog.h"
#include "online/MyWebpageDialog.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "platform/mfc/WinApp.h"
#include "platform/net/UrlEncoding.h"
#include "shell/OnlineCommands.h"
#include "shell/RequesterQuestions.h"
#include "shell/UsageCounters.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace zqkeb;

namespace {

constexpr DWORD kInstallationWebSettings = 0x3000b;
constexpr UINT kOkButton = 2719;

// The result tests false when the component does not offer the interface, and callers check that
// before use. The bridge is declared ahead of its parts, so it outlives them.
template <class Interface>
KebPart<Interface> Part(const COrvexKeb& bridge, REFIID iid)
{
    return KebPart<Interface>(bridge.QueryComponent<Interface>(iid));
}

void CountOnlineUse(const char* name) { CCRMSession::CountUse(name, "ONLINE_SERVICES", 0, 1, 1); }

// Fixed-size fields may be filled to the last byte with no terminator, so the length is bounded:
// four bytes "abcd" give "abcd", while "ab" followed by a zero gives "ab".
std::string Text(const char* field, size_t capacity) { return std::string(field, strnlen(field, capacity)); }

// Both the structure and each pair inside it carry their own size, and all are set before the
// component sees them.
std::unique_ptr<KebLoginParameters> EmptyConnection()
{
    auto connection = std::make_unique<KebLoginParameters>();
    connection->size = sizeof *connection;
    for (KebLoginParameter& pair : connection->parameters)
        pair.size = sizeof pair;
    return connection;
}

std::unique_ptr<KebCredentials> EmptyLogin()
{
    auto login = std::make_unique<KebCredentials>();
    login->size = sizeof *login;
    return login;
}

// Only web addresses open, never through a shell.
void OpenServiceAddress(const std::string& address)
{
    if (IsWebAddress(address.c_str()))
        OpenUrlInBrowser(address.c_str());
}

// "kind" is both the number callers pass to OpenServiceLink and the service number given to
// GetServiceKey; "key" names the installation's fallback address and "counter" the usage count.
struct ServiceLink {
    int kind;
    const char* key;
    const char* counter;
};
constexpr ServiceLink kServiceLinks[] = {
    {6, "WebsiteServiceLink", "OpenWebsiteServiceLink"},
    {8, "BlogServiceLink", "OpenBlogServiceLink"},
    {10, "myPELTALink", "OpenMyPELTALink"},
    {11, "QOPLink", "OpenQOPLink"},
    {12, "PhotoBookLink", "OpenPhotoBookLink"},
    {13, "PodcastServiceLink", "OpenPodcastServiceLink"},
    {14, "MusicShopLink", "OpenMusicShopLink"},
};

} // namespace

// Fills structures whose sizes the caller has already set, as EmptyLogin and EmptyConnection do.
// On false their content is not to be used: the login may be filled although the parameters
// failed.
bool LoadServiceConnection(COrvexKeb& bridge, int service, KebCredentials* login, KebLoginParameters* connection)
{
    KebPart<IZqKEBAccounts> accounts = Part<IZqKEBAccounts>(bridge, IID_IZqKEBAccounts);
    if (!accounts || !login || !connection)
        return false;
    uint8_t key[128] = {};
    // The order matters: the key fetched first selects the account for both later calls, and the
    // first failure skips the rest.
    return SUCCEEDED(accounts->GetServiceKey(service, key, sizeof key)) &&
           SUCCEEDED(accounts->GetCredentials(&bridge, login, 0, key, 0, kCredentialsStored)) &&
           SUCCEEDED(accounts->GetLoginParameters(&bridge, connection, 0, key, 0, 1));
}

// Adds the account's name and value pairs to the address. An address with another beginning is
// returned unchanged, so the parameters do not travel over plain http to a remote host.
std::string WithConnectionParameters(const std::string& address, const KebLoginParameters& connection)
{
    const bool sealed = address.rfind("https://", 0) == 0 || address.rfind("http://127.0.0.1:", 0) == 0 ||
                        address.rfind("http://127.0.0.1/", 0) == 0;
    if (!sealed)
        return address;
    std::string result = address;
    // The count comes from the component and is capped: 3 gives three pairs, 12 gives the first
    // ten.
    for (uint32_t at = 0; at < std::min<uint32_t>(connection.count, 10); ++at) {
        const KebLoginParameter& pair = connection.parameters[at];
        AppendUrlParameter(result, Text(pair.name, sizeof pair.name).c_str(), Text(pair.value, sizeof pair.value));
    }
    return result;
}

void OpenOnlineVandrel()
{
    COrvexKeb bridge(0);
    if (KebPart<IZqKEBAlbumAccess> album = Part<IZqKEBAlbumAccess>(bridge, IID_IZqKEBAlbumAccess)) {
        std::unique_ptr<KebCredentials> login = EmptyLogin();
        std::unique_ptr<KebLoginParameters> connection = EmptyConnection();
        if (LoadServiceConnection(bridge, KEB_ALBUM_SERVICE, login.get(), connection.get())) {
            std::string address = Text(connection->address, sizeof connection->address);
            // The address stored with the account wins; the album's general one is used only when
            // that is empty.
            if (address.empty())
                address = AlbumSyncAddress();
            if (SUCCEEDED(album->Login(static_cast<IZqKEBCB_SyncInfo*>(&bridge), address.c_str(),
                                       Text(login->email, sizeof login->email).c_str(),
                                       Text(login->password, sizeof login->password).c_str()))) {
                // Logout runs whether or not the page opened, and only after a login that
                // succeeded.
                album->OpenVandrel();
                album->Logout();
            }
        }
        std::memset(login.get(), 0, sizeof *login);
    }
    CountOnlineUse("OnOpenOnlineVandrel");
}

void OpenRegisterPage(const char* address)
{
    // A null or empty argument means the installation's register page, and the maker's home page
    // if none is configured.
    const std::string page = address && *address ? std::string(address)
                                                 : ReadInstallationString(kInstallationWebSettings, "WEB",
                                                                          "KEBRegisterURL", kMakerHomePage);
    COrvexKeb bridge(0);
    if (KebPart<IZqKEBWebAccess> web = Part<IZqKEBWebAccess>(bridge, IID_IZqKEBWebAccess))
        web->OpenUrl(page.c_str(), 0, 3);
}

// True only when the component reports the file as sent. Missing arguments or a missing component
// return false without a message, so the failure text appears only for a send that was tried.
bool SendFileThroughComponent(const char* file, const char* address, const char* success, const char* failure)
{
    if (!file || !*file || !address || !*address)
        return false;
    COrvexKeb bridge(0);
    KebPart<IZqKEBWebAccess> web = Part<IZqKEBWebAccess>(bridge, IID_IZqKEBWebAccess);
    if (!web)
        return false;
    // The call gets the bridge as its status receiver; the cast picks that one of its interfaces.
    const HRESULT sent = web->SendFile(address, file, static_cast<IZqKEBCB_ActionStatusInfo*>(&bridge), 0, 3);
    if (FAILED(sent)) {
        if (failure && *failure)
            ShowMessageText(failure, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (success && *success)
        ShowFlexMessageKeyed(success, kOkButton, true, "ServicePages", 3929, nullptr, MB_ICONINFORMATION);
    return true;
}

void OpenMyWebPage()
{
    CZqKEBMyWebpageDlg dialog(AfxGetMainWnd());
    dialog.DoModal();
    // Counted once the dialog has closed, however it was closed.
    CountOnlineUse("OpenMyWebPage");
}

void OpenVideoPluginsPage()
{
    COrvexKeb bridge(0);
    if (bridge.IsComponentLoaded()) {
        std::string address = ReadInstallationString(kInstallationWebSettings, "WEB", "QIVURL", kMakerHomePage);
        KebProductInfo product{};
        if (SUCCEEDED(bridge.GetProductInfo(&product))) {
            char version[64];
            std::snprintf(version, sizeof version, "%ld.%ld.%ld.%ld", long(product.version[0]),
                          long(product.version[1]), long(product.version[2]), long(product.version[3]));
            AppendUrlParameter(address, "prodid", Text(product.videoPath, sizeof product.videoPath));
            AppendUrlParameter(address, "version", std::string(version));
            OpenServiceAddress(address);
        }
    }
    CountOnlineUse("OpenVirtualDubPlugins");
}

// Kind 1 asks for a search term first; other kinds pass an empty one. Cancelling, an empty term or
// a missing component returns before the use is counted.
void OpenKnowledgeBase(int kind)
{
    std::string search;
    if (kind == 1) {
        CZqKnowledgeDialog dialog(AfxGetMainWnd());
        if (dialog.DoModal() != IDOK || dialog.SearchTerm().empty())
            return;
        search = dialog.SearchTerm();
    }
    COrvexKeb bridge(0);
    KebPart<IZqKEBKnowledge> knowledge = Part<IZqKEBKnowledge>(bridge, IID_IZqKEBKnowledge);
    if (!knowledge)
        return;
    knowledge->Show(kind, static_cast<IZqKEBCB_ApplicationInfo*>(&bridge), search.c_str(), 0);
    CountOnlineUse("OpenKnowledgeBase");
}

namespace {

// The address of the service's link, carrying the account's parameters;
// empty when neither the service nor the installation names one.
std::string ServiceLinkAddress(const ServiceLink& link)
{
    COrvexKeb bridge(0);
    KebPart<IZqKEBAccounts> accounts = Part<IZqKEBAccounts>(bridge, IID_IZqKEBAccounts);
    if (!accounts)
        return {};
    // Counted before the lookups, so a request for a service that turns out to have no address
    // counts too.
    CountOnlineUse(link.counter);
    const std::string fallback = ReadInstallationString(kInstallationWebSettings, "WEB", link.key, "");
    std::unique_ptr<KebLoginParameters> connection = EmptyConnection();
    uint8_t key[128] = {};
    // A failure here gives an empty address even if the installation has a fallback; the fallback
    // only replaces an empty address from a successful query.
    if (FAILED(accounts->GetServiceKey(link.kind, key, sizeof key)) ||
        FAILED(accounts->GetLoginParameters(&bridge, connection.get(), 0, key, 0, 0)))
        return {};
    std::string address = Text(connection->address, sizeof connection->address);
    if (address.empty())
        address = fallback;
    return address.empty() ? address : WithConnectionParameters(address, *connection);
}

} // namespace

void OpenServiceLink(int kind)
{
    const ServiceLink* link = nullptr;
    // Kinds in the table are unique, so running on after a match changes nothing. Kind 12 finds
    // "PhotoBookLink"; kind 7 finds no entry, leaves the address empty and ends in the notice
    // below.
    for (const ServiceLink& entry : kServiceLinks)
        if (entry.kind == kind)
            link = &entry;
    const std::string address = link ? ServiceLinkAddress(*link) : std::string();
    // A link this installation has no address for is a service it does not offer yet.
    if (address.empty())
        return ShowNotAvailableYet();
    OpenServiceAddress(address);
}
