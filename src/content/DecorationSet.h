// The decorations tev4 ships for the decoration pages: frames, vignettes
// and light leaks drawn here as pictures with transparency, each made into
// a ".CFX" object file of one overlay object by the program's own object
// file writer, and titles over a banner of their own, each a ".TFX" group, with the icons, the "translation.ini" files,
// a "decoration.ini" list and the page settings file "easyfx.ini" that the decoration catalogue reads.
#pragma once

#include "content/TitleTemplateSet.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class ContentSession;

enum class DecorationKind {
    Frame,
    RoundFrame,
    FilmStrip,
    RainbowFrame,
    Vignette,
    OvalVignette,
    CornerVignette,
    LightLeak,
    Streak,
    Banner
};

struct DecorationLook {
    const char* folder; // below the content folder's "Decorations"
    const char* stem;   // the file's name without extension
    const char* name;   // shown on the content button
    DecorationKind kind;
    COLORREF colour;
    double size; // border width, vignette start, glow radius or banner height, as a part of the height
    double x, y; // where a glow lies, as parts of the frame
};

// A tab of the decoration pages and the folder it shows.
struct DecorationTab {
    const char* folder;
    const char* name;
};

constexpr int kDecorationWidth = 640;
constexpr int kDecorationHeight = 480;
constexpr const char* kDecorationsFolder = "Decorations";
// The folder whose decoration.ini lists decorations into other tabs.
constexpr const char* kListedDecorationsFolder = "Speciali";
// The page settings file below the program's "Bitmaps" folder.
constexpr const char* kEasyFxIni = "zqgui.4.0/mainscreen/easyfx/easyfx.ini";

// A title over a banner that places it on the frame: a ".TFX" group whose
// translated text is what the title made from it shows.
struct TitleDecorationLook {
    DecorationLook banner; // its folder is the tab's
    const char* text;      // the translation's text; "\n" escapes part its lines
    TitleTemplateLook title;
};

const std::vector<DecorationLook>& ShippedDecorations();
const std::vector<TitleDecorationLook>& ShippedTitleDecorations();
const std::vector<DecorationTab>& ShippedDecorationTabs();

// The decoration's picture: its colour and its opacity at pixel (x, y),
// counted from the top left.
struct DecorationPixel {
    BYTE r, g, b, alpha;
};
DecorationPixel PaintDecoration(const DecorationLook& look, int x, int y);

// Writes every decoration below the content folder and easyfx.ini below
// the program folder's "Bitmaps"; false at the first file that fails.
[[nodiscard]] bool WriteDecorations(ContentSession& session, const std::string& contentFolder,
                                    const std::string& programFolder);
