// The file information dialog of a sample or a wave file: path, audio
// format, length, tempo, harmony and the file's info texts.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <string>

class CWaveInfo : public CZQPako_BeautyDialog {
public:
    explicit CWaveInfo(CWnd* parent = nullptr);

    // Fills the texts: from the wave project when given, else from the file.
    void Fill(ProjektInfo* sample, const char* path);
    BOOL OnInitDialog() override;

    std::string path, copyright, software, comment, name, harmony, tempo, format, length;

protected:
    void OnRButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// Fills and shows the dialog modally over the main window.
void ShowWaveInfoDialog(ProjektInfo* sample, const char* path);
