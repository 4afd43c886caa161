// The project selector on the offscreen screen beside real project windows:
// one tile per movie that has a view, drawn from the skin's tile bitmaps and
// centred in the strip; the focused tile is the selected bitmap; choosing a
// tile activates its project window; the virtual buttons follow the pointer.
#include "tests/support/DocumentFixture.h"
#include "tests/support/OpenPopupMenu.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "views/windows/ImportWindow.h"
#include "views/windows/VipSelector.h"
#include "views/windows/ViewWindowsInstall.h"

#include "audio/EditingServices.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "listeners/EffectPageServices.h"
#include "mainframe/LayoutWndManager.h"
#include "model/Projekt.h"
#include "platform/user/Compositor.h"
#include "platform/user/Input.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

bool NearColour(COLORREF c, COLORREF want)
{
    return std::abs(GetRValue(c) - GetRValue(want)) < 12 && std::abs(GetGValue(c) - GetGValue(want)) < 12 &&
           std::abs(GetBValue(c) - GetBValue(want)) < 12;
}

// The skin's tile faces at rest and selected (the light design).
constexpr COLORREF kTileFace = RGB(252, 252, 253);
constexpr COLORREF kSelectedFace = RGB(206, 222, 248);

int g_selectorScreenMode = 0;

class VipSelector : public DocumentTest {
protected:
    void SetUp() override
    {
        InstallViewWindows();
        DocumentTest::SetUp();
        RegisterSkinnedControlClasses();
        main->ShowWindow(SW_SHOWNORMAL);
        manager = std::make_unique<CLayoutWndManager>(std::vector<_creationEntry>{});
        g_selectorScreenMode = 0;
        GetMainFrameServices().SetMainScreenMode = [](int mode, int flags) {
            return g_selectorScreenMode = mode * 10 + flags;
        };
    }
    void TearDown() override
    {
        manager.reset(); // the selector goes with its manager
        SetLayoutManager(nullptr);
        GetMainFrameServices().SetMainScreenMode = nullptr;
        DocumentTest::TearDown();
        RemoveViewWindows();
    }
    ProjektInfo* NewMovie()
    {
        ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        PumpPendingMessages();
        return movie;
    }
    CVipSelector& MakeSelector()
    {
        host = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 560, 800, 190, nullptr,
                              nullptr, nullptr, nullptr);
        auto* window = new CVipSelectorLayoutWnd;
        EXPECT_EQ(window->CreateLayoutWindow(host, LAYOUT_WINDOW_VISIBLE_VIP_SELECT, nullptr), 1);
        window->SetOwned(true);
        window->MoveWindow(0, 0, 780, 180);
        window->ShowWindow(SW_SHOW);
        // Entered once shown: without a layout the manager would keep it hidden.
        SetLayoutManager(manager.get());
        manager->RegisterWindow(window);
        selector = window;
        return *window;
    }
    std::vector<ProjektInfo*> Tiles() const
    {
        std::vector<ProjektInfo*> out;
        CVipSelectorZQTLC* list = selector->GetList();
        for (CZQ_ZQTLCViewItem* i = list->GetItemAt(0); i; i = list->GetNextItem(i))
            out.push_back(static_cast<CVipItem*>(i)->GetProject());
        return out;
    }
    // The pointer moves there as the input path moves it.
    static void MovePointer(POINT screen)
    {
        InjectMouseMove(screen.x, screen.y);
        PumpWindowMessages();
    }
    CWnd* ListWindow() const { return selector->GetList()->GetView()->GetControl(); }
    // A point of a tile in screen coordinates, from the tile box's corner.
    POINT OnTile(ProjektInfo* project, int dx, int dy) const
    {
        const RECT box = selector->TileBox(selector->FindItem(project));
        POINT p{box.left + dx, box.top + dy};
        ListWindow()->ClientToScreen(&p);
        return p;
    }
    COLORREF FaceOf(ProjektInfo* project) const
    {
        PumpWindowMessages();
        const POINT p = OnTile(project, 6, 60); // between the border and the thumbnail's well
        return ComposeScreen().ColorAt(p.x, p.y);
    }
    // The darkest pixel of a place on a tile (from the tile box's corner):
    // the colour of the text drawn there.
    COLORREF TextColourIn(ProjektInfo* project, RECT place) const
    {
        PumpWindowMessages();
        COLORREF darkest = RGB(255, 255, 255);
        auto luminance = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) {
                const POINT p = OnTile(project, x, y);
                const COLORREF c = ComposeScreen().ColorAt(p.x, p.y);
                if (luminance(c) < luminance(darkest))
                    darkest = c;
            }
        return darkest;
    }

    std::unique_ptr<CLayoutWndManager> manager;
    HWND host = nullptr;
    CVipSelector* selector = nullptr;
};

} // namespace

