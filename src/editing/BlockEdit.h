// Block edits: delete, cut, copy, extract and paste the span between the
// start and end marker (ri_Left, ri_Right) across a whole project. In a wave
// project they move the sample data of every sample and keep the objects
// of all arrangements that use it on the same sound; in an arrangement they
// split, remove, move and copy the objects of every track. A cut or copy
// replaces the clipboard project of the project's kind ("Clip" or
// "VirtClip"); a paste inserts it.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;

// Track helpers (arrangement time).
int SplitTrackAt(SampleInfo* track, int32_t position);
void InsertSpaceInTrack(SampleInfo* track, int32_t from, int32_t to);
void RemoveTrackRange(SampleInfo* track, int32_t from, int32_t to, bool closeGap);
void CropTrackToRange(SampleInfo* track, int32_t from, int32_t to);
void MoveTrackRangeToTrack(SampleInfo* track, SampleInfo* target, int32_t from, int32_t to);
void RemoveTrackRangeOfOtherSources(SampleInfo* track, int32_t from, int32_t to, ProjektInfo* keep);
void RemoveUnprotectedTrackRange(SampleInfo* track, int32_t from, int32_t to);
bool AreAllObjectsInRange(ProjektInfo* project, int32_t from, int32_t to);

// Sample references of wave projects (frame positions).
void SetAllSampleSizes(ProjektInfo* project, int64_t frames);
int ShiftSampleReferences(SampleInfo* sample, int32_t a, int32_t b, bool remove);
int ShiftProjektSampleReferences(ProjektInfo* waveProject, int32_t a, int32_t b, bool remove);
bool IsSampleRangeInUse(SampleInfo* sample, int32_t from, int32_t to);
bool IsProjektRangeInUse(ProjektInfo* waveProject, int32_t from, int32_t to);

// Block commands.
constexpr UINT BLOCK_TEXT_DELETE = 1591;
constexpr UINT BLOCK_TEXT_CUT = 1593;
constexpr UINT PASTE_BLOCK_COMMAND = 57637;
int DeleteBlock(ProjektInfo* project, UINT textId);
int ExtractBlock(ProjektInfo* project);
int CopyBlockToClipboard(ProjektInfo* project);
ProjektInfo* CutBlockToClipboard(ProjektInfo* project);
ProjektInfo* MoveBlockToClipboard(ProjektInfo* clip, ProjektInfo* project, int32_t from, int32_t to);
// flags: 1 undo snapshot, 2 redraw.
int InsertClipboard(ProjektInfo* project, int32_t count, uint32_t flags);
int PasteBlock(ProjektInfo* project, UINT command, uint32_t flags);
void PasteTrack(ProjektInfo* project, ProjektInfo* clip, SampleInfo* track, SampleInfo* clipTrack, int32_t position,
                int32_t clipLength, int32_t count);
int ClearArrangementTracks(ProjektInfo* project, bool redraw);

int ShowNewProjektFailedMessage();
int ShowClipboardEmptyMessage();
int ShowClipboardZeroMessage();
int ShowTooManyTracksMessage();
