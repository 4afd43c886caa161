/*
 * Finds names for movies and disc projects that clash neither with files on disk nor with loaded
 * projects. A name is first counted up against the files of its folder, then compared with the
 * loaded titles, and on a clash it is numbered again and sent through the file check once more.
 * The folder travels as a reference, because a folder that bears the name is renamed along with
 * it. The remaining functions choose the track layout, video format and draw mode of a movie.
 */
#include "editing/ProjectNaming.h"

#include "editing/EditingServices.h"
#include "editing/ProjectLookups.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "projectfiles/MediaProjects.h"
#include "projectfiles/MovieProject.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <strings.h>

namespace {

constexpr int kHighestNumber = 99;
// Second project flags of this unit: a movie being replaced, and a movie
// made for the disc project.
constexpr uint32_t kFlag2Replaced = 0x20000;
constexpr uint32_t kFlag2DiscMovie = 0x40000;
// Project flags and second flags of the video format.
constexpr uint32_t kVideoFormatFlags = 0x1C000000;
constexpr uint32_t kVideoFormatFlags2 = 0x100;
// The video bit of the display word.
constexpr int32_t kDisplayWordVideo = 0x8;
// Draw mode flags: offered for new movies, hidden.
constexpr uint32_t kDrawModeForNewMovies = 0x10000;
constexpr uint32_t kDrawModeHidden = 0x100;
// Its three characters and the two digits make up the five that ParseNameNumberSuffix and
// WithoutNumber count on; a separator of another length would break both.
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
    // "/movies/Trip/" with the name "Trip - 02" has the parent "/movies/" and becomes
    // "/movies/Trip - 02/"; a bare folder name has an empty parent.
    const std::string parent = slash == std::string::npos ? std::string() : bare.substr(0, slash + 1);
    return parent + name + (bare.size() < folder.size() ? "/" : "");
}

bool IsOccupiedMovie(ProjektInfo* p, int32_t shown)
{
    // A single shown movie claims its title even when empty; beside others, an empty and unchanged
    // one leaves its title free.
    return HasProjektView(p) && (shown == 1 || CountObjects(p) > 0 || GetProjektChangeCount(p) > 0);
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
    // The folder must carry the new name before the file check, which looks inside it.
    if (folderFollows)
        folder = SiblingFolder(folder, name);
    return MakeUniqueFileName(folderFollows, name, folder, extension);
}

} // namespace

int ParseNameNumberSuffix(const std::string& name)
{
    const size_t n = name.size();
    // A name needs something before the suffix: " - 02" alone has no number. The casts keep
    // isdigit defined for bytes above 127.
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
    // Appends without looking at an existing number: "Trip - 02" with 3 becomes "Trip - 02 - 03".
    if (withSeparator)
        return name + kSeparator + digits;
    const int existing = ParseNameNumberSuffix(name);
    // "Trip - 05" asked for 3 stays; "Trip - 02" asked for 5 loses its last two digits and becomes
    // "Trip - 05".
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
    // "Trip" parses as -1 and goes to "Trip - 02", then "Trip - 03" while the file exists. The
    // bound at 99 is needed because ComposeNumberedName stops changing the name there and the loop
    // would not end.
    while (FileExists(JoinPathString(folder.c_str(), (name + extension).c_str()).c_str()) && number < kHighestNumber) {
        number = number < 2 ? 2 : number + 1;
        name = ComposeNumberedName(name, number, false);
        // The next check then looks for "/movies/Trip - 02/Trip - 02.MVM", not for a second file
        // in "/movies/Trip".
        if (folderFollows)
            folder = SiblingFolder(folder, name);
    }
    return name;
}

std::string MakeUniqueMovieName(const std::string& name, bool checkLoaded, bool anyVip, std::string& folder)
{
    // Decided before the first file check, because that check may already rename the folder.
    const bool folderFollows = !folder.empty() && LastComponent(folder) == name;
    const std::string candidate = MakeUniqueFileName(folderFollows, name, folder, ".MVM");
    if (!checkLoaded || !IsVipTitleInUse(candidate, anyVip))
        return candidate;
    // Counting from the bare title, "Trip - 02" beside a loaded "Trip - 05" is proposed as "Trip -
    // 06" and then checked against the disk.
    const std::string base = WithoutNumber(name);
    return NumberedAgain(folderFollows, ComposeNumberedName(base, HighestNumberOfLoadedTitles(base) + 1, false), folder,
                         ".MVM");
}

