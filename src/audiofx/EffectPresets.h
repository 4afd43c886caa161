// The presets of an effect: named sets of parameter values by parameter id,
// in two groups (0 and 1), each list made on first need and guarded by a
// lock of its own. A preset is compared with the current settings within a
// relative tolerance; its name and the effect's are shown translated
// through the string table by effect type and position.
#pragma once

#include "audio/FunctionRef.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AudioEffectPreset {
    std::string name; // at most 64 characters
    std::vector<float> values;
    std::vector<int32_t> ids;
    bool underscore = false; // the given name began with "__"
    bool dash = false;       // ... with "--"
};

constexpr size_t PRESET_NAME_MAX = 64;

// A preset record: leading "__" and "--" markers are stripped into their
// marks; a given name longer than 64 characters is cut with "...".
AudioEffectPreset CreatePreset(const char* name, const float* values, const int32_t* ids, int32_t count);

class CPresetGroups {
public:
    // 0; -11 without a name; -12 without values or ids or a count below 1;
    // -2 for a group other than 0 and 1.
    int Add(const char* name, const float* values, const int32_t* ids, int32_t count, int group);
    // After the preset at `position` (after the last one beyond them).
    int Insert(int position, const char* name, const float* values, const int32_t* ids, int32_t count, int group);
    // One group, or both for a negative group; the lists are gone afterwards.
    void Clear(int group);
    int32_t Count(int group) const;
    bool Exists(int group) const;
    bool Has(int position, int group) const;
    // A copy of the preset at the position (false when there is none).
    bool Get(int position, int group, AudioEffectPreset& out) const;
    std::string Name(int position, int group) const;
    // The walk of a group: the first preset, then each next one; an empty
    // name at the end. The cursor is the position of the last one given.
    std::string First(bool* dash, int group);
    std::string Next(bool* underscore, bool* dash, int group);
    int Cursor(int group) const;

    // The first preset whose values (all, only the listed ids, or all but
    // them) equal the current ones within the tolerance; -1 when none.
    enum class Compare { All, Only, Excluding };
    int FindMatching(FunctionRef<float(int32_t id)> current, int group, Compare compare = Compare::All,
                     const int32_t* ids = nullptr, int32_t count = 0) const;
    // Stored when strictly between 0 and 1; the tolerance in force.
    double SetTolerance(double tolerance);

private:
    static bool Valid(int group) { return group == 0 || group == 1; }
    bool Matches(const AudioEffectPreset& p, FunctionRef<float(int32_t)> current, Compare compare, const int32_t* ids,
                 int32_t count) const;

    mutable std::recursive_mutex lock_;
    std::unique_ptr<std::vector<AudioEffectPreset>> groups_[2];
    int cursor_[2] = {0, 0};
    double tolerance_ = 1e-6;
};

// The translated name of a preset of an effect type at a position (the
// name itself when the string table has no text for it). -1, with the name
// copied, for a type without translations. At most 63 characters: a longer
// text is cut to 60 and "...".
int GetPresetTranslationFromResourceStringID(int32_t type, int position, const char* name, std::string& target,
                                             int* flag);
