// The capture presets: the ladders offered for a device, the choice of the
// best preset, the writer a preset makes, and the choice and the writer's
// settings kept in the registry.
#include "tvcapture/CapturePresets.h"

#include "core/ProgramVersion.h"
#include "export/ZqvExport.h"
#include "platform/registry/Registry.h"
#include "platform/user/Compositor.h"
#include "core/HeadlessUiSink.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "tests/support/ConfigTestFixture.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/NullExportModule.h"
#include "ResourceIds.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/SnapShotController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A controller whose device takes exactly what the policy says.
class PolicyController final : public CDirectShowController {
public:
    // An empty policy is allowed: built from nullptr, the std::function tests false and the base
    // class decides about each format itself.
    explicit PolicyController(std::function<bool(const CaptureFormatQuery&)> policy)
        : CDirectShowController("presets", nullptr, nullptr), m_policy(std::move(policy))
    {
        // This reference belongs to the test, whose closing Release() gives it back.
        AddRef();
    }
    int IsFormatSupported(CaptureFormatQuery query) override
    {
        return m_policy ? m_policy(query) : CDirectShowController::IsFormatSupported(query);
    }
    // Writes the base's field directly, so nothing is added to the list of standards that the
    // override of SetVideoStandard keeps.
    void SetStandard(uint32_t standard) { m_videoStandard = standard; }
    void SetDeviceName(const char* name) { m_deviceName = name; }
    // The controller records into this writer from now on (the reference passes).
    void UseWriter(IUnknown* writer)
    {
        // The previous writer is let go before its pointer is overwritten. There is no AddRef for
        // the new one: it comes with the reference that its creator held, so the tests call no
        // Release() on a writer they hand in here.
        SafeRelease(m_writer);
        m_writer = writer;
    }
    // Moves the index alone, without the work of SelectPreset. A test can thus make a preset
    // current while its own scripted writer stays in place.
    void SetCurrent(int32_t index) { m_currentPreset = index; }
    // Stands in for the format a device would have reported. The duration counts units of 100 ns,
    // so 400000 is 40 ms or 25 frames a second; the height may be negative, as in a bitmap header.
    void SetCaptureFormat(int32_t width, int32_t height, int64_t frameDuration, ULONG sampleSize)
    {
        m_currentFormat.info.bmiHeader.biWidth = width;
        m_currentFormat.info.bmiHeader.biHeight = height;
        m_currentFormat.info.AvgTimePerFrame = frameDuration;
        m_currentFormat.mediaType.lSampleSize = sampleSize;
    }
    int32_t WriterMode() const { return m_zqvWriterMode; }
    void SetWriterMode(int32_t mode) { m_zqvWriterMode = mode; }
    // Notes the request and reports success without changing m_videoStandard or reaching a device,
    // so a test can check whether a change of standard was asked for.
    HRESULT SetVideoStandard(uint32_t standard) override
    {
        standards.push_back(standard);
        return S_OK;
    }
    // The standards asked for, in order of the calls; it stays empty when the controller left the
    // standard alone.
    std::vector<uint32_t> standards;

private:
    std::function<bool(const CaptureFormatQuery&)> m_policy;
};

bool AcceptsAll(const CaptureFormatQuery&) { return true; }

// The part of a preset that the ladder tests compare; the rate is held to a thousandth of a frame.
struct Rung {
    int32_t number, width, height;
    double rate;
};

// Copies the controller's presets in list order, so an index into the result is also a preset
// index. A preset of another type is reported as a failure on the way, but is still copied.
std::vector<Rung> Ladder(const CDirectShowController& controller)
{
    std::vector<Rung> rungs;
    for (const CCapturePresetData& p : controller.Presets()) {
        EXPECT_EQ(p.type, PRESET_TYPE_ZQV);
        // Rounding makes the two spellings of a rate comparable: 30000/1001 is 29.97003 and
        // becomes 29.97, the same as a preset that stores 29.97.
        rungs.push_back({p.id, p.width, p.height, std::round(p.frameRate * 1000) / 1000});
    }
    return rungs;
}

class CapturePresetsTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each starts with its own temporary
    // folder and sees no user files of another.
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }
    tev::test::TempDir m_dir;
};

