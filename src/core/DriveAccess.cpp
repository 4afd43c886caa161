/*
 * Lists the optical drives, works out what their access lists would be with an entry for everyone
 * added, and writes each step to a log. GrantDriveAccess runs three passes: over the device nodes,
 * over a stored form of each drive's descriptor, and over the first drive for the whole class.
 * Each pass takes its drives from EnumerateOpticalDrives and changes copies in memory; no list is
 * set on a device. The log file name is shared state behind a mutex and must be set first, since
 * nothing is logged without it. The device folders are shared too, but without a lock.
 */
#include "core/DriveAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Guards g_logFile and the writing of a line. It is not recursive, so code holding it must not
// call DriveAccessLog.
std::mutex g_logLock;
std::string g_logFile;
std::string g_sysBlock = "/sys/class/block";
std::string g_devFolder = "/dev";

const char* const kWorld = "S-1-1-0";

void LogError(const char* function, int error)
{
    const char* text = std::strerror(error);
    if (function)
        DriveAccessLog("%s failed with err %d, %s", function, error, text);
    else
        DriveAccessLog("FAILURE: err %d, %s", error, text);
}

// Reads the first line without trailing blanks, as the vendor and model texts of SCSI devices are
// padded with spaces. A file that cannot be opened gives an empty string.
std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n'))
        line.pop_back();
    return line;
}

void Marker(const char* text)
{
    const std::string dashes(59, '-');
    DriveAccessLog("%s", "");
    DriveAccessLog("%s", dashes.c_str());
    DriveAccessLog("%s", text);
    DriveAccessLog("%s", dashes.c_str());
    DriveAccessLog("%s", "");
}

// Account name, domain and kind of an identifier.
void LookupAccount(const std::string& sid, std::string& name, std::string& domain, int& kind)
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    domain.clear();
    name.clear();
    // Starts as "-- UNKNOWN --" in KindName's table and stays so, with an empty name, for
    // identifiers that no branch below recognises.
    kind = 8;
    static const std::pair<const char*, const char*> wellKnown[] = {
        {"S-1-1-0", "Everyone"}, {"S-1-2-0", "LOCAL"}, {"S-1-3-0", "CREATOR OWNER"}, {"S-1-5-18", "SYSTEM"}};
    for (const auto& [s, n] : wellKnown) {
        if (sid == s) {
            name = n;
            kind = 5;
            return;
        }
    }
    if (sid == "S-1-5-32-544") {
        name = "Administrators";
        domain = "BUILTIN";
        kind = 4;
    } else if (sid.rfind("S-1-22-1-", 0) == 0) {
        // The prefix "S-1-22-1-" is 9 characters long and a Unix user id follows: "S-1-22-1-1000"
        // is uid 1000. An id without an account is shown as its number. Groups work the same way
        // with "S-1-22-2-".
        uid_t uid = uid_t(std::strtoul(sid.c_str() + 9, nullptr, 10));
        passwd* pw = getpwuid(uid);
        name = pw ? pw->pw_name : sid.substr(9);
        domain = host;
        kind = 1;
    } else if (sid.rfind("S-1-22-2-", 0) == 0) {
        gid_t gid = gid_t(std::strtoul(sid.c_str() + 9, nullptr, 10));
        group* gr = getgrgid(gid);
        name = gr ? gr->gr_name : sid.substr(9);
        domain = host;
        kind = 2;
    }
}

const char* KindName(int kind)
{
    // clang-format off
    static const char* const names[] = {"",        "User",           "Group",           "Domain",
                                        "Alias",   "WellKnownGroup", "DeletedAccount",  "-- INVALID --",
                                        "-- UNKNOWN --", "Computer"};
    // clang-format on
    return kind >= 1 && kind <= 9 ? names[kind] : "";
}

// Size the identifier would have in binary form, worked out from the dashes in its text. "S-1-1-0"
// has 3 dashes, so one sub-authority and 12 bytes; "S-1-22-1-1000" has 4 and needs 16.
size_t SidLength(const std::string& sid)
{
    // Revision, count and authority (8 bytes) and 4 bytes per sub-authority.
    size_t parts = size_t(std::count(sid.begin(), sid.end(), '-'));
    return 8 + 4 * (parts > 2 ? parts - 2 : 0);
}

