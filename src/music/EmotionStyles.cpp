/*
 * Searches a folder tree for style.inf files and turns each usable one into a record that the list
 * owns. ScanStyles recurses through the folders and hands matches to ReadStyle, which reads
 * through the small ini helpers, counts errors and keeps the record only when there are none.
 * Names are picked while reading, so the language index has to be set before the scan; a later
 * change leaves kept records as they are. The two free functions at the end work on a kept record:
 * one yields a preview path, the other converts beat lengths to samples at the style's tempo.
 */
#include "music/EmotionStyles.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "model/records/ModelRecords.h"

#include "platform/profile/Profile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <strings.h>

namespace {

// The order has to match the indexes LanguageIndexOf returns. Entry 0 is also the fallback for
// names and the section the key names and lengths are read from.
constexpr const char* kNameSections[] = {"Names", "Names_D", "Names_F", "Names_NL", "Names_ES", "Names_I"};
constexpr const char* kPreviewKeys[] = {"Preview1", "Preview2", "Preview3", "Preview4", "Preview5", "Preview6"};
constexpr const char* kLengthSuffixes[] = {"_min", "_max"};
constexpr const char* kStyleFile = "style.inf";
constexpr double kTempoWithoutStyle = 90.0;

// EmotionKey(3, "_min") gives "Emotion3_min"; without a suffix it gives "Emotion3".
std::string EmotionKey(int n, const char* suffix = "")
{
    char key[32];
    std::snprintf(key, sizeof key, "Emotion%d%s", n, suffix);
    return key;
}

// A text of the ini file; false when the key is missing or empty.
bool ReadText(const char* file, const char* section, const char* key, char* out, DWORD size)
{
    // The call returns the number of characters copied, so with an empty default a missing key and
    // an empty value both give 0.
    return GetPrivateProfileString(section, key, "", out, size, file) > 0;
}

// The file of the style folder a key names; false when the key is missing
// or the name leads out of the folder.
bool ReadFileInFolder(const char* file, const char* folder, const char* key, char* out)
{
    char name[MAX_PATH] = {};
    if (!ReadText(file, "Paths", key, name, MAX_PATH))
        return false;
    // The name comes from the ini file and may contain parent steps, so the joined path is checked
    // before it is handed out. On failure the output stays untouched.
    const std::string path = JoinPathString(folder, name);
    if (!IsPathInsideFolder(path.c_str(), folder))
        return false;
    StrCopySafe(out, path.c_str(), MAX_PATH);
    return true;
}

// Empty when the length does not fit a sample position.
std::optional<int32_t> BeatsToSamples(float bpm, int32_t beats, int32_t rate)
{
    const double tempo = bpm > 0 ? bpm : kTempoWithoutStyle;
    // Rounds to the nearest sample: 8 beats at 120 BPM and 44100 Hz are 60 / 120 * 8 * 44100 =
    // 176400.
    return CheckedTruncate<int32_t>(std::floor(60.0 / tempo * beats * rate + 0.5));
}

// A length key of an emotion in beats, 0 when missing.
int32_t EmotionBeats(const char* file, int n, const char* suffix)
{
    return static_cast<int32_t>(GetPrivateProfileInt(kNameSections[0], EmotionKey(n, suffix).c_str(), 0, file));
}

// A length a style may give: positive, and in samples a position at every
// rate an arrangement runs at.
bool IsEmotionLength(float bpm, int32_t beats)
{
    // Samples grow with the rate, so a length that fits at the highest rate also fits at the lower
    // ones.
    return beats > 0 && BeatsToSamples(bpm, beats, kMaxProjectSampleRate).has_value();
}

} // namespace

int LanguageIndexOf(LANGID language)
{
    switch (language) {
    case 1031: return 1;
    case 1036: return 2;
    case 1043: return 3;
    case 1034:
    case 3082: return 4;
    case 1040: return 5;
    default: return 0;
    }
}

void EmotionStyleList::GetLanguageIndex() { m_language = LanguageIndexOf(GetVersionLanguage()); }

void EmotionStyleList::FreeStyles()
{
    // The list owns its records: pointers taken from Styles() dangle after this.
    for (SECAStyleInfo* s : m_styles)
        delete s;
    m_styles.clear();
}

void EmotionStyleList::ScanStyles(const char* folder)
{
    // With the error code a missing or unreadable folder throws nothing; the error is set and the
    // loop ends.
    std::error_code error;
    std::filesystem::directory_iterator it(folder ? folder : "", error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == kStyleFile)
            ReadStyle(folder, entry.path().c_str());
        // A link to a folder above would make the scan endless.
        std::error_code ignored;
        if (!entry.is_symlink(ignored) && entry.is_directory(ignored))
            ScanStyles(entry.path().c_str());
    }
}

