/*
 * Runs a modal settings dialog on a private copy of the export settings and hands that copy back
 * only when OK ends it. Handlers write most choices straight into the copy and refill the affected
 * controls from it, while the combo boxes are read together when OK is pressed. One state byte per
 * control group decides whether its controls are enabled, disabled or hidden. If a capture
 * controller is found for the parent window, a second set of data comes into play: two parallel
 * arrays with one manual correction per entry of the sample-rate box, loaded at start and given
 * back to the controller on OK. Those arrays are indexed by list position, so they have to be
 * rebuilt when the list changes.
 */
#include "export/ZqvExportDialog.h"

#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "export/ExportOptionCombos.h"
#include "export/QuickValueDialogs.h"
#include "export/ZqvExport.h"
#include "platform/media/WaveFormat.h"
#include "platform/user/ScrollBar.h"
#include "ResourceIds.h"
#include "audio/TvCaptureServices.h"
#include "audio/CaptureServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Bits of ZqvSettings::correctionFlags; the two can be set independently.
constexpr uint32_t kCorrectSampleRateDeviation = 0x1;
constexpr uint32_t kCorrectFrameRateJitter = 0x2;
// A recording length that makes manual corrections outweigh measured ones.
constexpr int64_t kManualCorrectionWeight = 21600000;
constexpr UINT kNoCorrectionText = 5654;
constexpr UINT kDriftHelpText = 5163;

// The text shown for "no correction"; the table has none, so it is empty.
std::string NoCorrectionText()
{
    const char* text = FindStringTableText(kNoCorrectionText);
    return text ? text : "";
}

// An exact 0 means that no correction is set. Other values pass through the edit control with six
// decimals, so digits beyond those are lost once the text is read back.
std::string CorrectionText(double corrected)
{
    if (corrected == 0)
        return NoCorrectionText();
    char text[64];
    std::snprintf(text, sizeof text, "%f", corrected);
    return text;
}

