// Skin keys of the active design. From design 1 on a key may have a twin,
// "<key>_SKIN<nn>", that takes its place; a skin without the twin falls back
// on the key itself, so older skins keep working.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

// The twin's name in the given design; the key itself in design 0.
std::string DesignSkinKey(const char* key, int design);

// A colour (red | green << 8 | blue << 16) of the active design; false, and
// out untouched, when the skin sets neither the twin nor the key.
bool ReadDesignSkinColor(const char* section, const char* key, COLORREF* out);
// A rectangle of four numbers of the active design, read the same way.
bool GetDesignSkinRect(const char* section, const char* key, int32_t rect[4]);