TEST_F(CapturePresetsTest, TheAnalogLadderFollowsTheDeviceStandard)
{
    struct Case {
        uint32_t standard;
        std::vector<Rung> expected;
    };
    // The expected values are rounded just as Ladder rounds: 29.97 for the full rate and 14.985
    // for the half rate.
    const double ntsc = std::round(30000.0 / 1001 * 1000) / 1000, ntscHalf = std::round(15000.0 / 1001 * 1000) / 1000;
    // Both standards share numbers and widths. The first three rungs run at half the rate, the
    // others at the full one. The heights follow the lines of the standard: 288 and 576 for PAL
    // become 240 and 480 for NTSC, and the 1080 rung has one and a half times the full height, 864
    // or 720.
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
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(ladder.size(), c.expected.size());
        for (size_t i = 0; i < ladder.size(); ++i) {
            EXPECT_EQ(ladder[i].number, c.expected[i].number);
            EXPECT_EQ(ladder[i].width, c.expected[i].width) << ladder[i].number;
            EXPECT_EQ(ladder[i].height, c.expected[i].height) << ladder[i].number;
            EXPECT_DOUBLE_EQ(ladder[i].rate, c.expected[i].rate) << ladder[i].number;
        }
        std::string name;
        // GetPresetName takes the position in the list, not the preset number: position 8 is
        // number 42, the 720 pixel wide rung at full height.
        EXPECT_EQ(controller->GetPresetName(8, &name), S_OK);
        EXPECT_EQ(name, "ZQV: Qualità DVD");
        // Twelve rungs occupy positions 0 to 11, so 12 is the first position out of range.
        EXPECT_EQ(controller->GetPresetName(12, &name), E_INVALIDARG);
        controller->Release();
    }
}

// A still-frame controller whose device takes every format but 160 x 120 at the half rate.
class StillController final : public CSnapShotController {
public:
    StillController() : CSnapShotController("stills", nullptr, nullptr) { AddRef(); }
    int IsFormatSupported(CaptureFormatQuery query) override
    {
        // Refuses when both parts hold, width 160 and numerator 12500. Either one alone is
        // accepted, so 160 x 120 at 15 frames and 240 x 180 at 12.5 frames both pass.
        return query.width != 160 || query.rateNumerator != 12500;
    }
    void SetStandard(uint32_t standard) { m_videoStandard = standard; }
};

TEST_F(CapturePresetsTest, TheStillFrameLadderIsTheSameLadderUnderPictureNames)
{
    auto* controller = new StillController;
    controller->SetStandard(16);
    controller->RebuildPresetList(0);
    const auto ladder = Ladder(*controller);
    // The table below reaches up to index 11, so a shorter ladder has to end the test here.
    ASSERT_EQ(ladder.size(), 12u);
    struct Expected {
        size_t index;
        int32_t number, width, height;
        double rate;
        const char* name;
    };
    // A sample of the twelve rungs. Index 0 shows the fallback from the refused 12.5 to 15 frames,
    // index 1 that its neighbour keeps 12.5, and the others that sizes and numbers match the PAL
    // ladder while the names speak of pictures.
    const Expected expected[] = {
        {0, 34, 160, 120, 15.0, "JPEG: WEB-Server Video"}, {1, 35, 240, 180, 12.5, "JPEG: video e-mail"},
        {5, 39, 480, 288, 25.0, "JPEG: qualità S-VHS"},    {6, 40, 480, 576, 25.0, "JPEG: qualità S-VCD"},
        {10, 44, 1080, 864, 25.0, "JPEG: qualità HDTV"},   {11, 45, 640, 480, 25.0, "JPEG: definito per utente..."},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(ladder[e.index].number, e.number);
        EXPECT_EQ(ladder[e.index].width, e.width);
        EXPECT_EQ(ladder[e.index].height, e.height);
        EXPECT_DOUBLE_EQ(ladder[e.index].rate, e.rate);
        EXPECT_EQ(controller->Presets()[e.index].name, e.name);
    }
    controller->Release();
}

TEST_F(CapturePresetsTest, ARefusedHalfRateFallsBackToFifteenFrames)
{
    // Two kinds of refusal: 160 pixels wide at the half rate alone, which leaves room for a
    // fallback, and 352 pixels wide at whatever rate, which leaves none.
    auto* controller = new PolicyController([](const CaptureFormatQuery& q) {
        return !(q.width == 160 && q.rateNumerator == 12500) && !(q.width == 352); // no VHS size at all
    });
    // The rate is passed as a fraction, 25000/1000 for 25 frames. Its half reaches the policy as
    // numerator 12500, which is the number the lambda looks for.
    controller->AddAnalogPresets(720, 576, 25000, 1000);
    const auto ladder = Ladder(*controller);
    ASSERT_FALSE(ladder.empty());
    EXPECT_EQ(ladder[0].number, 34);
    EXPECT_DOUBLE_EQ(ladder[0].rate, 15.0);
    // The fallback applies to one rung at a time: a refusal of the first does not move the
    // following one to 15 frames.
    EXPECT_EQ(ladder[1].rate, 12.5) << "the next one was taken at the half rate";
    for (const Rung& rung : ladder)
        EXPECT_NE(rung.number, 38) << "a format without fallback is left out";
    controller->Release();
}

TEST_F(CapturePresetsTest, TheScreenPresetsFitTheScreen)
{
    // The desktop size has to be in force before the presets are added, because with the empty
    // policy the base class checks each format.
    SetVirtualScreenSize(1024, 768);
    auto* controller = new PolicyController(nullptr); // the screen source: what fits the desktop
    controller->SetDeviceName("ORVEX Screen Capture");
    controller->AddScreenPresets();
    std::vector<int32_t> numbers;
    for (const CCapturePresetData& p : controller->Presets())
        numbers.push_back(p.id);
    // The expected order is part of the check: the small preset 34 comes first, then 81 to 87, and
    // the user-defined 45 closes the list.
    EXPECT_EQ(numbers, (std::vector<int32_t>{34, 81, 82, 83, 84, 85, 86, 87, 45}));
    // Position 7 in the list above is number 87.
    EXPECT_DOUBLE_EQ(controller->Presets()[7].frameRate, 7.0);
    controller->Release();
}

