/*
 * Brings objects and markers loaded from older data to the current form. ConvertLoadedObject is
 * the outer step and ConvertObjectData runs the single conversions, chosen by the file's product
 * version and by its effect version. Their order matters: the early steps read and write sizes and
 * positions in the old interpretation, later ones turn them into the current one and then fold the
 * zoom into width and height. Several steps work on a duplicate of the object, so that old values
 * stay readable while new ones are written. The tables hold version equivalents, old defaults and
 * plug-in numbers used by these steps.
 */
#include "model/OldDataConversion.h"

#include "core/Logger.h"
#include "core/Rounding.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/ObjectExtras.h"
#include "model/OldGeometry.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "platform/win32/VersionInfo.h"
#include "listeners/VideoServices.h"
#include "model/TitleServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Fixed version record words.
constexpr int kFileVersionMS = 2, kFileVersionLS = 3, kProductVersionMS = 4, kProductVersionLS = 5;

// The mix modes of the first video-effect word as old effect records held
// them, and the second word's mark of objects from before effect version 5.
constexpr uint32_t PLE_VFX0_MIX_MODES_OLD = 0x66007C00;
constexpr uint32_t PLE_VFX1_OLD_EFFECTS = 0x8000000;
// Title flags: the title keeps its own horizontal (vertical) placement.
constexpr uint32_t TITLE_FLAG_KEEP_X = 0x10;
constexpr uint32_t TITLE_FLAG_KEEP_Y = 0x20;

// Releases of the product lines that stand for one another, in the order
// the search walks them.
struct VersionRow {
    int32_t type, major, minor, build, revision;
};
// clang-format off
constexpr VersionRow kVersionEquivalents[] = {
    {14, 2, 0, 0, 0}, {15, 2, 5, 0, 0}, {16, 3, 0, 0, 0}, {17, 9, 0, 0, 0}, {17, 9, 0, 1, 0},
    {16, 3, 5, 0, 0}, {19, 1, 0, 0, 0}, {18, 2, 0, 0, 0}, {14, 3, 5, 0, 0}, {15, 3, 5, 0, 0},
    {20, 1, 0, 0, 0}, {25, 3, 0, 0, 0}, {21, 2, 0, 0, 0}, {27, 0, 0, 0, 0},
};
// clang-format on

uint32_t HighPair(int32_t major, int32_t minor) { return uint32_t(major & 0xFFFF) << 16 | uint32_t(minor & 0xFFFF); }

// Gives the difference of the first words that differ, so the sign tells which version is newer:
// 2.5 against 2.0 compares 0x00020005 with 0x00020000 and gives 5. The low words, build and
// revision, count only when the high words are equal.
int32_t ComparePairs(uint32_t high, uint32_t low, uint32_t askedHigh, uint32_t askedLow)
{
    if (high != askedHigh)
        return static_cast<int32_t>(high - askedHigh);
    return static_cast<int32_t>(low - askedLow);
}

uint32_t ObjectMedia(const PlayListEntry* o) { return GetObjectSourceMediaFlags(o); }
bool IsTitle(const PlayListEntry* o) { return (ObjectMedia(o) & MF_TITLE) != 0; }
bool IsPicture(const PlayListEntry* o) { return (ObjectMedia(o) & MF_PICTURE) != 0; }

SIZE FrameOf(const ProjektInfo* a) { return SIZE{a->pi_Res[0], a->pi_Res[1]}; }

void SetEffectAndCurvePassive(PlayListEntry* o, int32_t id)
{
    SFXSetPassive(o, id);
    RubberSetPassive(o, id);
}

bool CurveOn(PlayListEntry* o, int32_t id) { return RubberIsActive(o, id, 0); }
// Tells only that the list holds a curve for the id. The curve may be switched off, which is what
// CurveOn asks.
bool CurveExists(PlayListEntry* o, int32_t id)
{
    return FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id) != nullptr;
}

// The key positions (arrangement positions) of the object's curves of the
// ids, ascending; keys closer than 50 samples count as one.
std::vector<int32_t> KeyPositions(PlayListEntry* o, std::initializer_list<int32_t> ids)
{
    std::vector<int32_t> keys;
    const double factor = GetCurveTimeFactor(o);
    for (int32_t id : ids)
        if (RubberCurve* c = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id))
            for (auto* p = FirstEntry<RubberPoint>(&c->rb_Points); p; p = NextEntry(p)) {
                const int32_t e = GetPointArrangementPos(o, p, factor);
                // A key is compared with the keys already kept, not with its direct neighbour:
                // 1000, 1040 and 1080 leave 1000 and 1080. Where two curves have keys close
                // together, the one whose id comes first in the list wins. Curves that are
                // switched off contribute keys too.
                if (std::none_of(keys.begin(), keys.end(), [e](int32_t k) { return std::abs(k - e) <= 50; }))
                    keys.push_back(e);
            }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The rubber flags (without the old-representation bit) of the active
// curves among the ids; differing flags are traced, the last one kept.
uint32_t CommonRubberFlags(PlayListEntry* o, std::initializer_list<int32_t> ids, const char* caller)
{
    uint32_t kept = 0;
    for (int32_t id : ids) {
        if (!CurveOn(o, id))
            continue;
        // The old-representation bit is masked out, so curves that differ only in it do not count
        // as a mismatch, and the result never marks a new curve as old.
        const uint32_t flags = GetRubberCurveFlags(o, id) & ~RUBBER_OLD_REPRESENTATION;
        if (kept != 0 && kept != flags)
            TracePrintf("%s(%ld) %s WARNING: input rubber flags do not match\n", __FILE__, long(__LINE__), caller);
        kept = flags;
    }
    return kept;
}

// Current interpretation of a size effect: (v + 32768) / 32768, the curve's
// factor times the static one, never below 0.
double CurrentSizeFactorAt(PlayListEntry* o, int32_t position, int32_t id)
{
    // The value 0 is factor 1, -32768 is factor 0 and 16384 is factor 1.5.
    const auto factor = [](int32_t v) { return (v + 32768.0) / 32768.0; };
    double f = SFXIsActive(o, id) ? factor(SFXGetValue(o, id)) : 1.0;
    if (CurveOn(o, id))
        f *= factor(GetObjectCurveValueAt(o, position, id));
    return std::max(0.0, f);
}
// The inverse of the factor in CurrentSizeFactorAt: factor 1 gives 0 and factor 0.5 gives -16384.
// The result is not limited here, so factor 2 gives 32768.
int32_t CurrentSizeValue(double factor) { return RoundToLong(factor * 32768.0, ROUND_NEAREST) - 32768; }

