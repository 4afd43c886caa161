/*
 * Finds the running executable through /proc and reads texts from the version block built into the
 * program. GetVersionString and the product getters all pass through GetFileVersionValue, which
 * answers only for the program's own file.
 */
#include "core/ProgramVersion.h"

#include "platform/win32/VersionInfo.h"

#include <cstdio>
#include <filesystem>

std::string GetProgramFilePath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Empty when the link can't be read; GetFileVersionValue then matches no file and returns
    // empty text.
    return ec ? std::string() : p.string();
}

std::string GetFileVersionValue(const char* filePath, const char* valueName)
{
    if (!filePath || !valueName)
        return {};
    std::error_code ec;
    // Compares the files themselves rather than the path texts, so a link or a relative path to
    // the program also matches.
    if (!std::filesystem::equivalent(filePath, GetProgramFilePath(), ec) || ec)
        return {}; // only the program file carries a version block here
    const char* value = GetVersionBlockValue(GetProgramVersionBlock(), valueName);
    return value ? value : "";
}

std::string GetVersionString(const char* valueName)
{
    return GetFileVersionValue(GetProgramFilePath().c_str(), valueName);
}

std::string GetProductVersion()
{
    std::string out;
    for (char c : GetVersionString("ProductVersion"))
        if (c != ' ')
            out += c == ',' ? '.' : c;
    return out;
}

std::string GetProductName() { return GetVersionString("ProductName"); }

LANGID GetVersionLanguage() { return GetProgramVersionBlock().language; }

std::string GetVersionLanguageCode()
{
    static const struct {
        LANGID id;
        const char* code;
    } codes[] = {
        {0x407, "D"}, {0x409, "US"}, {0x809, "UK"}, {0x40C, "F"},  {0x413, "NL"},
        {0x410, "I"}, {0x411, "JP"}, {0x415, "PL"}, {0xC0A, "ES"}, {0x41D, "SKAN"},
    };
    LANGID language = GetVersionLanguage();
    for (const auto& c : codes)
        if (c.id == language)
            return c.code;
    // A language outside the table gives an empty code.
    return {};
}

bool ParseVersionNumbers(int* major, int* minor, int* release, int* build, const char* text)
{
    int v[4];
    // All four numbers must parse before any output is written, so "4.0.1" returns false and
    // leaves the caller's values alone. A null output is skipped.
    if (!text || std::sscanf(text, "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]) != 4)
        return false;
    int* outs[4] = {major, minor, release, build};
    for (int i = 0; i < 4; ++i)
        if (outs[i])
            *outs[i] = v[i];
    return true;
}