TEST_F(CapturePresetsTest, TheBestPresetScoresTypeSizeAndRate)
{
    auto* controller = new PolicyController(AcceptsAll);
    // In this call 576 stands before 720, the reverse of the width and height order that AddPreset
    // takes.
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_ZQV, 25000, 1000, 576, 720), -1) << "an empty list";
    controller->AddPreset(PRESET_TYPE_ZQV, 41, 720, 288, 25.0, 48000, 3283);
    controller->AddPreset(PRESET_TYPE_ZQV, 39, 480, 288, 25.0, 48000, 3281);
    // Both presets have the wanted type and rate and miss the height of 576. That 41 is nearer in
    // width is not what decides; on a tie the earlier entry is kept.
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_ZQV, 25000, 1000, 576, 720), 0) << "equal scores: the first";
    controller->AddPreset(PRESET_TYPE_ZQV, 40, 480, 576, 25.0, 48000, 3282);
    controller->AddPreset(PRESET_TYPE_CAPTURE_PROXY, 46, 720, 576, 29.97, 48000, 4400);
    controller->AddPreset(PRESET_TYPE_ZQV, 42, 720, 576, 25.0, 48000, 3284);
    // Position 4 is the one entry that agrees in type, size and rate together. Number 40 at
    // position 2 has the height but not the width.
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_ZQV, 25000, 1000, 576, 720), 4);
    // The type outweighs the rate: the proxy preset at position 3 wins with 29.97 frames, although
    // number 42 matches both the size and the 25 frames asked for.
    EXPECT_EQ(FindBestPreset(controller, PRESET_TYPE_CAPTURE_PROXY, 25000, 1000, 576, 720), 3);

    int32_t index = -1;
    EXPECT_EQ(controller->FindPreset(42, &index), S_OK);
    EXPECT_EQ(index, 4);
    // 0x100 | 42 is 298. FindPreset does not cut a number down to its low byte, whereas
    // AddMpegPreset hands just that byte to the module.
    EXPECT_EQ(controller->FindPreset(0x100 | 42, &index), E_FAIL) << "the whole number is compared";
    EXPECT_EQ(controller->FindPreset(42, nullptr), E_POINTER);
    // No preset has been selected on this controller, so there is no start preset: the call fails
    // and the index reads -1.
    EXPECT_EQ(controller->GetStartPreset(&index), E_FAIL);
    EXPECT_EQ(index, -1);
    controller->Release();
}

TEST_F(CapturePresetsTest, FrameDurationsGiveRatesToAThousandth)
{
    // The rate is 10,000,000 divided by the duration, rounded: 333667 gives 29.96999 and so 29.97.
    // A negative duration counts by its magnitude, and zero gives 0 in place of a division by
    // zero.
    const std::pair<int64_t, double> cases[] = {{400000, 25.0}, {333667, 29.97}, {-400000, 25.0}, {0, 0.0}};
    for (const auto& [duration, rate] : cases)
        EXPECT_DOUBLE_EQ(FrameRateFromDuration(duration), rate) << duration;
}

TEST_F(CapturePresetsTest, AZqvPresetMakesAZqvWriterOfItsFormat)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->AddPreset(PRESET_TYPE_ZQV, 42, 720, 576, 25.0, 48000, 3284);
    controller->AddPreset(PRESET_TYPE_ZQV, 36, 320, 240, 12.5, 48000, 3278);
    // With two presets in the list, 2 is the first index out of range.
    EXPECT_EQ(controller->SelectPreset(2), E_INVALIDARG);
    controller->SelectPreset(0); // no device: the pin's format fails, the writer stays
    // The cast proves which class of writer was made. The pointer is borrowed, so the test does
    // not release it.
    auto* writer = dynamic_cast<CJpegVideoExport*>(controller->Writer());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Settings().width, 720);
    EXPECT_EQ(writer->Settings().height, 576);
    EXPECT_DOUBLE_EQ(writer->Settings().frameRate, 25.0);
    controller->SelectPreset(1);
    // Comparing the pointers shows that the second selection changes the settings of the existing
    // writer in place, which the width of 320 then confirms.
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
    // The answer 1 tells that nothing was stored, as opposed to 0 for success in the calls below.
    EXPECT_EQ(controller->LoadPresetSetup(&index), 1) << "no key yet";
    // SelectPreset wants a position, so the number of the user-defined preset is looked up first.
    // A miss must end the test, as there would be nothing to select.
    ASSERT_EQ(controller->FindPreset(PRESET_USER_ZQV, &index), S_OK);
    controller->SelectPreset(index);
    EXPECT_EQ(controller->SavePresetSetup(), 0);
    EXPECT_EQ(controller->StoreCurrentPreset(), 0);
    // The first controller gives up its reference here; what the second one finds later has to
    // come from the registry.
    controller->Release();

    std::string key;
    ASSERT_EQ(GetPresetSettingsKey(&key, false), S_OK);
    EXPECT_EQ(key, "Software\\" + GetVersionString("CompanyName") + "\\" + GetVersionString("InternalName") +
                       "\\Capture\\ACapture");
    HKEY handle = nullptr;
    // The subkey is named after the preset number in eight hexadecimal digits: 45 is 0x2d, hence
    // Preset0000002d.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (key + "\\Preset0000002d").c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS)
        << "the user-defined preset's writer settings";
    // Closed before the settings key is deleted further down, so that no open handle refers to the
    // removed subkey.
    RegCloseKey(handle);

    // A new controller shares no members with the first. After its list is rebuilt, a current
    // preset can be known to it through the stored choice alone.
    auto* again = new PolicyController(AcceptsAll);
    again->RebuildPresetList(0);
    int32_t current = -1;
    EXPECT_EQ(again->GetCurrentPreset(&current), S_OK);
    EXPECT_EQ(again->Presets()[size_t(current)].id, PRESET_USER_ZQV) << "the stored choice comes back";
    again->Release();

    EXPECT_EQ(DeleteCaptureSettingsKey(), S_OK);
    // The parent key itself must be gone, not just the preset below it. The open is expected to
    // fail, so there is no handle to close.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS);
}

