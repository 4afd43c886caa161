/*
 * Lets the user edit the program's gater settings while a preview plays them. The handlers write
 * to the shared settings, refresh the controls they affect and call Publish, which hands the
 * preview a fresh copy. OnInitDialog first converts the object's range to 16 bits in m_sound, and
 * the preview reads that buffer through a plain pointer. Playback must therefore be stopped before
 * the dialog's members go, which StopPreview and the destructor see to. RunGaterCommand wraps it
 * all: it opens the dialog modally and starts the block command after OK.
 */
#include "editing/GaterDialog.h"

#include "editing/ProjectLookups.h"
#include "editing/SourceAudio.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/SampleProcessing.h"
#include "listeners/ViewServices.h"
#include "model/Queries.h"
#include "platform/mfc/DC.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

// COLORREF holds blue in the high byte and red in the low one, so 0x0000C0 is a dark red; the row
// runs from red through yellow, green and blue to magenta.
const COLORREF kGaterSliceColours[kGaterColumns] = {
    0x0000C0, 0x0000FF, 0x0040FF, 0x0080FF, 0x00C0FF, 0x00C0C0, 0x00C080, 0x40C000,
    0xC0C000, 0xFFA000, 0xFF8000, 0xFF4000, 0xFF0000, 0xC00000, 0xC00080, 0xC000C0,
};

namespace {

CGATER* g_currentGater = nullptr;

GaterSettings& Settings() { return GetProgramGater().settings; }

} // namespace

CGATER* GetCurrentGaterDialog() { return g_currentGater; }

// The range entries need consecutive control ids in the resources, since the slice handlers get
// their column by subtracting the first id of the range.
BEGIN_MESSAGE_MAP(CGATER, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_GATER_VOLUME_MODE, IDC_GATER_FILTER_MODE, OnModeClicked)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_GATER_SLICE_UP, IDC_GATER_SLICE_UP_LAST, OnSliceUp)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_GATER_SLICE_DOWN, IDC_GATER_SLICE_DOWN_LAST, OnSliceDown)
    ON_BN_CLICKED(IDC_GATER_MORE_STEPS, OnMoreSteps)
    ON_BN_CLICKED(IDC_GATER_FEWER_STEPS, OnFewerSteps)
    ON_BN_CLICKED(IDC_GATER_RANDOM_LEVELS, OnRandomLevels)
    ON_BN_CLICKED(IDC_GATER_LEVELS_100, OnLevelsTo100)
    ON_BN_CLICKED(IDC_GATER_RANDOM_SLICES, OnRandomSlices)
    ON_BN_CLICKED(IDC_GATER_SLICES_IN_ORDER, OnSlicesInOrder)
    ON_BN_CLICKED(IDC_GATER_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_GATER_RESET, OnReset)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CGATER::CGATER(ProjektInfo* project, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_GATER, parent), m_project(project), m_object(FindFirstSelectedAudioObject(project))
{
    m_background.CreateSolidBrush(RGB(192, 192, 192));
    for (int k = 0; k < kGaterColumns; ++k)
        m_sliceBrushes[k].CreateSolidBrush(kGaterSliceColours[k]);
    SetGaterRandomSeed(uint32_t(std::time(nullptr)));
    g_currentGater = this;
}

CGATER::~CGATER()
{
    // This runs in the destructor's body because m_sound and m_preview, which playback holds
    // pointers to, are destroyed right after it.
    StopPreview();
    UnhookGaterPreview();
    // A dialog created later may have taken the place already; it must stay registered when this
    // one goes.
    if (g_currentGater == this)
        g_currentGater = nullptr;
}

int64_t CGATER::ObjectStart() const { return m_object ? std::max<int64_t>(m_object->ple_StartSample, 0) : 0; }

