/*
 * Holds the fixed table of categories and curve effects and the searches over it by text and by
 * effect id. The searches return row numbers, with -1 for no match, so callers index
 * DynamicFxTable with the result after checking it. A separate test tells from an object's source
 * whether it counts as audio material.
 */
#include "effectpages/DynamicFxTable.h"

#include "core/Messages.h"
#include "model/EffectTable.h"
#include "model/records/ModelRecords.h"

#include <strings.h>

namespace {

// Audio, MIDI or paged audio sources.
constexpr uint32_t kAudioMaterial = MF_MEMORY | MF_FILE | MF_MIDI | MF_WAVEFILE;

} // namespace

// The order matters: the six categories come first, parents before their children, and effects
// start at DYNAMIC_FX_FIRST_EFFECT_ROW. A new category moves that constant, and a new row raises
// DYNAMIC_FX_ROW_COUNT. The last column is on the curve's value scale: 32767 is slider position 0
// at the top, 0 is position 32767, and -32768 is position 65535 at the bottom.
const DynamicFxRow DynamicFxTable[DYNAMIC_FX_ROW_COUNT] = {
    {DYNAMIC_FX_ROOT, DYNAMIC_FX_AUDIO, 1805, 0},
    {DYNAMIC_FX_ROOT, DYNAMIC_FX_VIDEO, 1806, 0},
    {DYNAMIC_FX_VIDEO, 200, 1807, 0},
    {DYNAMIC_FX_VIDEO, 201, 1808, 0},
    {DYNAMIC_FX_VIDEO, 202, 1809, 0},
    {DYNAMIC_FX_VIDEO, 203, 1810, 0},
    {DYNAMIC_FX_AUDIO, RFX_VOLUME, 1811, 32767},
    {DYNAMIC_FX_AUDIO, RFX_DISTORTION, 1814, -32768},
    {DYNAMIC_FX_AUDIO, RFX_AUX1, 1815, 0},
    {DYNAMIC_FX_AUDIO, RFX_AUX2, 1816, 0},
    {DYNAMIC_FX_AUDIO, RFX_FILTER_SOFT, 1812, 32767},
    {DYNAMIC_FX_AUDIO, RFX_FILTER_HARD, 1813, 0},
    {DYNAMIC_FX_AUDIO, RFX_PANORAMA, 1841, 0},
    {200, RFX_X_POSITION, 1817, 0},
    {200, RFX_Y_POSITION, 1818, 0},
    {200, RFX_Z_POSITION, 1819, 0},
    {200, RFX_WIDTH, 1820, 0},
    {200, RFX_HEIGHT, 1821, 0},
    {200, RFX_ROTATION_Z, 1826, 0},
    {200, FX_3D_VIDEO_LEFT, 6208, 0},
    {200, FX_3D_VIDEO_TOP, 6183, 0},
    {200, FX_3D_VIDEO_RIGHT, 2144, 0},
    {200, FX_3D_VIDEO_BOT, 2145, 0},
    {200, FX_ROTATION_X, 2155, 0},
    {200, FX_ROTATION_Y, 2156, 0},
    {201, RFX_BRIGHTNESS, 1822, 0},
    {201, RFX_SATURATION, 1823, 0},
    {201, RFX_COLOR_ANGLE, 1824, 0},
    {201, RFX_CONTRAST, 1825, 0},
    {201, FX_BRIGHT_GAMMA, 3272, 0},
    {201, RFX_RED, 1869, 0},
    {201, RFX_GREEN, 1870, 0},
    {201, RFX_BLUE, 1871, 0},
    {201, RFX_VIDEO_LEVEL, 1840, 32767},
    {201, RFX_CLRCORR_ANGLE, 3308, 0},
    {201, RFX_CLRCORR_LEVEL, 3309, 0},
    {202, RFX_WHIRLPOOL, 1827, 0},
    {202, RFX_FISHEYE, 1828, 0},
    {202, RFX_LENSE, 1829, -32768},
    {202, RFX_BLUR, 1832, -32768},
    {202, RFX_SAND, 1830, -32768},
    {202, RFX_ERODE, 1834, -32768},
    {202, RFX_DILATE, 1831, -32768},
    {202, RFX_MOSAIK, 1835, -32768},
    {202, RFX_SHARPEN, 1837, -32768},
    {202, RFX_EMBOSS, 1833, -32768},
    {202, RFX_SOLARIZE, 1836, -32768},
    {202, RFX_POSTERIZE, 1838, -32768},
    {203, RFX_BLEND, 1839, 0},
};

std::string DynamicFxRowText(const DynamicFxRow& row) { return LoadResString(row.textId); }

int FindDynamicFxRowByText(const char* text)
{
    if (!text)
        return -1;
    // Categories are searched too, so a result below 6 is not an effect. An empty text matches the
    // first row whose id has no text.
    for (int row = 0; row < DYNAMIC_FX_ROW_COUNT; ++row)
        if (strcasecmp(DynamicFxRowText(DynamicFxTable[row]).c_str(), text) == 0)
            return row;
    return -1;
}

int FindDynamicFxEffectRow(int32_t effectId)
{
    // Starts behind the categories, so that an id equal to a category key such as 200 is not taken
    // for that category.
    for (int row = DYNAMIC_FX_FIRST_EFFECT_ROW; row < DYNAMIC_FX_ROW_COUNT; ++row)
        if (DynamicFxTable[row].key == effectId)
            return row;
    return -1;
}

bool IsDynamicFxAudioObject(const PlayListEntry* object)
{
    // One of the flags is enough, whatever other material the source has. No object, or an object
    // without a source, gives false.
    return object && object->ple_SI && (object->ple_SI->si_MediaFlags & kAudioMaterial);
}
