/*
 * Opens skinned pop-up menus beside a control and sets the item states of object menus.
 * ShowCutMenu and ShowMovieSelectorMenu each find a control, take its screen rectangle and hand it
 * to ShowDocumentPopupMenu, which loads the menu, adds the open movies where needed, sets the font
 * and tracks it. ApplyDocumentCommandStates is a separate path that runs a finished menu through
 * the document's update rules.
 */
#include "shell/DocumentPopupMenus.h"

#include "shell/NewProjectDocument.h"
#include "shell/Tev4Doc.h"
#include "transport/controls/OwnerDrawnMenu.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "gui/core/ProgramFont.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Menu.h"
#include "platform/user/Window.h"

#include <cstring>

namespace {

// The item in the movie menus that gives way to the list of open movies.
constexpr UINT kMoviePlaceholder = 33420;
constexpr UINT kMovieSelector = 33490;

// The item pictures of the pop-up menus and their style (6: the default
// style, without the icon column of the main menus).
constexpr const char* kMenuPictures = "bitmaps\\menu.bmp";
constexpr DWORD kPopupMenuStyle = 6;

// One entry per arrangement shown in a view, in list order, from the top.
void InsertOpenMovieEntries(JX_Menu& menu)
{
    // The placeholder goes even when no movie is listed, so it never shows to the user.
    menu.DeleteMenu(kMoviePlaceholder, MF_BYCOMMAND);
    if (!SampleBase)
        return;
    // The index counts every project in the list, the position only those with a view. With three
    // projects and no view for the second, the ids are 32854 and 32856 at positions 0 and 1, so an
    // id less kFirstOpenMovie is the place in the whole list.
    UINT index = 0, position = 0;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p), ++index)
        if (HasProjektView(p))
            menu.InsertItem(position++, MF_BYPOSITION | MF_OWNERDRAW, kFirstOpenMovie + index,
                            NameWithoutExtension(p->pi_FileName).c_str());
}

LOGFONT MenuFont()
{
    LOGFONT font{};
    // A negative height asks for the size of the characters, not of the whole text cell.
    font.lfHeight = -11;
    font.lfWeight = 400;
    font.lfCharSet = 1;
    font.lfOutPrecision = 1;
    font.lfClipPrecision = 2;
    font.lfQuality = GetFontQuality();
    font.lfPitchAndFamily = 34;
    // The copy stops one byte short and the structure starts zeroed, so a long font name still
    // ends in a null.
    std::strncpy(font.lfFaceName, GetDefaultFontName(0), sizeof font.lfFaceName - 1);
    return font;
}

// The last descendant of the window with the control id.
HWND FindLastControl(HWND parent, int id)
{
    HWND found = nullptr;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id)
            found = child;
        // The search goes on after a match, so a later sibling replaces an earlier one and a match
        // inside a child replaces the child itself.
        if (HWND inner = FindLastControl(child, id))
            found = inner;
    }
    return found;
}

} // namespace

void ShowDocumentPopupMenu(UINT menuId, const RECT& at, bool alignRight, bool useBottom)
{
    JX_Menu menu;
    menu.LoadSkinColors();
    if (!menu.LoadFromResource(menuId, kMenuPictures, kPopupMenuStyle))
        return;
    if (menuId == kMovieMenu || menuId == kMovieSelectorMenu)
        InsertOpenMovieEntries(menu);
    menu.SetLogFont(MenuFont());
    menu.SetFontSize(11, 11);
    // The flag and the x coordinate must change together: for a rectangle from 100 to 160 the menu
    // ends at 160 when aligned right and otherwise starts at 100.
    const UINT flags = TPM_RIGHTBUTTON | (alignRight ? TPM_RIGHTALIGN : 0u);
    (void)CZQMenu_TrackPopup(&menu, flags, alignRight ? at.right : at.left, useBottom ? at.bottom : at.top,
                             AfxGetMainWnd(), nullptr);
}

void ShowCutMenu()
{
    // WM_COMMAND carries the control's handle in lParam; from a menu or an accelerator it is zero,
    // and no menu opens.
    const MSG* message = CWnd::GetCurrentMessage();
    HWND control = message && message->message == WM_COMMAND ? reinterpret_cast<HWND>(message->lParam) : nullptr;
    RECT at{};
    if (control && ::GetWindowRect(control, &at))
        ShowDocumentPopupMenu(kCutPopupMenu, at, true, true);
}

void ShowMovieSelectorMenu(ProjektInfo* project)
{
    CWnd* frame = project ? static_cast<CWnd*>(project->pi_FrameWindow) : nullptr;
    HWND control = frame ? FindLastControl(frame->GetSafeHwnd(), kMovieSelector) : nullptr;
    RECT at{};
    if (control && ::GetWindowRect(control, &at))
        ShowDocumentPopupMenu(kMovieSelectorMenu, at, true, true);
}

namespace {

void ApplyStates(CMenu* menu, CCmdTarget* rules)
{
    CCmdUI state;
    state.m_pMenu = menu;
    state.m_nIndexMax = menu->GetMenuItemCount();
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        if (HMENU sub = ::GetSubMenu(menu->m_hMenu, static_cast<int>(i))) {
            // A submenu that already has a lasting CMenu object is used through it; otherwise a
            // temporary wrapper serves.
            CMenu* level = CMenu::FromHandlePermanent(sub);
            ApplyStates(level ? level : CMenu::FromHandle(sub), rules);
            continue;
        }
        const UINT id = menu->GetMenuItemID(static_cast<int>(i));
        // Separators have id 0 and submenu items -1; neither carries a command to update.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        state.m_nIndex = i;
        state.m_nID = id;
        // FALSE stops DoUpdate from greying an item for which the document has no handler.
        state.DoUpdate(rules, FALSE);
    }
}

} // namespace

void ApplyDocumentCommandStates(CMenu* menu, ProjektInfo* project)
{
    CTev4Doc* document = project ? FindProjektDocument(project) : nullptr;
    if (menu && menu->GetSafeHmenu() && document)
        ApplyStates(menu, document);
}
