/*
 * Turns a loop collection on disk, laid out as root, style folder, substyle folder and loop file,
 * into lists queried by index. Loading runs in stages: the root and its styles first, then a
 * substyle's files once a query needs them. A file title's last character usually gives the
 * variant, the rest the loop's name. The variants of the loop selected last are cached in
 * m_variants under the key m_selected, so reordering loops must invalidate that key. Plain readers
 * such as GetIntroCount load nothing, so a loading query like GetLoopCount has to come first.
 */
#include "music/TarniskInfo.h"

#include "music/HarmonyObjects.h"
#include "music/HarmonyTables.h"
#include "music/LoopFileHelpers.h"

#include "audio/ShellServices.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "model/Queries.h"
#include "shell/SortableStringArray.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace {

bool LessText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// Before the first element that compares greater; the index it got.
size_t InsertSorted(std::vector<std::string>& list, const std::string& text)
{
    // The list must already be in LessText order. Among equal texts the new one goes last.
    const auto at = std::upper_bound(list.begin(), list.end(), text, LessText);
    // Taken before the insert, which invalidates the iterator. Callers use the index to insert
    // into a parallel list at the same place.
    const size_t index = static_cast<size_t>(at - list.begin());
    list.insert(at, text);
    return index;
}

// A linear search, because files and loops are reordered after the scan and a binary search by
// LessText would miss entries.
int IndexOfText(const std::vector<std::string>& list, const std::string& text)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i], text))
            return static_cast<int>(i);
    return -1;
}

std::string TitleOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The text ends in the lower-case tag, in any case.
bool EndsInTag(const std::string& text, const std::string& tag)
{
    // The size test comes first: with a text shorter than the tag, the subtraction would point
    // before the start of the string.
    return text.size() >= tag.size() &&
           std::equal(tag.begin(), tag.end(), text.end() - static_cast<std::ptrdiff_t>(tag.size()), [](char t, char c) {
               return t == static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
           });
}

bool IsDotEntry(const char* name) { return std::string(name) == "." || std::string(name) == ".."; }

// Bounds-checked access: nullptr for a negative or too large index. The pointer goes into the list
// itself and holds only until that list changes.
template <typename T>
const T* At(const std::vector<T>& list, int n)
{
    return n >= 0 && static_cast<size_t>(n) < list.size() ? &list[static_cast<size_t>(n)] : nullptr;
}

} // namespace

// Title ends in        base name                  variant number   result
// "end" / "intro"      title without it           -1               false
// a digit              title without the digit    the digit        above 0
// a letter a … z       title without the letter   (code − 96) % 10 above 0
// anything else        the whole title            0                false
bool ParseLoopFileName(const std::string& name, std::string* base, char* variantChar, int* variant)
{
    const size_t dot = name.rfind('.');
    // A name without a dot sets just the variant; base and variantChar keep what the caller had in
    // them.
    if (dot == std::string::npos) {
        if (variant)
            *variant = -1;
        return false;
    }
    const std::string title = name.substr(0, dot);
    // The tags have to be tested before the last character: "Loopend" would otherwise be read as
    // variant 4 of a loop "Loopen", since 'd' is a letter as well.
    for (const char* tag : {"end", "intro"}) {
        const std::string t = tag;
        if (EndsInTag(title, t)) {
            if (base)
                *base = title.substr(0, title.size() - t.size());
            if (variant)
                *variant = -1;
            return false;
        }
    }
    const char last = title.empty() ? '\0' : title.back();
    const char lowerLast = static_cast<char>(std::tolower(static_cast<unsigned char>(last)));
    // Letters wrap after nine: 'b' gives 2, 'i' gives 9, 'k' gives 11 % 10 = 1. The digit '0' and
    // the letters 'j' and 't' give 0, so the result is false although the base name is still cut
    // by one character.
    int number = 0;
    if (std::isdigit(static_cast<unsigned char>(last)))
        number = last - '0';
    else if (lowerLast >= 'a' && lowerLast <= 'z')
        number = (lowerLast - 96) % 10;
    else {
        if (base)
            *base = title;
        if (variantChar)
            *variantChar = '-';
        if (variant)
            *variant = 0;
        return false;
    }
    if (base)
        *base = title.substr(0, title.size() - 1);
    if (variantChar)
        *variantChar = last;
    if (variant)
        *variant = number;
    return number > 0;
}

// The slots are a fixed array: slot n describes the folder named by m_styleNames[n], so both have
// to be changed together.
CTarniskInfo::CTarniskInfo() : m_styles(std::make_unique<std::array<Style, kMaxStyles>>())
{
    // Seeds the process-wide generator that GetLoopFilePath draws from for kRandomVariant.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CTarniskInfo::~CTarniskInfo() = default;

// Forgets what was read, but keeps m_root and the current style and substyle. The file records are
// freed here, so entry pointers handed out by GetLoopFileInfo end with this call.
void CTarniskInfo::Reset()
{
    m_styleNames.clear();
    *m_styles = {};
    m_selected = {-1, -1, -1};
    m_variants.clear();
    // Makes the next LoadStyleList read the folders again instead of returning at once.
    m_stale = true;
    m_listBuilt = false;
    m_harmonyListsRead = false;
    m_withHarmonies.clear();
    m_withoutHarmonies.clear();
}

bool CTarniskInfo::HasLoopExtension(const std::string& name) const
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    // The dot is left out, so m_extensions has to hold its entries without one.
    const std::string extension = name.substr(dot + 1);
    return std::any_of(m_extensions.begin(), m_extensions.end(),
                       [&](const std::string& e) { return SameText(e, extension); });
}

