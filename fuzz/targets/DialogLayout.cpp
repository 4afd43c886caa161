// Dialog layout files through the skinned dialog's designer: the dialog
// section, control sections and alignment rules of the input are read, the
// controls made and aligned on a real (headless) dialog, and the layout is
// written back to the scratch overlay.
#include "FuzzInput.h"

#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "gui/dialogs/BeautyDialog.h"

#include <filesystem>
#include <string>

namespace {

constexpr const char* kTemplates =
    "[general]\n\n[Dialog.Main]\ncontrolClass=CZQ_BeautyDialog\n"
    "options=ZQBDLG_OPT_INIT|ZQBDLG_OPT_REGIONCORNERS\n"
    "flags=ZQBDLG_FLG_NO_DLGFRAME|ZQBDLG_FLG_CLOSE_BUTTON\nregionCorners=9 9\n\n"
    "[Button.Ok]\ncontrolClass=CZQ_UniButton\n";

// One dialog serves every input: each load releases the controls of the
// one before. The system font library keeps memory for the fonts the dialog
// and its controls make where the leak checker cannot see it, so leaks are
// not checked while they are made; memory errors still are.
// It is never destroyed: the window layer is gone by the time static
// objects are.
CZQ_BeautyDialog& Dialog()
{
    static CZQ_BeautyDialog* dialog = new CZQ_BeautyDialog;
    return *dialog;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateGuiLibraryObjects();
    tev::fuzz::WriteScratchFile("templates.ini", kTemplates);
    CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder((tev::fuzz::Scratch() / "overlay/").c_str());
    tev::fuzz::LeakCheckPause fontLibrary;
    DialogTemplate t;
    t.cx = 100;
    t.cy = 80;
    Dialog().CreateIndirect(t);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A layout written by the input before would be read in place of this one.
    std::error_code error;
    std::filesystem::remove(tev::fuzz::Scratch() / "overlay/layout.ini", error);
    tev::fuzz::WriteScratchFile("layout.ini", data, size);
    const std::string folder = tev::fuzz::Scratch().string() + "/";
    GetCachedIniFile((folder + "layout.ini").c_str(), true);
    CZQ_BeautyDialog& dialog = Dialog();
    tev::fuzz::LeakCheckPause fontLibrary;
    if (dialog.LoadLayout(folder.c_str(), "layout.ini", &dialog)) {
        dialog.SetWindowPos(nullptr, 0, 0, 240, 190, SWP_NOMOVE | SWP_NOZORDER);
        (void)dialog.WriteLayout(nullptr, nullptr);
    }
    return 0;
}
