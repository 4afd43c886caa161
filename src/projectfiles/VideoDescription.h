// The video description file (.AVD) kept beside a media file so that it
// opens again without a scan: the reader's data record and private data,
// the recording's markers, the commercial detection's frame analysis, the
// programme-guide record with its picture, separately recorded audio, and
// the media file's checksum, by which a description of a changed file is
// refused. The frame-analysis (LIST fran) and programme-guide (LIST epgi)
// lists are written here for every file kind that carries them.
#pragma once

#include "platform/mmio/RiffChunks.h"
#include "platform/win32/Types.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ProjektInfo;
struct ReaderFrameBuffer;

constexpr FOURCC LIST_FRAN = mmioFOURCC('f', 'r', 'a', 'n');
constexpr FOURCC LIST_EPGI = mmioFOURCC('e', 'p', 'g', 'i');
constexpr FOURCC CK_HOAN = mmioFOURCC('H', 'O', 'A', 'N');
constexpr FOURCC CK_VDPR = mmioFOURCC('v', 'd', 'p', 'r');
constexpr FOURCC CK_VDP2 = mmioFOURCC('v', 'd', 'p', '2');
constexpr FOURCC CK_VPSD = mmioFOURCC('v', 'p', 's', 'd');

// The commercial detection's results: four words, a list of pairs and a
// list keyed by its first two values.
struct FrameAnalysis {
    int32_t words[4] = {};
    std::vector<std::array<int32_t, 2>> pairs;
    std::map<std::pair<int32_t, int32_t>, int32_t> keyed;
};

constexpr int PROGRAM_GUIDE_TEXT_COUNT = 11;
constexpr int32_t PROGRAM_GUIDE_TEXT_MAX = 4000;
// The programme-guide record of a recording: eleven texts (title, subtitle,
// ...), six values and a picture (a bitmap header and its pixel rows,
// empty when none).
struct ProgramGuideRecord {
    std::string texts[PROGRAM_GUIDE_TEXT_COUNT];
    int32_t values[6] = {};
    std::vector<uint8_t> picture;
};

[[nodiscard]] MMRESULT SaveFrameAnalysisList(const FrameAnalysis& analysis, const char* name, HMMIO file);
// Adds the list's entries to `analysis`; Damaged on a short read.
[[nodiscard]] ChunkRead LoadFrameAnalysisList(FrameAnalysis* analysis, const char* name, HMMIO file,
                                              const MMCKINFO& list);
// Texts are written only when not empty.
[[nodiscard]] MMRESULT SaveProgramInfoList(const ProgramGuideRecord& record, const char* name, HMMIO file);
// Reads every LIST epgi at the top of the file's QOWA form. False for a
// text longer than PROGRAM_GUIDE_TEXT_MAX or a short read.
[[nodiscard]] bool LoadProgramInfoList(ProgramGuideRecord* record, const char* name, HMMIO file);

// Writes the .AVD of the project's media file, or without a project of
// `path` with `record`. 0 on success, else the failing mmio code.
[[nodiscard]] MMRESULT WriteVideoDescriptionFile(ProjektInfo* project, const char* path, ReaderFrameBuffer* record);
enum class DescriptionLoad {
    Loaded,   // read (or not a QOWA file: nothing to use)
    Missing,  // no description file, or arguments missing
    Rejected, // damaged, or made for another version of the media file
};
// Reads the .AVD into the project (its reader data record, markers, frame
// analysis, programme guide and recorded audio), or without a project the
// reader data record into `record`.
[[nodiscard]] DescriptionLoad LoadVideoDescriptionFile(ProjektInfo* project, const char* path,
                                                       ReaderFrameBuffer* record);

// The folder and name of every media-file record of the open project file,
// sorted without case. False on a short read.
[[nodiscard]] bool ListMediaFilesOfProjectFile(const char* path, HMMIO file, std::vector<std::string>* list);
