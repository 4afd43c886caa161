// The arranger's mouse modes: one program-wide flag word that the placement
// code and the arranger's mouse handlers test bit by bit, and the commands of
// the mouse mode menu that choose it.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

constexpr UINT MOUSE_MODE_INTELLI = 482;
constexpr UINT MOUSE_MODE_OBJECT = 483;
constexpr UINT MOUSE_MODE_RUBBER = 484;
constexpr UINT MOUSE_MODE_STRETCH = 485;
constexpr UINT MOUSE_MODE_PREVIEW = 486;
constexpr UINT MOUSE_MODE_SCRUBB = 487;
constexpr UINT MOUSE_MODE_CONTEXT = 488;

// The word of the program setting MouseMode (section DrawModeOptions) when
// the ini has none: the Intelli mode.
constexpr uint32_t DEFAULT_MOUSE_MODE_WORD = 0x402;

uint32_t GetMouseModeWord();
void SetMouseModeWord(uint32_t word);

uint32_t MouseModeForCommand(UINT command); // 0x40000 (Context) for any other command
UINT CommandForMouseMode(uint32_t word);    // MOUSE_MODE_CONTEXT for any other word

// Bit 0x400 (linked moves) and the Intelli command do not count for a
// project whose arrangement mode setting is 0.
bool IsMouseModeFlagSet(uint32_t flag, const ProjektInfo* project = nullptr);
bool IsCurrentMouseModeCommand(UINT command, const ProjektInfo* project = nullptr);
