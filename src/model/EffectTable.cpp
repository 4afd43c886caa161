/*
 * Answers questions about an effect id from a fixed table with one row per id, and for the general
 * plug-in effect from a map filled at run time. Most accessors go through FindRow, which picks the
 * table or the map, and return one field of the row or a fallback when there is none. Names take a
 * further step through the string table, and the display conversions read a row's two ranges
 * through ScaleOf. Both stores are shared, so a changed curve colour or a newly registered row is
 * seen by every later caller.
 */
#include "model/EffectTable.h"

#include "core/Rounding.h"
#include "core/StringTable.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Marks rows without a colour of their own. It differs from white, 0x00FFFFFF, which many rows use
// as a real curve colour, so the two must not be mixed up.
constexpr COLORREF NOCOL = 0xFFFFFFFFu;
// The media masks are sets of bits. UNDEFINED rows carry 0 instead, so testing them against a
// media kind never matches.
constexpr uint32_t MEDIA_A = EFFECT_MEDIA_AUDIO;
constexpr uint32_t MEDIA_V = MF_VIDEO_PICTURE_TITLE_MASK;

// The row index is the effect id, since FindRow indexes the table directly; a row inserted in the
// middle would shift the answers for the ids behind it. An unused id therefore needs a filler row.
// The array is not const because SetEffectCurveColour writes into it. Row 109 only supplies the
// name for GetEffectIdName: FindRow and GetEffectParameter both turn that id away from the table,
// so its other columns are not read.
struct NamedRow {
    const char* name;
    EffectParameter row;
};

