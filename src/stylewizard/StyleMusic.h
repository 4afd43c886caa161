// The music of a style run: the files of the wizard's list laid one after
// the other on the music track with the style's cross-fade, the decision
// whether the movie is fitted to them, the music cut or extended to the
// movie's end with a fade-out, and the volumes of music and original audio.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/StyleRun.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>
#include <vector>

// vsw_MusicFitState: no fitting, music looped under the movie, music cut to
// the movie, movie fitted to the music.
constexpr int32_t MUSIC_FIT_NONE = 0;
constexpr int32_t MUSIC_FIT_LOOP = 1;
constexpr int32_t MUSIC_FIT_CUT = 2;
constexpr int32_t MUSIC_FIT_MOVIE = 3;

// The styled audio objects of the music track.
PlayListEntry* GetLastMusicObject(ProjektInfo* project);
// The fit decision after one more music file: *more drops to 0 once no
// further music is needed. The beat fitting's surplus under the music
// counts against the plan.
void MusicFitDecision(StyleRunState& run, VideoStyleListEntry* style, PlayListEntry* music, int32_t* more,
                      bool firstPass);
// Lays the list's files on the music track, repeating the list while the
// movie needs more.
void InsertMusic(StyleRunState& run, VideoStyleListEntry* style);
// The list's file after the last music object's, cross-faded behind it;
// null when the music already reaches the movie's end.
PlayListEntry* AppendNextMusicFile(StyleRunState& run, VideoStyleListEntry* style);
// The wave projects of music laid by earlier runs whose files are unchanged
// since they were loaded: a next run may find them open instead of loading
// the files again. The others are forgotten.
std::vector<ProjektInfo*> UnchangedMusicProjects(StyleRunState& run);
// Surplus music removed, the last piece ending with the movie and fading
// out, and the balance volume of the music.
void FitMusicToMovie(StyleRunState& run, VideoStyleListEntry* style);
// The original audio below the movie muted for the style or set to the
// balance volume.
void SetOriginalAudioVolumes(StyleRunState& run, VideoStyleListEntry* style);
