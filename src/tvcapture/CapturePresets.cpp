// The controller's capture presets: the lists offered for a device, the
// choice of a preset with the writer it records into, and the registry
// keys of the choice and of each preset's writer settings.
#include "tvcapture/CapturePresets.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "export/ExportOptions.h"
#include "export/ExporterSettings.h"
#include "export/ModuleHost.h"
#include "export/MpegMuxExport.h"
#include "export/ZqvExport.h"
#include "export/ZqvExportDialog.h"
#include "listeners/TvRecorderServices.h"
#include "model/DocumentServices.h"
#include "pictures/DibToolkit.h"
#include "platform/registry/Registry.h"
#include "platform/user/Window.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/ExportCaptureProxy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

[[noreturn]] void ThrowPresetFailure(HRESULT code, int line) { ThrowInfoException(code, "DSCaptureCtrl", line); }

// Any value outside these four, 0 included, counts as not NTSC. RebuildPresetList then takes 576
// lines at 25 frames a second instead of 480 lines at 30000/1001.
bool IsNtscStandard(uint32_t standard) { return standard == 1 || standard == 2 || standard == 4 || standard == 0x800; }

// The writer's format record with the parts asked for.
HRESULT ReadWriterFormat(IUnknown* writer, FormatInfo* info, uint32_t mask)
{
    // A null writer leaves the caller's record as it was; in the other case the record is wiped
    // before the call, so nothing read earlier survives in it.
    if (!writer)
        return E_FAIL;
    *info = MakeFormatInfo(mask);
    // This is a plain cast and not a QueryInterface, so the pointer passed in must have been made
    // from an IZQVideoExport. CreatePresetWriter converts to that type for this reason.
    return static_cast<IZQVideoExport*>(writer)->GetFormatInfo(info, nullptr);
}

bool IsRecorderMode() { return GetTvRecorderServices().IsRecorderMode(); }

// What the capture pin is asked for a preset: the rate as thousandths, the size, any colour format.
CaptureFormatQuery CapturePinQuery(double frameRate, int32_t width, int32_t height)
{
    CaptureFormatQuery query{};
    // Rounding to thousandths makes 30000/1001 (29.97003) and 29.97 the same request, 29970/1000.
    query.rateNumerator = uint32_t(std::llround(frameRate * 1000));
    query.rateDenominator = 1000;
    query.width = width;
    query.height = height;
    query.pinKind = VIDEO_FORMAT_CAPTURE_PIN;
    return query;
}

} // namespace

// ---- free functions

double FrameRateFromDuration(int64_t duration)
{
    // The answer 0.0 stands for "no rate" and keeps the division below from running on a zero
    // duration; AdoptWriterFormat tests for it.
    if (duration == 0)
        return 0.0;
    // The rate is rounded to thousandths, so a duration of 333667 gives 29.97 and one of 400000
    // gives 25.0. A negative duration yields the positive rate.
    return std::abs(std::llround(10'000'000.0 / double(duration) * 1000.0)) * 0.001;
}

