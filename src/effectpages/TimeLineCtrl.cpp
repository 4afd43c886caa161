/*
 * Runs the time line below an effect page: a marker strip, key-frame buttons and a zoom fader in
 * one dialog. The layout loader creates the strip through the designer callbacks, so the control
 * must be registered as designer listener before the layout is loaded. Buttons, keys and strip
 * notifications act on the range object or the strip, and key-frame, cursor and zoom changes are
 * reported to the listeners. The control owns the range object, while the strip only holds a plain
 * pointer to it. The style bits decide which controls are shown and which layout variant applies.
 */
#include "effectpages/TimeLineCtrl.h"

#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "gui/core/DialogMenuTemplates.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/LayoutManager.h"
#include "gui/core/SafeWindow.h"
#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"

#include "platform/user/ToolTips.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kTimeLineLayoutFolder = "Bitmaps/zqgui.4.0/mainscreen/easyfx/";
constexpr const char* kTimeLineLayoutFile = "CTimeLineCtrl.ini";
constexpr const char* kStripName = "IDC_TL_MARKER";
constexpr const char* kFaderName = "IDC_TL_FADER";
constexpr int kWrapAfter = 40;
// Below this width the key-frame buttons take their narrow layout.
constexpr int kNarrowWidth = 450;
// The buttons' tips show this soon after the mouse rests.
constexpr UINT kTimeLineToolTipDelayMs = 50;
constexpr int kFaderMiddle = 50;

// Pairs a button with the string table id of its tip; the two mode buttons share one text.
struct ToolTipId {
    UINT control;
    UINT text;
};
constexpr ToolTipId kTimeLineToolTips[] = {{IDC_TL_SET_KEYFRAME, 7247},  {IDC_TL_DELETE_KEYFRAME, 7248},
                                           {IDC_TL_PREV_KEYFRAME, 7249}, {IDC_TL_NEXT_KEYFRAME, 7250},
                                           {IDC_TL_EDIT_MODE, 7251},     {IDC_TL_PREVIEW_MODE, 7251},
                                           {IDC_TL_DELETE_ALL, 7252},    {IDC_TL_ZOOM_FULL, 7253},
                                           {IDC_TL_ZOOM_IN, 7254},       {IDC_TL_ZOOM_OUT, 7255}};

constexpr UINT kKeyframeButtons[] = {IDC_TL_SET_KEYFRAME, IDC_TL_DELETE_KEYFRAME, IDC_TL_PREV_KEYFRAME,
                                     IDC_TL_NEXT_KEYFRAME};
constexpr UINT kZoomButtons[] = {IDC_TL_ZOOM_FULL, IDC_TL_ZOOM_OUT, IDC_TL_ZOOM_IN};

} // namespace

// Translates the time line's style into the strip's own. TLC_MARKER_CLICK_KEEPS_CURSOR takes
// precedence: with it the base value is 0x1D0 for A and B together and 0x150 otherwise, even if
// neither is set. Without it, A alone gives 0x12F, and neither gives 0. The grid and cursor line
// bits are then added to whichever base was chosen.
uint32_t MarkerStripStyle(uint32_t style)
{
    const bool a = style & TLC_STRIP_A, b = style & TLC_STRIP_B;
    uint32_t strip = 0;
    if (style & TLC_MARKER_CLICK_KEEPS_CURSOR)
        strip = a && b ? 0x1D0 : 0x150;
    else if (a && b)
        strip = 0x1AF;
    else if (a)
        strip = 0x12F;
    else if (b)
        strip = 0x80;
    if (style & TLC_TIME_GRID)
        strip |= TLM_TIME_GRID;
    if (style & TLC_CURSOR_LINE)
        strip |= TLM_CURSOR_LINE;
    return strip;
}

// Breaks at the first space that follows more than 40 characters on a line, and the break replaces
// that space. A space after exactly 40 characters stays, one after 41 becomes a line break. Words
// are not split, null gives an empty text, and the result ends at 255 characters, breaks included.
std::string WrapToolTipText(const char* text)
{
    std::string out;
    int line = 0;
    for (const char* c = text ? text : ""; *c && out.size() < 255; ++c) {
        if (*c == ' ' && line > kWrapAfter) {
            out += '\n';
            line = 0;
            continue;
        }
        out += *c;
        ++line;
    }
    return out;
}

