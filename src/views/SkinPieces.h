// The skin pieces the drawing of the views takes: the storyboard slide
// metrics and the pictures of the skinned scroll bar. Until the main frame loads the designed skin they come from the
// plain pictures of the skin folder (LoadSkinPieces).
#pragma once

#include "model/records/ModelRecords.h"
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
