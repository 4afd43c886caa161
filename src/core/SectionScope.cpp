/*
 * Creates the process mutex on first use, at the latest during static initialisation, and has a
 * scope object enter its critical section on construction and leave it once, through Leave or the
 * destructor.
 */
#include "core/SectionScope.h"

namespace {

struct ProcessMutex {
    HANDLE handle = CreateMutex(nullptr, FALSE, nullptr);
    ~ProcessMutex() { CloseHandle(handle); }
};

ProcessMutex& TheProcessMutex()
{
    static ProcessMutex mutex;
    return mutex;
}

// Made during static initialisation, as the plug-in host expects.
[[maybe_unused]] const HANDLE g_processMutexAtStart = TheProcessMutex().handle;

} // namespace

HANDLE GetProcessMutex() { return TheProcessMutex().handle; }

void EnterSection(CRITICAL_SECTION* section, const char*, int, LONG) { EnterCriticalSection(section); }

void LeaveSection(CRITICAL_SECTION* section, const char*, int, LONG) { LeaveCriticalSection(section); }

CSectionScope::CSectionScope(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value)
    : m_section(section), m_sourceFile(sourceFile), m_line(line), m_value(value)
{
    EnterSection(m_section, m_sourceFile, m_line, m_value);
    m_held = true;
}

CSectionScope::~CSectionScope() { Leave(); }

void CSectionScope::Leave()
{
    // After an explicit Leave the destructor stops here, so it neither unlocks twice nor touches a
    // section already deleted. The delete flag therefore counts only if set before the first
    // Leave.
    if (!m_held)
        return;
    m_held = false;
    LeaveSection(m_section, m_sourceFile, m_line, m_value);
    if (m_delete)
        DeleteCriticalSection(m_section);
}
