// Keeps the settings record and the work folders as a test found them and
// puts them back when it goes, however the test ends.
#pragma once

#include "shell/WorkFolders.h"
#include "tests/support/KeptSettings.h"

class KeptWorkFolders {
public:
    KeptWorkFolders() = default;
    ~KeptWorkFolders() { ForgetWorkFolders(); }
    KeptWorkFolders(const KeptWorkFolders&) = delete;
    KeptWorkFolders& operator=(const KeptWorkFolders&) = delete;

private:
    KeptSettings m_settings;
};
