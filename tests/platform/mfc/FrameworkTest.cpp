// The application framework on the offscreen display: an application
// object started through AfxWinMain opens two documents in MDI child frames,
// commands reach the active view, update handlers grey menu items,
// accelerators fire, idle passes run only while the queue is empty, and
// closing the main frame ends Run through ExitInstance. Also documents read
// and written through CArchive, and the compiled about box run modally.
#include "ResourceIds.h"
#include "TestSupport.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/File.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/Input.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Timer.h"
#include "platform/user/WindowData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
public:
    // One method serves both directions, so the two fields must be stored and loaded in the same
    // order and with the same types.
    void Serialize(CArchive& archive) override
    {
        if (archive.IsStoring())
            archive << text << count;
        else
            archive >> text >> count;
    }
    void DeleteContents() override
    {
        text.Empty();
        count = 0;
    }
    CString text;
    DWORD count = 0;
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)

class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)
public:
    void OnDraw(CDC* dc) override
    {
        RECT r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(0, 0, 200));
    }
    void OnCopy() { ++copies; }
    void OnPaste() { ++pastes; }
    // OnPaste stays in the message map although the item is greyed: a count of 0 then shows that
    // the grey state stopped the command, not a lack of a handler.
    void OnUpdatePaste(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateCopy(CCmdUI* ui) { ui->SetCheck(1); }
    int copies = 0;
    int pastes = 0;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteView, CView)
BEGIN_MESSAGE_MAP(CNoteView, CView)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
END_MESSAGE_MAP()

constexpr UINT WM_TEST_STEP = WM_APP + 20;

// The application runs a script: one step each time the queue has drained.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("tev4 prova") {}

    // The order matters: OnFileNew needs a registered template, and the child frames it opens need
    // the main window to be in place. The second document is made last, so it is the active one
    // when the script starts.
    BOOL InitInstance() override
    {
        // The document string is a list of parts separated by newlines. The second part, "Nota",
        // is the base name that new documents number: Nota1, Nota2.
        AddDocTemplate(new CMultiDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CMDIChildWnd),
                                             RUNTIME_CLASS(CNoteView), "\nNota\n"));
        auto* frame = new CMDIFrameWnd;
        if (!frame->LoadFrame(IDR_MAINFRAME)) {
            delete frame;
            return FALSE;
        }
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        OnFileNew();
        OnFileNew();
        return TRUE;
    }
    // Drives the script. A step is posted only when the base class has no more idle work, so input
    // injected by the step before has been handled and the menus have been updated by then. `next`
    // moves on as the message is posted, so no step is posted twice.
    BOOL OnIdle(LONG count) override
    {
        MSG waiting;
        // The peek must not remove the message: it only records that an idle pass ran while
        // something was waiting.
        if (::PeekMessage(&waiting, nullptr, 0, 0, PM_NOREMOVE))
            ++idleWithMessages;
        idleCounts.push_back(count);
        BOOL more = CWinApp::OnIdle(count);
        if (!more && next < steps.size())
            ::PostMessage(nullptr, WM_TEST_STEP, next++, 0);
        return more;
    }
    // A step is a message to the thread, without a window, so dispatching it would reach no window
    // procedure. It is caught here instead, with the step's index in wParam, and TRUE ends its
    // handling.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (!msg->hwnd && msg->message == WM_TEST_STEP) {
            steps[msg->wParam]();
            return TRUE;
        }
        return CWinApp::PreTranslateMessage(msg);
    }
    int ExitInstance() override
    {
        exited = true;
        return CWinApp::ExitInstance();
    }

    std::vector<std::function<void()>> steps;
    size_t next = 0;
    std::vector<LONG> idleCounts;
    int idleWithMessages = 0;
    bool exited = false;
};

CMDIFrameWnd* MainFrame() { return static_cast<CMDIFrameWnd*>(AfxGetMainWnd()); }

