// Minutes of recording and preview counted per capture device (or per
// recorder section) in the program ini, one key per kind of use. Brackets
// of a device name become underscores in the section name.
#pragma once

enum CaptureMinutesType : int {
    CAPTURE_MINUTES_VCR_RECORD = 0,
    CAPTURE_MINUTES_VCR_TIMESHIFT = 1,
    CAPTURE_MINUTES_VCR_PREVIEW = 2,
    CAPTURE_MINUTES_RECORD = 3,
    CAPTURE_MINUTES_PREVIEW = 4,
};

// The counter; 0 without a program ini, without a section or for an unknown type.
int GetUsageMinutes(const char* section, int type);
// Adds one minute or more to the counter; fewer minutes or an unknown type write nothing.
void AddCaptureMinutes(const char* section, int type, int minutes);
