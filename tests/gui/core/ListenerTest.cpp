// Listener lists, masks, dispatch rules and observable properties.
#include "gui/core/ListenerAccu.h"
#include "gui/core/Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ITestListener : public virtual CZQ_Listener {
public:
    virtual bool OnFirst(int) { return false; }
    virtual bool OnSecond(int) { return false; }
    virtual CString OnText() { return CString(); }
};

class OtherListener : public virtual CZQ_Listener {};

std::vector<std::string> g_calls;

class Recorder : public ITestListener {
public:
    Recorder(std::string name, bool answer = false) : m_name(std::move(name)), m_answer(answer) {}
    bool OnFirst(int) override
    {
        g_calls.push_back(m_name + ":1");
        if (m_reenter)
            m_nested = m_reenter();
        return m_answer;
    }
    bool OnSecond(int) override
    {
        g_calls.push_back(m_name + ":2");
        return m_answer;
    }
    CString OnText() override { return CString(m_text.c_str()); }

    std::string m_name;
    bool m_answer;
    std::string m_text;
    std::function<bool()> m_reenter;
    bool m_nested = false;
};

// A list of two events with the bits 0x1 and 0x2.
class TestAccu : public CZQ_ListenerAccu {
public:
    bool First(int v, EListenerRule rule)
    {
        return Dispatch<ITestListener>(m_busy, 0x1, 0x1, rule, [&](ITestListener* l) { return l->OnFirst(v); });
    }
    bool Second(int v, EListenerRule rule)
    {
        return Dispatch<ITestListener>(m_busy, 0x2, 0x2, rule, [&](ITestListener* l) { return l->OnSecond(v); });
    }
    CString Text()
    {
        return DispatchText<ITestListener>(m_busy, 0x4, 0x4, [](ITestListener* l) { return l->OnText(); });
    }
    DWORD m_busy = 0;
};

} // namespace

TEST(ListenerAccuTest, RegistrationAndMasks)
{
    g_calls.clear();
    TestAccu accu;
    Recorder a("a"), b("b");
    accu.AddListener(&a, 0x2);
    accu.AddListener(&b, 0);
    accu.AddListener(&a, 0x2); // once only
    accu.AddListener(nullptr, 0x1);
    EXPECT_EQ(accu.GetCount(), 2);
    accu.First(0, EListenerRule::None);
    accu.Second(0, EListenerRule::None);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:1", "a:2", "b:2"}));

    // A later registration with mask 0 turns a into a listener of everything.
    accu.AddListener(&a, 0);
    EXPECT_EQ(accu.GetListenerMask(&a), 0u);
    accu.DetachListener(&a);
    EXPECT_EQ(accu.GetCount(), 1);
    accu.AddListener(&a, 0);
    g_calls.clear();
    accu.First(0, EListenerRule::None);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:1", "a:1"})); // insertion order

    // A listener without the interface is passed over.
    OtherListener other;
    accu.AddListener(&other, 0);
    g_calls.clear();
    accu.First(0, EListenerRule::None);
    EXPECT_EQ(g_calls.size(), 2u);
    accu.RemoveAllListeners();
    EXPECT_TRUE(accu.IsEmpty());
}

TEST(ListenerAccuTest, ResultRules)
{
    TestAccu empty;
    EXPECT_FALSE(empty.First(0, EListenerRule::Any));
    EXPECT_FALSE(empty.First(0, EListenerRule::First));
    EXPECT_TRUE(empty.First(0, EListenerRule::All));
    EXPECT_EQ(empty.Text(), "");

    TestAccu accu;
    Recorder no1("n1", false), yes("y", true), no2("n2", false);
    accu.AddListener(&no1, 0);
    accu.AddListener(&yes, 0);
    accu.AddListener(&no2, 0);

    g_calls.clear();
    EXPECT_TRUE(accu.First(0, EListenerRule::First));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"n1:1", "y:1"}));
    g_calls.clear();
    EXPECT_FALSE(accu.First(0, EListenerRule::All));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"n1:1"}));
    g_calls.clear();
    EXPECT_TRUE(accu.First(0, EListenerRule::Any));
    EXPECT_EQ(g_calls.size(), 3u);

    no2.m_text = "second";
    yes.m_text = "";
    EXPECT_EQ(accu.Text(), "second");
}

