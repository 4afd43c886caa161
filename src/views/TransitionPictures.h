// The pictures of the transition symbols between objects: the arranger's
// in a default and a small size, the storyboard's tile, and the pictures
// of named transitions, which the main frame's skin provides. A name
// without a picture takes the default one.
#pragma once

#include "platform/win32/Geometry.h"

#include <map>
#include <string>

class CDIB;

struct TransitionPictures {
    const CDIB* arrangerDefault = nullptr; // ar_transition_default
    const CDIB* arrangerSmall = nullptr;   // ar_transition_small
    const CDIB* storyboardDefault = nullptr;
    std::map<std::string, const CDIB*> arrangerByName;
    std::map<std::string, const CDIB*> storyboardByName;
};
TransitionPictures& GetTransitionPictures();

// The picture of the name in the size of the icon rectangle (the small one
// for an icon lower than the default picture).
const CDIB* GetArrangerTransitionPicture(const std::string& name, const RECT& icon);
const CDIB* GetStoryboardTransitionPicture(const std::string& name);
