// The program's copy of large media files: 64-bit sizes, a check of free
// space and of the largest file the target volume holds, progress, and a
// cancel by the user. A copy is written beside its target and renamed over
// it only when complete, so a failed or cancelled copy leaves the target as
// it was; an appending copy cuts the target back to its old length.
#pragma once

#include <cstdint>

constexpr uint8_t COPY_SEQUENTIAL = 0x1;  // read the source front to back
constexpr uint8_t COPY_CANCELLABLE = 0x2; // the user may stop the copy
constexpr uint8_t COPY_APPEND = 0x8;      // append to an existing target

// Copies `source` (its first `limit` bytes when limit > 0) to `target`.
// True on success; false when a file cannot be opened, space is short, the
// volume cannot hold the file (message 8210), a read or write fails or the
// user cancelled.
bool CopyFile64(const char* target, const char* source, uint8_t flags, int64_t limit);
