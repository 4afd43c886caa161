#include "tvcapture/ScreenSaverInhibitor.h"

#include "audio/TvCaptureServices.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/TvCaptureServiceLinks.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A session bus of the test's own, gone with the test.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const std::string socket = m_dir / "bus";
        address = "unix:path=" + socket;
        const auto started = tev::test::RunCommand(
            {"dbus-daemon", "--session", "--fork", "--nopidfile", "--print-pid=1", "--address=" + address});
        // The daemon may warn on stderr (a runtime folder an earlier test
        // removed) before it prints its pid on a line of its own.
        std::istringstream lines(started.output);
        for (std::string line; started.exitCode == 0 && std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                m_pid = std::atoi(line.c_str());
        running = m_pid > 0 && tev::test::WaitUntil([&] { return std::filesystem::exists(socket); });
    }
    ~PrivateSessionBus()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }
    std::string address;
    bool running = false;

private:
    tev::test::TempDir m_dir;
    int m_pid = 0;
};

// The desktop's ScreenSaver service as the test plays it: it answers
// Inhibit with a cookie and notes every call.
class ScreenSaverService {
public:
    explicit ScreenSaverService(const std::string& address)
    {
        DBusError error;
        dbus_error_init(&error);
        m_connection = dbus_connection_open_private(address.c_str(), &error);
        if (m_connection && dbus_bus_register(m_connection, &error) &&
            dbus_bus_request_name(m_connection, "org.freedesktop.ScreenSaver", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            m_thread = std::thread([this] { Serve(); });
        dbus_error_free(&error);
    }
    ~ScreenSaverService()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
        }
    }
    bool Serving() const { return m_thread.joinable(); }
    std::vector<std::string> Calls()
    {
        std::lock_guard hold(m_lock);
        return m_calls;
    }

private:
    void Serve()
    {
        while (!m_stop && dbus_connection_read_write(m_connection, 50)) {
            while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
                Answer(message);
                dbus_message_unref(message);
            }
        }
    }
    void Answer(DBusMessage* message)
    {
        const char* interface = "org.freedesktop.ScreenSaver";
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(message, interface, "Inhibit")) {
            const char* application = "";
            const char* reason = "";
            dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &reason,
                                  DBUS_TYPE_INVALID);
            Note(std::string("Inhibit ") + application + " / " + reason + " at " + dbus_message_get_path(message));
            reply = dbus_message_new_method_return(message);
            dbus_uint32_t cookie = 4711;
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
        } else if (dbus_message_is_method_call(message, interface, "UnInhibit")) {
            dbus_uint32_t cookie = 0;
            dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
            Note("UnInhibit " + std::to_string(cookie));
            reply = dbus_message_new_method_return(message);
        }
        if (reply) {
            dbus_connection_send(m_connection, reply, nullptr);
            dbus_message_unref(reply);
        }
    }
    void Note(const std::string& call)
    {
        std::lock_guard hold(m_lock);
        m_calls.push_back(call);
    }

    DBusConnection* m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

class ScreenSaverInhibitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            m_previous = now;
    }
    void TearDown() override
    {
        if (m_previous)
            setenv("DBUS_SESSION_BUS_ADDRESS", m_previous->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    std::optional<std::string> m_previous;
};

TEST_F(ScreenSaverInhibitor, WithoutASessionBusNothingHappens)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    CScreenSaverInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.Inhibit("Capturing video"));
    EXPECT_FALSE(inhibitor.IsInhibited());
    inhibitor.UnInhibit();
}

TEST_F(ScreenSaverInhibitor, TheDesktopServiceHoldsTheRequestUntilItIsHandedBack)
{
    if (!tev::test::OnPath("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is not installed (package dbus-daemon)";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    {
        // A bus without the service: the request is refused.
        CScreenSaverInhibitor inhibitor;
        EXPECT_FALSE(inhibitor.Inhibit("Capturing video"));
    }
    ScreenSaverService service(bus.address);
    ASSERT_TRUE(service.Serving());
    KeptServiceTables kept;
    InstallTvCaptureServices();
    GetTvCaptureServices().DisableScreenSaver();
    EXPECT_TRUE(GetScreenSaverInhibitor().IsInhibited());
    GetTvCaptureServices().DisableScreenSaver(); // held once
    GetTvCaptureServices().EnableScreenSaver();
    EXPECT_FALSE(GetScreenSaverInhibitor().IsInhibited());
    GetTvCaptureServices().EnableScreenSaver(); // nothing to hand back
    GetTvCaptureServices().SetScreenSaver(false);
    GetTvCaptureServices().SetScreenSaver(true);
    RemoveTvCaptureServices();
    EXPECT_EQ(service.Calls(), (std::vector<std::string>{
                                   "Inhibit tev4 / Exporting a movie at /org/freedesktop/ScreenSaver",
                                   "UnInhibit 4711",
                                   "Inhibit tev4 / Capturing video at /org/freedesktop/ScreenSaver",
                                   "UnInhibit 4711",
                               }));
}

// A running capture graph keeps the screen saver off; stopped, it gives
// back what it found: on, or kept off by someone else (an export).
TEST_F(ScreenSaverInhibitor, ARunningCaptureGraphKeepsTheScreenSaverOffAndGivesBackWhatItFound)
{
    if (!tev::test::OnPath("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is not installed (package dbus-daemon)";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    ScreenSaverService service(bus.address);
    ASSERT_TRUE(service.Serving());
    CaptureDevices devices;
    devices.AddConverter();
    HRESULT made = E_FAIL;
    auto* controller = new CDirectShowController("saver", nullptr, &made);
    controller->AddRef();
    int count = 0;
    ASSERT_TRUE(
        SUCCEEDED(static_cast<CCaptureControllerBase&>(*controller).EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
    CaptureDeviceOpenInfo info;
    CCaptureControllerBase::InitDeviceOpenInfo(&info);
    info.flags = OPEN_BY_INDEX;
    ASSERT_EQ(controller->BuildDeviceGraph(&info), S_OK);
    ASSERT_EQ(controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    CScreenSaverInhibitor& saver = GetScreenSaverInhibitor();

    ASSERT_EQ(controller->RunGraph(), S_OK);
    EXPECT_TRUE(saver.IsInhibited());
    controller->RunGraph();
    controller->StopGraph();
    EXPECT_FALSE(saver.IsInhibited()) << "one run, one request";

    ASSERT_TRUE(saver.Inhibit("Exporting a movie"));
    controller->RunGraph();
    controller->StopGraph();
    EXPECT_TRUE(saver.IsInhibited()) << "the export's request stays";
    saver.UnInhibit();
    controller->Release();
    EXPECT_EQ(service.Calls(), (std::vector<std::string>{
                                   "Inhibit tev4 / Capturing video at /org/freedesktop/ScreenSaver",
                                   "UnInhibit 4711",
                                   "Inhibit tev4 / Exporting a movie at /org/freedesktop/ScreenSaver",
                                   "UnInhibit 4711",
                               }));
}

} // namespace
