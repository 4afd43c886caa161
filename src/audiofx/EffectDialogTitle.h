// The title of an effect dialog: the effect's caption after the window's
// own title, with the object or the mixer track that holds the effect.
#pragma once

#include <cstdint>
#include <string>

class CAudioEffect;
struct HWND__;
using HWND = HWND__*;

// Who opened the dialog: the context kinds with a text of their own.
constexpr int EFFECT_CONTEXT_OBJECT = 2;
constexpr int EFFECT_CONTEXT_TRACK = 3;
constexpr int EFFECT_CONTEXT_CAPTION_ONLY = 6;
constexpr int EFFECT_CONTEXT_SIDE_CHAIN = 10;

// The new title from the window's current one; the current title itself
// when the caption is empty.
std::string ComposeEffectDialogTitle(const std::string& current, int contextKind, int32_t trackIndex,
                                     const CAudioEffect* effect, const char* caption);
void SetEffectDialogTitle(HWND window, int contextKind, int32_t trackIndex, const CAudioEffect* effect,
                          const char* caption);
