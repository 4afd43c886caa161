// Keeping a movie's video format in step: the offer to adapt a movie to the
// first HD video placed in it, the 16:9 hint for HD discs, the aspect
// checks when movies or photo shows are opened for a disc, and the default
// format of new movies (the program's new-project video defaults).
#pragma once

#include <cstdint>

struct ProjektInfo;

constexpr double ASPECT_16_9 = 1.7777777777777777;

// The frame rate shown for a video read at `rate`: rates above 60 that are
// whole are divided by the smallest divisor 2..18 giving a whole rate below
// 30; other rates above 60 and rates of 1 or below become 25.
double CorrectVideoFrameRate(double rate);
// "16:9", "4:3" or the ratio to one.
const char* FormatAspectRatioName(double aspect, char* out, int size);

bool AdjustMovieFormatToVideo(ProjektInfo* arrangement, ProjektInfo* video, bool answerYes, bool allow);
bool AskAdjustMovieFormat(double movieRate, const int32_t* movieSize, double movieAspect, double shownRate,
                          const int32_t* videoSize, double videoAspect, const char* videoFile, double readRate,
                          bool answerYes);
void ApplyDefaultAspectToAll();
bool CheckMovieAspectForDisc(ProjektInfo* arrangement);
bool CheckPhotoShowAspectsForDisc();
// An opened movie against the program's picture format (the new-movie video
// defaults): the only open arrangement sets it; among several, a movie of
// another size, aspect or frame rate is offered the conversion to it; false
// when the user refuses.
bool CheckVideoFormatOfNewProject(ProjektInfo* project);
void ApplyDefaultVideoFormat(ProjektInfo* project);
void AdoptProjektAspectAsDefault(ProjektInfo* project);
// 1 adapt, other values not; 2 without asking when the default aspect is
// already 16:9 and the flag is set.
int ShowHdDvdAspectHint(bool adapt);