bool CTarniskInfo::IsKestoDisc(const std::string& collectionName, char letter)
{
    const std::string upper = [&] {
        std::string u = collectionName;
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }();
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // The shortest match has seven characters: "Kesto6a" fits the letter 'A', and so does "KESTO
    // 6A", because whatever stands between the first five and the last two characters is not
    // looked at.
    return upper.size() > 6 && upper.compare(0, 5, "KESTO") == 0 && upper[upper.size() - 2] == '6' &&
           upper.back() == wanted;
}

// An empty result can mean an empty folder as well as one that could not be opened; callers treat
// both alike.
std::vector<WIN32_FIND_DATA> CTarniskInfo::ListFolder(const std::string& pattern, bool foldersOnly)
{
    std::vector<WIN32_FIND_DATA> found;
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstName(pattern.c_str(), &data);
    if (find == nullptr || find == INVALID_HANDLE_VALUE)
        return found;
    // The first entry arrives with the handle, so the body has to run before the search moves on.
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        if (!foldersOnly || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            found.push_back(data);
    } while (FindNextEntry(find, &data));
    CloseFind(find);
    return found;
}

bool CTarniskInfo::LoadCollection()
{
    if (!m_stale)
        return true;
    // Scanned before anything is cleared, so a failed scan leaves the earlier lists as they were
    // and m_stale still set, and the next query tries again.
    const std::string root = ScanCollections(false);
    if (root.empty()) {
        TracePrintf("%s", "Song wizard can't find styles. Are you in the right directory?\n");
        return false;
    }
    // Only a collection found is read: without one every query of the
    // explorer and the preview would flash the cursor.
    ScopedWaitCursor waiting;
    m_root = root;
    // Has to come before LoadStyleList: it sets m_stale, without which the list would not be read.
    Reset();
    LoadStyleList();
    // The size is asked for on each turn because LoadStyle removes styles without loops. After its
    // call, index i holds the next style that has some, or lies past the end.
    for (int i = 0; i < static_cast<int>(m_styleNames.size()); ++i)
        LoadStyle(i, false);
    return true;
}

void CTarniskInfo::LoadStyleList()
{
    if (!m_stale)
        return;
    if (IsCurrentRootValid()) {
        m_styleNames.clear();
        // m_root has to end in the separator, here and wherever a path is put together, since
        // names are appended to it directly.
        for (const WIN32_FIND_DATA& entry : ListFolder(m_root + "*", true)) {
            const std::string name = entry.cFileName;
            if ((IsKestoDisc(m_collectionName, 'A') && SameText(name, "QVW")) ||
                (IsKestoDisc(m_collectionName, 'C') && SameText(name, "Varovev_Oveda")))
                continue;
            m_styleNames.push_back(name);
            // Keeps the names within the fixed slots of m_styles.
            if (m_styleNames.size() == kMaxStyles)
                break;
        }
    }
    // Cleared even when the root is not valid; the list is then left as it was and later calls
    // return early until Reset.
    m_stale = false;
}

