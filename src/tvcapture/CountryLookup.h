// The user's country and its analog TV standard, which decide the default
// frame rates (29.97 or 25) and picture sizes of projects, exports,
// capture and DV output. The country is found from the user's locale: its
// international dialling code (LC_TELEPHONE) picks the standard from the
// country table and LC_ADDRESS names it. The program flags can force the
// answer.
#pragma once

#include "platform/dshow/CaptureInterfaces.h"

#include "core/SettingsServices.h"

#include <cstdint>

class CComboBox;

constexpr uint32_t ANALOG_VIDEO_NTSC_MASK = 0x7;
constexpr uint32_t ANALOG_VIDEO_SECAM_MASK = 0xFF000;

constexpr int COUNTRY_NAME_SIZE = 128;

// The standard of the first country-table entry with that dialling code;
// 0 for a code the table does not hold.
uint32_t GetVideoStandardForPhoneCode(int32_t phoneCode);

// The user's country: its standard (0 when unknown), dialling code (0 when
// the locale has none) and name (COUNTRY_NAME_SIZE bytes); each output may
// be null. True when the standard is an NTSC one.
bool GetCountryVideoStandard(uint32_t* standard, int32_t* phoneCode, char* countryName);

// The cached answer: the program flags' forced or stored one, else the
// user's country's, stored in the flags.
bool IsNTSCCountry();

// When the user's country uses another norm than the program (its answer,
// or *programStandard: 1 NTSC, 0 PAL/SECAM), says so once per user.
void ShowTvSystemWarning(const uint8_t* programStandard);

// Lists "name [code]" of the countries of the installed locales with the
// code as item data and selects `selectedCode` (-1: the user's country).
void FillCountryCombo(CComboBox* combo, int32_t selectedCode);

// The name of the country of the dialling code in the record's first
// 16-bit value, from an installed locale of that country; false when none
// names it. `name` holds COUNTRY_NAME_SIZE bytes.
bool GetCountryNameForCode(const void* record, char* name);