TEST_F(VipSelector, ShowsATileForEachMovieWithAViewAndSelectsTheCurrentOne)
{
    ProjektInfo* first = NewMovie();
    ASSERT_NE(first, nullptr);
    // The middle movie has no view window yet.
    NewProjektParams params;
    params.Init();
    params.npp_Name = "later.mvm";
    params.npp_Folder = "";
    ProjektInfo* later = CreateProjekt(&params, 0);
    ASSERT_NE(later, nullptr);
    ProjektInfo* second = NewMovie();
    ASSERT_NE(second, nullptr);

    CVipSelector& s = MakeSelector();
    ASSERT_NE(s.GetList(), nullptr) << "the layout made the list";
    EXPECT_EQ(Tiles(), (std::vector<ProjektInfo*>{first, second}));

    // The tiles are centred in the strip's height.
    RECT client{};
    ListWindow()->GetClientRect(&client);
    const RECT box = s.TileBox(s.FindItem(first));
    EXPECT_EQ(box.bottom - box.top, 112);
    EXPECT_EQ(box.top, (client.bottom - 112) / 2);

    NotifyVipSelectors(second);
    EXPECT_EQ(s.GetList()->GetFocusItem(), s.FindItem(second));
    EXPECT_TRUE(NearColour(FaceOf(second), kSelectedFace));
    EXPECT_TRUE(NearColour(FaceOf(first), kTileFace));
    // Names in the layout's name colour, lengths in the text colours of the list.
    const RECT name{6, 82, 154, 96}, length{6, 96, 154, 110};
    EXPECT_TRUE(NearColour(TextColourIn(first, name), RGB(30, 36, 46)));
    EXPECT_TRUE(NearColour(TextColourIn(first, length), RGB(84, 94, 110)));
    EXPECT_TRUE(NearColour(TextColourIn(second, length), RGB(38, 99, 204)));
    // The heading "I miei film" in the colour of the name's static (Static.Panel).
    RECT heading{};
    s.GetDlgItem(static_cast<int>(IDC_STC_VIP_NAME))->GetWindowRect(&heading);
    COLORREF darkest = RGB(255, 255, 255);
    for (int y = heading.top; y < heading.bottom; ++y)
        for (int x = heading.left; x < heading.left + 80; ++x) {
            const COLORREF c = ComposeScreen().ColorAt(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) <
                GetRValue(darkest) + GetGValue(darkest) + GetBValue(darkest))
                darkest = c;
        }
    EXPECT_TRUE(NearColour(darkest, RGB(30, 34, 44)));
    PumpWindowMessages();
    SaveWindowScreenshot(s.m_hWnd, "vip_selector");

    // The middle one gets its view: its tile goes between the others' and is selected.
    int shown = 0;
    later->pi_View = &shown;
    GetViewServices().NotifyVipSelectors(later);
    EXPECT_EQ(Tiles(), (std::vector<ProjektInfo*>{first, later, second}));
    EXPECT_EQ(s.GetList()->GetFocusItem(), s.FindItem(later));
    EXPECT_TRUE(NearColour(FaceOf(later), kSelectedFace));
    EXPECT_TRUE(NearColour(FaceOf(second), kTileFace));

    // Closed, its tile goes on the next look-up.
    later->pi_View = nullptr;
    DeleteProjekt(later);
    EXPECT_EQ(s.ProjectOfItem(s.FindItem(first)), first);
    EXPECT_EQ(Tiles(), (std::vector<ProjektInfo*>{first, second}));
}

