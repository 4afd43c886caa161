// The menus the main frame opens itself: the buttons' menus, the online
// album's partner entries with their escaped names, and the online menu
// pruned to the services and installation settings there are.
#include "mainframe/MainFrameMenus.h"
#include "mainframe/MenuTree.h"

#include "ConfigTestFixture.h"
#include "RequesterFixture.h"

#include "mainframe/MainFrame.h"

#include "core/InstallationFiles.h"
#include "platform/user/CompiledResources.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/OnlineServices.h"
#include "tests/support/KeptServiceTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string EntryText(HMENU menu, UINT id)
{
    char text[128] = {};
    ::GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

// The ids of the menu's entries, depth first; sub-menus as "[", "]".
std::string Outline(HMENU menu)
{
    std::string outline;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i))
            outline += "[" + Outline(sub) + "]";
        else
            outline += std::to_string(::GetMenuItemID(menu, i)) + " ";
    }
    return outline;
}

// What the component offers: the entries it lists and whether it sends to
// communities.
std::vector<OnlineMenuEntry> g_offeredEntries;
bool g_offersPortal = false;
// The component's own text for the movie upload, and whether it names any.
std::string g_uploadMovieText;
bool g_namesEntries = false;

class LoadedComponent : public IAlbumBridge {
public:
    explicit LoadedComponent(std::vector<uint32_t>* runs) : m_runs(runs) {}
    bool IsComponentLoaded() override { return true; }
    bool IsAcceptedMediaFile(const char*, int*) override { return false; }
    void ShowUnsupportedMediaMessage() override {}
    void AddFile(const char*, int, int) override {}
    void Run(uint32_t flags) override { m_runs->push_back(flags); }
    bool QueryMenuEntries(std::vector<OnlineMenuEntry>* entries) override
    {
        *entries = g_offeredEntries;
        return !entries->empty();
    }
    bool OffersVideoPortal() override { return g_offersPortal; }
    bool ReadMenuTexts(std::string* uploadMovie, std::string* printService) override
    {
        *uploadMovie = g_uploadMovieText;
        *printService = "Stampa";
        return g_namesEntries;
    }

private:
    std::vector<uint32_t>* m_runs;
};

struct OnlineMenu : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        resource = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_ONLINE_MENU));
        ASSERT_NE(resource, nullptr);
        menu = ::GetSubMenu(resource, 0);
    }
    void TearDown() override
    {
        ::DestroyMenu(resource);
        InstalledProgramTest::TearDown();
    }
    void Install(const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(WriteInstallationString(0x3000B, section, key, value));
    }

    KeptServiceTables kept;
    HMENU resource = nullptr;
    HMENU menu = nullptr;
};

TEST_F(OnlineMenu, WithoutAlbumComponentOnlyTheSettingsBackedEntriesStay)
{
    Install("WEB", "ServicesSecurity", "https://security.example/");
    PruneOnlineMenu(menu);
    // The overview, sharing, photo book, print and portal entries need the
    // album component; the community needs its name; the last separator goes.
    // The content catalogue, registration, album download and service pages stay.
    EXPECT_EQ(Outline(menu),
              "52001 52003 52009 52010 0 52026 34746 34964 34408 52340 52347 0 34960 34972 52016 52011 ");
}

TEST_F(OnlineMenu, AnAnsweringComponentKeepsTheOverviewAndANamedCommunityIsRenamed)
{
    static std::vector<uint32_t> runs;
    runs.clear();
    GetOnlineServices().CreateAlbumBridge = [](int mode) -> std::unique_ptr<IAlbumBridge> {
        return mode == 2 ? std::make_unique<LoadedComponent>(&runs) : nullptr;
    };
    Install("WEB", "CommunityName", "Comunità & amici");
    Install("install", "language", "us");
    PruneOnlineMenu(menu);
    EXPECT_EQ(runs, std::vector<uint32_t>{0x10000});
    EXPECT_TRUE(MenuHoldsEntry(menu, 52000));
    EXPECT_FALSE(MenuHoldsEntry(menu, 52001));
    EXPECT_EQ(EntryText(menu, 52008), "Comunità & amici");
    EXPECT_FALSE(MenuHoldsEntry(menu, 52026));
}

