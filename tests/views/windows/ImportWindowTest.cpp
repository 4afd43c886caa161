// The import window's buttons and captions come from its layout, and the
// description line explains the button under the pointer.
#include "tests/support/KeptServiceTables.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "views/windows/ImportWindow.h"

#include "core/MainFrameServices.h"

#include "gui/controls/SkinnedControlClasses.h"
#include "mainframe/LayoutWndManager.h"
#include "shell/Tev4App.h"

#include <algorithm>

#include "core/HeadlessUiSink.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The buffer starts zeroed, so a control that is missing or has no text reads as an empty string.
// Text longer than 255 characters would come back cut.
std::string TextOf(HWND dialog, UINT id)
{
    char text[256] = {};
    GetWindowText(GetDlgItem(dialog, static_cast<int>(id)), text, static_cast<int>(sizeof(text)));
    return text;
}

struct ImportWindow : ::testing::Test {
    void SetUp() override
    {
        // Both registrations come before Create, because a dialog can only make its controls from
        // window classes that are already registered.
        RegisterSkinnedControlClasses();
        RegisterMainScreenPanelTemplate();
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 200, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_TRUE(window.Create(IDD_MAINSCREEN_PANEL, CWnd::FromHandle(parent)));
        window.MoveWindow(0, 0, 780, 180);
        window.ShowWindow(SW_SHOW);
    }
    // The panel is destroyed before its parent. In the other order Windows would take the child
    // down along with the parent, before the object's own DestroyWindow call.
    void TearDown() override
    {
        window.DestroyWindow();
        DestroyWindow(parent);
    }
    // Sends the move straight to the control, at 5,5 in its own client area, so the place of the
    // real mouse pointer has no part in the result.
    void PointAt(UINT button)
    {
        ::SendMessage(GetDlgItem(window.m_hWnd, static_cast<int>(button)), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    }
    // The scope refers to the sink and must end before it. Members are destroyed in reverse order,
    // so the window goes first, then the scope, then the sink.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    HWND parent = nullptr;
    CImportWindow window;
};

// The main frame's commands as a window of a class of its own sees them.
std::vector<WPARAM> g_mainFrameCommands;
// These are globals because the window procedure and the captureless lambda put into the service
// table have no other way to reach the test's data.
HWND g_mainFrame = nullptr;

// The whole wParam is kept, not just its low word, so a notification code in the high word would
// show up as a different value.
LRESULT CALLBACK RecordImportCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_mainFrameCommands.push_back(wParam);
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

// A click on a button is a command of the main frame, as the menu's are.
TEST_F(ImportWindow, AClickOnAButtonIsTheMainFramesCommand)
{
    KeptServiceTables kept;
    WNDCLASS wc{};
    wc.lpfnWndProc = &RecordImportCommands;
    wc.lpszClassName = "ImportTestMainFrame";
    RegisterClass(&wc);
    g_mainFrame = CreateWindowEx(0, "ImportTestMainFrame", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    GetMainFrameServices().GetMainFrameHwnd = [] { return g_mainFrame; };
    // The record is emptied for each button, so the comparison below demands exactly one command
    // per click and not merely that the right one is among them.
    for (UINT button : {ID_IMPORT_MEDIA, ID_RECDEC}) {
        g_mainFrameCommands.clear();
        HWND control = GetDlgItem(window.m_hWnd, static_cast<int>(button));
        ::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        // Pumping lets a command that was posted, rather than sent, arrive before the check.
        PumpWindowMessages();
        EXPECT_EQ(g_mainFrameCommands, std::vector<WPARAM>{button});
    }
    DestroyWindow(g_mainFrame);
}

// Context help asks for the id under a point: a shown button's own id, else
// the window's control id, each in its range.
TEST_F(ImportWindow, TheHelpHitTestNamesTheButtonUnderThePointOrTheWindow)
{
    // The two kinds of answer differ by the base added to the id: 0x10000 for a button and 0x50000
    // for the window, so 77 comes back as 0x5004D.
    SetWindowLongPtr(window.m_hWnd, GWLP_ID, 77);
    HWND button = GetDlgItem(window.m_hWnd, static_cast<int>(ID_IMPORT_MEDIA));
    RECT r{};
    GetWindowRect(button, &r);
    // The middle is worked out in screen coordinates and then converted, since the hit test is
    // asked in the window's client coordinates.
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(window.m_hWnd, &middle);
    const auto ask = [&](POINT at) { return ::SendMessage(window.m_hWnd, WM_HELPHITTEST, 0, MAKELPARAM(at.x, at.y)); };
    EXPECT_EQ(ask(middle), LRESULT(ID_IMPORT_MEDIA + 0x10000));
    ::ShowWindow(button, SW_HIDE);
    EXPECT_EQ(ask(middle), LRESULT(77 + 0x50000)) << "a hidden button is passed over";
    // With the button still hidden and the window's id gone, nothing has an id to offer, and the
    // answer is 0 rather than the bare base 0x50000.
    SetWindowLongPtr(window.m_hWnd, GWLP_ID, 0);
    EXPECT_EQ(ask(middle), 0);
}

TEST_F(ImportWindow, ButtonsAndCaptionsGetTheirTexts)
{
    struct Case {
        UINT control;
        const char* text;
    };
    const Case cases[] = {
        {ID_RECDEC, "Registrazione"},
        {ID_IMPORT_MEDIA, "Importazione file"},
        {ID_RECORD_AV, "Video analogico"},
        {ID_DISCCOPYDEC, "Copia CD/DVD"},
        {ID_VIDEO_RECORDER_LAYOUT, "Videoregistratore"},
        {5728, "Registra file video nel computer"},
        {5729, "Carica file video\nesistenti"},
        {9237, "Registratore VHS\nTelecamere PC USB\nSchede acquisizione\nVideo in schede grafiche"},
        {5730, "Duplica un DVD, CD o SVCD"},
        {5731, "Televisione sul PC Videoregistratore digitale"},
        {IDC_STC_HEADLINE, "Seleziona una funzione"},
        {IDC_STC_DESCRIPTION, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(window.m_hWnd, c.control), c.text) << c.control;
    PumpWindowMessages();
    SaveWindowScreenshot(window.m_hWnd, "import_window");
}

TEST_F(ImportWindow, ThePointerOverAButtonExplainsIt)
{
    struct Case {
        UINT button;
        const char* description;
    };
    // The order matters: the headline case expects the text that the case before it left in the
    // line.
    const Case cases[] = {
        {ID_RECDEC, "Registra file video nel computer"},
        {IDC_STC_HEADLINE, "Registra file video nel computer"}, // a static keeps the last description
        {ID_IMPORT_MEDIA, "Carica file video\nesistenti"},
        {ID_RECORD_AV, "Video analogico"},
        {ID_DISCCOPYDEC, "Duplica un DVD, CD o SVCD"},
        {ID_VIDEO_RECORDER_LAYOUT, "Televisione sul PC Videoregistratore digitale"},
    };
    HWND line = GetDlgItem(window.m_hWnd, static_cast<int>(IDC_STC_DESCRIPTION));
    RECT room{};
    GetClientRect(line, &room);
    for (const Case& c : cases) {
        PointAt(c.button);
        EXPECT_EQ(TextOf(window.m_hWnd, IDC_STC_DESCRIPTION), c.description) << c.button;
        // Every line of the explanation has room in the static.
        HDC dc = GetDC(line);
        // A fresh DC measures with the system font, so the static's own font is selected first and
        // the old one put back before release.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(line, WM_GETFONT, 0, 0)));
        // DT_CALCRECT with word breaks keeps the given width and grows the bottom, so text.bottom
        // ends up as the height the wrapped text needs.
        RECT text{0, 0, room.right, 0};
        DrawText(dc, c.description, -1, &text, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(line, dc);
        EXPECT_LE(text.bottom, room.bottom) << c.button;
    }
    EXPECT_EQ(ImportButtonDescription(ID_RECDEC), 2735u);
    EXPECT_EQ(ImportButtonDescription(1), IDS_NO_DESCRIPTION) << "any other button empties the line";
}

// The five buttons join the program's main-screen buttons; the statics do not.
TEST_F(ImportWindow, ItsButtonsAreEnteredAmongTheMainScreenButtons)
{
    // The fixture's panel was made in SetUp, before this app object existed, so a second panel is
    // created while the app is there to take its buttons.
    CTev4App app;
    CImportWindow other;
    ASSERT_TRUE(other.Create(IDD_MAINSCREEN_PANEL, CWnd::FromHandle(parent)));
    for (UINT button : {ID_RECDEC, ID_IMPORT_MEDIA, ID_RECORD_AV, ID_DISCCOPYDEC, ID_VIDEO_RECORDER_LAYOUT})
        EXPECT_TRUE(app.HasPlayPositionWindow(GetDlgItem(other.m_hWnd, static_cast<int>(button)))) << button;
    for (UINT text : {IDC_STC_HEADLINE, IDC_STC_DESCRIPTION})
        EXPECT_FALSE(app.HasPlayPositionWindow(GetDlgItem(other.m_hWnd, static_cast<int>(text)))) << text;
    other.DestroyWindow();
}

TEST(ImportLayoutWindow, IsMadeAsTheChildImportOfTheLayoutHost)
{
    RegisterSkinnedControlClasses();
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    HWND host = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 200, nullptr,
                               nullptr, nullptr, nullptr);
    // No delete follows: after SetOwned the object's life is tied to its window, and the pointer
    // is dead once that window is destroyed.
    auto* window = new CImportWindowLayoutWnd;
    ASSERT_EQ(window->CreateLayoutWindow(host, LAYOUT_WINDOW_VISIBLE_IMPORT, nullptr), 1);
    window->SetOwned(true);
    EXPECT_EQ(::GetParent(window->m_hWnd), host);
    EXPECT_TRUE(window->GetStyle() & WS_CHILD);
    EXPECT_EQ(window->GetLayoutName(), "Import");
    EXPECT_EQ(window->GetLayoutWndID(), LAYOUT_WINDOW_VISIBLE_IMPORT);
    EXPECT_EQ(TextOf(window->m_hWnd, IDC_STC_HEADLINE), "Seleziona una funzione");

    // An earlier registration may already have made the entry, so two calls may add one entry or
    // none. Growth by two would mean a duplicate.
    const size_t before = CLayoutWndManager::CreationTable().size();
    RegisterImportLayoutWindow();
    RegisterImportLayoutWindow();
    EXPECT_LE(CLayoutWndManager::CreationTable().size(), before + 1);
    EXPECT_TRUE(std::any_of(CLayoutWndManager::CreationTable().begin(), CLayoutWndManager::CreationTable().end(),
                            [](const _creationEntry& e) { return e.id == LAYOUT_WINDOW_VISIBLE_IMPORT; }));
    DestroyWindow(window->m_hWnd); // the owned object goes with its window
    DestroyWindow(host);
}
