// The song wizard's generation: a song is an optional intro, a body of whole
// bars and an optional end. Loops are chosen bar by bar: harmony instruments
// follow the tone sequence, the others repeat a loop with varied files.
#include "music/FileInfo.h"
#include "music/HarmonyObjects.h"
#include "music/LoopFileDrives.h"
#include "music/SongWizard.h"
#include "music/SmartPreview.h"
#include "music/SongWizardSelection.h"

#include "ResourceIds.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/SettingsServices.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "editing/AddFile.h"
#include "editing/VirtClip.h"
#include "audio/ShellServices.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/win32/MessageBoxCodes.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ViewServices.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/WorkFolders.h"
#include "views/PositionMapping.h"
#include "views/ProjectViewServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace {

constexpr UINT kNoInstrumentText = 680;
constexpr UINT kTooManyInstrumentsText = 681;
constexpr UINT kNoDurationText = 682;
constexpr UINT kNoLoopsText = 683;
constexpr UINT kDiscChangedText = 1628;
// Ceiling for m_toneCount. PrepareSong starts from this value and lowers it to the smallest group
// count among the checked harmony instruments, so it stands unchanged when none of them has
// harmonies.
constexpr int kToneCountLimit = 10;
// PickLoopFile asks the collection for the variant numbers 0 to 31 of a loop; a file with a higher
// number would not be drawn.
constexpr int kMaxVariants = 32;
// Counts placements, not bars: a harmony loop of two bars that is kept for its four placements
// covers eight bars.
constexpr int kHarmonyRepetitions = 4;
// Bounds the draw in PickLoopFile, which would otherwise run forever in a substyle whose loops all
// report no files.
constexpr int kLoopDrawAttempts = 100;
constexpr int32_t kBeatsPerBar = 4;

// An empty list gives 0, which is no valid index into it, so callers check for emptiness before
// they use the result.
int RandomIndex(size_t count) { return count ? std::rand() % static_cast<int>(count) : 0; }

// The file of an object's material.
std::string ObjectFile(const PlayListEntry* o)
{
    if (!o || !o->ple_PI)
        return {};
    // The source name goes first because a loop copied to the hard disk carries the disc file's
    // path there (see LoadLoopAsProject). GetInstrumentSI can then recognise its track by the disc
    // folder, not by the folder of the copy.
    if (*o->ple_PI->pi_SourceFileName)
        return o->ple_PI->pi_SourceFileName;
    return std::string(o->ple_PI->pi_DirName) + o->ple_PI->pi_FileName;
}

// The trailing separator stays in the result, as "a/b/c.wav" gives "a/b/". GetInstrumentSI
// compares it with a folder name that also ends in a separator; without it no track would match.
std::string FolderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool HoldsVisualObjects(SampleInfo* track)
{
    for (PlayListEntry* o : ObjectsOf(track))
        if (ObjectMediaFlags(o) & MF_VIDEO_PICTURE_TITLE_MASK)
            return true;
    return false;
}

// Last in list order, null for an empty track. AddEndFile takes it as the loop the end has to
// follow, RemoveEndObjects as the end itself.
PlayListEntry* LastObject(SampleInfo* track)
{
    PlayListEntry* last = nullptr;
    for (PlayListEntry* o : ObjectsOf(track))
        last = o;
    return last;
}

// The file a wave project was made from: its source, else its own path.
std::string SourceOfProject(ProjektInfo* project)
{
    return project->pi_SourceFileName[0] ? std::string(project->pi_SourceFileName)
                                         : JoinPathString(project->pi_DirName, project->pi_FileName);
}

// While loops are copied from a disc, a loaded loop longer than this many
// bytes is kept in a file of the hard-disk folder rather than in memory; the
// program setting is back as it was afterwards, whatever the load gave.
class LoweredWaveLength {
public:
    // With `lower` false nothing is read or written, and the destructor has nothing to restore
    // either.
    explicit LoweredWaveLength(bool lower)
    {
        constexpr int32_t kWhileCopying = 49152, kDefault = 2097152;
        if (!lower)
            return;
        m_kept = GetSettingsServices().GetProgramSetting("Factors", "MaxWaveLen", kDefault);
        // A setting already at or below 49152 stays as it is: 2097152 is replaced for the duration
        // of the load, 30000 is not.
        m_lowered = m_kept > kWhileCopying;
        if (m_lowered)
            Write(kWhileCopying);
    }
    ~LoweredWaveLength()
    {
        if (m_lowered)
            Write(m_kept);
    }
    // A copy would write the kept value a second time, possibly while the other object still needs
    // the lowered one.
    LoweredWaveLength(const LoweredWaveLength&) = delete;
    LoweredWaveLength& operator=(const LoweredWaveLength&) = delete;

private:
    static void Write(int32_t value)
    {
        GetSettingsServices().SetProgramSettingString("Factors", "MaxWaveLen", std::to_string(value).c_str());
    }
    int32_t m_kept = 0;
    bool m_lowered = false;
};

} // namespace

// Tones count from 1: with three tone groups the result is 1, 2 or 3. GenerateSong treats 0 and
// below as unusable, and -1 in m_tones marks a bar without a tone. The lower bound of 1 keeps the
// modulo from dividing by zero.
int CSongWizard::RandomTone() const { return std::rand() % std::max(1, m_toneCount) + 1; }

std::string CSongWizard::LoopPath(int instrument, const std::string& file)
{
    // No separator is added behind m_styleFolder, so it has to end with one. GetInstrumentSI
    // builds the same folder to find an instrument's track; the two must stay alike.
    return m_styleFolder + m_collection.GetSubStyleName(m_collection.GetCurrentStyle(), instrument) +
           CTarniskInfo::kSeparator + file;
}

// The tones are drawn after the request check because PrepareSong, called from there, sets both
// m_toneCount and m_songBars.
void CSongWizard::NewSong()
{
    if (!CheckGenerateRequest(IDC_SWZ_NEW_SONG))
        return;
    m_songBars = std::min(m_songBars, kMaxSongBars);
    // The whole array is written, also behind the song's end: AppendSong looks for the first -1 to
    // learn where the song stops, and tones left from a longer earlier song would mislead it.
    for (int bar = 0; bar < kMaxSongBars; ++bar)
        m_tones[static_cast<size_t>(bar)] = bar < m_songBars ? RandomTone() : -1;
    GenerateSong(0);
    SaveInstrumentSelection();
}

