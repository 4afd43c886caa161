// The mix (keying) mode of a video-effect set: one flag in word 0 or word 2
// of its three flag words; setting one replaces the previous mode in either
// word.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t GRAPHIC_SOLID = 0x400;
constexpr uint32_t GRAPHIC_BLUE_BOX = 0x800;
constexpr uint32_t GRAPHIC_COLOR_KEYING = 0x1000;
constexpr uint32_t GRAPHIC_BLACK_KEYING = 0x2000;
constexpr uint32_t GRAPHIC_WHITE_KEYING = 0x4000;
constexpr uint32_t GRAPHIC_RELIEF = 0x2000000;
constexpr uint32_t GRAPHIC_ADD_MIX = 0x4000000;
constexpr uint32_t GRAPHIC_GREEN_BOX = 0x20000000;
constexpr uint32_t GRAPHIC_ALPHA_KEYING = 0x40000000;
constexpr uint32_t GRAPHIC2_GHOST = 0x1000;
constexpr uint32_t GRAPHIC2_WATER = 0x2000;
constexpr uint32_t VIDEO_MIX_MASK_WORD0 = 0x66007C00;
constexpr uint32_t VIDEO_MIX_MASK_WORD2 = 0x3000;

// Reduces the flag to the mix bits of its word; false (and the flag 0, with
// a trace) unless exactly one valid mix flag remains. Word 1 has none.
bool CheckVideoMixFlag(int32_t wordIndex, uint32_t* flag);
bool SetVideoMixFlag(uint32_t* word0, uint32_t* word1, uint32_t* word2, int32_t wordIndex, uint32_t flag);
// The display name and its string id of the mode the words hold; the empty
// text and -1 for none.
std::string GetVideoMixFlagName(uint32_t word0, uint32_t word2);
int32_t GetVideoMixFlagStringId(uint32_t word0, uint32_t word2);