bool CTarniskInfo::FolderHasLoopFiles(const std::string& folder)
{
    // Accepts a folder with or without its trailing separator.
    const std::string pattern = folder + (folder.empty() || folder.back() != kSeparator ? "/" : "") + "*.*";
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstName(pattern.c_str(), &data);
    if (find == nullptr || find == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    // Stops at the first fitting file, as one is enough to make the folder count as a substyle.
    do
        found = HasLoopExtension(data.cFileName);
    while (!found && FindNextEntry(find, &data));
    CloseFind(find);
    return found;
}

// Reads the substyle names of one style, not their files. False means a bad index, a root that is
// not valid, or that no style with loops is left at this index or after it.
bool CTarniskInfo::LoadStyle(int style, bool force)
{
    if (!IsCurrentRootValid() || style < 0 || style >= kMaxStyles)
        return false;
    Style& s = (*m_styles)[static_cast<size_t>(style)];
    // A count above 0 marks the style as read. With force the slot is overwritten, which also
    // drops the file lists of its substyles.
    if (s.subStyleCount > 0 && !force)
        return true;
    static const std::string kConstructionSet = "Construction_Set";
    // Each turn either finishes the style now at this index or removes it, so the loop ends at the
    // latest when the list is used up.
    while (style < static_cast<int>(m_styleNames.size())) {
        const std::string stylePath = m_root + m_styleNames[static_cast<size_t>(style)] + kSeparator;
        std::vector<std::string> names;
        const auto add = [&](const std::string& name) {
            if (names.size() < kMaxSubStyles)
                names.push_back(name);
        };
        bool constructionSet = false;
        const std::vector<WIN32_FIND_DATA> entries = ListFolder(stylePath + "*", false);
        // The limit applies to the entries looked at, not just to the names kept.
        for (size_t i = 0; i < entries.size() && i < kMaxSubStyles; ++i) {
            const std::string name = entries[i].cFileName;
            if (SameText(name, kConstructionSet))
                constructionSet = true;
            if (FolderHasLoopFiles(stylePath + name + kSeparator))
                add(name);
        }
        // The subfolders of the construction set become substyles of their own, with both folder
        // names in the stored name, so that appending it to the style path still gives the right
        // folder.
        if (constructionSet)
            for (const WIN32_FIND_DATA& entry : ListFolder(stylePath + kConstructionSet + kSeparator + "*", false))
                if (FolderHasLoopFiles(stylePath + kConstructionSet + kSeparator + entry.cFileName + kSeparator))
                    add(kConstructionSet + kSeparator + entry.cFileName);
        s = {};
        if (names.empty()) {
            // A style without loops leaves the list; the next one moves up.
            m_styleNames.erase(m_styleNames.begin() + style);
            // The slots move together with the names to keep both in step. The reference s stays
            // good, as the array itself does not move; it now refers to the slot of the style that
            // moved up. The last slot is cleared because its content was moved away.
            std::move(m_styles->begin() + style + 1, m_styles->end(), m_styles->begin() + style);
            m_styles->back() = {};
            continue;
        }
        s.subStyleCount = std::min(static_cast<int>(names.size()), kMaxSubStyles);
        for (int i = 0; i < s.subStyleCount; ++i)
            s.subStyles[static_cast<size_t>(i)].name = names[static_cast<size_t>(i)];
        // Place 0 goes to the first kind present, in the order drums, beat, percussion, scratch.
        // The places after it are fixed by kind, so callers find bass at 1 and harmony at 2 when
        // the style has them and enough substyles.
        const bool drums = MoveSubStyle(style, "Drums", "Drum", "Drum", 0);
        const bool beat = !drums && MoveSubStyle(style, "Beat", "Beat", "Beat", 0);
        const bool perc = !drums && !beat && MoveSubStyle(style, "Perc", "Perc", nullptr, 0);
        if (!drums && !beat && !perc)
            MoveSubStyle(style, "Scratch", "Scratch", "Scratch", 0);
        MoveSubStyle(style, "Bass", "Bass", "Bass", 1);
        MoveSubStyle(style, "Harmony", "Harmon", nullptr, 2);
        MoveSubStyle(style, "Melody", "Melod", nullptr, 3);
        MoveSubStyle(style, "Vocals", "Vocal", "Vocal", 4);
        return true;
    }
    return false;
}

// Looks for the substyle that suits a place and swaps it there. An exact name wins at once, a name
// starting with the prefix comes next, and one that merely contains the part is taken if nothing
// was found before it. With "Bass", "Big Drums", "Drumset" and place 0, "Big Drums" is noted
// first, then replaced by "Drumset", and the order becomes "Drumset", "Big Drums", "Bass".
bool CTarniskInfo::MoveSubStyle(int style, const char* exact, const char* prefix, const char* part, int place)
{
    Style& s = (*m_styles)[static_cast<size_t>(style)];
    // A style with two substyles has no place 2, so its harmony folder stays where it is.
    if (place >= s.subStyleCount)
        return false;
    int candidate = -1;
    for (int i = 0; i < s.subStyleCount; ++i) {
        const std::string& name = s.subStyles[static_cast<size_t>(i)].name;
        if (SameText(name, exact)) {
            candidate = i;
            break;
        }
        // A later prefix match replaces an earlier one, so the last of several wins; of names that
        // just contain the part, the first is kept.
        if (strncasecmp(name.c_str(), prefix, std::string(prefix).size()) == 0)
            candidate = i;
        else if (part && candidate < 0 && ContainsText(name, part))
            candidate = i;
    }
    if (candidate < 0)
        return false;
    // Swapping the names alone is enough: LoadStyle has just reset the slot, so the file lists are
    // still empty.
    if (candidate != place)
        std::swap(s.subStyles[static_cast<size_t>(candidate)].name, s.subStyles[static_cast<size_t>(place)].name);
    return true;
}

bool CTarniskInfo::EnsureCollectionLoaded()
{
    // A root that is no longer valid is searched for again before the lists are used, which is why
    // even simple queries such as GetStyleName pass through here.
    if (!IsCurrentRootValid())
        ScanCollections(true);
    return LoadCollection();
}

bool CTarniskInfo::EnsureStyleLoaded(int style)
{
    // The root was looked at just now: a style read already (a root found
    // gone forgets every style) needs no second look.
    EnsureCollectionLoaded();
    if (style >= 0 && style < kMaxStyles && (*m_styles)[static_cast<size_t>(style)].subStyleCount > 0)
        return true;
    return LoadStyle(style, false);
}

// The gate for queries that need files. False means the indices do not exist; true does not
// promise that the substyle holds any loops.
bool CTarniskInfo::EnsureSubStyleLoaded(int style, int substyle)
{
    if (!EnsureStyleLoaded(style) || !InSubStyles(style, substyle))
        return false;
    LoadSubStyle(style, substyle);
    return true;
}

bool CTarniskInfo::InSubStyles(int style, int substyle)
{
    return style >= 0 && style < kMaxStyles && substyle >= 0 &&
           substyle < (*m_styles)[static_cast<size_t>(style)].subStyleCount;
}

// Checks against the fixed array sizes, not the counts in use, so a slot within the array but past
// the count is returned as an empty substyle. InSubStyles is the stricter test.
CTarniskInfo::SubStyle* CTarniskInfo::Stored(int style, int substyle)
{
    if (style < 0 || style >= kMaxStyles || substyle < 0 || substyle >= kMaxSubStyles)
        return nullptr;
    return &(*m_styles)[static_cast<size_t>(style)].subStyles[static_cast<size_t>(substyle)];
}

int CTarniskInfo::GetStyleCount()
{
    EnsureCollectionLoaded();
    return std::min(static_cast<int>(m_styleNames.size()), kMaxStyles);
}

std::string CTarniskInfo::GetStyleName(int style)
{
    EnsureCollectionLoaded();
    const std::string* name = At(m_styleNames, style);
    return name ? *name : "";
}

std::string CTarniskInfo::GetStylePath(int style)
{
    const std::string name = GetStyleName(style);
    return name.empty() ? "" : m_root + name + kSeparator;
}

void CTarniskInfo::SetCurrentStyle(int style)
{
    // An index out of range is ignored and the previous choice stays.
    if (style >= 0 && style < GetStyleCount() && style < kMaxStyles)
        m_currentStyle = style;
}

int CTarniskInfo::GetSubStyleCount(int style)
{
    if (!EnsureStyleLoaded(style))
        return 0;
    return std::min((*m_styles)[static_cast<size_t>(style)].subStyleCount, kMaxSubStyles);
}

std::string CTarniskInfo::GetSubStyleName(int style, int substyle)
{
    if (!EnsureStyleLoaded(style) || !InSubStyles(style, substyle))
        return "";
    return Stored(style, substyle)->name;
}

std::string CTarniskInfo::GetSubStylePath(int style, int substyle)
{
    const std::string name = GetSubStyleName(style, substyle);
    // Without a name the result has to stay empty, or it would look like a path into the style
    // folder.
    return name.empty() ? "" : GetStylePath(style) + name + kSeparator;
}

void CTarniskInfo::SetCurrentSubStyle(int substyle)
{
    if (substyle >= 0 && substyle < GetSubStyleCount(m_currentStyle) && substyle < kMaxSubStyles)
        m_currentSubStyle = substyle;
}

int CTarniskInfo::GetLoopCount(int style, int substyle)
{
    if (!EnsureSubStyleLoaded(style, substyle))
        return 0;
    return static_cast<int>(Stored(style, substyle)->loops.size());
}

std::string CTarniskInfo::GetLoopName(int style, int substyle, int loop, std::string* path)
{
    if (!EnsureSubStyleLoaded(style, substyle))
        return "";
    const std::string* base = At(Stored(style, substyle)->loops, loop);
    if (!base)
        return "";
    // Copied before the path is looked up, because GetLoopFilePath runs the load checks again and
    // the pointer goes into a list they may rebuild.
    const std::string name = *base;
    // Asks for the lowest variant present. GetLoopFilePath comes back to GetLoopName through
    // GetVariantName, but with no path wanted, and that ends the recursion.
    if (path)
        *path = GetLoopFilePath(style, substyle, loop, -1, nullptr);
    return name;
}

bool CTarniskInfo::HasHarmonies(int style, int substyle)
{
    return EnsureSubStyleLoaded(style, substyle) && Stored(style, substyle)->harmonies;
}

// Reads the files of one substyle and sorts them into lists. Returns the length of the unbroken
// run of filled variant groups from 1 on: with files in groups 1, 2, 3 and 5 that is 3, and with
// group 1 empty it is 0.
int CTarniskInfo::LoadSubStyle(int style, int substyle)
{
    SubStyle* sub = InSubStyles(style, substyle) ? Stored(style, substyle) : nullptr;
    if (!sub)
        return 0;
    // Once files has entries the folder is not read again.
    if (sub->files.empty()) {
        const std::string folder = GetStylePath(style) + sub->name + kSeparator;
        for (const WIN32_FIND_DATA& entry : ListFolder(folder + "*.*", false)) {
            const std::string name = entry.cFileName;
            if (!HasLoopExtension(name))
                continue;
            std::string base;
            int variant = -1;
            ParseLoopFileName(name, &base, nullptr, &variant);
            // Intros and ends are taken out first, so they appear in neither files, groups nor
            // loops.
            if (ContainsText(name, "intro")) {
                sub->intros.push_back(name);
            } else if (ContainsText(name, "end")) {
                InsertSorted(sub->ends, name);
            } else {
                // Files with the same number share a group: with "Kick1", "Kicka" and "Snare1" all
                // three land in group 1.
                if (variant >= 0 && variant < kVariantGroups)
                    sub->groups[static_cast<size_t>(variant)].push_back(name);
                const size_t at = InsertSorted(sub->files, name);
                // entries runs parallel to files, so the record goes in at the index the name got.
                sub->entries.insert(sub->entries.begin() + static_cast<std::ptrdiff_t>(at),
                                    std::make_unique<FileRecord>(FileRecord{entry}));
                // Several files make one loop: "Kick1" and "Kick2" give one entry "Kick" with a
                // count of 2. loopFileCounts has to follow each change of loops.
                const int known = IndexOfText(sub->loops, base);
                if (known >= 0) {
                    ++sub->loopFileCounts[static_cast<size_t>(known)];
                } else {
                    const size_t loopAt = InsertSorted(sub->loops, base);
                    sub->loopFileCounts.insert(sub->loopFileCounts.begin() + static_cast<std::ptrdiff_t>(loopAt), 1);
                }
            }
        }
        if (!sub->files.empty()) {
            // Folders first, then by type, by name inside one type; the find
            // records move along.
            CSortableStringArray names;
            std::vector<WIN32_FIND_DATA> records;
            for (size_t i = 0; i < sub->files.size(); ++i) {
                names.Add(sub->files[i].c_str());
                records.push_back(sub->entries[i]->data);
            }
            names.SortByFileTypeTooWithWFD(nullptr, &records);
            sub->files.clear();
            sub->entries.clear();
            for (INT_PTR i = 0; i < names.GetSize(); ++i) {
                sub->files.emplace_back(names[i].GetString());
                sub->entries.push_back(std::make_unique<FileRecord>(FileRecord{records[size_t(i)]}));
            }
            // Comes after files and loops are complete, because the test selects each loop and
            // looks through its variants.
            sub->harmonies = HasHarmonyVariants(style, substyle);
        }
        if (sub->harmonies && sub->loops.size() >= 2) {
            // Loops with more pitch variants first.
            for (bool swapped = true; swapped;) {
                swapped = false;
                // The last argument skips the load check and the harmonies test, which are already
                // settled at this point.
                for (size_t f = 0; f + 1 < sub->loops.size(); ++f)
                    if (GetPitchVariantCount(style, substyle, static_cast<int>(f), true) <
                        GetPitchVariantCount(style, substyle, static_cast<int>(f + 1), true)) {
                        std::swap(sub->loops[f], sub->loops[f + 1]);
                        std::swap(sub->loopFileCounts[f], sub->loopFileCounts[f + 1]);
                        // The selection is keyed by index and the index now means another loop;
                        // without this, the next comparison would count the variants of the old
                        // one.
                        m_selected = {-1, -1, -1};
                        swapped = true;
                    }
            }
        }
    }
    int n = 0;
    while (n + 1 < kVariantGroups && !sub->groups[static_cast<size_t>(n + 1)].empty())
        ++n;
    return n;
}

// Decides whether the substyle's loops come in pitches. A name on the list with harmonies wins
// over the list without; if neither matches, a single loop with variants 1, 2 and 3 and no ending
// other than 1 to 7 is enough.
bool CTarniskInfo::HasHarmonyVariants(int style, int substyle)
{
    const SubStyle& sub = *Stored(style, substyle);
    // The collection's lists decide first, then the files themselves.
    const std::string folder = GetStylePath(style) + sub.name + kSeparator;
    const auto matches = [&](const std::vector<std::string>& patterns) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::string& pattern) { return GlobMatch(pattern, sub.name, false); });
    };
    // Both lists once per collection: an empty list is not read again for
    // every substyle.
    if (!m_harmonyListsRead) {
        ReadInstrumentsWithHarmonies(folder, m_collectionName, &m_withHarmonies);
        ReadInstrumentsWithoutHarmonies(folder, m_collectionName, &m_withoutHarmonies);
        m_harmonyListsRead = true;
    }
    if (matches(m_withHarmonies))
        return true;
    if (matches(m_withoutHarmonies))
        return false;
    for (int k = 0; k < static_cast<int>(sub.loops.size()); ++k) {
        SelectLoop(style, substyle, k);
        bool marks[8] = {};
        bool unfit = false;
        for (const std::string& file : m_variants) {
            // The dot and at most three characters, in lower case: "Clip1.BMP" gives ".bmp". A
            // name without a dot gives an empty text, as the start is capped at its size.
            const std::string extension = Lower(file.substr(std::min(file.rfind('.'), file.size())).substr(0, 4));
            // One picture or video file rules out the whole substyle, not just this loop.
            if (extension == ".avi" || extension == ".bmp")
                return false;
            const std::string title = TitleOf(file);
            const char last = title.empty() ? '\0' : title.back();
            // Keeps the index within 1 to 7, which the eight marks can hold.
            if (last >= '1' && last <= '7')
                marks[last - '0'] = true;
            else
                unfit = true;
        }
        if (marks[1] && marks[2] && marks[3] && !unfit)
            return true;
    }
    return false;
}

