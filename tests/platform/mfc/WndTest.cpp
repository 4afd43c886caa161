// Message maps, the handle map, subclassing and dialogs made from templates.
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Handlers append to this log and the tests compare it entry by entry, so the order of calls is
// checked too. It lives across tests, so each step that compares it clears it first.
std::vector<std::string> g_seen;

class CBaseWnd : public CWnd {
public:
    // CTestWnd has no entry for command 10, so the "base:" line in the log proves the search went
    // on into this class's map.
    void OnCommandFromBase() { g_seen.push_back("base:cmd 10"); }
    void OnSize(UINT, int cx, int cy)
    {
        g_seen.push_back("base:size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_COMMAND(10, OnCommandFromBase)
    ON_WM_SIZE()
END_MESSAGE_MAP()

UINT g_registered = RegisterWindowMessage("TevMfcTestMessage");

// Overrides part of the base map. The prefixes "derived:" and "base:" in the log show which class
// answered and in which order.
class CTestWnd : public CBaseWnd {
public:
    int OnCreate(LPCREATESTRUCT cs)
    {
        // The log entry carries the window name from the create structure, so a window made as
        // "main" logs "create main".
        g_seen.push_back(std::string("create ") + cs->lpszName);
        return CBaseWnd::OnCreate(cs);
    }
    void OnSize(UINT type, int cx, int cy)
    {
        g_seen.push_back("derived:size");
        // The message map stops at the first entry that matches, so the base handler runs only
        // because it is called here. Logging before the call puts "derived:size" first.
        CBaseWnd::OnSize(type, cx, cy);
    }
    // Doubles wParam, so the answer shows that the parameter came through as well as the message:
    // 21 gives 42.
    LRESULT OnApp(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
    LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    void OnRange(UINT id) { g_seen.push_back("range " + std::to_string(id)); }
    void OnLButtonDown(UINT, CPoint p) { g_seen.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnDestroy()
    {
        g_seen.push_back("destroy");
        CBaseWnd::OnDestroy();
    }
    // Only logs and does not delete, because the tests keep these objects on the stack.
    void PostNcDestroy() override { g_seen.push_back("post-nc-destroy"); }
    DECLARE_MESSAGE_MAP()
};
// Naming CBaseWnd as the base links the two maps. A command outside 20 to 29 is not matched here
// and is looked up there, where 10 has an entry and 30 has none.
BEGIN_MESSAGE_MAP(CTestWnd, CBaseWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_APP + 1, OnApp)
    ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
    ON_COMMAND_RANGE(20, 29, OnRange)
END_MESSAGE_MAP()

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // DefWindowProc answers 0 to this message, so a 5 can only have come from this procedure.
    if (msg == WM_APP + 5)
        return 5;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A push button stand-in: a click (press and release inside) tells the parent.
LRESULT TestButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Sent, not posted, so the parent's handler has run before the button goes on. The low word
    // carries the control id and the high word the notification, which is what an ON_BN_CLICKED
    // entry matches.
    if (msg == WM_LBUTTONUP)
        SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                    reinterpret_cast<LPARAM>(hwnd));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterTestClasses()
{
    // The initialiser of a static local runs once per process, so every test can call this first,
    // in whatever order they run, without registering a class name twice.
    static bool done = [] {
        WNDCLASS plain{};
        plain.lpfnWndProc = &PlainProc;
        plain.lpszClassName = "MfcTestPlain";
        RegisterClass(&plain);
        WNDCLASS button{};
        button.lpfnWndProc = &TestButtonProc;
        button.lpszClassName = "MfcTestButton";
        RegisterClass(&button);
        return true;
    }();
    (void)done;
}

} // namespace

TEST(WndTest, MessageMapsReachHandlersThroughTheBaseChain)
{
    g_seen.clear();
    {
        CTestWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, nullptr, nullptr));
        EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
        ASSERT_FALSE(g_seen.empty());
        // Only the first entry is compared, since creating a visible window may log size messages
        // as well.
        EXPECT_EQ(g_seen.front(), "create main"); // attached before WM_CREATE

        g_seen.clear();
        // The move flag keeps the position, so just the size changes. The popup has no frame, so
        // its client area is the full 120 by 60 that the handlers log.
        wnd.SetWindowPos(nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(g_seen, (std::vector<std::string>{"derived:size", "base:size 120x60"}));

        EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 21), 42);
        EXPECT_EQ(wnd.SendMessage(g_registered), 77);
        g_seen.clear();
        // 10 is found in the base map, 25 falls in the derived range, and 30 must leave no trace
        // in the log. The mouse position packs x into the low word and y into the high word.
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(10, 0));
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(25, 0));
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(30, 0)); // no entry
        wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
        EXPECT_EQ(g_seen, (std::vector<std::string>{"base:cmd 10", "range 25", "down 7,9"}));

        g_seen.clear();
        // Destroying the window clears m_hWnd, so the handle is kept here to ask the map about it
        // afterwards.
        HWND hwnd = wnd.m_hWnd;
        EXPECT_TRUE(wnd.DestroyWindow());
        EXPECT_EQ(g_seen, (std::vector<std::string>{"destroy", "post-nc-destroy"}));
        EXPECT_EQ(wnd.m_hWnd, nullptr);
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    }
}