void CSongWizard::AppendSong()
{
    if (!m_songExists) {
        TracePrintf("No song to append to, creating new song\n");
        NewSong();
        return;
    }
    // A song of all 1800 bars has no room left: the request takes no end
    // away and plans nothing.
    const auto free = std::find(m_tones.begin(), m_tones.end(), -1);
    if (free == m_tones.end())
        return;
    // Kept before the check, since PrepareSong chooses the new ends and overwrites m_endVariant.
    // The continuation's first bar takes the variant of the end that is removed as its tone, or a
    // random tone when that end had none.
    const int previousEndVariant = m_endVariant;
    if (!CheckGenerateRequest(IDC_SWZ_APPEND))
        return;
    const int32_t first = static_cast<int32_t>(free - m_tones.begin());
    *free = previousEndVariant != -1 ? previousEndVariant : RandomTone();
    // From here m_songBars counts the bars of the continuation alone. With 1790 bars taken, a plan
    // of 32 bars is cut to the 10 that are left, so the loop below stays inside m_tones.
    m_songBars = std::min(m_songBars, kMaxSongBars - first);
    for (int32_t bar = first + 1; bar < first + m_songBars; ++bar)
        m_tones[static_cast<size_t>(bar)] = RandomTone();
    GenerateSong(first);
    SaveInstrumentSelection();
}

// The tone sequence in m_tones is left as it is, so the mixed song follows the same harmonies with
// newly drawn loops.
void CSongWizard::MixSong()
{
    if (!m_songExists) {
        TracePrintf("No song to mix with, creating new song\n");
        NewSong();
        return;
    }
    if (!CheckGenerateRequest(IDC_SWZ_MIX))
        return;
    // Objects without the wizard's mark go too, as long as they start inside the arrangement's
    // range. Tracks of unchecked instruments are untouched.
    for (int i = 0; i < kSongWizardInstruments; ++i)
        if (InstrumentFlag(i))
            RemoveWizardObjects(GetInstrumentSI(i), false);
    GenerateSong(0);
}

// Shared entry of the three commands. On true, the tone count, the intro and end loops, the bar
// counts and the insert positions are ready for GenerateSong; on false, the caller must stop
// without generating.
bool CSongWizard::CheckGenerateRequest(UINT command)
{
    StopPlaying();
    if (m_flash) {
        m_flash = false;
        SelectDurationText();
    }
    ExchangeDuration(true);
    if (m_collection.GetCurrentStyle() == -1) {
        TracePrintf("No Style selected\n");
        return false;
    }
    // The check states have to be read before CheckedCount and InstrumentFlag are asked, here and
    // in everything PrepareSong calls.
    ReadInstrumentChecks();
    if (CheckedCount() > m_maximumInstruments) {
        TracePrintf("Too many instruments selected\n");
        ShowMessageId(kTooManyInstrumentsText, MB_OK);
        return false;
    }
    if (CheckedCount() == 0) {
        TracePrintf("No instruments checked\n");
        ShowMessageId(kNoInstrumentText, MB_OK);
        return false;
    }
    return PrepareSong(command);
}

bool CSongWizard::PrepareSong(UINT command)
{
    if (m_duration <= 0) {
        TracePrintf("Song has negative or zero duration\n");
        ShowMessageId(kNoDurationText, MB_OK);
        return false;
    }
    // The request ends here even when the collection loads again: the style is chosen anew and the
    // user has to ask once more. m_flash is cleared by that next request in CheckGenerateRequest.
    if (!m_collection.IsCurrentRootValid()) {
        ShowMessageId(kDiscChangedText, MB_OK);
        if (m_collection.LoadCollection()) {
            ChooseStyle();
            StopPlaying();
            m_flash = true;
        }
        return false;
    }
    const int style = m_collection.GetCurrentStyle();
    // Every checked substyle's files are read; the harmony instruments share
    // the smallest number of tone groups.
    m_toneCount = kToneCountLimit;
    // Groups of 7, 5 and 6 give a tone count of 5, so a drawn tone exists in each of these
    // instruments. An instrument reporting no groups is passed over, since it would leave no tone
    // to draw.
    for (int i = 0; i < kSongWizardInstruments; ++i) {
        if (!InstrumentFlag(i))
            continue;
        const int groups = m_collection.LoadSubStyle(style, i);
        if (m_collection.HasHarmonies(style, i) && groups >= 1 && groups < m_toneCount)
            m_toneCount = groups;
    }
    for (int i = 0; i < m_collection.GetSubStyleCount(style); ++i) {
        for (int loop = 0; loop < m_collection.GetLoopCount(style, i); ++loop)
            TracePrintf("%s\n", m_collection.GetLoopName(style, i, loop, nullptr).c_str());
        TracePrintf("\n");
    }
    // By now ClearSong or RemoveEndObjects has already taken objects away. An undo step is made
    // and run at once to bring the arrangement back, and false keeps the callers from generating.
    auto nothingToPlace = [this](const char* trace) {
        TracePrintf("%s", trace);
        ShowMessageId(kNoLoopsText, MB_OK);
        CreateUndoProjekt(m_arrangement);
        RunUndo();
        return false;
    };
    switch (command) {
    case IDC_SWZ_NEW_SONG:
        // Comes before the loops are loaded: it resets m_tempoSet when no pictures are left, so
        // that the first loop loaded afterwards can give the song its tempo.
        ClearSong(true);
        m_introBars = m_introBarsInUse = PrepareLoops(true);
        m_endBars = PrepareLoops(false);
        m_songBars = PlanSongLength(m_introBars, m_endBars);
        // Intro and end have left no bar for a body. They are dropped and the length is planned
        // again without them, so that a short song consists of body loops; clearing the arrays
        // also keeps GenerateSong from placing the dropped loops.
        if (!m_songBars && (m_introBars || m_endBars)) {
            m_introProjects.fill(nullptr);
            m_longestIntro = nullptr;
            m_endProjects.fill(nullptr);
            m_introBars = m_introBarsInUse = m_endBars = 0;
            m_songBars = PlanSongLength(0, 0);
        }
        m_lastDuration = m_duration;
        if (!m_introBars && !m_songBars && !m_endBars)
            return nothingToPlace("Can't load any suitable wave files to generate song!\n");
        break;
    case IDC_SWZ_APPEND: {
        // The old ends go first, so that the song end measured further down is the end of the body
        // and the continuation joins there.
        RemoveEndObjects();
        m_introBarsInUse = 0;
        m_endBars = PrepareLoops(false);
        m_songBars = PlanSongLength(0, m_endBars);
        if (!m_songBars && !m_endBars)
            return nothingToPlace("Can't load any suitable wave files to append to song!\n");
        // The song ends where its longest track does, also that of an
        // instrument left out of this continuation.
        int32_t songEnd = 0;
        const int instruments = std::min(m_collection.GetSubStyleCount(m_collection.GetCurrentStyle()),
                                         kSongWizardInstruments);
        for (int i = 0; i < instruments; ++i)
            if (SampleInfo* track = GetInstrumentSI(i))
                songEnd = std::max(songEnd, GetTrackEndTime(track));
        // All instruments continue from one common point. With drums ending at sample 400000 and
        // bass at 380000, both go on at 400000, and the bass rests in between.
        m_insertPositions.fill(songEnd);
        m_lastDuration += m_duration;
        break;
    }
    default: // mix
        // A mix replans the length of the whole existing song, which FinishGeneration measured,
        // rather than the duration last entered, which after an append covers just the added part.
        if (m_lastDuration > 0)
            m_duration = m_lastDuration;
        m_introBars = m_introBarsInUse = PrepareLoops(true);
        m_endBars = PrepareLoops(false);
        m_songBars = PlanSongLength(m_introBars, m_endBars);
        // Zero means "no position of its own": InsertPosition then starts at the left edge of the
        // arrangement's range.
        m_insertPositions.fill(0);
        break;
    }
    // Planning got m_duration by pointer and the mix may have replaced it, so the field is brought
    // up to date at the end.
    ExchangeDuration(false);
    KeepDigits(IDC_SWZ_DURATION, 9);
    SelectDurationText();
    return true;
}

