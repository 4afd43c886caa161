// The application's state flag word: one for the whole program, 0 at start.
#pragma once
#include <cstdint>

// Bit 0x800: the explorer does not come forward to show a file.
constexpr uint32_t PROGRAM_STATE_NO_EXPLORER_SHOW = 0x800;
// Bit 0x4000: video readers are not pooled.
constexpr uint32_t PROGRAM_STATE_NO_READER_POOL = 0x4000;

uint32_t GetProgramStateWord();
void SetProgramStateWord(uint32_t word);
