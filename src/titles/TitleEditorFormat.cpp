// The title editor's commands on the look of the title: font, colour and
// alignment of the text, the editing background, the text effects, the
// position faders and the motion.
#include "titles/TitleEditorDialog.h"

#include "model/ObjectExtras.h"
#include "platform/user/Edit.h"
#include "platform/user/RichEdit.h"
#include "platform/user/ScrollBar.h"
#include "ResourceIds.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleFontChooser.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kFaderRange = 1000;
constexpr std::array<WORD, 3> kAlignments = {PFA_LEFT, PFA_CENTER, PFA_RIGHT};
constexpr std::array<int, 3> kAlignmentButtons = {IDC_TTL_ALIGN_LEFT, IDC_TTL_ALIGN_CENTRE, IDC_TTL_ALIGN_RIGHT};
constexpr std::array<int, 5> kMotionButtons = {IDC_TTL_MOTION_NONE, IDC_TTL_MOTION_UP, IDC_TTL_MOTION_DOWN,
                                               IDC_TTL_MOTION_RIGHT_TO_LEFT, IDC_TTL_MOTION_LEFT_TO_RIGHT};
constexpr std::array<uint32_t, 3> kEffectBits = {TD_SHADOW_ON, TD_OUTLINE_ON, TD_3D_ON};

// A command works on the selection, or on the whole text when nothing or
// everything is selected; the selection and the focus come back after it.
class CommandSelection {
public:
    explicit CommandSelection(HWND text) : m_text(text)
    {
        ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&m_saved));
        const auto length = static_cast<LONG>(::SendMessage(text, WM_GETTEXTLENGTH, 0, 0));
        if (m_saved.cpMin == m_saved.cpMax || (m_saved.cpMin == 0 && m_saved.cpMax >= length)) {
            CHARRANGE all{0, -1};
            ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
        }
    }
    ~CommandSelection()
    {
        ::SendMessage(m_text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&m_saved));
        ::SetFocus(m_text);
    }
    CommandSelection(const CommandSelection&) = delete;
    CommandSelection& operator=(const CommandSelection&) = delete;

private:
    HWND m_text;
    CHARRANGE m_saved{0, 0};
};

