// A compound's denoiser panel over a noise print folder of sox files, with
// the loader of a program and the restoration library behind it.
#pragma once

#include "CompoundStage.h"

#include "restoration/DenoiserPanel.h"
#include "restoration/RestorationEngines.h"

#include "tests/support/LoaderFixture.h"

#include <filesystem>
#include <memory>
#include <string>

class NoisePrintFolderTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallRestorationServices();
        prints = dir / "prints";
        std::filesystem::create_directories(prints);
        // The folder is handed over with its trailing slash.
        SetNoiseSampleFolder((prints.string() + "/").c_str());
        stage = std::make_unique<CompoundStage>();
        // The pointer is borrowed from the stage and is valid only until TearDown resets it.
        panel = stage->fx.GetDenoiserDialog();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the stage goes while the restoration services are
        // still installed.
        stage.reset();
        SetNoiseSampleFolder(nullptr);
        RemoveRestorationServices();
        LoaderTest::TearDown();
    }
    std::string MakePrint(const std::string& name, int rate = 44100, double seconds = 0.2) const
    {
        const std::string path = prints / name;
        // The option -R keeps sox's random numbers the same from run to run, so a print of the
        // same rate and length has the same noise.
        loader::Run({"sox", "-R", "-n", "-r", std::to_string(rate), "-c", "1", "-b", "16", path, "synth",
                     std::to_string(seconds), "whitenoise", "vol", "0.1"});
        return path;
    }
    void Select(const char* entry)
    {
        // An entry already listed is reused and a new one is added, so repeated calls make no
        // duplicates. Only the selection is set here; a test calls the panel method that acts on
        // it.
        int index = panel->m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, entry);
        if (index < 0)
            index = panel->m_NoisePrintList.AddString(kNoisePrintListId, entry);
        panel->m_NoisePrintList.SetCurSel(kNoisePrintListId, index);
    }
    std::string PrintName() const
    {
        char name[kNoisePrintNameBytes] = {};
        stage->Parameters().GetNoisePrintName("NoisePrintName", name, sizeof name);
        return name;
    }
    std::filesystem::path prints;
    std::unique_ptr<CompoundStage> stage;
    CDSP1* panel = nullptr;
};
