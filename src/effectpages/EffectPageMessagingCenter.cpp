#include "effectpages/EffectPageMessagingCenter.h"

#include "audio/SampleBase.h"
#include "effectpages/FrameLoop.h"
#include "effectpages/MotionPage.h"
#include "effectpages/OptimizePage.h"
#include "listeners/EffectPageServices.h"

void EffectPageMessagingCenter::Register(IEffectPage* page)
{
    if (page)
        m_pages.insert(page);
}

void EffectPageMessagingCenter::Unregister(IEffectPage* page) { m_pages.erase(page); }

IEffectPage* EffectPageMessagingCenter::GetFirstPage() const { return m_pages.empty() ? nullptr : *m_pages.begin(); }

IEffectPage* EffectPageMessagingCenter::GetNextPage(IEffectPage* page) const
{
    // Walks never change the set (pages activated through the interface do
    // not register), so a page that is not in it has no place to go on from.
    auto at = m_pages.find(page);
    if (at == m_pages.end() || ++at == m_pages.end())
        return nullptr;
    return *at;
}

EffectPageMessagingCenter* EffectPageMessagingCenter::Get()
{
    return SampleBase ? static_cast<EffectPageMessagingCenter*>(SampleBase->sb_EffectPageHub) : nullptr;
}

void InstallEffectPageHub()
{
    EffectPageServices& services = GetEffectPageServices();
    services.CreateEffectPageHub = []() -> void* { return new EffectPageMessagingCenter; };
    services.DestroyEffectPageHub = [](void* hub) { delete static_cast<EffectPageMessagingCenter*>(hub); };
    services.ToggleInterlaceInterpolation = ToggleInterlaceInterpolation;
    services.ToggleAntiFlickerFilter = ToggleAntiFlickerFilter;
    services.ToggleCropEdgeStabilisation = ToggleCropEdgeStabilisation;
    services.LoopFrameOfCurrentObject = LoopFrameOfCurrentObject;
    services.ApplyMotionEffect = [](PlayListEntry* object, int command) { ApplyQuickMotion(object, command); };
}

void RemoveEffectPageHub()
{
    EffectPageServices& services = GetEffectPageServices();
    services.CreateEffectPageHub = nullptr;
    services.DestroyEffectPageHub = nullptr;
    services.ToggleInterlaceInterpolation = nullptr;
    services.ToggleAntiFlickerFilter = nullptr;
    services.ToggleCropEdgeStabilisation = nullptr;
    services.LoopFrameOfCurrentObject = nullptr;
    services.ApplyMotionEffect = nullptr;
}
