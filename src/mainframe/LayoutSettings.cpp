/*
 * Turns window layouts into settings text and back: a header section per layout and a section per
 * window, with flags as names joined by | and rules and rectangles as comma lists. Reading goes
 * through a LayoutValueReader, whose empty optional means an absent key, and text that cannot be
 * used mostly leaves a default or the held value in place. ReadLayoutWindowInfo can run over
 * several sources in turn, laying the keys of one over the entry left by another. The write
 * functions use the same name tables as the readers.
 */
#include "mainframe/LayoutSettings.h"

#include "core/InstallationFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <strings.h>

namespace {

// No settings value holds this, so it tells an absent key from an empty one.
constexpr const char* kAbsent =
    "\x01\x02"
    "absent";
constexpr size_t kValueLimit = 4095;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// A whole decimal number, clamped to 32 bits.
std::optional<int64_t> WholeNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would be taken for
    // this number's.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Trailing characters refuse the whole text: 12px gives no number, not 12.
    if (*end || end == text.c_str())
        return std::nullopt;
    if (errno == ERANGE)
        v = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    // The upper limit is that of an unsigned value, so a DWORD above 2147483647 passes; 5000000000
    // becomes 4294967295.
    return std::clamp<long long>(v, INT32_MIN, UINT32_MAX);
}

// The integers of a value whose pieces are separated by commas or blanks.
std::vector<int32_t> Integers(const std::string& text)
{
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream in(spaced);
    std::vector<int32_t> values;
    std::string word;
    // Reading stops at the first word that is no number and keeps the ones before it: 10, 20, x,
    // 40 gives 10 and 20. The callers check the count.
    while (in >> word) {
        std::optional<int64_t> v = WholeNumber(word);
        if (!v)
            break;
        // A second, narrower clamp to the signed range: 4294967295 becomes 2147483647.
        values.push_back(int32_t(std::clamp<int64_t>(*v, INT32_MIN, INT32_MAX)));
    }
    return values;
}

bool ParseSize(const std::string& text, SIZE* size)
{
    // With the blanks removed a comma must separate the numbers: 640, 480 is read, while 640 480
    // becomes 640480 and is refused. On false the size is untouched.
    std::vector<int32_t> v = Integers(WithoutBlanks(text));
    if (v.size() < 2)
        return false;
    *size = SIZE{v[0], v[1]};
    return true;
}

std::string FormatRect(const RECT& r)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%ld, %ld, %ld, %ld", long(r.left), long(r.top), long(r.right),
                  long(r.bottom));
    return buffer;
}

// Reads the numbered keys prefix000 to prefix003 that parse; the list
// fills from its start and its count is set only when one was found.
template <class T, class Parse>
void ReadNumbered(const LayoutValueReader& read, const std::string& section, const char* prefix, int32_t& count,
                  T (&list)[kLayoutMaxRules], Parse&& parse)
{
    // Gaps close up: with valid keys 000 and 002 the entries land in places 0 and 1 and the count
    // is 2, while parse still gets the key number 2. If nothing parses, the list and the count
    // keep what they held.
    int found = 0;
    for (int i = 0; i < kLayoutMaxRules; ++i) {
        char key[40];
        std::snprintf(key, sizeof key, "%s%03d", prefix, i);
        std::optional<std::string> value = read(section, key);
        T entry{};
        if (value && parse(*value, i, entry))
            list[found++] = entry;
    }
    if (found)
        count = found;
}

} // namespace

// The sources are looked up once and kept in the returned function, so reading a key does not look
// them up again.
LayoutValueReader StoreReader(DWORD store)
{
    // A layout is thousands of keys of the same files.
    return [from = InstallationSourcesOf(store)](const std::string& section,
                                                 const char* key) -> std::optional<std::string> {
        std::string value = ReadInstallationString(from, section.c_str(), key, kAbsent);
        if (value == kAbsent)
            return std::nullopt;
        if (value.size() > kValueLimit)
            value.resize(kValueLimit);
        return value;
    };
}

void WriteLayoutValue(DWORD store, const std::string& section, const char* key, const char* value)
{
    WriteInstallationString(store, section.c_str(), key, key ? value : nullptr);
}

