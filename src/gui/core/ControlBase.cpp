/*
 * Binds the public properties of a control to virtual getters and setters, and stores most of
 * their values in one settings record owned by the object. The properties name virtual methods, so
 * an override in a derived class takes effect without touching the property object. The setters
 * that store a value check the record first and do nothing once it is gone. SetState is the one
 * setter here that also tells the listeners, through RaisePropertyChanged.
 */
#include "gui/core/ControlBase.h"

#include "platform/mfc/Wnd.h"

CZQ_ControlBase::CZQ_ControlBase()
    : NotificationId(&m_owner, &Self::GetNotificationId, &Self::SetNotificationId),
      IsCreated(&m_owner, &Self::GetIsCreated), AuxValue(&m_owner, &Self::GetAuxValue, &Self::SetAuxValue),
      Tag(&m_owner, &Self::GetTag, &Self::SetTag),
      ExtendedFlags(&m_owner, &Self::GetExtendedFlags, &Self::SetExtendedFlags),
      Flags(&m_owner, &Self::GetFlags, &Self::SetFlags), AuxFlags(&m_owner, &Self::GetAuxFlags, &Self::SetAuxFlags),
      State(&m_owner, &Self::GetState, &Self::SetState), Position(&m_owner, &Self::GetPosition, &Self::SetPosition),
      Bounds(&m_owner, &Self::GetBounds, &Self::SetBounds), Size(&m_owner, &Self::GetSize, &Self::SetSize),
      IsValid(&m_owner, &Self::GetIsValid), Visibility(&m_owner, &Self::GetVisibility, &Self::SetVisibility),
      Alpha(&m_owner, &Self::GetAlpha, &Self::SetAlpha),
      PrimaryColor(&m_owner, &Self::GetPrimaryColor, &Self::SetPrimaryColor),
      Text(&m_owner, &Self::GetText, &Self::SetText),
      SecondaryColor(&m_owner, &Self::GetSecondaryColor, &Self::SetSecondaryColor),
      ExtraRect(&m_owner, &Self::GetExtraRect, &Self::SetExtraRect),
      ExtraValue(&m_owner, &Self::GetExtraValue, &Self::SetExtraValue), m_settings(new ControlSettings)
{
    // Each property was given the address of m_owner before m_owner itself had a value, as it is
    // declared after them. The owner is usable from this assignment on, so nothing may go through
    // a property earlier in construction.
    m_owner = this;
}

CZQ_ControlBase::~CZQ_ControlBase() { m_settings.Release(); }

BOOL CZQ_ControlBase::Redraw()
{
    // A cross-cast: this class does not derive from CWnd, so the cast succeeds when the derived
    // class also has CWnd as a base. The window must exist too; before creation the handle is null
    // and the call returns FALSE.
    auto* window = dynamic_cast<CWnd*>(this);
    if (!window || !window->GetSafeHwnd())
        return FALSE;
    return window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CZQ_ControlBase::OnCreated()
{
    if (m_settings)
        m_settings->created = 1;
}

void CZQ_ControlBase::RaisePropertyChanged(int propertyId)
{
    // The sender lives on the stack for the length of this call, so a listener must not keep the
    // pointer.
    CZQ_Sender sender(this, 0);
    NotifyPropertyChanged(&sender, propertyId);
}

// Without a settings record (only while the object is torn down) the
// getters answer the defaults; created and the auxiliary value then read 1.
unsigned int CZQ_ControlBase::GetNotificationId() const { return m_settings ? m_settings->notificationId : ~0u; }
void CZQ_ControlBase::SetNotificationId(unsigned int id)
{
    if (m_settings)
        m_settings->notificationId = id;
}
int CZQ_ControlBase::GetAuxValue() const { return m_settings ? m_settings->auxValue : 1; }
void CZQ_ControlBase::SetAuxValue(int value)
{
    if (m_settings)
        m_settings->auxValue = value;
}
int CZQ_ControlBase::GetIsCreated() const { return m_settings ? m_settings->created : 1; }
CString CZQ_ControlBase::GetTag() const { return m_settings ? m_settings->tag : CString(); }
void CZQ_ControlBase::SetTag(CString tag)
{
    if (m_settings)
        m_settings->tag = tag;
}
unsigned int CZQ_ControlBase::GetFlags() const { return m_settings ? m_settings->flags : 0; }
void CZQ_ControlBase::SetFlags(unsigned int flags)
{
    if (m_settings)
        m_settings->flags = flags;
}
unsigned int CZQ_ControlBase::GetExtendedFlags() const { return m_settings ? m_settings->extendedFlags : 0; }
void CZQ_ControlBase::SetExtendedFlags(unsigned int flags)
{
    if (m_settings)
        m_settings->extendedFlags = flags;
}
unsigned int CZQ_ControlBase::GetAuxFlags() const { return m_settings ? m_settings->auxFlags : 0; }
void CZQ_ControlBase::SetAuxFlags(unsigned int flags)
{
    if (m_settings)
        m_settings->auxFlags = flags;
}
unsigned int CZQ_ControlBase::GetState() const { return m_settings ? m_settings->state : 1; }
void CZQ_ControlBase::SetState(unsigned int state)
{
    // Setting the same value again raises nothing. A fresh record holds 1, so SetState(1) is
    // silent, while SetState(2) stores 2 and raises ZQPROP_STATE.
    if (!m_settings || m_settings->state == state)
        return;
    // Stored before the change is raised, so a listener that reads the state back gets the new
    // value.
    m_settings->state = state;
    RaisePropertyChanged(ZQPROP_STATE);
}
CZQPoint<int> CZQ_ControlBase::GetPosition() const { return m_settings ? m_settings->position : CZQPoint<int>(); }
void CZQ_ControlBase::SetPosition(CZQPoint<int> position)
{
    // Position, size and bounds are separate fields: writing one neither adjusts the others nor
    // moves a window nor raises a change.
    if (m_settings)
        m_settings->position = position;
}
CZQSize<int> CZQ_ControlBase::GetSize() const { return m_settings ? m_settings->size : CZQSize<int>(); }
void CZQ_ControlBase::SetSize(CZQSize<int> size)
{
    if (m_settings)
        m_settings->size = size;
}
CZQIntRect CZQ_ControlBase::GetBounds() const { return m_settings ? m_settings->bounds : CZQIntRect(); }
void CZQ_ControlBase::SetBounds(CZQIntRect bounds)
{
    if (m_settings)
        m_settings->bounds = bounds;
}
EVisibility CZQ_ControlBase::GetVisibility() const { return m_settings ? m_settings->visibility : ZQ_VISIBLE; }
void CZQ_ControlBase::SetVisibility(EVisibility visibility)
{
    if (m_settings)
        m_settings->visibility = visibility;
}