int64_t CGATER::ObjectEnd() const
{
    SampleInfo* sample = m_object ? FirstSample(m_object->ple_PI) : nullptr;
    if (!sample)
        return 0;
    // si_Size counts the values of all channels, so 88200 values in stereo are 44100 frames. An
    // object end of 50000 is then cut to 44100, and the outer maximum keeps the range from getting
    // a negative length.
    const int64_t length = sample->si_Size / ChannelsOf(sample);
    return std::max(ObjectStart(), std::min<int64_t>(length, m_object->ple_EndSample));
}

BOOL CGATER::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    char name[32];
    for (int k = 0; k < kGaterColumns; ++k) {
        std::snprintf(name, sizeof name, "IDC_GATER_FADER_%d", k);
        RegisterControlName(name, IDC_GATER_FADER + k, &m_faders[k], nullptr);
    }
    if (!LoadDialogLayout("CGATER.ini", true))
        return FALSE;
    ProgramGater& gater = GetProgramGater();
    // Defaults are set at the first opening only; later dialogs find the flag set and keep what
    // the user last chose.
    if (!gater.opened) {
        gater.opened = true;
        gater.settings.filterMode = false;
        ResetGaterSettings(gater.settings);
    }
    CheckRadioButton(IDC_GATER_VOLUME_MODE, IDC_GATER_FILTER_MODE,
                     Settings().filterMode ? IDC_GATER_FILTER_MODE : IDC_GATER_VOLUME_MODE);
    for (CZQ_Fader& fader : m_faders)
        fader.SetRange(0, kGaterFullFader, 100);
    ShowColumns();
    ShowStepCount();

    // The preview plays the object's range in 16 bits.
    if (SampleInfo* sample = m_object ? FirstSample(m_object->ple_PI) : nullptr) {
        const int channels = ChannelsOf(sample);
        // The object's range is in frames, while the reader takes a start and a count in single
        // values, hence the factor of the channels.
        const std::vector<float> values = ReadSampleValues(sample, ObjectStart() * channels,
                                                           (ObjectEnd() - ObjectStart()) * channels);
        // Values of 8-bit sounds are raised to the 16-bit range, so 100 becomes 25600; the clamp
        // below keeps louder values from wrapping around in the cast.
        const float scale = sample->si_BytesPerSample == 1 ? 256.0f : 1.0f;
        m_sound.resize(values.size());
        std::transform(values.begin(), values.end(), m_sound.begin(),
                       [scale](float v) { return int16_t(std::clamp(v * scale, -32768.0f, 32767.0f)); });
    }
    // Publishing has to wait until m_sound is filled, because it passes on the buffer's address
    // and size.
    Publish();
    return TRUE;
}

void CGATER::ShowColumns()
{
    char text[16];
    for (int k = 0; k < kGaterColumns; ++k) {
        if (m_faders[k].GetSafeHwnd())
            AnimateFaderTo(m_faders[k], Settings().fader[k]);
        // Slices are stored from 0 but shown from 1. Invalidating the number makes it repaint, so
        // that OnCtlColor picks the colour of the new slice.
        std::snprintf(text, sizeof text, "%u", unsigned(Settings().slice[k] + 1));
        SetDlgItemText(IDC_GATER_SLICE + k, text);
        if (CWnd* item = GetDlgItem(IDC_GATER_SLICE + k))
            item->Invalidate();
    }
}

void CGATER::ShowStepCount()
{
    char text[16];
    std::snprintf(text, sizeof text, "%hd", short(Settings().steps));
    SetDlgItemText(IDC_GATER_STEP_COUNT, text);
}

// Only the settings are copied; the sound is passed by address, so m_sound must not be resized
// while a preview may read it. The count is in single values, not frames.
void CGATER::Publish()
{
    GaterPreviewSource source;
    source.settings = Settings();
    source.values = m_sound.empty() ? nullptr : m_sound.data();
    source.count = int64_t(m_sound.size());
    ProjektInfo* wave = m_object ? m_object->ple_PI : nullptr;
    source.channels = ChannelsOf(FirstSample(wave));
    source.sampleRate = wave && wave->pi_Periods > 0 ? wave->pi_Periods : 44100;
    source.shift = m_project ? std::clamp(m_project->pi_ShiftBits, 0, 3) : 0;
    PublishGaterPreview(source);
}