// Text that does not start with a number also yields 0 from strtod and so counts as no correction.
// Anything after a leading number is ignored.
double ParseCorrection(const std::string& text)
{
    if (text.empty() || text == NoCorrectionText())
        return 0.0;
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

ZqvDialogOptions DefaultZqvDialogOptions()
{
    ZqvDialogOptions options;
    // The offsets count from the start of the record, whose first four bytes are the size field,
    // so 4 is subtracted to index the states: ZQV_STATE_JITTER, 17, is states[13].
    for (int offset : {ZQV_STATE_ENCODER, ZQV_STATE_JITTER, ZQV_STATE_DEVIATION})
        options.states[offset - 4] = 2;
    return options;
}

// Of the combo boxes only the sample rate reports a changed selection, because the manual
// correction shown beside it depends on it.
BEGIN_MESSAGE_MAP(CExportJpegConfigDlg, CDialog)
    ON_MESSAGE(WM_HSCROLL, OnHScroll)
    ON_BN_CLICKED(IDC_ZQV_SIZE_CUSTOM, OnCustomSize)
    ON_BN_CLICKED(IDC_ZQV_RATE_CUSTOM, OnCustomRate)
    ON_BN_CLICKED(IDC_ZQV_ASPECT_CUSTOM, OnCustomAspect)
    ON_BN_CLICKED(IDC_ZQV_SAMPLE_RATE_CUSTOM, OnCustomSampleRate)
    ON_BN_CLICKED(IDC_ZQV_NO_AUDIO, OnAudioOff)
    ON_BN_CLICKED(IDC_ZQV_STEREO, OnStereo)
    ON_BN_CLICKED(IDC_ZQV_MONO, OnMono)
    ON_BN_CLICKED(IDC_ZQV_ENCODER, OnEncoder)
    ON_BN_CLICKED(IDC_ZQV_JITTER, OnJitter)
    ON_BN_CLICKED(IDC_ZQV_DEVIATION, OnDeviation)
    ON_BN_CLICKED(IDC_ZQV_HELP, OnHelp)
    ON_CONTROL(CBN_SELCHANGE, IDC_ZQV_SAMPLE_RATE, OnSampleRateChange)
END_MESSAGE_MAP()

CExportJpegConfigDlg::CExportJpegConfigDlg(CWnd* parent)
    : CDialog(IDD_ZQV_EXPORT, parent), m_settings(new ZqvSettings(DefaultZqvSettings()))
{
}

CExportJpegConfigDlg::~CExportJpegConfigDlg() { delete m_settings; }

// Without settings the dialog runs on the values it already holds, and without options it keeps
// its present record. Any result but IDOK leaves the caller's settings untouched, although the
// dialog's own copy may have changed.
INT_PTR CExportJpegConfigDlg::DoModalWithSettings(ZqvSettings* settings, const ZqvDialogOptions* options)
{
    if (settings)
        *m_settings = *settings;
    if (options)
        m_options = *options;
    const INT_PTR result = DoModal();
    if (result == IDOK && settings)
        *settings = *m_settings;
    return result;
}

// The offset is one of the ZqvDialogState values; it has to lie in 4 to 19 to stay inside the 16
// state bytes.
int CExportJpegConfigDlg::State(int offset) const
{
    const BYTE state = m_options.states[offset - 4];
    return state <= 2 ? state : 1;
}

// A hidden control is disabled as well, since only state 0 enables. An id that the dialog does not
// have is skipped.
void CExportJpegConfigDlg::ApplyState(int id, int state)
{
    CWnd* control = GetDlgItem(id);
    if (!control)
        return;
    control->EnableWindow(state == 0);
    control->ShowWindow(state == 2 ? SW_HIDE : SW_SHOW);
}

bool CExportJpegConfigDlg::AudioOff() const { return m_settings->audioMode == 1; }

BOOL CExportJpegConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    // The boxes have to exist before the fill functions and ApplyState below work on them.
    for (auto [box, id] : {std::pair{&m_size, IDC_ZQV_SIZE},
                           {&m_rate, IDC_ZQV_RATE},
                           {&m_aspect, IDC_ZQV_ASPECT},
                           {&m_interlace, IDC_ZQV_INTERLACE},
                           {&m_sampleRate, IDC_ZQV_SAMPLE_RATE}})
        box->CreateInPlaceOf(this, id);
    const ZqvSettings& s = *m_settings;
    FillExportResolutionCombo(&m_size, s.width, s.height);
    ApplyState(IDC_ZQV_SIZE, State(ZQV_STATE_SIZE));
    ApplyState(IDC_ZQV_SIZE_CUSTOM, State(ZQV_STATE_SIZE_BUTTON));
    FillExportFrameRateCombo(&m_rate, s.frameRate);
    ApplyState(IDC_ZQV_RATE, State(ZQV_STATE_RATE));
    ApplyState(IDC_ZQV_RATE_CUSTOM, State(ZQV_STATE_RATE_BUTTON));
    // No state byte belongs to the aspect ratio: it stays available.
    FillExportAspectRatioCombo(&m_aspect, s.aspectRatio);
    FillExportInterlaceCombo(&m_interlace, s.interlaceMode);
    ApplyState(IDC_ZQV_INTERLACE, State(ZQV_STATE_INTERLACE));
    GetDlgItem(IDC_ZQV_QUALITY)->SendMessage(SBM_SETRANGE, 0, 100);
    // The stored quality is unsigned and may exceed the scroll range. SetQuality writes the
    // limited value back, so a stored 250 becomes 100 even if the user never moves the bar.
    SetQuality(int(std::min<uint32_t>(s.quality, 100)));
    FillAudioGroup();
    FillCorrections();
    // The controller is looked up by the parent's window. Without one, m_controller stays null,
    // the correction arrays stay empty, and the manual edit and the help button are disabled.
    if (HWND parent = GetParent() ? GetParent()->GetSafeHwnd() : nullptr)
        m_controller = GetCaptureServices().FindCaptureController(parent);
    if (m_controller) {
        // This reads the entries of the sample-rate box, so it has to come after FillAudioGroup
        // has filled it.
        BuildCorrections(false);
        m_shown = -1;
        KeepAndShowCorrection();
        GetDlgItem(IDC_ZQV_MANUAL)->EnableWindow(IsDlgButtonChecked(IDC_ZQV_DEVIATION) == BST_CHECKED);
    } else {
        GetDlgItem(IDC_ZQV_HELP)->EnableWindow(FALSE);
        GetDlgItem(IDC_ZQV_MANUAL)->EnableWindow(FALSE);
    }
    return TRUE;
}

// Keeps the setting, the scroll bar position and the number beside it in step. Callers pass a
// value from 0 to 100; it is not checked here.
void CExportJpegConfigDlg::SetQuality(int quality)
{
    m_settings->quality = uint32_t(quality);
    GetDlgItem(IDC_ZQV_QUALITY)->SendMessage(SBM_SETPOS, WPARAM(quality), TRUE);
    char text[16];
    std::snprintf(text, sizeof text, "%d", quality);
    SetDlgItemText(IDC_ZQV_QUALITY_TEXT, text);
}

