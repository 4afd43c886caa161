// Timing traces of the ZQV reader's and writer's steps on the log channel
// "ZQV read/write": at level 2 a START line when a step begins and a
// FINISH line with its duration and the average of its site when it ends.
#pragma once

#include <cstdint>

class CLoggerRegistryItem;

CLoggerRegistryItem& ZqvReadWriteChannel();

class ZqvStepTrace {
public:
    struct Site {
        const char* label;
        double totalMs = 0;
        uint64_t calls = 0;
    };
    ZqvStepTrace(Site& site, const char* detail = "");
    ~ZqvStepTrace();
    ZqvStepTrace(const ZqvStepTrace&) = delete;
    ZqvStepTrace& operator=(const ZqvStepTrace&) = delete;

private:
    Site& m_site;
    int64_t m_start = 0;
    bool m_on = false;
};