void EmotionStyleList::ReadStyle(const char* folder, const char* file)
{
    auto* style = new SECAStyleInfo;
    int errors = 0;
    style->bpm = static_cast<float>(static_cast<int32_t>(GetPrivateProfileInt("Speed", "BPM", 0, file)));
    // A missing BPM counts as an error without a trace; only a value that is present but out of
    // range is reported further down.
    errors += style->bpm == 0;
    const bool damagedTempo = style->bpm != 0 && !IsValidTempo(style->bpm);

    // SetLanguageIndex accepts any number, so the index is checked before it selects a section.
    int language = m_language >= 0 && m_language < int(std::size(kNameSections)) ? m_language : 0;
    if (!ReadText(file, kNameSections[language], "Style", style->styleName, kStyleNameSize)) {
        // Without a style name in the chosen language the display names are taken from the first
        // section too, so one record does not mix languages.
        language = 0;
        errors += !ReadText(file, kNameSections[0], "Style", style->styleName, kStyleNameSize);
    }
    // Ends at the first gap: with Emotion1, Emotion2 and Emotion4 present, last is 2 and the
    // fourth is ignored. Starting at 1 means the first emotion's lengths are read even when it has
    // no name.
    int last = 1;
    for (int n = 1; n <= kStyleEmotions; ++n) {
        if (!ReadText(file, kNameSections[0], EmotionKey(n).c_str(), style->emotions[n - 1].keyName, kStyleNameSize))
            break;
        last = n;
    }
    bool damagedLength = false;
    for (int n = 1; n <= last; ++n) {
        const int32_t min = EmotionBeats(file, n, kLengthSuffixes[0]);
        // Without a minimum the maximum is not read either, and both stay -1.
        if (min == 0)
            continue;
        style->lengths[n - 1].min = min;
        const int32_t max = EmotionBeats(file, n, kLengthSuffixes[1]);
        if (max != 0)
            style->lengths[n - 1].max = max;
        damagedLength |= !IsEmotionLength(style->bpm, min) || (max != 0 && !IsEmotionLength(style->bpm, max));
    }
    for (int n = 1; n <= last; ++n)
        if (!ReadText(file, kNameSections[language], EmotionKey(n).c_str(), style->emotions[n - 1].displayName,
                      kStyleNameSize))
            break;
    // The VIP file is required, while previews are optional: their results are ignored and a
    // missing one leaves an empty path.
    errors += !ReadFileInFolder(file, folder, "VIPFile", style->vipFile);
    for (int n = 0; n < kStyleEmotions; ++n)
        ReadFileInFolder(file, folder, kPreviewKeys[n], style->previewFiles[n]);
    if (damagedTempo || damagedLength) {
        TracePrintf("emotion style %s: %s out of range, style skipped\n", file, damagedTempo ? "BPM" : "length");
        ++errors;
    }
    // The list takes ownership here; a rejected record has to be deleted since nothing else holds
    // it.
    if (errors == 0)
        m_styles.push_back(style);
    else
        delete style;
}

void CopyStylePreviewFile(const SECAStyleInfo& style, int emotion, char* buffer)
{
    if (!buffer)
        return;
    const char* path = style.previewFiles[emotion >= 0 && emotion < kStyleEmotions ? emotion : 0];
    if (!*path)
        return;
    StrCopySafe(buffer, path, MAX_PATH);
    if (!FileExists(path)) {
        TracePrintf("File %s didn't found for preview\n", path);
        buffer[0] = '\0';
    }
}

void StyleEmotionLengthLimits(const SECAStyleInfo& style, int emotion, int32_t rate, int32_t* minOut, int32_t* maxOut)
{
    // -1 stays for an emotion out of range, a limit the style does not set and a length that does
    // not fit at this rate.
    int32_t min = -1, max = -1;
    if (emotion >= 0 && emotion < kStyleEmotions) {
        if (style.lengths[emotion].min > 0)
            min = BeatsToSamples(style.bpm, style.lengths[emotion].min, rate).value_or(-1);
        if (style.lengths[emotion].max >= 1)
            max = BeatsToSamples(style.bpm, style.lengths[emotion].max, rate).value_or(-1);
    }
    if (minOut)
        *minOut = min;
    if (maxOut)
        *maxOut = max;
}
