/*
 * Checks the video mode settings against the one global map of text keys and values that they are
 * kept in. A settings object is made for a mode and a usage, takes its values from that map and
 * puts changes back, so the tests let each writer go out of scope before they look at the map or
 * make a second object to read it. Probing finds what a mode can do, and the result is stored like
 * the other values. The last test takes the same map from section text over defaults to an ini
 * file.
 */
#include "monitor/VideoModeSettings.h"
#include "pictures/VideoFrameInfo.h"
#include "video/VideoModeInterfaces.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
inline constexpr GUID kSettingsMode = {0x7249B9CE, 0x2B21, 0x4757, {0xAB, 0xD7, 0x02, 0xF1, 0x94, 0x7C, 0x13, 0xF8}};

class VideoModeSettingsTest : public ::testing::Test {
protected:
    // The map outlives each test, so a value left in it would be read as a stored setting by the
    // next one.
    void SetUp() override { VideoOptiModeValues().clear(); }
    void TearDown() override { VideoOptiModeValues().clear(); }
    const VideoOptiModeMap& Values() { return VideoOptiModeValues(); }
};

TEST_F(VideoModeSettingsTest, KeysNameModeUsageAndValue)
{
    // Parts are joined with underscores, and a missing part takes its underscore with it: no mode
    // drops the front, usage 0 drops the middle.
    EXPECT_EQ(MakeVideoOptiModeKey(VIDEO_MODE_VMR9, VIDEO_USAGE_PLAYBACK, "DeinterlaceMode"),
              "DShowVMR9_Playback_DeinterlaceMode");
    EXPECT_EQ(MakeVideoOptiModeKey(VIDEO_MODE_NONE, VIDEO_USAGE_CAPTURE, "DeinterlaceFlags"),
              "Capture_DeinterlaceFlags");
    EXPECT_EQ(MakeVideoOptiModeKey(VIDEO_MODE_OVERLAY, 0, "Caps"), "DShowOverlay_Caps");
    for (int32_t id : {1, 2, 7})
        EXPECT_STREQ(GetVideoModeName(id), "unknown");
    EXPECT_STREQ(GetVideoModeName(VIDEO_MODE_RENDERER), "DShowDefaultRenderer");
    EXPECT_EQ(RecorderVideoModeId(VIDEO_MODE_RENDERER), VIDEO_MODE_VFW);
    EXPECT_EQ(RecorderVideoModeId(VIDEO_MODE_VMR9), VIDEO_MODE_VMR9);
    EXPECT_FALSE(IsVideoModeAvailable(2));
    EXPECT_TRUE(IsVideoModeAvailable(VIDEO_MODE_VFW));
}

TEST_F(VideoModeSettingsTest, NewSettingsHaveTheDefaultsAndStoreCapsButNoEmptyValues)
{
    {
        CZqVideoModeSettings settings(VIDEO_MODE_RENDERER, VIDEO_USAGE_PLAYBACK);
        EXPECT_EQ(settings.GetDeinterlaceFlags(), 129);
        EXPECT_EQ(settings.GetDeinterlaceMode(), GUID_NULL);
        EXPECT_EQ(settings.GetFlags(), 0);
        settings.SetFlags(0x7FFFFFFF); // only the low 20 bits are kept
    }
    EXPECT_EQ(Values().at("DShowDefaultRenderer_Caps"), "0");
    // 0x7FFFFFFF cut to 20 bits is 0xFFFFF, written in decimal as 1048575.
    EXPECT_EQ(Values().at("DShowDefaultRenderer_Playback_PropertyFlags"), std::to_string(0xFFFFF));
    EXPECT_EQ(Values().count("DShowDefaultRenderer_ConnectionSubtype"), 0u); // still unknown
    EXPECT_EQ(Values().count("Playback_DeinterlaceFlags"), 0u);              // the mode does not deinterlace
}

TEST_F(VideoModeSettingsTest, ModeNoneNeverStores)
{
    {
        CZqVideoModeSettings settings(VIDEO_MODE_NONE, VIDEO_USAGE_PLAYBACK);
        settings.SetFlags(5);
        settings.Store();
    }
    EXPECT_TRUE(Values().empty());
}

