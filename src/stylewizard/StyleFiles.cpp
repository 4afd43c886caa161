/*
 * Finds style folders, turns their style.ini into entries of the shared style list and answers
 * questions from that list. The scan and the name lookup go through LoadStyleFolder, which skips a
 * folder already listed; ReadStyle then fills the style's own data and ReadStyleEffects its
 * numbered entries. A style joins the list only when every range-checked number in its file is
 * sound. Sorting, limits and existence checks search the list as it stands, so the style must be
 * loaded before them. Helpers at the end count objects and markers and keep a shortcut to the
 * style music folder.
 */
#include "stylewizard/StyleFiles.h"

#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/Shortcut.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "model/Queries.h"
#include "platform/profile/Profile.h"
#include "shell/SaveSampleBase.h"
#include "video/ObjectLengths.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/Rounding.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStyleIni = "style.ini";
// Gives length limits to effects outside the style root, one section per effect file.
constexpr const char* kTranslationIni = "translation.ini";
// Used for turning seconds into samples when there is no project or its rate is not positive.
constexpr int32_t kDefaultSampleRate = 44100;
constexpr UINT IDS_STYLE_MUSIC_FOLDER = 6415;
// The settings default of the style music folder is the same text.
constexpr const char* kStyleMusicName = "Cadrelle Musica";
// Intensities, their ranges and object positions are percentages.
constexpr int32_t kFullPercent = 100;
// The longest music cross-fade whose samples are a position at every rate.
constexpr int32_t kMaxCrossfadeSeconds = INT32_MAX / kMaxProjectSampleRate;

// A profile value as the system's profile functions give it: cut at 255
// characters.
std::string Text(const std::string& ini, const char* section, const char* key, const char* fallback = "")
{
    char value[STYLE_TEXT_SIZE] = {};
    GetPrivateProfileString(section, key, fallback, value, sizeof value, ini.c_str());
    return value;
}

int32_t Int(const std::string& ini, const char* section, const char* key, int32_t fallback)
{
    return static_cast<int32_t>(GetPrivateProfileInt(section, key, fallback, ini.c_str()));
}

bool HasKey(const std::string& ini, const char* section, const char* key)
{
    // A control character serves as the fallback, so a key that is present but empty still counts
    // as present; an empty fallback could not tell the two apart.
    constexpr const char* kAbsent = "\x01";
    return Text(ini, section, key, kAbsent) != kAbsent;
}

// The pointer carries no size, so the field must be a buffer of at least STYLE_TEXT_SIZE
// characters; longer text is cut.
void Store(char* field, const std::string& text) { StrCopySafe(field, text.c_str(), STYLE_TEXT_SIZE); }

bool EqualNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

int32_t SampleRateOf(ProjektInfo* project)
{
    // The current project stands in only for a null one. A given project without a positive rate
    // goes straight to the default rate.
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    return project && project->pi_Periods > 0 ? project->pi_Periods : kDefaultSampleRate;
}

// The values of key1..key10 in number order, gaps closed up: a missing
// number does not hide the values behind it.
std::vector<std::string> NumberedValues(const std::string& ini, const char* section, const char* key)
{
    std::vector<std::string> values;
    for (int n = 1; n <= STYLE_MAX_FILES; ++n) {
        const std::string name = key + std::to_string(n);
        // A key with an empty value passes and yields an empty string; both readers drop it later
        // because an empty value is no relative path.
        if (HasKey(ini, section, name.c_str()))
            values.push_back(Text(ini, section, name.c_str()));
    }
    return values;
}

// Missing or unknown text gives `other`: an entry falls back to no alignment, the style's
// Transition section to centre.
int32_t BeatAlignOf(const std::string& text, int32_t other)
{
    if (EqualNoCase(text.c_str(), "left"))
        return BEAT_ALIGN_LEFT;
    if (EqualNoCase(text.c_str(), "right"))
        return BEAT_ALIGN_RIGHT;
    if (EqualNoCase(text.c_str(), "center"))
        return BEAT_ALIGN_CENTRE;
    return other;
}

