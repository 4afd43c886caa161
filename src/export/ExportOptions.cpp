/*
 * Holds the rules for export settings: the values offered, the limits, and the conversions between
 * values, texts and 32-bit combo data. For most numeric settings an IsInvalid test is paired with
 * a Clamp function that changes the value in place and returns 1 if it had to, else 0. Getters by
 * index return false and leave the output alone when the index is out of range. Rates and aspect
 * ratios share one datum encoding, and frame sizes pack both sides into one datum. The resolution
 * list depends on the country's television standard at the time it is constructed.
 */
#include "export/ExportOptions.h"

#include "audio/SampleBase.h"
#include "core/ResourceString.h"
#include "core/Rounding.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "audio/TvCaptureServices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMinFrameSide = 16;
constexpr double kTolerance = 0.000001;
constexpr double kStandardFrameRates[] = {7, 12, 15, 20, 24, 25, 29.97, 30};
constexpr double kStandardAspects[] = {4.0 / 3.0, 16.0 / 9.0, 2.21};
constexpr int32_t kStandardSampleRates[] = {11025, 22050, 32000, 44100, 48000};

struct NamedCode {
    unsigned stringId;
    const char* fallback;
};
// The position is the interlace code: 1 is bottom field first and 2 is top.
// FormatInfo::vsi_FieldOrder numbers these two the other way round, so the codes must not be
// passed across unconverted.
constexpr NamedCode kInterlaceNames[] = {
    {4829, "Progressive"}, {4830, "Interlaced (Bottom field first)"}, {4831, "Interlaced (Top field first)"}};
constexpr NamedCode kStreamKindNames[] = {{4832, "Video + Audio"}, {4833, "Video"}, {4834, "Audio"}};

std::string NameOf(const NamedCode (&table)[3], int32_t code)
{
    // Both name tables have three entries, so any other code gives an empty string instead of
    // reading past the end.
    if (code < 0 || code > 2)
        return {};
    // The string table has priority; the built-in English text is used when it has no entry.
    const char* text = FindStringTableText(table[code].stringId);
    return text ? text : table[code].fallback;
}

// Computed once; the cache starts unset.
int32_t CachedMaximum(int32_t& cache)
{
    if (cache < 0)
        cache = 9600;
    return cache;
}
int32_t s_maxWidth = -1, s_maxHeight = -1;

bool IsInvalidSide(int32_t value, int32_t alignment, int32_t maximum)
{
    // The alignment test comes first in the pair so that 0 never reaches the remainder operation;
    // 0 or less means no alignment is required.
    return (alignment > 0 && value % alignment != 0) || value < kMinFrameSide || value > maximum;
}

int ClampSide(int32_t& value, int32_t alignment, int32_t maximum)
{
    if (!IsInvalidSide(value, alignment, maximum))
        return 0;
    // Rounds down before the limits are applied, so the result cannot fall below the minimum. With
    // alignment 4, 1083 becomes 1080, while 10 becomes 8 and is then raised to 16.
    if (alignment > 0)
        value -= value % alignment;
    if (value < kMinFrameSide)
        value = kMinFrameSide;
    if (value > maximum)
        value = maximum;
    return 1;
}

template <class T>
int ClampRange(T& value, T low, T high)
{
    if (value >= low && value <= high)
        return 0;
    // A NaN fails every comparison and therefore ends up as `high`.
    value = value < low ? low : high;
    return 1;
}

