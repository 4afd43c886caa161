// The capture dialog run modally on the offscreen screen under a main
// frame, with the program's skin, a program ini of its own, the headless
// requesters and the simulated capture devices on the stepped clocks. A
// test adds its devices, then runs the dialog with a script played from
// inside the dialog's modal loop.
#pragma once

#include "capture/CaptureDlg.h"

#include "tests/support/CaptureDevices.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "platform/mfc/Frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace tev::test {

using ScriptedCapture = Scripted<CCaptureDlg>;

class CaptureDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        IsolateUserFolders(dir.Path());
        ini = std::make_unique<CProfileProgramIni>((dir.Path() / "tev4.ini").string());
        SetProgramIniAccess(ini.get());
        main = new CFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0));
        s_main = main;
        GetMainFrameServices().GetMainFrame = [] { return s_main; };
    }
    void TearDown() override
    {
        main->DestroyWindow();
        s_main = nullptr;
        SetProgramIniAccess(nullptr);
    }

    // Runs the capture dialog with the script, then ends it with IDABORT unless the script ended it.
    INT_PTR Run(std::function<void(ScriptedCapture&)> script, int kind = CAPTURE_KIND_VIDEO, int modeFlags = 5)
    {
        ScriptedCapture dialog(kind, nullptr, 33405, modeFlags);
        dialog.script = [&](ScriptedCapture& d) {
            script(d);
            if (d.GetSafeHwnd())
                d.EndDialog(IDABORT);
        };
        return dialog.DoModal();
    }
    // The entries of a drop-down list, in order.
    static std::vector<std::string> ListTexts(CWnd& dialog, int id)
    {
        std::vector<std::string> texts;
        CComboBox* list = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        for (int i = 0; i < int(list->SendMessage(CB_GETCOUNT)); ++i) {
            CString text;
            list->GetLBText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
    // The texts of the skinned boxes shown so far.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const UiEvent& event : sink.Events(UiEventKind::Box))
            texts.push_back(event.text);
        return texts;
    }
    std::map<std::string, std::string> Section(const std::string& name) const
    {
        const auto read = RunPythonScript("monitor/read_ini_section.py", {(dir.Path() / "tev4.ini").string(), name});
        std::map<std::string, std::string> values;
        std::istringstream lines(read.output);
        for (std::string line; std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }

    inline static CFrameWnd* s_main = nullptr;
    KeptServiceTables kept;
    TempDir dir;
    InstalledSkin skin{dir.Path()};
    std::unique_ptr<CProfileProgramIni> ini;
    HeadlessUiSink sink;
    UiSinkScope sinkScope{sink};
    CaptureDevices devices;
    CFrameWnd* main = nullptr;
};

} // namespace tev::test
