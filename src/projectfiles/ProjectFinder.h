// Finding files again after they moved: the sample project (".HDP") of a
// media file, recognised by the names and checksums it records; the media
// file a sample project names; a missing file of a project, searched in a
// list of places; and an already loaded project of a file.
#pragma once

#include "projectfiles/LoadedProjects.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
class CProjectFileName;

constexpr HRESULT E_PROJECT_NOT_LOADED = static_cast<HRESULT>(0x80004F01u);
constexpr HRESULT E_PROJECT_NO_PARENT = static_cast<HRESULT>(0x80004F03u);
constexpr HRESULT E_PROJECT_FILE_NOT_FOUND = static_cast<HRESULT>(0x80004F04u);
constexpr HRESULT E_PROJECT_FILE_EMPTY = static_cast<HRESULT>(0x80004F07u);
constexpr HRESULT E_PROJECT_NO_READER = static_cast<HRESULT>(0x80004F0Du);
constexpr HRESULT E_FINDER_MEDIA_MOVED = static_cast<HRESULT>(0x80004F0Eu);
constexpr HRESULT E_FINDER_SOURCE_ONLY = static_cast<HRESULT>(0x80004F0Fu);

// The sample-project header chunk and where the finder reads its names.
constexpr int32_t SHDP_SAMPLE_NAME_OFFSET = 40;
constexpr int32_t SHDP_ORIGINAL_NAME_OFFSET = 300;
constexpr int32_t SHDP_SOURCE_NAME_OFFSET = 560;

struct ProjectFinderPaths {
    char path[5][260];
};

class CProjectFinder {
public:
    CProjectFinder(const char* path0, const char* path1 = nullptr, const char* path2 = nullptr,
                   const char* path3 = nullptr, const char* path4 = nullptr);
    explicit CProjectFinder(const ProjectFinderPaths& paths);
    explicit CProjectFinder(const CProjectFileName& name);
    virtual ~CProjectFinder() = default;

    static bool IsExistingFile(const char* path);
    // flagsAndOptions: the loader's two words (load flags, load options).
    HRESULT FindSampleProjectOfMedia(char* out, DWORD loadFlags, DWORD loadOptions);
    static int IsSampleProjectOfMedia(const char* sampleProject, const char* media);
    // True when a sample project accepted for a media file rests on the
    // checksum alone: the checksum covers only the size, the first and the
    // last kilobyte, and the media file was written after the sample project.
    static bool RestsOnPartialChecksum(const char* sampleProject, const char* media);
    static int FindMatchingSampleProject(char* out, const char* pattern, const char* media);
    HRESULT Find(char* mediaOut, bool sourceSwitch, char* pathOut);
    HRESULT FindMediaBesideProject(char* path);
    // flags: in/out load flags (0x40 may be added); options: load options.
    HRESULT FindProjectFile(char* out, DWORD* flags, DWORD options, ProjektInfo* project);
    HRESULT SearchDrives(char* out);
    HRESULT SearchFolderTree(char* out, char* candidate, int depthLimit, int level);
    HRESULT SearchImportFolders(char* out, ProjektInfo* project);
    HRESULT FindByRelativeFolders(char* out);
    HRESULT FindBelowFolder(char* out, const char* folder);
    HRESULT FindProjectOfFile(ProjektInfo** out, ProjectFilter filter, int parts, int loadMode);

    // Called by the media explorer pane when it lists a media file's
    // companion files (not built yet).
    // Path 0 is a video description file; its chunk HOAN names separately
    // recorded audio. No sample project belongs to it, so the resolution
    // finds nothing: E_POINTER, E_FAIL (no such file, a short chunk) or
    // E_PROJECT_NOT_LOADED, with neither output written.
    HRESULT FindRecordedAudioFile(char* out, char* recordedAudio);

    const char* Path(int i) const { return m_Paths.path[i]; }

private:
    ProjectFinderPaths m_Paths{};
};

// The wave file written from the loaded project of a file (the import
// modules install it): MMSYSERR_NOERROR or the failing mmio code;
// MMIOERR_CANNOTWRITE also when the file is not loaded or no writer is
// installed.
using ImportedWaveWriter = MMRESULT (*)(const char* target, const char* source, int option);
void SetImportedWaveWriter(ImportedWaveWriter writer);
[[nodiscard]] MMRESULT WriteImportedWave(const char* target, const char* source, int option);
