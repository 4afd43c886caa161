/*
 * Keeps parsed skin ini files in one process-wide list and turns their text values into numbers,
 * colours, flags and points. CreateIniCache has to run first, because GetCachedIniFile returns
 * null without the list. A load trims the least recently used readers when the list has outgrown
 * its limit, and HoldIniFile or PinIniFile exempts a reader from that. The value readers fetch
 * text through ReadValue and pass it to the parsers below, with flag names going on to the shared
 * CZQStringAndIntTable. The remaining helpers work on plain text and touch no shared state.
 */
#include "gui/core/SkinIni.h"

#include "gui/core/GuiLibrary.h"
#include "gui/core/StringAndIntTable.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Bytes (512 KB): both the starting limit and the lowest one SetIniCacheLimit accepts.
constexpr unsigned kMinimumLimit = 0x80000;
constexpr int kSkinValueSize = 512;

std::vector<IniCacheEntry>* g_iniCache = nullptr;
unsigned g_iniCacheLimit = 0;
BYTE g_libraryCharSet = DEFAULT_CHARSET;

int64_t Now()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Only letter case is ignored: two spellings of one file, such as a relative and a full path, get
// separate cache entries.
bool SamePathNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // tolower is defined only for values of unsigned char and EOF, so a negative char must be
        // converted first.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// Compares addresses without touching the reader. The result points into the vector, so it must
// not be kept across a load, reload or trim.
IniCacheEntry* FindEntry(CZQIniFileReader* reader)
{
    if (!g_iniCache || !reader)
        return nullptr;
    for (IniCacheEntry& e : *g_iniCache)
        if (e.reader.get() == reader)
            return &e;
    return nullptr;
}

// The value of the key, or false when the reader, the key or the value is missing.
bool ReadValue(CZQIniFileReader* reader, const char* section, const char* key, char (&value)[kSkinValueSize])
{
    // Emptied first, so a null reader also leaves the caller a valid empty string.
    value[0] = '\0';
    if (!reader)
        return false;
    reader->GetString(section, key, "", value, kSkinValueSize, nullptr);
    return value[0] != '\0';
}

// Reads up to count integers with strtol after turning commas into blanks.
void ParseNumbers(const char* text, int* out, int count)
{
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', ' ');
    const char* p = copy.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // Text that is no number gives 0 and p stays where it is, so everything after it is 0 too:
        // "10,20" read as four gives 10, 20, 0, 0, and "10,x,30" gives 10, 0, 0, 0.
        out[i] = end == p ? 0 : static_cast<int>(v);
        p = end;
    }
}

} // namespace

// ---- the cache -------------------------------------------------------------

void CreateIniCache()
{
    if (!g_iniCache)
        g_iniCache = new std::vector<IniCacheEntry>;
    SetIniCacheLimit(kMinimumLimit);
}

void ReleaseIniCache()
{
    delete g_iniCache;
    g_iniCache = nullptr;
}

// A hit only refreshes the time stamp that TrimIniCache sorts by. With reload the old entry is
// dropped before the file is opened, so if Open fails the path is no longer cached.
CZQIniFileReader* GetCachedIniFile(const char* path, bool reload)
{
    if (!g_iniCache || !path)
        return nullptr;
    for (auto it = g_iniCache->begin(); it != g_iniCache->end(); ++it) {
        if (!SamePathNoCase(it->path, path))
            continue;
        if (!reload) {
            it->lastUse = Now();
            return it->reader.get();
        }
        g_iniCache->erase(it); // a holder of the old reader keeps it
        break;
    }
    auto reader = std::make_shared<CZQIniFileReader>();
    if (!reader->Open(path))
        return nullptr;
    // Trimming to 80% of the limit leaves room for several loads before the next trim. It runs
    // before the new entry is added, so the reader about to be returned cannot be its victim; the
    // size may therefore pass the limit until a later load.
    if (g_iniCacheLimit < GetIniCacheSize())
        TrimIniCache(static_cast<unsigned>(g_iniCacheLimit * 0.8));
    // A new entry starts unpinned, also after a reload, so a pin has to be set again.
    g_iniCache->push_back(IniCacheEntry{path, reader, Now(), false});
    return reader.get();
}

