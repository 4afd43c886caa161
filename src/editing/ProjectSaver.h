// Saving a movie, or the movies of a disc project, into a folder together
// with copies of the media they use, and listing the files a project
// consists of without copying anything (what the burn commands hand to the
// disc burner). CProjectConverter turns a media file into a WAV file by
// placing it into a temporary movie and exporting that movie's sound.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"

#include <map>
#include <string>
#include <vector>

// Saves the movie with copies of all its media into `folder` (the work
// folder of wave projects points there meanwhile); E_FAIL for a folder on a
// CD-ROM (message 1645) and whatever the save answers.
HRESULT SaveMovieToFolder(ProjektInfo* movie, const char* folder);
// The user picks a folder (starting in the export folder) and the movie is
// saved there with its media; E_FAIL when the requester is cancelled.
HRESULT BackupMovieToFolder(ProjektInfo* movie);
// The current disc project is saved in place, then copied with all its
// media into a folder the user picks, its movies inside the disc project
// file; E_FAIL without a disc project, on a failed save or a cancel.
HRESULT BackupProjektToFolder();
// The timed backup: when it is switched on and the current disc project
// (named by the user) or a shown movie changed since, the disc project is
// written as "<name>_BAK" (or, numbered, "_BAK0".."_BAK9" in turn) into the
// movie folder, and the changes count as saved by the backup.
void AutoSaveDiscProject();
// The change count that means "changed, but saved by the automatic backup".
constexpr int32_t CHANGES_AUTO_SAVED = 1234567;

// Conversion types of CProjectConverter::Convert (only WAV is written).
constexpr int32_t CONVERT_TO_WAV = 3;

class CProjectConverter {
public:
    virtual ~CProjectConverter() = default;

    // Converts `source` into a file named by `path` (its extension becomes
    // the format's); on success `path` holds the written file (at most 259
    // characters). E_FAIL for another type or when the export fails.
    HRESULT Convert(int32_t type, char* path, const char* source, bool capitalize);

private:
    static ProjektInfo* CreateConversionProject(int32_t sampleRate);
    static HRESULT ExportWav(ProjektInfo* movie, char* path, int64_t end, ProjektInfo* sample);
};

class CProjectSaver : public CProjectConverter {
public:
    // audioMode 1 copies, 3 converts to WAV; pictures and videos are only
    // copied (mode 1). listOnly bit 1: fill the file list, change nothing.
    struct t_saveOptions {
        int32_t audioMode = 1;
        int32_t pictureMode = 1;
        int32_t videoMode = 1;
        int32_t reserved = 1;
        int32_t keepProjectUnchanged = 0;
        int32_t capitalizeNames = 0;
        int32_t noMovieSave = 0;
        int32_t listOnly = 0;
    };
    // One handled sample project: its own file and medium before the save
    // and the paths of their copies in the target folder.
    struct _t_physicalProjectNames {
        ProjektInfo* project = nullptr;
        char oldFile[MODEL_NAME_LEN] = {};
        char oldSource[MODEL_NAME_LEN] = {};
        char newFile[MODEL_NAME_LEN] = {};
        char newSource[MODEL_NAME_LEN] = {};
    };

    explicit CProjectSaver(ProjektInfo* movie = nullptr);

    // Saves the saver's movie into `target`; null options keep the current ones.
    HRESULT SaveMovie(const char* target, const t_saveOptions* options);
    // Saves every movie of the disc project shown in an arranger view, then
    // the disc project; the sample projects and the disc project get their
    // old places back afterwards.
    HRESULT SaveProject(ProjektInfo* disc, const char* target, const t_saveOptions* options);

    const std::vector<std::string>& FileList() const { return m_files; }
    const std::vector<_t_physicalProjectNames>& Names() const { return m_names; }

private:
    bool ListOnly() const { return (m_options.listOnly & 1) != 0; }
    bool IsHandled(ProjektInfo* sample) const;
    bool IsCovered(ProjektInfo* sample) const;
    void MoveMovieToTarget();
    void CapitalizeSampleNames();
    void MarkTracksWithObjects();
    HRESULT CopyAllMedia();
    HRESULT CopySampleMedia(ProjektInfo* sample);
    HRESULT MakeTargetNames(_t_physicalProjectNames& names, ProjektInfo* sample) const;
    HRESULT CopyFileWithProgress(const char* destination, const char* source);
    HRESULT CopySource(const _t_physicalProjectNames& names);
    HRESULT CopyBesideWave(const _t_physicalProjectNames& names, std::string* copied);
    HRESULT CopyAudio(_t_physicalProjectNames& names, ProjektInfo* sample);
    HRESULT CopyPicture(const _t_physicalProjectNames& names);
    HRESULT CopyVideo(const _t_physicalProjectNames& names, ProjektInfo* sample);
    HRESULT UpdateSampleProjects();
    const _t_physicalProjectNames* RecordFor(ProjektInfo* sample) const;
    void RewriteReferences(ProjektInfo* sample, const _t_physicalProjectNames& names);
    HRESULT FinishMovie();

    ProjektInfo* m_project;
    char m_target[MODEL_NAME_LEN] = {};
    t_saveOptions m_options;
    std::vector<_t_physicalProjectNames> m_names;
    std::vector<std::string> m_files;
    std::map<ProjektInfo*, int32_t> m_copyIndex; // which copy a sample project belongs to; absent: not handled
};
