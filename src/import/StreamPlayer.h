// The program-wide stream player of the plain file preview: the sound of a
// compressed or streamed file decoded by the import's media reader straight into
// the audio engine's preview unit, and the filler that unit calls for it
// and for the Ogg preview. Also the tests that send a file this way.
#pragma once

#include <cstdint>
#include <string>

// The extensions whose sound the system's decoders are asked for.
inline constexpr const char* DIRECTSHOW_AUDIO_EXTENSIONS = "MP3|WMA|WMV|ASF|MPG|MPA|M2A|M1A|WAV|AVI|QMP|MP2|AC3";

// ".mpg", ".asf", ".avi" or ".wmv", without case.
bool IsDirectShowVideoFile(const char* path);
// ".MP3", without case.
bool IsMp3File(const char* path);
// One whole entry of the decoders' audio list. A ".wma" file only when a
// decoder of its sound is at hand; otherwise the user is told (1728).
bool IsDirectShowAudioFile(const char* path);
// A file that opens and passes the video or the audio test.
bool IsDirectShowMediaFile(const char* path);
// The MP4 family, camcorder transport streams and AAC sound.
bool IsMp4FamilyFile(const char* path);

// Closes the player before; opening the file that plays stops it and opens
// nothing. Otherwise opens the file and starts its sound, sending the
// play-state start; a video file's pictures go to the video monitor (it
// plays as sound when they cannot be read, and as pictures alone without
// sound). False when neither its sound (16-bit mono or stereo) nor its
// pictures can be read, or the output does not start.
bool OpenVideoStreamPlayer(const char* path);
// The transport's timer: a video's picture at the time its sound (or, without
// sound, the clock) has reached; past its last picture the player ends.
void VideoStreamTick();
// Stops the player's sound when it still plays (sending the play-state
// stop) and deletes the player.
void CloseVideoStreamPlayer();
// A player that plays; its sound running out ends it.
bool IsVideoStreamPlayerOpen();
// The file of the playing player, empty when none.
std::string GetVideoStreamPlayerPath();

// The filler of the preview units that play from a reader: kind 41 the Ogg
// preview's decoder, kind 42 the stream player, kind 104 the CD preview.
// The bytes decoded.
int32_t FillPreviewFromReader(int32_t kind, void* reader, void* buffer, int32_t bytes);
