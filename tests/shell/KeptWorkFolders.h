// Keeps the settings record and the work folders as a test found them and
// puts them back when it goes, however the test ends.
#pragma once

#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

class KeptWorkFolders {
public:
    KeptWorkFolders() = default;
    ~KeptWorkFolders()
    {
        SaveSampleBase = m_record;
        ForgetWorkFolders();
    }
    KeptWorkFolders(const KeptWorkFolders&) = delete;
    KeptWorkFolders& operator=(const KeptWorkFolders&) = delete;

private:
    const SaveSampleBaseInfo m_record = SaveSampleBase;
};
