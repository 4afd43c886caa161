/*
 * Runs the dialog that edits an echo record, a bus reverb, or both at once, with the changes
 * taking effect while it is open. Edit fields, scroll bars and mode buttons all lead into a few
 * setters, which limit the value, pass it to the reverb where it applies, and write the result
 * back to the controls. The setters for delay and level end in Changed, which stores the record
 * and redraws the response graph. The reverb values found at the start are kept so that Cancel can
 * put them back. At the end of the file are the entry points that open the dialog for a given
 * record or for a project's built-in reverb.
 */
#include "editing/EchoDialog.h"

#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/ReversedScrollBars.h"
#include "editing/EchoResponseGraph.h"
#include "gui/core/DCLayer.h"
#include "platform/mfc/DC.h"
#include "platform/user/Edit.h"
#include "platform/user/WindowData.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMinimumHeight = 387;
constexpr int kRoomScale = 40; // room sizes 10..50
constexpr int kColourScale = 100;

// The level and delay last confirmed with OK, kept for the program's run. They are the starting
// values when the dialog has no record.
int32_t g_defaultLevel = 0;
int32_t g_defaultDelay = 0;

std::string ItemText(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text.GetString();
}

// The values go through a C argument list, so each must have exactly the type its format names:
// hence the casts to long for %ld and to double for %f. Text beyond 31 characters is cut off.
template <typename... Args>
void SetItemText(CWnd* dialog, int id, const char* format, Args... values)
{
    char text[32];
    std::snprintf(text, sizeof text, format, values...);
    dialog->SetDlgItemText(id, text);
}

HWND ItemHandle(CWnd* dialog, int id)
{
    HWND item = nullptr;
    dialog->GetDlgItem(id, &item);
    return item;
}

// A bar that counts from its left end: the value after a scroll request.
int HorizontalScrollValue(int code, int thumb, HWND bar, int maximum)
{
    // A scroll bar control does not move by itself, so the new position is worked out and set
    // here. Other codes, such as the end of a scroll, return the present position. Page left from
    // 4 gives -6, which is limited to 0.
    int value = GetScrollPos(bar, SB_CTL);
    switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = thumb; break;
    case SB_LINELEFT: --value; break;
    case SB_LINERIGHT: ++value; break;
    case SB_PAGELEFT: value -= 10; break;
    case SB_PAGERIGHT: value += 10; break;
    case SB_LEFT: value = 0; break;
    case SB_RIGHT: value = maximum; break;
    default: return value;
    }
    value = std::clamp(value, 0, maximum);
    SetScrollPos(bar, SB_CTL, value, TRUE);
    return value;
}

// 16384 is 100 %; rounding brings back the percent the record was written from.
int32_t PercentOfRecordLevel(int32_t level)
{
    // 30 % is stored as 4915. Back again, 491500 / 16384 would be cut to 29; with the half added
    // it is 30.
    return static_cast<int32_t>((int64_t(level) * 100 + kEchoFullLevel / 2) / kEchoFullLevel);
}

} // namespace

int32_t EchoDefaultLevel() { return g_defaultLevel; }
int32_t EchoDefaultDelay() { return g_defaultDelay; }

BEGIN_MESSAGE_MAP(CEcho, CDialog)
    // Only the edits among these ids send EN_KILLFOCUS.
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_ECHO_DELAY_EDIT, IDC_ECHO_COLOUR_EDIT, OnEditLeft)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_ECHO_MODE_SINGLE, IDC_ECHO_MODE_REVERB, OnModeClicked)
    ON_BN_CLICKED(IDC_ECHO_TEST, OnTest)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_ECHO_DELAY_1000, OnDelay1000)
    ON_BN_CLICKED(IDC_ECHO_DELAY_500, OnDelay500)
    ON_BN_CLICKED(IDC_ECHO_DELAY_200, OnDelay200)
    ON_BN_CLICKED(IDC_ECHO_LEVEL_95, OnLevel95)
    ON_BN_CLICKED(IDC_ECHO_LEVEL_80, OnLevel80)
    ON_BN_CLICKED(IDC_ECHO_LEVEL_50, OnLevel50)
END_MESSAGE_MAP()

CEcho::CEcho(UINT templateId, EchoRecord* record, BusReverb* reverb, CWnd* parent)
    : CDialog(templateId, parent), m_record(record), m_reverb(reverb)
{
    // Taken before any control can change the reverb; OnCancel restores these values.
    if (reverb)
        m_before = GetBusReverbValues(reverb);
    if (record) {
        m_delay = record->delay;
        m_level = PercentOfRecordLevel(record->level);
        m_mode = record->mode;
    } else {
        m_delay = g_defaultDelay;
        m_level = g_defaultLevel;
    }
}

