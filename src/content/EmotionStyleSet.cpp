/*
 * Synthesises the music loops of each emotion style and writes a folder for each style: the waves,
 * a project that lays them out between markers, and style.inf. MoodSections renders a mood through
 * MoodRenderer and brings its sections to a common loudness; the waves must be on disk before
 * WriteStyleProject places them. The bar length links the two, since the project steps by it from
 * loop to loop. File names come from small shared functions, so that waves, project, style.inf and
 * the final clean-up agree on them. All noise comes from numbered seeds, so a new run renders the
 * same noise again.
 */
#include "content/EmotionStyleSet.h"

#include "content/ContentSession.h"
#include "content/WaveWriting.h"
#include "core/TextFormat.h"

#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "import/WaveProjects.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "projectfiles/MovieProject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 16; // sixteenths in a section's bar
constexpr int kTableSize = 4096;
// 60 percent of the 16-bit range, about 19660.
constexpr double kMoodPeak = 0.6 * 32767; // the loudest sample of a mood
// Written into both the project's definition markers and style.inf, which thereby give the same
// limits.
constexpr int kMinBeats = 8;
constexpr int kMaxBeats = 960;
constexpr const char* kTrackName = "SO_Gruppo";

// Semitones above the tonic for the seven degrees of the scale, read by ChordTone.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// One cycle of a tone of the harmonics' levels, read with linear steps.
class Waveform {
public:
    // One entry more than the cycle has steps: it repeats the first, so At can read i + 1 at the
    // last step too.
    explicit Waveform(std::initializer_list<double> levels) : m_values(kTableSize + 1)
    {
        for (int i = 0; i <= kTableSize; ++i) {
            // The harmonic number goes up with each level in the list: {1.0, 0.3, 0.1} is the base
            // tone, its double at 0.3 and its triple at 0.1.
            int k = 1;
            for (double level : levels)
                m_values[size_t(i)] += level * std::sin(2 * std::numbers::pi * k++ * i / kTableSize);
        }
    }
    // The phase counts in cycles and just its fraction matters: 0.25 and 7.25 both read entry
    // 1024.
    double At(double phase) const
    {
        const double x = (phase - std::floor(phase)) * kTableSize;
        const size_t i = size_t(x);
        return m_values[i] + (x - double(i)) * (m_values[i + 1] - m_values[i]);
    }

private:
    std::vector<double> m_values;
};

// Holds a reference to its waveform, which must outlive it. The attack has to be above 0, since
// Tone divides by it.
struct Voice {
    const Waveform& wave;
    double attack; // seconds
    double decay;  // seconds to fall to 1/e; 0: held
};

// Equal temperament around note 69 at 440 Hz; twelve notes up doubles it, so 81 is 880 Hz.
double Frequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// 'x' is a full stroke, 'o' half as strong, and any other character is silence.
double Strength(char step) { return step == 'x' ? 1.0 : step == 'o' ? 0.5 : 0.0; }

// One mood's sections rendered into a buffer twice a bar long; what rings
// past the bar is folded onto its beginning, so the loop repeats seamlessly.
class MoodRenderer {
public:
    // Style and mood are kept by reference and must outlive the renderer. The bar is rounded to
    // whole frames once, here, and all loops and project positions use that length.
    MoodRenderer(const EmotionStyleLook& style, const MoodLook& mood, uint64_t seed)
        : m_style(style), m_mood(mood),
          m_bar(int64_t(std::lround(60.0 / style.bpm * kEmotionSectionBeats * kEmotionStyleRate))), m_noise(seed)
    {
    }
    int64_t Bar() const { return m_bar; }

