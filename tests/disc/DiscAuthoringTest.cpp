// The module's description of the disc for dvdauthor and its volume id.
#include "disc/module/DiscAuthoring.h"

#include <gtest/gtest.h>

namespace {

TEST(DiscAuthoringTest, VolumeIdsKeepOnlyTheCharactersAnIsoVolumeIdMayHold)
{
    // Letters turn upper case, space, hyphen and dot become underscores, and other characters
    // vanish, each byte of an accented letter included. An empty name becomes DISC, and 36
    // characters are cut to 32.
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
    // Chapters are sample positions at 48000 per second: 61 s plus 24 samples is half a
    // millisecond over and prints as 0:01:01.000. The final true selects NTSC.
    const std::string xml = discauthoring::TitleSetXml(
        "/d/<out>", {{"/m/a&b \"1\".mpg", {0, 48000 * 61 + 24}, "a"}, {"/m/c.mpg", {}, "c"}}, true);
    EXPECT_NE(xml.find("dest=\"/d/&lt;out&gt;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("file=\"/m/a&amp;b &quot;1&quot;.mpg\" chapters=\"0:00:00.000,0:01:01.000\""), std::string::npos)
        << xml;
    // A title without chapters gets no chapters attribute at all.
    EXPECT_NE(xml.find("<vob file=\"/m/c.mpg\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<video format=\"ntsc\"/>"), std::string::npos) << xml;
    // 3723 s are 1 h 2 min 3 s, and 240 samples add 5 ms.
    EXPECT_EQ(discauthoring::ChapterTime(48000LL * 3723 + 48 * 5), "1:02:03.005");
    // Each title in a title set of its own, as a disc's backup expects.
    size_t sets = 0;
    for (size_t at = xml.find("<titleset>"); at != std::string::npos; at = xml.find("<titleset>", at + 1))
        ++sets;
    EXPECT_EQ(sets, 2u) << xml;
}

TEST(DiscAuthoringTest, TheBackupDescriptorNamesEachTitlesMovieAndTitleSet)
{
    // The line break in the second name must become two underscores, or the rest would start a
    // Path entry of its own. The VTS number follows the title's position, not its file name.
    const std::string text = discauthoring::BackupDescriptor(
        "Trip.MFI", {{"/w/title01.mpg", {}, "Mare"}, {"/w/title02.mpg", {}, "Monti\r\nPath=X"}});
    EXPECT_EQ(text,
              "[DISK]\r\nName=Trip.MFI\r\n"
              "[Track_1]\r\nOrigin=Mare.mpg\r\nFile=Mare\r\nPath=D:\\VIDEO_TS\\VTS_01_1.VOB\r\n"
              "[Track_2]\r\nOrigin=Monti__Path=X.mpg\r\nFile=Monti__Path=X\r\nPath=D:\\VIDEO_TS\\VTS_02_1.VOB\r\n");
}

TEST(DiscAuthoringTest, GraftPointsEscapeWhatXorrisoWouldReadAsTheirOwn)
{
    // An equals sign separates the disc path from the source, so one inside the source gets a
    // backslash, and a backslash is doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/DVD", "/=/home/u/DVD"},
        {"/home/u/a=b/DVD", "/=/home/u/a\\=b/DVD"},
        {"/home/u/back\\slash", "/=/home/u/back\\\\slash"},
    };
    for (const auto& [source, point] : cases)
        EXPECT_EQ(discauthoring::GraftPoint("/", source), point) << source;
}

} // namespace
