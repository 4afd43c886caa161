/*
 * Decides from a locale name's territory whether NTSC applies, and offers the answer for the
 * user's own locale to the capture services through a function entry.
 */
#include "shell/VideoTerritory.h"

#include "audio/TvCaptureServices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The territories with 525 lines at 29.97 frames a second.
constexpr std::string_view kNtscTerritories[] = {
    "AG", "AS", "AW", "BB", "BM", "BO", "BR", "BS", "BZ", "CA", "CL", "CO", "CR", "CU", "DM", "DO", "EC",
    "FM", "GD", "GT", "GU", "GY", "HN", "HT", "JM", "JP", "KN", "KR", "KY", "LC", "MH", "MM", "MP", "MX",
    "NI", "PA", "PE", "PH", "PR", "PW", "SR", "SV", "TT", "TW", "US", "VC", "VE", "VG", "VI"};

} // namespace

bool IsNtscLocale(const char* locale)
{
    if (!locale)
        return false;
    // language[_territory][.codeset][@modifier]
    const std::string_view name(locale);
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos)
        return false;
    // For "en_US.UTF-8" the underscore is at 2 and the dot at 5, so 5 - 2 - 1 = 2 characters are
    // taken: "US". With no dot or at sign the length becomes huge and substr stops at the end.
    std::string territory(name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1));
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return std::find(std::begin(kNtscTerritories), std::end(kNtscTerritories), territory) != std::end(kNtscTerritories);
}

bool IsNtscTerritory()
{
    // The first variable that is not empty decides alone: LC_TIME "C" gives false even if LANG
    // names an NTSC territory.
    static const bool ntsc = [] {
        for (const char* variable : {"LC_TIME", "LANG"})
            if (const char* value = std::getenv(variable); value && *value)
                return IsNtscLocale(value);
        return false;
    }();
    return ntsc;
}

void InstallVideoTerritory()
{
    GetTvCaptureServices().IsNTSCCountry = [] { return IsNtscTerritory(); };
}

void RemoveVideoTerritory() { GetTvCaptureServices().IsNTSCCountry = nullptr; }