    std::vector<double> Section(int section)
    {
        // Clears what the section before left in the buffer, which is reused.
        m_out.assign(size_t(2 * m_bar), 0.0);
        const double step = double(m_bar) / kSteps;
        for (int s = 0; s < kSteps; ++s) {
            // Worked out from the step number each time, so the rounding errors of a fractional
            // step do not add up over the bar.
            const int64_t at = int64_t(std::lround(s * step));
            // Two chords a section, one for each half bar: step 8 of section 1 takes chords[3].
            const int degree = m_mood.chords[2 * section + (s >= kSteps / 2)];
            // True at steps 0 and 8, where the chord changes. Three held tones share the pad's
            // level, two octaves above the tonic.
            if (s % (kSteps / 2) == 0)
                for (int tone = 0; tone < 3; ++tone)
                    Tone(at, int64_t(step * kSteps / 2), m_style.tonic + 24 + ChordTone(degree, tone), m_mood.pad / 3,
                         {m_pad, 0.08, 0});
            // 'f' plays the fifth, 'o' the root an octave up, and any other character but '.' the
            // root. The note lasts until the next one in the pattern.
            if (const char b = m_mood.bass[s]; b != '.') {
                const int note = b == 'f' ? ChordTone(degree, 2) : ChordTone(degree, 0) + (b == 'o' ? 12 : 0);
                Tone(at, int64_t(step * NextStepDistance(m_mood.bass, s)), m_style.tonic + note, 0.35,
                     {m_bass, 0.005, 0.6});
            }
            // The digit picks the chord tone, three octaves above the tonic; other characters are
            // rests.
            if (const char a = m_mood.arpeggio[s]; a >= '0' && a <= '3')
                Tone(at, int64_t(2 * step), m_style.tonic + 36 + ChordTone(degree, a - '0'), 0.16,
                     {m_pluck, 0.002, 0.25});
            Kick(at, 0.5 * Strength(m_mood.kick[s]));
            Snare(at, 0.25 * Strength(m_mood.snare[s]));
            Hat(at, 0.07 * Strength(m_mood.hat[s]));
        }
        // Adds the second half of the buffer to the first. A note of half a bar begun on the last
        // step ends within the second bar, so the tail of each note is folded in and none is cut.
        std::vector<double> loop(m_out.begin(), m_out.begin() + m_bar);
        for (int64_t n = 0; n < m_bar; ++n)
            loop[size_t(n)] += m_out[size_t(n + m_bar)];
        return loop;
    }

private:
    // Semitones above the tonic of the chord's tone (0 root, 1 third, 2
    // fifth, 3 seventh) on the scale degree.
    int ChordTone(int degree, int tone) const
    {
        // Stacks thirds by taking every second degree of the scale, with an octave added past the
        // seventh. In major, degree 4 and tone 2 give d = 8, so 2 + 12 = 14 semitones. The degree
        // counts from 0 and must not be negative.
        const int* scale = m_mood.minor ? kMinor : kMajor;
        const int d = degree + 2 * tone;
        return scale[d % 7] + 12 * (d / 7);
    }
    // Sixteenths to the next note of the pattern, at most half a bar.
    static int NextStepDistance(const char* pattern, int step)
    {
        // Looks on past the bar's end to its beginning, as the loop repeats. With notes on steps 0
        // and 6 the first lasts 6 steps; the second would last 10 and is held to 8.
        int distance = 1;
        while (distance < kSteps / 2 && pattern[(step + distance) % kSteps] == '.')
            ++distance;
        return distance;
    }
    // Takes the top 53 bits, as many as a double holds, giving 0 up to but not including 1. The
    // standard's distributions may differ between libraries; this gives the same values with each.
    double Uniform() { return double(m_noise() >> 11) * 0x1.0p-53; }
    double White() { return 2 * Uniform() - 1; }
    void Add(int64_t at, double value)
    {
        // Drops what would fall outside the two bars instead of writing past the buffer.
        if (at >= 0 && at < int64_t(m_out.size()))
            m_out[size_t(at)] += value;
    }
    // A note held for `length` frames, then let go over 30 ms.
    void Tone(int64_t at, int64_t length, int note, double level, const Voice& voice)
    {
        // Cycles per frame, so f * n below is the phase that Waveform::At expects.
        const double f = Frequency(note) / kEmotionStyleRate;
        const int64_t release = kEmotionStyleRate * 3 / 100;
        for (int64_t n = 0; n < length + release; ++n) {
            const double t = double(n) / kEmotionStyleRate;
            double envelope = std::min(1.0, t / voice.attack);
            if (voice.decay > 0)
                envelope *= std::exp(-t / voice.decay);
            // Falls in a straight line from the end of the held part to nearly 0 at the last
            // frame, so that the note ends without a click.
            if (n > length)
                envelope *= 1.0 - double(n - length) / double(release);
            Add(at + n, level * envelope * voice.wave.At(f * double(n)));
        }
    }
    // A falling sine: the drum's head.
    void Kick(int64_t at, double level)
    {
        // The phase is summed frame by frame because the pitch changes: it starts near 135 Hz and
        // sinks towards 45 Hz. Multiplying the current pitch by the time would bend the tone
        // wrongly.
        double phase = 0;
        for (int64_t n = 0; level > 0 && n < kEmotionStyleRate * 35 / 100; ++n) {
            const double t = double(n) / kEmotionStyleRate;
            phase += (45 + 90 * std::exp(-t / 0.03)) / kEmotionStyleRate;
            Add(at + n, level * std::exp(-t / 0.18) * std::sin(2 * std::numbers::pi * phase));
        }
    }
    void Snare(int64_t at, double level)
    {
        // Noise for the rattle over a 180 Hz tone that dies away sooner. A silent step draws no
        // noise, so changing a drum pattern also changes the noise of the strokes after it.
        for (int64_t n = 0; level > 0 && n < kEmotionStyleRate / 4; ++n) {
            const double t = double(n) / kEmotionStyleRate;
            Add(at + n, level * (0.7 * White() * std::exp(-t / 0.07) +
                                 0.5 * std::sin(2 * std::numbers::pi * 180 * t) * std::exp(-t / 0.04)));
        }
    }
    // Differenced noise: only the highs, a short tick.
    void Hat(int64_t at, double level)
    {
        // Taking the last value from each new one cancels slow changes and leaves the fast ones.
        double last = 0;
        for (int64_t n = 0; level > 0 && n < kEmotionStyleRate * 8 / 100; ++n) {
            const double w = White();
            Add(at + n, level * (w - last) * std::exp(-double(n) / kEmotionStyleRate / 0.015));
            last = w;
        }
    }

