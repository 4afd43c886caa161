// The application object and its thread: InitInstance, the message loop
// with idle processing (Run, PumpMessage, OnIdle, IsIdleMessage), the
// PreTranslateMessage chain (application, then the window and its parents,
// where frames translate their accelerators and modeless dialogs their
// keys), ExitInstance, and the document templates with the file commands.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/String.h"

#include <vector>

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;

    virtual BOOL InitInstance() { return TRUE; }
    // The message loop: idle work while the queue is empty, then messages
    // until WM_QUIT; the result is ExitInstance's.
    virtual int Run();
    // One message through the PreTranslateMessage chain; false on WM_QUIT.
    virtual BOOL PumpMessage();
    // Idle work of pass `count` (0 after each burst of messages); true when
    // more idle passes are wanted. Pass 0 updates the main frame's command UI.
    virtual BOOL OnIdle(LONG count);
    // Whether a message starts idle processing again afterwards (a mouse
    // move that did not move, a paint and the caret's timer do not).
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur{};
    int m_nExitCode = 0;

private:
    POINT m_lastMousePos{-1, -1};
    UINT m_lastMouseMessage = 0;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object of the program (AfxGetApp).
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // Templates are owned by the application from here on.
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const { return m_templates.empty() ? nullptr : PositionOf(0); }
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    virtual CDocument* OpenDocumentFile(const char* path);
    void CloseAllDocuments(BOOL endSession);
    BOOL SaveAllModified();
    int ExitInstance() override; // deletes the templates

    // File commands: a new document of the first template; opening takes
    // the path the file chooser gives (SetOpenFileHook), none means no file.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    using OpenFileHook = CString (*)();
    static void SetOpenFileHook(OpenFileHook hook);

    const char* m_pszAppName;
    HINSTANCE m_hInstance = nullptr;

protected:
    std::vector<CDocTemplate*> m_templates;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's own module (null: its resources are the resource folder's)
// and the module resource loads take their resources from: the program's
// until a resource module is made current.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
// The framework's start: InitInstance, then Run when it succeeded; the
// exit code.
int AfxWinMain(CWinApp* app);
