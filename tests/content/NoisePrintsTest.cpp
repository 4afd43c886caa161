// The shipped noise prints through the denoiser panel, as a user picks
// them: each is copied into the user's print folder, listed, loaded and
// learned by the panel, then the denoiser with that print cleans a tone under a fresh
// stretch of the same noise; numpy measures what is left in the pauses
// and that the tone keeps its level.
#include "ContentFixture.h"
#include "RestorationStage.h"

#include "content/NoisePrintSet.h"
#include "import/WaveProjects.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/FFTEngine.h"
#include "restoration/RestorationEngines.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace {

constexpr int kBurstFrames = kNoisePrintRate / 2; // half a second of tone, half of pause
constexpr int kSignalSeconds = 6;

// A 1 kHz tone in bursts, silent between them.
std::vector<double> ToneBursts(int64_t frames)
{
    std::vector<double> tone(size_t(frames), 0.0);
    for (int64_t n = 0; n < frames; ++n)
        if ((n / kBurstFrames) % 2 == 0)
            tone[size_t(n)] = 0.25 * 32767 *
                              std::sin(2 * 3.14159265358979323846 * 1000.0 * double(n) / kNoisePrintRate);
    return tone;
}

std::vector<int16_t> Rounded(const std::vector<double>& values)
{
    std::vector<int16_t> out(values.size());
    std::transform(values.begin(), values.end(), out.begin(),
                   [](double v) { return int16_t(std::lround(std::clamp(v, -32768.0, 32767.0))); });
    return out;
}

void WriteRaw(const std::filesystem::path& path, const std::vector<int16_t>& values)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(int16_t)));
}

class NoisePrintsTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        InstallRestorationServices();
        SetNoiseSampleFolder((userPrints.string() + "/").c_str());
    }
    void TearDown() override
    {
        SetNoiseSampleFolder(nullptr);
        RemoveRestorationServices();
        ContentTest::TearDown();
    }
    // The user's own print folder, apart from the shipped one.
    std::filesystem::path userPrints = dir.Path() / "user" / "NoiseSample";
};

TEST_F(NoisePrintsTest, EachPrintTakesItsOwnNoiseDownByAtLeast15dB)
{
    const int64_t frames = int64_t(kNoisePrintRate) * kSignalSeconds;
    const std::vector<double> tone = ToneBursts(frames);
    for (const NoisePrintLook& look : kShippedNoisePrints) {
        SCOPED_TRACE(look.name);
        RestorationStage stage;
        CDSP1& panel = *stage.fx.GetDenoiserDialog();
        panel.RefreshPanel();
        const int index = panel.m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, look.name);
        ASSERT_GE(index, 0) << "the panel lists the shipped print";
        panel.m_NoisePrintList.SetCurSel(kNoisePrintListId, index);
        panel.OnNoisePrintSelected();
        ASSERT_NE(panel.m_pNoiseSample, nullptr);
        stage.fx.ResetDenoiserPasses();
        CAudioEffect* denoiser = stage.Denoiser();
        denoiser->SwitchOn(true);
        denoiser->SetParameterValueById(1, 40); // no dry share
        denoiser->SetParameterValueById(27, 0); // a tone: no speech smoothing
        denoiser->SetParameterValueById(26, 0); // no camcorder hum shaping

        // Another stretch of the same noise than the print was made from.
        std::vector<double> noisy = SynthesizeNoise(look.kind, 2, frames);
        for (size_t n = 0; n < noisy.size(); ++n)
            noisy[n] += tone[n];
        const std::vector<int16_t> in = Rounded(noisy);
        std::vector<int16_t> out = in;
        for (size_t at = 0; at < out.size(); at += 4096)
            stage.fx.ProcessBuffer(out.data() + at, int32_t(std::min<size_t>(4096, out.size() - at) * sizeof(int16_t)),
                                   stage.compound, 4);
        WriteRaw(dir.Path() / "tone.raw", Rounded(tone));
        WriteRaw(dir.Path() / "noisy.raw", in);
        WriteRaw(dir.Path() / "out.raw", out);
        const auto r = tev::test::RunPythonScript(
            "content/content_check.py",
            {"denoise", dir.Path() / "tone.raw", dir.Path() / "noisy.raw", dir.Path() / "out.raw",
             std::to_string(GetLatency(RestorationStage::kQuality, 2048)), std::to_string(kBurstFrames)});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::cout << look.name << ": " << r.output;
        EXPECT_GE(std::stod(r.output.substr(r.output.find("drop=") + 5)), 15.0) << r.output;
        EXPECT_LE(std::abs(std::stod(r.output.substr(r.output.find("tone=") + 5))), 1.0) << "the tone stays";
    }
}

TEST_F(NoisePrintsTest, AUsersPrintOfAShippedNameIsKeptAndTheOthersAreAdded)
{
    std::filesystem::create_directories(userPrints);
    const std::filesystem::path own = userPrints / (std::string(kShippedNoisePrints[0].name) + ".WAV");
    std::filesystem::copy_file(
        Content() / kShippedNoisePrintFolder / (std::string(kShippedNoisePrints[2].name) + ".WAV"), own);
    const auto mine = Files(userPrints);
    RestorationStage stage;
    CDSP1& panel = *stage.fx.GetDenoiserDialog();
    panel.RefreshPanel();
    const auto shipped = Files(Content() / kShippedNoisePrintFolder);
    const auto now = Files(userPrints);
    ASSERT_EQ(now.size(), shipped.size());
    for (const auto& [name, bytes] : now) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bytes, name == own.filename() ? mine.at(name) : shipped.at(name));
        const std::string listed = std::filesystem::path(name).stem().string();
        EXPECT_GE(panel.m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, listed.c_str()), 0);
    }
}

} // namespace
