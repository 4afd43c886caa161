// The program-wide run flag of long operations.
#pragma once

#include <atomic>
#include <cstdint>

// Long operations set it to 1 before they start and stop at the next step
// where they find it 0; cancelling the progress display clears it.
extern std::atomic<int32_t> g_nRunFlag;
