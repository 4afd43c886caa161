// A project frame's own caption buttons on the offscreen screen: the button
// under the pointer lights up (checked by pixel), a press and release
// maximises, minimises, restores or closes the frame; items of skinned
// menus are measured by their menu; a movie dropped on the program's
// window opens.
#include "tests/support/DocumentFixture.h"

#include "gui/controls/Menu.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Mdi.h"
#include "platform/user/Menu.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

HBITMAP SolidPicture(COLORREF colour, int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return bitmap;
}

// One colour per picture: normal ones dark, highlighted ones light.
constexpr std::array<COLORREF, kCaptionPictureCount> kNormal = {RGB(120, 0, 0), RGB(0, 120, 0), RGB(0, 0, 120),
                                                                RGB(120, 120, 0)};
constexpr std::array<COLORREF, kCaptionPictureCount> kLit = {RGB(255, 80, 80), RGB(80, 255, 80), RGB(80, 80, 255),
                                                             RGB(255, 255, 80)};

class ChildFrame : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        look.width = 14;
        look.height = 12;
        look.margin = 5;
        for (int i = 0; i < kCaptionPictureCount; ++i) {
            look.normal[i] = SolidPicture(kNormal[i], look.width, look.height);
            look.highlighted[i] = SolidPicture(kLit[i], look.width, look.height);
        }
        SetCaptionButtonLook(&look);
        main->ShowWindow(SW_SHOWNORMAL);
        movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        ASSERT_NE(movie, nullptr);
        frame = static_cast<CTevMDIChildWnd*>(FrameOf(movie));
        ASSERT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CTevMDIChildWnd)));
        MDIRestore();
    }
    void TearDown() override
    {
        SetCaptionButtonLook(nullptr);
        DocumentTest::TearDown();
        for (int i = 0; i < kCaptionPictureCount; ++i) {
            ::DeleteObject(look.normal[i]);
            ::DeleteObject(look.highlighted[i]);
        }
    }
    void MDIRestore()
    {
        frame->MDIRestore();
        frame->SetWindowPos(nullptr, 10, 10, 400, 300, SWP_NOZORDER);
        PumpPendingMessages();
    }
    // The centre of a button's place on the screen.
    POINT Centre(CaptionButton button) const
    {
        RECT window{};
        ::GetWindowRect(frame->m_hWnd, &window);
        const RECT place = CaptionButtonPlace(look, button, window.right - window.left);
        return {window.left + (place.left + place.right) / 2, window.top + (place.top + place.bottom) / 2};
    }
    COLORREF ColourAt(CaptionButton button)
    {
        PumpPendingMessages();
        const POINT p = Centre(button);
        return ComposeScreen().ColorAt(p.x, p.y);
    }
    // The pointer moves there as the user moves it.
    void MoveTo(POINT screen)
    {
        InjectMouseMove(screen.x, screen.y);
        PumpPendingMessages();
    }
    // A press and release sent to the frame: a maximised or minimised
    // frame's caption is not where the pointer can reach it here.
    void Press(CaptionButton button)
    {
        const POINT at = Centre(button);
        frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
        frame->SendMessage(WM_LBUTTONUP, 0, 0);
        PumpPendingMessages();
    }
    void Click(CaptionButton button)
    {
        const POINT at = Centre(button);
        MoveTo(at);
        InjectMouseButton(MouseButton::Left, true, at.x, at.y);
        PumpPendingMessages();
        InjectMouseButton(MouseButton::Left, false, at.x, at.y);
        PumpPendingMessages();
    }

    CaptionButtonLook look;
    ProjektInfo* movie = nullptr;
    CTevMDIChildWnd* frame = nullptr;
};

