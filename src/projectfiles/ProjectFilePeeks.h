// Small readers that answer one question about a project, object, effect
// or take file without loading it: its header, sample rate, group block,
// first object, media-file records, the media a sample project was made
// from, and whether a take holds a title.
#pragma once

#include "platform/mmio/RiffChunks.h"
#include "projectfiles/ProjectFileRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;

// The group block SCOI of an object or effect file.
bool IsGroupEffectFile(const char* path);
// Its track count (the last SCOI wins); 0 without one.
int32_t ReadGroupTrackCount(const char* path);

// The first non-empty header chunk of any file kind (SOBJ, SRAP, SHDP,
// SVIP, S3FX, MAFX, SAFX, SCFX, SIFX, STFX, trns) read over the header
// defaults, as a FileProjectInfo. False when none was read whole.
bool ReadFileProjectInfoQuick(const char* path, FileProjectInfo* header);
// The id of that first header chunk (CK_STFX: a title effect file); 0
// when the file has none.
uint32_t GetFirstHeaderChunkId(const char* path);
// The header's sample rate, or -1.
int32_t GetProjectFileSampleRate(const char* path);

// What `ReadProjectHeaderValue` answers.
enum class ProjectHeaderValue { TrackCount = 1, MediaFlags = 2, Length = 4 };
// From the first SHDP (track count, media flags or length) or SVIP (track
// count only) of the open file; 0 otherwise.
int64_t ReadProjectHeaderValue(HMMIO file, ProjectHeaderValue what);

// The media file a sample project was made from (SHDP's original name),
// and PROI's project flags when `flags` is given. False when the file
// names none.
bool ReadSampleProjectOriginalName(HMMIO file, std::string* name, uint32_t* flags);
// The same record of a sample project file, read from `file` when it is
// open, else from the file at `path`: 1 with the source path and the
// flags, 0 when the file cannot be read or names no source.
int ReadHdpSourceRecord(const char* path, HMMIO file, std::string* source, uint32_t* flags);

// The first object of an object file: its media (first media-file record's
// folder and name) and its source range. False when none was read.
struct ObjectFileFirstObject {
    std::string mediaPath;
    int64_t startSample = 0;
    int64_t endSample = 0;
};
bool ReadObjectFileFirstObject(const char* path, ObjectFileFirstObject* out);

// The media-file records of an object file (file kind 103), in file order;
// false when the file is no object file or holds none.
bool ReadObjectFilePhysicalList(const char* path, std::vector<PhysicalFileRecord>* records);
int CountObjectFilePhysicalFiles(const char* path);
// One media-file record whose name ends in .HDP, .WAV or .SYN.
bool IsSingleAudioObjectFile(const char* path);
// The movie holds exactly one object, and it plays audio.
bool HasSingleAudioObject(ProjektInfo* movie);

// A ".TAK" file one of whose media-file records is a title; the answer for
// the path asked last is kept.
bool TakeFileHasTitle(const char* path);