    const EmotionStyleLook& m_style;
    const MoodLook& m_mood;
    int64_t m_bar;
    std::mt19937_64 m_noise;
    std::vector<double> m_out;
    Waveform m_pad{1.0, 0.5, 0.33, 0.25, 0.2, 0.16};
    Waveform m_bass{1.0, 0.3, 0.1};
    Waveform m_pluck{1.0, 0.45, 0.2, 0.1, 0.05};
};

// Section 0 is "_A.WAV", section 1 "_B.WAV"; WriteStyleProject names its markers by the same
// letters.
std::string SectionFile(const MoodLook& mood, int section)
{
    return std::string(mood.key) + "_" + char('A' + section) + ".WAV";
}

std::string PreviewFile(const MoodLook& mood) { return std::string(mood.key) + "_Anteprima.WAV"; }

std::string ProjectFile(const EmotionStyleLook& style) { return std::string(style.folder) + ".VIP"; }

bool WriteWave(ContentSession& session, const std::string& folder, const std::string& name,
               const std::vector<double>& values)
{
    // One channel, so the channel argument is ignored. The values are already scaled to the 16-bit
    // range by MoodSections.
    return WriteWaveFile(session, folder, name, kEmotionStyleRate, 1, int64_t(values.size()),
                         [&values](int64_t n, int) { return values[size_t(n)]; });
}

