/*
 * Scans an object's source audio frame by frame for stretches that stay below a level without
 * being near-silent, and copies the chosen one into a temporary wave project for playback. Start
 * has to succeed first: it stores the object, the window length and the level step, and makes that
 * project. Search then fills the list of windows by moving the level up and down, and Next appends
 * more from higher levels. Stepping only moves the current index; LoadCurrent copies audio when
 * that index differs from the loaded one. The object is held by plain pointer, so it must outlive
 * its use here.
 */
#include "restoration/NoiseSampleFinder.h"

#include "editing/SampleCopy.h"
#include "import/WaveProjects.h"

#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audio/RunFlag.h"
#include "audio/VPointer.h"
#include "core/MainFrameServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace {

constexpr char kTraceTag[] = "DspNew\\NoiseSampleFinder";
// The loudest level the search and Next go to.
constexpr int32_t kTopLevel = 0;
// The search gives up narrowing at this level.
constexpr int32_t kBottomLevel = -100;
// Frames whose mean absolute value is at most this count as near-silent.
constexpr int32_t kNearSilent = 2;
// The copy mode of the window's audio into the temporary project.
constexpr UINT kFinderCopyMode = 344;

// The marker's arrangement position when it lies strictly inside the object.
bool MarkerInside(const char* name, const PlayListEntry& object, int32_t* position)
{
    // Markers are looked up in the current project, so the object's arrangement times must belong
    // to that project. A marker exactly on an edge of the object does not count, and the output is
    // written only on success.
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    const MarkerListEntry* marker = project ? FindCursorEntryByName(project, name) : nullptr;
    if (!marker || marker->mle_StartSample <= object.ple_StartZeit || marker->mle_StartSample >= object.ple_EndZeit)
        return false;
    *position = marker->mle_StartSample;
    return true;
}

} // namespace

CNoiseSampleFinder::CNoiseSampleFinder(int32_t startLevel) : m_nCurrentLevel(startLevel), m_nStartLevel(startLevel) {}

CNoiseSampleFinder::~CNoiseSampleFinder() { Reset(); }

void CNoiseSampleFinder::ClearFound()
{
    // Both indices fall with the list: a kept m_nLoaded could equal an index of the next list and
    // make LoadCurrent skip a copy it needs.
    m_aFound.clear();
    m_nCurrent = m_nLoaded = -1;
}

void CNoiseSampleFinder::ReleaseSampleProject()
{
    if (m_pSampleProject)
        RemoveSampleInfo(m_pSampleProject);
    // Cleared so that a second call, such as Reset followed by the destructor, does not remove the
    // project twice.
    m_pSampleProject = nullptr;
}

void CNoiseSampleFinder::Reset()
{
    ClearFound();
    m_nCurrentLevel = m_nStartLevel;
    ReleaseSampleProject();
}

ProjektInfo* CNoiseSampleFinder::CreateSampleProject(ProjektInfo* source, int32_t length)
{
    const std::string folder = NoiseSampleFolder() + "Work";
    // The error code overload does not throw, and its result is ignored, since the folder may
    // exist already.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const char* name = source->pi_Kind == PROJEKT_KIND_WAVE ? "WizardNoiseSample" : nullptr;
    return CreateWaveProjectLike(source, length, name, folder.c_str(), true);
}

bool CNoiseSampleFinder::Start(PlayListEntry* object, int32_t windowMs, int32_t levelStep, bool searchNow)
{
    m_pObject = object;
    if (!object || !object->ple_PI)
        return false;
    // Has to come before the new project is made: it removes the project of an earlier Start,
    // whose only pointer is overwritten below.
    Reset();
    m_nWindowMs = windowMs;
    // Milliseconds to frames, cut to a whole number: 500 ms at 44100 Hz gives 22050.
    m_nWindowSamples = static_cast<int32_t>(static_cast<double>(windowMs * object->ple_PI->pi_Periods) * 0.001);
    m_nLevelStep = levelStep;
    m_nMaxScanSeconds = 300;
    m_pSampleProject = CreateSampleProject(object->ple_PI, m_nWindowSamples);
    if (!m_pSampleProject)
        return false;
    // The range takes in the whole project; its right edge is the last frame, inclusive.
    m_pSampleProject->RangeInfo.ri_Left = 0;
    m_pSampleProject->RangeInfo.ri_Right = m_nWindowSamples - 1;
    (void)SaveProjektChanges(m_pSampleProject, 0);
    return searchNow ? Search() : true;
}