TEST_F(OnlineMenu, TheVideoPortalStaysForAComponentThatSendsToCommunities)
{
    static std::vector<uint32_t> runs;
    GetOnlineServices().CreateAlbumBridge = [](int) -> std::unique_ptr<IAlbumBridge> {
        return std::make_unique<LoadedComponent>(&runs);
    };
    for (bool portal : {false, true}) {
        g_offersPortal = portal;
        HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_ONLINE_MENU));
        PruneOnlineMenu(::GetSubMenu(loaded, 0));
        EXPECT_EQ(MenuHoldsEntry(::GetSubMenu(loaded, 0), 52345), portal);
        EXPECT_EQ(MenuHoldsEntry(::GetSubMenu(loaded, 0), 52346), portal);
        ::DestroyMenu(loaded);
    }
    g_offersPortal = false;
}

// The movie upload entry takes the component's text, its first "&"
// doubled; an empty text or none named leaves the menu's own.
TEST_F(OnlineMenu, TheMovieUploadEntryTakesTheComponentsText)
{
    static std::vector<uint32_t> runs;
    GetOnlineServices().CreateAlbumBridge = [](int) -> std::unique_ptr<IAlbumBridge> {
        return std::make_unique<LoadedComponent>(&runs);
    };
    HMENU plain = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_ONLINE_MENU));
    const std::string menuText = EntryText(plain, 34746);
    ::DestroyMenu(plain);
    ASSERT_FALSE(menuText.empty());
    struct {
        const char* text;
        bool named;
        std::string shown;
    } const cases[] = {
        {"Film & video", true, "Film && video"},
        {"", true, menuText},
        {"Film & video", false, menuText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_uploadMovieText = c.text;
        g_namesEntries = c.named;
        HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_ONLINE_MENU));
        PruneOnlineMenu(::GetSubMenu(loaded, 0));
        EXPECT_EQ(EntryText(::GetSubMenu(loaded, 0), 34746), c.shown);
        ::DestroyMenu(loaded);
    }
    g_namesEntries = false;
}

// The component's entries after a separator from 7426 on, their first "&"
// doubled, at most 21 of them; none adds nothing.
TEST(OnlineEntries, TheComponentsEntriesFollowASeparatorUpTo7446)
{
    HMENU menu = ::CreatePopupMenu();
    AppendOnlineEntries(menu, {});
    EXPECT_EQ(::GetMenuItemCount(menu), 0);
    std::vector<OnlineMenuEntry> entries(23);
    entries[0].text = "Foto & Video";
    entries[22].text = "oltre";
    AppendOnlineEntries(menu, entries);
    ASSERT_EQ(::GetMenuItemCount(menu), 22);
    EXPECT_EQ(::GetMenuItemID(menu, 0), 0u);
    EXPECT_EQ(EntryText(menu, 7426), "Foto && Video");
    EXPECT_EQ(::GetMenuItemID(menu, 21), 7446u);
    ::DestroyMenu(menu);
}

struct FrameEntries : tev::test::Requester {
    KeptServiceTables kept;
};

