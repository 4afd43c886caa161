// The tag a "fmt " chunk stores its samples under, as the wave readers take
// it: the extensible format names it in its sub-format.
#include "platform/media/WaveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// A "fmt " chunk of `size` bytes with `tag`; an extensible one carries the
// standard sub-format of `subTag` (xxxxxxxx-0000-0010-8000-00aa00389b71).
std::vector<BYTE> FormatChunk(WORD tag, size_t size, WORD subTag = 0)
{
    std::vector<BYTE> bytes(40, 0);
    bytes[0] = BYTE(tag), bytes[1] = BYTE(tag >> 8);
    const BYTE subFormat[16] = {BYTE(subTag), BYTE(subTag >> 8), 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B,
                                0x71};
    std::copy(std::begin(subFormat), std::end(subFormat), bytes.begin() + 24);
    bytes.resize(size);
    return bytes;
}

TEST(WaveFormat, TheExtensibleFormatIsStoredUnderItsSubFormatsTag)
{
    std::vector<BYTE> otherBase = FormatChunk(WAVE_FORMAT_EXTENSIBLE, 40, WAVE_FORMAT_PCM);
    otherBase[30] = 0x11;
    const struct {
        const char* what;
        std::vector<BYTE> chunk;
        WORD tag;
    } cases[] = {
        {"plain PCM", FormatChunk(WAVE_FORMAT_PCM, 16), WAVE_FORMAT_PCM},
        {"plain float", FormatChunk(WAVE_FORMAT_IEEE_FLOAT, 18), WAVE_FORMAT_IEEE_FLOAT},
        {"extensible PCM", FormatChunk(WAVE_FORMAT_EXTENSIBLE, 40, WAVE_FORMAT_PCM), WAVE_FORMAT_PCM},
        {"extensible float", FormatChunk(WAVE_FORMAT_EXTENSIBLE, 40, WAVE_FORMAT_IEEE_FLOAT), WAVE_FORMAT_IEEE_FLOAT},
        {"extensible without its whole record", FormatChunk(WAVE_FORMAT_EXTENSIBLE, 39, WAVE_FORMAT_PCM),
         WAVE_FORMAT_EXTENSIBLE},
        {"a sub-format of another base", otherBase, WAVE_FORMAT_EXTENSIBLE},
        {"a tag's first byte only", FormatChunk(WAVE_FORMAT_PCM, 1), WAVE_FORMAT_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredWaveTag(c.chunk.data(), c.chunk.size()), c.tag) << c.what;
    EXPECT_EQ(StoredWaveTag(nullptr, 40), WAVE_FORMAT_UNKNOWN);
}

} // namespace
