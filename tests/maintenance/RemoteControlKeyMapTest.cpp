// Key maps read from ini files: which input gives which command, the file
// types, reloading, and the key map the program ships.
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "maintenance/RemoteControlKeyMap.h"
#include "maintenance/RemoteControlManager.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;

namespace {

class RemoteControlKeyMapTest : public InstalledProgramTest {
protected:
    // Writes a key map into the remote control folder, replacing one of the same name, and returns
    // its full path. The name is appended directly, so GetRemoteControlFolder has to end with a
    // separator.
    std::string WriteMap(const std::string& name, const std::string& text)
    {
        const std::string folder = GetRemoteControlFolder();
        std::filesystem::create_directories(folder);
        WriteFileText(folder + name, text);
        return folder + name;
    }
    CRemoteControlKeyMap map;
};

TEST_F(RemoteControlKeyMapTest, MessagesAndCodesGiveTheirCommandsAndTheEarlierSectionWins)
{
    // Sections, values and hex digits are written in mixed case and must all be understood.
    // MessageParam is hexadecimal: 1B is 27, 0A is 10. Exit and Power share the same key, and Exit
    // stands first in the file, so the file's order would give the wrong winner.
    const std::string path = WriteMap("mine.ini",
                                      "[main]\ntype=remote_type_x10\n"
                                      "[Exit]\nMessage=WM_KEYDOWN\nMessageParam=1B\n"
                                      "[Power]\nMessage=wm_keydown\nMessageParam=1b\nx10code=PWR\n"
                                      "[CursorRight]\nMessage=WM_KEYDOWN\n"
                                      "[Menu]\nMessage=WM_APPCOMMAND\nMessageParam=0A\n"
                                      "[Guide]\nMessage=WM_INPUT\nMessageParam=16d\n"
                                      "[Pause]\nMessage=WM_CHAR\nMessageParam=20\n");
    std::string name;
    ASSERT_TRUE(CRemoteControlKeyMap::Probe(path.c_str(), &name));
    EXPECT_EQ(name, "mine");
    ASSERT_TRUE(map.Load(path.c_str()));
    EXPECT_EQ(map.Type(), REMOTE_TYPE_X10);
    EXPECT_EQ(map.Entries().size(), RemoteCommandTable().size()) << "every command has its entry";
    EXPECT_EQ(map.RawInputSelector(), 0xFFFFFFFFu) << "no LowWordValue: raw input is off";
    struct Case {
        DWORD message, parameter;
        int command;
    };
    // 0x100 is WM_KEYDOWN, 0x319 WM_APPCOMMAND, 0xFF WM_INPUT and 0x102 WM_CHAR. A missing
    // parameter must not act as a wildcard, so CursorRight answers neither to 0xFFFFFFFF nor to
    // the real right-arrow key. The Pause entry is reachable neither under message 0 nor under
    // WM_CHAR.
    const Case cases[] = {
        {0x100, 27, 34},                      // "Power" comes before "Exit" in the table
        {0x319, 10, 48},                      // application command
        {0xFF, 0x16D, 33},                    // raw input code
        {0x100, 0xFFFFFFFF, 0},               // "CursorRight" without parameter matches nothing
        {0x100, VK_RIGHT, 0},   {0, 0x20, 0}, // an unknown message counts as none
        {0x102, 0x20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.FindByMessage(c.message, c.parameter), c.command) << c.message << " " << c.parameter;
    // The code is found whatever its case: the file says PWR.
    EXPECT_EQ(map.FindByX10Code("pwr"), 34);
    EXPECT_EQ(map.FindByX10Code(""), 0) << "an empty code names no key";
    EXPECT_EQ(map.FindByX10Code("other"), 0);
}

TEST_F(RemoteControlKeyMapTest, TheSameFileIsReadOnceAndAnInvalidOneEmptiesTheMap)
{
    const std::string first = WriteMap("a.ini",
                                       "[Main]\nType=REMOTE_TYPE_INFRARED\nLowWordValue=2\nHighWordValue=5\n"
                                       "[Play]\nMessage=WM_APPCOMMAND\nMessageParam=2E\n");
    ASSERT_TRUE(map.Load(first.c_str()));
    // HighWordValue goes into the upper 16 bits and LowWordValue into the lower: 5 << 16 | 2.
    EXPECT_EQ(map.RawInputSelector(), 0x00050002u);
    // Same path, new content: code 2E now belongs to Stop. Loading the path again succeeds without
    // reading the file, so the lookup still gives Play.
    WriteMap("a.ini", "[Main]\nType=REMOTE_TYPE_INFRARED\n[Stop]\nMessage=WM_APPCOMMAND\nMessageParam=2E\n");
    EXPECT_TRUE(map.Load(first.c_str()));
    EXPECT_EQ(map.FindByMessage(0x319, 0x2E), REMOTE_PLAY) << "not read again";

    // The type is not a known one. Probe only reports that, whereas Load also throws away the map
    // loaded before.
    const std::string invalid = WriteMap("b.ini", "[Main]\nType=REMOTE_TYPE_BLUETOOTH\n");
    EXPECT_FALSE(CRemoteControlKeyMap::Probe(invalid.c_str(), nullptr));
    EXPECT_FALSE(map.Load(invalid.c_str()));
    EXPECT_FALSE(map.IsLoaded());
    EXPECT_EQ(map.FindByMessage(0x319, 0x2E), 0) << "the remote control stops working";
    EXPECT_FALSE(map.Load((GetRemoteControlFolder() + "missing.ini").c_str()));

    // The failed loads made the map forget a.ini, so this time the file is read and its second
    // content counts.
    ASSERT_TRUE(map.Load(first.c_str()));
    EXPECT_EQ(map.FindByMessage(0x319, 0x2E), 25) << "read again after another file: \"Stop\"";
}

TEST_F(RemoteControlKeyMapTest, TheManagerLoadsNamesOfTheFolderOnly)
{
    // A single hex digit will do: D is 13, the code of the Return key.
    WriteMap(kDefaultKeyMapName, "[Main]\nType=REMOTE_TYPE_INFRARED\n[Enter]\nMessage=WM_KEYDOWN\nMessageParam=D\n");
    // Has the same valid type as the default map, so its refusal can't be put down to its content.
    WriteFileText(m_dir / "outside.ini", "[Main]\nType=REMOTE_TYPE_INFRARED\n");
    CRemoteControlManager manager;
    EXPECT_FALSE(manager.LoadKeyMapByName("../../outside.ini"));
    EXPECT_FALSE(manager.LoadKeyMapByName("none.ini"));
    // An empty name stands for the default key map.
    ASSERT_TRUE(manager.LoadKeyMapByName(""));
    EXPECT_EQ(manager.TranslateInput(WM_KEYDOWN, VK_RETURN), REMOTE_ENTER);
    EXPECT_TRUE(manager.ProbeKeyMapFile((GetRemoteControlFolder() + kDefaultKeyMapName).c_str(), nullptr));
}

TEST(ShippedKeyMaps, TheDefaultMapsCursorKeysAndMediaKeysAndTheX10ExampleItsCodes)
{
    const std::string folder = SourceDir() + "/resources/content/_Content/Default/RemoteControl/";
    CRemoteControlKeyMap map;
    ASSERT_TRUE(map.Load((folder + kDefaultKeyMapName).c_str()));
    EXPECT_EQ(map.Type(), REMOTE_TYPE_INFRARED);
    EXPECT_EQ(map.FindByMessage(WM_KEYDOWN, VK_RIGHT), REMOTE_CURSOR_RIGHT);
    EXPECT_EQ(map.FindByMessage(WM_KEYDOWN, VK_RETURN), REMOTE_ENTER);
    EXPECT_EQ(map.FindByMessage(WM_KEYDOWN, VK_ESCAPE), REMOTE_EXIT);
    // The digit commands follow one another from REMOTE_DIGIT_0, so the key '7' gives that value
    // plus 7.
    EXPECT_EQ(map.FindByMessage(WM_KEYDOWN, '7'), REMOTE_DIGIT_0 + 7);
    EXPECT_EQ(map.FindByMessage(WM_APPCOMMAND, 10), REMOTE_VOLUME_UP);
    EXPECT_EQ(map.FindByMessage(0xFF, 0x16D), 33);
    CRemoteControlKeyMap x10;
    ASSERT_TRUE(x10.Load((folder + "02_X10_Example.ini").c_str()));
    EXPECT_EQ(x10.Type(), REMOTE_TYPE_X10);
    EXPECT_EQ(x10.FindByX10Code("OK"), REMOTE_ENTER);
    // The X10 example reaches Enter through its code OK alone; the Return key gives no command
    // there.
    EXPECT_EQ(x10.FindByMessage(WM_KEYDOWN, VK_RETURN), 0);
}

} // namespace
