/*
 * Covers log channels, which are named levels that load themselves from the registry when built
 * and enter themselves in a process-wide list, and the console that edits them. Registry helpers
 * prepare and read back values independently of the channel code. For the console, DialogScript
 * stands in for the dialog: it receives the record of all channels, edits it and answers OK or
 * cancel, after which the tests look at the levels in memory and in the registry. Tests that touch
 * the global logger rerun themselves in a child process.
 */
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "platform/registry/Registry.h"

#include "LogTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace tev::test;

namespace {

const char* const kLoggingKey = "Software\\ZQ Media\\tev4\\Logging";
const char* const kGlobalKey = "Software\\ZQ Media\\tev4\\Logging\\GlobalLogger";

class LogChannelsTest : public ::testing::Test {
protected:
    // Points the user folders at this test's temporary directory. The tests count on finding no
    // Logging key at the start.
    void SetUp() override { IsolateUserFolders(dir.Path()); }
    // The dialog hook outlives the test, so it is taken out again for the next one.
    void TearDown() override { SetLoggingConsoleDialog(nullptr); }

    // The fatal assertion leaves only this helper, not the test that called it. Creating a key
    // that already exists simply opens it.
    static void CreateKey(const char* key)
    {
        HKEY hkey = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &hkey, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(hkey);
    }