void CGATER::Changed()
{
    ShowColumns();
    Publish();
}

void CGATER::OnModeClicked(UINT id)
{
    Settings().filterMode = id == IDC_GATER_FILTER_MODE;
    UpdateGaterColumns(Settings());
    Publish();
}

void CGATER::OnSliceUp(UINT id)
{
    int32_t& slice = Settings().slice[id - IDC_GATER_SLICE_UP];
    slice = (slice + 1) % kGaterColumns;
    Changed();
}

void CGATER::OnSliceDown(UINT id)
{
    int32_t& slice = Settings().slice[id - IDC_GATER_SLICE_DOWN];
    // Adding the column count first keeps the remainder from going negative: with 16 columns,
    // slice 0 becomes (0 + 16 - 1) % 16 = 15.
    slice = (slice + kGaterColumns - 1) % kGaterColumns;
    Changed();
}

void CGATER::OnMoreSteps()
{
    // The count doubles and wraps from the maximum back to 16. The repaint is needed because
    // OnPaint derives the grid over the wave from the step count.
    Settings().steps = Settings().steps >= kGaterMaxSteps ? 16 : Settings().steps * 2;
    ShowStepCount();
    Publish();
    Invalidate();
}

void CGATER::OnFewerSteps()
{
    Settings().steps = Settings().steps <= 16 ? kGaterMaxSteps : Settings().steps / 2;
    ShowStepCount();
    Publish();
    Invalidate();
}

void CGATER::OnRandomLevels()
{
    RandomGaterLevels(Settings());
    Changed();
}

void CGATER::OnLevelsTo100()
{
    for (int k = 0; k < kGaterColumns; ++k)
        SetGaterFader(Settings(), k, 100);
    Changed();
}

void CGATER::OnRandomSlices()
{
    RandomGaterSlices(Settings());
    Changed();
}

void CGATER::OnSlicesInOrder()
{
    for (int k = 0; k < kGaterColumns; ++k)
        Settings().slice[k] = k;
    Changed();
}

void CGATER::OnReset()
{
    ResetGaterSettings(Settings());
    ShowStepCount();
    Changed();
    Invalidate();
}

void CGATER::TogglePreview()
{
    // Any running playback is only stopped, so a second press is needed to start the preview.
    // Foreign playback has to be stopped here, since StopPreview leaves it alone.
    if (IsPlaying(nullptr, 0) || m_previewing) {
        if (!m_previewing)
            StopPlaying();
        StopPreview();
        return;
    }
    ProjektInfo* wave = m_object ? m_object->ple_PI : nullptr;
    if (!wave || m_sound.empty())
        return;
    Publish();
    StartGaterPreview(m_preview);
    const int channels = ChannelsOf(FirstSample(wave));
    // The length is in bytes: each 16-bit value takes two, so 88200 values give 176400.
    m_previewing = StartPreviewPlayback(wave, PU_SOURCE_GATER_PREVIEW, channels, 16, nullptr, 0,
                                        wave->pi_Periods > 0 ? wave->pi_Periods : 44100, int64_t(m_sound.size()) * 2,
                                        &m_preview) != 0;
}

// Can be called repeatedly, as on OK and again in the destructor: the second call finds
// m_previewing false and no unit pointing to m_preview.
void CGATER::StopPreview()
{
    // Only the dialog's own preview: a dialog that goes leaves other playback alone.
    if (m_previewing)
        StopPlaying();
    // The engine keeps no pointer to the state once the dialog has stopped it.
    for (PlayUnit& unit : PlayUnits)
        if (unit.pu_PreviewUserPtr == &m_preview)
            unit.pu_PreviewUserPtr = nullptr;
    m_previewing = false;
}