// Size of the list in its Windows binary form, for the log alone: 8 bytes of header, then 8 bytes
// and the identifier for each entry. A single entry for "S-1-1-0" makes 8 + 8 + 12 = 28.
// SerializeSecurityDescriptor uses a different layout with other sizes.
size_t ListSize(const SecurityDescriptor& d)
{
    size_t size = 8;
    for (const auto& e : d.dacl)
        size += 8 + SidLength(e.sid);
    return size;
}

void DumpRights(DWORD mask)
{
    if (mask & 0xFFFF) {
        DriveAccessLog("\tSPECIFIC RIGHTS %x", mask & 0xFFFF);
        // In bit order: text i belongs to bit i, so the order must not change. Low bits above the
        // ninth show up just in the hexadecimal number.
        static const char* const bits[] = {"\t\tFILE_READ_DATA / FILE_LIST_DIRECTORY",
                                           "\t\tFILE_WRITE_DATA / FILE_ADD_FILE",
                                           "\t\tFILE_APPEND_DATA / FILE_ADD_SUBDIRECTORY",
                                           "\t\tFILE_READ_EA",
                                           "\t\tFILE_WRITE_EA",
                                           "\t\tFILE_EXECUTE / FILE_TRAVERSE",
                                           "\t\tFILE_DELETE_CHILD",
                                           "\t\tFILE_READ_ATTRIBUTES",
                                           "\t\tFILE_WRITE_ATTRIBUTES"};
        for (int i = 0; i < 9; ++i)
            if (mask & (1u << i))
                DriveAccessLog("%s", bits[i]);
        // Tests the whole mask, since the FILE_GENERIC values also hold standard rights above the
        // low 16 bits. The equality is needed because a plain AND would report a match on one
        // shared bit.
        if ((mask & FILE_GENERIC_READ) == FILE_GENERIC_READ)
            DriveAccessLog("\t\t--> equals FILE_GENERIC_READ");
        if ((mask & FILE_GENERIC_WRITE) == FILE_GENERIC_WRITE)
            DriveAccessLog("\t\t--> equals FILE_GENERIC_WRITE");
        if ((mask & FILE_GENERIC_EXECUTE) == FILE_GENERIC_EXECUTE)
            DriveAccessLog("\t\t--> equals FILE_GENERIC_EXECUTE");
    }
    // clang-format off
    static const std::pair<DWORD, const char*> standard[] = {
        {DELETE, "\tDELETE ACCESS"},           {READ_CONTROL, "\tREAD_CONTROL ACCESS"},
        {WRITE_DAC, "\tWRITE_DAC ACCESS"},     {WRITE_OWNER, "\tWRITE_OWNER ACCESS"},
        {SYNCHRONIZE, "\tSYNCHRONIZE ACCESS"}, {ACCESS_SYSTEM_SECURITY, "\tACCESS_SYSTEM_SECURITY"},
        {MAXIMUM_ALLOWED, "\tMAXIMUM_ALLOWED"}, {GENERIC_READ, "\tGENERIC_READ"},
        {GENERIC_WRITE, "\tGENERIC_WRITE"},    {GENERIC_EXECUTE, "\tGENERIC_EXECUTE"},
        {GENERIC_ALL, "\tGENERIC_ALL"}};
    // clang-format on
    for (const auto& [bit, text] : standard)
        if (mask & bit)
            DriveAccessLog("%s", text);
}

// The list of a device node, read from its owner, group and mode bits.
bool RunTimeDescriptor(const std::string& devicePath, SecurityDescriptor& descriptor)
{
    CSecurityAttributes current(devicePath.c_str(), SE_FILE_OBJECT);
    if (current.IsEmpty())
        return false;
    // Copied out, because the descriptor belongs to the local object that ends with this function.
    descriptor = *current.GetDescriptor();
    return true;
}