// These types keep minlength and maxlength as written, while the others give them in seconds. A
// caller that compares limits with positions must know which kind it holds.
bool HasPlainLengths(int32_t type)
{
    return type == STYLE_DELETING || type == STYLE_BEAT_FITTING || type == STYLE_PICTURE_REPETITION;
}

// A length key: -1 stays -1; plain numbers are truncated, seconds become
// samples. Empty for a negative length or one past the sample positions.
std::optional<int32_t> LengthOf(const std::string& text, int32_t type, int32_t rate)
{
    // At 44100 samples a second, "2.5" becomes 110250, while for a type with plain lengths it
    // becomes 2. Text without a number reads as 0.
    const double value = std::atof(text.c_str());
    // Tested before scaling: -1 means no bound, and multiplied by the rate it would become a large
    // negative length and be refused.
    if (value == -1.0)
        return -1;
    const std::optional<int32_t> length = CheckedTruncate<int32_t>(HasPlainLengths(type) ? value : value * rate);
    if (length && *length < 0)
        return std::nullopt;
    return length;
}

// The numbers of one style or translation file, each checked against its
// own range as it is read. A number out of range gives its fallback and
// marks the file damaged; the reader refuses a damaged file and names the
// first such key once.
class StyleFileNumbers {
public:
    explicit StyleFileNumbers(const std::string& ini) : ini_(ini) {}

    // The fallback has to lie in the range itself, otherwise a file that merely lacks the key
    // would count as damaged.
    int32_t BoundedInt(const char* section, const char* key, int32_t fallback, int32_t lowest, int32_t highest)
    {
        const int32_t value = Int(ini_, section, key, fallback);
        // Both ends belong to the range. An intensity of 150 against 0..100 is refused and returns
        // its fallback 50, so reading can go on until the caller asks for the damage.
        if (value >= lowest && value <= highest)
            return value;
        Refuse(section, key);
        return fallback;
    }
    int32_t Length(const char* section, const char* key, int32_t type, int32_t rate)
    {
        // A missing key reads as "-1" and so means no bound, not damage.
        if (const std::optional<int32_t> length = LengthOf(Text(ini_, section, key, "-1"), type, rate))
            return *length;
        Refuse(section, key);
        return -1;
    }
    bool Damaged() const { return !damage_.empty(); }
    // True when the file is sound; otherwise logs why it is refused.
    bool ReportDamage() const
    {
        if (Damaged())
            TracePrintf("%s: %s is out of range, the file is not used\n", ini_.c_str(), damage_.c_str());
        return !Damaged();
    }

private:
    void Refuse(const char* section, const char* key)
    {
        // Later bad keys leave the first one in place. A minval of 120 in section 3 is kept as
        // "[3] minval".
        if (damage_.empty())
            damage_ = std::string("[") + section + "] " + key;
    }

    // Only a reference: the path string must outlive this object, so a temporary must not be
    // passed to the constructor.
    const std::string& ini_;
    std::string damage_;
};

// A file value that stays inside the folder it will be joined to.
bool IsRelativeInside(const std::string& value)
{
    // Backslashes are turned first, so that "..\x" splits into its parts where only "/" separates
    // them. The colon test catches drive prefixes such as "C:" where the path class knows no root
    // name.
    const fs::path path(ForwardSlashes(value));
    if (value.empty() || path.has_root_directory() || path.has_root_name() || value.find(':') != std::string::npos)
        return false;
    // Checked after normalising: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and
    // is refused.
    for (const fs::path& part : path.lexically_normal())
        if (part == "..")
            return false;
    return true;
}

void ReadSoundFiles(const std::string& ini, VideoStyleListEntry* style)
{
    const std::string folder = GetStyleMusicFolder();
    std::vector<std::string> values;
    // A plain "file" key wins, even when empty; file1..file10 are read only when it is absent.
    if (HasKey(ini, "Sound", "file"))
        values.push_back(Text(ini, "Sound", "file"));
    else
        values = NumberedValues(ini, "Sound", "file");
    for (const std::string& value : values) {
        // Values that are empty or lead out of the music folder give an empty path and are
        // dropped, so vsle_SoundCount counts only the stored paths. With no music folder set, none
        // is stored.
        const std::string path = JoinStyleValue(folder, value.c_str());
        if (!path.empty())
            StrCopySafe(style->vsle_SoundFiles[style->vsle_SoundCount++], path.c_str(), MAX_PATH);
    }
}

