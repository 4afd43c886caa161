// The previews the effect dialogs show while an effect file is opened with
// nothing of the user's to show it on, written by the program's own writers
// into the default-files folder: a short melody as the wave file the audio
// preview falls back to, and a small landscape clip as a ZQV video.
#pragma once

#include <string>

class ContentSession;

constexpr const char* kAudioPreviewWave = "PreviewAFX.WAV";
constexpr const char* kVideoPreview = "PreviewIFX.zqv";
constexpr int kAudioPreviewRate = 44100;
constexpr int kAudioPreviewSeconds = 4;
constexpr int kVideoPreviewWidth = 320;
constexpr int kVideoPreviewHeight = 240;
constexpr int kVideoPreviewFrames = 50; // two seconds at 25 frames/s

[[nodiscard]] bool WriteAudioPreview(ContentSession& session, const std::string& folder);
[[nodiscard]] bool WriteVideoPreview(const std::string& folder);