// Seconds turn into bars only at a known tempo, so a tempo is secured first; without one the body
// has 0 bars, which PrepareSong takes as nothing to place for a new song without intro and end.
int32_t CSongWizard::PlanSongLength(int32_t introBars, int32_t endBars)
{
    if (!PrepareTempo())
        return 0;
    return PlanSongBody(&m_duration, m_arrangement->pi_BPM, introBars, endBars);
}

// Works through a side effect: LoadLoopAsProject calls AdoptLoopTempo for the first loop that has
// a usable tempo, and that sets m_tempoSet. The loaded project itself is not needed here.
bool CSongWizard::PrepareTempo()
{
    if (m_tempoSet)
        return true;
    const int style = m_collection.GetCurrentStyle();
    std::vector<int> candidates;
    int files = 0;
    for (int i = 0; i < kSongWizardInstruments; ++i)
        if (InstrumentFlag(i)) {
            candidates.push_back(i);
            files += m_collection.GetFileCount(style, i);
        }
    if (candidates.empty() || !files) {
        TracePrintf("SongWiz can't find any wave files to set the BPM\n");
        return false;
    }
    // Each instrument is drawn once at most and leaves the list before its file is loaded, so the
    // loop ends even if no file yields a tempo.
    while (!m_tempoSet && !candidates.empty()) {
        const auto pick = candidates.begin() + RandomIndex(candidates.size());
        const int i = *pick;
        candidates.erase(pick);
        if (const int count = m_collection.GetFileCount(style, i))
            LoadLoopAsProject(LoopPath(i, m_collection.GetFileName(style, i, RandomIndex(size_t(count)))));
    }
    return m_tempoSet;
}

// Loads one intro or end per checked instrument that offers a fitting one, and returns the length
// in bars of the longest. The projects wait in their array until PlaceIntro or AddEndFile uses
// them.
int32_t CSongWizard::PrepareLoops(bool intro)
{
    auto& projects = intro ? m_introProjects : m_endProjects;
    if (intro)
        m_longestIntro = nullptr;
    else
        projects.fill(nullptr);
    const int style = m_collection.GetCurrentStyle();
    int variant = -1;
    bool first = true;
    int32_t longest = 0;
    for (int i = 0; i < kSongWizardInstruments; ++i) {
        if (!InstrumentFlag(i))
            continue;
        const int count = intro ? m_collection.GetIntroCount(style, i) : m_collection.GetEndCount(style, i);
        if (count <= 0)
            continue;
        auto fileAt = [&](int n) {
            return intro ? m_collection.GetIntroFile(style, i, n) : m_collection.GetEndFile(style, i, n);
        };
        std::string file, base;
        // The first instrument with a file decides the variant for the rest. If it draws variant
        // 3, the others may use files of variant 3 or without a variant; one that has just variant
        // 2 gets no intro or end.
        if (first) {
            file = fileAt(RandomIndex(size_t(count)));
            ParseLoopFileName(file, &base, nullptr, &variant);
            first = false;
        } else {
            // Later instruments keep to the first one's variant.
            std::vector<std::string> fitting;
            for (int n = 0; n < count; ++n) {
                int v = -1;
                ParseLoopFileName(fileAt(n), &base, nullptr, &v);
                if (v == variant || v == -1)
                    fitting.push_back(fileAt(n));
            }
            if (fitting.empty())
                continue;
            file = fitting[static_cast<size_t>(RandomIndex(fitting.size()))];
        }
        ProjektInfo* loaded = LoadLoopAsProject(LoopPath(i, file));
        projects[static_cast<size_t>(i)] = loaded;
        // A failed load is stored as null and counts 0 bars, so it cannot become the longest.
        if (const int32_t bars = ProjectBars(loaded); bars > longest) {
            longest = bars;
            if (intro)
                m_longestIntro = loaded;
        }
    }
    (intro ? m_introVariant : m_endVariant) = variant;
    return longest;
}

// Returns a reference, because GenerateSong also writes tones through it. The index wraps at the
// array's end: bar 10 of a part that starts at 1795 reads entry 5 of 1800.
int& CSongWizard::ToneOf(int32_t startBar, int32_t bar)
{
    return m_tones[static_cast<size_t>((startBar + bar) % kMaxSongBars)];
}

// Draws a file of the tone group and remembers its loop name in run.base. The result is the number
// of placements the loop is kept for; 0 makes the next call draw again.
int CSongWizard::SelectNewLoopForTone(int instrument, int tone, std::string* file, InstrumentRun& run)
{
    const int style = m_collection.GetCurrentStyle();
    const int n = m_collection.GetVariantGroupCount(style, instrument, tone);
    if (n == 0) {
        TracePrintf("Unusable pitch value while selecting new substyle\n");
        // The file stays empty here, and GenerateSong takes that as a rest for this instrument.
        return 0;
    }
    *file = m_collection.GetVariantGroupFile(style, instrument, tone, RandomIndex(size_t(n)));
    ParseLoopFileName(*file, &run.base, nullptr, nullptr);
    // Confirms that the base name belongs to a loop the collection knows; the names are compared
    // as substrings, so a longer loop name containing the base is accepted too.
    for (int loop = 0; loop < m_collection.GetLoopCount(style, instrument); ++loop)
        if (m_collection.GetLoopName(style, instrument, loop, nullptr).find(run.base) != std::string::npos)
            return kHarmonyRepetitions;
    TracePrintf("Unable to get number of wave files in substyle\n");
    return 0;
}