// Walks the first template only, which is enough as InitInstance adds just one. Without a template
// the list is empty. The steps rely on the order of creation: docs[0] is Nota1, docs[1] is Nota2.
std::vector<CNoteDoc*> Documents()
{
    std::vector<CNoteDoc*> out;
    POSITION tp = AfxGetApp()->GetFirstDocTemplatePosition();
    CDocTemplate* t = AfxGetApp()->GetNextDocTemplate(tp);
    for (POSITION p = t ? t->GetFirstDocPosition() : nullptr; p;)
        out.push_back(static_cast<CNoteDoc*>(t->GetNextDoc(p)));
    return out;
}

// Takes the document's first view. The cast holds because the template creates its views as
// CNoteView.
CNoteView* ViewOf(CDocument* document)
{
    POSITION p = document->GetFirstViewPosition();
    return static_cast<CNoteView*>(document->GetNextView(p));
}

// Control goes down first and up last, so it is held while the letter arrives and is no longer
// held for the next keys.
void PressWithControl(UINT key)
{
    InjectKey(VK_CONTROL, true);
    InjectKey(key, true);
    InjectKey(key, false);
    InjectKey(VK_CONTROL, false);
}

// Lookup by command also searches the submenus, so callers need no popup position. A result of 0
// means enabled and unchecked.
UINT MenuState(UINT id) { return ::GetMenuState(::GetMenu(MainFrame()->m_hWnd), id, MF_BYCOMMAND); }

