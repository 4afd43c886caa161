// The skin pieces the drawing of the views takes: the storyboard slide
// metrics. Until the main frame loads the designed skin they come from the
// plain pictures of the skin folder (LoadSkinPieces).
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>

struct StoryboardSlideMetrics {
    int32_t slideWidth = 0; // of the slide picture
    int32_t slideHeight = 0;
    int32_t spacing = 0;           // the gap between two slides
    RECT frame = {-1, -1, -1, -1}; // the picture area inside a slide
};

StoryboardSlideMetrics& GetStoryboardSlideMetrics();
int32_t GetStoryboardSlideWidth(bool withSpacing);
int32_t GetStoryboardSlideHeight();
int32_t GetStoryboardSlideSpacing();
// False without a target.
bool GetStoryboardSlideFrameRect(RECT* target);