// Returns the rule set number for the layout manager. Width counts only with the key-frame
// buttons: 449 gives 1 and 450 gives 0. Without them the zoom controls decide between 3 and 2.
int TimeLineLayoutVariant(uint32_t timelineStyle, int width)
{
    if (timelineStyle & TLC_KEYFRAME_BUTTONS)
        return width < kNarrowWidth ? 1 : 0;
    return (timelineStyle & TLC_ZOOM_CONTROLS) ? 3 : 2;
}

CTimeLineCtrl::CTimeLineCtrl() : CZQPako_BeautyDialog(IDD_TIMELINE_CTRL) {}

CTimeLineCtrl::~CTimeLineCtrl()
{
    // The listeners go first, so that nothing torn down below can still report to them. The
    // strip's range pointer is cleared while m_range is still alive, because members are destroyed
    // only after this body.
    m_listeners.clear();
    if (m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->DestroyWindow();
    if (m_strip.GetSafeHwnd())
        m_strip.DestroyWindow();
    m_strip.SetRangeObject(nullptr);
    if (m_hWnd)
        DestroyWindow();
}

void CTimeLineCtrl::SetStyle(uint32_t style)
{
    m_style = style;
    // Only visibility follows a later style change here. The strip takes its mode and style from
    // m_style when it is created in OnCreateUnknownControl, so bits meant for it have to be set
    // before that.
    if (m_hWnd)
        SetControlsHidden(m_hidden);
}

void CTimeLineCtrl::SetRangeObject(std::unique_ptr<IRangeObject> range)
{
    // The strip gets the new pointer before the move, for two reasons: the assignment destroys the
    // old range, which the strip would otherwise still point to, and range.get() is null once
    // moved from.
    m_strip.SetRangeObject(range.get());
    m_range = std::move(range);
    EnableRangeControls();
}

void CTimeLineCtrl::EnableRangeControls()
{
    if (!m_hWnd)
        return;
    const BOOL on = m_range != nullptr;
    SafeEnableDlgItems(this, on, IDC_TL_SET_KEYFRAME, IDC_TL_DELETE_KEYFRAME, IDC_TL_PREV_KEYFRAME,
                       IDC_TL_NEXT_KEYFRAME, IDC_TL_DELETE_ALL, IDC_TL_ZOOM_FULL, IDC_TL_ZOOM_OUT, 584, IDC_TL_ZOOM_IN,
                       0);
}

bool CTimeLineCtrl::AddRow(const CTimeLineMarkerCtrl::Row& row, int32_t height)
{
    if (!row)
        return false;
    m_strip.AddRow(row, height);
    return true;
}

void CTimeLineCtrl::ShowItem(UINT id, int show)
{
    if (CWnd* item = GetDlgItem(int(id)))
        item->ShowWindow(show);
}

// A control is visible only if its style bit is set and the time line is not hidden. With
// TLC_ZOOM_CONTROLS missing, for example, the fader stays hidden even when hidden is false.
void CTimeLineCtrl::SetControlsHidden(bool hidden)
{
    if (!m_strip.GetSafeHwnd())
        return;
    const int show = hidden ? SW_HIDE : SW_SHOW;
    const bool buttons = m_style & TLC_KEYFRAME_BUTTONS;
    for (UINT id : kKeyframeButtons)
        ShowItem(id, buttons ? show : SW_HIDE);
    if (!buttons)
        for (UINT id : {IDC_TL_EDIT_MODE, IDC_TL_PREVIEW_MODE, IDC_TL_DELETE_ALL})
            ShowItem(id, SW_HIDE);
    const bool zoom = m_style & TLC_ZOOM_CONTROLS;
    for (UINT id : kZoomButtons)
        ShowItem(id, zoom ? show : SW_HIDE);
    if (m_fader.GetSafeHwnd())
        m_fader.ShowWindow(zoom ? show : SW_HIDE);
    m_strip.ShowWindow((m_style & (TLC_STRIP_A | TLC_STRIP_B)) ? show : SW_HIDE);
    m_hidden = hidden;
}

void CTimeLineCtrl::UpdateFromObject()
{
    if (!m_range)
        return;
    // The four limits are compared with those of the last call, so the strip is given the range
    // again and repainted only when one of them has changed.
    const std::array<int32_t, 4> now{m_range->GetStart(), m_range->GetEnd(), m_range->GetVisibleSourceStart(),
                                     m_range->GetVisibleSourceEnd()};
    if (now != m_lastRange) {
        m_strip.SetRangeObject(m_range.get());
        m_strip.RedrawCursor();
        if (m_strip.GetSafeHwnd())
            m_strip.UpdateWindow();
    }
    m_lastRange = now;
}

void CTimeLineCtrl::Refresh()
{
    if (!m_strip.GetSafeHwnd())
        return;
    // The range is brought up to date before the rows, so that they are refreshed against the
    // current limits.
    UpdateFromObject();
    m_strip.RefreshRows();
    m_strip.Invalidate(FALSE);
}

// ---- the strip's notifications ----

void CTimeLineCtrl::OnStripMarkerClicked(int32_t time)
{
    // With TLC_MARKER_CLICK_KEEPS_CURSOR a click on a marker leaves the cursor where it is;
    // otherwise the cursor jumps to the marker's time.
    if (!(m_style & TLC_MARKER_CLICK_KEEPS_CURSOR) && m_range)
        m_range->SetCursor(time, true);
}

void CTimeLineCtrl::OnStripCursorMoving(int32_t time)
{
    Tell([&](CTimeLineCtrlListener& l) { l.OnCursorMoving(time); });
    m_strip.DeselectAllRows();
}

void CTimeLineCtrl::OnStripCursorSet(int32_t time)
{
    Tell([&](CTimeLineCtrlListener& l) { l.OnCursorSet(time); });
}

void CTimeLineCtrl::OnStripMarkersMoving(int32_t a, int32_t b)
{
    Tell([&](CTimeLineCtrlListener& l) { l.OnMarkersMoving(a, b); });
}

void CTimeLineCtrl::OnStripMarkerDragEnd()
{
    Tell([](CTimeLineCtrlListener& l) { l.OnMarkerDragEnd(); });
}

// ---- commands, keys and the zoom ----

BOOL CTimeLineCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_TL_SET_KEYFRAME:
        if (m_range) {
            // The time is read once and used for both steps. Listeners are told first because they
            // are the ones who create the key frame; only then can the strip find a marker at t to
            // select.
            const int32_t t = m_range->GetCursor();
            Tell([&](CTimeLineCtrlListener& l) { l.OnKeyframeSet(t); });
            m_strip.SelectMarkerAt(t);
            m_strip.Invalidate(FALSE);
        }
        return TRUE;
    case IDC_TL_DELETE_KEYFRAME:
        if (m_range) {
            // Here the strip acts first and the listeners hear of it afterwards, with the cursor
            // time read after the deletion.
            m_strip.DeleteSelectedMarkers();
            const int32_t t = m_range->GetCursor();
            Tell([&](CTimeLineCtrlListener& l) { l.OnKeyframesDeleted(t); });
        }
        return TRUE;
    case IDC_TL_PREV_KEYFRAME: m_strip.SelectPrevMarker(); return TRUE;
    case IDC_TL_NEXT_KEYFRAME: m_strip.SelectNextMarker(); return TRUE;
    case IDC_TL_DELETE_ALL:
        // Works without a range object, since the listeners do the deleting and no time is passed.
        Tell([](CTimeLineCtrlListener& l) { l.OnDeleteAll(); });
        Invalidate(FALSE);
        return TRUE;
    default: return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
    }
}