    static void StoreDword(const char* key, const char* name, DWORD value)
    {
        HKEY hkey = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &hkey, nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(hkey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(hkey);
    }

    // The stored REG_DWORD, or -1 when there is none.
    static long long StoredDword(const char* key, const char* name)
    {
        HKEY hkey = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, type = 0, size = sizeof value;
        LSTATUS rc = RegQueryValueEx(hkey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(hkey);
        return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(value) : -1;
    }

    static bool KeyExists(const char* key)
    {
        HKEY hkey = nullptr;
        // Opens without creating, so that asking does not change the answer.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
            return false;
        RegCloseKey(hkey);
        return true;
    }

    static std::string Name(CLoggerRegistryItem& channel)
    {
        char name[LOG_CHANNEL_NAME_MAX + 1];
        channel.GetName(name, sizeof name);
        return name;
    }

    TempDir dir;
};

TEST_F(LogChannelsTest, LoggingKeyComesFromTheVersionBlock)
{
    char key[LOG_KEY_BUFFER_SIZE];
    ASSERT_TRUE(GetLoggingKey(key, sizeof key));
    EXPECT_STREQ(key, kLoggingKey);
    // The array is 31 bytes: 30 characters and the terminator. That is just enough, while 30 bytes
    // are refused instead of giving a cut key.
    char exact[sizeof "Software\\ZQ Media\\tev4\\Logging"];
    EXPECT_TRUE(GetLoggingKey(exact, sizeof exact));
    EXPECT_FALSE(GetLoggingKey(exact, sizeof exact - 1));
    EXPECT_FALSE(GetLoggingKey(nullptr, 512));
}

TEST_F(LogChannelsTest, StoredLevelsAreLoadedWhenTheChannelIsBuilt)
{
    // Without the Logging key every channel keeps its default.
    ASSERT_FALSE(KeyExists(kLoggingKey));
    CLoggerRegistryItem noKey("Test channel", 1);
    EXPECT_EQ(noKey.GetLevel(), 1);

    // Once the key exists, a channel without a value gets 0.
    CreateKey(kLoggingKey);
    // The built-in default is 1 for all of them, so a result of 0 can't be the default. A stored 9
    // is clamped to 5, and 0xFFFFFFFF is taken as -1 and clamped to 0.
    struct Case {
        const char* name;
        long long stored; // -1: no value
        int level;
    } const cases[] = {
        {"Test no value", -1, 0},
        {"Test four", 4, 4},
        {"Test nine", 9, 5},
        {"Test minus one", 0xFFFFFFFFll, 0},
    };
    for (const Case& c : cases) {
        if (c.stored >= 0)
            StoreDword(kLoggingKey, c.name, static_cast<DWORD>(c.stored));
        // Built after the value is stored, because the constructor is what loads it.
        CLoggerRegistryItem channel(c.name, 1);
        EXPECT_EQ(channel.GetLevel(), c.level) << c.name;
    }
    // A channel without a name never looks at the registry.
    CLoggerRegistryItem unnamed(nullptr, 3);
    EXPECT_EQ(unnamed.GetLevel(), 3);
    EXPECT_EQ(Name(unnamed), "");
}

TEST_F(LogChannelsTest, SavedLevelIsReadBackByTheNextChannel)
{
    {
        CLoggerRegistryItem channel("Export: Engine", 1);
        // Out-of-range levels are clamped when set. The 3 comes last and is the one saved below.
        for (auto [set, kept] : {std::pair{9, 5}, {-1, 0}, {3, 3}}) {
            channel.SetLevel(set);
            EXPECT_EQ(channel.GetLevel(), kept);
        }
        channel.SaveLevel();
    }
    EXPECT_EQ(StoredDword(kLoggingKey, "Export: Engine"), 3);
    EXPECT_EQ(StoredDword(kLoggingKey, "export: engine"), 3); // registry names ignore case
    CLoggerRegistryItem again("Export: Engine", 1);
    EXPECT_EQ(again.GetLevel(), 3);
    again.SetLevel(0);
    again.SaveLevel();
    again.LoadLevel();
    EXPECT_EQ(again.GetLevel(), 0);
    // LoadLevel gives 0 for an absent value as well, so only this line shows that the 0 was really
    // written.
    EXPECT_EQ(StoredDword(kLoggingKey, "Export: Engine"), 0);
}

TEST_F(LogChannelsTest, NamesAreBounded)
{
    std::string longName(300, 'n');
    CLoggerRegistryItem channel(longName.c_str(), 1);
    EXPECT_EQ(Name(channel), std::string(255, 'n'));
    // Room for four characters and the terminator.
    char small[5];
    channel.GetName(small, sizeof small);
    EXPECT_STREQ(small, "nnnn");
    // A name cut inside a character keeps the character out whole.
    CLoggerRegistryItem accented((std::string(254, 'a') + "\xC3\xA8").c_str(), 1);
    EXPECT_EQ(Name(accented), std::string(254, 'a'));
}

TEST_F(LogChannelsTest, ChannelsRegisterAndUnregisterThemselves)
{
    CLoggerRegistryImpl& registry = GetLoggerRegistry();
    EXPECT_FALSE(registry.Register(nullptr));
    EXPECT_FALSE(registry.Unregister(nullptr));
    CLoggerRegistryItem* gone = nullptr;
    {
        CLoggerRegistryItem channel("Test scoped", 1);
        gone = &channel;
        // The constructor has registered the channel already, so a second entry is refused.
        EXPECT_FALSE(registry.Register(&channel)); // already present
        EXPECT_TRUE(registry.Unregister(&channel));
        EXPECT_FALSE(registry.Unregister(&channel));
        // Put back so that the destructor has an entry to remove.
        EXPECT_TRUE(registry.Register(&channel));
    }
    // `gone` points at a destroyed object here and serves only as an address to look up.
    EXPECT_FALSE(registry.Unregister(gone)); // the destructor took it out
}

// ---------------------------------------------------------------------------
// The console's model: these touch the global logger, so each runs in a
// process of its own.

struct DialogScript {
    // The hook takes a plain function, so the script's input and what it saw are static. Nothing
    // resets them between tests; each user runs in its own process and starts from these values.
    static inline int threshold = -1;
    static inline const char* channel = nullptr;
    static inline int level = 0;
    static inline CLoggerRegistryItem* destroy = nullptr;
    static inline bool ok = true;
    static inline LoggerConsoleRecord seen;

    static bool Run(LoggerConsoleRecord& record)
    {
        // Recorded before the edits, so `seen` shows what the console was offered.
        seen = record;
        for (LoggerConsoleEntry& e : record.entries)
            if (channel && strcmp(e.name, channel) == 0)
                e.level = level;
        if (threshold >= 0)
            record.threshold = threshold;
        // The channel disappears after the record was built and before its levels are applied.
        // Clearing the pointer keeps a later run from deleting it twice.
        delete destroy; // a module unloads while the console is open
        destroy = nullptr;
        return ok;
    }
};

TEST_F(LogChannelsTest, ConsoleOkStoresEveryChannelAndTheThreshold)
{
    TEV_RUN_IN_FRESH_PROCESS();
    CLoggerRegistryItem video("VideoEngine", 1);
    CLoggerRegistryItem audio("AudioEngine", 2);
    // On the heap because the dialog script deletes it.
    auto* plugin = new CLoggerRegistryItem("Dll pool", 1);

    // Without a dialog the result is the same -2 as for cancel, and nothing is written.
    EXPECT_EQ(ShowLoggingConsole(), -2); // no dialog yet
    EXPECT_FALSE(KeyExists(kLoggingKey));

    SetLoggingConsoleDialog(&DialogScript::Run);
    DialogScript::channel = "VideoEngine";
    DialogScript::level = 9;
    DialogScript::threshold = 2;
    DialogScript::destroy = plugin;
    EXPECT_EQ(ShowLoggingConsole(), 0);

    const LoggerConsoleRecord& seen = DialogScript::seen;
    EXPECT_EQ(seen.threshold, 5);
    EXPECT_EQ(seen.maxFileSize, 10000000);
    EXPECT_EQ(seen.maxQueueSize, 2000000);
    char path[LOG_PATH_MAX + 1];
    GetGlobalLogFile(path, sizeof path);
    EXPECT_STREQ(seen.logFile, path);
    // A set, so the order of the channels does not matter. "Trace logging" is not created by this
    // test; the logging code brings it along.
    std::set<std::string> names;
    for (const LoggerConsoleEntry& e : seen.entries)
        names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{"AudioEngine", "Dll pool", "Trace logging", "VideoEngine"}));