LRESULT CExportJpegConfigDlg::OnHScroll(WPARAM wParam, LPARAM lParam)
{
    // The message carries the handle of the scroll bar that sent it; others are ignored.
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(IDC_ZQV_QUALITY)->GetSafeHwnd())
        return 0;
    int quality = int(m_settings->quality);
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: quality = std::max(quality - 1, 0); break;
    case SB_LINERIGHT: quality = std::min(quality + 1, 100); break;
    // A page step that would leave the range is not taken at all: from 95, page right stays at 95,
    // whereas a line step stops at the limit.
    case SB_PAGELEFT:
        if (quality - 10 >= 0)
            quality -= 10;
        break;
    case SB_PAGERIGHT:
        if (quality + 10 <= 100)
            quality += 10;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: quality = std::clamp(int(HIWORD(wParam)), 0, 100); break;
    case SB_LEFT: quality = 0; break;
    case SB_RIGHT: quality = 100; break;
    default: return 0;
    }
    SetQuality(quality);
    return 0;
}

void CExportJpegConfigDlg::FillAudioGroup()
{
    ApplyState(IDC_ZQV_NO_AUDIO, State(ZQV_STATE_NO_AUDIO));
    ApplyState(IDC_ZQV_ENCODER, State(ZQV_STATE_ENCODER));
    CheckDlgButton(IDC_ZQV_NO_AUDIO, AudioOff() ? BST_CHECKED : BST_UNCHECKED);
    FillExportSampleRateCombo(&m_sampleRate, int32_t(m_settings->nSamplesPerSec));
    // Without audio its format cannot be chosen.
    const auto audioState = [this](int offset) { return AudioOff() ? std::max(State(offset), 1) : State(offset); };
    // Taking the larger of the state and 1 turns enabled into disabled but leaves hidden (2)
    // hidden, so switching audio off never reveals a control the caller wanted out of sight.
    ApplyState(IDC_ZQV_SAMPLE_RATE, audioState(ZQV_STATE_SAMPLE_RATE));
    ApplyState(IDC_ZQV_SAMPLE_RATE_CUSTOM, audioState(ZQV_STATE_SAMPLE_RATE_BUTTON));
    FillChannels();
}

