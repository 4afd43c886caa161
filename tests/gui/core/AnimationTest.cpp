// Timers, the animation framework and the decoration-window blend, on the
// window layer's manual clock: time moves only when the test says so.
#include "gui/core/Animation.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/DecorationWindowEffect.h"
#include "gui/core/Timers.h"
#include "platform/win32/Time.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zqlibs::animation;
using zqlibs::timing::TimerTick;

namespace {

// Moves the clock in steps and lets the timers fire after each one.
void Advance(unsigned ms, unsigned step = 30)
{
    for (unsigned done = 0; done < ms; done += step) {
        AdvanceUserClock(std::min(step, ms - done));
        PumpWindowMessages();
    }
}

// An owner of one observable long, like a fader's position.
class Knob {
public:
    Knob() : Value(&m_self, &Knob::GetValue, &Knob::SetValue) { m_self = this; }
    virtual ~Knob() = default;
    conceptual::Property<Knob, long, 3> Value;
    virtual long GetValue() const { return m_value; }
    virtual void SetValue(long v)
    {
        m_value = v;
        history.push_back(v);
    }
    std::vector<long> history;

private:
    Knob* m_self = nullptr;
    long m_value = 0;
};

struct Events : IAnimationBaseEventListener {
    int progress = 0;
    int finished = 0;
    std::vector<unsigned> clocks;
    void OnAnimationProgress(AnimationBaseEventSender&, const AnimationEvent& e) override
    {
        ++progress;
        clocks.push_back(e.clockMs);
        EXPECT_EQ(e.text, "<empty>");
    }
    void OnAnimationFinished(AnimationBaseEventSender&, const AnimationEvent&) override { ++finished; }
};

TimerTick Tick(unsigned elapsed) { return TimerTick{elapsed, 0, 30}; }

// Sets what every move needs: its length, where it ends and its name.
void Aim(Animation<long, Knob>& animation, unsigned durationMs, long endValue, const char* name)
{
    animation.Duration = durationMs;
    animation.EndValue = endValue;
    animation.Name = std::string(name);
}

struct ManualClock : ::testing::Test {
    void SetUp() override { UseManualUserClock(100000); }
    void TearDown() override
    {
        ReleaseSharedAnimationHelper();
        PumpWindowMessages();
        UseRealUserClock();
    }
};

TEST(SmoothInterpolation, WorkedExampleAndTheEndJustShortOfTheDistance)
{
    SmoothInterpolation<long> curve;
    curve.Init(0, 100, 200);
    long value = 0;
    std::vector<long> values;
    for (int i = 0; i < 7; ++i) {
        value += curve.Step(0, 30);
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<long>{5, 20, 42, 65, 85, 97, 99}));

    SmoothInterpolation<short> shortCurve;
    shortCurve.Init(0, 130, 100);
    EXPECT_EQ(shortCurve.Step(0, 100), 129);
}

TEST(AnimationBase, TicksFromStartToEndWithEventsAndCycles)
{
    Knob knob;
    AnimationManager manager;
    Events events;
    {
        Animation<long, Knob> anim(knob.Value);
        Aim(anim, 200, 100, "move");
        anim.GetBase()->AddListener(&events);
        manager.AddAnimation(anim.GetBaseHandle(), true);
        EXPECT_FALSE(manager.IsRunning(anim.GetBaseHandle())) << "pending until the first tick";
        EXPECT_TRUE(manager.HasAnimation("move"));
    }
    for (int i = 0; i < 8; ++i)
        manager.Tick(Tick(30));
    EXPECT_EQ(knob.history, (std::vector<long>{5, 20, 42, 65, 85, 97, 99, 100}));
    EXPECT_EQ(events.progress, 7);
    EXPECT_EQ(events.finished, 1);
    EXPECT_EQ(events.clocks.front(), 0u);
    EXPECT_EQ(manager.GetActiveCount(), 1u) << "dropped at the next tick";
    manager.Tick(Tick(30));
    EXPECT_EQ(manager.GetActiveCount(), 0u);
}

