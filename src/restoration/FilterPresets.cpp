/*
 * Stores filter presets as an ini file plus a raw curve file, and measures the spectrum that a
 * clone preset carries. One key table serves the check before loading, the reads and the writes.
 * Loading refuses damaged scalars first, then fills the curves, sets the parameters and finally
 * hands over to the engine, where ApplyFilterLevel brings the curve to the loaded settings. The
 * analysis fills buffer 29, a clone save writes that buffer out, and loading such a preset fills
 * buffers 28 and 29 from the file.
 */
#include "restoration/FilterPresets.h"

#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/FilterLevel.h"

#include "audio/RequesterServices.h"
#include "restoration/ObjectEffects.h"
#include "restoration/SectionAnalysis.h"

#include "audiofx/AudioEffChain.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"

#include "platform/profile/Profile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kSection[] = "FFT-Filter-Parameter";
// The curve file holds the first 1024 bins of the 2048-point FFT.
constexpr int32_t kCurveValues = 1024;
constexpr LONG kCurveBytes = kCurveValues * 4;
constexpr int32_t kSpectralSimId = 29;
// Buffer ids are numbered apart from parameter ids: 29 is a buffer here and a parameter in
// kSpectralSimId.
constexpr int32_t kFilterCurve = 10, kReferenceSpectrum = 28, kObjectSpectrum = 29;
// The same parameter in which ApplyFilterLevel records the gain held by the curve.
constexpr int32_t kVol2oldId = 9;
// The file requester of a preset without a path: its title and its filter.
constexpr UINT kPresetTitle = 284;
constexpr UINT kPresetFilter = 285;

// Whether textDefault is null decides how a key is read, checked and printed, so a new row needs
// only the default of its own kind.
struct PresetKey {
    const char* key;
    // -1 marks a key without a parameter: the damage check skips it and saving writes a constant.
    int32_t id;
    const char* textDefault; // text keys ("%lf"); null for integer keys ("%ld")
    int intDefault;
};
// The scalar keys in the order they are written ("Resolution" is written
// only); loading sets them in its own order.
constexpr PresetKey kKeys[] = {
    {"Mix", 1, "20.0", 0},
    {"Mixold", 30, "20.0", 0},
    {"LevelFigure", 7, "0.0", 0},
    {"Vol2old", kVol2oldId, "1.0", 0},
    {"BypFilter", 14, nullptr, 0},
    {"ScrollY", 17, nullptr, 500},
    {"ScrollX", 16, nullptr, 1},
    {"ScrollYFilter", 18, nullptr, 500},
    {"ZoomX", 19, nullptr, 0},
    {"Resolution", -1, nullptr, 0},
    {"Drawmode", 20, nullptr, 1},
    {"ShowNotes", 21, nullptr, 1},
    {"Freq_lin_vs_log", 22, nullptr, 2},
    {"dB_lin_vs_log", 23, nullptr, 2},
};
constexpr int32_t kScrollXId = 16, kZoomXId = 19;

std::string CurvePath(const char* presetPath) { return std::string(presetPath) + "x"; }

// Without FFT parameters the length is 0, so the fills, copies and reads that use it touch no
// element.
int32_t FFTLengthOrZero(const CFFTMBFX& e) { return e.m_pFFTParams ? e.m_pFFTParams->m_nFFTLen : 0; }

// The top byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
// The bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
uint32_t LoadLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void StoreLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Reads at most 4096 bytes of the curve file into the first values of
// target, never past its `capacity` values.
void ReadCurve(HMMIO file, const std::string& path, float* target, int32_t capacity)
{
    std::array<uint8_t, kCurveBytes> raw{};
    const auto wanted = LONG(std::min<LONGLONG>(GetFileLength(path.c_str()), kCurveBytes));
    const LONG got = ReadFromFile(file, raw.data(), wanted, path.c_str(), true);
    // A failed read counts as no values and a trailing partial float is dropped: 10 bytes give 2
    // values.
    const int32_t values = std::min(got > 0 ? got / 4 : 0, capacity);
    for (int32_t i = 0; i < values; ++i)
        target[i] = std::bit_cast<float>(LoadLE32(&raw[size_t(i) * 4]));
}

