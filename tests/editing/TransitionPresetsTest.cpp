// Transition files: the transition after an object saved (the record
// checked by the independent RIFF reader) and laid out again at another
// junction, a file without overlaps taking the type's own, and files that
// are not transition files changing nothing.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RiffDump.h"

#include "editing/TransitionPresets.h"
#include "projectfiles/TransitionFiles.h"
#include "video/TransitionInfo.h"

#include "core/RecordFields.h"
#include "listeners/VideoServices.h"
#include "model/ProjectFileServices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

constexpr int32_t kClip = 100000;

class TransitionPresetsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
        built->vip->pi_Periods = 44100;
        built->vip->pi_FrameRate = 25.0;
        for (int i = 0; i < 4; ++i)
            clips[i] = built->Add(0, i * kClip, (i + 1) * kClip);
        InstallTransitionPresets();
    }
    void TearDown() override
    {
        RemoveTransitionPresets();
        built.reset();
        ModelFixture::TearDown();
    }
    // Lays out the transition after clip 0 and saves it.
    std::string Saved(int32_t type, int32_t length, int32_t first, int32_t second)
    {
        CTransitionInfo t;
        t.SetType(type, nullptr);
        t.firstOverlap = first;
        t.secondOverlap = second;
        EXPECT_TRUE(t.ApplyToObject(clips[0], length));
        const std::string path = (temp.Path() / "kept.TRP").string();
        EXPECT_TRUE(GetProjectFileServices().SaveTransitionPreset(built->vip, clips[0], path.c_str()));
        return path;
    }
    static std::string HexOf(double v)
    {
        uint8_t b[8];
        PutDouble(b, 0, v);
        std::string hex;
        for (uint8_t c : b) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            hex += two;
        }
        return hex;
    }
    // Junction of clips 2 and 3: overlap, fade-out, fade-in.
    std::tuple<int32_t, int32_t, int32_t> Junction() const
    {
        return {clips[2]->ple_EndZeit - clips[3]->ple_StartZeit, clips[2]->ple_EndOffset, clips[3]->ple_StartOffset};
    }
    std::unique_ptr<ArrangementBuilder> built;
    PlayListEntry* clips[4]{};
};

TEST_F(TransitionPresetsTest, ASavedTransitionIsLaidOutAgainAtAnotherJunction)
{
    struct Case {
        int32_t type, length, first, second;
        std::tuple<int32_t, int32_t, int32_t> junction;
        double lengthMs, firstMs, secondMs;
    };
    const Case cases[] = {
        {CTransitionInfo::kCrossFade, 4410, -1, -1, {4410, 4410, 4410}, 100.0, 100.0, 100.0},
        {CTransitionInfo::kThroughBlack, 6615, 2205, 4410, {0, 2205, 4410}, 150.0, 50.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string path = Saved(c.type, c.length, c.first, c.second);
        const RiffDump dump = DumpRiff(path, "QOWA");
        EXPECT_EQ(dump.Paths(), (std::vector<std::string>{"trns", "trni"}));
        ASSERT_NE(dump.Find("trni"), nullptr);
        EXPECT_EQ(dump.Find("trns")->size, 1804);
        EXPECT_EQ(dump.Find("trni")->size, 304);
        EXPECT_EQ(dump.Find("trni")->hex.substr(0, 48), Hex32(c.type) + "00000000" + HexOf(c.lengthMs) + HexOf(0.0));
        // The overlaps: the second at 288, the first at 296.
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto* trni = reinterpret_cast<const uint8_t*>(bytes.data()) + 12 + 8 + 1804 + 8;
        EXPECT_EQ(GetDouble(trni, 288), c.secondMs);
        EXPECT_EQ(GetDouble(trni, 296), c.firstMs);

        EXPECT_TRUE(LoadTransitionFile(built->vip, clips[2], path.c_str()));
        EXPECT_EQ(Junction(), c.junction);
        int32_t length = 0;
        EXPECT_TRUE(GetVideoServices().ApplyTransitionFile(clips[2], path.c_str(), &length));
        EXPECT_EQ(length, c.length);
    }
}

TEST_F(TransitionPresetsTest, AFileWithoutOverlapsTakesTheTypesOwn)
{
    const std::string path = Saved(CTransitionInfo::kThroughBlack, 6000, 1000, 5000);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    uint8_t unread[16];
    PutDouble(unread, 0, DBL_MAX);
    PutDouble(unread, 8, DBL_MAX);
    file.seekp(12 + 8 + 1804 + 8 + 288);
    file.write(reinterpret_cast<const char*>(unread), sizeof unread);
    file.close();
    EXPECT_TRUE(LoadTransitionFile(built->vip, clips[2], path.c_str()));
    EXPECT_EQ(Junction(), std::make_tuple(0, 3000, 3000)); // half the length each
}

TEST_F(TransitionPresetsTest, AFileWithALengthOutOfRangeChangesNothing)
{
    // Offsets in the record; the longest length fits a position at 384 kHz.
    constexpr std::streamoff kRecord = 12 + 8 + 1804 + 8;
    const struct {
        std::streamoff at;
        double ms;
        bool read;
    } cases[] = {
        {8, 5592000.0, true},  {8, 5592000.5, false}, {8, -1.0, false},    {8, std::nan(""), false},
        {16, HUGE_VAL, false}, {288, -0.5, false},    {296, 1e300, false}, {296, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + ": " + std::to_string(c.ms));
        const std::string path = Saved(CTransitionInfo::kCrossFade, 4410, 1000, 2000);
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        uint8_t value[8];
        PutDouble(value, 0, c.ms);
        file.seekp(kRecord + c.at);
        file.write(reinterpret_cast<const char*>(value), sizeof value);
        file.close();
        const auto before = Junction();
        TransitionFileRecord record;
        EXPECT_EQ(ReadTransitionFile(path.c_str(), &record), c.read);
        if (!c.read) {
            EXPECT_FALSE(LoadTransitionFile(built->vip, clips[2], path.c_str()));
            EXPECT_EQ(Junction(), before);
        }
    }
}

TEST_F(TransitionPresetsTest, WhatIsNoTransitionFileChangesNothing)
{
    const std::string other = (temp.Path() / "other.TRP").string();
    std::ofstream(other) << "RIFF";
    const std::string wave = (temp.Path() / "tone.wav").string();
    const auto before = Junction();
    for (const std::string& path : {other, (temp.Path() / "missing.TRP").string()})
        EXPECT_FALSE(LoadTransitionFile(built->vip, clips[2], path.c_str())) << path;
    // Only transition files are applied as a dropped transition.
    const std::string saved = Saved(CTransitionInfo::kCrossFade, 4410, -1, -1);
    std::filesystem::copy_file(saved, wave);
    int32_t length = -1;
    EXPECT_FALSE(GetVideoServices().ApplyTransitionFile(clips[2], wave.c_str(), &length));
    EXPECT_EQ(Junction(), before);
    EXPECT_FALSE(SaveTransitionFile(built->vip, clips[0], (temp.Path() / "no/such/folder.TRP").c_str()));
    EXPECT_FALSE(SaveTransitionFile(built->vip, nullptr, saved.c_str()));
}

} // namespace
