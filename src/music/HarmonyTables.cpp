/*
 * Reads and writes harmony tables and instrument lists as profile sections. A lookup goes from the
 * user's store, under a section made of volume label and style name, to the BPM.inf files near the
 * loop, and what the style's file gives can be copied back into the store. Everything is derived
 * from the loop's path, whose parent folder is the substyle and the one above it the style. There
 * is one table for the whole program, which each successful read changes.
 */
#include "music/HarmonyTables.h"

#include "music/LoopFileHelpers.h"

#include "platform/profile/Profile.h"

#include <strings.h>

#include <cstdio>

namespace {

constexpr const char* kHarmonyTableSection = "HarmonyTable";
constexpr const char* kAllCollectionsSection = "AllTarnisks";
// Buffer sizes including the terminating null, so a longer value is cut.
constexpr DWORD kSampleValueSize = 100;
constexpr DWORD kListValueSize = 1024;
// Reads a missing key as this, so that an empty value still counts as there.
constexpr const char* kMissing = "\x01";

std::string SampleKey(int n) { return "Sample" + std::to_string(n); }

// The value of the key, or false when the key is absent.
bool ReadValue(const std::string& file, const std::string& section, const char* key, DWORD size, std::string* value)
{
    std::string buffer(size, '\0');
    const DWORD length = GetPrivateProfileString(section.c_str(), key, kMissing, buffer.data(), size, file.c_str());
    // The returned length leaves out the terminating null, so the string loses its padding here
    // and can be compared with the marker.
    buffer.resize(length);
    if (buffer == kMissing)
        return false;
    *value = buffer;
    return true;
}

// Keeps the final slash: "/c/House/Bass/b1.wav" gives "/c/House/Bass/". A bare file name gives an
// empty string.
std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string ParentOfFolder(std::string folder)
{
    // Without this the final slash would be found again and the folder would be its own parent.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return FolderOfPath(folder);
}

} // namespace

HarmonyTable& GetHarmonyTable()
{
    // Shared by all callers: a reference taken earlier shows the values of a later read.
    static HarmonyTable table;
    return table;
}

std::string GetTarniskIniPath() { return GetProfileFilePath("tarnisks.dat"); }

std::string GetBpmInfPath(const std::string& path, bool up)
{
    if (path.empty())
        return "";
    // For "/c/House/Bass/b1.wav" this gives "/c/House/Bass/BPM.inf", and with up
    // "/c/House/BPM.inf".
    std::string folder = FolderOfPath(path);
    if (up)
        folder = ParentOfFolder(folder);
    return folder.empty() ? "" : folder + "BPM.inf";
}

bool GetHarmonySection(const std::string& path, const std::string& label, std::string* section)
{
    // Without a label, or with the general one of audio discs, styles of the same name on
    // different volumes would share a section.
    if (label.empty() || strcasecmp(label.c_str(), "Audio CD") == 0)
        return false;
    // The style folder: the one above the file's folder.
    std::string above = ParentOfFolder(FolderOfPath(path));
    // "/c/House/Bass/b1.wav" has led to "/c/House/"; without its slash the last component is the
    // style name "House".
    while (!above.empty() && above.back() == '/')
        above.pop_back();
    const size_t slash = above.rfind('/');
    const std::string styleName = slash == std::string::npos ? above : above.substr(slash + 1);
    if (styleName.empty())
        return false;
    *section = MakeHarmonySectionName(label, styleName);
    return true;
}

// When it answers false the table is untouched, so the next source can be tried. Otherwise a step
// with a missing or empty value keeps what the table held before.
bool ReadHarmonyTableFrom(const std::string& file, const std::string& section)
{
    HarmonyTable& table = GetHarmonyTable();
    bool any = false;
    for (int n = 1; n <= kHarmonySteps; ++n) {
        std::string value;
        if (ReadValue(file, section, SampleKey(n).c_str(), kSampleValueSize, &value) && !value.empty()) {
            table.samples[n - 1] = value.substr(0, kHarmonyNameLength);
            any = true;
        }
    }
    std::string scale;
    // Unlike a sample, an empty scale counts as present: it is stored and makes the read succeed
    // even without samples.
    if (ReadValue(file, section, "Scale", kSampleValueSize, &scale)) {
        table.scale = scale.substr(0, kHarmonyNameLength);
        return true;
    }
    return any;
}

bool WriteHarmonyTable(const std::string& path, const std::string& label)
{
    std::string section;
    if (!GetHarmonySection(path, label, &section))
        return false;
    const HarmonyTable& table = GetHarmonyTable();
    const std::string store = GetTarniskIniPath();
    for (int n = 1; n <= kHarmonySteps; ++n)
        WritePrivateProfileString(section.c_str(), SampleKey(n).c_str(), table.samples[n - 1].c_str(), store.c_str());
    return WritePrivateProfileString(section.c_str(), "Scale", table.scale.c_str(), store.c_str());
}

bool ReadHarmonyTableOfFile(const std::string& path, const std::string& label, bool onDisc)
{
    std::string section;
    // The store goes first, so a table the user has written wins over the one that came with the
    // style.
    if (GetHarmonySection(path, label, &section) && ReadHarmonyTableFrom(GetTarniskIniPath(), section))
        return true;
    if (ReadHarmonyTableFrom(GetBpmInfPath(path, true), kHarmonyTableSection)) {
        // The read has just filled the shared table, and that is what gets written. A table from
        // the substyle's file below is not copied, because the section stands for the whole style.
        if (onDisc)
            WriteHarmonyTable(path, label);
        return true;
    }
    return ReadHarmonyTableFrom(GetBpmInfPath(path, false), kHarmonyTableSection);
}

// Places are asked in turn until one has the key. A key that is present but empty also ends the
// search, so an empty entry in the store hides the patterns of the later places.
bool ReadInstrumentList(const std::string& path, const std::string& label, std::vector<std::string>* patterns,
                        const char* key)
{
    const std::string store = GetTarniskIniPath();
    std::string section;
    const bool hasSection = GetHarmonySection(path, label, &section);
    std::string value;
    bool found = hasSection && ReadValue(store, section, key, kListValueSize, &value);
    if (!found && ReadValue(GetBpmInfPath(path, true), kHarmonyTableSection, key, kListValueSize, &value)) {
        found = true;
        // Copied wherever the file lies, not only from a disc as with the tables. Without a usable
        // label there is no section to copy into.
        if (hasSection)
            WritePrivateProfileString(section.c_str(), key, value.c_str(), store.c_str());
    }
    // The general list is the last resort and is not copied into the style's section, so later
    // changes to it still take effect.
    if (!found)
        found = ReadValue(store, kAllCollectionsSection, key, kListValueSize, &value);
    patterns->clear();
    if (found && SplitList(value, ';', patterns))
        return true;
    // Cleared again so that a failed split leaves no partial list to the caller.
    patterns->clear();
    return false;
}

bool ReadInstrumentsWithHarmonies(const std::string& path, const std::string& label, std::vector<std::string>* patterns)
{
    return ReadInstrumentList(path, label, patterns, "InstrumentsWithHarmonies");
}

bool ReadInstrumentsWithoutHarmonies(const std::string& path, const std::string& label,
                                     std::vector<std::string>* patterns)
{
    return ReadInstrumentList(path, label, patterns, "InstrumentsWithoutHarmonies");
}