std::string LayoutHeaderSection(const char* layoutName, DWORD mode)
{
    // Without either bit there is one unnamed section; with both, GLOBAL outranks the name. A
    // layout called Edit gives LAYOUT:EDIT, a null name LAYOUT: alone.
    if (!(mode & (LAYOUT_SECTION_GLOBAL | LAYOUT_SECTION_NAMED)))
        return "LAYOUT";
    std::string part = (mode & LAYOUT_SECTION_GLOBAL) ? "GLOBAL" : (layoutName ? layoutName : "");
    if (part.size() > 259)
        part.resize(259);
    return Upper("LAYOUT:" + part);
}

std::string LayoutWindowSection(const char* layoutName, DWORD mode, _tLayoutWndID id)
{
    // An id without a name gives an empty string, on which the callers return false.
    const char* window = LayoutWindowName(id);
    return window ? Upper(LayoutHeaderSection(layoutName, mode) + ":" + window) : std::string();
}

// Blanks are dropped, case is ignored, and unknown or empty pieces are skipped; the default comes
// back if no piece matched. With A as 1 and B as 4, the text a | x | B gives 5 in orMode and 4
// otherwise, because the last match then wins.
int64_t ParseLayoutNames(const std::string& text, std::span<const LayoutName> table, bool orMode, int64_t defaultValue)
{
    const std::string compact = WithoutBlanks(text);
    int64_t value = 0;
    bool matched = false;
    size_t start = 0;
    while (start <= compact.size()) {
        size_t bar = compact.find('|', start);
        if (bar == std::string::npos)
            bar = compact.size();
        const std::string piece = compact.substr(start, bar - start);
        // After the last piece this puts start one past the size, which ends the loop.
        start = bar + 1;
        if (piece.empty())
            continue;
        const LayoutName* hit = nullptr;
        for (const LayoutName& entry : table)
            if (strcasecmp(piece.c_str(), entry.name) == 0) {
                hit = &entry;
                break;
            }
        if (hit) {
            value = orMode ? (value | hit->value) : hit->value;
            matched = true;
        }
    }
    return matched ? value : defaultValue;
}

std::string FormatLayoutNames(int64_t value, std::span<const LayoutName> table, bool orMode)
{
    std::string text;
    const auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : "|") + piece; };
    if (orMode) {
        // Bits that no name covers are not written: no reader could take them back.
        for (const LayoutName& entry : table)
            if (value & entry.value)
                add(entry.name);
    } else {
        for (const LayoutName& entry : table)
            if (entry.value == value) {
                add(entry.name);
                break;
            }
    }
    // A value without names is written as 0. Read back, 0 matches nothing unless the table names
    // it, so the reader's default applies.
    return text.empty() ? "0" : text;
}