TEST(WndTest, SubclassingAForeignWindowAndGivingItBack)
{
    RegisterTestClasses();
    // Made through the plain API, so no CWnd object is attached to the window yet.
    HWND hwnd = CreateWindowEx(0, "MfcTestPlain", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Looking up a foreign handle yields a temporary wrapper. It holds the handle but is not
    // entered in the permanent map, as the next check shows.
    CWnd* temp = CWnd::FromHandle(hwnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_EQ(temp->m_hWnd, hwnd);
    {
        CTestWnd wnd;
        ASSERT_TRUE(wnd.SubclassWindow(hwnd));
        // 4 doubled by OnApp: the message map is now asked before the window's own procedure.
        EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 4), 8);
        EXPECT_EQ(wnd.SendMessage(WM_APP + 5), 5); // unhandled: the old procedure answers
        // The window must be given back before wnd leaves its scope, because the handle is used
        // again below and has to outlive the object.
        EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
    }
    // PlainProc has no case for this message and passes it to DefWindowProc, which answers 0.
    // While subclassed the same call gave 8.
    EXPECT_EQ(SendMessage(hwnd, WM_APP + 1, 4, 0), 0); // the object is gone, the window lives on
    EXPECT_EQ(SendMessage(hwnd, WM_APP + 5, 0, 0), 5);
    DestroyWindow(hwnd);
    // Drops the wrapper made by FromHandle above, so temp must not be used after this.
    CWnd::DeleteTempMap();
}

namespace {

// A dialog with a single button, shared by the dialog tests. Positions and sizes are in dialog
// units: with base units of 8 by 16 pixels, 120 by 60 becomes 120 * 8 / 4 = 240 by 60 * 16 / 8 =
// 120 pixels.
DialogTemplate ClickTemplate()
{
    DialogTemplate t;
    t.title = "Test";
    t.x = 10;
    t.y = 10;
    t.cx = 120;
    t.cy = 60;
    DialogItemTemplate button;
    // This class must be registered before a dialog is made from the template, which is why the
    // tests call RegisterTestClasses first.
    button.className = "MfcTestButton";
    button.text = "Go";
    button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    button.x = 10;
    button.y = 10;
    button.cx = 50;
    button.cy = 14;
    button.id = 1001;
    t.items.push_back(button);
    return t;
}

// Runs itself to its end: OnInitDialog posts WM_APP, the modal loop delivers it to OnStart, the
// injected click makes the button send WM_COMMAND, and OnGo ends the dialog with the button's id.
class CClickDialog : public CDialog {
public:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        initialised = true;
        // Posted, so that it is handled from the message loop after initialisation has finished.
        // Sending it would inject the click while the dialog is still being set up.
        PostMessage(WM_APP);
        return TRUE;
    }
    // Clicks the button through the input path once the dialog is up.
    LRESULT OnStart(WPARAM, LPARAM)
    {
        // GetWindowRect gives screen coordinates, and the injected input takes the same. The
        // pointer is moved onto the button before the press.
        CRect r;
        GetDlgItem(1001)->GetWindowRect(&r);
        CPoint c = r.CenterPoint();
        InjectMouseMove(c.x, c.y);
        InjectMouseButton(MouseButton::Left, true, c.x, c.y);
        InjectMouseButton(MouseButton::Left, false, c.x, c.y);
        return 0;
    }
    // The value given here is what DoModal returns.
    void OnGo() { EndDialog(1001); }

