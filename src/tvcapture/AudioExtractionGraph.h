// The graph that decodes a media file's sound into a wave file: the file
// source ("AsyncReader"), the statistics filter "Audio Statistics" that
// hands every buffer to the progress, the wave multiplexer "WavDest" and
// the file writer "WavFileWriter" that names the wave file.
#pragma once

// Writes the wave file of the source's first sound stream and, when an
// overview path is given, the overview (".H0") of that path. The progress
// (may be null) gets the fraction of the expected bytes received with
// every eighth buffer and about every half second, and stops the run by
// answering false. S_OK when the stream was written whole; E_POINTER
// without a path; E_FAIL when no decoder reads the file's sound or nothing
// reached the wave; E_ABORT when the progress stopped it (the wave is then
// closed as far as it came); the graph's own error codes otherwise, which
// leave neither file.
int ExtractAudioThroughGraph(const char* source, const char* wave, const char* overview,
                             bool (*progress)(void* context, double done), void* context);