// What the video engine's writers do for the current interpretation, for
// when it has not installed them: the width and height factors and the
// centre offsets (in placement widths and heights, y upwards) that give the
// object the rectangle, as static values or as curve points at the
// position; the other part (curve or static) stays as it is.
void WriteCurrentSizePos(PlayListEntry* o, const ProjektInfo* a, int32_t position, SIZE frame, double aspect,
                         const DoubleRect& r, bool asCurve)
{
    const RECT p = GetVideoServices().ComputeObjectPlacement(o, a, frame);
    // The placement serves as the starting value of the base rectangle before the video service is
    // asked for it. Sizes below are relative to the base rectangle, positions to the placement.
    DoubleRect base{double(p.left), double(p.top), double(p.right), double(p.bottom)};
    GetVideoServices().GetObjectBaseRect(o, a, position, frame, aspect, &base);
    const double W = p.right - p.left, H = p.bottom - p.top;
    // An empty placement or base would be divided by below, so in that case nothing is written.
    if (W <= 0 || H <= 0 || base.right <= base.left || base.bottom <= base.top)
        return;
    const double zoom = CurrentSizeFactorAt(o, position, RFX_Z_POSITION);
    // When curve points are written this is the static value, otherwise the curve's value at the
    // position. If that part is off, the bool itself becomes the neutral number: 1 for a size,
    // which multiplies, and 0 for a position, which adds.
    const auto other = [&](int32_t id, bool size) -> double { // the part not written
        if (asCurve)
            return SFXIsActive(o, id) ? (size ? (SFXGetValue(o, id) + 32768.0) / 32768.0 : SFXGetValue(o, id)) : size;
        return CurveOn(o, id) ? (size ? (GetObjectCurveValueAt(o, position, id) + 32768.0) / 32768.0
                                      : GetObjectCurveValueAt(o, position, id))
                              : size;
    };
    const auto write = [&](int32_t id, int32_t value) {
        if (asCurve)
            RubberSetPointValue(o, id, position, value);
        else
            SFXSetValue(o, id, value, true);
    };
    const auto sizeValue = [&](int32_t id, double wanted, double source) {
        // Zoom and the part not written multiply the new value later, so they are divided out. A
        // source 640 wide that should become 320 needs factor 0.5, or -16384; with a zoom of 2 it
        // needs 0.25, or -24576. If the rest is 0, no factor can reach the wanted size and the
        // neutral 1 avoids a division by zero.
        const double rest = zoom * other(id, true);
        return CurrentSizeValue(rest > 0 ? wanted / (source * rest) : 1.0);
    };
    write(RFX_WIDTH, sizeValue(RFX_WIDTH, r.right - r.left, base.right - base.left));
    write(RFX_HEIGHT, sizeValue(RFX_HEIGHT, r.bottom - r.top, base.bottom - base.top));
    // The distance between the two centres in placement widths, where 32767 stands for one whole
    // width. With a placement from 0 to 720 and a wanted centre at 540 this is 0.25, written as
    // 8192. The vertical term is subtracted the other way round because positions count upwards
    // while rectangles count downwards.
    const double x = ((r.left + r.right) / 2 - (p.left + W / 2)) / W;
    const double y = ((p.top + H / 2) - (r.top + r.bottom) / 2) / H;
    // Static position and curve position add up, so the other part is subtracted here, where the
    // sizes above divide by it.
    write(RFX_X_POSITION, RoundToLong(x * 32767.0, ROUND_NEAREST) - int32_t(other(RFX_X_POSITION, false)));
    write(RFX_Y_POSITION, RoundToLong(y * 32767.0, ROUND_NEAREST) - int32_t(other(RFX_Y_POSITION, false)));
}

// Turns a rectangle a quarter around its centre, in the pixel shape of an
// output whose aspect differs from its size's by the factor.
DoubleRect TurnQuarter(const DoubleRect& r, double factor)
{
    // One axis is stretched so that both use the same unit, half width and half height change
    // places there, and the result is scaled back. With factor 1 the rectangle 0, 0, 200, 100
    // becomes 50, -50, 150, 150. A second turn gives the first rectangle again.
    const double sx = factor > 1.0 ? factor : 1.0, sy = factor < 1.0 ? factor : 1.0;
    const double cx = (r.left + r.right) / 2 * sx, cy = (r.top + r.bottom) / 2 / sy;
    const double hw = (r.right - r.left) / 2 * sx, hh = (r.bottom - r.top) / 2 / sy;
    return {(cx - hh) / sx, (cy - hw) * sy, (cx + hh) / sx, (cy + hw) * sy};
}

// How far the output's picture shape departs from its size in pixels: 720 x 576 shown at 16:9
// gives 1.778 / 1.25, about 1.422. Sizes that are not positive and aspects outside 0.1 to 10 count
// as no correction, and differences below a millionth are rounded to exactly 1.
double AspectCorrectionFactor(SIZE size, double aspect)
{
    if (size.cx <= 0 || size.cy <= 0 || aspect < 0.1 || aspect > 10.0)
        return 1.0;
    const double f = aspect / (double(size.cx) / size.cy);
    return std::fabs(f - 1.0) < 1e-6 ? 1.0 : f;
}

// clang-format off
struct SfxRow {
    // Rows with group -1 are the groups themselves; the other rows name the group they belong to.
    // The default is the value an effect had in the old interpretation, which
    // ReplaceOldEffectDefaults looks for.
    int32_t group, id, stringId, oldDefault;
};
constexpr int32_t kOld = -32768;
const SfxRow kSfxInfo[] = {
    {-1, 200, 1807, 0}, {200, 6, -1, 0}, {200, 7, -1, 0}, {200, 8, -1, -26215}, {200, 9, -1, -26215},
    {200, 10, -1, -26215}, {200, 11, -1, 0}, {200, 86, -1, kOld}, {200, 87, -1, kOld}, {200, 88, -1, kOld},
    {200, 89, -1, kOld},
    {-1, 201, 1808, 0}, {201, 12, -1, 0}, {201, 13, -1, 0}, {201, 14, -1, 0}, {201, 15, -1, 0}, {201, 65, -1, 0},
    {201, 66, -1, 0}, {201, 67, -1, 0}, {201, 47, -1, kOld}, {201, 76, -1, 0}, {201, 79, -1, 0}, {201, 85, -1, 0},
    {-1, 204, 1842, 0}, {204, 29, -1, kOld}, {204, 36, -1, kOld}, {204, 31, -1, kOld}, {204, 32, -1, kOld},
    {204, 33, -1, kOld}, {204, 34, -1, kOld}, {204, 35, -1, kOld}, {204, 36, -1, 0}, {204, 37, -1, 0},
    {204, 38, -1, 0}, {204, 39, -1, 0}, {204, 40, -1, 0}, {204, 41, -1, 0}, {204, 62, -1, kOld},
    {-1, 202, 1809, 0}, {202, 16, -1, 0}, {202, 17, -1, 0}, {202, 18, -1, 0}, {202, 19, -1, 0}, {202, 20, -1, 0},
    {202, 21, -1, 0}, {202, 22, -1, 0}, {202, 59, -1, 0}, {202, 24, -1, 0}, {202, 26, -1, 0}, {202, 23, -1, 0},
    {202, 25, -1, 0}, {202, 27, -1, 0}, {202, 72, -1, 0}, {202, 73, -1, 0}, {202, 74, -1, kOld}, {202, 91, -1, 0},
    {-1, 205, 1856, 0}, {205, 42, -1, 0}, {205, 43, -1, 0}, {205, 44, -1, 0}, {205, 45, -1, 0}, {205, 46, -1, 0},
    {-1, 206, 1863, 0}, {206, 48, -1, 0}, {206, 49, -1, 0}, {206, 50, -1, 0}, {206, 51, -1, 0},
    {-1, 207, 1883, 0}, {207, 52, -1, 0}, {207, 53, -1, 0}, {207, 54, -1, 0}, {207, 55, -1, 0}, {207, 56, -1, 0},
    {207, 57, -1, 0}, {207, 58, -1, 0},
    {204, 90, -1, 0}, {204, 92, -1, 0}, {204, 93, -1, 0}, {204, 94, -1, 0}, {204, 95, -1, 0},
    {200, 101, -1, 0}, {200, 105, -1, 0}, {200, 106, -1, 0},
    {204, 107, -1, 0}, {204, 108, -1, 65535},
};
// The row count is pinned, so a row lost or added by accident stops the build.
static_assert(std::size(kSfxInfo) == 85);

