/*
 * Keeps a process-wide list of buttons, each paired with its device instance, behind one mutex.
 * Lookups hand out a shared pointer copied under that mutex, so a button found stays alive after
 * it is removed from the list. Presses use a separate lock inside each button.
 */
#include "platform/dshow/RecordButtons.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct EnteredButton {
    std::shared_ptr<CRecordButton> button;
    std::string deviceInstance;
};

struct EnteredButtons {
    std::mutex lock;
    std::vector<EnteredButton> buttons;
};

EnteredButtons& Entered()
{
    static EnteredButtons entered;
    return entered;
}

} // namespace

void CRecordButton::Press()
{
    // Flipped before the hook runs, so a hook that reads the status sees the new value.
    m_status ^= 1;
    // Held while the hook runs: SetPressHook waits for a running hook, and a hook must not call
    // SetPressHook on its own button.
    std::lock_guard lock(m_hookLock);
    if (m_onPress)
        m_onPress();
}

void CRecordButton::SetPressHook(void (*onPress)())
{
    std::lock_guard lock(m_hookLock);
    m_onPress = onPress;
}

void EnterRecordButton(const std::shared_ptr<CRecordButton>& button, const std::string& deviceInstance)
{
    std::lock_guard lock(Entered().lock);
    Entered().buttons.push_back({button, deviceInstance});
}

void RemoveRecordButton(const CRecordButton* button)
{
    std::lock_guard lock(Entered().lock);
    std::erase_if(Entered().buttons, [button](const auto& b) { return b.button.get() == button; });
}

std::shared_ptr<const CRecordButton> FindRemoteRecordButton()
{
    std::lock_guard lock(Entered().lock);
    return Entered().buttons.empty() ? nullptr : Entered().buttons.front().button;
}

std::shared_ptr<CRecordButton> FindDeviceRecordButton(const std::string& deviceInstance)
{
    std::lock_guard lock(Entered().lock);
    // The match is exact; of two entries with one instance, the earlier wins.
    const auto found = std::ranges::find(Entered().buttons, deviceInstance, &EnteredButton::deviceInstance);
    return found == Entered().buttons.end() ? nullptr : found->button;
}
