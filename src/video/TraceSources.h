// The module names the video code's trace lines and frame allocations carry.
// They are the names the traces have always shown, so one name covers every
// file its module's code now lives in.
#pragma once

inline constexpr const char* kVideo0DrawSource = "Video0_draw";
inline constexpr const char* kVideo0ThreadedSource = "Video0_threaded";
inline constexpr const char* kVideo0TimeSource = "Video0_time";
inline constexpr const char* kVideo1Source = "Video1";
inline constexpr const char* kVideo2Source = "Video2";
inline constexpr const char* kVideo3Source = "Video3";
inline constexpr const char* kVideo4Source = "Video4";
inline constexpr const char* kReaderFramesSource = "ReaderFrames";
