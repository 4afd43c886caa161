// Titles program code makes: one from a given text and a template, and the
// caption a picture's media carries as a title over the picture: the
// caption's text shrunk to its box, the range of positions it may take, and
// the title's relative position from the caption's own.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/User.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

// The records as the picture's media delivers them.
constexpr size_t kCaptionStyleBytes = 96, kCaptionBoxBytes = 40, kCaptionTextBytes = 1024;
CaptionStyle ReadCaptionStyle(const BYTE* record);
// A box flagged as none, or without positive width or height, is no box.
CaptionBox ReadCaptionBox(const BYTE* record);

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

// A title from the template file at `position` (its default track) showing
// `text` in the template's look; a scroller whose text fits inside the
// anti-cropping margins in its direction becomes a centred still title.
PlayListEntry* CreateTitleFromText(ProjektInfo* project, const std::string& text, const char* templateName,
                                   int32_t position);
// The text put into a title just made from its template, in its look.
void PutTextIntoProgramTitle(ProjektInfo* project, PlayListEntry* title, const std::string& text);
// The caption of the picture's media as a title from "ticker1.tfx" over the
// picture; `flags` go into the title's object flags. 1 when made; none for
// a picture without caption, in the smart preview or already under a title.
int CreateCaptionTitle(PlayListEntry* picture, const char* mediaName, uint32_t flags);
// The caption's text and look put into a title just made over the picture:
// a ticker whose text fits its box stands still, centred.
void LayCaptionIntoTitle(ProjektInfo* project, PlayListEntry* picture, PlayListEntry* title, CaptionStyle style,
                         CaptionBox box, const std::string& text, uint32_t flags);