std::unique_ptr<VideoStyleEffectEntry> ReadEntry(StyleFileNumbers& numbers, const std::string& ini, const char* section,
                                                 int32_t rate)
{
    auto entry = std::make_unique<VideoStyleEffectEntry>();
    Store(entry->vsee_Name, Text(ini, section, "name"));
    entry->vsee_MinVal = numbers.BoundedInt(section, "minval", 0, 0, kFullPercent);
    entry->vsee_MaxVal = numbers.BoundedInt(section, "maxval", kFullPercent, 0, kFullPercent);
    entry->vsee_Frequency = Int(ini, section, "frequency", 1);
    // Must be read before the two lengths, because the type decides whether they are seconds or
    // plain numbers.
    entry->vsee_Type = Int(ini, section, "type", 0);
    entry->vsee_MinLength = numbers.Length(section, "minlength", entry->vsee_Type, rate);
    entry->vsee_MaxLength = numbers.Length(section, "maxlength", entry->vsee_Type, rate);
    entry->vsee_MinPos = numbers.BoundedInt(section, "minpos", -1, -1, kFullPercent);
    entry->vsee_MaxPos = numbers.BoundedInt(section, "maxpos", -1, -1, kFullPercent);
    // The flag follows the presence of a key, not its value: an explicit -1 marks the entry as
    // positioned, though the stored number equals that of a missing key.
    if (HasKey(ini, section, "minpos") || HasKey(ini, section, "maxpos"))
        entry->vsee_Flags |= VSEE_POSITIONED;
    // Refused values take no slot, so the stored files stay contiguous from index 0 and
    // vsee_FileCount is their number.
    for (const std::string& value : NumberedValues(ini, section, "file")) {
        if (!IsRelativeInside(value))
            continue;
        Store(entry->vsee_Files[entry->vsee_FileCount++], value);
        // The file name itself binds the entry to one end of the movie: "first" or "last" anywhere
        // in the value, in either case. A name with both counts as first.
        if (ContainsNoCase(value, "first"))
            entry->vsee_Flags |= VSEE_FIRST_OBJECT;
        else if (ContainsNoCase(value, "last"))
            entry->vsee_Flags |= VSEE_LAST_OBJECT;
    }
    // The loop settles the conflict only within one name. When one file says "last" and another
    // "first", both flags are set by now, and first wins.
    if ((entry->vsee_Flags & VSEE_FIRST_OBJECT))
        entry->vsee_Flags &= ~VSEE_LAST_OBJECT;
    Store(entry->vsee_Text, Text(ini, section, "text"));
    entry->vsee_BeatAlign = BeatAlignOf(Text(ini, section, "beatalign"), BEAT_ALIGN_NONE);
    Store(entry->vsee_TransitionIn, Text(ini, section, "transition_in"));
    Store(entry->vsee_TransitionOut, Text(ini, section, "transition_out"));
    entry->vsee_Availability = 1;
    entry->vsee_Weight = 1.0;
    return entry;
}

bool HasStyleIni(const std::string& folder)
{
    // The error_code form makes an unreadable folder answer false instead of throwing.
    std::error_code error;
    return fs::is_regular_file(JoinPathString(folder.c_str(), kStyleIni), error);
}

bool IsStyleIniName(const std::string& name) { return EqualNoCase(name.c_str(), kStyleIni); }

// A Windows wildcard of the scan: "*.*" matches every name, "*.ini" names
// ending so.
bool MatchesScanPattern(const std::string& name, int level) { return level == 0 || EndsWithExtension(name, ".ini"); }

// The length inside [minimum, maximum] (-1: no bound), a too short object
// taking the minimum first.
int32_t ClampedLength(int32_t length, int32_t minimum, int32_t maximum)
{
    // With limits 88200 and 220500, a length of 44100 becomes 88200, 300000 becomes 220500, and
    // 100000 stays.
    if (minimum != -1 && length < minimum)
        return minimum;
    if (maximum != -1 && length > maximum)
        return maximum;
    return length;
}

