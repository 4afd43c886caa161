// The quick title page beside the explorer list: the text typed in its
// edit becomes, half a second after the last key, the plain text of the
// title that belongs to the selected object. An object without title gets
// one at its start from the standard title file, styled like a nearby
// title. Its buttons open the title editor and delete the title.
#pragma once

#include "effectpages/ContainedPage.h"
#include "effectpages/ValueEdits.h"
#include "listeners/ListenerInterfaces.h"

#include <memory>
#include <string>
#include <vector>

// The delay between the last key stroke and the title's rewrite.
constexpr UINT QUICK_TITLE_DELAY_MS = 500;

class CEasyFx_QuickTitleDialog : public CEasyFx_ContainedPage, public IApplicationStateListener {
public:
    CEasyFx_QuickTitleDialog();
    ~CEasyFx_QuickTitleDialog() override;

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;
    // A pending rewrite goes to the object it was typed for before the page
    // leaves it.
    void OnBeforeObjectChange(int flag) override;
    void SetActive(bool active) override;

    void FocusTitleRequested() override;

    // The title of the page's object: itself, or the title over it.
    PlayListEntry* GetTitleObject() const;
    std::string GetTitleText();
    void ApplyTitleText(const std::string& text);
    // The nearest ungrouped title over an earlier object of the track, else
    // over a later one.
    static PlayListEntry* FindNearbyTitle(ProjektInfo* project, PlayListEntry* object);

    void OnTitleEditor();
    void OnDeleteTitle();
    bool IsUpdatePending() const { return m_timerRunning; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTextChanged();
    void StopTimer();
    // The delayed update: the edit's text becomes the title's.
    void ApplyPendingText();
    PlayListEntry* CreateTitleFor(ProjektInfo* project, PlayListEntry* object);
    void CacheTitleText(PlayListEntry* title, const std::string& text);
    const std::string& StandardTitleFile();

    CEasyFx_UndoEdit m_titleEdit;
    std::vector<char> m_cachedBytes;
    std::string m_cachedText;
    PlayListEntry* m_templateTitle = nullptr;
    UINT_PTR m_timerId = 0;
    bool m_timerRunning = false;
    bool m_writingText = false;
    bool m_standardFileRead = false;
    std::string m_standardTitleFile;
};