TEST(AnimationBase, DelayZeroDurationRepeatCountAndAlternate)
{
    Knob knob;
    knob.SetValue(7);
    knob.history.clear();
    AnimationManager manager;
    {
        Animation<long, Knob> anim(knob.Value);
        anim.Duration = 0u;
        anim.Delay = 60u;
        anim.EndValue = 50L;
        anim.StartValue = 10L;
        manager.AddAnimation(anim.GetBaseHandle(), false);
        EXPECT_EQ(knob.history, (std::vector<long>{10})) << "an explicit start value is written at Start";
    }
    manager.Tick(Tick(30));
    manager.Tick(Tick(30));
    EXPECT_EQ(knob.history.size(), 1u) << "the target is untouched during the delay";
    manager.Tick(Tick(30));
    EXPECT_EQ(knob.history.back(), 50) << "zero duration: the end value at the first tick after the delay";

    Knob swing;
    AnimationManager m2;
    Events events;
    Animation<long, Knob> anim(swing.Value);
    anim.Duration = 60u;
    anim.EndValue = 10L;
    anim.CyclingBehavior = Alternate;
    anim.RepeatCount = 1u;
    EXPECT_EQ(anim.RepeatCount.Get(), 2u) << "twice the written value";
    anim.GetBase()->AddListener(&events);
    m2.AddAnimation(anim.GetBaseHandle(), false);
    for (int i = 0; i < 12 && !events.finished; ++i)
        m2.Tick(Tick(30));
    EXPECT_EQ(events.finished, 1);
    EXPECT_EQ(swing.GetValue(), 0) << "one trip there and back ends on the first start value";
    EXPECT_NE(std::find(swing.history.begin(), swing.history.end(), 10L), swing.history.end());
}

// Every value the target takes, cycle by cycle: Alternate turns back on the
// eased curve from the end value; Restart writes the start value and begins
// the next cycle at the next tick, without a second delay; ending the cycling
// of an outbound Alternate turns back at once and finishes on the first start
// value when the cycle's time is up.
TEST(AnimationBase, CycleEndsTurnBackRestartOrFinish)
{
    struct Case {
        const char* name;
        ECyclingBehavior cycling;
        unsigned delay;
        int endCyclingAfter; // ticks before EndCycling, -1 never
        std::vector<long> history;
        int ticks;
    };
    const Case cases[] = {
        {"alternate", Alternate, 0, -1, {5, 20, 42, 65, 85, 97, 99, 100, 95, 80, 58, 35, 15, 3, 1, 0}, 16},
        // The second cycle starts at the tick after the restart, without a
        // new delay, and its curve goes on from where the first one ended.
        {"restart", Restart, 60, -1, {5, 20, 42, 65, 85, 97, 99, 100, 0, -9}, 11},
        {"end cycling", Alternate, 0, 3, {5, 20, 42, 40, 34, 25, 15, 0}, 8},
    };
    for (const Case& c : cases) {
        Knob knob;
        AnimationManager manager;
        Events events;
        Animation<long, Knob> anim(knob.Value);
        anim.Duration = 200u;
        anim.Delay = c.delay;
        anim.EndValue = 100L;
        anim.Name = std::string("cycle");
        anim.CyclingBehavior = c.cycling;
        anim.RepeatCount = 1u;
        anim.GetBase()->AddListener(&events);
        manager.AddAnimation(anim.GetBaseHandle(), false);
        for (int i = 0; i < c.ticks; ++i) {
            if (i == c.endCyclingAfter) {
                EXPECT_TRUE(manager.EndCycling("cycle"));
            }
            manager.Tick(Tick(30));
        }
        EXPECT_EQ(events.finished, c.cycling == Restart ? 0 : 1) << c.name;
        EXPECT_EQ(knob.history, c.history) << c.name;
    }
}