// The frame lists the entries when it is made and again when it hears that
// the services were updated.
TEST_F(FrameEntries, TheFrameListsTheEntriesAtItsStartAndAfterEachServicesUpdate)
{
    static std::vector<uint32_t> runs;
    GetOnlineServices().CreateAlbumBridge = [](int mode) -> std::unique_ptr<IAlbumBridge> {
        return mode == 0 ? std::make_unique<LoadedComponent>(&runs) : nullptr;
    };
    g_offeredEntries = {{4, 0, 0, "Carica su Vandrel", ""}};
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    ASSERT_EQ(frame->GetCommands().GetOnlineEntries().size(), 1u);
    g_offeredEntries = {{6, 0, 6, "Vandrel", "https://vandrel.example/"}, {5, 0x10, 1, "Audio", ""}};
    EXPECT_EQ(frame->GetCommands().GetOnlineEntries()[0].text, "Carica su Vandrel") << "until the update";
    frame->SendMessage(WM_ONLINE_SERVICES_UPDATED);
    const std::vector<OnlineMenuEntry>& entries = frame->GetCommands().GetOnlineEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].runFlags, 0x10u);
    EXPECT_EQ(entries[0].address, "https://vandrel.example/");
    OnlineMenuEntry found;
    ASSERT_TRUE(frame->GetCommands().FindOnlineEntry(7427, &found));
    EXPECT_EQ(found.text, "Audio");
    for (const uint32_t none : {7425u, 7428u})
        EXPECT_FALSE(frame->GetCommands().FindOnlineEntry(none, &found)) << none;
    // As many entries as commands: the last command has one, the next none.
    g_offeredEntries.assign(30, {3, 0, 0, "Media", ""});
    frame->SendMessage(WM_ONLINE_SERVICES_UPDATED);
    EXPECT_TRUE(frame->GetCommands().FindOnlineEntry(7446, nullptr));
    EXPECT_FALSE(frame->GetCommands().FindOnlineEntry(7447, nullptr));
    g_offeredEntries.clear();
    frame->SendMessage(WM_ONLINE_SERVICES_UPDATED);
    EXPECT_TRUE(frame->GetCommands().GetOnlineEntries().empty());
    EXPECT_FALSE(frame->GetCommands().FindOnlineEntry(7426, nullptr));
    frame->DestroyWindow();
}

TEST(MenuTree, SubMenusAreFoundDepthFirstAndTopLevelIdsAreNoSubMenu)
{
    HMENU root = ::CreatePopupMenu(), outer = ::CreatePopupMenu(), inner = ::CreatePopupMenu();
    ::AppendMenu(inner, MF_STRING, 3, "tre");
    ::AppendMenu(inner, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "interno");
    ::AppendMenu(outer, MF_STRING, 2, "due");
    ::AppendMenu(root, MF_STRING, 1, "uno");
    ::AppendMenu(root, MF_POPUP, reinterpret_cast<UINT_PTR>(outer), "esterno");
    ::AppendMenu(root, MF_SEPARATOR, 0, nullptr);
    EXPECT_FALSE(DeleteSubMenuHolding(root, 1));
    EXPECT_TRUE(SetSubMenuTextHolding(root, 3, "nuovo"));
    char text[32] = {};
    ::GetMenuString(outer, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "nuovo");
    RemoveTrailingSeparators(root);
    EXPECT_EQ(Outline(root), "1 [[3 ]2 ]");
    EXPECT_TRUE(DeleteSubMenuHolding(root, 2));
    EXPECT_EQ(Outline(root), "1 ");
    EXPECT_FALSE(DeleteMenuEntry(root, 3));
    ::DestroyMenu(root);
}

TEST(MenuButtons, EachButtonOpensItsMenuAndTheFileMenuFollowsTheDiscMaker)
{
    std::string order;
    for (const TopBarMenuButton& b : GetTopBarMenuButtons())
        order += std::to_string(b.command) + ":" + std::to_string(b.image) + (b.opensMenu ? "m " : " ");
    EXPECT_EQ(order, "5819:0m 5820:10m 5821:11m 5826:14m 5825:13 5823:2m ");
    const struct {
        UINT button;
        bool discMaker;
        UINT menu;
    } cases[] = {{5819, false, 979}, {5819, true, 2474},  {5820, false, 1118}, {5821, true, 1122},
                 {5823, false, 980}, {5826, false, 3857}, {5825, false, 0},    {5827, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(MenuOfButton(c.button, c.discMaker), c.menu) << c.button;
        if (c.menu) {
            HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(c.menu));
            EXPECT_NE(loaded, nullptr) << c.menu;
            ::DestroyMenu(loaded);
        }
    }
}

