/*
 * Gives a dialog its own colours by swapping two program-wide values for its lifetime. The
 * constructor saves them, sets the dark scheme and creates the brushes, and the destructor undoes
 * this. The paint handlers read the shared values again each time, while the two member brushes
 * keep the scheme's colours.
 */
#include "shell/BrushDialog.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Messages.h"

namespace {

// CTLCOLOR kinds of the edit and list-box controls.
constexpr UINT kCtlColorEdit = WM_CTLCOLOREDIT - WM_CTLCOLORMSGBOX;
constexpr UINT kCtlColorListBox = WM_CTLCOLORLISTBOX - WM_CTLCOLORMSGBOX;

} // namespace

// Returned by reference, so the same function serves to read the colour and to replace it.
COLORREF& ProgramDialogBackgroundColor()
{
    static COLORREF colour = RGB(212, 208, 200);
    return colour;
}

COLORREF& ProgramControlBackgroundColor()
{
    static COLORREF colour = RGB(255, 255, 255);
    return colour;
}

BEGIN_MESSAGE_MAP(CMyBeautyDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CMyBeautyDialog::CMyBeautyDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_savedDialogBackground(ProgramDialogBackgroundColor()),
      m_savedControlBackground(ProgramControlBackgroundColor())
{
    // The old values were saved in the initialiser list, before these assignments overwrite them.
    ProgramDialogBackgroundColor() = kBeautyDialogBackground;
    ProgramControlBackgroundColor() = kBeautyControlBackground;
    m_backgroundBrush = CreateSolidBrush(kBeautyDialogBackground);
    m_controlBrush = CreateSolidBrush(kBeautyControlBackground);
}

CMyBeautyDialog::~CMyBeautyDialog()
{
    ProgramDialogBackgroundColor() = m_savedDialogBackground;
    ProgramControlBackgroundColor() = m_savedControlBackground;
    DeleteObject(m_backgroundBrush);
    DeleteObject(m_controlBrush);
}

BOOL CMyBeautyDialog::OnEraseBkgnd(CDC* dc)
{
    RECT client{};
    GetClientRect(&client);
    HBRUSH brush = CreateSolidBrush(ProgramDialogBackgroundColor());
    ::FillRect(dc->GetSafeHdc(), &client, brush);
    DeleteObject(brush);
    // TRUE tells the system that the background is done, so it does not erase again.
    return TRUE;
}

HBRUSH CMyBeautyDialog::OnCtlColor(CDC* dc, CWnd*, UINT kind)
{
    const bool field = kind == kCtlColorEdit || kind == kCtlColorListBox;
    if (dc) {
        dc->SetTextColor(field ? RGB(255, 255, 255) : RGB(0, 0, 0));
        dc->SetBkColor(field ? ProgramControlBackgroundColor() : ProgramDialogBackgroundColor());
    }
    // The brush stays owned by the dialog, which deletes it in its destructor.
    return field ? m_controlBrush : m_backgroundBrush;
}