// Steps 2 and 3: a descriptor (the stored one, else the run-time one of a
// drive) gets the entry in its self-contained form. Nothing is stored back:
// this system keeps no security property for devices or their class.
void AddEntryToStoredDescriptor(const std::string& devicePath, const char* noneText, const char* queryText)
{
    DriveAccessLog("%s", noneText);
    DriveAccessLog("%s", queryText);
    DriveAccessLog("device file name: %s", devicePath.c_str());
    SecurityDescriptor descriptor;
    if (!RunTimeDescriptor(devicePath, descriptor)) {
        LogError("GetSecurityInfo", errno);
        return;
    }
    std::vector<BYTE> stored = SerializeSecurityDescriptor(descriptor);
    DriveAccessLog("required length: %d, registry type: %d", int(stored.size()), 3);
    // Room for the list to grow: SecAddAccessToSD rewrites the buffer in place and takes its
    // length as the capacity. The parser stops after the last entry, so the zero bytes behind it
    // do no harm.
    stored.resize(stored.size() + 4096);
    if (!SecAddAccessToSD(stored.data(), DWORD(stored.size())))
        return;
    DriveAccessLog("... not stored: device access is managed by the system (udev rules, the cdrom group)");
}

} // namespace

// Null or empty puts the system folder back, which lets a caller point the enumeration at another
// tree and return. Set the folders before the enumeration starts on any thread, as they are read
// without a lock.
void SetOpticalDeviceRoots(const char* sysClassBlock, const char* devFolder)
{
    g_sysBlock = sysClassBlock && *sysClassBlock ? sysClassBlock : "/sys/class/block";
    g_devFolder = devFolder && *devFolder ? devFolder : "/dev";
}

// Takes the block devices whose names begin with "sr". A folder that cannot be opened gives an
// empty list, the same answer as having no drive. Whether the node exists under the device folder
// is not checked here.
std::vector<OpticalDrive> EnumerateOpticalDrives()
{
    std::vector<OpticalDrive> drives;
    DIR* dir = opendir(g_sysBlock.c_str());
    if (!dir)
        return drives;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (std::strncmp(e->d_name, "sr", 2) == 0)
            names.push_back(e->d_name);
    closedir(dir);
    // readdir gives no fixed order. Sorting makes the log repeatable and decides which drive is
    // the first one for GrantClassAccess. The order is by text, so "sr10" comes before "sr2".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        OpticalDrive d;
        d.devicePath = g_devFolder + "/" + name;
        std::string base = g_sysBlock + "/" + name + "/device/";
        std::string vendor = ReadLine(base + "vendor"), model = ReadLine(base + "model");
        // Joins vendor and model with a space when both are known, else takes the one there is;
        // with neither the name is empty and GrantDriveRegistryAccess leaves out its line.
        d.friendlyName = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
        drives.push_back(d);
    }
    return drives;
}

// Null or empty switches logging off. Longer paths are cut to 259 characters.
void SetDriveAccessLog(const char* logFile)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_logFile = logFile ? std::string(logFile).substr(0, 259) : "";
}

// A printf-style line with a time stamp, dropped when no log file is set. Messages are cut at 4095
// characters. Pass device names and other foreign text as arguments, not as the format, or a
// percent sign in them would be read as a conversion.
void DriveAccessLog(const char* format, ...)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    if (g_logFile.empty())
        return;
    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &local);
    char stamp[128];
    std::strftime(stamp, sizeof stamp, "%c", &local);
    // Opened and closed for every line, so the protocol survives a crash.
    if (FILE* f = std::fopen(g_logFile.c_str(), "a")) {
        // Microseconds become three digits of milliseconds: 45678 is written as .045.
        std::fprintf(f, "%s.%.3d:   %s\n", stamp, int(tv.tv_usec / 1000), message);
        std::fclose(f);
    }
}

namespace {
// Null marks the modes that DumpAccessList leaves out.
const char* EntryKindLine(ACCESS_MODE mode)
{
    switch (mode) {
    case GRANT_ACCESS:
    case SET_ACCESS: return "RIGHTS ALLOWED FOR";
    case DENY_ACCESS: return "RIGHTS DENIED FOR";
    case SET_AUDIT_SUCCESS:
    case SET_AUDIT_FAILURE: return "SYSTEM AUDIT FOR";
    default: return nullptr;
    }
}
} // namespace