constexpr COLORREF kWhite = 0xFFFFFF;
const RfxInfo kRfxInfo[] = {
    {-1, 209, 1805, 0, 0},
    {209, 0, 1811, kWhite, 32767}, {209, 3, 1814, kWhite, kOld}, {209, 4, 1815, kWhite, 0},
    {209, 5, 1816, kWhite, 0}, {209, 1, 1812, kWhite, 32767}, {209, 2, 1813, kWhite, 0},
    {209, 30, 1841, kWhite, 0},
    {-1, 210, 1806, 0, 0},
    {210, 200, 1807, 0, 0},
    {200, 6, 1817, kWhite, 0}, {200, 7, 1818, kWhite, 0}, {200, 8, 1819, kWhite, 0}, {200, 9, 1820, kWhite, 0},
    {200, 10, 1821, kWhite, 0}, {200, 11, 1826, kWhite, 0}, {200, 101, 6208, kWhite, 0},
    {200, 102, 6183, kWhite, 0}, {200, 103, 2144, kWhite, 0}, {200, 104, 2145, kWhite, 0},
    {200, 105, 2155, kWhite, 0}, {200, 106, 2156, kWhite, 0},
    {210, 201, 1808, 0, 0},
    {201, 12, 1822, kWhite, 0}, {201, 13, 1823, kWhite, 0}, {201, 14, 1824, kWhite, 0},
    {201, 15, 1825, kWhite, 0}, {201, 76, 3272, kWhite, 0}, {201, 65, 1869, kWhite, 0},
    {201, 66, 1870, kWhite, 0}, {201, 67, 1871, kWhite, 0}, {201, 47, 1840, kWhite, 32767},
    {201, 78, 3308, 0x00FF80, 0}, {201, 79, 3309, 0xFF8080, 0},
    {210, 202, 1809, 0, 0},
    {202, 16, 1827, kWhite, 0}, {202, 17, 1828, kWhite, 0}, {202, 18, 1829, kWhite, kOld},
    {202, 19, 1832, kWhite, kOld}, {202, 20, 1830, kWhite, kOld}, {202, 21, 1834, kWhite, kOld},
    {202, 22, 1831, kWhite, kOld}, {202, 24, 1835, kWhite, kOld}, {202, 26, 1837, kWhite, kOld},
    {202, 23, 1833, kWhite, kOld}, {202, 25, 1836, kWhite, kOld}, {202, 27, 1838, kWhite, kOld},
    {210, 203, 1810, 0, 0},
    {203, 28, 1839, kWhite, 0},
};
static_assert(std::size(kRfxInfo) == 49);

// The position in this list is the effect number: the first class gets 110, the ninth 118.
// RelabelPluginCurves finds stored curves by these numbers, so entries must not be reordered,
// removed or inserted before others.
const char* const kPluginClasses[] = {
    "BC213327-6458-4E0F-BEB1-A1AF3904F00B", "FC10DE36-43EC-4C10-9660-10A79E7832A8",
    "2A4997B7-6D4F-4911-BF89-0FCCA494DC5C", "D5A2F0AE-21CB-4C4C-8850-32D500F9489A",
    "77090C11-DA9E-4B63-9C67-B2C75C1520AB", "952091D8-822B-4FBF-97A6-011F1F8624AA",
    "261628ED-3553-49BD-9264-51B61E9D47C2", "D34E0AFD-0534-4124-BEF0-DCFC148D37E4",
    "A7ECBEF6-DA85-4D4C-9B84-E43D761B6DAB",
};
// clang-format on
constexpr int32_t kFirstPluginEffectNumber = FX_SHADOW_ANGLE; // 110

// Identifiers ordered by their 16 bytes as unsigned bytes.
struct CompareGuid {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// The map is built at the first call and shared by later ones. It serves in both directions:
// GetPluginEffectNumber looks up by class, RelabelPluginCurves walks the numbers.
const std::map<GUID, int32_t, CompareGuid>& PluginEffectNumbers()
{
    static const std::map<GUID, int32_t, CompareGuid> numbers = [] {
        std::map<GUID, int32_t, CompareGuid> m;
        int32_t number = kFirstPluginEffectNumber;
        for (const char* text : kPluginClasses) {
            GUID g;
            GuidFromString(text, &g);
            m.emplace(g, number++);
        }
        return m;
    }();
    return numbers;
}

// The effects that together decide an object's rectangle. They are converted as a set because a
// change to one alters what the others must hold.
constexpr int32_t kSizePosIds[] = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION};

} // namespace

// ---- versions ------------------------------------------------------------

int32_t CompareFileVersion(const FileVersionInfo* v, int32_t type, int32_t major, int32_t minor, int32_t build,
                           int32_t revision)
{
    // Without a version or product type nothing can be said, and 0 makes the callers' tests for
    // older and for newer both fail.
    if (!v || v->productType == 0)
        return 0;
    // Product types up to 13, and files without a file version, are ranked by product type alone:
    // type 12 asked against 14 gives -2, which is older.
    if (v->productType <= 13 || v->fixed[kFileVersionMS] == 0)
        return v->productType - type;
    const uint32_t high = v->fixed[kFileVersionMS], low = v->fixed[kFileVersionLS];
    if (v->productType == type)
        return ComparePairs(high, low, HighPair(major, minor), HighPair(build, revision));
    const VersionRow asked{type, major, minor, build, revision};
    const auto same = [&asked](const VersionRow& r) {
        return r.type == asked.type && r.major == asked.major && r.minor == asked.minor && r.build == asked.build &&
               r.revision == asked.revision;
    };
    const auto* begin = std::begin(kVersionEquivalents);
    const auto* end = std::end(kVersionEquivalents);
    // A different product line can only be compared through the table. If the version asked for is
    // not a row there, the answer is 0, so such a question decides nothing for files of other
    // lines.
    const auto* row = std::find_if(begin, end, same);
    if (row == end)
        return 0;
    // The search goes forward from the row asked for, so order and repeated types in the table
    // matter. Asked for type 14 version 2.0, a file of type 16 is measured against 3.0, the first
    // row of type 16 after it. With no later row of its type, the file counts as older.
    row = std::find_if(row, end, [v](const VersionRow& r) { return r.type == v->productType; });
    if (row == end)
        return -1;
    const int32_t result = ComparePairs(high, low, HighPair(row->major, row->minor),
                                        HighPair(row->build, row->revision));
    // A file exactly at the equivalent version counts as newer, not equal: type 16 version 3.0
    // against type 14 version 2.0 gives 1.
    return result == 0 ? 1 : result;
}