// The limits of the file in its style's entries; false when no entry names it.
bool StyleLimitsOf(const std::string& path, const std::string& name, int32_t* minimum, int32_t* maximum)
{
    for (const auto& style : GetStyleList()) {
        // Only the first style whose folder occurs in the path is asked; if its entries do not
        // name the file, the search ends without limits.
        if (!ContainsNoCase(path, style->vsle_Folder))
            continue;
        for (const auto& entry : style->vsle_Effects)
            for (int i = 0; i < entry->vsee_FileCount; ++i)
                if (EqualNoCase(entry->vsee_Files[i], name.c_str())) {
                    *minimum = entry->vsee_MinLength;
                    *maximum = entry->vsee_MaxLength;
                    return true;
                }
        return false;
    }
    return false;
}

bool TranslationLimitsOf(ProjektInfo* project, const std::string& folder, const std::string& name, int32_t* minimum,
                         int32_t* maximum)
{
    const std::string ini = JoinPathString(folder.c_str(), kTranslationIni);
    // The section is the file name without its extension: "Wipe.tfx" looks in [Wipe]. A section
    // without a name key gives no limits.
    const std::string section = NameWithoutExtension(name);
    if (!FileExists(ini.c_str()) || !HasKey(ini, section.c_str(), "name"))
        return false;
    const int32_t rate = SampleRateOf(project);
    StyleFileNumbers numbers(ini);
    const int32_t shortest = numbers.Length(section.c_str(), "minlength", 0, rate);
    const int32_t longest = numbers.Length(section.c_str(), "maxlength", 0, rate);
    // The outputs are written only after both numbers have passed, so a damaged file leaves the
    // caller's values untouched.
    if (!numbers.ReportDamage())
        return false;
    *minimum = shortest;
    *maximum = longest;
    return true;
}

} // namespace

bool ContainsNoCase(const std::string& text, const std::string& part)
{
    // An empty part matches nothing. Without that test an unset folder setting would be found in
    // every path, and every file would count as a style file.
    return !part.empty() && StrStrNoCase(text.c_str(), part.c_str()) != nullptr;
}

// An unset folder stays empty instead of becoming "/". The closing slash keeps "/x/Styles/" from
// matching a neighbour such as "/x/Styles2/a.tfx".
std::string FolderSetting(const char* folder) { return *folder ? WithTrailingSlash(ForwardSlashes(folder)) : ""; }

std::string GetStyleRoot() { return FolderSetting(SaveSampleBase.StyleDirectory); }

std::string GetStyleMusicFolder() { return FolderSetting(SaveSampleBase.AudioDirectoryForStyles); }

// Uses the entry's first file only. The result is empty without an entry or a file, and also when
// the series folder is unset or the value leads out of it.
std::string GetSeriesFileOf(const VideoStyleEffectEntry* entry)
{
    if (!entry || entry->vsee_FileCount < 1)
        return {};
    return JoinStyleValue(FolderSetting(SaveSampleBase.TransitionSeriesDirectory), entry->vsee_Files[0]);
}

std::string JoinStyleValue(const std::string& folder, const char* value)
{
    // This first test looks at the text alone; the one below resolves links, so that a link inside
    // the folder cannot lead out of it.
    if (folder.empty() || !value || !IsRelativeInside(value))
        return {};
    const std::string path = JoinPathString(folder.c_str(), ForwardSlashes(value).c_str());
    std::error_code error;
    // The weak form also resolves paths whose last parts do not exist yet, so a missing file is no
    // error here. The caller receives the path as joined, not the resolved one.
    const fs::path real = fs::weakly_canonical(path, error);
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error || !IsPathInsideFolder(real.c_str(), base.c_str()))
        return {};
    return path;
}

