// The program-wide stream player of the plain file preview: the sound of a
// compressed or streamed file decoded by the import's media reader straight into
// the audio engine's preview unit, and the filler that unit calls for it
// and for the Ogg preview.
#pragma once

#include <cstdint>

// Closes the player before, then opens the file and starts its sound.
// False when no reader decodes its sound (or it is not 16-bit mono or
// stereo) or the output does not start.
bool OpenVideoStreamPlayer(const char* path);
// Stops the player's sound when it still plays and deletes the player.
void CloseVideoStreamPlayer();
bool IsVideoStreamPlayerOpen();

// The filler of the preview units that play from a reader: kind 41 the Ogg
// preview's decoder, kind 42 the stream player. The bytes decoded.
int32_t FillPreviewFromReader(int32_t kind, void* reader, void* buffer, int32_t bytes);