void CGATER::OnOK()
{
    StopPreview();
    CZQPako_BeautyDialog::OnOK();
}

void CGATER::OnCancel()
{
    StopPreview();
    CZQPako_BeautyDialog::OnCancel();
}

BOOL CGATER::PreTranslateMessage(MSG* msg)
{
    // The space bar is caught before it reaches the focused control, where it would press a button
    // instead.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
        TogglePreview();
        return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CGATER::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is the window of the control that scrolled. Zero is left out, as it would match a
    // fader that has no window. ShowColumns is not called, since it would animate the very fader
    // being dragged.
    if (message == WM_VSCROLL && lParam)
        for (int k = 0; k < kGaterColumns; ++k)
            if (reinterpret_cast<HWND>(lParam) == m_faders[k].GetSafeHwnd()) {
                SetGaterFader(Settings(), k, int32_t(m_faders[k].GetPos()));
                Publish();
                return 0;
            }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void CGATER::OnPaint()
{
    // The paint DC is created before the early returns because it validates the window; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    CWnd* area = GetDlgItem(IDC_GATER_WAVE);
    if (!area)
        return;
    CRect rect;
    area->GetWindowRect(&rect);
    ScreenToClient(&rect);
    dc.FillRect(&rect, &m_background);
    ProjektInfo* wave = m_object ? m_object->ple_PI : nullptr;
    if (!wave)
        return;
    // The beat grid follows the arrangement's tempo (else the sound's own)
    // while it is drawn; the sound keeps its tempo.
    const double tempo = m_project && m_project->pi_BPM >= 1.0 ? m_project->pi_BPM : wave->pi_BPM;
    const double savedTempo = wave->pi_BPM, savedBeat = wave->pi_SamplesPerUnit;
    if (tempo >= 1.0) {
        wave->pi_BPM = tempo;
        // Samples per beat: at 44100 Hz and tempo 120 this is 44100 * 60 / 120 = 22050. Both
        // fields are put back after the drawing, so no return may come in between.
        wave->pi_SamplesPerUnit = (wave->pi_Periods > 0 ? wave->pi_Periods : 44100) * 60.0 / tempo;
    }
    const int32_t corners[4] = {rect.left, rect.top, rect.right, rect.bottom};
    // The last argument follows the step count: 64 steps over 16 columns give 4.
    GetViewServices().DrawWaveInDialogRect(wave, int32_t(ObjectStart()), int32_t(ObjectEnd()), this, corners,
                                           std::max(1, Settings().steps / kGaterColumns));
    wave->pi_BPM = savedTempo;
    wave->pi_SamplesPerUnit = savedBeat;
}

HBRUSH CGATER::OnCtlColor(CDC* dc, CWnd* window, UINT type)
{
    const int id = window ? window->GetDlgCtrlID() : 0;
    if (id >= int(IDC_GATER_SLICE) && id <= int(IDC_GATER_SLICE_LAST)) {
        // The clamp guards the colour and brush tables against a slice out of range. The brush
        // returned stays owned by the dialog, so none is created per message.
        const int32_t slice = std::clamp(Settings().slice[id - IDC_GATER_SLICE], 0, kGaterColumns - 1);
        dc->SetBkColor(kGaterSliceColours[slice]);
        dc->SetTextColor(RGB(255, 255, 255));
        return m_sliceBrushes[slice];
    }
    return CZQPako_BeautyDialog::OnCtlColor(dc, window, type);
}

void RunGaterCommand(ProjektInfo* project)
{
    CGATER dialog(project);
    if (!dialog.Object())
        return;
    // Playback is stopped before the dialog, so that the first space bar starts the preview, and
    // again after it, so that nothing plays while the audio is processed.
    StopPlaying();
    const INT_PTR result = dialog.DoModal();
    StopPlaying();
    if (result == IDOK) {
        ProcessRequest request;
        request.project = project;
        request.command = PROCESS_GATE;
        (void)ProcessSelectedObjectsAudio(request, true);
    }
}
