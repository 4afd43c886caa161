// Saving a project under a path. The file is written beside the old one
// under a temporary name and renamed over it only when the whole file is
// written, so a failing save keeps the last good project.
//
// The layout follows the kind of project, not the path: a movie, a sample
// project (header SHDP, its audio lives in a media file), a range project
// (header SRAP, its sample data inside the file) or, through
// SaveDiscProjectFile, a disc project with its movies and menus.
#pragma once

#include "model/records/ModelRecords.h"
#include "projectfiles/MovieProject.h"

// Saves a project under `path` (a .PRV path is not written: true). Track,
// place-holder and chapter data of movies come from `writers` (null: none).
// False on any failure; the file at `path` is then as it was.
[[nodiscard]] bool SaveProjectFile(ProjektInfo* project, const char* path, bool force, uint32_t flags,
                                   const MovieFrameWriters* writers = nullptr);

// Saves a wave project into its own file (pi_DirName, pi_FileName). A
// project whose sound lives in a file gets its header written under the
// ".HDP" form of that name, so the header never replaces the sound; a
// header path that still names one of the project's media files is refused.
[[nodiscard]] bool SaveWaveProjectFile(ProjektInfo* project);
// Saves a movie under its own folder and name after writing the unsaved
// media projects it depends on as wave files; refuses a movie whose media
// cannot be saved (message 1500) and projects that are not movies (1488).
[[nodiscard]] bool SaveProjectChecked(ProjektInfo* project, uint32_t flags, const MovieFrameWriters* writers = nullptr);
// Every object of the track plays a MIDI project that is kept with the
// movie or a media project with a user-chosen name; otherwise message 1500
// names the first media that cannot be saved.
bool CheckTrackMediaSavable(SampleInfo* track);

// Writes a whole RIFF file through `write` into a temporary file in the
// folder of `path` and moves it over `path` when `write` returned 0; the
// temporary file is removed otherwise. The result is write's, or the mmio
// code of the open, close or rename that failed.
// A name beside `path` (same folder, so a rename replaces atomically) that
// no other save of this process uses.
std::string TemporaryPathBeside(const std::string& path);
[[nodiscard]] MMRESULT WriteFileReplacing(const char* path, MMRESULT (*write)(HMMIO file, void* context),
                                          void* context);

// Media file numbers: the built-in picture ("Z14EA941-A4B1.bmp") always
// has ENDLESS; loaders set every other loaded media project to -1 before
// reading a file.
bool IsBuiltInPicture(const ProjektInfo* media);
void ResetMediaFileNumbers();

// ---- chunk writers shared by the layouts (0 or the failing mmio code) ----

// LIST brcs: the named ranges.
[[nodiscard]] MMRESULT SaveBranchesInFile(HMMIO file, ProjektInfo* project);
// LIST crss: the markers with their chapter data and link words.
[[nodiscard]] MMRESULT SaveCursorsInFile(HMMIO file, ProjektInfo* project, const MovieFrameWriters* writers);
// The save time the files record (seconds since 1970): the clock, or a
// fixed time for files that must come out the same on every run, as the
// content the build makes. 0 gives the clock back.
void SetFixedSaveTime(int32_t seconds);
int32_t SaveTimeNow();
bool HasFixedSaveTime();

// PROI and its companions ofnm (wave projects), mpri, atcr and baup.
// pdat, when the project has a date, a date text or date flags.
[[nodiscard]] MMRESULT SaveProjectDateChunk(HMMIO file, const ProjektInfo* project);
[[nodiscard]] MMRESULT SaveProjectInfoInFile(HMMIO file, ProjektInfo* project, int32_t saveTime);
// teq1..teq5, tpq1..tpq5 and comp.
[[nodiscard]] MMRESULT SaveMasterChainInFile(HMMIO file, ProjektInfo* project);

// ---- sample and range projects ----

// The SHDP record (the SRAP one with `rangeHeader`: no names, no reader bit).
void FillSampleProjectHeader(ProjektInfo* project, bool rangeHeader, uint8_t* bytes);
// mcso (checksum of sourceName, or originalName when it is empty) and mcao
// (of originalName, when both are set and differ ignoring case). A checksum
// that cannot be computed leaves its chunk out. MMSYSERR_NOERROR or the
// failing write's code.
[[nodiscard]] MMRESULT SaveChecksumChunks(HMMIO file, const char* sourceName, const char* originalName);
// The layouts below show a failure to the user and answer its mmio code
// (MMSYSERR_INVALPARAM without a project or file).
//
// The RIFF QOWA form of a sample project into an open file. An unchanged
// sample project (pi_Flags 0x10) without `force` is not written:
// MMSYSERR_NOERROR.
[[nodiscard]] MMRESULT SaveSampleProjectToRiffFile(ProjektInfo* project, const char* path, HMMIO file, bool force);
// The RIFF QOWA form of a range project: SRAP, the sample data of every
// sample at the project's length, then ranges, markers and settings.
[[nodiscard]] MMRESULT SaveRangeProjectToRiffFile(ProjektInfo* project, const char* path, HMMIO file);

// ---- disc projects ----

constexpr FOURCC CK_MVPH = mmioFOURCC('M', 'V', 'P', 'H');
constexpr FOURCC LIST_MVPL = mmioFOURCC('M', 'V', 'P', 'L');
constexpr FOURCC LIST_VIPL = mmioFOURCC('V', 'I', 'P', 'L');
constexpr FOURCC LIST_MENL = mmioFOURCC('M', 'E', 'N', 'L');
constexpr FOURCC LIST_SDIP = mmioFOURCC('S', 'D', 'I', 'P');
constexpr FOURCC CK_DPIN = mmioFOURCC('D', 'P', 'I', 'N');
constexpr FOURCC CK_DTIO = mmioFOURCC('D', 'T', 'I', 'O');
constexpr int32_t DISC_ENTRY_RECORD_SIZE = 144;

// The disc chunks answer MMSYSERR_NOERROR, MMSYSERR_INVALPARAM for a missing
// argument, MMIOERR_CANNOTWRITE when the disc layout cannot be written, or
// the failing mmio code.
[[nodiscard]] MMRESULT SaveDiscHeaderChunk(const char* name, HMMIO file, ProjektInfo* disc);
[[nodiscard]] MMRESULT SaveDiscMovieList(const char* name, HMMIO file, ProjektInfo* disc, uint32_t flags, int unused,
                                         int32_t viewCount, const MovieFrameWriters* writers = nullptr);
[[nodiscard]] MMRESULT SaveDiscDataList(const char* name, HMMIO file, ProjektInfo* disc, int32_t viewCount, int option);
[[nodiscard]] MMRESULT SaveDiscEntryChunk(const char* name, HMMIO file, ProjektInfo* disc);
// The whole RIFF QOWA form; a failure is shown to the user.
[[nodiscard]] MMRESULT SaveDiscProjectToRiffFile(ProjektInfo* disc, const char* path, HMMIO file, uint32_t flags,
                                                 int option, const MovieFrameWriters* writers = nullptr);
// Writes the disc project file (temporary file, then renamed).
[[nodiscard]] bool SaveDiscProjectFile(ProjektInfo* disc, const char* path, uint32_t flags, int option,
                                       const MovieFrameWriters* writers = nullptr);
