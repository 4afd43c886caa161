// Style run steps that change the styled objects of the first track
// themselves: cutting videos into scenes, shortening and deleting scenes
// down to the planned video length, putting the objects in a random order
// and fitting them to the music's beats; and the conversions
// between arrangement positions and positions in a music source.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/StyleRun.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>
#include <vector>

// ---- positions in a music source ------------------------------------------

// The position in a source played at the time factor.
int32_t ToSourcePosition(int32_t position, double factor);
// The bar (or bar and quarter) marker of the source nearest to position
// inside [from, to], all given at the music object's speed; -1 without one.
int32_t NearestBarMarker(ProjektInfo* source, int32_t position, int32_t from, int32_t to, bool preferQuarter,
                         double factor);
// The n-th marker of the type (-1 any) inside [from, to]; -1 without one.
int32_t NthMarker(ProjektInfo* source, int32_t from, int32_t to, int32_t n, int32_t markerType, double factor);

// The length that fitting the styled videos under the music object to its
// bars will cut off; 0 without a beat fitting entry.
int32_t MusicObjectExtraLength(ProjektInfo* project, VideoStyleListEntry* style, PlayListEntry* music);

// The next / previous sound start of the music at or after / before the
// music-local position; -1 without one.
int32_t NextSoundStart(PlayListEntry* music, int32_t position, double factor);
int32_t PrevSoundStart(PlayListEntry* music, int32_t position, double factor);
// How far a cut on the beat lies before the object's end: its transition
// whole when aligned left, half when centred.
int32_t GetBeatAlignOffset(ProjektInfo* project, PlayListEntry* object, VideoStyleListEntry* style,
                           const VideoStyleEffectEntry* entry);

// ---- steps ---------------------------------------------------------------

// Every object starting at or after `from` on the tracks of the movie (the
// music track left out) in start order, the earlier track first where
// starts are equal: the order in which the steps move what lies behind.
std::vector<PlayListEntry*> ObjectsFrom(ProjektInfo* project, int32_t from);

// Gives every junction of the first track a plain cut.
void GivePlainCuts(ProjektInfo* project);
// Cuts the styled videos at the strong scene cuts of their sources (with
// the scene analysis on; a source without any in a video's range is
// analysed first), or else into scenes of the scene entry's random lengths;
// the first and last scenes keep the minimums of their entries.
void CutScenes(StyleRunState& run, VideoStyleListEntry* style);
// Sets a scene-cut marker in the source at every frame of [from, to) whose
// colours changed from the frame before, reading a frame every `step`
// samples; the number of markers set. Escape ends it.
int32_t DetectScenesInVideo(StyleRunState& run, ProjektInfo* source, int32_t from, int32_t to, double step,
                            int32_t index, int32_t count);
// Shortens and deletes styled videos until the planned video length is
// reached; objects never get shorter than the style's shortest scene.
void DeleteScenes(StyleRunState& run, VideoStyleListEntry* style);
// Puts the styled objects in a random order; with the last-object entries
// in use the last object keeps its place.
void ShuffleObjects(StyleRunState& run, VideoStyleListEntry* style);
// The length slider: scales the objects of the first track from the
// arrangement before the last run, videos never beyond their length.
void ScaleObjectLengths(StyleRunState& run, int32_t value);
// Marks (0x10) the styled pictures that are to be repeated so that the
// movie fills the music: as many as the room left by the planned movie
// takes, at most a quarter of the pictures. *pictureBeats receives the
// beats each repetition lasts.
bool ChoosePicturesToRepeat(StyleRunState& run, VideoStyleListEntry* style, int32_t bars, int32_t* pictureBeats);
// In front of every marked object, copies of random inner pictures, each
// marked inserted (0x8).
void InsertPictureRepeats(StyleRunState& run, int32_t copies);
// Makes the objects under each music object end on its bars (or, without
// bar markers, on sound starts), appending music while objects remain.
void FitObjectsToMusic(StyleRunState& run, VideoStyleListEntry* style);
bool FitMusicObjectToBeats(StyleRunState& run, PlayListEntry* music, int32_t bars, int32_t pictureBeats,
                           VideoStyleListEntry* style, const VideoStyleEffectEntry* entry);
bool FitMusicObjectToBars(StyleRunState& run, PlayListEntry* music, int32_t beatLength, VideoStyleListEntry* style,
                          const VideoStyleEffectEntry* entry);
// Fits one object to its entry's lengths and, while beats are fitted, to
// the nearest beat of the music under it; no entry gives the bounds of one
// second up. Marks the object fitted (0x200).
void FitObjectLength(StyleRunState& run, VideoStyleListEntry* style, PlayListEntry* object,
                     const VideoStyleEffectEntry* entry);