TEST_F(ChildFrame, ButtonUnderThePointerLightsUp)
{
    ASSERT_TRUE(frame->CaptionButtonsShown());
    EXPECT_EQ(ColourAt(CaptionButton::Close), kNormal[kCaptionClose]);
    EXPECT_EQ(ColourAt(CaptionButton::Maximize), kNormal[kCaptionMaximize]);
    EXPECT_EQ(ColourAt(CaptionButton::Minimize), kNormal[kCaptionMinimize]);
    struct Case {
        CaptionButton at;
        CaptionPicture lit;
    } cases[] = {{CaptionButton::Close, kCaptionClose},
                 {CaptionButton::Maximize, kCaptionMaximize},
                 {CaptionButton::Minimize, kCaptionMinimize}};
    for (const Case& c : cases) {
        MoveTo(Centre(c.at));
        for (const Case& other : cases) {
            SCOPED_TRACE(int(other.at));
            EXPECT_EQ(ColourAt(other.at), other.at == c.at ? kLit[other.lit] : kNormal[other.lit]);
            EXPECT_EQ(frame->IsCaptionButtonLit(other.at), other.at == c.at);
        }
    }
    // A new title paints the caption afresh, and the buttons with it.
    MoveTo(POINT{2, 2});
    frame->SetWindowText("Vacanze.MVM");
    EXPECT_EQ(ComposeScreen().ColorAt(Centre(CaptionButton::Close).x, Centre(CaptionButton::Close).y),
              kNormal[kCaptionClose]);
    // Out of the band, on the caption: every light goes out.
    POINT caption = Centre(CaptionButton::Minimize);
    caption.x -= 60;
    MoveTo(caption);
    for (const Case& c : cases)
        EXPECT_EQ(ColourAt(c.at), kNormal[c.lit]);
    // Leaving the frame puts out the light too.
    MoveTo(Centre(CaptionButton::Close));
    EXPECT_TRUE(frame->IsCaptionButtonLit(CaptionButton::Close));
    MoveTo(POINT{2, 2});
    EXPECT_FALSE(frame->IsCaptionButtonLit(CaptionButton::Close));
    EXPECT_EQ(ColourAt(CaptionButton::Close), kNormal[kCaptionClose]);
}

TEST_F(ChildFrame, PressAndReleaseMaximisesMinimisesRestoresAndCloses)
{
    Click(CaptionButton::Maximize);
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    // Maximised, the frame fills the client with its caption on it, and the
    // restore picture stands in the maximise button's place, there to be
    // clicked.
    RECT window{}, client{};
    ::GetWindowRect(frame->m_hWnd, &window);
    HWND mdiClient = ::GetParent(frame->m_hWnd);
    ::GetClientRect(mdiClient, &client);
    ::MapWindowPoints(mdiClient, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(::EqualRect(&window, &client));
    EXPECT_EQ(ColourAt(CaptionButton::Maximize), kNormal[kCaptionRestore]);
    EXPECT_EQ(ColourAt(CaptionButton::Close), kNormal[kCaptionClose]);
    Click(CaptionButton::Maximize);
    EXPECT_FALSE(::IsZoomed(frame->m_hWnd));
    MDIRestore();

    Click(CaptionButton::Minimize);
    EXPECT_TRUE(::IsIconic(frame->m_hWnd));
    // Shown as its caption bar, between its title and its buttons, with the
    // restore picture in the minimise button's place.
    PumpPendingMessages();
    RECT icon{};
    ::GetWindowRect(frame->m_hWnd, &icon);
    const COLORREF caption = ComposeScreen().ColorAt(icon.left + 80, icon.top + 10);
    EXPECT_TRUE(caption == ::GetSysColor(COLOR_ACTIVECAPTION) || caption == ::GetSysColor(COLOR_INACTIVECAPTION))
        << std::hex << caption;
    const COLORREF restore = ColourAt(CaptionButton::Minimize);
    EXPECT_EQ(restore, kNormal[kCaptionRestore]) << "the pointer is no longer on it";
    Press(CaptionButton::Minimize);
    EXPECT_FALSE(::IsIconic(frame->m_hWnd));
    MDIRestore();

    // A quick click: the release is on its way before the press is handled.
    const POINT at = Centre(CaptionButton::Maximize);
    MoveTo(at);
    InjectMouseButton(MouseButton::Left, true, at.x, at.y);
    InjectMouseButton(MouseButton::Left, false, at.x, at.y);
    PumpPendingMessages();
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    EXPECT_EQ(::GetCapture(), nullptr);
    MDIRestore();

    // A release without a held button does nothing.
    frame->SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Documents().size(), 1u);
    Click(CaptionButton::Close);
    EXPECT_TRUE(Documents().empty());
}