// Fills m_variants with the loop's files, sorted by name. Bad indices change nothing, so the
// earlier selection stays; SelectVariants compares the key afterwards to tell the difference.
void CTarniskInfo::SelectLoop(int style, int substyle, int loop)
{
    SubStyle* sub = InSubStyles(style, substyle) ? Stored(style, substyle) : nullptr;
    if (!sub || !At(sub->loops, loop) || m_selected == std::array<int, 3>{style, substyle, loop})
        return;
    m_variants.clear();
    const std::string& base = sub->loops[static_cast<size_t>(loop)];
    // A variant's title is the base name and one character more (so the
    // name holds the base name).
    for (const std::string& file : sub->files) {
        const size_t titleSize = std::min(file.rfind('.'), file.size());
        // For the base "Bass" this takes "Bass1.wav" and "bassb.wav", but not "Bass.wav" or
        // "Bass12.wav", whose titles have the wrong length.
        if (titleSize == base.size() + 1 && strncasecmp(file.c_str(), base.c_str(), base.size()) == 0)
            InsertSorted(m_variants, file);
    }
    m_selected = {style, substyle, loop};
}

// The readers below read the stored lists of a loaded substyle; indices
// outside them answer the interface's defaults instead of reading past.
int CTarniskInfo::CountOf(int style, int substyle, NameList SubStyle::*list)
{
    const SubStyle* sub = Stored(style, substyle);
    return sub ? static_cast<int>((sub->*list).size()) : 0;
}