// As long as placements remain, the loop stays and just its file changes with the tone. If the
// loop has no file for this tone, another loop is drawn and its count starts afresh.
std::string CSongWizard::PickHarmonyFile(int instrument, int tone, InstrumentRun& run)
{
    std::string file;
    if (run.repetitions <= 0) {
        run.repetitions = SelectNewLoopForTone(instrument, tone, &file, run);
    } else if (!m_collection.FindVariantFile(m_collection.GetCurrentStyle(), instrument, &file, run.base, tone)) {
        TracePrintf("Unusable pitch value in existing substyle\n");
        run.repetitions = SelectNewLoopForTone(instrument, tone, &file, run);
    }
    return file;
}

std::string CSongWizard::PickLoopFile(int instrument, InstrumentRun& run)
{
    const int style = m_collection.GetCurrentStyle();
    // A loop with placements left skips the draw. Loops that report no files are drawn over, up to
    // the attempt limit.
    for (int attempt = 0; run.repetitions <= 0 && attempt < kLoopDrawAttempts; ++attempt) {
        const int loops = m_collection.GetLoopCount(style, instrument);
        if (loops <= 0) {
            run.base.clear();
            break;
        }
        const int loop = RandomIndex(size_t(loops));
        run.base = m_collection.GetLoopName(style, instrument, loop, nullptr);
        // The loop is kept for as many placements as it has files: six files give six placements,
        // each with a file drawn at random, so repeats are possible.
        run.repetitions = m_collection.GetLoopFileCount(style, instrument, loop);
    }
    // One of the loop's files, of any variant.
    std::vector<std::string> variants;
    for (int v = 0; v < kMaxVariants && !run.base.empty(); ++v)
        if (std::string found; m_collection.FindVariantFile(style, instrument, &found, run.base, v))
            variants.push_back(found);
    return variants.empty() ? std::string() : variants[static_cast<size_t>(RandomIndex(variants.size()))];
}

// Keeps a loop from running over the body's end. barsLimit comes back as -1 for "place it uncut",
// or as the bars AddObject has to cut the loop to.
std::string CSongWizard::FittingFile(int instrument, int tone, const std::string& path, InstrumentRun& run,
                                     int32_t* barsLimit)
{
    *barsLimit = -1;
    // With 16 bars planned, a 4-bar file at bar 14 would reach 18. Files of the tone group with at
    // most 2 bars are then looked for, and if there is none the first file is returned with a
    // limit of 2.
    if (run.barPosition + FileBars(path) <= m_songBars)
        return path;
    // A shorter file of the tone, else the loop cut to the bars left.
    const int style = m_collection.GetCurrentStyle();
    std::vector<std::string> fitting;
    // FileBars asks for the data of each file, so cancelling is checked between them; what was
    // found up to then is still used.
    for (int n = 0; n < m_collection.GetVariantGroupCount(style, instrument, tone) && !CheckCancel(); ++n) {
        const std::string candidate = LoopPath(instrument,
                                               m_collection.GetVariantGroupFile(style, instrument, tone, n));
        if (run.barPosition + FileBars(candidate) <= m_songBars)
            fitting.push_back(candidate);
    }
    if (!fitting.empty())
        return fitting[static_cast<size_t>(RandomIndex(fitting.size()))];
    *barsLimit = m_songBars - run.barPosition;
    return path;
}

// Takes the loop of the track's first object and returns its file count, provided the tone's group
// holds a file of that loop. An empty track, an unknown loop or a missing file gives 0.
int CSongWizard::GetIntroSubStyle(int instrument, int tone)
{
    const int style = m_collection.GetCurrentStyle();
    SampleInfo* track = GetInstrumentSI(instrument);
    PlayListEntry* first = track ? FirstEntry<PlayListEntry>(&track->si_PlayListEntryList) : nullptr;
    std::string base;
    if (first)
        m_collection.FindLoopIndex(style, ObjectFile(first), &base);
    bool hasFile = false;
    for (int n = 0; !base.empty() && !hasFile && n < m_collection.GetVariantGroupCount(style, instrument, tone); ++n)
        hasFile = m_collection.GetVariantGroupFile(style, instrument, tone, n).find(base) != std::string::npos;
    for (int loop = 0; hasFile && loop < m_collection.GetLoopCount(style, instrument); ++loop)
        if (m_collection.GetLoopName(style, instrument, loop, nullptr).find(base) != std::string::npos)
            return m_collection.GetLoopFileCount(style, instrument, loop);
    TracePrintf("GetIntroSubStyle failed to find intro substyle\n");
    return 0;
}

// Intros are aligned at their ends: with 4 bars of intro, a 2-bar loop starts in the third bar and
// stops together with the longest.
void CSongWizard::PlaceIntro(int32_t introEnd)
{
    const auto trackIndexOf = [this](int i) { return GetProjektTrackIndex(m_arrangement, GetInstrumentSI(i)); };
    for (int i = 0; i < kSongWizardInstruments; ++i) {
        ProjektInfo* introLoop = m_introProjects[static_cast<size_t>(i)];
        // AddObject returns 0 when it placed nothing, so a failed intro is treated like a missing
        // one: the instrument waits and starts its body at the intro's end.
        if (InstrumentFlag(i) && (!introLoop || !AddObject(introLoop, trackIndexOf(i), introEnd, -1, true)))
            m_insertPositions[static_cast<size_t>(i)] = introEnd;
    }
    // Once placed, the projects are no longer held back: HoldsLoopProject looks in these arrays to
    // decide whether LoadLoopAsProject may close an earlier project.
    m_introProjects.fill(nullptr);
    m_longestIntro = nullptr;
}

