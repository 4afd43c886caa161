#include "gui/core/GuiLibrary.h"

#include "core/IniFileReader.h"
#include "gui/core/DialogFont.h"
#include "gui/core/SkinIni.h"
#include "gui/core/StringAndIntTable.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int g_libraryFlags = 0;
bool g_glassFrame = false;
CZQStringAndIntTable* g_flagTable = nullptr;

LOGFONT& DefaultLogFont()
{
    static LOGFONT font = [] {
        LOGFONT lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(lf.lfFaceName, "Tahoma");
        return lf;
    }();
    return font;
}

// The platform reports a fixed pre-glass system class, so the glass frame
// never comes on by itself.
bool IsGlassCapableSystem() { return false; }

// The library's process-wide objects live from static construction to exit.
struct GuiLibraryStatics {
    GuiLibraryStatics()
    {
        CreateIniCache();
        if (!g_flagTable)
            g_flagTable = new CZQStringAndIntTable;
    }
    ~GuiLibraryStatics()
    {
        delete g_flagTable;
        g_flagTable = nullptr;
        ReleaseIniCache();
    }
};
GuiLibraryStatics g_statics;

bool ReadLibraryValue(CZQIniFileReader& reader, const char* key, char (&value)[512])
{
    value[0] = '\0';
    reader.GetString("library", key, "", value, sizeof value, nullptr);
    return value[0] != '\0';
}

} // namespace

bool InitGuiLibrary(const GuiLibraryInit& init)
{
    g_libraryFlags = init.flags;
    SetLibraryCharSet(init.charSet);
    LOGFONT lf;
    GetDefaultLogFont(&lf);
    lf.lfCharSet = init.charSet;
    SetDefaultLogFont(&lf);
    if ((init.flags & 0x2) && IsGlassCapableSystem())
        EnableGlassFrame(true);

    CString path = init.folder + init.file;
    if (path.IsEmpty())
        return true;
    auto reader = std::make_unique<CZQIniFileReader>();
    if (!reader->Open(path))
        return false;
    char value[512];
    if (ReadLibraryValue(*reader, "forcefont", value)) {
        SetDialogFontMode(static_cast<int>(std::atol(value)));
        if (ReadLibraryValue(*reader, "asianfont", value)) {
            CString face = value;
            int size = 8;
            if (ReadLibraryValue(*reader, "asianfontsize", value))
                size = static_cast<int>(std::atol(value));
            SetDialogFont(face, static_cast<WORD>(size));
        }
    }
    int joystick = 0;
    if (ReadLibraryValue(*reader, "useJoystick", value))
        joystick = static_cast<int>(std::atol(value));
    if (joystick == 1)
        g_libraryFlags |= 0x1;
    else
        g_libraryFlags &= ~0x1;
    return true;
}

int GetGuiLibraryFlags() { return g_libraryFlags; }

bool SetUseJoystick(bool on)
{
    bool previous = (g_libraryFlags & 0x1) != 0;
    if (on)
        g_libraryFlags |= 0x1;
    else
        g_libraryFlags &= ~0x1;
    return previous;
}

CZQStringAndIntTable* GetStringAndIntTable() { return g_flagTable; }

void GetDefaultLogFont(LOGFONT* out)
{
    if (out)
        *out = DefaultLogFont();
}

void SetDefaultLogFont(const LOGFONT* font)
{
    if (font)
        DefaultLogFont() = *font;
}

bool EnableGlassFrame(bool on)
{
    bool previous = g_glassFrame;
    g_glassFrame = on;
    return previous;
}

bool IsGlassFrameEnabled() { return g_glassFrame; }
