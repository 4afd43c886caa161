#include "mainframe/MainFrameMenus.h"

#include "mainframe/LinkActions.h"
#include "mainframe/MainFrameCommands.h"
#include "mainframe/MenuTree.h"

#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineServices.h"
#include "shell/ProgramIni.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// Entries of the online menu.
constexpr UINT ID_ONLINE_OVERVIEW = 52000;
constexpr UINT ID_SERVICES_SECURITY = 52001;
constexpr UINT ID_ONLINE_UNUSED = 52002;
constexpr UINT ID_COMMUNITY = 52008;
constexpr UINT ID_SHARING_PLACEHOLDER = 52015;
constexpr UINT ID_PHOTO_BOOK = 52023;
constexpr UINT ID_VIDEO_PORTAL_UPLOAD = 52345;
constexpr UINT ID_UPLOAD_MOVIE = 34746;

// A bridge whose component is there and answers.
bool AlbumComponentAnswers(int mode, uint32_t runFlags)
{
    OnlineServices& online = GetOnlineServices();
    if (!online.CreateAlbumBridge)
        return false;
    std::unique_ptr<IAlbumBridge> bridge = online.CreateAlbumBridge(mode);
    if (!bridge || !bridge->IsComponentLoaded())
        return false;
    if (runFlags)
        bridge->Run(runFlags);
    return true;
}

} // namespace

const std::array<TopBarMenuButton, 6>& GetTopBarMenuButtons()
{
    static const std::array<TopBarMenuButton, 6> buttons{{{5819, 0, true},
                                                          {5820, 10, true},
                                                          {5821, 11, true},
                                                          {5826, 14, true},
                                                          {ID_HELP_WIZARD_BUTTON, 13, false},
                                                          {5823, 2, true}}};
    return buttons;
}

UINT MenuOfButton(UINT button, bool discMakerVisible)
{
    switch (button) {
    case 5819: return discMakerVisible ? IDR_BURN_FILE_MENU : IDR_FILE_MENU;
    case 5820: return IDR_EDIT_MENU;
    case 5821: return IDR_EFFECTS_MENU;
    case 5823: return IDR_HELP_MENU;
    case 5826: return IDR_ONLINE_MENU;
    default: return 0;
    }
}

std::string EscapeFirstAmpersand(const char* text)
{
    std::string shown = text ? text : "";
    const size_t amp = shown.find('&');
    if (amp != std::string::npos && amp + 1 < shown.size() && shown[amp + 1] != '&')
        shown.insert(amp, 1, '&');
    return shown;
}

std::vector<PartnerAccount> LoadPartnerAccounts()
{
    std::vector<PartnerAccount> accounts;
    if (ReadInstallationInt(kInstallKind, "WEB", "ShowImpersonatedKEBEntries", 0) == 0)
        return accounts;
    OnlineServices& online = GetOnlineServices();
    std::unique_ptr<IAlbumBridge> bridge = online.CreateAlbumBridge ? online.CreateAlbumBridge(0) : nullptr;
    std::vector<OnlineMenuEntry> listed;
    if (!bridge || !bridge->QueryMenuEntries(&listed))
        return accounts;
    const char* format = LoadResStringDefault(5114, "%s");
    for (const OnlineMenuEntry& entry : listed) {
        char text[600];
        std::snprintf(text, sizeof text, format, entry.text.c_str());
        accounts.push_back({entry.text, text});
    }
    return accounts;
}

void AppendPartnerEntries(HMENU menu, const std::vector<PartnerAccount>& partners, const std::string& chosen)
{
    if (partners.size() <= 1)
        return;
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    const int count = std::min(static_cast<int>(partners.size()), kMaxPartnerEntries);
    for (int i = 0; i < count; ++i) {
        const PartnerAccount& partner = partners[static_cast<size_t>(i)];
        const UINT checked = strcasecmp(partner.name.c_str(), chosen.c_str()) == 0 ? MF_CHECKED : 0;
        ::AppendMenu(menu, MF_STRING | checked, ID_FIRST_PARTNER + static_cast<UINT>(i),
                     EscapeFirstAmpersand(partner.entryText.c_str()).c_str());
    }
}