CHARFORMAT SelectionFormat(HWND text)
{
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    ::SendMessage(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
}

// A caret shows the format of the character before it (the first one at
// the start), as typing there would take it.
CHARFORMAT CaretFormat(HWND text)
{
    CHARRANGE selection{0, 0};
    ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    if (selection.cpMin != selection.cpMax || ::SendMessage(text, WM_GETTEXTLENGTH, 0, 0) == 0)
        return SelectionFormat(text);
    const LONG at = std::max<LONG>(selection.cpMin - 1, 0);
    CHARRANGE one{at, at + 1};
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
    const CHARFORMAT format = SelectionFormat(text);
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    return format;
}

// The text scrolls back by the lines it moved since `firstLine` was first.
void ScrollBackTo(HWND text, LONG firstLine)
{
    const auto nowFirst = static_cast<LONG>(::SendMessage(text, EM_GETFIRSTVISIBLELINE, 0, 0));
    ::SendMessage(text, EM_LINESCROLL, 0, firstLine - nowFirst);
}

void Check(HWND button, bool on) { ::SendMessage(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

} // namespace

int VerticalFaderShows(double y) { return kFaderRange - static_cast<int>(y * kFaderRange); }
double TextHeightOnFader(int shown) { return (kFaderRange - shown) * 0.001; }

void CVideoTitle::OnFont()
{
    StopPreviewPlayback();
    HWND text = Item(IDC_TTL_TEXT);
    {
        CommandSelection selection(text);
        CTitleFontChooser chooser(this);
        chooser.font = TitleFontOf(SelectionFormat(text));
        if (chooser.DoModal() != IDOK)
            return;
        CHARFORMAT format = CharFormatOfFont(chooser.font);
        ::SendMessage(text, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    }
    m_textChanged = true;
    RefreshPreview(true, false, true);
    UpdateFormatControls();
}

bool CVideoTitle::HorizontalMotion() const
{
    return m_prevNext.current && (m_prevNext.current->ple_TitleMotion & TITLE_MOTION_HORIZONTAL);
}

void CVideoTitle::SetTextLineWidth()
{
    constexpr LPARAM kNoWrap = 0x7FFFFFFF;
    constexpr int kTwipsPerInch = 1440;
    HWND text = Item(IDC_TTL_TEXT);
    LPARAM width = kNoWrap;
    if (!HorizontalMotion()) {
        RECT format{};
        ::SendMessage(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        HDC dc = ::GetDC(m_hWnd);
        const int dpi = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSX));
        ::ReleaseDC(m_hWnd, dc);
        width = static_cast<LPARAM>(format.right - format.left) * kTwipsPerInch / dpi;
    }
    ::SendMessage(text, EM_SETTARGETDEVICE, 0, width);
}

void CVideoTitle::SetTextPosition(double y, double x, bool refresh)
{
    PlayListEntry* current = m_prevNext.current;
    if (current && x >= 0.0 && x <= 1.0) {
        SetTitlePosX(current, x);
        ::SendMessage(Item(IDC_TTL_HORIZONTAL), SBM_SETPOS, static_cast<WPARAM>((1.0 - x) * kFaderRange), TRUE);
    }
    if (current && y >= 0.0 && y <= 1.0) {
        SetTitlePosY(current, y);
        ::SendMessage(Item(IDC_TTL_VERTICAL), SBM_SETPOS, static_cast<WPARAM>(VerticalFaderShows(y)), TRUE);
    }
    if (refresh)
        RefreshPreview(true, false, false);
}

void CVideoTitle::LoadControlsFromTitle()
{
    PlayListEntry* current = m_prevNext.current;
    if (!current)
        return;
    HWND text = Item(IDC_TTL_TEXT);
    for (int id : {IDC_TTL_HORIZONTAL, IDC_TTL_VERTICAL})
        ::SendMessage(Item(id), SBM_SETRANGE, 0, kFaderRange);
    if (const TitleData* data = GetTitleData(current)) {
        for (size_t i = 0; i < kEffectBits.size(); ++i)
            Check(Item(IDC_TTL_SHADOW + static_cast<int>(i)), (data->td_Flags & kEffectBits[i]) != 0);
        SetTextPosition(GetTitlePosY(current), GetTitlePosX(current), false);
    }
    LoadTitleTextIntoRichEdit(current, text);
    const auto mask = static_cast<LPARAM>(::SendMessage(text, EM_GETEVENTMASK, 0, 0));
    ::SendMessage(text, EM_SETEVENTMASK, 0, mask | ENM_CHANGE | ENM_SELCHANGE);
    const bool dark = (current->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) != 0;
    ShowBackgroundColour(dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
    CHARRANGE start{0, 0};
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
    m_motionChoice = MotionChoiceOf(current->ple_TitleMotion);
    SetTextLineWidth();
    EnableAlignment(!HorizontalMotion());
    ShowChoices();
}

void CVideoTitle::ShowChoices()
{
    for (size_t i = 0; i < kMotionButtons.size(); ++i)
        Check(Item(kMotionButtons[i]), static_cast<int>(i) == m_motionChoice);
    for (size_t i = 0; i < kAlignmentButtons.size(); ++i)
        Check(Item(kAlignmentButtons[i]), static_cast<int>(i) == m_alignmentChoice);
}

void CVideoTitle::DoDataExchange(CDataExchange* dx)
{
    CBasePrevNextDialog<CZQPako_BeautyDialog>::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate) {
        ShowChoices();
        return;
    }
    // A group without a checked button keeps its choice.
    const auto take = [this](const auto& buttons, int& choice) {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (::SendMessage(Item(buttons[i]), BM_GETCHECK, 0, 0) == BST_CHECKED) {
                choice = static_cast<int>(i);
                return;
            }
    };
    take(kMotionButtons, m_motionChoice);
    take(kAlignmentButtons, m_alignmentChoice);
}

void CVideoTitle::OnPaint()
{
    CBasePrevNextDialog<CZQPako_BeautyDialog>::OnPaint();
    PlayListEntry* current = m_prevNext.current;
    if (!current || !GetTitleData(current))
        return;
    UpdateFormatControls();
    const double x = GetTitlePosX(current), y = GetTitlePosY(current);
    const std::pair<int, double> faders[] = {{IDC_TTL_HORIZONTAL, x}, {IDC_TTL_VERTICAL, y}};
    for (const auto& [id, value] : faders) {
        ::SendMessage(Item(id), SBM_SETRANGE, 0, kFaderRange);
        ::SendMessage(Item(id), SBM_SETPOS, static_cast<WPARAM>(kFaderRange - std::lround(value * kFaderRange)), TRUE);
    }
}

void CVideoTitle::EnableAlignment(bool on)
{
    for (int id : kAlignmentButtons)
        ::EnableWindow(Item(id), on);
}

void CVideoTitle::UpdateFormatControls()
{
    if (m_updating)
        return;
    // Reading the caret's format moves the selection for a moment.
    m_updating = true;
    HWND text = Item(IDC_TTL_TEXT);
    const CHARFORMAT format = CaretFormat(text);
    m_updating = false;
    const bool oneColour = (format.dwMask & CFM_COLOR) && !(format.dwEffects & CFE_AUTOCOLOR);
    m_shownColour = oneColour ? format.crTextColor : static_cast<COLORREF>(-1);
    if (m_colourButton.GetSafeHwnd())
        m_colourButton.SetColor(m_shownColour, ZQB_COLOR_MARKER, true);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s, %d", format.szFaceName, static_cast<int>(format.yHeight / 20));
    ::SetWindowText(Item(IDC_TTL_FONT), caption);
    SetFontButtonFont((format.dwEffects & CFE_BOLD) != 0, (format.dwEffects & CFE_ITALIC) != 0);
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    ::SendMessage(text, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    for (size_t i = 0; i < kAlignments.size(); ++i)
        if ((paragraph.dwMask & PFM_ALIGNMENT) && paragraph.wAlignment == kAlignments[i])
            m_alignmentChoice = static_cast<int>(i);
    ShowChoices();
    ::SetFocus(text);
}

void CVideoTitle::SetFontButtonFont(bool bold, bool italic)
{
    LOGFONT look{};
    if (!m_textFont || !::GetObject(m_textFont, sizeof look, &look))
        return;
    look.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    look.lfItalic = italic ? 1 : 0;
    HFONT font = ::CreateFontIndirect(&look);
    if (!font)
        return;
    ::SendMessage(Item(IDC_TTL_FONT), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_fontButtonFont)
        ::DeleteObject(m_fontButtonFont);
    m_fontButtonFont = font;
}

void CVideoTitle::OnSelectionChanged(NMHDR*, LRESULT* result)
{
    UpdateFormatControls();
    *result = 0;
}

void CVideoTitle::OnColour()
{
    if (m_colourButton.GetSafeHwnd())
        ApplyTextColour(m_colourButton.GetColor(ZQB_COLOR_MARKER));
}

void CVideoTitle::ApplyTextColour(COLORREF colour)
{
    PlayListEntry* current = m_prevNext.current;
    StopPreviewPlayback();
    if (!current || colour == static_cast<COLORREF>(-1))
        return;
    {
        CommandSelection selection(Item(IDC_TTL_TEXT));
        CHARFORMAT format{};
        format.cbSize = sizeof format;
        format.dwMask = CFM_COLOR;
        format.crTextColor = colour;
        ::SendMessage(Item(IDC_TTL_TEXT), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        m_textChanged = true;
    }
    // A text colour that vanishes on the editing background switches it.
    if (IsTooDarkForBlack(colour) && (current->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND))
        SetLightBackground(false);
    else if (IsTooLightForWhite(colour) && (current->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND))
        SetDarkBackground(false);
    ::SetFocus(Item(IDC_TTL_TEXT));
    RefreshPreview(true, false, true);
    UpdateFormatControls();
}

void CVideoTitle::Align(int choice)
{
    StopPreviewPlayback();
    {
        CommandSelection selection(Item(IDC_TTL_TEXT));
        if (!HorizontalMotion())
            SetAlignmentOfSelection(choice);
    }
    UpdateFormatControls();
}

void CVideoTitle::SetAlignmentOfSelection(int choice)
{
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    paragraph.dwMask = PFM_ALIGNMENT;
    paragraph.wAlignment = kAlignments[static_cast<size_t>(choice)];
    ::SendMessage(Item(IDC_TTL_TEXT), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    m_textChanged = true;
}

void CVideoTitle::SetLightBackground(bool force) { SetBackground(false, force); }
void CVideoTitle::SetDarkBackground(bool force) { SetBackground(true, force); }

void CVideoTitle::SetBackground(bool dark, bool force)
{
    StopPreviewPlayback();
    PlayListEntry* current = m_prevNext.current;
    if (!current)
        return;
    const uint32_t wanted = dark ? PLE_TITLE_BLACK_BACKGROUND : PLE_TITLE_WHITE_BACKGROUND;
    const uint32_t other = dark ? PLE_TITLE_WHITE_BACKGROUND : PLE_TITLE_BLACK_BACKGROUND;
    HWND text = Item(IDC_TTL_TEXT);
    // A title with neither background bit has neither background yet.
    const bool already = (current->ple_PictureFlags & wanted) != 0;
    if (!already || force) {
        // Hidden while the whole text is selected and coloured, then shown
        // where it stood.
        ::ShowWindow(text, SW_HIDE);
        m_updating = true;
        current->ple_PictureFlags = (current->ple_PictureFlags & ~other) | wanted;
        const auto firstLine = static_cast<LONG>(::SendMessage(text, EM_GETFIRSTVISIBLELINE, 0, 0));
        CHARRANGE selection{0, 0};
        ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        ShowBackgroundColour(dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
        ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        ScrollBackTo(text, firstLine);
        CHARFORMAT2 standard{};
        standard.cbSize = sizeof standard;
        ::SendMessage(text, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&standard));
        standard.dwMask = CFM_COLOR;
        standard.dwEffects &= ~CFE_AUTOCOLOR;
        ::SendMessage(text, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&standard));
        m_updating = false;
        ::ShowWindow(text, SW_SHOW);
        m_textChanged = true;
    }
    ::SetFocus(text);
}

void CVideoTitle::ShowBackgroundColour(COLORREF colour)
{
    ::SendMessage(Item(IDC_TTL_TEXT), EM_SETBKGNDCOLOR, FALSE, colour);
    SetTitleTextBackColour(Item(IDC_TTL_TEXT), colour, true);
    if (m_monitorFrame.GetSafeHwnd()) {
        m_monitorFrame.SetColor(ZQCOLF_COLOR_BACKGROUND, colour, false);
        m_monitorFrame.SetColor(ZQCOLF_COLOR_BORDER, colour, true);
        ::InvalidateRect(m_monitorFrame.GetSafeHwnd(), nullptr, TRUE);
    }
}

void CVideoTitle::OnTextEffect(UINT id)
{
    StopPreviewPlayback();
    TitleData* data = m_prevNext.current ? GetTitleData(m_prevNext.current) : nullptr;
    if (!data)
        return;
    const auto kind = static_cast<int>(id - IDC_TTL_SHADOW);
    const uint32_t bit = kEffectBits[static_cast<size_t>(kind)];
    if (::SendMessage(Item(static_cast<int>(id)), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        data->td_Flags |= bit;
        EnsureVisibleTitleEffect(m_prevNext.current, kind);
    } else
        data->td_Flags &= ~bit;
    m_textChanged = true;
    RefreshPreview(true, false, true);
}

int CVideoTitle::FaderPosition(HWND fader, WPARAM wParam)
{
    // The arrows step a hundredth, a click beside the thumb a tenth.
    constexpr int kLine = kFaderRange / 100, kPage = kFaderRange / 10;
    const WORD code = LOWORD(wParam);
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        return HIWORD(wParam);
    const int now = static_cast<int>(::SendMessage(fader, SBM_GETPOS, 0, 0));
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -kLine; break;
    case SB_LINEDOWN: step = kLine; break;
    case SB_PAGEUP: step = -kPage; break;
    case SB_PAGEDOWN: step = kPage; break;
    case SB_TOP: return 0;
    case SB_BOTTOM: return kFaderRange;
    default: break;
    }
    return std::clamp(now + step, 0, kFaderRange);
}

LRESULT CVideoTitle::OnHorizontalFader(WPARAM wParam, LPARAM lParam)
{
    HWND fader = Item(IDC_TTL_HORIZONTAL);
    if (reinterpret_cast<HWND>(lParam) == fader && m_prevNext.current) {
        const int position = FaderPosition(fader, wParam);
        ::SendMessage(fader, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
        MoveText(-1.0, 1.0 - position * 0.001);
    }
    return 0;
}

void CVideoTitle::ChangeMotion(int choice)
{
    PlayListEntry* current = m_prevNext.current;
    const int32_t motion = MotionOfChoice(choice);
    if (!AllowMotionChange(current, motion, true)) {
        ShowChoices();
        return;
    }
    StopPreviewPlayback();
    const int32_t was = current->ple_TitleMotion;
    const bool wasHorizontal = (was & TITLE_MOTION_HORIZONTAL) != 0;
    const bool wasVertical = (was & TITLE_MOTION_VERTICAL) != 0;
    const double x = GetTitlePosX(current), y = GetTitlePosY(current);
    if (motion & TITLE_MOTION_HORIZONTAL) {
        if (!wasHorizontal) {
            // A ticker runs on one line from its left end.
            CHARRANGE saved{0, 0}, all{0, -1};
            HWND text = Item(IDC_TTL_TEXT);
            const auto firstLine = static_cast<LONG>(::SendMessage(text, EM_GETFIRSTVISIBLELINE, 0, 0));
            ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
            ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
            SetAlignmentOfSelection(0);
            ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
            ScrollBackTo(text, firstLine);
            EnableAlignment(false);
            m_alignmentChoice = 0;
        }
        current->ple_TitleMotion = motion;
        SetTextLineWidth();
        SetTextPosition(wasVertical ? 0.5 : y, 0.5, true);
    } else {
        current->ple_TitleMotion = motion;
        if (wasHorizontal) {
            SetTextLineWidth();
            EnableAlignment(true);
            m_textChanged = true;
        }
        if (motion == TITLE_MOTION_NONE)
            SetTextPosition(wasVertical ? 0.5 : -1.0, wasHorizontal && !wasVertical ? 0.5 : -1.0, false);
        else
            SetTextPosition(0.5, wasHorizontal ? 0.5 : x, true);
    }
    m_motionChoice = choice;
    ShowChoices();
    if (motion != TITLE_MOTION_NONE)
        ::SetFocus(Item(IDC_TTL_TEXT));
}

void CVideoTitle::MoveText(double y, double x)
{
    const bool wasPlaying = m_playing;
    StopPreviewPlayback();
    if (x >= 0.0)
        SetTitlePosX(m_prevNext.current, x);
    if (y >= 0.0)
        SetTitlePosY(m_prevNext.current, y);
    // While the fader is dragged the preview stays still.
    RefreshPreview(true, wasPlaying && !::GetCapture(), true);
}
