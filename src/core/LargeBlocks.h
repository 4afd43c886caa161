// The large blocks behind AllocMemUncleared: each block of kLargeBlockBytes
// and more is a mapping of its own that starts on a large-page boundary
// and covers whole large pages, so large pages can back all of it. The
// last blocks freed are kept with their pages (at most kKeptLargeBlocks of
// them and kKeptLargeBytes in all) and handed out again as they are: a
// program that opens a large file after closing one writes into pages it
// already has instead of taking a page fault for every 4 KB of fresh
// memory. The pages of a kept block are lent back to the system: under
// memory pressure it may take them (they come back zeroed), otherwise
// they stay.
#pragma once

#include <cstddef>

constexpr size_t kLargePageBytes = size_t{2} << 20;
constexpr size_t kLargeBlockBytes = size_t{1} << 20;
constexpr int kKeptLargeBlocks = 4;
constexpr size_t kKeptLargeBytes = size_t{64} << 20;

// A block of at least `size` bytes, kept or freshly mapped; null when the
// system has no memory for it.
void* TakeLargeBlock(size_t size);
// Keeps or unmaps a block TakeLargeBlock handed out; false, with nothing
// done, for any other address.
bool GiveLargeBlock(void* block);
// Asks for large pages over the whole mapping of a block TakeLargeBlock
// handed out; false for any other address.
bool AdviseLargeBlock(void* block);
// The bytes mapped for a block TakeLargeBlock handed out; 0 for any other address.
size_t LargeBlockBytes(const void* block);
// Unmaps every kept block; also done when the program ends.
void ReleaseKeptLargeBlocks();
// The kept blocks and their bytes (for the tests and the memory report).
int KeptLargeBlockCount();
size_t KeptLargeBlockBytes();
