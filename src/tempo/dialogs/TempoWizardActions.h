// What the tempo and bar wizard does to the arrangement on Apply: the
// object split at the bars of its material, its speed adapted to the
// arrangement's tempo (by time-stretch or by sample-rate conversion), or
// the arrangement given the tempo of the file.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;
struct TempoStretchContext;

// Asks when the tempo is below half or above twice the arrangement's; true to go on.
bool TempoRatioAccepted(double tempo, ProjektInfo* arrangement);
void RunBpmWizardActions(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement);
bool ApplyFileTempo(PlayListEntry* object, ProjektInfo* arrangement);
// Each answers whether the object's speed was changed; on success an
// arrangement without an initial tempo takes its tempo as the initial one.
bool AdaptObjectSpeed(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement);
bool StretchObjectToTempo(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement);
bool ResampleObjectToTempo(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement);
// The object split at its bars and its span mixed down alone into a new
// sample project placed as a new object on its track; true when made.
bool MixdownToStretchedCopy(TempoStretchContext& context, PlayListEntry* object, ProjektInfo* arrangement);
// The main window's command that mixes the arrangement's range down into
// the dialog state's target sample project (its audio and its ".HDP") and
// places it as a new object on the target track.
constexpr unsigned kMixRangeToTrackCommand = 34900;
// What that command does: the new object (also kept as the dialog state's
// new object), null when nothing was made.
PlayListEntry* MixRangeToTargetTrack(ProjektInfo* arrangement);
// Splits the object at the bar markers of its material, the pieces named
// " R001" and on; colourFlag colours them from the wizard's colours.
bool SplitObjectAtBars(TempoStretchContext& context, ProjektInfo* wave, ProjektInfo* arrangement, PlayListEntry* object,
                       bool colourFlag);
// The bar markers of the wave (rising, at most `maximum`, -1 for all) into
// the dialog state's position list; true when it holds one.
bool CopyBarPositionsFromPhysicalProject(ProjektInfo* wave, int32_t maximum);
// The first bar marker of the wave in list order, -1 when none.
int32_t FirstBarPosition(ProjektInfo* wave);
// The offset from p to the nearer line of the arrangement's bar grid at
// the tempo (the earlier on a tie); 0 on a line or when the later line is
// at or past the arrangement's end.
int32_t NearestGridOffset(ProjektInfo* wave, ProjektInfo* arrangement, int32_t p, double tempo,
                          int32_t* gridPosition = nullptr, int32_t* barLength = nullptr);
// Moves the object by d in the arrangement; grow lets the arrangement grow
// to hold it, else its end is cut at the arrangement's end.
void ShiftObjectInTime(PlayListEntry* object, int32_t d, bool grow);
