// The main frame's skinned caption, border and caption buttons, and the
// project frames' caption buttons from the skin.
#include "mainframe/MainFrame.h"

#include "gui/core/ProgramFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "model/records/ModelRecords.h"
#include "shell/Tev4Doc.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr COLORREF kCaptionText = RGB(255, 255, 255);
constexpr COLORREF kPictureBackground = RGB(0, 0, 0);
// The caption text keeps clear of the icon on the left and the buttons on the right.
constexpr int kTextLeft = 25;
constexpr int kTextRight = 60;
constexpr int kTextGap = 4;
constexpr int kIconSize = 16;
// The caption's height when the system names no caption font.
constexpr int kCaptionPoints = 12;

} // namespace

// Installs the skin's caption where there is a title picture and the window has a border or
// caption style, then takes over the MDI client, and last builds the look of the project frames'
// buttons. That look is handed on by address, so it is kept in a member.
void CMainFrame::SetUpSkinnedFrame()
{
    const MainFramePieces& p = *m_framePieces;
    if (!p.title.IsEmpty() && (GetStyle() & (WS_BORDER | WS_DLGFRAME)))
        m_captionPainter.Install(this, WM_USER);
    if (m_hWndMDIClient && m_mdiClient.SubclassWindow(m_hWndMDIClient))
        m_mdiClient.RegisterLayoutWindow("MDIClient", LAYOUT_WINDOW_VISIBLE_MDICLIENT, nullptr);
    // The project frames' buttons: all four pictures or none, for their
    // hit test and drawing rely on every one.
    for (const auto& button : p.childButtons)
        if (button[0].IsEmpty() || button[1].IsEmpty()) {
            SetCaptionButtonLook(nullptr);
            return;
        }
    // The first picture, close in its normal state, sets the size for all eight bitmaps.
    m_childButtonLook.width = p.childButtons[0][0].GetWidth();
    m_childButtonLook.height = p.childButtons[0][0].GetHeight();
    m_childButtonLook.margin = GetFrameMetrics().border;
    // The skin's order: close, maximise, restore, minimise.
    const CaptionPicture order[] = {kCaptionClose, kCaptionMaximize, kCaptionRestore, kCaptionMinimize};
    for (int i = 0; i < 4; ++i) {
        const int w = m_childButtonLook.width, h = m_childButtonLook.height;
        p.childButtons[i][0].ToBitmap(&m_childButtonLook.normal[order[i]], w, h, kPictureBackground);
        p.childButtons[i][1].ToBitmap(&m_childButtonLook.highlighted[order[i]], w, h, kPictureBackground);
    }
    SetCaptionButtonLook(&m_childButtonLook);
}

// Makes both fonts unless both are there already. If only one exists, it is deleted first, or its
// handle would be lost when the new one is stored.
void CMainFrame::CreateCaptionFonts()
{
    if (m_systemCaptionFont && m_captionTextFont)
        return;
    DeleteCaptionFonts();
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONT caption{};
    if (::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        caption = metrics.lfCaptionFont;
    else
        caption.lfHeight = -kCaptionPoints;
    m_systemCaptionFont = ::CreateFontIndirect(&caption);
    // The program's face at 12 points, at the height of the system's caption.
    LOGFONT program{};
    program.lfHeight = caption.lfHeight;
    program.lfWeight = FW_NORMAL;
    program.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(program.lfFaceName, sizeof program.lfFaceName, "%s", GetDefaultFontName(0));
    m_captionTextFont = ::CreateFontIndirect(&program);
}

void CMainFrame::DeleteCaptionFonts()
{
    // Clearing the handles lets CreateCaptionFonts make new ones and makes a second call do
    // nothing.
    for (HFONT* font : {&m_systemCaptionFont, &m_captionTextFont}) {
        if (*font)
            ::DeleteObject(*font);
        *font = nullptr;
    }
}

LRESULT CMainFrame::OnPaintCaption(WPARAM, LPARAM lParam)
{
    auto* record = reinterpret_cast<const CaptionPaintRecord*>(lParam);
    // A null record is the request to drop the fonts; the next paint makes them again with the
    // system's settings of that time.
    if (!record) {
        DeleteCaptionFonts();
        return 0;
    }
    const CZQ_DIB& title = m_framePieces->title;
    if (title.IsEmpty())
        return 0;
    FrameMetrics& metrics = GetFrameMetrics();
    // GetFrameMetrics returns a reference, so the border set here holds for its other callers too;
    // a zero from Windows keeps the old one.
    if (const int border = ::GetSystemMetrics(SM_CXFRAME))
        metrics.border = border;
    const int d = metrics.border;
    HDC dc = record->dc;
    const int mode = ::SetStretchBltMode(dc, HALFTONE);
    StretchPiece(dc, title, {0, 0, record->width, record->height}, {4, 4, title.GetWidth() - 8, title.GetHeight() - 4});
    ::SetStretchBltMode(dc, mode);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // Button places are reckoned from the window's corner; the -d offsets shift them for this
    // device context, where DrawCaptionButtons with its window context needs none.
    DrawFrameCaptionButtons(dc, *m_framePieces, m_pressedCaptionButton, window.right - window.left, -d, -d);
    CreateCaptionFonts();
    // The class's small icon, while the program's own icon is there to be had.
    const HICON icon = reinterpret_cast<HICON>(::GetClassLongPtr(m_hWnd, GCLP_HICONSM));
    if (icon && ::LoadIcon(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)))
        ::DrawIconEx(dc, 0, 0, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);

    CDocument* document = GetActiveDocument();
    const ProjektInfo* project = GetActiveProject();
    const std::string text = BuildCaptionText(m_strTitle.GetString(),
                                              document ? document->GetTitle().GetString() : nullptr,
                                              project && project->pi_ChangeCount != 0);
    // Left of the buttons too, for a narrow caption (the minimised frame's bar).
    const int buttonsLeft = m_framePieces->close[1].IsEmpty()
                                ? record->width
                                : FrameCaptionButtonRect(*m_framePieces, 2, window.right - window.left).left - d;
    // With a record 800 wide and buttons from 720 the text ends at min(740, 716) = 716, which
    // leaves 691 of room.
    RECT place{kTextLeft, 0, std::min(record->width - kTextRight, buttonsLeft - kTextGap), record->height};
    if (m_captionFont.IsLoaded()) {
        // The glyph sheet draws every character as it stands.
        std::string plain = text;
        // DrawText shows a doubled ampersand as a single one; the glyph sheet would show both.
        if (const size_t amp = plain.find(" && "); amp != std::string::npos)
            plain.replace(amp, 4, " & ");
        // A caption 22 high gives text 16 high, drawn 3 from the top; the lower limit of 1 covers
        // very low captions.
        const int height = std::max(1, record->height - 6);
        const int room = place.right - place.left;
        // Shortened a whole character at a time: a cut UTF-8 sequence would not read as UTF-8.
        while (!plain.empty() && m_captionFont.MeasureLine(plain.c_str(), int(plain.size()), height) > room)
            while (!plain.empty()) {
                // Bytes of the form 10xxxxxx continue a character. For "é", C3 A9, A9 is dropped
                // and the loop goes on; C3 is dropped and ends it.
                const unsigned char last = static_cast<unsigned char>(plain.back());
                plain.pop_back();
                if ((last & 0xC0) != 0x80)
                    break;
            }
        m_captionFont.SetTextColor(kCaptionText);
        m_captionFont.SetBackground(dc, &place);
        m_captionFont.DrawTextLine(dc, place.left, (record->height - height) / 2, plain.c_str(), int(plain.size()),
                                   height);
        return 0;
    }
    // The system's caption font when the program's face could not be had.
    HGDIOBJ old = ::SelectObject(dc, m_captionTextFont ? m_captionTextFont : m_systemCaptionFont);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kCaptionText);
    ::DrawText(dc, text.c_str(), -1, &place, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_LEFT);
    ::SelectObject(dc, old);
    return 0;
}