bool GetProductVersionParts(int32_t* major, int32_t* minor, int32_t* build, int32_t* revision, const FileVersionInfo* v)
{
    if (!v)
        return false;
    // These are the product version words, while CompareFileVersion reads the file version words.
    // Each word holds two numbers, the first in its high half: 0x00070005 is 7 and 5. Null outputs
    // are skipped, and without a version the outputs stay untouched.
    const uint32_t ms = v->fixed[kProductVersionMS], ls = v->fixed[kProductVersionLS];
    if (major)
        *major = int32_t(ms >> 16);
    if (minor)
        *minor = int32_t(ms & 0xFFFF);
    if (build)
        *build = int32_t(ls >> 16);
    if (revision)
        *revision = int32_t(ls & 0xFFFF);
    return true;
}

void GetVersionParts(int32_t out[5], const FileVersionInfo* v)
{
    out[0] = v ? v->productType : 0;
    // Cleared first, because GetProductVersionParts writes nothing when there is no version.
    out[1] = out[2] = out[3] = out[4] = 0;
    GetProductVersionParts(&out[1], &out[2], &out[3], &out[4], v);
}

// ---- the steps -----------------------------------------------------------

void ConvertLoadedObject(PlayListEntry* o, ProjektInfo* arrangement, SampleInfo* track,
                         const LoaderEffectFlags* loaderEffects, int32_t effectVersion, const FileVersionInfo* version)
{
    // Effect flags from the loader mean that size and position are converted whatever the curves
    // hold, and that missing position and size curves are filled up.
    ConvertObjectData(o, arrangement, track, effectVersion, version,
                      loaderEffects ? CONVERT_FORCE_SIZEPOS | CONVERT_NEUTRAL_CURVES : 0);
    if (!o)
        return;
    // The mix modes are removed from the object only when the loader's own flags carry none in
    // either word. Note the pairing: the loader's second word is tested with the mask of the
    // object's word 2, not word 1.
    if (loaderEffects && o->ple_EffectFileMark == 1 && !(loaderEffects->first & PLE_VFX0_MIX_MODES_OLD) &&
        !(loaderEffects->second & PLE_VFX2_MIX_MODES)) {
        o->ple_VideoFXFlags[0] &= ~PLE_VFX0_MIX_MODES_OLD;
        o->ple_VideoFXFlags[2] &= ~PLE_VFX2_MIX_MODES;
    }
    // This runs even when there is no version, where ConvertObjectData has done nothing.
    ResetOldLoopPoints(o, version);
}

void ConvertObjectData(PlayListEntry* o, ProjektInfo* arrangement, SampleInfo*, int32_t effectVersion,
                       const FileVersionInfo* version, uint32_t flags)
{
    if (!o || !version)
        return;
    // This must come before the steps for effect version 6, as it still writes the rectangle in
    // the old interpretation that they read.
    if (CompareFileVersion(version, 14, 2, 0, 0, 0) < 0 && IsPicture(o) && arrangement)
        ConvertPre2PictureGeometry(o, arrangement, version);
    // None of these three versions is in kVersionEquivalents. For a product type above 13 with a
    // file version, each test can therefore hold only for its own product type; the lower types
    // are older than all three.
    if (CompareFileVersion(version, 16, 4, 5, 0, 0) < 0 || CompareFileVersion(version, 15, 4, 0, 0, 0) < 0 ||
        CompareFileVersion(version, 14, 4, 0, 0, 0) < 0)
        GetTitleServices().RescaleOldTitleFonts(o, arrangement);
    ConvertToJan06TitlePositioning(o, arrangement, effectVersion);
    // Comes after the title positioning, which may have just switched off curves of a title.
    if (IsTitle(o))
        DeleteInactiveCurves(o);
    if (effectVersion < 5)
        o->ple_VideoFXFlags[1] |= PLE_VFX1_OLD_EFFECTS;
    FixQuarterTurnPictureGeometry(o, arrangement, effectVersion, version);
    // The order inside matters. Defaults are replaced while values still lie under their old ids,
    // since each is compared with the old default of its id; only then are the ids moved.
    if (effectVersion < 6) {
        ConvertOldResizeCurves(o, arrangement, (flags & CONVERT_FORCE_SIZEPOS) != 0);
        ReplaceOldEffectDefaults(o);
        ConvertOldEffectIds(o);
    }
    if (effectVersion < 7)
        RelabelPluginCurves(o);
    // Data from before version 6 also passes here, after its conversion above. FoldZoomIntoSize
    // therefore copes with both interpretations.
    if (effectVersion < 8)
        FoldZoomIntoSize(o);
    // Last, so that the curves being completed are the final ones, without the zoom.
    if (flags & CONVERT_NEUTRAL_CURVES)
        AddNeutralResizePosCurves(o);
}

void ConvertPre2PictureGeometry(PlayListEntry* o, ProjektInfo* a, const FileVersionInfo* version)
{
    if (!o || !a || !version)
        return;
    const auto on = [o](int32_t id) { return SFXIsActive(o, id); };
    // For these two product types, a picture that lacks a static horizontal or vertical position
    // and has no position or zoom curve gets its size and position effects switched off, and no
    // rectangle is computed.
    if (version->productType == 12 || version->productType == 13) {
        const bool anyCurve = CurveOn(o, RFX_X_POSITION) || CurveOn(o, RFX_Y_POSITION) || CurveOn(o, RFX_Z_POSITION);
        if ((!on(RFX_X_POSITION) || !on(RFX_Y_POSITION)) && !anyCurve) {
            for (int32_t id : kSizePosIds)
                SFXSetPassive(o, id);
            return;
        }
    }
    if (std::none_of(std::begin(kSizePosIds), std::end(kSizePosIds), on))
        return;
    const double W = a->pi_Res[0], H = a->pi_Res[1];
    // Old sizes run from 0 at -32768 to 10 at 32767, so factor 1 lies near -26215: 6553 / 6553.5.
    // An effect that is off counts as 1. The raw values are read here, not the curves.
    const auto factor = [o, &on](int32_t id) { return on(id) ? (o->ple_FXValues[id] + 32768) / 6553.5 : 1.0; };
    const auto fraction = [o, &on](int32_t id) {
        // Maps -32767 to 0, 0 to 0.5 and 32767 to 1; the clamp catches -32768, which would fall
        // just below 0.
        return on(id) ? std::clamp(o->ple_FXValues[id] / 65534.0 + 0.5, 0.0, 1.0) : 0.0;
    };
    const double w = std::max(0.0, factor(RFX_WIDTH) * W), h = std::max(0.0, factor(RFX_HEIGHT) * H);
    const double fz = factor(RFX_Z_POSITION);
    // The fraction moves the picture from just outside the left edge to just outside the right
    // one. With a frame 720 wide and a picture 360 wide, 0 gives -360, 0.5 gives 180, which is
    // centred, and 1 gives 720. The vertical line below runs upwards in the same way, from the
    // bottom edge at 0 to above the top at 1.
    const double left = fraction(RFX_X_POSITION) * (W + fz * w) - fz * w;
    const double top = H - fraction(RFX_Y_POSITION) * (H + fz * h);
    SetOldDestRectInProject(o, a, -1, left, top, fz * w, fz * h);
}