// Walks the source once, growing a run of acceptable frames and starting over at a frame that
// breaks it. It changes no member, so the callers decide whether the windows in `out` are kept.
int32_t CNoiseSampleFinder::ScanAtLevel(int32_t level, NoiseWindowList& out) const
{
    out.clear();
    if (!m_pObject || !m_pObject->ple_PI)
        return 0;
    ProjektInfo& source = *m_pObject->ple_PI;
    const int32_t rate = source.pi_Periods;
    const int64_t scanLimit = int64_t(rate) * m_nMaxScanSeconds;
    const int32_t maxQuiet = rate / 100;
    SampleInfo* sample = FirstEntry<SampleInfo>(&source.pi_SampleInfoList);
    if (!sample)
        return 0;
    // The markers are arrangement positions, so each one shifts its own edge by its distance from
    // the object's edge: an object at 1000 with "S" at 1500 starts 500 frames later in the source.
    // An "E" that ends up before "S" leaves nothing to scan.
    int64_t start = m_pObject->ple_OrigStartSample;
    int64_t end = m_pObject->ple_OrigEndSample;
    int32_t marker = 0;
    if (m_bUseStartMarker && MarkerInside("S", *m_pObject, &marker))
        start += marker - m_pObject->ple_StartZeit;
    if (m_bUseEndMarker && MarkerInside("E", *m_pObject, &marker))
        end += marker - m_pObject->ple_EndZeit;
    if (end < start)
        return 0;
    const int32_t channels = std::max(sample->si_Channels, 1);
    // The pointer counts single values, not frames, hence the factor of channels.
    VPointer* pointer = CreateVPointerForSample(sample, start * channels, VP_READ, kTraceTag, 0);
    if (!pointer)
        return 0;
    // At -60 dB this is 32.768, cut to 32, so a stereo frame is too loud from a sum of 66. At 0 dB
    // it is 32768, which no 16-bit magnitude exceeds, so only near-silence can reject a frame
    // there.
    const auto threshold = static_cast<int32_t>(std::pow(10.0, level * 0.05) * 32768.0);
    // The mean h = sum / channels (integer division) is compared through
    // the sum: h <= 2 is sum < 3 x channels, h > threshold is sum >=
    // (threshold + 1) x channels.
    const int64_t silentBelow = int64_t(kNearSilent + 1) * channels;
    const int64_t loudFrom = (int64_t(threshold) + 1) * channels;
    int32_t run = 0, quiet = 0;
    int64_t candidate = start;
    for (int64_t p = start;; ++p) {
        int64_t sum = 0;
        for (int32_t c = 0; c < channels; ++c)
            sum += std::abs(ReadSampleAsShort(pointer));
        const bool nearSilent = sum < silentBelow;
        // Counts near-silent frames over the whole run, not only consecutive ones. At 44100 Hz a
        // run may hold 441 of them; the next one discards it.
        quiet += nearSilent ? 1 : 0;
        if (sum >= loudFrom || quiet > maxQuiet) {
            run = quiet = 0;
        } else if (++run == 1 && nearSilent) {
            run = quiet = 0; // a window may not start on a near-silent frame
        } else {
            if (run == 1)
                candidate = p;
            if (run == m_nWindowSamples) {
                out.push_back(std::make_unique<NoiseWindow>(
                    NoiseWindow{static_cast<int32_t>(candidate), static_cast<int32_t>(p), level}));
                // The next run starts after this window, so windows of one scan never overlap.
                run = quiet = 0;
            }
        }
        // Tested after the frame is handled, so the frame at `end` is still read.
        if (p > start + scanLimit || p + 1 > end)
            break;
    }
    FreeVPointer(pointer, kTraceTag, 0);
    return static_cast<int32_t>(out.size());
}

