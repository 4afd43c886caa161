#include "views/TransitionPictures.h"

#include "pictures/DIB.h"

namespace {

const CDIB* Named(const std::map<std::string, const CDIB*>& pictures, const std::string& name, const CDIB* fallback)
{
    const auto found = pictures.find(name);
    return found != pictures.end() && found->second ? found->second : fallback;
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
    const bool small = t.arrangerDefault && icon.bottom - icon.top < t.arrangerDefault->GetHeight();
    if (small)
        return t.arrangerSmall;
    return Named(t.arrangerByName, name, t.arrangerDefault);
}

const CDIB* GetStoryboardTransitionPicture(const std::string& name)
{
    const TransitionPictures& t = GetTransitionPictures();
    return Named(t.storyboardByName, name, t.storyboardDefault);
}