    bool initialised = false;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClickDialog, CDialog)
    ON_MESSAGE(WM_APP, OnStart)
    ON_BN_CLICKED(1001, OnGo)
END_MESSAGE_MAP()

class CKeyDialog : public CDialog {
public:
    // Presses one key once the dialog is up: Escape unless told otherwise, or Return to reach the
    // default button.
    explicit CKeyDialog(UINT key = VK_ESCAPE) : m_key(key) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_APP);
        return TRUE;
    }
    LRESULT OnStart(WPARAM, LPARAM)
    {
        InjectKey(m_key, true);
        InjectKey(m_key, false);
        return 0;
    }
    void OnOK() override
    {
        // Counted before the base class ends the dialog, so a test can tell one press from a press
        // that is handled twice.
        okCalls++;
        CDialog::OnOK();
    }
    UINT m_key;
    int okCalls = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyDialog, CDialog)
    ON_MESSAGE(WM_APP, OnStart)
END_MESSAGE_MAP()

} // namespace

namespace {

// A window object that deletes itself when its window is gone, as modeless
// dialogs do.
class CSelfDeleting : public CWnd {
public:
    explicit CSelfDeleting(bool* deleted) : m_deleted(deleted) {}
    ~CSelfDeleting() override { *m_deleted = true; }
    // The object must come from new, and nothing may use it once its window is destroyed.
    void PostNcDestroy() override { delete this; }

private:
    // Not owned. The flag must outlive the object, since the destructor writes to it.
    bool* m_deleted;
};

} // namespace