TEST_F(ChildFrame, ADoubleClickOnTheCaptionMaximisesOrRestoresAndTheTextIsTheDocumentsTitle)
{
    RECT window{};
    ::GetWindowRect(frame->m_hWnd, &window);
    const LPARAM caption = MAKELPARAM(window.left + 40, window.top + 8);
    frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCLIENT, caption);
    EXPECT_FALSE(::IsZoomed(frame->m_hWnd)) << "only the caption";
    frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, caption);
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    MDIRestore();
    frame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(frame->m_hWnd));
    frame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, caption);
    EXPECT_FALSE(::IsIconic(frame->m_hWnd));
    EXPECT_FALSE(::IsZoomed(frame->m_hWnd)) << "restored, not maximised";
    MDIRestore();

    frame->GetActiveDocument()->SetTitle("Vacanze 2026");
    ::DefWindowProc(frame->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("vecchio"));
    char text[64] = "";
    frame->SendMessage(WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Vacanze 2026");
}

// A movie renamed (its first clip names it) is listed under its new name in
// the main window's list of windows.
TEST_F(ChildFrame, TheWindowListShowsTheMoviesNewName)
{
    HMENU bar = ::CreateMenu(), windows = ::CreatePopupMenu();
    ::AppendMenu(windows, MF_STRING, 1, "Sovrapponi");
    ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), "Finestra");
    ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar),
                  reinterpret_cast<LPARAM>(windows));
    const auto listed = [windows] {
        char text[64] = "";
        ::GetMenuString(windows, static_cast<UINT>(::GetMenuItemCount(windows) - 1), text, sizeof text, MF_BYPOSITION);
        return std::string(text);
    };
    const std::string before = listed();
    RenameProjekt(movie, "clip.MVM");
    PumpPendingMessages();
    EXPECT_NE(before, "&1 clip");
    EXPECT_EQ(listed(), "&1 clip");
    ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, 0, 0);
    ::SetMenu(main->m_hWnd, nullptr);
    ::DestroyMenu(bar);
}

