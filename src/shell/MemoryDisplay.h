// The developer's memory window: the open-file count, the drives' free
// space, the program's memory report and a live graph of the process's
// working set, one sample every half second.
#pragma once

#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <vector>

constexpr DWORD kMemorySampleStepMs = 500;

// The working-set samples: slot n holds the size at n half-seconds after
// the first sample.
class MemorySamples {
public:
    MemorySamples();
    // One timer tick: the first only records the time; later ones fill every
    // slot after the last written one up to the half-seconds that passed.
    // True when slots were written.
    bool Update(DWORD now, uint64_t workingSet);

    int32_t count = 0;
    int32_t lastWritten = 0;
    bool started = false;
    DWORD lastTime = 0;
    std::vector<uint32_t> samples;
};

// The graph's full height for a first visible sample: 512 MB, 1 GB or 2 GB.
uint64_t MemoryGraphScale(uint32_t firstVisibleSample);
// The process's resident set in bytes.
uint64_t GetProcessWorkingSet();
// "/media/usb  12.345.678" lines (mount point, free space) of the drives whose free space can be read.
std::vector<std::string> DriveFreeSpaceLines(bool inKilobytes);

class CMemoryDisplay : public CDialog {
public:
    CMemoryDisplay();
    BOOL OnInitDialog() override;
    const MemorySamples& Samples() const { return m_samples; }
    // A timer tick with a working set of the caller's (the tests' clock).
    void Sample(DWORD now, uint64_t workingSet);

protected:
    void OnTimer(UINT_PTR id);
    void OnClose();
    void PostNcDestroy() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void PaintGraph(HDC dc, const RECT& area);
    void RefreshReport();

    MemorySamples m_samples;

    DECLARE_MESSAGE_MAP()
};

// The main-menu command: opens the window once, over the main frame.
void ShowMemoryDisplay();
void CloseMemoryDisplay();
CMemoryDisplay* GetMemoryDisplay();
