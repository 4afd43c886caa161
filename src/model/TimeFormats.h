// Positions as the user sees and types them: every position is a sample
// count at the project's rate (pi_Periods), shown in the project's display
// time unit (pi_TimeUnit): samples, milliseconds, time codes (24, 25, 30,
// 29.97 drop and non-drop), bars/beats/ticks, CD time, feet+frames, frame
// numbers. Also the numeric conversions between samples, milliseconds and
// frames. Pure arithmetic: nothing here reports an error.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

// Display time units (pi_TimeUnit).
constexpr int32_t TIMEUNIT_SAMPLES = 1;
constexpr int32_t TIMEUNIT_MS = 2;
constexpr int32_t TIMEUNIT_SMPTE = 3;
constexpr int32_t TIMEUNIT_BARS = 6;
constexpr int32_t TIMEUNIT_CD = 7;
constexpr int32_t TIMEUNIT_SMPTE_MS = 9;
constexpr int32_t TIMEUNIT_FEET16 = 10;
constexpr int32_t TIMEUNIT_FEET35 = 11;
constexpr int32_t TIMEUNIT_SMPTE24 = 12;
constexpr int32_t TIMEUNIT_SMPTE25 = 13;
constexpr int32_t TIMEUNIT_SMPTE29D = 14;
constexpr int32_t TIMEUNIT_SMPTE29ND = 15;
constexpr int32_t TIMEUNIT_SMPTE30 = 16;
constexpr int32_t TIMEUNIT_HMS = 18;
constexpr int32_t TIMEUNIT_HUNDREDTHS = 19;
constexpr int32_t TIMEUNIT_FRAMES = 20;
constexpr int32_t TIMEUNIT_MS_GROUPED = 21; // as milliseconds, for the time-code edit

// Time-code format flags.
constexpr uint32_t TCF_HMS = 0x2;
constexpr uint32_t TCF_TWO_DIGIT_HOURS = 0x4;
constexpr uint32_t TCF_NO_ZERO_MINUTES = 0x8;
constexpr uint32_t TCF_HUNDREDTHS = 0x10;

// Time-code standards (program-wide setting).
constexpr int32_t TC_STANDARD_30 = 2;
constexpr int32_t TC_STANDARD_25 = 4;
constexpr int32_t TC_STANDARD_24 = 5;
constexpr int32_t TC_STANDARD_2997 = 6;

// Every text buffer given to the formatters holds at least this many bytes.
constexpr int TIME_TEXT_LEN = 32;

// The column label of a unit ("{Smpl}", "{SMPTE29D}"...; empty for 19 and
// 20, "{Sample}" for units outside the table).
const char* GetTimeUnitLabel(int32_t unit);

// Program-wide settings: the time-code standard and the offset (ms) of
// record time-code texts.
void SetTimeCodeStandard(int32_t standard);
int32_t GetTimeCodeStandard();
void SetTimeCodeOffset(int32_t ms);

// Frame snapping: frames = RoundToLong(position / spf, mode) with spf =
// rate / fps; the result frames * spf rounded up to a whole sample. Mode 1
// with a position above 0 snaps position - 1.
int32_t SnapToVideoFrameAtRate(double rate, int32_t position, double fps, double mode);
int32_t SnapToVideoFrame(ProjektInfo* project, int32_t position, double mode);
// pi_FrameRate, or the current project's when not set.
double GetProjektFrameRate(ProjektInfo* project);
// The project's frame of a position, rounded to the nearest frame, and the
// position a frame starts at (as video frames are snapped); -1 and 0
// without a frame rate or sample rate.
int32_t ProjectFrameNumber(const ProjektInfo* project, int32_t position);
int32_t ProjectFramePosition(const ProjektInfo* project, int32_t frameNumber);

// Formatting.
int FormatPositionByUnit(ProjektInfo* project, int32_t samples, char* text, uint32_t flags, bool withSuffix);
int FormatPositionByUnitWithRate(int32_t unit, ProjektInfo* project, int32_t samples, char* text, uint32_t flags,
                                 bool withSuffix, int32_t rate);
int FormatProjektTime(ProjektInfo* project, int32_t samples, char* text, uint32_t flags, int32_t unit);
int FormatTimeCode(ProjektInfo* project, double position, char* text, uint32_t flags, int32_t unit);
int FormatMusicalPosition(ProjektInfo* project, int64_t samples, char* text, uint32_t flags, int32_t rate);
void SplitMusicalPosition(ProjektInfo* project, int64_t samples, int32_t* bars, int32_t* beats, int32_t* ticks,
                          uint32_t flags);
