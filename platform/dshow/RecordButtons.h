// The record buttons of capture converters, as the vendor's remote-control
// module reports them: each press flips the button's record status. The
// simulated converters have one; the module serves the first converter
// present that has one.
#pragma once

#include <atomic>
#include <memory>

class CRecordButton {
public:
    void Press() { m_status ^= 1; }
    // 1 after an odd number of presses, else 0.
    int RecordStatus() const { return m_status; }

private:
    std::atomic<int> m_status{0};
};

// A converter enters its button while it is present.
void EnterRecordButton(const std::shared_ptr<CRecordButton>& button);
void RemoveRecordButton(const CRecordButton* button);
// The button the remote-control module finds; null without a converter that has one.
std::shared_ptr<const CRecordButton> FindRemoteRecordButton();