void ConvertToJan06TitlePositioning(PlayListEntry* o, ProjektInfo* a, int32_t effectVersion)
{
    if (!o || !a) {
        TracePrintf("%s(%ld) ConvertToJan06TitlePositioning ERROR: no PLE or no VIP\n", __FILE__, long(__LINE__));
        return;
    }
    // Only titles from before effect version 3 are moved; for other objects the step does nothing.
    if (effectVersion >= 3 || !IsTitle(o))
        return;
    TitleData* title = GetTitleData(o);
    if (title) { // the title is laid out on the arrangement's picture
        title->td_MonitorWidth = a->pi_Res[0];
        title->td_MonitorHeight = a->pi_Res[1];
    }
    const SIZE frame = FrameOf(a);
    const double W = frame.cx, H = frame.cy, aspect = GetProjektAspectRatio(a);
    SIZE source = GetVideoServices().GetSourceVideoSize(o);
    // A title without a video size of its own takes the layout size, which was set to the
    // arrangement's size just above. It then counts as being as wide as the frame.
    if (source.cx <= 0 && title)
        source = SIZE{title->td_MonitorWidth, title->td_MonitorHeight};
    const double sw = source.cx, sh = source.cy;
    if (sw <= 0 || sh <= 0 || W <= 0 || H <= 0) {
        TracePrintf("%s(%ld) ConvertToJan06TitlePositioning ERROR: invalid TTL res or invalid VIP res\n", __FILE__,
                    long(__LINE__));
        return;
    }
    // The title's own placement, 0.5 being the centre. Both values are read before td_PosX and
    // td_PosY are reset below.
    const double ah = title ? title->td_PosX : 0.5, av = title ? title->td_PosY : 0.5;
    const uint32_t titleFlags = title ? title->td_Flags : 0;
    const int32_t start = o->ple_StartZeit;

    if (titleFlags & TITLE_FLAG_KEEP_X) {
        SetEffectAndCurvePassive(o, RFX_X_POSITION);
    } else if (!(sw >= W && ah == 0.5f)) {
        // The title is thought of as lying in a field as wide as the larger of source and frame.
        // With both widths 720, a placement of 0.5 puts the field at 0, 0 puts it at 720 and 1 at
        // -720.
        const double g = std::max(sw, W);
        const double base = (1.0 - ah) * (W + g) - g;
        const int32_t alignment = GetTitleServices().GetTitleAlignment(o);
        const auto leftAt = [&](int32_t u) {
            const DoubleRect r = GetOldDestRect(o, a, u, frame, aspect, false);
            const double wr = r.right - r.left;
            const double e = GetOldPositionFractionAt(o, u, RFX_X_POSITION);
            double x = base;
            if (e != 0.5)
                x = e * (e * (2 * W - 4 * base) + 4 * base + 2 * g - W) - g;
            // Alignment 1 puts the title at the left of the field, 2 at the right, and other
            // values centre it. For a field of 720 and a title 300 wide the left edge moves by 0,
            // 420 or 210.
            return alignment == 1 ? x : alignment == 2 ? x + g - wr : x + (g - wr) / 2;
        };
        if (CurveOn(o, RFX_X_POSITION) && sw < W) {
            // The key list is made once, before the first point is rewritten. Keys outside the
            // object's time are left as they are.
            for (int32_t u : KeyPositions(o, {RFX_X_POSITION}))
                if (u >= o->ple_StartZeit && u <= o->ple_EndZeit)
                    PlaceOldXByCurve(o, a, u, frame, aspect, leftAt(u));
        } else if ((SFXIsActive(o, RFX_X_POSITION) && sw < W) || ah != 0.5f) {
            PlaceOldX(o, a, start, frame, aspect, leftAt(start));
        }
    }
    // The placement is now part of the position effect, so the title's own value goes back to the
    // centre; otherwise it would count twice.
    if (title)
        title->td_PosX = 0.5f;

    if (titleFlags & TITLE_FLAG_KEEP_Y) {
        SFXSetPassive(o, RFX_HEIGHT);
    } else if (av != 0.5f) {
        const DoubleRect r = GetOldDestRect(o, a, start, frame, aspect, false);
        const double hr = r.bottom - r.top;
        const double m = GetOldPositionFractionAt(o, start, RFX_Y_POSITION);
        double y = (1.0 - av) * (hr + H) - hr;
        // The vertical counterpart of the parabola above: fraction 0 gives hr + H, 0.5 gives the
        // title's own placement and 1 gives -hr, because the effect counts upwards. It is
        // evaluated at the object's start only.
        if (m != 0.5)
            y = hr + H + m * ((4 * y - 2 * hr - 3 * H) + m * (2 * H - 4 * y));
        PlaceOldY(o, a, start, frame, aspect, y);
    }
    if (title)
        title->td_PosY = 0.5f;
    if (titleFlags & TITLE_FLAG_KEEP_X)
        SetEffectAndCurvePassive(o, RFX_WIDTH);
    if (titleFlags & TITLE_FLAG_KEEP_Y)
        SetEffectAndCurvePassive(o, RFX_HEIGHT);
}

