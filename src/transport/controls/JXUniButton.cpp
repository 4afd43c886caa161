/*
 * Runs a picture button on top of a static control. Init takes over the settings, loads the
 * pictures and fixes the drawing rectangle; the later handlers depend on the flags, id and
 * rectangle it stores. Mouse, enable and check messages change a few state flags and invalidate
 * the window, and painting then picks picture and caption from those flags alone. Normally the
 * picture is composed on a memory surface and copied in one blit; direct mode draws straight onto
 * the window. Results leave as WM_COMMAND messages posted to the parent, while the help text goes
 * to a sibling control.
 */
#include "transport/controls/JXUniButton.h"
#include "transport/controls/KeyFlags.h"
#include "gui/controls/RectSize.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "gui/core/ProgramFont.h"
#include "listeners/AudioEngineServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr COLORREF kKeyColour = RGB(255, 0, 255);
constexpr COLORREF kShadowColour = RGB(255, 255, 255);
constexpr COLORREF kDisabledTextColour = RGB(100, 100, 100);
// Positive, so CreateFont takes it as the cell height, not the character height.
constexpr int kCaptionHeight = 14;

// Separate bits, because Needed() collects them in m_reportedMissing: with normal (1) and hover
// (4) reported, the value is 5.
enum MissingButtonPicture : unsigned {
    kMissingNormal = 1,
    kMissingPressed = 2,
    kMissingHover = 4,
    kMissingDisabled = 8
};

// A picture by its path, or null: none given, or it could not be loaded.
std::unique_ptr<CDIB> LoadButtonPicture(const char* path)
{
    if (!path || !*path)
        return nullptr;
    return std::unique_ptr<CDIB>(GetMainFrameServices().LoadFrameBitmap(path));
}

void TraceTooFewArguments(uint32_t id)
{
    TracePrintf("****************************************************************\n");
    TracePrintf("* WARNING!!!                                                   *\n");
    TracePrintf("* Zu wenige Strings uebergeben oder zuviele %%s im Hilfestring! *\n");
    TracePrintf("* (JX_UniButton, function init, object id: %ld)            *\n", static_cast<long>(id));
    TracePrintf("****************************************************************\n");
}

} // namespace

std::string FillHelpArguments(const char* text, const char* const* arguments, bool* missing)
{
    std::string filled;
    if (missing)
        *missing = false;
    // For "Track %s of %s" and the single argument "3" the result is "Track 3 of " and missing
    // becomes true. A null text gives an empty string.
    for (const char* c = text ? text : ""; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            // The pointer is not moved past the terminating null, so further "%s" sequences find
            // it again and are dropped too.
            if (arguments && *arguments)
                filled += *arguments++;
            else if (missing)
                *missing = true;
            // Skips the '%'; the loop's own increment then skips the 's'.
            ++c;
            continue;
        }
        filled += *c;
    }
    return filled;
}

// A static does not know BM_SETCHECK and BM_GETCHECK; handling them here lets dialog calls such as
// CheckDlgButton reach the toggle state.
BEGIN_MESSAGE_MAP(JX_UniButton, CStatic)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_PAINT()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_ENABLE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
    ON_WM_KEYDOWN()
    ON_MESSAGE(BM_SETCHECK, OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, OnGetCheck)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

JX_UniButton::JX_UniButton() = default;

JX_UniButton::~JX_UniButton() { m_surface.Release(); }

// ---- set-up --------------------------------------------------------------------------------