// A writer whose format record says nothing of size or rate.
TEST_F(CapturePresetsTest, AWriterThatAnswersNoFormatLeavesThePresetItsOwn)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->AddPreset(PRESET_TYPE_MPEG_MUX, 47, 352, 288, 25.0, 48000, 4398);
    // The result is not checked; what matters is that a writer exists afterwards and that the
    // preset still has the size and rate given to AddPreset.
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
        // Each interface is a separate base with its own table of functions, so the pointer handed
        // out must be cast to that base. Interfaces not listed here go to the parent class, and
        // that path returns before the AddRef below.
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
        // The mask names the fields of the record that count. A test clears a bit in it to act as
        // a module that leaves a field unanswered, while the rest is filled in as usual.
        info->vsi_Mask = mask;
        info->vsi_ExportKind = EXPORT_KIND_MPEG;
        // Reports the current size, so a size accepted by DoWithSettings shows up the next time
        // the format is asked for.
        info->vsi_Rect = {0, 0, width, height};
        info->vsi_FrameRate = 25.0;
        info->vsi_nSamplesPerSec = 44100;
        return S_OK;
    }
    HRESULT GetStatus(void*, uint64_t*, int32_t) override { return E_NOTIMPL; }
    // Without data the low byte of the flags is the number of a built-in preset. An unknown number
    // gives 1, which is not an error code, so a caller has to compare with S_OK to notice it. The
    // flags are noted first, so refused calls are recorded too.
    HRESULT SetStatus(const void* data, uint64_t, uint32_t flags) override
    {
        selected.push_back(flags);
        return data || (flags & 0xFF) == knownPreset ? S_OK : 1;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }
    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override
    {
        // The width alone decides whether a size is accepted. The check comes before the
        // assignment, so a refused size leaves the old one in the format record.
        if (request != 0x310 || value->sv_Width != acceptedWidth)
            return 1;
        width = value->sv_Width, height = value->sv_Height;
        return S_OK;
    }
    HRESULT ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) override { return E_NOTIMPL; }

    uint32_t knownPreset = PRESET_MPEG_DVD;
    uint32_t mask = VSI_ALL;
    LONG width = 720, height = 576, acceptedWidth = 352;
    // The flags of each SetStatus call in order; the first entry shows which preset was asked for
    // at the start.
    std::vector<uint32_t> selected;
};