// A movie renamed (its first clip names it) shows its new name on its tile.
TEST_F(VipSelector, ARenamedMoviesTileShowsTheNewName)
{
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    MakeSelector();
    const auto namePixels = [&] {
        PumpWindowMessages();
        std::vector<COLORREF> pixels;
        for (int y = 82; y < 96; ++y)
            for (int x = 6; x < 154; ++x) {
                const POINT p = OnTile(movie, x, y);
                pixels.push_back(ComposeScreen().ColorAt(p.x, p.y));
            }
        return pixels;
    };
    const std::string first = movie->pi_FileName;
    const std::vector<COLORREF> before = namePixels();
    RenameProjekt(movie, "Vacanze al mare.MVM");
    EXPECT_NE(namePixels(), before);
    RenameProjekt(movie, first.c_str());
    EXPECT_EQ(namePixels(), before) << "the old name again";
}

// A packed 24-bit picture of 4 x 3 red pixels, as the renderer hands out.
std::vector<uint8_t> RedPicture()
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 4;
    header.biHeight = 3;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = 4 * 3 * 3;
    const auto* head = reinterpret_cast<const uint8_t*>(&header);
    std::vector<uint8_t> picture(head, head + sizeof(header));
    for (int i = 0; i < 4 * 3; ++i)
        picture.insert(picture.end(), {0, 0, 255}); // blue, green, red
    return picture;
}

TEST_F(VipSelector, TilesShowTheMoviesFirstFrameRenderedOncePerProjectEvent)
{
    static int renders = 0;
    renders = 0;
    const auto before = GetEditingServices().RenderProjectFrame;
    GetEditingServices().RenderProjectFrame = [](ProjektInfo*, double) {
        ++renders;
        return RedPicture();
    };
    ProjektInfo* movie = NewMovie();
    ASSERT_NE(movie, nullptr);
    MakeSelector();
    auto repaint = [&] {
        ListWindow()->Invalidate(TRUE);
        ListWindow()->UpdateWindow();
        PumpWindowMessages();
    };
    repaint();
    EXPECT_EQ(renders, 1);
    // The middle of the thumbnail's place (8, 8, 152, 80) shows the frame.
    const POINT middle = OnTile(movie, 80, 44);
    EXPECT_TRUE(NearColour(ComposeScreen().ColorAt(middle.x, middle.y), RGB(255, 0, 0)));
    repaint();
    EXPECT_EQ(renders, 1) << "a repaint draws the kept picture";
    NotifyVipSelectors(movie);
    repaint();
    EXPECT_EQ(renders, 2) << "a project event renders it again";
    GetEditingServices().RenderProjectFrame = before;
}

TEST_F(VipSelector, ChoosingATileActivatesItsProjectWindow)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_NE(second, nullptr);
    CVipSelector& s = MakeSelector();
    ASSERT_EQ(main->MDIGetActive(), FrameOf(second));

    s.GetList()->SelectAndNotify(s.FindItem(first)->m_handle, true, false);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(first));
    EXPECT_EQ(s.GetList()->GetFocusItem(), s.FindItem(first));

    // A selection report while no tile has the focus goes back to the current project's tile.
    static ProjektInfo* current = nullptr;
    current = second;
    const auto currentBefore = GetMainFrameServices().GetCurrentProject;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    s.GetList()->SetFocusItem(nullptr);
    s.GetList()->HandleSelectionChanged(0);
    EXPECT_EQ(s.GetList()->GetFocusItem(), s.FindItem(second));
    GetMainFrameServices().GetCurrentProject = currentBefore;

    // A double click on the list and the edit-tab button go to the edit screen.
    s.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIP_ZQTLC_LIST, ZQTLCLB_DBLCLK), 0);
    EXPECT_EQ(g_selectorScreenMode, 11);
    g_selectorScreenMode = 0;
    s.SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIPSEL_SWITCH_TO_EDITTAB, 0), 0);
    EXPECT_EQ(g_selectorScreenMode, 11);

    // The volume button sets the volume of every audio object of the focused movie.
    static ProjektInfo* volumeOf = nullptr;
    static PlayListEntry* volumeObject = reinterpret_cast<PlayListEntry*>(1);
    GetEditingServices().ShowObjectVolumeDialog = [](ProjektInfo* p, PlayListEntry* o, CWnd*, int, int, bool) {
        volumeOf = p;
        volumeObject = o;
        return 1;
    };
    s.SendMessage(WM_COMMAND, MAKEWPARAM(ID_OBJECT_VOLUME, 0), 0);
    EXPECT_EQ(volumeOf, second);
    EXPECT_EQ(volumeObject, nullptr);
    GetEditingServices().ShowObjectVolumeDialog = nullptr;
}

