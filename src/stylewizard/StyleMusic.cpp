/*
 * Lays the run's music files one behind another on the music track and, after each, weighs the
 * music's reach against the planned movie length. InsertMusic drives this through LayMusicFile and
 * MusicFitDecision, whose verdict stays in vsw_MusicFitState. FitMusicToMovie depends on that
 * state, so it belongs after InsertMusic; it cuts the music at vsw_LastEnd or extends it through
 * AppendNextMusicFile. Positions and lengths are in samples, so values in seconds are multiplied
 * by vsw_SampleRate.
 */
#include "stylewizard/StyleMusic.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/Messages.h"
#include "editing/AddFile.h"
#include "editing/ObjectVolume.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "stylewizard/StylePlacement.h"
#include "stylewizard/StyleObjectSteps.h"
#include "stylewizard/StyleQueries.h"

#include <algorithm>
#include <climits>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr uint32_t kInsertFlags = 0x1001;
constexpr uint32_t kAutomaticInsertFlags = 0x3001;
constexpr uint32_t kAppendInsertFlags = 0x1000;
constexpr uint32_t kOriginalAudioMedia = 0x2B;
// Used in three tests: a shortfall below it ends the laying of files, a shortfall up to it is not
// filled by AppendNextMusicFile, and a last piece shorter than it is removed. At 48000 samples a
// second it is 960000 samples.
constexpr int32_t kMissingMusicSeconds = 20;
constexpr UINT IDS_INSERTING_MUSIC = 3589;
constexpr UINT IDS_LOOP_MUSIC_QUESTION = 3610;
constexpr UINT IDS_CUT_MUSIC_QUESTION = 3611;
constexpr UINT IDS_IGNORE = 1089;

bool IsMusicObject(const PlayListEntry* o)
{
    return (o->ple_StyleFlags & STYLE_MARK_STYLED) && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK);
}

std::vector<PlayListEntry*> MusicObjects(ProjektInfo* project)
{
    std::vector<PlayListEntry*> music;
    if (SampleInfo* track = GetProjektTrackAt(project, STYLE_MUSIC_TRACK))
        for (PlayListEntry* o : ObjectsOf(track))
            if (IsMusicObject(o))
                music.push_back(o);
    return music;
}

// Measures to the end of the last piece instead of adding up lengths, so overlaps count once: from
// 0, files of 100 s and 60 s with a 5 s cross-fade reach 155 s.
int32_t MusicLength(const StyleRunState& run)
{
    const PlayListEntry* last = GetLastMusicObject(run.vsw_Project);
    return last ? last->ple_EndZeit - run.vsw_FirstStart : 0;
}

bool Automatic(const StyleRunState& run) { return (run.vsw_Mode & VSW_MODE_AUTOMATIC) != 0; }

bool AnswersOk(UINT question)
{
    return GetRequesterServices().AskTwoButtons(LoadResString(question), IDS_OK, IDS_IGNORE) == 1;
}

void MoveToStart(ProjektInfo* project, PlayListEntry* object, int32_t start)
{
    (void)MoveObject(project, start - object->ple_StartZeit, 0, object, kMoveFlags);
}

// The object's end moved to `end`, its start and sound where they are: the
// cross-fade into it stays as it was laid.
void EndAt(ProjektInfo* project, PlayListEntry* object, int32_t end)
{
    (void)MoveObjectInTime(project, end - object->ple_EndZeit, object, kMoveFlags);
    object->ple_Flags |= PLE_REDRAW;
}

// A file's size and change time (nanoseconds); false when it cannot be read.
bool FileStamp(const std::string& path, int64_t* size, int64_t* changed)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    *size = int64_t(info.st_size);
    *changed = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

