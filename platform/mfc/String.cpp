/*
 * Implements the text class on a single std::string, m_text, which the methods read or edit in
 * place. Integer positions and counts from callers pass through Clamp in the cutting and inserting
 * methods, so out-of-range values shorten the result instead of throwing; the Find methods answer
 * -1 instead. Formatting funnels into AppendFormatV, and direct writing goes through GetBuffer
 * followed by ReleaseBuffer, which restores the true length.
 */
#include "platform/mfc/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Explicit ranges instead of tolower keep the result independent of the locale and leave bytes
// above 0x7F alone.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The sign is tested before the cast, because -1 as size_t would be huge and come out as limit
// instead of 0.
size_t Clamp(int value, size_t limit)
{
    if (value < 0)
        return 0;
    return std::min(static_cast<size_t>(value), limit);
}

} // namespace

// Null compares as empty text, and the comparison ends at the first NUL byte.
int CString::Compare(const char* text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }

int CString::CompareNoCase(const char* text) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_text.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        // Folded bytes are widened as unsigned, so UTF-8 bytes sort after ASCII. Equal zero bytes
        // end the loop with 0.
        int ca = static_cast<unsigned char>(FoldAscii(static_cast<char>(*a)));
        int cb = static_cast<unsigned char>(FoldAscii(static_cast<char>(*b)));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    size_t start = Clamp(first, m_text.size());
    // The count is limited to what follows start: on "hello", Mid(3, 10) gives n = 2 and "lo". A
    // negative first becomes 0 without shortening count.
    size_t n = Clamp(count, m_text.size() - start);
    return CString(m_text.substr(start, n));
}

CString CString::Left(int count) const { return CString(m_text.substr(0, Clamp(count, m_text.size()))); }

CString CString::Right(int count) const
{
    size_t n = Clamp(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::SpanIncluding(const char* set) const
{
    // A null or empty set matches nothing, so the result is empty; in SpanExcluding the same set
    // returns the whole text.
    size_t n = m_text.find_first_not_of(set ? set : "");
    return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t n = m_text.find_first_of(set ? set : "");
    return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

CString CString::Tokenize(const char* delimiters, int& start) const
{
    const char* set = delimiters ? delimiters : "";
    // With "a,b" and ",", start 0 yields "a" and moves to 2, then "b" and moves to 4, which lies
    // past the end; the next call sets -1. Runs of delimiters are skipped, so no empty tokens
    // appear.
    if (start >= 0 && static_cast<size_t>(start) < m_text.size()) {
        size_t begin = m_text.find_first_not_of(set, static_cast<size_t>(start));
        if (begin != std::string::npos) {
            size_t end = m_text.find_first_of(set, begin);
            if (end == std::string::npos)
                end = m_text.size();
            start = static_cast<int>(std::min(end + 1, m_text.size() + 1));
            return CString(m_text.substr(begin, end - begin));
        }
    }
    start = -1;
    return CString();
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || static_cast<size_t>(start) >= m_text.size())
        return -1;
    size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const
{
    // Unlike the character search, start may equal the length, where an empty text is still found.
    if (!text || start < 0 || static_cast<size_t>(start) > m_text.size())
        return -1;
    size_t at = m_text.find(text, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    size_t at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* set) const
{
    size_t at = m_text.find_first_of(set ? set : "");
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : m_text)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty search text would match at each position without advancing, so it is refused.
    if (!from || !*from)
        return 0;
    // The result is built apart from m_text, so both arguments may point into this string.
    // Inserted text is not searched again: replacing "a" with "aa" ends normally, and "aa" with
    // "b" turns "aaa" into "ba", count 1.
    std::string_view a(from);
    std::string_view b(to ? to : "");
    std::string out;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        size_t at = m_text.find(a, pos);
        if (at == std::string::npos)
            break;
        out.append(m_text, pos, at - pos);
        out.append(b);
        pos = at + a.size();
        ++count;
    }
    if (count) {
        out.append(m_text, pos, std::string::npos);
        m_text = std::move(out);
    }
    return count;
}

int CString::Remove(char ch)
{
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch)
{
    m_text.insert(Clamp(index, m_text.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    if (text)
        m_text.insert(Clamp(index, m_text.size()), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    size_t start = Clamp(index, m_text.size());
    // Only what exists is removed: Delete(4, 10) on "abcdef" leaves "abcd" and returns 4.
    m_text.erase(start, Clamp(count, m_text.size() - start));
    return GetLength();
}

CString& CString::MakeUpper()
{
    for (char& c : m_text)
        c = UpperAscii(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_text)
        c = FoldAscii(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }

CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_text.size() && IsBlank(m_text[n]))
        ++n;
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    size_t n = m_text.find_first_not_of(ch);
    // No other character found means the whole text consists of ch, so all of it goes.
    m_text.erase(0, n == std::string::npos ? m_text.size() : n);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t n = m_text.find_first_not_of(set ? set : "");
    m_text.erase(0, n == std::string::npos ? m_text.size() : n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_text.empty() && IsBlank(m_text.back()))
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch)
{
    while (!m_text.empty() && m_text.back() == ch)
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    size_t n = m_text.find_last_not_of(set ? set : "");
    // n is the last byte to keep; if there is none, everything is erased.
    m_text.erase(n == std::string::npos ? 0 : n + 1);
    return *this;
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    m_text.clear();
    AppendFormatV(format, args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(const char* format, va_list args)
{
    if (!format)
        return;
    va_list copy;
    // Measuring consumes a va_list, so it runs on a copy and args stays fresh for the writing
    // pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers both a formatting error (negative) and empty output; the text stays unchanged.
    if (needed <= 0)
        return;
    size_t old = m_text.size();
    m_text.resize(old + static_cast<size_t>(needed));
    // The size includes the terminator, which lands on the string's own: 3 old bytes plus 5 new
    // fill up to index 7, with NUL at 8.
    std::vsnprintf(m_text.data() + old, static_cast<size_t>(needed) + 1, format, args);
}

// Growing pads with NULs and counts them in the length: "abc" after GetBuffer(10) has length 10
// until ReleaseBuffer() measures it back to 3. Later changes to the string may invalidate the
// pointer.
char* CString::GetBuffer(int minLength)
{
    if (minLength > 0 && static_cast<size_t>(minLength) > m_text.size())
        m_text.resize(static_cast<size_t>(minLength), '\0');
    return m_text.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_text.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        m_text.resize(std::strlen(m_text.c_str()));
    else
        m_text.resize(std::min(static_cast<size_t>(newLength), m_text.size()));
}
