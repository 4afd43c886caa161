// The disc-capacity check of MPEG recordings: long recordings of a disc
// preset whose bit rates would overflow the disc get a video rate that fits,
// after the user was asked unless the check is silent.
#include "tvcapture/DirectShowController.h"

#include "audio/RequesterServices.h"
#include "export/ExportHelpers.h"
#include "export/ModuleHost.h"

#include "tests/support/NullExportModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An encoder that tells its bit rates and takes a new video rate.
class RateWriter final : public NullExportModule<IZQBitrateInfoAndControl> {
public:
    RateWriter(uint32_t video, uint32_t minimum, uint32_t audio) : m_video(video), m_minimum(minimum), m_audio(audio) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Other interfaces, IUnknown included, are left to the base class.
        if (iid != IID_IZQBitrateInfoAndControl)
            return NullExportModule::QueryInterface(iid, object);
        *object = static_cast<IZQBitrateInfoAndControl*>(this);
        AddRef();
        return S_OK;
    }
    // Kind 2 asks for the video rate and other kinds get the audio rate, whose minimum, default
    // and maximum are all the same: the audio cannot be lowered. The last three pointers may be
    // null, but value must not be.
    HRESULT GetBitrate(uint32_t* value, uint32_t* defaultValue, uint32_t* minimum, uint32_t* maximum,
                       uint32_t kind) override
    {
        *value = kind == 2 ? m_video : m_audio;
        if (defaultValue)
            *defaultValue = *value;
        if (minimum)
            *minimum = kind == 2 ? m_minimum : m_audio;
        if (maximum)
            *maximum = kind == 2 ? 15'000'000 : m_audio;
        return S_OK;
    }
    HRESULT SetBitrate(const uint32_t* value, uint32_t kind) override
    {
        // A rate for another kind is accepted and dropped, so m_set speaks for the video alone.
        if (kind == 2)
            m_set = *value;
        return S_OK;
    }

    // 0 means that no video rate was set, and matches the 0 in the adapted column of the tests.
    uint32_t m_set = 0;

private:
    uint32_t m_video, m_minimum, m_audio;
};

// Reaches the protected preset and writer directly, so the capacity check runs without a device, a
// graph or a real encoder.
class DiscController final : public CDirectShowController {
public:
    DiscController(int32_t number, RateWriter* writer) : CDirectShowController("disc", nullptr, nullptr)
    {
        AddRef();
        // The one preset added has index 0, and that index is made current below; number is the
        // preset's kind, which decides the disc.
        AddPreset(PRESET_TYPE_CAPTURE_PROXY, uint32_t(number), 720, 576, 25.0, 48000, 4400);
        m_currentPreset = 0;
        // The controller gets a reference of its own. The test keeps the one from creation, so it
        // can still read m_set after DropWriter.
        writer->AddRef();
        m_writer = static_cast<IZQVideoExport*>(writer);
    }
    void DropWriter()
    {
        m_writer->Release();
        m_writer = nullptr;
    }
};

