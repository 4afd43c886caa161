// A thumbnail module gone wrong: it claims more bytes than it was given,
// writes no JPEG, and throws for the second clip.
#include <cstdint>
#include <cstring>
#include <stdexcept>

extern "C" {

__attribute__((visibility("default"))) int32_t tbnCreateExtractor(const char*, int32_t, uint32_t* handle)
{
    *handle = 7;
    return 0;
}

__attribute__((visibility("default"))) int32_t tbnReleaseExtractor(uint32_t) { return 0; }

__attribute__((visibility("default"))) int32_t tbnGetThumbCount(uint32_t, int32_t* count)
{
    *count = 2;
    return 0;
}

__attribute__((visibility("default"))) int32_t tbnGetThumbInfo(uint32_t, int32_t, int32_t* info)
{
    info[2] = 64;
    return 0;
}

__attribute__((visibility("default"))) int32_t tbnGetJpegThumb(uint32_t, int32_t index, int32_t* size,
                                                               unsigned char* buffer)
{
    if (index == 1)
        throw std::runtime_error("broken");
    std::memset(buffer, 0xFF, size_t(*size));
    *size = 1 << 30;
    return 0;
}
}
