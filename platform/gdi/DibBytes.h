// The size check every reader of pictures makes before it allocates: sizes
// come from files, so a header may ask for anything.
#pragma once

#include <cstdint>

// The most pixel bytes a picture may hold (about 13,000 x 13,000 at 24 bits).
constexpr uint64_t MAX_DIB_IMAGE_BYTES = uint64_t(512) << 20;

// Pixel bytes (rows padded to 4 bytes) of a picture of that size and depth,
// or 0 when no picture may have it: a side below 1, a depth other than 1, 4,
// 8, 16, 24 or 32, or more than MAX_DIB_IMAGE_BYTES.
uint64_t CheckedDibImageBytes(int64_t width, int64_t height, int bitCount);
