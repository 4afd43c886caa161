// The one entry through which every file the program opens is loaded:
// LoadProject identifies the file, reuses a loaded project of it, hands a
// movie project to the project-file reader, a disc project to the disc
// authoring, a preview project (".PRV") to the smart preview, and any
// other (physical) file to the loading step of its kind, framed by the
// steps of the load mode. Results are COM-style codes; the loader never
// throws.
#pragma once

#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectFinder.h"
#include "projectfiles/ProjectReader.h"

#include "platform/mmio/Mmio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;

// Load modes.
constexpr int LOAD_MODE_EDIT = 1;      // opened by the user, added to an arrangement
constexpr int LOAD_MODE_MEDIA = 2;     // media of a project being read
constexpr int LOAD_MODE_AUXILIARY = 3; // auxiliary file of a project being read (previews)
constexpr int LOAD_MODE_WIZARD = 4;
constexpr int LOAD_MODE_STANDALONE = 5;

// Load flags.
constexpr DWORD LF_PREVIEW = 0x1;
constexpr DWORD LF_NO_REUSE = 0x2;
constexpr DWORD LF_REUSE_ALL_KINDS = 0x4;
constexpr DWORD LF_SHOW_ERRORS = 0x8;
constexpr DWORD LF_NOT_WORKING_MOVIE = 0x10;
constexpr DWORD LF_NO_VIDEO_COPY = 0x20;
constexpr DWORD LF_HAS_SAMPLE_PROJECT = 0x40;
constexpr DWORD LF_WRITE_MISSING_WAVE = 0x80;
constexpr DWORD LF_SEARCH_TREE = 0x100;
// Load options.
constexpr DWORD LO_NO_SOURCE_SUBSTITUTE = 0x800;
constexpr DWORD LO_MOVIE_BY_CONTENT = 0x1000;
constexpr DWORD LO_NO_SURROUND = 0x10000;
constexpr DWORD LO_SURROUND = 0x20000;
constexpr DWORD LO_UNATTENDED = 0x100000;

ProjektInfo* LoadProject(const char* path, int loadMode, ProjektInfo* parentProject, DWORD loadFlags, DWORD loadOptions,
                         int videoArg, float tempo, const CFileType* fileType);
ProjektInfo* LoadProjectDefault(const char* path, const CFileType* fileType, DWORD loadFlags, DWORD loadOptions);
HRESULT LoadProjectEx(ProjektInfo** out, const char* path, int loadMode, ProjektInfo* parentProject, DWORD loadFlags,
                      DWORD loadOptions, int videoArg, float tempo, const CFileType* fileType);
void GetLastMissingFileName(char* buffer);

// The colour key of a file's base name (a COLORREF; case ignored); an
// editing load keeps the key of the file it loaded as the program-wide
// running colour index of new objects.
uint32_t ComputeFileNameKey(const char* path);
uint32_t GetLastLoadedFileNameKey();
void SetLastLoadedFileNameKey(uint32_t key);

// Asks the project's media reader whether its file is still being written
// and keeps the answer in bit 0x10 of pi_Flags2; true while it grows. A
// project whose reader cannot be asked keeps its bit (false).
bool RefreshProjektGrowingFlag(ProjektInfo* project);

// The file name last chosen in the open-file requester (the open commands
// keep it); after an editing load a different wave project of that name
// is closed.
void SetLastRequesterFileName(const char* name);

// The global compressed-audio mode (bits 1, 2, 4: Ogg through a reader;
// 8: Ogg and MP3 through a reader in load mode 3).
void SetCompressedAudioMode(DWORD mode);
DWORD GetCompressedAudioMode();

class CProjectLoader {
public:
    CProjectLoader(const char* path, const CFileType* fileType);
    CProjectLoader(const char* path, const char* searchPath1, const char* searchPath2, const char* searchPath3,
                   const char* searchPath4);
    virtual ~CProjectLoader() = default;

    void Reset();
    HRESULT Load(ProjektInfo** out, int loadMode, ProjektInfo* parentProject, DWORD loadFlags, DWORD loadOptions,
                 int videoArg, float tempo);
    HRESULT FinishVirtualProjectLoad(ProjektInfo* project, DWORD loadFlags, DWORD loadOptions);