BOOL CEcho::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect r;
    GetWindowRect(&r);
    if (r.Height() < kMinimumHeight)
        MoveWindow(r.left, r.top, r.Width(), kMinimumHeight, FALSE);

    if (!m_record)
        m_mode = ECHO_FEEDBACK;
    m_mode = std::clamp<int32_t>(m_mode, ECHO_SINGLE_DELAY, ECHO_REVERB);
    // The button is found by adding the mode to the first id, so the ids must follow each other in
    // the order of the modes. OnModeClicked relies on the same order.
    CheckRadioButton(IDC_ECHO_MODE_SINGLE, IDC_ECHO_MODE_REVERB, IDC_ECHO_MODE_SINGLE + m_mode);
    // The tempo below divides by the delay, so zero is not allowed here. A delay of 500 shows as
    // 120.000.
    if (m_delay <= 0)
        m_delay = 1;
    SetItemText(this, IDC_ECHO_TEMPO_EDIT, "%.3f", 60000.0 / m_delay);
    SetItemText(this, IDC_ECHO_DELAY_EDIT, "%ld", long(m_delay));
    SetItemText(this, IDC_ECHO_LEVEL_EDIT, "%ld", long(m_level));
    SetReversedScrollPos(ItemHandle(this, IDC_ECHO_DELAY_SCROLL), DelayScale(), m_delay);
    SetReversedScrollPos(ItemHandle(this, IDC_ECHO_LEVEL_SCROLL), 100, m_level);

    SetScrollRange(ItemHandle(this, IDC_ECHO_ROOM_SCROLL), SB_CTL, 0, kRoomScale, FALSE);
    SetScrollRange(ItemHandle(this, IDC_ECHO_COLOUR_SCROLL), SB_CTL, 0, kColourScale, FALSE);
    if (m_reverb) {
        ShowReverbValues(GetBusReverbValues(m_reverb));
    } else {
        for (int id : {IDC_ECHO_ROOM_SCROLL, IDC_ECHO_ROOM_EDIT, IDC_ECHO_COLOUR_SCROLL, IDC_ECHO_COLOUR_EDIT,
                       IDC_ECHO_MODE_REVERB})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
    if (!m_record) {
        for (int id = IDC_ECHO_MODE_SINGLE; id <= int(IDC_ECHO_MODE_REVERB); ++id)
            GetDlgItem(id)->EnableWindow(FALSE);
        GetDlgItem(IDC_ECHO_TEST)->EnableWindow(FALSE);
    }
    // Writes the record already on opening, so a delay of 0 in it becomes 1.
    Changed();
    return TRUE;
}

void CEcho::ShowReverbValues(const BusReverbValues& values)
{
    // The bar counts from 0 while room sizes start at 10: size 20 stands at position 10. Damping
    // is shown in hundredths, 0.75 at position 75.
    SetScrollPos(ItemHandle(this, IDC_ECHO_ROOM_SCROLL), SB_CTL, int(std::lround(values.roomSize)) - 10, TRUE);
    SetScrollPos(ItemHandle(this, IDC_ECHO_COLOUR_SCROLL), SB_CTL, int(std::lround(values.damping * 100.0f)), TRUE);
    SetItemText(this, IDC_ECHO_ROOM_EDIT, "%.0f", double(values.roomSize));
    SetItemText(this, IDC_ECHO_COLOUR_EDIT, "%.2f", double(values.damping));
}

// Needs m_reverb, so callers test it or EditsReverb() first.
void CEcho::ApplyReverb(const BusReverbValues& values) { SetBusReverbValues(GetPlayingProject(), m_reverb, values); }

void CEcho::Changed()
{
    if (m_record) {
        m_record->delay = m_delay;
        // The division cuts off the fraction, which PercentOfRecordLevel makes up for by rounding.
        // Levels above 100 are kept: 150 is stored as 24576.
        m_record->level = m_level * kEchoFullLevel / 100;
        m_record->mode = m_mode;
    }
    // The numbers above the box and the labels left of it are part of it.
    const RECT graph{0, kEchoGraphTop - 16, kEchoGraphRight + 8, kEchoGraphBottom + 2};
    InvalidateRect(&graph, FALSE);
}