TEST_F(CapturePresetsTest, AnEncoderModulesPresetIsAddedWhenTheDeviceTakesItsFormat)
{
    struct Case {
        const char* what;
        uint32_t number, mask;
        SIZE taken; // the one size the device takes; 0 x 0: all
        int probe, added;
        LONG width;
    };
    // The last three rows use a device that refuses the module's own 720 x 576. Without the probe
    // nothing is added; with it, sizes are tried on the module until both sides agree, at 352 x
    // 288 in one row and 704 x 576 in the other.
    const Case cases[] = {
        {"the device takes it", PRESET_MPEG_DVD, VSI_ALL, {0, 0}, 0, 1, 720},
        {"the module has no such preset", PRESET_MPEG_VCD, VSI_ALL, {0, 0}, 0, 0, 0},
        {"number without low byte", 0x100, VSI_ALL, {0, 0}, 0, 0, 0},
        {"the record lacks the aspect", PRESET_MPEG_DVD, VSI_ALL & ~VSI_ASPECT, {0, 0}, 0, 0, 0},
        {"the device refuses, no probe", PRESET_MPEG_DVD, VSI_ALL, {352, 288}, 0, 0, 0},
        {"the device refuses, the probe finds 352", PRESET_MPEG_DVD, VSI_ALL, {352, 288}, 1, 1, 352},
        {"the probe goes on to the export sizes", PRESET_MPEG_DVD, VSI_ALL, {704, 576}, 1, 1, 704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A width of 0 in the case stands for a device that takes every size. The case is captured
        // by reference, which holds because the controller is done before the loop moves on.
        auto* controller = new PolicyController([&](const CaptureFormatQuery& q) {
            return !c.taken.cx || (q.width == c.taken.cx && q.height == c.taken.cy);
        });
        auto* module = new PresetModule;
        module->mask = c.mask;
        // The module accepts just the width that the device takes, so the probe cannot settle on
        // another size. With the device that takes all, the value is a mere default.
        module->acceptedWidth = c.taken.cx ? c.taken.cx : 352;
        EXPECT_EQ(controller->AddMpegPreset(c.number, 4400, static_cast<IZQVideoExport*>(module), c.probe), c.added);
        // The return value doubles as the number of presets added, 0 or 1, so one column checks
        // both.
        ASSERT_EQ(controller->Presets().size(), size_t(c.added));
        if (c.added) {
            const CCapturePresetData& p = controller->Presets()[0];
            EXPECT_EQ(p.type, int32_t(EXPORT_KIND_MPEG));
            EXPECT_EQ(p.width, c.width);
            EXPECT_EQ(p.sampleRate, 44100);
            EXPECT_EQ(p.name, "MPEG-2 (DVD)");
        }
        // A number such as 0x100 has no preset in its low byte, so the module may not have been
        // asked at all, and front() must not be called on an empty list.
        if ((c.number & 0xFF) != 0) {
            EXPECT_EQ(module->selected.front(), (c.number & 0xFF) | STATUS_FLAG_RESET) << "the built-in preset";
        }
        // A missing module is answered with 0, the same as a preset that does not fit.
        EXPECT_EQ(controller->AddMpegPreset(c.number, 4400, nullptr, 0), 0);
        // AddMpegPreset was merely lent the module, unlike a writer given to UseWriter, so the
        // test gives back its own reference.
        module->Release();
        controller->Release();
    }
}

// A writer with a settings dialog whose choices are scripted: each dialog
// answers the next result and leaves the next format in the record.
class DialogWriter final : public NullExportModule<IZQExportSettings> {
public:
    // One scripted dialog: its result and the format the user leaves behind. The format is taken
    // over with S_OK alone.
    struct Choice {
        HRESULT answer;
        LONG width, height;
        double rate;
    };
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // With withSettings off, the question goes to the parent class, as for a writer that has
        // no settings to offer.
        if (iid != IID_IZQExportSettings || !withSettings)
            return NullExportModule::QueryInterface(iid, object);
        *object = static_cast<IZQExportSettings*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef*) override
    {
        info->vsi_ExportKind = EXPORT_KIND_MPEG;
        info->vsi_Rect = {0, 0, width, height};
        info->vsi_FrameRate = rate;
        return S_OK;
    }
    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override
    {
        // Noted before the request is looked at, so the list shows the order of all requests,
        // including those that change nothing here.
        requests.push_back(request);
        if (request == (SETTING_FRAME_SIZE | SETTING_OP_SET))
            width = value->sv_Width, height = value->sv_Height;
        else if (request == (SETTING_FRAME_RATE | SETTING_OP_SET))
            rate = value->sv_FrameRate;
        else if (request == (SETTING_OPTIONS | SETTING_OP_TEST)) {
            // The scripted code and locked bits are written even if the scripted answer is a
            // failure, so a test can combine the two freely.
            value->sv_Code = optionsCode;
            value->sv_Locked = optionsLocked;
            return optionsAnswer;
        }
        return S_OK;
    }
    HRESULT ShowSettingsDialog(HWND, void* options, uint32_t size, uint32_t) override
    {
        // The bytes are copied because the options belong to the caller and may not outlive the
        // call. A null pointer leaves an empty entry, so the length of the list still counts the
        // dialogs.
        shown.emplace_back(static_cast<const BYTE*>(options), static_cast<const BYTE*>(options) + (options ? size : 0));
        // When the script runs out the dialog counts as cancelled, which also ends a caller that
        // keeps reopening it after a refusal.
        if (choices.empty())
            return S_FALSE;
        // Taken by value, since erasing the front element would leave a reference to it invalid.
        const Choice next = choices.front();
        choices.erase(choices.begin());
        if (next.answer == S_OK)
            width = next.width, height = next.height, rate = next.rate;
        return next.answer;
    }

    bool withSettings = true;
    LONG width = 720, height = 576;
    double rate = 25.0;
    std::vector<Choice> choices;
    std::vector<std::vector<BYTE>> shown;
    std::vector<uint32_t> requests;
    uint32_t optionsCode = 0, optionsLocked = 0;
    HRESULT optionsAnswer = S_OK;
};

class WriterSettingsTest : public CapturePresetsTest {
protected:
    HeadlessUiSink m_sink;
    // Declared after the sink it refers to: members are destroyed in reverse order, so the scope
    // ends while the sink still exists.
    UiSinkScope m_sinkScope{m_sink};
};