TEST_F(VideoModeSettingsTest, DeinterlaceFlagsAreSharedByTheModesOfOneUsage)
{
    // Must be in the map before the object is made: the renderer above, with caps 0, stored no
    // deinterlace flags.
    VideoOptiModeValues()["DShowVMR9_Caps"] = "7"; // deinterlacing capable
    {
        CZqVideoModeSettings vmr9(VIDEO_MODE_VMR9, VIDEO_USAGE_CAPTURE);
        vmr9.SetDeinterlaceFlags(133);
        vmr9.SetDeinterlaceMode(kSettingsMode);
    }
    EXPECT_EQ(Values().at("DShowVMR9_Capture_DeinterlaceMode"), GuidToString(kSettingsMode));
    // The flags key holds only the usage, so the overlay mode reads the 133 that VMR9 wrote, while
    // playback keeps 129.
    EXPECT_EQ(CZqVideoModeSettings(VIDEO_MODE_OVERLAY, VIDEO_USAGE_CAPTURE).GetDeinterlaceFlags(), 133);
    EXPECT_EQ(CZqVideoModeSettings(VIDEO_MODE_OVERLAY, VIDEO_USAGE_PLAYBACK).GetDeinterlaceFlags(), 129);
    EXPECT_EQ(CZqVideoModeSettings(VIDEO_MODE_VMR9, VIDEO_USAGE_CAPTURE).GetDeinterlaceMode(), kSettingsMode);
}

TEST_F(VideoModeSettingsTest, ProbingAsksTheModeKindOnceAndListsByCapability)
{
    // The temporary is gone at the end of the statement, so its caps are in the map for the next
    // line: 0x1C as decimal 28.
    EXPECT_EQ(CZqVideoModeSettings(VIDEO_MODE_VFW, VIDEO_USAGE_PLAYBACK).ProbeMode(), 0x1C);
    EXPECT_EQ(Values().at("VfW_Caps"), "28");
    EXPECT_EQ(CZqVideoModeSettings(VIDEO_MODE_VFW, VIDEO_USAGE_PLAYBACK).GetConnectionSubtype(), MEDIASUBTYPE_RGB24);

    std::vector<VideoModeTypeEntry> list;
    ASSERT_EQ(ListPlaybackVideoModes(&list), S_OK);
    ASSERT_EQ(list.size(), 3u); // the hardware mixer cannot be made here, mode 5 is for capture
    EXPECT_EQ(list[0].modeId, VIDEO_MODE_VFW);
    EXPECT_EQ(list[1].modeId, VIDEO_MODE_OVERLAY);
    EXPECT_EQ(list[2].modeId, VIDEO_MODE_VMR9);
    EXPECT_EQ(ListVideoModes(nullptr, 4), E_POINTER);

    CZqVideoModeSettings vfw(VIDEO_MODE_VFW, VIDEO_USAGE_PLAYBACK);
    std::vector<tDeinterlaceModeEntry> entries;
    CollectDeinterlaceModes(vfw, entries);
    EXPECT_TRUE(entries.empty());
}

TEST_F(VideoModeSettingsTest, LoadTakesTheSectionOverTheDefaultsAndSaveWritesNonEmptyValues)
{
    VideoOptiModeMap defaults;
    SetDefaultVideoModeSettings(&defaults);
    EXPECT_EQ(defaults.at("Capture_DeinterlaceFlags"), "133");
    EXPECT_EQ(defaults.at("DShowOverlay_Capture_DeinterlaceMode"), "{7A68FEBA-91B2-47EA-B3C2-2734F7EE2758}");

    // Each entry ends with a zero byte and an empty entry ends the list. A name starting with a
    // digit from 0 to 7 would be swallowed by the octal escape before it.
    const char section[] = "Capture_DeinterlaceFlags=130\0VfW_Caps=\0Odd=a=b\0\0";
    LoadVideoModeSettings(&VideoOptiModeValues(), &defaults, section);
    EXPECT_EQ(Values().at("Capture_DeinterlaceFlags"), "130");
    EXPECT_EQ(Values().at("Odd"), "a=b");
    EXPECT_EQ(Values().at("VfW_Caps"), "");
    CZqVideoModeSettings reader;
    reader.Set(VIDEO_MODE_VFW, VIDEO_USAGE_PLAYBACK, false);
    EXPECT_EQ(reader.GetFlags(), 0); // an empty value reads as the default

    tev::test::TempDir dir;
    CProfileProgramIni ini(dir / "tev4.ini");
    SaveVideoModeSettings(Values(), ini);
    const tev::test::CommandResult read = tev::test::RunPythonScript("monitor/read_ini_section.py",
                                                                     {dir / "tev4.ini", "VideoOptiMode"});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("Capture_DeinterlaceFlags=130\n"), std::string::npos);
    EXPECT_NE(read.output.find("Odd=a=b\n"), std::string::npos);
    // The section does not name this key, so the value comes from the defaults and shows that the
    // merged map is saved.
    EXPECT_NE(read.output.find("DShowVMR9_Capture_DeinterlaceMode={7249B9CE-2B21-4757-ABD7-02F1947C13F8}\n"),
              std::string::npos);
    EXPECT_EQ(read.output.find("VfW_Caps"), std::string::npos);
}
} // namespace