// Keeps three cases apart: no list at all, a NULL list, which grants everything to everyone, and a
// real list, which may be empty.
void DumpPreviousAccessList(const SecurityDescriptor& d)
{
    if (!d.daclPresent) {
        DriveAccessLog("... no ACL present");
    } else if (d.daclNull) {
        DriveAccessLog("... all access grant through NULL DACL");
    } else {
        DriveAccessLog("------------------------- DUMP PREVIOUS DACL -------------------------");
        DumpAccessList(d);
        DriveAccessLog("------------------------------ END DUMP ------------------------------");
    }
}

void DumpAccessList(const SecurityDescriptor& d)
{
    DriveAccessLog("revision: %d", 2);
    DriveAccessLog("size in byte:\t%d", int(ListSize(d)));
    DriveAccessLog("num entries:\t\t%d", int(d.dacl.size()));
    int index = 0;
    for (const auto& e : d.dacl) {
        // Counted before the skip, so the numbers in the log are positions in the list and may
        // have gaps.
        ++index;
        const char* kindLine = EntryKindLine(e.mode);
        if (!kindLine)
            continue; // entries of other types are not listed
        DriveAccessLog("%s", "");
        DriveAccessLog("ENTRY %d:", index);
        DriveAccessLog("%s", kindLine);
        DumpRights(e.rights);
        std::string name, domain;
        int kind = 0;
        LookupAccount(e.sid, name, domain, kind);
        if (name.empty())
            DriveAccessLog("NO %s", "\tGRANTED FOR");
        else
            DriveAccessLog("%s:\t%s on %s (%s)", "\tGRANTED FOR", name.c_str(), domain.c_str(), KindName(kind));
    }
}

// Rebuilds the list from its present entries plus one that grants DRIVE_ACCESS_RIGHTS to everyone.
// An absent or NULL list has no entries to carry over.
void AddDriveAccessEntry(SecurityDescriptor& descriptor)
{
    CSecurityAttributes merged;
    if (descriptor.daclPresent && !descriptor.daclNull)
        for (const auto& e : descriptor.dacl)
            merged.AddEntry(e);
    SecurityAccessEntry world;
    world.sid = kWorld;
    world.trusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    world.rights = DRIVE_ACCESS_RIGHTS;
    world.mode = GRANT_ACCESS;
    world.inheritance = NO_INHERITANCE;
    merged.AddEntry(world);
    descriptor.dacl = merged.GetDescriptor()->dacl;
    descriptor.daclPresent = true;
    // Has to be reset along with the new list: while this flag is set, DumpPreviousAccessList and
    // this function disregard the entries.
    descriptor.daclNull = false;
}

// Flat form read back by ParseSecurityDescriptor: the mark "TSD1", 32-bit flags (1 list present, 2
// list NULL), owner, group, a 16-bit entry count, then the entries. Numbers are little-endian and
// texts carry a 16-bit length in front, so a text or the count must stay below 65536. An entry
// takes 12 bytes plus its identifier, 19 for "S-1-1-0". Both functions must change together.
std::vector<BYTE> SerializeSecurityDescriptor(const SecurityDescriptor& d)
{
    std::vector<BYTE> out = {'T', 'S', 'D', '1'};
    auto u16 = [&](size_t v) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    };
    auto u32 = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(v >> (8 * i)));
    };
    auto text = [&](const std::string& s) {
        u16(s.size());
        out.insert(out.end(), s.begin(), s.end());
    };
    u32((d.daclPresent ? 1u : 0u) | (d.daclNull ? 2u : 0u));
    text(d.ownerSid);
    text(d.groupSid);
    u16(d.dacl.size());
    for (const auto& e : d.dacl) {
        text(e.sid);
        out.push_back(BYTE(e.trusteeType));
        out.push_back(BYTE(e.mode));
        u32(e.inheritance);
        u32(e.rights);
    }
    return out;
}

