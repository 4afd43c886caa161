// The usage counters: names as the counting place makes them, the merge
// rules, and "crm.dat" read back with python's zipfile and configparser.
#include "ConfigTestFixture.h"

#include "core/UsageCounterServices.h"
#include "import/InfoZip.h"
#include "shell/UsageCounters.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Styles.h"

#include <gtest/gtest.h>

#include <map>

using namespace tev::test;

namespace {

// A window whose command handler counts a use, so the counter sees the
// message being dispatched.
class CountingWindow : public CWnd {
public:
    const char* name = "";
    uint32_t flags = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            CCRMSession::CountUse(name, "MODULES", flags, 1, 1);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class UsageCountersTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        CCRMSession::Reset();
        CCRMSession::SetFilePath();
        CCRMSession::SetCollectionAllowed(true);
        m_ini = CCRMSession::GetFilePath();
        m_dat = m_ini.substr(0, m_ini.rfind('/') + 1) + "crm.dat";
    }
    void TearDown() override
    {
        CCRMSession::Reset();
        InstalledProgramTest::TearDown();
    }
    // section.key=value of crm.ini inside crm.dat, read by python.
    std::map<std::string, std::string> Archive()
    {
        const CommandResult dump = RunPythonScript("shell/dump_zipped_ini.py", {m_dat, "crm.ini"});
        EXPECT_EQ(dump.exitCode, 0) << dump.output;
        std::map<std::string, std::string> values;
        size_t start = 0;
        while (start < dump.output.size()) {
            const size_t end = std::min(dump.output.find('\n', start), dump.output.size());
            const std::string line = dump.output.substr(start, end - start);
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
            start = end + 1;
        }
        return values;
    }
    void Session(const std::function<void()>& uses)
    {
        CCRMSession::Reset();
        CCRMSession::StartSession();
        CCRMSession::PackData(true);
        uses();
        CCRMSession::EndSession();
        CCRMSession::PackData(true);
    }

    std::string m_ini, m_dat;
};

} // namespace

TEST_F(UsageCountersTest, NamesFollowTheirPlaceAndFlags)
{
    CountingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "w", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const struct {
        const char* name;
        uint32_t flags;
        bool menu; // from a menu (else from a control)
        const char* key;
    } rows[] = {
        {"Cut Commercial", 0, false, "CutCommercial_BUTTON"},
        {"Mixer", 0, true, "Mixer_MENU"},
        {"UsedDblClickStartsPreview", CRM_NO_SUFFIX, true, "UsedDblClickStartsPreview"},
        {"C:\\Programs\\Plugins\\Echo.dll", CRM_FILE_NAME, false, "Echo"},
        {"/home/u/Videos/clip.avi", CRM_EXTENSION, false, ".avi_BUTTON"},
        {"/home/u/no extension", CRM_EXTENSION, false, ""},
    };
    for (const auto& row : rows) {
        CCRMSession::Reset();
        window.name = row.name;
        window.flags = row.flags;
        window.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), row.menu ? 0 : reinterpret_cast<LPARAM>(window.m_hWnd));
        ASSERT_EQ(CCRMSession::Counters().size(), 1u) << row.name;
        EXPECT_EQ(CCRMSession::Counters().begin()->first, row.key) << row.name;
    }
    window.DestroyWindow();

    // Outside any message: "_BUTTON". One name in two groups is one counter
    // in the group of its first use; 0x04 sets the count.
    CCRMSession::Reset();
    CCRMSession::CountUse("Scan", "MODULES", 0, 1, 1);
    CCRMSession::CountUse("Scan", "SESSION", 0, 2, 1);
    EXPECT_EQ(CCRMSession::Counters().at("Scan_BUTTON").group, "MODULES");
    EXPECT_EQ(CCRMSession::Counters().at("Scan_BUTTON").count, 3);
    CCRMSession::CountUse("MaxObjectsInVIP", "MODULES", CRM_SET_VALUE | CRM_MAXIMUM, 12, 1);
    CCRMSession::CountUse("MaxObjectsInVIP", "MODULES", CRM_SET_VALUE | CRM_MAXIMUM, 5, 1);
    EXPECT_EQ(CCRMSession::Counters().at("MaxObjectsInVIP_BUTTON").count, 5);
}

