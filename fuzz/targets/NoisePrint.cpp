// A noise print picked in the denoiser panel: the input is the print's wave
// file in the noise print folder, opened at the denoiser's rate (44.1 kHz,
// a print of another rate is converted into the folder's "Resam") and
// learned as the selection in the panel does it. The folder is emptied
// afterwards.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "import/WaveProjects.h"
#include "restoration/DenoiserPanel.h"
#include "tests/restoration/CompoundStage.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrintName = "Fuzzed";

const fs::path& PrintFolder()
{
    static const fs::path folder = tev::fuzz::Scratch() / "prints";
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    fs::create_directories(PrintFolder());
    SetNoiseSampleFolder((PrintFolder().string() + "/").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made anew for each input: a learned print stays in the stage.
    CompoundStage stage;
    CDSP1* panel = stage.fx.GetDenoiserDialog();
    tev::fuzz::WriteFileBytes(PrintFolder() / (std::string(kPrintName) + ".WAV"),
                              std::string_view(reinterpret_cast<const char*>(data), size));
    const int index = panel->m_NoisePrintList.AddString(kNoisePrintListId, kPrintName);
    panel->m_NoisePrintList.SetCurSel(kNoisePrintListId, index);
    panel->OnNoisePrintSelected();
    // The projects go; nothing may point at them.
    panel->m_pNoiseSample = nullptr;
    g_NoisePrintFile.project = nullptr;
    tev::fuzz::CloseAllProjects();
    // The loader's companion files and the copies go too.
    std::error_code ec;
    fs::remove_all(PrintFolder(), ec);
    fs::create_directories(PrintFolder(), ec);
    return 0;
}
