// "Elabora informazioni audio...": the song title, album and artist of a
// music object, and whether the title takes them.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

class CEditAudioInfoDlg : public CZQPako_BeautyDialog {
public:
    CEditAudioInfoDlg(std::string songTitle, std::string album, std::string artist, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    std::string songTitle;
    std::string album;
    std::string artist;
    int32_t applyToTitle = 1;
};

// The dialog on the object's audio information; on OK the object takes the
// edited texts. True then; *applyToTitle receives the tick when given.
bool EditObjectAudioInfo(PlayListEntry* object, CWnd* parent, bool* applyToTitle);

// The title's new text from the song information and the music's length:
// the artist's line first unless the artist is unknown.
std::string AudioInfoTitleText(const std::string& songTitle, const std::string& artist, const std::string& length);
