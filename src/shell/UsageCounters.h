// The usage counters: which features, commands and file types the user
// used how often, how many sessions were started and ended, and a short
// description of the computer. Uses are counted in memory while the
// program runs and merged at the end into "crm.ini", which between
// sessions is kept packed in the zip archive "crm.dat"; both lie in the
// per-user configuration folder.
//
// Nothing is collected unless the user agreed ("Collect" of the program
// ini's section "UsageStatistics"), and nothing leaves the computer unless
// the user agreed to that too ("Share"). A new archive is written beside
// the old one and renamed over it, so a failed pack never loses the
// statistics.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>
#include <map>
#include <string>

// Flags of CCRMSession::CountUse.
constexpr uint32_t CRM_SESSIONS = 0x01;  // merged as the number of sessions that reached the threshold
constexpr uint32_t CRM_SET_VALUE = 0x04; // the count is set to the value, not raised by it
constexpr uint32_t CRM_FILE_NAME = 0x08; // the name cut to a path's file name without extension
constexpr uint32_t CRM_EXTENSION = 0x10; // the name cut to a path's extension (with its dot)
constexpr uint32_t CRM_MAXIMUM = 0x20;   // merged as the largest count of any session
constexpr uint32_t CRM_NO_SUFFIX = 0x40; // no "_MENU" or "_BUTTON" behind the name

struct CRMCounter {
    std::string name;
    std::string group;
    int32_t count = 0;
    int32_t threshold = 1;
    uint32_t flags = 0;
};

class CCRMSession {
public:
    static constexpr const char* kIniName = "crm.ini";
    static constexpr const char* kArchiveName = "crm.dat";

    static void SetFilePath();
    static const std::string& GetFilePath();
    // Counts one use; never fails. Counted while collecting is allowed.
    static CRMCounter* CountUse(const char* name, const char* group, uint32_t flags, int32_t value, int32_t threshold);
    static void StartSession();
    static void EndSession();
    static void PackData(bool deleteIni);

    static void WriteValue(const char* section, const char* key, const char* text);
    static std::string ReadValue(const char* section, const char* key, const char* defaultText);
    static void AddValue(const char* section, const char* key, int32_t amount, bool addToStored);

    // The user's choices, kept in the program ini.
    static bool IsCollectionAllowed();
    static bool IsSharingAllowed();
    static void SetCollectionAllowed(bool allowed);
    static void SetSharingAllowed(bool allowed);

    static const std::map<std::string, CRMCounter>& Counters();
    // Forgets the counters and the first-start text (a new program run).
    static void Reset();
};

// The counters' entries for the layers below the shell: counting a use,
// the session's start and end, and a value of the session file.
void InstallUsageCounterServices();
void RemoveUsageCounterServices();

// The session's local time as the file keeps it: "%H:%M:%S %d.%m.%Y".
std::string FormatUsageTime(time_t time);