// Scores each preset and returns the index of the highest, or -1 for a null controller, a zero
// denominator or a list where nothing scores. A matching type brings 30 points while size and rate
// together bring at most 20, so a preset of the wanted type beats any of another type; the type is
// still a preference, and another one wins when the wanted type is absent.
int FindBestPreset(CDirectShowController* controller, int32_t type, uint32_t numerator, uint32_t denominator,
                   int32_t height, int32_t width)
{
    if (!controller || denominator == 0)
        return -1;
    const double wanted = double(numerator) / denominator;
    int best = -1;
    double bestScore = 0.0;
    const auto& presets = controller->Presets();
    for (size_t i = 0; i < presets.size(); ++i) {
        const CCapturePresetData& p = presets[i];
        double score = p.type == type ? 30.0 : 0.0;
        // An exact size brings 10 points. Two thirds of the width at full height brings 3, as
        // 480x480 does when 720x480 is wanted.
        if (p.width == width && p.height == height)
            score += 10.0;
        else if (p.width == 2 * width / 3 && p.height == height)
            score += 3.0;
        else if (p.width <= width && p.height <= height && width > 0 && height > 0)
            score += p.width / width + p.height / height;
        // Dividing the smaller rate by the larger makes the measure symmetrical: 25 against 30
        // brings 8.33 points whichever of the two was wanted, and equal rates bring 10.
        const double larger = std::max(wanted, p.frameRate), smaller = std::min(wanted, p.frameRate);
        if (larger > 0)
            score += 10.0 * smaller / larger;
        // The strict comparison keeps the earlier of two equal scores, so the order in which
        // presets were added decides ties.
        if (score > bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

// Adds the preset when the capture pin can deliver the size and rate, and tells the caller whether
// it did, so that another rate or size can be tried under the same number. The controller must not
// be null.
bool AddZqvPresetIfSupported(CDirectShowController* controller, int32_t width, int32_t height, double frameRate,
                             int32_t number, UINT nameId)
{
    const CaptureFormatQuery query = CapturePinQuery(frameRate, width, height);
    if (!controller->IsFormatSupported(query))
        return false;
    controller->AddPreset(PRESET_TYPE_ZQV, uint32_t(number), width, height, frameRate,
                          uint32_t(GetDocumentServices().GetProjectSampleRate()), nameId);
    return true;
}

// Adds at most one preset. The given size and rate come first; if the pin refuses them, the
// capture table is walked in its own order and the first entry that can also be exported takes the
// number and name.
bool AddUserZqvPreset(CDirectShowController* controller, int32_t width, int32_t height, double frameRate,
                      int32_t number, UINT nameId)
{
    if (AddZqvPresetIfSupported(controller, width, height, frameRate, number, nameId))
        return true;
    for (const CaptureCapability& entry : controller->FormatTables().capture) {
        const int32_t w = entry.record.caps.MaxOutputSize.cx, h = entry.record.caps.MaxOutputSize.cy;
        const double rate = FrameRateFromDuration(entry.record.info.AvgTimePerFrame);
        if (IsInvalidExportFrameSize(w, h, 4) || IsInvalidFrameRate(rate))
            continue;
        // The entry's values go through the same support check as any other request, so being in
        // the table is not enough by itself.
        if (AddZqvPresetIfSupported(controller, w, h, rate, number, nameId))
            return true;
    }
    return false;
}

// Works through two interfaces of the module, and both must be there. The numbered setup is
// selected first and the preset's size and rates are laid over it afterwards; the first failing
// step skips the later ones, and both interfaces are released on every path.
HRESULT ApplyPresetToExportModule(const CCapturePresetData& preset, IUnknown* module)
{
    auto* settings = QueryExportInterface<IZQExportSettings>(module, IID_IZQExportSettings);
    auto* status = QueryExportInterface<IZQStatus>(module, IID_IZQStatus);
    HRESULT hr = settings && status ? S_OK : E_FAIL;
    // Number 0 is refused before the module is asked to change anything.
    if (SUCCEEDED(hr) && preset.Number() == 0)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = status->SetStatus(nullptr, 0, preset.Number());
    if (SUCCEEDED(hr)) {
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_Width = preset.width;
        value.sv_Height = preset.height;
        value.sv_FrameRate = preset.frameRate;
        value.sv_SampleRate = preset.sampleRate;
        hr = settings->DoWithSettings(&value, 0x8310);
    }
    if (settings)
        settings->Release();
    if (status)
        status->Release();
    return hr;
}

// The path is relative to HKEY_CURRENT_USER and is built from the program's version strings. If
// either string is empty the call fails and *key keeps its old content, so no key is ever made
// with a gap in its path.
HRESULT GetCaptureSettingsKey(std::string* key)
{
    const std::string company = GetVersionString("CompanyName"), internal = GetVersionString("InternalName");
    if (!key || company.empty() || internal.empty())
        return E_FAIL;
    *key = "Software\\" + company + "\\" + internal + "\\Capture";
    return S_OK;
}

// The recorder and the ordinary capture window use separate subkeys, so the choice stored by one
// does not change the other's.
HRESULT GetPresetSettingsKey(std::string* key, bool forRecorder)
{
    const HRESULT hr = GetCaptureSettingsKey(key);
    if (SUCCEEDED(hr))
        *key += forRecorder ? "\\VCREngine" : "\\ACapture";
    return hr;
}

// Uses the low byte of the number as eight hex digits: 34 gives "\Preset00000022". Numbers that
// differ only above that byte share one key. The suffix has 15 characters, which fits the buffer
// with its terminator.
HRESULT AppendPresetKey(const std::string& key, int32_t number, std::string* out)
{
    if (!out)
        return E_POINTER;
    char name[24];
    std::snprintf(name, sizeof name, "\\Preset%.8x", unsigned(number & 0xFF));
    *out = key + name;
    return S_OK;
}

// Deletes the tree at the common root, which takes along both the recorder's and the capture
// window's subkeys with the preset keys below them. Any failure is reported as E_FAIL.
HRESULT DeleteCaptureSettingsKey()
{
    std::string key;
    if (FAILED(GetCaptureSettingsKey(&key)))
        return E_FAIL;
    return SUCCEEDED(DeleteUserRegistryKeyTree(uintptr_t(HKEY_CURRENT_USER), key.c_str())) ? S_OK : E_FAIL;
}

// Without a writer the answer is -1 even for a valid index, as it is in GetPresetTypeAt, so -1
// does not prove that the index is out of range.
int32_t GetPresetNumberAt(CDirectShowController* controller, int index)
{
    if (!controller || !controller->Writer() || index < 0 || index >= int(controller->Presets().size()))
        return -1;
    return controller->Presets()[size_t(index)].id;
}

int32_t GetPresetTypeAt(CDirectShowController* controller, int index)
{
    if (!controller || !controller->Writer() || index < 0 || index >= int(controller->Presets().size()))
        return -1;
    return controller->Presets()[size_t(index)].type;
}

IZQVideoExport* CreateHWEncoderExportModule() { return CreateHWEncoderLibraryExporter(); }

// ---- the controller's slots

HRESULT CDirectShowController::AddPreset(uint32_t type, uint32_t number, int32_t width, int32_t height,
                                         double frameRate, uint32_t sampleRate, UINT nameId)
{
    CCapturePresetData preset;
    preset.type = int32_t(type);
    preset.id = int32_t(number);
    preset.name = LoadStringChecked(nameId);
    preset.width = width;
    preset.height = height;
    preset.frameRate = frameRate;
    preset.sampleRate = int32_t(sampleRate);
    // Presets are known elsewhere by their position in this vector, and appending keeps existing
    // positions valid. It can move the elements, though, so no pointer or reference to a preset
    // may be held across this call.
    m_presets.push_back(std::move(preset));
    return S_OK;
}

HRESULT CDirectShowController::GetPresetCount(int32_t* count)
{
    if (count)
        *count = int32_t(m_presets.size());
    return S_OK;
}

// The index is checked even when no name is wanted, so a null name makes this a plain test of the
// index.
HRESULT CDirectShowController::GetPresetName(int32_t index, std::string* name)
{
    if (index < 0 || index >= int32_t(m_presets.size()))
        return E_INVALIDARG;
    if (name)
        *name = m_presets[size_t(index)].name;
    return S_OK;
}

// Turns a preset number into a list position. If a number occurs twice the first one is found, and
// *index is left alone when there is none.
HRESULT CDirectShowController::FindPreset(uint32_t number, int32_t* index)
{
    if (!index)
        return E_POINTER;
    for (size_t i = 0; i < m_presets.size(); ++i)
        if (uint32_t(m_presets[i].id) == number) {
            *index = int32_t(i);
            return S_OK;
        }
    return E_FAIL;
}

// The index is written in both cases: with no current preset the caller gets -1 together with
// E_FAIL.
HRESULT CDirectShowController::GetCurrentPreset(int32_t* index)
{
    if (!index)
        return E_POINTER;
    *index = m_currentPreset;
    return m_currentPreset >= 0 ? S_OK : E_FAIL;
}

HRESULT CDirectShowController::GetStartPreset(int32_t* index)
{
    if (index)
        *index = m_startPreset;
    return E_FAIL;
}

// Every result of SelectPreset but 1 goes straight back, E_INVALIDARG for a bad index included. A
// 1 comes from SetVideoFormat by way of ApplyCurrentPreset; the format is then set once more and 0
// is reported.
HRESULT CDirectShowController::ChoosePreset(int32_t index)
{
    const HRESULT hr = SelectPreset(index);
    if (hr != 1)
        return hr;
    ApplyCurrentPreset();
    return 0;
}

// The pointer must lead to a whole FormatInfo. The size field is filled in here but the mask is
// the caller's, unlike in ReadWriterFormat, which builds a new record from the mask it is given.
HRESULT CDirectShowController::GetWriterInfo(void* info)
{
    if (!m_writer || !info)
        return E_FAIL;
    auto* record = static_cast<FormatInfo*>(info);
    record->vsi_Size = sizeof(FormatInfo);
    return Writer()->GetFormatInfo(record, nullptr);
}

// Null when nothing is selected or the index lies beyond the list, which callers use as their
// guard. The pointer leads into m_presets and is good only until the list is next changed.
const CCapturePresetData* CDirectShowController::CurrentPresetData() const
{
    return m_currentPreset >= 0 && m_currentPreset < int32_t(m_presets.size()) ? &m_presets[size_t(m_currentPreset)]
                                                                               : nullptr;
}

// Offers eleven fixed sizes under the numbers 34 to 44 and then the user-defined preset, which
// takes the twelfth name. The return value speaks for the user-defined preset alone: 1 if it could
// be added, whatever became of the others.
int AddZqvLadder(CDirectShowController* controller, int32_t w, int32_t h, uint32_t numerator, uint32_t denominator,
                 const UINT (&nameIds)[12])
{
    // For 30000/1001 these are 14.985 and 29.97 frames a second, for 25000/1000 they are 12.5 and
    // 25.
    const double half = numerator * 0.5 / denominator, full = double(numerator) / denominator;
    struct Rung {
        int32_t width, height;
        double rate, fallback; // 0: none
    };
    // With 720x480 the derived sizes are 352x240, 480x240, 480x480, 720x240, 720x480, 768x480 and
    // 1080x720. The divisions are whole-number ones.
    const Rung ladder[] = {
        {160, 120, half, 15.0}, {240, 180, half, 15.0},      {320, 240, half, 15.0},          {320, 240, full, 30.0},
        {352, h / 2, full, 0},  {2 * w / 3, h / 2, full, 0}, {2 * w / 3, h, full, 0},         {w, h / 2, full, 0},
        {w, h, full, 0},        {768, h, full, 0},           {3 * w / 2, 3 * h / 2, full, 0},
    };
    int32_t number = 34;
    for (const Rung& rung : ladder) {
        const UINT name = nameIds[number - 34];
        // A rung whose own rate is refused gets a second chance under the same number and name:
        // 320x240 refused at 14.985 is tried at 15.0. A fallback of 0 means there is none.
        if (!AddZqvPresetIfSupported(controller, rung.width, rung.height, rung.rate, number, name) && rung.fallback > 0)
            AddZqvPresetIfSupported(controller, rung.width, rung.height, rung.fallback, number, name);
        // The number moves on even when the rung was left out, so a size keeps its number and name
        // on every device. The registry stores presets by number and relies on this.
        ++number;
    }
    return AddUserZqvPreset(controller, 640, 480, full, PRESET_USER_ZQV, nameIds[11]) ? 1 : 0;
}

int CDirectShowController::AddAnalogPresets(int32_t w, int32_t h, uint32_t numerator, uint32_t denominator)
{
    // Entry i names preset 34 + i and the last one names the user-defined preset, so the order
    // must follow the ladder in AddZqvLadder.
    static constexpr UINT names[12] = {3276, 3277, 3278, 3279, 3280, 3281, 3282, 3283, 3284, 3285, 3286, 3290};
    return AddZqvLadder(this, w, h, numerator, denominator, names);
}

void CDirectShowController::AddScreenPresets()
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    struct ScreenPreset {
        int32_t number;
        UINT nameId;
        int32_t width, height;
        double rate;
        bool onlyOnLargerScreen;
    };
    // 640x480 at 25 stands here twice, as 83 and as 45. Both get the same score in FindBestPreset,
    // which keeps the earlier one, 83.
    const ScreenPreset presets[] = {
        {34, 7533, 320, 240, 25.0, false}, {81, 7616, 448, 336, 25.0, false}, {82, 7617, 480, 360, 25.0, false},
        {83, 7534, 640, 480, 25.0, false}, {84, 7535, 768, 576, 25.0, false}, {85, 7536, 800, 600, 15.0, false},
        {86, 7537, 1024, 576, 25.0, true}, {87, 7538, 1024, 768, 7.0, true},  {88, 7539, 1280, 1024, 5.0, true},
        {45, 3290, 640, 480, 25.0, false},
    };
    for (const ScreenPreset& p : presets) {
        // A desktop of exactly the preset's size passes: 1024x768 is skipped at a width of 1023
        // and offered at 1024. Both dimensions must be large enough.
        if (p.onlyOnLargerScreen && (desktop.right <= p.width - 1 || desktop.bottom <= p.height - 1))
            continue;
        AddZqvPresetIfSupported(this, p.width, p.height, p.rate, p.number, p.nameId);
    }
}

// Rebuilds the list for the device and video standard, then selects a starting preset and, if that
// was a stored one, loads its writer settings. The list must be complete before the stored choice
// is looked up, and a preset must be selected before its settings can be restored.
HRESULT CDirectShowController::RebuildPresetList(int32_t withMpegPresets)
{
    // The first argument is remembered while the member is still negative; later calls leave it
    // alone. The rebuild itself goes by the argument of this call.
    if (m_withMpegPresets < 0)
        m_withMpegPresets = withMpegPresets;
    // Resetting the index before clearing keeps it from pointing at a preset that is gone. It also
    // makes SelectPreset release the writer it still holds and create a new one.
    m_currentPreset = -1;
    m_presets.clear();
    const bool ntsc = IsNtscStandard(m_videoStandard);
    const int32_t lines = ntsc ? 480 : 576;
    const uint32_t numerator = ntsc ? 30000 : 25000, denominator = ntsc ? 1001 : 1000;
    if (IsScreenCaptureDevice())
        AddScreenPresets();
    else
        AddAnalogPresets(720, lines, numerator, denominator);
    if (withMpegPresets) {
        // One module serves all four presets, each AddMpegPreset switching it to another setup.
        // Without a module the list simply has no MPEG presets.
        if (IZQVideoExport* module = CreateExportModule3()) {
            AddMpegPreset(PRESET_MPEG_VCD, 4398, module, 0);
            AddMpegPreset(PRESET_MPEG_SVCD, 4399, module, 0);
            // The last argument lets these two presets look for another size and rate when the pin
            // refuses the module's own; the two above are dropped in that case.
            AddMpegPreset(PRESET_MPEG_DVD, 4400, module, 1);
            AddMpegPreset(PRESET_MPEG_USER, 4401, module, 1);
            module->Release();
        }
    }
    int32_t stored = -1;
    // The stored type and number are searched for in the list just built, so a stored preset that
    // this device does not offer counts as none stored.
    const bool haveStored = LoadPresetSetup(&stored) == 0;
    const int bestZqv = FindBestPreset(this, PRESET_TYPE_ZQV, numerator, denominator, lines, 720);
    // A stored choice wins. Without one, the recorder starts with the best ZQV preset and the
    // ordinary window with the best capture proxy preset. Should nothing score, the index is -1
    // and SelectPreset turns it down with E_INVALIDARG.
    const int start = haveStored ? stored
                      : !IsRecorderMode()
                          ? FindBestPreset(this, PRESET_TYPE_CAPTURE_PROXY, numerator, denominator, lines, 720)
                          : bestZqv;
    // A result of 1 outside recorder mode gives up the first choice, a stored one included, and
    // moves to the best ZQV preset.
    if (SelectPreset(start) == 1 && !IsRecorderMode())
        SelectPreset(bestZqv);
    if (haveStored)
        RestorePresetSettings();
    return 0;
}

// Returns 1 if the preset was added and 0 for everything else. Exceptions end here as well, so one
// preset that fails does not keep the next from being tried.
int CDirectShowController::AddMpegPreset(uint32_t number, UINT nameId, IUnknown* exportModule, int probe)
{
    if (!exportModule)
        return 0; // E_INVALIDARG: nothing added
    // The low byte is the setup number handed to the module; without one there is nothing to
    // select.
    if ((number & 0xFF) == 0)
        return 0;
    IZQStatus* status = nullptr;
    try {
        status = RequireStatusInterface(exportModule, "DSCaptureCtrl", __LINE__);
        const HRESULT selected = status->SetStatus(nullptr, 0, (number & 0xFF) | STATUS_FLAG_RESET);
        if (FAILED(selected))
            ThrowPresetFailure(selected, __LINE__);
        status->Release();
        // The pointer is cleared right after its release because the catch block releases whatever
        // is still in it, and later steps can throw.
        status = nullptr;
        if (selected != 0)
            return 0; // the module has no such preset
        FormatInfo info{};
        if (const HRESULT hr = ReadWriterFormat(exportModule, &info, VSI_ALL); FAILED(hr))
            ThrowPresetFailure(hr, __LINE__);
        // The size and rate are used for the pin query and the new preset below, so a record
        // lacking any of these parts is treated as a failure and not filled with guesses.
        constexpr uint32_t kRequired = VSI_RECT | VSI_FRAMERATE | VSI_FIELDORDER | VSI_AUDIO | VSI_ASPECT;
        if (!(info.vsi_Mask & VSI_KIND) || (info.vsi_Mask & kRequired) != kRequired)
            ThrowPresetFailure(E_FAIL, __LINE__);
        const CaptureFormatQuery query = CapturePinQuery(info.vsi_FrameRate, info.vsi_Rect.right, info.vsi_Rect.bottom);
        // A successful probe rewrites info, so the preset added below carries the size and rate
        // that were found and not those of the module's setup.
        if (!IsFormatSupported(query) && !(probe == 1 && ProbeMpegPresetFormat(exportModule, &info)))
            return 0;
        // The type is the kind the module itself reports. SelectPreset later compares a writer's
        // kind with it to decide whether that writer can be kept.
        AddPreset(info.vsi_ExportKind, number, info.vsi_Rect.right, info.vsi_Rect.bottom, info.vsi_FrameRate,
                  info.vsi_nSamplesPerSec, nameId);
        return 1;
    } catch (const CInfoException& failure) {
        failure.Trace(1, "CDirectShowController::AddMpegPreset failed!");
        if (status)
            status->Release();
        return 0;
    }
}

// Looks for a size and rate that both the capture pin and the module accept. Rates form the outer
// loop, so the country's rate with a late size wins over an early size at another rate. On success
// the module is left in the found format and info describes it; on false info is unchanged.
bool CDirectShowController::ProbeMpegPresetFormat(IUnknown* module, FormatInfo* info)
{
    std::vector<double> rates = {IsNTSCCountry() ? 29.97 : 25.0};
    for (int i = 0; i < 8; ++i)
        if (double rate = 0; GetStandardFrameRate(i, rate))
            rates.push_back(rate);
    // The usual capture sizes first, then the export sizes of the country's standard.
    std::vector<SIZE> sizes = {{320, 240}, {640, 480}, {352, 288}, {340, 480}};
    const CExportResolutionList standard;
    for (int32_t i = 0; i < standard.GetCount(); ++i)
        if (int32_t width = 0, height = 0; standard.GetAt(i, width, height))
            sizes.push_back({width, height});
    auto* settings = QueryExportInterface<IZQExportSettings>(module, IID_IZQExportSettings);
    if (!settings)
        ThrowPresetFailure(E_NOINTERFACE, __LINE__);
    HRESULT outcome = 0;
    bool accepted = false;
    for (size_t r = 0; r < rates.size() && !accepted; ++r)
        for (const SIZE& size : sizes) {
            const CaptureFormatQuery query = CapturePinQuery(rates[r], size.cx, size.cy);
            if (!IsFormatSupported(query))
                continue;
            SettingValue value{};
            value.sv_Size = sizeof value;
            value.sv_Width = size.cx;
            value.sv_Height = size.cy;
            value.sv_FrameRate = rates[r];
            // The module is asked only after the device agreed, so a combination the pin cannot
            // deliver never changes the module.
            outcome = settings->DoWithSettings(&value, 0x310);
            if (outcome == 0) {
                accepted = true;
                break;
            }
        }
    // Released before the read below, which can throw to AddMpegPreset's handler; that handler
    // knows nothing of this interface.
    settings->Release();
    // Nothing the device takes: the module's format stays and the preset is left out.
    if (!accepted)
        return false;
    // Read back from the module so that the preset is built from what the module now holds, not
    // from what was asked of it.
    if (const HRESULT hr = ReadWriterFormat(module, info, VSI_ALL); FAILED(hr))
        ThrowPresetFailure(hr, __LINE__);
    return outcome == 0;
}

// Makes the preset current, sees to a fitting writer and hands the format to the capture pin. An
// existing writer is kept when it reports the preset's type; a bad index changes nothing.
HRESULT CDirectShowController::SelectPreset(int32_t index)
{
    if (index < 0 || index >= int32_t(m_presets.size()))
        return E_INVALIDARG;
    CCapturePresetData& preset = m_presets[size_t(index)];
    if (m_writer) {
        FormatInfo info{};
        // With no current preset the writer is dropped without being asked. A kept writer gets the
        // new preset's values only if the index changes, so selecting the current preset again
        // preserves settings made in the writer.
        if (m_currentPreset < 0 || FAILED(ReadWriterFormat(m_writer, &info, WRITER_FORMAT_MASK)) ||
            int32_t(info.vsi_ExportKind) != preset.type)
            SafeRelease(m_writer);
        else if (index != m_currentPreset)
            SetWriterFormat(&preset);
    }
    if (!m_writer) {
        m_writer = CreatePresetWriter(preset.type);
        if (m_writer)
            SetWriterFormat(&preset);
    }
    // Set even if no writer could be made. ApplyCurrentPreset below works from this index, and
    // other methods test the writer separately.
    m_currentPreset = index;
    if (m_writer) {
        FormatInfo info{};
        if (FAILED(ReadWriterFormat(m_writer, &info, WRITER_FORMAT_MASK))) {
            SafeRelease(m_writer);
        } else {
            // Only what the record holds: a writer that answers no size or rate leaves the preset's own.
            const LONG width = info.vsi_Rect.right - info.vsi_Rect.left,
                       height = info.vsi_Rect.bottom - info.vsi_Rect.top;
            // The writer may have settled on a different size or rate, and the preset follows it
            // so that the pin is asked for what the writer expects.
            if (width > 0 && height > 0) {
                preset.width = width;
                preset.height = height;
            }
            if (info.vsi_FrameRate > 0)
                preset.frameRate = info.vsi_FrameRate;
        }
    }
    StopGraph();
    StopPreview();
    // The result is that of setting the pin's format; a writer that could not be created does not
    // show in it.
    return ApplyCurrentPreset();
}

// The caller takes over the returned reference. Null is an ordinary answer, for an unknown type or
// a proxy that is switched off, and SelectPreset then goes on without a writer.
IUnknown* CDirectShowController::CreatePresetWriter(int32_t type)
{
    switch (type) {
    // Converted to IZQVideoExport before it becomes an IUnknown, as the casts back to that
    // interface depend on it.
    case PRESET_TYPE_ZQV: return static_cast<IZQVideoExport*>(new CJpegVideoExport);
    case PRESET_TYPE_MPEG_MUX: return CreateMPEGMuxExport();
    case PRESET_TYPE_CAPTURE_PROXY: {
        if (m_controllerFlags & CONTROLLER_NO_CAPTURE_PROXY)
            return nullptr;
        IZQVideoExport* proxy = CreateExportCaptureProxy();
        auto* face = QueryExportInterface<IZQCaptureVideoExportProxy>(proxy, IID_IZQCaptureVideoExportProxy);
        if (face) {
            IZQVideoExport* module = CreateExportModule3();
            // Called even when no module could be created, so a proxy may be returned with a null
            // exporter set. A proxy lacking this interface is returned as it was made.
            face->SetExporter(module, 0);
            if (module)
                module->Release();
            face->Release();
        }
        return proxy;
    }
    default: return nullptr;
    }
}

// The untyped argument must point to a CCapturePresetData. Failures inside become the returned
// HRESULT, so callers need no handler of their own.
HRESULT CDirectShowController::SetWriterFormat(const void* presetRecord)
{
    if (!m_writer)
        return E_POINTER;
    const auto& preset = *static_cast<const CCapturePresetData*>(presetRecord);
    try {
        if (preset.type == PRESET_TYPE_ZQV) {
            IZQStatus* status = RequireStatusInterface(m_writer, "DSCaptureCtrl", __LINE__);
            // Starting from the defaults means that everything beyond size, rate and aspect ratio
            // goes back to its default value too.
            ZqvSettings settings = DefaultZqvSettings();
            settings.width = preset.width;
            settings.height = preset.height;
            settings.frameRate = preset.frameRate;
            // The plain quotient, 1.5 for 720x480, is the starting value, with 4:3 for a height of
            // 0. The next call gets its address and can replace it.
            settings.aspectRatio = preset.height ? double(preset.width) / preset.height : 4.0 / 3.0;
            GetStandardResolutionAspect(preset.width, preset.height, &settings.aspectRatio);
            const HRESULT hr = status->SetStatus(&settings, sizeof settings, 0);
            status->Release();
            if (FAILED(hr))
                ThrowPresetFailure(hr, __LINE__);
            return hr;
        }
        // Nothing is written to a writer of this type, and that counts as success.
        if (preset.type == PRESET_TYPE_MPEG_MUX)
            return 0;
        const HRESULT hr = ApplyPresetToExportModule(preset, m_writer);
        if (FAILED(hr))
            ThrowPresetFailure(hr, __LINE__);
        return hr;
    } catch (const CInfoException& failure) {
        return failure.GetResult();
    }
}

HRESULT CDirectShowController::ApplyCurrentPreset()
{
    const CCapturePresetData* preset = CurrentPresetData();
    if (!preset)
        return E_FAIL;
    // The graph and preview are stopped before the preset's values are checked, so they stay
    // stopped even when the call then fails.
    StopGraph();
    StopPreview();
    // This also guards the division by the frame rate below.
    if (preset->frameRate <= 0.0 || preset->width <= 0 || preset->height <= 0)
        return E_FAIL;
    VideoFormatRecord format{};
    // The duration is cut to whole 100-ns units: 29.97 gives 333667, while 30000/1001 gives
    // 333666.
    format.info.AvgTimePerFrame = REFERENCE_TIME(10'000'000.0 / preset->frameRate);
    format.info.bmiHeader.biWidth = preset->width;
    format.info.bmiHeader.biHeight = preset->height;
    return SetVideoFormat(MEDIASUBTYPE_RGB24, VIDEO_FORMAT_CAPTURE_PIN, 1, format);
}

// Carries the capture pin's present format into the writer by way of the user-defined ZQV preset.
// Apart from a missing writer every outcome is reported as 0, including having nothing to do.
HRESULT CDirectShowController::AdoptWriterFormat()
{
    if (!m_writer)
        return E_FAIL;
    VideoFormatRecord pin{};
    GetVideoFormat(&pin, VIDEO_FORMAT_CAPTURE_PIN);
    // A bitmap height is negative for top-down images, so its absolute value is what gets compared
    // and stored.
    const int32_t width = pin.info.bmiHeader.biWidth, height = std::abs(pin.info.bmiHeader.biHeight);
    const double rate = FrameRateFromDuration(pin.info.AvgTimePerFrame);
    if (width <= 0 || height <= 0 || rate <= 0.0)
        return 0;
    FormatInfo info{};
    // If the writer already has this size and an equivalent rate, the current preset stays
    // selected.
    if (ReadWriterFormat(m_writer, &info, WRITER_FORMAT_MASK) == 0 &&
        info.vsi_Rect.right - info.vsi_Rect.left == width && info.vsi_Rect.bottom - info.vsi_Rect.top == height &&
        AreFrameRatesEquivalent(rate, info.vsi_FrameRate))
        return 0;
    const auto user = std::find_if(m_presets.begin(), m_presets.end(), [](const CCapturePresetData& preset) {
        return preset.type == PRESET_TYPE_ZQV && preset.Number() == PRESET_USER_ZQV;
    });
    if (user == m_presets.end())
        return 0;
    const auto index = int32_t(user - m_presets.begin());
    try {
        // Setting the index first makes SelectPreset see no change, so a writer of the right type
        // keeps its other settings instead of being reset to the defaults.
        m_currentPreset = index;
        SelectPreset(index);
        CCapturePresetData& preset = m_presets[size_t(index)];
        // These follow SelectPreset because it overwrites the preset's size and rate with the
        // writer's.
        preset.width = width;
        preset.height = height;
        preset.frameRate = rate;
        auto* settings = QueryExportInterface<IZQExportSettings>(m_writer, IID_IZQExportSettings);
        if (!settings)
            ThrowPresetFailure(E_NOINTERFACE, __LINE__);
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_Width = width;
        value.sv_Height = height;
        value.sv_FrameRate = rate;
        settings->DoWithSettings(&value, 0x110);
        settings->DoWithSettings(&value, 0x210);
        settings->Release();
    } catch (const CInfoException& failure) {
        failure.Trace(1, "CDirectShowController::AdoptWriterFormat failed!");
    }
    return 0;
}

// ---- the writer's own settings

namespace {

// The device refuses the writer's new format; the rate changed: switch the video standard?
constexpr UINT kFormatRefused = 4968, kAskSwitchStandard = 7985, kButtonYes = 1638, kButtonNo = 1940;

// The ZQV dialog's options for a preset: the size and rate groups locked
// but for the user-defined preset, the audio encoder button hidden.
ZqvDialogOptions WriterDialogOptions(const CCapturePresetData& preset)
{
    ZqvDialogOptions options{};
    const BYTE locked = preset.Number() == PRESET_USER_ZQV ? 0 : 1;
    // The offsets are 4 higher than the matching index in states, hence the subtraction here and
    // below.
    for (int offset : {ZQV_STATE_SIZE, ZQV_STATE_SIZE_BUTTON, ZQV_STATE_RATE, ZQV_STATE_RATE_BUTTON})
        options.states[offset - 4] = locked;
    options.states[ZQV_STATE_ENCODER - 4] = 2;
    return options;
}

// Size and rate back into the writer, as two requests.
void PutSizeAndRate(IZQExportSettings* settings, int32_t width, int32_t height, double frameRate)
{
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_Width = width;
    value.sv_Height = height;
    value.sv_FrameRate = frameRate;
    settings->DoWithSettings(&value, SETTING_FRAME_SIZE | SETTING_OP_SET);
    settings->DoWithSettings(&value, SETTING_FRAME_RATE | SETTING_OP_SET);
}

} // namespace

// Also true without a writer or a current preset. The two types let through are the ones
// CheckWriterSettings has a dialog for; it throws on any other.
bool CDirectShowController::IsPresetFixed() const
{
    const CCapturePresetData* preset = CurrentPresetData();
    return !m_writer || !preset || (preset->type != PRESET_TYPE_ZQV && preset->type != PRESET_TYPE_CAPTURE_PROXY);
}

// Shows the writer's dialog until the capture pin accepts the chosen format or the user gives up.
// Returns 0 for an accepted format, 1 when the dialog was cancelled or failed, and an error code
// for other failures. The current preset is updated to the accepted size and rate.
int CDirectShowController::CheckWriterSettings(HWND parent)
{
    CCapturePresetData* preset = m_currentPreset >= 0 && m_currentPreset < int32_t(m_presets.size())
                                     ? &m_presets[size_t(m_currentPreset)]
                                     : nullptr;
    if (!m_writer || !preset)
        return E_FAIL;
    IZQExportSettings* settings = nullptr;
    HRESULT result = 0;
    try {
        settings = QueryExportInterface<IZQExportSettings>(m_writer, IID_IZQExportSettings);
        if (!settings)
            ThrowPresetFailure(E_NOINTERFACE, __LINE__);
        bool again = true;
        while (again) {
            again = false;
            double rateBefore = 0.0;
            if (preset->type == PRESET_TYPE_ZQV) {
                ZqvDialogOptions options = WriterDialogOptions(*preset);
                auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer());
                // The rate control mode outlives the writer in m_zqvWriterMode: it is put in
                // before the dialog and read back afterwards, whichever way the dialog ended.
                if (zqv)
                    zqv->ResetRateControl(m_zqvWriterMode, 0);
                result = settings->ShowSettingsDialog(parent, &options, sizeof options, 0);
                if (zqv)
                    m_zqvWriterMode = zqv->RateControlMode();
            } else if (preset->type == PRESET_TYPE_CAPTURE_PROXY) {
                // Stays 0.0 for ZQV presets, which switches off the question about the video
                // standard further down.
                rateBefore = preset->frameRate;
                result = settings->ShowSettingsDialog(parent, nullptr, 0, 0);
            } else {
                ThrowPresetFailure(E_FAIL, __LINE__);
            }
            // A dialog that fails is treated like a cancelled one, so the loop ends with the
            // preset unchanged.
            if (result < 0)
                result = 1;
            if (result == 1)
                break;
            FormatInfo info{};
            result = ReadWriterFormat(m_writer, &info, WRITER_FORMAT_MASK);
            if (FAILED(result))
                ThrowPresetFailure(result, __LINE__);
            if (IsFormatSupported(CapturePinQuery(info.vsi_FrameRate, info.vsi_Rect.right, info.vsi_Rect.bottom))) {
                preset->width = info.vsi_Rect.right - info.vsi_Rect.left;
                preset->height = info.vsi_Rect.bottom - info.vsi_Rect.top;
                preset->frameRate = info.vsi_FrameRate;
            } else {
                ShowMessageId(kFormatRefused, MB_OK | MB_ICONEXCLAMATION);
                // The preset still holds the last accepted values, so the dialog opens again with
                // a format known to the preset and not with the refused one.
                PutSizeAndRate(settings, preset->width, preset->height, preset->frameRate);
                again = true;
            }
            CheckCaptureInterlaceAndShowWarning(Writer());
            // After a refusal the preset's rate has not changed, so the question comes up only for
            // an accepted new rate, such as 29.97 after 25. A yes switches NTSC_M to PAL_B and any
            // other standard to NTSC_M.
            if (rateBefore != 0.0 && rateBefore != preset->frameRate &&
                AskTwoButtonsId(kAskSwitchStandard, kButtonYes, kButtonNo) == 1)
                SetVideoStandard(GetCurrentVideoStandard() == AnalogVideo_NTSC_M ? AnalogVideo_PAL_B
                                                                                 : AnalogVideo_NTSC_M);
        }
    } catch (const CInfoException& failure) {
        // The dialog may have altered the writer before the failure, so the preset's values are
        // written to it again.
        ApplyPresetToWriter();
        result = failure.GetResult();
    }
    if (settings)
        settings->Release();
    return result;
}

// Returns 1 without a writer, a current preset or the settings interface. For ZQV presets the
// answer is 0 without asking the writer.
HRESULT CDirectShowController::UpdateWriterBitrateInfo()
{
    const CCapturePresetData* preset = CurrentPresetData();
    if (!m_writer || !preset)
        return 1;
    if (preset->type == PRESET_TYPE_ZQV)
        return 0;
    auto* settings = QueryExportInterface<IZQExportSettings>(m_writer, IID_IZQExportSettings);
    if (!settings)
        return 1;
    SettingValue value{};
    const HRESULT hr = settings->DoWithSettings(&value, SETTING_OPTIONS | SETTING_OP_TEST);
    settings->Release();
    // If the writer answered for its options and this bit is clear, the result is 0 whatever the
    // call itself returned.
    if ((value.sv_Code & SETTING_OPTIONS) && !(value.sv_Locked & 0x100000))
        return 0;
    return hr;
}

// The result is in units of 1024 bytes a second, computed from the current capture format.
int32_t CDirectShowController::GetEstimatedDataRate()
{
    const VIDEOINFOHEADER2& info = m_currentFormat.info;
    const int64_t duration = info.AvgTimePerFrame;
    if (IsZqvRecord()) {
        // A zero duration leads to an estimate of 0 here, while the other branch assumes 25 frames
        // a second.
        const double rate = duration ? 10'000'000.0 / double(duration) : 0.0, q = m_recordQuality;
        const int64_t bytes = 3 * int64_t(info.bmiHeader.biWidth) * std::abs(info.bmiHeader.biHeight);
        // The factor is the share of the raw 24-bit size at quality value q. For 640x480 at 25
        // frames a second, 900 units a frame, a q of 20 gives 0.06578 and thus 1480.
        return int32_t((0.135238 - 0.004565 * q + 0.000054603174 * q * q) * (double(bytes) / 1024) * rate);
    }
    const double rate = duration ? 10'000'000.0 / double(duration) : 25.0;
    // A sample size of 614400 bytes at a duration of 400000 gives 15000.
    return int32_t(double(m_currentFormat.mediaType.lSampleSize) * rate / 1024);
}

// Touches the writer alone; ApplyCurrentPreset is the counterpart for the capture pin.
HRESULT CDirectShowController::ApplyPresetToWriter()
{
    const CCapturePresetData* preset = CurrentPresetData();
    return preset ? SetWriterFormat(preset) : E_FAIL;
}

HRESULT CDirectShowController::SavePresetSetup()
{
    const CCapturePresetData* preset = CurrentPresetData();
    std::string key;
    if (!preset || FAILED(GetPresetSettingsKey(&key, m_forRecorder)))
        return E_FAIL;
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return E_FAIL;
    // Type and number are stored instead of the list position, since the same preset can stand
    // elsewhere in a list built for another device.
    const DWORD type = DWORD(preset->type), setup = DWORD(preset->id);
    RegSetValueEx(handle, "Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
    RegSetValueEx(handle, "Setup", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&setup), sizeof setup);
    RegCloseKey(handle);
    return 0;
}

// Returns 0 with the position found, 1 when the key cannot be opened, and E_FAIL when a value is
// missing or the list has no such preset. In the last two cases the index is -1.
HRESULT CDirectShowController::LoadPresetSetup(int32_t* index)
{
    if (index)
        *index = -1;
    std::string key;
    HKEY handle = nullptr;
    if (FAILED(GetPresetSettingsKey(&key, m_forRecorder)) ||
        RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return 1;
    DWORD type = 0, setup = 0, size = sizeof type;
    // The size is set again before the second query because the first one writes the length it
    // found into it.
    const bool read = RegQueryValueEx(handle, "Type", nullptr, nullptr, reinterpret_cast<BYTE*>(&type), &size) ==
                          ERROR_SUCCESS &&
                      (size = sizeof setup, RegQueryValueEx(handle, "Setup", nullptr, nullptr,
                                                            reinterpret_cast<BYTE*>(&setup), &size) == ERROR_SUCCESS);
    RegCloseKey(handle);
    if (read)
        for (size_t i = 0; i < m_presets.size(); ++i)
            if (DWORD(m_presets[i].type) == type && DWORD(m_presets[i].id) == setup) {
                if (index)
                    *index = int32_t(i);
                return 0;
            }
    return E_FAIL;
}

// Stores the writer's settings under the preset's own key, so each preset keeps its own. Which
// preset is chosen is stored apart from this, by SavePresetSetup.
HRESULT CDirectShowController::StoreCurrentPreset()
{
    // Controllers that may not use the capture proxy store no writer settings, and
    // RestorePresetSettings skips the registry under the same flag.
    if (m_controllerFlags & CONTROLLER_NO_CAPTURE_PROXY)
        return 1;
    const CCapturePresetData* preset = CurrentPresetData();
    std::string key, presetKey;
    if (!preset || !m_writer || FAILED(GetPresetSettingsKey(&key, m_forRecorder)))
        return E_FAIL;
    AppendPresetKey(key, preset->id, &presetKey);
    return VidXSaveSettingsToRegistry(m_writer, presetKey.c_str(), 0);
}

// Loads the stored settings into the writer and then checks that the result is still usable. Any
// failed check resets the writer to the preset's values. Returns 0 if the writer was kept as it
// is, 1 if it was reset, or the error of the reset.
HRESULT CDirectShowController::RestorePresetSettings()
{
    const CCapturePresetData* preset = CurrentPresetData();
    std::string key, presetKey;
    if (!preset || !m_writer)
        return E_FAIL;
    bool reapply = false;
    if (!(m_controllerFlags & CONTROLLER_NO_CAPTURE_PROXY) && SUCCEEDED(GetPresetSettingsKey(&key, m_forRecorder))) {
        AppendPresetKey(key, preset->id, &presetKey);
        reapply = VidXExportSettingsFromRegistry(m_writer, presetKey.c_str(), preset->Number()) != 0;
    }
    FormatInfo info{};
    const HRESULT read = ReadWriterFormat(m_writer, &info, WRITER_FORMAT_MASK);
    if (read != 0) {
        reapply = true;
    } else {
        const CaptureFormatQuery query = CapturePinQuery(info.vsi_FrameRate, info.vsi_Rect.right, info.vsi_Rect.bottom);
        // Stored settings may ask for a size or rate that the present device does not deliver;
        // they are given up then.
        reapply = reapply || !IsFormatSupported(query);
    }
    if (auto* status = QueryExportInterface<IZQStatus>(m_writer, IID_IZQStatus)) {
        if (preset->type == PRESET_TYPE_ZQV) {
            ZqvSettings settings{};
            uint64_t size = sizeof settings;
            reapply = reapply || FAILED(status->GetStatus(&settings, &size, 0));
        }
        status->Release();
    }
    if (preset->type == PRESET_TYPE_CAPTURE_PROXY)
        if (auto* parameter = QueryExportInterface<IZQParameter>(m_writer, IID_IZQParameter)) {
            uint32_t value = 0, type = 0, size = 4;
            // A writer that reports a number other than the preset's does not belong to this
            // preset any more and is set up again.
            if (SUCCEEDED(parameter->GetParameter(37, &type, &value, &size, 0)) && value != preset->Number())
                reapply = true;
            parameter->Release();
        }
    if (!reapply)
        return 0;
    const HRESULT hr = ApplyPresetToWriter();
    return FAILED(hr) ? hr : 1;
}
