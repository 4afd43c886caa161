/*
 * Builds the recording and import panel and passes its work on to the main frame. Initialisation
 * loads the layout first, since the loops after it look up the controls the layout made, give them
 * their texts and attach this window as the buttons' listener. From then on pointer events rewrite
 * the description line, while clicks and tool tip requests are sent to the main frame. The last
 * functions make the panel available to the layout manager: its creation table holds a factory,
 * and the window it returns registers the dialog template on demand.
 */
#include "views/windows/ImportWindow.h"

#include "views/windows/DrawModeWindowBase.h"
#include "views/windows/MainScreenPanel.h"

#include "core/ResourceString.h"
#include "gui/controls/Static.h"
#include "mainframe/MainScreenNameTable.h"
#include "mainframe/LayoutWndManager.h"
#include "platform/mfc/Dialog.h"

namespace {

// One row ties a control id to a string id. The lookups go by control id, so the order of rows
// within a table has no effect on them.
struct ImportText {
    UINT control;
    UINT text;
};

// The buttons first, then the statics under them.
constexpr ImportText kButtonTexts[] = {
    {ID_RECDEC, 5721},      {ID_IMPORT_MEDIA, 5723},          {ID_RECORD_AV, 9236},
    {ID_DISCCOPYDEC, 5725}, {ID_VIDEO_RECORDER_LAYOUT, 5727},
};
constexpr ImportText kStaticTexts[] = {
    {IDC_STC_DESCRIPTION, IDS_NO_DESCRIPTION},
    {5728, 2735},
    {5729, 2736},
    {9237, 1787},
    {5730, 2759},
    {5731, 2771},
    {IDC_STC_HEADLINE, 5733},
};
// A button missing here still works, but pointing at it blanks the description line, because the
// lookup then ends in IDS_NO_DESCRIPTION.
constexpr ImportText kDescriptions[] = {
    {ID_RECDEC, 2735},      {ID_IMPORT_MEDIA, 2736},          {ID_RECORD_AV, 9236},
    {ID_DISCCOPYDEC, 2759}, {ID_VIDEO_RECORDER_LAYOUT, 2771},
};

// Limits what WindowProc forwards: a click from any other control stays with the dialog's own
// handling.
bool IsPanelButton(UINT id)
{
    for (const ImportText& t : kButtonTexts)
        if (t.control == id)
            return true;
    return false;
}

// String 8182 is empty: the table leaves it out.
std::string TextOf(UINT id) { return id == IDS_NO_DESCRIPTION ? std::string() : LoadStringChecked(id); }

} // namespace

IMPLEMENT_DYNAMIC(CImportWindow, CZQ_BeautyDialog)

UINT ImportButtonDescription(UINT button)
{
    for (const ImportText& d : kDescriptions)
        if (d.control == button)
            return d.text;
    return IDS_NO_DESCRIPTION;
}

CImportWindow::CImportWindow() : CZQPako_BeautyDialog(IDD_MAINSCREEN_PANEL, nullptr) {}

BOOL CImportWindow::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadMainScreenPanelLayout(*this, "CImportWindow.ini"))
        return FALSE;
    // The buttons' command states follow the program's, as the tool bars' do.
    EnterMainScreenButtons(*this);
    for (const ImportText& t : kButtonTexts)
        if (auto* button = dynamic_cast<CZQ_UniButton*>(GetLayoutControl(*this, t.control))) {
            button->SetWindowText(LoadStringChecked(t.text).c_str());
            // The dialog inherits the listener interface beside its dialog base, so the cast picks
            // the base the button's listener list works with.
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this));
        }
    for (const ImportText& t : kStaticTexts)
        if (auto* text = dynamic_cast<CZQ_Static*>(GetLayoutControl(*this, t.control)))
            text->SetWindowText(TextOf(t.text).c_str());
    return TRUE;
}

void CImportWindow::OnMouseEnter(const CZQ_Sender& sender, POINT*, UINT) { Describe(sender.m_nID); }

void CImportWindow::OnMouseMove(const CZQ_Sender& sender, POINT*) { Describe(sender.m_nID); }

void CImportWindow::Describe(UINT button)
{
    CWnd* description = GetLayoutControl(*this, IDC_STC_DESCRIPTION);
    if (!dynamic_cast<CZQ_Static*>(description))
        return;
    const std::string text = TextOf(ImportButtonDescription(button));
    CString shown;
    description->GetWindowText(shown);
    // Mouse moves arrive in quick succession over the same button. Comparing first avoids setting,
    // and so redrawing, a text that is already shown.
    if (text != static_cast<const char*>(shown))
        description->SetWindowText(text.c_str());
}

// A forwarded click carries just the control id, with notification code 0 and no window handle,
// which is the form of a menu command. Without a main frame, clicks and tool tip requests fall
// through to the base class.
LRESULT CImportWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The five buttons' commands are the main frame's, as its menu's are.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && IsPanelButton(LOWORD(wParam)))
        if (HWND mainFrame = GetMainFrameServices().GetMainFrameHwnd())
            return ::SendMessage(mainFrame, WM_COMMAND, LOWORD(wParam), 0);
    if (message == WM_HELPHITTEST)
        return ViewHelpHitTest(m_hWnd, lParam);
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        HWND mainFrame = GetMainFrameServices().GetMainFrameHwnd();
        if (header && static_cast<int>(header->code) == kToolTipTextRequest && mainFrame)
            return ::SendMessage(mainFrame, message, wParam, lParam);
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void RegisterMainScreenPanelTemplate()
{
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 186;
    t.cy = 90;
    RegisterDialogTemplate(IDD_MAINSCREEN_PANEL, t);
}

int CImportWindowLayoutWnd::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    // The template is shared by id, so it is registered once, by whichever panel needs it first.
    if (!FindDialogTemplate(IDD_MAINSCREEN_PANEL))
        RegisterMainScreenPanelTemplate();
    // A child window needs its parent when it is made.
    if (!Create(IDD_MAINSCREEN_PANEL, CWnd::FromHandle(parent)))
        return 0;
    ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS);
    RegisterLayoutWindow("Import", id, nullptr);
    return 1;
}

void RegisterImportLayoutWindow()
{
    auto& table = CLayoutWndManager::CreationTable();
    // The id is looked up first, so a second call leaves one row in the table.
    for (const _creationEntry& entry : table)
        if (entry.id == LAYOUT_WINDOW_VISIBLE_IMPORT)
            return;
    table.push_back({[]() -> CLayoutWnd* { return new CImportWindowLayoutWnd; }, LAYOUT_WINDOW_VISIBLE_IMPORT, 0});
}
