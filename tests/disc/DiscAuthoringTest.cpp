// The module's description of the disc for dvdauthor and its volume id.
#include "disc/module/DiscAuthoring.h"

#include <gtest/gtest.h>

namespace {

TEST(DiscAuthoringTest, VolumeIdsKeepOnlyTheCharactersAnIsoVolumeIdMayHold)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Holiday 2024-trip.x", "HOLIDAY_2024_TRIP_X"},
        {"Été à Zürich", "T__ZRICH"},
        {"'; rm -rf ~", "_RM__RF_"},
        {"", "DISC"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(discauthoring::VolumeId(name), id) << name;
}

TEST(DiscAuthoringTest, TheTitleSetIsEscapedXmlWithTheChaptersOfEachTitle)
{
    const std::string xml = discauthoring::TitleSetXml(
        "/d/<out>", {{"/m/a&b \"1\".mpg", {0, 48000 * 61 + 24}}, {"/m/c.mpg", {}}}, true);
    EXPECT_NE(xml.find("dest=\"/d/&lt;out&gt;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("file=\"/m/a&amp;b &quot;1&quot;.mpg\" chapters=\"0:00:00.000,0:01:01.000\""), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<vob file=\"/m/c.mpg\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<video format=\"ntsc\"/>"), std::string::npos) << xml;
    EXPECT_EQ(discauthoring::ChapterTime(48000LL * 3723 + 48 * 5), "1:02:03.005");
}

} // namespace