void JX_UniButton::Init(const JXUniButtonParams& params)
{
    m_textColor = params.textColor;
    m_pressedTextColor = params.pressedTextColor;
    m_flags = params.flags;
    m_controlId = params.controlId;
    m_textOffsetX = params.textOffsetX;
    m_textOffsetY = params.textOffsetY;
    m_infoControlId = params.infoControlId;
    m_checked = false;

    // The file is opened once here only to see whether it can be read; OnMouseMove relies on this
    // result and does not test again.
    m_soundAvailable = false;
    if (params.soundFile && !params.soundFile->IsEmpty()) {
        m_soundFile = *params.soundFile;
        if (FILE* sound = std::fopen(m_soundFile.GetString(), "rb")) {
            m_soundAvailable = true;
            std::fclose(sound);
        }
    }

    // An id of 0 leaves any earlier help text in place.
    if (params.helpStringId != 0) {
        const char* help = LoadResString(params.helpStringId);
        if ((m_flags & JXB_HELP_ARGUMENTS) && params.helpArguments) {
            bool missing = false;
            m_helpText = FillHelpArguments(help, params.helpArguments, &missing).c_str();
            if (missing)
                TraceTooFewArguments(m_controlId);
        } else {
            m_helpText = help;
        }
    }

    if ((m_flags & JXB_KEEP_USER_VALUE) && params.userValue != 0)
        m_userValue = params.userValue;

    m_normal = LoadButtonPicture(params.normalPicture);
    m_pressed = LoadButtonPicture(params.pressedPicture);
    // Tests the path, not the loaded picture. With a null path DrawButton makes a pressed look
    // from the normal picture; a path that failed to load is reported as missing instead.
    m_noPressedPicture = !params.pressedPicture;
    m_disabled = LoadButtonPicture(params.disabledPicture);
    m_hover = LoadButtonPicture(params.hoverPicture);
    m_hoverLoaded = m_hover != nullptr;
    // Cleared so that a gap among the newly loaded pictures is traced again.
    m_reportedMissing = 0;

    // A caption in the parameters wins over the window text; without either, DrawCaption is not
    // called.
    if (!params.caption.IsEmpty()) {
        m_caption = params.caption;
        m_hasCaption = true;
    } else if ((m_flags & JXB_CAPTION_FROM_WINDOW) && GetSafeHwnd()) {
        GetWindowText(m_caption);
        m_hasCaption = true;
    } else {
        m_hasCaption = false;
    }
    // Set before the first paint because the mouse handlers test their points against this
    // rectangle.
    if ((m_flags & JXB_SIZE_TO_PICTURE) && m_normal)
        m_drawingRect = {0, 0, m_normal->GetWidth(), m_normal->GetHeight()};
    else if (GetSafeHwnd())
        GetClientRect(&m_drawingRect);
}

void JX_UniButton::SetChecked(int value)
{
    if (!(m_flags & JXB_TOGGLE))
        return;
    // Both change together: for a toggle button the pressed picture is what shows the checked
    // state.
    m_pressedLook = m_checked = value != 0;
    Invalidate(FALSE);
}

// -1 marks a button that cannot be checked, whereas OnGetCheck answers 0 for it.
int JX_UniButton::GetCheckState() const { return (m_flags & JXB_TOGGLE) ? (m_checked ? 1 : 0) : -1; }

void JX_UniButton::SetHover()
{
    m_hoverLook = true;
    Invalidate(TRUE);
}

void JX_UniButton::ClearHover()
{
    m_hoverLook = false;
    Invalidate(TRUE);
}

// ---- drawing -------------------------------------------------------------------------------

const CDIB* JX_UniButton::Needed(const std::unique_ptr<CDIB>& picture, unsigned which, const char* what)
{
    // A picture object without a header counts as missing as well.
    if (picture && picture->GetHeader())
        return picture.get();
    if (!(m_reportedMissing & which)) {
        m_reportedMissing |= which;
        TracePrintf("JX_UniButton %ld: no %s picture, not drawn\n", static_cast<long>(m_controlId), what);
    }
    return nullptr;
}

void JX_UniButton::OnPaint()
{
    // Branches before a CPaintDC exists, since PaintDirect creates its own; a second one in the
    // same WM_PAINT would find the update region already validated and draw nothing.
    if (m_flags & JXB_DIRECT) {
        PaintDirect();
        return;
    }
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    const CDIB* normal = m_normal && m_normal->GetHeader() ? m_normal.get() : nullptr;
    const RECT r = (m_flags & JXB_SIZE_TO_PICTURE)
                       ? RECT{0, 0, normal ? normal->GetWidth() : 0, normal ? normal->GetHeight() : 0}
                       : client;
    // Compared with the last rectangle: going from 40x20 to 50x20 drops the surface, while going
    // to 30x20 keeps it and uses only a part.
    if (Width(r) > Width(m_drawingRect) || Height(r) > Height(m_drawingRect))
        m_surface.Release();
    m_drawingRect = r;
    if (!m_surface.Exists()) {
        CClientDC window(this);
        m_surface.Ensure(&window, Width(r), Height(r));
    }
    // The CPaintDC above has validated the window by now, so giving up here does not bring an
    // endless run of WM_PAINT.
    if (!m_surface.Exists())
        return;
    DrawButton(m_surface.DC());
    dc.BitBlt(0, 0, Width(r), Height(r), &m_surface.DC(), 0, 0, SRCCOPY);
}