// Checks the remaining length before each read, so a short or null buffer gives false. Bytes after
// the last entry are ignored. On failure d may be partly filled, so use it only when the result is
// true.
bool ParseSecurityDescriptor(const BYTE* buffer, DWORD length, SecurityDescriptor& d)
{
    size_t pos = 0;
    auto has = [&](size_t n) { return buffer && pos + n <= length; };
    auto u16 = [&](size_t& v) {
        if (!has(2))
            return false;
        v = size_t(buffer[pos]) | size_t(buffer[pos + 1]) << 8;
        pos += 2;
        return true;
    };
    auto u32 = [&](DWORD& v) {
        if (!has(4))
            return false;
        v = DWORD(buffer[pos]) | DWORD(buffer[pos + 1]) << 8 | DWORD(buffer[pos + 2]) << 16 |
            DWORD(buffer[pos + 3]) << 24;
        pos += 4;
        return true;
    };
    auto text = [&](std::string& s) {
        size_t n;
        if (!u16(n) || !has(n))
            return false;
        s.assign(reinterpret_cast<const char*>(buffer + pos), n);
        pos += n;
        return true;
    };
    if (!has(4) || std::memcmp(buffer, "TSD1", 4) != 0)
        return false;
    pos = 4;
    DWORD flags;
    size_t count;
    // Clears what the caller's descriptor held before; otherwise the entries read below would be
    // added to the old ones.
    d = SecurityDescriptor{};
    if (!u32(flags) || !text(d.ownerSid) || !text(d.groupSid) || !u16(count))
        return false;
    d.daclPresent = flags & 1;
    d.daclNull = flags & 2;
    for (size_t i = 0; i < count; ++i) {
        SecurityAccessEntry e;
        if (!text(e.sid) || !has(2))
            return false;
        e.trusteeType = TRUSTEE_TYPE(buffer[pos]);
        e.mode = ACCESS_MODE(buffer[pos + 1]);
        pos += 2;
        if (!u32(e.inheritance) || !u32(e.rights))
            return false;
        d.dacl.push_back(e);
    }
    return true;
}

// Parses the buffer, adds the entry for everyone and writes the result back over it. The length is
// the full capacity, not the size of the content. The buffer is untouched when false is returned.
bool SecAddAccessToSD(BYTE* buffer, DWORD length)
{
    SecurityDescriptor d;
    if (!ParseSecurityDescriptor(buffer, length, d)) {
        DriveAccessLog("!!! Cannot get security descriptor !!!");
        return false;
    }
    std::vector<BYTE> before = SerializeSecurityDescriptor(d);
    DriveAccessLog("descriptor: %d byte", int(before.size()));
    DriveAccessLog("DACL:       %d byte", int(ListSize(d)));
    DriveAccessLog("SACL:       %d byte", 0);
    DriveAccessLog("owner:      %d byte", int(SidLength(d.ownerSid)));
    DriveAccessLog("group:      %d byte", int(SidLength(d.groupSid)));
    DriveAccessLog("converting to security descriptor in absolute format");
    DumpPreviousAccessList(d);
    DriveAccessLog("allocate and initialise SID for \"WORLD GROUP\"...");
    AddDriveAccessEntry(d);
    DriveAccessLog("------------------------- DUMP CHANGED DACL --------------------------");
    DumpAccessList(d);
    DriveAccessLog("------------------------------ END DUMP ------------------------------");
    std::vector<BYTE> after = SerializeSecurityDescriptor(d);
    // The new entry can make the result longer than what was parsed, so the size is checked before
    // the copy.
    if (after.size() > length) {
        DriveAccessLog("!!! MakeSelfRelativeSD() failed !!!");
        return false;
    }
    std::memcpy(buffer, after.data(), after.size());
    // Clears the rest so that no bytes of the former content remain behind the new one.
    std::memset(buffer + after.size(), 0, length - after.size());
    return true;
}

bool FillCdromDeviceFilename(const OpticalDrive& drive, std::string& devicePath)
{
    devicePath = drive.devicePath;
    return !devicePath.empty();
}

