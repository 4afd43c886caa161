/*
 * Looks up and changes single properties of a project on behalf of its view: current track, object
 * at a position, tempo, disc name and tip. Results are written straight into the project records
 * passed in, and each public function accepts a null project. The tempo part has two stages:
 * AdoptSampleTempo first tries the stored tempo and only then derives one from the file's length
 * through TempoOfLength and RoundTempoToStep.
 */
#include "views/ProjectViewServices.h"

#include "views/PositionMapping.h"

#include "audio/WaveFile.h"
#include "core/Rounding.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "gui/dialogs/MenuToolTip.h"
#include "platform/cdda/CdAudio.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr UINT IDS_ONLY_WITH_MOVIES = 1509;
constexpr double kDefaultTempo = 120.0;

bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

double StoredTempo(const ProjektInfo* project, int type)
{
    PakoInfo block;
    PakoInfoFromProject(block, project);
    return GetSampleTempo(&block, type);
}

// The tempo step of x and the beats per raster for the range x lies in; 0
// beats outside every range.
struct TempoFromLength {
    int tempo;
    int32_t beats;
};

// Doubles or halves x until it lies at about 80 to 160, the span in which a step is looked for. An
// x of 30 becomes 4 * 30 = 120 with 4 beats. Each range excludes its lower and includes its upper
// end, so 80 itself is doubled. The tempo can be -1 even inside a range, when no step is near
// enough, so callers must test the tempo and not the beats.
TempoFromLength TempoOfLength(double x)
{
    if (x > 80 && x <= 160)
        return {RoundTempoToStep(x), 4};
    if (x > 160 && x <= 320)
        return {RoundTempoToStep(x / 2), 8};
    if (x > 41 && x <= 80)
        return {RoundTempoToStep(2 * x), 4};
    if (x > 20 && x <= 41)
        return {RoundTempoToStep(4 * x), 4};
    if (x > 10 && x <= 20)
        return {RoundTempoToStep(8 * x), 4};
    if (x > 5 && x <= 10)
        return {RoundTempoToStep(16 * x), 4};
    return {-1, 0};
}

// The disc of the CD drive with the letter; empty when the letter names none.
std::string CdDriveSource(char letter)
{
    // The cast matters because toupper is undefined for negative char values other than EOF.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const auto& [drive, source] : GetCdDriveSources())
        if (upper && drive == upper)
            return source;
    return {};
}

} // namespace

void SetCurrentTrack(ProjektInfo* project, int32_t index)
{
    if (project)
        project->pi_CurrentAudioTrack = index;
}

int32_t GetCurrentTrack(const ProjektInfo* project) { return project ? project->pi_CurrentAudioTrack : -1; }

bool ViewIsVideoModeActive(ProjektInfo* project)
{
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        return true;
    ShowMessageId(IDS_ONLY_WITH_MOVIES, 0);
    return false;
}

PlayListEntry* FindObjectAtPosition(ProjektInfo* project, int32_t trackIndex, int32_t position)
{
    SampleInfo* track = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    // An index past the end stays on the last track, and a negative one on the first.
    for (int32_t i = 0; track && i < trackIndex && NextEntry(track); ++i)
        track = NextEntry(track);
    if (!track)
        return nullptr;
    // The end is exclusive, so where two objects meet, the position belongs to the one that starts
    // there.
    for (PlayListEntry* object : ObjectsOf(track))
        if (object->ple_StartZeit <= position && position < object->ple_EndZeit)
            return object;
    return nullptr;
}

int RoundTempoToStep(double tempo)
{
    // 120.5 gives 120, which lies between 119.295 and 121.705; 125 gives -1, since no step lies
    // between 123.75 and 126.25.
    for (int step = 80; step <= 180; step += 10)
        if (0.99 * tempo < step && step < 1.01 * tempo)
            return step;
    return -1;
}

