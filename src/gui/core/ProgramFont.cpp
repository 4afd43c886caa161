#include "gui/core/ProgramFont.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/WindowsVersion.h"
#include "platform/gdi/FontLibrary.h"
#include "platform/gdi/GdiTypes.h"
#include "gui/core/GuiServices.h"

#include <string>

namespace {

std::string g_defaultFontName;

int AskFontLibrary(const Service<int()>& entry)
{
    try {
        return entry();
    } catch (...) {
        return 0;
    }
}

} // namespace

int InitProgramFont()
{
    const GuiServices& library = GetGuiServices();
    if (AskFontLibrary(library.IsOrvexFontAvailable))
        return 1;
    if (!AskFontLibrary(library.Init))
        return 0;
    return AskFontLibrary(library.IsOrvexFontAvailable);
}

const char* GetDefaultFontName(int flags)
{
    g_defaultFontName = "Arial";
    const GuiServices& library = GetGuiServices();
    if (!AskFontLibrary(library.IsOrvexFontAvailable)) {
        TracePrintf("Error: No Orvex-Font availiable, setting Arial for Default.\n");
        return g_defaultFontName.c_str();
    }
    if (flags & 1)
        return "HELVETICA HEAVY EXTENDED OBLIQUE";
    if (const char* name = library.FontName())
        g_defaultFontName = name;
    return g_defaultFontName.c_str();
}

BYTE GetFontQuality() { return IsWindows2000OrLater() ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY; }

void InstallGuiServices()
{
    GuiServices& library = GetGuiServices();
    library.IsOrvexFontAvailable = &CBHNFont::IsOrvexFontAvailable;
    library.Init = &CBHNFont::Init;
    library.FontName = &CBHNFont::FontName;
}

void RemoveGuiServices()
{
    GuiServices& library = GetGuiServices();
    library.IsOrvexFontAvailable = nullptr;
    library.Init = nullptr;
    library.FontName = nullptr;
}