void SamplesToBarsBeatsTicks(int64_t samples, double rate, double bpm, int32_t* bars, int32_t* beats, int32_t* ticks,
                             uint32_t flags, int32_t ticksPerQuarter, int32_t beatsPerBar);
int FormatMilliseconds(ProjektInfo* project, int32_t samples, char* text, bool withSuffix);
int FormatFrames(ProjektInfo* project, int32_t samples, char* text);
int FormatCdTime(int32_t rate, int32_t samples, char* text);
int FormatProjektCdTime(ProjektInfo* project, int32_t samples, char* text);
int FormatFeet(ProjektInfo* project, int32_t samples, char* text, bool feet35);
void FormatSecondsHMS(std::string& text, int32_t seconds, bool forceHours);
int FormatRecordTimeCode(int32_t rate, int32_t samples, char* text, bool noOffset);
// -1 in all four when the position cannot be split.
void SplitSmpteTime(ProjektInfo* project, int32_t samples, int32_t* h, int32_t* m, int32_t* s, int32_t* f);

struct SmpteTime {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint16_t frames;
};
// Types: 2 30 fps, 3 29.97 drop frame, 4 25, 5 24, 6 29.97 non-drop.
void MsToSmpteFrames(SmpteTime* result, double ms, int type, bool roundHalf);

// Parsing; each returns a sample position.
int32_t ParsePositionByUnit(int32_t unit, ProjektInfo* project, const char* text, uint32_t flags, int32_t rate);
int32_t ParseDigits(const char* text);
int32_t ParseMilliseconds(int32_t rate, const char* text);
int32_t ParseProjektMilliseconds(ProjektInfo* project, const char* text);
int32_t ParseTimeCodeByUnit(ProjektInfo* project, const char* text, uint32_t flags, int32_t unit);
int32_t ParseTimeCodeText(int32_t rate, const char* text, uint32_t flags);
int32_t ParseMusicalPosition(ProjektInfo* project, const char* text, bool zeroBased, int32_t rate);
int32_t ParseCdTime(ProjektInfo* project, const char* text);
int32_t ParseFeet(ProjektInfo* project, const char* text, bool feet35);

// Numeric conversions.
double MillisecondsToSamples(int32_t rate, double ms);
double ProjektMillisecondsToSamples(ProjektInfo* project, double ms);
double SamplesToMilliseconds(int32_t rate, double samples);
double ProjektSamplesToMilliseconds(ProjektInfo* project, double samples);
double MsToSamplesAtRate(double rate, double ms);
double MillisecondsToFrames(ProjektInfo* project, double ms);
double FramesToSamples(ProjektInfo* project, double frames);
// Rounded by a RoundToLong mode.
int32_t FramesToSamplesRounded(ProjektInfo* project, double frames, double mode);
double SamplesToFrames(double rate, double fps, double samples);
double ProjektSamplesToFrames(ProjektInfo* project, double samples);
int32_t SamplesToFramesRounded(ProjektInfo* project, double samples, double mode);
double FrameDurationMs(double fps);
int32_t GetUnitFrameRate(ProjektInfo* project, int32_t unit);
double BeatsToSeconds(double bpm, double beats);
double BarsToSamples(double bars, double bpm, double rate, int32_t beatsPerBar);
double BarsToSamplesDefault(double bars, double bpm, double rate, int32_t beatsPerBar);

// Settings.
void SetProjektTimeUnitFromMode(ProjektInfo* project, int32_t type);

// Called by the views, the transport, the tempo tools and the chapter-marker
// generator (not built yet).
// Bars, beats, ticks and 0 as four 16-bit values from the low end.
uint64_t GetMusicalPosition(ProjektInfo* project, int32_t samples, uint32_t flags);
void SetProjektTimeUnit(ProjektInfo* project, int32_t unit);
double SamplesToMillisecondsOfRecord(ProjektInfo* project, double samples);
// ms at the floating rate a record carries (an object's or a stream's).
double ScaleTimeByObjectRate(float recordRate, double ms);
int32_t EnsureBarMeasures(ProjektInfo* project);
int32_t MillisecondsToFramesTruncated(ProjektInfo* project, double ms);
double ProjektMsToSamplesOrZero(ProjektInfo* project, double ms);
double ScaleByRateRatio(double n, double a, double b);