TEST(WndTest, AnObjectThatDeletesItselfIsNotTouchedAfterItsWindowIsDestroyed)
{
    RegisterTestClasses();
    bool deleted = false;
    // There is no delete in this test: DestroyWindow leads to PostNcDestroy, which frees the
    // object and leaves this pointer dangling.
    auto* window = new CSelfDeleting(&deleted);
    ASSERT_TRUE(window->CreateEx(0, "MfcTestPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Copied out now, because m_hWnd cannot be read once the object is freed.
    const HWND hwnd = window->m_hWnd;
    EXPECT_TRUE(window->DestroyWindow()); // reads nothing of the freed object (ASan, valgrind)
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// A window is centred on its owner while the owner shows, and on the work
// area while it is hidden or minimised, not where the owner would stand.
TEST(WndTest, CentringOnAHiddenOrMinimisedOwnerTakesTheWorkArea)
{
    RegisterTestClasses();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // The top left corner that centres the 100 by 60 box. On a work area of 1920 by 1080 at the
    // origin that is (1920 - 100) / 2 = 910 and (1080 - 60) / 2 = 510.
    const std::pair onWorkArea{(work.left + work.right - 100) / 2, (work.top + work.bottom - 60) / 2};
    CWnd owner, box;
    // Created without WS_VISIBLE, so the first centring meets a hidden owner.
    ASSERT_TRUE(owner.CreateEx(0, "MfcTestPlain", "", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(box.CreateEx(0, "MfcTestPlain", "", WS_POPUP, 0, 0, 100, 60, owner.m_hWnd, nullptr));
    const auto topLeft = [&] {
        RECT r{};
        box.GetWindowRect(&r);
        return std::pair{r.left, r.top};
    };
    box.CenterWindow();
    EXPECT_EQ(topLeft(), onWorkArea) << "hidden owner";
    owner.ShowWindow(SW_SHOWNOACTIVATE);
    box.CenterWindow();
    // The owner stands at 0,0 with 200 by 100, so the box goes to (200 - 100) / 2 = 50 and (100 -
    // 60) / 2 = 20.
    EXPECT_EQ(topLeft(), std::pair(50, 20)) << "shown owner";
    owner.ShowWindow(SW_MINIMIZE);
    box.CenterWindow();
    EXPECT_EQ(topLeft(), onWorkArea) << "minimised owner";
    // The owned box goes first, since destroying an owner takes the windows it owns along.
    box.DestroyWindow();
    owner.DestroyWindow();
}

TEST(DialogTest, ModalDialogFromATemplateEndsWithTheClickedButtonsId)
{
    RegisterTestClasses();
    HWND owner = CreateWindowEx(0, "MfcTestPlain", "owner", WS_POPUP | WS_VISIBLE, 300, 300, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    CWnd* ownerWnd = CWnd::FromHandle(owner);
    CClickDialog dialog;
    dialog.InitModalIndirect(ClickTemplate(), ownerWnd);
    EXPECT_EQ(dialog.DoModal(), 1001);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.m_hWnd, nullptr);   // destroyed after the run
    EXPECT_TRUE(IsWindowEnabled(owner)); // the owner is enabled again
    DestroyWindow(owner);
    CWnd::DeleteTempMap();
}

namespace {

// Closes itself when a modal dialog disables it, as the start-up splash does.
class CClosesWhenDisabled : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Disabling a window sends it WM_CANCELMODE, which is the moment this one closes. The
        // handle check keeps a further message from destroying it again.
        if (message == WM_CANCELMODE && m_hWnd) {
            DestroyWindow();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// An active window that closes itself when the dialog disables it leaves
// the dialog to the main window, or standing alone without one, instead of
// unmade.
TEST(DialogTest, AnOwnerThatClosesOnBeingDisabledGivesWayToTheMainWindow)
{
    RegisterTestClasses();
    // Notes the owner and the main window's state while the dialog is up. After DoModal the
    // dialog's window is gone and the main window is enabled again, so neither could be asked
    // then.
    class CWatchingDialog : public CClickDialog {
    public:
        BOOL OnInitDialog() override
        {
            CWnd* main = AfxGetMainWnd();
            mainEnabled = main && ::IsWindowEnabled(main->m_hWnd);
            owner = ::GetWindow(m_hWnd, GW_OWNER);
            return CClickDialog::OnInitDialog();
        }
        // Starts as TRUE so that the check for false fails if OnInitDialog never ran.
        BOOL mainEnabled = TRUE;
        HWND owner = nullptr;
    };
    CWinApp app("tev4 prova");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "MfcTestPlain", "main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    for (bool withMain : {true, false}) {
        // The second round has no main window set, so the dialog is expected to have no owner at
        // all.
        app.m_pMainWnd = withMain ? &main : nullptr;
        CClosesWhenDisabled splash;
        ASSERT_TRUE(
            splash.CreateEx(0, "MfcTestPlain", "splash", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
        // The dialog below is given no owner, so the active window is the one it would take, and
        // that window closes as soon as it is disabled.
        SetActiveWindow(splash.m_hWnd);
        CWatchingDialog dialog;
        dialog.InitModalIndirect(ClickTemplate());
        EXPECT_EQ(dialog.DoModal(), 1001);
        EXPECT_EQ(splash.m_hWnd, nullptr);
        EXPECT_EQ(dialog.owner, withMain ? main.m_hWnd : nullptr);
        // False in the first round because the main window is disabled during the dialog.
        EXPECT_FALSE(dialog.mainEnabled);
        EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    }
    main.DestroyWindow();
    CWnd::DeleteTempMap();
}

TEST(DialogTest, EscapeCancelsAndTemplatesComeFromTheRegistry)
{
    RegisterTestClasses();
    RegisterDialogTemplate(4711, ClickTemplate());
    CKeyDialog dialog;
    const DialogTemplate* t = FindDialogTemplate(4711);
    ASSERT_NE(t, nullptr);
    dialog.InitModalIndirect(*t);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // Nothing is registered under this number, so no dialog can be made and DoModal answers -1
    // instead of a button id.
    CDialog missing(4712u);
    EXPECT_EQ(missing.DoModal(), -1);
    // The registry outlives the test, so the entry is taken out again.
    UnregisterDialogTemplate(4711);
}

TEST(DialogTest, EnterPressesTheDefaultButton)
{
    RegisterTestClasses();
    DialogTemplate t = ClickTemplate();
    DialogItemTemplate ok;
    ok.className = "Button";
    ok.text = "OK";
    // The default style and the id IDOK make this the button that Enter stands for, although the
    // button from the template comes before it in the tab order.
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    ok.x = 60;
    ok.y = 40;
    ok.cx = 50;
    ok.cy = 14;
    ok.id = IDOK;
    t.items.push_back(ok);
    CKeyDialog dialog(VK_RETURN);
    dialog.InitModalIndirect(t);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.okCalls, 1);
}

namespace {

// Answers its colour request with the brush given (none: null).
class CColouredDialog : public CDialog {
public:
    // The brush travels back as the message result, and null stands for no brush of its own.
    LRESULT OnDialogColour(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(brush); }
    HBRUSH brush = nullptr;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColouredDialog, CDialog)
    ON_MESSAGE(WM_CTLCOLORDLG, OnDialogColour)
END_MESSAGE_MAP()

} // namespace

// A dialog is erased with the brush it answers, and without one with its
// class background; nothing is erased without a DC.
TEST(DialogTest, ErasingTakesTheDialogsBrushOrTheClassBackground)
{
    RegisterTestClasses();
    CColouredDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(ClickTemplate()));
    // The dialog stores just the handle, so the brush has to live as long as the erasing below.
    CBrush blue(RGB(0, 0, 255));
    struct Case {
        HBRUSH brush;
        COLORREF erased;
    } cases[] = {{blue, RGB(0, 0, 255)}, {nullptr, GetSysColor(COLOR_BTNFACE)}};
    for (const Case& c : cases) {
        dialog.brush = c.brush;
        CClientDC dc(&dialog);
        // Red is neither of the expected colours, so the pixel checked afterwards matches only if
        // the erase really painted.
        dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
        EXPECT_TRUE(dialog.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC)));
        EXPECT_EQ(dc.GetPixel(1, 1), c.erased);
    }
    // wParam is where the DC travels. With 0 there is nothing to paint on, and the answer is
    // false.
    EXPECT_FALSE(dialog.SendMessage(WM_ERASEBKGND, 0));
    dialog.DestroyWindow();
    CWnd::DeleteTempMap();
}

TEST(DialogTest, DialogUnitsFollowTheFont)
{
    RegisterTestClasses();
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(ClickTemplate()));
    SIZE units = dialog.GetBaseUnits();
    EXPECT_GT(units.cx, 0);
    EXPECT_GT(units.cy, 0);
    CRect r(0, 0, 120, 60);
    dialog.MapDialogRect(&r);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height.
    EXPECT_EQ(r.Width(), 120 * units.cx / 4);
    EXPECT_EQ(r.Height(), 60 * units.cy / 8);
    CRect client;
    dialog.GetClientRect(&client);
    // The template's size is that of the client area, so it matches the mapped rectangle without
    // any frame.
    EXPECT_EQ(client.Size(), r.Size());
    CRect item;
    dialog.GetDlgItem(1001)->GetWindowRect(&item);
    // The rectangle came in screen coordinates and must be made relative to the dialog before it
    // is compared with the template's 10 units.
    dialog.ScreenToClient(&item);
    EXPECT_EQ(item.left, 10 * units.cx / 4);
    EXPECT_EQ(dialog.GetDlgItem(1001)->GetDlgCtrlID(), 1001);
    EXPECT_NE(dialog.SendMessage(WM_GETFONT), 0);
    dialog.DestroyWindow();
    CWnd::DeleteTempMap();
}
