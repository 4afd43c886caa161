/*
 * Keeps copies of presets in two lists and finds them again by position, by a walk, or by
 * comparing their values with the current settings; apart from that, it turns a preset's position
 * or name into a translated name. Inserting builds the record through CreatePreset, and name
 * lookups and the walk go through Get, which hands out copies. The lock is recursive because Get
 * holds it while Has and Count take it again. A walk has to begin with First: the cursor starts at
 * 0 and Next advances before it reads, so without First the preset at position 0 is skipped.
 */
#include "audiofx/EffectPresets.h"

#include "core/Logger.h"
#include "core/StringTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

AudioEffectPreset CreatePreset(const char* name, const float* values, const int32_t* ids, int32_t count)
{
    AudioEffectPreset p;
    const char* rest = name ? name : "";
    // Markers may repeat and mix in any order: "--__Hall" sets both marks and leaves "Hall", and
    // "__" alone leaves an empty name.
    for (;;) {
        if (std::strncmp(rest, "__", 2) == 0)
            p.underscore = true;
        else if (std::strncmp(rest, "--", 2) == 0)
            p.dash = true;
        else
            break;
        rest += 2;
    }
    p.name = rest;
    // The length tested is that of the given name, markers included, while the cut is made in the
    // stripped one: 61 characters and "..." give the 64 allowed.
    if (name && std::strlen(name) > PRESET_NAME_MAX)
        p.name = p.name.substr(0, PRESET_NAME_MAX - 3) + "...";
    // Both lists are filled or neither, because Matches reads ids[i] for each index of values.
    if (count > 0 && values && ids) {
        p.values.assign(values, values + count);
        p.ids.assign(ids, ids + count);
    }
    return p;
}

int CPresetGroups::Add(const char* name, const float* values, const int32_t* ids, int32_t count, int group)
{
    return Insert(INT_MAX, name, values, ids, count, group);
}

int CPresetGroups::Insert(int position, const char* name, const float* values, const int32_t* ids, int32_t count,
                          int group)
{
    if (!name)
        return -11;
    if (!values || !ids || count <= 0)
        return -12;
    if (!Valid(group))
        return -2;
    std::lock_guard lock(lock_);
    auto& list = groups_[group];
    if (!list)
        list = std::make_unique<std::vector<AudioEffectPreset>>();
    // The 1 is added in size_t, so the INT_MAX that Add passes cannot overflow. With three
    // presets, position 0 inserts at index 1, 7 at index 3 (the end) and -1 at the front.
    const size_t at = position < 0 ? 0 : std::min(static_cast<size_t>(position) + 1, list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), CreatePreset(name, values, ids, count));
    return 0;
}

// Cursors stay where they are, and a group above 1 clears nothing. The next Insert makes a new
// list.
void CPresetGroups::Clear(int group)
{
    std::lock_guard lock(lock_);
    for (int g = 0; g < 2; ++g)
        if (group < 0 || g == group)
            groups_[g].reset();
}

int32_t CPresetGroups::Count(int group) const
{
    std::lock_guard lock(lock_);
    return Valid(group) && groups_[group] ? static_cast<int32_t>(groups_[group]->size()) : 0;
}

bool CPresetGroups::Exists(int group) const
{
    std::lock_guard lock(lock_);
    return Valid(group) && groups_[group] != nullptr;
}

bool CPresetGroups::Has(int position, int group) const { return position >= 0 && position < Count(group); }

bool CPresetGroups::Get(int position, int group, AudioEffectPreset& out) const
{
    std::lock_guard lock(lock_);
    // This also rejects a wrong group or a missing list, since Count gives 0 for both, so the list
    // can be indexed below. On failure `out` is untouched.
    if (!Has(position, group))
        return false;
    out = (*groups_[group])[static_cast<size_t>(position)];
    return true;
}

std::string CPresetGroups::Name(int position, int group) const
{
    AudioEffectPreset p;
    return Get(position, group, p) ? p.name : std::string();
}

std::string CPresetGroups::First(bool* dash, int group)
{
    if (!Valid(group))
        return {};
    cursor_[group] = -1;
    return Next(nullptr, dash, group);
}

std::string CPresetGroups::Next(bool* underscore, bool* dash, int group)
{
    if (!Valid(group))
        return {};
    std::lock_guard lock(lock_);
    AudioEffectPreset p;
    // The cursor moves even when nothing is left: after two presets it stands at 2, the name is
    // empty and the marks are not written. A preset whose own name is empty looks like the end
    // too.
    if (!Get(++cursor_[group], group, p))
        return {};
    if (underscore)
        *underscore = p.underscore;
    if (dash)
        *dash = p.dash;
    return p.name;
}

int CPresetGroups::Cursor(int group) const { return Valid(group) ? cursor_[group] : 0; }

double CPresetGroups::SetTolerance(double tolerance)
{
    // Any other value, NaN included, is ignored, so passing 0 just reads the tolerance.
    if (tolerance > 0.0 && tolerance < 1.0)
        tolerance_ = tolerance;
    return tolerance_;
}