std::string CTarniskInfo::NameOf(int style, int substyle, NameList SubStyle::*list, int n)
{
    const SubStyle* sub = Stored(style, substyle);
    const std::string* name = sub ? At(sub->*list, n) : nullptr;
    return name ? *name : "";
}

int CTarniskInfo::GetIntroCount(int style, int substyle) { return CountOf(style, substyle, &SubStyle::intros); }

std::string CTarniskInfo::GetIntroFile(int style, int substyle, int n)
{
    return NameOf(style, substyle, &SubStyle::intros, n);
}

int CTarniskInfo::GetEndCount(int style, int substyle) { return CountOf(style, substyle, &SubStyle::ends); }

std::string CTarniskInfo::GetEndFile(int style, int substyle, int n)
{
    return NameOf(style, substyle, &SubStyle::ends, n);
}

int CTarniskInfo::GetVariantGroupCount(int style, int substyle, int variant)
{
    const SubStyle* sub = Stored(style, substyle);
    if (!sub || variant < 0 || variant >= kVariantGroups)
        return 0;
    return static_cast<int>(sub->groups[static_cast<size_t>(variant)].size());
}

int CTarniskInfo::GetFileCount(int style, int substyle) { return CountOf(style, substyle, &SubStyle::files); }

std::string CTarniskInfo::GetVariantGroupFile(int style, int substyle, int variant, int n)
{
    const SubStyle* sub = Stored(style, substyle);
    if (!sub || variant < 0 || variant >= kVariantGroups)
        return "";
    const std::string* name = At(sub->groups[static_cast<size_t>(variant)], n);
    return name ? *name : "";
}