    const CProjectFileName& FileName() const { return m_FileName; }
    const CFileType& FileType() const { return m_FileType; }

private:
    HRESULT LoadDiscProject(ProjektInfo** out, DWORD flags, DWORD options);
    HRESULT LoadPreviewProject(ProjektInfo** out, ProjektInfo* parent, DWORD flags, DWORD options);
    HRESULT LoadVirtualProjectGuarded(ProjektInfo** out, int mode, DWORD flags, DWORD options);
    HRESULT LoadVirtualProject(ProjektInfo** out, int mode, DWORD flags, DWORD options);
    HRESULT LoadPhysicalFileGuarded(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options,
                                    int videoArg, float tempo);
    HRESULT PrepareByMode(int mode, ProjektInfo* parent, DWORD* flags, DWORD* options);
    HRESULT PrepareForEditing(int mode, ProjektInfo* parent, DWORD* flags, DWORD* options);
    HRESULT PrepareProjectMedia(ProjektInfo* parent, DWORD* flags, DWORD* options);
    HRESULT LoadPhysicalFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options, int videoArg,
                             float tempo);
    HRESULT FinishByMode(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options, float tempo);
    HRESULT FinishForEditing(ProjektInfo** out, ProjektInfo* parent, DWORD flags, DWORD options, float tempo);
    HRESULT FinishProjectMedia(ProjektInfo** out);
    HRESULT DetectType(int mode, DWORD flags, DWORD options);
    bool CheckFileAccess(int mode, DWORD flags);
    HRESULT FindLoadedProject(ProjektInfo** out, ProjektInfo* parent, int mode, DWORD flags, DWORD options);
    HRESULT FindRelatedProjectByType(CProjectFileName* name, int mode, DWORD flags, DWORD options);
    HRESULT FindRelatedProject(CProjectFileName* name, int mode, DWORD flags, DWORD options);
    static bool ConfirmSampleProjectOfChangedMedia(const char* sampleProject, const char* media, DWORD options);
    HRESULT FindMissingFile(char* out, ProjektInfo* parent, DWORD* flags, DWORD options);
    void AfterPhysicalLoad(ProjektInfo** out, int mode, DWORD flags, DWORD options);
    void ShowLoadError(const char* path, int kind, DWORD flags, DWORD options, const char* extra);
    void SetMissingFileName(const char* name);

    // The loading steps of the physical files.
    HRESULT LoadSampleProjectFiles(ProjektInfo** out, int mode, const CProjectFileName& name, DWORD flags,
                                   DWORD options);
    HRESULT LoadWaveFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options, float tempo);
    HRESULT LoadWaveFileFull(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags);
    HRESULT LoadWavePreview(ProjektInfo** out, ProjektInfo* parent);
    HRESULT LoadCompressedAudioFile(ProjektInfo** out, int mode, ProjektInfo* parent, float tempo);
    HRESULT LoadOggFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options);
    HRESULT LoadType43File(ProjektInfo** out);
    HRESULT LoadCdAudioTrack(ProjektInfo** out, ProjektInfo* parent);
    HRESULT LoadMidiFile(ProjektInfo** out, ProjektInfo* parent);
    HRESULT LoadPictureAsProject(ProjektInfo** out, ProjektInfo* parent, DWORD flags);
    HRESULT LoadVideoFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options, int videoArg,
                          char* extraText);
    HRESULT LoadTitleFile(ProjektInfo** out, ProjektInfo* parent);
    HRESULT LoadVideoEffectFile(ProjektInfo** out, const char* name, int mode, ProjektInfo* parent);
    HRESULT LoadObjectFile(ProjektInfo** out, int mode, ProjektInfo* parent);
    HRESULT Load3DTransitionFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options);
    HRESULT LoadAudioWithReader(ProjektInfo** out, int mode, ProjektInfo* parent, const char* file, const char* name);

    CProjectFileName m_FileName;
    CProjectFileName m_RelatedProjectName;
    CProjectFileName m_SearchPath[4];
    CFileType m_FileType;
    int32_t m_RelatedProjectFound = 0;
    int32_t m_PathReplaced = 0;
};

// Derived names of media files: the sample project (placement 1: in the
// hard-disk work folder; parts 1: three surround parts) made unique, and
// the wave file beside the media. Empty text when no free name exists.
void ComposeProjectFileName(char* out, const char* mediaPath, int placement, int parts);
void MakeWaveNameForMedia(char* out, const char* mediaPath);
// Makes a wave file from another audio file: MMSYSERR_NOERROR or the
// failing mmio code.
[[nodiscard]] MMRESULT ConvertSourceToWave(const char* targetWave, const char* source);
// Decodes an Ogg Vorbis file into a 16-bit PCM wave file: MMSYSERR_NOERROR,
// MMIOERR_FILENOTFOUND, MMIOERR_INVALIDFILE when no reader takes the file,
// MMIOERR_CANNOTOPEN when the wave file cannot be created, or
// MMIOERR_CANNOTWRITE when the audio does not fit a wave file or a read or
// write fails (the wave file is then removed).
[[nodiscard]] MMRESULT DecodeOggToWave(const char* targetWave, const char* source);

// The media files of a movie being read (the records of its LIST phys):
// each is loaded through the loader in mode 2 with the movie as parent; a
// file that cannot be found is asked for (CLoadFileMissingDlg). Fits the
// project reader's LoadPhysicalFiles entry.
[[nodiscard]] MediaLoad LoadMovieMediaFiles(ProjektInfo* movie, std::vector<PhysicalFileRecord>& records,
                                            const char* projectPath, void* mediaArgument, uint32_t loadFlags);
// The media project loaded for record i of the last LoadMovieMediaFiles run
// of the movie (null when skipped or no longer loaded).
ProjektInfo* GetLoadedMediaProject(ProjektInfo* movie, size_t index);
// Forgets what the movie's loads kept (its loaded media, its skipped files):
// the movie is going away.
void ForgetMovieLoads(ProjektInfo* movie);
// The media files the movie's loads went on without (the user skipped
// them; the last load of each file counts): their objects were left out.
std::vector<std::string> GetSkippedMediaFiles(ProjektInfo* movie);
// Writing the movie over the file it was opened from, with files skipped,
// would drop their clips from that file for good: the user is asked first.
// True to go on (and the file no longer names them); true for any other
// target, which leaves the opened file as it is.
bool ConfirmSaveOverOpenedMovie(ProjektInfo* movie, const char* target);
// The same question for a file that holds several movies (a disc project):
// asked once for every open movie read from target with files skipped.
bool ConfirmSaveOverOpenedFile(const char* target);
// How many media files the open movies read from target went on without:
// a save nobody answers must not write over target while this is not 0.
size_t CountSkippedMediaOfFile(const char* target);
// Where a save nobody answers keeps the working copy instead of writing over
// target: target's backup name ("Film_BAK.MVM") in the movie folder, as
// the automatic backups of the disc project; empty when none can be made.
std::string UnattendedSaveCopyPath(const char* target);
