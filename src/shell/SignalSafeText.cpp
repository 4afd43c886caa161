#include "shell/SignalSafeText.h"

#include <unistd.h>

size_t SafeLength(const char* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

void SafeCopy(char* out, size_t size, const char* text)
{
    if (!out || !size)
        return;
    size_t n = 0;
    for (; text && text[n] && n + 1 < size; ++n)
        out[n] = text[n];
    out[n] = 0;
}

SignalSafeText& SignalSafeText::Add(const char* text, size_t length)
{
    for (size_t i = 0; text && i < length && m_size < kCapacity; ++i)
        m_text[m_size++] = text[i];
    m_text[m_size] = 0;
    return *this;
}

SignalSafeText& SignalSafeText::Add(const char* text) { return Add(text, SafeLength(text)); }

SignalSafeText& SignalSafeText::Add(char c) { return Add(&c, 1); }

SignalSafeText& SignalSafeText::Hex(uint64_t value, int digits, bool upper)
{
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int n = 0;
    do {
        reversed[n++] = alphabet[value & 15];
        value >>= 4;
    } while (value && n < 16);
    for (int pad = n; pad < digits && pad < 16; ++pad)
        Add('0');
    while (n)
        Add(reversed[--n]);
    return *this;
}

SignalSafeText& SignalSafeText::Dec(int64_t value, int digits)
{
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    if (value < 0)
        Add('-');
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && n < 20);
    for (int pad = n; pad < digits && pad < 20; ++pad)
        Add('0');
    while (n)
        Add(reversed[--n]);
    return *this;
}

SignalSafeText& SignalSafeText::Format(const char* format, const char* const* texts, int textCount,
                                       const uint64_t* numbers, int numberCount)
{
    int text = 0, number = 0;
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            Add(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            Add('%');
            continue;
        }
        // A precision (".8") or a zero-padded width ("02") both give the
        // least number of digits.
        if (*p == '.' || *p == '0')
            ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p++ - '0');
        while (*p == 'l' || *p == 'h')
            ++p;
        const uint64_t value = number < numberCount ? numbers[number] : 0;
        switch (*p) {
        case 's': Add(text < textCount ? texts[text++] : ""); break;
        case 'd':
        case 'i': Dec(int64_t(int32_t(value)), digits), ++number; break;
        case 'u': Dec(int64_t(value), digits), ++number; break;
        case 'x': Hex(value, digits), ++number; break;
        case 'X': Hex(value, digits, true), ++number; break;
        case 0: return *this;
        default: Add('%').Add(*p);
        }
    }
    return *this;
}

void SignalSafeText::Flush(int fd)
{
    size_t done = 0;
    while (done < m_size) {
        const ssize_t n = write(fd, m_text + done, m_size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    Clear();
}
