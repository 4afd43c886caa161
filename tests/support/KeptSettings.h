// Keeps the program's settings record as a test found it and puts it back
// when the test goes, however it ends: what one test sets (a recorder flag,
// a start page, a folder) is not where the next one starts.
#pragma once

#include "shell/SaveSampleBase.h"

class KeptSettings {
public:
    KeptSettings() : m_before(SaveSampleBase) {}
    ~KeptSettings() { SaveSampleBase = m_before; }
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

private:
    SaveSampleBaseInfo m_before;
};
