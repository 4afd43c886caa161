/*
 * Runs the recording dialog from device and format choice through level monitoring to the finished
 * take. The buttons change the dialog's fields and the shared record settings, and the record
 * command turns those into a mode for the one record unit that monitoring and recording share.
 * Because they share it, monitoring has to be stopped and its unit closed before a take can open
 * it. Stopping asks what to do with the take, finishes it, shows it and closes the unit, after
 * which monitoring may resume. Whether that happens depends on a shared flag holding the wish to
 * monitor, kept apart from the flag for monitoring that runs.
 */
#include "recording/RecordDialog.h"

#include "recording/WaveInCaps.h"

#include "editing/RecordTakes.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "import/FileKinds.h"
#include "import/SampleData.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Edit.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr UINT_PTR kFirstTickTimer = 1;
constexpr int kSegments = 20;
constexpr int32_t kMonitorFrames = 4096;
// The largest signed 32-bit value, used as the byte limit of one take file in the remaining-time
// sum.
constexpr int32_t kTwoGigabytes = 2147483647;
constexpr UINT kSaveTitle = 2524;
constexpr UINT kRamProjectFilter = 1516;
constexpr UINT kArrangementFilter = 1517;
constexpr UINT kWaveFilter = 1518;
constexpr UINT kCaptureFolderQuestion = 717;
constexpr UINT kExportTitle = 402;
// Bits that differ between a mono and a stereo take. ReportRecordModeChange tests them before the
// storage bits.
constexpr uint32_t kChannelModeChange = RECORD_MODE_MONO | RECORD_MODE_STEREO | RECORD_MODE_MONO_TRACK;
constexpr uint32_t kStorageChange = RECORD_MODE_RAM | RECORD_MODE_DISK;

// The position in this table is what the "Samplingrate" setting stores, so existing entries must
// keep their places; that is why 11025 and 16000 stand at the end. kRateButtons runs in the same
// order, and IndexOfRate has these positions written out as numbers.
const int32_t kRates[8] = {22050, 32000, 44100, 48000, 88200, 96000, 11025, 16000};
const UINT kRateButtons[8] = {IDC_REC_RATE_22050, IDC_REC_RATE_32000, IDC_REC_RATE_44100, IDC_REC_RATE_48000,
                              IDC_REC_RATE_88200, IDC_REC_RATE_96000, IDC_REC_RATE_11025, IDC_REC_RATE_16000};

int32_t Setting(const char* section, const char* key, int32_t fallback)
{
    return GetSettingsServices().GetProgramSetting(section, key, fallback);
}

void WriteSetting(const char* section, const char* key, int64_t value)
{
    const std::string text = std::to_string(value);
    GetSettingsServices().SetProgramSettingString(section, key, text.c_str());
}

// Negative times are shown as zero, so callers may pass a remaining time that has run out.
std::string TimeText(int64_t ms)
{
    char text[64] = {};
    FormatRecordTimeCode(1000, static_cast<int32_t>(std::max<int64_t>(ms, 0)), text, true);
    return text;
}

std::string CaptureFolder() { return SampleBase ? SampleBase->ssb_CaptureDirectory : ""; }

// The record path shown: the capture folder and the take's name.
std::string TakePath(bool ram)
{
    // The stored take name ends in .HDP or .RAP. For a disk take the path built here names the
    // audio file instead: "Take.HDP" becomes "Take.WAV" in the capture folder.
    const char* name = GetRecordTakeSettings().ppiRecordName;
    return JoinPathString(CaptureFolder().c_str(), SetFileExtensionString(name, ram ? ".RAP" : ".WAV").c_str());
}

} // namespace

// An empty or reversed range, or no take, leaves the existing markers and range as they were.
void MarkTakeRange(ProjektInfo* take, int32_t start, int32_t end)
{
    if (!take || start >= end)
        return;
    SetStartEndMarkers(take, start, end);
    take->RangeInfo.ri_Left = start;
    take->RangeInfo.ri_Right = end;
}

// An index outside the table gives 44100, the same rate as the default index 2.
int32_t RateOfIndex(int32_t index) { return index >= 0 && index < 8 ? kRates[index] : 44100; }

// Rounds up to the next rate in the table: 30000 gives index 1 (32000) and 44100 gives 2. Anything
// above 88200 gives 5 (96000), and anything at or below 11025 gives 6.
int32_t IndexOfRate(int32_t rate)
{
    if (rate <= 11025)
        return 6;
    if (rate <= 16000)
        return 7;
    if (rate <= 22050)
        return 0;
    if (rate <= 32000)
        return 1;
    if (rate <= 44100)
        return 2;
    if (rate <= 48000)
        return 3;
    return rate <= 88200 ? 4 : 5;
}

// Lowest 16-bit sample level at which a bar segment lights. Segments 1 to 17 convert decibels
// below full scale: segment 14 stands for 6 dB, so 32768 * 10^(-0.3) gives 16422. The top two are
// set by hand just below and at the 16-bit maximum, so that they mark near and full clipping.
int32_t LevelSegmentThreshold(int segment)
{
    static const double kDecibels[17] = {70, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 8, 6, 4.5, 3, 1.5};
    if (segment <= 0)
        return 0;
    if (segment <= 17)
        return static_cast<int32_t>(32768.0 * std::pow(10.0, -kDecibels[segment - 1] / 20.0));
    return segment == 18 ? 32760 : 32767;
}