std::shared_ptr<CZQIniFileReader> HoldIniFile(CZQIniFileReader* reader)
{
    IniCacheEntry* e = FindEntry(reader);
    // The copied shared_ptr raises the use count, which is what TrimIniCache looks at.
    return e ? e->reader : nullptr;
}

bool PinIniFile(CZQIniFileReader* reader, bool pinned)
{
    IniCacheEntry* e = FindEntry(reader);
    if (!e)
        return false;
    e->pinned = pinned;
    return true;
}

unsigned GetIniCacheSize()
{
    if (!g_iniCache)
        return std::numeric_limits<unsigned>::max();
    // Counts the vector's reserved storage as well as the readers, so an emptied list can still
    // report more than 0.
    size_t size = g_iniCache->capacity() * sizeof(IniCacheEntry);
    for (const IniCacheEntry& e : *g_iniCache)
        if (e.reader)
            size += static_cast<size_t>(std::max(0, e.reader->GetMemorySize()));
    // Stops one short of the maximum, because the maximum itself means that there is no cache.
    return static_cast<unsigned>(std::min<size_t>(size, std::numeric_limits<unsigned>::max() - 1));
}

unsigned GetIniCacheLimit() { return g_iniCacheLimit; }

int GetIniCacheCount() { return g_iniCache ? static_cast<int>(g_iniCache->size()) : 0; }

bool SetIniCacheLimit(unsigned bytes)
{
    if (bytes < kMinimumLimit)
        return false;
    // Without a cache the size reads as all bits set, so this ends in a
    // trim that has nothing to work on.
    if (GetIniCacheSize() >= bytes)
        return TrimIniCache(static_cast<unsigned>(static_cast<unsigned long long>(bytes) * 4 / 5));
    g_iniCacheLimit = bytes;
    return true;
}

// Drops readers from the least recently used on until the estimate reaches the target. With size
// 1000, target 800 and readers of 150 each, two go (850, then 700) and the rest stay. True means
// that the pass ran, even if every reader was pinned or held and nothing was freed. A single entry
// is never trimmed.
bool TrimIniCache(unsigned target)
{
    if (!g_iniCache || target >= GetIniCacheSize() || g_iniCache->size() < 2)
        return false;
    std::vector<IniCacheEntry> sorted = *g_iniCache;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const IniCacheEntry& a, const IniCacheEntry& b) { return a.lastUse < b.lastUse; });
    // Must be read before the list is cleared, or the readers would no longer be counted.
    const unsigned size = GetIniCacheSize();
    // Also needed for the use counts below: with the list's own references gone, a count above 1
    // can only come from a holder outside the cache.
    g_iniCache->clear(); // the sorted copy holds the readers meanwhile
    unsigned freed = 0;
    std::vector<IniCacheEntry> kept;
    kept.reserve(sorted.size());
    for (IniCacheEntry& e : sorted) {
        // A reader that a dialog still holds is kept, as a pinned one is.
        bool held = e.reader && e.reader.use_count() > 1;
        // The min keeps the unsigned subtraction from wrapping below zero.
        if (size - std::min(freed, size) > target && e.reader && !e.pinned && !held) {
            freed += static_cast<unsigned>(std::max(0, e.reader->GetMemorySize()));
            continue; // the entry and its reader go
        }
        kept.push_back(std::move(e));
    }
    *g_iniCache = std::move(kept);
    return true;
}

BYTE GetLibraryCharSet() { return g_libraryCharSet; }

void SetLibraryCharSet(BYTE charSet) { g_libraryCharSet = charSet; }

// ---- value readers ---------------------------------------------------------

