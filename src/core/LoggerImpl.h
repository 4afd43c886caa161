// The logger's implementation behind CLogger, and the small helpers the
// logger and its channels share. Only the logging units include this.
#pragma once

#include "core/Logger.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

// Holds a critical section for a scope.
class CLoggerLockScope {
public:
    explicit CLoggerLockScope(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~CLoggerLockScope() { LeaveCriticalSection(m_cs); }
    CLoggerLockScope(const CLoggerLockScope&) = delete;
    CLoggerLockScope& operator=(const CLoggerLockScope&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};

// Copies at most min(size - 1, maxChars) bytes of `src` and a NUL, never
// cutting a UTF-8 sequence; a null source copies nothing.
void CopyLogText(char* buffer, int size, const char* src, int maxChars);

// Reads the DWORD value `valueName` (null: the default value) of `key`
// below HKEY_CURRENT_USER into `level`, 0 when the value is missing or
// unreadable. False (and `level` untouched) when the key cannot be opened.
bool LoadLogLevelValue(const char* key, const char* valueName, int* level);
// Creates or opens `key` and writes `level` (0 when negative) as REG_DWORD.
void SaveLogLevelValue(const char* key, const char* valueName, int level);

class CLoggerImpl {
public:
    CLoggerImpl();
    virtual ~CLoggerImpl();
    CLoggerImpl(const CLoggerImpl&) = delete;
    CLoggerImpl& operator=(const CLoggerImpl&) = delete;

    virtual int Close();
    // Sets the path as SetLogFile does, then copies the resulting path back
    // into `path` (a buffer of `size` bytes).
    virtual int SetLogFileAndGet(char* path, int size);
    virtual int SetLogFile(const char* path);
    virtual void GetLogFile(char* buffer, int size);
    virtual int SetMaxFileSize(int bytes);
    virtual int GetMaxFileSize();
    virtual int SetMaxQueueSize(int bytes);
    virtual int GetMaxQueueSize();
    virtual int SetLevel(int level);
    virtual int GetLevel();
    virtual bool IsLevelEnabled(int level);
    virtual int VPrintf(int level, DWORD flags, const char* format, va_list args) TEV_PRINTF_FORMAT(4, 0);
    virtual int WriteText(int level, DWORD flags, const char* text);
    virtual void DeleteSettings(const char* key);
    virtual void LoadSettings(const char* key);
    virtual void SaveSettings(const char* key);

private:
    int GetDefaultLogFile(char* target);
    int StartWriterThread();
    void StopWriterThread();
    void FlushQueueBeforeClose();
    static DWORD WriterThreadProc(void* param);
    DWORD WriterThread();
    // Writes batches until the queue is empty; false when the file could
    // not be opened and the lines wait for a retry.
    bool WriteBatches();
    bool PopLine(std::string& line, unsigned fileChanges);

    std::atomic<bool> m_closed{false};
    std::atomic<LONG> m_maxFileSize{10000000};
    std::atomic<LONG> m_maxQueueSize{2000000};
    std::atomic<int64_t> m_queuedBytes{0};
    std::atomic<LONG> m_level{1};
    char m_logFile[LOG_PATH_MAX + 1] = {};
    std::atomic<unsigned> m_logFileChanges{0}; // tells the writer to reopen mid-batch
    std::deque<std::string> m_queue;
    LONG m_queueCount = 0;
    CRITICAL_SECTION m_queueLock;
    CRITICAL_SECTION m_settingsLock;
    CRITICAL_SECTION m_threadLock;
    std::atomic<LONG> m_stopping{0};
    std::atomic<LONG> m_stopRequested{0};
    HANDLE m_stopEvent = nullptr;
    HANDLE m_dataEvent = nullptr;
    HANDLE m_nowEvent = nullptr; // a line to be written without the pause
    HANDLE m_writtenEvent = nullptr;
    HANDLE m_finishedEvent = nullptr;
    DWORD m_threadId = 0;
    std::atomic<HANDLE> m_thread{nullptr};
    char m_format[LOG_TEXT_MAX + 1] = {};
};