int Compare(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

CExportResolutionList::CExportResolutionList()
{
    const bool ntsc = GetTvCaptureServices().IsNTSCCountry();
    AddIfValid(160, 120);
    AddIfValid(240, 180);
    AddIfValid(320, 240);
    AddIfValid(480, 360);
    AddIfValid(640, 480);
    // NTSC countries get 480-line sizes and the others 576-line sizes, giving nine or ten entries
    // in all.
    if (ntsc) {
        AddIfValid(704, 480);
        AddIfValid(720, 480);
    } else {
        AddIfValid(704, 576);
        AddIfValid(720, 576);
        AddIfValid(768, 576);
    }
    AddIfValid(1280, 720);
    AddIfValid(1920, 1080);
}

void CExportResolutionList::AddIfValid(int32_t width, int32_t height)
{
    // Each side must be a multiple of 4 and lie within the frame limits, or the size is silently
    // left out.
    if (!IsInvalidExportFrameSize(width, height, 4))
        m_sizes.emplace_back(width, height);
}

bool CExportResolutionList::GetAt(int32_t index, int32_t& width, int32_t& height) const
{
    if (index < 0 || index >= GetCount())
        return false;
    width = m_sizes[static_cast<size_t>(index)].first;
    height = m_sizes[static_cast<size_t>(index)].second;
    return true;
}

bool CExportResolutionList::Contains(int32_t width, int32_t height) const
{
    for (const auto& [w, h] : m_sizes)
        if (w == width && h == height)
            return true;
    return false;
}

std::string FormatFrameSizeText(int32_t width, int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

uint32_t PackFrameSizeData(int32_t width, int32_t height)
{
    // Width takes the low 16 bits and height the high 16, so 720x576 gives 0x024002D0. A width
    // above 65535 would spill into the height; the 9600 limit keeps valid sizes well below that.
    return static_cast<uint32_t>(width) | (static_cast<uint32_t>(height) << 16);
}

void UnpackFrameSizeData(uint32_t data, int32_t& width, int32_t& height)
{
    width = static_cast<int32_t>(data & 0xFFFF);
    height = static_cast<int32_t>(data >> 16);
}

int CompareFrameSizeData(uint32_t a, uint32_t b)
{
    int32_t wa, ha, wb, hb;
    UnpackFrameSizeData(a, wa, ha);
    UnpackFrameSizeData(b, wb, hb);
    // Orders by width first, then height, so 704x576 comes before 720x480. Comparing the raw data
    // would let the height decide, as it sits in the upper bits.
    return wa != wb ? (wa < wb ? -1 : 1) : (ha < hb ? -1 : (ha > hb ? 1 : 0));
}

int32_t GetMaxExportFrameWidth() { return CachedMaximum(s_maxWidth); }
int32_t GetMaxExportFrameHeight() { return CachedMaximum(s_maxHeight); }

bool IsInvalidExportFrameWidth(int32_t width, int32_t alignment)
{
    return IsInvalidSide(width, alignment, GetMaxExportFrameWidth());
}

bool IsInvalidExportFrameHeight(int32_t height, int32_t alignment)
{
    return IsInvalidSide(height, alignment, GetMaxExportFrameHeight());
}

bool IsInvalidExportFrameSize(int32_t width, int32_t height, int32_t alignment)
{
    return IsInvalidExportFrameWidth(width, alignment) || IsInvalidExportFrameHeight(height, alignment);
}

int ClampExportFrameWidth(int32_t& width, int32_t alignment)
{
    return ClampSide(width, alignment, GetMaxExportFrameWidth());
}

int ClampExportFrameHeight(int32_t& height, int32_t alignment)
{
    return ClampSide(height, alignment, GetMaxExportFrameHeight());
}

int ClampExportFrameSize(int32_t& width, int32_t& height, int32_t alignment)
{
    if (!IsInvalidExportFrameSize(width, height, alignment))
        return 0;
    // A side that is already valid is left as it is: 722x480 with alignment 4 becomes 720x480. The
    // aspect ratio is not preserved.
    ClampExportFrameWidth(width, alignment);
    ClampExportFrameHeight(height, alignment);
    return 1;
}

bool GetStandardFrameRate(int index, double& rate)
{
    if (index < 0 || index >= 8)
        return false;
    rate = kStandardFrameRates[index];
    return true;
}

bool IsStandardFrameRate(double rate)
{
    // Exact equality is intended to match the table's own literals: 29.97 is found, 30000/1001 is
    // not. Use AreFrameRatesEquivalent to treat the two as one rate.
    for (double r : kStandardFrameRates)
        if (r == rate)
            return true;
    return false;
}

std::string FormatFrameRateText(double rate)
{
    static constexpr struct {
        double from;
        const char* format;
    } kFormats[] = {{0.0099, "%.2f"},    {0.00099, "%.3f"},    {0.000099, "%.4f"},
                    {0.0000099, "%.5f"}, {0.00000099, "%.6f"}, {0.000000099, "%.7f"}};
    const char* format = "%f";
    // The first threshold reached decides the decimals, so small rates do not print as zero: 0.005
    // misses 0.0099, reaches 0.00099 and prints as "0.005". Each threshold lies just under a power
    // of ten, and the order must stay descending.
    for (const auto& f : kFormats)
        if (rate >= f.from) {
            format = f.format;
            break;
        }
    char text[64];
    std::snprintf(text, sizeof text, format, rate);
    return text;
}

// Written as a negated range test so that NaN counts as invalid too.
bool IsInvalidFrameRate(double rate) { return !(rate >= 0.00001 && rate <= 100.0); }
int ClampFrameRate(double& rate) { return ClampRange(rate, 0.00001, 100.0); }

bool AreValuesNearlyEqual(double a, double b) { return IsNearlyEqual(a, b, kTolerance); }

bool AreFrameRatesEquivalent(double a, double b)
{
    if (AreValuesNearlyEqual(a, b))
        return true;
    // Pairs each short decimal with its exact fraction. 23.97 and 24000/1001 lie about 0.006
    // apart, yet both belong to the third pair and count as equal. Both rates must fall in the
    // same pair, so 29.97 never matches 59.94.
    static const double kPairs[3][2] = {
        {29.97, 30000.0 / 1001.0}, {59.94, 60000.0 / 1001.0}, {23.97, 24000.0 / 1001.0}};
    for (const auto& pair : kPairs) {
        const bool aIn = AreValuesNearlyEqual(a, pair[0]) || AreValuesNearlyEqual(a, pair[1]);
        const bool bIn = AreValuesNearlyEqual(b, pair[0]) || AreValuesNearlyEqual(b, pair[1]);
        if (aIn && bIn)
            return true;
    }
    return false;
}

// Adding 0.5 before the cast rounds to the nearest 1e-7 step, and negative values become 0. The
// result is 64 bits wide, but the item data holds 32.
int64_t RateValueToData(double value) { return value < 0.0 ? 0 : static_cast<int64_t>(value * 1e7 + 0.5); }

double RateDataToValue(uint32_t data) { return static_cast<double>(data) * 1e-7; }

int CompareRateDataExact(uint32_t a, uint32_t b) { return Compare(RateDataToValue(a), RateDataToValue(b)); }

int CompareRateDataNearly(uint32_t a, uint32_t b)
{
    const double x = RateDataToValue(a), y = RateDataToValue(b);
    // The tolerance absorbs both the rounding of the datum and ratios given with few decimals.
    return AreValuesNearlyEqual(x, y) ? 0 : Compare(x, y);
}

bool GetStandardAspectRatio(int type, double& ratio)
{
    if (type < 0 || type >= 3)
        return false;
    ratio = kStandardAspects[type];
    return true;
}

bool IsStandardAspectRatio(double ratio)
{
    // A ratio given as 1.333333 still counts as 4:3.
    for (double r : kStandardAspects)
        if (AreValuesNearlyEqual(r, ratio))
            return true;
    return false;
}

std::string FormatAspectRatioText(double x)
{
    if (x <= 0.0)
        return "???";
    static const struct {
        double value;
        const char* text;
    } kNamed[] = {
        {1.0, "1:1"}, {4.0 / 3.0, "4:3"}, {16.0 / 9.0, "16:9"}, {1.6, "16:10"}, {static_cast<double>(2.21f), "2.21"}};
    for (const auto& n : kNamed)
        if (AreValuesNearlyEqual(x, n.value))
            return n.text;
    // Looks for a ratio of small whole numbers, smallest second number first, so the result is in
    // lowest terms. For 1.25 the products 1.25, 2.5 and 3.75 fail, then 4 gives 5 and the text
    // "5:4". A ratio such as 2.35 finds nothing up to 16 and prints as "2.350000".
    for (int j = 1; j <= 16; ++j) {
        const double l = j * x;
        // Only the whole numbers on either side of the product can match. The limits keep the
        // first number between 1 and 30; a product of 31 or more leaves an empty range.
        const int lo = l < 1.0 ? 1 : static_cast<int>(std::floor(l));
        const int hi = l > 30.0 ? 30 : static_cast<int>(std::ceil(l));
        for (int i = lo; i <= hi; ++i)
            if (AreValuesNearlyEqual(l, i))
                return std::to_string(i) + ":" + std::to_string(j);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", x);
    return text;
}

bool IsInvalidAspectRatio(double ratio) { return !(ratio >= 0.1 && ratio <= 10.0); }
int ClampAspectRatio(double& ratio) { return ClampRange(ratio, 0.1, 10.0); }

bool GetInterlaceModeByIndex(int index, int32_t& code)
{
    if (index < 0 || index >= 3)
        return false;
    code = index;
    return true;
}

std::string GetInterlaceModeName(int32_t code) { return NameOf(kInterlaceNames, code); }
std::string GetStreamKindName(int32_t code) { return NameOf(kStreamKindNames, code); }

// Maps unknown data to 0, which is progressive for interlace and video plus audio for stream
// kinds.
int32_t SettingCodeFromData(uint32_t data) { return data == 1 || data == 2 ? static_cast<int32_t>(data) : 0; }

int CompareUnsignedData(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareIntData(uint32_t a, uint32_t b)
{
    // Compares as signed values, so 0xFFFFFFFF counts as -1 and sorts before 0, whereas
    // CompareUnsignedData puts it last.
    const auto x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool GetStandardSampleRate(int index, int32_t& rate)
{
    if (index < 0 || index >= 5)
        return false;
    rate = kStandardSampleRates[index];
    return true;
}

bool IsStandardSampleRate(int32_t rate)
{
    for (int32_t r : kStandardSampleRates)
        if (r == rate)
            return true;
    return false;
}

std::string FormatSampleRateText(int32_t rate) { return std::to_string(rate); }

int32_t ParseSampleRateText(const char* text)
{
    // Reading stops at the first character that is not part of the number, so "44100 Hz" gives
    // 44100. Null, empty or non-numeric text gives 0, which IsInvalidSampleRate rejects.
    return text && *text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

bool IsInvalidSampleRate(int32_t rate) { return rate < 8000 || rate > 96000; }
int ClampSampleRate(int32_t& rate) { return ClampRange<int32_t>(rate, 8000, 96000); }

double ParseDecimalNumber(const char* text)
{
    if (!text || !*text)
        return -1.0;
    char copy[31] = {};
    // Copies at most 30 characters; the last array element stays zero and ends the string.
    // Anything beyond is ignored.
    std::strncpy(copy, text, 30);
    int separators = 0;
    for (char* c = copy; *c; ++c) {
        // Sign, space and exponent characters pass without a check of their position, so text made
        // up only of them reaches strtod and gives 0.0.
        if ((*c >= '0' && *c <= '9') || std::strchr(" +-Ee", *c))
            continue;
        if (*c != ',' && *c != '.')
            return -1.0;
        *c = '.';
        ++separators;
    }
    // Comma and point both serve as the decimal sign, so "29,97" works, but "1,000.5" has two
    // separators and returns -1. Since -1 marks failure, a typed "-1" looks the same to the
    // caller.
    if (separators > 1)
        return -1.0;
    return std::strtod(copy, nullptr);
}

int32_t LeadingNumber(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at every step keeps the 64-bit product from overflowing however long the digits
        // run: "99999999999" gives 2147483647. "1080p" gives 1080, and text without a leading
        // digit gives 0.
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return int32_t(value);
}
