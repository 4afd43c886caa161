/*
 * New animations are started at once but wait in a pending list until the next tick moves them to
 * the active list and advances them. Lookups by name search both lists, while removal and the
 * running test by pointer look at the active list alone. A helper created on first use owns the
 * manager and the timer, and its timer callback drives the manager's tick.
 */
#include "gui/core/Animation.h"

namespace zqlibs::animation {

void AnimationManager::Tick(const timing::TimerTick& tick)
{
    // Finished animations leave before the walk, so one that ends in this tick stays listed until
    // the next. AddAnimation appends to m_pending, so an animation added by a listener during the
    // walk waits for the next tick.
    m_active.remove_if([](const AnimationPtr& a) { return a->IsFinished(); });
    m_active.splice(m_active.end(), m_pending);
    for (auto& a : m_active)
        a->Tick(tick);
}

void AnimationManager::AddAnimation(AnimationPtr animation, bool replaceSameName)
{
    if (!animation)
        return;
    // Must come before the push: with no older namesake left, the search would find and remove the
    // new animation itself.
    if (replaceSameName)
        RemoveAnimationByName(animation->GetName());
    m_pending.push_back(animation);
    animation->Start();
}

bool AnimationManager::RemoveAnimationByName(const std::string& name)
{
    for (auto* list : {&m_active, &m_pending})
        for (auto it = list->begin(); it != list->end(); ++it)
            if ((*it)->GetName() == name) {
                // Erasing invalidates the iterator, so the search ends here; a second animation of
                // the same name would stay.
                list->erase(it);
                return true;
            }
    return false;
}

bool AnimationManager::RemoveAnimation(AnimationPtr animation)
{
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
        if (it->Get() == animation.Get()) {
            m_active.erase(it);
            return true;
        }
    return false;
}

bool AnimationManager::EndCycling(const std::string& name)
{
    for (auto* list : {&m_active, &m_pending})
        for (auto& a : *list)
            if (a->GetName() == name) {
                // The animation is not cut off: it runs on to its next cycle end, where Once
                // finishes it.
                a->SetCyclingBehavior(Once);
                return true;
            }
    return false;
}

bool AnimationManager::IsRunning(const AnimationPtr& animation)
{
    for (auto& a : m_active)
        if (a.Get() == animation.Get())
            return true;
    return false;
}

bool AnimationManager::HasAnimation(const std::string& name)
{
    for (auto* list : {&m_pending, &m_active})
        for (auto& a : *list)
            if (a->GetName() == name)
                return true;
    return false;
}

void AnimationManager::RemoveAll()
{
    m_active.clear();
    m_pending.clear();
}

AnimationHelper::AnimationHelper() : m_manager(new AnimationManager), m_timer(new timing::WindowsTimer)
{
    m_timer->AddListener(this);
    m_timer->SetPeriod(30);
    m_timer->Start();
}

AnimationHelper::~AnimationHelper()
{
    // The timer is silenced and unhooked before the manager goes, so no tick can reach a helper
    // that is being taken apart.
    if (m_timer) {
        m_timer->Stop();
        m_timer->RemoveListener(this);
        if (m_timer->GetSafeHwnd())
            m_timer->DestroyWindow();
    }
    m_timer.Release();
    m_manager.Release();
}

void AnimationHelper::OnTimer(const timing::TimerTick& tick)
{
    if (m_manager)
        m_manager->Tick(tick);
}

namespace {
SmartPointer<AnimationHelper>& SharedHelper()
{
    // Built on the first call, which avoids depending on the initialisation order of globals in
    // other source files.
    static SmartPointer<AnimationHelper> helper;
    return helper;
}
} // namespace

SmartPointer<AnimationHelper> GetSharedAnimationHelper()
{
    SmartPointer<AnimationHelper>& h = SharedHelper();
    if (!h)
        h = SmartPointer<AnimationHelper>(new AnimationHelper);
    return h;
}

void ReleaseSharedAnimationHelper() { SharedHelper().Release(); }

void RunDueAnimationTicks()
{
    const SmartPointer<AnimationHelper>& helper = SharedHelper();
    // Reads the stored pointer directly, so a call before the first animation creates neither
    // helper nor timer.
    SmartPointer<timing::WindowsTimer> timer = helper ? helper->GetTimer() : SmartPointer<timing::WindowsTimer>();
    HWND window = timer ? timer->GetSafeHwnd() : nullptr;
    if (!window)
        return;
    MSG msg;
    // Both filters name WM_TIMER and the window is the timer's own, so input for other windows
    // stays queued.
    while (::PeekMessage(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE))
        ::DispatchMessage(&msg);
}

} // namespace zqlibs::animation
