// The animation framework: an animation moves one observable property from
// a start value to an end value along an easing curve, after an optional
// delay, once or in cycles. One manager, ticked by one 30 ms window timer,
// runs every animation of the process; animations carry names so that a new
// move of the same object can replace the old one.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "gui/core/Property.h"
#include "gui/core/Timers.h"

#include <cmath>
#include <list>
#include <string>

namespace zqlibs::animation {

// At a cycle end, Once finishes, Restart sets the target back to the start value and Alternate
// swaps the two ends. Without a repeat count the last two go on until the behaviour is changed or
// the animation is removed.
enum ECyclingBehavior { Once = 1, Restart = 2, Alternate = 3 };

template <class T>
class IInterpolation {
public:
    // Returns the change since the previous call, not a position. The animation adds it to the
    // target's present value, so an implementation has to remember how far it has already gone.
    virtual T Step(unsigned int previousTimeMs, unsigned int elapsedMs) = 0;
    virtual void Init(T start, T end, unsigned int durationMs) = 0;
    virtual ~IInterpolation() = default;
};

// (1 - cos(P x)) / 2 eased over the duration, with P the single-precision pi.
template <class T>
class SmoothInterpolation : public IInterpolation<T> {
public:
    // Example for 0 to 100 over 300 ms with 30 ms ticks: the first call has x = 0.1, f = 0.024 and
    // value 2, so it returns 2; the second has x = 0.2, f = 0.095 and value 9, so it returns 7.
    T Step(unsigned int, unsigned int elapsedMs) override
    {
        m_totalMs += elapsedMs;
        // While the duration is 0, AnimationBase::Tick goes straight to its end branch once the
        // delay is over and calls no Step, so it does not reach this division.
        long double x = static_cast<long double>(m_totalMs) / static_cast<long double>(static_cast<int>(m_durationMs));
        const long double P = static_cast<long double>(3.1415927f);
        // Moving the angle back by a quarter turn turns the sine into a negative cosine: f is 0 at
        // x = 0, 0.5 halfway and 1 at x = 1, with a slow start and a slow finish.
        long double angle = x * P - P * 0.5L;
        long double f = (std::sin(angle) + 1.0L) * 0.5L;
        T distance = static_cast<T>(m_end - m_start);
        // The offset is cut to a whole number towards zero, so an offset below 1 gives no
        // movement. Keeping the cut value in m_previous stops the losses adding up: the deltas
        // always sum to the latest offset.
        T value = static_cast<T>(static_cast<long long>(f * distance));
        T delta = static_cast<T>(value - m_previous);
        m_previous = value;
        return delta;
    }
    void Init(T start, T end, unsigned int durationMs) override
    {
        m_start = start;
        m_end = end;
        m_durationMs = durationMs;
        // m_previous is an offset from the start value, not a property value, so it begins at 0
        // whatever the start is.
        m_previous = 0;
        m_totalMs = 0;
    }

private:
    T m_start{}, m_end{}, m_previous{};
    unsigned int m_durationMs = 0;
    unsigned int m_totalMs = 0;
};

// Free of the value type, so that the manager can keep animations of different property types in
// one list.
class IAnimation {
public:
    virtual ~IAnimation() = default;
    virtual void Tick(const timing::TimerTick& tick) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsFinished() = 0;
    virtual std::string GetName() = 0;
    virtual void SetCyclingBehavior(ECyclingBehavior value) = 0;
};

class IAnimationBaseEventListener;

class AnimationBaseEventSender : public CListenerAccu<IAnimationBaseEventListener> {
public:
    template <class F>
    void Dispatch(F f)
    {
        if (IsEmpty())
            return;
        Walk([&](IAnimationBaseEventListener* l) {
            f(l);
            return true;
        });
    }
};

struct AnimationEvent {
    std::string name;
    std::string text;
    // The clock before this tick's time is added, and it includes the delay: the first progress
    // event after a 60 ms delay with 30 ms ticks reports 60.
    unsigned int clockMs;
    unsigned int durationMs;
    unsigned int delayMs;
    // Points at the tick being handled and is not a copy, so a listener must not keep it beyond
    // the callback.
    const timing::TimerTick* tick;
};

class IAnimationBaseEventListener {
public:
    virtual ~IAnimationBaseEventListener() = default;
    virtual void OnAnimationProgress(AnimationBaseEventSender& sender, const AnimationEvent& event) = 0;
    virtual void OnAnimationFinished(AnimationBaseEventSender& sender, const AnimationEvent& event) = 0;
};

template <class T>
using InterpolationPtr = SmartPointer<IInterpolation<T>>;

// The eight properties that both the animation base and its wrapper carry,
// bound to the owner's accessors of the same names.
template <class Self, class T>
class AnimationProperties {
public:
    // The properties take the address of m_owner, not its value, so they can be built in this base
    // while the owner is still under construction. They are usable once BindProperties has filled
    // the pointer.
    AnimationProperties()
        : StartValue(&m_owner, &Self::GetStartValue, &Self::SetStartValue),
          EndValue(&m_owner, &Self::GetEndValue, &Self::SetEndValue),
          Duration(&m_owner, &Self::GetDuration, &Self::SetDuration), Delay(&m_owner, &Self::GetDelay, &Self::SetDelay),
          CyclingBehavior(&m_owner, &Self::GetCyclingBehavior, &Self::SetCyclingBehavior),
          RepeatCount(&m_owner, &Self::GetRepeatCount, &Self::SetRepeatCount),
          Name(&m_owner, &Self::GetName, &Self::SetName),
          Interpolation(&m_owner, &Self::GetInterpolation, &Self::SetInterpolation)
    {
    }

private:
    Self* m_owner = nullptr; // filled by the owner as the last step of its constructor

public:
    conceptual::Property<Self, T, 3> StartValue;
    conceptual::Property<Self, T, 3> EndValue;
    conceptual::Property<Self, unsigned int, 3> Duration;
    conceptual::Property<Self, unsigned int, 3> Delay;
    conceptual::Property<Self, ECyclingBehavior, 3> CyclingBehavior;
    conceptual::Property<Self, unsigned int, 3> RepeatCount;
    conceptual::Property<Self, std::string, 3> Name;
    conceptual::Property<Self, SmartPointer<IInterpolation<T>>, 3> Interpolation;

protected:
    void BindProperties(Self* owner) { m_owner = owner; }
};

// Two flags carry the life cycle: m_running lets Tick move the target, and m_alive, once false,
// tells the manager to drop the animation. The target is not owned; listening to it is how the
// animation learns that it has gone.
template <class T, class Owner>
class AnimationBase : public IAnimation,
                      public AnimationBaseEventSender,
                      public IPropertyListener,
                      public AnimationProperties<AnimationBase<T, Owner>, T> {
    using Self = AnimationBase<T, Owner>;

public:
    explicit AnimationBase(conceptual::Property<Owner, T, 3>& target)
        : m_target(&target), m_interpolation(new SmoothInterpolation<T>)
    {
        this->BindProperties(this);
        m_target->AddListener(this);
    }
    ~AnimationBase() override
    {
        // After OnPropertyDestroyed the pointer leads to a dead property, so unsubscribing would
        // touch freed memory.
        if (!m_targetGone)
            m_target->RemoveListener(this);
        m_interpolation.Release();
    }

    // ---- IAnimation ----
    void Start() override
    {
        m_clockMs = 0;
        // A start value set by the caller is written to the target; otherwise the animation starts
        // where the target stands. With the target at 40 and an end of 100, the distance is 60.
        if (m_explicitStart)
            m_target->Set(m_startValue);
        else
            m_startValue = m_target->Get();
        // Init comes after the start value is settled, since the curve works out its distance from
        // it. Start leaves m_alive alone, so a finished animation is not revived; a new one is
        // needed.
        m_interpolation->Init(m_startValue, m_endValue, m_durationMs);
        m_running = true;
    }
    // Only halts the movement. IsFinished stays false, so the manager keeps the animation listed
    // and Tick goes on counting its clock.
    void Stop() override { m_running = false; }
    bool IsFinished() override { return !m_alive; }
    std::string GetName() override { return m_name; }
    void SetCyclingBehavior(ECyclingBehavior value) override
    {
        // Leaving Alternate on the way out turns the animation round, so that it ends at its
        // starting point: on a move from 0 to 100 standing at 60, the new range is 60 to 0. On the
        // way back it is already heading there and nothing changes.
        if (m_outbound && m_cycling == Alternate) {
            m_outbound = false;
            m_endValue = m_startValue;
            m_startValue = m_target->Get();
            m_interpolation->Init(m_startValue, m_endValue, m_durationMs);
        }
        m_cycling = value;
    }
    void Tick(const timing::TimerTick& tick) override
    {
        unsigned int advance = tick.elapsedMs;
        // Until the delay is used up only the clock moves. With a 60 ms delay and 30 ms ticks, the
        // calls at clock 0 and 30 wait and the one at 60 makes the first step.
        if (m_running && m_clockMs >= m_delayMs) {
            if (m_clockMs < m_delayMs + m_durationMs) {
                T delta = m_interpolation->Step(tick.previousTimeMs, tick.elapsedMs);
                // Adding to the present value keeps changes that other code makes to the property
                // during the move, until the final Set overrides them.
                m_target->Set(static_cast<T>(m_target->Get() + delta));
                AnimationEvent e = MakeEvent(tick);
                Dispatch([&](IAnimationBaseEventListener* l) { l->OnAnimationProgress(*this, e); });
            } else {
                // Sets the exact end, which the cut-off steps may have missed.
                m_target->Set(m_endValue);
                // Counting is off until SetRepeatCount is called; the counter then stays at its
                // initial 1 and a cycling animation does not run out.
                if (m_countCycleEnds)
                    --m_remainingCycleEnds;
                if (m_cycling == Restart) {
                    // Brings the clock back to the delay, so later cycles do not wait again. The
                    // unsigned difference may wrap, and the addition below wraps it back: with
                    // delay 100 and clock 430, the sum is 100.
                    advance = m_delayMs - m_clockMs;
                    m_target->Set(m_startValue);
                } else if (m_cycling == Alternate) {
                    m_outbound = !m_outbound;
                    advance = m_delayMs - m_clockMs;
                    // Swaps the ends: the old start becomes the goal and the target's value, just
                    // set to the old end, becomes the start. A move from 0 to 100 continues as 100
                    // to 0.
                    m_endValue = m_startValue;
                    m_startValue = m_target->Get();
                    m_interpolation->Init(m_startValue, m_endValue, m_durationMs);
                } else {
                    // Once ends at its first cycle end whatever repeat count was set.
                    m_remainingCycleEnds = 0;
                }
                if (m_remainingCycleEnds == 0) {
                    m_running = false;
                    // Both flags are cleared before the listeners run, so they already see a
                    // finished animation.
                    m_alive = false;
                    AnimationEvent e = MakeEvent(tick);
                    Dispatch([&](IAnimationBaseEventListener* l) { l->OnAnimationFinished(*this, e); });
                }
            }
        }
        m_clockMs += advance;
    }

    // ---- IPropertyListener ----
    void OnPropertyDestroyed() override
    {
        // Clearing m_running keeps Tick off the vanished target, and clearing m_alive makes the
        // manager drop the animation on its next tick.
        m_alive = false;
        m_running = false;
        m_targetGone = true;
    }

    bool IsRunningFlag() const { return m_running; }
    unsigned int GetClock() const { return m_clockMs; }

    // ---- accessors of the properties ----
    T GetStartValue() const { return m_startValue; }
    void SetStartValue(T v)
    {
        m_startValue = v;
        // Stays set from here on, so each later Start writes the start value to the target.
        m_explicitStart = true;
    }
    T GetEndValue() const { return m_endValue; }
    void SetEndValue(T v) { m_endValue = v; }
    unsigned int GetDuration() const { return m_durationMs; }
    // Set it before Start. The curve receives its duration in Init, so a change during a move
    // shifts the end test in Tick but not the running curve.
    void SetDuration(unsigned int v) { m_durationMs = v; }
    unsigned int GetDelay() const { return m_delayMs; }
    void SetDelay(unsigned int v) { m_delayMs = v; }
    ECyclingBehavior GetCyclingBehavior() const { return m_cycling; }
    unsigned int GetRepeatCount() const { return m_remainingCycleEnds; }
    void SetRepeatCount(unsigned int v)
    {
        m_countCycleEnds = true;
        // Counts cycle ends, two for each repeat: a count of 3 allows 6 ends, which in Alternate
        // is three trips out and back. GetRepeatCount returns the ends still left, so it gives 6
        // right after this call.
        m_remainingCycleEnds = v * 2;
    }
    void SetName(std::string v) { m_name = std::move(v); }
    InterpolationPtr<T> GetInterpolation() const { return m_interpolation; }
    // Must not be null and belongs before Start, which calls Init on it.
    void SetInterpolation(InterpolationPtr<T> v) { m_interpolation = v; }

private:
    AnimationEvent MakeEvent(const timing::TimerTick& tick) const
    {
        return AnimationEvent{m_name, "<empty>", m_clockMs, m_durationMs, m_delayMs, &tick};
    }

    conceptual::Property<Owner, T, 3>* m_target;
    T m_startValue{};
    T m_endValue{};
    unsigned int m_durationMs = 0;
    unsigned int m_delayMs = 0;
    unsigned int m_clockMs = 0;
    // Starts above zero so that the finish test in Tick fails for an uncounted cycling animation.
    unsigned int m_remainingCycleEnds = 1;
    ECyclingBehavior m_cycling = Once;
    bool m_running = false;
    bool m_alive = true;
    bool m_explicitStart = false;
    bool m_outbound = true;
    bool m_targetGone = false;
    bool m_countCycleEnds = false;
    std::string m_name;
    InterpolationPtr<T> m_interpolation;
};

using AnimationPtr = SmartPointer<IAnimation>;

class AnimationManager {
public:
    AnimationManager() = default;
    virtual ~AnimationManager() = default;
    virtual void Tick(const timing::TimerTick& tick);
    virtual void AddAnimation(AnimationPtr animation, bool replaceSameName);
    virtual bool RemoveAnimationByName(const std::string& name);
    virtual bool RemoveAnimation(AnimationPtr animation);
    virtual bool EndCycling(const std::string& name);
    virtual bool IsRunning(const AnimationPtr& animation);
    virtual bool HasAnimation(const std::string& name);
    virtual void RemoveAll();
    size_t GetActiveCount() const { return m_active.size(); }
    size_t GetPendingCount() const { return m_pending.size(); }

private:
    std::list<AnimationPtr> m_active;
    std::list<AnimationPtr> m_pending;
};

class AnimationHelper : public timing::ITimerListener {
public:
    AnimationHelper();
    ~AnimationHelper() override;
    void OnTimer(const timing::TimerTick& tick) override;
    SmartPointer<AnimationManager> GetManager() const { return m_manager; }
    SmartPointer<timing::WindowsTimer> GetTimer() const { return m_timer; }

private:
    SmartPointer<AnimationManager> m_manager;
    SmartPointer<timing::WindowsTimer> m_timer;
};

SmartPointer<AnimationHelper> GetSharedAnimationHelper();
// Ends the shared helper (program exit; tests start over with a fresh one).
// Runs the ticks of the shared animations that are due, for a thread busy
// with a long job that pumps only paints: a fade begun before the job ends
// instead of standing half done over the screen until it is over.
void RunDueAnimationTicks();
void ReleaseSharedAnimationHelper();

// An IAnimation handle that shares the animation base with its owner.
template <class T, class Owner>
class Animation : public AnimationProperties<Animation<T, Owner>, T> {
    using Self = Animation<T, Owner>;
    using Base = AnimationBase<T, Owner>;

public:
    explicit Animation(conceptual::Property<Owner, T, 3>& target) : m_base(new Base(target))
    {
        // Binds the properties to this wrapper, so an assignment passes through its virtual
        // setters and from there to the shared base.
        this->BindProperties(this);
    }
    // Gives up just this handle. An animation the manager still lists runs on after its wrapper is
    // gone.
    virtual ~Animation() { m_base.Release(); }
    // The properties refer to the m_owner inside this very object, and a memberwise copy would not
    // redirect them.
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    virtual void Start(AnimationHelper* helper, bool replaceSameName)
    {
        if (!m_base || !helper)
            return;
        SmartPointer<AnimationManager> manager = helper->GetManager();
        if (!manager)
            return;
        // Hands over a shared handle, so from here the manager keeps the animation alive too.
        manager->AddAnimation(m_base, replaceSameName);
    }
    virtual void Start(bool replaceSameName)
    {
        SmartPointer<AnimationHelper> helper = GetSharedAnimationHelper();
        if (helper)
            Start(helper.Get(), replaceSameName);
    }
    virtual void Stop()
    {
        if (Base* b = GetBase())
            b->Stop();
    }
    virtual T GetStartValue() const { return GetBase() ? GetBase()->StartValue.Get() : T{}; }
    virtual void SetStartValue(T v)
    {
        if (Base* b = GetBase())
            b->StartValue.Set(v);
    }
    virtual T GetEndValue() const { return GetBase() ? GetBase()->EndValue.Get() : T{}; }
    virtual void SetEndValue(T v)
    {
        if (Base* b = GetBase())
            b->EndValue.Set(v);
    }
    virtual unsigned int GetDuration() const { return GetBase() ? GetBase()->Duration.Get() : 0; }
    virtual void SetDuration(unsigned int v)
    {
        if (Base* b = GetBase())
            b->Duration.Set(v);
    }
    virtual unsigned int GetDelay() const { return GetBase() ? GetBase()->Delay.Get() : 0; }
    virtual void SetDelay(unsigned int v)
    {
        if (Base* b = GetBase())
            b->Delay.Set(v);
    }
    // Without a base the getters return the values a new base starts with, such as 1 here and Once
    // for the cycling behaviour.
    virtual unsigned int GetRepeatCount() const { return GetBase() ? GetBase()->RepeatCount.Get() : 1; }
    virtual void SetRepeatCount(unsigned int v)
    {
        if (Base* b = GetBase())
            b->RepeatCount.Set(v);
    }
    virtual ECyclingBehavior GetCyclingBehavior() const { return GetBase() ? GetBase()->CyclingBehavior.Get() : Once; }
    virtual void SetCyclingBehavior(ECyclingBehavior v)
    {
        if (Base* b = GetBase())
            b->CyclingBehavior.Set(v);
    }
    virtual std::string GetName() const { return GetBase() ? GetBase()->Name.Get() : std::string(); }
    virtual void SetName(std::string v)
    {
        if (Base* b = GetBase())
            b->Name.Set(std::move(v));
    }
    virtual InterpolationPtr<T> GetInterpolation() const
    {
        return GetBase() ? GetBase()->Interpolation.Get() : InterpolationPtr<T>();
    }
    virtual void SetInterpolation(InterpolationPtr<T> v)
    {
        if (Base* b = GetBase())
            b->Interpolation.Set(v);
    }

    // The animation base (events are subscribed on it); null when it could not be made.
    Base* GetBase() const { return static_cast<Base*>(m_base.Get()); }
    // The handle to pass to IsRunning and RemoveAnimation, which compare the object's address and
    // not its name.
    const AnimationPtr& GetBaseHandle() const { return m_base; }

private:
    // Held through its IAnimation side so the manager's copies share one count.
    AnimationPtr m_base;
};

} // namespace zqlibs::animation
