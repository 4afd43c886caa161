// The capture presets: the ladders offered for a device, the choice of the
// best preset, the writer a preset makes, and the choice and the writer's
// settings kept in the registry.
#include "tvcapture/CapturePresets.h"

#include "core/ProgramVersion.h"
#include "export/ZqvExport.h"
#include "platform/registry/Registry.h"
#include "platform/user/Compositor.h"
#include "tests/support/NullExportModule.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A controller whose device takes exactly what the policy says.
class PolicyController final : public CDirectShowController {
public:
    explicit PolicyController(std::function<bool(const CaptureFormatQuery&)> policy)
        : CDirectShowController("presets", nullptr, nullptr), m_policy(std::move(policy))
    {
        AddRef();
    }
    int IsFormatSupported(CaptureFormatQuery query) override
    {
        return m_policy ? m_policy(query) : CDirectShowController::IsFormatSupported(query);
    }
    void SetStandard(uint32_t standard) { m_videoStandard = standard; }
    void SetDeviceName(const char* name) { m_deviceName = name; }

private:
    std::function<bool(const CaptureFormatQuery&)> m_policy;
};

bool AcceptsAll(const CaptureFormatQuery&) { return true; }

struct Rung {
    int32_t number, width, height;
    double rate;
};

std::vector<Rung> Ladder(const CDirectShowController& controller)
{
    std::vector<Rung> rungs;
    for (const CCapturePresetData& p : controller.Presets()) {
        EXPECT_EQ(p.type, PRESET_TYPE_ZQV);
        rungs.push_back({p.id, p.width, p.height, std::round(p.frameRate * 1000) / 1000});
    }
    return rungs;
}

class CapturePresetsTest : public ::testing::Test {
protected:
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }
    tev::test::TempDir m_dir;
};

TEST_F(CapturePresetsTest, TheAnalogLadderFollowsTheDeviceStandard)
{
    struct Case {
        uint32_t standard;
        std::vector<Rung> expected;
    };
    const double ntsc = std::round(30000.0 / 1001 * 1000) / 1000, ntscHalf = std::round(15000.0 / 1001 * 1000) / 1000;
    const Case cases[] = {
        {16, // PAL
         {{34, 160, 120, 12.5},
          {35, 240, 180, 12.5},
          {36, 320, 240, 12.5},
          {37, 320, 240, 25},
          {38, 352, 288, 25},
          {39, 480, 288, 25},
          {40, 480, 576, 25},
          {41, 720, 288, 25},
          {42, 720, 576, 25},
          {43, 768, 576, 25},
          {44, 1080, 864, 25},
          {45, 640, 480, 25}}},
        {1, // NTSC
         {{34, 160, 120, ntscHalf},
          {35, 240, 180, ntscHalf},
          {36, 320, 240, ntscHalf},
          {37, 320, 240, ntsc},
          {38, 352, 240, ntsc},
          {39, 480, 240, ntsc},
          {40, 480, 480, ntsc},
          {41, 720, 240, ntsc},
          {42, 720, 480, ntsc},
          {43, 768, 480, ntsc},
          {44, 1080, 720, ntsc},
          {45, 640, 480, ntsc}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        auto* controller = new PolicyController(AcceptsAll);
        controller->SetStandard(c.standard);
        EXPECT_EQ(controller->RebuildPresetList(0), 0);
        const auto ladder = Ladder(*controller);
        ASSERT_EQ(ladder.size(), c.expected.size());
        for (size_t i = 0; i < ladder.size(); ++i) {
            EXPECT_EQ(ladder[i].number, c.expected[i].number);
            EXPECT_EQ(ladder[i].width, c.expected[i].width) << ladder[i].number;
            EXPECT_EQ(ladder[i].height, c.expected[i].height) << ladder[i].number;
            EXPECT_DOUBLE_EQ(ladder[i].rate, c.expected[i].rate) << ladder[i].number;
        }
        std::string name;
        EXPECT_EQ(controller->GetPresetName(8, &name), S_OK);
        EXPECT_EQ(name, "ZQV: Qualità DVD");
        EXPECT_EQ(controller->GetPresetName(12, &name), E_INVALIDARG);
        controller->Release();
    }
}

TEST_F(CapturePresetsTest, ARefusedHalfRateFallsBackToFifteenFrames)
{
    auto* controller = new PolicyController([](const CaptureFormatQuery& q) {
        return !(q.width == 160 && q.rateNumerator == 12500) && !(q.width == 352); // no VHS size at all
    });
    controller->AddAnalogPresets(720, 576, 25000, 1000);
    const auto ladder = Ladder(*controller);
    ASSERT_FALSE(ladder.empty());
    EXPECT_EQ(ladder[0].number, 34);
    EXPECT_DOUBLE_EQ(ladder[0].rate, 15.0);
    EXPECT_EQ(ladder[1].rate, 12.5) << "the next one was taken at the half rate";
    for (const Rung& rung : ladder)
        EXPECT_NE(rung.number, 38) << "a format without fallback is left out";
    controller->Release();
}

TEST_F(CapturePresetsTest, TheScreenPresetsFitTheScreen)
{
    SetVirtualScreenSize(1024, 768);
    auto* controller = new PolicyController(nullptr); // the screen source: what fits the desktop
    controller->SetDeviceName("ORVEX Screen Capture");
    controller->AddScreenPresets();
    std::vector<int32_t> numbers;
    for (const CCapturePresetData& p : controller->Presets())
        numbers.push_back(p.id);
    EXPECT_EQ(numbers, (std::vector<int32_t>{34, 81, 82, 83, 84, 85, 86, 87, 45}));
    EXPECT_DOUBLE_EQ(controller->Presets()[7].frameRate, 7.0);
    controller->Release();
}

TEST_F(CapturePresetsTest, TheBestPresetScoresTypeSizeAndRate)
{
    auto* controller = new PolicyController(AcceptsAll);
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_ZQV, 25000, 1000, 576, 720), -1) << "an empty list";
    controller->AddPreset(PRESET_TYPE_ZQV, 41, 720, 288, 25.0, 48000, 3283);
    controller->AddPreset(PRESET_TYPE_ZQV, 39, 480, 288, 25.0, 48000, 3281);
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_ZQV, 25000, 1000, 576, 720), 0) << "equal scores: the first";
    controller->AddPreset(PRESET_TYPE_ZQV, 40, 480, 576, 25.0, 48000, 3282);
    controller->AddPreset(PRESET_TYPE_CAPTURE_PROXY, 46, 720, 576, 29.97, 48000, 4400);
    controller->AddPreset(PRESET_TYPE_ZQV, 42, 720, 576, 25.0, 48000, 3284);
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_ZQV, 25000, 1000, 576, 720), 4);
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_CAPTURE_PROXY, 25000, 1000, 576, 720), 3);

    int32_t index = -1;
    EXPECT_EQ(controller->FindPreset(42, &index), S_OK);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(controller->FindPreset(0x100 | 42, &index), E_FAIL) << "the whole number is compared";
    EXPECT_EQ(controller->FindPreset(42, nullptr), E_POINTER);
    EXPECT_EQ(controller->GetStartPreset(&index), E_FAIL);
    EXPECT_EQ(index, -1);
    controller->Release();
}

