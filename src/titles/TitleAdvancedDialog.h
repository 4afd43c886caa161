// "Impostazioni avanzate" of the title editor: shadow, outline and 3D look
// with their colours and sizes, the background and soft edges of the title
// being edited. Every change goes to the title at once; Cancel puts the
// values it had back.
#pragma once

#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

// Digits make a decimal number, a leading "-" a negative one; the first
// "." or "," ends it; anything else is skipped.
int ParseSignedNumber(const std::string& text);
// The number of a numeric edit, the edit's text cleaned to digits (a sign
// first) and kept within [minimum, maximum]; the fallback for no dialog,
// no edit or an empty text.
int ClampNumericEdit(CWnd* dialog, int editId, int minimum, int maximum, int fallback);

class CVideoTitleAdvancedDlg : public CZQPako_BeautyDialog {
public:
    explicit CVideoTitleAdvancedDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    PlayListEntry* object = nullptr;
    int32_t background = 1;

protected:
    void OnWhite();
    void OnBlack();
    void OnSoftEdges();
    void OnEffect(UINT id);
    void OnColour(UINT id);
    void OnFilled();
    void OnHighResolution();
    void OnNumberTyped(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    struct Saved {
        uint32_t pictureFlags = 0, flags = 0;
        COLORREF shadow = 0, outline = 0, depth = 0;
        int32_t filled = 0, shadowX = 0, shadowY = 0, outlineWidth = 0, depthWidth = 0, depthHeight = 0;
    };
    void ShowGroup(int kind);
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }

    Saved m_saved;
    bool m_filled = false; // the controls show the title
    CZQ_UniButton m_colours[3];
};
