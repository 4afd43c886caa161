/*
 * Builds exceptions for failed system calls and turns them into readable messages. Both
 * constructors end in Init, which copies code, text and file name into the object and appends one
 * line to a history shared by the whole process. GetErrorMessage later joins the system's text,
 * the exception's own text and that history, unless a formatter is set. The history sits behind
 * one mutex and grows with each exception until ClearWinApiErrorHistory empties it, so a message
 * can also list earlier failures.
 */
#include "core/WinApiErrException.h"

#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "platform/win32/Errors.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr UINT kMessageFormatId = 4384;

// The history is written on the UI thread as a rule; the lock costs nothing
// and keeps a stray worker thread from tearing it.
std::mutex g_historyMutex;
std::string g_history;

// The longest line fits: the name holds at most 255 bytes, and tab, code, separators, number and
// line end need fewer than 40 more.
std::string HistoryLine(DWORD code, const char* file, LONG line)
{
    char text[400];
    std::snprintf(text, sizeof text, "\t0x%08lx, %s, %ld\r\n", static_cast<unsigned long>(code), file,
                  static_cast<long>(line));
    return text;
}

// Fills "%s" in order with the strings; "%%" is a percent sign. Nothing
// else of printf is interpreted, so a text from the table can't misread
// the arguments.
std::string FillStrings(const char* format, const char* const* values, int count)
{
    // With the format "%s: %s%%" and the values "a" and "b" the result is "a: b%". A "%s" beyond
    // count vanishes, while other sequences such as "%d" are copied as they stand.
    std::string out;
    int next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (next < count)
                out += values[next++];
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

std::string GetSystemErrorText(DWORD code)
{
    struct Entry {
        DWORD code;
        const char* text;
    };
    static const Entry kTexts[] = {
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
        {ERROR_ACCESS_DENIED, "Access is denied."},
        {ERROR_INVALID_HANDLE, "The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
        {ERROR_WRITE_PROTECT, "The media is write protected."},
        {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
        {ERROR_HANDLE_EOF, "Reached the end of the file."},
        {ERROR_FILE_EXISTS, "The file exists."},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
        {ERROR_DISK_FULL, "There is not enough space on the disk."},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
        {ERROR_MORE_DATA, "More data is available."},
        {ERROR_NO_MORE_ITEMS, "No more data is available."},
        {static_cast<DWORD>(E_FAIL), "Unspecified error"},
        {static_cast<DWORD>(E_NOTIMPL), "Not implemented"},
        {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported"},
        {static_cast<DWORD>(E_POINTER), "Invalid pointer"},
        {static_cast<DWORD>(E_ABORT), "Operation aborted"},
        {static_cast<DWORD>(E_UNEXPECTED), "Catastrophic failure"},
        {static_cast<DWORD>(E_OUTOFMEMORY), "Not enough memory resources are available to complete this operation."},
        {static_cast<DWORD>(E_INVALIDARG), "The parameter is incorrect."},
        {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied."},
    };
    if (code == 0)
        return {};
    // A Win32 code wrapped in an HRESULT reads as the code itself.
    DWORD plain = (code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFFu) : code;
    // Both forms are compared: 0x80070020 matches the sharing violation through its low word 32,
    // while E_FAIL matches only as the full code. The first hit wins, so 0x80070057 is answered by
    // the ERROR_INVALID_PARAMETER row, whose text equals that of E_INVALIDARG.
    for (const Entry& e : kTexts)
        if (e.code == code || e.code == plain)
            return e.text;
    return {};
}

const CRuntimeClass CWinApiErrException::classCWinApiErrException = {"CWinApiErrException", sizeof(CWinApiErrException),
                                                                     nullptr, &CException::classCException};

CWinApiErrException::CWinApiErrException(DWORD code, const char* text, const char* sourcePath, LONG line)
{
    // A pointer value below 0x10000 is a string id in disguise.
    if (reinterpret_cast<uintptr_t>(text) < 0x10000 && text)
        Init(code, FindStringTableText(static_cast<UINT>(reinterpret_cast<uintptr_t>(text))), sourcePath, line);
    else
        Init(code, text, sourcePath, line);
}

CWinApiErrException::CWinApiErrException(DWORD code, UINT stringId, const char* sourcePath, LONG line)
{
    // Init accepts a null text, so a lookup that finds nothing still gives an exception, with an
    // empty text.
    Init(code, FindStringTableText(stringId), sourcePath, line);
}

void CWinApiErrException::Init(DWORD code, const char* text, const char* sourcePath, LONG line)
{
    m_code = code;
    m_line = line;
    m_messageId = kMessageFormatId;
    m_text[0] = '\0';
    if (text) {
        size_t n = Utf8Cut(text, sizeof m_text - 1);
        std::memcpy(m_text, text, n);
        m_text[n] = '\0';
    }
    m_sourceFile[0] = '\0';
    if (sourcePath) {
        // The name begins after the last separator, so "C:\src\Foo.CPP" becomes "foo.cpp"; a path
        // without a separator is taken whole.
        const char* name = sourcePath;
        for (const char* p = sourcePath; *p; ++p)
            if (*p == '/' || *p == '\\' || *p == ':')
                name = p + 1;
        size_t n = Utf8Cut(name, sizeof m_sourceFile - 1);
        for (size_t i = 0; i < n; ++i)
            m_sourceFile[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        m_sourceFile[n] = '\0';
    }
    // Comes last, because the line is made from the members filled above and so shows the
    // shortened name.
    std::lock_guard lock(g_historyMutex);
    g_history += HistoryLine(m_code, m_sourceFile, m_line);
}

const CRuntimeClass* CWinApiErrException::GetRuntimeClass() const { return &classCWinApiErrException; }

BOOL CWinApiErrException::GetErrorMessage(LPSTR buffer, UINT maxChars, UINT* helpContext)
{
    // A set formatter replaces everything below, the return value included.
    if (m_formatter)
        return m_formatter(*this, buffer, maxChars, helpContext);
    std::string history;
    {
        // The lock covers just the fill and the copy; lookup and formatting then work on the copy.
        // If the history was emptied between the throw and this call, the exception's own line is
        // put back, so the message still names this failure.
        std::lock_guard lock(g_historyMutex);
        if (g_history.empty())
            g_history = HistoryLine(m_code, m_sourceFile, m_line);
        history = g_history;
    }
    std::string system = GetSystemErrorText(m_code);
    // Each blank-line separator is a value of its own and is empty when the text before it is
    // empty, so a code without a system text leaves no gap at the top. A format from the table
    // receives the five values in this order.
    const char* values[5] = {system.c_str(), system.empty() ? "" : "\r\n\r\n", m_text, *m_text ? "\r\n\r\n" : "",
                             history.c_str()};
    const char* format = FindStringTableText(m_messageId);
    std::string message = FillStrings(format ? format : "%s%s%s%s%s", values, 5);
    // With no buffer or a size of 0 nothing is written, yet the answer stays TRUE. helpContext is
    // left untouched on this path.
    if (buffer && maxChars > 0) {
        size_t n = Utf8Cut(message.c_str(), maxChars - 1);
        std::memcpy(buffer, message.data(), n);
        buffer[n] = '\0';
    }
    return TRUE;
}

void ThrowWinApiError(DWORD code, const char* text, const char* sourcePath, LONG line)
{
    throw new CWinApiErrException(code, text, sourcePath, line);
}

void ThrowWinApiError(DWORD code, UINT stringId, const char* sourcePath, LONG line)
{
    throw new CWinApiErrException(code, stringId, sourcePath, line);
}

std::string GetWinApiErrorHistory()
{
    std::lock_guard lock(g_historyMutex);
    return g_history;
}

void ClearWinApiErrorHistory()
{
    std::lock_guard lock(g_historyMutex);
    g_history.clear();
}