void ApplySampleTempoIfValid(ProjektInfo* arrangement, ProjektInfo* sample)
{
    if (!arrangement || !sample || (sample->pi_Kind == PROJEKT_KIND_WAVE && (sample->pi_MediaFlags & MF_MIDI)))
        return;
    const double tempo = StoredTempo(sample, 0);
    // Exactly 120 counts as no tempo of its own here, and both projects then stay as they are.
    if (tempo == kDefaultTempo || tempo < 2 || tempo > 480)
        return;
    arrangement->pi_BPM = arrangement->pi_BPMInitial = tempo;
    sample->pi_BPM = tempo;
}

void AdoptSampleTempo(ProjektInfo* arrangement, ProjektInfo* sample)
{
    if (!arrangement || !sample)
        return;
    const double stored = StoredTempo(sample, 0);
    if (Near(stored, 1.0))
        return;
    // A stored 120 is ambiguous: it is taken as real only if the second lookup also gives 120;
    // otherwise the length decides below. A stored tempo that fails IsValidTempo ends the function
    // without trying the length.
    if (!Near(stored, kDefaultTempo) || Near(StoredTempo(sample, 1), kDefaultTempo)) {
        if (IsValidTempo(stored)) {
            arrangement->pi_BPM = arrangement->pi_BPMInitial = stored;
            // The -1 selects the file's own grid division.
            arrangement->pi_GridLength = GetGridLengthInSamples(sample, -1);
            sample->pi_BPM = stored;
        }
        return;
    }
    // No tempo of its own: the tempo at which the file is one beat long.
    if (sample->pi_Size <= 0)
        return;
    // A file of 22050 samples at 44100 Hz gives 120, which yields tempo 120, 4 beats and a raster
    // of 44100 * 240 / 480 = 22050.
    const double x = static_cast<double>(sample->pi_Periods) * 60 / sample->pi_Size;
    // These stay in force when no tempo can be derived, so the arrangement then keeps its beats,
    // with tempo and raster cut to whole numbers.
    double tempo = std::trunc(arrangement->pi_BPM);
    int32_t beats = static_cast<int32_t>(arrangement->pi_BarMeasures[0]);
    double raster = std::trunc(arrangement->pi_GridLength);
    const TempoFromLength derived = TempoOfLength(x);
    if (derived.tempo > 0) {
        tempo = derived.tempo;
        beats = derived.beats;
        raster = std::trunc(static_cast<double>(sample->pi_Periods) * 240 / (beats * derived.tempo));
    }
    arrangement->pi_BarMeasures[0] = beats;
    arrangement->pi_GridLength = raster;
    arrangement->pi_BPM = arrangement->pi_BPMInitial = tempo;
}

void ReadCdVolumeName(ProjektInfo* project)
{
    if (!project)
        return;
    std::string source = CdDriveSource(project->pi_DirName[0]);
    if (source.empty()) {
        // A project kept elsewhere whose material is on the disc of its second drive.
        const SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
        if (!first || !(first->si_Flags & SI_TRACK_ON_SECOND_DRIVE))
            return;
        source = CdDriveSource(project->pi_SecondDrive);
        if (source.empty())
            return;
    }
    const std::unique_ptr<CdAudioDevice> disc = CdAudioDevice::Open(source);
    // A disc without a name clears the one of an earlier disc.
    const std::optional<std::string> name = disc ? disc->ReadVolumeName() : std::nullopt;
    // No value means that the disc could not be opened or read, and the former name stays; an
    // empty name is a value and gets written.
    if (!name)
        return;
    TracePrintf("VolumeName%s\n", name->c_str());
    std::snprintf(project->pi_VolumeName, sizeof project->pi_VolumeName, "%s", name->c_str());
}

void HideViewToolTip(ProjektInfo* project)
{
    if (auto* tip = project ? static_cast<IZQMenuToolTip*>(project->pi_ToolTip) : nullptr)
        tip->HideAndSuspend();
}
