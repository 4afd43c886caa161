// Discs made of pictures rather than encoded video, written by the burning
// program: photo shows (the slides and music of slide-show movies with a
// ".m3x" play list each) and picture discs (every picture of the open
// movies as a JPEG file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;

// A slide-show movie: slides on its first track, music on its fifth.
struct SlideShowInfo {
    std::string folder, name; // the movie's folder and name without extension
    int32_t slides = 0, music = 0;
};

struct SlideInfo {
    std::string file;               // the picture shown, a JPEG file
    std::string sideFile, sideCopy; // the picture's ".jpx" and its copy while the burn runs
    uint32_t displayMs = 0, transitionMs = 0, transitionKind = 0;
};

bool GetSlideShowInfo(ProjektInfo* show, SlideShowInfo* info);
// Slide `index` of the show; side files are copied into `copyFolder`.
bool GetSlideInfo(ProjektInfo* show, int32_t index, const std::string& copyFolder, SlideInfo* info);
bool GetSlideMusicInfo(ProjektInfo* show, int32_t index, std::string* file);

// A path as the picture player reads it: without a drive letter.
std::string PathWithoutDrive(const std::string& path);
std::string PlayListMusicLine(const std::string& file);
std::string PlayListSlideLine(const SlideInfo& slide);

// 1 when the burning program was called with the shows.
int BurnPhotoShows(const std::vector<ProjektInfo*>& shows);
// 1 when at least one open movie gave pictures and the burning program was
// called.
int BurnPictureDisc();
// The movie's pictures as JPEG files in the folder; true when one was written.
bool ExportJpegsFromVIP(ProjektInfo* movie, const std::string& folder);
