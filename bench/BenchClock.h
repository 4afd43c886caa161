// The wall clock of the benchmarks that time whole runs.
#pragma once

#include <chrono>

// Seconds of the steady clock since the point.
inline double SecondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}
