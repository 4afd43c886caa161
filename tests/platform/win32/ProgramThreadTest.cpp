// The program's threads and their alternate signal stacks, as the system
// reports them.
#include "platform/win32/ProgramThread.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

stack_t CurrentSignalStack()
{
    stack_t stack{};
    // With a null first argument the call changes nothing and only reports the calling thread's
    // stack.
    sigaltstack(nullptr, &stack);
    return stack;
}

} // namespace

TEST(ProgramThread, TheBodyRunsAboveItsOwnSignalStackAndTheStackGoesWithIt)
{
    stack_t inBody{};
    // The body writes through a reference to this frame, so inBody may be read only after the
    // join.
    StartProgramThread([&] { inBody = CurrentSignalStack(); }).join();
    EXPECT_FALSE(inBody.ss_flags & SS_DISABLE);
    EXPECT_GE(inBody.ss_size, 65536u) << "room for the crash report";

    std::thread([] {
        ASSERT_TRUE(CurrentSignalStack().ss_flags & SS_DISABLE) << "a plain thread has none";
        {
            // The inner scope ends the object's life, so the last check sees what its destructor
            // restored.
            const CAlternateSignalStack stack;
            EXPECT_TRUE(stack.IsSet());
            EXPECT_FALSE(CurrentSignalStack().ss_flags & SS_DISABLE);
        }
        EXPECT_TRUE(CurrentSignalStack().ss_flags & SS_DISABLE) << "the previous state is back";
    }).join();
}
