// The effect area on a visible parent window, with the arrangement of
// EffectPagesFixture as the current project, and a page that counts its
// refreshes and edits brightness and sharpness.
#pragma once

#include "EffectPagesFixture.h"
#include "EffectTabPages.h"
#include "PlainWindowClass.h"

#include "core/MainFrameServices.h"
#include "effectpages/EasyFxBase.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "model/EffectTable.h"
#include "platform/mfc/Dialog.h"

#include <gtest/gtest.h>

#include <memory>

// Names the dialog template that SetUp registers and CountingEffectPage is built on, so both must
// use the same number.
constexpr UINT IDD_TEST_PAGE = 7990;

// A left click on a page's control, pressed and released on its own window
// as the user clicks it.
inline void ClickOnControl(CWnd& page, int id)
{
    CWnd* control = page.GetDlgItem(id);
    // The assertion leaves only this helper: with no such control nothing is sent, and the calling
    // test runs on.
    ASSERT_NE(control, nullptr) << id;
    // SendMessage returns after the control has handled the message, so the effects of the click
    // can be checked straight after the call.
    control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

class CountingEffectPage : public CEasyFx_Base_EffectPage {
public:
    CountingEffectPage() : CEasyFx_Base_EffectPage(IDD_TEST_PAGE) {}
    void UpdateControls() override
    {
        ++updates;
        CEasyFx_Base_EffectPage::UpdateControls();
    }
    void GetToolTipText(CString& text, int controlId) override
    {
        // For other controls the text stays as the caller passed it in.
        if (controlId == IDC_TOOLTIP_CONTROL)
            text = tipText.c_str();
    }
    int GetFirstEffectId() override { return RFX_BRIGHTNESS; }
    // Walks brightness, then sharpness, then -1, which ends the list.
    int GetNextEffectId(int id) override { return id == RFX_BRIGHTNESS ? RFX_SHARPEN : -1; }

    static constexpr int IDC_TOOLTIP_CONTROL = 1200;
    int updates = 0;
    std::string tipText;
};

class EffectAreaFixture : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        RegisterSkinnedControlClasses();
        DialogTemplate t;
        t.style = WS_CHILD;
        t.cx = 200;
        t.cy = 120;
        RegisterDialogTemplate(IDD_TEST_PAGE, t);
        CurrentProject() = builder->vip;
        // The lambda reads the slot when it is called, so a test can change CurrentProject() after
        // SetUp.
        GetMainFrameServices().GetCurrentProject = [] { return CurrentProject(); };
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        area = std::make_unique<CExplorerLayoutWindow>();
        ASSERT_TRUE(area->Create(CWnd::FromHandle(parent), RECT{0, 0, 400, 300}));
        pages = std::make_unique<EffectTabPages>(*area);
    }
    void TearDown() override
    {
        // Goes in the reverse of SetUp: the pages refer to the area, and the area is a child of
        // the parent window.
        pages.reset();
        area.reset();
        DestroyWindow(parent);
        // Cleared before the base TearDown destroys the builder, so no stale arrangement can be
        // handed out.
        GetMainFrameServices().GetCurrentProject = nullptr;
        CurrentProject() = nullptr;
        EffectPagesFixture::TearDown();
    }
    CountingEffectPage* AddPage(int tab = EXPLORER_TAB_EFFECTS)
    {
        auto page = std::make_shared<CountingEffectPage>();
        return static_cast<CountingEffectPage*>(pages->Add(tab, page));
    }
    void Select(PlayListEntry* o)
    {
        // Leaves just one of the two objects selected. The other flag bits stay, and second may
        // still be null.
        for (PlayListEntry* each : {object, second})
            if (each)
                each->ple_Flags &= ~PLE_SELECTED;
        o->ple_Flags |= PLE_SELECTED;
    }
    bool IsRegistered(IEffectPage* page) const
    {
        // Needs the hub that the base SetUp installs. The page is compared by address and not
        // dereferenced, so a pointer to a destroyed page may be asked about.
        const EffectPageMessagingCenter* center = EffectPageMessagingCenter::Get();
        for (IEffectPage* p = center->GetFirstPage(); p; p = center->GetNextPage(p))
            if (p == page)
                return true;
        return false;
    }

    // What the main frame would answer as the current arrangement.
    static ProjektInfo*& CurrentProject()
    {
        static ProjektInfo* current = nullptr;
        return current;
    }
    // Stays null until a test adds another object.
    PlayListEntry* second = nullptr;
    HWND parent = nullptr;
    std::unique_ptr<CExplorerLayoutWindow> area;
    std::unique_ptr<EffectTabPages> pages;
};
