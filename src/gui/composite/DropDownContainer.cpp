/*
 * Connects an opener control, a pop-up window and the dialog inside it, and passes what happens
 * there to the container's listeners. Opener events arrive in the OnOpener methods, which place
 * the pop-up beside the opener and show it. Events of the content dialog arrive through its
 * designer and leave as layout, control and command events with the container as sender. Create
 * comes first, because the pop-up is made with the owner stored there, at once or when content is
 * first set. Containers form a tree through m_parent and m_children, used to show, hide or
 * activate related pop-ups together.
 */
#include "gui/composite/DropDownContainer.h"

#include "gui/composite/DropDownDialog.h"
#include "gui/dialogs/BeautyDialog.h"
#include "platform/mfc/Wnd.h"

// ---- the listener list ----

bool CZQ_DropDownContainerListenerAccu::DispatchCommand(const CZQ_Sender& sender, int value)
{
    // Suspended counts as agreement, so a registered command still leads to ActivateRootOwner in
    // OnDialogWindowProc.
    if (m_suspended)
        return true;
    bool all = true;
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_COMMAND, EVENT_COMMAND, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                // The listener is called before the old result is
                                                // tested; the other way round, one false would keep
                                                // later listeners from being called.
                                                all = l->OnCommand(sender, value) && all;
                                                return false;
                                            });
    return all;
}

void CZQ_DropDownContainerListenerAccu::DispatchOpened(const CZQ_Sender& sender)
{
    if (m_suspended)
        return;
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_OPENED, EVENT_OPENED, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                l->OnOpened(sender, 0);
                                                return false;
                                            });
}

void CZQ_DropDownContainerListenerAccu::DispatchContentLayout(const CZQ_Sender& sender, CZQ_BeautyDialog* dialog)
{
    if (m_suspended)
        return;
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_LAYOUT, EVENT_LAYOUT, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                l->OnContentLayout(sender, dialog);
                                                return false;
                                            });
}

// Controls reported while events are suspended are not kept for later; another
// ReportContentControls call repeats them.
void CZQ_DropDownContainerListenerAccu::DispatchContentControl(const CZQ_Sender& sender, CZQ_BeautyDialog* dialog,
                                                               int controlId)
{
    if (m_suspended)
        return;
    Dispatch<CZQ_DropDownContainerListener>(m_busy, EVENT_CONTROL, EVENT_CONTROL, EListenerRule::None,
                                            [&](CZQ_DropDownContainerListener* l) {
                                                l->OnContentControl(sender, dialog, controlId);
                                                return false;
                                            });
}

// ---- placement ----

RECT PlaceDropDown(const RECT& r, SIZE content, int placement, int g)
{
    // For an opener {100, 50, 180, 70}, content of 200 x 120 and a gap of 2, ZQDDC_RIGHT_TOP gives
    // {182, 50, 382, 170} and ZQDDC_BELOW_LEFT gives {100, 72, 300, 192}. The gap applies only to
    // the side facing the opener.
    const LONG w = content.cx, h = content.cy;
    switch (placement) {
    case ZQDDC_LEFT_TOP: return {r.left - g - w, r.top, r.left - g, r.top + h};
    case ZQDDC_RIGHT_TOP: return {r.right + g, r.top, r.right + g + w, r.top + h};
    case ZQDDC_ABOVE_LEFT: return {r.left, r.top - g - h, r.left + w, r.top - g};
    case ZQDDC_ABOVE_RIGHT: return {r.right - w, r.top - g - h, r.right, r.top - g};
    case ZQDDC_BELOW_RIGHT: return {r.right - w, r.bottom + g, r.right, r.bottom + g + h};
    // ZQDDC_BELOW_LEFT and every unknown value end here.
    default: return {r.left, r.bottom + g, r.left + w, r.bottom + g + h};
    }
}

// ---- the container ----

CZQ_DropDownContainer::CZQ_DropDownContainer() = default;

// Leaves both listener lists before anything is destroyed. The content is reached through m_popup,
// so this has to precede the reset. An opener that is already gone must have been dropped with
// ForgetOpener, or its list would be used here.
CZQ_DropDownContainer::~CZQ_DropDownContainer()
{
    if (m_openerList)
        m_openerList->RemoveListener(this);
    if (CZQ_BeautyDialog* content = GetPopupDialog())
        content->CZQ_BeautyDialogDesigner::RemoveListener(this);
    m_popup.reset();
    m_commands.clear();
    m_children.clear();
}

// With createPopup false the container can stay without a pop-up until content is set;
// OnOpenerMouseMove treats such a container as a plain entry.
bool CZQ_DropDownContainer::Create(CWnd* owner, int userValue, bool createPopup)
{
    if (!owner)
        return false;
    m_owner = owner;
    m_userValue = userValue;
    if (createPopup)
        EnsurePopup();
    return true;
}

void CZQ_DropDownContainer::EnsurePopup()
{
    if (m_popup)
        return;
    m_popup = std::make_unique<CZQ_DropDownDialog>(this, m_owner);
    // Flags set before the pop-up existed were only stored, so they are handed over now.
    m_popup->SetFlags(m_flags);
}

