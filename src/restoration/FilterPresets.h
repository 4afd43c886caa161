// The FFT filter's presets: a ".frf" ini file (section
// "FFT-Filter-Parameter") with the filter's scalar parameters and view
// settings, and beside it a ".frfx" curve file (the ini path with "x"
// appended) of 1024 little-endian floats: the filter curve, or for a
// spectral-simulator (clone) preset the measured spectrum of an object.
#pragma once

#include "restoration/FFTEngine.h"

// Loads the pair at the ".frf" path into the engine's parameters and
// buffers; true when the engine took the values over. A missing curve file
// (reported by the file layer) leaves the curves as they were.
bool LoadFilterPreset(CFFTMBFX& engine, const char* path);
// Writes the pair at the path in the buffer (MAX_PATH characters; its
// extension becomes ".frf"); an empty buffer, or a folder alone, lets the
// user choose the path. Clone writes the analysed spectrum. False, and no
// ini, when the curve file could not be created or the user cancelled.
bool SaveFilterPreset(CFFTMBFX& engine, char* path, bool clone);
// Deletes the pair after the user confirmed; with onlyUserSaved a preset
// without "UserSaved"=1 is refused without asking.
bool DeleteFilterPreset(const char* path, bool onlyUserSaved);
// Measures 20 seconds of the object whose chains hold the effect, from the
// current project's start cursor (from the object's start when the cursor
// leaves room for less, after asking when `ask` is set), into buffer 29:
// 1, 0 when the user declined, -1 on failure.
int AnalyseObjectAtCursor(CFFTMBFX& engine, CAudioEffect* effect, bool ask);
// Spectral simulation derives no filter curve here: the buffers stay as
// they are and the answer is false.
bool MatchSpectrum(const float* actual, const float* reference, float* curve, float mix);
