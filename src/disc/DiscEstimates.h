// How big a movie will be on the disc at the current exporter's bit rates,
// the estimates of the picture and HD discs made without the module, and
// the video bit rate that makes the disc's material fit.
#pragma once

#include "platform/win32/Errors.h"

#include <cstdint>

struct ProjektInfo;

// bytes per second x seconds x factor, the factor 1.08 unless the given
// one lies in (1, 2.16].
int64_t ApplyOverheadFactor(uint64_t bytesPerSecond, int64_t seconds, double factor);
// Video and audio bit rate of the exporter in bytes per second; false when
// it gives none. Throws when the exporter or its rate interface is missing.
bool GetTotalBitrateBytes(uint64_t* bytesPerSecond);
// A movie's length in seconds (end of its last object by its sample rate).
double MovieSeconds(ProjektInfo* project);

int64_t EstimateMovieSize(ProjektInfo* project);
int64_t EstimateMovieSizeEx(ProjektInfo* project);
int64_t EstimateBytesForSamples(int64_t samples);
HRESULT EstimateJpegHdDiscSize(int discType, int64_t* bytes);
void ClearEstimateCache();

// 0 adapted, 1 nothing to do, E_FAIL impossible or failed.
HRESULT FitBitrateToDisc(uint32_t* totalBitrate);

// The video rate that presses the disc's material onto it, re-encoding all
// of it or copying what smart rendering can: 0 a rate was chosen (and, with
// apply, set), 1 nothing changed, negative on failure. lowQuality (or null)
// tells whether the rate lies in the lower third.
HRESULT AdaptBitrateForShrinking(bool apply, bool showRequester, bool useMinimumAsLimit, bool* lowQuality);
