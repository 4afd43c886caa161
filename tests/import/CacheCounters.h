// Counters in a shared cache file: 32-bit little-endian numbers at its
// start, each increment a read and a write inside one access bracket. The
// import tests and their second program run the same loop on one file.
#pragma once

#include "import/LockedWriteThroughCacheFile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Adds `count` increments, the i-th to counter (first + i) % counters, and
// repeats an access that failed. The failed accesses, or -1 when the file
// cannot be opened.
inline int AddCacheCounterIncrements(const std::string& path, int counters, int count, int first)
{
    CLockedWriteThroughCacheFile file;
    bool created = false;
    if (!file.Open(path, &created))
        return -1;
    int failed = 0;
    for (int i = 0; i < count;) {
        file.BeginAccess();
        try {
            std::vector<uint32_t> values(size_t(counters), 0);
            const int64_t bytes = int64_t(values.size() * sizeof(uint32_t));
            const int64_t present = std::min(file.Length(), bytes);
            if (present > 0)
                file.Read(0, values.data(), present);
            ++values[size_t((first + i) % counters)];
            file.Write(0, values.data(), bytes);
            file.EndAccessNested();
            ++i;
        } catch (const CacheFileError&) {
            ++failed;
            try {
                file.EndAccessNested();
            } catch (const CacheFileError&) {
            }
        }
    }
    return failed;
}