void JX_UniButton::PaintDirect()
{
    // Created ahead of the early returns, as the window would otherwise stay invalid and be sent
    // WM_PAINT again and again.
    CPaintDC dc(this);
    if (!m_enabled)
        return;
    const CDIB* picture = m_pressedLook ? Needed(m_pressed, kMissingPressed, "pressed")
                          : m_hoverLook ? Needed(m_hover, kMissingHover, "hover")
                                        : Needed(m_normal, kMissingNormal, "normal");
    // Needed even when another picture is drawn, because its size sets the position: in a client
    // 100 wide, a normal picture of 30 puts every look at x = 70 when right-aligned.
    const CDIB* normal = Needed(m_normal, kMissingNormal, "normal");
    if (!picture || !normal)
        return;
    RECT client;
    GetClientRect(&client);
    const int x = (m_flags & JXB_DIRECT_RIGHT) ? client.right - normal->GetWidth() : client.left;
    const int y = (m_flags & JXB_DIRECT_BOTTOM) ? client.bottom - normal->GetHeight() : client.top;
    picture->DrawTransparent(dc.GetSafeHdc(), x, y, 0, 0, -1, -1, kKeyColour);
}

void JX_UniButton::DrawButton(CDC& dc)
{
    const HDC hdc = dc.GetSafeHdc();
    RECT r = m_drawingRect;
    // The surface keeps its last contents, so parts that no picture covers must be filled first.
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const bool stretched = m_flags & JXB_STRETCHED;
    auto drawWhole = [&](const CDIB& picture, bool halftone) {
        if (!stretched) {
            picture.DrawAt(hdc, 0, 0);
            return;
        }
        const int previous = halftone ? dc.SetStretchBltMode(HALFTONE) : 0;
        picture.DrawDibStretch(hdc, r.left, r.top, Width(r), Height(r), 0, 0, picture.GetWidth(), picture.GetHeight());
        if (halftone)
            dc.SetStretchBltMode(previous);
    };
    if (m_enabled && m_pressedLook) {
        // The normal picture moves one pixel right and down under a sunken edge, and is not
        // stretched here.
        if (m_noPressedPicture) {
            if (const CDIB* normal = Needed(m_normal, kMissingNormal, "normal"))
                normal->DrawAt(hdc, 1, 1);
            DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT);
        } else if (const CDIB* pressed = Needed(m_pressed, kMissingPressed, "pressed")) {
            drawWhole(*pressed, true);
        }
    } else if (m_enabled && m_hoverLook) {
        const CDIB* hover = Needed(m_hover, kMissingHover, "hover");
        const CDIB* normal = Needed(m_normal, kMissingNormal, "normal");
        if (hover && stretched && normal)
            // The hover picture is taken at the normal picture's size.
            hover->DrawDibStretch(hdc, r.left, r.top, Width(r), Height(r), 0, 0, normal->GetWidth(),
                                  normal->GetHeight());
        else if (hover && !stretched)
            hover->DrawAt(hdc, 0, 0);
    } else if (m_enabled) {
        if (const CDIB* normal = Needed(m_normal, kMissingNormal, "normal"))
            drawWhole(*normal, true);
    } else if (m_disabled && m_disabled->GetHeader()) {
        // A missing disabled picture is not traced, as the normal one drawn by DrawDisabled stands
        // in for it.
        drawWhole(*m_disabled, false);
    } else if (const CDIB* normal = Needed(m_normal, kMissingNormal, "normal")) {
        normal->DrawDisabled(hdc, 0, 0);
    }
    if (m_hasCaption)
        DrawCaption(dc);
}

