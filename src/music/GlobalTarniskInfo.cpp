/*
 * Keeps a list of text entries, one for each place where a scan found loop files, and works on the
 * one whose root is current. A scan runs the root search on the optical drives first and then on
 * the two configured folders, and joins label and root into one string that the getters split
 * again. No index of the current entry is stored; it is found by comparing roots. The search
 * overwrites the current root and name, so a scan puts the first hit back when it is done.
 */
#include "music/GlobalTarniskInfo.h"

#include "music/LoopFileDrives.h"
#include "music/LoopFileHelpers.h"

#include "core/Logger.h"
#include "platform/mmio/FileSystem.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kEntrySeparator = " : ";
// The separator is looked for from here on, past a drive prefix "X: ".
constexpr size_t kLabelSearchStart = 5;

// Lets names be appended directly. An empty folder becomes the separator alone, so callers test
// for empty before they come here.
std::string WithSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != CTarniskInfo::kSeparator)
        folder += CTarniskInfo::kSeparator;
    return folder;
}

// The folder without its last two components, ending in the separator.
std::string TwoUp(std::string folder)
{
    // With '/' as separator, "/a/b/c/d/" becomes "/a/b/c/" and then "/a/b/". A path with fewer
    // than two components ends up empty.
    for (int i = 0; i < 2; ++i) {
        while (!folder.empty() && folder.back() == CTarniskInfo::kSeparator)
            folder.pop_back();
        const size_t slash = folder.rfind(CTarniskInfo::kSeparator);
        folder = slash == std::string::npos ? "" : folder.substr(0, slash + 1);
    }
    return folder;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return stat(ToNativePath(path.c_str()).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Letters A and B are not scanned.
constexpr char kFirstDrive = 'C', kLastDrive = 'Z';
constexpr const char* kAudioCdLabel = "Audio CD";

} // namespace

CGlobalCDTarniskInfo::CGlobalCDTarniskInfo(CollectionPlaces places) : m_places(std::move(places))
{
    m_extensions = {"wav", "tak", "avi", "zqv", "ogg"};
}

int CGlobalCDTarniskInfo::GetCollectionCount(bool rescan)
{
    if (rescan) {
        // The scan makes the first collection found current, so the selection is remembered by its
        // position in the list and restored only if the new list still reaches that far.
        const int current = GetCurrentCollection();
        ScanCollections(true);
        if (current >= 0 && current < static_cast<int>(m_collections.size()))
            SelectCollection(current);
    }
    return static_cast<int>(m_collections.size());
}

std::string CGlobalCDTarniskInfo::GetCollectionLabel(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_collections.size()))
        return "";
    const std::string& text = m_collections[static_cast<size_t>(entry)];
    // In "D: LOOPS : /mnt/d/" the search from 5 passes the colon of the drive and finds the
    // separator at 8, which gives "D: LOOPS".
    const size_t at = text.find(kEntrySeparator, kLabelSearchStart);
    return at == std::string::npos ? "" : text.substr(0, at);
}

std::string CGlobalCDTarniskInfo::GetCollectionName(int entry)
{
    const std::string label = GetCollectionLabel(entry);
    // Only disc entries have a name: "D: LOOPS" gives "LOOPS", while "Content" has no colon in
    // second place and gives an empty string. The min keeps substr from throwing on a label of
    // just two characters.
    return label.size() >= 2 && label[1] == ':' ? label.substr(std::min<size_t>(3, label.size())) : "";
}

std::string CGlobalCDTarniskInfo::GetCollectionRoot(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_collections.size()))
        return "";
    const std::string& text = m_collections[static_cast<size_t>(entry)];
    const size_t at = text.find(kEntrySeparator, kLabelSearchStart);
    // The root starts after the three characters of the separator: at 11 in "D: LOOPS : /mnt/d/".
    return at == std::string::npos ? "" : text.substr(at + std::string(kEntrySeparator).size());
}

int CGlobalCDTarniskInfo::GetCurrentCollection()
{
    // With two entries of the same root the first one is answered. The result is -1 when the
    // current root came from a search outside the scan and no entry names it.
    for (int i = 0; i < static_cast<int>(m_collections.size()); ++i)
        if (SameText(GetCollectionRoot(i), m_root))
            return i;
    return -1;
}