bool CPresetGroups::Matches(const AudioEffectPreset& p, FunctionRef<float(int32_t)> current, Compare compare,
                            const int32_t* ids, int32_t count) const
{
    auto listed = [&](int32_t id) { return ids && std::find(ids, ids + count, id) != ids + count; };
    const double t = tolerance_;
    for (size_t i = 0; i < p.values.size(); ++i) {
        const int32_t id = p.ids[i];
        // Without ids all values are compared, whatever the mode. With Only and a list of count 0
        // nothing is compared, and the preset matches.
        if ((compare == Compare::Only && ids && !listed(id)) || (compare == Compare::Excluding && listed(id)))
            continue;
        // Small values compare absolutely, the others relatively.
        const double d = current(id), c = p.values[i];
        // The absolute branch also keeps a current value of 0 from being divided by. At the
        // default 1e-6, a current 100 equals a stored 100.00005 (off by 5e-7) but not 100.001 (off
        // by 1e-5).
        const bool equal = std::fabs(d) < t   ? std::fabs(c - d) <= t
                           : std::fabs(d) > t ? std::fabs(1.0 - c / d) <= t
                                              : true;
        if (!equal)
            return false;
    }
    return true;
}

// Presets are tried in list order, so of two equal ones the lower position is returned. `current`
// is called with the lock held.
int CPresetGroups::FindMatching(FunctionRef<float(int32_t)> current, int group, Compare compare, const int32_t* ids,
                                int32_t count) const
{
    std::lock_guard lock(lock_);
    if (!Valid(group) || !groups_[group])
        return -1;
    const auto& list = *groups_[group];
    for (size_t i = 0; i < list.size(); ++i)
        if (Matches(list[i], current, compare, ids, count))
            return static_cast<int>(i);
    return -1;
}

namespace {

// clang-format off
constexpr const char* kNoiseProfiles[] = {
    "TapeNoise_Weak", "TapeNoise_Strong", "Buzz_Hiss_1", "Buzz_Hiss_2", "Buzz_50Hz_Deep_1", "Buzz_50Hz_Deep_2",
    "Buzz_50Hz_Bright_1", "Buzz_50Hz_Bright_2", "Mains_Humm_50Hz", "Recorder", "Buzz_60Hz_Deep_1",
    "Buzz_60Hz_Deep_2", "Buzz_60Hz_Bright_1", "Buzz_60Hz_Bright_2", "Mains_Humm_60Hz",
};
// clang-format on

// The first string id of a type's preset names; 0 for the denoisers (by
// name), -1 without translations.
int BaseStringId(int32_t type)
{
    // Types in one range share their names: 24 and 30 both start at 3113, so position 2 gives 3115
    // for either.
    if (type >= 24 && type <= 30)
        return 3113;
    if (type == 41 || (type >= 43 && type <= 51) || type == 53 || type == 55)
        return 3098;
    if (type >= 62 && type <= 67)
        return 6707;
    switch (type) {
    case 81:
    case 84:
    case 85:
    case 236: return 3047;
    case 101: return 2947;
    case 102: return 5600;
    case 122:
    case 123:
    case 124:
    case 125:
    case 126:
    case 127: return 6732;
    case 171: return 2972;
    case 193: return 6150;
    case 201:
    case 351:
    case 361: return 3022;
    case 241: return 3138;
    case 200:
    case 350:
    case 360: return 0;
    default: return -1;
    }
}

std::string Bounded(const char* text)
{
    // A text of 63 characters stays whole; one of 64 becomes 60 and "...", again 63.
    const size_t n = std::strlen(text);
    return n >= 64 ? std::string(text, 60) + "..." : std::string(text);
}

} // namespace

int GetPresetTranslationFromResourceStringID(int32_t type, int position, const char* name, std::string& target,
                                             int* flag)
{
    if (flag)
        *flag = 0;
    const std::string own = name ? std::string(name).substr(0, 63) : std::string();
    const int base = BaseStringId(type);
    if (base < 0) {
        target = own;
        TracePrintf(
            "CAudioEffect::GetPresetTranslationFromResourceStringID called for effect without preset translations\n");
        return -1;
    }
    int id = -1;
    // A negative position with a base above 0 leaves the id at -1, so the preset keeps its own
    // name and the result is still 0.
    if (base > 0 && position >= 0) {
        id = base + position;
    } else if (base == 0 && position < 0) { // a denoiser's noise profile, by its name
        // The index is the offset from 2997, so the order of kNoiseProfiles must follow the string
        // table: "recorder", index 9, gives 3006.
        for (size_t i = 0; i < std::size(kNoiseProfiles) && id < 0; ++i)
            if (name && strcasecmp(name, kNoiseProfiles[i]) == 0)
                id = 2997 + static_cast<int>(i);
    }
    const char* text = id >= 0 ? FindStringTableText(static_cast<UINT>(id)) : nullptr;
    // An entry reading "Reserved" counts as untranslated, just like a missing one.
    target = text && std::strcmp(text, "Reserved") != 0 ? Bounded(text) : own;
    return 0;
}
