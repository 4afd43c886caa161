/*
 * Runs the program from start to exit code: AfxWinMain initialises the application object, then
 * Run alternates between idle work and messages until WM_QUIT arrives. A message is offered to the
 * window chain before it is translated and dispatched, and its kind then decides whether idle work
 * starts again. The first application object built is the one the global accessors answer for. It
 * owns the document templates, sends the file commands to the first of them and deletes them on
 * exit.
 */
#include "platform/mfc/WinApp.h"

#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>
#include <atomic>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

CWinApp* g_app = nullptr;
CWinApp::OpenFileHook g_openFileHook = nullptr;
// The message the caret blinks with: not a reason for idle work.
constexpr UINT WM_SYSTIMER = 0x0118;

} // namespace

CWinApp* AfxGetApp() { return g_app; }

namespace {
// Atomic, so a thread reading it while another one sets it gets either the old or the new handle.
std::atomic<HINSTANCE> g_resourceHandle{nullptr};
} // namespace

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle()
{
    // Read once, so that the handle tested is the handle returned even if another thread changes
    // it in between.
    HINSTANCE resources = g_resourceHandle.load();
    return resources ? resources : AfxGetInstanceHandle();
}
void AfxSetResourceHandle(HINSTANCE resources) { g_resourceHandle = resources; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }

int AfxWinMain(CWinApp* app)
{
    if (!app)
        return -1;
    // A failed start still goes through ExitInstance, so the templates are deleted, and the main
    // window is destroyed before them.
    if (!app->InitInstance()) {
        if (CWnd* main = app->m_pMainWnd; main && main->m_hWnd)
            main->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

// ---- CWinThread ------------------------------------------------------------------------------

int CWinThread::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // The peek leaves the message queued for PumpMessage. With the default OnIdle a quiet
        // spell takes two passes: count 0 asks for another, count 1 ends the idle work, and
        // PumpMessage then blocks in GetMessage.
        while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    BOOL got = ::GetMessage(&m_msgCur, nullptr, 0, 0);
    if (got <= 0) {
        // WM_QUIT carries the exit code in wParam; a GetMessage error ends the loop too, with -1.
        m_nExitCode = got == 0 ? static_cast<int>(m_msgCur.wParam) : -1;
        return FALSE;
    }
    // WM_KICKIDLE is swallowed here, yet IsIdleMessage accepts it, so posting one makes Run do its
    // idle work again.
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        // The main frame and its bars bring their command UI up to date.
        if (CWnd* main = GetMainWnd(); main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
        return TRUE; // one more pass for the clean-up
    }
    // The temporary wrappers that CWnd::FromHandle made on this thread die here, so such a pointer
    // must not be kept until the loop goes idle.
    CWnd::DeleteTempMap();
    DeleteGdiTempObjects();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        // A move to where the pointer already was is no news.
        bool same = msg->message == m_lastMouseMessage && msg->pt.x == m_lastMousePos.x &&
                    msg->pt.y == m_lastMousePos.y;
        m_lastMousePos = msg->pt;
        m_lastMouseMessage = msg->message;
        return same ? FALSE : TRUE;
    }
    return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    if (!msg->hwnd)
        return FALSE; // thread messages have no window chain
    CWnd* main = GetMainWnd();
    // The walk lets the main window have its turn and ends there.
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg))
        return TRUE;
    // A message of another top-level window (a modeless dialog) that the
    // main window's chain did not see still reaches the main window.
    if (main && main->m_hWnd && ::GetAncestor(msg->hwnd, GA_ROOT) != main->m_hWnd)
        return main->PreTranslateMessage(msg);
    return FALSE;
}

int CWinThread::ExitInstance() { return m_nExitCode; }

// ---- CWinApp ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "")
{
    if (!g_app)
        g_app = this;
}

CWinApp::~CWinApp()
{
    for (CDocTemplate* t : m_templates)
        delete t;
    // Only the registered object clears the global pointer; a second application object leaves it
    // in place.
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // A template listed twice would be deleted twice, so duplicates are ignored, as is null.
    if (docTemplate && std::find(m_templates.begin(), m_templates.end(), docTemplate) == m_templates.end())
        m_templates.push_back(docTemplate);
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const { return NextAt(m_templates, position); }

CDocument* CWinApp::OpenDocumentFile(const char* path)
{
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(endSession);
}

BOOL CWinApp::SaveAllModified()
{
    // The first refusal ends the round, and the templates after it are not asked.
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

int CWinApp::ExitInstance()
{
    for (CDocTemplate* t : m_templates)
        delete t;
    // Emptied so that the destructor does not delete the same templates again.
    m_templates.clear();
    return CWinThread::ExitInstance();
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    // Without a hook the path is empty, which ends the command just as a hook returning an empty
    // path does.
    CString path = g_openFileHook ? g_openFileHook() : CString();
    if (!path.IsEmpty())
        OpenDocumentFile(path);
}

void CWinApp::OnAppExit()
{
    // WM_CLOSE leaves the main window free to handle or refuse the close; without a window a quit
    // message ends the loop directly.
    if (CWnd* main = GetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_CLOSE);
    else
        ::PostQuitMessage(0);
}

void CWinApp::SetOpenFileHook(OpenFileHook hook) { g_openFileHook = hook; }
