// The tracks of a wave project drawn as strips into a control of a dialog:
// the audio record window, the tempo finders and the gate effect dialog
// show the project this way, each strip in a sunken frame with its time
// grid, and the strip records then describe where the strips lie in the
// dialog, for the markers and the mouse handlers.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"

#include <cstdint>

// The dialogs' controls the strips fill.
constexpr int kRecordStripsControl = 854;
constexpr int kTempoStripsControl = 728;

enum class WaveStripVariant {
    Plain,      // the record window
    Tempo,      // the tempo finders: their colours and beat marks
    LevelScale, // the gate effect dialog: a coloured level scale behind the waveform
};

// The colours of the tempo finders' strips; the dialogs may change them.
struct TempoStripColours {
    COLORREF background = RGB(192, 192, 192);
    COLORREF waveform = RGB(0, 0, 128);
};
TempoStripColours& GetTempoStripColours();

// A tempo finder is open: the tap-tempo dialog or the tempo dialog.
bool IsTempoFinderShown();

// One-pixel lines around the strip, white at the right and bottom, black at
// the left and top; not for a movie's strips.
void DrawSunkenFrame(CDC* dc, const ProjektInfo* project, const TrackViewRect& strip);
// Groups of 16 coloured cells across the strip, from dark red over yellow,
// green and blue to purple.
void DrawLevelScale(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, int32_t groups);
// One strip of the variant; it then counts as drawn. levelGroups is the
// level scale's count of groups.
void DrawWaveProjectStrip(CDC* dc, ProjektInfo* project, SampleInfo* track, TrackViewRect* strip, bool drawRuler,
                          WaveStripVariant variant, int32_t levelGroups = 1);

// The strips of every view over control 854 of the dialog, then the markers
// and the gadgets.
void DrawWaveProjectInControl(ProjektInfo* project, CWnd* dialog);
// The strips of view 0 over the control (control 728 when none is given),
// drawn off screen and copied with the ruler band above the control.
void DrawWaveProjectInControlBuffered(ProjektInfo* project, CWnd* dialog, CWnd* control);

// What the gate effect dialog shows of its project.
struct WaveRectRequest {
    ProjektInfo* project = nullptr;
    int32_t start = 0;
    int32_t end = 0;
};
// The level-scale strips of every view inside the rectangle of the dialog.
void DrawWaveProjectInRect(const WaveRectRequest& request, CWnd* dialog, const RECT& rect, int32_t levelGroups);

// Draws again every strip whose value or time range changed since it was
// drawn; 1 when one was.
int RedrawTracksWithChangedRange(CDC* dc, ProjektInfo* project);