// Columns: name string, curve colour, default, minimum, maximum, curve,
// listed, display range, media, reserved.
NamedRow g_table[OBJECT_EFFECT_COUNT] = {
    {"RFX_VOLUME", {1811, 0x00FF7D, 32767, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},             // 0
    {"RFX_FILTER_SOFT", {1812, 0xFFFFFF, 32767, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},        // 1
    {"RFX_FILTER_HARD", {1813, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},            // 2
    {"RFX_DISTORTION", {1814, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},        // 3
    {"RFX_AUX1", {1815, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},                   // 4
    {"RFX_AUX2", {1816, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},                   // 5
    {"RFX_X_POSITION", {1817, 0x4E463F, 0, -2147483647, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},   // 6
    {"RFX_Y_POSITION", {1818, 0x00C297, 0, -2147483647, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},   // 7
    {"RFX_Z_POSITION", {1819, 0xFFADED, 0, -32768, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},        // 8
    {"RFX_WIDTH", {1820, 0x2ACFFE, 0, -32768, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},             // 9
    {"RFX_HEIGHT", {1821, 0xF7B478, 0, -32768, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 10
    {"RFX_ROTATION_Z", {1826, 0x03E4FF, 0, -2147483647, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},   // 11
    {"RFX_BRIGHTNESS", {1822, 0x8CC3D3, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},             // 12
    {"RFX_SATURATION", {1823, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},             // 13
    {"RFX_COLOR_ANGLE", {1824, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 14
    {"RFX_CONTRAST", {1825, 0x62848D, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},               // 15
    {"RFX_WHIRLPOOL", {1827, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},              // 16
    {"RFX_FISHEYE", {1828, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},           // 17
    {"RFX_LENSE", {1829, 0xFFFFFF, -32769, -32769, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},             // 18
    {"RFX_BLUR", {1832, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},              // 19
    {"RFX_SAND", {1830, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},              // 20
    {"RFX_ERODE", {1834, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},             // 21
    {"RFX_DILATE", {1831, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 22
    {"RFX_EMBOSS", {1833, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 23
    {"RFX_MOSAIK", {1835, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 24
    {"RFX_SOLARIZE", {1836, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},          // 25
    {"RFX_SHARPEN", {1837, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},           // 26
    {"RFX_POSTERIZE", {1838, 0xFFFFFF, -32768, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},         // 27
    {"RFX_BLEND", {1839, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},                  // 28
    {"FX_INVERSE", {1843, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},              // 29
    {"RFX_PANORAMA", {1841, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},               // 30
    {"FX_DIGITIZE2", {1845, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},            // 31
    {"FX_DIGITIZE3", {1846, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},            // 32
    {"FX_FALSE_COL1", {1847, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},           // 33
    {"FX_FALSE_COL2", {1848, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},           // 34
    {"FX_FALSE_COL3", {1849, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},           // 35
    {"FX_DIGITIZE1", {1844, NOCOL, -32768, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},            // 36
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, 0, 0}},                            // 37
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, 0, 0}},                            // 38
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, 0, 0}},                            // 39
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, 0, 0}},                            // 40
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, 0, 0}},                            // 41
    {"FX_SYM_VERT", {1857, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                  // 42
    {"FX_SYM_HORIZ", {1858, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                 // 43
    {"FX_SYM_BOTH", {1859, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                  // 44
    {"FX_MIRROR_VERT", {1860, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                 // 45
    {"FX_MIRROR_HORIZ", {1861, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                // 46
    {"RFX_VIDEO_LEVEL", {1840, 0xFFFFFF, 32767, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},        // 47
    {"FX_CONTOUR_3X3", {1864, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                 // 48
    {"FX_CONTOUR_5X5", {1865, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                 // 49
    {"FX_CONTOUR_HORIZ", {1882, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},               // 50
    {"FX_CONTOUR_VERT", {1866, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                // 51
    {"FX_STROP_FOUR", {1884, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                  // 52
    {"FX_STROP_TWO", {1885, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                   // 53
    {"FX_STROP_ONE", {1886, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                   // 54
    {"FX_STROP_HALF", {1887, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                  // 55
    {"FX_SPEED_HALF", {1888, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                  // 56
    {"FX_SPEED_DOUBLE", {1889, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                // 57
    {"FX_REVERSE", {2758, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                     // 58
    {"FX_ECHO", {1867, NOCOL, -32769, -32769, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                   // 59
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, 0, 0}},                              // 60
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, 0, 0}},                              // 61
    {"FX_PALETTE", {1890, NOCOL, -32768, -32768, 32767, false, true, 0.0, 1.0, MEDIA_V, 0}},                // 62
    {"UNDEFINED", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 1.0, 0, 0}},                              // 63
    {"FX_MOTIONDETECT", {5413, NOCOL, -32769, -32769, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},         // 64
    {"RFX_RED", {1869, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},                    // 65
    {"RFX_GREEN", {1870, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},                  // 66
    {"RFX_BLUE", {1871, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},                   // 67
    {"RFX_COLOR_MASK", {-1, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, 0, 0}},                       // 68
    {"FX_3D_XPOSITION", {3957, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 69
    {"FX_3D_YPOSITION", {3958, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 70
    {"FX_3D_ZPOSITION", {3959, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 71
    {"UNDEFINED", {-1, NOCOL, -32768, -32768, 32767, false, true, 0.0, 1.0, 0, 0}},                         // 72
    {"UNDEFINED", {-1, NOCOL, -32768, -32768, 32767, false, true, 0.0, 1.0, 0, 0}},                         // 73
    {"FX_SEL_BLUR", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                     // 74
    {"FX_GAMMA_TYPE", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                   // 75
    {"FX_BRIGHT_GAMMA", {3272, 0x6493DB, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 76
    {"FX_ANTIFLIMMER", {5414, NOCOL, 0, -32768, 32767, false, false, 0.0, 100.0, MEDIA_V, 0}},              // 77
    {"RFX_CLRCORR_ANGLE", {3308, 0x00FF80, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},          // 78
    {"RFX_CLRCORR_LEVEL", {3309, 0xFF8080, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},          // 79
    {"RFX_NO_WAGGLE_X", {1895, 0x00FF80, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 80
    {"RFX_NO_WAGGLE_Y", {1896, 0xFF8080, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 81
    {"RFX_NO_WAGGLE_WIDTH", {1897, 0x00FF80, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},        // 82
    {"RFX_NO_WAGGLE_HEIGHT", {1898, 0xFF8080, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},       // 83
    {"RFX_ANTI_CROPPING", {5415, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},            // 84
    {"FX_COLOR_COMPRESSION", {3556, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},         // 85
    {"FX_CROP", {5416, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                      // 86
    {"FX_CROP_TOP", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                     // 87
    {"FX_CROP_RIGHT", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                   // 88
    {"FX_CROP_BOTTOM", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                  // 89
    {"FX_RED_EYE_FILTER", {3754, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},            // 90
    {"RFX_PLANE_PROJECTION", {4216, 0xFFFFFF, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},      // 91
    {"FX_COLOR_RED_AUTO_EXPOSURE", {5230, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},   // 92
    {"FX_COLOR_GREEN_AUTO_COLOR", {5231, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},    // 93
    {"FX_COLOR_BLUE_AUTO_COLOR", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},        // 94
    {"FX_WHITE_BALANCE", {5232, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},             // 95
    {"RFX_PITCH", {5294, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_A, 0}},                  // 96
    {"RFX_PITCH2", {5295, 0x00FFFF, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_A, 0}},                // 97
    {"RFX_PITCH_HARM_1", {5296, 0xFF0000, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_A, 0}},          // 98
    {"RFX_PITCH_HARM_2", {5297, 0xFF4040, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_A, 0}},          // 99
    {"RFX_PITCH_HARM_3", {5298, 0xFF8080, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_A, 0}},          // 100
    {"FX_3D_VIDEO_LEFT", {6208, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},           // 101
    {"FX_3D_VIDEO_TOP", {6183, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 102
    {"FX_3D_VIDEO_RIGHT", {2144, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},          // 103
    {"FX_3D_VIDEO_BOT", {2145, 0xFFFFFF, 0, -32768, 32767, true, true, 0.0, 100.0, MEDIA_V, 0}},            // 104
    {"FX_ROTATION_X", {2155, 0xE591C2, 0, -2147483647, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},    // 105
    {"FX_ROTATION_Y", {2156, 0x8CC3D3, 0, -2147483647, 2147483647, true, true, 0.0, 100.0, MEDIA_V, 0}},    // 106
    {"FX_COLOR_BACKGROUND", {7481, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},          // 107
    {"FX_COLOR_BORDER", {0, NOCOL, 0, -32768, 32767, false, true, 0.0, 100.0, MEDIA_V, 0}},                 // 108
    {"FX_GENERAL_VFX_PLUGIN_EFFECT", {0, 0x0064FF, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}}, // 109
    {"FX_SHADOW_ANGLE", {9148, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},           // 110
    {"FX_SHADOW_POWER", {9149, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},           // 111
    {"FX_SHADOW_LUMA", {9150, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},            // 112
    {"FX_MID_ANGLE", {9151, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},              // 113
    {"FX_MID_POWER", {9152, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},              // 114
    {"FX_MID_LUMA", {9153, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},               // 115
    {"FX_LIGHTS_ANGLE", {9154, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},           // 116
    {"FX_LIGHTS_POWER", {9155, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},           // 117
    {"FX_LIGHTS_LUMA", {9156, 0x00FF00, 0, -32768, 32767, true, false, 0.0, 100.0, MEDIA_V, 0}},            // 118
};

// GUID has no ordering of its own and std::map needs one. Comparing the raw bytes works because
// the structure has no padding (4 + 2 + 2 + 8 bytes). The order is consistent, which is what the
// lookup needs, but it is not the order in which printed GUIDs would sort.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};
using ParameterMap = std::map<GUID, EffectParameter, GuidLess>;
// Keyed by the plug-in class first, then by the parameter. Adding entries to a std::map does not
// move the existing ones, so a row keeps its address until the map is cleared.
std::map<GUID, ParameterMap, GuidLess> g_pluginMap;
std::mutex g_pluginMutex; // registration may come from a plug-in host's thread

// The row an accessor answers from: the table's, or for id 109 the plug-in
// map's entry; null for an invalid id or a miss.
EffectParameter* FindRow(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    // Has to come before the table is indexed. FindEffectIdByDisplayName reports a miss as -1, and
    // such a result ends here as "no row" when it is passed on unchecked.
    if (!IsValidEffectId(id))
        return nullptr;
    if (id != FX_GENERAL_VFX_PLUGIN_EFFECT)
        return &g_table[id].row;
    // A GUID pointer left out is looked up as the null GUID. The accessors default both pointers
    // to null, so a query for 109 without keys finds a row only if one was registered under null
    // GUIDs.
    static const GUID kNull{};
    std::lock_guard<std::mutex> lock(g_pluginMutex);
    // find is used instead of operator[], which would insert an empty entry on a miss and so let a
    // mere query change the map.
    auto outer = g_pluginMap.find(pluginClass ? *pluginClass : kNull);
    if (outer == g_pluginMap.end())
        return nullptr;
    auto inner = outer->second.find(parameter ? *parameter : kNull);
    return inner == outer->second.end() ? nullptr : &inner->second;
}

} // namespace

// The row is copied, so the caller's object may go away afterwards. The values are not checked
// here, but the display conversions divide by the row's value range and by its display range, so
// in both ranges the maximum must differ from the minimum.
void RegisterPluginEffectParameter(const GUID& pluginClass, const GUID& parameter, const EffectParameter& row)
{
    std::lock_guard<std::mutex> lock(g_pluginMutex);
    // operator[] creates the inner map for a class seen for the first time and the entry for a new
    // parameter. Registering the same pair twice leaves the second row.
    g_pluginMap[pluginClass][parameter] = row;
}

// Drops the rows of all plug-in classes at once. Queries for id 109 then give their fallback
// values until rows are registered again.
void ClearPluginEffectParameters()
{
    std::lock_guard<std::mutex> lock(g_pluginMutex);
    g_pluginMap.clear();
}

// Reads the table without FindRow, so 109 gives its fixed name whatever plug-ins are registered.
// An invalid id still gives a printable string, which SFXSetValue relies on when it traces a bad
// id.
const char* GetEffectIdName(int32_t id) { return IsValidEffectId(id) ? g_table[id].name : "UNDEFINED"; }

// The caller chooses the fallback so that it can tell a missing row from a real default.
// EFFECT_NO_DEFAULT suits this: as -2147483648 it lies one below the lowest value in the table,
// -2147483647.
int32_t GetEffectDefaultValue(int32_t id, int32_t fallback, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r ? r->defaultValue : fallback;
}

// A miss gives the lower end of the signed 16-bit range. Many rows hold the same number, so the
// result does not show whether a row was found.
int32_t GetEffectMinimum(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r ? r->minimumValue : -32768;
}

// Together with the fallback of GetEffectMinimum this gives a missing row the full signed 16-bit
// range; ScaleOf falls back to the same pair.
int32_t GetEffectMaximum(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r ? r->maximumValue : 32767;
}

// The fallback -1 is the value that UNDEFINED rows hold too, so LoadStringOrEmpty turns a missing
// row and a nameless one alike into an empty text.
int32_t GetEffectNameStringId(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r ? r->nameStringId : -1;
}

// Gives an empty string both for an id that stands for no name and for one that the string table
// does not know, so callers have no null pointer to handle.
std::string LoadStringOrEmpty(int32_t stringId)
{
    // Only 1 to 65535 gets through. String ids are 16 bits wide, so 65536 is refused here instead
    // of being looked up; 0 and the negative values stand for "no name".
    if (stringId == 0 || stringId == -1 || stringId == -2 || stringId < 0 || stringId > 65535)
        return std::string();
    // The null test is needed because building a std::string from a null pointer is undefined.
    const char* text = FindStringTableText(static_cast<UINT>(stringId));
    return text ? std::string(text) : std::string();
}

// Goes from the row's string id to its text. Id 12 holds 1822 and gives the text stored under that
// number, while id 74 holds 0 and gives an empty string.
std::string GetEffectDisplayName(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    return LoadStringOrEmpty(GetEffectNameStringId(id, pluginClass, parameter));
}

// The inverse of GetEffectDisplayName. The comparison is exact, including case, and runs against
// the texts in the string table, not against identifiers such as "RFX_BLUR".
int32_t FindEffectIdByDisplayName(const char* name)
{
    if (!name)
        return -1;
    // The lowest id wins where two effects share a text. Rows without a name compare as an empty
    // text, so an empty `name` yields the first of them and not -1. Id 109 is asked for without
    // GUIDs, so parameters registered under real GUIDs are not searched.
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        if (GetEffectDisplayName(id) == name)
            return id;
    return -1;
}

// NOCOL comes back both for a missing row and for a row without its own colour, so one comparison
// covers both cases.
COLORREF GetEffectCurveColour(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r ? r->curveColour : NOCOL;
}

// Overwrites the shared row, so the new colour holds for the effect in general and not for a
// single object.
bool SetEffectCurveColour(int32_t id, COLORREF colour, const GUID* pluginClass, const GUID* parameter)
{
    EffectParameter* r = FindRow(id, pluginClass, parameter);
    // Reached for an invalid id, or for 109 when the key pair is not registered. No row is created
    // in that case.
    if (!r)
        return false;
    r->curveColour = colour;
    return true;
}

// A missing row counts as not capable. From the table, id 12 gives true and id 29 gives false.
bool IsEffectCurveCapable(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r && r->curveCapable;
}

// Of the rows read from the table, id 77 and ids 110 to 118 are unlisted. UNDEFINED rows are
// marked as listed, so this flag does not tell whether an id is in use.
bool IsEffectListed(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r && r->listed;
}

// A miss gives 0, like an UNDEFINED row, so a bit test against a media kind fails without a
// separate check.
uint32_t GetEffectMediaMask(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    return r ? r->mediaMask : 0;
}

bool GetEffectParameter(int32_t id, EffectParameter* row)
{
    // Id 109 is refused although the table has a row for it, because its values depend on the
    // plug-in and this function takes no GUIDs. On false, `row` keeps its old contents.
    if (!row || !IsValidEffectId(id) || id == FX_GENERAL_VFX_PLUGIN_EFFECT)
        return false;
    *row = g_table[id].row;
    return true;
}

namespace {
// Fetches all four range ends with one lookup. They are handed out as double because the range of
// id 6 spans 4294967294, which a 32-bit subtraction could not hold.
void ScaleOf(int32_t id, const GUID* pluginClass, const GUID* parameter, double* mn, double* mx, double* dmn,
             double* dmx)
{
    // A missing row is scaled as -32768..32767 shown as 0..100, so the conversions still give a
    // usable number.
    const EffectParameter* r = FindRow(id, pluginClass, parameter);
    *mn = r ? r->minimumValue : -32768.0;
    *mx = r ? r->maximumValue : 32767.0;
    *dmn = r ? r->displayMinimum : 0.0;
    *dmx = r ? r->displayMaximum : 100.0;
}
} // namespace

double EffectValueToDisplay(int32_t id, int32_t value, const GUID* pluginClass, const GUID* parameter)
{
    double mn, mx, dmn, dmx;
    ScaleOf(id, pluginClass, parameter, &mn, &mx, &dmn, &dmx);
    // Maps the value range linearly onto the display range. With -32768..32767 shown as 0..100,
    // 32767 gives 100, and 0 gives 32768 * 100 / 65535, about 50.0008, so a neutral 0 is not
    // exactly 50. Values outside the range are not clamped.
    return dmn + (value - mn) * (dmx - dmn) / (mx - mn);
}

int32_t EffectDisplayToValue(int32_t id, double display, const GUID* pluginClass, const GUID* parameter)
{
    double mn, mx, dmn, dmx;
    ScaleOf(id, pluginClass, parameter, &mn, &mx, &dmn, &dmx);
    // The same line solved for the value. For id 12 a display of 25 gives -32768 + 25 * 65535 /
    // 100 = -16384.25, rounded to -16384. Rounding lets a value survive the trip to display and
    // back, where cutting off could lose a step. Input is not clamped: 200 would give 98302, so
    // the caller has to limit it.
    return RoundToLong(mn + (display - dmn) * (mx - mn) / (dmx - dmn), ROUND_NEAREST);
}
