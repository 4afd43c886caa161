#include "platform/user/ProgramWindows.h"

#include <utility>

namespace {

std::function<bool(int64_t)>& ProgramWindowFocuser()
{
    static std::function<bool(int64_t)> focuser;
    return focuser;
}

} // namespace

void SetProgramWindowFocuser(std::function<bool(int64_t processId)> focuser)
{
    ProgramWindowFocuser() = std::move(focuser);
}

bool FocusProgramWindow(int64_t processId)
{
    const auto& focuser = ProgramWindowFocuser();
    return processId > 0 && focuser && focuser(processId);
}