bool ReadIniRect(CZQIniFileReader* reader, const char* section, const char* key, RECT* out, const RECT* def)
{
    char value[kSkinValueSize];
    if (!ReadValue(reader, section, key, value)) {
        if (out && def)
            *out = *def;
        return false;
    }
    int n[4];
    ParseIntQuad(value, n);
    if (out)
        *out = RECT{n[0], n[1], n[2], n[3]};
    return true;
}

bool ReadIniPair(CZQIniFileReader* reader, const char* section, const char* key, int out[2], const int def[2])
{
    char value[kSkinValueSize];
    if (!ReadValue(reader, section, key, value)) {
        if (out && def) {
            out[0] = def[0];
            out[1] = def[1];
        }
        return false;
    }
    // ParseIntQuad writes four numbers, so it needs this local array; the caller's out has room
    // for two.
    int n[4];
    ParseIntQuad(value, n);
    if (out) {
        out[0] = n[0];
        out[1] = n[1];
    }
    return true;
}

COLORREF ReadIniColor(CZQIniFileReader* reader, const char* section, const char* key, COLORREF def)
{
    char value[kSkinValueSize];
    if (!ReadValue(reader, section, key, value))
        return def;
    COLORREF c = def;
    ParseColorString(value, &c);
    return c;
}

int ReadIniInt(CZQIniFileReader* reader, const char* section, const char* key, int def)
{
    char value[kSkinValueSize];
    if (!ReadValue(reader, section, key, value))
        return def;
    // A value that does not start with a number gives 0, not def.
    return static_cast<int>(std::atol(value));
}

// def stands in only for a missing value or table. A value whose names are all unknown gives 0.
int ReadIniFlags(CZQIniFileReader* reader, const char* section, const char* key, int def)
{
    char value[kSkinValueSize];
    if (!ReadValue(reader, section, key, value))
        return def;
    return ParseFlagsText(value, def);
}

// Applies set, add and remove in this order, so a removed flag stays off even when another key
// names it. With def 0x1, a set key worth 0x6, add 0x8 and remove 0x2: 0x6, then 0xE, then 0xC.
// Without a set key the work starts from def.
int ReadIniOptions(CZQIniFileReader* reader, const char* section, const char* setKey, const char* addKey,
                   const char* removeKey, int def)
{
    if (!reader || !GetStringAndIntTable())
        return def;
    int result = def;
    char value[kSkinValueSize];
    if (setKey && ReadValue(reader, section, setKey, value))
        result = ParseFlagsText(value, 0);
    if (addKey && ReadValue(reader, section, addKey, value))
        result |= ParseFlagsText(value, 0);
    if (removeKey && ReadValue(reader, section, removeKey, value))
        result &= ~ParseFlagsText(value, 0);
    return result;
}

// ---- text helpers ------------------------------------------------------------

bool ParseIntQuad(const char* text, int out[4])
{
    if (!text || !out)
        return false;
    ParseNumbers(text, out, 4);
    return true;
}

// Expects red, green, blue in decimal; "255,128,0" gives the COLORREF 0x000080FF. Only the low
// byte of each number counts, so 256 becomes 0, and a missing number is 0.
bool ParseColorString(const char* text, COLORREF* out)
{
    if (!text || !out)
        return false;
    int n[3];
    ParseNumbers(text, n, 3);
    *out = RGB(static_cast<BYTE>(n[0] & 0xFF), static_cast<BYTE>(n[1] & 0xFF), static_cast<BYTE>(n[2] & 0xFF));
    return true;
}

int ParseFlagsText(const char* text, int def)
{
    CZQStringAndIntTable* table = GetStringAndIntTable();
    if (!table)
        return def;
    // ParseFlags only ORs bits in, so the result has to start at 0.
    int result = 0;
    table->ParseFlags(text, &result);
    return result;
}