// The two-mono button shares its handler with stereo. The rate ranges may take in control ids that
// are not rate buttons, which does no harm because OnRate looks the id up in kRateButtons.
BEGIN_MESSAGE_MAP(Rec, CZQPako_BeautyDialog)
    ON_WM_PAINT()
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
    ON_COMMAND(IDC_REC_RECORD, OnRecord)
    ON_COMMAND(IDC_REC_STOP, OnStop)
    ON_CONTROL(CBN_SELENDOK, IDC_REC_DEVICE, OnDeviceChosen)
    ON_BN_CLICKED(IDC_REC_STEREO, OnStereo)
    ON_BN_CLICKED(IDC_REC_TWO_MONO, OnStereo)
    ON_BN_CLICKED(IDC_REC_MONO, OnMono)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_REC_RATE_48000, IDC_REC_RATE_22050, OnRate)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_REC_RATE_16000, IDC_REC_RATE_11025, OnRate)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_REC_RATE_88200, IDC_REC_RATE_96000, OnRate)
    ON_BN_CLICKED(IDC_REC_DISK, OnDisk)
    ON_BN_CLICKED(IDC_REC_RAM, OnRam)
    ON_BN_CLICKED(IDC_REC_MONITOR, OnMonitorToggle)
    ON_BN_CLICKED(IDC_REC_MARKER, OnMarker)
    ON_BN_CLICKED(IDC_REC_OPTION_800, OnOption800)
    ON_BN_CLICKED(IDC_REC_PLAY_DURING, OnPlayDuring)
    ON_BN_CLICKED(IDC_REC_PLAY_DURING_DEFAULT, OnPlayDuringOn)
    ON_BN_CLICKED(IDC_REC_PLAY_DURING_OFF, OnPlayDuringOff)
    ON_BN_CLICKED(IDC_REC_INTO_ARRANGEMENT, OnIntoArrangement)
    ON_BN_CLICKED(IDC_REC_DRIVER_RATE, OnDriverRate)
    ON_BN_CLICKED(IDC_REC_CONVERT_441, OnConvert441)
    ON_BN_CLICKED(IDC_REC_RESET_PEAKS, OnResetPeaks)
    ON_BN_CLICKED(IDC_REC_DEVICE_CAPS, OnDeviceCaps)
    ON_BN_CLICKED(IDC_REC_CHOOSE_TAKE, OnChooseTake)
    ON_BN_CLICKED(IDC_REC_CHOOSE_ARRANGEMENT, OnChooseArrangement)
    ON_BN_CLICKED(IDC_REC_TIME_LEFT, OnTimeDisplay)
    ON_BN_CLICKED(IDC_REC_TIME_RIGHT, OnTimeDisplay)
    ON_BN_CLICKED(IDC_REC_LIMIT_TIME, OnTimeDisplay)
    ON_CONTROL(EN_KILLFOCUS, IDC_REC_MAX_TIME, OnMaxTimeDone)
    ON_CONTROL(EN_KILLFOCUS, IDC_REC_RATE, OnRateDone)
    ON_CONTROL(EN_KILLFOCUS, IDC_REC_MARKER_TEXT, OnMarkerTextDone)
END_MESSAGE_MAP()

Rec::Rec(UINT templateId, CWnd* parent) : CZQPako_BeautyDialog(templateId, parent)
{
    playDuringRecord = (RecordOptions() & OPTION_PLAY_DURING_RECORD) != 0;
    GetRecordingState().recording = false;
    GetRecordingState().monitor = false;
    // -1 means that no storage has been chosen yet; SetupOnShow then reads it from the settings.
    // Later 0 stands for disk and 1 for RAM.
    storage = -1;
    project = nullptr;
    // No window exists at this point, so SetRateIndex sets the fields and skips the time display.
    SetRateIndex(Setting("Record", "Samplingrate", 2));
    channelMode = Setting("Record", "Mono", 2);
    option800 = (RecordOptions() & OPTION_RECORD_800) != 0;
    convert441 = (RecordOptions() & OPTION_RECORD_AT_44100) != 0;
    recordDevice = Setting("Special", "RecordDevice", 0);
    GetRecordingState().useWaveFormatQuery = Setting("Special", "UseWaveFormatQuery", 0) != 0;
}

Rec::~Rec()
{
    // The global pointer is cleared only if it still names this dialog, so a newer dialog that has
    // registered itself keeps its entry.
    if (GetRecordWindow() == this)
        SetRecordWindow(nullptr);
}

void Rec::SetRateIndex(int32_t index)
{
    // A negative argument is a rate in hertz rather than an index: -48000 becomes index 3. The
    // rate is then taken from the table, so -30000 ends up as 32000. An index above 7 falls back
    // to 44100.
    if (index < 0)
        index = IndexOfRate(-index);
    if (index < 0 || index > 7)
        index = 2;
    rateIndex = index;
    rate = RateOfIndex(index);
    if (GetSafeHwnd())
        UpdateTimeDisplay();
}

BOOL Rec::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    firstTick_ = false;
    // Monitoring starts half a second after the dialog is set up, through OnTimer, and not from
    // here.
    SetTimer(kFirstTickTimer, 500);
    SetDlgItemText(IDC_REC_MAX_TIME, TimeText(maxRecordMs).c_str());
    elapsedMs = 0;
    SetupOnShow();
    return TRUE;
}

