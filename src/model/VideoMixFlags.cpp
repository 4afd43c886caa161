/*
 * Checks, sets and names the mix mode held in the flag words of a video effect. One table ties
 * each flag to its word and its string id, and both the check and the name lookup go through it.
 */
#include "model/VideoMixFlags.h"

#include "core/Logger.h"
#include "core/Messages.h"

#include <algorithm>
#include <iterator>

namespace {

struct MixFlag {
    int32_t word;
    uint32_t bit;
    int32_t stringId;
};

// In the order the name is looked up.
constexpr MixFlag kMixFlags[] = {
    {0, GRAPHIC_ALPHA_KEYING, 3350}, {2, GRAPHIC2_GHOST, 3342},       {2, GRAPHIC2_WATER, 3343},
    {0, GRAPHIC_RELIEF, 3344},       {0, GRAPHIC_BLUE_BOX, 3345},     {0, GRAPHIC_GREEN_BOX, 3346},
    {0, GRAPHIC_WHITE_KEYING, 3347}, {0, GRAPHIC_BLACK_KEYING, 3348}, {0, GRAPHIC_COLOR_KEYING, 3349},
    {0, GRAPHIC_SOLID, 3351},        {0, GRAPHIC_ADD_MIX, 3352},
};

// If the words hold several mix flags, the first in table order wins: 0x40000400 in word 0 has
// alpha keying and solid, and gives alpha keying.
const MixFlag* FindMixFlag(uint32_t word0, uint32_t word2)
{
    for (const MixFlag& f : kMixFlags)
        if (((f.word == 0 ? word0 : word2) & f.bit) != 0)
            return &f;
    return nullptr;
}

} // namespace

bool CheckVideoMixFlag(int32_t wordIndex, uint32_t* flag)
{
    if (!flag)
        return false;
    const uint32_t original = *flag;
    const uint32_t mask = wordIndex == 0 ? VIDEO_MIX_MASK_WORD0 : wordIndex == 2 ? VIDEO_MIX_MASK_WORD2 : 0;
    const uint32_t reduced = original & mask;
    // The reduced value must equal one table flag exactly. In word 0, 0x401 reduces to 0x400 and
    // passes; 0xC00 keeps two flags and fails.
    const bool valid = mask && std::any_of(std::begin(kMixFlags), std::end(kMixFlags),
                                           [&](const MixFlag& f) { return f.word == wordIndex && f.bit == reduced; });
    if (valid) {
        *flag = reduced;
        return true;
    }
    TracePrintf("%s(%ld) CheckVideoMixFlag ERROR: invalid mix effect ( nIndex = %ld, lFlag = 0x%08lXL )\n", __FILE__,
                long(__LINE__), long(wordIndex), static_cast<unsigned long>(original));
    *flag = 0;
    return false;
}

bool SetVideoMixFlag(uint32_t* word0, uint32_t* word1, uint32_t* word2, int32_t wordIndex, uint32_t flag)
{
    // Checked before anything is cleared, so a bad flag leaves the words unchanged. The check also
    // strips other bits from the local flag. word1 is required but not altered.
    if (!word0 || !word1 || !word2 || !CheckVideoMixFlag(wordIndex, &flag))
        return false;
    *word0 &= ~VIDEO_MIX_MASK_WORD0;
    *word2 &= ~VIDEO_MIX_MASK_WORD2;
    *(wordIndex == 0 ? word0 : word2) |= flag;
    return true;
}

std::string GetVideoMixFlagName(uint32_t word0, uint32_t word2)
{
    const MixFlag* f = FindMixFlag(word0, word2);
    return f ? LoadResString(UINT(f->stringId)) : "";
}

int32_t GetVideoMixFlagStringId(uint32_t word0, uint32_t word2)
{
    const MixFlag* f = FindMixFlag(word0, word2);
    return f ? f->stringId : -1;
}
