// Style run steps that add the style's material to the arrangement: the
// transitions between the styled objects, a 3D transition series, an intro
// before and an outro behind them, and the inserts and effects on them,
// each with the transitions its entry brings.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/StyleRun.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>

// Progress of the run after each step.
constexpr int32_t STYLE_PROGRESS_TRANSITIONS = 42;
constexpr int32_t STYLE_PROGRESS_3D_SERIES = 49;
constexpr int32_t STYLE_PROGRESS_INTRO = 56;
constexpr int32_t STYLE_PROGRESS_EFFECTS = 77;
constexpr int32_t STYLE_PROGRESS_OUTRO = 91;

// One transition for the whole movie (the style's Transition file), or a
// transition entry drawn for each styled object; plain cuts at the ends.
void InsertTransitions(StyleRunState& run, VideoStyleListEntry* style);
// The first active 3D series entry's file (in the 3D series folder) on
// every k-th junction of the styled objects, k from the intensity; a series
// that does not fit, unless the user goes on, cancels the run.
void Insert3DSeries(StyleRunState& run, VideoStyleListEntry* style);
// The first active intro entry's file in front of the styled objects; with
// none and the dialog's intro text on, the first object becomes the intro
// under a title of that text.
void InsertIntro(StyleRunState& run, VideoStyleListEntry* style);
// The first active outro entry's file behind the styled objects.
void InsertOutro(StyleRunState& run, VideoStyleListEntry* style);
// The planned inserts and effects on the styled objects.
void ApplyEffectsAndInserts(StyleRunState& run, VideoStyleListEntry* style);
void ApplyInsertEntry(StyleRunState& run, PlayListEntry* object, VideoStyleListEntry* style,
                      VideoStyleEffectEntry* entry);
void ApplyEffectEntry(StyleRunState& run, PlayListEntry* object, VideoStyleListEntry* style,
                      VideoStyleEffectEntry* entry);
// The entry's transition_in before the object and transition_out after it.
void ApplyEntryTransitions(StyleRunState& run, PlayListEntry* object, const VideoStyleEffectEntry* entry);
// Copies of the object or its predecessor on the parallel layers of their
// effects, so that a transition of `length` covers every layer.
void CoverOverlapLayers(ProjektInfo* project, PlayListEntry* object, int32_t length);

// The title carrying the intro's text; null when the run has no intro.
PlayListEntry* FindIntroTitle(StyleRunState& run);
// A title over the objects of the effect link, made from "title.tfx" when
// none of them is a still picture and none lies over the carrier; the
// title, or null.
PlayListEntry* EnsureIntroTitle(StyleRunState& run, PlayListEntry* carrier, int32_t length);

// Every k-th junction of a 3D series: k from the intensity, 1..10.
int32_t SeriesJunctionStep(int32_t intensity);
// Whether a series of `length` fits the objects first..last on every
// `every`-th junction; when not, the user decides (message 6574).
bool Check3DSeriesFit(PlayListEntry* first, PlayListEntry* last, int32_t length, int32_t every);
