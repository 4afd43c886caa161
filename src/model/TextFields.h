// Copies into the fixed-size text fields of the model records.
#pragma once

#include <cstddef>
#include <cstring>

// Copies at most size - 1 bytes, never cutting a UTF-8 character, and
// terminates. A null source gives an empty field.
inline void CopyModelText(char* target, size_t size, const char* source)
{
    if (!target || size == 0)
        return;
    if (!source) {
        target[0] = 0;
        return;
    }
    size_t n = std::strlen(source);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(source[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memmove(target, source, n);
    target[n] = 0;
}

template <size_t N>
inline void CopyModelText(char (&target)[N], const char* source)
{
    CopyModelText(target, N, source);
}