void JX_UniButton::DrawCaption(CDC& dc)
{
    const HDC hdc = dc.GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    CFont font;
    font.CreateFont(kCaptionHeight, 0, 0, 0, m_fontWeight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, GetFontQuality(), FF_SWISS, GetDefaultFontName(0));
    HGDIOBJ oldFont = SelectObject(hdc, font.GetSafeHandle());
    SIZE extent{0, 0};
    // Must follow SelectObject, since the extent is measured with the selected font.
    GetTextExtentPoint32(hdc, m_caption.GetString(), m_caption.GetLength(), &extent);
    const RECT& r = m_drawingRect;
    const int w = Width(r), h = Height(r), cx = extent.cx, cy = extent.cy;
    int left = r.left, top = r.top;
    COLORREF colour;
    bool shadow = m_flags & JXB_SHADOWED_CAPTION;
    if (m_enabled && m_pressedLook) {
        top += h / 2 - cy / 2 + 1;
        left += w / 2 - cx / 2 + 2 + m_textOffsetX;
        colour = m_pressedTextColor;
    } else if (m_enabled) {
        top += h / 2 - cy / 2 + m_textOffsetY;
        // With width 80 and a text 30 wide, left is 40 - 15 + 1 = 26. The text itself is drawn at
        // left - 1 = 25, exactly centred, and the shadow at 26.
        left += w / 2 - cx / 2 + 1 + m_textOffsetX;
        colour = m_textColor;
    } else {
        top += h / 2 - cy / 2 + 1 + m_textOffsetY;
        left += w / 2 - cx / 2 + 3 + m_textOffsetX;
        colour = kDisabledTextColour;
        shadow = false;
    }
    if (shadow) {
        SetTextColor(hdc, kShadowColour);
        TextOut(hdc, left, top, m_caption.GetString(), m_caption.GetLength());
    }
    SetTextColor(hdc, colour);
    TextOut(hdc, left - 1, top - 1, m_caption.GetString(), m_caption.GetLength());
    // The old font goes back before the CFont is destroyed, because GDI does not delete a font
    // still selected into a device context.
    SelectObject(hdc, oldFont);
}

// ---- commands and the info text --------------------------------------------------------------

