/*
 * Queues log lines in memory and has a background thread append them to a file. VPrintf formats
 * the text and hands it to WriteText, which builds the finished line, queues it and signals the
 * data event; WriterThread wakes, and WriteBatches opens the file, drains the queue through
 * PopLine and closes it again. Three locks divide the work: settings for path and limits, queue
 * for the lines, thread for starting and stopping the writer. The writer takes the first two but
 * never the thread lock, so it can be waited for while that one is held.
 */
#include "core/LoggerImpl.h"

#include "platform/registry/Registry.h"
#include "platform/win32/Time.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStampLength = 21; // "YYYY/MM/DD hh:mm:ss: "
constexpr DWORD kPauseAfterBatchMs = 50;
constexpr DWORD kStopWaitMs = 300;
constexpr ULONGLONG kCloseFlushMs = 1000;
constexpr DWORD kRetryOpenMs = 1000; // a log file that cannot be opened is retried this often

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `length` shortened so that the text does not end inside a UTF-8 sequence.
size_t Utf8CompleteLength(const char* text, size_t length)
{
    // Steps back over at most three continuation bytes to the lead byte, whose value tells the
    // sequence length. For the bytes 61 E2 82 AC cut to 3, the lead E2 sits at index 1 and needs 3
    // bytes; 1 + 3 exceeds 3, so the length becomes 1.
    size_t lead = length;
    while (lead > 0 && length - lead < 3 && IsUtf8Continuation(text[lead - 1]))
        --lead;
    if (lead == 0)
        return length;
    unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return (lead - 1) + needed > length ? lead - 1 : length;
}

// The per-user configuration folder the log file lives in. The
// configuration manager will answer this later; until then the XDG rule.
std::string UserConfigFolder()
{
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.config";
    }
    std::string folder = base + "/tev4";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec); // the writer cannot open a file in a missing folder
    return folder;
}

// The program file's title (name without extension).
std::string ProgramFileTitle()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string title = ec ? std::string(program_invocation_short_name) : exe.stem().string();
    return title;
}

int64_t FileSizeOrZero(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

} // namespace

void CopyLogText(char* buffer, int size, const char* src, int maxChars)
{
    if (!buffer || size <= 0)
        return;
    if (!src) {
        buffer[0] = '\0';
        return;
    }
    size_t limit = static_cast<size_t>(size - 1);
    if (maxChars >= 0 && static_cast<size_t>(maxChars) < limit)
        limit = static_cast<size_t>(maxChars);
    size_t n = strnlen(src, limit);
    // A byte other than NUL here means the text was cut. With size 5, "abc" followed by E2 82 AC
    // stops at 4 bytes, and the lone E2 is dropped to leave "abc".
    if (src[n] != '\0')
        n = Utf8CompleteLength(src, n);
    memcpy(buffer, src, n);
    buffer[n] = '\0';
}

bool LoadLogLevelValue(const char* key, const char* valueName, int* level)
{
    if (!key || !key[0])
        return false;
    HKEY hkey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &hkey) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueEx(hkey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != sizeof value)
        value = 0;
    RegCloseKey(hkey);
    *level = static_cast<int>(value);
    return true;
}

void SaveLogLevelValue(const char* key, const char* valueName, int level)
{
    if (!key || !key[0])
        return;
    HKEY hkey = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hkey,
                       &disposition) != ERROR_SUCCESS)
        return;
    DWORD value = level < 0 ? 0 : static_cast<DWORD>(level);
    RegSetValueEx(hkey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(hkey);
}

// ---------------------------------------------------------------------------

CLoggerImpl::CLoggerImpl()
{
    InitializeCriticalSection(&m_queueLock);
    InitializeCriticalSection(&m_settingsLock);
    InitializeCriticalSection(&m_threadLock);
    // The second argument makes these events auto-reset: a signal stays until one wait takes it,
    // so a line queued while the writer is busy still wakes it afterwards.
    m_stopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_dataEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_nowEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_writtenEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_finishedEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    {
        CLoggerLockScope settings(&m_settingsLock);
        GetDefaultLogFile(m_logFile);
    }
    CLoggerLockScope thread(&m_threadLock);
    StartWriterThread();
}

CLoggerImpl::~CLoggerImpl()
{
    Close();
    CloseHandle(m_stopEvent);
    CloseHandle(m_dataEvent);
    CloseHandle(m_nowEvent);
    CloseHandle(m_writtenEvent);
    CloseHandle(m_finishedEvent);
    DeleteCriticalSection(&m_threadLock);
    DeleteCriticalSection(&m_settingsLock);
    DeleteCriticalSection(&m_queueLock);
}