bool ParseLayoutRect(const std::string& text, RECT* rect)
{
    std::vector<int32_t> v = Integers(text);
    if (v.size() < 4)
        return false;
    *rect = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

// Takes 16:9 as about 1.778, and a plain number as 1.85 or 1,85; a result of 0 means no usable
// ratio.
double ParseAspectRatio(const std::string& text)
{
    std::string t = WithoutBlanks(text);
    double ratio = 0;
    if (size_t colon = t.find(':'); colon != std::string::npos) {
        std::optional<int64_t> w = WholeNumber(t.substr(0, colon));
        std::optional<int64_t> h = WholeNumber(t.substr(colon + 1));
        if (w && h && *h != 0)
            ratio = double(*w) / double(*h);
    } else {
        std::replace(t.begin(), t.end(), ',', '.');
        char* end = nullptr;
        ratio = std::strtod(t.c_str(), &end);
        if (t.empty() || *end)
            ratio = 0;
    }
    // strtod also accepts inf and nan, and 16:-9 is negative; these become 0.
    return std::isfinite(ratio) && ratio > 0 ? ratio : 0;
}

// A rule is a window list, five anchor lists and six numbers. Missing names count as 0, and from
// the first unreadable number on the rest are 0, so the answer is always true and short rules are
// accepted.
bool ParseLayoutRule(const std::string& text, _tLayoutAlign* rule)
{
    std::string spaced = WithoutBlanks(text);
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream in(spaced);
    std::string words[6];
    for (std::string& w : words)
        if (!(in >> w))
            w = "0";
    std::vector<int32_t> numbers;
    std::string word;
    while (numbers.size() < 6 && in >> word)
        if (std::optional<int64_t> v = WholeNumber(word))
            numbers.push_back(int32_t(std::clamp<int64_t>(*v, INT32_MIN, INT32_MAX)));
        else
            break;
    numbers.resize(6, 0);
    _tLayoutAlign r;
    r.refWindow = int32_t(ParseLayoutNames(words[0], LayoutWindowNames(), true, 0));
    // The pointers follow the order of the text, so word i + 1 fills field i. FormatLayoutRule
    // lists the fields in the same order, and the two must change together.
    int32_t* anchors[5] = {&r.leftAnchor, &r.topAnchor, &r.rightAnchor, &r.bottomAnchor, &r.alignFlags};
    for (int i = 0; i < 5; ++i)
        *anchors[i] = int32_t(ParseLayoutNames(words[i + 1], LayoutAnchorNames(), true, 0));
    std::copy(numbers.begin(), numbers.begin() + 4, r.offsets);
    r.screenWidth = numbers[4];
    r.screenHeight = numbers[5];
    *rule = r;
    return true;
}

std::string FormatLayoutRule(const _tLayoutAlign& r)
{
    std::string text = FormatLayoutNames(r.refWindow, LayoutWindowNames(), true);
    for (int32_t anchor : {r.leftAnchor, r.topAnchor, r.rightAnchor, r.bottomAnchor, r.alignFlags})
        text += ", " + FormatLayoutNames(anchor, LayoutAnchorNames(), true);
    for (int32_t v : {r.offsets[0], r.offsets[1], r.offsets[2], r.offsets[3], r.screenWidth, r.screenHeight})
        text += ", " + std::to_string(v);
    return text;
}

bool ReadLayoutWindowInfo(const LayoutValueReader& read, const char* layoutName, _tLayoutWndID id,
                          LayoutInfoMap& target, DWORD mode)
{
    const std::string section = LayoutWindowSection(layoutName, mode, id);
    if (section.empty())
        return false;
    auto held = target.find(id);
    // Starting from the entry already in the map lets an absent key keep the value of an earlier
    // source. The work is done on a copy, and the map is written at the end.
    _tLayoutWindowInfo info = held != target.end() ? held->second : _tLayoutWindowInfo{};
    bool sectionFound = false;
    const auto value = [&](const char* key) {
        std::optional<std::string> v = read(section, key);
        sectionFound = sectionFound || v.has_value();
        return v;
    };
    if (auto v = value("position")) {
        // An empty rectangle does not replace the held position, while defaultPosition below
        // accepts one.
        RECT r;
        if (ParseLayoutRect(*v, &r) && !IsRectEmptyValue(r))
            info.position = r;
    }
    if (auto v = value("flags")) {
        DWORD flags = DWORD(ParseLayoutNames(*v, LayoutWindowFlagNames(), true, 0));
        // With LAYOUT_SECTION_OR_FLAGS the flags add up over the sources; otherwise this text
        // replaces them, even when it names none.
        info.flags = (mode & LAYOUT_SECTION_OR_FLAGS) ? info.flags | flags : flags;
    }
    if (auto v = value("minSize"))
        ParseSize(*v, &info.minSize);
    if (auto v = value("maxSize"))
        ParseSize(*v, &info.maxSize);
    const auto resSize = [](const std::string& text, int, _tLayoutResSize& e) {
        std::vector<int32_t> v = Integers(text);
        if (v.size() < 4)
            return false;
        e = _tLayoutResSize{v[0], v[1], v[2], v[3]};
        return true;
    };
    // Sends the numbered keys through value as well, so a section that holds nothing but rules
    // still counts as found.
    const LayoutValueReader sectionReader = [&](const std::string&, const char* key) { return value(key); };
    ReadNumbered(sectionReader, section, "minSizeForRes", info.minSizeForResCount, info.minSizeForRes, resSize);
    ReadNumbered(sectionReader, section, "maxSizeForRes", info.maxSizeForResCount, info.maxSizeForRes, resSize);
    if (auto v = value("defaultPosition")) {
        RECT r;
        if (ParseLayoutRect(*v, &r))
            info.defaultPosition = r;
    }
    ReadNumbered(sectionReader, section, "defaultPosForRes", info.defaultPosForResCount, info.defaultPosForRes,
                 [](const std::string& text, int, _tLayoutResRect& e) {
                     std::vector<int32_t> v = Integers(text);
                     if (v.size() < 6)
                         return false;
                     // The text has the rectangle first and the two other numbers last; the
                     // structure takes them the other way round.
                     e = _tLayoutResRect{v[4], v[5], RECT{v[0], v[1], v[2], v[3]}};
                     return true;
                 });
    if (auto v = value("aspectRatio"))
        info.aspectRatio = ParseAspectRatio(*v);
    const auto rule = [](const std::string& text, int index, _tLayoutAlign& e) {
        if (!ParseLayoutRule(text, &e))
            return false;
        // The number of the key, not the place in the list: after a gap the two differ.
        e.index = index;
        return true;
    };
    ReadNumbered(sectionReader, section, "align", info.alignCount, info.align, rule);
    ReadNumbered(sectionReader, section, "alignAlternate", info.alignAlternateCount, info.alignAlternate, rule);
    ReadNumbered(sectionReader, section, "alignScreenRes", info.alignScreenResCount, info.alignScreenRes, rule);
    if (auto v = value("positionFlags"))
        info.positionFlags = DWORD(ParseLayoutNames(*v, LayoutPositionFlagNames(), true, 0));
    const auto integer = [&](const char* key, int64_t fallback) {
        std::optional<std::string> v = value(key);
        std::optional<int64_t> n = v ? WholeNumber(WithoutBlanks(*v)) : std::nullopt;
        return n ? *n : fallback;
    };
    info.isMaximized = integer("isMaximized", info.isMaximized) != 0;
    info.isFirstCalculated = integer("isFirstCalculated", info.isFirstCalculated) != 0;
    // Unlike the two values before it, an absent key falls back on a value chosen by the window
    // id, not on the held one.
    info.userFlags = DWORD(integer("userFlags", id == LAYOUT_WINDOW_VISIBLE_PROJECT_FREE ? 1 : 0));
    if (auto v = value("insertAfter"))
        info.insertAfter = _tLayoutWndID(ParseLayoutNames(*v, LayoutWindowNames(), true, 0));
    // A window new to the map is entered only if its section had a key; a held one is stored again
    // and gives true.
    if (held == target.end() && !sectionFound)
        return false;
    info.wndID = id;
    target[id] = info;
    return true;
}

bool IsLayoutSavingOn() { return ReadInstallationInt(kLayoutUserStore, "SaveLayout", "SaveLayout", 1) != 0; }

bool SaveLayoutWindowInfo(DWORD store, const char* layoutName, const _tLayoutWindowInfo& info,
                          const _tLayoutWindowInfo& defaults)
{
    // Saving switched off counts as success, so the caller does not take it for a failed write.
    if (!IsLayoutSavingOn())
        return true;
    const std::string section = LayoutWindowSection(layoutName, LAYOUT_SECTION_NAMED, info.wndID);
    if (section.empty())
        return false;
    // The call without a key addresses the section as a whole and must come before its keys are
    // written.
    WriteLayoutValue(store, section, nullptr, nullptr);
    const auto write = [&](const char* key, const std::string& value) {
        WriteLayoutValue(store, section, key, value.c_str());
    };
    const RECT& p = info.position;
    const RECT& d = defaults.position;
    // The position is left out if it is empty, equals the default or is barred by the window's
    // flag; a later read then keeps the position of the earlier source.
    if (!IsRectEmptyValue(p) && !(p.left == d.left && p.top == d.top && p.right == d.right && p.bottom == d.bottom) &&
        !(info.flags & LAYOUT_WND_FLAG_DONT_SAVE_POS))
        write("position", FormatRect(p));
    // LAYOUT_WND_FLAG_PLACED is masked on both sides, so it is neither saved nor counted as a
    // difference.
    const DWORD flags = info.flags & ~LAYOUT_WND_FLAG_PLACED;
    if (flags && flags != (defaults.flags & ~LAYOUT_WND_FLAG_PLACED))
        write("flags", FormatLayoutNames(flags, LayoutWindowFlagNames(), true));
    write("isMaximized", info.isMaximized ? "1" : "0");
    write("isFirstCalculated", info.isFirstCalculated ? "1" : "0");
    write("userFlags", std::to_string(info.userFlags));
    write("insertAfter", FormatLayoutNames(info.insertAfter, LayoutWindowNames(), true));
    return true;
}

// The caller must set data.name first, because it can name the section. A false return comes
// before a field has been changed.
bool ReadLayoutHeader(const LayoutValueReader& read, _tLayoutPresetData& data, DWORD mode)
{
    const std::string section = LayoutHeaderSection(data.name, mode);
    const auto text = [&](const char* key) { return read(section, key); };
    if (auto v = text("number")) {
        // The reader's answer for no match is -1, so LAYOUT_NUM_BURN_DVDAUDIO is refused as well.
        const int64_t number = ParseLayoutNames(*v, LayoutNumberNames(), false, LAYOUT_NUM_BURN_DVDAUDIO);
        if (number == LAYOUT_NUM_BURN_DVDAUDIO)
            return false;
        data.number = _tLayoutNumber(number);
    } else {
        // A missing key is accepted, unlike a key whose name is unknown.
        data.number = LAYOUT_NUM_IMPORT;
    }
    const auto names = [&](const char* key, std::span<const LayoutName> table, bool orMode, int64_t fallback) {
        std::optional<std::string> v = text(key);
        return v ? ParseLayoutNames(*v, table, orMode, fallback) : fallback;
    };
    // Absent keys reset these two to 0, whereas allowedWindows and defaultFocus below keep what
    // data held.
    data.visibleWindows = _tLayoutWndID(names("flags", LayoutWindowNames(), true, 0));
    data.options = DWORD(names("options", LayoutOptionNames(), true, 0));
    const std::optional<std::string> calculated = text("wasCalculated");
    data.wasCalculated = calculated && std::atoi(calculated->c_str()) != 0;
    const auto copyText = [](const std::optional<std::string>& v, char* field, size_t size) {
        if (!v)
            return;
        const size_t n = std::min(v->size(), size - 1);
        std::memcpy(field, v->data(), n);
        field[n] = 0;
    };
    copyText(text("fallbackCalculator"), data.fallbackCalculator, sizeof data.fallbackCalculator);
    data.allowedWindows = _tLayoutWndID(names("allowedWindows", LayoutWindowNames(), true, data.allowedWindows));
    data.defaultFocus = _tLayoutWndID(names("defaultFocus", LayoutWindowNames(), false, data.defaultFocus));
    // copyText leaves a field alone when its key is absent, so an old preset name is removed
    // first; fallbackCalculator keeps its old text in that case.
    data.originalPreset[0] = 0;
    copyText(text("OriginalPreset"), data.originalPreset, sizeof data.originalPreset);
    const std::optional<std::string> version = text("version");
    data.version = uint16_t(version ? std::atoi(version->c_str()) : 1);
    return true;
}

void WriteLayoutHeader(DWORD store, const _tLayoutPresetData& data)
{
    const std::string section = LayoutHeaderSection(data.name, LAYOUT_SECTION_NAMED);
    WriteLayoutValue(store, section, nullptr, nullptr);
    const auto write = [&](const char* key, const std::string& value) {
        WriteLayoutValue(store, section, key, value.c_str());
    };
    write("flags", FormatLayoutNames(data.visibleWindows, LayoutWindowNames(), true));
    write("options", FormatLayoutNames(data.options, LayoutOptionNames(), true));
    // Left out when it is zero, since the reader takes an absent key as not calculated.
    if (data.wasCalculated)
        write("wasCalculated", std::to_string(data.wasCalculated));
    if (data.fallbackCalculator[0])
        write("fallbackCalculator", data.fallbackCalculator);
    write("number", FormatLayoutNames(data.number, LayoutNumberNames(), false));
    write("allowedWindows", FormatLayoutNames(data.allowedWindows, LayoutWindowNames(), true));
    write("defaultFocus", FormatLayoutNames(data.defaultFocus, LayoutWindowNames(), false));
    if (data.originalPreset[0])
        write("OriginalPreset", data.originalPreset);
    // Written as a fixed number, whatever data.version holds; the reader takes a header without
    // this key as version 1.
    write("version", "2");
}
