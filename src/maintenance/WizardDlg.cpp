#include "maintenance/WizardDlg.h"

#include "core/Messages.h"
#include "platform/mfc/DataExchange.h"

#include <algorithm>

namespace {

constexpr UINT kHelpCommandMessage = 0x365;
constexpr UINT IDS_WIZARD_INTERRUPT = 1631; // "Interrompi"
constexpr UINT IDS_WIZARD_CANCEL = 1583;    // "Annulla"

bool GoesToTheWizard(UINT message)
{
    switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case kHelpCommandMessage: return true;
    default: return false;
    }
}

} // namespace

// ---- the page ----

CWnd* CWizardPage::FindParentDialog() const
{
    for (HWND w = m_hWnd ? ::GetParent(m_hWnd) : nullptr; w; w = ::GetParent(w))
        if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(w)))
            return dialog;
    return nullptr;
}

BOOL CWizardPage::OnInitDialog()
{
    if (LoadLayout())
        return CZQPako_BeautyDialog::OnInitDialog();
    return TRUE;
}

LRESULT CWizardPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (GoesToTheWizard(message))
        for (HWND w = m_hWnd ? ::GetParent(m_hWnd) : nullptr; w; w = ::GetParent(w))
            if (dynamic_cast<CWizardDlg*>(CWnd::FromHandlePermanent(w)))
                return ::SendMessage(w, message, wParam, lParam);
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- the wizard ----

BEGIN_MESSAGE_MAP(CWizardDlg, CZQPako_BeautyDialog)
    ON_COMMAND(IDC_WIZARD_NEXT, OnNext)
    ON_COMMAND(IDC_WIZARD_BACK, OnBack)
END_MESSAGE_MAP()

CWizardDlg::CWizardDlg(const WizardDescriptor& descriptor, CWnd* parent)
    : CZQPako_BeautyDialog(descriptor.dialogId, parent), m_descriptor(descriptor)
{
    m_descriptor.pageCount = std::clamp(m_descriptor.pageCount, 0, WizardDescriptor::kMaxPages);
}

CWizardDlg::~CWizardDlg() { CWizardDlg::DeletePages(); }

BOOL CWizardDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    CreatePages();
    if (LoadLayout()) {
        LayoutPages();
        UpdateData(FALSE);
    }
    return TRUE;
}

CWizardPage* CWizardDlg::GetPage(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

void CWizardDlg::DeletePages()
{
    for (CWizardPage* page : m_pages) {
        if (page->GetSafeHwnd())
            page->DestroyWindow();
        delete page;
    }
    m_pages.clear();
    m_current = -1;
}

void CWizardDlg::CenterPage(CWizardPage* page)
{
    CWnd* frame = GetDlgItem(int(m_descriptor.frameId));
    if (!frame || !page || !page->GetSafeHwnd())
        return;
    RECT f{}, p{};
    frame->GetWindowRect(&f);
    ::MapWindowPoints(nullptr, frame->GetSafeHwnd(), reinterpret_cast<POINT*>(&f), 2);
    page->GetWindowRect(&p);
    const int left = f.left + ((f.right - f.left) - (p.right - p.left)) / 2;
    const int top = f.top + ((f.bottom - f.top) - (p.bottom - p.top)) / 2;
    page->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWizardDlg::CreatePages()
{
    DeletePages();
    CWnd* frame = GetDlgItem(int(m_descriptor.frameId));
    if (!frame)
        return;
    for (int i = 0; i < m_descriptor.pageCount; ++i) {
        const WizardDescriptor::Page& entry = m_descriptor.pages[i];
        CWizardPage* page = entry.create ? entry.create() : nullptr;
        if (!page)
            continue;
        page->SetWizard(this);
        if (!page->Create(entry.dialogId, frame) || !page->GetSafeHwnd()) {
            // A page whose window cannot be made is left out.
            delete page;
            continue;
        }
        CenterPage(page);
        page->UpdateData(FALSE);
        m_pages.push_back(page);
    }
    SetPage(0);
}

void CWizardDlg::LayoutPages()
{
    for (CWizardPage* page : m_pages)
        CenterPage(page);
}

int CWizardDlg::SetPage(int index)
{
    if (index < 0)
        return 0;
    if (index > int(m_pages.size()) - 1)
        return int(m_pages.size()) - 1;
    if (!CanShowPage(index))
        return 0;
    for (CWizardPage* page : m_pages)
        page->ShowWindow(SW_HIDE);
    UpdateButtons(index);
    m_current = index;
    m_pages[size_t(index)]->ShowWindow(SW_SHOW);
    return OnPageShown(index);
}

void CWizardDlg::SetPageByWnd(CWizardPage* page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it != m_pages.end())
        SetPage(int(it - m_pages.begin()));
}

CWnd* CWizardDlg::GetDlgItemAnyPage(int id)
{
    if (!m_hWnd)
        return nullptr;
    if (CWnd* own = GetDlgItem(id))
        return own;
    CWizardPage* page = GetPageWithControl(id);
    return page ? page->GetDlgItem(id) : nullptr;
}

CWizardPage* CWizardDlg::GetPageWithControl(int id)
{
    for (CWizardPage* page : m_pages)
        if (page->GetSafeHwnd() && ::GetDlgItem(page->GetSafeHwnd(), id))
            return page;
    return nullptr;
}

CWizardPage* CWizardDlg::FindPageOfControl(int id)
{
    HWND control = nullptr;
    for (CWizardPage* page : m_pages)
        if (page->GetSafeHwnd() && (control = ::GetDlgItem(page->GetSafeHwnd(), id)) != nullptr)
            break;
    if (!control)
        return nullptr;
    return dynamic_cast<CWizardPage*>(CWnd::FromHandlePermanent(::GetParent(control)));
}

void CWizardDlg::ExchangeOnPage(CDataExchange* exchange, int id, int& value)
{
    if (!exchange)
        return;
    if (exchange->m_pDlgWnd == this && GetDlgItem(id)) {
        DDX_Radio(exchange, id, value);
        return;
    }
    CWizardPage* page = FindPageOfControl(id);
    if (!page)
        return;
    CDataExchange onPage(page, exchange->m_bSaveAndValidate);
    DDX_Radio(&onPage, id, value);
}

void CWizardDlg::UpdateButtons(int index)
{
    const bool last = index == int(m_pages.size()) - 1;
    for (int id : {int(IDC_WIZARD_BACK), int(IDC_WIZARD_NEXT), IDCANCEL, IDOK}) {
        CWnd* button = GetDlgItemAnyPage(id);
        if (!button)
            continue;
        if (id == IDOK || id == IDCANCEL)
            button->SetWindowText(LoadResString(last ? IDS_WIZARD_INTERRUPT : IDS_WIZARD_CANCEL));
        else if (id == int(IDC_WIZARD_BACK))
            button->EnableWindow(index > 0);
        else
            button->EnableWindow(index < int(m_pages.size()) - 1);
    }
}

void CWizardDlg::OnBack()
{
    const int i = PrevPageIndex();
    if (i >= 0)
        SetPage(i);
}

void CWizardDlg::OnNext()
{
    const int i = NextPageIndex();
    if (i < int(m_pages.size()))
        SetPage(i);
    else
        OnFinish();
}
