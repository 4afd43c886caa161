// The program ini through the steps of the program's start and exit that
// read or write it: the update check's keys, the program font, the video
// engine's settings, the recent-file list, every work folder it names and
// the crash mark at the start; the font saved against its start value, the
// list written and the ini saved at the exit of a complete start.
#include "FuzzInput.h"

#include "shell/ProgramSettings.h"
#include "shell/RecentFileList.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "video/VideoEngine.h"

#include <string>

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
        for (const char* key : {"LastCheckDay", "LastCheckMonth", "LastCheckYear", "UpdateNever"})
            (void)settings.GetIniIntText("Update", key, 1);
        (void)settings.GetIniInt("Update", "UpdateInterval", 1);
        LOGFONT font{};
        settings.LoadSettings("Font", &font);
        const LOGFONT atStart = font;
        LoadVideoEngineSettings(path.c_str());
        std::unique_ptr<CZQCRecentFileList> recent = LoadRecentFileList(8);
        std::string folder;
        for (int kind : {kWorkFolderProjects, kWorkFolderCapture, kWorkFolderTvRecords, kWorkFolderTakes,
                         kWorkFolderTemp, kWorkFolderHardDisk, kWorkFolderExport, kWorkFolderPictures})
            (void)GetPathSettingStr(kind, nullptr, &folder, 0);
        (void)settings.WriteIniInt("Special", "NormalAbort", 0, nullptr);
        settings.SetStartStage(START_STAGE_COMPLETE);
        font.lfWeight += 100;
        settings.SaveAtExit("Font", &font, &atStart);
        if (recent)
            recent->WriteList();
        (void)settings.SaveProgramIni();
        ForgetWorkFolders();
        SetProgramIniAccess(nullptr);
    }
    return 0;
}
