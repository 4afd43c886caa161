// Colours of new objects and overlay kinds from file names: objects cut from
// one file share the colour its base name gives, and video or picture files
// whose names end in certain words are mixed in the matching overlay kind.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;

// Overlay kinds (the first video-effect flag word).
constexpr uint32_t OVERLAY_ALPHA = 0x40000000;
constexpr uint32_t OVERLAY_GREEN_KEY = 0x20000000;
constexpr uint32_t OVERLAY_BLUE_KEY = 0x800;
constexpr uint32_t OVERLAY_BLACK_KEY = 0x2000;
constexpr uint32_t OVERLAY_WHITE_KEY = 0x4000;
constexpr uint32_t OVERLAY_PLAIN = 0x400;
// Every overlay kind; an object holds at most one.
constexpr uint32_t OVERLAY_KINDS = 0x4000000 | 0x400 | 0x1000 | 0x2000 | 0x800 | 0x40000000 | 0x4000 | 0x20000000 |
                                   0x2000000;
constexpr COLORREF EFFECT_OBJECT_BACKGROUND = 0xFAA092;
constexpr int TITLE_BACKGROUND_SKIN_COLOR = 39;

// Reads both colour tables from the skin ini ("ARRANGEMENT_OBJECT"), the
// skin-numbered keys overriding the plain ones; missing keys keep their
// colours.
void LoadObjectColorsFromSkin();
bool GetObjectDefaultColors(ProjektInfo* waveProject, COLORREF* foreground, COLORREF* background);
// The overlay kind a file's base name asks for, 0 for none.
uint32_t GetOverlayKindForFileName(const char* path);
// Gives a video or picture object the overlay kind of its file's name.
void ApplyOverlayKindFromFileName(PlayListEntry* object);
// The last `length` characters of a text (the whole text when shorter),
// never starting inside a UTF-8 sequence.
const char* TailOfString(const char* text, size_t length);
