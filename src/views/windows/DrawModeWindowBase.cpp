/*
 * Holds the parts of the draw-mode windows that do not depend on the dialog class: choosing a
 * layout file, drawing a changed project's title, answering help hit tests and passing menu
 * commands to the main frame. The window template in the header calls these from its message and
 * listener methods. The title functions work as a pair, one fitting the text and the other
 * deciding whether to draw it.
 */
#include "views/windows/DrawModeWindowBase.h"

#include "mainframe/MainScreenNameTable.h"

#include "core/SpecialFolders.h"
#include "gui/core/DCLayer.h"
#include "gui/dialogs/SkinFiles.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kNameLimit = 259;
constexpr size_t kTitleBuffer = 260;

bool ProgramFileExists(const std::string& relative)
{
    char path[1024];
    GetProgramFilePath(path, relative.c_str(), static_cast<int>(sizeof(path)));
    std::error_code error;
    // With an error code passed in, a path that cannot be checked counts as absent instead of
    // throwing.
    return std::filesystem::exists(path, error);
}

int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// A line cut at the end with "..." until it fits width, on whole characters.
std::string Ellipsize(HDC dc, std::string text, int width)
{
    if (TextWidth(dc, text) <= width)
        return text;
    while (!text.empty()) {
        size_t end = text.size() - 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to its
        // first byte: for C3 A9 both bytes go. If nothing fits, the result is "..." alone, however
        // narrow the width.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
        if (TextWidth(dc, text + "...") <= width)
            break;
    }
    return text + "...";
}

} // namespace

std::string MainScreenLayoutName(const char* name, int screenWidth)
{
    if (!name || !*name)
        return {};
    std::string file(name, std::min(std::strlen(name), kNameLimit));
    // The variant is looked for where the layouts are read from.
    if (screenWidth <= 800 && ProgramFileExists(kMainScreenLayoutFolder + file + "_800.ini"))
        file += "_800";
    file += ".ini";
    // The design's variant is looked for beside the program, as the layout is.
    const std::string mapped = GetSkinFilePath(ProgramFilePath(kMainScreenLayoutFolder + file));
    return std::filesystem::path(mapped).filename().string();
}

std::string FitChangedProjectTitle(HDC dc, const char* title, const RECT& rect, UINT format)
{
    std::string text = "* ";
    text += title ? title : "";
    if (text.size() >= kTitleBuffer)
        text.resize(kTitleBuffer - 1);
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0 || (format & DT_SINGLELINE) != 0)
        text = Ellipsize(dc, text, rect.right - rect.left);
    // "* Song" becomes "Song *". Stars and spaces at the start of the title itself are dropped
    // too, and a title made of nothing else ends up as " *".
    const size_t start = text.find_first_not_of("* ");
    text.erase(0, start == std::string::npos ? text.size() : start);
    return text + " *";
}

bool DrawChangedProjectTitle(const StaticDrawTextInfo& info)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    CDC* dc = info.rc ? info.rc->GetDC() : nullptr;
    if (!project || project->pi_ChangeCount == 0 || !dc || !info.rect || !info.text)
        return false;
    HDC hdc = dc->GetSafeHdc();
    const std::string text = FitChangedProjectTitle(hdc, info.text, *info.rect, info.format);
    RECT rect = *info.rect;
    if (info.alphaPath) {
        HFONT font = info.font ? static_cast<HFONT>(info.font->GetSafeHandle()) : nullptr;
        const COLORREF colour = info.colour ? RGB(info.colour->r & 0xFF, info.colour->g & 0xFF, info.colour->b & 0xFF)
                                            : 0;
        DrawTextLayered(hdc, text.c_str(), &rect, 0, font, info.format, colour);
    } else {
        dc->DrawText(text.c_str(), -1, &rect, info.format);
    }
    return true;
}

LRESULT ViewHelpHitTest(HWND window, LPARAM point)
{
    const POINT at{static_cast<int16_t>(LOWORD(point)), static_cast<int16_t>(HIWORD(point))};
    // The call returns the window itself when no child is at the point. A child with id 1206 gives
    // 66742; one with id 0 or -1 falls through to the window's own id.
    HWND child = ::ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE);
    if (child && child != window)
        if (const int id = ::GetDlgCtrlID(child); id > 0)
            return id + 0x10000;
    if (const int id = ::GetDlgCtrlID(window); id != 0)
        return id + 0x50000;
    return 0;
}

bool IsWindowOrInside(HWND own, HWND window)
{
    if (!own)
        return false;
    // GetParent returns the owner of a popup window, so popups owned by this window count as
    // inside it.
    for (HWND w = window; w; w = ::GetParent(w))
        if (w == own)
            return true;
    return false;
}

UINT DisplayChangeNoTopmostMessage()
{
    // Registered once and kept, because WindowProc compares against it for messages its other
    // cases do not name.
    static const UINT message = RegisterWindowMessage("WM_DISPLAYCHANGE_NO_TOPMOST");
    return message;
}

bool CDrawModeWndBase::OnCommand(const CZQ_Sender&, int command)
{
    if (HWND mainFrame = GetMainFrameServices().GetMainFrameHwnd())
        ::SendMessage(mainFrame, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(command)), 0);
    return true;
}