TEST_F(VipSelector, TheMovieMenuOffersTheMovieEffectsAndItsCommandsReachTheDocument)
{
    NewMovie();
    ProjektInfo* second = NewMovie();
    CVipSelector& s = MakeSelector();
    static HWND frame = nullptr;
    frame = main->GetSafeHwnd();
    GetMainFrameServices().GetMainFrameHwnd = [] { return frame; };
    static std::vector<std::pair<ProjektInfo*, int>> opened;
    opened.clear();
    GetEffectPageServices().OpenMovieEffectsDialog = [](ProjektInfo* p, PlayListEntry*, int page) {
        opened.emplace_back(p, page);
    };
    tev::test::OpenPopupMenu menu;
    menu.pickFirst = true;
    menu.Open([&] { s.SendMessage(WM_COMMAND, MAKEWPARAM(ID_MASTER_FX_MENU, 0), 0); });
    PumpWindowMessages();
    EXPECT_EQ(menu.commands, (std::vector<int>{33591, 34289, 33513, 0, 34742}));
    EXPECT_EQ(opened, (std::vector<std::pair<ProjektInfo*, int>>{{second, 0}})) << "the main window heard the pick";
    GetEffectPageServices().OpenMovieEffectsDialog = nullptr;
    GetMainFrameServices().GetMainFrameHwnd = nullptr;
}

// A right press on a tile belongs to the selector: it opens the movie menu
// and listeners after it do not hear the press.
TEST_F(VipSelector, ARightPressOnATileOpensTheMovieMenuAndEndsThere)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    CVipSelector& s = MakeSelector();
    struct Later : CZQ_ZQTLCBaseListboxListener {
        bool OnRButtonDown(const CZQ_Sender&, POINT, CZQ_ZQTLCViewItem* item) override
        {
            heard.push_back(item);
            return false;
        }
        std::vector<CZQ_ZQTLCViewItem*> heard;
    } later;
    s.GetList()->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(&later), 0);
    auto press = [](POINT at) {
        MovePointer(at);
        tev::test::OpenPopupMenu menu;
        menu.Open([&] {
            InjectMouseButton(MouseButton::Right, true, at.x, at.y);
            PumpWindowMessages();
        });
        InjectMouseButton(MouseButton::Right, false, at.x, at.y);
        PumpWindowMessages();
        return menu.commands;
    };
    EXPECT_EQ(press(OnTile(first, 80, 60)), (std::vector<int>{33591, 34289, 33513, 0, 34742})); // no button there
    EXPECT_EQ(main->MDIGetActive(), FrameOf(first)) << "the pressed tile's movie is active";
    EXPECT_TRUE(later.heard.empty());
    // Without the selector the press goes on to the listener after it.
    s.GetList()->CZQ_ZQTLCBaseListboxListenerAccu::DetachListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(&s));
    EXPECT_TRUE(press(OnTile(second, 80, 60)).empty());
    EXPECT_EQ(later.heard, (std::vector<CZQ_ZQTLCViewItem*>{s.FindItem(second)}));
    s.GetList()->CZQ_ZQTLCBaseListboxListenerAccu::DetachListener(&later);
}