bool WriteCurve(const std::string& path, const float* curve, int32_t count)
{
    HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_WRITE, true);
    if (!file)
        return false;
    // The zeroed block pads a short curve, so 512 values are followed by 512 zeros and the file
    // still has its full 4096 bytes.
    std::array<uint8_t, kCurveBytes> raw{};
    for (int32_t i = 0; curve && i < std::min(count, kCurveValues); ++i)
        StoreLE32(&raw[size_t(i) * 4], std::bit_cast<uint32_t>(curve[i]));
    // Without a curve the file is created but stays empty, and that counts as written.
    const bool written = !curve || WriteToFile(file, raw.data(), kCurveBytes, path.c_str(), true) == kCurveBytes;
    CloseFile(file);
    return written;
}

float ReadKey(const PresetKey& k, const char* path)
{
    // The profile call returns an unsigned number. The cast to int brings a stored -5 back from
    // 4294967295 - 4, which would otherwise become a huge float.
    if (!k.textDefault)
        return float(static_cast<int>(GetPrivateProfileInt(kSection, k.key, k.intDefault, path)));
    char text[100];
    GetPrivateProfileString(kSection, k.key, k.textDefault, text, sizeof text, path);
    // Text that does not start with a number reads as 0; the default applies only when the key is
    // missing.
    return float(std::atof(text));
}

const PresetKey& Key(const char* name)
{
    // The result is dereferenced unchecked, so the name must be in kKeys, as the literals passed
    // by LoadFilterPreset are.
    return *std::find_if(std::begin(kKeys), std::end(kKeys),
                         [&](const PresetKey& k) { return !std::strcmp(k.key, name); });
}

void LoadCurves(CFFTMBFX& e, const char* path, bool spectralSim)
{
    const std::string curvePath = CurvePath(path);
    HMMIO file = OpenFile(curvePath.c_str(), 0, true);
    if (!file)
        return;
    CDspParameterSet& set = *e.m_pParamSet;
    const int32_t n = FFTLengthOrZero(e);
    float* curve = set.GetFilterBufferById(spectralSim ? kReferenceSpectrum : kFilterCurve, n);
    if (curve) {
        // The file holds at most 1024 values, so the rest needs a neutral value: with n = 4096 the
        // last 3072 stay at 1, which passes the input unchanged, or at 0 for a spectrum.
        std::fill_n(curve, n, spectralSim ? 0.0f : 1.0f);
        ReadCurve(file, curvePath, curve, n);
    }
    CloseFile(file);
    // The object spectrum gets the same values, so saving as a clone afterwards writes the loaded
    // spectrum.
    if (float* object = spectralSim ? set.GetFilterBufferById(kObjectSpectrum, n) : nullptr; object && curve)
        std::copy_n(curve, n, object);
}

// A value its parameter can hold: a number, and for an integer key one
// that is still an integer after its trip through float.
bool IsPresetValue(const PresetKey& k, float value)
{
    // The integer 2147483647 rounds to 2147483648 as a float and no longer fits int32_t. A text
    // key fails when it reads as nan or inf.
    return std::isfinite(value) && (k.textDefault || CheckedTruncate<int32_t>(value).has_value());
}

// The first key of the preset whose value its parameter cannot hold, or null.
const char* DamagedPresetKey(const char* path)
{
    // Missing keys are checked through their defaults, which pass, so a preset with few keys still
    // loads.
    for (const PresetKey& k : kKeys)
        if (k.id >= 0 && !IsPresetValue(k, ReadKey(k, path)))
            return k.key;
    return nullptr;
}

