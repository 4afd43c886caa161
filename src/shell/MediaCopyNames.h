// Names of the hard-disk copies of media: the copy of a DVD title file and
// the audio file that keeps the original soundtrack of a video. Both may
// ask the user (a file requester, then what to do with an existing file).
#pragma once

#include "platform/win32/Types.h"

#include <string>

// The questions these names ask: the program's file requester and
// requesters unless a caller puts its own; an empty entry gives the answer
// beside it.
struct MediaCopyQuestions {
    // The file requester; false when cancelled.
    bool (*AskFileName)(UINT titleId, const char* folder, const char* name, UINT filterId,
                        std::string* path) = nullptr; // false
    // The button chosen: 1, 2 or 3.
    int (*AskThreeButtons)(const std::string& text, UINT first, UINT second, UINT third) = nullptr; // 1
    // The button chosen: 1 or 2.
    int (*AskTwoButtons)(const std::string& text, UINT first, UINT second, UINT icon) = nullptr; // 1
};
MediaCopyQuestions& GetMediaCopyQuestions();

// For a DVD title file, the name of its copy on the hard disk, proposed as
// "<disc name>_TT_P" (the disc name from "Content.plv" or the volume label
// of the source's drive, else the file name and the source's id) and asked
// for; an existing file may be taken as the copy or overwritten. 1 when
// nothing needed asking or a name was chosen, 0 when cancelled.
int AskDvdVobCopyName(std::string& path, const char* sourcePath);

// The audio file (path without extension) that keeps the original
// soundtrack of the video: the video's name, with its id for a DVD title
// file or when forced, in the video's folder (the hard-disk folder when it
// has none). With ask, the user may choose a file of their own.
std::string AskOriginalSoundtrackName(const char* path, const char* videoPath, bool ask, bool forceSuffix);
