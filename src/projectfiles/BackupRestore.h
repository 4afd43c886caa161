// The backup of a disc project on its disc and its restore: the backup
// folder packed into a zip archive beside it, the descriptor Content.plv
// in the disc's root that names the project and, per disc title, the
// movie it belongs to, and the unpacking of the archive into a new folder
// BackupNN on the hard disk. Every name taken from the archive or the
// descriptor must be a plain name that stays inside the restore folder.
#pragma once

#include <string>
#include <vector>

// The result codes of a restore, each shown by ShowRestoreResult.
enum class RestoreResult {
    NoBackupOnDisc = 0,
    UnpackFailed = 1,
    TitlesUnreadable = 2,
    ProjectNotLoaded = 3,
    PicturesRestored = 4,
    Restored = 5,
};
void ShowRestoreResult(RestoreResult result, bool onDisc);

struct DiscBackupTrack {
    int number = 0;     // n of [Track_n]
    std::string origin; // file name the title is restored under
    std::string file;   // title of the movie the title belongs to
    std::string path;   // the title's file on the disc, drive letter as burned
};
struct DiscBackupDescriptor {
    std::string name; // [DISK] Name: the disc project's file name in the archive
    std::vector<DiscBackupTrack> tracks;
};
// Reads Content.plv: [DISK] Name and [Track_1], [Track_2]... up to the
// first without Origin. False when the file has no name; a track whose
// Origin or File is not one plain file name is dropped.
bool ReadDiscBackupDescriptor(const std::string& path, DiscBackupDescriptor* descriptor);
// One path component that names a file: not empty, no separator, drive,
// "." or "..".
bool IsPlainFileName(const std::string& name);

// Packs the folder (with its sub-folders) into "<folder>.ZIP" in its
// parent folder; message 6556 when that fails.
bool ZipBackupFolder(const std::string& folder);
// The first of base/Backup00/ .. base/Backup99/ that does not exist, or
// empty when all do.
std::string FindFreeBackupFolder(const std::string& base);

// Unpacks the first zip archive of the disc's backup folder into a new
// BackupNN folder of `base` (its path in *outFolder). The disc project's
// name becomes the last ".DIP" or ".MFI" entry of the archive (else it
// stays as given). With picturesOnly the disc project and the movies of
// the descriptor's tracks are deleted again (PicturesRestored).
RestoreResult UnpackBackupFromDisc(const std::string& discBackupFolder, const std::string& base,
                                   const DiscBackupDescriptor& descriptor, bool picturesOnly, std::string* name,
                                   std::string* outFolder);

// The parts VTS_nn_1.VOB, VTS_nn_2.VOB ... of DVD title set n in a folder,
// while they exist.
std::vector<std::string> ListDvdTitleParts(const std::string& folder, int titleSet);
// The restored name of part g of a DVD title: "<origin title>_<g>.mpg" in
// the folder, made free with a number when taken there or when a sample
// project of its title lies in the work folder; empty when none is free.
std::string MakeFreeRestoreName(const std::string& folder, const std::string& origin, int part);