// Keeps one entry for a path. When the same project comes again the old stamp stays, because a new
// one would hide a change made since loading. A null project or an unreadable file leaves the path
// without an entry.
void RememberLoadedMusic(StyleRunState& run, const std::string& path, ProjektInfo* wave)
{
    auto& loaded = run.vsw_LoadedMusic;
    const auto same = std::find_if(loaded.begin(), loaded.end(), [&](const auto& m) { return m.path == path; });
    if (same != loaded.end()) {
        if (same->project == wave)
            return;
        loaded.erase(same);
    }
    StyleRunState::LoadedMusic m{path, wave, 0, 0};
    if (wave && FileStamp(path, &m.size, &m.changed))
        loaded.push_back(m);
}

// One music file on the music track, behind the last music object by the
// style's cross-fade; null when it cannot be inserted.
PlayListEntry* LayMusicFile(StyleRunState& run, VideoStyleListEntry* style, const std::string& path,
                            uint32_t insertFlags)
{
    ProjektInfo* project = run.vsw_Project;
    PlayListEntry* last = GetLastMusicObject(project);
    // A last piece ending at 100 s and a cross-fade of 4 s put the next start at 96 s. A result
    // below 0 is raised to 0 when the object is moved.
    const int32_t start = last ? last->ple_EndZeit - style->vsle_Crossfade * run.vsw_SampleRate : run.vsw_FirstStart;
    run.vsw_RunFlags |= VSW_RUN_MUSIC_INSERT;
    PlayListEntry* music = AddFileToArrangement(path.c_str(), nullptr, STYLE_MUSIC_TRACK, INT32_MAX, project,
                                                kAddFileMode, 1, 0, SeriesInsertFlags(insertFlags), -1);
    run.vsw_RunFlags &= ~VSW_RUN_MUSIC_INSERT;
    if (!music)
        return nullptr;
    MoveToStart(project, music, std::max(start, 0));
    // MusicObjects finds only marked objects; without the mark the next file would not be placed
    // behind this one and MusicLength would not count it.
    music->ple_StyleFlags |= STYLE_MARK_STYLED;
    // The beat fitting reads the bars from the music's source.
    RebuildBeatMarkers(music->ple_PI, path.c_str());
    RememberLoadedMusic(run, path, music->ple_PI);
    return music;
}

} // namespace

PlayListEntry* GetLastMusicObject(ProjektInfo* project)
{
    const std::vector<PlayListEntry*> music = project ? MusicObjects(project) : std::vector<PlayListEntry*>{};
    return music.empty() ? nullptr : music.back();
}

