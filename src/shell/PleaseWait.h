// A small window that says "please wait" and has painted itself before
// the caller starts a blocking operation. Kept on the stack around the
// work; at most one is open at a time.
#pragma once

#include "platform/mfc/Dialog.h"

class CPleaseWait : public CDialog {
public:
    // Shows the window and pumps its messages until it has painted once;
    // while another is open this one stays windowless.
    explicit CPleaseWait(const char* text = nullptr);
    ~CPleaseWait() override;

    BOOL OnInitDialog() override;
    bool HasPainted() const { return m_painted != 0; }

    // The open one, null when none.
    static CPleaseWait* Open();

protected:
    void OnPaint();

private:
    void PumpUntilPainted();

    std::string m_text;
    BYTE m_painted = 0;

    DECLARE_MESSAGE_MAP()
};

// The please-wait entries of the requester services, kept as a stack so
// that nested opens close in order.
void InstallPleaseWaitServices();
void RemovePleaseWaitServices();
