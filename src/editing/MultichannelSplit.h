// Splitting a wave file of more than two channels into stereo pairs: each
// pair of channels becomes a wave project with a wave file of its own next
// to the target path (an odd last channel a mono one). Reads the RIFF
// structure itself, with the RF64 sizes of files beyond 4 GB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct ProjektInfo;

// The chunk's size in `size` (64-bit; a "data" chunk's from "ds64" in an
// RF64 file); true when found. Chunks are skipped with their pad byte.
bool FindRiffChunk(std::FILE* file, const char* id, int64_t* size, bool stopAtData);
// layout 1 mono files, 2 stereo pairs; false when refused (overwrite
// declined, no disk space) or for another layout.
bool CreateChannelPairProjects(int32_t count, const char* folder, const char* source, std::vector<ProjektInfo*>& out,
                               const char* baseName, int64_t frames, int32_t bits, int32_t rate, int layout,
                               int32_t firstIndex, int32_t fileCount);
// The projects made (first the pairs, then an odd last channel alone); the
// result is always 0, as the loader expects.
int SplitMultichannelWave(std::vector<ProjektInfo*>& projects, const char* source, const char* target);