// Brings controls, settings and record unit into line with the project. It runs from OnInitDialog
// and again whenever the window is shown, so each step has to stand being repeated.
void Rec::SetupOnShow()
{
    // With a project, its own storage wins on every call. Without one, a choice already made in
    // the dialog survives hiding and showing.
    if (storage < 0 || project)
        storage = project ? RecordTrackStorage(project) : Setting("Record", "HD", 0);
    CheckRadioButton(IDC_REC_RAM, IDC_REC_DISK, storage == 1 ? IDC_REC_RAM : IDC_REC_DISK);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_REC_DEVICE))) {
        // Emptied first, since a repeated call would otherwise list every device twice.
        combo->ResetContent();
        const UINT devices = waveInGetNumDevs();
        for (UINT i = 0; i < devices; ++i) {
            WAVEINCAPS caps{};
            waveInGetDevCaps(i, &caps, sizeof caps);
            combo->AddString(caps.szPname);
        }
        // The stored number may point past the end of the list when fewer devices are present than
        // last time; the first one is taken then.
        if (recordDevice < 0 || static_cast<UINT>(recordDevice) >= devices)
            recordDevice = 0;
        combo->SetCurSel(recordDevice);
    }
    CheckRadioButton(IDC_REC_TIME_LEFT, IDC_REC_TIME_RIGHT, IDC_REC_TIME_LEFT);
    CheckDlgButton(IDC_REC_DRIVER_RATE, (RecordOptions() & OPTION_DRIVER_RATE_MESSAGE) ? 1 : 0);
    // A loaded arrangement switches this option on, whatever was stored, before the check box and
    // its path controls are set from it.
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        SetRecordOption(OPTION_RECORD_INTO_ARRANGEMENT, true);
    const bool into = (RecordOptions() & OPTION_RECORD_INTO_ARRANGEMENT) != 0;
    CheckDlgButton(IDC_REC_INTO_ARRANGEMENT, into ? 1 : 0);
    for (UINT id : {IDC_REC_ARRANGEMENT_PATH, IDC_REC_CHOOSE_ARRANGEMENT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(into);
    CheckDlgButton(IDC_REC_OPTION_800, option800 ? 1 : 0);
    RecordUnit* unit = Unit();
    RecordTakeSettings& names = GetRecordTakeSettings();
    // Recording into an existing wave: the unit gets it as target, and its folder and name replace
    // the capture folder and take name. Format, rate and storage controls are locked until
    // ChooseTakeFile or ChooseArrangementFile releases them.
    if (project && project->pi_Kind == PROJEKT_KIND_WAVE) {
        unit->targetProject[0] = project;
        unit->targetProject[1] = nullptr;
        std::snprintf(SampleBase->ssb_CaptureDirectory, MODEL_NAME_LEN, "%s", project->pi_DirName);
        std::snprintf(names.ppiRecordName, sizeof names.ppiRecordName, "%s", project->pi_FileName);
        channelMode = 2;
        EnableRecordControls(false);
    } else if (project) {
        channelMode = RecordTrackChannelMode(project);
        // An arrangement without objects has nothing to play, so playing during the recording is
        // switched off and its box disabled.
        if (CountObjects(project) == 0) {
            SetRecordOption(OPTION_PLAY_DURING_RECORD, false);
            playDuringRecord = false;
            if (CWnd* w = GetDlgItem(IDC_REC_PLAY_DURING))
                w->EnableWindow(FALSE);
        }
        unit->arrangement = project;
        std::snprintf(names.vpiRecordName, sizeof names.vpiRecordName, "%s", project->pi_FileName);
        const int32_t first = FirstRecordTrack(project);
        ResetAndMakeTakeFileName(project, names.ppiRecordName, sizeof names.ppiRecordName, first + 1,
                                 static_cast<uint32_t>(storage + 1));
    } else {
        SetRecordOption(OPTION_PLAY_DURING_RECORD, false);
        playDuringRecord = false;
        if (CWnd* w = GetDlgItem(IDC_REC_PLAY_DURING))
            w->EnableWindow(FALSE);
    }
    UpdateTakePath();
    // Has to follow UpdateTakePath, which gives the take name the extension for the current
    // storage; the track would otherwise receive the name without that change.
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        SetRecordTrackFileName(project, names.ppiRecordName);
    SetDlgItemText(IDC_REC_ARRANGEMENT_PATH,
                   JoinPathString(SampleBase ? SampleBase->ssb_PlayListDirectory : "", names.vpiRecordName).c_str());
    SetDlgItemText(IDC_REC_OFFSET, std::to_string(names.recordOffset).c_str());
    CheckDlgButton(IDC_REC_PLAY_DURING, (RecordOptions() & OPTION_PLAY_DURING_RECORD) ? 1 : 0);
    // Here 0 switches playing during the recording on and 1 switches it off; other values leave
    // the option alone. It applies only where the dialog template contains this control.
    if (GetDlgItem(IDC_REC_PLAY_DURING_DEFAULT) && (playDuringDefault == 0 || playDuringDefault == 1))
        SetRecordOption(OPTION_PLAY_DURING_RECORD, playDuringDefault == 0);
    CheckDlgButton(IDC_REC_MONITOR, GetRecordingState().monitor ? 1 : 0);
    UpdateFormatDisplay();
    UpdateTimeDisplay();
}

// Covers channel, storage and rate controls; the device list stays usable. Missing controls are
// skipped, so templates with fewer controls work too.
void Rec::EnableRecordControls(bool enable)
{
    for (UINT id : {IDC_REC_MONO, IDC_REC_STEREO, IDC_REC_TWO_MONO, IDC_REC_DISK, IDC_REC_RAM, IDC_REC_RATE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable);
    for (UINT id : kRateButtons)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable);
}

void Rec::UpdateTakePath()
{
    RecordTakeSettings& names = GetRecordTakeSettings();
    // The shared take name is rewritten with the extension for the storage, so storage must be set
    // before this is called. OnDisk and OnRam keep to that order.
    const std::string name = SetFileExtensionString(names.ppiRecordName, storage == 1 ? ".RAP" : ".HDP");
    std::snprintf(names.ppiRecordName, sizeof names.ppiRecordName, "%s", name.c_str());
    SetDlgItemText(IDC_REC_TAKE_PATH, TakePath(storage == 1).c_str());
}

void Rec::OnShowWindow(BOOL show, UINT status)
{
    CZQPako_BeautyDialog::OnShowWindow(show, status);
    if (show)
        SetupOnShow();
}

void Rec::OnTimer(UINT_PTR id)
{
    // The flag makes this a one-shot: KillTimer does not remove a timer message that is already
    // queued, and such a message must not start monitoring a second time.
    if (id != kFirstTickTimer || firstTick_)
        return;
    firstTick_ = true;
    KillTimer(kFirstTickTimer);
    StartMonitor();
}

void Rec::UpdateFormatDisplay()
{
    // A button lights only on an exact match, so a typed rate such as 30000 leaves all eight off.
    for (int i = 0; i < 8; ++i)
        CheckDlgButton(kRateButtons[i], kRates[i] == rate ? 1 : 0);
    CheckDlgButton(IDC_REC_MONO, channelMode == 0 ? 1 : 0);
    CheckDlgButton(IDC_REC_STEREO, channelMode == 2 ? 1 : 0);
    CheckDlgButton(IDC_REC_TWO_MONO, 0);
    SetDlgItemText(IDC_REC_TAKE_PATH, TakePath(storage == 1).c_str());
    WAVEINCAPS caps{};
    waveInGetDevCaps(static_cast<UINT>(recordDevice), &caps, sizeof caps);
    SetDlgItemText(IDC_REC_DEVICE_NAME, caps.szPname);
    char format[16], text[64];
    // Builds the number format first: 44100 divides by 100 and shows as "44.1 kHz", while 22050
    // does not and needs three decimals, "22.050 kHz".
    std::snprintf(format, sizeof format, "%%.%df kHz", rate % 100 == 0 ? 1 : 3);
    char khz[32];
    std::snprintf(khz, sizeof khz, format, rate / 1000.0);
    std::snprintf(text, sizeof text, "%s %s", khz, channelMode == 0 ? "Mono" : "Stereo");
    SetDlgItemText(IDC_REC_FORMAT, text);
}

// Works out how much longer can be recorded as the smallest of up to three limits: the file size,
// the free disk space and the time limit set by the user.
void Rec::UpdateTimeDisplay()
{
    const bool stereo = channelMode != 0;
    const bool ram = storage == 1;
    // -1 means no disk limit. For a RAM take the free space is not asked for and the capacity
    // field is not written.
    LONGLONG bytes = ram ? -1 : GetDriveFreeBytes(CaptureFolder().c_str());
    int64_t capacityMs = -1;
    if (bytes >= 0) {
        // Two bytes per sample, and two samples per frame in stereo. 1764000 free bytes at 44100
        // stereo are 441000 frames, or 10000 ms, shown as 00:00:10:00. The last group counts
        // picture frames: 500 ms at 25 per second gives 12.
        double values = bytes * 0.5;
        if (stereo)
            values *= 0.5;
        const double fps = project && project->pi_FrameRate > 0 ? project->pi_FrameRate : 25.0;
        capacityMs = static_cast<int64_t>(values * 1000.0 / rate);
        const int64_t seconds = capacityMs / 1000;
        char text[64];
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", static_cast<long>(seconds / 3600),
                      static_cast<long>(seconds / 60 % 60), static_cast<long>(seconds % 60),
                      static_cast<long>(capacityMs % 1000 * static_cast<int64_t>(fps) / 1000));
        SetDlgItemText(IDC_REC_CAPACITY, text);
    }
    // Frames that still fit below the byte limit, less what the file already held when recording
    // began. An empty stereo file at 44100 with ratio 1 has room for 536870911 frames, about 3
    // hours 22 minutes. A resample ratio above 1 makes the file grow faster and shortens this.
    const int32_t bytesPerFrame = stereo ? 4 : 2;
    const double ratio = GetRecordResampleRatio() > 0 ? GetRecordResampleRatio() : 1.0;
    const double limitFrames = kTwoGigabytes / bytesPerFrame / ratio - static_cast<double>(fileStart) / bytesPerFrame;
    int64_t remaining = static_cast<int64_t>(limitFrames * 1000.0 / rate) - elapsedMs;
    // Elapsed time is not taken off the disk limit, because the free space is read afresh on each
    // call.
    if (capacityMs >= 0)
        remaining = std::min(remaining, capacityMs);
    if (IsDlgButtonChecked(IDC_REC_LIMIT_TIME))
        remaining = std::min(remaining, maxRecordMs - elapsedMs);
    SetDlgItemText(IDC_REC_REMAINING, TimeText(std::max<int64_t>(remaining, 0)).c_str());
    SetDlgItemText(IDC_REC_RATE, std::to_string(rate).c_str());
    // Conversion to 44100 is offered from 22050 upwards, except at 44100 itself. When the rate
    // rules it out, box, option and field are cleared together so that they cannot disagree.
    const bool convertible = rate >= 22050 && rate != 44100;
    if (CWnd* w = GetDlgItem(IDC_REC_CONVERT_441))
        w->EnableWindow(convertible);
    if (!convertible) {
        CheckDlgButton(IDC_REC_CONVERT_441, 0);
        SetRecordOption(OPTION_RECORD_AT_44100, false);
        convert441 = false;
    }
    // Stays last, because reaching the time limit closes the dialog from inside this call.
    UpdateElapsed();
}

