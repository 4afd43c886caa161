/*
 * Shows a small dialog and pumps its messages until it has painted, so that it stays readable
 * while the caller blocks. g_open points to the instance that owns the window; a second instance
 * finds it set and stays windowless. The requester services reach the same class through g_opened,
 * a stack whose last entry goes first.
 */
#include "shell/PleaseWait.h"

#include "ResourceIds.h"
#include "platform/mfc/DC.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "shell/SystemHelpers.h"

#include "audio/RequesterServices.h"

#include <memory>
#include <vector>

namespace {

CPleaseWait* g_open = nullptr;
std::vector<std::unique_ptr<CPleaseWait>> g_opened;

} // namespace

BEGIN_MESSAGE_MAP(CPleaseWait, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CPleaseWait::CPleaseWait(const char* text)
{
    if (g_open)
        return;
    m_text = text ? text : "";
    m_painted = 0;
    if (!Create(IDD_PLEASE_WAIT, nullptr))
        return;
    // Set after Create has succeeded, so a failed window does not keep later ones from opening.
    g_open = this;
    ShowWindow(SW_SHOW);
    PumpUntilPainted();
}

CPleaseWait::~CPleaseWait()
{
    // A windowless instance leaves the pointer to the real window alone.
    if (g_open == this)
        g_open = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

CPleaseWait* CPleaseWait::Open() { return g_open; }

BOOL CPleaseWait::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_text.empty())
        SetDlgItemTextByMessage(m_hWnd, IDC_PLEASE_WAIT_TEXT, m_text.c_str());
    return TRUE;
}

void CPleaseWait::OnPaint()
{
    CPaintDC dc(this);
    m_painted = 1;
}

// The caller blocks right after this, so the window must have drawn itself
// by now; a window that cannot paint (hidden) ends the wait too.
void CPleaseWait::PumpUntilPainted()
{
    MSG msg;
    while (!m_painted && ::IsWindow(m_hWnd)) {
        if (::PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE)) {
            ::DispatchMessage(&msg);
            continue;
        }
        ::UpdateWindow(m_hWnd);
        // UpdateWindow paints before it returns, so a flag still unset here means no paint is
        // coming.
        if (!m_painted)
            break;
    }
    while (::IsWindow(m_hWnd) && ::PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
}

void InstallPleaseWaitServices()
{
    GetRequesterServices().OpenPleaseWait = [](const char* text) {
        // Windowless instances are pushed too: after two opens, the first close pops the
        // windowless one and the window stays.
        g_opened.push_back(std::make_unique<CPleaseWait>(text));
    };
    GetRequesterServices().ClosePleaseWait = [] {
        if (!g_opened.empty())
            g_opened.pop_back();
    };
}

void RemovePleaseWaitServices()
{
    GetRequesterServices().OpenPleaseWait = nullptr;
    GetRequesterServices().ClosePleaseWait = nullptr;
    g_opened.clear();
}
