/*
 * Chooses the bitmap for a transition symbol by icon size and name from one shared set of
 * pictures, which has to be filled before lookups can find any.
 */
#include "views/TransitionPictures.h"

#include "pictures/DIB.h"

namespace {

const CDIB* Named(const std::string& name, const char* prefix, const CDIB* fallback)
{
    // Calling an empty std::function would throw, so the fallback is returned until a lookup is
    // set.
    const TransitionPictures& t = GetTransitionPictures();
    return t.named ? t.named(name, prefix, fallback) : fallback;
}

bool HasSizeOf(const RECT& r, const CDIB* picture)
{
    return picture && r.right - r.left == picture->GetWidth() && r.bottom - r.top == picture->GetHeight();
}

} // namespace

TransitionPictures& GetTransitionPictures()
{
    static TransitionPictures pictures;
    return pictures;
}

const CDIB* GetArrangerTransitionPicture(const std::string& name, const RECT& icon)
{
    const TransitionPictures& t = GetTransitionPictures();
    // Tested first, so the small picture wins if both have the same size.
    if (HasSizeOf(icon, t.arrangerSmall))
        return t.arrangerSmall;
    if (HasSizeOf(icon, t.arrangerDefault))
        return Named(name, "ar_transition_", t.arrangerDefault);
    return nullptr;
}

const CDIB* GetStoryboardTransitionPicture(const std::string& name)
{
    return Named(name, "sb_transition_", GetTransitionPictures().storyboardDefault);
}