// The mood's section loops and its preview, the sections one after the
// other.
bool WriteMoodSounds(ContentSession& session, const std::string& folder, const EmotionStyleLook& style,
                     const MoodLook& mood, uint64_t seed)
{
    // An empty result means a mood without any sound, and that counts as a failure.
    const std::vector<std::vector<double>> sections = MoodSections(style, mood, seed);
    if (sections.empty())
        return false;
    std::vector<double> preview;
    for (int s = 0; s < kEmotionSections; ++s) {
        if (!WriteWave(session, folder, SectionFile(mood, s), sections[size_t(s)]))
            return false;
        preview.insert(preview.end(), sections[size_t(s)].begin(), sections[size_t(s)].end());
    }
    return WriteWave(session, folder, PreviewFile(mood), preview);
}

// `made` gathers the results: one failure turns it false and no later success turns it back, so
// the caller tests it once at the end.
void Mark(ProjektInfo* project, int32_t position, const std::string& name, bool* made)
{
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    placement.mp_Name = name.c_str();
    *made &= NewCursorEntry(project, MARKER_EMOTION, &placement, nullptr) != nullptr;
}

// The style project: each mood's sections one bar after the other on the
// style's one track, its definition marker before them, a marker between
// them and its closing marker after them, a bar of rest to the next mood.
bool WriteStyleProject(const std::string& folder, const EmotionStyleLook& style, int64_t bar)
{
    const std::string dir = folder + "/";
    const std::string name = ProjectFile(style);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_Name = name.c_str();
    params.npp_Folder = dir.c_str();
    params.npp_SampleRate = kEmotionStyleRate;
    params.npp_Tempo = style.bpm;
    params.npp_TrackCount = 1;
    // Nothing has been created when this fails; from here on the function runs through to
    // DeleteProjekt.
    ProjektInfo* project = CreateProjekt(&params, 0);
    if (!project)
        return false;
    std::snprintf(GetProjektTrackAt(project, 0)->si_Name, SAMPLE_NAME_LEN, "%s", kTrackName);
    bool made = true;
    int32_t at = 0;
    // Each mood takes one bar for each section and one of rest, so with bar length b the next mood
    // begins (kEmotionSections + 1) * b further on.
    for (const MoodLook& mood : style.moods) {
        char definition[64];
        std::snprintf(definition, sizeof definition, "e{%s %d %d}", mood.key, kMinBeats, kMaxBeats);
        Mark(project, at, definition, &made);
        for (int s = 0; s < kEmotionSections; ++s) {
            const std::string name = SectionFile(mood, s), loop = dir + name;
            PlayListEntry* object = AddFileToArrangement(loop.c_str(), loop.c_str(), 0, at, project,
                                                         INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
            // Once something has failed, the renaming below is skipped, which also keeps a null
            // object from being touched.
            made &= object && object->ple_PI;
            // The loop by its name alone, wherever the file names it.
            if (made) {
                SetObjectSourceFileName(object, name.c_str());
                StrCopySafe(object->ple_PI->pi_SourceFileName, name.c_str(), MODEL_NAME_LEN);
            }
            // The first section needs no marker of its own, as the definition marker stands at its
            // start. The second gets "B".
            if (s > 0)
                Mark(project, at, std::string(1, char('A' + s)), &made);
            at += int32_t(bar);
        }
        Mark(project, at, std::string("e{") + mood.key + "}", &made);
        at += int32_t(bar);
    }
    SetProjectNamed(project, 1);
    made &= SaveProjekt(project, int(SAVE_NO_FOLDERS));
    DeleteProjekt(project);
    // Comes after DeleteProjekt, because until then the project's objects still refer to the wave
    // projects.
    CloseUnusedWaveProjekte();
    return made;
}

// The emotions are numbered from 1 in the order of the style's moods, and the numbering starts
// again in each section, so that Emotion2 and Preview2 mean the same mood. [Names] holds the keys
// that the markers use, [Names_I] the names to display.
bool WriteStyleInfo(const std::string& folder, const EmotionStyleLook& style)
{
    std::ofstream out(folder + "/style.inf", std::ios::binary);
    out << "[Speed]\nBPM=" << style.bpm << "\n\n[Names]\nStyle=" << style.name << "\n";
    int n = 1;
    for (const MoodLook& mood : style.moods) {
        out << "Emotion" << n << "=" << mood.key << "\n";
        out << "Emotion" << n << "_min=" << kMinBeats << "\nEmotion" << n << "_max=" << kMaxBeats << "\n";
        ++n;
    }
    out << "\n[Names_I]\nStyle=" << style.name << "\n";
    n = 1;
    for (const MoodLook& mood : style.moods)
        out << "Emotion" << n++ << "=" << mood.displayName << "\n";
    out << "\n[Paths]\nVIPFile=" << ProjectFile(style) << "\n";
    n = 1;
    for (const MoodLook& mood : style.moods)
        out << "Preview" << n++ << "=" << PreviewFile(mood) << "\n";
    // Flushes before the test, so that an error in writing the buffered text is seen too.
    return bool(out.flush());
}

// Only the style's own files stay: the loader's sample projects and peak
// files name the folder they were made in and are made again where the
// style is installed.
void RemoveSideFiles(const std::string& folder, const EmotionStyleLook& style)
{
    // Any file the style is to keep must be listed here; everything else in the folder is deleted.
    std::vector<std::string> kept = {"style.inf", ProjectFile(style)};
    for (const MoodLook& mood : style.moods) {
        kept.push_back(PreviewFile(mood));
        for (int s = 0; s < kEmotionSections; ++s)
            kept.push_back(SectionFile(mood, s));
    }
    std::error_code error;
    // The paths are gathered first and removed afterwards, because deleting entries while the
    // folder is being read leaves open what the iterator returns.
    std::vector<fs::path> gone;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (std::find(kept.begin(), kept.end(), entry.path().filename().string()) == kept.end())
            gone.push_back(entry.path());
    for (const fs::path& path : gone)
        fs::remove_all(path, error);
}

} // namespace

