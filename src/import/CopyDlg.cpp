/*
 * Drives a modeless progress window for a running copy. Show creates the window if needed, and the
 * update methods test its handle first, so without a window they do nothing. PumpMessage hands
 * queued input to the dialog between copy steps; a cancel arriving that way sets a flag, which the
 * caller has to read through IsCancelled.
 */
#include "import/CopyDlg.h"

#include "gui/controls/ProgressCtrl.h"
#include "platform/mfc/WinApp.h"

#include <iterator>
#include "ResourceIds.h"

namespace {

// Indexed by SetIndicator's argument: 0 read, 1 write, 2 synch, so callers depend on this order.
constexpr int kIndicatorIds[] = {IDC_CBREAD, IDC_CBWRITE, IDC_CBSYNCH};

} // namespace

CCopyDlg::CCopyDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_CD_COPY, parent), m_parent(parent) {}

CCopyDlg::~CCopyDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CCopyDlg::OnInitDialog()
{
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        CenterWindow(main);
    CZQPako_BeautyDialog::OnInitDialog();
    // A failed layout or caption font skips the centring and showing below, yet initialisation
    // still ends normally.
    if (!LoadDialogLayout("CCopyDlg.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    if (m_parent && m_parent->GetSafeHwnd()) {
        CenterWindow(m_parent);
        ShowWindow(SW_SHOW);
    }
    return TRUE;
}

void CCopyDlg::OnCancel()
{
    m_cancelled = true;
    CZQPako_BeautyDialog::OnCancel();
}

void CCopyDlg::Show(const char* caption)
{
    // The window is made on the first start; a failure leaves the copy
    // running unseen, as without a view.
    if (!GetSafeHwnd() && !Create(IDD_CD_COPY, m_parent))
        return;
    SetWindowText(caption ? caption : "");
    ShowWindow(SW_SHOW);
    if (auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_PGCOUNTER)))
        progress->SetRange32(0, 100);
}

void CCopyDlg::Hide()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

void CCopyDlg::SetProgress(int32_t position, const char* percentText)
{
    if (!GetSafeHwnd())
        return;
    // The cast gives null if the control is missing or of another class; the percentage text is
    // still set.
    if (auto* progress = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_PGCOUNTER)))
        progress->SetPos(position);
    SetDlgItemText(IDC_STPERCENT, percentText);
}

void CCopyDlg::SetIndicator(int indicator, bool on)
{
    if (GetSafeHwnd() && indicator >= 0 && indicator < int(std::size(kIndicatorIds)))
        CheckDlgButton(kIndicatorIds[indicator], on ? BST_CHECKED : BST_UNCHECKED);
}

void CCopyDlg::AddLine(const char* text)
{
    if (CWnd* notes = GetSafeHwnd() ? GetDlgItem(IDC_CDCOPY_NOTES) : nullptr)
        notes->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CCopyDlg::PumpMessage()
{
    MSG msg;
    // Takes at most one message and never waits, so emptying the queue needs repeated calls.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        return;
    // The window's own key handling first, so Escape reaches OnCancel.
    if (CWnd* window = CWnd::FromHandlePermanent(GetAncestor(msg.hwnd, GA_ROOT)))
        if (window->PreTranslateMessage(&msg))
            return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}