// Fills the body from startBar in m_tones, then adds the ends. The busy flag and the disabled
// controls set here are undone in FinishGeneration, so an early return must not be added in
// between.
void CSongWizard::GenerateSong(int32_t startBar)
{
    m_generating = true;
    m_arrangement->pi_StateFlags |= PI_STATE_SONG_WIZARD_BUSY;
    EnableWizardControls(false);
    m_cancelled = false;
    CheckCancel();
    const int style = m_collection.GetCurrentStyle();
    const double tempo = m_arrangement->pi_BPM;
    const int32_t rate = m_arrangement->pi_Periods;
    const auto trackIndexOf = [this](int i) { return GetProjektTrackIndex(m_arrangement, GetInstrumentSI(i)); };
    const int firstInstrument = FirstCheckedInstrument();
    // The first checked instrument gives the reference point for all. CheckGenerateRequest has
    // made sure that at least one is checked.
    if (m_introBarsInUse > 0)
        PlaceIntro(InsertPosition(trackIndexOf(firstInstrument)) + SamplesOfBars(m_introBarsInUse, tempo, rate));

    // Asked after the intros are in place, as it depends on the objects already there. It is the
    // origin from which the positions of resting instruments are counted.
    const int32_t start = InsertPosition(trackIndexOf(firstInstrument));
    std::array<InstrumentRun, kSongWizardInstruments> runs;
    const int substyles = std::min(m_collection.GetSubStyleCount(style), kSongWizardInstruments);
    // Bars run outside and instruments inside, because a harmony loop may rewrite the tones of the
    // coming bars, and the other instruments must see that before they choose for those bars.
    for (int32_t h = 0; h < m_songBars && !m_cancelled; ++h) {
        for (int i = 0; i < substyles; ++i) {
            m_instrument = static_cast<uint16_t>(i);
            if (CheckCancel())
                break;
            InstrumentRun& run = runs[static_cast<size_t>(i)];
            // An instrument whose last loop still covers this bar is passed over: after a 4-bar
            // loop at bar 0, barPosition is 4 and bars 1 to 3 are skipped.
            if (!InstrumentFlag(i) || run.barPosition > h)
                continue;
            int tone = ToneOf(startBar, h);
            if (tone == -1)
                tone = RandomTone();
            // Asked, but the first bar is chosen like any other.
            if (h == 0 && m_introBarsInUse > 0)
                (void)GetIntroSubStyle(i, tone);
            const bool harmony = m_collection.HasHarmonies(style, i);
            const std::string file = harmony ? PickHarmonyFile(i, tone, run) : PickLoopFile(i, run);
            if (file.empty() || run.base.empty() || tone <= 0) {
                // On to the next bar of another tone.
                TracePrintf("Couldn't get wave with correct tone\n");
                // With tones 3 3 3 5 and no file for tone 3 at bar 0, the search stops at bar 3.
                // The instrument rests until then, and its insert position moves by the same three
                // bars.
                int32_t k = h;
                while (k < kMaxSongBars && ToneOf(startBar, k) == tone)
                    ++k;
                // No other tone follows. A position at or behind the body's last bar silences the
                // instrument for the rest of the loop.
                if (k >= kMaxSongBars)
                    k = m_songBars + m_introBarsInUse;
                m_insertPositions[static_cast<size_t>(i)] = start + SamplesOfBars(k, tempo, rate);
                run.barPosition = k;
                continue;
            }
            --run.repetitions;
            int32_t barsLimit = -1;
            const std::string path = FittingFile(i, tone, LoopPath(i, file), run, &barsLimit);
            const int32_t placed = AddLoop(path, trackIndexOf(i), barsLimit);
            if (!placed)
                TracePrintf("Wizard failed to add file %s\n", path.c_str());
            // The bars of a longer harmony loop keep its tone for everyone.
            for (int32_t k = 1; harmony && k < placed; ++k)
                ToneOf(startBar, h + k) = ToneOf(startBar, h);
            // A file that could not be added counts 0 bars, so the instrument is tried again at
            // the next bar.
            run.barPosition += placed;
        }
    }
    if (!m_cancelled)
        for (int i = 0; i < kSongWizardInstruments; ++i)
            if (InstrumentFlag(i))
                AddEndFile(i);
    FinishGeneration();
}

// Also runs after a cancelled generation. The undo step is made once the objects are in place; a
// cancelled song is then taken back with it, while a finished one starts to play.
void CSongWizard::FinishGeneration()
{
    m_songExists = true;
    m_lastDuration = SongDurationSeconds();
    GetViewServices().RedrawArrangement(m_arrangement, 0);
    RefreshProjektViews(m_arrangement);
    CreateUndoProjekt(m_arrangement);
    if (!m_lastDuration)
        RunUndo();
    // Empties the message queue and handles just the paint messages. Clicks and keys pressed
    // during the generation are thrown away; this has to happen before the controls are enabled,
    // or they would act on them.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_PAINT)
            DispatchMessage(&msg);
    SetSongRangeMarkers();

    m_arrangement->pi_StateFlags &= ~PI_STATE_SONG_WIZARD_BUSY;
    EnableWizardControls(true);
    SetFocus();
    m_generateButton.EnableWindow(TRUE);
    SetTimer(kCaptureTimer, kCaptureTimerMs);
    m_generating = false;
    if (m_cancelled)
        RunUndo();
    else
        TogglePlay();
}

// No track number is stored for an instrument: its track is the one whose first object comes from
// the instrument's folder. Without such a track the first empty one is returned, and it belongs to
// the instrument once a loop is placed there. Null when neither exists.
SampleInfo* CSongWizard::GetInstrumentSI(int instrument)
{
    const int style = m_collection.GetCurrentStyle();
    const std::string name = m_collection.GetSubStyleName(style, instrument);
    const std::string folder = m_styleFolder + name + CTarniskInfo::kSeparator;
    SampleInfo* empty = nullptr;
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(m_arrangement)) {
        // The index counts skipped tracks as well, since it stands for the place in the
        // arrangement. Picture tracks and tracks holding video, pictures or titles are not used
        // for loops.
        if (index++ <= kLastPictureTrack || HoldsVisualObjects(track))
            continue;
        PlayListEntry* first = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
        if (!first) {
            if (!empty)
                empty = track;
            continue;
        }
        if (strcasecmp(FolderOf(ObjectFile(first)).c_str(), folder.c_str()) == 0)
            return track;
    }
    if (!empty)
        TracePrintf("%s(%ld) Failed to GetInstrumentSI (find track) for instrument: %s\n", "RazoRuvizi2", 2189L,
                    name.c_str());
    return empty;
}

