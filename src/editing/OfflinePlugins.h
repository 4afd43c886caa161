// The program-wide offline plug-in chain and its destructive run over a
// range of a wave project: the range is read block by block, run through
// the chain's plug-ins and written back in place.
#pragma once

#include <cstdint>

struct ProjektInfo;
class FilterGraph;

// The offline chain (none until one is made for a project), and the
// variable that holds it, for its editor.
FilterGraph* GetOfflineChain();
FilterGraph** OfflineChainSlot();
// Closes an earlier offline chain and makes an empty one for the project.
FilterGraph* CreateOfflineChain(ProjektInfo* project);
void CloseOfflineChain();
// Applies the offline chain to frames [start, start + length) of the wave
// project (an interleaved stereo sample, a pair of mono samples, or one
// mono sample) and rebuilds the overviews of the range. The number of
// blocks of 8192 frames run; 0 without a chain or a range.
int32_t ProcessOfflineRange(ProjektInfo* project, int32_t start, int32_t length);

// While the preview is on, the played buffers of the offline chain's
// project are heard through the chain; the project itself stays as it is.
void SetOfflinePreview(bool on);
bool IsOfflinePreviewOn();
void PreviewOfflineBuffer(ProjektInfo* project, int16_t* values, int32_t frames, int channels);
// The play units' hook for the preview.
void InstallOfflinePreview();
void RemoveOfflinePreview();
