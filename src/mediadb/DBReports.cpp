// Diagnostic texts the exception handling appends when it gives up: what
// the server's security database looks like and which collation paths use.
#include "mediadb/DBAccess.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBTrace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace zqdba {

namespace {

// A file time written in UTC, as the diagnostics show it.
std::string TimeText(const timespec& time)
{
    // gmtime_r fills the caller's struct instead of a shared static one, so threads can format
    // times at once. tm_year counts from 1900 and tm_mon from 0: 124 and 0 are written as 2024-01.
    tm utc{};
    gmtime_r(&time.tv_sec, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

} // namespace

void CDBAccess::ReportSecurityDatabase(CHandleExceptionState& state)
{
    // A missing setting is only noted in the message and the trace; the report goes on with
    // whatever InstanceFolder() gives.
    if (ReadConfigString("DefaultInstance", HKEY_LOCAL_MACHINE, kDatabaseKey).empty()) {
        std::string missing = std::string("Qeury value ") + "DefaultInstance" +
                              " failed! Cannot find DB-Directory!. LastError: " + std::to_string(ENOENT) + "\n";
        state.message << missing;
        DBTrace(1, missing);
    }
    // The file name is joined without a separator, so the folder text has to end with one.
    std::string path = InstanceFolder() + "security3.fdb";
    state.message << "Security database: \"" << path << "\" ";
    struct stat info {};
    // Without file data there is nothing more to print, so the report ends after the error number.
    if (stat(path.c_str(), &info) != 0) {
        state.message << "CANNOT be accessed. Last error: " << errno << "\n\n";
        return;
    }
    // Made unsigned before it is split into two 32-bit halves: 5368709120 bytes (5 GiB) print as
    // high 1 and low 1073741824.
    auto size = static_cast<uint64_t>(info.st_size);
    // The labels are Windows names, the values come from stat: the attributes are st_mode in
    // decimal, so a regular file with mode 0600 shows 33152.
    state.message << "can be accessed.\n"
                  << "WIN32_FIND_DATA: for cFileName: " << std::filesystem::path(path).filename().string() << "\n"
                  << "dwFileAttributes: " << info.st_mode << "\n"
                  << "ftCreationTime: " << TimeText(info.st_ctim) << "\n"
                  << "ftLastAccessTime: " << TimeText(info.st_atim) << "\n"
                  << "ftLastWriteTime: " << TimeText(info.st_mtim) << "\n"
                  << "nFileSizeHigh: " << (size >> 32) << " nFileSizeLow: " << (size & 0xffffffffu) << "\n"
                  << "\n\n";
}

// Runs while another failure is being reported, so a database error raised here is caught and
// added to the message as text instead of replacing the first one.
void CDBAccess::ReportCollation(CHandleExceptionState& state)
{
    try {
        std::string clause = GetDBAccessMap().GetCollation_intern(1);
        state.message << "-----------------\nCollation used for paths: " << clause << "-----------------\n";
    } catch (const IBPP::Exception& exception) {
        std::string text = std::string("!!! Could not get collation !!!\n") + exception.Origin() + " :\n" +
                           exception.ErrorMessage() + "\n";
        state.message << text;
        DBTrace(1, text);
    }
}

} // namespace zqdba
