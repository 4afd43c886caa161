// Shell link (.lnk) files through the shortcut reader, and written back.
#include "FuzzInput.h"

#include "core/Shortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("link.lnk", data, size);
    CShortcut link(path.c_str(), false);
    // A file that does not load ends the run before any getter is called.
    if (!link.Load())
        return 0;
    // Filled through the getters, so Create works from what Load made of the input, not from its
    // bytes. The link file is copy.lnk, apart from the input's link.lnk.
    ShortcutDesc copy;
    copy.linkFile = (tev::fuzz::Scratch() / "copy.lnk").string();
    copy.target = link.GetTarget();
    copy.workingFolder = link.GetWorkingFolder();
    copy.description = link.GetDescription();
    copy.iconFile = link.GetIconFile();
    copy.arguments = link.GetArguments();
    copy.iconIndex = link.GetIconIndex();
    copy.hotKey = link.GetHotKey();
    copy.showCommand = link.GetShowCommand();
    CShortcut written;
    (void)written.Create(copy);
    return 0;
}
