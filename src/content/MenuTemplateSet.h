// The disc menu templates tev4 ships: each a movie project with a
// background picture and one or more windows where the disc's movies play
// (placeholder objects named in the ini file beside the project), the
// buttons' band at the bottom left free for the disc maker.
#pragma once

#include <string>
#include <vector>

class ContentSession;

// Below the content folder.
constexpr const char* kShippedMenuTemplateFolder = "DiscMenus";

struct MenuWindowLook {
    double left, top, width, height; // parts of the frame
};

struct MenuTemplateLook {
    const char* file;                // project file name without extension
    unsigned char top[3], bottom[3]; // the background's gradient, red, green, blue
    std::vector<MenuWindowLook> windows;
    double loopSeconds; // where the menu starts to loop again
};

const std::vector<MenuTemplateLook>& ShippedMenuTemplates();

[[nodiscard]] bool WriteMenuTemplates(ContentSession& session, const std::string& folder);
