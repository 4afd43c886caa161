// Text built in a fixed buffer with nothing but plain loops and write(2),
// so that the crash guard can compose its report inside a signal handler,
// where neither the heap nor stdio nor the locale may be touched. A text
// that does not fit is cut; nothing overruns.
#pragma once

#include <cstddef>
#include <cstdint>

class SignalSafeText {
public:
    static constexpr size_t kCapacity = 1024;

    SignalSafeText& Add(const char* text);
    SignalSafeText& Add(const char* text, size_t length);
    SignalSafeText& Add(char c);
    // Hexadecimal in lower or upper case, at least `digits` digits.
    SignalSafeText& Hex(uint64_t value, int digits, bool upper = false);
    // Decimal, at least `digits` digits with leading zeros.
    SignalSafeText& Dec(int64_t value, int digits = 1);
    // A printf-like format of the string table ("%s", "%d", "%x", "%X" with
    // an optional precision or zero-padded width, "%%"); each conversion
    // takes the next argument, texts from `texts` and numbers from
    // `numbers` in their own order.
    SignalSafeText& Format(const char* format, const char* const* texts, int textCount, const uint64_t* numbers,
                           int numberCount);

    const char* Data() const { return m_text; }
    size_t Size() const { return m_size; }
    void Clear() { m_size = 0, m_text[0] = 0; }
    // Writes the text to the descriptor and empties it.
    void Flush(int fd);

private:
    char m_text[kCapacity + 1] = {};
    size_t m_size = 0;
};

size_t SafeLength(const char* text);
void SafeCopy(char* out, size_t size, const char* text);
