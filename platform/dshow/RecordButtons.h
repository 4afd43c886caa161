// The record buttons of capture converters, as the makers' modules report
// them. The remote-control module reads the record status, which each press
// flips, of the first converter present that has a button. The button module
// finds the button of the opened device, hooks its presses and switches the
// light beside it. The simulated converters have one.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CRecordButton {
public:
    // Flips the record status and tells the hook.
    void Press();
    // 1 after an odd number of presses, else 0.
    int RecordStatus() const { return m_status; }
    // The button module's hook; null takes it away.
    void SetPressHook(void (*onPress)());
    void SwitchLight(bool on) { m_light = on; }
    bool LightOn() const { return m_light; }

private:
    std::atomic<int> m_status{0};
    std::atomic<bool> m_light{false};
    std::mutex m_hookLock; // a hook taken away is never called after
    void (*m_onPress)() = nullptr;
};

// A converter enters its button, under its device instance, while it is present.
void EnterRecordButton(const std::shared_ptr<CRecordButton>& button, const std::string& deviceInstance);
void RemoveRecordButton(const CRecordButton* button);
// The button the remote-control module finds; null without a converter that has one.
std::shared_ptr<const CRecordButton> FindRemoteRecordButton();
// The button of the device with this instance; null when it has none.
std::shared_ptr<CRecordButton> FindDeviceRecordButton(const std::string& deviceInstance);
