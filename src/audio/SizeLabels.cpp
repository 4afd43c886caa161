/*
 * Picks a label by walking a rising table of upper limits and copies it out, with one fixed label
 * for anything above the last limit.
 */
#include "audio/SizeLabels.h"

#include <cstddef>
#include <cstring>

void GetMemorySizeLabel(char* target, uint32_t sizeLow, uint32_t sizeHigh)
{
    if (!target)
        return;
    // Limits are in KB, inclusive, and pair with labels by index, so both tables must grow
    // together: 3 gives "01 0K-3K", 4 gives "02 3K-100K". The longest label needs 13 bytes in
    // target.
    static const uint64_t bounds[] = {3,      100,    500,    1024,   5120,   10240,   51200,   102400,  307200,
                                      512000, 614400, 716800, 819200, 921600, 1048576, 2097152, 5242880, 9437184};
    static const char* const labels[] = {"01 0K-3K",     "02 3K-100K",   "03 100K-500K", "04 500K-1M",   "05 1M-5M",
                                         "06 5M-10M",    "07 10M-50M",   "08 50M-100M",  "09 100M-300M", "10 300M-500M",
                                         "11 500M-600M", "12 600M-700M", "13 700M-800M", "14 800M-900M", "15 900M-1G",
                                         "16 1G-2G",     "17 2G-5G",     "18 5G-9G"};
    const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    for (size_t i = 0; i < sizeof bounds / sizeof bounds[0]; ++i)
        if (size <= bounds[i]) {
            std::strcpy(target, labels[i]);
            return;
        }
    std::strcpy(target, "19 >9G");
}
