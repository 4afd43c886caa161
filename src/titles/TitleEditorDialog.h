// The title editor's window ("Editor titoli"): the title's text in a rich
// edit, its length in a time field with a seconds spin, stepping to the
// previous and next title, confirming, cancelling and deleting it. It works
// on a TitleEditSession, which does the edit on the arrangement.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "settings/BasePrevNextDialog.h"
#include "titles/TitleEditor.h"

#include <string>

class CVideoTitle : public CBasePrevNextDialog<CZQPako_BeautyDialog> {
public:
    CVideoTitle(TitleEditSession& session, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnObjectChanged(PlayListEntry* left) override;

    // The length typed, in samples (0 when the field holds no time).
    int32_t TypedLength() const;
    // Sets the length field (and the seconds spin) to a length in samples.
    void ShowLength(int32_t length);

protected:
    void OnDeleteTitle();
    void OnLengthChanged();
    void OnTextChanged();
    LRESULT OnSpin(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
    void ShowSeconds(int32_t length);
    void StoreText(PlayListEntry* object);
    // Gives the current object the length V typed (V > 0).
    void ApplyLength(int32_t length);

    TitleEditSession& m_session;
    bool m_updating = false;
    bool m_textChanged = true;
    bool m_spinGuard = false;
    int32_t m_seconds = 0;
    // What the field was last given: an untouched field reads back exactly.
    int32_t m_shownLength = 0;
    std::string m_shownText;
};

// The window of the title editor runs this dialog (owned by the module's
// parent window when one is set).
void RunTitleEditorDialog(TitleEditSession& session);
