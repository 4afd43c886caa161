// The bit rate of the quick export configuration: what the module's rate
// interface offers (a video part with a separate audio part, or one single
// value), the file size it gives for an export length, and the bit rate
// derived from a wanted file size.
#pragma once

#include "platform/win32/Errors.h"

#include <cstdint>

class IZQBitrateInfoAndControl;

// Sizes are counted in thousands of bytes.
constexpr uint32_t EXPORT_SIZE_UNIT = 1000;

struct ExportBitrate {
    enum Mode : int { None = 0, VideoAndAudio = 1, Single = 2 };
    int mode = None;
    // In VideoAndAudio the total and its limits include the audio part.
    uint32_t total = 0, defaultValue = 0, minimum = 0, maximum = 0;
    uint32_t video = 0, audio = 0;

    // Reads the module's offer; a module that answers neither pair, or the
    // two halves of different pairs, gives mode None. Raises nothing: a
    // failing call counts as no bit-rate control.
    static ExportBitrate Read(IZQBitrateInfoAndControl* rates);
    // Hands the video part to the module; a failure is only traced.
    void Apply(IZQBitrateInfoAndControl* rates) const;
    // The expected file size in bytes, -1 when unknown (no separate audio
    // part, no rate, or no export length).
    int64_t EstimateFileSize(double seconds, float overhead) const;
    // Sets the total for a file of sizeUnits thousand bytes over the export
    // length: 0, or the message id that tells the user why not or what was
    // changed (1024 not possible, 1025 raised to the minimum, 1026 lowered
    // to the maximum).
    UINT FitToSize(uint32_t sizeUnits, double seconds, float overhead);
};

// The container's share above the streams: Windows Media carries more.
float ExportSizeOverhead(int32_t exportKind);
