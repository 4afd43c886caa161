// A running engine with an empty model and its services, a private temp
// folder and a headless sink that records every message box.
#pragma once

#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "model/ModelServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(temp.Path());
        InstallModelServices();
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
    }
    void TearDown() override
    {
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
    }

    // Empties every table the model calls up through, as a test that filled
    // entries of several providers leaves them.
    static void ClearModelCallTables()
    {
        GetViewServices() = {};
        GetDocumentServices() = {};
        GetPlaybackServices() = {};
        GetRequesterServices() = {};
        GetSettingsServices() = {};
        GetProjectFileServices() = {};
        GetImportServices() = {};
        GetMixerServices() = {};
        GetShellServices() = {};
        GetEffectServices() = {};
        GetTempoServices() = {};
        GetVideoServices() = {};
        GetSkinServices() = {};
        GetDiscServices() = {};
        GetMidiServices() = {};
    }

    // Texts of the boxes shown so far (internal errors and messages).
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            texts.push_back(e.text);
        return texts;
    }
    bool ShowedBoxContaining(const std::string& part) const
    {
        for (const std::string& t : BoxTexts())
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

    tev::test::TempDir temp;
    HeadlessUiSink sink;
    UiSinkScope sinkScope{sink};
};