TEST(DiscCapacityTest, ALongDiscRecordingGetsAVideoRateThatFits)
{
    // The expected answer is 0 when the video rate was lowered and 1 when it was left. The rate
    // that fits is bytes * 8 / seconds / 1.08 - audio, the 8 % being room for the multiplexing.
    // For the DVD: 4,700,000,000 * 8 / 5000 = 7,520,000, / 1.08 = 6,962,962, - 224,000 =
    // 6,738,962. A minimum of 7,000,000 lies above that, so nothing is changed.
    struct Case {
        int32_t preset;
        double seconds;
        uint32_t video, minimum;
        int expected;
        uint32_t adapted; // 0: left as it was
    };
    const Case cases[] = {
        {PRESET_MPEG_DVD, 299, 15'000'000, 1'000'000, 1, 0},         // short recordings are never checked
        {PRESET_MPEG_DVD, 3600, 8'000'000, 2'000'000, 1, 0},         // fits
        {PRESET_MPEG_DVD, 5000, 8'000'000, 2'000'000, 0, 6'738'962}, // 4,700,000,000 bytes
        {PRESET_MPEG_DVD, 5000, 8'000'000, 7'000'000, 1, 0},         // the minimum does not fit either
        {PRESET_MPEG_VCD, 4000, 1'150'000, 1'000'000, 0, 1'038'174}, // 650 MiB
        {PRESET_MPEG_SVCD, 3000, 2'500'000, 1'000'000, 0, 1'458'899},
        {42, 5000, 15'000'000, 1'000'000, 1, 0}, // not a disc preset
    };
    for (const Case& c : cases) {
        // The trace puts both values in one number: preset 42 with 5000 seconds reads 4205000.
        SCOPED_TRACE(c.preset * 100000 + int(c.seconds));
        auto* writer = new RateWriter(c.video, c.minimum, 224'000);
        auto* controller = new DiscController(c.preset, writer);
        EXPECT_EQ(controller->CheckDiscCapacity(c.seconds, 1), c.expected);
        // The division leaves a fraction, such as 6,738,962.96, so a difference of one is allowed
        // for rounding.
        EXPECT_NEAR(double(writer->m_set), double(c.adapted), 1.0);
        controller->Release();
        writer->Release();
    }
}

// What the warning showed, and the button the user takes.
struct SeenWarning {
    std::string text, key;
    std::vector<std::string> buttons;
};
// The requester hook is a plain function pointer that carries no data of its own, so the warnings
// seen and the answer to give have to be globals.
std::vector<SeenWarning> g_warnings;
// Buttons count from 1: in the two-button warning 1 adapts the rate and 2 ignores the problem.
int g_answer = 1;

int AnswerWarning(FlexRequest* request)
{
    // The strings are copied because the request belongs to the caller. A null key becomes an
    // empty text, since a std::string must not be built from a null pointer.
    SeenWarning seen{request->text, request->key ? request->key : "", {}};
    // Unused places in the button array are null and are skipped, so the list holds what the user
    // would see.
    for (const char* button : request->buttons)
        if (button)
            seen.buttons.emplace_back(button);
    g_warnings.push_back(seen);
    return g_answer;
}

TEST(DiscCapacityTest, TheUserIsAskedBeforeTheVideoRateIsLowered)
{
    // A null key marks a case in which nothing may be asked. The size is what the recording would
    // need: (8,000,000 + 224,000) * 5000 / 8 * 1.08 = 5,551,200,000 bytes, shown as 5.55 GB. The
    // CD case needs 741,960,000 bytes and is shown in decimal megabytes, although the capacity it
    // is held against is 650 MiB.
    struct Case {
        const char* what;
        int32_t preset;
        double seconds;
        uint32_t video, minimum;
        int answer, expected;
        uint32_t adapted;
        std::vector<std::string> buttons;
        const char* key;
        const char* size; // in the text
    };
    const Case cases[] = {
        {"adapt",
         PRESET_MPEG_DVD,
         5000,
         8'000'000,
         2'000'000,
         1,
         0,
         6'738'962,
         {"Adatta", "Ignora"},
         "DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__ADAPT",
         "5.55 GB"},
        {"ignore",
         PRESET_MPEG_DVD,
         5000,
         8'000'000,
         2'000'000,
         2,
         1,
         0,
         {"Adatta", "Ignora"},
         "DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__ADAPT",
         "5.55 GB"},
        {"the minimum does not fit",
         PRESET_MPEG_DVD,
         5000,
         8'000'000,
         7'000'000,
         1,
         1,
         0,
         {"OK"},
         "DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__NOADAPT",
         "5.55 GB"},
        {"a CD in megabytes",
         PRESET_MPEG_VCD,
         4000,
         1'150'000,
         1'000'000,
         1,
         0,
         1'038'174,
         {"Adatta", "Ignora"},
         "DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__ADAPT",
         "741.960000 MB"},
        {"it fits: nothing asked", PRESET_MPEG_DVD, 3600, 8'000'000, 2'000'000, 1, 1, 0, {}, nullptr, nullptr},
    };
    GetRequesterServices().ShowFlexRequester = &AnswerWarning;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_warnings.clear();
        g_answer = c.answer;
        auto* writer = new RateWriter(c.video, c.minimum, 224'000);
        auto* controller = new DiscController(c.preset, writer);
        // With 0 as its second argument the check may ask. Ignoring the warning gives the same
        // answer, 1, as a recording that fits, and leaves the rate alone.
        EXPECT_EQ(controller->CheckDiscCapacity(c.seconds, 0), c.expected);
        EXPECT_NEAR(double(writer->m_set), double(c.adapted), 1.0);
        // ASSERT, because the first warning is read just below and must exist.
        ASSERT_EQ(g_warnings.size(), c.key ? 1u : 0u);
        if (c.key) {
            const SeenWarning& seen = g_warnings[0];
            EXPECT_EQ(seen.buttons, c.buttons);
            EXPECT_EQ(seen.key, c.key);
            EXPECT_NE(seen.text.find(c.size), std::string::npos) << seen.text;
            EXPECT_NE(seen.text.find(c.preset == PRESET_MPEG_DVD ? "DVD" : "CD (VCD o SVCD)"), std::string::npos);
            // The text offers to adapt the rate exactly when there are two buttons; with OK alone
            // there is nothing to choose.
            EXPECT_EQ(seen.text.find("Adattare") != std::string::npos, c.buttons.size() == 2) << "the adapt hint";
        }
        controller->Release();
        writer->Release();
    }
    // The hook is shared by the whole process, so it is taken out again before other tests run.
    GetRequesterServices().ShowFlexRequester = nullptr;
}

// The recording's planned length goes through the same check: the user is
// asked and the rate fitted on their word; a check that cannot run (no
// encoder yet) only leaves a line in the log.
TEST(DiscCapacityTest, APlannedLengthAsksAndFitsTheRateOrIsOnlyLogged)
{
    GetRequesterServices().ShowFlexRequester = &AnswerWarning;
    g_warnings.clear();
    g_answer = 1;
    auto* writer = new RateWriter(8'000'000, 2'000'000, 224'000);
    auto* controller = new DiscController(PRESET_MPEG_DVD, writer);
    // The same numbers as the DVD case above, 5000 seconds at 8,000,000, so the same rate must
    // come out.
    controller->SetTimeLimit(5000);
    EXPECT_EQ(g_warnings.size(), 1u);
    EXPECT_NEAR(double(writer->m_set), 6'738'962, 1.0);

    g_warnings.clear();
    // Both records of the first call are wiped, so that anything found after the second call comes
    // from that call.
    writer->m_set = 0;
    controller->DropWriter();
    EXPECT_NO_THROW(controller->SetTimeLimit(5000));
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_EQ(writer->m_set, 0u);
    controller->Release();
    writer->Release();
    GetRequesterServices().ShowFlexRequester = nullptr;
}

} // namespace
