// A failed system or COM call, thrown as a heap pointer (the catcher calls
// Delete): code, text, the throwing source file and line. Every one built
// adds a line to the process-wide error history, which its message shows.
#pragma once

#include "core/Exception.h"

#include <string>

class CWinApiErrException : public CException {
public:
    using Formatter = BOOL (*)(CWinApiErrException& exception, LPSTR buffer, UINT maxChars, UINT* helpContext);

    // A text below 0x10000 (a string id passed as a pointer) loads that
    // string. The text keeps at most 511 bytes; of the source path only the
    // file name and extension remain, lower-cased.
    CWinApiErrException(DWORD code, const char* text, const char* sourcePath, LONG line);
    CWinApiErrException(DWORD code, UINT stringId, const char* sourcePath, LONG line);

    const CRuntimeClass* GetRuntimeClass() const override;
    // The message: the system's text for the code, the exception's text and
    // the error history in the format of string 4384. Always true.
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext = nullptr) override;
    // ReportError (inherited): shows this message with the box type and
    // returns the answer; without a message (a formatter that has none) shows
    // the fallback string (61472 when 0) and returns 1.

    DWORD GetCode() const { return m_code; }
    const char* GetText() const { return m_text; }
    const char* GetSourceFile() const { return m_sourceFile; }
    LONG GetLine() const { return m_line; }
    UINT GetMessageId() const { return m_messageId; }

    Formatter m_formatter = nullptr; // when set, answers GetErrorMessage

    static const CRuntimeClass classCWinApiErrException;

private:
    void Init(DWORD code, const char* text, const char* sourcePath, LONG line);

    DWORD m_code;
    char m_text[512];
    char m_sourceFile[256];
    LONG m_line;
    UINT m_messageId;
};

// Builds the exception on the heap and throws the pointer.
[[noreturn]] void ThrowWinApiError(DWORD code, const char* text, const char* sourcePath, LONG line);
[[noreturn]] void ThrowWinApiError(DWORD code, UINT stringId, const char* sourcePath, LONG line);

// The lines "\t0x%08lx, %s, %ld\r\n" of every exception built since the
// history was last emptied.
std::string GetWinApiErrorHistory();
// Empties the history: the message loop does so after every message, so an
// error report names only the failures of the message that raised it.
void ClearWinApiErrorHistory();

// The system's text for an error code (Win32 code or HRESULT); empty when
// it has none.
std::string GetSystemErrorText(DWORD code);
