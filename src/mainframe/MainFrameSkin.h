// The pieces the main frame cuts out of its skin pictures when it is made:
// caption, buttons, edges, bars and the track heads' faces. Rectangles come
// from the skin's surface.ini, one section per window part, in pixels of
// the source picture with y from its top row.
#pragma once

#include "gui/core/DIB.h"
#include "pictures/DIB.h"
#include "platform/mfc/GdiObject.h"

#include <memory>
#include <string>
#include <vector>

// The four pictures of one layout: as drawn, buttons up, pressed (selected)
// and under the mouse (highlighted).
enum SkinFace { kFaceBase, kFaceUp, kFaceSelected, kFaceHighlighted, kFaceCount };

// A track head's faces: the empty one also gives the head's window region
// (its key-coloured pixels cut out).
struct TrackControlDraw {
    TrackControlDraw() { InitGenericOptions(&descriptor); }
    CZQ_DIB empty;
    CZQ_DIB full;
    CRgn region;
    RECT offset{0, 0, 0, 0};
    // How the empty face is drawn; its source is the whole empty face.
    tagsZQGUIGenericOptions descriptor;
};

// The frame's caption, its buttons (up, pressed), the info bar's fill in
// the four faces, the eight border pieces, the strip under the menu bar and
// the project frames' caption buttons (normal, pushed).
struct MainFramePieces {
    CZQ_DIB title;
    CZQ_DIB close[2];
    CZQ_DIB minimize[2];
    CZQ_DIB maximize[2];
    CZQ_DIB fillInfoBar[kFaceCount];
    CZQ_DIB border[8];
    CZQ_DIB menuBarStrip;
    // Close, maximise, restore, minimise.
    CZQ_DIB childButtons[4][2];
    CZQ_DIB videoMonitor[kFaceCount];
    bool HasBorderPieces() const;
};

// The eight pieces around a framed area.
struct EdgePieces {
    CZQ_DIB leftTop, rightTop, rightBottom, leftBottom, top, right, bottom, left;
};

struct ArrangerPieces : EdgePieces {
    // Up, selected, highlighted.
    CZQ_DIB topControls[3];
    CZQ_DIB scrollLeft[3];
    CZQ_DIB scrollRight[3];
    CZQ_DIB transport[3];
    // Up, selected.
    CZQ_DIB scrollBar[2];
    // By track-control source number; empty slots stay null.
    std::vector<std::unique_ptr<TrackControlDraw>> trackControls;
};

struct StoryboardPieces : EdgePieces {
    StoryboardPieces() { InitGenericOptions(&tracksDescriptor); }
    CZQ_DIB tracks;
    // How the tracks' background is drawn (the skin's TRACKS_BKG keys).
    tagsZQGUIGenericOptions tracksDescriptor;
    CZQ_DIB scrollBar;
};

// The views' scroll gadget as the skin draws it: the arranger's scroll bar
// piece up is the bar (the storyboard's piece when the arranger has none),
// pressed it is the thumb. Made, the views draw their gadgets with them.
class ViewScrollBarPictures {
public:
    ViewScrollBarPictures() = default;
    ~ViewScrollBarPictures() { Free(); }
    ViewScrollBarPictures(const ViewScrollBarPictures&) = delete;
    ViewScrollBarPictures& operator=(const ViewScrollBarPictures&) = delete;

    // False, and the views without a scroll gadget, when a piece is missing.
    bool Make(const ArrangerPieces& arranger, const StoryboardPieces& storyboard);
    void Free();

private:
    std::unique_ptr<CDIB> m_bar, m_thumb;
};

// The track-control sources one more than the largest track kind.
constexpr int kTrackControlSources = 4;

// Cuts the key's rectangle out of the picture; false when the key is absent
// or the rectangle does not lie inside the picture.
bool CutSkinPiece(CZQ_DIB& target, const CZQ_DIB& picture, const char* section, const char* key, int nudge = 0);

// The loaders; each is true when every piece it must have was cut. Scaled:
// the frame's scale factors differ from 1, and the edges move one pixel in.
bool LoadMainFramePieces(MainFramePieces& pieces, const CZQ_DIB (&faces)[kFaceCount], bool withCaption);
bool LoadArrangerPieces(ArrangerPieces& pieces, const CZQ_DIB (&faces)[kFaceCount], bool scaled);
bool LoadStoryboardPieces(StoryboardPieces& pieces, const CZQ_DIB& picture, bool scaled);
// The media explorer's image strip, large or small, as the active skin's
// variant where it has one; empty when the file is missing.
std::string GetExplorerImagesPath(bool large);
// Loads the strip into the bitmap; false when it is missing or unreadable.
bool LoadSkinBitmap(CBitmap& bitmap, bool large);

// Reads a drawing-parameter record of the skin's surface.ini; false when the
// skin has none under the prefix.
bool ReadSkinDibDescriptor(tagsZQGUIGenericOptions* record, const char* section, const char* prefix);
// The track heads of the picture named by trackctrl.source.path; a missing
// picture or key leaves its slots empty.
void LoadTrackControls(ArrangerPieces& pieces);

// The arranger frame's height above and below its content: the top and
// bottom edges added, minus 4, plus 2; just 2 without them.
int GetArrangerFrameHeight(const ArrangerPieces& pieces);

// Of the main frame's arranger pieces; 2 without a frame.
int GetArrangerFrameHeight();
// A project frame's lowest height: its arranger frame or a storyboard slide.
int GetMDIChildMinimumHeight();
// The layout's check of a project frame's rectangle: with flag bit 0 it must
// be high enough (its height + 5 at least the lowest height); a missing
// rectangle is refused.
bool AcceptsMDIChildRect(const RECT* rect, DWORD flags);
