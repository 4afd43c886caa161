// The program's own threads. Each one runs with an alternate signal stack
// of its own, so that a fault handler installed with SA_ONSTACK (the crash
// guard) still runs on a thread that has used up its stack.
#pragma once

#include <csignal>
#include <thread>
#include <utility>

// Gives the calling thread an alternate signal stack while it lives and
// puts the thread's previous one back when it goes.
class CAlternateSignalStack {
public:
    CAlternateSignalStack();
    ~CAlternateSignalStack();
    CAlternateSignalStack(const CAlternateSignalStack&) = delete;
    CAlternateSignalStack& operator=(const CAlternateSignalStack&) = delete;
    // False: no memory or the system refused; the thread goes on without one.
    bool IsSet() const { return m_stack != nullptr; }

private:
    void* m_stack = nullptr;
    stack_t m_previous{};
};

// Starts a thread of the program: the body runs above its own alternate
// signal stack.
template <class Body>
std::thread StartProgramThread(Body body)
{
    return std::thread([body = std::move(body)]() mutable {
        const CAlternateSignalStack stack;
        body();
    });
}
