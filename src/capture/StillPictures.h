// The lengths and choices of the still pictures the capture dialog takes:
// how many samples of the project a stop-motion picture lasts, the entries
// of the frames-per-picture list, the quality fader's scale and the
// interval's tick counting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames per picture of the "Intervallo" entry: the picture lasts the interval.
constexpr int kIntervalPicture = -1;
// The record flags of an interval picture whose length is not known yet.
constexpr uint32_t kPictureAwaitsLength = 16;
// A set holds at most this many pictures before the next is refused.
constexpr int kMaxPicturesPerSet = 1000;

// The frame time of a picture in 100-ns units: NTSC's when the program's
// NTSC flag is set, PAL's with its PAL flag, else the project's own frame
// rate's (a program with neither flag follows its project).
double PictureFrameTime(uint32_t programFlags, double projectFrameRate);

// Samples of a picture lasting that many frames (truncated).
uint32_t PictureLengthSamples(int32_t sampleRate, double frameTime, int framesPerPicture);
// Samples of a picture lasting the whole interval.
uint32_t IntervalLengthSamples(int32_t sampleRate, int intervalSeconds);

// One entry of the frames-per-picture list: its text and item data.
struct FrameLengthEntry {
    std::string text;
    int framesPerPicture;
};
// "1 Frame" ... "16 Frame", then "Intervallo" (-1).
std::vector<FrameLengthEntry> FrameLengthEntries();
constexpr int kDefaultFrameLengthIndex = 1; // two frames

// The quality fader (0..100) as the stored still quality (10..100) and
// the dialog's picture quality (40..100).
int StoredStillQuality(int faderPosition);
int PictureQuality(int faderPosition);

// One tick of the interval's counter: true (and the count starts again)
// when the counter has reached the interval length, else it counts on.
bool IntervalTickTakesPicture(uint16_t& ticks, int intervalSeconds);