void AppendOnlineEntries(HMENU menu, const std::vector<OnlineMenuEntry>& entries)
{
    if (entries.empty())
        return;
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    const size_t count = std::min<size_t>(entries.size(), ID_LAST_ONLINE_ENTRY - ID_FIRST_ONLINE_ENTRY + 1);
    for (size_t i = 0; i < count; ++i)
        ::AppendMenu(menu, MF_STRING, ID_FIRST_ONLINE_ENTRY + static_cast<UINT>(i),
                     EscapeFirstAmpersand(entries[i].text.c_str()).c_str());
}

std::string GetChosenPartner()
{
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniText("keb", "impersonate", "orvex") : "orvex";
}

void SetChosenPartner(const char* name)
{
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText("keb", "impersonate", name, nullptr);
}

void PruneOnlineMenu(HMENU menu)
{
    // The component names the movie upload and the print service its own way.
    OnlineServices& online = GetOnlineServices();
    std::unique_ptr<IAlbumBridge> bridge = online.CreateAlbumBridge ? online.CreateAlbumBridge(0) : nullptr;
    std::string uploadMovie, printService;
    if (bridge && bridge->ReadMenuTexts(&uploadMovie, &printService)) {
        if (!uploadMovie.empty())
            SetMenuEntryText(menu, ID_UPLOAD_MOVIE, EscapeFirstAmpersand(uploadMovie.c_str()).c_str());
        if (!printService.empty())
            SetSubMenuTextHolding(menu, ID_PRINT_SERVICE, EscapeFirstAmpersand(printService.c_str()).c_str());
    }
    if (!AlbumComponentAnswers(2, 0x10000))
        DeleteMenuEntry(menu, ID_ONLINE_OVERVIEW);
    if (ReadInstallationString(kInstallKind, "WEB", "ServicesSecurity", "").empty())
        DeleteMenuEntry(menu, ID_SERVICES_SECURITY);
    DeleteMenuEntry(menu, ID_ONLINE_UNUSED);
    const std::string community = ReadInstallationString(kInstallKind, "WEB", "CommunityName", "");
    if (community.empty())
        DeleteMenuEntry(menu, ID_COMMUNITY);
    else
        SetMenuEntryText(menu, ID_COMMUNITY, community.c_str());
    // No component offers screen sharing.
    DeleteSubMenuHolding(menu, ID_SHARING_PLACEHOLDER);
    DeleteSubMenuHolding(menu, ID_PHOTO_BOOK);
    DeleteSubMenuHolding(menu, ID_PRINT_SERVICE);
    for (UINT id : {52027u, 52029u})
        DeleteMenuEntry(menu, id);
    if (strcasecmp(ReadInstallationString(kInstallKind, "install", "language", "").c_str(), "US") == 0)
        DeleteMenuEntry(menu, 52026);
    for (UINT id : {52341u, 52342u})
        DeleteMenuEntry(menu, id);
    // The video portal needs a component that sends to communities.
    if (!bridge || !bridge->IsComponentLoaded() || !bridge->OffersVideoPortal())
        DeleteSubMenuHolding(menu, ID_VIDEO_PORTAL_UPLOAD);
    DeleteMenuEntry(menu, 52348);
    RemoveTrailingSeparators(menu);
}

PopupPlace PlacePopupMenu(const RECT& button, const RECT& screen, bool rightAligned)
{
    const int right = std::min(button.right, screen.right);
    const int left = std::max(button.left, screen.left);
    const int bottom = std::min(button.bottom, screen.bottom);
    return rightAligned ? PopupPlace{right, bottom, TPM_RIGHTALIGN | TPM_RIGHTBUTTON}
                        : PopupPlace{left, bottom, TPM_RIGHTBUTTON};
}