// Returns true only for a key that moved the cursor. Without a range object or a strip window no
// key is handled.
bool CTimeLineCtrl::HandleKey(UINT key)
{
    if (!m_range || !m_strip.GetSafeHwnd())
        return false;
    // The project is needed to convert a frame into samples, so the current project stands in if
    // the range has none.
    ProjektInfo* project = m_range->GetProject();
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    const double frame = FramesToSamples(project, 1.0);
    double position = 0;
    switch (key) {
    case VK_HOME: position = m_range->GetStart(); break;
    // The end is exclusive, so End goes one frame back from it: with a range end of 96000 and a
    // frame of 1920 samples the cursor lands on 94080.
    case VK_END: position = m_range->GetEnd() - frame; break;
    case VK_LEFT: position = m_range->GetCursor() - frame; break;
    case VK_RIGHT: position = m_range->GetCursor() + frame; break;
    default: return false;
    }
    // The cast drops the fraction: with 1601.6 samples to a frame, Right moves the cursor from 0
    // to 1601.
    m_range->SetCursor(static_cast<int32_t>(position), true);
    m_strip.RedrawCursor();
    return true;
}

void CTimeLineCtrl::OnZoomFader(double visibleFraction, double scrollPosition)
{
    m_strip.SetZoom(visibleFraction, scrollPosition, true);
    Tell([&](CTimeLineCtrlListener& l) { l.OnZoomChanged(visibleFraction, scrollPosition); });
}

