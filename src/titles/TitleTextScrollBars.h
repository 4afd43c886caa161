// The title editor's text control with skinned scroll bars: their pieces
// cut from the skin's bitmaps at rectangles the layout may move.
#pragma once

#include "gui/controls/RichEditCtrlEx.h"

class CZQControlTemplateCacheEntry;
class CZQIniFileReader;

// Where the pieces lie in the skin bitmap, with the borders the thumbs and
// tracks keep unstretched and the offsets of the tracks' places.
struct TitleTextBarPlacements {
    RECT corner;
    RECT left, right, horizontalTrack, horizontalThumb;
    RECT up, down, verticalTrack, verticalThumb;
    RECT bordersHorizontal, bordersVertical;
    RECT offsetHorizontal, offsetVertical;
};

// Each rectangle from its key of the layout's section ("left,top,right,
// bottom"), else its default; all defaults without a reader.
TitleTextBarPlacements ReadTitleTextBarPlacements(CZQIniFileReader* layout, const char* section);

// Gives the text control (a child of `dialog`) its own horizontal and
// vertical skinned bars with new control ids: buttons from the template
// file's standard and pressed bitmaps, tracks from the standard one, thumbs
// from the pressed one, and the corner piece below the vertical bar. False
// (the system bars stay) without the file or its bitmaps.
bool AttachTitleTextScrollBars(CZQ_RichEditCtrlEx& text, CWnd* dialog, CZQControlTemplateCacheEntry* file,
                               const TitleTextBarPlacements& placements);