bool ExtractAfterKey(const char* text, char* out, const char* delimiter, int n, size_t outSize)
{
    if (!text || !out || !delimiter || !*delimiter || n < 1 || outSize == 0)
        return false;
    size_t dl = std::strlen(delimiter);
    // Text without the delimiter fails even for field 1. In "a,b,c" field 2 is "b", field 3 runs
    // to the end of the text, and field 4 fails.
    if (!std::strstr(text, delimiter))
        return false;
    const char* start = text;
    for (int field = 1; field < n; ++field) {
        const char* next = std::strstr(start, delimiter);
        if (!next)
            return false;
        start = next + dl;
    }
    const char* end = std::strstr(start, delimiter);
    size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
    // Keep room for the terminator the caller's zeroed buffer provides.
    length = std::min(length, outSize - 1);
    std::memcpy(out, start, length);
    return true;
}

bool ParseIntAfterKey(const char* text, int* out, const char* delimiter, int n)
{
    if (!out)
        return false;
    // Zeroed because ExtractAfterKey copies no terminator, and strtol needs one.
    char field[kSkinValueSize] = {};
    if (!ExtractAfterKey(text, field, delimiter, n, sizeof field))
        return false;
    *out = static_cast<int>(std::strtol(field, nullptr, 10));
    return true;
}

// Reads numbers in fours, one record each; an incomplete last group is dropped. Brackets, commas
// and semicolons merely separate, so "(10,20,0,0);(-1,5,30,0)" gives two records.
int ParseRegionPoints(const char* text, RegionPointList* out)
{
    if (!out)
        return 0;
    out->clear();
    if (!text)
        return 0;
    std::string s(text);
    for (char& c : s)
        if (c == ',' || c == ';' || c == '(' || c == ')')
            c = ' ';
    int values[4];
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n'))
            ++i;
        if (i >= s.size())
            break;
        size_t end = s.find(' ', i);
        if (end == std::string::npos)
            end = s.size();
        values[count++] = static_cast<int>(std::atol(s.substr(i, end - i).c_str()));
        if (count == 4) {
            out->push_back(tagsZQRegionPoint{values[0], values[1], values[2], values[3]});
            count = 0;
        }
        i = end;
    }
    return static_cast<int>(out->size());
}

// *out must be null or an array from new[], and the caller frees the result with delete[]. A
// negative x or y selects the distance from the right or bottom edge instead: in a rectangle
// 0,0,100,50 the record 10,20,0,0 becomes (10,20) and -1,5,30,0 becomes (70,5).
int BuildRegionPoints(POINT** out, const RegionPointList& list, const RECT& r)
{
    if (!out)
        return 0;
    delete[] * out;
    *out = nullptr;
    if (list.empty())
        return 0;
    *out = new POINT[list.size()];
    for (size_t i = 0; i < list.size(); ++i) {
        const tagsZQRegionPoint& p = list[i];
        (*out)[i].x = p.x >= 0 ? r.left + p.x : r.right - p.xFromRight;
        (*out)[i].y = p.y >= 0 ? r.top + p.y : r.bottom - p.yFromBottom;
    }
    return static_cast<int>(list.size());
}

void LongestToken(CString& out, const char* text, const char* delimiters)
{
    out.Empty();
    if (!text || !delimiters)
        return;
    std::string s(text);
    size_t best = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t begin = s.find_first_not_of(delimiters, pos);
        if (begin == std::string::npos)
            break;
        size_t end = s.find_first_of(delimiters, begin);
        if (end == std::string::npos)
            end = s.size();
        // Strictly greater, so the first of equally long tokens wins: "ab|cde|fgh" split at "|"
        // gives "cde".
        if (end - begin > best) {
            best = end - begin;
            out = CString(s.substr(begin, end - begin));
        }
        pos = end;
    }
}

// Right-aligns the number: fill '0', width 4 and value 42 give "0042". A number longer than width
// is not written, and the result is fill characters only.
std::string FormatPaddedNumber(char fill, unsigned width, int value)
{
    std::string out(width, fill);
    std::string number = std::to_string(value);
    if (number.size() <= width)
        out.replace(width - number.size(), number.size(), number);
    return out;
}

// Halves go away from zero (2.5 to 3, -2.5 to -3). The cast cuts toward zero, so negative values
// need the half subtracted.
int RoundDouble(double x) { return x >= 0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5); }
