// The export engine's requests reach the program's requester: its buttons
// are counted from 1, the styles keep their meaning, a ticked answer is
// remembered under the request's key, and a close without a button is no
// button. The main frame replays the export's progress messages.
#include "RequesterFixture.h"

#include "export/ModuleHost.h"
#include "export/UiConnectors.h"
#include "export/UserInterfaceCallback.h"
#include "shell/ExportHostLinks.h"
#include "shell/MainFrameStandIn.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// The links are installed on top of the running requester fixture and removed before it is torn
// down, in reverse order.
struct ExportRequests : Requester {
    void SetUp() override
    {
        Requester::SetUp();
        InstallExportHostLinks();
    }
    void TearDown() override
    {
        RemoveExportHostLinks();
        Requester::TearDown();
    }
    // Sends a question with three captions and gives back the requester's answer. The `{}` leaves
    // the other captions null, so no fourth button shows. The answer is remembered only when a key
    // is given, through mode 2.
    int Ask(uint32_t style, const char* key = nullptr)
    {
        FlexRequest request{};
        request.style = style;
        request.text = "Dividere il file?";
        request.buttons[0] = "Sì";
        request.buttons[1] = "No";
        request.buttons[2] = "Annulla";
        request.rememberMode = key ? 2 : 0;
        request.key = key;
        return GetRequesterServices().ShowFlexRequester(&request);
    }
};

TEST_F(ExportRequests, ButtonsCountFromOneAndKeyedAnswersAreRemembered)
{
    script.Queue({Press(2)});
    EXPECT_EQ(Ask(0), 2);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].captions[2], "Annulla");
    EXPECT_FALSE(script.seen[0].shown[3]) << "three buttons";
    // A close without a button normally answers 0. Style 0x800 turns it into the third button, so
    // the same close answers 3.
    script.Queue({Do(Kind::Close)});
    EXPECT_EQ(Ask(0x800), 3) << "Escape and close answer as the third button";
    script.Queue({Do(Kind::Close)});
    EXPECT_EQ(Ask(0), 0) << "closed without a button";

    // The second argument of Press ticks the box. One press is queued for two calls: the second
    // call has to find its answer under the key. That makes four windows seen in all: three
    // without a key, one with it.
    script.Queue({Press(1, 1)});
    EXPECT_EQ(Ask(0, "SPLIT_DV_AND_REFERENCES"), 1);
    EXPECT_EQ(Ask(0, "SPLIT_DV_AND_REFERENCES"), 1);
    EXPECT_EQ(script.seen.size(), 4u) << "the remembered answer shows nothing";
}

// Writes down the text, open, value and close calls as lines that can be compared; the other calls
// just succeed.
class ProgressLines final : public CUserInterfaceCallbackBase {
public:
    HRESULT SetProgressText(const char* text, int32_t) override { return Add(std::string("text ") + text); }
    HRESULT OpenProgress(const char* title, int32_t, int32_t end) override
    {
        return Add(std::string("open ") + title + " " + std::to_string(end));
    }
    HRESULT SetProgress(int32_t value) override { return Add("at " + std::to_string(value)); }
    HRESULT CloseProgress() override { return Add("close"); }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT SetMode(uint32_t, void*, uint32_t) override { return S_OK; }
    HRESULT Add(const std::string& line)
    {
        lines.push_back(line);
        return S_OK;
    }
    std::vector<std::string> lines;
};

TEST_F(ExportRequests, TheMainFrameReplaysTheExportsProgressOnItsTarget)
{
    auto* frame = new CMainFrameStandIn;
    ASSERT_TRUE(frame->LoadStandInFrame());
    auto* target = new ProgressLines;
    auto* connector = new CZqUiGlobalMainFrameConnector(target);
    // The call goes from the connector to the main frame, which repeats it on `target`. Once the
    // frame is destroyed there is nobody to pass it on, and the connector reports E_FAIL.
    EXPECT_EQ(connector->OpenProgress("Esportazione", 0, 40), S_OK);
    EXPECT_EQ(connector->SetProgressText("uno", 0), S_OK);
    EXPECT_EQ(target->lines, (std::vector<std::string>{"open Esportazione 40", "text uno"}));
    frame->DestroyWindow();
    EXPECT_EQ(connector->CloseProgress(), E_FAIL) << "no main window after it closed";
    // Both objects are reference counted and created here, so the test gives up its own
    // references, the connector's before that of the target it was given.
    connector->Release();
    target->Release();
}

} // namespace