// A frame that already fills the client keeps its size when maximised and
// restored: its caption buttons and its view are painted again all the same.
// (A press: a click at the same spot as the one before would be a double-click.)
TEST_F(ChildFrame, AFrameFillingTheClientShowsItsViewAndButtonsMaximisedAndRestored)
{
    HWND mdiClient = ::GetParent(frame->m_hWnd);
    RECT client{};
    ::GetClientRect(mdiClient, &client);
    frame->SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
    PumpPendingMessages();
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    // A pane of the view in a colour of its own, as the arranger's windows
    // are; the view keeps its background off them.
    view->ModifyStyle(0, WS_CLIPCHILDREN);
    constexpr COLORREF kPane = RGB(20, 200, 40);
    HBRUSH paneBrush = ::CreateSolidBrush(kPane);
    WNDCLASS paneClass{};
    paneClass.lpfnWndProc = ::DefWindowProc;
    paneClass.hbrBackground = paneBrush;
    paneClass.lpszClassName = "ChildFrameTestPane";
    ::RegisterClass(&paneClass);
    RECT inView{};
    view->GetClientRect(&inView);
    HWND pane = ::CreateWindowEx(0, "ChildFrameTestPane", "", WS_CHILD | WS_VISIBLE, 0, 0, inView.right, inView.bottom,
                                 view->m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(pane, nullptr);
    PumpPendingMessages();
    view->GetWindowRect(&inView);
    const POINT middle{(inView.left + inView.right) / 2, (inView.top + inView.bottom) / 2};
    ASSERT_EQ(ComposeScreen().ColorAt(middle.x, middle.y), kPane);
    for (bool maximise : {true, false}) {
        SCOPED_TRACE(maximise);
        Press(CaptionButton::Maximize);
        ASSERT_EQ(::IsZoomed(frame->m_hWnd) != FALSE, maximise);
        EXPECT_EQ(ColourAt(CaptionButton::Maximize), kNormal[maximise ? kCaptionRestore : kCaptionMaximize]);
        EXPECT_EQ(ColourAt(CaptionButton::Close), kNormal[kCaptionClose]);
        // The frame painted afresh on its own does not cover its view.
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_EQ(ComposeScreen().ColorAt(middle.x, middle.y), kPane);
        // Reading the title, as the program's caption does, keeps them.
        char text[64] = "";
        frame->SendMessage(WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(ColourAt(CaptionButton::Close), kNormal[kCaptionClose]);
    }
    ::DestroyWindow(pane);
    ::UnregisterClass("ChildFrameTestPane", nullptr);
    ::DeleteObject(paneBrush);
}

TEST_F(ChildFrame, IsNeverSmallerThan360By270)
{
    frame->SetWindowPos(nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
    PumpPendingMessages();
    MINMAXINFO info{};
    frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 360);
    EXPECT_EQ(info.ptMinTrackSize.y, 270);
    RECT window{};
    ::GetWindowRect(frame->m_hWnd, &window);
    EXPECT_GE(window.right - window.left, 360);
    EXPECT_GE(window.bottom - window.top, 270);
}

TEST_F(ChildFrame, SkinnedMenuItemsAreMeasuredByTheirMenu)
{
    CZQ_Menu skinned(nullptr, ZQM_DEFAULT_FLAGS);
    skinned.AppendItem(MF_STRING, 40001, "Voce");
    const UINT item = 40001;
    HMENU bar = ::CreateMenu();
    ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(skinned.m_hMenu), "Menu");
    HMENU before = ::GetMenu(main->m_hWnd);
    ::SetMenu(main->m_hWnd, bar);

    MEASUREITEMSTRUCT expected{ODT_MENU, 0, item, 0, 0, 0};
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ::GetMenuItemInfo(skinned.m_hMenu, 0, TRUE, &info);
    expected.itemData = info.dwItemData;
    MEASUREITEMSTRUCT asked = expected;
    skinned.MeasureItem(&expected);
    frame->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&asked));
    EXPECT_GT(expected.itemHeight, 0u);
    EXPECT_EQ(asked.itemWidth, expected.itemWidth);
    EXPECT_EQ(asked.itemHeight, expected.itemHeight);

    ::SetMenu(main->m_hWnd, before);
    ::RemoveMenu(bar, 0, MF_BYPOSITION);
    ::DestroyMenu(bar);
}

} // namespace

namespace {

// A movie file dropped on the program's window opens as a document.
TEST_F(DocumentTest, MovieDroppedOnTheMainWindowOpensAsADocument)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(movie, nullptr);
    std::snprintf(movie->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
    std::snprintf(movie->pi_FileName, MODEL_NAME_LEN, "%s", "dropped.MVM");
    SetProjectNamed(movie, 1);
    ASSERT_TRUE(SaveProjekt(movie, 0));
    GetProjectDocTemplate()->CloseAllDocuments(TRUE);
    ASSERT_TRUE(Documents().empty());

    main->ShowWindow(SW_SHOWNORMAL);
    ::DragAcceptFiles(main->m_hWnd, TRUE);
    RECT client{};
    ::GetWindowRect(main->m_hWndMDIClient, &client);
    ASSERT_TRUE(InjectDroppedFiles({work + "/dropped.MVM"}, (client.left + client.right) / 2,
                                   (client.top + client.bottom) / 2));
    PumpPendingMessages();
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_STRCASEEQ(Documents()[0]->GetProject()->pi_FileName, "dropped.MVM");
}

} // namespace