TEST(Animation, WrapperPropertiesReadAndWriteTheSharedBase)
{
    Knob knob;
    Animation<long, Knob> anim(knob.Value);
    InterpolationPtr<long> smooth(new SmoothInterpolation<long>);
    anim.StartValue = 3L;
    anim.EndValue = 9L;
    anim.Duration = 120u;
    anim.Delay = 30u;
    anim.CyclingBehavior = Alternate;
    anim.Name = std::string("move");
    anim.Interpolation = smooth;
    auto* base = anim.GetBase();
    EXPECT_EQ(base->StartValue.Get(), 3);
    EXPECT_EQ(anim.StartValue.Get(), 3);
    EXPECT_EQ(base->EndValue.Get(), 9);
    EXPECT_EQ(anim.EndValue.Get(), 9);
    EXPECT_EQ(anim.Duration.Get(), 120u);
    EXPECT_EQ(anim.Delay.Get(), 30u);
    EXPECT_EQ(anim.CyclingBehavior.Get(), Alternate);
    EXPECT_EQ(anim.Name.Get(), "move");
    EXPECT_EQ(anim.Interpolation.Get().Get(), smooth.Get());
}

TEST(AnimationManager, ReplacingByNameAndLosingTheTarget)
{
    auto knob = std::make_unique<Knob>();
    AnimationManager manager;
    Events first;
    {
        Animation<long, Knob> a(knob->Value);
        Aim(a, 300, 100, "anim_01_1");
        a.GetBase()->AddListener(&first);
        manager.AddAnimation(a.GetBaseHandle(), true);
    }
    manager.Tick(Tick(30));
    manager.Tick(Tick(30));
    long reached = knob->GetValue();
    EXPECT_GT(reached, 0);
    {
        Animation<long, Knob> b(knob->Value);
        Aim(b, 300, 0, "anim_01_1");
        manager.AddAnimation(b.GetBaseHandle(), true);
    }
    EXPECT_EQ(manager.GetActiveCount() + manager.GetPendingCount(), 1u);
    for (int i = 0; i < 4; ++i)
        manager.Tick(Tick(30));
    EXPECT_LT(knob->GetValue(), reached) << "the second starts from where the first stopped";
    EXPECT_GT(knob->GetValue(), 0);
    EXPECT_EQ(first.finished, 0) << "a replaced animation sends no finish event";

    knob.reset(); // the target property goes away: the animation stops silently
    manager.Tick(Tick(30));
    manager.Tick(Tick(30));
    EXPECT_EQ(manager.GetActiveCount(), 0u);
}

// A stopped animation keeps its place in the manager (its clock goes on, its
// target rests); without replacement two animations share a name and name
// searches reach the active one before the pending one.
TEST(AnimationManager, StoppedAnimationsStayAndSameNamesFindTheActiveFirst)
{
    Knob knob;
    AnimationManager manager;
    Animation<long, Knob> first(knob.Value);
    Aim(first, 300, 100, "same");
    manager.AddAnimation(first.GetBaseHandle(), false);
    manager.Tick(Tick(30));
    first.Stop();
    const size_t writes = knob.history.size();
    manager.Tick(Tick(30));
    manager.Tick(Tick(30));
    EXPECT_EQ(knob.history.size(), writes) << "a stopped animation does not write";
    EXPECT_EQ(first.GetBase()->GetClock(), 90u) << "its clock keeps advancing";
    EXPECT_TRUE(manager.IsRunning(first.GetBaseHandle())) << "it stays in the active list";

    Animation<long, Knob> second(knob.Value);
    Aim(second, 300, 0, "same");
    manager.AddAnimation(second.GetBaseHandle(), false);
    EXPECT_FALSE(manager.RemoveAnimation(second.GetBaseHandle())) << "removal by identity sees active only";
    EXPECT_TRUE(manager.RemoveAnimationByName("same"));
    EXPECT_FALSE(manager.IsRunning(first.GetBaseHandle())) << "the active one went first";
    EXPECT_TRUE(manager.HasAnimation("same"));
    EXPECT_FALSE(manager.HasAnimation("Same")) << "names match case and all";
    EXPECT_TRUE(manager.RemoveAnimationByName("same"));
    EXPECT_FALSE(manager.HasAnimation("same"));
    EXPECT_EQ(manager.GetPendingCount(), 0u);

    // Each cycle end lowers the doubled repeat count by one.
    Animation<long, Knob> swing(knob.Value);
    swing.Duration = 30u;
    swing.EndValue = 10L;
    swing.CyclingBehavior = Alternate;
    swing.RepeatCount = 3u;
    EXPECT_EQ(swing.RepeatCount.Get(), 6u);
    manager.AddAnimation(swing.GetBaseHandle(), false);
    std::vector<unsigned> left;
    for (int i = 0; i < 12 && !swing.GetBase()->IsFinished(); ++i) {
        manager.Tick(Tick(30));
        left.push_back(swing.RepeatCount.Get());
    }
    EXPECT_EQ(left, (std::vector<unsigned>{6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0}));
}