TEST(Framework, ApplicationRunsDocumentsCommandsAcceleratorsAndIdle)
{
    SetVirtualScreenSize(1024, 768);
    CTestApp app;
    std::vector<CNoteDoc*> docs;
    CMDIChildWnd* newest = nullptr;
    // These outlive the single step on purpose: one step creates a dialog or notes a value and a
    // later one uses it. The lambdas hold references, which stay valid because they run inside
    // AfxWinMain, before this scope ends.
    CDialog modeless, embedded;
    CNoteView* activeView = nullptr;
    int copiesBefore = 0;
    app.steps = {
        [&] {
            docs = Documents();
            ASSERT_EQ(docs.size(), 2u);
            CFrameWnd* first = ViewOf(docs[0])->GetParentFrame();
            CFrameWnd* second = ViewOf(docs[1])->GetParentFrame();
            EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)));
            EXPECT_NE(first, second);
            // Document frames are children of the MDI client window, not of the main frame itself.
            EXPECT_EQ(::GetParent(first->m_hWnd), MainFrame()->m_hWndMDIClient);
            EXPECT_EQ(MainFrame()->MDIGetActive(), second);
            EXPECT_EQ(MainFrame()->GetActiveView(), ViewOf(docs[1]));
            EXPECT_EQ(docs[0]->GetTitle(), CString("Nota1"));
            CString title;
            MainFrame()->GetWindowText(title);
            EXPECT_EQ(title, CString("tev4 prova - Nota2"));
            // The idle update has asked the targets about the menu.
            EXPECT_EQ(MenuState(ID_EDIT_PASTE) & MF_GRAYED, MF_GRAYED) << "greyed by the view's update handler";
            EXPECT_EQ(MenuState(ID_EDIT_CUT) & MF_GRAYED, MF_GRAYED) << "nobody handles it";
            // Compared whole, without a mask: the item must be checked and also not greyed.
            EXPECT_EQ(MenuState(ID_EDIT_COPY), MF_CHECKED);
            EXPECT_EQ(MenuState(ID_FILE_NEW), 0u) << "the application handles it";
            EXPECT_EQ(MenuState(ID_WINDOW_CASCADE), 0u) << "the MDI frame handles it";
            EXPECT_EQ(::GetFocus(), ViewOf(docs[1])->m_hWnd);
            // The client lists the documents at the end of the window menu.
            HMENU windowMenu = CMDIFrameWnd::WindowMenuOf(::GetMenu(MainFrame()->m_hWnd));
            int last = ::GetMenuItemCount(windowMenu) - 1;
            char text[64] = {};
            ::GetMenuString(windowMenu, static_cast<UINT>(last), text, sizeof text, MF_BYPOSITION);
            EXPECT_STREQ(text, "&2 Nota2");
            EXPECT_EQ(::GetMenuState(windowMenu, static_cast<UINT>(last), MF_BYPOSITION), MF_CHECKED);
            // Injected keys wait in the queue until the step returns, so their effect is checked
            // at the start of the next step.
            PressWithControl('C');
            PressWithControl('V');
        },
        [&] {
            CNoteView* active = ViewOf(docs[1]);
            EXPECT_EQ(active->copies, 1) << "the accelerator reached the active view";
            EXPECT_EQ(active->pastes, 0) << "a greyed command's accelerator does nothing";
            // A sent command is handled before the call returns, so the count can be checked at
            // once, unlike that of an injected key.
            MainFrame()->SendMessage(WM_COMMAND, ID_EDIT_COPY);
            EXPECT_EQ(active->copies, 2);
            MainFrame()->MDIActivate(ViewOf(docs[0])->GetParentFrame());
            MainFrame()->SendMessage(WM_COMMAND, ID_EDIT_COPY);
            EXPECT_EQ(ViewOf(docs[0])->copies, 1) << "now the first document's view is active";
            // The window menu's commands count up from AFX_IDM_FIRST_MDICHILD in the order of the
            // children, so adding 1 picks the second document.
            MainFrame()->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD + 1);
            EXPECT_EQ(MainFrame()->GetActiveView(), ViewOf(docs[1])) << "picked in the window menu";
            PressWithControl('N');
        },
        [&] {
            EXPECT_EQ(Documents().size(), 3u) << "Ctrl+N made a new document";
            // A popup of the frame's menu is brought up to date as it opens.
            HMENU edit = ::GetSubMenu(::GetMenu(MainFrame()->m_hWnd), 1);
            ::EnableMenuItem(edit, ID_EDIT_PASTE, MF_ENABLED);
            // Queued before the menu opens, because TrackPopupMenu does not return until the menu
            // closes. Escape closes it without a choice, hence the result 0.
            InjectKey(VK_ESCAPE, true);
            EXPECT_EQ(::TrackPopupMenu(edit, TPM_RETURNCMD, 100, 100, 0, MainFrame()->m_hWnd, nullptr), 0);
            // Paste was enabled by hand just above, so the grey state found here can only have
            // been set again while the popup opened.
            EXPECT_EQ(MenuState(ID_EDIT_PASTE) & MF_GRAYED, MF_GRAYED) << "WM_INITMENUPOPUP asked the view";

            // A modeless dialog's keys go through IsDialogMessage on the way.
            modeless.Create(IDD_ABOUTBOX, MainFrame());
            modeless.ShowWindow(SW_SHOW);
            modeless.GetDlgItem(IDC_ABOUT_HIDE)->SetFocus();
            InjectKey(VK_TAB, true);
            InjectKey(VK_TAB, false);
        },
        [&] {
            EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDOK) << "Tab moved to the next control";
            modeless.DestroyWindow();
            // A dialog inside the frame leaves the frame's accelerators to it.
            embedded.Create(IDD_ABOUTBOX, MainFrame());
            // SetParent does not change window styles, so the popup has to be turned into a child
            // before it is moved into the frame.
            embedded.ModifyStyle(WS_POPUP | WS_CAPTION, WS_CHILD);
            ::SetParent(embedded.m_hWnd, MainFrame()->m_hWnd);
            embedded.ShowWindow(SW_SHOW);
            embedded.GetDlgItem(IDC_ABOUT_HIDE)->SetFocus();
            activeView = static_cast<CNoteView*>(MainFrame()->GetActiveView());
            ASSERT_NE(activeView, nullptr);
            // A starting count is kept because the active view may have copied before; the checks
            // that follow are relative to it.
            copiesBefore = activeView->copies;
            PressWithControl('C');
        },
        [&] {
            EXPECT_EQ(activeView->copies, copiesBefore + 1) << "Ctrl+C from the embedded dialog's checkbox";
            // The field is a child of the embedded dialog, so the path of the keys is the same as
            // before and only the kind of control with the focus differs.
            HWND field = ::CreateWindowEx(0, "Edit", "testo", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, embedded.m_hWnd,
                                          nullptr, nullptr, nullptr);
            ::SetFocus(field);
            PressWithControl('C');
        },
        [&] {
            // Still one more than at the start: the first Ctrl+C was counted, the second, typed in
            // the field, was not.
            EXPECT_EQ(activeView->copies, copiesBefore + 1) << "an edit field keeps its own Ctrl+C";
            embedded.DestroyWindow();
            newest = MainFrame()->MDIGetActive();
            PressWithControl(VK_F6);
        },
        [&] {
            EXPECT_NE(MainFrame()->MDIGetActive(), newest) << "Ctrl+F6 went on to another document";
            // Posted, not sent, so this step returns to the message loop before the frame is torn
            // down.
            MainFrame()->PostMessage(WM_CLOSE);
        },
    };
    // Runs InitInstance, the message loop with all the steps, and ExitInstance, whose result it
    // returns.
    EXPECT_EQ(AfxWinMain(&app), 0);
    EXPECT_TRUE(app.exited);
    // `next` counts the steps posted, so equality means that the script got as far as its last
    // step.
    EXPECT_EQ(app.next, app.steps.size());
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(Documents().empty()) << "closing the main frame closed every document";
    EXPECT_EQ(app.idleWithMessages, 0) << "idle passes run only on an empty queue";
    ASSERT_FALSE(app.idleCounts.empty());
    // A pass is either the first of a burst or one more than the pass before: 0, 1, 2, 0, 1 is
    // accepted, 0, 2 is not. The very first entry has to be 0.
    for (size_t i = 0; i < app.idleCounts.size(); ++i)
        EXPECT_TRUE(app.idleCounts[i] == 0 || (i > 0 && app.idleCounts[i] == app.idleCounts[i - 1] + 1))
            << "each burst of idle passes counts up from 0";
    // Wrappers made on the fly for window handles stay in the temporary map until it is emptied;
    // this leaves none of them to the next test.
    CWnd::DeleteTempMap();
}