bool CZQ_DropDownContainer::SetOpener(CZQ_ListenerAccu* opener)
{
    if (!opener)
        return false;
    // Leaves the former opener's list first, so that its events no longer open this pop-up.
    if (m_openerList)
        m_openerList->RemoveListener(this);
    m_openerList = nullptr;
    // The two casts are independent: the listener list delivers the press and mouse events, while
    // the mixin supplies the rectangle and takes messages.
    if (auto* list = dynamic_cast<CZQ_DropDownContainerOpenerListenerAccu*>(opener)) {
        list->AddListener(static_cast<IZQ_DropDownContainerOpenerListener*>(this), 0);
        m_openerList = list;
    }
    if (auto* mixin = dynamic_cast<CZQ_DropDownContainerOpener*>(opener))
        m_opener = mixin;
    return true;
}

// Hands the opener back and clears both pointers. Until another is set, ComputePopupRect falls
// back to the owner's corner.
CZQ_DropDownContainerOpener* CZQ_DropDownContainer::ReleaseOpener()
{
    // The opener may go after this: it is no longer listened to.
    if (m_openerList)
        m_openerList->RemoveListener(this);
    m_openerList = nullptr;
    CZQ_DropDownContainerOpener* opener = m_opener;
    m_opener = nullptr;
    return opener;
}

void CZQ_DropDownContainer::WatchContent(CZQ_BeautyDialog* dialog)
{
    dialog->CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    dialog->ModifyDialogFlags(ZQBDLG_FLG_NOTIFY_WINDOW_PROC, false);
}

// Takes a finished dialog and fits the pop-up to it. Its controls are not reported here, unlike
// after LoadContentDialog; a caller who needs that calls ReportContentControls.
bool CZQ_DropDownContainer::SetContentDialog(CZQ_BeautyDialog* dialog)
{
    if (!dialog)
        return false;
    EnsurePopup();
    m_popup->SetContentDialog(dialog);
    WatchContent(dialog);
    m_popup->FitToContent();
    return true;
}

bool CZQ_DropDownContainer::LoadContentDialog(const char* folder, const char* file, UINT templateId)
{
    EnsurePopup();
    // A dialog already in place is used again. It has to be in the pop-up before loading, because
    // OnDialogSectionRead fetches it from there for the layout event.
    if (!m_popup->GetContentDialog())
        m_popup->SetContentDialog(new CZQ_BeautyDialog());
    CZQ_BeautyDialog* content = m_popup->GetContentDialog();
    // Listening before the load, so the layout event is heard.
    content->CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    const bool loaded = m_popup->LoadContent(folder, file, templateId);
    content->ModifyDialogFlags(ZQBDLG_FLG_NOTIFY_WINDOW_PROC, false);
    // The controls are windows, so they can be listed only once the load has succeeded.
    if (loaded)
        ReportContentControls(content);
    return loaded;
}