void CExportJpegConfigDlg::FillChannels()
{
    const int state = AudioOff() ? std::max(State(ZQV_STATE_CHANNELS), 1) : State(ZQV_STATE_CHANNELS);
    ApplyState(IDC_ZQV_STEREO, state);
    ApplyState(IDC_ZQV_MONO, state);
    // Both boxes are derived from the channel count, which makes them exclude each other. A count
    // other than 1 or 2 leaves both unchecked.
    CheckDlgButton(IDC_ZQV_STEREO, m_settings->nChannels == 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ZQV_MONO, m_settings->nChannels == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CExportJpegConfigDlg::FillCorrections()
{
    ApplyState(IDC_ZQV_JITTER, State(ZQV_STATE_JITTER));
    ApplyState(IDC_ZQV_DEVIATION, State(ZQV_STATE_DEVIATION));
    CheckDlgButton(IDC_ZQV_JITTER,
                   (m_settings->correctionFlags & kCorrectFrameRateJitter) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ZQV_DEVIATION,
                   (m_settings->correctionFlags & kCorrectSampleRateDeviation) ? BST_CHECKED : BST_UNCHECKED);
}

// Rebuilds the nominal rates and their corrections as parallel arrays, entry i belonging to item i
// of the sample-rate box. With keepOld the corrections come from the previous arrays, otherwise
// from the capture controller.
void CExportJpegConfigDlg::BuildCorrections(bool keepOld)
{
    const std::vector<double> oldNominal = std::move(m_nominal), oldCorrected = std::move(m_corrected);
    m_nominal.clear();
    for (int i = 0; i < m_sampleRate.GetCount(); ++i) {
        CString text;
        m_sampleRate.GetLBText(i, text);
        // Only the leading digits of the item text count, so an item reading "44100 Hz" gives
        // 44100; an item without leading digits gives 0.
        m_nominal.push_back(std::strtod(
            std::string(text.GetString()).substr(0, std::strspn(text.GetString(), "0123456789")).c_str(), nullptr));
    }
    m_corrected.assign(m_nominal.size(), 0.0);
    // Corrections are matched by rate, not by position, because a new entry shifts the others. If
    // {44100, 48000} with {44099.5, 0} grows to {32000, 44100, 48000}, the result is {0, 44099.5,
    // 0}. The exact comparison works because both sides were parsed from whole digits.
    if (keepOld) {
        for (size_t i = 0; i < m_nominal.size(); ++i)
            for (size_t j = 0; j < oldNominal.size() && j < oldCorrected.size(); ++j)
                if (oldNominal[j] == m_nominal[i])
                    m_corrected[i] = oldCorrected[j];
    } else if (!m_nominal.empty()) {
        GetTvCaptureServices().GetCorrectedSampleRates(m_controller, m_nominal.data(), m_corrected.data(),
                                                       int(m_nominal.size()));
    }
    // The edit's text belongs to a position in the old list. With no item marked as shown, the
    // next KeepAndShowCorrection only displays and does not store that text under a wrong rate.
    m_shown = -1;
}

// m_shown is the item whose correction the edit holds, which after a selection change is still the
// previous one. Going from item 1 to item 3 stores the text in m_corrected[1], sets m_shown to 3
// and shows m_corrected[3]. The storing has to come first, or the typed value would be
// overwritten.
void CExportJpegConfigDlg::KeepAndShowCorrection()
{
    // The arrays are filled only when there is a controller, so without one this call does nothing
    // and OnSampleRateChange need not check.
    if (m_nominal.empty())
        return;
    if (m_shown >= 0 && m_shown < int(m_corrected.size())) {
        CString text;
        GetDlgItemText(IDC_ZQV_MANUAL, text);
        m_corrected[size_t(m_shown)] = ParseCorrection(text.GetString());
    }
    // The position in the list is wanted here, as it indexes both arrays. It is -1 without a
    // selection, and then nothing is shown now or kept next time.
    m_shown = m_sampleRate.CComboBox::GetCurSel();
    if (m_shown >= 0 && m_shown < int(m_corrected.size()))
        SetDlgItemText(IDC_ZQV_MANUAL, CorrectionText(m_corrected[size_t(m_shown)]).c_str());
}

void CExportJpegConfigDlg::OnSampleRateChange() { KeepAndShowCorrection(); }

void CExportJpegConfigDlg::OnCustomSize()
{
    int32_t width = 0, height = 0;
    if (!GetExportResolutionSelection(&m_size, width, height))
        return;
    CExportQuickConfResDlg dialog(this);
    int w = width, h = height;
    if (dialog.Edit(w, h) != IDOK)
        return;
    m_settings->width = w;
    m_settings->height = h;
    FillExportResolutionCombo(&m_size, w, h);
    // A new size also replaces the aspect ratio, including one typed earlier, by width over
    // height: 1280 x 720 gives about 1.778. The check avoids dividing by zero.
    if (h > 0) {
        m_settings->aspectRatio = double(w) / double(h);
        FillExportAspectRatioCombo(&m_aspect, m_settings->aspectRatio);
    }
}

void CExportJpegConfigDlg::EditDecimal(CZQ_DataSortedComboBox& box, CExportQuickConfDecimalDlg& dialog, double& field,
                                       bool (*fill)(CZQ_DataSortedComboBox*, double))
{
    double value = 0;
    // Frame rates and aspect ratios are kept in their boxes alike.
    if (!GetExportFrameRateSelection(&box, value) || dialog.Edit(value) != IDOK)
        return;
    field = value;
    fill(&box, value);
}

void CExportJpegConfigDlg::OnCustomRate()
{
    CExportQuickConfFrameRateDlg dialog(this);
    EditDecimal(m_rate, dialog, m_settings->frameRate, FillExportFrameRateCombo);
}

void CExportJpegConfigDlg::OnCustomAspect()
{
    CExportQuickConfAspectRatioDlg dialog(this);
    EditDecimal(m_aspect, dialog, m_settings->aspectRatio, FillExportAspectRatioCombo);
}

void CExportJpegConfigDlg::OnCustomSampleRate()
{
    int32_t rate = 0;
    if (!GetExportSampleRateSelection(&m_sampleRate, rate))
        return;
    CExportQuickConfSampleRateDlg dialog(this);
    // A negative rate would turn into a huge number as unsigned, so it starts the edit at 0.
    unsigned typed = unsigned(std::max(rate, 0));
    if (dialog.Edit(typed) != IDOK)
        return;
    KeepAndShowCorrection(); // the shown item's edit is kept before the list changes
    m_settings->nSamplesPerSec = typed;
    FillAudioGroup();
    if (m_controller) {
        // The refilled list may have new positions, so the arrays are rebuilt before the
        // correction of the selected rate is shown again.
        BuildCorrections(true);
        KeepAndShowCorrection();
    }
}

void CExportJpegConfigDlg::OnAudioOff()
{
    m_settings->audioMode = IsDlgButtonChecked(IDC_ZQV_NO_AUDIO) == BST_CHECKED ? 1 : 0;
    int32_t rate = 0;
    // The chosen rate has to reach the settings before FillAudioGroup, which refills the box from
    // them and would otherwise drop the choice.
    if (GetExportSampleRateSelection(&m_sampleRate, rate))
        m_settings->nSamplesPerSec = DWORD(rate);
    FillAudioGroup();
}

void CExportJpegConfigDlg::OnStereo()
{
    m_settings->nChannels = 2;
    FillChannels();
}

void CExportJpegConfigDlg::OnMono()
{
    m_settings->nChannels = 1;
    FillChannels();
}

void CExportJpegConfigDlg::OnEncoder() { FillAudioGroup(); }

// Changes just the given bit: clearing 0x1 in 0x3 leaves 0x2, so the other correction keeps its
// state.
void CExportJpegConfigDlg::SetCorrection(int id, uint32_t flag)
{
    const bool on = IsDlgButtonChecked(id) == BST_CHECKED;
    m_settings->correctionFlags = on ? (m_settings->correctionFlags | flag) : (m_settings->correctionFlags & ~flag);
}

void CExportJpegConfigDlg::OnJitter()
{
    SetCorrection(IDC_ZQV_JITTER, kCorrectFrameRateJitter);
    FillCorrections();
}

void CExportJpegConfigDlg::OnDeviation()
{
    SetCorrection(IDC_ZQV_DEVIATION, kCorrectSampleRateDeviation);
    // The manual value can be edited only while the deviation correction is on and there is a
    // controller to keep it. Disabling the edit does not discard the corrections already entered.
    if (m_controller)
        GetDlgItem(IDC_ZQV_MANUAL)->EnableWindow(IsDlgButtonChecked(IDC_ZQV_DEVIATION) == BST_CHECKED);
    FillCorrections();
}

void CExportJpegConfigDlg::OnHelp()
{
    char text[2048];
    // The table text is itself the format string, with the product name as its single argument. It
    // may therefore hold at most one string placeholder, and a literal percent sign in it has to
    // be doubled. Longer text is cut to fit the buffer.
    std::snprintf(text, sizeof text, LoadStringChecked(kDriftHelpText).c_str(), GetProductName().c_str());
    ShowMessageText(text, MB_OK | MB_ICONINFORMATION);
}

void CExportJpegConfigDlg::OnOK()
{
    ZqvSettings& s = *m_settings;
    int32_t width = 0, height = 0, interlace = 0, sampleRate = 0;
    double rate = 0, ratio = 0;
    // Everything is read into locals first. If one box yields no value, the dialog stays open and
    // none of these settings has been changed.
    if (!GetExportResolutionSelection(&m_size, width, height) || !GetExportFrameRateSelection(&m_rate, rate) ||
        !GetExportFrameRateSelection(&m_aspect, ratio) || !GetExportComboSelection(&m_interlace, interlace) ||
        !GetExportSampleRateSelection(&m_sampleRate, sampleRate))
        return;
    s.width = width;
    s.height = height;
    s.frameRate = rate;
    s.aspectRatio = ratio;
    s.interlaceMode = interlace;
    s.nSamplesPerSec = DWORD(sampleRate);
    // The sound format follows the choices: 16-bit PCM.
    s.wFormatTag = WAVE_FORMAT_PCM;
    s.wBitsPerSample = 16;
    // Two bytes per sample and channel; the byte rate below depends on this and on the sample rate
    // set above. Stereo at 44100 gives 4 and 176400, mono 2 and 88200.
    s.nBlockAlign = WORD(2 * s.nChannels);
    s.nAvgBytesPerSec = s.nSamplesPerSec * s.nBlockAlign;
    s.cbSize = 0;
    // In the packed layout offset 44 lies four bytes into reserved2, and the 12 bytes end right
    // before wFormatTag at 56. The first four bytes of reserved2 are kept. A change to the fields
    // before the audio format would move this range.
    std::memset(reinterpret_cast<BYTE*>(&s) + 44, 0, 12);
    if (m_controller) {
        // Typed text is otherwise picked up only when the selection or the list changes, so the
        // edit's current value has to be taken in before the arrays go to the controller.
        KeepAndShowCorrection();
        GetTvCaptureServices().SetCorrectedSampleRates(m_controller, m_nominal.data(), m_corrected.data(),
                                                       int(m_nominal.size()), kManualCorrectionWeight);
    }
    // This ends the dialog, after which DoModalWithSettings copies the settings out, so it comes
    // last.
    CDialog::OnOK();
}
