// The pictures of the transition symbols between objects: the arranger's
// in a default and a small size, the storyboard's tile, and the pictures
// of named transitions, which the main frame's skin provides. A name
// without a picture takes the default one.
#pragma once

#include "platform/win32/Geometry.h"

#include <functional>
#include <string>

class CDIB;

struct TransitionPictures {
    const CDIB* arrangerDefault = nullptr; // ar_transition_default
    const CDIB* arrangerSmall = nullptr;   // ar_transition_small
    const CDIB* storyboardDefault = nullptr;
    // The picture of a named transition: the skin's picture of the prefix
    // ("ar_transition_", "sb_transition_") and the name, else the fallback.
    std::function<const CDIB*(const std::string& name, const char* prefix, const CDIB* fallback)> named;
};
TransitionPictures& GetTransitionPictures();

// The arranger's picture for an icon rectangle of exactly the small
// picture's size, or the named one for exactly the default picture's size;
// none for any other size.
const CDIB* GetArrangerTransitionPicture(const std::string& name, const RECT& icon);
const CDIB* GetStoryboardTransitionPicture(const std::string& name);