// The order matters: the flush needs a running writer, the flag then turns new lines away, and the
// queue is cleared once the thread has ended, when the writer no longer touches the byte count.
// Setting m_closed keeps StartWriterThread from making another writer.
int CLoggerImpl::Close()
{
    if (!m_closed) {
        FlushQueueBeforeClose();
        m_stopping = 1;
        {
            CLoggerLockScope thread(&m_threadLock);
            StopWriterThread();
        }
        CLoggerLockScope queue(&m_queueLock);
        m_queue.clear();
        m_queueCount = 0;
        m_queuedBytes = 0;
    }
    m_closed = true;
    return 0;
}

// The target must hold LOG_PATH_MAX + 1 characters, and callers hold the settings lock. It is
// emptied first, so a failure leaves m_logFile empty, which VPrintf takes as the cue to try again
// and WriteBatches as nothing to open.
int CLoggerImpl::GetDefaultLogFile(char* target)
{
    if (!target)
        return -2;
    target[0] = '\0';
    std::string folder = UserConfigFolder();
    std::string title = ProgramFileTitle();
    if (folder.empty() || title.empty())
        return -1;
    std::string path = folder + "/" + title + ".log";
    if (path.size() > static_cast<size_t>(LOG_PATH_MAX))
        return -1;
    memcpy(target, path.c_str(), path.size() + 1);
    return 0;
}

int CLoggerImpl::SetLogFileAndGet(char* path, int size)
{
    int result = SetLogFile(path);
    if (path && size > 0)
        GetLogFile(path, size);
    return result;
}

int CLoggerImpl::SetLogFile(const char* path)
{
    CLoggerLockScope settings(&m_settingsLock);
    size_t length = path ? strnlen(path, LOG_PATH_MAX + 1) : 0;
    if (length == 0 || length > static_cast<size_t>(LOG_PATH_MAX)) {
        GetDefaultLogFile(m_logFile);
        return -2;
    }
    for (size_t i = 0; i < length; ++i)
        m_logFile[i] = path[i] == '\\' ? '/' : path[i];
    m_logFile[length] = '\0';
    // Counted under the same lock as the path, so WriteBatches reads a matching pair. Lines still
    // queued at this point, older ones included, go to the new file.
    ++m_logFileChanges;
    return 0;
}

void CLoggerImpl::GetLogFile(char* buffer, int size)
{
    CLoggerLockScope settings(&m_settingsLock);
    CopyLogText(buffer, size, m_logFile, LOG_PATH_MAX);
}

int CLoggerImpl::SetMaxFileSize(int bytes)
{
    CLoggerLockScope settings(&m_settingsLock);
    m_maxFileSize = bytes;
    return 0;
}

int CLoggerImpl::GetMaxFileSize() { return m_maxFileSize; }

int CLoggerImpl::SetMaxQueueSize(int bytes)
{
    m_maxQueueSize = bytes;
    return 0;
}

int CLoggerImpl::GetMaxQueueSize() { return m_maxQueueSize; }

int CLoggerImpl::SetLevel(int level)
{
    level = ClampLogLevel(level);
    {
        // Released before the writer is stopped: WriteBatches takes the settings lock, so waiting
        // for the thread while holding it could deadlock.
        CLoggerLockScope settings(&m_settingsLock);
        m_level = level;
    }
    CLoggerLockScope thread(&m_threadLock);
    if (level > 0) {
        if (!m_thread)
            StartWriterThread();
    } else {
        StopWriterThread();
    }
    return 0;
}

int CLoggerImpl::GetLevel() { return m_level; }

bool CLoggerImpl::IsLevelEnabled(int level)
{
    LONG threshold = m_level;
    return threshold >= 1 && level >= threshold;
}

int CLoggerImpl::VPrintf(int level, DWORD flags, const char* format, va_list args)
{
    if (!IsLevelEnabled(level))
        return 0;
    {
        CLoggerLockScope settings(&m_settingsLock);
        if (!m_logFile[0]) {
            int result = GetDefaultLogFile(m_logFile);
            if (result != 0)
                return result;
        }
    }
    if (!format)
        return WriteText(level, flags, format);
    // One buffer serves the whole logger, and no lock here guards it; the front's lock keeps two
    // lines from mixing in it.
    int n = vsnprintf(m_format, sizeof m_format, format, args);
    if (n < 0) { // the arguments could not be formatted: keep the format itself
        WriteText(level, flags, format);
        return -1;
    }
    // vsnprintf returns the full length: for 5000 the buffer holds the first 4095 bytes, whose end
    // may lie inside a character.
    if (n > LOG_TEXT_MAX)
        m_format[Utf8CompleteLength(m_format, LOG_TEXT_MAX)] = '\0';
    return WriteText(level, flags, m_format);
}

