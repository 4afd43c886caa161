// A clickable link: its text shows in the normal colour, turns to the hover
// colour under the mouse and to the click colour when clicked; clicks and
// hovers are reported to its listeners and passed up the tree.
#pragma once

#include "gui/render/SimpleString.h"

class HyperLink : public SimpleString {
public:
    // Answers true for every event, so a user redraws while a link is present.
    bool OnMouse(const EntityMouseEvent& event) override;
    // The style's colour becomes the link's normal colour.
    void SetStyle(const TextStyle& style) override;

    void SetNavigateURL(const std::string& target) { m_target = target; }
    std::string GetNavigateURL() const { return m_target; }

    static constexpr ColorRGB kHoverColor{80, 120, 255};
    static constexpr ColorRGB kClickColor{10, 0, 130};

private:
    std::string m_target;
    ColorRGB m_normal{0, 0, 255};
};