void CEcho::OnPaint()
{
    // Must be created even if the layer then fails: it validates the window's update region, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    CZQDCLayer layer(dc, &client, true);
    if (!layer.IsValid())
        return;
    DrawEchoResponse(layer.GetDC(), m_mode, m_delay, m_level);
    layer.BlitTo(dc, &client);
}

// The delay ends at 2000 for an echo but at 10000 for the reverb, where it is also the reverb
// time. The field is rewritten, so a typed 5000 turns into 2000 for an echo. The tempo field is
// left alone.
void CEcho::SetDelay(long delay)
{
    delay = std::max(delay, 0L);
    if (EditsReverb()) {
        delay = std::clamp(delay, 1L, 10000L);
        BusReverbValues values = GetBusReverbValues(m_reverb);
        values.reverbTime = float(delay);
        ApplyReverb(values);
    } else {
        delay = std::min(delay, 2000L);
    }
    m_delay = int32_t(delay);
    SetItemText(this, IDC_ECHO_DELAY_EDIT, "%ld", delay);
    SetReversedScrollBarValue(ItemHandle(this, IDC_ECHO_DELAY_SCROLL), DelayScale(), m_delay);
    Changed();
}

void CEcho::SetLevel(long level)
{
    level = std::clamp(level, 0L, 200L);
    if (EditsReverb()) {
        level = std::min(level, 100L);
        BusReverbValues values = GetBusReverbValues(m_reverb);
        // The level is the part that is not dry: 30 gives a dry value of 0.7.
        values.dry = 1.0f - float(level) * 0.01f;
        ApplyReverb(values);
    }
    m_level = int32_t(level);
    SetItemText(this, IDC_ECHO_LEVEL_EDIT, "%ld", level);
    // The bar ends at 100 although an echo may go to 200; at 150 the field shows 150 and the bar
    // stands at its end.
    SetReversedScrollBarValue(ItemHandle(this, IDC_ECHO_LEVEL_SCROLL), 100, int(std::min(level, 100L)));
    Changed();
}

void CEcho::SetTempo(double tempo)
{
    tempo = std::max(tempo, 1.0);
    SetItemText(this, IDC_ECHO_TEMPO_EDIT, "%.3f", tempo);
    // Tempo 130 gives delay 461, the fraction being dropped. The tempo field keeps 130.000, though
    // 461 alone would work out as 130.152.
    SetDelay(long(60000.0 / tempo));
}

void CEcho::SetRoomSize(float roomSize)
{
    if (!m_reverb)
        return;
    // A size outside the range is replaced by 20, not moved to the nearest end: 60 gives 20. Text
    // without a number reads as 0 and gives 20 too. Written as a negation, the test also catches a
    // NaN.
    if (!(roomSize >= 10.0f && roomSize <= 50.0f))
        roomSize = 20.0f;
    BusReverbValues values = GetBusReverbValues(m_reverb);
    values.roomSize = roomSize;
    ApplyReverb(values);
    ShowReverbValues(values);
}

void CEcho::SetColour(float colour)
{
    if (!m_reverb)
        return;
    // Works like the test in SetRoomSize, with 0.75 as the replacement.
    if (!(colour >= 0.01f && colour <= 1.0f))
        colour = 0.75f;
    BusReverbValues values = GetBusReverbValues(m_reverb);
    values.damping = colour;
    ApplyReverb(values);
    ShowReverbValues(values);
}

void CEcho::SetMode(int32_t mode)
{
    // The mode has to be stored first, because the bar's range and the limits in SetLevel and
    // SetDelay are asked for after it.
    m_mode = std::clamp<int32_t>(mode, ECHO_SINGLE_DELAY, ECHO_REVERB);
    CheckRadioButton(IDC_ECHO_MODE_SINGLE, IDC_ECHO_MODE_REVERB, IDC_ECHO_MODE_SINGLE + m_mode);
    SetScrollRange(ItemHandle(this, IDC_ECHO_DELAY_SCROLL), SB_CTL, 0, DelayScale(), FALSE);
    if (m_mode == ECHO_REVERB) {
        SetLevel(30);
        // Entering reverb mode takes the delay from the reverb's own time, so the choice of mode
        // does not overwrite that time with the echo's delay.
        SetDelay(m_reverb ? long(GetBusReverbValues(m_reverb).reverbTime) : m_delay);
    } else {
        if (m_mode == ECHO_TRACK_DELAY)
            SetLevel(100);
        // Passes the unchanged delay through the limits again: 5000 left over from the reverb
        // becomes 2000 for an echo.
        SetDelay(m_delay);
    }
}