// Callers start with level 0; the recursion passes 1, which narrows the names looked at.
bool ScanStyleFolders(ProjektInfo* project, const char* folder, int level)
{
    if (!folder || !*folder)
        return false;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(ForwardSlashes(folder), error))
        entries.push_back(entry);
    // Directory iteration has no fixed order. Sorting makes the load order repeatable, and with it
    // the order of styles that GetSortedStyles finds equal.
    std::sort(entries.begin(), entries.end());
    bool found = false;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Below the top level only names ending in ".ini" pass, so ordinary subfolders there are
        // not entered: the scan covers the given folder and the folders directly in it.
        if (!MatchesScanPattern(name, level))
            continue;
        if (entry.is_directory(error)) {
            // is_directory follows links, so a linked folder gets this far and is left out here.
            if (!entry.is_symlink(error))
                found = ScanStyleFolders(project, entry.path().c_str(), 1);
        } else if (IsStyleIniName(name)) {
            (void)LoadStyleFolder(project, WithTrailingSlash(ForwardSlashes(folder)).c_str());
            // The first style.ini ends the scan of this folder, and entries sorted behind it are
            // not visited. True means that the file was met, even if its style was refused.
            return true;
        }
    }
    return found;
}

bool LoadStyleFolder(ProjektInfo* project, const char* folder)
{
    const std::string root = GetStyleRoot();
    // With no style root set, ContainsNoCase is false for the empty root and nothing is loaded.
    if (!folder || !ContainsNoCase(ForwardSlashes(folder), root) || !HasStyleIni(folder))
        return false;
    // Compared as text with the folder as it was stored, so callers should pass forward slashes
    // and a closing slash, as the scan and GetStyleElementName do. Another spelling would add the
    // style a second time.
    for (const auto& style : GetStyleList())
        if (EqualNoCase(style->vsle_Folder, folder))
            return true;
    (void)ReadStyle(project, folder);
    // True even when ReadStyle refuses the file. A caller that needs the style must still look for
    // it in the list.
    return true;
}

bool GetStyleElementName(const char* path, std::string* name)
{
    if (!path || !name)
        return false;
    const fs::path file(ForwardSlashes(path));
    const std::string folder = WithTrailingSlash(file.parent_path().string());
    // Loads the style on demand. The null project makes the lengths use the current project's
    // rate.
    if (!LoadStyleFolder(nullptr, folder.c_str()))
        return false;
    const std::string title = file.stem().string();
    for (const auto& style : GetStyleList()) {
        if (!EqualNoCase(WithTrailingSlash(style->vsle_Folder).c_str(), folder.c_str()))
            continue;
        for (const auto& element : style->vsle_Effects)
            for (int32_t i = 0; i < element->vsee_FileCount && i < STYLE_MAX_FILES; ++i)
                if (EqualNoCase(fs::path(element->vsee_Files[i]).stem().c_str(), title.c_str())) {
                    *name = element->vsee_Name;
                    return true;
                }
    }
    return false;
}

VideoStyleListEntry* ReadStyle(ProjektInfo* project, const char* folder)
{
    if (!folder)
        return nullptr;
    // Neither the existence of the file nor a style already listed is checked here;
    // LoadStyleFolder does both first. Without the file, all values would be their fallbacks.
    const std::string ini = JoinPathString(folder, kStyleIni);
    auto style = std::make_unique<VideoStyleListEntry>();
    Store(style->vsle_Name, Text(ini, "Style", "name"));
    // Must be set before ReadStyleEffects, which builds the path of style.ini from this field.
    Store(style->vsle_Folder, folder);
    const std::string thumb = Text(ini, "Thumbavi", "file");
    // The joined path serves only as a check; the field keeps the value relative to the style
    // folder.
    if (!JoinStyleValue(folder, thumb.c_str()).empty())
        Store(style->vsle_ThumbAvi, thumb);
    ReadSoundFiles(ini, style.get());
    StyleFileNumbers numbers(ini);
    style->vsle_Crossfade = numbers.BoundedInt("Sound", "crossfade", 0, 0, kMaxCrossfadeSeconds);
    style->vsle_Mute = Int(ini, "Style", "mute", 0);
    style->vsle_Intensity = numbers.BoundedInt("Style", "intensity", kFullPercent / 2, 0, kFullPercent);
    style->vsle_IntensityFactor = 1.0;
    style->vsle_TransitionBeatAlign = BeatAlignOf(Text(ini, "Transition", "beatalign"), BEAT_ALIGN_CENTRE);
    style->vsle_Sort = Int(ini, "Style", "sort", -1);
    if (Int(ini, "Style", "DisableVideoProcessing", 0) != 0)
        style->vsle_Flags |= VSLE_NO_VIDEO_PROCESSING;
    // Damage in the style's own numbers stops before the entries are read, so only one message is
    // logged. On failure the unfinished style is freed here and never reaches the list.
    if (!numbers.ReportDamage() || !ReadStyleEffects(project, style.get()))
        return nullptr;
    GetStyleList().push_back(std::move(style));
    // The list owns the style; the returned pointer is valid only while the entry stays in it.
    return GetStyleList().back().get();
}

