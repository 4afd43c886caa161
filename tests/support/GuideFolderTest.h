// An installed program whose guide folder exists, its wall clock stopped at
// a Sunday morning in Rome's time zone (the day summer time began).
#pragma once

#include "ConfigTestFixture.h"
#include "KeptSettings.h"
#include "core/InstallationFiles.h"
#include "platform/win32/Time.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/EventStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Gives tests an existing guide folder and a fixed local time. SetUp extends the base class's
// installation, changes the process-wide time zone and clock, and points the settings record at
// the folder; TearDown puts clock and zone back before the base class cleans up.
class GuideFolderTest : public InstalledProgramTest {
protected:
    static constexpr int64_t kNow = 1774778400; // 2026-03-29 10:00 UTC

    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        const char* zone = std::getenv("TZ");
        m_hadZone = zone != nullptr;
        // Copied because setenv may invalidate getenv's pointer; m_hadZone tells an unset TZ from
        // an empty one.
        m_zone = zone ? zone : "";
        setenv("TZ", "Europe/Rome", 1);
        tzset();
        epg = GetEpgDataFolder(kEpgUserDataFolder);
        ASSERT_FALSE(epg.empty());
        std::filesystem::create_directories(epg);
        std::snprintf(SaveSampleBase.MyEPGPath, sizeof SaveSampleBase.MyEPGPath, "%s", epg.c_str());
        UseManualWallClock(kNow);
    }
    void TearDown() override
    {
        UseRealWallClock();
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        InstalledProgramTest::TearDown();
    }
    std::string File(int serviceId) const { return GuideEventFilePath(serviceId); }

    std::string epg;

private:
    // Puts back MyEPGPath, which SetUp overwrites; as a member it does so only after TearDown has
    // finished.
    KeptSettings m_keptSettings;
    std::string m_zone;
    bool m_hadZone = false;
};