TEST(Framework, DocumentsAreWrittenAndReadThroughArchives)
{
    tev::test::TempDir dir;
    std::string path = dir / "nota.bin";
    CNoteDoc written;
    // The document lives on the stack, so the framework must not delete it when it closes.
    written.m_bAutoDelete = FALSE;
    // 300 characters do not fit a length of one byte, which forces the longer form of the prefix.
    written.text = std::string(300, 'x').c_str();
    written.count = 0x01020304;
    ASSERT_TRUE(written.OnSaveDocument(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Three bytes of prefix, the characters, then the DWORD: 307 in all. The number therefore
    // starts at index 303, and its lowest byte, 0x04, comes first.
    ASSERT_EQ(bytes.size(), 3u + 300u + 4u);
    EXPECT_EQ(bytes[0], 0xFF) << "a long string: 0xFF and a word length";
    // The word is stored low byte first: 0x2C is 44 and 0x01 counts 256, together 300.
    EXPECT_EQ(bytes[1] | (bytes[2] << 8), 300);
    EXPECT_EQ(bytes[303], 0x04) << "numbers little-endian";

    CNoteDoc read;
    read.m_bAutoDelete = FALSE;
    ASSERT_TRUE(read.OnOpenDocument(path.c_str()));
    EXPECT_EQ(read.text, written.text);
    EXPECT_EQ(read.count, 0x01020304u);

    // Truncating drops the earlier 307 bytes, so the file holds nothing but a length prefix, with
    // no characters behind it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "\xFF\xFF\xFF\xFF\xFF\xFF\x7F";
    EXPECT_FALSE(read.OnOpenDocument(path.c_str())) << "a length beyond the file is refused";
    EXPECT_FALSE(read.OnOpenDocument((dir / "missing.bin").c_str()));
}

// A timer callback is a plain function and cannot carry captures, so the action waits here. There
// is room for one at a time: a new WhenShown replaces the last.
std::function<void()> g_insideLoop;

// The timer is stopped before the action runs, so it fires once even if the action handles
// messages. The id is the one the system chose, since a timer without a window ignores the id
// asked for.
void CALLBACK RunInsideLoop(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    g_insideLoop();
}

// `action` runs once the next modal loop waits for input.
void WhenShown(std::function<void()> action)
{
    // Stored before the timer exists, so the callback cannot find an old action.
    g_insideLoop = std::move(action);
    ::SetTimer(nullptr, 0, 10, RunInsideLoop);
    // Moves the manual clock 20 ms on, past the 10 ms of the timer. The timer is then due, but it
    // runs only when a loop takes messages, which is the loop of the box opened next. The test
    // must have switched to the manual clock first.
    AdvanceUserClock(20);
}

TEST(Framework, AModifiedDocumentAsksWhetherToSaveItsChanges)
{
    UseManualUserClock(0);
    tev::test::TempDir dir;
    std::string chosen = dir / "scelta.not";
    int chooserCalls = 0;
    // Stands in for the save dialog and answers with the chosen path. It holds references to
    // locals of this test, so it has to be removed before they go.
    SetFileDialogAnswer([&](const FileDialogRequest& request, std::vector<std::string>* paths) {
        ++chooserCalls;
        EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
        EXPECT_EQ(request.fileName, "Nota1") << "the title is proposed";
        paths->push_back(chosen);
        return true;
    });
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.SetTitle("Nota1");
    EXPECT_TRUE(doc.SaveModified()) << "an unmodified document goes without a question";

    // The order counts: the case that saves comes last, because it creates the file and gives the
    // document a path. Run earlier, it would make the file exist for the other cases and keep the
    // chooser from being asked.
    struct Case {
        UINT key;
        BOOL mayClose;
        bool written;
    } cases[] = {{VK_ESCAPE, FALSE, false}, {'N', TRUE, false}, {VK_RETURN, TRUE, true}};
    for (const Case& c : cases) {
        doc.SetModifiedFlag(TRUE);
        std::string question;
        // Set up before SaveModified is called, because that call blocks until the question is
        // answered.
        WhenShown([&] {
            HWND box = ::GetActiveWindow();
            char text[200] = {};
            ::EnumChildWindows(
                box,
                [](HWND child, LPARAM found) {
                    char buffer[200] = {};
                    ::GetWindowText(child, buffer, sizeof buffer);
                    // The question is told from the buttons and other children by its first word.
                    // The callback has no captures, so the caller's buffer of 200 characters
                    // travels in the LPARAM.
                    if (std::string(buffer).starts_with("Salvare"))
                        std::snprintf(reinterpret_cast<char*>(found), 200, "%s", buffer);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(text));
            question = text;
            InjectKey(c.key, true);
            InjectKey(c.key, false);
        });
        EXPECT_EQ(doc.SaveModified(), c.mayClose) << c.key;
        EXPECT_EQ(question, "Salvare le modifiche a Nota1?");
        EXPECT_EQ(std::filesystem::exists(chosen), c.written) << c.key;
        // Only a save clears the flag. After N the document may close, yet it still counts as
        // modified.
        EXPECT_EQ(doc.IsModified(), !c.written) << c.key;
    }
    EXPECT_EQ(chooserCalls, 1) << "only Yes on an untitled document asks for a file";
    EXPECT_EQ(doc.GetPathName(), CString(chosen.c_str()));
    // Saving under a path also replaces the title Nota1 with the file's name.
    EXPECT_EQ(doc.GetTitle(), CString("scelta.not"));

    // With a path, Yes saves there without the chooser.
    doc.text = "nuovo";
    doc.SetModifiedFlag(TRUE);
    WhenShown([] {
        InjectKey('Y', true);
        InjectKey('Y', false);
    });
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(chooserCalls, 1);
    // A second document reads the file, so the text must come from the disk and not from the
    // object that saved it.
    CNoteDoc read;
    read.m_bAutoDelete = FALSE;
    ASSERT_TRUE(read.OnOpenDocument(chosen.c_str()));
    EXPECT_EQ(read.text, CString("nuovo"));
    // The chooser's answer and the clock are shared by the whole process, so both are put back for
    // the tests that follow.
    SetFileDialogAnswer(nullptr);
    UseRealUserClock();
}

// The about box of the compiled resources, answered by keys once it is up.
class CAboutBox : public CDialog {
public:
    CAboutBox() : CDialog(IDD_ABOUTBOX) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Posted, so that the step runs from the modal loop, after this method has returned and
        // the dialog has been shown and given its focus. TRUE leaves the choice of the focus to
        // the dialog.
        PostMessage(WM_TEST_STEP);
        return TRUE;
    }
    // Records what the dialog shows, then answers it. The keys are only queued here and take
    // effect after the return, so the text, the pixel and the focus are read from the untouched
    // dialog.
    LRESULT OnStep(WPARAM, LPARAM)
    {
        CString version;
        GetDlgItemText(IDC_ABOUT_VERSION, version);
        text = version;
        RECT r;
        GetWindowRect(&r);
        UpdateWindow();
        // UpdateWindow paints the dialog alone; the children are told to paint as well before the
        // screen is composed.
        SendMessageToDescendants(WM_PAINT, 0, 0, TRUE);
        // The spot is 4 pixels in from the left edge and 4 up from the bottom, where the plain
        // dialog face is expected.
        seen = ComposeScreen().ColorAt(r.left + 4, r.bottom - 4);
        focusId = ::GetDlgCtrlID(::GetFocus());
        InjectKey(VK_SPACE, true); // the check box has the focus
        InjectKey(VK_SPACE, false);
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
        return 0;
    }
    void OnOK() override
    {
        // Read before the base class ends the dialog: once DoModal has returned, the check box no
        // longer exists.
        hide = IsDlgButtonChecked(IDC_ABOUT_HIDE);
        CDialog::OnOK();
    }
    CString text;
    UINT hide = 0;
    COLORREF seen = 0;
    int focusId = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
    ON_MESSAGE(WM_TEST_STEP, OnStep)
END_MESSAGE_MAP()

TEST(Framework, TheCompiledAboutBoxRunsModallyWithItsControls)
{
    CAboutBox about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(about.text, CString("Versione 4.0"));
    EXPECT_EQ(about.focusId, static_cast<int>(IDC_ABOUT_HIDE)) << "the first tab stop has the focus";
    EXPECT_EQ(about.hide, static_cast<UINT>(BST_CHECKED)) << "Space checked the box, Enter pressed OK";
    EXPECT_EQ(about.seen, GetSysColor(COLOR_BTNFACE)) << "the dialog is on the screen";
    CWnd::DeleteTempMap();
}

// A view twice as tall as the screen with a red band at its very end.
class CTallView : public CScrollView {
    DECLARE_DYNCREATE(CTallView)
public:
    // Draws in document coordinates and ignores the scroll position; shifting the device context
    // is left to the base class. The band fills the last 50 of the 2000 rows.
    void OnDraw(CDC* dc) override
    {
        RECT band{0, 1950, 100, 2000};
        dc->FillSolidRect(&band, RGB(255, 0, 0));
    }
};
IMPLEMENT_DYNCREATE(CTallView, CScrollView)

TEST(Framework, ScrollViewsScrollByLinePageAndThumbAndDrawShifted)
{
    SetVirtualScreenSize(1024, 768);
    CCreateContext context;
    // The frame creates the view itself from this class while it is being created. The test then
    // finds it by the identifier of the first pane.
    context.m_pNewViewClass = RUNTIME_CLASS(CTallView);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "scroll", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, nullptr, 0,
                              &context));
    auto* view = static_cast<CTallView*>(frame->GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)));
    ASSERT_NE(view, nullptr);
    // No line or page size is passed, so they follow from the total: 2000 / 100 = 20 for a line
    // and 2000 / 10 = 200 for a page. One of each leads to 220.
    view->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
    RECT client;
    view->GetClientRect(&client);
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(view->GetScrollPosition().y, 20) << "a line is a hundredth";
    view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(view->GetScrollPosition().y, 220) << "a page is a tenth";
    // The thumb's position is in the high word and is absolute: the result is 500, not 220 + 500.
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500));
    EXPECT_EQ(view->GetScrollPosition().y, 500);
    view->SendMessage(WM_VSCROLL, SB_BOTTOM);
    // The last position is the total less the visible height; with 180 visible rows it would be
    // 1820.
    EXPECT_EQ(view->GetScrollPosition().y, 2000 - client.bottom) << "the end stays in the window";
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    ::GetScrollInfo(view->m_hWnd, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 2000 - client.bottom);
    view->UpdateWindow();
    // Ten rows above the lower edge, with the view scrolled to its end, is row 1990 of the
    // document whatever the client height, and so inside the band.
    POINT bottom{10, client.bottom - 10};
    view->ClientToScreen(&bottom);
    EXPECT_EQ(ComposeScreen().ColorAt(bottom.x, bottom.y), RGB(255, 0, 0)) << "the band drawn at the scrolled place";
    frame->DestroyWindow(); // deletes the frame and its view
    CWnd::DeleteTempMap();
}

