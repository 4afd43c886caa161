#include "platform/win32/ProgramThread.h"

#include <csignal>
#include <cstdlib>

namespace {

// Room for the crash report's handler, which formats on its own stack.
size_t AlternateStackSize()
{
    const size_t least = 65536;
    return size_t(SIGSTKSZ) < least ? least : size_t(SIGSTKSZ);
}

} // namespace

CAlternateSignalStack::CAlternateSignalStack()
{
    void* memory = std::malloc(AlternateStackSize());
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = AlternateStackSize();
    if (memory && sigaltstack(&stack, &m_previous) == 0)
        m_stack = memory;
    else
        std::free(memory);
}

CAlternateSignalStack::~CAlternateSignalStack()
{
    if (!m_stack)
        return;
    sigaltstack(&m_previous, nullptr);
    std::free(m_stack);
}