// Expects *more to be 1 on entry: a music shortfall of 20 s or more simply leaves it, while the
// branches that settle the matter write 0. A fixed total is tested before the planned length.
void MusicFitDecision(StyleRunState& run, VideoStyleListEntry* style, PlayListEntry* music, int32_t* more,
                      bool firstPass)
{
    if (!music) {
        *more = 0;
        return;
    }
    ProjektInfo* project = run.vsw_Project;
    // Adds up over the calls, so a second call for the same object would count its surplus twice.
    run.vsw_PlanExtra += MusicObjectExtraLength(project, style, music);
    int32_t videos = 0, pictures = 0;
    (void)CountStyledObjects(project, MF_VIDEO, &videos);
    (void)CountStyledObjects(project, MF_PICTURE, &pictures);
    // With 300 s of video, 20 s of inserts, 60 s of pictures, 10 s of transitions and 5 s of
    // surplus the plan is 365 s.
    const int64_t planned = int64_t(run.vsw_PlanVideo) + run.vsw_PlanInserts + run.vsw_PlanPictures -
                            run.vsw_PlanTransitions - run.vsw_PlanExtra;
    const int64_t music_ = MusicLength(run);
    const int64_t tolerance = int64_t(0.4 * (int64_t(run.vsw_LastEnd) - run.vsw_FirstStart));
    auto setState = [&](int32_t state) { run.vsw_MusicFitState = state; };
    // Within the tolerance the movie is fitted; else one more file when it is still short.
    auto fitOrMore = [&](int64_t movie, auto fit) {
        if (music_ < movie - tolerance)
            *more = 1;
        else
            fit();
    };
    // A vsw_PlanTotal of -1 switches this test off. Otherwise music reaching that total is cut,
    // whatever length the material would allow.
    if (run.vsw_PlanTotal != -1 && music_ >= int64_t(run.vsw_PlanTotal) - run.vsw_PlanExtra) {
        *more = 0;
        setState(MUSIC_FIT_CUT);
        run.vsw_RunFlags &= ~VSW_RUN_DELETING;
        return;
    }
    if (planned < music_) {
        *more = 0;
        if (!run.vsw_FitToMusic) {
            setState(MUSIC_FIT_LOOP);
            return;
        }
        if (run.vsw_PlanVideo > 0 && run.vsw_PlanPictures == 0) {
            // Replaces the planned video by all there is: a plan of 100 s with 80 s of video, and
            // 150 s available, can grow to 170 s. With a tolerance of 40 s, music of 120 s asks
            // for another file, while music of 140 s is enough and sets the new video plan.
            const int64_t movie = planned + videos - run.vsw_PlanVideo;
            if (music_ - tolerance <= movie) {
                fitOrMore(movie, [&] {
                    run.vsw_PlanVideo = int32_t(music_ - run.vsw_PlanInserts);
                    setState(MUSIC_FIT_MOVIE);
                });
                return;
            }
        }
        if (videos > 0 || pictures == 0) {
            // More video is tried first, with the pictures at their planned length. Take 100 s of
            // video, 80 s of pictures and 20 s of inserts, with 250 s of video available: 350 s
            // covers music of 300 s, so the video plan becomes 300 - 20 - 80 = 200 s.
            if (planned + videos - run.vsw_PlanVideo >= music_) {
                run.vsw_PlanVideo = int32_t(music_ - run.vsw_PlanInserts - run.vsw_PlanPictures);
                setState(MUSIC_FIT_MOVIE);
                return;
            }
            const int64_t movie = planned + pictures + videos - run.vsw_PlanVideo - run.vsw_PlanPictures;
            if (movie >= music_ - tolerance) {
                fitOrMore(movie, [&] {
                    setState(MUSIC_FIT_MOVIE);
                    run.vsw_RunFlags &= ~VSW_RUN_DELETING;
                });
                return;
            }
        } else {
            const int64_t movie = planned + pictures - run.vsw_PlanPictures;
            if (music_ - tolerance <= movie) {
                fitOrMore(movie, [&] { setState(MUSIC_FIT_MOVIE); });
                return;
            }
        }
        // Even all the material falls short by more than the tolerance, so the music is to be cut.
        // Later passes keep the state already chosen. Declining gives MUSIC_FIT_NONE, at which
        // FitMusicToMovie and AppendNextMusicFile return without doing anything.
        if (firstPass) {
            setState(MUSIC_FIT_CUT);
            run.vsw_RunFlags &= ~VSW_RUN_DELETING;
            if (!Automatic(run) && !AnswersOk(IDS_CUT_MUSIC_QUESTION))
                setState(MUSIC_FIT_NONE);
        }
        return;
    }
    if (planned == music_) {
        *more = 0;
        setState(MUSIC_FIT_MOVIE);
        return;
    }
    // The music is shorter than the movie.
    if (!run.vsw_FitToMusic) {
        *more = 0;
        setState(MUSIC_FIT_LOOP);
    } else if (planned - music_ < int64_t(kMissingMusicSeconds) * run.vsw_SampleRate) {
        *more = 0;
        // On a repeat pass the state already holds the outcome of the loop question and must not
        // be overwritten.
        if (firstPass)
            setState(MUSIC_FIT_MOVIE);
    }
}

