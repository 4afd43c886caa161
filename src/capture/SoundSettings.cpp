#include "capture/SoundSettings.h"

#include "core/ProgramLaunch.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"

#include <filesystem>

namespace {

constexpr const char* kSoundSettingsProgram = "pavucontrol";
constexpr UINT kVolumeControlMissing = 3303;

} // namespace

std::vector<std::string> SoundSettingsCommand()
{
    char program[1024] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText("Special", "SoundSettingsProgram", kSoundSettingsProgram, program, sizeof program);
    else
        std::snprintf(program, sizeof program, "%s", kSoundSettingsProgram);
    if (!*program)
        return {};
    // The setting names one program; its page of recording devices is asked
    // for only of the default mixer program, whose option that is.
    std::vector<std::string> command{program};
    if (std::filesystem::path(program).filename() == kSoundSettingsProgram)
        command.push_back("--tab=2");
    return command;
}

bool OpenSoundSettings()
{
    const std::vector<std::string> command = SoundSettingsCommand();
    return !command.empty() && SpawnProgram(command);
}

bool OpenVolumeControl()
{
    if (OpenSoundSettings())
        return true;
    ShowMessageId(kVolumeControlMissing, MB_OK | MB_ICONINFORMATION);
    return false;
}