// The view range overrides ZoomX and ScrollX read before it.
void ApplyRange(CDspParameterSet& set, int range)
{
    struct Range {
        float zoom, scroll;
    };
    static constexpr Range kRanges[] = {{1, 1}, {69, 1}, {26, 1000}};
    // This must come before the table is indexed with range - 1. A missing Range reads as 0 and
    // keeps the loaded view; 3 sets zoom 26 and scroll 1000.
    if (range < 1 || range > 3)
        return;
    set.SetActiveParam(kZoomXId, kRanges[range - 1].zoom, false);
    set.SetActiveParam(kScrollXId, kRanges[range - 1].scroll, false);
}

} // namespace

bool LoadFilterPreset(CFFTMBFX& e, const char* path)
{
    if (!path)
        return false;
    if (!*path) {
        GetRequesterServices().ShowMessageText("Handling of empty path name not implemented yet.");
        return false;
    }
    // Checked before anything is changed, so a refused preset leaves curves and parameters as they
    // were.
    if (const char* damaged = DamagedPresetKey(path)) {
        TracePrintf("filter preset %s: %s is out of range, the preset is not loaded\n", path, damaged);
        return false;
    }
    const bool spectralSim = GetPrivateProfileInt(kSection, "SpectralSim", 0, path) != 0;
    LoadCurves(e, path, spectralSim);
    CDspParameterSet& set = *e.m_pParamSet;
    for (const char* name : {"Mix", "Mixold", "LevelFigure", "Vol2old", "BypFilter", "ScrollY", "ScrollX",
                             "ScrollYFilter", "ZoomX", "ShowNotes"}) {
        const PresetKey& k = Key(name);
        const float value = ReadKey(k, path);
        set.SetActiveParam(k.id, value, false);
        // The spectrum keeps its own copy of the gain in the curve, which has to agree with
        // parameter 9.
        if (k.id == kVol2oldId && e.m_pSpectrum)
            e.m_pSpectrum->lastGain = value;
    }
    ApplyRange(set, static_cast<int>(GetPrivateProfileInt(kSection, "Range", 0, path)));
    for (const char* name : {"Drawmode", "Freq_lin_vs_log", "dB_lin_vs_log"})
        set.SetActiveParam(Key(name).id, ReadKey(Key(name), path), false);
    if (!e.m_pSpectrum || !e.m_pFFTParams)
        return false;
    e.m_pFFTParams->m_bSpectralSim = spectralSim ? 1 : 0;
    set.SetFilterParamById(kSpectralSimId, spectralSim ? 1.0f : 0.0f, false);
    // ApplyFilterLevel takes its number of output bins from this length, so it is set before that
    // call.
    e.m_pSpectrum->fftLength = e.m_pFFTParams->m_nFFTLen;
    LoadFFTParams(e, *e.m_pFFTParams);
    AllocStreamBuffers(e);
    // The stored curve already contains the gain Vol2old. With Vol2old 1 and LevelFigure 6 it is
    // multiplied by 10^0.3, about 1.995.
    if (e.m_pSpectrum->m_nCurvesReady == 1)
        ApplyFilterLevel(e, false);
    return true;
}

namespace {

// The user's path for a preset, proposed in the program's "fx-preset"
// folder; false when cancelled.
bool AskPresetPath(char* path, bool clone)
{
    char proposal[MAX_PATH] = {};
    (void)GetProgramFolderPath(proposal, "fx-preset", clone ? "Preset (Clone).frf" : "Preset.frf", false);
    bool changed = false;
    return GetRequesterServices().AskFileName(kPresetTitle, kPresetFilter, proposal, path, MAX_PATH, &changed);
}

} // namespace

