// The vocabulary of the export settings: the offered frame sizes, frame
// rates, aspect ratios, interlace modes, stream kinds and sample rates, the
// rules that say whether a value is acceptable and pull it into range, the
// texts each value is shown with, and the item data of the lists that offer
// them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The standard frame sizes, each passing the frame-size rule (alignment 4);
// the 4:3 and 16:9 television sizes follow the country's standard.
class CExportResolutionList {
public:
    CExportResolutionList();
    void AddIfValid(int32_t width, int32_t height);
    int32_t GetCount() const { return static_cast<int32_t>(m_sizes.size()); }
    bool GetAt(int32_t index, int32_t& width, int32_t& height) const;
    bool Contains(int32_t width, int32_t height) const;

private:
    std::vector<std::pair<int32_t, int32_t>> m_sizes;
};

// Frame sizes.
std::string FormatFrameSizeText(int32_t width, int32_t height);
uint32_t PackFrameSizeData(int32_t width, int32_t height);
void UnpackFrameSizeData(uint32_t data, int32_t& width, int32_t& height);
int CompareFrameSizeData(uint32_t a, uint32_t b);
int32_t GetMaxExportFrameWidth();
int32_t GetMaxExportFrameHeight();
bool IsInvalidExportFrameWidth(int32_t width, int32_t alignment);
bool IsInvalidExportFrameHeight(int32_t height, int32_t alignment);
bool IsInvalidExportFrameSize(int32_t width, int32_t height, int32_t alignment);
// 0 when nothing was wrong, 1 when a value was pulled into the rule.
int ClampExportFrameWidth(int32_t& width, int32_t alignment);
int ClampExportFrameHeight(int32_t& height, int32_t alignment);
int ClampExportFrameSize(int32_t& width, int32_t& height, int32_t alignment);

// Frame rates.
bool GetStandardFrameRate(int index, double& rate);
bool IsStandardFrameRate(double rate);
std::string FormatFrameRateText(double rate);
bool IsInvalidFrameRate(double rate);
int ClampFrameRate(double& rate);
bool AreFrameRatesEquivalent(double a, double b);
// The value times 10^7, rounded; the low 32 bits are the item datum.
int64_t RateValueToData(double value);
double RateDataToValue(uint32_t data);
int CompareRateDataExact(uint32_t a, uint32_t b);
int CompareRateDataNearly(uint32_t a, uint32_t b);

// Aspect ratios.
bool GetStandardAspectRatio(int type, double& ratio);
bool IsStandardAspectRatio(double ratio);
std::string FormatAspectRatioText(double ratio);
bool IsInvalidAspectRatio(double ratio);
int ClampAspectRatio(double& ratio);
bool AreValuesNearlyEqual(double a, double b);

// Interlace modes and stream kinds.
bool GetInterlaceModeByIndex(int index, int32_t& code);
std::string GetInterlaceModeName(int32_t code);
std::string GetStreamKindName(int32_t code);
int32_t SettingCodeFromData(uint32_t data);
int CompareUnsignedData(uint32_t a, uint32_t b);

// Sample rates.
bool GetStandardSampleRate(int index, int32_t& rate);
bool IsStandardSampleRate(int32_t rate);
std::string FormatSampleRateText(int32_t rate);
int32_t ParseSampleRateText(const char* text);
bool IsInvalidSampleRate(int32_t rate);
int ClampSampleRate(int32_t& rate);
int CompareIntData(uint32_t a, uint32_t b);

// A typed number with ',' or '.' as separator; -1 for a text that is not one.
double ParseDecimalNumber(const char* text);
// The number formed by the text's leading digits (0 for none), at most INT32_MAX.
int32_t LeadingNumber(const std::string& text);
