#include "online/WebLinks.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/SpecialFolders.h"
#include "platform/mmio/FileSystem.h"
#include "platform/net/HttpGet.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr size_t kRedirectAnswerLimit = 64 * 1024;
constexpr long kRedirectConnectSeconds = 5;
constexpr long kRedirectTotalSeconds = 15;

// The flag and the fetch share one lock: the album component's threads may
// look links up while the first lookup of the run fetches.
std::mutex g_fetchLock;
bool g_fetched = false;

DWORD LinkTableKind(int mode)
{
    if (mode == REDIRECT_LOCAL)
        return LINK_TABLE_SETUP_ONLY;
    return mode == REDIRECT_USER ? LINK_TABLE_USER_ONLY : LINK_TABLE_BOTH;
}

// A value that starts, after blanks, with a scheme (a letter, then letters,
// digits and "+-.", then a colon) is an address.
bool HasAddressScheme(const std::string& value)
{
    const size_t start = value.find_first_not_of(" \t");
    const size_t colon = value.find(':');
    if (start == std::string::npos || colon == std::string::npos || colon == start ||
        !std::isalpha(static_cast<unsigned char>(value[start])))
        return false;
    return std::all_of(value.begin() + static_cast<long>(start), value.begin() + static_cast<long>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// A file the shell may open: an existing file below the program's or the
// content folder, symbolic links and ".." resolved first.
bool IsOpenableProgramFile(const char* path)
{
    std::error_code error;
    const std::string real = std::filesystem::weakly_canonical(ToNativePath(path), error).string();
    if (error || !std::filesystem::is_regular_file(real, error))
        return false;
    char program[MAX_PATH] = {};
    GetProgramFolderPath(program, nullptr, nullptr, false);
    for (const std::string& root : {std::string(program), GetContentFilePath("", 0)}) {
        if (root.empty())
            continue;
        const std::string folder = std::filesystem::weakly_canonical(root, error).string();
        if (!error && IsPathInsideFolder(real.c_str(), folder.c_str()))
            return true;
    }
    return false;
}

} // namespace

std::string GetServiceBaseUrl() { return ReadInstallationString(LINK_TABLE_BOTH, "WEB", "ServiceBaseURL", ""); }

std::string GetRedirectScriptUrl()
{
    const std::string base = GetServiceBaseUrl();
    return ReadInstallationString(LINK_TABLE_BOTH, "WEB", "URLScript",
                                  base.empty() ? "" : (base + "/redirects/redirect.php").c_str());
}

std::string QueryRedirectValue(const char* section, const char* key, const char* defaultValue, int mode)
{
    if (mode != REDIRECT_LOCAL) {
        std::lock_guard guard(g_fetchLock);
        const std::string script = g_fetched ? std::string() : GetRedirectScriptUrl();
        if (!script.empty() && FetchIniOverHttp(script.c_str(), GetInstallationIniPath(LINK_TABLE_BOTH).c_str()))
            g_fetched = true;
    }
    return ReadInstallationString(LinkTableKind(mode), section, key, defaultValue ? defaultValue : "");
}

bool IsRedirectTableFetched()
{
    std::lock_guard guard(g_fetchLock);
    return g_fetched;
}

void ForgetRedirectTableFetch()
{
    std::lock_guard guard(g_fetchLock);
    g_fetched = false;
}

bool IsPermittedRedirectAddress(const std::string& url)
{
    if (!IsWebAddress(url.c_str()))
        return false;
    if (StartsWithNoCase(url, "https://"))
        return true;
    const std::string host = url.substr(7, url.find_first_of(":/?#", 7) - 7);
    return host == "127.0.0.1";
}

bool FetchIniOverHttp(const char* url, const char* iniPath)
{
    if (!url || !iniPath || !*iniPath || !IsPermittedRedirectAddress(url))
        return false;
    const HttpGetResult answer = HttpPostEmpty(url, kRedirectAnswerLimit, kRedirectConnectSeconds,
                                               kRedirectTotalSeconds);
    if (!answer.received || answer.status != 200) {
        LogPrintfAlways("FetchIniOverHttp: INFO no link table from %s (status %ld%s%s)", url, answer.status,
                        answer.error.empty() ? "" : ", ", answer.error.c_str());
        return false;
    }
    // As a line reader gives the lines, the last one counts even without
    // its line end.
    std::string text = answer.body;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    CIniFormatParser parser;
    parser.Parse(text);
    return parser.WriteToIni(iniPath);
}

void CIniFormatParser::Parse(const std::string& text)
{
    std::string section;
    KeyMap* keys = nullptr;
    size_t at = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; at = end + 1, end = text.find('\n', at)) {
        std::string line = text.substr(at, end - at);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            keys = nullptr;
            continue;
        }
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : line.substr(0, equals);
        if (key.empty() || section.empty())
            continue;
        if (!keys) {
            auto fresh = std::make_unique<KeyMap>();
            keys = fresh.get();
            m_sections[section] = std::move(fresh);
        }
        (*keys)[key] = line.substr(equals + 1);
    }
}

bool CIniFormatParser::IsWritableEntry(const std::string& section, const std::string& key, const std::string& value)
{
    static const char* const kLinkSections[] = {"WEB", "brinlo", "brinlo_ex", "Services"};
    const bool linkSection = std::any_of(std::begin(kLinkSections), std::end(kLinkSections),
                                         [&](const char* s) { return strcasecmp(s, section.c_str()) == 0; });
    if (!linkSection || StartsWithNoCase(key, "TutorialVideo_") || StartsWithNoCase(key, "Commercial_") ||
        strcasecmp(key.c_str(), "CreationLogo") == 0)
        return false;
    return !HasAddressScheme(value) || IsWebAddress(value.c_str());
}

bool CIniFormatParser::WriteToIni(const std::string& path) const
{
    namespace fs = std::filesystem;
    const std::string target = ToNativePath(path.c_str());
    const std::string copy = target + ".new" + std::to_string(getpid());
    std::error_code error;
    fs::remove(copy, error);
    if (fs::exists(target, error) && !fs::copy_file(target, copy, error))
        return false;
    bool written = true;
    for (const auto& [section, keys] : m_sections)
        for (const auto& [key, value] : *keys)
            if (IsWritableEntry(section, key, value))
                written = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), copy.c_str()) &&
                          written;
    if (written && fs::exists(copy, error))
        fs::rename(copy, target, error);
    else
        fs::remove(copy, error);
    return written && !error;
}

std::string ComposeWebLink(const std::string& url, const char* query)
{
    if (!query)
        return url;
    if (*query == '?' || *query == '&')
        ++query;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

void OpenWebLinkWithQuery(const char* key, const char* defaultUrl, const char* query)
{
    if (!key || !defaultUrl)
        return;
    ShellOpenMaximized(ComposeWebLink(QueryRedirectValue("WEB", key, defaultUrl, REDIRECT_REFRESHED), query).c_str());
}

void OpenWebLink(const char* key, const char* defaultUrl) { OpenWebLinkWithQuery(key, defaultUrl, nullptr); }

bool ShellOpenMaximized(const char* target)
{
    if (!target || !*target)
        return false;
    if (IsWebAddress(target))
        return OpenWebAddress(target);
    return IsOpenableProgramFile(target) && SpawnProgram({"xdg-open", ToNativePath(target)});
}
