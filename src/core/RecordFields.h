#pragma once

// Little-endian fields of the fixed records in our files. Every function
// takes the record's bytes and the field's byte offset, so a record is
// written and read with the same offsets whatever the host's byte order.

#include <cstdint>
#include <cstring>
#include <string>

inline void PutU16(uint8_t* b, int at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t GetU16(const uint8_t* b, int at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline void PutI16(uint8_t* b, int at, int16_t v) { PutU16(b, at, static_cast<uint16_t>(v)); }
inline int16_t GetI16(const uint8_t* b, int at) { return static_cast<int16_t>(GetU16(b, at)); }

inline void PutU32(uint8_t* b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const uint8_t* b, int at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void PutI32(uint8_t* b, int at, int32_t v) { PutU32(b, at, static_cast<uint32_t>(v)); }
inline int32_t GetI32(const uint8_t* b, int at) { return static_cast<int32_t>(GetU32(b, at)); }

inline void PutU64(uint8_t* b, int at, uint64_t v)
{
    PutU32(b, at, static_cast<uint32_t>(v));
    PutU32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
inline uint64_t GetU64(const uint8_t* b, int at)
{
    return static_cast<uint64_t>(GetU32(b, at)) | (static_cast<uint64_t>(GetU32(b, at + 4)) << 32);
}
inline void PutI64(uint8_t* b, int at, int64_t v) { PutU64(b, at, static_cast<uint64_t>(v)); }
inline int64_t GetI64(const uint8_t* b, int at) { return static_cast<int64_t>(GetU64(b, at)); }

// Floating-point fields hold the IEEE bits, so NaNs and signed zeros survive.
inline void PutFloat(uint8_t* b, int at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b, at, bits);
}
inline float GetFloat(const uint8_t* b, int at)
{
    const uint32_t bits = GetU32(b, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline void PutDouble(uint8_t* b, int at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU64(b, at, bits);
}
inline double GetDouble(const uint8_t* b, int at)
{
    const uint64_t bits = GetU64(b, at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A text field of `size` bytes: at most size - 1 characters, always ended
// by a zero, the bytes behind it zero as well (a file written twice stays
// byte for byte the same). A null text leaves the field empty.
inline void CopyTextField(char* field, int32_t size, const char* text)
{
    if (!field || size <= 0)
        return;
    std::memset(field, 0, static_cast<size_t>(size));
    if (text)
        std::memcpy(field, text, strnlen(text, static_cast<size_t>(size - 1)));
}
inline void PutText(uint8_t* b, int at, int32_t size, const char* text)
{
    CopyTextField(reinterpret_cast<char*>(b + at), size, text);
}
// The text of a field as written by PutText: up to its first zero, and never
// more than size - 1 characters, so it fits back into a field of that size
// whatever a damaged file holds.
inline std::string GetText(const uint8_t* b, int at, int32_t size)
{
    if (size <= 0)
        return std::string();
    const char* p = reinterpret_cast<const char*>(b + at);
    return std::string(p, strnlen(p, static_cast<size_t>(size - 1)));
}