void CTimeLineCtrl::SizeFaderThumb()
{
    // The zoom is the visible fraction of the range, so 0.25 gives a thumb of 25 per cent.
    if (m_fader.GetSafeHwnd())
        m_fader.SetThumbSizePercent(static_cast<float>(m_strip.GetZoom() * 100.0));
}

LRESULT CTimeLineCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The rule set is chosen before the base class sees WM_SIZE, so that its handling already
    // works with the variant for the new width, which is the low word of lParam.
    if (message == WM_SIZE)
        if (CZQLayoutManager* layout = GetLayoutManager())
            layout->SelectRuleSet(TimeLineLayoutVariant(m_style, LOWORD(lParam)));
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN: HandleKey(UINT(wParam)); break;
    case WM_SIZE: SizeFaderThumb(); break;
    case WM_HSCROLL:
        // For a control, WM_HSCROLL carries its window handle in lParam; scrolling from anything
        // but the fader is ignored.
        if (m_fader.GetSafeHwnd() && reinterpret_cast<HWND>(lParam) == m_fader.m_hWnd) {
            // Turns the fader's state into fractions: a 25 per cent thumb at half of
            // m_faderMaximum gives 0.25 and 0.5. A negative thumb size counts as 0, and the cast
            // to double keeps the division from being an integer one.
            const double thumb = std::max(0.0, m_fader.GetThumbSizePercent()) / 100.0;
            OnZoomFader(thumb, double(m_fader.GetPos()) / m_faderMaximum);
        }
        break;
    default: break;
    }
    return result;
}

// ---- creation and the designer ----

BOOL CTimeLineCtrl::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // Both registrations must precede LoadDialogLayout: the strip comes into being in the listener
    // callbacks during loading, and the loader finds the fader by its registered name.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    RegisterControlName(kFaderName, IDC_TL_FADER, &m_fader, nullptr);
    if (!LoadDialogLayout(kTimeLineLayoutFile, false, kTimeLineLayoutFolder))
        return TRUE;
    // Relies on OnDialogSectionRead having stored the template name while the layout was loading.
    ApplyStripBackground();
    if (m_fader.GetSafeHwnd()) {
        // The range is set before the position, so that the position is applied to the final
        // range. A thumb of 100 per cent stands for the whole range being visible.
        m_fader.SetRangeChecked(0, m_faderMaximum);
        m_fader.SetPos(kFaderMiddle, FALSE, FALSE);
        m_fader.SetThumbSizePercent(100.0f);
    }
    m_toolTip = std::make_unique<CZQPako_ToolTip>();
    if (m_toolTip->Create(this, 0, nullptr))
        m_toolTip->SetDelayTime(kTimeLineToolTipDelayMs);
    else
        m_toolTip.reset();
    if (SaveSampleBase.Flags2 & kTooltipsOnFlag)
        EnableToolTips(true);
    // Applied only now because SetControlsHidden does nothing until the strip has a window, and
    // EnableRangeControls nothing until the dialog has one.
    SetControlsHidden(m_hidden);
    EnableRangeControls();
    return TRUE;
}

