// Which demultiplexers and encoders the media libraries have. The answers
// are kept in the user's cache folder together with the stamps of the
// library files they came from (path, size, change time and file number,
// and the loader's library path): while those files stay as they were, a
// start-up finds them there and does not load the media libraries at all.
// A name not answered yet, or a changed library, asks the library and
// writes the answers again. The build leaves the libraries' whole lists
// beside the program, which a fresh user folder starts from: a first start
// need not load them either.
#pragma once

#include <string>

// True when the container library reads every name of the comma-separated list.
bool DemuxersPresent(const char* demuxers);
// True when the codec library has an encoder of this name.
bool EncoderPresent(const char* encoder);

// The file the answers are kept in.
std::string MediaLibraryListPath();
// The list beside the running program's file.
std::string ProgramMediaLibraryListPath();

// Writes every demultiplexer and encoder the libraries have, with their
// stamps, to `path`.
bool WriteMediaLibraryList(const std::string& path);

// DemuxersPresent and EncoderPresent with the user's list and the program's
// list in the files given.
bool DemuxersPresentIn(const char* demuxers, const std::string& userList, const std::string& programList);
bool EncoderPresentIn(const char* encoder, const std::string& userList, const std::string& programList);