std::string MakeUniqueDiscProjectName(const std::string& name, std::string& folder)
{
    const bool folderFollows = !folder.empty() && LastComponent(folder) == name;
    const std::string candidate = MakeUniqueFileName(folderFollows, name, folder, ".MFI");
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!disc || !SampleBase)
        return candidate;
    // The open disc project's title blocks the candidate when no movie is loaded or a shown movie
    // holds objects or changes; with nothing but untouched shown movies the title may be taken
    // again.
    bool busy = SampleBase->sb_PLProjektCount == 0;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p && !busy; p = NextEntry(p))
        busy = HasProjektView(p) && (CountObjects(p) > 0 || GetProjektChangeCount(p) > 0);
    const std::string discTitle = TitleOf(disc->pi_FileName);
    if (!busy || candidate != discTitle)
        return candidate;
    // "Disc" parses as -1 and gives 2; "Disc - 04" gives 5.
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
        // strftime returns 0 when the text does not fit and leaves the buffer undefined, so the
        // date is then dropped.
        tail = std::strftime(date, sizeof date, LoadResString(7291), &local) ? date : "";
    }
    return MakeUniqueDiscProjectName(std::string(LoadResString(7322)) + " " + tail, folder);
}

int32_t GetDefaultTrackMode()
{
    const int32_t layout = GetSettingsServices().GetTrackLayoutType();
    if (layout == 2 || layout == 3)
        return 3;
    switch (GetSettingsServices().GetProgramSetting("Project", "TrackNumber", -1)) {
    case 0: return 2;
    case 2: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 13;
    case 6: return 15;
    // Covers the value 1, an absent setting (-1) and unknown values.
    default: return 3;
    }
}

int32_t GetDefaultTrackCount(int32_t mode)
{
    // Thirteen counts are given for 20 entries; the rest are zero, so modes 13 to 19 yield 0 like
    // modes outside the table.
    static constexpr int32_t kTracks[20] = {1, 2, 8, 8, 1, 2, 4, 8, 16, 2, 4, 6, 32};
    if (IsTrackLayoutType(GetSettingsServices().GetTrackLayoutType()))
        return 8;
    return mode >= 0 && mode < 20 ? kTracks[mode] : 0;
}

std::string MakeNewVipName(ProjektInfo* exclude)
{
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!disc)
        return SampleBase ? SampleBase->sb_DefaultProjektName : "";
    const std::string base = TitleOf(disc->pi_FileName);
    bool taken = false;
    int highest = 1;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
        if (p == exclude || !HasProjektView(p))
            continue;
        const std::string title = TitleOf(p->pi_FileName);
        if (strcasecmp(title.c_str(), base.c_str()) == 0)
            taken = true;
        else if (title.find(base) != std::string::npos)
            highest = std::max(highest, ParseNameNumberSuffix(title));
    }
    // With "Trip" and "Trip - 03" shown the result is "Trip - 04"; with "Trip - 03" alone the
    // plain "Trip" is still free. The number is appended, so a taken "Trip - 02" becomes "Trip -
    // 02 - 02".
    return taken ? ComposeNumberedName(base, highest + 1, true) : base;
}

std::string MakeFreeMovieName(const std::string& folder, const std::string& name, ProjektInfo* exclude)
{
    std::string candidate = name;
    // Each candidate is looked up one round after it is made, so the extra round at 100 is the one
    // that checks "- 99".
    for (int counter = 2; counter <= kHighestNumber + 1; ++counter) {
        ProjektInfo* p = FindProjektByName(candidate.c_str(), folder.c_str(), FIND_IN_ARRANGEMENTS, nullptr);
        if (!p || p == exclude || (p->pi_Flags2 & kFlag2Replaced))
            return candidate;
        // The extension comes off first because the number must end the title. A name already at
        // "- 05" stays the same until the counter reaches 6.
        candidate = ComposeNumberedName(NameWithoutExtension(candidate), counter, false) + ".MVM";
    }
    return candidate;
}