bool CGlobalCDTarniskInfo::SelectCollection(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(m_collections.size()))
        return false;
    m_root = GetCollectionRoot(entry);
    m_collectionName = GetCollectionName(entry);
    // The flag is carried over the Reset because selecting leaves the list of collections as it
    // was.
    const bool built = m_listBuilt;
    Reset();
    m_listBuilt = built;
    return true;
}

bool CGlobalCDTarniskInfo::IsCollectionOnDisc(int entry)
{
    // An empty list triggers a scan here, so this query can change the current root and name.
    const int count = GetCollectionCount(false) ? GetCollectionCount(false) : GetCollectionCount(true);
    if (entry < 0 || entry >= count)
        return false;
    const std::string label = GetCollectionLabel(entry);
    // The second character must be a colon, otherwise a folder label such as "Content" would pass
    // for drive C.
    return label.size() >= 2 && label[1] == ':' && m_opticalDrives.find(label[0]) != std::string::npos;
}

// Roots are folders of the drive map's roots, without letters: the current
// root's entry tells its drive.
bool CGlobalCDTarniskInfo::IsCurrentCollectionOnDisc() { return IsCollectionOnDisc(GetCurrentCollection()); }

// Searches below the given folder and makes the result current, even when it is empty. Without
// force, a folder that already is the valid current root is answered without a search.
std::string CGlobalCDTarniskInfo::FindCollectionRoot(const std::string& given, const char* volumeName, bool force)
{
    const std::string folder = WithSeparator(given);
    if (!force && SameText(folder, m_root) && IsCurrentRootValid())
        return m_root;
    // Lists files as well as folders, without the two dot entries, which would lead the search
    // back up.
    auto listNames = [this](const std::string& at) {
        std::vector<std::string> names;
        WIN32_FIND_DATA data{};
        HANDLE find = FindFirstName((at + "*.*").c_str(), &data);
        if (find == nullptr || find == INVALID_HANDLE_VALUE)
            return names;
        do
            if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..")
                names.push_back(data.cFileName);
        while (FindNextEntry(find, &data));
        CloseFind(find);
        return names;
    };
    auto firstLoopFile = [&](const std::string& at) {
        const std::vector<std::string> names = listNames(at);
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return HasLoopExtension(n); });
    };
    std::vector<std::string> names;
    // Inserted in order, ignoring case, so the result of the search does not depend on the order
    // in which the platform lists the names.
    for (const std::string& name : listNames(folder))
        if (!SameText(name, "addon") && !SameText(name, "demos"))
            names.insert(std::upper_bound(names.begin(), names.end(), name,
                                          [](const std::string& a, const std::string& b) {
                                              return strcasecmp(a.c_str(), b.c_str()) < 0;
                                          }),
                         name);
    const auto styles = std::find_if(names.begin(), names.end(),
                                     [](const std::string& n) { return ContainsText(n, "Styles"); });
    // The first name containing "Styles" moves to the front and the others keep their order: Bass,
    // Demo, Styles becomes Styles, Bass, Demo.
    if (styles != names.end())
        std::rotate(names.begin(), styles, styles + 1);
    for (const std::string& name : names)
        TracePrintf("TarniskRootDir: %s\n", name.c_str());

    // The first folder of loop files at most four levels down, below each
    // name level by level: every folder one level down is looked at before
    // any folder of the level below it.
    std::string found;
    // Names directly inside a top folder are not tested for loop files, because a root must lie
    // two levels above them. The checks for an empty result keep the deeper levels from running
    // once a folder is found.
    for (const std::string& a : names) {
        const std::string b = folder + a + kSeparator;
        std::vector<std::string> below;
        for (const std::string& c : listNames(b)) {
            const std::string d = b + c + kSeparator;
            if (firstLoopFile(d)) {
                found = d;
                break;
            }
            for (const std::string& e : listNames(d))
                below.push_back(d + e + kSeparator);
        }
        std::vector<std::string> deepest;
        for (size_t i = 0; found.empty() && i < below.size(); ++i) {
            if (firstLoopFile(below[i])) {
                found = below[i];
                break;
            }
            for (const std::string& g : listNames(below[i]))
                deepest.push_back(below[i] + g + kSeparator);
        }
        for (size_t i = 0; found.empty() && i < deepest.size(); ++i)
            if (FolderHasLoopFiles(deepest[i]))
                found = deepest[i];
        if (!found.empty())
            break;
    }
    // Loop files lie in root/style/substyle, so the root is two levels above the folder found: a
    // hit in folder/a/c/ gives folder/, one in folder/a/c/e/ gives folder/a/.
    const std::string root = found.empty() ? "" : TwoUp(found);
    // A search without a hit leaves the collection name alone but still clears the root below.
    if (!root.empty())
        m_collectionName = volumeName ? volumeName : GetVolumeLabelOfPath(root);
    m_root = root;
    Reset();
    return root;
}