void JX_UniButton::PostCommand(WORD code)
{
    CWnd* parent = GetParent();
    // The low word carries the id cut to 16 bits, the high word the code. Posting lets the mouse
    // handler finish before the parent reacts.
    if (parent && parent->GetSafeHwnd())
        ::PostMessage(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(m_controlId & 0xFFFF, code),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void JX_UniButton::SetInfoText(const char* text)
{
    CWnd* parent = GetParent();
    // An info id of 0 means that the button has no info control.
    if (!m_infoControlId || !parent)
        return;
    if (HWND info = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(m_infoControlId)))
        ::SendMessage(info, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// The mouse has left: no capture, no sound, no hover look, no info text.
void JX_UniButton::ResetHover()
{
    if (GetCapture() == this)
        ReleaseCapture();
    // The flag is cleared only here, so the sound starts once per visit of the mouse and not on
    // each move.
    if (m_soundPlaying) {
        GetMainFrameServices().PlayWave(m_soundFile.GetString()); // ends that preview
        m_soundPlaying = false;
    }
    if (m_hoverLook)
        ClearHover();
    SetInfoText("");
}

// ---- mouse, timer and keys -------------------------------------------------------------------

void JX_UniButton::OnLButtonDown(UINT, CPoint point)
{
    bool visible;
    {
        // The inner block gives the device context back before any state changes.
        CClientDC dc(this);
        visible = PtVisible(dc.GetSafeHdc(), point.x, point.y);
    }
    if (!visible || !InDrawingRect(point))
        return;
    // Has to come before SetCapture, because it releases a capture this button holds.
    ResetHover();
    SetCapture();
    m_leftDown = true;
    if (!(m_flags & JXB_NO_PRESSED_LOOK))
        m_pressedLook = true;
    Invalidate(TRUE);
    if (m_flags & JXB_COMMAND_ON_PRESS)
        PostCommand(JXB_CLICKED);
    if (m_flags & JXB_AUTO_REPEAT) {
        // The first repeat comes on tick 5, about 5 x 180 = 900 ms after the press, and later ones
        // about every 180 ms.
        m_ticks = 0;
        SetTimer(TimerId(), m_repeatDelay, nullptr);
    }
}

void JX_UniButton::OnLButtonUp(UINT, CPoint point)
{
    // A release without a press on this button only updates the info text.
    if (m_leftDown) {
        KillTimer(TimerId());
        ReleaseCapture();
        m_leftDown = false;
        // Letting go outside the rectangle cancels the click: no toggle and no command on release.
        const bool over = InDrawingRect(point);
        if (m_flags & JXB_TOGGLE) {
            // With JXB_NO_PRESSED_LOOK a click leaves the check state alone, and it changes only
            // through SetChecked.
            if (over && !(m_flags & JXB_NO_PRESSED_LOOK))
                m_checked = !m_checked;
            m_pressedLook = m_checked;
        } else {
            m_pressedLook = false;
        }
        Invalidate(TRUE);
        if (!(m_flags & JXB_COMMAND_ON_PRESS) && over)
            PostCommand(JXB_CLICKED);
        m_ticks = 0;
    }
    RECT client;
    GetClientRect(&client);
    SetInfoText(PtInRect(&client, point) ? m_helpText.GetString() : "");
}

void JX_UniButton::OnLButtonDblClk(UINT, CPoint point)
{
    if (!InDrawingRect(point))
        return;
    SetCapture();
    // Windows sends the second press of a double click as this message instead of a button-down,
    // so the press is recorded here for the following release. A button that commands on release
    // thus posts clicked, double-clicked, clicked.
    m_leftDown = true;
    m_pressedLook = true;
    Invalidate(TRUE);
    PostCommand(JXB_DOUBLE_CLICKED);
}

void JX_UniButton::OnRButtonDown(UINT, CPoint point)
{
    ResetHover();
    if (!InDrawingRect(point))
        return;
    SetCapture();
    m_rightDown = true;
}

void JX_UniButton::OnRButtonUp(UINT, CPoint point)
{
    if (m_rightDown) {
        ReleaseCapture();
        m_rightDown = false;
        if (InDrawingRect(point))
            PostCommand(JXB_RIGHT_CLICKED);
    }
    RECT client;
    GetClientRect(&client);
    SetInfoText(PtInRect(&client, point) ? m_helpText.GetString() : "");
}

void JX_UniButton::OnMouseMove(UINT, CPoint point)
{
    SetInfoText(m_helpText.GetString());
    // While the left button is held the capture belongs to the press; ResetHover would release it.
    if (m_leftDown)
        return;
    if (!InDrawingRect(point) || !IsWindowEnabled()) {
        ResetHover();
        return;
    }
    if (m_soundAvailable && !m_soundPlaying) {
        GetMainFrameServices().PlayWave(m_soundFile.GetString());
        m_soundPlaying = true;
    }
    if (m_hoverLoaded && !m_hoverLook)
        SetHover();
    // Captured so that the leave is seen.
    if ((m_soundPlaying || m_hoverLook) && GetCapture() != this)
        SetCapture();
}

void JX_UniButton::OnTimer(UINT_PTR id)
{
    // The id is tested first, so ticks of other timers are not counted.
    if (id == TimerId() && ++m_ticks >= JXB_FIRST_REPEAT_TICK)
        PostCommand(JXB_CLICKED);
    Default();
}

LRESULT JX_UniButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Ignored during a press, whose release decides the state. The third value of BM_SETCHECK, 2
    // for indeterminate, is ignored too.
    if (!m_leftDown && (wParam == 0 || wParam == 1))
        SetChecked(static_cast<int>(wParam));
    return 0;
}

LRESULT JX_UniButton::OnGetCheck(WPARAM, LPARAM) { return m_checked ? 1 : 0; }

LRESULT JX_UniButton::OnSetText(WPARAM, LPARAM lParam)
{
    // Only the stored caption changes: the message is not passed on, so the window's own text
    // stays as it was.
    m_caption = lParam ? reinterpret_cast<const char*>(lParam) : "";
    Invalidate(FALSE);
    return 1;
}

void JX_UniButton::OnEnable(BOOL enable)
{
    m_enabled = enable != FALSE;
    Invalidate(FALSE);
}

LRESULT JX_UniButton::OnGetDlgCode(WPARAM, LPARAM) { return Default() | DLGC_BUTTON; }

void JX_UniButton::OnKeyDown(UINT key, UINT, UINT flags)
{
    ProjektInfo* playing = GetAudioEngineServices().GetPlayingProject();
    // The flag test drops the repeats of a held key, so one long press toggles playback once. With
    // no playing project the key does nothing here.
    if (playing && key == VK_SPACE && !(flags & kKeyWasDown)) {
        ResetHover();
        GetAudioEngineServices().TogglePlayback(playing, 0);
    }
    TracePrintf("KEYDOWN in JX_UniButton\n");
}
