/*
 * Serves settings words and the audio folder straight from the SaveSampleBase record in memory.
 * Reads and writes of a word both go through FieldOf, so a change is seen by the next read.
 * Nothing here writes the record to disk.
 */
#include "shell/DocumentSettings.h"

#include "shell/DocumentHostServices.h"
#include "shell/SaveSampleBase.h"

#include "core/TextFormat.h"
#include "core/SettingsServices.h"

namespace {

// The field of the settings record that holds the word; null for a word the
// record does not keep.
int32_t* FieldOf(SettingWord word)
{
    // A word needs its case here to be readable and writable; without one it reads as 0 and writes
    // to it are dropped.
    switch (word) {
    case SettingWord::FactorsFlags: return &SaveSampleBase.Flags;
    case SettingWord::FactorsFlags2: return &SaveSampleBase.Flags2;
    case SettingWord::FactorsFlags3: return &SaveSampleBase.Flags3;
    case SettingWord::SpecialGridFlags: return &SaveSampleBase.GridFlags;
    case SettingWord::ColorsTimeWindow: return &SaveSampleBase.TimeWindowFlags;
    case SettingWord::DrawModeArranger: return &SaveSampleBase.DrawModeArranger;
    case SettingWord::GeneralOptionWord: return &SaveSampleBase.GeneralOptionWord;
    case SettingWord::BpmWizardOptionWord: return &SaveSampleBase.BpmWizardOptionWord;
    default: return nullptr;
    }
}

uint32_t ReadWord(SettingWord word)
{
    const int32_t* field = FieldOf(word);
    // The cast keeps the bit pattern: a field of -1 reads as 0xFFFFFFFF.
    return field ? static_cast<uint32_t>(*field) : 0u;
}

// The program flag words by number: [Factors] Flags, Flags2 and Flags3.
uint32_t ReadProgramFlagWord(int word)
{
    // The order of this array gives the numbers their meaning: 0 is Flags and 2 is Flags3, while
    // -1 or 3 gives 0. The bound below must follow its length.
    constexpr SettingWord kWords[] = {SettingWord::FactorsFlags, SettingWord::FactorsFlags2,
                                      SettingWord::FactorsFlags3};
    return word >= 0 && word < 3 ? ReadWord(kWords[word]) : 0u;
}

} // namespace

void InstallDocumentSettings()
{
    SettingsServices& host = GetSettingsServices();
    host.GetWord = &ReadWord;
    host.GetProgramFlagWord = &ReadProgramFlagWord;
    host.SetWord = [](SettingWord word, uint32_t value) {
        if (int32_t* field = FieldOf(word))
            *field = static_cast<int32_t>(value);
    };
    // The path is copied into the caller's buffer, with size as the limit handed to the copy.
    host.GetAudioFolder = [](char* out, int size) {
        StrCopySafe(out, SaveSampleBase.AudioPath, static_cast<size_t>(size));
    };
}

// Empties the table entries only; the record keeps its values.
void RemoveDocumentSettings()
{
    GetSettingsServices().GetWord = nullptr;
    GetSettingsServices().GetProgramFlagWord = nullptr;
    GetSettingsServices().SetWord = nullptr;
    GetSettingsServices().GetAudioFolder = nullptr;
}