void CEcho::OnEditLeft(UINT id)
{
    // An edit can still lose the focus while the dialog closes. Its text must not be applied then,
    // or it would undo what OnCancel restored.
    if (m_cancelled)
        return;
    const std::string text = ItemText(this, int(id));
    switch (id) {
    case IDC_ECHO_DELAY_EDIT: SetDelay(std::strtol(text.c_str(), nullptr, 10)); break;
    case IDC_ECHO_LEVEL_EDIT: SetLevel(std::strtol(text.c_str(), nullptr, 10)); break;
    case IDC_ECHO_TEMPO_EDIT: SetTempo(std::strtod(text.c_str(), nullptr)); break;
    case IDC_ECHO_ROOM_EDIT: SetRoomSize(std::strtof(text.c_str(), nullptr)); break;
    case IDC_ECHO_COLOUR_EDIT: SetColour(std::strtof(text.c_str(), nullptr)); break;
    default: break;
    }
}

void CEcho::OnModeClicked(UINT id) { SetMode(int32_t(id) - IDC_ECHO_MODE_SINGLE); }

void CEcho::OnTest()
{
    if (ProjektInfo* playing = GetPlayingProject(); playing && m_record)
        TogglePlayback(playing, 0);
}

void CEcho::OnOK()
{
    g_defaultLevel = m_level;
    g_defaultDelay = m_delay;
    CDialog::OnOK();
}

void CEcho::OnCancel()
{
    // Set before anything else, so that OnEditLeft ignores the edits from here on.
    m_cancelled = true;
    if (m_reverb)
        ApplyReverb(m_before);
    CDialog::OnCancel();
}

LRESULT CEcho::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a scroll bar control lParam holds its handle; it is null for a window's own scroll bars.
    // The test for null keeps such a message from matching a control that ItemHandle did not find.
    const HWND bar = reinterpret_cast<HWND>(lParam);
    const int code = LOWORD(wParam), thumb = HIWORD(wParam);
    if (message == WM_VSCROLL && bar && bar == ItemHandle(this, IDC_ECHO_DELAY_SCROLL)) {
        SetDelay(HandleReversedScrollBar(code, thumb, bar, DelayScale(), m_delay));
        return 0;
    }
    if (message == WM_VSCROLL && bar && bar == ItemHandle(this, IDC_ECHO_LEVEL_SCROLL)) {
        // The level may be above the bar's range, so a scroll then starts from 100.
        SetLevel(HandleReversedScrollBar(code, thumb, bar, 100, std::min<int>(m_level, 100)));
        return 0;
    }
    if (message == WM_HSCROLL && bar && bar == ItemHandle(this, IDC_ECHO_ROOM_SCROLL)) {
        // Comes to position + 10, the reverse of ShowReverbValues: 0 gives size 10 and 40 gives
        // 50.
        SetRoomSize(float(50 - (kRoomScale - HorizontalScrollValue(code, thumb, bar, kRoomScale))));
        return 0;
    }
    if (message == WM_HSCROLL && bar && bar == ItemHandle(this, IDC_ECHO_COLOUR_SCROLL)) {
        SetColour(float(HorizontalScrollValue(code, thumb, bar, kColourScale)) * 0.01f);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Either pointer may be null, which disables the controls that depend on it. Both objects are
// changed in place, so they must outlive the dialog.
INT_PTR EditReverbSettings(UINT templateId, EchoRecord* record, BusReverb* reverb)
{
    CEcho dialog(templateId, record, reverb);
    return dialog.DoModal();
}

EchoRecord BuiltInReverbEcho(const BusReverb* reverb)
{
    const BusReverbValues values = GetBusReverbValues(reverb);
    // The reverse of SetLevel: a dry value of 0.7 gives 4915, which the dialog shows as 30 %.
    return {int32_t(values.reverbTime), int32_t(std::lround((1.0f - values.dry) * float(kEchoFullLevel))), ECHO_REVERB};
}

void OpenBuiltInReverbSettings(ProjektInfo* project, int32_t)
{
    MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
    if (!settings)
        return;
    // The record only carries the values into the dialog and is dropped afterwards; the lasting
    // changes are those the setters make in settings->reverb.
    EchoRecord record = BuiltInReverbEcho(&settings->reverb);
    (void)EditReverbSettings(IDD_ECHO_REVERB, &record, &settings->reverb);
}