TEST_F(UsageCountersTest, FirstRunAndTheMergeRules)
{
    // The first run: the archive holds the first start and the system.
    CCRMSession::StartSession();
    CCRMSession::PackData(true);
    EXPECT_FALSE(std::filesystem::exists(m_ini)) << "packed and removed";
    auto values = Archive();
    EXPECT_EQ(values.count("SESSIONS.StartSessionFirst"), 1u);
    EXPECT_EQ(values.count("SESSIONS.StartSession"), 0u) << "not on the first run";
    EXPECT_EQ(values.at("SESSION.StartCount"), "1");
    EXPECT_EQ(values.at("VERSION.Name"), "tev4");
    EXPECT_NE(values.at("SYSTEM.Screen").find('x'), std::string::npos);
    EXPECT_EQ(values.count("SYSTEM.RAM"), 1u);
    EXPECT_NE(values.at("SESSIONS.StartSessionFirst").find(':'), std::string::npos);

    // Stored values met by one session's counters.
    const struct {
        const char* name;
        uint32_t flags;
        int threshold;
        std::vector<int> counts; // values counted in the session
        const char* stored;      // before the session; null: none
        const char* merged;      // after it; null: not written
    } rows[] = {
        {"Plain", CRM_NO_SUFFIX, 1, {1, 1}, "4", "6"},
        {"Fresh", CRM_NO_SUFFIX, 1, {1}, nullptr, "1"},
        {"BelowThreshold", CRM_NO_SUFFIX | CRM_SESSIONS, 3, {1, 1}, "7", "7"},
        {"Sessions", CRM_NO_SUFFIX | CRM_SESSIONS, 3, {1, 1, 1, 1}, "7", "8"},
        {"MaxStays", CRM_NO_SUFFIX | CRM_SET_VALUE | CRM_MAXIMUM, 1, {12, 5}, "8", "8"},
        {"MaxGrows", CRM_NO_SUFFIX | CRM_SET_VALUE | CRM_MAXIMUM, 1, {12, 5}, "3", "5"},
        {"Multiline", CRM_NO_SUFFIX, 5, {1}, "x\r\ny", "x\\ny"},
    };
    CCRMSession::StartSession();
    for (const auto& row : rows)
        if (row.stored)
            CCRMSession::WriteValue("MODULES", row.name, row.stored);
    EXPECT_EQ(CCRMSession::ReadValue("MODULES", "Multiline", ""), "x\r\ny") << "the line break comes back";
    CCRMSession::PackData(true);
    for (const auto& row : rows)
        for (int count : row.counts)
            CCRMSession::CountUse(row.name, "MODULES", row.flags, count, row.threshold);
    CCRMSession::EndSession();
    CCRMSession::PackData(true);
    values = Archive();
    for (const auto& row : rows) {
        const std::string key = std::string("MODULES.") + row.name;
        if (row.merged)
            EXPECT_EQ(values[key], row.merged) << row.name;
        else
            EXPECT_EQ(values.count(key), 0u) << row.name;
    }
    EXPECT_EQ(values.at("SESSION.StartCount"), "2");
    EXPECT_EQ(values.at("SESSION.EndCount"), "1");
    EXPECT_EQ(values.at("SESSION.Use16BitPlaybackInSessions_BUTTON"), "1");
    EXPECT_NE(values.at("SYSTEM.Processors").find("_Processors"), std::string::npos);
    EXPECT_EQ(values.count("SESSIONS.EndSession"), 1u);
}