bool ReadStyleEffects(ProjektInfo* project, VideoStyleListEntry* style)
{
    if (!style)
        return false;
    // Emptied first, so that a repeated call replaces the entries instead of doubling them.
    style->vsle_Effects.clear();
    const std::string ini = JoinPathString(style->vsle_Folder, kStyleIni);
    const int32_t rate = SampleRateOf(project);
    StyleFileNumbers numbers(ini);
    // Sections are named 1, 2, 3 and so on, and the first one without a name ends the list: with
    // 1, 2 and 4 present, 4 is not read. Unlike the file keys, gaps are not closed. A bad number
    // also ends the loop.
    for (int n = 1; !numbers.Damaged(); ++n) {
        const std::string section = std::to_string(n);
        if (Text(ini, section.c_str(), "name").empty())
            break;
        style->vsle_Effects.push_back(ReadEntry(numbers, ini, section.c_str(), rate));
    }
    if (numbers.ReportDamage())
        return true;
    // No partial set remains: one bad number drops the sound entries read before it too.
    style->vsle_Effects.clear();
    return false;
}

bool StyleExists(const char* name)
{
    if (!name)
        return false;
    for (const auto& style : GetStyleList())
        if (EqualNoCase(style->vsle_Name, name))
            return true;
    return false;
}

void GetSortedStyles(std::vector<std::string>* names, std::string* currentName,
                     std::vector<VideoStyleListEntry*>* styles)
{
    // With no styles loaded, the outputs keep what they held before the call.
    if (GetStyleList().empty())
        return;
    std::vector<VideoStyleListEntry*> order;
    for (const auto& style : GetStyleList()) {
        order.push_back(style.get());
        // Without a style flagged as current, the caller's string stays as it was.
        if (currentName && (style->vsle_Flags & VSLE_CURRENT))
            *currentName = style->vsle_Name;
    }
    std::stable_sort(order.begin(), order.end(), [](const VideoStyleListEntry* a, const VideoStyleListEntry* b) {
        // A sort value of -1 means unsorted; such styles come after the numbered ones, by name
        // without regard to case. Sort values 2, -1 (Beta), 1, -1 (alpha) give 1, 2, alpha, Beta.
        const bool aSorted = a->vsle_Sort != -1, bSorted = b->vsle_Sort != -1;
        if (aSorted != bSorted)
            return aSorted;
        if (aSorted)
            return a->vsle_Sort < b->vsle_Sort;
        return strcasecmp(a->vsle_Name, b->vsle_Name) < 0;
    });
    // Names take precedence: when both outputs are given, only the names are filled.
    if (names) {
        names->clear();
        for (const VideoStyleListEntry* style : order)
            names->push_back(style->vsle_Name);
    } else if (styles) {
        *styles = order;
    }
}

bool IsInStyleFolder(const char* path)
{
    if (!path)
        return false;
    const std::string file = ForwardSlashes(path);
    if (ContainsNoCase(file, GetStyleRoot()))
        return true;
    // Outside the style root, a file counts only if it lies under the effects folder and its own
    // directory holds a style.ini.
    return ContainsNoCase(file, FolderSetting(SaveSampleBase.IFXDirectory)) && HasStyleIni(GetDirectoryString(path));
}

bool IsStyleEffectFile(const char* path, int kinds)
{
    if (!path)
        return false;
    // Bit 1 of `kinds` admits .cfx files, bit 2 .tfx files, and 3 both. The extension is tested
    // first, which spares the file system lookup for other files.
    const bool kind = ((kinds & 1) && HasExtension(path, ".cfx")) || ((kinds & 2) && HasExtension(path, ".tfx"));
    return kind && IsInStyleFolder(path);
}