// On every screen each button of the top bar that opens a menu has one to
// open: the screen's own menu where the screen names one, else the button's.
TEST(MenuButtons, EveryScreenHasAMenuForEachButton)
{
    for (int mode = 0; mode <= 2; ++mode)
        for (const TopBarMenuButton& b : GetTopBarMenuButtons()) {
            if (!b.opensMenu)
                continue;
            UINT menu = FindMenuForButton(b.command, mode);
            if (!menu)
                menu = MenuOfButton(b.command, false);
            HMENU loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(menu));
            EXPECT_NE(loaded, nullptr) << "screen " << mode << " button " << b.command << " menu " << menu;
            ::DestroyMenu(loaded);
        }
}

TEST(PartnerEntries, OnlySeveralPartnersAreListedUpToSixteenWithEscapedNames)
{
    const struct {
        const char* name;
        const char* shown;
    } names[] = {{"Foto & Video", "Foto && Video"}, {"Foto && Video", "Foto && Video"}, {"Foto &", "Foto &"}};
    for (const auto& n : names)
        EXPECT_EQ(EscapeFirstAmpersand(n.name), n.shown) << n.name;

    HMENU menu = ::CreatePopupMenu();
    AppendPartnerEntries(menu, {{"orvex", "orvex"}}, "orvex");
    EXPECT_EQ(::GetMenuItemCount(menu), 0);
    std::vector<PartnerAccount> partners;
    for (int i = 0; i < 17; ++i)
        partners.push_back({"Partner " + std::to_string(i), "Partner " + std::to_string(i)});
    // The entry shows its text; the choice goes by the name.
    partners[3] = {"foto", "Foto & Video"};
    AppendPartnerEntries(menu, partners, "FOTO");
    ASSERT_EQ(::GetMenuItemCount(menu), 17);
    EXPECT_EQ(::GetMenuItemID(menu, 0), 0u);
    EXPECT_EQ(::GetMenuItemID(menu, 16), ID_FIRST_PARTNER + 15);
    EXPECT_EQ(EntryText(menu, ID_FIRST_PARTNER + 3), "Foto && Video");
    EXPECT_EQ(::GetMenuState(menu, ID_FIRST_PARTNER + 3, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(::GetMenuState(menu, ID_FIRST_PARTNER, MF_BYCOMMAND) & MF_CHECKED, 0u);
    ::DestroyMenu(menu);
}

struct PartnerChoice : tev::test::Requester {};

TEST_F(PartnerChoice, APartnerEntryStoresItsNameAndEntriesBeyondTheListDoNothing)
{
    EXPECT_EQ(GetChosenPartner(), "orvex");
    CMainFrame frame;
    frame.GetCommands().GetPartners() = {{"orvex", "orvex"}, {"Foto & Video", "Album Foto & Video"}};
    frame.GetCommands().OnCmdMsg(ID_FIRST_PARTNER + 1, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(GetChosenPartner(), "Foto & Video");
    frame.GetCommands().OnCmdMsg(ID_FIRST_PARTNER + 2, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(GetChosenPartner(), "Foto & Video");
}

TEST(PopupPlace, TheButtonIsClampedToTheScreenAndTheMenuOpensBelowIt)
{
    const RECT screen{0, 0, 1280, 800};
    const PopupPlace right = PlacePopupMenu({1200, 10, 1320, 40}, screen, true);
    EXPECT_EQ(right.x, 1280);
    EXPECT_EQ(right.y, 40);
    EXPECT_EQ(right.flags, TPM_RIGHTALIGN | TPM_RIGHTBUTTON);
    const PopupPlace left = PlacePopupMenu({-30, 780, 60, 830}, screen, false);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 800);
    EXPECT_EQ(left.flags, TPM_RIGHTBUTTON);
}

} // namespace