int CLoggerImpl::WriteText(int level, DWORD flags, const char* text)
{
    if (!IsLevelEnabled(level))
        return 0;
    if (m_queuedBytes > m_maxQueueSize)
        return -4;
    if (!text || !text[0])
        return -2;
    try {
        size_t textLength = strlen(text);
        std::string line;
        line.reserve(textLength + ((flags & LOGF_NO_TIMESTAMP) ? 0 : kStampLength + 1) +
                     ((flags & LOGF_NO_LINE_END) ? 0 : 3) + 1);
        if (!(flags & LOGF_NO_TIMESTAMP)) {
            SYSTEMTIME st;
            GetLocalTime(&st);
            char stamp[kStampLength + 1 + 16];
            int n = snprintf(stamp, sizeof stamp, "%.4d/%.2d/%.2d %.2d:%.2d:%.2d: ", st.wYear, st.wMonth, st.wDay,
                             st.wHour, st.wMinute, st.wSecond);
            if (n > 0)
                line.append(stamp, static_cast<size_t>(n) < sizeof stamp ? static_cast<size_t>(n) : sizeof stamp - 1);
        }
        size_t textStart = line.size();
        line.append(text, textLength);
        // Runs before the line end is added, which therefore stays intact: "a", CR, LF, "b"
        // becomes "a||b" followed by CR LF.
        if (flags & LOGF_BAR_NEWLINES) {
            for (size_t i = textStart; i < line.size(); ++i)
                if (line[i] == '\n' || line[i] == '\r')
                    line[i] = '|';
        }
        if (!(flags & LOGF_NO_LINE_END))
            line.append("\r\n");
        // Goes out before the queue lock is taken and with flags 0, so the nested call cannot echo
        // again. On the global logger that call also overwrites m_format, but by then the text has
        // been copied into the line.
        if (flags & LOGF_ECHO_TRACE)
            TracePrintf("%s", line.c_str());

        CLoggerLockScope queue(&m_queueLock);
        if (!m_thread || m_stopping || m_stopRequested)
            return -3;
        // Taken before the move, after which the string's size can no longer be relied on. The
        // counters follow push_back, so if that throws they still match the queue.
        int64_t bytes = static_cast<int64_t>(line.size());
        m_queue.push_back(std::move(line));
        m_queuedBytes += bytes;
        ++m_queueCount;
        SetEvent(m_dataEvent);
        // The pause in WriterThread does not watch the data event, and its main wait does not
        // watch this one, so an urgent line sets both.
        if (flags & LOGF_WRITE_NOW)
            SetEvent(m_nowEvent);
        return 0;
    } catch (...) {
        return -1;
    }
}

void CLoggerImpl::DeleteSettings(const char* key)
{
    if (key && key[0])
        RegDeleteKey(HKEY_CURRENT_USER, key);
}

// A missing key leaves the threshold alone. A key that opens without a usable value yields 0,
// which switches logging off and stops the writer.
void CLoggerImpl::LoadSettings(const char* key)
{
    int level = 0;
    if (LoadLogLevelValue(key, nullptr, &level))
        SetLevel(level);
}

void CLoggerImpl::SaveSettings(const char* key) { SaveLogLevelValue(key, nullptr, m_level); }

// Called with the thread lock held.
int CLoggerImpl::StartWriterThread()
{
    if (m_closed)
        return -1;
    if (HANDLE old = m_thread) {
        DWORD code = 0;
        if (!GetExitCodeThread(old, &code) || code == STILL_ACTIVE)
            return -1;
        CloseHandle(old); // a writer that ended by itself
        m_thread = nullptr;
    }
    // Clear the flags and a stop signal left from an earlier writer first, so
    // that the new thread does not leave at once.
    m_stopping = 0;
    m_stopRequested = 0;
    ResetEvent(m_stopEvent);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &CLoggerImpl::WriterThreadProc, this, 0, &id);
    if (!thread)
        return -1;
    m_threadId = id;
    m_thread = thread;
    // Lines that waited in the queue while no writer ran go out now.
    {
        CLoggerLockScope queue(&m_queueLock);
        if (!m_queue.empty())
            SetEvent(m_dataEvent);
    }
    return 0;
}

// The last lines before an exit are often the ones that explain it, so a
// running writer gets a short while to write what is queued; a writer that
// cannot reach its file does not hold up the exit for long.
void CLoggerImpl::FlushQueueBeforeClose()
{
    const ULONGLONG deadline = GetTickCount64() + kCloseFlushMs;
    for (;;) {
        {
            CLoggerLockScope thread(&m_threadLock);
            if (!m_thread || m_stopping)
                return;
        }
        {
            // An empty queue is enough here: a line the writer has already taken is still written,
            // since StopWriterThread waits for the thread to end.
            CLoggerLockScope queue(&m_queueLock);
            if (m_queue.empty())
                return;
        }
        if (GetTickCount64() >= deadline)
            return;
        SetEvent(m_dataEvent);
        WaitForSingleObject(m_writtenEvent, 50);
    }
}

