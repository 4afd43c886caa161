/*
 * Holds the skin's measurements and pictures in function-local statics, each created on first use
 * and shared by all callers. The accessors that return references let a loader fill the same
 * objects that the small getters read. Until then sizes are zero, places are -1 and pictures are
 * null.
 */
#include "views/SkinPieces.h"

#include "pictures/DIB.h"

#include "model/TrackObjects.h"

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

ScrollBarSkin& GetScrollBarSkin()
{
    static ScrollBarSkin skin;
    return skin;
}

int32_t GetStoryboardScrollMargin() { return GetStoryboardSlideMetrics().transitionWidth / 2; }

// Transitions are not counted. Five slides with four transitions, at 120 wide plus 10 spacing,
// give 130 * 6 = 780; without a project or track the result is one slide's width.
int32_t GetStoryboardContentWidth(ProjektInfo* p)
{
    int32_t slides = 0;
    if (SampleInfo* first = p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr)
        for (auto* o = FirstEntry<PlayListEntry>(&first->si_PlayListEntryList); o; o = NextEntry(o))
            slides += !IsTransitionObject(o);
    return GetStoryboardSlideWidth(true) * (slides + 1);
}

StoryboardSlideSkin& GetStoryboardSkin()
{
    static StoryboardSlideSkin skin;
    return skin;
}

namespace {

// True means only that a target was given; the place copied may still be the unset -1 rectangle.
bool CopyPlace(RECT* target, const RECT& source)
{
    if (!target)
        return false;
    *target = source;
    return true;
}

} // namespace

bool GetStoryboardTimeRect(RECT* target) { return CopyPlace(target, GetStoryboardSkin().time); }

bool GetStoryboardTextRect(RECT* target) { return CopyPlace(target, GetStoryboardSkin().text); }

bool GetStoryboardSpareRect(RECT* target) { return CopyPlace(target, GetStoryboardSkin().spare); }

bool GetStoryboardDragFrameRect(RECT* target) { return CopyPlace(target, GetStoryboardSkin().dragFrame); }

const CDIB* GetStoryboardDragSlide() { return GetStoryboardSkin().dragSlide; }

const CDIB*& DragObjectPicture()
{
    static const CDIB* picture = nullptr;
    return picture;
}

void KeepDragObjectPicture(const BITMAPINFOHEADER* header, const BYTE* bits)
{
    // Being static, the copy outlives the call, so the pointer handed out stays valid. A missing
    // header, missing bits or a failed creation sets the pointer to null.
    static CDIB kept;
    DragObjectPicture() = header && bits && kept.CreateFromPackedDib(header, bits) ? &kept : nullptr;
}