void FixQuarterTurnPictureGeometry(PlayListEntry* o, ProjektInfo* a, int32_t effectVersion,
                                   const FileVersionInfo* version)
{
    // Applies to pictures of effect version 5 from product type 16, and further down only to
    // product version 7.5 with build 0 or 1 and a rotation of one or three quarter turns. Half
    // turns keep width and height in place and need nothing.
    if (!o || !a || !version || effectVersion != 5 || version->productType != 16 || !IsPicture(o))
        return;
    int32_t major = 0, minor = 0, build = 0;
    GetProductVersionParts(&major, &minor, &build, nullptr, version);
    const uint32_t rotation = o->ple_PictureFlags & 3;
    if (major != 7 || minor != 5 || build > 1 || (rotation != 1 && rotation != 3))
        return;
    // The index ties this list to the function tables and to the wanted edges below, so their
    // order must stay the same. Sizes come before positions because the value that gives a left or
    // top edge depends on the size.
    constexpr int32_t order[] = {RFX_WIDTH, RFX_HEIGHT, RFX_X_POSITION, RFX_Y_POSITION};
    bool curve[4], still[4];
    for (int i = 0; i < 4; ++i) {
        curve[i] = CurveOn(o, order[i]);
        // A curve that is on takes precedence, so an effect is rewritten either as a static value
        // or as a curve, not as both.
        still[i] = SFXIsActive(o, order[i]) && !curve[i];
    }
    if (std::none_of(curve, curve + 4, [](bool b) { return b; }) &&
        std::none_of(still, still + 4, [](bool b) { return b; }))
        return;
    // The rectangles are computed from the duplicate, because the object's own values change step
    // by step below. It belongs to this method and is deleted at the end; if it cannot be made,
    // the object stays unchanged.
    PlayListEntry* copy = DuplicatePlayListEntry(o);
    if (!copy)
        return;
    const SIZE frame = FrameOf(a);
    const double aspect = GetProjektAspectRatio(a);
    const RECT placement = GetVideoServices().ComputeObjectPlacement(copy, static_cast<const ProjektInfo*>(a), frame);
    const double correction = AspectCorrectionFactor(frame, aspect);
    DoubleRect fitted{double(placement.left), double(placement.top), double(placement.right), double(placement.bottom)};
    GetVideoServices().GetObjectBaseRect(copy, static_cast<const ProjektInfo*>(a), o->ple_StartZeit, frame, aspect,
                                         &fitted);
    const DoubleRect unturned = TurnQuarter(fitted, correction); // (4 - r) quarter turns: one more swap
    const RECT base{LONG(std::lround(unturned.left)), LONG(std::lround(unturned.top)),
                    LONG(std::lround(unturned.right)), LONG(std::lround(unturned.bottom))};
    // The rectangle the old data gives at a position, measured from the unturned base and then
    // turned a quarter around its centre.
    const auto turnedRectAt = [&](int32_t position) {
        return TurnQuarter(ComputeOldDestRect(copy, position, placement, base), correction);
    };
    using Fit = double (*)(PlayListEntry*, const ProjektInfo*, int32_t, SIZE, double, double);
    const Fit statics[] = {FitOldWidth, FitOldHeight, PlaceOldX, PlaceOldY};
    const Fit curves[] = {FitOldWidthByCurve, FitOldHeightByCurve, PlaceOldXByCurve, PlaceOldYByCurve};
    const auto wanted = [](const DoubleRect& r, int i) {
        return i == 0 ? r.right - r.left : i == 1 ? r.bottom - r.top : i == 2 ? r.left : r.top;
    };
    const DoubleRect atStart = turnedRectAt(o->ple_StartZeit);
    for (int i = 0; i < 4; ++i)
        if (still[i])
            statics[i](o, a, o->ple_StartZeit, frame, aspect, wanted(atStart, i));
    for (int i = 0; i < 4; ++i) {
        if (!curve[i])
            continue;
        // Keys come from the duplicate, since the object's own curve is being rewritten. The
        // static value is switched off so that the point alone carries the wanted size or edge.
        for (int32_t position : KeyPositions(copy, {order[i]})) {
            const DoubleRect r = turnedRectAt(position);
            SFXSetPassive(o, order[i]);
            curves[i](o, a, position, frame, aspect, wanted(r, i));
        }
    }
    DeletePlayListEntry(copy);
}

// A missing object, a missing curve, a curve that is off and a curve without points count as
// neutral too. Otherwise each point must hold exactly the current default value.
bool IsCurveNeutral(PlayListEntry* o, int32_t id)
{
    RubberCurve* c = o ? FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id) : nullptr;
    if (!c || !CurveOn(o, id))
        return true;
    const int32_t neutral = GetEffectDefaultValue(id, 0);
    for (auto* p = FirstEntry<RubberPoint>(&c->rb_Points); p; p = NextEntry(p))
        if (p->rp_Value != neutral)
            return false;
    return true;
}

void ConvertOldResizeCurves(PlayListEntry* o, ProjektInfo* a, bool force)
{
    if (!o)
        return;
    // Anti-cropping of a title is switched off while the sizes are converted and switched on again
    // afterwards. It must be restored on both paths, so neither branch may return early.
    const bool parkAntiCropping = IsTitle(o) && SFXIsActive(o, RFX_ANTI_CROPPING);
    if (parkAntiCropping)
        SFXSetPassive(o, RFX_ANTI_CROPPING);
    // Without effective size or zoom curves, or when forced, the data is rewritten for the current
    // interpretation. Otherwise the size curves keep their values and are only marked as old, and
    // FoldZoomIntoSize reads the mark later.
    if (force || (IsCurveNeutral(o, RFX_Z_POSITION) && IsCurveNeutral(o, RFX_WIDTH) && IsCurveNeutral(o, RFX_HEIGHT))) {
        ConvertResizePosV1ToResizePosV2(o, a);
    } else {
        for (int32_t id : {RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION})
            if (RubberCurve* c = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, id))
                c->rb_Flags |= RUBBER_OLD_REPRESENTATION;
    }
    if (parkAntiCropping)
        SFXSetActive(o, RFX_ANTI_CROPPING);
}