// Logs the node's present list and the list as it would be with the new entry. The change is made
// to the local copy d and ends with it, so the node keeps its permissions.
void GrantAccessToDrive(const char* devicePath)
{
    struct stat st {};
    if (!devicePath || stat(devicePath, &st) != 0) {
        DriveAccessLog("!!! Cannot open drive with WRITE_DAC access !!!");
        LogError("CreateFile", errno);
        return;
    }
    SecurityDescriptor d;
    if (!RunTimeDescriptor(devicePath, d)) {
        DriveAccessLog("!!! Cannot get security info !!!");
        return;
    }
    DumpPreviousAccessList(d);
    DriveAccessLog("allocate and initialise SID for \"WORLD GROUP\"...");
    AddDriveAccessEntry(d);
    // Device nodes belong to the system's device manager; widening them here
    // would be undone by it and would open the drive beyond its group.
    DriveAccessLog("... device access is managed by the system (udev rules, the cdrom group): list not set");
    DriveAccessLog("------------------------- DUMP CHANGED DACL --------------------------");
    DumpAccessList(d);
    DriveAccessLog("------------------------------ END DUMP ------------------------------");
}

void GrantRunTimeAccessToDrives(const char* logFile)
{
    SetDriveAccessLog(logFile);
    Marker("---------- begin GrantRunTimeAccessToDrives() -------------");
    DriveAccessLog("enumerating CD devices...");
    // Opened just to tell a folder that cannot be read from one without drives, since
    // EnumerateOpticalDrives returns an empty list for both.
    DIR* probe = opendir(g_sysBlock.c_str());
    if (!probe) {
        DriveAccessLog("Cannot enumerate CD devices (SetupDiGetClassDevs)");
        Marker("----------- end GrantRunTimeAccessToDrives() --------------");
        return;
    }
    closedir(probe);
    int index = 0;
    for (const OpticalDrive& drive : EnumerateOpticalDrives()) {
        DriveAccessLog("----- INTERFACE %d -----", ++index);
        DriveAccessLog("------> device: %s", drive.devicePath.c_str());
        GrantAccessToDrive(drive.devicePath.c_str());
    }
    Marker("----------- end GrantRunTimeAccessToDrives() --------------");
}

// Second pass: takes each drive's descriptor through the flat form and back with the entry added.
// A drive without a device path is skipped but keeps its number in the log.
void GrantDriveRegistryAccess(const char* logFile)
{
    SetDriveAccessLog(logFile);
    Marker("----------- begin GrantDriveRegistryAccess() --------------");
    int index = 0;
    for (const OpticalDrive& drive : EnumerateOpticalDrives()) {
        DriveAccessLog("----- DEVICE %d -----", ++index);
        if (!drive.friendlyName.empty())
            DriveAccessLog("----- %s -----", drive.friendlyName.substr(0, 1024).c_str());
        std::string path;
        if (!FillCdromDeviceFilename(drive, path))
            continue;
        AddEntryToStoredDescriptor(path, "no security assigned for device", "querying runtime security descriptor...");
    }
    Marker("---------- end GrantDriveRegistryAccess() -------------");
}

// Third pass: the first drive in sorted order stands for the whole class.
void GrantClassAccess(const char* logFile)
{
    SetDriveAccessLog(logFile);
    Marker("--------------- begin GrantClassAccess() ------------------");
    std::vector<OpticalDrive> drives = EnumerateOpticalDrives();
    std::string path;
    // The empty test must come first, as front() on an empty vector is undefined.
    if (drives.empty() || !FillCdromDeviceFilename(drives.front(), path)) {
        DriveAccessLog("no CD device found ... FAILED");
    } else {
        AddEntryToStoredDescriptor(path, "no security assigned to class",
                                   "querying runtime security descriptor for first CD device...");
    }
    Marker("---------------- end GrantClassAccess() -------------------");
}

// Each pass sets the same log file and appends to it, so the three protocols follow one another in
// one file. A failure in one pass is logged and does not stop the next.
void GrantDriveAccess(const char* logFile)
{
    GrantRunTimeAccessToDrives(logFile);
    GrantDriveRegistryAccess(logFile);
    GrantClassAccess(logFile);
}