// Rebuilds the list and makes its first entry current: discs by drive letter, then the content
// folder, then the user's own. Without force, a valid current root is kept and nothing is scanned.
std::string CGlobalCDTarniskInfo::ScanCollections(bool force)
{
    if (!force && IsCurrentRootValid())
        return m_root;
    m_collections.clear();
    m_opticalDrives.clear();
    std::string firstRoot, firstName;
    // Must run right after a successful search, while the collection name still belongs to that
    // root.
    auto take = [&](const std::string& root) {
        if (firstRoot.empty()) {
            firstRoot = root; // kept in its case: paths here are case-sensitive
            firstName = m_collectionName;
        }
    };
    for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
        const std::string drive{letter, ':', kSeparator};
        if (GetDriveType(drive.c_str()) != DRIVE_CDROM)
            continue;
        // Noted before the disc is looked at, so a drive without a usable disc still counts as
        // optical.
        m_opticalDrives += letter;
        const std::string disc = WithSeparator(GetDriveRoot(letter));
        const std::string label = PathExistsQuietly(disc) ? GetVolumeLabelOfPath(disc) : "";
        if (!PathExistsQuietly(disc) || SameText(label, kAudioCdLabel))
            continue;
        // Forced, so that the current root left by an earlier search cannot answer in place of a
        // new one. The label is passed on so that name and entry agree.
        const std::string root = FindCollectionRoot(disc, label.c_str(), true);
        if (root.empty())
            continue;
        take(root);
        m_collections.push_back(std::string(1, letter) + ": " + label + kEntrySeparator + root);
    }
    const struct {
        const std::string& folder;
        const char* label;
    } places[] = {{m_places.contentFolder, kContentLabel}, {m_places.ownFolder, kOwnCollectionLabel}};
    for (const auto& place : places) {
        // The word "none" as a folder switches the place off, just as an empty one does.
        if (place.folder.empty() || SameText(place.folder, "none"))
            continue;
        const std::string root = FindCollectionRoot(place.folder, nullptr, true);
        if (root.empty())
            continue;
        take(root);
        m_collections.push_back(std::string(place.label) + kEntrySeparator + root);
    }
    // Each search above replaced root and name, the failed ones with an empty root, so the first
    // hit is put back here.
    m_root = firstRoot;
    m_collectionName = firstName;
    Reset();
    // Set after the Reset, and also when nothing was found.
    m_listBuilt = true;
    return firstRoot;
}

bool CGlobalCDTarniskInfo::IsCurrentRootValid()
{
    if (m_root.empty())
        return false;
    // A disc changed in the drive shows as another label. Only disc entries
    // are checked: the volumes of other folders have labels no entry names.
    const int current = GetCurrentCollection();
    // The order of the tests matters: the disc query scans when the list is empty, but it is
    // reached only with a current entry, so the list has one and no scan starts from within this
    // check.
    const bool labelKept = current < 0 || !IsCollectionOnDisc(current) ||
                           SameText(GetVolumeLabelCached(m_root), GetCollectionName(current));
    if (labelKept && IsDirectory(m_root))
        return true;
    // Only what was derived from the root is dropped; the list keeps its state, as in
    // SelectCollection.
    const bool built = m_listBuilt;
    Reset();
    m_listBuilt = built;
    return false;
}

HANDLE CGlobalCDTarniskInfo::FindFirstEntry(const char* pattern, WIN32_FIND_DATA* data)
{
    return FindFirstFile(pattern, data);
}

// The root search reads nothing but names, so it uses the listing of names instead of the full
// one.
HANDLE CGlobalCDTarniskInfo::FindFirstName(const char* pattern, WIN32_FIND_DATA* data)
{
    return FindFirstFileNames(pattern, data);
}

bool CGlobalCDTarniskInfo::FindNextEntry(HANDLE find, WIN32_FIND_DATA* data) { return FindNextFile(find, data); }

bool CGlobalCDTarniskInfo::CloseFind(HANDLE find) { return FindClose(find); }
