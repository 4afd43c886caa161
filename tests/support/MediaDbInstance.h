// The program's own database server instance for one test program, as a
// test environment: its TearDown stops the server that the first login
// started.
#pragma once

#include "MediaDbMachine.h"
#include "mediadb/DBAccessMap.h"

#include <gtest/gtest.h>

namespace tev::test {

class MediaDbInstance : public ::testing::Environment, public MediaDbMachine {
public:
    void SetUp() override { Prepare(); }
    void TearDown() override { EXPECT_TRUE(StopServer()); }
};

// The one instance of the test program.
inline MediaDbInstance* const gInstance = static_cast<MediaDbInstance*>(
    ::testing::AddGlobalTestEnvironment(new MediaDbInstance));

// Tests on the instance: skipped, saying why, when the server is absent.
class MediaDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HasDatabaseServer())
            GTEST_SKIP() << "the database server " << fbinstance::ServerProgram() << " is not installed";
    }
    void TearDown() override { zqdba::Logout(); }
};

// Tests on the thread's connection, logged in.
class MediaDbConnectedTest : public MediaDbTest {
protected:
    void SetUp() override
    {
        MediaDbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(zqdba::Login(0, nullptr, 0), 0);
        m_database = zqdba::GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
    }

    IBPP::Database m_database;
};

} // namespace tev::test