TEST_F(CapturePresetsTest, FrameDurationsGiveRatesToAThousandth)
{
    const std::pair<int64_t, double> cases[] = {{400000, 25.0}, {333667, 29.97}, {-400000, 25.0}, {0, 0.0}};
    for (const auto& [duration, rate] : cases)
        EXPECT_DOUBLE_EQ(FrameRateFromDuration(duration), rate) << duration;
}

TEST_F(CapturePresetsTest, AZqvPresetMakesAZqvWriterOfItsFormat)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->AddPreset(PRESET_TYPE_ZQV, 42, 720, 576, 25.0, 48000, 3284);
    controller->AddPreset(PRESET_TYPE_ZQV, 36, 320, 240, 12.5, 48000, 3278);
    EXPECT_EQ(controller->SelectPreset(2), E_INVALIDARG);
    controller->SelectPreset(0); // no device: the pin's format fails, the writer stays
    auto* writer = dynamic_cast<CJpegVideoExport*>(controller->Writer());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Settings().width, 720);
    EXPECT_EQ(writer->Settings().height, 576);
    EXPECT_DOUBLE_EQ(writer->Settings().frameRate, 25.0);
    controller->SelectPreset(1);
    EXPECT_EQ(controller->Writer(), writer) << "the same type keeps its writer";
    EXPECT_EQ(writer->Settings().width, 320);
    int32_t current = -1;
    EXPECT_EQ(controller->GetCurrentPreset(&current), S_OK);
    EXPECT_EQ(current, 1);
    FormatInfo info{};
    EXPECT_EQ(controller->GetWriterInfo(&info), S_OK);
    EXPECT_EQ(info.vsi_Rect.right, 320);
    controller->Release();
}

TEST_F(CapturePresetsTest, TheChoiceAndTheWriterSettingsGoToTheRegistry)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->RebuildPresetList(0);
    int32_t index = -1;
    EXPECT_EQ(controller->LoadPresetSetup(&index), 1) << "no key yet";
    ASSERT_EQ(controller->FindPreset(PRESET_USER_ZQV, &index), S_OK);
    controller->SelectPreset(index);
    EXPECT_EQ(controller->SavePresetSetup(), 0);
    EXPECT_EQ(controller->StoreCurrentPreset(), 0);
    controller->Release();

    std::string key;
    ASSERT_EQ(GetPresetSettingsKey(&key, false), S_OK);
    EXPECT_EQ(key, "Software\\" + GetVersionString("CompanyName") + "\\" + GetVersionString("InternalName") +
                       "\\Capture\\ACapture");
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (key + "\\Preset0000002d").c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS)
        << "the user-defined preset's writer settings";
    RegCloseKey(handle);

    auto* again = new PolicyController(AcceptsAll);
    again->RebuildPresetList(0);
    int32_t current = -1;
    EXPECT_EQ(again->GetCurrentPreset(&current), S_OK);
    EXPECT_EQ(again->Presets()[size_t(current)].id, PRESET_USER_ZQV) << "the stored choice comes back";
    again->Release();

    EXPECT_EQ(DeleteCaptureSettingsKey(), S_OK);
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS);
}

