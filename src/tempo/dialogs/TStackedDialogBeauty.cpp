/*
 * Page dialogs are kept as children in a list whose order is the order of next and previous.
 * AddPage builds a page at the frame control's corner; ShowPage hides the current page before
 * showing another, and each step is reported through OnPageShown. The current page is known only
 * by the visible flag in its entry. Entries in the list keep their addresses, so a pointer from
 * AddPage holds until that entry is removed or the dialog is destroyed. Add pages once the
 * dialog's window exists, because they are created inside it.
 */
#include "tempo/dialogs/TStackedDialogBeauty.h"

#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <iterator>

void StackedPageEntry::SetZOrderAfter(CWnd* window)
{
    // An entry without a page window is skipped. The zeros are ignored because of the no-move and
    // no-size flags.
    if (page && page->GetSafeHwnd())
        page->SetWindowPos(window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void StackedPageEntry::RefreshEntry(int value)
{
    if (page)
        page->RefreshPage(value);
}

BEGIN_MESSAGE_MAP(TStackedDialogBeauty, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TStackedDialogBeauty::TStackedDialogBeauty(int frameControlId, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_frameControlId(frameControlId)
{
}

BOOL TStackedDialogBeauty::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Keyboard navigation walks into the pages' controls.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    return TRUE;
}

StackedPageEntry* TStackedDialogBeauty::AddPage(int templateId, int user1, int user2, int user3)
{
    StackedPageEntry& entry = m_pages.emplace_back();
    entry.templateId = templateId;
    entry.owner = this;
    entry.user1 = user1;
    entry.user2 = user2;
    entry.user3 = user3;
    entry.page.reset(CreatePage(templateId));
    // Only the low word names the template, while the entry keeps the full number: 0x20065 loads
    // template 0x65 but is found as 0x20065. On failure the entry stays in the list with created
    // at 0, which is how a caller can tell.
    if (!entry.page || !entry.page->Create(static_cast<UINT>(templateId & 0xFFFF), this))
        return &entry;
    POINT corner{0, 0};
    if (CWnd* frame = GetDlgItem(m_frameControlId)) {
        RECT r;
        frame->GetWindowRect(&r);
        // The page is placed in client coordinates: a frame at screen (120, 90) in a client area
        // starting at (100, 50) gives (20, 40). Without a frame control the corner is (0, 0).
        ScreenToClient(&r);
        corner = {r.left, r.top};
    }
    entry.page->SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    entry.page->EnableWindow(TRUE);
    entry.page->OnPageCreated();
    entry.created = 1;
    return &entry;
}

void TStackedDialogBeauty::DestroyPage(StackedPageEntry& entry)
{
    if (!entry.created)
        return;
    // Cleared first, so a repeated call returns at once. Both hooks run while the window still
    // exists, and the object is freed only after its window is gone.
    entry.created = 0;
    entry.page->OnPageDeactivated();
    entry.page->OnPageDestroy();
    entry.page->DestroyWindow();
    entry.page.reset();
}

void TStackedDialogBeauty::RemovePage(StackedPageEntry* entry)
{
    // Matching is by address, so null or an entry from elsewhere removes nothing. After a match
    // the caller's pointer is dead.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (&*it == entry) {
            DestroyPage(*it);
            m_pages.erase(it);
            return;
        }
}

void TStackedDialogBeauty::Show(StackedPageEntry& entry)
{
    if (entry.page && entry.page->GetSafeHwnd()) {
        entry.page->ShowWindow(SW_SHOW);
        entry.page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        entry.page->OnPageActivated();
    }
    // An entry whose window could not be made is still marked and reported, so stepping through
    // the pages can move past it.
    entry.visible = 1;
    OnPageShown(entry.templateId, 1);
}

void TStackedDialogBeauty::Hide(StackedPageEntry& entry)
{
    if (entry.page && entry.page->GetSafeHwnd()) {
        // The page hears of this while it is still on screen.
        entry.page->OnPageDeactivated();
        entry.page->ShowWindow(SW_HIDE);
    }
    entry.visible = 0;
    OnPageShown(entry.templateId, 0);
}

void TStackedDialogBeauty::ShowPage(int templateId)
{
    // Both are looked up first, so asking for the visible page shows it anew.
    StackedPageEntry* wanted = FindPage(templateId);
    // An unknown id still hides the current page and leaves none visible.
    if (StackedPageEntry* visible = FindVisiblePage())
        Hide(*visible);
    if (wanted)
        Show(*wanted);
}

void TStackedDialogBeauty::ShowFirstPage()
{
    if (StackedPageEntry* first = GetFirstPage())
        ShowPage(first->templateId);
}

StackedPageEntry* TStackedDialogBeauty::Neighbour(int step)
{
    StackedPageEntry* end = step > 0 ? GetLastPage() : GetFirstPage();
    if (!end)
        return nullptr;
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (!it->visible)
            continue;
        // Testing for the end first keeps next and prev inside the list. With pages A, B, C and B
        // visible, +1 gives C and -1 gives A; with C visible, +1 gives C again.
        if (&*it == end)
            return end;
        return step > 0 ? &*std::next(it) : &*std::prev(it);
    }
    return end;
}

void TStackedDialogBeauty::ShowNextPage()
{
    if (StackedPageEntry* next = Neighbour(1))
        ShowPage(next->templateId);
}

void TStackedDialogBeauty::ShowPreviousPage()
{
    if (StackedPageEntry* previous = Neighbour(-1))
        ShowPage(previous->templateId);
}

void TStackedDialogBeauty::HideVisiblePage()
{
    if (StackedPageEntry* visible = FindVisiblePage())
        Hide(*visible);
}

int TStackedDialogBeauty::GetVisiblePageIndex() const
{
    // Counted from 1, so 0 can mean that no page is visible.
    int index = 1;
    for (const StackedPageEntry& entry : m_pages) {
        if (entry.visible)
            return index;
        ++index;
    }
    return 0;
}

StackedPageEntry* TStackedDialogBeauty::FindVisiblePage()
{
    for (StackedPageEntry& entry : m_pages)
        if (entry.visible)
            return &entry;
    return nullptr;
}

StackedPageEntry* TStackedDialogBeauty::FindPage(int templateId)
{
    // If ids repeat, the earliest entry wins, and ShowPage reaches only that one.
    for (StackedPageEntry& entry : m_pages)
        if (entry.templateId == templateId)
            return &entry;
    return nullptr;
}

StackedPageEntry* TStackedDialogBeauty::GetFirstPage() { return m_pages.empty() ? nullptr : &m_pages.front(); }

StackedPageEntry* TStackedDialogBeauty::GetLastPage() { return m_pages.empty() ? nullptr : &m_pages.back(); }

void TStackedDialogBeauty::OnDestroy()
{
    // Windows gets WM_DESTROY to the parent before its children go, so the page hooks still find
    // live windows here.
    for (StackedPageEntry& entry : m_pages)
        DestroyPage(entry);
    m_pages.clear();
    CDialog::OnDestroy();
}