void SyncDiscProjectNameWithMovie(ProjektInfo* discProject, ProjektInfo* movie)
{
    if (!discProject || !movie || !HasProjektView(movie) || CountShownMovies() != 1 || discProject->pi_UserNamed)
        return;
    SetDiscProjectName(discProject, (TitleOf(movie->pi_FileName) + ".MFI").c_str());
}

bool MakeDiscMovieFileName(ProjektInfo* movie, std::string* name, std::string* folder)
{
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!movie || !(movie->pi_Flags2 & kFlag2DiscMovie) || !name || !folder || !disc)
        return false;
    // A copy, because the unique name search may rename the folder; the disc project's own
    // pi_DirName stays as it is.
    std::string target = disc->pi_DirName[0] ? WithTrailingSlash(disc->pi_DirName) : std::string();
    const std::string joined = TitleOf(disc->pi_FileName) + " " + TitleOf(movie->pi_FileName);
    *name = MakeUniqueMovieName(joined, true, true, target) + ".MVM";
    *folder = target;
    return true;
}

std::string ProposeMovieFileName(ProjektInfo* movie)
{
    std::string name, folder;
    if (MakeDiscMovieFileName(movie, &name, &folder))
        return name;
    return movie ? movie->pi_FileName : "";
}

void SetTrackFlagsForLayout(ProjektInfo* vip, int32_t trackMode)
{
    if (!vip || vip->pi_Kind != PROJEKT_KIND_VIP)
        return;
    static constexpr int32_t kAllArmed[] = {1, 2, 3, 8, 12, 13};
    const bool all = std::find(std::begin(kAllArmed), std::end(kAllArmed), trackMode) != std::end(kAllArmed);
    bool first = true;
    for (auto* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList); track; track = NextEntry(track)) {
        // Bits are only added, so a track armed before stays armed.
        if (first || all)
            track->si_Flags |= SI_TRACK_ARMED;
        first = false;
    }
}

void CopyVideoSettings(ProjektInfo* target, const ProjektInfo* source)
{
    if (!target || !source)
        return;
    std::copy(std::begin(source->pi_Res), std::end(source->pi_Res), target->pi_Res);
    target->pi_AspectRatio = source->pi_AspectRatio;
    target->pi_FrameRate = source->pi_FrameRate;
    target->pi_VideoStandard = source->pi_VideoStandard;
    target->pi_VideoStandardRow = source->pi_VideoStandardRow;
    std::copy(std::begin(source->pi_VideoDefaults), std::end(source->pi_VideoDefaults), target->pi_VideoDefaults);
    target->pi_VideoDefaultFlags = source->pi_VideoDefaultFlags;
    std::copy(std::begin(source->pi_SafeAreaMargins), std::end(source->pi_SafeAreaMargins), target->pi_SafeAreaMargins);
    target->pi_SafeAreaOn = source->pi_SafeAreaOn;
    // Takes over a single bit: 0x3 in the target and 0x9 in the source give 0xB.
    target->pi_ProjectViewWords[0] = (target->pi_ProjectViewWords[0] & ~kDisplayWordVideo) |
                                     (source->pi_ProjectViewWords[0] & kDisplayWordVideo);
    target->pi_Flags = (target->pi_Flags & ~kVideoFormatFlags) | (source->pi_Flags & kVideoFormatFlags);
    target->pi_Flags2 = (target->pi_Flags2 & ~kVideoFormatFlags2) | (source->pi_Flags2 & kVideoFormatFlags2);
}

int32_t GetFirstSelectableDrawMode()
{
    auto flags = [](int mode) { return GetViewServices().GetDrawModeFlags(mode); };
    int32_t lastShown = -1;
    for (int mode = 0; mode < 4; ++mode) {
        // Tested before the offer, so a mode with both flags is skipped.
        if (flags(mode) & kDrawModeHidden)
            continue;
        if (flags(mode) & kDrawModeForNewMovies)
            return mode;
        lastShown = mode;
    }
    return lastShown >= 0 && lastShown <= 3 ? lastShown : 0;
}
