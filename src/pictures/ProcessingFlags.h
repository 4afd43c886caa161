// Process-wide switches of video processing: where video is decoded and
// processed, the flag word the 3D render manager marks, and the debug-flag
// test that chooses the threaded drawing and picture preloading.
#pragma once

#include <atomic>
#include <cstdint>

// Bits of the video-processing flag word.
constexpr uint32_t VIDEO_PROCESSING_READER_FAILED = 0x80; // the 3D render manager reported a reader failure

std::atomic<uint32_t>& VideoProcessingFlags();

// Video is decoded and processed on the CPU: this program has no graphics
// card road. A switch to the CPU therefore finds every reader already there,
// and a switch to the GPU is refused with a trace line.
void SwitchVideoProcessingGpuCpu(int decodeOnGpu, int processOnGpu);

// Tests "system" ThreadedArrangerHandlingFlags: bits within the low four
// need bit 0 and all of themselves; higher bits need any of themselves.
// Always false while the recorder mode is active.
bool IsDebugFlagSet(uint32_t bits);