void CMainFrame::OnNcPaint()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc) {
        Default();
        return;
    }
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    const int W = window.right - window.left, H = window.bottom - window.top;
    // With border pieces the skin paints the border alone; its thickness is half of what the
    // window has beyond the client area, so 1000 against 984 gives 8. Otherwise Windows paints
    // first and the skin goes over it.
    if (m_framePieces->HasBorderPieces()) {
        PaintBorderPieces(dc, *m_framePieces, W, H, (W - client.right) / 2, (H - client.bottom) / 2);
    } else {
        Default();
        PaintFrameBorder(dc, *m_framePieces, *m_arrangerPieces, W, H, ActiveLayoutIsEmbedded());
    }
    ::ReleaseDC(m_hWnd, dc);
}

// The window's rectangle is in screen coordinates, so subtracting its corner gives the point
// within the whole window, borders included. The result is 0 when no button is hit.
int CMainFrame::CaptionButtonAtScreenPoint(POINT screen) const
{
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    return FrameCaptionButtonAt(*m_framePieces, POINT{screen.x - window.left, screen.y - window.top},
                                window.right - window.left);
}

void CMainFrame::DrawCaptionButtons()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    DrawFrameCaptionButtons(dc, *m_framePieces, m_pressedCaptionButton, window.right - window.left, 0, 0);
    ::ReleaseDC(m_hWnd, dc);
}

// Starts a press, which lives in m_pressedCaptionButton: 0 none, 1 close, 2 minimise, 3 maximise
// or restore, 4 held with the pointer off the buttons. The capture brings the moves and the
// release to this window even from outside it, as client-area messages for OnMouseMove and
// OnLButtonUp.
void CMainFrame::OnNcLButtonDown(UINT, CPoint point)
{
    const int id = CaptionButtonAtScreenPoint(point);
    if (!id) {
        Default();
        return;
    }
    m_pressedCaptionButton = id;
    ::SetCapture(m_hWnd);
    DrawCaptionButtons();
}

void CMainFrame::OnMouseMove(UINT, CPoint point)
{
    if (!m_pressedCaptionButton) {
        Default();
        return;
    }
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    const int id = CaptionButtonAtScreenPoint(screen);
    // 4 keeps the press alive while no button is under the pointer; 0 would end it, and coming
    // back would press nothing.
    const int now = id ? id : 4;
    if (now != m_pressedCaptionButton) {
        m_pressedCaptionButton = now;
        DrawCaptionButtons();
    }
}

void CMainFrame::OnLButtonUp(UINT, CPoint)
{
    // The button under the pointer at the release counts, not the one first pressed: down on 1,
    // moved to 2, minimises. 4 matches no case and does nothing.
    const int pressed = m_pressedCaptionButton;
    if (!pressed) {
        Default();
        return;
    }
    ::ReleaseCapture();
    // Cleared and redrawn before the action, which may hide or close the window.
    m_pressedCaptionButton = 0;
    DrawCaptionButtons();
    switch (pressed) {
    // Posted, so this handler has returned before OnClose and its questions run.
    case 1: PostMessage(WM_CLOSE); break;
    case 2: ShowWindow(SW_MINIMIZE); break;
    case 3: SendMessage(WM_COMMAND, ::IsZoomed(m_hWnd) ? ID_MAIN_RESTORE : ID_MAIN_MAXIMIZE); break;
    default: break;
    }
}
