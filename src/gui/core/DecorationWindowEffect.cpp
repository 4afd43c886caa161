/*
 * Fades a decoration window by starting blends on its Alpha property and listening to them.
 * BlendIn shows the window and fades to the target alpha; BlendOut fades back to the alpha found
 * at construction, and the window is hidden when that blend reports its end. Both go through
 * StartBlend when animated and set Alpha directly otherwise. m_shown tells the finish handler
 * which direction was asked for last.
 */
#include "gui/core/DecorationWindowEffect.h"

#include "gui/core/SafeWindow.h"

#include <cstdint>
#include <string>

using namespace zqlibs::animation;

CZQDecorationWindowBlendEffect::CZQDecorationWindowBlendEffect(SmartPointer<CZQ_DecorationWindow> window,
                                                               bool blendOutOnDestroy)
    : TargetAlpha(&m_self, &Self::GetTargetAlpha, &Self::SetTargetAlpha),
      BlendInDuration(&m_self, &Self::GetBlendInDuration, &Self::SetBlendInDuration),
      BlendInDelay(&m_self, &Self::GetBlendInDelay, &Self::SetBlendInDelay),
      BlendOutDuration(&m_self, &Self::GetBlendOutDuration, &Self::SetBlendOutDuration),
      BlendOutDelay(&m_self, &Self::GetBlendOutDelay, &Self::SetBlendOutDelay),
      Animated(&m_self, &Self::GetAnimated, &Self::SetAnimated), ExpectedFrames(&m_self, &Self::GetExpectedFrames),
      DeliveredFrames(&m_self, &Self::GetDeliveredFrames), m_window(window), m_blendOutOnDestroy(blendOutOnDestroy)
{
    if (m_window)
        m_initialAlpha = static_cast<unsigned char>(m_window->Alpha.Get());
    m_self = this;
}

CZQDecorationWindowBlendEffect::~CZQDecorationWindowBlendEffect()
{
    // The fade-out has to start before the listener is removed, because StartBlend registers this
    // object again and replaces m_lastBlend.
    if (m_shown && m_blendOutOnDestroy)
        BlendOut();
    // A blend that outlives the effect must not call it any more.
    if (m_lastBlend)
        static_cast<AnimationBaseEventSender*>(static_cast<AnimationBase<short, CZQ_LayeredWindow>*>(m_lastBlend.Get()))
            ->RemoveListener(this);
    m_lastBlend.Release();
    m_window.Release();
}

void CZQDecorationWindowBlendEffect::StartBlend(unsigned int durationMs, unsigned char endValue, unsigned int delayMs)
{
    Animation<short, CZQ_LayeredWindow> blend(m_window->Alpha);
    // Starting a blend supersedes the running one of the same name: the name
    // carries the window, so a fade on one window never stops another's
    // where it stands, leaving that window shown half dark.
    blend.Name = "opacityanimation:" + std::to_string(reinterpret_cast<uintptr_t>(m_window.Get()));
    blend.Duration = durationMs;
    blend.EndValue = short(endValue);
    blend.Delay = delayMs;
    if (SmartPointer<AnimationHelper> helper = GetSharedAnimationHelper())
        blend.Start(helper.Get(), true);
    if (auto* base = blend.GetBase()) {
        base->AddListener(this);
        // The finish handler does not look at the sender, so an older blend must not go on
        // reporting here. If both handles name the same base, removing would drop the listener
        // just added.
        if (m_lastBlend && m_lastBlend.Get() != blend.GetBaseHandle().Get())
            static_cast<AnimationBase<short, CZQ_LayeredWindow>*>(m_lastBlend.Get())->RemoveListener(this);
        m_lastBlend = blend.GetBaseHandle();
    }
}

void CZQDecorationWindowBlendEffect::BlendIn()
{
    if (!m_window)
        return;
    SafeShowWindow(m_window.Get(), SW_SHOW);
    if (m_animated) {
        // Only BlendIn resets the count; frames of a following fade-out are added to it.
        m_deliveredFrames = 0;
        m_expectedFrames = 0;
        StartBlend(m_blendInDurationMs, m_targetAlpha, m_blendInDelayMs);
    } else {
        m_window->Alpha.Set(m_targetAlpha);
    }
    m_shown = true;
}

void CZQDecorationWindowBlendEffect::BlendOut()
{
    if (!m_window)
        return;
    if (m_animated)
        StartBlend(m_blendOutDurationMs, m_initialAlpha, m_blendOutDelayMs);
    else
        m_window->Alpha.Set(m_initialAlpha);
    m_shown = false;
}

void CZQDecorationWindowBlendEffect::OnAnimationProgress(AnimationBaseEventSender&, const AnimationEvent&)
{
    ++m_deliveredFrames;
}

void CZQDecorationWindowBlendEffect::OnAnimationFinished(AnimationBaseEventSender&, const AnimationEvent& event)
{
    // Only a fade-in updates the expected count, as duration over timer period cut to a whole
    // number: 200 ms at a period of 30 gives 6. A zero period is skipped to avoid dividing by it.
    if (m_shown) {
        SmartPointer<AnimationHelper> helper = GetSharedAnimationHelper();
        if (helper && helper->GetTimer()) {
            unsigned int p = helper->GetTimer()->GetPeriod();
            if (p)
                m_expectedFrames = int(event.durationMs / p);
        }
    }
    // Still false here means that no BlendIn came after the BlendOut, so the window may go.
    if (m_window && !m_shown)
        SafeShowWindow(m_window.Get(), SW_HIDE);
}
