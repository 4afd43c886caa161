// Starting and stopping the program's own server instance as repairs of
// the exception handling.
#include "mediadb/DBAccess.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "platform/ibpp/ServerInstance.h"
#include "platform/win32/Sync.h"

#include <filesystem>

namespace zqdba {

namespace {

// Compared with the restart count that the state carries, so it limits one run of exception
// handling and not the life of the program.
constexpr uint16_t kMaxServerStarts = 3;
// The literal is too large for a positive int32_t, so the cast gives a negative number, here
// -2147483612.
constexpr int32_t kResultServerMissing = static_cast<int32_t>(0x80000024);
constexpr int32_t kResultProcessNotStarted = static_cast<int32_t>(0x80000003);
constexpr int kUnavailableWaitMs = 400;

// Appends a line to the state's message and traces the same text. Lines gather over several
// restarts, so an earlier cause is still there when a later attempt fails too.
void Report(CHandleExceptionState& state, const std::string& text)
{
    state.message << text << "\n";
    DBTrace(1, text);
}

} // namespace

// Returns 1 when the caller can go on: the database is connected again, or the server is ready and
// there is no file or password to connect with. Returns 0 to give up; a failed start leaves its
// reason in the state's result and message.
int CDBAccess::RestartServer(CHandleExceptionState& state)
{
    // The count lives in the state, so restarts handled with the same state share one limit. A
    // refused call is counted as well.
    if (state.restartCount++ > kMaxServerStarts)
        return 0;
    DBTrace(3, "Going to restart server");
    if (RunAsService()) {
        // A system server is only ever connected to, never started.
        state.result = kResultServerNotStarted;
        Report(state, "The database server at " + ServerHost() + " is not running");
        return 0;
    }
    std::string program = fbinstance::ServerProgram();
    // Checked ahead of the start, so a missing program gets a result of its own, apart from a
    // process that could not be started.
    if (!std::filesystem::exists(program)) {
        state.result = kResultServerMissing;
        Report(state, "Cannot access sever-executable " + program);
        return 0;
    }
    std::string error;
    DBTrace(3, "Going to start fbserver from: " + program);
    // NotStarted ends the restart here. NotAnswering goes on to the connection attempts below, and
    // Ready does the same without a message.
    const fbinstance::ServerStart start = fbinstance::StartServer(InstanceFolder(), ServerPort(), error);
    if (start == fbinstance::ServerStart::NotStarted) {
        state.result = kResultProcessNotStarted;
        Report(state, "Could not create DB proc " + error);
        return 0;
    }
    // A server slow to answer may still take the connection.
    if (start == fbinstance::ServerStart::NotAnswering) {
        // This result lasts only when no connection is tried. The loop below sets it back to 0
        // before each attempt, while the reported line stays in the message.
        state.result = kResultTimedOut;
        Report(state, "Could not create DB proc " + error);
    }
    // The attachment of a server that ended is dead.
    ReleaseDatabase();
    // Without a file and a password there is nothing to reconnect, so the state of the server
    // alone decides: Ready gives 1, NotAnswering gives 0.
    if (m_file.empty() || m_password.empty())
        return start == fbinstance::ServerStart::Ready ? 1 : 0;
    // Tries until a connection stands, the handler refuses to go on, or the state allows no
    // further retry.
    for (;;) {
        state.result = 0;
        try {
            Connect(m_file, m_host, m_password);
            return 1;
        } catch (const IBPP::Exception& exception) {
            // These two engine codes get a pause before the handler is asked; other errors go to
            // the handler at once.
            if (exception.EngineCode() == 335544375 || exception.EngineCode() == 335544792)
                Sleep(kUnavailableWaitMs);
            // The handler is asked first, so a retry is counted only for an error it answered with
            // 1.
            if (HandleException(exception, state) != 1 || !state.CountRetry())
                return 0;
            // When the handler returns with the database connected, that connection is kept and
            // Connect is not called a second time.
            if (IsConnected())
                return 1;
        }
    }
}

// Returns 0 once the instance has stopped, else kResultFailed. A system service is refused without
// being touched, as RestartServer never starts one either.
int32_t CDBAccess::ShutdownServer()
{
    DBTrace(3, "Going to shutdown server");
    if (RunAsService())
        return kResultFailed;
    return fbinstance::StopServer(InstanceFolder()) ? 0 : kResultFailed;
}

} // namespace zqdba
