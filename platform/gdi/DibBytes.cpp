#include "platform/gdi/DibBytes.h"

uint64_t CheckedDibImageBytes(int64_t width, int64_t height, int bitCount)
{
    const bool depth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                       bitCount == 32;
    // Each side alone within the limit keeps the products below in 64 bits.
    if (!depth || width < 1 || height < 1 || uint64_t(width) > MAX_DIB_IMAGE_BYTES ||
        uint64_t(height) > MAX_DIB_IMAGE_BYTES)
        return 0;
    const uint64_t bytes = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4 * uint64_t(height);
    return bytes <= MAX_DIB_IMAGE_BYTES ? bytes : 0;
}