// Short values form the distance in 16 bits: a move wider than the type
// wraps, exactly as the fader's long values would not.
TEST(SmoothInterpolation, ShortDistanceWrapsInSixteenBits)
{
    SmoothInterpolation<short> narrow;
    narrow.Init(-30000, 30000, 100);
    SmoothInterpolation<long> wide;
    wide.Init(-30000, 30000, 100);
    EXPECT_EQ(narrow.Step(0, 50), static_cast<short>(-2768)) << "60000 wraps to -5536";
    EXPECT_EQ(wide.Step(0, 50), 30000L);
}

TEST_F(ManualClock, WindowsTimerMeasuresRealElapsedTime)
{
    struct Listener : zqlibs::timing::ITimerListener {
        std::vector<TimerTick> ticks;
        void OnTimer(const TimerTick& t) override { ticks.push_back(t); }
    } listener;
    zqlibs::timing::WindowsTimer timer;
    ASSERT_NE(timer.GetSafeHwnd(), nullptr);
    timer.AddListener(&listener);
    timer.SetPeriod(30);
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    AdvanceUserClock(45); // one late tick reports the whole 45 ms
    PumpWindowMessages();
    ASSERT_EQ(listener.ticks.size(), 1u);
    EXPECT_EQ(listener.ticks[0].elapsedMs, 45u);
    EXPECT_EQ(listener.ticks[0].periodMs, 30u);
    timer.SetPeriod(500);
    Advance(60);
    EXPECT_EQ(listener.ticks.back().periodMs, 500u) << "period is reported, the timer keeps its old rate";
    EXPECT_GE(listener.ticks.size(), 3u);
    EXPECT_TRUE(timer.Stop());
    EXPECT_FALSE(timer.Stop()) << "nothing to kill";
    EXPECT_FALSE(timer.IsRunning());
    timer.RemoveListener(&listener);

    // A WM_TIMER of any id reaching the window ticks, even without listeners.
    unsigned before = timer.GetLastTickTime();
    AdvanceUserClock(10);
    timer.SendMessage(WM_TIMER, 77, 0);
    EXPECT_EQ(timer.GetLastTickTime(), before + 10);
}

TEST_F(ManualClock, TimerObjectIsSingleAndReportsElapsedSeconds)
{
    ASSERT_NE(CZQTimerObject::GetInstance(), nullptr) << "the library makes the process's timer object";
    // This test makes its own, so the library's objects go for its duration.
    ReleaseGuiLibraryObjects();
    EXPECT_EQ(CZQTimerObject::GetInstance(), nullptr);
    EXPECT_EQ(CZQTimerObject::GetInstanceCount(), 0u);
    struct Callback : CIZQTimerObjectInterface {
        std::vector<std::pair<unsigned, double>> calls;
        void OnTimerElapsed(unsigned id, double s) override { calls.emplace_back(id, s); }
    } callback;
    {
        CZQTimerObject dummy;
        (void)dummy;
    }
    auto object = std::make_unique<CZQTimerObject>();
    try {
        CZQTimerObject second;
        ADD_FAILURE() << "a second instance must throw";
    } catch (const CZQTextException& e) {
        EXPECT_EQ(e.GetMessage(), "CZQTimerObject::CZQTimerObject (): More than one instance requested. \n");
    }
    EXPECT_EQ(CZQTimerObject::GetInstanceCount(), 1u);
    EXPECT_EQ(object->AddTimer(0, &callback), -1);
    EXPECT_EQ(object->AddTimer(-5, &callback), -1);
    EXPECT_EQ(object->AddTimer(100, nullptr), -1);
    EXPECT_FALSE(object->RemoveTimer(0));
    EXPECT_FALSE(object->RemoveTimer(12345));
    // The first report counts from AddTimer, each later one from the one
    // before (the performance counter runs at 1 GHz).
    UseManualPerformanceCounter(0);
    int id = object->AddTimer(50, &callback);
    ASSERT_GT(id, 0);
    for (LONGLONG nanoseconds : {70'000'000LL, 40'000'000LL}) {
        AdvancePerformanceCounter(nanoseconds);
        Advance(60, 60);
    }
    UseRealPerformanceCounter();
    ASSERT_EQ(callback.calls.size(), 2u);
    EXPECT_EQ(callback.calls[0].first, unsigned(id));
    EXPECT_DOUBLE_EQ(callback.calls[0].second, 0.07);
    EXPECT_DOUBLE_EQ(callback.calls[1].second, 0.04);
    EXPECT_TRUE(object->RemoveTimer(unsigned(id)));
    size_t calls = callback.calls.size();
    Advance(120, 60);
    EXPECT_EQ(callback.calls.size(), calls);
    object->AddTimer(50, &callback);
    object.reset();
    Advance(120, 60);
    EXPECT_EQ(callback.calls.size(), calls) << "destroying the instance kills its timers";
    CreateGuiLibraryObjects();
}

