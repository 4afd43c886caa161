#include "core/LogChannels.h"

#include "core/LoggerImpl.h"
#include "platform/registry/Registry.h"
#include "platform/win32/VersionInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

std::atomic<LoggingConsoleDialog> g_consoleDialog{nullptr};

// Built once from the version block and kept; empty when a name is missing.
const std::string& LoggingKey()
{
    static const std::string key = [] {
        const VersionBlock& block = GetProgramVersionBlock();
        if (!block.companyName || !block.companyName[0] || !block.internalName || !block.internalName[0])
            return std::string();
        return std::string("Software\\") + block.companyName + "\\" + block.internalName + "\\Logging";
    }();
    return key;
}

} // namespace

bool GetLoggingKey(char* buffer, int size)
{
    const std::string& key = LoggingKey();
    if (key.empty() || !buffer || size <= 0 || key.size() >= static_cast<size_t>(size))
        return false;
    memcpy(buffer, key.c_str(), key.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------

CLoggerRegistryItem::CLoggerRegistryItem(const char* name, int defaultLevel)
    : m_level(defaultLevel), m_lock(new CRITICAL_SECTION)
{
    InitializeCriticalSection(m_lock);
    CopyLogText(m_name, sizeof m_name, name ? name : "", LOG_CHANNEL_NAME_MAX);
    LoadLevel();
    GetLoggerRegistry().Register(this);
}

CLoggerRegistryItem::~CLoggerRegistryItem()
{
    GetLoggerRegistry().Unregister(this);
    DeleteCriticalSection(m_lock);
    delete m_lock;
}

int CLoggerRegistryItem::GetLevel()
{
    CLoggerLockScope lock(m_lock);
    return m_level;
}

void CLoggerRegistryItem::SetLevel(int level)
{
    CLoggerLockScope lock(m_lock);
    m_level = ClampLogLevel(level);
}

void CLoggerRegistryItem::GetName(char* buffer, int size)
{
    CLoggerLockScope lock(m_lock);
    CopyLogText(buffer, size, m_name, LOG_CHANNEL_NAME_MAX);
}

// The Logging key and the channel's name; false when either is missing.
static bool LoggingKeyAndName(CLoggerRegistryItem& channel, char (&key)[LOG_KEY_BUFFER_SIZE],
                              char (&name)[LOG_CHANNEL_NAME_MAX + 1])
{
    if (!GetLoggingKey(key, sizeof key))
        return false;
    channel.GetName(name, sizeof name);
    return name[0] != '\0';
}

void CLoggerRegistryItem::LoadLevel()
{
    char key[LOG_KEY_BUFFER_SIZE];
    char name[LOG_CHANNEL_NAME_MAX + 1];
    int level = 0;
    if (LoggingKeyAndName(*this, key, name) && LoadLogLevelValue(key, name, &level))
        SetLevel(level);
}

void CLoggerRegistryItem::SaveLevel()
{
    char key[LOG_KEY_BUFFER_SIZE];
    char name[LOG_CHANNEL_NAME_MAX + 1];
    if (LoggingKeyAndName(*this, key, name))
        SaveLogLevelValue(key, name, GetLevel());
}

// ---------------------------------------------------------------------------

struct CLoggerRegistryImpl::Channels {
    std::set<CLoggerRegistryItem*> set; // ordered by address
};

CLoggerRegistryImpl::CLoggerRegistryImpl() : m_channels(new Channels), m_lock(new CRITICAL_SECTION)
{
    InitializeCriticalSection(m_lock);
}

CLoggerRegistryImpl::~CLoggerRegistryImpl()
{
    DeleteCriticalSection(m_lock);
    delete m_lock;
    delete m_channels;
}

bool CLoggerRegistryImpl::Register(CLoggerRegistryItem* channel)
{
    if (!channel)
        return false;
    CLoggerLockScope lock(m_lock);
    return m_channels->set.insert(channel).second;
}

bool CLoggerRegistryImpl::Unregister(CLoggerRegistryItem* channel)
{
    CLoggerLockScope lock(m_lock);
    return m_channels->set.erase(channel) != 0;
}

void CLoggerRegistryImpl::ReadConsoleRecord(LoggerConsoleRecord& record)
{
    record.maxFileSize = GetGlobalMaxFileSize();
    record.maxQueueSize = GetGlobalMaxQueueSize();
    record.threshold = GetGlobalLogLevel();
    GetGlobalLogFile(record.logFile, sizeof record.logFile);
    GetTraceLoggingChannel(); // built on first use; the console always lists it
    record.entries.clear();
    CLoggerLockScope lock(m_lock);
    for (CLoggerRegistryItem* channel : m_channels->set) {
        LoggerConsoleEntry entry{};
        entry.channel = channel;
        channel->GetName(entry.name, sizeof entry.name);
        entry.level = channel->GetLevel();
        record.entries.push_back(entry);
    }
}

void CLoggerRegistryImpl::ApplyConsoleRecord(const LoggerConsoleRecord& record)
{
    {
        // Held across each update, so a channel cannot go away between the
        // check and the write.
        CLoggerLockScope lock(m_lock);
        for (const LoggerConsoleEntry& entry : record.entries) {
            if (!m_channels->set.count(entry.channel))
                continue;
            entry.channel->SetLevel(entry.level);
            entry.channel->SaveLevel();
        }
    }
    SetGlobalLogLevel(record.threshold);
    SetGlobalMaxQueueSize(record.maxQueueSize);
    SetGlobalMaxFileSize(record.maxFileSize);
    SaveGlobalLoggerSettings();
}

int CLoggerRegistryImpl::ShowConsole()
{
    LoggingConsoleDialog dialog = g_consoleDialog;
    if (!dialog)
        return -2;
    LoggerConsoleRecord record;
    ReadConsoleRecord(record);
    if (!dialog(record))
        return -2;
    ApplyConsoleRecord(record);
    return 0;
}

// Never destroyed: channels of other modules unregister from their static
// destructors, which may run after any static of this unit.
CLoggerRegistryImpl& GetLoggerRegistry()
{
    static CLoggerRegistryImpl* registry = new CLoggerRegistryImpl;
    return *registry;
}

void SetLoggingConsoleDialog(LoggingConsoleDialog dialog) { g_consoleDialog = dialog; }

int ShowLoggingConsole() { return GetLoggerRegistry().ShowConsole(); }

void DeleteLoggingSettings()
{
    char key[LOG_KEY_BUFFER_SIZE];
    DeleteGlobalLoggerSettings();
    if (GetLoggingKey(key, sizeof key))
        RegDeleteKey(HKEY_CURRENT_USER, key);
}

// Never destroyed either: TracePrintf may be called from any static
// destructor.
CLoggerRegistryItem& GetTraceLoggingChannel()
{
    static CLoggerRegistryItem* channel = new CLoggerRegistryItem("Trace logging", 1);
    return *channel;
}

int ReadTypedLogLevel(const char* text, bool* reshow)
{
    char* end = nullptr;
    const long typed = text ? std::strtol(text, &end, 10) : 0;
    const bool number = text && end != text && *end == 0;
    const int level = ClampLogLevel(number && typed <= LOG_LEVEL_MAX ? int(typed) : number ? LOG_LEVEL_MAX : 0);
    if (reshow)
        *reshow = !number || typed != level;
    return level;
}

bool SetTypedChannelLevel(LoggerConsoleRecord& record, int selected, const char* text, bool* reshow)
{
    if (selected < 0 || selected >= int(record.entries.size()))
        return false;
    record.entries[size_t(selected)].level = ReadTypedLogLevel(text, reshow);
    return true;
}
