// The fuzz targets one program holds, chosen by name.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null where the target needs none
};

// Every target of the build, from fuzz/CMakeLists.txt.
extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