// Finds where the next loop of the track goes, as a sample position; -1 when there is no such
// track.
int32_t CSongWizard::InsertPosition(int32_t trackIndex)
{
    SampleInfo* track = trackIndex >= 0 ? GetProjektTrackAt(m_arrangement, trackIndex) : nullptr;
    if (!track)
        return -1;
    const int32_t bar = static_cast<int32_t>(
        BarsToSamples(1, m_arrangement->pi_BPM, m_arrangement->pi_Periods, kBeatsPerBar));
    // Tolerance for gaps. At 120 BPM and 44100 samples per second a bar has 88200 samples and this
    // is 79380: an object starting less than that behind the position counts as joined to it, and
    // a wider gap may be filled.
    const int32_t nearlyABar = bar * 9 / 10;
    for (int i = 0; i < kSongWizardInstruments; ++i) {
        const int32_t own = m_insertPositions[static_cast<size_t>(i)];
        if (!InstrumentFlag(i) || !own || GetInstrumentSI(i) != track)
            continue;
        int32_t position = own;
        // Steps behind each object that joins on: from 88200, an object from 88200 to 264600 moves
        // the position to 264600, and the next one starting there moves it further.
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_EndZeit > position && o->ple_StartZeit < position + nearlyABar)
                position = o->ple_EndZeit;
        return position;
    }
    int32_t position = m_arrangement->RangeInfo.ri_Left;
    for (PlayListEntry* o : ObjectsOf(track)) {
        // Stopping at the first wide gap relies on the objects being listed by their start times.
        if (o->ple_StartZeit >= position + nearlyABar)
            break;
        position = std::max(position, o->ple_EndZeit);
    }
    return position;
}

int32_t CSongWizard::AddLoop(const std::string& path, int32_t trackIndex, int32_t barsLimit)
{
    if (trackIndex < 0)
        return 0;
    ProjektInfo* loop = LoadLoopAsProject(path);
    return loop ? AddObject(loop, trackIndex, -1, barsLimit, false) : 0;
}

// Returns the bars the placed object covers, 0 when nothing was placed. A position of -1 asks
// InsertPosition, `bars` of 0 or less leaves the length alone, and with endAligned the position is
// where the object ends.
int32_t CSongWizard::AddObject(ProjektInfo* loop, int32_t trackIndex, int32_t position, int32_t bars, bool endAligned)
{
    if (position == -1)
        position = InsertPosition(trackIndex);
    if (position == -1 || !loop)
        return 0;
    // The new object takes the colours of its file's name, also for a loop
    // loaded long before.
    SetLastLoadedFileNameKey(ComputeFileNameKey(SourceOfProject(loop).c_str()));
    PlayListEntry* o = AddFileToProjekt(loop, trackIndex, position, m_arrangement, 2, 0,
                                        ADD_NO_CURSOR | ADD_KEEP_TRACK);
    if (!o)
        return 0;
    const double tempo = m_arrangement->pi_BPM;
    const int32_t rate = m_arrangement->pi_Periods;
    if (endAligned) {
        // An object longer than the room before the position loses its beginning, so that it does
        // not start before 0. With a length of 352800 and an end at 264600, the start moves by
        // 88200; the shift then puts the object at 0 to 264600.
        const int32_t length = o->ple_EndZeit - o->ple_StartZeit;
        if (length > position)
            MoveObjectStartBy(o, length - position, m_arrangement, false);
        ShiftObjectInTime(o, position - o->ple_EndZeit, m_arrangement);
    }
    // A 4-bar object limited to 2 bars has its end moved by -176400 samples at 88200 samples per
    // bar. An object that already has the wanted bars is left untouched.
    if (bars > 0 && bars != BarsOfSamples(o->ple_EndZeit - o->ple_StartZeit, rate, tempo))
        MoveObjectEndBy(o, o->ple_StartZeit + SamplesOfBars(bars, tempo, rate) - o->ple_EndZeit, m_arrangement, false);
    o->ple_BPM = static_cast<float>(GetObjectTempo(o));
    // RemoveWizardObjects goes by the first mark when it clears a song; GetSongRange looks for the
    // second before it falls back to the first.
    o->ple_Flags2 |= PLE2_SONG_WIZARD_OBJECT | PLE2_SONG_WIZARD_NEW_SONG;
    if (m_collection.IsHarmonyFile(ObjectFile(o))) {
        ReadHarmonyTable(o);
        o->ple_Flags2 |= PLE2_HARMONY_LOOP;
    }
    m_modified = true;
    // Measured after trimming, because GenerateSong advances the instrument by this number.
    return BarsOfSamples(o->ple_EndZeit - o->ple_StartZeit, rate, tempo);
}

// An instrument without a prepared end gets none. Otherwise an end made for the last placed loop
// is preferred: base "bass2" looks for "bass2end.wav", ignoring case. If there is no such file,
// the prepared end is used.
void CSongWizard::AddEndFile(int instrument)
{
    ProjektInfo* end = m_endProjects[static_cast<size_t>(instrument)];
    SampleInfo* track = end ? GetInstrumentSI(instrument) : nullptr;
    if (!track)
        return;
    const int style = m_collection.GetCurrentStyle();
    const int32_t index = GetProjektTrackIndex(m_arrangement, track);
    std::string base;
    if (PlayListEntry* last = LastObject(track))
        m_collection.FindLoopIndex(style, ObjectFile(last), &base);
    for (int n = 0; !base.empty() && n < m_collection.GetEndCount(style, instrument); ++n) {
        const std::string file = m_collection.GetEndFile(style, instrument, n);
        if (strcasecmp(file.c_str(), (base + "end.wav").c_str()) == 0) {
            m_endPlaced[static_cast<size_t>(instrument)] = AddLoop(LoopPath(instrument, file), index, -1) > 0;
            return;
        }
    }
    m_endPlaced[static_cast<size_t>(instrument)] = AddObject(end, index, -1, -1, false) > 0;
}

void CSongWizard::RemoveEndObjects()
{
    for (int i = 0; i < kSongWizardInstruments; ++i) {
        if (!InstrumentFlag(i) || !m_endPlaced[static_cast<size_t>(i)])
            continue;
        // Cleared together with the removal, since the last object of the track is a body loop
        // afterwards and a second call must not take that one away.
        m_endPlaced[static_cast<size_t>(i)] = false;
        if (SampleInfo* track = GetInstrumentSI(i))
            RemovePlayListEntry(track, LastObject(track));
    }
}

