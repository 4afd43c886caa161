// Services of the program settings of the application shell for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once
#include <string>
#include <cstdint>

#include "core/ServiceCall.h"

// The settings record's flag words that document commands read and switch.
enum class SettingWord {
    FactorsFlags,        // [Factors] Flags
    FactorsFlags2,       // [Factors] Flags2
    FactorsFlags3,       // [Factors] Flags3
    SpecialGridFlags,    // [Special] GridFlags
    ColorsTimeWindow,    // [Colors] TimeWindowFlags
    DrawModeArranger,    // [DrawModeOptions] DrawModeArranger
    GeneralOptionWord,   // [Factors] GeneralOptionWord
    BpmWizardOptionWord, // [Factors] BpmWizardOptionWord
};

// Bits of [Factors] Flags: the video standard the user chose (or the one of
// his country, once found); PAL is also the disc picture sizes' standard.
constexpr uint32_t PROGRAM_FLAG_NTSC = 0x1000;
constexpr uint32_t PROGRAM_FLAG_PAL = 0x2000;

struct ProjektInfo;

struct SettingsServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"SettingsServices", 15, "program settings of the application shell"};

    // Empty: No program ini: every key reads as its default.
    SERVICE(GetProgramSetting, int32_t(const char* section, const char* key, int32_t defaultValue),
            [](const char*, const char*, int32_t defaultValue) { return defaultValue; });

    // Empty: No program ini: nothing is written.
    SERVICE(SetProgramSettingString, void(const char* section, const char* key, const char* value));

    // Empty: No settings: the caller's buffer stays empty.
    SERVICE(GetWorkFolder, void(int number, char* out, int size));

    // Bit 0x8000 of the program flags
    // Empty: No settings: tempo matching stays on, the default.
    SERVICE(IsTempoMatchingOff, bool(), false);

    // The program-wide track layout type (2 and 4 have fixed tracks).
    // Empty: No settings: layout type 0 has no fixed tracks.
    SERVICE(GetTrackLayoutType, int32_t(), 0);

    // Empty: No settings record to read.
    SERVICE(GetEffectiveSystemSettings, void*(), nullptr);

    // Empty: No settings: the first skin.
    SERVICE(GetCurrentSkinIndex, int32_t(), 0);

    // The program flag words by number: 0 [Factors] Flags, 1 Flags2, 2 Flags3.
    // Empty: No program settings loaded, so no program flag is set.
    SERVICE(GetProgramFlagWord, uint32_t(int word), 0u);

    // The arrangement's default fades: true with the time in milliseconds
    // and the two curve kinds; false when the arrangement has none.
    // Empty: Without program defaults new objects get no automatic fades.
    SERVICE(GetDefaultFades, bool(ProjektInfo* project, int32_t* milliseconds, int8_t* inShape, int8_t* outShape),
            false);

    // How long a photo shows when placed: [Project] DefaultSlideLength,
    // seconds, or frames when negative; 0 when none is set.
    // Empty: No settings: a photo shows for the program's five seconds.
    SERVICE(GetPhotoDisplayTime, int32_t(), 0);

    // The folder of the slide effects (empty: none).
    // Empty: No slide folder set, so no file lies in it.
    SERVICE(GetSlideFolder, const char*(), "");

    // Empty: No folder known, left empty.
    SERVICE(GetHardDiskFolder, void(std::string* folder));

    // Folder settings: fills `out` with the value of key in section "Paths";
    // false when the configuration manager is not available.
    // Empty: No configured folder, so the engine builds its folders from the program folder.
    SERVICE(GetPathSetting, bool(const char* key, const char* defaultValue, char* out, int size), false);

    // The program's name of a new movie, the default of [Project] "Name".
    // Empty: The default name stays Film.
    SERVICE(GetDefaultProjectName, void(char* out, int size));

    // Empty: No settings: the export folder setting is not updated.
    SERVICE(SetExportDirectory, void(const char* folder));

    // The program's setting for effect 84 on pictures (kind 0), titles (1) and videos (2); false.
    // Empty: Setting off, so effect 84 stays passive.
    SERVICE(GetMediaKindEffectSetting, bool(int kind), false);

    // The folder of the program's default files (the effect previews
    // "PreviewAFX.hdp" and "PreviewIFX.zqv"); empty: none.
    // Empty: No folder, so no default effect preview.
    SERVICE(GetDefaultFilesFolder, void(char* out, int size));

    // The program's project folder, with a trailing "/"; empty: the user's
    // videos folder.
    // Empty: No settings: no project folder is known.
    SERVICE(GetProjectFolder, std::string(), "");

    // Empty: No settings record: every flag reads clear.
    SERVICE(GetWord, uint32_t(SettingWord word), 0u);

    // Empty: The flag word is not stored.
    SERVICE(SetWord, void(SettingWord word, uint32_t value));

    // [ContentPath] AudioPath: where the audio file dialog starts; empty.
    // Empty: The buffer stays empty, so the file dialog starts in its default folder.
    SERVICE(GetAudioFolder, void(char* out, int size));

    // Empty: No options are set.
    SERVICE(GetProgramOptionFlags, uint32_t(), 0u);
};

inline SettingsServices& GetSettingsServices() { return ServiceTable<SettingsServices>(); }
