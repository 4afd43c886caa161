/*
 * Passes log calls to a CLoggerImpl under one critical section per logger, and wraps a single
 * process-wide logger in free functions. Printf-style calls gather their arguments and end in
 * VPrintf, plain text ends in LogTextEx, and a macro takes the lock and picks the answer when the
 * implementation could not be allocated. The free functions go through GetGlobalLogger, which
 * builds the logger on the first call and loads its stored threshold. A closed logger can still be
 * called, but it takes no more lines.
 */
#include "core/Logger.h"

#include "core/LogChannels.h"
#include "core/LoggerImpl.h"

#include <new>
#include <string>

int ClampLogLevel(int level)
{
    if (level < LOG_LEVEL_MIN)
        return LOG_LEVEL_MIN;
    if (level > LOG_LEVEL_MAX)
        return LOG_LEVEL_MAX;
    return level;
}

// The lock is a pointer because the header only forward-declares its type, so this class owns it
// and frees it in the destructor. A failed allocation of the implementation leaves m_impl null,
// and the forwarding calls then give their fallback.
CLogger::CLogger() : m_lock(new CRITICAL_SECTION), m_impl(nullptr)
{
    InitializeCriticalSection(m_lock);
    CLoggerLockScope lock(m_lock);
    m_impl = new (std::nothrow) CLoggerImpl;
    if (m_impl) {
        m_impl->SetMaxFileSize(10000000);
        m_impl->SetLevel(5);
    }
}

CLogger::~CLogger()
{
    {
        // The inner block ends the lock scope before the section is deleted; otherwise the scope
        // would leave a section that no longer exists.
        CLoggerLockScope lock(m_lock);
        delete m_impl; // closes it first
        m_impl = nullptr;
    }
    DeleteCriticalSection(m_lock);
    delete m_lock;
}

// Every operation runs on the implementation under the front's lock;
// `fallback` is the answer when there is none.
#define LOGGER_FORWARD(fallback, call)                                                                                 \
    CLoggerLockScope lock(m_lock);                                                                                     \
    if (!m_impl)                                                                                                       \
        return fallback;                                                                                               \
    return m_impl->call

int CLogger::Close() { LOGGER_FORWARD(-1, Close()); }
int CLogger::SetLogFile(const char* path) { LOGGER_FORWARD(-1, SetLogFile(path)); }
int CLogger::SetMaxFileSize(int bytes) { LOGGER_FORWARD(-1, SetMaxFileSize(bytes)); }
int CLogger::GetMaxFileSize() { LOGGER_FORWARD(-1, GetMaxFileSize()); }
int CLogger::SetMaxQueueSize(int bytes) { LOGGER_FORWARD(-1, SetMaxQueueSize(bytes)); }
int CLogger::GetMaxQueueSize() { LOGGER_FORWARD(-1, GetMaxQueueSize()); }
int CLogger::SetLevel(int level) { LOGGER_FORWARD(-1, SetLevel(level)); }
int CLogger::GetLevel() { LOGGER_FORWARD(-1, GetLevel()); }
bool CLogger::IsLevelEnabled(int level) { LOGGER_FORWARD(false, IsLevelEnabled(level)); }
int CLogger::LogTextEx(int level, DWORD flags, const char* text) { LOGGER_FORWARD(-1, WriteText(level, flags, text)); }
int CLogger::VPrintf(int level, DWORD flags, const char* format, va_list args)
{
    LOGGER_FORWARD(-1, VPrintf(level, flags, format, args));
}
void CLogger::GetLogFile(char* buffer, int size)
{
    // Clears the caller's buffer first, so without an implementation it reads as an empty string
    // rather than as old bytes.
    if (buffer && size > 0)
        buffer[0] = '\0';
    LOGGER_FORWARD(, GetLogFile(buffer, size));
}
void CLogger::DeleteSettings(const char* key) { LOGGER_FORWARD(, DeleteSettings(key)); }
void CLogger::LoadSettings(const char* key) { LOGGER_FORWARD(, LoadSettings(key)); }
void CLogger::SaveSettings(const char* key) { LOGGER_FORWARD(, SaveSettings(key)); }

#undef LOGGER_FORWARD

int CLogger::Log(const char* text)
{
    // The thread that holds the section can enter it again, so the nested calls do not block. Held
    // across both, it keeps the threshold from going from 2 to 5 after GetLevel, which would
    // filter the line out.
    CLoggerLockScope lock(m_lock);
    return LogTextEx(GetLevel(), 0, text);
}

int CLogger::LogText(int level, const char* text) { return LogTextEx(level, 0, text); }

int CLogger::Printf(const char* format, ...)
{
    CLoggerLockScope lock(m_lock); // the threshold cannot change before the line is written
    va_list args;
    va_start(args, format);
    int result = VPrintf(GetLevel(), 0, format, args);
    va_end(args);
    return result;
}