void ConvertResizePosV1ToResizePosV2(PlayListEntry* o, ProjektInfo* a)
{
    if (!o || !a)
        return;
    // Nothing is done if the active static values equal their defaults and the curves are neutral,
    // so untouched objects gain no points.
    const bool statics = std::any_of(std::begin(kSizePosIds), std::end(kSizePosIds), [o](int32_t id) {
        return SFXIsActive(o, id) && o->ple_FXValues[id] != GetEffectDefaultValue(id, 0);
    });
    const bool curves = std::any_of(std::begin(kSizePosIds), std::end(kSizePosIds),
                                    [o](int32_t id) { return !IsCurveNeutral(o, id); });
    if (!statics && !curves)
        return;
    // Must come before the duplicate is made, so that both objects start from the same key points.
    StretchRubberCurves(o, STRETCH_SOURCE_LENGTH);
    PlayListEntry* old = DuplicatePlayListEntry(o); // keeps the old values and curves
    if (!old)
        return;
    // The object's curves are removed before new points are set, so that old points cannot mix
    // with new ones. Their contents live on in the duplicate.
    for (int32_t id : kSizePosIds)
        RubberDeleteAndSetPassive(o, id);
    // The copy is read with the old interpretation whatever its curves say.
    for (int32_t id : kSizePosIds)
        if (RubberCurve* c = FindCurveInList(&old->ple_RubberList, &old->ple_RubberCount, id))
            c->rb_Flags |= RUBBER_OLD_REPRESENTATION;

    const SIZE frame = FrameOf(a);
    const double aspect = GetProjektAspectRatio(a);
    // The static values are written before the curve points, because WriteCurrentSizePos divides
    // the static part out of the points it sets.
    const DoubleRect r = GetOldDestRect(old, a, o->ple_StartZeit, frame, aspect, false);
    const VideoServices& video = GetVideoServices();
    if (frame.cx > 0 && frame.cy > 0 && r.right - r.left > 0 && r.bottom - r.top > 0) {
        // The video engine's writer is used when it is installed, otherwise the local one does the
        // work.
        if (video.SetObjectSizePosFromScale)
            video.SetObjectSizePosFromScale(o, a, o->ple_StartZeit, frame, aspect, r.left, r.top, r.right - r.left,
                                            r.bottom - r.top);
        else
            WriteCurrentSizePos(o, a, o->ple_StartZeit, frame, aspect, r, false);
    }
    // The keys of the five old curves are joined, so a key in one of them sets points in the
    // position and size curves alike. This keeps the rectangle right where only one old curve had
    // a key.
    for (int32_t t : KeyPositions(old, {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION})) {
        const DoubleRect at = GetOldDestRect(old, a, t, frame, aspect, true);
        if (video.SetObjectSizePosFromRect)
            video.SetObjectSizePosFromRect(o, a, t, frame, aspect, at);
        else
            WriteCurrentSizePos(o, a, t, frame, aspect, at, true);
    }

    const uint32_t flags = CommonRubberFlags(old,
                                             {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION},
                                             "ConvertResizePosV1ToResizePosV2");
    for (int32_t id : kSizePosIds)
        if (CurveOn(o, id))
            SetRubberCurveFlags(o, id, flags);
    // Curves that had no active old counterpart exist only because the loop above writes a
    // complete rectangle, and are removed again. An old zoom curve changed both sizes, so with one
    // the width and height curves stay even if the object had none before.
    const bool zoomCurve = CurveOn(old, RFX_Z_POSITION);
    if (!CurveOn(old, RFX_X_POSITION))
        RubberDeleteAndSetPassive(o, RFX_X_POSITION);
    if (!CurveOn(old, RFX_Y_POSITION))
        RubberDeleteAndSetPassive(o, RFX_Y_POSITION);
    if (!zoomCurve && !CurveOn(old, RFX_WIDTH))
        RubberDeleteAndSetPassive(o, RFX_WIDTH);
    if (!zoomCurve && !CurveOn(old, RFX_HEIGHT))
        RubberDeleteAndSetPassive(o, RFX_HEIGHT);
    DeletePlayListEntry(old);
}

void ReplaceOldEffectDefaults(PlayListEntry* o)
{
    if (!o)
        return;
    // Only an inactive effect that still holds its old default is changed; values set by the user
    // survive. Ids without a row in kSfxInfo are compared with 0 and leave a warning in the trace.
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        if (o->ple_FXValues[id] == SFXGetDefaultValue(id) && !SFXIsActive(o, id))
            o->ple_FXValues[id] = GetEffectDefaultValue(id, 0);
}

void ConvertOldEffectIds(PlayListEntry* o)
{
    if (!o)
        return;
    // These ids are cleared completely: effect off, value at the default, curve gone. Id 36 has to
    // be among them, because it receives the moved effect below.
    for (int32_t id : {36, 37, 38, 39, 40, 41, 60, 61, 63, 72, 73, 91}) {
        if (SFXIsActive(o, id))
            SFXSetPassive(o, id);
        o->ple_FXValues[id] = GetEffectDefaultValue(id, 0);
        if (CurveOn(o, id))
            RubberSetPassive(o, id);
        if (CurveExists(o, id))
            RubberDeleteCurve(o, id);
    }
    if (!(ObjectMedia(o) & (MF_VIDEO | MF_PICTURE | MF_TITLE)))
        return;
    // Old data kept the digitize effect under the panorama's id.
    constexpr int32_t from = RFX_PANORAMA, to = 36;
    // State, value and curve move one by one, because the effect, its curve switch and the curve
    // itself can be present independently. A curve that is off is moved as well and stays off.
    if (SFXIsActive(o, from)) {
        SFXSetActive(o, to);
        SFXSetPassive(o, from);
    } else {
        SFXSetPassive(o, to);
    }
    o->ple_FXValues[to] = o->ple_FXValues[from];
    o->ple_FXValues[from] = GetEffectDefaultValue(from, 0);
    if (CurveOn(o, from)) {
        RubberSetActive(o, to);
        RubberSetPassive(o, from);
    } else {
        RubberSetPassive(o, to);
    }
    if (RubberCurve* source = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, from)) {
        RubberCurve* target = GetRubberCurve(o, to, true);
        if (target) {
            // Points the target already has are released before the content of the source replaces
            // them.
            FreeRubberPoints(target);
            CopyCurveContent(target, source);
        }
        RubberDeleteCurve(o, from);
    }
}

void RelabelPluginCurves(PlayListEntry* o)
{
    if (!o)
        return;
    // The separate numbers 110 to 118 are replaced by one shared id. Afterwards the id alone no
    // longer tells which class a curve came from.
    for (const auto& entry : PluginEffectNumbers())
        if (RubberCurve* c = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, entry.second))
            c->rb_EffectId = FX_GENERAL_VFX_PLUGIN_EFFECT;
}

void FoldZoomIntoSize(PlayListEntry* o)
{
    if (!o)
        return;
    // Asked before anything is changed, as the answer depends on curves that are deleted below.
    const bool old = HasOldSizePosCurve(o);
    RubberCurve* zoom = FindCurveInList(&o->ple_RubberList, &o->ple_RubberCount, RFX_Z_POSITION);
    if (zoom && CurveOn(o, RFX_Z_POSITION)) {
        const bool hadPoints = zoom->rb_PointCount > 0;
        if (hadPoints) {
            StretchRubberCurves(o, STRETCH_SOURCE_LENGTH);
            struct Point {
                int32_t position, width, height;
            };
            // New values are collected before a curve is touched, because the factors are read
            // from those same curves. Points arise only at the zoom's keys; keys that only width
            // or height had are not carried over.
            std::vector<Point> points;
            for (int32_t p : KeyPositions(o, {RFX_Z_POSITION})) {
                const auto factor = [&](int32_t id) {
                    return old ? GetOldSizeFactorAt(o, p, id) : CurrentSizeFactorAt(o, p, id);
                };
                const double z = factor(RFX_Z_POSITION);
                // A width factor of 0.5 and a zoom of 1.5 give 0.75, stored as -8192 in the
                // current interpretation. Old data is written back in its own scale.
                const auto value = [old](double f) { return old ? ZoomFactorToCurveValue(f) : CurrentSizeValue(f); };
                points.push_back({p, value(factor(RFX_WIDTH) * z), value(factor(RFX_HEIGHT) * z)});
            }
            // Copied before the zoom curve is deleted. The flags include the old-representation
            // mark if it is set, so the new curves are read in the same scale their values were
            // written in.
            const uint32_t zoomFlags = zoom->rb_Flags;
            // The factors already contained the static values, which would multiply the new curves
            // a second time if they stayed on.
            for (int32_t id : {RFX_WIDTH, RFX_HEIGHT, RFX_Z_POSITION})
                SFXSetPassive(o, id);
            RubberSetPassive(o, RFX_Z_POSITION);
            for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
                RubberDeleteCurve(o, id);
                RubberSetActive(o, id);
                SetRubberCurveFlags(o, id, zoomFlags);
                for (const Point& p : points)
                    RubberSetPointValue(o, id, p.position, id == RFX_WIDTH ? p.width : p.height);
            }
        }
        // A zoom curve without points has no effect to fold, so it is dropped and the static zoom
        // is handled below.
        RubberDeleteAndSetPassive(o, RFX_Z_POSITION);
        if (hadPoints)
            return;
    }
    if (!SFXIsActive(o, RFX_Z_POSITION))
        return;
    // An effect that is off counts as factor 1 (its neutral default is a
    // value of the current interpretation, not the old one's).
    const auto factor = [o, old](int32_t id) {
        if (!SFXIsActive(o, id))
            return 1.0;
        return old ? GetOldSizeFactor(o, id) : std::max(0.0, (SFXGetValue(o, id) + 32768.0) / 32768.0);
    };
    // The factors are read before the zoom is switched off, since an inactive effect counts as 1.
    // Width and height are both set active, even if only the zoom was on before.
    const double z = factor(RFX_Z_POSITION);
    const double width = factor(RFX_WIDTH) * z, height = factor(RFX_HEIGHT) * z;
    SFXSetPassive(o, RFX_Z_POSITION);
    SFXSetValue(o, RFX_WIDTH, old ? SizeFactorToValue(width) : CurrentSizeValue(width), true);
    SFXSetValue(o, RFX_HEIGHT, old ? SizeFactorToValue(height) : CurrentSizeValue(height), true);
}