std::string CTarniskInfo::GetFileName(int style, int substyle, int n)
{
    return NameOf(style, substyle, &SubStyle::files, n);
}

int CTarniskInfo::GetLoopFileCount(int style, int substyle, int loop)
{
    const SubStyle* sub = Stored(style, substyle);
    const int* count = sub ? At(sub->loopFileCounts, loop) : nullptr;
    return count ? *count : 0;
}

// ---- Variants, pitches and lookups ----

namespace {

// "1" … "7" at the end of a file's title: pitch 0 … 6; else -1.
int PitchOfFile(const std::string& file)
{
    const std::string title = TitleOf(file);
    const char last = title.empty() ? '\0' : title.back();
    return last >= '1' && last <= '7' ? last - '1' : -1;
}

// The folder's own name and its parent's, trailing separators ignored.
void LastTwoComponents(std::string folder, std::string* own, std::string* parent)
{
    while (!folder.empty() && folder.back() == CTarniskInfo::kSeparator)
        folder.pop_back();
    const size_t slash = folder.rfind(CTarniskInfo::kSeparator);
    *own = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string up = slash == std::string::npos ? "" : folder.substr(0, slash);
    const size_t upSlash = up.rfind(CTarniskInfo::kSeparator);
    *parent = upSlash == std::string::npos ? up : up.substr(upSlash + 1);
}

std::string FolderOfInfoPath(const std::string& path)
{
    // The separator is kept, so the file name is exactly what follows after folder.size()
    // characters.
    const size_t slash = path.rfind(CTarniskInfo::kSeparator);
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The folder above a folder (ending in the separator), "" when there is none.
std::string ParentFolder(std::string folder)
{
    while (!folder.empty() && folder.back() == CTarniskInfo::kSeparator)
        folder.pop_back();
    return FolderOfInfoPath(folder);
}

} // namespace

bool CTarniskInfo::IsHarmonyFile(const std::string& path)
{
    int style = 0, substyle = 0, loop = 0;
    return FindLoopOfFile(path, &style, &substyle, &loop, nullptr) &&
           GetPitchVariantCount(style, substyle, loop, false) > 0;
}

// Counts the variants only if they all carry a pitch: "Pad1", "Pad2", "Pad3" give 3, a further
// "Pada" makes it 0, and "Pad1" with "Pad2" alone also gives 0, as fewer than three do not count
// as a pitched loop.
int CTarniskInfo::GetPitchVariantCount(int style, int substyle, int loop, bool skipLoad)
{
    if (!skipLoad)
        EnsureSubStyleLoaded(style, substyle);
    if (!skipLoad && !HasHarmonies(style, substyle))
        return 0;
    SelectLoop(style, substyle, loop);
    int count = 0;
    for (const std::string& file : m_variants) {
        if (PitchOfFile(file) < 0)
            return 0;
        ++count;
    }
    return count < 3 ? 0 : count;
}

int CTarniskInfo::GetVariantPitch(int style, int substyle, int loop, int variant)
{
    return PitchOfFile(GetVariantFileName(style, substyle, loop, variant, nullptr));
}

int CTarniskInfo::GetVariantCount(int style, int substyle, int loop)
{
    return SelectVariants(style, substyle, loop) ? static_cast<int>(m_variants.size()) : 0;
}

bool CTarniskInfo::SelectVariants(int style, int substyle, int loop)
{
    EnsureSubStyleLoaded(style, substyle);
    SelectLoop(style, substyle, loop);
    // Indices outside the lists keep the last selection: not this loop's.
    return m_selected == std::array<int, 3>{style, substyle, loop};
}

// n is a position in the sorted variants, not a variant number: with "Pad1" and "Pad3" present, n
// = 1 gives "Pad3". GetVariantName is the one that goes by number.
std::string CTarniskInfo::GetVariantFileName(int style, int substyle, int loop, int n, WIN32_FIND_DATA** entry)
{
    const std::string* name = SelectVariants(style, substyle, loop) ? At(m_variants, n) : nullptr;
    if (!name)
        return "";
    const std::string file = *name;
    GetLoopFileInfo(style, substyle, file, entry);
    return file;
}

// Hands out a pointer into the stored record, which stays owned by the substyle. If the name is
// not found, *entry is left untouched, so callers should set it beforehand.
void CTarniskInfo::GetLoopFileInfo(int style, int substyle, const std::string& name, WIN32_FIND_DATA** entry)
{
    SubStyle* sub = Stored(style, substyle);
    if (name.empty() || !entry || !sub)
        return;
    const int at = IndexOfText(sub->files, name);
    if (at < 0)
        return;
    FileRecord& record = *sub->entries[static_cast<size_t>(at)];
    const std::string* styleName = At(m_styleNames, style);
    // The full record is fetched once, on first request. If that fails, the data from the folder
    // listing is given out and the next call tries again.
    if (!record.complete && styleName) {
        // The folder as read: no second look at the root here.
        const std::string path = m_root + *styleName + kSeparator + sub->name + kSeparator + name;
        WIN32_FIND_DATA full{};
        HANDLE find = FindFirstEntry(path.c_str(), &full);
        if (find != nullptr && find != INVALID_HANDLE_VALUE) {
            CloseFind(find);
            record = {full, true};
        }
    }
    *entry = &record.data;
}

// which is a variant number, -1 for the lowest one present, or kRandomVariant for any present one.
// With variants 2, 3 and 5, -1 takes 2 and the random choice takes one of the three. The path is
// empty when no file fits.
std::string CTarniskInfo::GetLoopFilePath(int style, int substyle, int loop, int which, WIN32_FIND_DATA** entry)
{
    int number = which;
    if (which == kRandomVariant || which == -1) {
        std::vector<int> present;
        for (int n = 0; n < kVariantGroups; ++n)
            if (!GetVariantName(style, substyle, loop, n).empty())
                present.push_back(n);
        if (!present.empty())
            number = which == -1 ? present.front() : present[static_cast<size_t>(std::rand()) % present.size()];
    }
    const std::string name = GetVariantName(style, substyle, loop, number);
    GetLoopFileInfo(style, substyle, name, entry);
    if (name.empty())
        return "";
    return m_root + GetStyleName(style) + kSeparator + GetSubStyleName(style, substyle) + kSeparator + name;
}

int CTarniskInfo::GetHarmonyAt(ProjektInfo* project, int position)
{
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    if (!project)
        return -1;
    // Tracks are searched in order and the first object with a harmony decides, even if later
    // tracks have another one at the same position.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o)) {
            // The end is exclusive: where one object ends at 1000 and the next starts there,
            // position 1000 belongs to the second.
            if (IsHiddenObject(o) || position < o->ple_StartZeit || position >= o->ple_EndZeit)
                continue;
            if (const int harmony = HarmonyOfObject(o); harmony != -1)
                return harmony;
        }
    return -1;
}