TEST_F(UsageCountersTest, FailuresNeverLoseTheArchiveAndNothingIsKeptWithoutConsent)
{
    Session([] { CCRMSession::CountUse("Kept", "MODULES", CRM_NO_SUFFIX, 3, 1); });
    ASSERT_EQ(Archive().at("MODULES.Kept"), "3");

    // A pack that cannot write its new archive leaves the old one and the
    // unpacked file as they were.
    WriteFileText(m_ini, "[MODULES]\nKept=99\n");
    std::filesystem::create_directory(m_dat + ".new");
    WriteFileText(m_dat + ".new/blocker", "");
    CCRMSession::PackData(true);
    EXPECT_TRUE(std::filesystem::exists(m_ini));
    EXPECT_EQ(Archive().at("MODULES.Kept"), "3");
    std::filesystem::remove_all(m_dat + ".new");

    // A damaged archive: the session end writes a fresh file in its place
    // with the first start and this start, without the counters.
    WriteFileText(m_dat, "not a zip archive");
    std::filesystem::remove(m_ini);
    CCRMSession::Reset();
    CCRMSession::CountUse("Lost", "MODULES", CRM_NO_SUFFIX, 1, 1);
    CCRMSession::EndSession();
    CCRMSession::PackData(true);
    auto values = Archive();
    EXPECT_EQ(values.count("SESSIONS.StartSessionFirst"), 1u);
    EXPECT_EQ(values.count("SESSIONS.StartSession"), 1u);
    EXPECT_EQ(values.count("MODULES.Lost"), 0u);

    // While the unzip library is held elsewhere the session's end cannot
    // read the archive, and leaves it as it was.
    Session([] { CCRMSession::CountUse("Kept", "MODULES", CRM_NO_SUFFIX, 3, 1); });
    ASSERT_EQ(Archive().at("MODULES.Kept"), "3");
    {
        CInfoZip holder;
        ASSERT_TRUE(holder.LoadUnzipDll());
        CCRMSession::Reset();
        CCRMSession::CountUse("Lost", "MODULES", CRM_NO_SUFFIX, 1, 1);
        CCRMSession::EndSession();
        CCRMSession::PackData(true);
        holder.UnloadUnzipDll();
    }
    values = Archive();
    EXPECT_EQ(values.at("MODULES.Kept"), "3");
    EXPECT_EQ(values.count("MODULES.Lost"), 0u);

    // Without the user's consent nothing is written at all.
    std::filesystem::remove(m_dat);
    CCRMSession::SetCollectionAllowed(false);
    Session([] { CCRMSession::CountUse("Private", "MODULES", 0, 1, 1); });
    EXPECT_FALSE(std::filesystem::exists(m_dat));
    EXPECT_FALSE(std::filesystem::exists(m_ini));
    EXPECT_FALSE(CCRMSession::IsSharingAllowed());
    CCRMSession::SetCollectionAllowed(true);
    CCRMSession::SetSharingAllowed(true);
    EXPECT_TRUE(CCRMSession::IsSharingAllowed());
}

// The layers below the shell count through the counters' service table: a
// session started and ended through it is packed into the archive with
// what was counted meanwhile.
TEST_F(UsageCountersTest, TheServiceTableCountsAndPacksTheSession)
{
    InstallUsageCounterServices();
    UsageCounterServices& counters = GetUsageCounterServices();
    counters.StartUsageSession();
    EXPECT_FALSE(std::filesystem::exists(m_ini)) << "packed and removed at the start";
    EXPECT_EQ(Archive().at("SESSION.StartCount"), "1");
    counters.CountUse("TevFileImport", "MODULES", CRM_NO_SUFFIX, 1, 1);
    counters.CountUse("TevFileImport", "MODULES", CRM_NO_SUFFIX, 1, 1);
    counters.EndUsageSession();
    EXPECT_FALSE(std::filesystem::exists(m_ini)) << "packed and removed at the end";
    const auto values = Archive();
    EXPECT_EQ(values.at("MODULES.TevFileImport"), "2");
    EXPECT_EQ(values.at("SESSION.EndCount"), "1");
    EXPECT_TRUE(counters.WriteValue == &CCRMSession::WriteValue);
    RemoveUsageCounterServices();
    EXPECT_FALSE(counters.CountUse);
    EXPECT_FALSE(counters.StartUsageSession);
}
