// The objects of one track strip: each object's body with its content, the
// separators of its loop repetitions and its decorations, rendered into a
// picture of its own that is kept (as its saved picture) and copied into
// the track's DC. An object is rendered again only when something that
// shapes its picture changed; otherwise its saved picture is copied.
#pragma once

#include "views/DrawingContexts.h"
#include "views/StripComposition.h"
#include "views/VideoThumbnails.h"

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>
#include <functional>
#include <vector>

// Flags of the object drawing: the object alone, without its decorations
// (a picture drawn for somewhere else than the strip).
constexpr uint32_t OBJECT_DRAW_BARE = 0x100;
// An object waiting for its replacement file shows a hint instead of its
// content and a plain frame.
constexpr uint32_t PLE_AWAITING_REPLACEMENT = 0x2000000;
// DrawObject's result when the content is not complete yet.
constexpr int OBJECT_CONTENT_INCOMPLETE = -1;

// Draws every object of the track that lies in the content rectangle's time
// range into the track DC.
void DrawAllObjectsForOneView(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                              ProjektInfo* project, SampleInfo* track, uint32_t flags, int mode);

// The same in two steps: made, it knows which objects it renders and where
// each goes; Draw then draws them.
class TrackObjectsPass {
public:
    TrackObjectsPass(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                     ProjektInfo* project, SampleInfo* track, uint32_t flags, int mode);
    // The copies of saved pictures that no other object of the pass
    // overlaps, in the track's order.
    const std::vector<StripPicture>& PlainCopies() const { return m_plainCopies; }
    // Whether every object of the pass is one of them.
    bool OnlyPlainCopies() const { return m_plainCopies.size() == m_planned.size(); }
    // What the background fill before the pass may leave out: the copies in
    // `kept` (some of PlainCopies, in its order), and of what the pass covers
    // with pictures unless their drawing fails (the other plain copies and
    // the places of the objects rendered anew), what is at least that wide.
    std::vector<RECT> RectsToLeaveOut(const std::vector<StripPicture>& kept, int32_t wide) const;
    // Draws the objects but the copies in `kept` (some of PlainCopies, in
    // its order), which the track DC shows already. The places of the
    // objects it failed to render, which it left as they were.
    std::vector<RECT> Draw(const std::vector<StripPicture>& kept);

private:
    struct Planned {
        PlayListEntry* object;
        TrackViewRect place; // in the strip
        int mode;
        bool render;
    };
    void FindPlainCopies();

    CDC* m_viewDC;
    TrackViewRect* m_strip;
    CDC* m_trackDC;
    ProjektInfo* m_project;
    SampleInfo* m_track;
    uint32_t m_flags;
    bool m_slide = false;
    int32_t m_spacing = 0;
    VideoThumbnailPlaces m_thumbnails;
    SpareObjectBitmap m_spare;
    std::vector<Planned> m_planned;
    std::vector<StripPicture> m_plainCopies;
};
// Whether the object's saved picture no longer shows it; mode may turn
// from fast into normal where the source range changed.
bool ObjectNeedsRendering(PlayListEntry* object, const TrackViewRect& rect, const TrackViewRect& content,
                          SampleInfo* track, ProjektInfo* project, int* mode);
void UpdateObjectPictureState(PlayListEntry* object, const TrackViewRect& rect, int mode, bool drawn);
// Where DrawObject paints the object's picture all over before it draws
// anything else (at the object's origin): a timeline object's body; empty
// for a slide. What a new picture shows elsewhere must be there before.
RECT ObjectPaintedFirst(TrackViewRect* strip, PlayListEntry* object, SampleInfo* track, ProjektInfo* project,
                        uint32_t flags);
// Draws the object into its DC (rect is the object's rectangle at 0, 0);
// the content's result.
int DrawObject(CDC* viewDC, TrackViewRect* strip, CDC* objectDC, const TrackViewRect& rect, ProjektInfo* project,
               SampleInfo* track, PlayListEntry* object, uint32_t flags, int mode);
// Where one content painter draws: the repetition of a loop (0 for the
// first), the view's DC and strip, and the drawing mode.
struct ContentPlace {
    int32_t repetition = 0;
    CDC* viewDC = nullptr;
    TrackViewRect* strip = nullptr;
    int mode = 1;
    // The body's height before a sprocket band took its top (0: the
    // painted rectangle's).
    int32_t bodyHeight = 0;
};
// The painters of the content that is not audio, and of what is drawn over
// an object; their owners fill them. A content painter answers 0, or
// OBJECT_CONTENT_INCOMPLETE while its pictures are not all there.
using ContentPainter = std::function<int(CDC* dc, ProjektInfo* source, const TrackViewRect& body, PlayListEntry* object,
                                         const ContentPlace& place)>;
class CDIB;
struct ObjectPainters {
    ContentPainter midi, videoEffect, videoThumbnails, picture;
    // Whether the object's picture is still being loaded; the placeholder
    // icon of the skin stands for it meanwhile.
    std::function<bool(const PlayListEntry* object)> isPictureLoading;
    std::function<const CDIB*()> placeholderIcon;
    // Draws over the object's picture; the view track is the strip's
    // content area moved into the picture's co-ordinates.
    std::function<void(PlayListEntry* object, CDC* dc, const TrackViewRect& viewTrack, ProjektInfo* project)>
        effectCurves;
    std::function<void(CDC* dc)> mouseHandlerOverlay;
};
ObjectPainters& GetObjectPainters();

// The content of the source over the body (audio here, the rest through
// its painter, and the sprocket band of video on the first track); 0 when
// done.
int DrawObjectContent(CDC* dc, ProjektInfo* sourceProject, SampleInfo* source, const TrackViewRect& body,
                      PlayListEntry* object, const SampleInfo* track, COLORREF colour, uint32_t modeFlags,
                      const ContentPlace& place);
// The skin's placeholder icon in the body, fitted to the object's aspect.
void DrawPlaceholderPicture(CDC* dc, PlayListEntry* object, const TrackViewRect& body);
// The lines of text 2546 from the body's top, in white.
void DrawReplaceFileHint(CDC* dc, const PlayListEntry* object, const TrackViewRect& body);
// Cells of 10 pixels across the band in the band and the fill colour, edged
// above and below in the frame colour.
void DrawSprocketBand(CDC* dc, const RECT& band, const PlayListEntry* object);

// Transition symbols. Flags 0x1 in slide layout: the symbol of the
// transition in front of the slide.
constexpr uint32_t TRANSITION_SYMBOL_FRONT = 0x1;
// The icons of the transitions at the object's sides (on the timeline only
// for a selected object unless all transitions are shown).
void DrawTransitionSymbol(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                          ProjektInfo* project, SampleInfo* track, PlayListEntry* object, uint32_t flags);
// The symbols of the visible objects, and of the object before them.
void DrawTransitionsOfTrack(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                            ProjektInfo* project, SampleInfo* track);
// The symbols of the object and of the object before it.
void DrawTransitionsAround(CDC* viewDC, TrackViewRect* strip, CDC* trackDC, const TrackViewRect& content,
                           ProjektInfo* project, SampleInfo* track, PlayListEntry* object);
// The object's symbols into the cached strip of the active view and onto
// the view; whether the view was updated.
bool DrawTransition(PlayListEntry* object, SampleInfo* track, ProjektInfo* project, uint32_t flags);
