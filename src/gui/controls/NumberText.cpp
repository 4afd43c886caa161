/*
 * Checks, prints and reads numbers, each conversion running under a short-lived switch of the
 * calling thread's locale, so other threads keep theirs.
 */
#include "gui/controls/NumberText.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Switches this thread to the C locale's numbers while alive.
class CNumericLocale {
public:
    // If the C locale can't be created, nothing is switched and the destructor has nothing to
    // restore.
    CNumericLocale() : m_c(newlocale(LC_NUMERIC_MASK, "C", nullptr)), m_previous(m_c ? uselocale(m_c) : nullptr) {}
    ~CNumericLocale()
    {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    // Must stay declared before m_previous, whose initialiser reads it.
    locale_t m_c;
    locale_t m_previous;
};

} // namespace

bool IsSingleFloatFormat(const char* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // Flags, width, precision and l are skipped in printf's order, so "%5.1f%%" counts one
        // conversion and passes, while "%*f" stops at the star and fails.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (*p == 'l')
            ++p;
        if (!*p || !std::strchr("eEfFgGaA", *p))
            return false; // %s, %n, %d, '*' widths and the rest
        ++conversions;
    }
    return conversions == 1;
}

std::string FormatNumber(const std::string& format, double value)
{
    CNumericLocale c;
    char buffer[512];
    // Longer results are cut to 511 characters plus the terminator.
    std::snprintf(buffer, sizeof(buffer), format.c_str(), value);
    return buffer;
}

bool ReadNumber(const char* text, double* value)
{
    if (!text || !value)
        return false;
    CNumericLocale c;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // Nothing was consumed, so *value stays untouched; trailing text is no error, "3.5 dB" gives
    // 3.5.
    if (end == text)
        return false;
    *value = v;
    return true;
}
