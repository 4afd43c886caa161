/*
 * Checks fonts against one face name, by text comparison or by lookup among the installed
 * families.
 */
#include "platform/gdi/FontLibrary.h"

#include "platform/gdi/Gdi.h"

#include <strings.h>

namespace {

constexpr char kLibraryFace[] = "Orvex Corpid";

} // namespace

// A null face gives false before the compare, which needs a string.
bool CBHNFont::IsOrvexFont(const char* face) { return face && strcasecmp(face, kLibraryFace) == 0; }

int CBHNFont::IsOrvexFontAvailable() { return GdiIsFontFaceInstalled(kLibraryFace) ? 1 : 0; }

// Keeps no result, so a repeated call asks again.
int CBHNFont::Init() { return IsOrvexFontAvailable(); }

const char* CBHNFont::FontName() { return kLibraryFace; }