std::vector<std::vector<double>> MoodSections(const EmotionStyleLook& style, const MoodLook& mood, uint64_t seed)
{
    // One renderer for all sections: the noise runs on from one to the next, so they must be
    // rendered in order to come out the same.
    MoodRenderer renderer(style, mood, seed);
    std::vector<std::vector<double>> sections;
    double peak = 0;
    for (int s = 0; s < kEmotionSections; ++s) {
        sections.push_back(renderer.Section(s));
        for (double v : sections.back())
            peak = std::max(peak, std::abs(v));
    }
    // Keeps the scaling below from dividing by zero.
    if (peak <= 0)
        return {};
    // One factor for all sections, so quiet ones stay quieter than loud ones. A peak of 1.2 gives
    // a factor of about 16383.
    for (std::vector<double>& section : sections)
        for (double& v : section)
            v *= kMoodPeak / peak;
    return sections;
}

bool WriteEmotionStyles(ContentSession& session, const std::string& folder)
{
    std::error_code error;
    // Deletes the whole target folder with everything in it, so it must hold nothing but styles.
    fs::remove_all(folder, error);
    // Each mood takes the next number in table order. Adding one in the middle therefore changes
    // the noise of all moods after it.
    uint64_t seed = 1;
    for (const EmotionStyleLook& style : kShippedEmotionStyles) {
        const std::string styleFolder = folder + "/" + style.folder;
        fs::create_directories(styleFolder, error);
        for (const MoodLook& mood : style.moods)
            if (!WriteMoodSounds(session, styleFolder, style, mood, seed++))
                return false;
        // Built just for its bar length, which depends on the style alone; mood and seed do not
        // matter here, but the style needs at least one mood.
        const int64_t bar = MoodRenderer(style, style.moods[0], 0).Bar();
        if (!WriteStyleProject(styleFolder, style, bar) || !WriteStyleInfo(styleFolder, style))
            return false;
        RemoveSideFiles(styleFolder, style);
    }
    return true;
}
