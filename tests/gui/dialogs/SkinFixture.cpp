/*
 * Writes a complete small skin into a temporary folder and opens dialogs on it. The texts here
 * depend on each other: the layout names templates by section, the templates name the bitmap and
 * the font, and the constructor writes those files under the same names. Opening a test dialog
 * loads its layout during window creation, after which the message pump and the stepped clock
 * bring it to a state whose screen colours can be read.
 */
#include "SkinFixture.h"

#include "gui/core/GuiLibrary.h"
#include "platform/user/Compositor.h"
#include "platform/user/Timer.h"

#include <fstream>
#include <vector>

namespace tev::test {

namespace {

constexpr const char* kTemplates = R"([general]
dibStandard=back.bmp

[Dialog.Main]
controlClass=CZQ_BeautyDialog
options=ZQBDLG_OPT_INIT|ZQBDLG_OPT_BACKGROUNDDIB|ZQBDLG_OPT_CAPTIONBARHEIGHT|ZQBDLG_OPT_REGIONCORNERS|ZQBDLG_OPT_DARKEN_SURFACE|ZQBDLG_OPT_CAPTIONFONT
flags=ZQBDLG_FLG_NO_DLGFRAME|ZQBDLG_FLG_DRAGNDROP|ZQBDLG_FLG_CREATE_DECORATIONWINDOW|ZQBDLG_FLG_CLOSE_BUTTON|ZQBDLG_FLG_MOUSE_REFLECT
backgroundColor=30,30,30
backgroundplacement=0,0,400,300
captionbar=24
regionCorners=40 40
darkensurface.targetAlpha=120
darkensurface.blendInDuration=200
darkensurface.blendOutDuration=100
darkensurface.blendColor=0,0,0
caption.flags=ZQBDLG_CFM_USEDIALOGTEXT
caption.path=fonts/caption
caption.fontcolor=250,250,0
caption.inactivecolor=100,100,100
caption.background=0,0,0
caption.position=30,4
caption.height=16
closeButtonTemplate=Button.Close

[Button.Ok]
controlClass=CZQ_UniButton

[Button.Close]
controlClass=CZQ_UniButton
options=ZQB_OPT_INIT
placement=0,0,10,10
)";

} // namespace

// Eight bands of 50 columns fill the 400-pixel picture. Column 120 falls in band 120 / 50 = 2,
// RGB(40, 40, 200). `x` must not be negative, since the index would be too.
COLORREF SkinBackgroundAt(int x, int)
{
    static const COLORREF bands[] = {RGB(200, 40, 40),  RGB(40, 200, 40),  RGB(40, 40, 200),   RGB(200, 200, 40),
                                     RGB(40, 200, 200), RGB(200, 40, 200), RGB(120, 120, 120), RGB(240, 160, 80)};
    return bands[(x / 50) % 8];
}

// Positions and alignments agree: in the 300 by 200 dialog IDOK ends at 290,190, which leaves the
// 10,10 of its `ok` line. The entries `wrongEdge` and `short` have 7 and 6 fields where the others
// have 11.
const char* const kTestLayout = R"([dialog]
name=TestDialog
text=ABC
template=Dialog.Main
position=0,0,300,200
controlTemplateFile=templates.ini
dialogIniFlags=ZQBDD_FLAG_NONE

[IDOK]
create=create
type=CZQ_UniButton
template=Button.Ok
position=220,160,290,190
style=WS_CHILD|WS_VISIBLE|BS_PUSHBUTTON
text=OK

[IDC_LIST]
create=create
type=CZQ_ListBox
template=Button.Ok
position=10,30,290,150
style=WS_CHILD|WS_VISIBLE|WS_BORDER
styleEx=WS_EX_CLIENTEDGE

[IDC_BROKEN]
create=Create
type=CZQ_Static
template=Button.Ok
position=1,1,2,2
style=WS_CHILD

[ALIGNMENT1]
ok=IDOK,0,0,0,ZQGUI_RIGHT,ZQGUI_BOTTOM,0,0,0,10,10
list=IDC_LIST,0,ZQGUI_LEFT,ZQGUI_TOP,ZQGUI_RIGHT,ZQGUI_BOTTOM,ZQGUI_SIZEX|ZQGUI_SIZEY,-10,-30,10,50
wrongEdge=IDC_LIST,IDOK,ZQGUI_TOP,0,0,0,0
short=IDOK,0,0,0,0,0
)";

SkinFolder::SkinFolder()
{
    SetDesktopColor(kDesktop);
    WriteBmp(dir / "back.bmp", 400, 300, SkinBackgroundAt);
    std::filesystem::create_directories(dir / "fonts");
    // Glyphs A, B and C, 4 pixels wide and black (the ink) with a white last column.
    WriteBmp(dir / "fonts/caption.bmp", 12, 10,
             [](int x, int) { return x % 4 == 3 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    // Three glyphs of width 4 account for the 12 columns of the bitmap. Codes 65 to 67 are A to C,
    // just the letters of the layout's text.
    WriteFileText(dir / "fonts/caption.bmp.description.txt",
                  "Caption\n1\n2\n0x3\n4\nGlyph. 65: 4\nGlyph. 66: 4\nGlyph. 67: 4\n");
    WriteFileText(dir / "templates.ini", kTemplates);
    WriteLayout("CTestDialog.ini", kTestLayout);
    CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder((overlay.Path().string() + "/").c_str());
}

// The overlay folder and the template cache are shared by the whole process, so both are reset
// here. The body runs before `dir` is deleted, so the folder still exists during the lookup.
SkinFolder::~SkinFolder()
{
    CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder("");
    if (CZQControlTemplateCacheEntry* entry = GetControlTemplate(Folder().c_str(), "templates.ini"))
        RemoveControlTemplate(entry);
}

void SkinFolder::WriteLayout(const std::string& name, const std::string& text) const
{
    WriteFileText(dir / name, text);
    GetCachedIniFile((Folder() + name).c_str(), true);
}

// True means that the window exists, even if its layout failed; that is told by `loaded`. The move
// keeps the size, so whatever the layout set during creation stays.
bool CTestSkinnedDialog::Open(int x, int y, DWORD style)
{
    DialogTemplate t;
    t.style = style;
    t.cx = 150;
    t.cy = 100;
    if (!CreateIndirect(t))
        return false;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow();
    Pump();
    return true;
}

BOOL CTestSkinnedDialog::OnInitDialog()
{
    CZQ_BeautyDialog::OnInitDialog();
    loaded = LoadLayout(m_skin.Folder().c_str(), m_layout.c_str(), this);
    return TRUE;
}

void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void Advance(unsigned ms, unsigned step)
{
    // The last step is cut to what remains: 50 ms in steps of 20 advance by 20, 20 and 10. A
    // `step` of 0 would never end.
    for (unsigned done = 0; done < ms; done += step) {
        AdvanceUserClock(std::min(step, ms - done));
        Pump();
    }
}

COLORREF ScreenAt(int x, int y)
{
    // Waiting messages are handled first, so that the composed screen includes paints still in the
    // queue.
    Pump();
    return ComposeScreen().ColorAt(x, y);
}

} // namespace tev::test
