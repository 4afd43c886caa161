#include "gui/core/ListenerAccu.h"

void CZQ_ListenerAccu::AddListener(CZQ_Listener* listener, DWORD mask)
{
    if (!listener)
        return;
    SetListenerMask(listener, mask);
    CListenerAccu<CZQ_Listener>::AddListener(listener);
}

void CZQ_ListenerAccu::SetListenerMask(CZQ_Listener* listener, DWORD mask)
{
    if (!listener)
        return;
    for (auto& entry : m_masks)
        if (entry.first == listener) {
            entry.second = mask;
            return;
        }
    if (mask != 0)
        m_masks.emplace_back(listener, mask);
}

void CZQ_ListenerAccu::DetachListener(CZQ_Listener* listener)
{
    if (listener)
        RemoveListener(listener);
}

DWORD CZQ_ListenerAccu::GetListenerMask(CZQ_Listener* listener) const
{
    if (!listener)
        return 0;
    for (const auto& entry : m_masks)
        if (entry.first == listener)
            return entry.second;
    return 0;
}

void CZQPropertyChangedListenerAccu::NotifyPropertyChanged(CZQ_Sender* sender, int propertyId)
{
    Dispatch<CZQPropertyChangedListener>(m_dwBusy, EVENT_PROPERTY_CHANGED, EVENT_PROPERTY_CHANGED, EListenerRule::None,
                                         [&](CZQPropertyChangedListener* l) {
                                             l->OnPropertyChanged(sender, propertyId);
                                             return false;
                                         });
}
