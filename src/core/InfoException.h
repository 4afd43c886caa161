// The program's exception: an HRESULT-style code with an optional text.
// Throw sites trace first ("created/thrown"), then throw by value; catch
// sites catch by reference, trace it with their channel's level and turn it
// back into a result with GetResult.
#pragma once

#include "platform/win32/Types.h"

#include <cstdio>

class CInfoException {
public:
    CInfoException();
    CInfoException(const CInfoException& other);
    explicit CInfoException(HRESULT code);
    CInfoException(HRESULT code, const char* text);
    // The text of a string-table id; a missing id leaves no text.
    CInfoException(HRESULT code, UINT stringId);
    virtual ~CInfoException();

    CInfoException& operator=(const CInfoException& other);

    HRESULT GetCode() const { return m_code; }
    // Null when there is no text.
    const char* GetText() const { return m_text; }

    // The code when it is a failure, otherwise E_FAIL: a caught exception
    // never reads as success.
    HRESULT GetResult() const;

    // One log line at the level: "<prefix>: Result=0x........; Info="text"".
    // Without a prefix the line starts "CInfoException::".
    void Trace(int level) const;
    // The prefix is used as it is.
    void Trace(int level, const char* prefix) const;
    // The prefix is a format filled with the arguments (at most 4,095
    // characters).
    template <typename... Args>
    void Trace(int level, const char* prefixFormat, Args... args) const
    {
        char prefix[4096];
        std::snprintf(prefix, sizeof prefix, prefixFormat, args...);
        Trace(level, static_cast<const char*>(prefix));
    }

private:
    void SetText(const char* text);

    HRESULT m_code;
    char* m_text;
};

// The throwing convention: traces "<file>(<line>): CInfoException
// created/thrown: 0x........" and throws.
[[noreturn]] void ThrowInfoException(HRESULT code, const char* sourceFile, int line);
[[noreturn]] void ThrowInfoException(HRESULT code, const char* text, const char* sourceFile, int line);

#define THROW_INFO_EXCEPTION(code) ThrowInfoException((code), __FILE__, __LINE__)
#define THROW_INFO_EXCEPTION_TEXT(code, text) ThrowInfoException((code), (text), __FILE__, __LINE__)