int CLogger::PrintfLevel(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = VPrintf(level, 0, format, args);
    va_end(args);
    return result;
}

int CLogger::PrintfLevelEx(int level, DWORD flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = VPrintf(level, flags, format, args);
    va_end(args);
    return result;
}

// ---------------------------------------------------------------------------

namespace {

// Closes the global logger when the process ends. The object itself is
// kept, so that a line from a later static destructor is discarded (-3)
// instead of reaching a destroyed logger.
struct GlobalLoggerCloser {
    CLogger* logger = nullptr;
    ~GlobalLoggerCloser()
    {
        if (logger)
            logger->Close();
    }
};

} // namespace

CLogger& GetGlobalLogger()
{
    // The initialiser runs once, even when several threads arrive together. It loads the settings
    // through the new object itself, because a call to GetGlobalLogger from in here would enter
    // the unfinished initialisation again.
    static CLogger* logger = [] {
        static GlobalLoggerCloser closer;
        auto* created = new CLogger;
        closer.logger = created;
        char key[LOG_KEY_BUFFER_SIZE];
        if (GetGlobalLoggerKey(key, sizeof key))
            created->LoadSettings(key);
        return created;
    }();
    return *logger;
}

int TracePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The channel supplies the line's level and the global threshold still filters it: channel
    // level 2 against threshold 3 writes nothing and returns 0.
    int result = GetGlobalLogger().VPrintf(GetTraceLoggingChannel().GetLevel(), 0, format, args);
    va_end(args);
    return result;
}

int LogPrintf(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = GetGlobalLogger().VPrintf(level, 0, format, args);
    va_end(args);
    return result;
}

int LogPrintfEx(int level, DWORD flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = GetGlobalLogger().VPrintf(level, flags, format, args);
    va_end(args);
    return result;
}

// Formatting uses up the caller's argument list, so a caller that needs it again has to va_copy it
// first.
int LogVPrintf(int level, DWORD flags, const char* format, va_list args)
{
    return GetGlobalLogger().VPrintf(level, flags, format, args);
}

int LogPrintfAlways(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A line at the threshold itself passes the filter, except at threshold 0, where the call
    // returns 0 and writes nothing.
    int result = GetGlobalLogger().VPrintf(GetGlobalLogger().GetLevel(), 0, format, args);
    va_end(args);
    return result;
}

void GetGlobalLogFile(char* buffer, int size) { GetGlobalLogger().GetLogFile(buffer, size); }
int SetGlobalMaxFileSize(int bytes) { return GetGlobalLogger().SetMaxFileSize(bytes); }
int GetGlobalMaxFileSize() { return GetGlobalLogger().GetMaxFileSize(); }
int SetGlobalMaxQueueSize(int bytes) { return GetGlobalLogger().SetMaxQueueSize(bytes); }
int GetGlobalMaxQueueSize() { return GetGlobalLogger().GetMaxQueueSize(); }
int SetGlobalLogLevel(int level) { return GetGlobalLogger().SetLevel(level); }
int GetGlobalLogLevel() { return GetGlobalLogger().GetLevel(); }
bool IsGlobalLogLevelEnabled(int level) { return GetGlobalLogger().IsLevelEnabled(level); }

bool GetGlobalLoggerKey(char* buffer, int size)
{
    static const std::string key = [] {
        char logging[LOG_KEY_BUFFER_SIZE];
        return GetLoggingKey(logging, sizeof logging) ? std::string(logging) + "\\GlobalLogger" : std::string();
    }();
    // The NUL needs a byte as well: a key of 40 characters is refused for a buffer of 40 and fits
    // one of 41.
    if (key.empty() || !buffer || size <= 0 || key.size() >= static_cast<size_t>(size))
        return false;
    key.copy(buffer, key.size());
    buffer[key.size()] = '\0';
    return true;
}

void LoadGlobalLoggerSettings()
{
    char key[LOG_KEY_BUFFER_SIZE];
    if (GetGlobalLoggerKey(key, sizeof key))
        GetGlobalLogger().LoadSettings(key);
}

void SaveGlobalLoggerSettings()
{
    char key[LOG_KEY_BUFFER_SIZE];
    if (GetGlobalLoggerKey(key, sizeof key))
        GetGlobalLogger().SaveSettings(key);
}

void DeleteGlobalLoggerSettings()
{
    char key[LOG_KEY_BUFFER_SIZE];
    if (GetGlobalLoggerKey(key, sizeof key))
        GetGlobalLogger().DeleteSettings(key);
}

// Builds the logger first if nothing has used it yet. The close is final: SetGlobalLogLevel still
// changes the threshold afterwards but starts no writer, and the closer's second Close at exit
// finds nothing left to do.
int CloseGlobalLogger() { return GetGlobalLogger().Close(); }
