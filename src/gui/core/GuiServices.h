// Services of the GUI library for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"

struct GuiServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"GuiServices", 10, "GUI library"};

    // Empty: Without the font library every face falls back to Arial.
    SERVICE(IsOrvexFontAvailable, int(), 0);

    // Empty: Without the font library it cannot make its font available.
    SERVICE(Init, int(), 0);

    // Empty: No library face, so the default face stays Arial.
    SERVICE(FontName, const char*(), nullptr);
};

inline GuiServices& GetGuiServices() { return ServiceTable<GuiServices>(); }
