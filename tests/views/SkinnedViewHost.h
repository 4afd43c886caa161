// A skinned dialog of one colour, shown as the window of every project's
// current draw mode: what the views take from the window around them (a
// movie's ruler lies on its skin) comes from here.
#pragma once

#include "views/DrawingContexts.h"

#include "gui/dialogs/BeautyDialog.h"
#include "platform/mfc/Dialog.h"

class SkinnedViewHost : public CZQ_BeautyDialog {
public:
    SkinnedViewHost(COLORREF colour, int width, int height)
    {
        DialogTemplate description;
        description.style = WS_POPUP | WS_VISIBLE;
        CreateIndirect(description, nullptr);
        SetBackgroundColor(colour);
        ModifyDialogFlags(ZQBDLG_FLG_CUSTOMBKGND | ZQBDLG_FLG_SOLIDERASEBKGND, false);
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER);
        Shown() = this;
        SetProjectDrawingWindowFinder([](const ProjektInfo*) -> CWnd* { return Shown(); });
    }
    ~SkinnedViewHost() override
    {
        SetProjectDrawingWindowFinder(nullptr);
        Shown() = nullptr;
        DestroyWindow();
    }
    SkinnedViewHost(const SkinnedViewHost&) = delete;
    SkinnedViewHost& operator=(const SkinnedViewHost&) = delete;

    COLORREF Pixel(int x, int y)
    {
        CDC* dc = GetDC();
        const COLORREF colour = dc->GetPixel(x, y);
        ReleaseDC(dc);
        return colour;
    }

private:
    static SkinnedViewHost*& Shown()
    {
        static SkinnedViewHost* shown = nullptr;
        return shown;
    }
};
