#include "gui/dialogs/DarkenWndProvider.h"

#include "gui/core/SafeWindow.h"

CZQ_DarkenWndProvider::CZQ_DarkenWndProvider() : DecorationWindow(&m_owner, &Self::GetDecorationWindow)
{
    m_owner = this;
}

CZQ_DarkenWndProvider::~CZQ_DarkenWndProvider()
{
    m_effect.Release();
    m_window.Release();
}

void CZQ_DarkenWndProvider::CreateDarkenWindow(CWnd* owner)
{
    m_window = SmartPointer<CZQ_DecorationWindow>(new CZQ_DecorationWindow(owner));
    if (m_window) {
        m_window->ShowWindow(SW_HIDE);
        m_window->Alpha = 0;
        m_effect = SmartPointer<CZQDecorationWindowBlendEffect>(new CZQDecorationWindowBlendEffect(m_window, false));
    }
    FitDarkenWindowTo(owner);
    CopyOwnerRegion(owner);
}

void CZQ_DarkenWndProvider::FitDarkenWindowTo(CWnd* owner)
{
    if (!owner || !owner->GetSafeHwnd())
        return;
    RECT r;
    owner->GetWindowRect(&r);
    const int size[2] = {int(r.right - r.left), int(r.bottom - r.top)};
    const int position[2] = {int(r.left), int(r.top)};
    SetDarkenWindowSize(size);
    SetDarkenWindowPosition(position);
}

int CZQ_DarkenWndProvider::DestroyDarkenWindow()
{
    if (!m_window)
        return 0;
    int result = m_window->DestroyWindow();
    m_effect.Release();
    m_window.Release();
    return result;
}

void CZQ_DarkenWndProvider::SetDarkenParams(int blendInDuration, int blendInDelay, int blendOutDuration,
                                            int blendOutDelay, BYTE targetAlpha, const COLORREF* color)
{
    m_blendInDuration = blendInDuration;
    m_blendInDelay = blendInDelay;
    m_blendOutDuration = blendOutDuration;
    m_blendOutDelay = blendOutDelay;
    m_targetAlpha = targetAlpha;
    if (m_window && color)
        m_window->Color = RGBAColor<short>(GetRValue(*color), GetGValue(*color), GetBValue(*color), 255);
}

DWORD CZQ_DarkenWndProvider::EnableDarkening(bool enable)
{
    m_state = enable ? m_state | kEnabled : m_state & ~kEnabled;
    return m_state;
}

void CZQ_DarkenWndProvider::Darken(bool on)
{
    if (!m_window || !m_effect)
        return;
    if (on && IsDarkeningEnabled()) {
        ++m_blendInCount;
        m_effect->TargetAlpha = m_targetAlpha;
        m_effect->BlendInDuration = unsigned(m_blendInDuration);
        m_effect->BlendInDelay = unsigned(m_blendInDelay);
        m_state |= kDarkened;
        m_effect->BlendIn();
    } else {
        m_effect->BlendOutDuration = unsigned(m_blendOutDuration);
        m_effect->BlendOutDelay = unsigned(m_blendOutDelay);
        m_state &= ~kDarkened;
        m_effect->BlendOut();
    }
}

void CZQ_DarkenWndProvider::HideDarkenWindow()
{
    if (!m_window)
        return;
    m_window->Alpha = 0;
    SafeShowWindow(m_window.Get(), SW_HIDE);
}

void CZQ_DarkenWndProvider::SetDarkenWindowSize(const int size[2])
{
    if (m_window)
        m_window->Size = CZQSize<int>(size[0], size[1]);
}

void CZQ_DarkenWndProvider::SetDarkenWindowPosition(const int position[2])
{
    if (m_window)
        m_window->Position = CZQPoint<int>(position[0], position[1]);
}

void CZQ_DarkenWndProvider::CopyOwnerRegion(CWnd* owner)
{
    if (owner && m_window)
        m_window->CopyWindowRegion(owner);
}

void CZQ_DarkenWndProvider::BringDarkenWindowToTop()
{
    if (m_window)
        m_window->BringWindowToTop();
}

void CZQ_DarkenWndProvider::ResetAnimationCheck(int threshold)
{
    m_blendInCount = 0;
    m_speedCheckThreshold = threshold;
}

bool CZQ_DarkenWndProvider::CheckAnimationSpeed(double minRatio)
{
    if (!m_effect || m_blendInCount <= m_speedCheckThreshold)
        return false;
    const double expected = m_effect->ExpectedFrames.Get();
    const double delivered = m_effect->DeliveredFrames.Get();
    const bool slow = expected != 0 && delivered / expected != 0 && delivered > 1.0 && delivered / expected < minRatio;
    if (slow || minRatio == 0) {
        m_effect->Animated = false;
        return true;
    }
    m_effect->Animated = true;
    return false;
}

CZQDarkeningWndDisabler::CZQDarkeningWndDisabler(CZQ_DarkenWndProvider* provider) : m_provider(provider)
{
    if (m_provider) {
        m_savedEnabled = m_provider->IsDarkeningEnabled();
        m_provider->EnableDarkening(false);
    }
}

CZQDarkeningWndDisabler::~CZQDarkeningWndDisabler()
{
    if (m_provider)
        m_provider->EnableDarkening(m_savedEnabled);
}