TEST_F(WriterSettingsTest, TheDialogComesBackWhileTheDeviceRefusesTheChosenFormat)
{
    // The counts belong together: each refusal gives one message box and opens the dialog once
    // more, so 800 x 600 followed by 640 x 480 makes two dialogs and one refusal. Width and rate
    // are those the preset must have at the end, which after a cancel are the old ones.
    struct Case {
        const char* what;
        int32_t type, number;
        std::vector<DialogWriter::Choice> choices;
        int questionAnswer; // -1: no question expected
        int result, dialogs, refusals;
        int32_t width;
        double rate;
        std::vector<uint32_t> standards;
    };
    const Case cases[] = {
        {"a size the device takes", PRESET_TYPE_ZQV, 42, {{S_OK, 352, 288, 25.0}}, -1, 0, 1, 0, 352, 25.0, {}},
        {"cancelled", PRESET_TYPE_ZQV, 42, {{S_FALSE, 352, 288, 25.0}}, -1, 1, 1, 0, 720, 25.0, {}},
        {"a failing dialog counts as cancelled", PRESET_TYPE_ZQV, 45, {{E_FAIL, 0, 0, 0}}, -1, 1, 1, 0, 720, 25.0, {}},
        {"refused, then taken",
         PRESET_TYPE_ZQV,
         45,
         {{S_OK, 800, 600, 25.0}, {S_OK, 640, 480, 25.0}},
         -1,
         0,
         2,
         1,
         640,
         25.0,
         {}},
        {"refused, then cancelled",
         PRESET_TYPE_ZQV,
         45,
         {{S_OK, 800, 600, 25.0}, {S_FALSE, 0, 0, 0}},
         -1,
         1,
         2,
         1,
         720,
         25.0,
         {}},
        {"the proxy's rate changes, the standard follows",
         PRESET_TYPE_CAPTURE_PROXY,
         46,
         {{S_OK, 720, 480, 29.97}},
         1,
         0,
         1,
         0,
         720,
         29.97,
         {AnalogVideo_NTSC_M}},
        {"the proxy's rate changes, the standard stays",
         PRESET_TYPE_CAPTURE_PROXY,
         46,
         {{S_OK, 720, 480, 29.97}},
         0,
         0,
         1,
         0,
         720,
         29.97,
         {}},
        {"the proxy's rate stays: no question",
         PRESET_TYPE_CAPTURE_PROXY,
         46,
         {{S_OK, 352, 576, 25.0}},
         -1,
         0,
         1,
         0,
         352,
         25.0,
         {}},
        {"a multiplexer preset has no dialog", PRESET_TYPE_MPEG_MUX, 47, {}, -1, E_FAIL, 0, 0, 720, 25.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sink serves all cases of the loop, so events of the case before would spoil the
        // counts.
        m_sink.Clear();
        auto* controller = new PolicyController(
            [](const CaptureFormatQuery& q) { return q.width != 800 || q.height != 600; });
        controller->AddPreset(uint32_t(c.type), uint32_t(c.number), 720, 576, 25.0, 48000, 3284);
        auto* writer = new DialogWriter;
        writer->choices = c.choices;
        controller->UseWriter(static_cast<IZQVideoExport*>(writer));
        controller->SetCurrent(0);
        // Of the types in this table the multiplexer is the fixed one, which fits its row: E_FAIL
        // and no dialog.
        EXPECT_EQ(controller->IsPresetFixed(), c.type == PRESET_TYPE_MPEG_MUX);
        if (c.questionAnswer >= 0)
            m_sink.QueueAnswer(c.questionAnswer);
        // The result is 0 when a format was accepted, 1 when the user cancelled or the dialog
        // failed, and E_FAIL when there is no dialog to show.
        EXPECT_EQ(controller->CheckWriterSettings(nullptr), c.result);
        EXPECT_EQ(int(writer->shown.size()), c.dialogs);
        const CCapturePresetData& preset = controller->Presets()[0];
        EXPECT_EQ(preset.width, c.width);
        EXPECT_DOUBLE_EQ(preset.frameRate, c.rate);
        EXPECT_EQ(controller->standards, c.standards);
        // Refusals appear as plain boxes and the question about the video standard as a box with
        // two buttons, so the two are counted apart.
        EXPECT_EQ(int(m_sink.Events(UiEventKind::Box).size()), c.refusals);
        EXPECT_EQ(m_sink.Events(UiEventKind::TwoButtons).size(), c.questionAnswer >= 0 ? 1u : 0u);
        if (c.refusals) {
            EXPECT_NE(m_sink.Events(UiEventKind::Box)[0].text.find("non sono supportati"), std::string::npos);
            // The writer was given the preset's size and rate back before the dialog came again.
            EXPECT_EQ(writer->requests, (std::vector<uint32_t>{0x110, 0x210}));
        }
        for (const std::vector<BYTE>& options : writer->shown) {
            // The ZQV writer alone is given options; for the proxy the pointer was null and the
            // recorded entry is empty.
            if (c.type != PRESET_TYPE_ZQV) {
                EXPECT_TRUE(options.empty());
                continue;
            }
            // The number decides, not the type: ladder preset 42 expects 1 in the four locked
            // bytes, the user-defined 45 expects 0.
            const BYTE locked = c.number == PRESET_USER_ZQV ? 0 : 1;
            const std::vector<BYTE> expected = {20, 0, 0, 0, locked, locked, locked, locked, 0, 0,
                                                0,  0, 0, 0, 0,      0,      2,      0,      0, 0};
            EXPECT_EQ(options, expected);
        }
        controller->Release();
    }
}

TEST_F(WriterSettingsTest, WithoutWriterOrItsSettingsThePresetIsFixedAndNothingIsShown)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->AddPreset(PRESET_TYPE_ZQV, 45, 640, 480, 25.0, 48000, 3290);
    controller->SetCurrent(0);
    EXPECT_TRUE(controller->IsPresetFixed());
    // Two different failures: E_FAIL while there is no writer, and further down E_NOINTERFACE once
    // there is a writer that has no settings interface.
    EXPECT_EQ(controller->CheckWriterSettings(nullptr), E_FAIL);
    auto* writer = new DialogWriter;
    writer->withSettings = false;
    controller->UseWriter(static_cast<IZQVideoExport*>(writer));
    EXPECT_EQ(controller->CheckWriterSettings(nullptr), E_NOINTERFACE);
    EXPECT_TRUE(writer->shown.empty());
    controller->Release();
}

