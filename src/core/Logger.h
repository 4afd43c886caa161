// The process log: lines are formatted on the calling thread, filtered by
// level against the logger's threshold, stamped, queued in memory and written
// to the log file by a background writer thread, which also rotates the file
// to "<name>.bak" when it grows past its size limit. Callers never wait for
// the disk.
//
// Levels run from 0 to 5. Threshold 0 switches logging off; with a threshold
// of 1 to 5 a line of level L is written when L >= threshold.
//
// Results of the writing operations: 0 queued (or filtered out by level),
// -1 no logger / allocation failure / no default log file, -2 null or empty
// text or an invalid path, -3 the writer is not running (line discarded),
// -4 the queue is full (line refused).
#pragma once

#include "platform/win32/Types.h"

#include <cstdarg>

class CLoggerImpl;
struct CRITICAL_SECTION;

// Line flags.
constexpr DWORD LOGF_NO_TIMESTAMP = 0x01; // continuation lines (dumps, tables)
constexpr DWORD LOGF_ECHO_TRACE = 0x02;   // also write the finished line through TracePrintf
constexpr DWORD LOGF_BAR_NEWLINES = 0x04; // CR and LF inside the line become '|'
constexpr DWORD LOGF_NO_LINE_END = 0x10;  // a later call continues the line
// Written at once, not after the writer's pause that gathers lines: a line
// that tells others a step is done (they wait for it in the file).
constexpr DWORD LOGF_WRITE_NOW = 0x20;

constexpr int LOG_LEVEL_MIN = 0;
constexpr int LOG_LEVEL_MAX = 5;

constexpr int LOG_TEXT_MAX = 4095;       // a formatted line is cut to this many bytes
constexpr int LOG_PATH_MAX = 260;        // characters of the log file path
constexpr int LOG_KEY_BUFFER_SIZE = 512; // callers' buffer for the registry keys

int ClampLogLevel(int level);

#define TEV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// Thread-safe front: every operation is forwarded to the implementation
// while holding the front's critical section.
class CLogger {
public:
    CLogger();
    virtual ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // Stops the writer for good and discards every queued line.
    virtual int Close();
    // A path of 1 to 260 characters; anything else restores the default
    // log file and answers -2.
    virtual int SetLogFile(const char* path);
    // Copies at most size - 1 characters (never more than 260) and a NUL.
    virtual void GetLogFile(char* buffer, int size);
    // 0 or below switches rotation off.
    virtual int SetMaxFileSize(int bytes);
    virtual int GetMaxFileSize();
    virtual int SetMaxQueueSize(int bytes);
    virtual int GetMaxQueueSize();
    // Clamps to 0..5; 0 stops the writer, a level above 0 starts it again
    // (unless the logger was closed).
    virtual int SetLevel(int level);
    virtual int GetLevel();
    virtual bool IsLevelEnabled(int level);
    virtual int Log(const char* text);
    virtual int LogText(int level, const char* text);
    virtual int LogTextEx(int level, DWORD flags, const char* text);
    virtual int Printf(const char* format, ...) TEV_PRINTF_FORMAT(2, 3);
    virtual int PrintfLevel(int level, const char* format, ...) TEV_PRINTF_FORMAT(3, 4);
    virtual int PrintfLevelEx(int level, DWORD flags, const char* format, ...) TEV_PRINTF_FORMAT(4, 5);
    virtual int VPrintf(int level, DWORD flags, const char* format, va_list args) TEV_PRINTF_FORMAT(4, 0);
    // Registry keys below HKEY_CURRENT_USER; the threshold is the key's
    // default value.
    virtual void DeleteSettings(const char* key);
    virtual void LoadSettings(const char* key);
    virtual void SaveSettings(const char* key);

private:
    CRITICAL_SECTION* m_lock;
    CLoggerImpl* m_impl;
};

// The process-wide logger, built on first use with the threshold stored in
// the registry (5 when none is stored).
CLogger& GetGlobalLogger();

// The trace print of the whole program, at the level of the channel
// "Trace logging".
int TracePrintf(const char* format, ...) TEV_PRINTF_FORMAT(1, 2);
int LogPrintf(int level, const char* format, ...) TEV_PRINTF_FORMAT(2, 3);
int LogPrintfEx(int level, DWORD flags, const char* format, ...) TEV_PRINTF_FORMAT(3, 4);
// At the current threshold: written whenever logging is on.
int LogPrintfAlways(const char* format, ...) TEV_PRINTF_FORMAT(1, 2);

void GetGlobalLogFile(char* buffer, int size);
int SetGlobalMaxFileSize(int bytes);
int GetGlobalMaxFileSize();
int SetGlobalMaxQueueSize(int bytes);
int GetGlobalMaxQueueSize();
int SetGlobalLogLevel(int level);
int GetGlobalLogLevel();
bool IsGlobalLogLevelEnabled(int level);

// "Software\<company>\<internal name>\Logging\GlobalLogger"; false when a
// name is empty or the key does not fit into the buffer.
bool GetGlobalLoggerKey(char* buffer, int size);
void LoadGlobalLoggerSettings();
void SaveGlobalLoggerSettings();
void DeleteGlobalLoggerSettings();

// Called by the application at exit; lines still queued are discarded.
int CloseGlobalLogger();

// Called by modules that pass on their own argument lists (not built yet).
int LogVPrintf(int level, DWORD flags, const char* format, va_list args) TEV_PRINTF_FORMAT(3, 0);
