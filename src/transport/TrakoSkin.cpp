/*
 * Reads a skin's strings, numbers, rectangles and colours from an ini file and keeps the answers
 * in memory. SetSource must name the file and section first. The typed getters go through
 * GetSkinString, which asks Lookup for the active skin's section and then for the plain one;
 * Lookup goes to the file through ReadOne when a key is not cached yet. The screen size class is
 * shared by all readers, and cached answers keep the class they were read under until the cache is
 * emptied.
 */
#include "transport/TrakoSkin.h"

#include "gui/dialogs/SkinFiles.h"
#include "platform/profile/Profile.h"
#include "shell/SaveSampleBase.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The value GetPrivateProfileString answers for a key that is not there.
constexpr const char* kMissing =
    "mvsa\xC3\xA4"
    "dfju";
constexpr size_t kMaxValue = 2048;

int g_screenSizeClass = 0;

std::string Trim(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // For an all-blank text first is the end and last the beginning, so the comparison keeps an
    // inverted range from the string constructor.
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

// Entries past the returned count stay untouched, which GetSkinRect uses to keep its defaults.
// Reading ends where no number stands or no comma follows directly: "10, 20" gives 2, but "10 ,20"
// and "10,,20" give 1.
int ParseSkinNumbers(const std::string& text, int* numbers, int count)
{
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (end == p)
            break;
        numbers[read++] = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        if (*end != ',')
            break;
        p = end + 1;
    }
    return read;
}

void SetTrakoScreenSizeClass(int sizeClass) { g_screenSizeClass = sizeClass; }
int GetTrakoScreenSizeClass() { return g_screenSizeClass; }

void CTrakoSkinReader::SetSource(const std::string& file, const std::string& section)
{
    if (file != m_file || section != m_section)
        m_cache.clear();
    m_file = file;
    m_section = section;
}

std::string CTrakoSkinReader::ReadOne(const std::string& section, const std::string& key)
{
    char value[kMaxValue + 1] = {0};
    ++m_fileReads;
    GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, value, sizeof value, m_file.c_str());
    return Trim(value);
}

bool CTrakoSkinReader::Lookup(const std::string& section, const char* key, std::string* value)
{
    const std::string cacheKey = section + '\x01' + key;
    auto found = m_cache.find(cacheKey);
    if (found == m_cache.end()) {
        std::string result = kMissing;
        const char* prefix = g_screenSizeClass == 2 ? "1280." : g_screenSizeClass == 1 ? "800." : nullptr;
        if (prefix)
            result = ReadOne(section, prefix + std::string(key));
        if (result == kMissing)
            result = ReadOne(section, key);
        // A missing key is stored as kMissing, so asking again costs no file read.
        found = m_cache.emplace(cacheKey, result).first;
    }
    if (found->second == kMissing)
        return false;
    *value = found->second;
    return true;
}

std::string CTrakoSkinReader::GetSkinString(const char* key, const char* defaultValue)
{
    std::string value;
    const int skin = GetActiveSkinNumber();
    if (skin != 0) {
        char skinned[300];
        std::snprintf(skinned, sizeof skinned, "%s_skin%02d", m_section.c_str(), skin);
        if (Lookup(skinned, key, &value))
            return value;
    }
    if (Lookup(m_section, key, &value))
        return value;
    return defaultValue ? defaultValue : "";
}

int CTrakoSkinReader::GetSkinNumber(const char* key, int defaultValue)
{
    const std::string value = GetSkinString(key, "");
    if (value.empty())
        return defaultValue;
    long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        number = std::min(number * 10 + (c - '0'), 0x7FFFFFFFL);
    }
    return static_cast<int>(number);
}

RECT CTrakoSkinReader::GetSkinRect(const char* key, const RECT& defaultValue)
{
    const std::string value = GetSkinString(key, "");
    if (value.size() <= 6)
        return defaultValue;
    // The default is turned into left, top, width, height so that numbers missing from the text
    // keep its size. With the default {10, 20, 110, 70} these are 10, 20, 99, 49, and "15,6,30"
    // gives {15, 6, 46, 56}.
    int numbers[4] = {defaultValue.left, defaultValue.top, defaultValue.right - defaultValue.left - 1,
                      defaultValue.bottom - defaultValue.top - 1};
    ParseSkinNumbers(value, numbers, 4);
    // Far-off numbers of a broken skin must not overflow the sums.
    const auto end = [](int start, int size) {
        return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(start) + size + 1, INT32_MIN, INT32_MAX));
    };
    return RECT{numbers[0], numbers[1], end(numbers[0], numbers[2]), end(numbers[1], numbers[3])};
}

COLORREF CTrakoSkinReader::GetSkinColor(const char* key, COLORREF defaultValue)
{
    std::string name = key;
    if (SaveSampleBase.MainframeSkinIndex > 0) {
        char skinned[300];
        std::snprintf(skinned, sizeof skinned, "%s_SKIN%02d", key, static_cast<int>(SaveSampleBase.MainframeSkinIndex));
        name = skinned;
    }
    // With a positive skin index the suffixed key alone is looked up; without it the default is
    // used, not the plain key.
    const std::string value = GetSkinString(name.c_str(), "");
    int rgb[3] = {0, 0, 0};
    if (value.empty() || ParseSkinNumbers(value, rgb, 3) < 1)
        return defaultValue;
    const auto channel = [](int c) { return static_cast<BYTE>(std::clamp(c, 0, 255)); };
    return RGB(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}