bool SaveFilterPreset(CFFTMBFX& e, char* path, bool clone)
{
    if (!path)
        return false;
    if (*path && GetFileNameString(path).empty())
        *path = '\0'; // a folder alone names no preset
    if (!*path && !AskPresetPath(path, clone))
        return false;
    // Done before either path is used, so that both files get the same stem: voice.txt becomes
    // voice.frf and voice.frfx.
    SetFileExtension(path, ".frf", true);
    CDspParameterSet& set = *e.m_pParamSet;
    const int32_t n = FFTLengthOrZero(e);
    // The curve goes first, so a failure here leaves an ini file already at the path unchanged.
    if (!WriteCurve(CurvePath(path), set.GetFilterBufferById(clone ? kObjectSpectrum : kFilterCurve, n), n))
        return false;
    // This mark is what lets DeleteFilterPreset accept the preset when it is limited to user-saved
    // ones.
    WritePrivateProfileString(kSection, "UserSaved", "1", path);
    WritePrivateProfileString(kSection, "SpectralSim", clone ? "1" : "0", path);
    // Text values keep six decimals, so a gain of 0.4466836 is stored as 0.446684. The longest
    // finite float needs 47 characters in this form, which fits the buffer.
    for (const PresetKey& k : kKeys) {
        char text[64];
        if (k.id < 0)
            std::snprintf(text, sizeof text, "%d", 2048);
        else if (k.textDefault)
            std::snprintf(text, sizeof text, "%lf", double(set.GetActiveParam(k.id)));
        else
            std::snprintf(text, sizeof text, "%ld", long(set.GetActiveParam(k.id)));
        WritePrivateProfileString(kSection, k.key, text, path);
    }
    return true;
}

bool DeleteFilterPreset(const char* path, bool onlyUserSaved)
{
    if (!path || !*path) {
        GetRequesterServices().ShowMessageText("Handling of empty string not implemented yet.");
        return false;
    }
    // A missing key reads as 0 and is therefore refused too.
    if (onlyUserSaved && GetPrivateProfileInt(kSection, "UserSaved", 0, path) == 0) {
        GetRequesterServices().ShowMessageText("You cannot delete a preset not created by spectral simulator.");
        return false;
    }
    if (GetRequesterServices().AskTwoButtons(StringTableText(2536).c_str(), 2719, 1583) != 1)
        return false;
    RemoveFile(path, false);
    RemoveFile(CurvePath(path).c_str(), false);
    return true;
}

namespace {

// The seconds of audio a clone preset measures.
constexpr int32_t kAnalysisSeconds = 20;
constexpr UINT kCursorOutsideObject = 4052;

} // namespace

int AnalyseObjectAtCursor(CFFTMBFX& e, CAudioEffect* effect, bool ask)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    PlayListEntry* object = FindObjectHoldingEffect(project, effect);
    if (!object)
        return -1;
    const int32_t cursor = project->RangeInfo.ri_Left;
    const int64_t length = int64_t(kAnalysisSeconds) * project->pi_Periods;
    // The cursor must leave the full length before the object's end: for an object from 0 to
    // 2000000 at 44100 Hz the length is 882000, so 1118000 is the last position accepted. An
    // object shorter than the length counts as outside wherever the cursor is.
    const bool outside = cursor < object->ple_StartZeit || cursor > object->ple_EndZeit - length;
    if (outside && ask &&
        ShowMessageText(LoadResStringDefault(kCursorOutsideObject,
                                             "The start cursor is not in the range of the object "
                                             "to be analyzed!\nDo you wish to continue?"),
                        MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return 0;
    const int32_t start = outside ? object->ple_StartZeit : cursor;
    // Turns the distance from the object's start in the project into a position in its source
    // samples: a distance of 1000 with factor 2 and start sample 500 gives 2500.
    const auto position = static_cast<int64_t>(double(start - object->ple_StartZeit) *
                                               GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL)) +
                          object->ple_StartSample;
    // The length is cut at the object's last sample, so a short object is measured over what it
    // has.
    ProjektInfo* section = CreateSampleFromObjectRange(object, position,
                                                       std::min(length, int64_t(object->ple_EndSample) - position));
    if (!section)
        return -1;
    const int32_t n = FFTLengthOrZero(e);
    float* spectrum = e.m_pParamSet->GetFilterBufferById(kObjectSpectrum, n);
    const bool analysed = spectrum && ReadDspParameterSet(section, spectrum, n);
    // The section was created for this measurement alone. It is closed whether or not the analysis
    // succeeded, but only after the analysis has read it.
    CloseProjekt(section);
    return analysed ? 1 : -1;
}

bool MatchSpectrum(const float*, const float*, float*, float) { return false; }