TEST_F(VipSelector, VirtualButtonsShowOverTheTileUnderThePointer)
{
    ProjektInfo* first = NewMovie();
    ProjektInfo* second = NewMovie();
    ASSERT_NE(second, nullptr);
    CVipSelector& s = MakeSelector();
    CWnd* title = s.GetDlgItem(static_cast<int>(ID_TITLE_EDITOR_VIP));
    CWnd* volume = s.GetDlgItem(static_cast<int>(ID_OBJECT_VOLUME));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(title->IsWindowVisible());

    struct Case {
        ProjektInfo* tile;
        POINT at; // from the tile box's corner
        bool title, volume;
    };
    const Case cases[] = {
        {first, {20, 20}, true, false},  {first, {130, 14}, false, true},  {first, {80, 60}, false, false},
        {second, {12, 12}, true, false}, {second, {11, 12}, false, false},
    };
    for (const Case& c : cases) {
        POINT pointer = OnTile(c.tile, c.at.x, c.at.y);
        MovePointer(pointer);
        EXPECT_EQ(bool(title->IsWindowVisible()), c.title) << c.at.x << "," << c.at.y;
        EXPECT_EQ(bool(volume->IsWindowVisible()), c.volume) << c.at.x << "," << c.at.y;
        if (c.title) {
            // The button stands at its place on that tile.
            RECT r{};
            title->GetWindowRect(&r);
            const POINT corner = OnTile(c.tile, 12, 12);
            EXPECT_EQ(r.left, corner.x);
            EXPECT_EQ(r.top, corner.y);
        }
    }

    // A press on the shown button acts on its tile's project.
    POINT pointer = OnTile(second, 20, 20);
    MovePointer(pointer);
    ASSERT_TRUE(title->IsWindowVisible());
    s.RebuildItems(first);
    title->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    title->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(s.GetList()->GetFocusItem(), s.FindItem(second));
    EXPECT_EQ(main->MDIGetActive(), FrameOf(second));
}

TEST_F(VipSelector, IsTheLayoutWindowVipSelectorOfType256)
{
    CVipSelector& s = MakeSelector();
    auto& window = static_cast<CVipSelectorLayoutWnd&>(s);
    EXPECT_EQ(window.GetLayoutName(), "VipSelector");
    EXPECT_EQ(window.GetLayoutWndID(), LAYOUT_WINDOW_VISIBLE_VIP_SELECT);
    EXPECT_EQ(::GetParent(s.m_hWnd), host);
    EXPECT_EQ(s.GetStyle() & (WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS),
              DWORD(WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
    EXPECT_EQ(s.GetList()->GetView()->GetViewMode(), 6);
    SetWindowLongPtr(s.m_hWnd, GWLP_ID, 79);
    EXPECT_EQ(::SendMessage(s.m_hWnd, WM_HELPHITTEST, 0, MAKELPARAM(-3, -3)), LRESULT(79 + 0x50000))
        << "context help names the selector";

    auto& table = CLayoutWndManager::CreationTable();
    RegisterVipSelectorLayoutWindow();
    EXPECT_EQ(std::count_if(table.begin(), table.end(),
                            [](const _creationEntry& e) { return e.id == LAYOUT_WINDOW_VISIBLE_VIP_SELECT; }),
              1)
        << "entered once by the view windows' start, not again";
}

TEST(VipSelectorViewMode, NamesAreComparedWithoutCase)
{
    struct Case {
        const char* name;
        int mode;
    };
    const Case cases[] = {
        {"zqtlcVM_ListFixed", 0},
        {"ZQTLCVM_LISTVARIABLE", 1},
        {"zqtlcVM_DetailFixed", 2},
        {"zqtlcVM_DetailVariable", 3},
        {"zqtlcvm_bigicon", 4},
        {"zqtlcVM_Columns", 5},
        {"zqtlcVM_BigIconStrip", 6},
        {"zqtlcVM_BarIcon", 7},
        {"zqtlcVM_BarIconVariable", 8},
        {"zqtlcVM_Other", 3},
        {"", 3},
        {nullptr, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VipViewModeByName(c.name, 3), c.mode) << (c.name ? c.name : "(none)");
}