// Example from -60 dB: no window, up to -50; four, down to -55; none, up to -53; three, down to
// -54; none there twice as the step runs out and is set back to 1; up to -53, where the step
// halves to 0 and the three windows are kept.
bool CNoiseSampleFinder::Search()
{
    ClearFound();
    int32_t level = m_nStartLevel, step = 10, previous = 0, count = 0;
    g_nRunFlag = 1;
    NoiseWindowList scratch;
    for (int32_t i = 0;; ++i) {
        count = ScanAtLevel(level, scratch);
        if (g_nRunFlag == 0) {
            // Next adds the step before it scans, so after a cancel it begins at the level that
            // stood here before.
            m_nCurrentLevel -= m_nLevelStep;
            break;
        }
        // With no earlier scan to compare, this keeps the first one from counting as a change of
        // direction and halving the step.
        if (i == 0)
            previous = count;
        if (count == 0) {
            // Too strict: louder, with half the step once the direction turned.
            if (previous > 1)
                step >>= 1;
            if (level >= kTopLevel)
                break;
            level = std::min(level + step, kTopLevel);
            // A step of 0 would repeat the same level forever.
            if (step == 0)
                step = 1;
            previous = 0;
            continue;
        }
        if (count > 1) {
            // Too loose: quieter. Where the narrowing ends (the step is used
            // up, or the bottom level is reached) all windows of the scan
            // are kept.
            if (previous == 0)
                step >>= 1;
            level -= step;
            if (level > kBottomLevel && step != 0) {
                previous = count;
                continue;
            }
        }
        m_aFound = std::move(scratch);
        m_nCurrent = 0;
        break;
    }
    return count > 0;
}

bool CNoiseSampleFinder::Next(bool play)
{
    // True for an empty list as well, where -1 is compared with -1. The loop relies on a positive
    // m_nLevelStep to reach 0 dB, and 0 dB itself is not scanned.
    if (m_nCurrent >= static_cast<int32_t>(m_aFound.size()) - 1) {
        NoiseWindowList scratch;
        int32_t count = 0;
        while (count == 0) {
            m_nCurrentLevel += m_nLevelStep;
            if (m_nCurrentLevel >= kTopLevel)
                break;
            count = ScanAtLevel(m_nCurrentLevel, scratch);
        }
        if (count == 0) {
            GetRequesterServices().ShowMessageText("No more objects...");
            return false;
        }
        // Appending keeps the earlier indices valid, so Previous still reaches the old windows and
        // m_nLoaded stays right.
        std::move(scratch.begin(), scratch.end(), std::back_inserter(m_aFound));
    }
    ++m_nCurrent;
    if (play)
        PlayCurrent();
    return true;
}

bool CNoiseSampleFinder::Previous(bool play)
{
    if (m_nCurrent <= 0)
        return false;
    --m_nCurrent;
    if (play)
        PlayCurrent();
    return true;
}

void CNoiseSampleFinder::First(bool play)
{
    if (m_aFound.empty())
        return;
    m_nCurrent = 0;
    if (play)
        PlayCurrent();
}

bool CNoiseSampleFinder::Last(bool play)
{
    if (m_aFound.empty())
        return false;
    m_nCurrent = static_cast<int32_t>(m_aFound.size()) - 1;
    if (play)
        PlayCurrent();
    return true;
}

bool CNoiseSampleFinder::LoadCurrent()
{
    if (!m_pSampleProject || m_aFound.empty() || m_nCurrent < 0)
        return false;
    if (m_nCurrent != m_nLoaded) {
        const NoiseWindow& w = *m_aFound[static_cast<size_t>(m_nCurrent)];
        if (!CopyTracksRange(m_pObject->ple_PI, m_pSampleProject, w.nFirst, w.nLast - w.nFirst + 1, 0, kFinderCopyMode))
            return false;
    }
    (void)SaveProjektChanges(m_pSampleProject, 0);
    // Set only after a successful copy, so a failed one is tried again on the next call.
    m_nLoaded = m_nCurrent;
    return true;
}

void CNoiseSampleFinder::PlayCurrent()
{
    if (IsPlaying(nullptr, 0) && StopPlaying())
        return;
    if (LoadCurrent())
        TogglePlayback(m_pSampleProject, 1);
}
