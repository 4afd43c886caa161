// Which demultiplexers the media library reads. The answers are kept in the
// user's cache folder together with the stamp of the library file they came
// from (its path, size, change time and file number, and the loader's
// library path): while that file stays as it was, a start-up finds them
// there and does not load the media library at all. A name not answered
// yet, or a changed library, asks the library and writes the answers again.
// The build leaves the library's whole list beside the program, which a
// fresh user folder starts from: a first start need not load it either.
#pragma once

#include <string>

// True when the library reads every name of the comma-separated list.
bool DemuxersPresent(const char* demuxers);
// The same with the user's list and the program's list in the files given.
bool DemuxersPresentIn(const char* demuxers, const std::string& userList, const std::string& programList);

// The file the answers are kept in.
std::string DemuxerListPath();

// The list beside the running program's file.
std::string ProgramDemuxerListPath();

// Writes every demultiplexer the library has, with its stamp, to `path`.
bool WriteLibraryDemuxerList(const std::string& path);
