#include "views/SkinPieces.h"

StoryboardSlideMetrics& GetStoryboardSlideMetrics()
{
    static StoryboardSlideMetrics metrics;
    return metrics;
}

int32_t GetStoryboardSlideWidth(bool withSpacing)
{
    const StoryboardSlideMetrics& m = GetStoryboardSlideMetrics();
    return m.slideWidth + (withSpacing ? m.spacing : 0);
}

int32_t GetStoryboardSlideHeight() { return GetStoryboardSlideMetrics().slideHeight; }

int32_t GetStoryboardSlideSpacing() { return GetStoryboardSlideMetrics().spacing; }

bool GetStoryboardSlideFrameRect(RECT* target)
{
    if (!target)
        return false;
    *target = GetStoryboardSlideMetrics().frame;
    return true;
}