    // The dialog's 9 is clamped on its way into the channel, and the clamped 5 is what gets
    // stored.
    EXPECT_EQ(video.GetLevel(), 5);
    EXPECT_EQ(StoredDword(kLoggingKey, "VideoEngine"), 5);
    EXPECT_EQ(StoredDword(kLoggingKey, "AudioEngine"), 2); // unchanged levels are written too
    EXPECT_EQ(StoredDword(kLoggingKey, "Trace logging"), 1);
    EXPECT_EQ(StoredDword(kLoggingKey, "Dll pool"), -1); // gone before OK
    EXPECT_EQ(GetGlobalLogLevel(), 2);
    // The threshold is stored as the default value of its own key, not under a name.
    EXPECT_EQ(StoredDword(kGlobalKey, nullptr), 2);
}

TEST_F(LogChannelsTest, ConsoleCancelChangesNothing)
{
    TEV_RUN_IN_FRESH_PROCESS();
    CLoggerRegistryItem video("VideoEngine", 1);
    SetLoggingConsoleDialog(&DialogScript::Run);
    DialogScript::channel = "VideoEngine";
    DialogScript::level = 4;
    DialogScript::threshold = 1;
    DialogScript::ok = false;
    EXPECT_EQ(ShowLoggingConsole(), -2);
    EXPECT_EQ(video.GetLevel(), 1);
    EXPECT_EQ(GetGlobalLogLevel(), 5);
    // Not even the key is created, which matters because its mere existence turns the level of a
    // channel without a value into 0.
    EXPECT_FALSE(KeyExists(kLoggingKey));
}

TEST_F(LogChannelsTest, DeletedSettingsGiveTheDefaultsAgain)
{
    TEV_RUN_IN_FRESH_PROCESS();
    {
        CLoggerRegistryItem channel("ZqVideoMode", 1);
        channel.SetLevel(4);
        channel.SaveLevel();
        SetGlobalLogLevel(3);
        SaveGlobalLoggerSettings();
    }
    ASSERT_EQ(StoredDword(kGlobalKey, nullptr), 3);
    DeleteLoggingSettings();
    EXPECT_FALSE(KeyExists(kGlobalKey));
    EXPECT_FALSE(KeyExists(kLoggingKey));

    // Level 1 shows that the Logging key itself is gone: had it been left empty, the channel would
    // get 0.
    CLoggerRegistryItem channel("ZqVideoMode", 1);
    EXPECT_EQ(channel.GetLevel(), 1);
    CLogger logger;
    logger.LoadSettings(kGlobalKey);
    EXPECT_EQ(logger.GetLevel(), 5);
}

} // namespace

// What the console's level fields make of typed text: levels within 0..5
// are taken as typed, others clamped and shown again.
TEST(LoggingConsoleFields, TypedLevelsAreClampedAndShownAgain)
{
    struct Case {
        const char* text;
        int level;
        bool reshow;
    };
    const Case cases[] = {{"0", 0, false}, {"3", 3, false},          {"5", 5, false},
                          {"6", 5, true},  {"99999999999", 5, true}, {"-2", 0, true},
                          {"", 0, true},   {"4x", 0, true},          {nullptr, 0, true}};
    for (const Case& c : cases) {
        // Set to the opposite of what is expected, so the function has to write the flag in both
        // directions.
        bool reshow = !c.reshow;
        EXPECT_EQ(ReadTypedLogLevel(c.text, &reshow), c.level) << (c.text ? c.text : "null");
        EXPECT_EQ(reshow, c.reshow) << (c.text ? c.text : "null");
    }
    LoggerConsoleRecord record;
    // Only entry 1 may change. The valid positions are 0 and 1, so -1 and 2 are refused below.
    record.entries.resize(2);
    bool reshow = false;
    EXPECT_TRUE(SetTypedChannelLevel(record, 1, "7", &reshow));
    EXPECT_EQ(record.entries[1].level, 5);
    EXPECT_TRUE(reshow);
    EXPECT_EQ(record.entries[0].level, 0);
    EXPECT_FALSE(SetTypedChannelLevel(record, -1, "2", &reshow)) << "no channel selected";
    EXPECT_FALSE(SetTypedChannelLevel(record, 2, "2", &reshow));
}
