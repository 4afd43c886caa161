// The table of view modes: for each of a project's four draw modes a flags
// word that decides what the drawing shows (timeline or slides, contents,
// captions) and an options word.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Flags of a view mode.
constexpr uint32_t VM_CONTENTS = 0x1;           // waveforms, thumbnails and pictures are drawn
constexpr uint32_t VM_CAPTION_NAME = 0x2;       // captions show the object's name
constexpr uint32_t VM_CAPTION_FILE = 0x4;       // captions show the source file's name
constexpr uint32_t VM_NO_GRID = 0x8;            // no grid lines or ruler labels
constexpr uint32_t VM_OBJECT_BACKGROUND = 0x10; // bodies take the object's background colour
constexpr uint32_t VM_ZERO_LOWER_BOUND = 0x20;  // a body's lower value bound is 0
constexpr uint32_t VM_SLIDES = 0x100;           // storyboard layout: slides instead of a time axis
constexpr uint32_t VM_CAPTION_TEMPO = 0x400;    // captions show the source's tempo
// A cached object picture also depends on its first and last source sample,
// and the ruler's label step is at least the widest video thumbnail.
// The same bit marks the arranger mode used while the DrawModeArranger
// setting is off (VM_ARRANGER_DEFAULT).
constexpr uint32_t VM_SOURCE_RANGE_CACHED = 0x2000;
constexpr uint32_t VM_NO_AUTO_SCROLL = 0x8000; // a drag past the edges does not scroll
// One storyboard object drawn into a foreign DC; the same bit marks the
// arranger mode used while the DrawModeArranger setting is on (VM_ARRANGER_ALT).
constexpr uint32_t VM_FOREIGN_DC = 0x10000;
constexpr uint32_t VM_STEREO_SPLIT = 0x2000000; // the channels of stereo waveforms are shown apart

// Options of a view mode.
constexpr uint32_t VM_OPTION_SHARED_DC = 0x2; // all views draw into the DC of view 0

// A mode's flags and options read as one 64-bit word, the options above.
constexpr uint64_t VM_STORYBOARD = VM_SLIDES;
constexpr uint64_t VM_ARRANGER_DEFAULT = VM_SOURCE_RANGE_CACHED;
constexpr uint64_t VM_ARRANGER_ALT = VM_FOREIGN_DC;
constexpr uint64_t VM_NO_CYCLE = 1ull << 32; // skipped when the modes are cycled
// Served by the multi-line storyboard window; the same bit is
// VM_OPTION_SHARED_DC, so such a mode draws into the arranger window's DC.
constexpr uint64_t VM_WND_MLSTORYBOARD = 1ull << 33;
constexpr uint64_t VM_WND_STORYBOARD = 1ull << 34; // served by the storyboard window
constexpr uint64_t VM_KEEP_LAYOUT = 1ull << 35;    // a switch here keeps the special window layout

struct ViewModeEntry {
    uint32_t flags = 0;
    uint32_t options = 0;
    uint64_t displayOptions = 0;
};

constexpr int32_t kViewModeCount = 4;

// The entry of a draw mode; null outside 0..3.
ViewModeEntry* GetViewModeEntry(int32_t drawMode);
// Fills the table: every mode draws object contents (waveforms,
// thumbnails, pictures) over the objects' own colours, captioned with their
// names; mode 0 is the arranger, 1 the storyboard, 2 the second arranger
// (left out of the cycle) and 3 the multi-line storyboard. Without it every
// mode draws bare objects.
void SetDefaultViewModes();
// The 64-bit word of a mode; 0 outside 0..3.
uint64_t DrawModeBits(int32_t drawMode);
bool DrawModeHas(int32_t drawMode, uint64_t bit);
// The lowest mode whose word has the bit; -1 when none.
int32_t FirstDrawModeWith(uint64_t bit);
// The flags of the project's draw mode; 0 without a project or for a mode
// outside the table.
uint32_t GetViewModeFlags(const ProjektInfo* project);
// The display options word of the project's draw mode; 0 without a
// project or for a mode outside the table, where setting keeps nothing.
uint64_t GetViewDisplayOptions(const ProjektInfo* project);
void SetViewDisplayOptions(const ProjektInfo* project, uint64_t options);

// Only the first track of a project is laid out as slides.
bool IsStoryboardViewMode(int32_t trackNumber, const ProjektInfo* project);
bool IsObjectInStoryboardMode(const SampleInfo* track, const ProjektInfo* project);
bool IsProjectInSlideLayout(const ProjektInfo* project);
bool IsObjectSelected(const PlayListEntry* object);