void CZQ_DropDownContainer::ReportContentControls(CZQ_BeautyDialog* dialog)
{
    if (!dialog || !dialog->GetSafeHwnd())
        return;
    // Visits direct children only, not controls nested within them. The next sibling is looked up
    // after the event, so a listener must not destroy the control it is told about.
    for (HWND child = ::GetWindow(dialog->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        DispatchContentControl(Sender(), dialog, ::GetDlgCtrlID(child));
}

void CZQ_DropDownContainer::RegisterCommand(std::pair<int, int> valueAndCode, int commandId)
{
    // One entry per control id: registering an id again replaces its value and notification code.
    m_commands[commandId] = valueAndCode;
}

void CZQ_DropDownContainer::SetPlacement(int placement, int gap)
{
    m_placement = placement;
    m_gap = gap;
}

void CZQ_DropDownContainer::SetFlags(DWORD flags)
{
    m_flags = flags;
    if (m_popup)
        m_popup->SetFlags(flags);
}

CZQ_BeautyDialog* CZQ_DropDownContainer::GetPopupDialog() const
{
    return m_popup ? m_popup->GetContentDialog() : nullptr;
}

// Fails only for a null rect. Without content that has a window the size is 0 x 0, and the result
// is an empty rectangle at the right place.
bool CZQ_DropDownContainer::ComputePopupRect(RECT* rect)
{
    if (!rect)
        return false;
    // Without an opener the pop-up opens at the owner's top-left corner.
    RECT opener{};
    if (!m_opener || !m_opener->GetOpenerRect(&opener)) {
        if (m_owner && m_owner->GetSafeHwnd())
            m_owner->GetWindowRect(&opener);
        // Shrinks the owner's rectangle to a point, so the placement works from its corner: an
        // owner at (300, 200) with the default placement and no gap puts the pop-up at (300, 200).
        opener.right = opener.left;
        opener.bottom = opener.top;
    }
    SIZE content{0, 0};
    if (CZQ_BeautyDialog* dialog = GetPopupDialog(); dialog && dialog->GetSafeHwnd()) {
        RECT r;
        dialog->GetWindowRect(&r);
        content = {r.right - r.left, r.bottom - r.top};
    }
    *rect = PlaceDropDown(opener, content, m_placement, m_gap);
    return true;
}

// Does nothing until the pop-up has a window. The place is computed anew on each showing, so it
// follows an opener that has moved.
void CZQ_DropDownContainer::ShowPopup(bool show)
{
    if (!m_popup || !m_popup->GetSafeHwnd())
        return;
    if (!show) {
        m_popup->ShowWindow(SW_HIDE);
        return;
    }
    RECT r;
    ComputePopupRect(&r);
    // Moved before it is shown, so it does not appear at its old place. Activation is left to
    // SW_SHOW below.
    m_popup->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    m_popup->ShowWindow(SW_SHOW);
}

// ---- nesting ----

void CZQ_DropDownContainer::AddChildContainer(std::unique_ptr<CZQ_DropDownContainer> child)
{
    if (!child)
        return;
    // The parent pointer is not owning; it stays valid because the parent owns the child and
    // destroys it.
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

// Climbs to the outermost container and activates its owner. Pop-ups close when another window is
// activated, so this is how a finished command closes them.
void CZQ_DropDownContainer::ActivateRootOwner()
{
    CZQ_DropDownContainer* top = this;
    while (top->m_parent)
        top = top->m_parent;
    if (top->m_owner && top->m_owner->GetSafeHwnd())
        ::SetActiveWindow(top->m_owner->GetSafeHwnd());
}

// Hides this pop-up and those of its ancestors, stopping before the one that is the given window.
// From a grandchild, passing the child's pop-up hides just the grandchild's; a window outside the
// chain hides them all.
void CZQ_DropDownContainer::HidePopupsUpTo(HWND window)
{
    for (CZQ_DropDownContainer* c = this; c; c = c->m_parent) {
        if (c->m_popup && c->m_popup->GetSafeHwnd() == window)
            return;
        c->ShowPopup(false);
    }
}

// Applies the command to all descendants but not to this container's own pop-up. Children without
// a pop-up are passed through, as theirs may have one.
void CZQ_DropDownContainer::ShowChildPopups(int showCommand)
{
    for (auto& child : m_children) {
        if (child->m_popup && child->m_popup->GetSafeHwnd())
            child->m_popup->ShowWindow(showCommand);
        child->ShowChildPopups(showCommand);
    }
}

// Looks at direct children only; deeper pop-ups do not count, unlike in ShowChildPopups.
bool CZQ_DropDownContainer::IsChildPopup(HWND window) const
{
    for (const auto& child : m_children)
        if (child->m_popup && child->m_popup->GetSafeHwnd() == window)
            return true;
    return false;
}

// ---- events ----

void CZQ_DropDownContainer::OnOpenerPressed(const CZQ_Sender&, int)
{
    if (!(m_flags & ZQDDC_OPEN_ON_PRESS))
        return;
    ShowPopup(true);
    DispatchOpened(Sender());
}

void CZQ_DropDownContainer::OnOpenerMouseMove(const CZQ_Sender& sender, int)
{
    // An entry without a pop-up still activates the parent's, which makes an open pop-up of a
    // neighbouring entry lose activation and close.
    if (!m_popup) {
        if (m_parent && m_parent->m_popup && m_parent->m_popup->GetSafeHwnd())
            ::SetActiveWindow(m_parent->m_popup->GetSafeHwnd());
        return;
    }
    // Addresses are compared as void pointers, so the sender must carry the address of the
    // CZQ_DropDownContainerOpener part itself. The visibility test keeps further mouse moves from
    // showing the pop-up again.
    if (sender.m_pSender != static_cast<void*>(m_opener) || !(m_flags & ZQDDC_OPEN_ON_HOVER) ||
        m_popup->IsWindowVisible())
        return;
    // Activating the parent first closes a neighbour's pop-up before this one appears.
    if (m_parent && m_parent->m_popup && m_parent->m_popup->GetSafeHwnd())
        ::SetActiveWindow(m_parent->m_popup->GetSafeHwnd());
    m_opener->SendToOpener(BM_SETCHECK, 1);
    ShowPopup(true);
}

void CZQ_DropDownContainer::OnDialogSectionRead(CZQ_Sender*, tagsZQBDDDialogDesc*, CZQIniFileReader*)
{
    DispatchContentLayout(Sender(), GetPopupDialog());
}

bool CZQ_DropDownContainer::OnDialogWindowProc(CZQ_Sender*, LRESULT*, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND)
        return false;
    const int id = LOWORD(wParam);
    const auto it = m_commands.find(id);
    // Both id and notification code must match. After RegisterCommand({7, BN_CLICKED}, 1001), a
    // click on control 1001 sends value 7; if no listener answers false, the root owner is
    // activated.
    if (it != m_commands.end() && it->second.second == HIWORD(wParam) && DispatchCommand(Sender(), it->second.first))
        ActivateRootOwner();
    return false; // the dialog handles the command as usual
}