// Without vsw_FitToMusic the first decision ends the loop, so one file is laid and FitMusicToMovie
// appends more later. With it, each outer round goes through the list until `more` falls to 0.
void InsertMusic(StyleRunState& run, VideoStyleListEntry* style)
{
    if (run.vsw_MusicFiles.empty() || !style || !run.vsw_Project || IsStyleRunCancelled(run))
        return;
    ShowStyleStep(run, "inserting audio files", IDS_INSERTING_MUSIC);
    const uint32_t insertFlags = Automatic(run) ? kAutomaticInsertFlags : kInsertFlags;
    int32_t more = 1;
    bool firstPass = true;
    while (more == 1) {
        // With one file of 4 s, a cross-fade of 5 s and a run starting at 0, the second copy is
        // moved from -1 s to 0 and ends at 4 s again, which the comparison with this value
        // detects.
        const int32_t reachedBefore = MusicLength(run);
        for (size_t i = 0; i < run.vsw_MusicFiles.size() && more == 1; ++i) {
            if (IsStyleRunCancelled(run)) {
                more = 0;
                break;
            }
            PlayListEntry* music = LayMusicFile(run, style, run.vsw_MusicFiles[i], insertFlags);
            MusicFitDecision(run, style, music, &more, firstPass);
        }
        if (firstPass && more == 1) {
            // The movie is longer than the whole list: it loops, fitted only when asked.
            run.vsw_MusicFitState = MUSIC_FIT_LOOP;
            if (!Automatic(run) && !AnswersOk(IDS_LOOP_MUSIC_QUESTION))
                run.vsw_MusicFitState = MUSIC_FIT_NONE;
        }
        firstPass = false;
        // Files shorter than the cross-fade take the music no further: the
        // list would be laid again and again.
        if (more == 1 && MusicLength(run) <= reachedBefore)
            more = 0;
    }
    if (run.vsw_FitToMusic && run.vsw_MusicFitState == MUSIC_FIT_LOOP)
        run.vsw_MusicFitState = MUSIC_FIT_MOVIE;
    UpdateRangeBounds(run);
    (void)ClearRange(run, run.vsw_FirstStart, run.vsw_LastEnd, false);
    MarkChangedTracksForRedraw(run.vsw_Project);
}

// A project may have been closed since, so its pointer is only compared with the listed ones and
// not followed. remove_if tests each entry once, which lets the test collect the survivors in
// `open`. Without SampleBase the whole list is forgotten.
std::vector<ProjektInfo*> UnchangedMusicProjects(StyleRunState& run)
{
    std::vector<ProjektInfo*> open;
    auto& loaded = run.vsw_LoadedMusic;
    const auto gone = [&](const StyleRunState::LoadedMusic& m) {
        bool listed = false;
        if (SampleBase)
            for (const ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_ProjektList))
                listed = listed || p == m.project;
        int64_t size = 0, changed = 0;
        if (!listed || !FileStamp(m.path, &size, &changed) || size != m.size || changed != m.changed)
            return true;
        open.push_back(m.project);
        return false;
    };
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), gone), loaded.end());
    return open;
}

PlayListEntry* AppendNextMusicFile(StyleRunState& run, VideoStyleListEntry* style)
{
    if (!style || !run.vsw_Project || !run.vsw_UseMusic || run.vsw_MusicFitState == MUSIC_FIT_NONE ||
        (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return nullptr;
    UpdateRangeBounds(run);
    PlayListEntry* last = GetLastMusicObject(run.vsw_Project);
    const int64_t movie = int64_t(run.vsw_LastEnd) - run.vsw_FirstStart;
    // A gap of up to 20 s is left open: a 200 s movie with 180 s of music gets nothing more, with
    // 179 s it gets another file.
    if (!last || MusicLength(run) >= movie - int64_t(kMissingMusicSeconds) * run.vsw_SampleRate)
        return nullptr;
    const std::vector<std::string>& files = run.vsw_MusicFiles;
    PlayListEntry* appended = nullptr;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].substr(files[i].find_last_of('/') + 1);
        if (strcasecmp(name.c_str(), last->ple_SourceFileName) != 0 &&
            strcasecmp(files[i].c_str(), last->ple_SourceFileName) != 0)
            continue;
        // The remainder makes the first file follow the last, and lets a list of one file repeat
        // itself.
        if (PlayListEntry* music = LayMusicFile(run, style, files[(i + 1) % files.size()], kAppendInsertFlags))
            appended = music;
    }
    return appended;
}

