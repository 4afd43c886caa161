/*
 * Times a scope: the constructor logs START, the destructor logs FINISH and adds the duration to
 * the caller's Site, which must outlive the trace and carries the running average.
 */
#include "import/ZqvStepTrace.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "platform/win32/Time.h"

namespace {

double NowMs()
{
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? double(count.QuadPart) * 1000.0 / double(frequency.QuadPart) : 0.0;
}

} // namespace

CLoggerRegistryItem& ZqvReadWriteChannel()
{
    static CLoggerRegistryItem channel("ZQV read/write", 1);
    return channel;
}

ZqvStepTrace::ZqvStepTrace(Site& site, const char* detail) : m_site(site)
{
    // Sampled once: the destructor follows m_on, so a level raised midway cannot yield a duration
    // from an unset start.
    m_on = ZqvReadWriteChannel().GetLevel() >= 2;
    if (!m_on)
        return;
    // Whole microseconds; the destructor divides by 1000 to return to milliseconds.
    m_start = int64_t(NowMs() * 1000.0);
    LogPrintfEx(2, LOGF_NO_TIMESTAMP, "%s%s START\n", site.label, detail);
}

ZqvStepTrace::~ZqvStepTrace()
{
    if (!m_on)
        return;
    const double ms = NowMs() - double(m_start) / 1000.0;
    m_site.totalMs += ms;
    ++m_site.calls;
    LogPrintfEx(2, LOGF_NO_TIMESTAMP, "%s FINISH - duration = %7.2f - av. duration = %7.2f\n", m_site.label, ms,
                m_site.totalMs / double(m_site.calls));
}
