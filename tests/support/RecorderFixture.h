// The recorder suites' common ground: a document test under a main frame of
// its own whose program ini the recorder reads, the simulated converter as
// the recorder's video and audio driver, and the recorder past its first
// start (whose questions and wizard are the media-centre tests'). A suite
// makes the list of scheduled recordings once its clocks are set; the
// recorder window a test leaves and that list go at the end of each test.
#pragma once

#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "ResourceIds.h"
#include "tvrecorder/VCRStartScreens.h"

#include "tests/support/CaptureDevices.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/KeptSettings.h"
#include "tests/support/ScopedTimeZone.h"

#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "platform/mfc/Frame.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include <filesystem>
#include <string>

// A media page with its explorer opened at the page's folder: the page
// selected, then "Directory" of its start screen; false when no start
// screen showed.
inline bool OpenMediaPage(CRecorder* recorder, UINT page)
{
    recorder->SelectMediaCenterSection(page);
    CVCRExplorerStartDialog* start = recorder->ExplorerStart();
    if (!start || !start->GetSafeHwnd() || !start->IsWindowVisible())
        return false;
    const UINT directory = page == ID_RECORDER_BROWSE_PHOTO   ? IDC_VCR_PHOTOS_DIRECTORY
                           : page == ID_RECORDER_BROWSE_MUSIC ? IDC_VCR_MUSIC_DIRECTORY
                                                              : IDC_VCR_VIDEOS_DIRECTORY;
    start->SendMessage(WM_COMMAND, MAKEWPARAM(directory, BN_CLICKED), 0);
    return true;
}

class RecorderFixture : public DocumentTest {
protected:
    // With `drawnSkin` the bars load their layouts with the pictures the
    // build draws (their sliders and time fields are then their own).
    explicit RecorderFixture(bool drawnSkin = false) : skin(dir.Path(), drawnSkin) {}
    void SetUp() override
    {
        DocumentTest::SetUp();
        SetProgramIniAccess(app.get());
        s_main = main;
        GetMainFrameServices().GetMainFrame = [] { return static_cast<CFrameWnd*>(s_main); };
        converter = &devices.AddConverter();
        app->WriteIniText("VCR", "VideoDriver", CaptureDevices::kConverterName);
        app->WriteIniText("VCR", "AudioDriver", CaptureDevices::kConverterName);
        SaveSampleBase.VidRecFlags |= VRF_FIRST_START_DONE;
    }
    void TearDown() override
    {
        CloseRecorder();
        DeleteScheduledRecordings();
        UseRealWallClock();
        DocumentTest::TearDown();
        SetProgramIniAccess(nullptr);
        s_main = nullptr;
    }
    static void CloseRecorder()
    {
        if (GetRecorderWindow())
            delete GetRecorderWindow();
    }
    // The recordings go to a folder of the test's own.
    void UseRecordFolder()
    {
        std::filesystem::create_directories(RecordFolder());
        SetPathSetting(kWorkFolderTvRecords, nullptr, RecordFolder().c_str(), 0);
    }
    std::string RecordFolder() const { return (dir.Path() / "tv").string(); }
    // Any box, message or question showed the text.
    bool ShownTextHas(const std::string& part) const
    {
        for (const UiEvent& event : sink.Events())
            if (event.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    static int32_t State() { return SampleBase->sb_nVideoRecorderState; }

    inline static CFrameWnd* s_main = nullptr;
    KeptSettings keptSettings;
    KeptServiceTables kept;
    InstalledSkin skin;
    CaptureDevices devices;
    // The recorder's video and audio driver.
    CSimulatedAnalogDevice* converter = nullptr;
    ScopedTimeZone zone{"UTC0"};
};