void CTimeLineCtrl::OnDialogSectionRead(CZQ_Sender*, tagsZQBDDDialogDesc* desc, CZQIniFileReader*)
{
    if (desc)
        m_templateName = desc->templateName;
}

// Looks up the dialog's template record by the stored name. If the name, the description, the file
// or a record of the right type is missing, the strip keeps the colour it has.
void CTimeLineCtrl::ApplyStripBackground()
{
    if (m_templateName.empty())
        return;
    tagsZQBDDDialogDesc desc;
    if (!GetDialogDesc(&desc))
        return;
    CZQControlTemplateCacheEntry* file = FindTemplateFile(desc.controlTemplateFile.c_str());
    auto* dialog = file ? dynamic_cast<tagsZQBDLGTemplate*>(file->FindRecord(m_templateName.c_str())) : nullptr;
    if (dialog)
        m_strip.SetBackgroundColour(dialog->backgroundColor);
}

void CTimeLineCtrl::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    // Reacts to the strip's name alone, and once its window exists a further call does nothing.
    if (name != kStripName || m_strip.GetSafeHwnd())
        return;
    m_strip.SetMode((m_style & TLC_RANGE_BACKGROUND) ? TLM_MODE_RANGE_BACKGROUND : TLM_MODE_PLAIN);
    m_strip.SetStyle(MarkerStripStyle(m_style));
    const int id = GetFreeControlId(m_hWnd);
    // The size of 100 by 100 is provisional; OnSetupUnknownControl moves the strip to its layout
    // rectangle. The id is a free one of this dialog, so it does not clash with the other
    // controls.
    m_strip.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, this, UINT(id));
    m_strip.SetRangeObject(m_range.get());
    if (object)
        *object = &m_strip;
}

void CTimeLineCtrl::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                          const RECT& rect, bool, HWND* window, int* id,
                                          CZQControlTemplateCacheEntry* file)
{
    // Second step for the strip, which needs the window made in OnCreateUnknownControl.
    if (name != kStripName || !m_strip.GetSafeHwnd())
        return;
    m_strip.MoveWindow(&rect, FALSE);
    m_strip.SetupFromTemplate(file, templateName.c_str(), name);
    if (window)
        *window = m_strip.GetSafeHwnd();
    if (id)
        *id = -666;
    // Registers the strip under the id its window really has, not the value reported through id.
    RegisterControlName(kStripName, m_strip.GetDlgCtrlID(), &m_strip, nullptr);
}

bool CTimeLineCtrl::OnToolTipNeedText(CZQ_Sender*, UINT controlId, void* notification, LRESULT*)
{
    // Ids outside the table, and calls without a notification, return false and leave the text
    // untouched.
    auto tip = std::find_if(std::begin(kTimeLineToolTips), std::end(kTimeLineToolTips),
                            [&](const ToolTipId& t) { return t.control == controlId; });
    if (tip == std::end(kTimeLineToolTips) || !notification)
        return false;
    const std::string text = WrapToolTipText(FindStringTableText(tip->text));
    // The text is copied into a member because the standard tip keeps only the pointer put in
    // lpszText, and the local string ends with this call.
    std::snprintf(m_toolText, sizeof m_toolText, "%s", text.c_str());
    CWnd* control = GetDlgItem(int(controlId));
    // The control's own tip window is preferred and placed by the button's screen rectangle; the
    // notification is filled in only when that window is missing or cannot show.
    if (m_toolTip && control && m_toolTip->CanShow(false)) {
        RECT screen{};
        control->GetWindowRect(&screen);
        m_toolTip->ShowToolText(m_toolText, 0, screen);
    } else {
        static_cast<NMTTDISPINFO*>(notification)->lpszText = m_toolText;
    }
    return true;
}