// Called with the thread lock held. The writer leaves after the line it is
// writing, so it is waited for rather than killed.
void CLoggerImpl::StopWriterThread()
{
    HANDLE thread = m_thread;
    if (!thread)
        return;
    m_stopping = 1;
    // The flag ends a batch after the current line, the event ends a wait; the writer may be in
    // either. A stop event it never consumed is reset by StartWriterThread.
    m_stopRequested = 1;
    ResetEvent(m_finishedEvent);
    SetEvent(m_stopEvent);
    if (WaitForSingleObject(m_finishedEvent, kStopWaitMs) != WAIT_OBJECT_0)
        Sleep(20);
    // The thread handle, not the finished event, proves that the writer is gone, so the handle is
    // closed and the member cleared after this wait.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    m_thread = nullptr;
    m_threadId = 0;
}

DWORD CLoggerImpl::WriterThreadProc(void* param) { return static_cast<CLoggerImpl*>(param)->WriterThread(); }

DWORD CLoggerImpl::WriterThread()
{
    bool retryPending = false;
    for (;;) {
        HANDLE events[2] = {m_stopEvent, m_dataEvent};
        // Stop comes first in the array and wins when both are signalled. The timeout matters
        // after a failed open: the data event is already used up, so without a timeout the queued
        // lines would wait until another one arrives.
        DWORD wait = WaitForMultipleObjects(2, events, FALSE, retryPending ? kRetryOpenMs : INFINITE);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_FAILED || m_stopRequested)
            break;
        retryPending = !WriteBatches();
        if (m_stopping || m_stopRequested)
            break;
        // Lines arrive in groups and the file stays closed between them; a
        // line to be written now ends the pause.
        HANDLE pause[2] = {m_stopEvent, m_nowEvent};
        if (WaitForMultipleObjects(2, pause, FALSE, kPauseAfterBatchMs) == WAIT_OBJECT_0)
            break;
    }
    SetEvent(m_finishedEvent);
    return 0;
}

// Takes the next line unless the log file changed since `fileChanges` was
// read: a line queued after the change belongs in the new file. Checked under
// the queue lock, so a line queued after the change is never taken.
bool CLoggerImpl::PopLine(std::string& line, unsigned fileChanges)
{
    CLoggerLockScope queue(&m_queueLock);
    if (m_queue.empty() || fileChanges != m_logFileChanges)
        return false;
    line = std::move(m_queue.front());
    m_queue.pop_front();
    --m_queueCount;
    return true;
}

bool CLoggerImpl::WriteBatches()
{
    for (;;) {
        char path[LOG_PATH_MAX + 1];
        LONG maxSize;
        unsigned fileChanges;
        {
            CLoggerLockScope settings(&m_settingsLock);
            memcpy(path, m_logFile, sizeof path);
            maxSize = m_maxFileSize;
            fileChanges = m_logFileChanges;
        }
        if (!path[0])
            return true;

        int64_t size = FileSizeOrZero(path);
        if (maxSize > 0 && size >= maxSize) {
            std::string backup = std::string(path) + ".bak";
            // One backup is kept, the older one making room. If the rename fails, the last remove
            // drops the full file, so the log starts over instead of growing.
            remove(backup.c_str());
            rename(path, backup.c_str());
            remove(path);
            size = 0;
        }

        // Opened before a line is taken: on failure the whole queue is left for the retry.
        FILE* file = fopen(path, "ab+");
        if (!file)
            return false;
        bool queueEmpty = false;
        std::string line;
        // The line that crosses the limit is written whole. With a limit of 1000 and 990 bytes in
        // the file, a line of 30 makes 1020, the loop ends, and the next pass rotates because 1020
        // >= 1000.
        while (maxSize <= 0 || size <= maxSize) {
            if (!PopLine(line, fileChanges)) {
                queueEmpty = fileChanges == m_logFileChanges; // else reopen
                break;
            }
            fwrite(line.data(), 1, line.size(), file);
            {
                // Subtracted after the write rather than in PopLine, so the line in hand still
                // counts against the queue limit.
                CLoggerLockScope queue(&m_queueLock);
                m_queuedBytes -= static_cast<int64_t>(line.size());
            }
            size += static_cast<int64_t>(line.size());
            if (m_stopRequested)
                break;
        }
        fclose(file);
        SetEvent(m_writtenEvent);
        if (queueEmpty || m_stopRequested)
            return true;
    }
}
