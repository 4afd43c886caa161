// The skin pieces the drawing of the views takes: the storyboard slide
// metrics and the pictures of the skinned scroll bar. Until the main frame loads the designed skin they come from the
// plain pictures of the skin folder (LoadSkinPieces).
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

struct StoryboardSlideMetrics {
    int32_t slideWidth = 0; // of the slide picture
    int32_t slideHeight = 0;
    int32_t spacing = 0;           // the gap between two slides
    RECT frame = {-1, -1, -1, -1}; // the picture area inside a slide
    int32_t transitionWidth = 0;   // of the default transition picture between slides
};

class CDIB;

// The bar and the thumb of the views' scroll gadgets in the skin; without
// both a movie's view shows no scroll gadget.
struct ScrollBarSkin {
    const CDIB* bar = nullptr;
    const CDIB* thumb = nullptr;
};
ScrollBarSkin& GetScrollBarSkin();

StoryboardSlideMetrics& GetStoryboardSlideMetrics();
int32_t GetStoryboardSlideWidth(bool withSpacing);
int32_t GetStoryboardSlideHeight();
int32_t GetStoryboardSlideSpacing();
// False without a target.
bool GetStoryboardSlideFrameRect(RECT* target);
// Half the default transition picture: the storyboard scrolls that far
// before its first slide.
int32_t GetStoryboardScrollMargin();
// The slides (with spacing) of the project's first track and one more.
int32_t GetStoryboardContentWidth(ProjektInfo* project);

// The colour the slide pictures leave transparent: their picture area and
// whatever lies around the slide.
constexpr COLORREF kSlideKeyColour = RGB(255, 0, 255);

// The slide pictures of the storyboard and the places of a slide's parts
// (y from the picture's top row). The still set is for picture sources and
// may be missing; the selected-under-mouse pictures are optional.
struct StoryboardSlideSkin {
    const CDIB* slide = nullptr;
    const CDIB* slideSelected = nullptr;
    const CDIB* slideMouse = nullptr;
    const CDIB* slideSelectedMouse = nullptr;
    const CDIB* still = nullptr;
    const CDIB* stillSelected = nullptr;
    const CDIB* stillMouse = nullptr;
    const CDIB* stillSelectedMouse = nullptr;
    RECT effectsButton = {-1, -1, -1, -1}; // FX_BTN
    RECT audioButton = {-1, -1, -1, -1};   // AUDIO_BTN
    RECT rotateButton = {-1, -1, -1, -1};  // ROTATE_BTN
    RECT titleButton = {-1, -1, -1, -1};   // TITLE_BTN
    RECT text = {-1, -1, -1, -1};          // TEXT
    RECT spare = {-1, -1, -1, -1};         // no key fills it
    RECT time = {-1, -1, -1, -1};          // TIME
    // The slide shown while dragging, its offset and its picture area.
    const CDIB* dragSlide = nullptr;
    POINT dragOffset = {0, 0};
    RECT dragFrame = {-1, -1, -1, -1};
    // The transition tile's offset and the place of its text.
    POINT transitionOffset = {0, 0};
    RECT transitionText = {-1, -1, -1, -1};
};
StoryboardSlideSkin& GetStoryboardSkin();
// False without a target.
bool GetStoryboardTimeRect(RECT* target);
bool GetStoryboardTextRect(RECT* target);
bool GetStoryboardSpareRect(RECT* target);
bool GetStoryboardDragFrameRect(RECT* target);
const CDIB* GetStoryboardDragSlide();

// The main frame's drag picture (bitmaps\DragObject.bmp), which the big
// cursor is stretched from; none until it is loaded.
const CDIB*& DragObjectPicture();
// The views keep their own copy of the main frame's drag picture.
void KeepDragObjectPicture(const BITMAPINFOHEADER* header, const BYTE* bits);
