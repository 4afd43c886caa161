// Darkening a window while a modal dialog runs over it: a click-through
// decoration window of one colour laid over it, faded in when the window is
// disabled and out when it is enabled again.
#pragma once

#include "gui/core/DecorationWindowEffect.h"

class CZQ_DarkenWndProvider {
    using Self = CZQ_DarkenWndProvider;

public:
    CZQ_DarkenWndProvider();
    virtual ~CZQ_DarkenWndProvider();
    CZQ_DarkenWndProvider(const CZQ_DarkenWndProvider&) = delete;
    CZQ_DarkenWndProvider& operator=(const CZQ_DarkenWndProvider&) = delete;

    virtual void CreateDarkenWindow(CWnd* owner);
    virtual int DestroyDarkenWindow();
    virtual void SetDarkenParams(int blendInDuration, int blendInDelay, int blendOutDuration, int blendOutDelay,
                                 BYTE targetAlpha, const COLORREF* color);
    virtual DWORD EnableDarkening(bool enable);
    virtual bool IsDarkeningEnabled() const { return (m_state & kEnabled) != 0; }
    virtual bool IsDarkened() const { return (m_state & kDarkened) != 0; }
    virtual void Darken(bool on);
    virtual void HideDarkenWindow();

    bool HasDarkenWindow() const { return static_cast<bool>(m_window); }
    void SetDarkenWindowSize(const int size[2]);
    void SetDarkenWindowPosition(const int position[2]);
    // Lays the darkening over the owner's whole window, frame and caption too.
    void FitDarkenWindowTo(CWnd* owner);
    void CopyOwnerRegion(CWnd* owner);
    void BringDarkenWindowToTop();
    void ResetAnimationCheck(int threshold);
    // True when the fades deliver too few frames: later darkenings switch at once.
    bool CheckAnimationSpeed(double minRatio);

    SmartPointer<CZQ_DecorationWindow> GetDecorationWindow() const { return m_window; }
    conceptual::Property<Self, SmartPointer<CZQ_DecorationWindow>, 1> DecorationWindow;

protected:
    CZQDecorationWindowBlendEffect* Effect() const { return m_effect.Get(); }

private:
    static constexpr DWORD kEnabled = 0x1;
    static constexpr DWORD kDarkened = 0x2;

    Self* m_owner = nullptr;
    SmartPointer<CZQ_DecorationWindow> m_window;
    BYTE m_targetAlpha = 130;
    int m_blendInDuration = 600;
    int m_blendInDelay = 0;
    int m_blendOutDuration = 300;
    int m_blendOutDelay = 0;
    SmartPointer<CZQDecorationWindowBlendEffect> m_effect;
    DWORD m_state = kEnabled;
    int m_blendInCount = 0;
    int m_speedCheckThreshold = 1;
};

// Switches a provider's darkening off for its lifetime, so code that
// disables a window for a moment does not make it flash dark.
class CZQDarkeningWndDisabler {
public:
    explicit CZQDarkeningWndDisabler(CZQ_DarkenWndProvider* provider);
    virtual ~CZQDarkeningWndDisabler();
    CZQDarkeningWndDisabler(const CZQDarkeningWndDisabler&) = delete;
    CZQDarkeningWndDisabler& operator=(const CZQDarkeningWndDisabler&) = delete;

private:
    CZQ_DarkenWndProvider* m_provider;
    bool m_savedEnabled = true;
};
