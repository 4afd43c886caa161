// The shipped FFT filter presets loaded by the filter's own preset loader:
// each is listed under its name, loads without a message, and the filter
// takes over the curve its shape describes.
#include "ContentFixture.h"
#include "RestorationStage.h"

#include "audio/PresetNames.h"
#include "content/FilterPresetSet.h"
#include "restoration/DspParameterSet.h"
#include "restoration/FilterPresets.h"
#include "restoration/RestorationEngines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

class FilterPresetsTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        InstallRestorationServices();
    }
    void TearDown() override
    {
        RemoveRestorationServices();
        ContentTest::TearDown();
    }
};

double Db(double gain) { return 20 * std::log10(std::max(gain, 1e-9)); }

TEST_F(FilterPresetsTest, EachLoadsItsCurveUnderItsItalianName)
{
    // What each preset must do to the ear: gains in dB at a few frequencies,
    // within 1.5 dB.
    struct Expect {
        const char* file;
        std::vector<std::pair<double, double>> hzDb;
    };
    const Expect expects[] = {
        {"LowCut", {{43.1, -29.2}, {100, 0}, {1000, 0}, {10000, 0}}},
        {"HighCut", {{100, 0}, {1000, 0}, {8000, 0}, {16000, -24}}},
        {"Voice", {{64.6, -16.1}, {300, 0}, {2500, 5}, {12000, 0}}},
        {"Telephone", {{150, -36}, {1000, 0}, {6800, -36}}},
        {"LessBoom", {{60, 0}, {250, -8}, {3000, 0}}},
    };
    ASSERT_EQ(std::size(expects), std::size(kShippedFilterPresets));
    const std::string folder = GetFxPresetFolder("FFT-Filter");
    for (const Expect& expect : expects) {
        SCOPED_TRACE(expect.file);
        const std::string path = folder + expect.file + ".frf";
        const auto look = std::find_if(std::begin(kShippedFilterPresets), std::end(kShippedFilterPresets),
                                       [&](const FilterPresetLook& l) { return !std::strcmp(l.file, expect.file); });
        ASSERT_NE(look, std::end(kShippedFilterPresets));
        EXPECT_EQ(GetPresetFileDisplayName(path.c_str(), expect.file, true), look->name);
        RestorationStage stage;
        // As the filter's own dialog asks.
        stage.Engine().m_pStatus->bFilterMode = 1;
        stage.Engine().m_pParamSet->SetOwnerEffect(stage.Filter());
        ASSERT_TRUE(LoadFilterPreset(stage.Engine(), path.c_str()));
        const float* curve = stage.Engine().m_pParamSet->GetFilterBufferById(10, 2048);
        ASSERT_NE(curve, nullptr);
        for (const auto& [hz, db] : expect.hzDb)
            EXPECT_NEAR(Db(curve[int(std::lround(hz / kFilterBinHz))]), db, 1.5) << hz << " Hz";
        EXPECT_FALSE(DeleteFilterPreset(path.c_str(), true)) << "the program's own presets stay";
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "no preset asks or warns";
}

} // namespace
