/*
 * Tests the shared reference count of an object with several interfaces: its start value, its
 * answers, and that exactly one destruction follows the last Release, also under threads.
 */
#include "platform/com/RefCounted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Both interfaces derive from IUnknown separately, so one object has two IUnknown bases that must
// lead to one count. The protected destructor rules out deleting through an interface pointer.
class IFirst : public IUnknown {
protected:
    ~IFirst() = default;
};
class ISecond : public IUnknown {
protected:
    ~ISecond() = default;
};

// Counts its destructions in a counter the test owns.
class Counted final : public RefCounted<IFirst, ISecond> {
public:
    explicit Counted(int* destroyed, ULONG references = 1) : RefCounted(references), m_destroyed(destroyed) {}
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    // Private, so a test cannot delete the object directly and has to go through Release.
    ~Counted() override { ++*m_destroyed; }
    // Points at a local of the test, which must outlive the object.
    int* m_destroyed;
};

} // namespace

TEST(RefCounted, InterfacesShareOneCountAndTheLastReleaseDestroysTheObject)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    IFirst* first = object;
    ISecond* second = object;
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(second->AddRef(), 3u);
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, CountMayStartAtNoneForTheMakerToTakeTheFirstReference)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed, 0);
    EXPECT_EQ(object->AddRef(), 1u);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, ReferencesTakenAndDroppedOnManyThreadsDestroyTheObjectOnceAtTheEnd)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    constexpr int kThreads = 8, kReferences = 20000;
    std::vector<std::thread> threads;
    // Each thread drops as many references as it took, and only after taking them. The maker's own
    // reference therefore keeps the count at 1 or more until the last line releases it.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([object] {
            // Each answer is kept, so that every count is its own step.
            std::vector<ULONG> answers(kReferences);
            for (ULONG& answer : answers)
                answer = object->AddRef();
            for (ULONG& answer : answers)
                answer = object->Release();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}