// Goes by the start: an object beginning before the range stays even if it reaches into it, and
// one starting exactly at the right edge stays as well. A null track is accepted because
// GetInstrumentSI may find none.
void CSongWizard::RemoveWizardObjects(SampleInfo* track, bool onlyMarked)
{
    if (!track)
        return;
    const RangeInfoRecord& range = m_arrangement->RangeInfo;
    // Collected first and removed afterwards, so that the track's list does not change while it is
    // being walked.
    std::vector<PlayListEntry*> doomed;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit >= range.ri_Left && o->ple_StartZeit < range.ri_Right &&
            (!onlyMarked || (o->ple_Flags2 & PLE2_SONG_WIZARD_OBJECT)))
            doomed.push_back(o);
    for (PlayListEntry* o : doomed)
        RemovePlayListEntry(track, o);
}

void CSongWizard::ClearSong(bool onlyMarked)
{
    for (SampleInfo* track : TracksOf(m_arrangement))
        RemoveWizardObjects(track, onlyMarked);
    // Positions and end marks refer to objects just removed. A mark left standing would make
    // RemoveEndObjects take a wrong object in the next append.
    m_insertPositions.fill(0);
    m_endPlaced.fill(false);
    // With pictures left the arrangement keeps its tempo.
    m_tempoSet = CountVisualObjects(m_arrangement) > 0;
    m_modified = false;
}