void AddNeutralResizePosCurves(PlayListEntry* o)
{
    if (!o)
        return;
    constexpr int32_t ids[] = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT};
    const int active = int(std::count_if(std::begin(ids), std::end(ids), [o](int32_t id) { return CurveOn(o, id); }));
    // The four curves are wanted together or not at all. If only the horizontal position has a
    // curve with two keys, the other three each get two neutral points at those keys.
    if (active == 0 || active == 4)
        return;
    StretchRubberCurves(o, STRETCH_SOURCE_LENGTH);
    const uint32_t flags = CommonRubberFlags(o, {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT},
                                             "AddNeutralResizePosCurves");
    // Remembered before points are added, because adding points and switching curves on would
    // change the answer for the loops below.
    bool missing[4];
    for (int i = 0; i < 4; ++i)
        missing[i] = !CurveOn(o, ids[i]);
    for (int32_t position : KeyPositions(o, {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT}))
        for (int i = 0; i < 4; ++i)
            if (missing[i])
                RubberSetPointValue(o, ids[i], position, GetEffectDefaultValue(ids[i], 0));
    for (int i = 0; i < 4; ++i)
        if (missing[i]) {
            RubberSetActive(o, ids[i]);
            SetRubberCurveFlags(o, ids[i], flags);
        }
}

void ResetOldLoopPoints(PlayListEntry* o, const FileVersionInfo* version)
{
    // Loop points survive if the file is newer than type 14 version 2.0 or if the object is marked
    // as having them set. A missing version compares as 0 and so clears them.
    if (!o || CompareFileVersion(version, 14, 2, 0, 0, 0) > 0 || (o->ple_Flags & PLE_LOOP_INIT))
        return;
    o->ple_LoopStart = o->ple_LoopEnd = o->ple_OrigLoopStart = o->ple_OrigLoopEnd = 0;
}

// ---- markers -------------------------------------------------------------

void RenumberOldMarker(uint8_t* record, int32_t size, const FileVersionInfo& version)
{
    // The record must reach to the end of the four type bytes, otherwise nothing is read or
    // written.
    if (!record || size < MARKER_RECORD_TYPE_OFFSET + 4)
        return;
    // This program's own files share the release number of an old one that
    // counted the types differently; they are never renumbered.
    const VersionBlock& own = GetProgramVersionBlock();
    if (version.fixed[kFileVersionMS] == own.fileVersionMS && version.fixed[kFileVersionLS] == own.fileVersionLS)
        return;
    int32_t major = 0, minor = 0, build = 0;
    GetProductVersionParts(&major, &minor, &build, nullptr, &version);
    // Only product version 4.0 is affected, with build 0 for type 15 and builds up to 1 for type
    // 14.
    const bool renumbered = major == 4 && minor == 0 &&
                            ((version.productType == 15 && build == 0) || (version.productType == 14 && build <= 1));
    if (!renumbered)
        return;
    int32_t type = 0;
    // Copied bytewise, because the type may lie at an address not aligned for an integer.
    std::memcpy(&type, record + MARKER_RECORD_TYPE_OFFSET, sizeof type);
    TracePrintf("Renumbering marker type %d!\n", int(type));
    // Type 3 moves to 16 and the higher ones close the gap: 4 becomes 3 and 5 becomes 4. Types 0
    // to 2 keep their number. Running this twice on one record would shift the types again.
    if (type == 3)
        type = 16;
    else if (type > 3)
        --type;
    std::memcpy(record + MARKER_RECORD_TYPE_OFFSET, &type, sizeof type);
}

// ---- catalogues ----------------------------------------------------------

int32_t SFXGetDefaultValue(int32_t id)
{
    // Group rows are passed over. If an id has two rows, as 36 does, the first one counts.
    for (const SfxRow& row : kSfxInfo)
        if (row.group != -1 && row.id == id)
            return row.oldDefault;
    TracePrintf(
        "%s(%ld) SFXGetDefaultValue WARNING: no default value found in sfxInfo for effect "
        "ID(ListNumber) %s = %ld\n",
        __FILE__, long(__LINE__), GetEffectIdName(id), long(id));
    // An unknown id is traced and counts as default 0, so callers get no separate sign of failure.
    return 0;
}

int32_t GetSfxInfoCount() { return int32_t(std::size(kSfxInfo)); }
int32_t GetRfxInfoCount() { return int32_t(std::size(kRfxInfo)); }

// Group rows are found as well as effects. An unknown id gives 0, which is also the index of the
// first row, the group 209; compare GetRfxInfoId of the result with the id to tell them apart.
int32_t FindRfxInfoIndex(int32_t id)
{
    for (int32_t i = 0; i < GetRfxInfoCount(); ++i)
        if (kRfxInfo[i].id == id)
            return i;
    return 0;
}

const RfxInfo* GetRfxInfo(int32_t index)
{
    // The result points into the constant table, so it stays valid and must not be freed. An index
    // outside the table gives null, which GetRfxInfoId turns into -1.
    return index >= 0 && index < GetRfxInfoCount() ? &kRfxInfo[index] : nullptr;
}
int32_t GetRfxInfoId(int32_t index) { return GetRfxInfo(index) ? kRfxInfo[index].id : -1; }

int32_t GetPluginEffectNumber(const GUID& classId)
{
    const auto& numbers = PluginEffectNumbers();
    const auto found = numbers.find(classId);
    // Unknown classes give -1, which cannot clash with a real number, as those start at 110.
    return found == numbers.end() ? -1 : found->second;
}
