// Fading a decoration window in and out by animating its Alpha property.
#pragma once

#include "gui/core/Animation.h"
#include "gui/core/LayeredWindow.h"

class IZQDecorationWindowEffect {
public:
    virtual ~IZQDecorationWindowEffect() = default;
    virtual void BlendIn() = 0;
    virtual void BlendOut() = 0;
};

// Registers itself as listener of the blends it starts, so it must stay at one address until the
// destructor signs it off. A null window is accepted; BlendIn and BlendOut then do nothing.
class CZQDecorationWindowBlendEffect : public IZQDecorationWindowEffect,
                                       public zqlibs::animation::IAnimationBaseEventListener {
    using Self = CZQDecorationWindowBlendEffect;

public:
    CZQDecorationWindowBlendEffect(SmartPointer<CZQ_DecorationWindow> window, bool blendOutOnDestroy);
    ~CZQDecorationWindowBlendEffect() override;
    // The properties and the listener registration point into this object, so a copy would end up
    // working on the original.
    CZQDecorationWindowBlendEffect(const CZQDecorationWindowBlendEffect&) = delete;
    CZQDecorationWindowBlendEffect& operator=(const CZQDecorationWindowBlendEffect&) = delete;

    // Properties forward to the virtual getters and setters, so an override in a derived class
    // takes effect here too. Those with 3 as last argument are bound to both, those with 1 to a
    // getter only.
    conceptual::Property<Self, unsigned char, 3> TargetAlpha;
    conceptual::Property<Self, unsigned int, 3> BlendInDuration;
    conceptual::Property<Self, unsigned int, 3> BlendInDelay;
    conceptual::Property<Self, unsigned int, 3> BlendOutDuration;
    conceptual::Property<Self, unsigned int, 3> BlendOutDelay;
    conceptual::Property<Self, bool, 3> Animated;
    conceptual::Property<Self, double, 1> ExpectedFrames;
    conceptual::Property<Self, double, 1> DeliveredFrames;

    void BlendIn() override;
    void BlendOut() override;
    // The setters only store a value for the next BlendIn or BlendOut; they do not touch a running
    // blend.
    virtual void SetTargetAlpha(unsigned char v) { m_targetAlpha = v; }
    virtual unsigned char GetTargetAlpha() const { return m_targetAlpha; }
    virtual void SetBlendInDuration(unsigned int v) { m_blendInDurationMs = v; }
    virtual unsigned int GetBlendInDuration() const { return m_blendInDurationMs; }
    virtual void SetBlendInDelay(unsigned int v) { m_blendInDelayMs = v; }
    virtual unsigned int GetBlendInDelay() const { return m_blendInDelayMs; }
    virtual void SetBlendOutDuration(unsigned int v) { m_blendOutDurationMs = v; }
    virtual unsigned int GetBlendOutDuration() const { return m_blendOutDurationMs; }
    virtual void SetBlendOutDelay(unsigned int v) { m_blendOutDelayMs = v; }
    virtual unsigned int GetBlendOutDelay() const { return m_blendOutDelayMs; }
    virtual void SetAnimated(bool v) { m_animated = v; }
    virtual bool GetAnimated() const { return m_animated; }
    virtual double GetExpectedFrames() const { return m_expectedFrames; }
    virtual double GetDeliveredFrames() const { return m_deliveredFrames; }

    void OnAnimationProgress(zqlibs::animation::AnimationBaseEventSender& sender,
                             const zqlibs::animation::AnimationEvent& event) override;
    void OnAnimationFinished(zqlibs::animation::AnimationBaseEventSender& sender,
                             const zqlibs::animation::AnimationEvent& event) override;

    unsigned char GetInitialAlpha() const { return m_initialAlpha; }

private:
    void StartBlend(unsigned int durationMs, unsigned char endValue, unsigned int delayMs);

    // The properties are given the address of this pointer, as they are constructed before it. It
    // is null until the constructor body sets it, so they are usable only from then on.
    Self* m_self = nullptr;
    SmartPointer<CZQ_DecorationWindow> m_window;
    unsigned char m_targetAlpha = 100;
    // End value of each fade-out; stays 0 when there is no window to read it from.
    unsigned char m_initialAlpha = 0;
    unsigned int m_blendInDurationMs = 200;
    unsigned int m_blendInDelayMs = 0;
    unsigned int m_blendOutDurationMs = 200;
    unsigned int m_blendOutDelayMs = 0;
    // The direction last asked for, not what is on screen: it is already false while a fade-out is
    // still running.
    bool m_shown = false;
    bool m_animated = true;
    bool m_blendOutOnDestroy;
    int m_deliveredFrames = 0;
    // Set to 0 by an animated BlendIn and computed when that fade finishes.
    int m_expectedFrames = 0;
    // The base of the last blend started, so the effect can leave its
    // listener list when it goes before the blend does.
    zqlibs::animation::AnimationPtr m_lastBlend;
};
