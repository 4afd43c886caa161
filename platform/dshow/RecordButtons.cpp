#include "platform/dshow/RecordButtons.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct EnteredButtons {
    std::mutex lock;
    std::vector<std::shared_ptr<CRecordButton>> buttons;
};

EnteredButtons& Entered()
{
    static EnteredButtons entered;
    return entered;
}

} // namespace

void EnterRecordButton(const std::shared_ptr<CRecordButton>& button)
{
    std::lock_guard lock(Entered().lock);
    Entered().buttons.push_back(button);
}

void RemoveRecordButton(const CRecordButton* button)
{
    std::lock_guard lock(Entered().lock);
    std::erase_if(Entered().buttons, [button](const auto& b) { return b.get() == button; });
}

std::shared_ptr<const CRecordButton> FindRemoteRecordButton()
{
    std::lock_guard lock(Entered().lock);
    return Entered().buttons.empty() ? nullptr : Entered().buttons.front();
}
