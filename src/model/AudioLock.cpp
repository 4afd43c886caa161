/*
 * Creates one critical section on first use and never deletes it, so scopes that end late in the
 * program's shutdown can still leave it.
 */
#include "model/AudioLock.h"

#include "core/SectionScope.h"

CRITICAL_SECTION* GetAudioSection()
{
    static CRITICAL_SECTION* section = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return section;
}

AudioLockScope::AudioLockScope(const char* file, int line) : m_file(file), m_line(line)
{
    EnterSection(GetAudioSection(), m_file, m_line, 0);
}

AudioLockScope::~AudioLockScope() { LeaveSection(GetAudioSection(), m_file, m_line, 0); }