TEST_F(WriterSettingsTest, TheEncodersAnswerSaysWhetherItsBitRateIsKnown)
{
    struct Case {
        int32_t type;
        bool writer, withSettings;
        uint32_t code, locked;
        HRESULT answer, expected;
    };
    // Without a writer or its settings the result is 1, and ZQV gives 0 whatever the encoder says.
    // For the proxy, the options code with no locked bit gives 0 despite the answer 5; with the
    // bit 0x100000 the 5 comes through, as does E_FAIL when no code is set.
    const Case cases[] = {
        {PRESET_TYPE_CAPTURE_PROXY, false, true, 0, 0, S_OK, 1},
        {PRESET_TYPE_ZQV, true, true, 0, 0, E_FAIL, 0},
        {PRESET_TYPE_CAPTURE_PROXY, true, true, SETTING_OPTIONS, 0, 5, 0},
        {PRESET_TYPE_CAPTURE_PROXY, true, true, SETTING_OPTIONS, 0x100000, 5, 5},
        {PRESET_TYPE_CAPTURE_PROXY, true, true, 0, 0, E_FAIL, E_FAIL},
        {PRESET_TYPE_CAPTURE_PROXY, true, false, SETTING_OPTIONS, 0, S_OK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.code << " " << c.locked << " " << c.answer);
        auto* controller = new PolicyController(AcceptsAll);
        controller->AddPreset(uint32_t(c.type), 46, 720, 576, 25.0, 48000, 4400);
        controller->SetCurrent(0);
        if (c.writer) {
            auto* writer = new DialogWriter;
            writer->withSettings = c.withSettings;
            writer->optionsCode = c.code;
            writer->optionsLocked = c.locked;
            writer->optionsAnswer = c.answer;
            controller->UseWriter(static_cast<IZQVideoExport*>(writer));
        }
        EXPECT_EQ(controller->UpdateWriterBitrateInfo(), c.expected);
        controller->Release();
    }
    // SetCurrent is left out on purpose here: a writer is present but the list is empty and no
    // preset is current.
    auto* controller = new PolicyController(AcceptsAll);
    controller->UseWriter(static_cast<IZQVideoExport*>(new DialogWriter));
    EXPECT_EQ(controller->UpdateWriterBitrateInfo(), 1) << "a writer without a current preset";
    controller->Release();
}

