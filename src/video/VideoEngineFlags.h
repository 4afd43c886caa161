// The video engine's program-wide flag word (VEFlags): how dynamic size and
// position are computed and whether large pictures are supersampled. Kept
// in the program ini under [Video Settings] "VEFlags".
#pragma once

#include <cstdint>

constexpr uint32_t VIDENG_FLAG_SUBPIXEL_DYN_SIZE_POS = 0x1;
constexpr uint32_t VIDENG_FLAG_HQ_SUBPIXEL_MOVE = 0x2;
constexpr uint32_t VIDENG_FLAG_SUPERSAMPLE = 0x4;
constexpr uint32_t VIDENG_FLAG_HQ_SUBPIXEL_DYN_SIZE_POS = 0x8;
// Bits 4 to 6: the implementation of dynamic size and position.
constexpr uint32_t VIDENG_DYN_SIZE_POS_MASK = 0x70;
constexpr uint32_t VIDENG_DYN_SIZE_POS_CPP = 16;
constexpr uint32_t VIDENG_DYN_SIZE_POS_SSE2 = 32;
constexpr uint32_t VIDENG_DYN_SIZE_POS_DP4_V1 = 48;
constexpr uint32_t VIDENG_DYN_SIZE_POS_DP4_V2 = 64;
constexpr uint32_t VIDENG_DYN_SIZE_POS_DP4_V3 = 80;
// Read by one of the engine's per-object tests; no control sets it.
constexpr uint32_t VIDENG_FLAG_OBJECT_TEST = 0x10000000;
constexpr uint32_t VIDENG_DEFAULT_FLAGS = 0x10000007;

uint32_t GetVideoEngineFlags();
void SetVideoEngineFlags(uint32_t flags);
// The word from the program ini (the default when there is none).
void LoadVideoEngineFlags();

// Whether the processor has SSE2 (the faster implementations need it).
bool ProcessorHasSse2();
