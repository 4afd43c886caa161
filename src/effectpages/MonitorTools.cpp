/*
 * Connects a page's listeners to the video monitor and switches the monitor's rectangle and
 * colour-picking tools. The monitor pointer is the shared state: while it is null, the tool calls
 * do nothing.
 */
#include "effectpages/MonitorTools.h"

#include "editing/Questions.h"

bool ConfirmMonitorToolHint(const std::string& text, const char* key)
{
    constexpr UINT kOkButton = 2719, kCancelButton = 1583;
    return AskYesNoRemembered(key, text, kOkButton, kCancelButton, false) == 1;
}

void CVideoMonitorTools::Attach(CTrackerOwnerListener* tracker, CPipetteListener* pipette)
{
    // Runs before the members are overwritten, so the old listeners are the ones removed.
    Detach();
    m_owner = GetVideoMonitorTrackerOwner();
    m_tracker = tracker;
    m_pipette = pipette;
    if (!m_owner)
        return;
    m_owner->AddListener(m_tracker);
    if (CPipetteOwnerListenerAccu* owner = PipetteOwner(); owner && m_pipette)
        owner->AddListener(m_pipette);
}

void CVideoMonitorTools::Detach()
{
    if (!m_owner)
        return;
    // Nobody would hear the tools any more: a monitor left armed would
    // swallow the user's clicks.
    SetRectangles(false);
    if (m_pipette)
        SetPipette(false);
    m_owner->RemoveListener(m_tracker);
    if (CPipetteOwnerListenerAccu* owner = PipetteOwner(); owner && m_pipette)
        owner->RemoveListener(m_pipette);
    // Makes a further Detach, such as the destructor's, do nothing.
    m_owner = nullptr;
}

void CVideoMonitorTools::SetRectangles(bool on)
{
    if (m_owner)
        m_owner->SetTrackerFlags(on ? 1 : 0);
}

void CVideoMonitorTools::SetPipette(bool on)
{
    if (CPipetteOwnerListenerAccu* owner = PipetteOwner())
        owner->SetPipetteOn(on);
}

bool CVideoMonitorTools::GetMonitorRect(RECT* rect) const { return m_owner && m_owner->GetTrackerMonitorRect(rect); }

CPipetteOwnerListenerAccu* CVideoMonitorTools::PipetteOwner() const
{
    // Gives null without a monitor, and also for a monitor that is no pipette owner.
    return dynamic_cast<CPipetteOwnerListenerAccu*>(m_owner);
}