TEST_F(ManualClock, SharedHelperRunsAnimationsOnItsThirtyMillisecondTimer)
{
    Knob knob;
    Events events;
    {
        Animation<long, Knob> anim(knob.Value);
        Aim(anim, 200, 100, "fade");
        anim.Start(true);
        anim.GetBase()->AddListener(&events);
    }
    SmartPointer<AnimationHelper> helper = GetSharedAnimationHelper();
    EXPECT_EQ(helper->GetTimer()->GetPeriod(), 30u);
    helper.Release();
    Advance(30 * 8);
    EXPECT_EQ(knob.GetValue(), 100);
    EXPECT_EQ(events.finished, 1);
}

TEST_F(ManualClock, DecorationBlendFadesInAndOutAndHides)
{
    SmartPointer<CZQ_DecorationWindow> window(new CZQ_DecorationWindow(nullptr));
    ASSERT_TRUE(window->LayeredSupported.Get());
    window->Alpha.Set(0);
    {
        CZQDecorationWindowBlendEffect effect(window, true);
        EXPECT_EQ(effect.GetInitialAlpha(), 0);
        effect.BlendIn();
        EXPECT_TRUE(window->IsWindowVisible());
        Advance(30 * 9);
        EXPECT_EQ(window->Alpha.Get(), 100);
        EXPECT_EQ(effect.ExpectedFrames.Get(), 6.0) << "200 / 30";
        EXPECT_EQ(effect.DeliveredFrames.Get(), 7.0);
        effect.BlendOut();
        Advance(30 * 9);
        EXPECT_EQ(window->Alpha.Get(), 0);
        EXPECT_FALSE(window->IsWindowVisible()) << "hidden when the blend-out ends";

        effect.Animated = false;
        effect.BlendIn();
        EXPECT_EQ(window->Alpha.Get(), 100) << "at once";
        effect.BlendOut();
        EXPECT_EQ(window->Alpha.Get(), 0);
        EXPECT_TRUE(window->IsWindowVisible()) << "an immediate blend-out leaves the window shown";
        effect.Animated = true;
        effect.BlendIn();
    } // destroyed while shown with blendOutOnDestroy: a blend-out starts
    Advance(30 * 9);
    EXPECT_EQ(window->Alpha.Get(), 0);
}

TEST_F(ManualClock, ABlendOnAnotherWindowLeavesTheRunningOneToEnd)
{
    SmartPointer<CZQ_DecorationWindow> first(new CZQ_DecorationWindow(nullptr));
    SmartPointer<CZQ_DecorationWindow> second(new CZQ_DecorationWindow(nullptr));
    first->Alpha.Set(0);
    second->Alpha.Set(0);
    CZQDecorationWindowBlendEffect fading(first, false);
    CZQDecorationWindowBlendEffect rising(second, false);
    fading.BlendIn();
    Advance(30 * 9);
    ASSERT_EQ(first->Alpha.Get(), 100);
    fading.BlendOut();
    Advance(30 * 3);
    ASSERT_GT(first->Alpha.Get(), 0);
    rising.BlendIn();
    Advance(30 * 9);
    EXPECT_EQ(second->Alpha.Get(), 100);
    EXPECT_EQ(first->Alpha.Get(), 0) << "the first window's fade ran on";
    EXPECT_FALSE(first->IsWindowVisible());
    // A blend of the same window still supersedes its own running one.
    rising.BlendOut();
    Advance(30 * 2);
    rising.BlendIn();
    Advance(30 * 9);
    EXPECT_EQ(second->Alpha.Get(), 100);
    EXPECT_TRUE(second->IsWindowVisible()) << "the dropped blend-out sends no finish event";
}

