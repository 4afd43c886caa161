// The control classes the dialog designer can create by the class names of
// layout files. The skinned controls register themselves here when they are
// built; until a class is registered by them, the platform's standard
// control of the same kind stands in for it.
#pragma once

#include "gui/core/ControlTemplate.h"
#include "platform/mfc/Wnd.h"

#include <functional>
#include <string>

// What the layout file says of one control, handed to the class's setup
// (and to the designer's listeners before it, who may change it).
struct DesignerControlSetup {
    bool create = false; // false: take the dialog item of `id` over
    int id = -1;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    bool move = false; // rect is given
    std::string text;
    tagsZQControlTemplate templ;
};

struct DesignerControlClass {
    std::function<CWnd*()> make;
    std::function<bool(const CWnd*)> isInstance;
    // Creates the window or takes the item over, then applies the setup.
    // Empty for classes the dialog sets up itself.
    std::function<bool(CWnd* object, CWnd* parent, const DesignerControlSetup& setup)> setup;
    bool takesExtendedStyle = true;
    // Whether a click on this control closes its skinned dialog (a button
    // marked as a close button); empty for classes that never do.
    std::function<bool(const CWnd*)> closesDialog;
    // The screen rectangle a layout's position stands for, when the class's
    // window is larger than that (an edit enlarged by its own border);
    // empty for classes whose window rectangle is it.
    std::function<void(const CWnd*, RECT*)> placement;
};

// Registers (or replaces) the class of a layout-file type name.
void RegisterDesignerControlClass(const char* typeName, DesignerControlClass controlClass);
// The class of a type name, compared with exact case or without regard to
// case; null when none is registered.
const DesignerControlClass* FindDesignerControlClass(const char* typeName, bool exactCase);