TEST_F(CapturePresetsTest, TheDataRateFollowsTheWriterTheFormatAndTheQuality)
{
    struct Case {
        bool zqv;
        int32_t width, height;
        int64_t duration;
        int32_t quality;
        ULONG sampleSize;
        int32_t expected;
    };
    // For ZQV the factor is 0.135238 - 0.004565 q + 0.000054603174 q², cut to whole kB: quality 75
    // gives about 0.100006 x 30375 = 3037, quality 0 gives 4107. A height of -576 counts as 576.
    // Other writers use the sample size, 829440 x 25 / 1024 = 20250, and with no duration still
    // get 25 frames, the preset's rate, where ZQV gives 0.
    const Case cases[] = {
        // 3 x 720 x 576 / 1024 = 1215 kB a frame, times 25 and the quality's factor.
        {true, 720, 576, 400000, 0, 0, int32_t(0.135238 * 1215 * 25)},
        {true, 720, 576, 400000, 75, 0, int32_t((0.135238 - 0.004565 * 75 + 0.000054603174 * 75 * 75) * 1215 * 25)},
        {true, 720, -576, 400000, 90, 0, int32_t((0.135238 - 0.004565 * 90 + 0.000054603174 * 90 * 90) * 1215 * 25)},
        {true, 720, 576, 0, 75, 0, 0},
        {false, 720, 576, 400000, 75, 829440, 829440 * 25 / 1024},
        {false, 720, 576, 0, 75, 829440, 829440 * 25 / 1024},
        {false, 352, 288, 333667, 0, 304128, int32_t(304128 * (10'000'000.0 / 333667) / 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zqv << " " << c.height << " " << c.duration << " " << c.quality);
        auto* controller = new PolicyController(AcceptsAll);
        controller->AddPreset(uint32_t(c.zqv ? PRESET_TYPE_ZQV : PRESET_TYPE_MPEG_MUX), 42, 720, 576, 25.0, 48000,
                              3284);
        controller->SelectPreset(0);
        // Set after SelectPreset has made the writer, so that the size, duration and quality of
        // the case are the last ones written before the estimate.
        controller->SetCaptureFormat(c.width, c.height, c.duration, c.sampleSize);
        controller->SetRecordQuality(c.quality);
        EXPECT_EQ(controller->GetEstimatedDataRate(), c.expected);
        controller->Release();
    }
}

// The ZQV writer's own dialog, as the capture dialog's "Configurazione..." opens it.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
// SendMessage returns after the click has been handled, so the dialog has already reacted when the
// next step runs.
void Click(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Chooses the item with the text, and tells the dialog as a choice of the user does.
void Select(HWND dialog, int id, const char* text)
{
    HWND box = GetDlgItem(dialog, id);
    // Starting at -1 searches the list from its first item and compares the whole text, so
    // "720x576" cannot match a longer entry. A miss gives a negative result.
    const LRESULT found = SendMessage(box, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    EXPECT_GE(found, 0) << text;
    // Setting the selection by message sends no CBN_SELCHANGE to the dialog, so the notification
    // is sent by hand afterwards; without it the dialog would not learn of the new choice.
    SendMessage(box, CB_SETCURSEL, WPARAM(found), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

class ZqvWriterSettingsTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // Runs first because the link below is created inside the prog folder, which has to exist
        // by then.
        InstalledProgramTest::SetUp();
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir / "prog/Bitmaps");
        // A dialog whose template names an unregistered window class cannot be created, so this
        // comes before a test opens one.
        RegisterSkinnedControlClasses();
    }
};

TEST_F(ZqvWriterSettingsTest, OnlyTheUserPresetLetsTheSizeBeChosenAndTheWriterKeepsTheModeItWasGiven)
{
    auto* controller = new PolicyController(AcceptsAll);
    controller->AddPreset(PRESET_TYPE_ZQV, 42, 720, 576, 25.0, 48000, 3284);
    controller->AddPreset(PRESET_TYPE_ZQV, PRESET_USER_ZQV, 640, 480, 25.0, 48000, 3290);
    controller->SelectPreset(0);
    auto* writer = dynamic_cast<CJpegVideoExport*>(controller->Writer());
    ASSERT_NE(writer, nullptr);
    // An arbitrary mode that is easy to recognise. It is set before the dialog opens and must come
    // back unchanged from both the writer and the controller after OK.
    controller->SetWriterMode(7);
    {
        // The steps have to be in place before CheckWriterSettings, which returns after the dialog
        // has closed. The block ends their life before the second dialog gets its own.
        tev::test::DialogSteps steps("Esportazione ORVEX Video", {[&](HWND w) {
                                         EXPECT_FALSE(Enabled(w, IDC_ZQV_SIZE)) << "a fixed ladder rung";
                                         EXPECT_FALSE(Enabled(w, IDC_ZQV_RATE));
                                         Click(w, IDOK);
                                     }});
        EXPECT_EQ(controller->CheckWriterSettings(nullptr), 0);
        EXPECT_EQ(steps.opened, 1);
    }
    EXPECT_EQ(writer->RateControlMode(), 7);
    EXPECT_EQ(controller->WriterMode(), 7);

    // Both presets are ZQV, so the writer obtained above stays in use and its settings can be read
    // again at the end.
    controller->SelectPreset(1);
    EXPECT_FALSE(controller->IsPresetFixed());
    {
        tev::test::DialogSteps steps("Esportazione ORVEX Video", {[&](HWND w) {
                                         EXPECT_TRUE(Enabled(w, IDC_ZQV_SIZE)) << "the user's own preset";
                                         // Moves the preset off its 640 x 480, so the checks below
                                         // can tell an accepted choice from the old size.
                                         Select(w, IDC_ZQV_SIZE, "720x576");
                                         Click(w, IDOK);
                                     }});
        EXPECT_EQ(controller->CheckWriterSettings(nullptr), 0);
    }
    // The chosen size has to arrive in two places, the preset in the controller's list and the
    // settings of the writer.
    EXPECT_EQ(controller->Presets()[1].width, 720);
    EXPECT_EQ(controller->Presets()[1].height, 576);
    EXPECT_EQ(writer->Settings().width, 720);
    controller->Release();
}

} // namespace
