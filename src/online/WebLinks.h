// The link table: every web address the program opens or hands to its
// online components is looked up by key in the installation settings, so
// that addresses change without a new program version. Once a run the table
// is refreshed from the service's redirect script, whose answer is an ini
// text written into the user's installation.ini.
#pragma once

#include "platform/win32/Types.h"

#include <map>
#include <memory>
#include <string>

// The installation settings the link table reads: install.cfg alone, the
// user's installation.ini alone, or both with installation.ini winning.
constexpr DWORD LINK_TABLE_SETUP_ONLY = 0x30009;
constexpr DWORD LINK_TABLE_USER_ONLY = 0x3000a;
constexpr DWORD LINK_TABLE_BOTH = 0x3000b;

// How a lookup reads the table.
enum RedirectMode {
    REDIRECT_REFRESHED = 0, // fetches the table first when this run has not yet
    REDIRECT_LOCAL = 1,     // install.cfg only, never the network
    REDIRECT_USER = 2,      // installation.ini only (after a refresh like mode 0)
};

// The root of every online default ([WEB] ServiceBaseURL); empty when no
// service is configured.
std::string GetServiceBaseUrl();
// The redirect script's address: [WEB] URLScript, by default the service
// root followed by "/redirects/redirect.php" (empty without a root).
std::string GetRedirectScriptUrl();

std::string QueryRedirectValue(const char* section, const char* key, const char* defaultValue, int mode);
// Whether this run has refreshed the table; forgetting it makes the next
// lookup fetch again.
bool IsRedirectTableFetched();
void ForgetRedirectTableFetch();

// Fetches the ini text by a POST with an empty body and writes the entries
// the table may hold into the ini file; false (nothing written) on any
// failure or a status other than 200. Plain http goes only to 127.0.0.1.
bool FetchIniOverHttp(const char* url, const char* iniPath);
// https to any host, http only to the local machine.
bool IsPermittedRedirectAddress(const std::string& url);

// Opens the link of section "WEB" (or the default) in the browser, with an
// optional query appended after "?" or "&".
void OpenWebLinkWithQuery(const char* key, const char* defaultUrl, const char* query);
void OpenWebLink(const char* key, const char* defaultUrl);
// The address composed by OpenWebLinkWithQuery.
std::string ComposeWebLink(const std::string& url, const char* query);
// Web addresses go to the desktop's browser; files only from the program's
// and the content folders. False when nothing was opened.
bool ShellOpenMaximized(const char* target);

// The ini text of a redirect answer: sections of keys and values.
class CIniFormatParser {
public:
    using KeyMap = std::map<std::string, std::string>;

    virtual ~CIniFormatParser() = default;

    void Parse(const std::string& text);
    // Writes the entries the link table may take into the file, whole: a
    // copy is changed and then renamed over it, so a reader sees the old
    // or the new table. False when the file could not be written.
    bool WriteToIni(const std::string& path) const;

    const std::map<std::string, std::unique_ptr<KeyMap>>& Sections() const { return m_sections; }
    // Only the link sections are taken, never a key that names a file or a
    // program, and a value in address form only as a web address.
    static bool IsWritableEntry(const std::string& section, const std::string& key, const std::string& value);

private:
    std::map<std::string, std::unique_ptr<KeyMap>> m_sections;
};