void Rec::UpdateElapsed()
{
    SetDlgItemText(IDC_REC_ELAPSED, waitingForSync ? "Waiting for Sync" : TimeText(elapsedMs).c_str());
    // Reaching the limit acts like pressing OK. StopRecording clears the recording flag before it
    // asks about the take, so a further time update during that question does not get in here
    // again.
    if (GetRecordingState().recording && elapsedMs >= maxRecordMs && IsDlgButtonChecked(IDC_REC_LIMIT_TIME))
        OnOK();
}

void Rec::ResetLevelBars()
{
    peakHold[0] = peakHold[1] = 0;
    shownLevel[0] = shownLevel[1] = 0;
    if (GetSafeHwnd() && !noLevelBars)
        Invalidate(FALSE);
}

void Rec::ShowLevels(RecordUnit* unit)
{
    if (!unit || noLevelBars)
        return;
    const int32_t levels[2] = {unit->levelLeft, unit->levelRight};
    // The held peak falls by a fifth per 1024 frames, whatever the buffer size. A stereo buffer of
    // 8192 bytes holds 2048 frames, so the factor is 0.8 squared, 0.64, and a peak of 10000 drops
    // to 6400 unless the new level is higher. The lower bound of 1 prevents a division by zero
    // when no channels are set.
    const double decay = std::pow(0.8, (unit->bufferLength / std::max(unit->channels * 2, 1)) / 1024.0);
    for (int i = 0; i < 2; ++i) {
        shownLevel[i] = levels[i];
        peakHold[i] = std::max(levels[i], static_cast<int32_t>(peakHold[i] * decay));
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void Rec::DrawLevelBars(CDC* dc)
{
    // A COLORREF holds blue, green, red from the high byte down, so these are green, yellow,
    // orange and red.
    static const COLORREF kLit[4] = {0x00FF00, 0x00FFFF, 0x0080FF, 0x0000FF};
    for (int bar = 0; bar < 2; ++bar) {
        CWnd* anchor = GetDlgItem(bar == 0 ? IDC_REC_LEVEL_LEFT : IDC_REC_LEVEL_RIGHT);
        if (!anchor)
            continue;
        CRect r;
        anchor->GetWindowRect(&r);
        ScreenToClient(&r);
        // The bar is placed relative to the anchor control and built upwards from its bottom edge.
        // A height of 100 gives segments of 5 pixels, 4 painted and 1 left as a gap; very small
        // controls still get 2 per segment.
        const int x = r.left - 9, top = r.top + 17, height = r.Height() - 20;
        const int segment = std::max(height / kSegments, 2);
        const int32_t level = std::max(shownLevel[bar], peakHold[bar]);
        for (int k = 0; k < kSegments; ++k) {
            // Segment 0 has threshold 0, so without the first test it would stay lit in silence.
            const bool lit = level > 0 && level >= LevelSegmentThreshold(k);
            const int kind = k <= 10 ? 0 : k <= 17 ? 1 : k == 18 ? 2 : 3;
            const COLORREF off = kind == 1 ? 0x808080 : 0x404040;
            const int y = top + height - (k + 1) * segment;
            dc->FillSolidRect(x, y, 8, segment - 1, lit ? kLit[kind] : off);
        }
    }
}

// Gives the control's rectangle in client coordinates, as the painting code needs it. It returns
// false, leaving the area unset, when the template has no such control.
bool Rec::TakeArea(RECT* area)
{
    CWnd* place = GetDlgItem(IDC_REC_TAKE_VIEW);
    if (!place || !area)
        return false;
    place->GetWindowRect(area);
    ScreenToClient(area);
    return true;
}

void Rec::OnPaint()
{
    // Created even if nothing is drawn: it validates the window, and without that Windows would
    // keep sending paint messages.
    CPaintDC dc(this);
    if (!noLevelBars)
        DrawLevelBars(&dc);
    RECT area;
    if (displayProject && TakeArea(&area))
        DrawTakeView(&dc, area, displayProject, takeView);
}

// Opens the record unit in RAM mode with monitor buffers, so levels arrive without a take being
// made. It does nothing while monitoring or recording runs, or when monitoring is not wanted. If
// opening fails, the wish stays set and a later call tries again.
void Rec::StartMonitor()
{
    ResetLevelBars();
    RecordingState& state = GetRecordingState();
    if (state.monitor || state.recording || !state.monitorWanted)
        return;
    CloseAllPlayUnits();
    RecordUnit* unit = Unit();
    if (OpenRecordUnit(unit, rate, 16, RECORD_MODE_RAM, 2, recordDevice, this, kMonitorFrames, 2, true) &&
        PreloadRecordUnit(unit, RECORD_BUFFER_MONITOR) && StartAIU(unit)) {
        state.monitor = true;
        state.monitorWanted = true;
    }
    CheckDlgButton(IDC_REC_MONITOR, state.monitor ? 1 : 0);
}

// Meant as a pause: if monitoring was running, the wish is kept and StartMonitor can resume. If it
// was not running, the wish is cleared, so a second call in a row changes the outcome.
void Rec::StopMonitor()
{
    ResetLevelBars();
    RecordingState& state = GetRecordingState();
    if (state.monitor) {
        state.monitor = false;
        StopRecordUnit(Unit());
        CloseRecordUnit(Unit());
        state.monitorWanted = true;
    } else {
        state.monitorWanted = false;
    }
    CheckDlgButton(IDC_REC_MONITOR, 0);
}

void Rec::OnMonitorToggle()
{
    RecordingState& state = GetRecordingState();
    if (state.recording)
        return;
    if (state.monitor) {
        // Unlike StopMonitor, the user's own switch-off also clears the wish, so StartMonitor does
        // nothing until the wish is set again, here or by RecordCommand.
        state.monitorWanted = false;
        state.monitor = false;
        StopRecordUnit(Unit());
        CloseRecordUnit(Unit());
    } else {
        state.monitorWanted = true;
        StartMonitor();
    }
    CheckDlgButton(IDC_REC_MONITOR, state.monitor ? 1 : 0);
}

// Starts a take. The steps depend on each other: confirm overwriting, settle what happens to
// playback, free the unit from monitoring, build the mode, open the unit, prepare the targets,
// preload and start.
void Rec::RecordCommand()
{
    RecordingState& state = GetRecordingState();
    stopReason = STOP_REASON_NONE;
    RecordTakeSettings& names = GetRecordTakeSettings();
    // Only disk takes can meet an existing file here. No question comes if ChooseTakeFile has
    // already had the overwriting confirmed, or when recording into a loaded wave, whose file is
    // expected to exist.
    if (storage == 0 && !state.recording && !overwriteConfirmed) {
        const std::string path = TakePath(false);
        if (std::filesystem::exists(path) && !(project && project->pi_Kind == PROJEKT_KIND_WAVE)) {
            char text[512];
            std::snprintf(text, sizeof text, LoadResStringDefault(1642, "%s"),
                          ShortenPathForDisplay(path.c_str(), 40, false).c_str());
            if (GetRequesterServices().AskTwoButtons(text, 1643u, 1583u) != 1) {
                StopRecording();
                return;
            }
        }
    }
    if (state.recording)
        return;
    if (CWnd* w = GetDlgItem(IDC_REC_MONITOR))
        w->EnableWindow(FALSE);
    // Playback that runs when the recording starts goes on, unless the user
    // turned that off; the take then starts where playback was.
    playWhileRecord = project && IsPlaying(project, PLAYING_OR_PRELOADING) &&
                      Setting("Special", "PlayWhileRecord", 1) != 0;
    recordStartPos = playWhileRecord ? GetPlayPosition(project) : 0;
    if (!playWhileRecord)
        CloseAllPlayUnits();
    // Monitoring holds the same unit with other buffers and another mode, so it is closed before
    // the unit is opened again below.
    if (state.monitor) {
        state.monitor = false;
        StopRecordUnit(Unit());
        CloseRecordUnit(Unit());
    }
    // Makes StopCommand start monitoring after the take, even if the user had it off before.
    state.monitorWanted = true;
    RecordUnit* unit = Unit();
    unit->trackIndex[0] = project && project->pi_Kind == PROJEKT_KIND_VIP ? FirstRecordTrack(project) : 0;
    uint32_t mode = storage == 0 ? RECORD_MODE_DISK : storage == 1 ? RECORD_MODE_RAM : 0;
    int32_t targets = unit->targetCount > 0 ? unit->targetCount : 2;
    // Mono and stereo each record into one target. Channel mode 1 skips this block and keeps the
    // unit's own target count, or 2 if none is set.
    if (channelMode == 0 || channelMode == 2) {
        mode |= channelMode == 0 ? RECORD_MODE_MONO | RECORD_MODE_MONO_TRACK : RECORD_MODE_STEREO;
        targets = 1;
        unit->targetEnabled[0] = true;
        unit->targetEnabled[1] = false;
    }
    if (option800)
        mode |= RECORD_MODE_OPTION_800;
    TracePrintf("%s\n", LoadResString(1490));
    unit->active = 1;
    ResetLevelBars();
    ClearRecordTargetFlags();
    if (!OpenRecordUnit(unit, rate, 16, mode, targets, recordDevice, this,
                        SampleBase ? SampleBase->sb_RecordBuffer : 8192,
                        SampleBase ? SampleBase->sb_RecordBufferNumber : 4, true))
        return;
    if (!PrepareRecordTargets(unit, project)) {
        StopRecordUnit(unit);
        CloseRecordUnit(unit);
        return;
    }
    // Bytes the file holds before the new audio: 44100 frames of 4 bytes behind a 44-byte header
    // make 176444. UpdateTimeDisplay takes this off the size limit. A target without file data
    // counts as 0.
    SampleInfo* target = unit->targetSample[0];
    fileStart = target && target->si_Extension
                    ? target->si_Size * target->si_FileBytesPerSample + target->si_Extension->fsi_DataOffset
                    : 0;
    if (!PreloadRecordUnit(unit, RECORD_BUFFER_RECORD))
        return;
    // Set before the unit starts, so that code reacting to the first buffers already sees a
    // recording in progress.
    state.recording = true;
    (void)names;
    StartAIU(unit);
}

// Stops the take and goes back to monitoring if that is wanted. StopRecording comes first because
// it closes the unit that StartMonitor opens again.
void Rec::StopCommand()
{
    StopRecording();
    if (!GetRecordingState().monitor && GetRecordingState().monitorWanted)
        StartMonitor();
    UpdateTimeDisplay();
    if (CWnd* w = GetDlgItem(IDC_REC_MONITOR))
        w->EnableWindow(TRUE);
}

// Ends whatever runs on the unit and is harmless when nothing does; closing the dialog, changing
// the device and a refused overwrite all come through here. Monitoring is ended without touching
// the wish for it.
void Rec::StopRecording()
{
    CString offset;
    if (GetSafeHwnd() && GetDlgItem(IDC_REC_OFFSET)) {
        GetDlgItemText(IDC_REC_OFFSET, offset);
        GetRecordTakeSettings().recordOffset = ParseDigits(offset.GetString());
    }
    waitingForSync = false;
    RecordingState& state = GetRecordingState();
    RecordUnit* unit = Unit();
    if (state.monitor) {
        state.monitor = false;
        StopRecordUnit(unit);
        CloseRecordUnit(unit);
    }
    if (state.recording) {
        if (!playWhileRecord && (RecordOptions() & OPTIONS_PLAYING_WHILE_RECORDING) && project)
            StopPlayingProject(project);
        // Cleared before the question below, which keeps the dialog's messages running; the time
        // limit could otherwise end the recording a second time.
        state.recording = false;
        StopRecordUnit(unit);
        int answer;
        // With an arrangement the third choice, record again, is offered unless playback went on
        // during the take. A wave target gets the two-button question.
        if (unit->arrangement)
            answer = AskUseRecording(unit->arrangement, playWhileRecord ? 2 : 3, false);
        else
            answer = AskUseRecording(GetUnitTargetProject(unit), 2, false);
        // Only answer 1 keeps the take. Answer 3 counts as not kept here and starts a new
        // recording below.
        keepTake = answer == 1;
        FinishTake(unit, keepTake, true);
        // The take is shown before the unit is closed, while the unit is still open with its
        // target.
        if (GetSafeHwnd() && GetDlgItem(IDC_REC_TAKE_VIEW))
            ShowTake(unit->targetProject[0]);
        CloseRecordUnit(unit);
        // Posted and not called, so the new recording begins only after this one has been wound up
        // completely.
        if (answer == 3 && GetSafeHwnd())
            PostMessage(WM_COMMAND, IDC_REC_RECORD);
    }
    TracePrintf("\n");
    elapsedMs = 0;
}

// Passing null clears the display, and OnPaint then draws no take.
void Rec::ShowTake(ProjektInfo* take)
{
    displayProject = take;
    if (!take)
        return;
    // The whole take is marked and in view.
    take->pi_Flags |= PI_FLAG_RECORD_DISPLAY;
    MarkTakeRange(take, 0, take->pi_Size);
    takeView.ShowAll(take);
    Invalidate(FALSE);
}

// Returns 1 to keep the take, 0 to drop it and 3 to record again. Mode 2 asks with two buttons.
// Other modes ask with three if the target has a view; without one the take is kept unasked. The
// dialog is disabled meanwhile, so its buttons cannot start anything during the question.
int Rec::AskUseRecording(ProjektInfo* target, int mode, bool flag)
{
    EnableWindow(FALSE);
    int result;
    if (mode == 2) {
        result = GetRequesterServices().AskTwoButtons(LoadResString(1578), 1579u, 1580u) == 1 ? 1 : 0;
    } else if (target && target->pi_View) {
        const int pressed = GetRequesterServices().AskThreeButtons(LoadResString(flag ? 3507 : 1578), 1579u, 1580u,
                                                                   2717u);
        result = pressed == 1 ? 1 : pressed == 3 ? 3 : 0;
    } else {
        result = 1;
    }
    EnableWindow(TRUE);
    return result;
}

int Rec::ReportRecordModeChange(ProjektInfo* target, uint32_t flags)
{
    // The bits in which the wanted mode and the target differ; no target counts as no bits set. A
    // channel difference is asked about before a storage difference. The result is 1 only when
    // RECORD_MODE_OPTION_800 differs and neither of those does.
    const uint32_t changed = flags ^ (target ? target->pi_MediaFlags : 0);
    if (changed & (kChannelModeChange | kStorageChange)) {
        // The table has no text for either question: the file name alone asks then.
        std::string question = LoadResStringDefault(changed & kChannelModeChange ? 1618 : 1620, "%s");
        ReplaceAll(question, "%s", target ? target->pi_FileName : "");
        if (GetRequesterServices().AskTwoButtons(question.c_str(), 1619u, 1583u) == 1)
            (void)ChooseTakeFile();
        return 0;
    }
    if (changed & RECORD_MODE_OPTION_800) {
        ShowMessage("Warnung Modus geändert, anderes Wave");
        return 1;
    }
    ShowMessage("Modus geändert, unbekannt");
    return 0;
}

void Rec::OnOK()
{
    ResetLevelBars();
    StopRecording();
    // Read from the buttons, so it has to happen before EndRecordDialog, which may destroy the
    // window.
    WriteSetting("Record", "Mono",
                 IsDlgButtonChecked(IDC_REC_TWO_MONO) ? 1
                 : IsDlgButtonChecked(IDC_REC_STEREO) ? 2
                                                      : 0);
    EndRecordDialog(IDOK);
    WriteSetting("Record", "HD", storage);
    // The index is stored, not the rate: a typed 30000 is saved as index 1 and comes back as
    // 32000.
    WriteSetting("Record", "Samplingrate", rateIndex);
    if (convert441)
        SetEngineSpeedFactor(1.0);
}

// A running take is still finished with the usual question; what cancelling leaves out is saving
// the settings.
void Rec::OnCancel()
{
    StopRecording();
    EndRecordDialog(IDCANCEL);
}

void Rec::EndRecordDialog(int result)
{
    if (GetRecordingState().monitor)
        StopMonitor();
    // Needed when the dialog closes within its first half second, before OnTimer has removed the
    // timer.
    KillTimer(kFirstTickTimer);
    // EndDialog works only for modal dialogs; a modeless one has to be destroyed.
    if (modeless)
        DestroyWindow();
    else
        EndDialog(result);
}

void Rec::OnDeviceChosen()
{
    // The open unit belongs to the old device, so it is closed before the number changes.
    // StopRecording has already ended any monitoring, so StopMonitor finds none and clears the
    // wish: the new device is not monitored until the user or a recording asks for it.
    StopRecording();
    StopMonitor();
    // An empty selection is reported as -1 and becomes device 0.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_REC_DEVICE)))
        recordDevice = std::max(combo->GetCurSel(), 0);
    WriteSetting("Special", "RecordDevice", recordDevice);
}

void Rec::OnStereo()
{
    channelMode = 2;
    UpdateFormatDisplay();
    SetRecordTrackChannels(project, false);
}

void Rec::OnMono()
{
    channelMode = 0;
    UpdateFormatDisplay();
    SetRecordTrackChannels(project, true);
}

void Rec::OnRate(UINT id)
{
    // SetRateIndex refreshes the time display itself; the rate buttons and format text need the
    // call after the loop.
    for (int i = 0; i < 8; ++i)
        if (kRateButtons[i] == id)
            SetRateIndex(i);
    UpdateFormatDisplay();
}

void Rec::OnDisk()
{
    // Set first, as the take name, the path and the time display below are all derived from it.
    storage = 0;
    UpdateTakePath();
    SetRecordTrackStorage(project, false);
    UpdateTakeProjectForStorage(project, false);
    UpdateFormatDisplay();
    UpdateTimeDisplay();
}

void Rec::OnRam()
{
    storage = 1;
    UpdateTakePath();
    SetRecordTrackStorage(project, true);
    UpdateTakeProjectForStorage(project, true);
    UpdateFormatDisplay();
    UpdateTimeDisplay();
}

void Rec::OnMarker()
{
    CString text;
    GetDlgItemText(IDC_REC_MARKER_TEXT, text);
    RecordUnit* unit = Unit();
    // Comes before the caption is built, because the caption shows the unit's marker number as it
    // stands after this marker.
    SetRecordingMarker(unit, text.GetString());
    char caption[64];
    std::snprintf(caption, sizeof caption, LoadResStringDefault(1489, "%ld"), static_cast<long>(unit->markerNumber));
    SetDlgItemText(IDC_REC_MARKER, caption);
}

// Runs when the text field loses the focus, so a marker can be named after it has been set.
void Rec::OnMarkerTextDone()
{
    CString text;
    GetDlgItemText(IDC_REC_MARKER_TEXT, text);
    RenameRecordingMarker(text.GetString());
}

void Rec::OnOption800()
{
    option800 = IsDlgButtonChecked(IDC_REC_OPTION_800) != 0;
    SetRecordOption(OPTION_RECORD_800, option800);
}

void Rec::OnPlayDuring() { SetPlayDuring(IsDlgButtonChecked(IDC_REC_PLAY_DURING) != 0); }

// Keeps the dialog's field and the stored option in step; changing one alone would let them drift
// apart.
void Rec::SetPlayDuring(bool on)
{
    playDuringRecord = on;
    SetRecordOption(OPTION_PLAY_DURING_RECORD, on);
}

void Rec::OnIntoArrangement()
{
    const bool on = IsDlgButtonChecked(IDC_REC_INTO_ARRANGEMENT) != 0;
    SetRecordOption(OPTION_RECORD_INTO_ARRANGEMENT, on);
    for (UINT id : {IDC_REC_ARRANGEMENT_PATH, IDC_REC_CHOOSE_ARRANGEMENT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
}

void Rec::OnDriverRate() { SetRecordOption(OPTION_DRIVER_RATE_MESSAGE, IsDlgButtonChecked(IDC_REC_DRIVER_RATE) != 0); }

void Rec::OnConvert441()
{
    convert441 = IsDlgButtonChecked(IDC_REC_CONVERT_441) != 0;
    SetRecordOption(OPTION_RECORD_AT_44100, convert441);
    UpdateTimeDisplay();
}

void Rec::OnResetPeaks() { ResetLevelBars(); }

void Rec::OnDeviceCaps()
{
    CWaveInCaps caps(static_cast<UINT>(recordDevice), this);
    caps.DoModal();
}

namespace {

// On cancel it returns false and leaves the caller's string untouched.
bool AskSaveName(UINT titleId, UINT filterId, const std::string& proposal, std::string* chosen)
{
    char path[MODEL_NAME_LEN] = {};
    if (!GetRequesterServices().AskFileName(titleId, filterId, proposal.c_str(), path, static_cast<int>(sizeof path),
                                            nullptr))
        return false;
    *chosen = path;
    return true;
}

// Stores the folder part of a path with a closing slash, so "takes" is kept as "takes/"; an empty
// folder stays empty. The setting must be a buffer of MODEL_NAME_LEN characters.
void SetFolderSetting(char* setting, const std::string& path)
{
    std::string folder = GetDirectoryString(path.c_str());
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::snprintf(setting, MODEL_NAME_LEN, "%s", folder.c_str());
}

} // namespace

void ExportProjectAsWave(ProjektInfo* project)
{
    // This first call passes no file name; if it fails, the user is not asked for one. The real
    // export is the second call, at the end. The folder is remembered before that, so it stays
    // chosen even if the export fails.
    if (!SampleBase || !ExportWaveProjectAsWav(project, nullptr, 0, false))
        return;
    const std::string proposal = JoinPathString(SampleBase->ssb_ExportDirectory,
                                                SetFileExtensionString(project->pi_FileName, ".WAV").c_str());
    std::string chosen;
    if (!AskSaveName(kExportTitle, kWaveFilter, proposal, &chosen))
        return;
    SetFolderSetting(SampleBase->ssb_ExportDirectory, chosen);
    (void)ExportWaveProjectAsWav(project, chosen.c_str(), 0, true);
}

bool Rec::ChooseTakeFile()
{
    if (!SampleBase)
        return false;
    RecordTakeSettings& names = GetRecordTakeSettings();
    const bool ram = storage == 1;
    std::string chosen;
    // Asks until the name is usable or the user cancels. Refusing to overwrite brings the
    // requester back with the stored take name, not the refused one.
    for (;;) {
        const std::string proposal = TakePath(ram);
        if (!AskSaveName(kSaveTitle, ram ? kRamProjectFilter : kWaveFilter, proposal, &chosen))
            return false;
        const std::string wave = SetFileExtensionString(chosen.c_str(), ".WAV");
        const std::string title = SetFileExtensionString(GetFileNameString(chosen.c_str()).c_str(), ".HDP");
        ProjektInfo* loaded = FindSampleOrProjectByName(title.c_str(), FIND_WAVE_PROJECTS);
        // A wave project of that name loaded from the chosen folder counts as the user's own and
        // is accepted without a question about its file.
        const bool ours = loaded &&
                          GetDirectoryString(JoinPathString(loaded->pi_DirName, loaded->pi_FileName).c_str()) ==
                              GetDirectoryString(chosen.c_str());
        if (ram || ours || !FileExists(wave.c_str()))
            break;
        char text[512];
        std::snprintf(text, sizeof text, LoadResStringDefault(1642, "%s"),
                      ShortenPathForDisplay(wave.c_str(), 40, false).c_str());
        if (GetRequesterServices().AskTwoButtons(text, 1643u, 1583u) == 1) {
            // Remembered so that RecordCommand does not ask about the same file again.
            overwriteConfirmed = true;
            break;
        }
    }
    SetFolderSetting(SampleBase->ssb_CaptureDirectory, chosen);
    const std::string name = SetFileExtensionString(GetFileNameString(chosen.c_str()).c_str(), ram ? ".RAP" : ".HDP");
    std::snprintf(names.ppiRecordName, sizeof names.ppiRecordName, "%s", name.c_str());
    SetDlgItemText(IDC_REC_TAKE_PATH, TakePath(ram).c_str());
    RecordUnit* unit = Unit();
    // Drops the old targets, so the next take is not tied to the project recorded into before.
    unit->targetProject[0] = unit->targetProject[1] = nullptr;
    SetRecordTrackFileName(project, names.ppiRecordName);
    // The new name cuts the link to an existing wave. The dialog goes on without a project, and
    // the controls locked for that wave are released. The track name above is passed on first,
    // while the project is still set.
    if (project && project->pi_Kind == PROJEKT_KIND_WAVE)
        project = nullptr;
    EnableRecordControls(true);
    return true;
}

// Monitoring pauses while the requester is open. StopMonitor keeps the wish if it was running, so
// StartMonitor at the end resumes it after a cancel as well.
bool Rec::ChooseArrangementFile()
{
    if (!SampleBase)
        return false;
    StopMonitor();
    RecordTakeSettings& names = GetRecordTakeSettings();
    const bool arrangement = project && project->pi_Kind == PROJEKT_KIND_VIP;
    const std::string proposal = arrangement ? JoinPathString(project->pi_DirName, project->pi_FileName)
                                             : JoinPathString(SampleBase->ssb_PlayListDirectory, names.vpiRecordName);
    std::string chosen;
    const bool ok = AskSaveName(kSaveTitle, kArrangementFilter, proposal, &chosen);
    if (ok) {
        SetDlgItemText(IDC_REC_ARRANGEMENT_PATH, chosen.c_str());
        std::snprintf(names.vpiRecordName, sizeof names.vpiRecordName, "%s", GetFileNameString(chosen.c_str()).c_str());
        // Without a loaded arrangement the choice sets the folder and name for a new one. With one
        // loaded, the name field is still updated, but the playlist folder stays and the user is
        // asked about the capture folder instead.
        if (!arrangement) {
            SetFolderSetting(SampleBase->ssb_PlayListDirectory, chosen);
            Unit()->arrangement = nullptr;
            EnableRecordControls(true);
        } else if ((GetRequesterServices().AskTwoButtons
                        ? GetRequesterServices().AskTwoButtons(LoadResString(kCaptureFolderQuestion), 1633u, 1583u)
                        : 2) == 1) {
            // The takes go beside the arrangement.
            SetFolderSetting(SampleBase->ssb_CaptureDirectory, chosen);
            SetDlgItemText(IDC_REC_TAKE_PATH, TakePath(storage == 1).c_str());
        }
    }
    StartMonitor();
    return ok;
}

void Rec::OnMaxTimeDone()
{
    CString text;
    GetDlgItemText(IDC_REC_MAX_TIME, text);
    // At least one second, because a limit of zero would end a recording as soon as it began. The
    // field is then rewritten in the standard form.
    maxRecordMs = std::max<int64_t>(ParseTimeCodeText(1000, text.GetString(), 0), 1000);
    SetDlgItemText(IDC_REC_MAX_TIME, TimeText(maxRecordMs).c_str());
    UpdateTimeDisplay();
}

void Rec::OnRateDone()
{
    CString text;
    GetDlgItemText(IDC_REC_RATE, text);
    // Typed rates are held between 5000 and 48000; text without a number counts as 0 and gives
    // 5000. The exact rate is used for recording, while the index is that of the next table rate:
    // 30000 keeps its value with index 1.
    rate = std::clamp<int32_t>(static_cast<int32_t>(std::atol(text.GetString())), 5000, 48000);
    rateIndex = IndexOfRate(rate);
    UpdateFormatDisplay();
    UpdateTimeDisplay();
}