TEST_F(ManualClock, DecorationBlendTakesTheCallersAlphaDurationsAndDelays)
{
    SmartPointer<CZQ_DecorationWindow> window(new CZQ_DecorationWindow(nullptr));
    window->Alpha.Set(0);
    CZQDecorationWindowBlendEffect effect(window, false);
    effect.TargetAlpha = static_cast<unsigned char>(160);
    effect.BlendInDuration = 60u;
    effect.BlendInDelay = 90u;
    effect.BlendOutDuration = 120u;
    effect.BlendOutDelay = 30u;
    // Distinct values catch a property bound to another one's accessors.
    EXPECT_EQ(effect.BlendInDuration.Get(), 60u);
    EXPECT_EQ(effect.BlendInDelay.Get(), 90u);
    EXPECT_EQ(effect.BlendOutDuration.Get(), 120u);
    EXPECT_EQ(effect.BlendOutDelay.Get(), 30u);
    effect.BlendIn();
    Advance(60);
    EXPECT_EQ(window->Alpha.Get(), 0) << "still in the delay";
    Advance(30 * 6);
    EXPECT_EQ(window->Alpha.Get(), 160);
    EXPECT_EQ(effect.TargetAlpha.Get(), 160);
}

TEST_F(ManualClock, DecorationBlendWithoutAWindowOrDestroyFadeLeavesThingsAsTheyAre)
{
    CZQDecorationWindowBlendEffect empty(SmartPointer<CZQ_DecorationWindow>(), true);
    empty.BlendIn();
    empty.BlendOut();
    EXPECT_EQ(empty.GetInitialAlpha(), 0);
    EXPECT_FALSE(GetSharedAnimationHelper()->GetManager()->HasAnimation("opacityanimation"));

    SmartPointer<CZQ_DecorationWindow> window(new CZQ_DecorationWindow(nullptr));
    window->Alpha.Set(30);
    {
        CZQDecorationWindowBlendEffect effect(window, false);
        EXPECT_EQ(effect.GetInitialAlpha(), 30);
        effect.BlendIn();
        Advance(30 * 9);
        ASSERT_EQ(window->Alpha.Get(), 100);
    } // shown, but no blend-out on destruction
    Advance(30 * 9);
    EXPECT_EQ(window->Alpha.Get(), 100);
    EXPECT_TRUE(window->IsWindowVisible());
}

// A long job on the window thread pumps only paints and the animations'
// ticks: a fade begun before it still ends, and nothing else is run.
TEST_F(ManualClock, AThreadThatRunsOnlyTheAnimationTicksStillEndsAFade)
{
    SmartPointer<CZQ_DecorationWindow> window(new CZQ_DecorationWindow(nullptr));
    window->Alpha.Set(0);
    CZQDecorationWindowBlendEffect effect(window, false);
    effect.BlendIn();
    Advance(30 * 9);
    ASSERT_EQ(window->Alpha.Get(), 100);
    effect.BlendOut();
    ASSERT_TRUE(PostMessage(window->GetSafeHwnd(), WM_USER + 7, 0, 0));
    for (int step = 0; step < 9; ++step) {
        AdvanceUserClock(30);
        RunDueAnimationTicks();
    }
    EXPECT_EQ(window->Alpha.Get(), 0);
    EXPECT_FALSE(window->IsWindowVisible());
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, window->GetSafeHwnd(), WM_USER + 7, WM_USER + 7, PM_REMOVE)) << "left waiting";
}

} // namespace
