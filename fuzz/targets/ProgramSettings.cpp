// The program ini through the settings: the file loaded into the settings
// record (numbers, flag words, folders, lists, chapter options, device
// identifier, video modes), the record saved back against its snapshot, and
// the file written.
#include "FuzzInput.h"

#include "shell/ProgramSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("tev4.ini", data, size);
    SaveSampleBase = SaveSampleBaseInfo{};
    {
        CProgramSettings settings;
        settings.SetProgramIniPath(path.c_str());
        SetProgramIniAccess(&settings);
        LOGFONT font{};
        settings.LoadSettings("Font", &font);
        const LOGFONT oldFont = font;
        font.lfHeight = 20;
        SaveSampleBase.PlayBufferNumber += 1;
        std::vector<std::string> keys;
        settings.GetIniSection("Hidden Dialogs", keys);
        settings.SetStartStage(START_STAGE_COMPLETE);
        settings.SaveAtExit("Font", &font, &oldFont);
        SetProgramIniAccess(nullptr);
    }
    return 0;
}
