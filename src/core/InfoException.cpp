#include "core/InfoException.h"

#include "core/Logger.h"
#include "core/StringTable.h"
#include "platform/win32/Errors.h"

#include <cstring>
#include <new>

CInfoException::CInfoException() : m_code(0), m_text(nullptr) {}

CInfoException::CInfoException(const CInfoException& other) : m_code(other.m_code), m_text(nullptr)
{
    SetText(other.m_text);
}

CInfoException::CInfoException(HRESULT code) : m_code(code), m_text(nullptr) {}

CInfoException::CInfoException(HRESULT code, const char* text) : m_code(code), m_text(nullptr) { SetText(text); }

CInfoException::CInfoException(HRESULT code, UINT stringId) : m_code(code), m_text(nullptr)
{
    SetText(FindStringTableText(stringId));
}

CInfoException::~CInfoException() { delete[] m_text; }

CInfoException& CInfoException::operator=(const CInfoException& other)
{
    if (this != &other) {
        m_code = other.m_code;
        SetText(other.m_text);
    }
    return *this;
}

void CInfoException::SetText(const char* text)
{
    delete[] m_text;
    m_text = nullptr;
    if (!text)
        return;
    size_t n = std::strlen(text);
    // Out of memory leaves no text rather than a second exception.
    m_text = new (std::nothrow) char[n + 1];
    if (m_text)
        std::memcpy(m_text, text, n + 1);
}

HRESULT CInfoException::GetResult() const { return m_code < 0 ? m_code : E_FAIL; }

void CInfoException::Trace(int level) const { Trace(level, static_cast<const char*>(nullptr)); }

void CInfoException::Trace(int level, const char* prefix) const
{
    const bool hasText = m_text && *m_text;
    LogPrintf(level, "%s%sResult=0x%.8x%s%s%s", prefix ? prefix : "CInfoException::", prefix && *prefix ? ": " : "",
              static_cast<unsigned>(m_code), hasText ? "; Info=\"" : "", hasText ? m_text : "", hasText ? "\"" : "");
}

void ThrowInfoException(HRESULT code, const char* sourceFile, int line)
{
    TracePrintf("%s(%d): CInfoException created/thrown: 0x%.8x\n", sourceFile, line, static_cast<unsigned>(code));
    throw CInfoException(code);
}

void ThrowInfoException(HRESULT code, const char* text, const char* sourceFile, int line)
{
    TracePrintf("%s(%d): CInfoException created/thrown: 0x%.8x\n", sourceFile, line, static_cast<unsigned>(code));
    throw CInfoException(code, text);
}
