// Captions a picture's media carries, as a title over the picture: the
// caption's text shrunk to its box, the range of positions it may take, and
// the title's relative position from the caption's own.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/User.h"

#include <cstdint>
#include <optional>

// The look of a caption as its media gives it.
struct CaptionStyle {
    int32_t height = 0; // twips
    COLORREF color = 0;
    char face[32] = {};
    int32_t shadowOn = 0, shadowX = 0, shadowY = 0;
    COLORREF shadowColor = 0;
    DWORD effects = 0;
    double posX = 0.5, posY = 0.5; // 0..1
};

// The caption's box in fractions of the picture.
struct CaptionBox {
    bool given = false;
    double left = 0, right = 0, top = 0, bottom = 0;
};

// The relative positions the fitted text may take.
struct CaptionRanges {
    double minX = 0, minY = 0, maxX = 1, maxY = 1;
};

// The title layout box of the project: H0 high, as wide as its aspect says.
RECT GetTitleReferenceRect(const ProjektInfo* project);

// Shrinks the control's text to the box's width (in 5-twip steps), fits the
// box to the text and gives the position ranges.
CaptionRanges FitCaptionText(HWND control, CaptionBox* box, CaptionStyle* style, PlayListEntry* picture,
                             ProjektInfo* project);
// The title's relative X (Y) for the caption, the picture aspect pa and the
// project aspect qa; none when the caption is centred that way.
std::optional<double> CaptionRelativeX(const CaptionStyle& style, const CaptionBox* box, const CaptionRanges& ranges,
                                       double pa, double qa);
std::optional<double> CaptionRelativeY(const CaptionStyle& style, const CaptionBox* box, const CaptionRanges& ranges,
                                       double pa, double qa, bool scrollsAcross);
void PlaceCaptionX(PlayListEntry* title, PlayListEntry* picture, ProjektInfo* project, const CaptionStyle& style,
                   const CaptionBox* box, const CaptionRanges& ranges);
void PlaceCaptionY(PlayListEntry* title, PlayListEntry* picture, ProjektInfo* project, const CaptionStyle& style,
                   const CaptionBox* box, const CaptionRanges& ranges);
