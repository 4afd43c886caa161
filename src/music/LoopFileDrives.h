// Drives and volume labels of loop files: a content disc is an optical
// drive of the drive map (a mount of iso9660 or udf, or a root declared
// "cdrom"), named by its volume label; a network share by its mount source.
#pragma once

#include "platform/win32/Types.h"

#include <string>

// 0 for a text shorter than three characters; DRIVE_REMOTE for a share
// ("//server/share/..."); else the drive type of the drive or mount that
// holds the path.
UINT GetDriveTypeOfPath(const std::string& path);
// Whether the path's folder exists (a path ending in the separator is a
// folder itself).
bool PathExistsQuietly(const std::string& path);
// The volume label of the drive holding the path; for a share or a path on
// a network mount the mount source ("//server/share"); empty when none.
std::string GetVolumeLabelOfPath(const std::string& path);
// GetVolumeLabelOfPath of an existing path, kept for two seconds: the
// collection checks its disc on nearly every call. One entry serves the
// whole program.
std::string GetVolumeLabelCached(const std::string& path);
// The path as it stands on its drive: without the drive letter, the root of
// the declared drive holding it or the mount point, and the separator after
// it ("L:/Styles/a.wav" and "/media/disc/Styles/a.wav" give "Styles/a.wav").
std::string PathBelowItsDrive(const std::string& path);
