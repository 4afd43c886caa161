// The backup of a disc project for its disc and the restore from such a
// disc: the disc project saved into a backup folder (its movies' chapter
// markers and backup marks set for that save), the original pictures
// copied beside it, the folder zipped; on restore the archive unpacked into
// a new folder, the disc project loaded from there, and each chosen disc
// title copied back and put at the end of its movie. The on-disc mode edits
// the titles where they lie on the disc.
#pragma once

#include "model/records/ModelRecords.h"
#include "projectfiles/BackupRestore.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The working paths of backup and restore, kept for the program's run:
// the last backup folder, the folder a restore unpacks into, the root of
// the disc drive, and whether only the original pictures are restored.
struct DiscBackupPaths {
    std::string backupFolder;
    std::string restoreFolder;
    std::string discDrive;
    bool picturesOnly = false;
};
DiscBackupPaths& GetDiscBackupPaths();

// Saves the current disc project into the folder named by `path` (its
// folder joined with its title) with copies of the original pictures;
// with zip the folder is packed into "<folder>.ZIP" and deleted. False on
// a failed save or zip.
bool BackupDiscProject(const char* path, bool zip);
bool SaveDiscProjectToBackupFolder(ProjektInfo* discProject);
void CopyOriginalPictures();
// A movie shown whose object from the picture is a flagged group member.
bool IsPictureUsedByFlaggedObject(ProjektInfo* movie, ProjektInfo* picture);

// The on-disc restore record of the disc authoring module.
class CDiscBackupRestore {
public:
    void Init();
    RestoreResult RestoreAll();
    void MarkMovieOnDisc(ProjektInfo* movie);

    std::string previousDiscProject;
    std::string descriptorPath;
    // The BackupNN folder this restore unpacked into (empty before).
    std::string restoredFolder;
    int32_t moviesWithObjects = 0;
    int32_t reserved = 0;
    // The size of each marked movie's title on the disc (-1: unreadable).
    std::map<const ProjektInfo*, int64_t> onDiscSizes;
};

// Unpacks the disc's backup (its folder "Backup") into a new folder and
// loads (or, on disc, opens) the disc project from there.
RestoreResult RestoreProjectFromDisc(const std::string& descriptorPath, std::string* projectFolder, bool onDisc,
                                     CDiscBackupRestore* record);
// The disc title of one [Track_n] put at the end of the movies it belongs
// to (copied into the project folder, or on disc used where it lies).
RestoreResult RestoreMovieTrack(const std::string& projectFolder, const DiscBackupTrack& track, bool onDisc);
// Shown movies left empty by the restore are closed; the disc project is saved.
void FinishRestore();
// The restore dialog's work: the disc project and the ticked movies (by
// their track's position in the descriptor) restored from the disc drive.
RestoreResult RestoreCheckedMovies(const std::vector<bool>& checked);
// The movies of the disc drive's descriptor, one per [Track_n].
std::vector<std::string> ListRestorableMovies(const std::string& discDrive);

// The object's chapter flag, its byte 1 (saved with it in the project
// file): set on material a restore put back from a disc's backup. Such
// material brings its own chapters, so the disc makes none at its start.
inline bool HasChapterFlag(const PlayListEntry* object) { return object->ple_Bytes[0] != 0; }
inline void SetChapterFlag(PlayListEntry* object, bool on) { object->ple_Bytes[0] = on ? 1 : 0; }

// The movie's backup mark (pi_BackupWord, set on the movies of a backup and
// kept by their restore) is its setting that keeps free chapter markers.
// 1 when a chapter marker of a backed-up movie lies in restored material:
// the movie keeps free chapter markers (its backup mark) and either holds
// no objects or the marker lies within an object (both ends included) that
// was restored or the marker itself was backed up.
int IsChapterInRestoredMaterial(ProjektInfo* movie, MarkerListEntry* chapter);
// The disc's name for it: whether a free chapter marker stays.
inline int IsChapterMarkerKept(ProjektInfo* movie, MarkerListEntry* chapter)
{
    return IsChapterInRestoredMaterial(movie, chapter);
}
ProjektInfo* OpenOrCreateDiscProject(const char* path);