void ClampObjectLengthToStyle(ProjektInfo* project, PlayListEntry* object, const char* effectPath)
{
    // Only objects whose media flags are exactly MF_VIDEO keep their length; a combination of that
    // flag with others is still clamped.
    if (!project || !object || !effectPath || !object->ple_SI || object->ple_SI->si_MediaFlags == MF_VIDEO)
        return;
    const std::string path = ForwardSlashes(effectPath);
    const std::string folder = GetDirectoryString(path.c_str()), name = GetFileNameString(path.c_str());
    int32_t minimum = -1, maximum = -1;
    // Files under the style root take their limits from the loaded styles, all others from a
    // translation.ini beside the effect. When neither names the file, the object is not touched.
    const bool limited = ContainsNoCase(path, GetStyleRoot())
                             ? StyleLimitsOf(path, name, &minimum, &maximum)
                             : TranslationLimitsOf(project, folder, name, &minimum, &maximum);
    if (limited)
        (void)SetObjectLength(
            project, object, ClampedLength(object->ple_EndZeit - object->ple_StartZeit, minimum, maximum), true, false);
}

int32_t CountObjectsInRange(SampleInfo* track, int32_t from, int32_t to, int32_t mediaMask)
{
    if (!track || from >= to)
        return 0;
    int32_t count = 0;
    for (PlayListEntry* o : ObjectsOf(track)) {
        // The range is half open, and the three tests cover an object that starts inside, ends
        // inside or spans it. For 100..200, an object at 0..100 only touches and is not counted;
        // one at 50..150 is.
        const bool overlaps = (o->ple_StartZeit >= from && o->ple_StartZeit < to) ||
                              (o->ple_EndZeit > from && o->ple_EndZeit <= to) ||
                              (o->ple_StartZeit < from && o->ple_EndZeit > to);
        // A mask of -1 also counts objects without a sample info; any other mask skips them.
        const bool kind = mediaMask == -1 || (o->ple_SI && (o->ple_SI->si_MediaFlags & uint32_t(mediaMask)));
        count += overlaps && kind;
    }
    return count;
}

int32_t CountMarkersOfType(ProjektInfo* project, int32_t type)
{
    if (!project)
        return 0;
    int32_t count = 0;
    for (MarkerListEntry* marker : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        count += marker->mle_Type == type;
    return count;
}

void EnsureStyleMusicShortcut() { EnsureStyleMusicShortcutIn(GetVipDirectory(), GetStyleMusicFolder()); }

void EnsureStyleMusicShortcutIn(const std::string& dataFolder, const std::string& musicFolder)
{
    const std::string& data = dataFolder;
    // Without the closing separator, the directory part taken below is the parent folder and not
    // the music folder itself.
    const std::string music = WithoutTrailingSeparators(ForwardSlashes(musicFolder));
    std::error_code error;
    // Both folders must exist already; nothing is created for them, and a missing one ends the
    // call quietly.
    if (data.empty() || music.empty() || !fs::is_directory(data, error) || !fs::is_directory(music, error))
        return;
    // The folder is its own icon.
    const std::string icon = music;
    const std::string link = JoinPathString(
        data.c_str(), (std::string(LoadResStringDefault(IDS_STYLE_MUSIC_FOLDER, kStyleMusicName)) + ".lnk").c_str());
    ShortcutDesc desc;
    desc.linkFile = link;
    desc.target = music;
    desc.workingFolder = GetDirectoryString(music.c_str());
    desc.iconFile = icon;
    if (FileExists(link.c_str())) {
        CShortcut existing(link.c_str(), true);
        // A link whose icon is its own target is already in the wanted form and is not written
        // again.
        if (EqualNoCase(existing.GetIconFile().c_str(), existing.GetTarget().c_str()))
            return;
        // An existing link is rewritten with its own target, working folder, description and
        // arguments; only the icon changes.
        desc.target = existing.GetTarget();
        desc.workingFolder = existing.GetWorkingFolder();
        desc.description = existing.GetDescription();
        desc.arguments = existing.GetArguments();
        desc.iconFile = icon;
    }
    CShortcut shortcut;
    shortcut.SetLinkFile(link);
    (void)shortcut.Create(desc);
}
