// Log channels: a named level that one module gives its log lines, so that
// raising one channel's level makes one module's lines reach the log.
// Each module keeps its channel as a static object; channel levels are kept
// per user in the registry, below
// HKEY_CURRENT_USER\Software\<company>\<internal name>\Logging, one REG_DWORD
// named after each channel.
//
//     static CLoggerRegistryItem s_channel("VideoEngine", 1);
//     LogPrintfEx(s_channel.GetLevel(), 0, "frame %d", n);
#pragma once

#include "core/Logger.h"

#include <vector>

constexpr int LOG_CHANNEL_NAME_MAX = 255;

class CLoggerRegistryItem {
public:
    // Loads the stored level (when the Logging key exists) and registers
    // the channel with the process's set.
    CLoggerRegistryItem(const char* name, int defaultLevel);
    virtual ~CLoggerRegistryItem();
    CLoggerRegistryItem(const CLoggerRegistryItem&) = delete;
    CLoggerRegistryItem& operator=(const CLoggerRegistryItem&) = delete;

    int GetLevel();
    // Clamps to 0..5.
    void SetLevel(int level);
    // Copies at most size - 1 characters (never more than 255) and a NUL.
    void GetName(char* buffer, int size);
    // Once the Logging key exists, a channel without a stored value gets 0.
    void LoadLevel();
    void SaveLevel();

private:
    char m_name[LOG_CHANNEL_NAME_MAX + 1];
    int m_level;
    CRITICAL_SECTION* m_lock;
};

struct LoggerConsoleEntry {
    CLoggerRegistryItem* channel;
    char name[LOG_CHANNEL_NAME_MAX + 1];
    int level;
};

// What the logging console shows and edits.
struct LoggerConsoleRecord {
    int maxFileSize = 0;
    int maxQueueSize = 0;
    int threshold = 0;
    char logFile[LOG_PATH_MAX + 1] = {};
    std::vector<LoggerConsoleEntry> entries;
};

// The console's level field (a channel's or the global threshold): the
// typed text as a level within 0..5. *reshow is set when the field must
// show the clamped value in place of what was typed (out of range, or not
// a number).
int ReadTypedLogLevel(const char* text, bool* reshow);
// A level typed for the entry selected in the console's channel list: the
// entry takes the clamped level; false for no selection.
bool SetTypedChannelLevel(LoggerConsoleRecord& record, int selected, const char* text, bool* reshow);

// The console dialog: edits the record and answers true for OK. The GUI
// installs it; without one the console cannot be shown.
using LoggingConsoleDialog = bool (*)(LoggerConsoleRecord& record);
void SetLoggingConsoleDialog(LoggingConsoleDialog dialog);

// The set of all channels of the process.
class CLoggerRegistryImpl {
public:
    CLoggerRegistryImpl();
    virtual ~CLoggerRegistryImpl();
    CLoggerRegistryImpl(const CLoggerRegistryImpl&) = delete;
    CLoggerRegistryImpl& operator=(const CLoggerRegistryImpl&) = delete;

    // False for a null channel or one already present.
    bool Register(CLoggerRegistryItem* channel);
    // True when the channel was present.
    bool Unregister(CLoggerRegistryItem* channel);
    // Runs the console; 0 after OK, -2 otherwise.
    int ShowConsole();

    // The console's two halves, for the dialog to call: the global logger's
    // settings and every channel (in the set's order) into the record, and
    // the record's levels and settings back, each saved to the registry.
    // Entries whose channel has gone meanwhile are skipped.
    void ReadConsoleRecord(LoggerConsoleRecord& record);
    void ApplyConsoleRecord(const LoggerConsoleRecord& record);

private:
    struct Channels;
    Channels* m_channels;
    CRITICAL_SECTION* m_lock;
};

// The process's set, built on first use; it outlives every channel.
CLoggerRegistryImpl& GetLoggerRegistry();

// "Software\<company>\<internal name>\Logging"; false when a name is empty
// or the key does not fit into the buffer.
bool GetLoggingKey(char* buffer, int size);

int ShowLoggingConsole();

// Removes the GlobalLogger key and the Logging key with every channel level.
void DeleteLoggingSettings();

// The channel of TracePrintf.
CLoggerRegistryItem& GetTraceLoggingChannel();
