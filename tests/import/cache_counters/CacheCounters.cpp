// The second program of the shared cache file tests.
//   add <file> <counters> <count> <first>: waits for a line on its input,
//     then adds the increments and prints the failed accesses;
//   hold <file>: takes the exclusive lock, prints "held" and keeps it until
//     its input ends.
#include "../CacheCounters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "add") == 0) {
        std::string go;
        std::getline(std::cin, go);
        const int failed = AddCacheCounterIncrements(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                                                     std::atoi(argv[5]));
        std::printf("%d\n", failed);
        return failed < 0 ? 1 : 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
        CLockedWriteThroughCacheFile file;
        bool created = false;
        if (!file.Open(argv[2], &created))
            return 1;
        file.BeginAccess();
        file.LockForAccess(true);
        std::printf("held\n");
        std::fflush(stdout);
        for (std::string line; std::getline(std::cin, line);) {}
        file.EndAccessNested();
        return 0;
    }
    std::fprintf(stderr, "usage: cache_counters add FILE COUNTERS COUNT FIRST | hold FILE\n");
    return 2;
}