// Replaces path by the variant of the same loop that fits the harmony at the position. The result
// is true in each case; whether anything changed shows only in path.
bool CTarniskInfo::AdaptFileToHarmony(ProjektInfo* project, int position, std::string& path)
{
    int style = 0, substyle = 0, loop = 0, variant = 0;
    // Asking for the variant makes the lookup fail for files without a variant number above 0, so
    // those keep their path.
    if (!FindLoopOfFile(path, &style, &substyle, &loop, &variant))
        return true;
    if (HasHarmonies(style, substyle)) {
        const int harmony = GetHarmonyAt(project, position);
        // No harmony found (-1) or one above 7 falls back to variant 1.
        const std::string adapted = GetLoopFilePath(style, substyle, loop, harmony >= 0 && harmony <= 7 ? harmony : 1,
                                                    nullptr);
        if (!adapted.empty())
            path = adapted;
    }
    return true;
}

bool CTarniskInfo::FindStyleOfFolder(const std::string& folder, int* style, int* substyle)
{
    std::string own, parent;
    LastTwoComponents(folder, &own, &parent);
    const int count = GetStyleCount();
    for (int s = 0; s < count; ++s) {
        if (!SameText(GetStyleName(s), parent))
            continue;
        // Set before the substyle is searched, so it may have changed although the result is
        // false.
        if (style)
            *style = s;
        for (int sub = 0; sub < GetSubStyleCount(s); ++sub)
            if (SameText(GetSubStyleName(s, sub), own)) {
                if (substyle)
                    *substyle = sub;
                return true;
            }
        // The first style of that name decides; later ones are not tried.
        return false;
    }
    return false;
}