// The span of the objects marked as a new song; without any, that of the wizard's objects inside
// the range, clipped to its edges. If both searches find nothing, the two results equal the
// range's left edge.
void CSongWizard::GetSongRange(int32_t* from, int32_t* to)
{
    *from = INT32_MAX;
    *to = INT32_MIN;
    for (SampleInfo* track : TracksOf(m_arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_Flags2 & PLE2_SONG_WIZARD_NEW_SONG) {
                *from = std::min(*from, o->ple_StartZeit);
                *to = std::max(*to, o->ple_EndZeit);
            }
    // The start values are the wrong way round, so this holds as soon as one object was found.
    if (*from <= *to)
        return;
    const RangeInfoRecord& range = m_arrangement->RangeInfo;
    for (SampleInfo* track : TracksOf(m_arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if ((o->ple_Flags2 & PLE2_SONG_WIZARD_OBJECT) && o->ple_EndZeit > range.ri_Left &&
                o->ple_StartZeit < range.ri_Right) {
                *from = std::min(*from, std::max(o->ple_StartZeit, range.ri_Left));
                *to = std::max(*to, std::min(o->ple_EndZeit, range.ri_Right));
            }
    if (*from >= *to)
        *from = *to = range.ri_Left;
}

void CSongWizard::SetSongRangeMarkers()
{
    int32_t from = 0, to = 0;
    GetSongRange(&from, &to);
    SetStartEndMarkers(m_arrangement, from, to);
}

// Without a measurable span or tempo the planned duration is returned instead.
int32_t CSongWizard::SongDurationSeconds()
{
    int32_t from = 0, to = 0;
    GetSongRange(&from, &to);
    const double tempo = m_arrangement->pi_BPM;
    if (to <= from || tempo <= 0)
        return m_duration;
    const int32_t bars = BarsOfSamples(to - from, m_arrangement->pi_Periods, tempo);
    // Four beats make a bar: at 120 BPM a bar lasts 2 seconds and 32 bars give 64. Adding 0.5
    // rounds to the nearest second, so 33 bars at 125 BPM, 63.36 seconds, give 63.
    return static_cast<int32_t>(60.0 / (tempo / 4.0) * bars + 0.5);
}

int32_t CSongWizard::ProjectBars(ProjektInfo* project) const
{
    if (!project)
        return 0;
    // A tempo of 1 or less counts as not set and 120 stands in for it, as in FileBars, so that
    // loaded and unloaded loops are measured alike.
    const double tempo = project->pi_BPM > 1 ? project->pi_BPM : 120.0;
    return BarsOfSamples(GetProjectLengthAtRate(project, -1), project->pi_Periods, tempo);
}

int32_t CSongWizard::FileBars(const std::string& path) const
{
    const double stored = GetFileTempo(path.c_str());
    return BarsOfSamples(GetFileLengthSamples(path.c_str()), GetFileSampleRate(path.c_str()),
                         stored > 1 ? stored : 120.0);
}

// Turns the place on the disc into one flat file name: collection "Set" and "Pop\Bass\a.wav" give
// "Set_Pop_Bass_a.HDP" in the hard-disk folder. The collection's name keeps equal paths of
// different collections apart.
std::string CSongWizard::LocalLoopCopyPath(const std::string& path)
{
    const int collection = m_collection.GetCurrentCollection();
    std::string name = m_collection.GetCollectionName(collection) + "_" + PathBelowItsDrive(path);
    std::replace(name.begin(), name.end(), '\\', '_');
    std::replace(name.begin(), name.end(), '/', '_');
    std::string folder;
    GetPathSettingStr(kWorkFolderHardDisk, nullptr, &folder, 0);
    return SetFileExtensionString(JoinPathString(folder.c_str(), name.c_str()).c_str(), ".HDP");
}

namespace {

bool SameTempo(double a, double b) { return std::fabs(a - b) < 1e-6; }

// A loaded wave project made from the file other than `except`; with a
// tempo above 0 only one of that tempo.
ProjektInfo* FindLoadedLoop(const std::string& source, const ProjektInfo* except, double tempo)
{
    for (ProjektInfo* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList) : nullptr; p;
         p = NextEntry(p))
        if (p != except && p->pi_Kind == PROJEKT_KIND_WAVE &&
            strcasecmp(SourceOfProject(p).c_str(), source.c_str()) == 0 && (tempo <= 0 || SameTempo(p->pi_BPM, tempo)))
            return p;
    return nullptr;
}

} // namespace

// Prepared intros and ends may not have an object in the arrangement yet, so LoadLoopAsProject
// asks here before it closes an earlier project of the same file.
bool CSongWizard::HoldsLoopProject(ProjektInfo* project) const
{
    return std::find(m_introProjects.begin(), m_introProjects.end(), project) != m_introProjects.end() ||
           std::find(m_endProjects.begin(), m_endProjects.end(), project) != m_endProjects.end();
}

// Chooses the file to read, loads it, settles duplicates of an earlier load, records a fresh copy
// and finally passes on the tempo. Null when the file cannot be loaded or is not a wave project.
// It may set the song's tempo as a side effect, which PrepareTempo relies on.
ProjektInfo* CSongWizard::LoadLoopAsProject(const std::string& path)
{
    // A loop already loaded for another tempo keeps it: this one is loaded
    // as a project of its own.
    const ProjektInfo* loaded = FindProjektByPath(path.c_str());
    const bool otherTempo = loaded && !SameTempo(loaded->pi_BPM, m_arrangement->pi_BPM);
    // Loops of a disc are copied to the hard disk once, under the
    // collection's name and their place on the disc, and read from there
    // afterwards: the disc is slow and may be gone.
    std::string source = path, localCopy;
    // When this is set, localCopy stays filled just in the case of a wave freshly copied below;
    // that is the sign further down to save the project file beside it. The other branches clear
    // it.
    const bool copyMode = !m_useDiscLoopsDirectly && m_collection.IsCurrentCollectionOnDisc();
    if (copyMode) {
        localCopy = LocalLoopCopyPath(path);
        const std::string localWave = SetFileExtensionString(localCopy.c_str(), ".WAV");
        std::string recorded;
        uint32_t flags = 0;
        if (FindProjektByPath(localCopy.c_str())) {
            // The loaded copy names the disc file as its source: the loader
            // finds it by that name.
            localCopy.clear();
        } else if (FileExists(localWave.c_str()) && FileExists(localCopy.c_str()) &&
                   ReadHdpSourceRecord(localCopy.c_str(), nullptr, &recorded, &flags) &&
                   strcasecmp(recorded.c_str(), path.c_str()) == 0) {
            // Flattened names can coincide, as "Bass_1\a.wav" and "Bass\1_a.wav" both end in
            // "Bass_1_a", so the copy is reused only if its recorded source is this very file.
            source = localCopy;
            localCopy.clear();
        } else {
            if (FileExists(localCopy.c_str()))
                TracePrintf("oh oh\n");
            // The error code form reports a failed copy without an exception, and the load can go
            // on from the disc.
            std::error_code error;
            std::filesystem::copy_file(path, localWave, std::filesystem::copy_options::overwrite_existing, error);
            if (error)
                localCopy.clear(); // the disc's file is read where it is
            else
                source = localWave;
        }
    }
    // The folder's tempo, asked before a loaded project answers for the file.
    const double fileTempo = GetFileTempo(path.c_str());
    ProjektInfo* loop = nullptr;
    const auto projectCount = [] { return SampleBase ? SampleBase->sb_ProjektCount : 0; };
    // Compared after the load to tell a newly made project from one the loader reused; a reused
    // one has no duplicate to settle.
    const auto countBefore = projectCount();
    {
        GetShellServices().SetWaitCursor(true);
        KeptWorkDirectory kept;
        const LoweredWaveLength lowered(copyMode);
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::path(source).parent_path(), ignored);
        if (otherTempo) {
            // One loaded at the song's tempo serves; else a project of its
            // own, which the model allows only under a name not yet taken.
            loop = FindLoadedLoop(source, nullptr, m_arrangement->pi_BPM);
            if (!loop)
                loop = LoadProject(source.c_str(), LOAD_MODE_WIZARD, m_arrangement, LF_NO_REUSE, 0, -1, 120.0f,
                                   nullptr);
        }
        if (!loop)
            loop = LoadProject(source.c_str(), LOAD_MODE_WIZARD, m_arrangement, 0, 0, -1, 120.0f, nullptr);
        GetShellServices().SetWaitCursor(false);
    }
    if (loop && loop->pi_Kind != PROJEKT_KIND_WAVE)
        loop = nullptr;
    if (!loop)
        return nullptr;
    // A new project of a file loaded before: until the song has a tempo the
    // earlier one serves; afterwards the new one, and the earlier one goes
    // unless this wizard keeps it (closing keeps a project whose samples an
    // object or an undo copy uses).
    ProjektInfo* other = projectCount() > countBefore ? FindLoadedLoop(SourceOfProject(loop), loop, 0) : nullptr;
    if (other) {
        if (!m_tempoSet) {
            // The new project is closed in favour of the earlier one. Clearing localCopy keeps
            // that earlier project from being renamed and saved as the copy.
            CloseProjekt(loop);
            loop = other;
            localCopy.clear();
        } else if (!HoldsLoopProject(other)) {
            CloseProjekt(other);
        }
    }
    if (!localCopy.empty()) {
        // The copy remembers the disc file it stands for.
        StrCopySafe(loop->pi_SourceFileName, path.c_str(), sizeof loop->pi_SourceFileName);
        // The source names, folder and file name are set before saving, so the .HDP file lies
        // beside the copied wave and records the disc file. Later calls compare that record before
        // they reuse the copy.
        StrCopySafe(loop->pi_OriginalFileNameForHDP, path.c_str(), sizeof loop->pi_OriginalFileNameForHDP);
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        SplitPath(localCopy.c_str(), folder, name);
        StrCopySafe(loop->pi_DirName, folder, sizeof loop->pi_DirName);
        StrCopySafe(loop->pi_FileName, name, sizeof loop->pi_FileName);
        SaveProjekt(loop, 0);
    }
    ShowPreviewProject(loop);
    const double sampleTempo = GetAudioEngineServices().GetSampleTempo(loop);
    // The tempo found for the sample goes before the one read from the file; a value of 1 or less
    // means there is none.
    const double tempo = sampleTempo > 1 ? sampleTempo : fileTempo;
    if (!m_tempoSet && tempo > 1)
        AdoptLoopTempo(loop, tempo);
    // Written back so that ProjectBars measures the loop at its tempo and a later load can tell
    // whether this project fits the song's.
    if (tempo > 1)
        loop->pi_BPM = tempo;
    return loop;
}

void CSongWizard::AdoptLoopTempo(ProjektInfo* loop, double tempo)
{
    // A loop with a tempo of its own gives it with its raster; one without
    // gives its folder's tempo, and the song's objects are placed at it.
    if (IsValidTempo(GetAudioEngineServices().GetSampleTempo(loop))) {
        AdoptSampleTempo(m_arrangement, loop);
    } else {
        // The tempo is set before the grid length is computed from the arrangement, so that the
        // grid belongs to the new tempo.
        m_arrangement->pi_BPM = m_arrangement->pi_BPMInitial = tempo;
        m_arrangement->pi_GridLength = GetGridLengthInSamples(m_arrangement, -1);
    }
    m_arrangement->pi_RasterOn = 1;
    GetViewServices().RedrawArrangement(m_arrangement, 0);
    RefreshProjektViews(m_arrangement);
    // From now on later loops leave the song's tempo alone, until ClearSong resets this for a new
    // song without pictures.
    m_tempoSet = true;
}