// A press in the frame's active view takes the focus back from another
// window of the frame; a window inside the view keeps it.
TEST(Framework, APressInTheActiveViewGivesItTheFocus)
{
    SetVirtualScreenSize(1024, 768);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTallView);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "focus", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, nullptr, 0,
                              &context));
    auto* view = static_cast<CView*>(frame->GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)));
    ASSERT_NE(view, nullptr);
    // The rule under test applies to the frame's active view, so the view has to be made that
    // first.
    frame->SetActiveView(view);
    ::SetActiveWindow(frame->m_hWnd);
    // Clicks at a point given in client coordinates of the window. No message loop runs in this
    // test, so the queue is emptied by hand; without that the click would not have arrived when
    // the focus is checked.
    const auto pressAt = [](HWND window, int x, int y) {
        POINT at{x, y};
        ::ClientToScreen(window, &at);
        InjectMouseButton(MouseButton::Left, true, at.x, at.y);
        InjectMouseButton(MouseButton::Left, false, at.x, at.y);
        for (MSG msg; ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);)
            ::DispatchMessage(&msg);
    };
    // A sibling of the view, 10 by 10 pixels, that takes the focus away from it. The press at (50,
    // 50) in the view is aimed well clear of it.
    HWND elsewhere = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd, nullptr,
                                      nullptr, nullptr);
    ::SetFocus(elsewhere);
    pressAt(view->m_hWnd, 50, 50);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    HWND inside = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view->m_hWnd, nullptr, nullptr,
                                   nullptr);
    ::SetFocus(inside);
    // The press falls outside the small child and goes to the view itself, yet the focus stays,
    // because its holder is already inside the view.
    pressAt(view->m_hWnd, 50, 50);
    EXPECT_EQ(::GetFocus(), inside);
    frame->DestroyWindow();
    CWnd::DeleteTempMap();
}

} // namespace

TEST(Framework, TheFrameMenuListsChildrenThatHaveNoMenuOfTheirOwn)
{
    auto* frame = new CMDIFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(
        child->Create(nullptr, "Film", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame));
    // The precondition of the case: a child created directly, not loaded from a resource, has no
    // menu to share, so the list has to appear in the frame's own menu.
    ASSERT_EQ(child->m_hMenuShared, nullptr);
    HMENU windowMenu = CMDIFrameWnd::WindowMenuOf(::GetMenu(frame->m_hWnd));
    // Positions count from 0, and the children are listed at the end of the menu.
    const int last = ::GetMenuItemCount(windowMenu) - 1;
    char text[64] = {};
    ::GetMenuString(windowMenu, static_cast<UINT>(last), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&1 Film");
    // Takes the child down with the frame. Both objects were made with new and are deleted by the
    // framework as their windows go, so neither pointer may be used after this.
    frame->DestroyWindow();
    CWnd::DeleteTempMap();
}