// Leads from a file path back to its indices. style and substyle are already written when no loop
// matches, so they mean nothing by themselves if the result is false.
bool CTarniskInfo::FindLoopOfFile(const std::string& path, int* style, int* substyle, int* loop, int* variant)
{
    // Only files of the current collection: two folders up is the root,
    // which a collection not yet read has still to find.
    EnsureCollectionLoaded();
    const std::string folder = FolderOfInfoPath(path);
    const std::string root = ParentFolder(ParentFolder(folder));
    // A path too short to have a root, such as "Funk/Drums/Pad1.wav", passes and is judged by its
    // folder names alone.
    if (!root.empty() && !SameText(root, m_root))
        return false;
    int s = 0, sub = 0;
    if (!FindStyleOfFolder(folder, &s, &sub))
        return false;
    if (style)
        *style = s;
    if (substyle)
        *substyle = sub;
    const std::string name = path.substr(folder.size());
    const std::string title = TitleOf(name);
    // Takes off the variant character, whatever it is, to compare with the stored loop names:
    // "Pad1" becomes "Pad".
    const std::string base = title.empty() ? "" : title.substr(0, title.size() - 1);
    const int loops = GetLoopCount(s, sub);
    int found = -1;
    for (int k = 0; k < loops && found < 0; ++k)
        if (SameText(GetLoopName(s, sub, k, nullptr), base))
            found = k;
    if (found < 0)
        return false;
    if (loop)
        *loop = found;
    if (!variant)
        return true;
    // With variant requested, a loop that was found still gives false when its number is 0 or -1.
    return ParseLoopFileName(name, nullptr, nullptr, variant);
}

std::string CTarniskInfo::GetVariantName(int style, int substyle, int loop, int variant)
{
    // Without a loop the empty base name would match any file of the substyle.
    const std::string base = GetLoopName(style, substyle, loop, nullptr);
    std::string name;
    if (!base.empty())
        FindVariantFile(style, substyle, &name, base, variant);
    return name;
}

bool CTarniskInfo::FindVariantFile(int style, int substyle, std::string* out, const std::string& base, int variant)
{
    const SubStyle* sub = Stored(style, substyle);
    if (out)
        out->clear();
    if (!sub || sub->files.empty())
        return false;
    // The spellings are tried in this order over all files, so an earlier spelling wins over an
    // earlier file. For "Pad" and variant 2 they are "Pad2.", "Padb." and "Pad02"; variant 0 also
    // accepts plain "Pad." and tries it first.
    std::vector<std::string> texts;
    if (variant == 0)
        texts.push_back(base + ".");
    texts.push_back(base + std::to_string(variant) + ".");
    texts.push_back(base + static_cast<char>(96 + variant) + ".");
    texts.push_back(base + "0" + std::to_string(variant));
    for (const std::string& text : texts)
        for (const std::string& file : sub->files)
            if (ContainsText(file, text)) {
                if (out)
                    *out = file;
                return true;
            }
    return false;
}

// Works on the stored lists alone and loads nothing, so a substyle not yet read gives -1. base is
// filled in even then. Only the folder's own name is compared, not its parent or the root.
int CTarniskInfo::FindLoopIndex(int style, const std::string& path, std::string* base)
{
    std::string folder = FolderOfInfoPath(path);
    const std::string name = path.substr(folder.size());
    std::string parsed;
    ParseLoopFileName(name, &parsed, nullptr, nullptr);
    if (base)
        *base = parsed;
    if (style < 0 || style >= kMaxStyles)
        return -1;
    std::string own, parent;
    LastTwoComponents(folder, &own, &parent);
    for (int sub = 0; sub < kMaxSubStyles; ++sub) {
        const SubStyle& s = *Stored(style, sub);
        if (s.name.empty() || !SameText(s.name, own))
            continue;
        // The loop name needs only to contain the parsed base, so the first of several such loops
        // is returned.
        for (size_t k = 0; k < s.loops.size(); ++k)
            if (ContainsText(s.loops[k], parsed))
                return static_cast<int>(k);
        return -1;
    }
    return -1;
}