TEST(ListenerAccuTest, NestedDispatchAndRemovalDuringAWalk)
{
    TestAccu accu;
    Recorder a("a"), b("b"), c("c");
    accu.AddListener(&a, 0);
    accu.AddListener(&b, 0);
    accu.AddListener(&c, 0);
    // The same event raised again from a listener is dropped; another event runs.
    a.m_reenter = [&] {
        bool same = accu.First(1, EListenerRule::All); // busy: the default (true), nobody called
        accu.Second(1, EListenerRule::None);
        return same;
    };
    g_calls.clear();
    accu.First(0, EListenerRule::None);
    EXPECT_TRUE(a.m_nested);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "a:2", "b:2", "c:2", "b:1", "c:1"}));

    // A listener that removes itself and the next one mid-walk.
    a.m_reenter = [&] {
        accu.RemoveListener(&a);
        accu.RemoveListener(&b);
        return false;
    };
    g_calls.clear();
    accu.First(0, EListenerRule::None);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "c:1"}));
    EXPECT_EQ(accu.GetCount(), 1);
    EXPECT_EQ(accu.m_busy, 0u);
}

TEST(ListenerAccuTest, AssignCopiesTheOtherList)
{
    TestAccu a, b;
    Recorder x("x"), y("y");
    a.AddListener(&x, 0);
    b.AddListener(&y, 0);
    b.AddListener(&x, 0);
    a.Assign(b);
    g_calls.clear();
    a.First(0, EListenerRule::None);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"y:1", "x:1"}));
    a.Assign(a);
    EXPECT_EQ(a.GetCount(), 2);
}

namespace {

class Owner {
public:
    Owner() : Width(&m_self, &Owner::GetWidth, &Owner::SetWidth), Name(&m_self, &Owner::GetName) { m_self = this; }
    virtual ~Owner() = default;
    virtual int GetWidth() const { return m_width; }
    virtual void SetWidth(int w) { m_width = w; }
    CString GetName() const { return "owner"; }

    Owner* m_self = nullptr;
    int m_width = 1;
    conceptual::Property<Owner, int, conceptual::ReadWrite> Width;
    conceptual::Property<Owner, CString, conceptual::ReadOnly> Name;
};

class Derived : public Owner {
public:
    int GetWidth() const override { return m_width * 10; }
};

class DestroyWatcher : public IPropertyListener {
public:
    explicit DestroyWatcher(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    void OnPropertyDestroyed() override { m_log.push_back(m_id); }
    std::vector<int>& m_log;
    int m_id;
};

struct Counted {
    explicit Counted(int& deaths) : m_deaths(deaths) {}
    ~Counted() { ++m_deaths; }
    int& m_deaths;
};

} // namespace

TEST(PropertyTest, GettersSettersAndDestruction)
{
    Derived d;
    Owner& base = d;
    EXPECT_EQ(base.Width.Get(), 10); // the derived getter through the base's property
    EXPECT_EQ(base.Width.Set(4), 4);
    EXPECT_EQ(d.m_width, 4);
    EXPECT_EQ(base.Name.Set("other"), "other"); // read-only: nothing changes
    EXPECT_EQ(base.Name.Get(), "owner");

    // Before its owner's constructor fills the slot, a property answers the default.
    Owner* unset = nullptr;
    conceptual::Property<Owner, int> early(&unset, &Owner::GetWidth, &Owner::SetWidth);
    EXPECT_EQ(early.Get(), 0);
    EXPECT_EQ(early.Set(7), 7);

    std::vector<int> log;
    DestroyWatcher w1(log, 1), w2(log, 2);
    {
        Owner o;
        o.Width.AddListener(&w1);
        o.Width.AddListener(&w2);
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(SmartPointerTest, CountsAndDeletesOnce)
{
    int deaths = 0;
    {
        SmartPointer<Counted> a(new Counted(deaths));
        SmartPointer<Counted> b(a);
        EXPECT_EQ(a.GetCount(), 2);
        b = b; // self-assignment keeps the object
        a = a;
        EXPECT_EQ(deaths, 0);
        SmartPointer<Counted> c;
        c = b;
        EXPECT_EQ(a.GetCount(), 3);
    }
    EXPECT_EQ(deaths, 1);

    deaths = 0;
    {
        SmartPointer<Counted> uncounted = SmartPointer<Counted>::Uncounted(new Counted(deaths));
        EXPECT_EQ(uncounted.GetCount(), 0);
        SmartPointer<Counted> copy(uncounted);
        EXPECT_EQ(copy.GetCount(), 2);
        EXPECT_EQ(uncounted.GetCount(), 2);
    }
    EXPECT_EQ(deaths, 1);

    deaths = 0;
    {
        SmartPointer<Counted> only(new Counted(deaths));
        only = only;
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}
