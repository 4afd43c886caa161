/*
 * Holds one process-wide word; a setter call replaces all its bits.
 */
#include "core/ProgramState.h"

namespace {

uint32_t g_programStateWord = 0;

} // namespace

uint32_t GetProgramStateWord() { return g_programStateWord; }

void SetProgramStateWord(uint32_t word) { g_programStateWord = word; }