void FitMusicToMovie(StyleRunState& run, VideoStyleListEntry* style)
{
    ProjektInfo* project = run.vsw_Project;
    if (!style || !project || !run.vsw_UseMusic || run.vsw_MusicFitState == MUSIC_FIT_NONE ||
        (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    const int32_t second = run.vsw_SampleRate;
    SampleInfo* track = GetProjektTrackAt(project, STYLE_MUSIC_TRACK);
    const int64_t movie = int64_t(run.vsw_LastEnd) - run.vsw_FirstStart;
    if (movie < MusicLength(run)) {
        std::vector<PlayListEntry*> music = MusicObjects(project);
        // Goes backwards over a copied list, so removing objects does not disturb the walk. The
        // first piece found to start before the movie's end is shortened or dropped, and ends it.
        for (auto it = music.rbegin(); it != music.rend(); ++it) {
            PlayListEntry* o = *it;
            if (o->ple_StartZeit >= run.vsw_LastEnd) {
                RemovePlayListEntry(track, o);
                continue;
            }
            // A piece that would only sound briefly is dropped rather than cut.
            if (o != music.front() && run.vsw_LastEnd - o->ple_StartZeit < kMissingMusicSeconds * second)
                RemovePlayListEntry(track, o);
            else
                EndAt(project, o, run.vsw_LastEnd);
            break;
        }
    } else if (movie > MusicLength(run)) {
        PlayListEntry* music = nullptr;
        while (MusicLength(run) < movie && !IsStyleRunCancelled(run)) {
            PlayListEntry* appended = AppendNextMusicFile(run, style);
            if (!appended)
                break;
            music = appended;
        }
        if (music && MusicLength(run) >= movie) {
            music->ple_StyleFlags |= STYLE_MARK_STYLED;
            EndAt(project, music, run.vsw_LastEnd);
        }
    }
    if (PlayListEntry* last = GetLastMusicObject(project)) {
        const int32_t length = last->ple_EndZeit - last->ple_StartZeit;
        // The fade-out is as long as the cross-fade, but at least a second and at most the whole
        // piece: 0 gives 1 s, and 5 s on a 3 s piece gives 3 s.
        last->ple_EndOffset = std::min(std::max(style->vsle_Crossfade * second, second), length);
    }
    if (run.vsw_MusicVolume != -1.0)
        for (PlayListEntry* o : MusicObjects(project))
            SetObjectVolumeFloat(o, run.vsw_MusicVolume, false);
    MarkChangedTracksForRedraw(project);
}

void SetOriginalAudioVolumes(StyleRunState& run, VideoStyleListEntry* style)
{
    SampleInfo* track = run.vsw_Project ? GetProjektTrackAt(run.vsw_Project, 1) : nullptr;
    if (!track || !style || !run.vsw_UseMusic || (run.vsw_RunFlags & VSW_RUN_CANCELLED))
        return;
    for (PlayListEntry* o : ObjectsOf(track)) {
        // Only objects wholly inside the run's range are touched; one reaching over either border
        // keeps its volume.
        if (!o->ple_SI || !(o->ple_SI->si_MediaFlags & kOriginalAudioMedia) || o->ple_StartZeit < run.vsw_FirstStart ||
            o->ple_EndZeit > run.vsw_LastEnd)
            continue;
        if (style->vsle_Mute)
            SetObjectVolume(o, 0, false, false, false);
        else if (run.vsw_OrigVolume != -1.0)
            SetObjectVolumeFloat(o, run.vsw_OrigVolume, false);
    }
}
