#include "editing/ProjectNaming.h"

#include "editing/EditingServices.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <strings.h>

namespace {

constexpr int kHighestNumber = 99;
constexpr const char* kSeparator = " - ";

std::string TitleOf(const char* fileName) { return NameWithoutExtension(GetFileNameString(fileName)); }

std::string WithoutNumber(const std::string& name)
{
    return ParseNameNumberSuffix(name) >= 0 ? name.substr(0, name.size() - 5) : name;
}

// The folder's own name, and the folder renamed beside itself; a trailing
// separator stays as it was.
std::string LastComponent(const std::string& folder)
{
    return GetFileNameString(WithoutTrailingSeparators(folder).c_str());
}

std::string SiblingFolder(const std::string& folder, const std::string& name)
{
    const std::string bare = WithoutTrailingSeparators(folder);
    const size_t slash = bare.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : bare.substr(0, slash + 1);
    return parent + name + (bare.size() < folder.size() ? "/" : "");
}

bool IsOccupiedMovie(ProjektInfo* p, int32_t shown)
{
    return HasProjektView(p) && (shown == 1 || CountObjects(p) > 0 || GetProjektChangeCount(p) > 0);
}

int32_t CountShownMovies()
{
    int32_t shown = 0;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        shown += HasProjektView(p) ? 1 : 0;
    return shown;
}

// The highest number (at least 1) among the loaded movies whose title
// contains the base.
int HighestNumberOfLoadedTitles(const std::string& base)
{
    int highest = 1;
    for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p; p = NextEntry(p)) {
        const std::string title = TitleOf(p->pi_FileName);
        if (title.find(base) != std::string::npos)
            highest = std::max(highest, ParseNameNumberSuffix(title));
    }
    return highest;
}

std::string NumberedAgain(bool folderFollows, const std::string& name, std::string& folder, const char* extension)
{
    if (folderFollows)
        folder = SiblingFolder(folder, name);
    return MakeUniqueFileName(folderFollows, name, folder, extension);
}

} // namespace

int ParseNameNumberSuffix(const std::string& name)
{
    const size_t n = name.size();
    if (n <= 5 || name.compare(n - 5, 3, kSeparator) != 0 || !std::isdigit(static_cast<unsigned char>(name[n - 2])) ||
        !std::isdigit(static_cast<unsigned char>(name[n - 1])))
        return -1;
    return (name[n - 2] - '0') * 10 + (name[n - 1] - '0');
}

std::string ComposeNumberedName(const std::string& name, long number, bool withSeparator)
{
    if (number < 1 || number > kHighestNumber)
        return name;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02ld", number);
    if (withSeparator)
        return name + kSeparator + digits;
    const int existing = ParseNameNumberSuffix(name);
    if (existing >= number)
        return name;
    if (existing >= 0)
        return name.substr(0, name.size() - 2) + digits;
    return name + kSeparator + digits;
}

bool IsVipTitleInUse(const std::string& title, bool anyVip)
{
    if (!SampleBase)
        return false;
    const int32_t shown = CountShownMovies();
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if ((anyVip || IsOccupiedMovie(p, shown)) && strcasecmp(TitleOf(p->pi_FileName).c_str(), title.c_str()) == 0)
            return true;
    return false;
}

std::string MakeUniqueFileName(bool folderFollows, std::string name, std::string& folder, const char* extension)
{
    if (folder.empty())
        return name;
    int number = ParseNameNumberSuffix(name);
    while (FileExists(JoinPathString(folder.c_str(), (name + extension).c_str()).c_str()) && number < kHighestNumber) {
        number = number < 2 ? 2 : number + 1;
        name = ComposeNumberedName(name, number, false);
        if (folderFollows)
            folder = SiblingFolder(folder, name);
    }
    return name;
}

std::string MakeUniqueMovieName(const std::string& name, bool checkLoaded, bool anyVip, std::string& folder)
{
    const bool folderFollows = !folder.empty() && LastComponent(folder) == name;
    const std::string candidate = MakeUniqueFileName(folderFollows, name, folder, ".MVM");
    if (!checkLoaded || !IsVipTitleInUse(candidate, anyVip))
        return candidate;
    const std::string base = WithoutNumber(name);
    return NumberedAgain(folderFollows, ComposeNumberedName(base, HighestNumberOfLoadedTitles(base) + 1, false), folder,
                         ".MVM");
}

std::string MakeUniqueDiscProjectName(const std::string& name, std::string& folder)
{
    const bool folderFollows = !folder.empty() && LastComponent(folder) == name;
    const std::string candidate = MakeUniqueFileName(folderFollows, name, folder, ".MFI");
    ProjektInfo* disc = Call(GetEditingServices().GetCurrentDiscProject, static_cast<ProjektInfo*>(nullptr));
    if (!disc || !SampleBase)
        return candidate;
    bool busy = SampleBase->sb_PLProjektCount == 0;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p && !busy; p = NextEntry(p))
        busy = HasProjektView(p) && (CountObjects(p) > 0 || GetProjektChangeCount(p) > 0);
    const std::string discTitle = TitleOf(disc->pi_FileName);
    if (!busy || candidate != discTitle)
        return candidate;
    const int number = std::max(2, ParseNameNumberSuffix(discTitle) + 1);
    return NumberedAgain(folderFollows, ComposeNumberedName(name, number, false), folder, ".MFI");
}

std::string MakeDefaultDiscProjectName(const std::string& title, std::string& folder)
{
    std::string tail = title;
    if (tail.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char date[64];
        tail = std::strftime(date, sizeof date, LoadResString(7291), &local) ? date : "";
    }
    return MakeUniqueDiscProjectName(std::string(LoadResString(7322)) + " " + tail, folder);
}

int32_t GetDefaultTrackMode()
{
    const int32_t layout = Call(GetSettingsServices().GetTrackLayoutType, 0);
    if (layout == 2 || layout == 3)
        return 3;
    switch (Call(GetSettingsServices().GetProgramSetting, -1, "Project", "TrackNumber", -1)) {
    case 0: return 2;
    case 2: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 13;
    case 6: return 15;
    default: return 3;
    }
}

int32_t GetDefaultTrackCount(int32_t mode)
{
    static constexpr int32_t kTracks[20] = {1, 2, 8, 8, 1, 2, 4, 8, 16, 2, 4, 6, 32};
    const int32_t layout = Call(GetSettingsServices().GetTrackLayoutType, 0);
    if (layout == 2 || layout == 4)
        return 8;
    return mode >= 0 && mode < 20 ? kTracks[mode] : 0;
}