// A writer whose format record says nothing of size or rate.
TEST_F(CapturePresetsTest, AWriterThatAnswersNoFormatLeavesThePresetItsOwn)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->AddPreset(PRESET_TYPE_MPEG_MUX, 47, 352, 288, 25.0, 48000, 4398);
    controller->SelectPreset(0);
    ASSERT_NE(controller->Writer(), nullptr) << "the multiplexer";
    const CCapturePresetData& preset = controller->Presets()[0];
    EXPECT_EQ(preset.width, 352);
    EXPECT_EQ(preset.height, 288);
    EXPECT_DOUBLE_EQ(preset.frameRate, 25.0);
    controller->Release();
}

// An encoder module with built-in presets: the numbers it knows, the
// format it answers, and a frame size it can be set to.
class PresetModule final : public NullExportModule<IZQStatus, IZQExportSettings> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IZQStatus)
            *object = static_cast<IZQStatus*>(this);
        else if (iid == IID_IZQExportSettings)
            *object = static_cast<IZQExportSettings*>(this);
        else
            return NullExportModule::QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef*) override
    {
        info->vsi_Mask = mask;
        info->vsi_ExportKind = EXPORT_KIND_MPEG;
        info->vsi_Rect = {0, 0, width, height};
        info->vsi_FrameRate = 25.0;
        info->vsi_nSamplesPerSec = 44100;
        return S_OK;
    }
    HRESULT GetStatus(void*, uint64_t*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetStatus(const void* data, uint64_t, uint32_t flags) override
    {
        selected.push_back(flags);
        return data || (flags & 0xFF) == knownPreset ? S_OK : 1;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }
    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override
    {
        if (request != 0x310 || value->sv_Width != 352)
            return 1;
        width = value->sv_Width, height = value->sv_Height;
        return S_OK;
    }
    HRESULT ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) override { return E_NOTIMPL; }

    uint32_t knownPreset = PRESET_MPEG_DVD;
    uint32_t mask = VSI_ALL;
    LONG width = 720, height = 576;
    std::vector<uint32_t> selected;
};

TEST_F(CapturePresetsTest, AnEncoderModulesPresetIsAddedWhenTheDeviceTakesItsFormat)
{
    struct Case {
        const char* what;
        uint32_t number, mask;
        bool takesFullSize;
        int probe, added;
        LONG width;
    };
    const Case cases[] = {
        {"the device takes it", PRESET_MPEG_DVD, VSI_ALL, true, 0, 1, 720},
        {"the module has no such preset", PRESET_MPEG_VCD, VSI_ALL, true, 0, 0, 0},
        {"number without low byte", 0x100, VSI_ALL, true, 0, 0, 0},
        {"the record lacks the aspect", PRESET_MPEG_DVD, VSI_ALL & ~VSI_ASPECT, true, 0, 0, 0},
        {"the device refuses, no probe", PRESET_MPEG_DVD, VSI_ALL, false, 0, 0, 0},
        {"the device refuses, the probe finds 352", PRESET_MPEG_DVD, VSI_ALL, false, 1, 1, 352},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* controller = new PolicyController(
            [&](const CaptureFormatQuery& q) { return c.takesFullSize ? true : q.width == 352 && q.height == 288; });
        auto* module = new PresetModule;
        module->mask = c.mask;
        EXPECT_EQ(controller->AddMpegPreset(c.number, 4400, static_cast<IZQVideoExport*>(module), c.probe), c.added);
        ASSERT_EQ(controller->Presets().size(), size_t(c.added));
        if (c.added) {
            const CCapturePresetData& p = controller->Presets()[0];
            EXPECT_EQ(p.type, int32_t(EXPORT_KIND_MPEG));
            EXPECT_EQ(p.width, c.width);
            EXPECT_EQ(p.sampleRate, 44100);
            EXPECT_EQ(p.name, "MPEG-2 (DVD)");
        }
        if ((c.number & 0xFF) != 0) {
            EXPECT_EQ(module->selected.front(), (c.number & 0xFF) | STATUS_FLAG_RESET) << "the built-in preset";
        }
        EXPECT_EQ(controller->AddMpegPreset(c.number, 4400, nullptr, 0), 0);
        module->Release();
        controller->Release();
    }
}

} // namespace
