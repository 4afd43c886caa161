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

#include "tests/support/CaptureDevices.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/KeptServiceTables.h"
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
        devices.AddConverter();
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
    KeptServiceTables kept;
    InstalledSkin skin;
    CaptureDevices devices;
    ScopedTimeZone zone{"UTC0"};
};
